// The launcher's model: one flat record of fixed-size fields holding
// everything the launcher knows between two frames, and the free functions
// over it. The shell owns one model on its stack for the whole launcher run,
// initialises it once from the build's configuration and the working
// settings, and afterwards changes it only through these functions, all on
// the launcher's UI thread. The one background preparation job works on its
// own record and reaches the model only through the job poll.
//
// Views never call out of the launcher: they leave requests in the model
// (`action`, `view`, modal flags) for the frame loop. Readiness questions
// answer only yes or no; the views word the reason from the same fields.
// Every fixed-size text is cut to its capacity minus one.
//
// This header holds the record, its initialisation and the bounded text
// copy; the functions over the record sit in one header per topic beside
// it: settings values (launcher_values.h), the image (launcher_image.h),
// digests (launcher_digests.h), preparation jobs (launcher_jobs.h), BIOS
// and system files (launcher_bios.h), the patched-image cache
// (launcher_patch.h), custom content (launcher_content.h), the Play gate
// (launcher_gate.h), media sources (launcher_media.h), set-up sidecars
// (launcher_sidecars.h), memory cards and paks (launcher_cards.h), player
// ports and input sources (launcher_ports.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/binds/launcher_input.h"
#include "launcher/model/launcher_config.h"
#include "launcher/model/launcher_profiles.h"
#include "launcher/model/launcher_settings.h"

// Image verdicts.
enum LauncherVerdict {
    kVerdictNone = 0,
    kVerdictAccepted = 1,
    kVerdictNoReference = 2,
    kVerdictOtherKnown = 3,
    kVerdictNoMatch = 4,
    kVerdictArchive = 5,
    kVerdictUnreadable = 6,
};

enum LauncherAction { kActionNone = 0, kActionPlay = 1, kActionQuit = 2, kActionRestart = 3 };

enum LauncherView {
    kViewDashboard = 0,
    kViewSettings = 1,
    kViewController = 2,
    kViewNetplayBrowser = 3,
    kViewMods = 4,
    kViewAssist = 5,
    kViewCredits = 6,
    kViewLobby = 7,
    kViewNetplayMode = 8,
    kViewNetplaySignIn = 9,
    kViewCustomContent = 10,
};

// The host's answer to a disc verification (zeroed before the call).
struct LauncherDiscVerify {
    char serial[16];
    char region[8];
    int region_ok;
    int disc_verdict;  // 0 none, 1 verified, 2 with warnings, 3 another known disc
    int track_count;
    int tracks_ok;
    char disc_digest[65];
    char sbi_text[159];
    int header_match;  // the image's header matches the expected disc
    int tracks_checked;
    int lock;
    int serial_state;  // 2: the serial does not match this build
    char required_serial[96];
};

// The host's judgement of a BIOS candidate (zeroed before the call).
struct LauncherBiosCheck {
    int usable;
    int notice;
    char text[160];
    int needs_build;
    int builtin;
};

// The binding-capture state of the controller views.
struct LauncherCapture {
    bool active;
    int index;
    int slot;
    bool for_pad;
    bool assist_target;
    bool mouse_buttons;
    bool map_all_active;
    bool map_all_pad_step;
    int map_all_position;
    bool hotkey;  // the capture is for hotkey `hotkey_index` (0..20)
    int hotkey_index;
    bool camera;  // a 3D-camera key capture waits, for `camera_key` (0..11)
    int camera_key;
};

// A host tool run over an image: input path, output path and its size,
// message and its size, progress callback and its user pointer.
using LauncherToolFn = int (*)(const char *, char *, size_t, char *, size_t,
                               void (*)(void *, const char *, float), void *);

// The host's job callbacks. The model keeps them; a job takes its own copy on
// the UI thread, so the job thread never reads the model.
struct LauncherJobHooks {
    int (*prepare_image)(const char *, char *, size_t, char *, size_t);
    LauncherToolFn prepare_image_progress;
    int (*prepare_image_report)(const char *, char *, size_t, char *, size_t,
                                int (*)(void *, const char *, float), void *);
    LauncherToolFn rebuild;
    LauncherToolFn pgo_optimize;
    LauncherToolFn fmv_timing_optimize;
};

struct LauncherModel {
    // Host header.
    const char *title;
    const char *region;
    const char *console_name;
    const char *rom_sidecar_name;
    const char *extracted_folder_name;
    // The build's native-save location (a text, or asked at run time); the
    // saves row shows one when either is set.
    const char *save_path;
    int (*save_path_callback)(void *, char *, size_t);
    void *save_path_user;
    bool has_save_location;
    char save_row_message[256];  // the battery save row's last outcome
    // Host job callbacks and the pending image choice.
    LauncherJobHooks hooks;
    const char *pgo_done_text;
    const char *fmv_timing_done_text;
    const char *pgo_detail_text;
    const char *fmv_timing_detail_text;
    const char *prepare_detail_text;
    const char *prepare_done_text;
    const char *build_detail_text;
    const char *build_done_text;
    bool build_after_prepare;
    bool restart_after_build;
    bool reopen_setup_after_job;
    bool prepare_on_select;  // report mode: prepare_on_select, a report callback, not in game
    bool pending_prepare;
    char pending_prepare_path[1024];
    bool setup_prepared;
    bool settings_locked;
    bool in_game;
    bool setup_wizard_enabled;
    void (*setup_saved)(void *, const char *, const char *);
    void (*setup_discs_saved)(void *, const char *const *, int, const char *);
    void *setup_saved_user;
    bool sidecars_disabled;
    char rebuilt_program_path[512];
    // Folders.
    char config_dir[512];
    // Value lists.
    const char *const *renderer_labels;
    const char *const *renderer_ids;
    int renderer_count;
    RecompLauncherCValueList internal_resolutions;
    RecompLauncherCValueList texture_filters;
    const char *const *aspect_names;
    int aspect_name_count;
    const char *const *display_layouts;
    int display_layout_count;
    const char *const *languages;
    int language_count;
    int fast_forward_min;
    int fast_forward_max;
    int fast_forward_scale;
    int extra_buttons;
    // Capability bytes.
    bool cap_port_types;
    bool cap_pad_modes;
    int fixed_port_type;
    int aspect_bits;
    bool cap_window_size;
    bool cap_renderer;
    bool cap_internal_resolution;
    bool cap_texture_filter;
    bool cap_screen_kind;
    bool cap_interpolation;
    bool cap_rewind;
    bool cap_vsync;
    bool cap_vrr;
    bool cap_scaling_filter;
    bool cap_frame_blend;
    bool cap_run_ahead;
    bool cap_keyboard_mouse;
    bool cap_keyboard_pad;
    bool cap_virtual_stylus;
    bool cap_motion;
    bool cap_zapper;
    bool cap_shader;
    bool cap_fmv_filter;
    bool cap_aspect_lock;
    bool cap_deadzone_steps;
    bool cap_ps1_mouse;
    bool cap_guncon;
    bool cap_negcon;
    bool cap_dualshock;
    bool cap_netplay;
    bool cap_record_replay;
    const char *record_replay_tooltip;
    bool uses_bios;
    int interp_steps;
    // Host tables.
    const RecompLauncherCNetplayCallbacks *netplay;
    const RecompLauncherCModProvider *mod_provider;
    int (*verified_rom_changed)(const char *path);
    const RecompLauncherCSystemFileOps *system_file_ops;
    char system_file_note[512];
    // BIOS callbacks.
    const char *bios_name;
    const char *const *bios_patterns;
    int bios_pattern_count;
    const char *bios_type_text;
    int (*bios_check)(void *, const char *, const char *, LauncherBiosCheck *);
    void *bios_check_user;
    int (*bios_probe)(const char *, LauncherBiosCheck *);
    // ROM patch and prepared image.
    bool rom_patch_offered;
    const char *rom_patch_cache_dir;
    const char *rom_patch_expected_sha1;
    char prepared_path[512];
    char rom_patch_message[256];
    char prepared_sha1[41];
    // Players.
    int player_count;
    uint32_t port_mask;
    const RecompLauncherCPortType *port_types;
    int port_type_count;
    int locked_pad_mode;
    bool tabs_off;
    const RecompLauncherCFixedController *fixed_controller;
    bool single_port_view;
    // What the settings panels offer besides the value lists.
    bool cap_antialiasing;
    bool cap_integer_scaling;
    bool cap_hd_textures;
    bool cap_hq_spu;
    bool cap_skip_fmv;
    bool cap_affine_smoothing;
    bool cap_automatic_quality;
    bool linear_filtering_hidden;
    bool cap_scanlines;
    bool cap_screenshot;
    bool cap_launcher_hotkey;
    bool cap_solar_sensor;
    bool cap_input_panel;
    bool cap_cards;
    bool cap_identity;
    bool cap_assist_shortcuts;
    bool msu1_pack_list_hidden;
    const char *identity_text;
    const char *msu1_help;
    const void *msu1_ops;      // a RecompLauncherCSoundtrackProvider, or null
    const char *aspect_label;  // "Aspect ratio" when the host names none
    const char *aspect_help;
    const char *const *audio_devices;
    int audio_device_count;
    const char *rom_patch_label;
    const char *cover_url_template;
    const char *boxart_path;  // the host's box-art picture; null: the bundled one
    const char *const *dlc_patterns;
    int dlc_pattern_count;
    const char *dlc_type_text;
    // Passed on to the panels that give them their meaning.
    bool aspect_row_flag;
    bool controller_view_flag;
    bool assist_capture_flag;
    bool capture_flag;
    bool save_panel_flag;
    bool cap_render_pipeline;
    bool render_pipeline_flag;
    bool system_media_flag;
    bool peripherals_flag;
    int assist_capture_mode;
    const char *game_panel_ref;
    const void *renderer_notes;
    const void *assist_shortcut_list;
    const void *assist_shortcut_extra;
    const void *assist_shortcut_keys;
    const void *render_pipelines;
    const void *card_manager_ops;
    const void *system_media_values[2];
    const void *system_media_key_ops;
    RecompLauncherCSystemMediaKeys system_media_keys;
    const void *system_media_key_ref;
    const void *system_controls_refs[2];
    const void *peripheral_panel_ref;
    // The host's header values; nothing reads them.
    bool header_flag;
    const void *header_ref;
    bool reserved_video_flag;
    const void *password_ref_a;
    const void *password_ref_b;
    int password_flag;
    // Image expectations.
    uint32_t expected_crc32;
    bool has_expected_crc32;
    RecompLauncherCImageRefs expected;  // lists without entries are left out
    const RecompLauncherCKnownDump *known_dumps;
    int known_dump_count;
    const char *verdict_note;
    int (*describe_image)(void *, const uint8_t *, size_t, char *, size_t);
    void *describe_image_user;
    const RecompLauncherCRomReader *rom_reader;
    // Media lists.
    const char *const *rom_patterns;
    int rom_pattern_count;
    const char *rom_type_text;
    const char *media_label;
    // Profile.
    const LauncherSystemProfile *profile;
    // Chosen image and identification.
    bool has_image;
    char image_path[1024];
    char sha1_text[41];
    char image_name[128];
    char image_size_text[48];
    bool crc32_ok;
    bool sha256_ok;
    bool sha1_ok;
    int verdict;
    char sha256_text[65];
    char crc32_text[9];
    char matched_dump_name[128];
    char verdict_text[1024];
    // Discs.
    const RecompLauncherCDisc *discs;
    int disc_count;
    int disc_index;
    char disc_paths[8][1024];
    int (*verify_disc)(const char *, LauncherDiscVerify *);
    LauncherDiscVerify disc_verify;  // the disc identification of the chosen image
    bool disc_confirmed;
    bool disc_mismatch;
    // Memory cards and paks.
    int (*memcard_inspect)(const char *, RecompLauncherCMemcardInfo *);
    uint16_t card_block_mask[2];
    bool card_created[2];
    bool card_ok[2];
    bool card_inspected[2];
    int card_tab_count;
    const RecompLauncherCHostCards *card_service;
    char host_card_note[2][256];
    RecompLauncherCHostCardInfo host_card_info[2];
    bool host_card_inspected[2];
    int pak_port_count;
    int (*tpak_check)(const char *, const char *, RecompLauncherCTpakInfo *, int);
    bool tpak_supported;
    const RecompLauncherCTpakOps *tpak_ops;
    RecompLauncherCTpakInfo tpak_info[4];
    bool tpak_inspected[4];
    char tpak_note[4][192];
    bool tpak_cart_ready[4];
    bool tpak_save_ready[4];
    // Custom content and DLC.
    const RecompLauncherCCustomContentOps *custom_content_ops;
    const char *music_folder_type_id;  // from the configuration; may be null
    const char *music_pack_type_id;
    RecompLauncherCCustomContentStatus content_status;
    char content_message[256];
    bool content_review_ready;
    int content_review_count;
    RecompLauncherCReviewItem *content_review_items;      // owned
    RecompLauncherCReviewAnswer *content_review_answers;  // owned
    int (*dlc_import)(void *, const char *, char *, size_t);
    void *dlc_user;
    const uint64_t *dlc_count_source;
    bool dlc_busy;
    bool dlc_failed;
    char dlc_status[256];
    char *dlc_report;  // owned, from the last job
    char dlc_last_path[512];
    uint64_t dlc_file_count;
    // Media sources.
    const RecompLauncherCRomSourceOps *rom_source_ops;
    int rom_source_index;
    const RecompLauncherCSaveImportOps *save_import_ops;
    size_t native_save_size;  // of a native save; 0 when any size will do
    int save_import_slot[8];
    int save_import_state;  // 0 idle, 1 waiting for the host, 2 confirmed (done at Play)
    int save_import_source;
    int save_import_target;
    bool save_import_armed;
    bool save_import_has_file;
    char save_import_file[1024];
    char save_import_note[256];
    // What the frame loop hands to the host next: 0 nothing, 1 preview
    // `save_import_file` for the player, 2 import it into the slot.
    int save_import_request;
    int save_import_request_player;
    int save_import_request_slot;
    // The game panel brings the import block into view once.
    bool save_import_scroll;
    int (*sbi_combine)(const char *, const char *, char *, size_t, char *, size_t);
    const RecompLauncherCSystemMedia *system_media;
    bool system_media_key_present;
    char system_media_pending_path[512];
    char system_media_installed_text[512];
    char system_media_key_error[256];
    bool show_original_options_failed;  // the host's setter could not save the choice
    void (*media_options)(int enabled);
    // Start choices and the chosen one (-1: the plain image).
    const RecompLauncherCStartChoice *start_choices;
    int start_choice_count;
    int start_choice;
    bool msu1_offered;
    const char *msu1_patch_path;
    const char *msu1_prompt;
    bool msu1_patch_offered;
    bool msu1_patched_written;
    const RecompLauncherCMsu1Pack *msu1_packs;
    int msu1_pack_count;
    const char *password_record_path;
    int password_record_offset;
    const char *password_text_path;
    char password[128];
    const char *reference_serial;
    // Misc.
    bool image_locked;
    const char *artwork_dir;
    // Settings.
    LauncherSettings settings;
    LauncherSettings baseline;
    bool has_baseline;
    // The settings as initialisation left them, so that the shell writes
    // back only what the user changed afterwards.
    LauncherSettings settings_at_start;
    // View state.
    int view;
    int action;
    int capture_player;
    int player_tab;
    int card_tab;           // memory-card tab shown, 0..1
    int mod_feature_index;  // the feature selected on the Mods page
    int mod_package_index;  // the package selected on the Packages page
    char mod_search[96];    // shared by the Features and Packages pages
    bool quick_mods;        // the saves panel shows Quick Mods (not set by this build)
    int play_request;
    // BIOS state.
    bool bios_ready;
    bool bios_notice;
    bool bios_needs_build;
    bool bios_builtin;
    bool bios_fileless_ok;
    bool bios_rejected;
    char bios_status[256];
    bool bios_confirm_requested;
    char bios_awaiting_build[512];
    bool bios_wizard_job;
    bool bios_tentative;
    char bios_previous_path[512];
    bool bios_play_prompt;
    int (*prepare_bios)(const char *, char *, size_t, void (*)(void *, const char *, float),
                        void *);
    const char *bios_prepare_title;
    const char *bios_prepare_job_detail;
    const char *bios_ready_text;
    const char *bios_prepare_detail;
    const char *bios_prepare_button;
    // Set-up state.
    bool setup_open;
    const char *disc_step_title;
    const char *disc_step_detail;
    const char *disc_step_button;
    bool disc_step_direct;
    // Job state.
    bool job_busy;
    float job_pulse;
    float job_progress;
    char job_title[128];
    char job_detail[256];
    char message[640];
    char setup_note[640];
    int setup_note_state;
    char mod_message[256];
    // Netplay state.
    bool netplay_group_active;
    const char *const *netplay_modes;
    int netplay_mode_count;  // 0..16
    int netplay_room_limit;
    const RecompLauncherCCartridgeLibrary *cartridge_library;  // none in this build
    // The host's display sizes ("Your display"); none in this build.
    const char *const *view_size_names;
    int view_size_count;
    int netplay_view_size;
    // The netplay pages' fields (the netplay table is `netplay` above).
    int netplay_mode;      // 1 LAN / Direct IP, 2 online, 0 unset
    int selected_lobby;    // row of the lobby table, -1 none
    bool lists_requested;  // the browser connected and asked for lists
    // The status line of the netplay pages: fixed messages whole, texts with
    // a part from the host cut at 159 bytes.
    char netplay_status[256];
    char lobby_url[256];
    char host_ip[64];
    char preferred_ip[64];
    char host_port[16];
    HostAddress host_ips[8];
    int host_ip_count;
    char host_lobby_name[96];
    char host_password[64];
    bool host_modal_open;
    char host_message[128];
    bool host_lan_only;
    int host_max_players;
    int room_max_players;
    bool lan_lobby;
    char lan_lobby_address[96];
    bool name_modal_open;
    bool name_required;
    char name_message[128];
    char name_edit[64];
    bool join_password_open;
    char join_password[64];
    bool join_direct_open;
    char direct_host[64];
    char direct_port[16];
    bool moderation_modal_open;
    bool report_modal_open;
    char report_message_id[40];
    char report_name[64];
    int report_reason;
    char report_note[512];
    char report_error[160];
    bool automatch_modal_open;
    bool match_offer_open;
    int lobby_side_tab;  // 0 Cartridges, 1 Chat
    char server_chat_input[256];
    int server_chat_seen;
    bool server_chat_refocus;
    char lobby_chat_input[256];
    uint32_t lobby_chat_seen;
    int lobby_chat_last_seq;
    bool lobby_chat_refocus;
    bool lobby_settings_open;
    bool lobby_mods_open;
    // Match settings.
    bool rollback;
    int input_delay;
    bool manual_input_delay;
    int input_prediction;
    bool manual_input_prediction;
    char public_address_text[64];
    bool public_address_loaded;
    char relay_text[200];
    bool netplay_link_active;
    void (*netplay_view_changed)(int entering);
    // Assist shortcuts and extra buttons.
    int assist_default_index;
    int assist_default_keys[kLauncherHostShortcuts];
    int assist_default_pads[kLauncherHostShortcuts];
    // Assist pad slots the capture may not rebind: all of them, or those
    // whose bit is set.
    bool assist_pads_locked;
    uint32_t assist_pad_lock_mask;
    const char *const *extra_button_names;
    // Peripheral rows.
    const RecompLauncherCPeripheralRow *peripherals;
    int peripheral_count;
    int (*set_peripheral)(void *, int, const LauncherPeripheralValue *, char *, size_t);
    void *peripheral_user;
    LauncherPeripheralValue peripheral_value[8];
    bool peripheral_ready[8];
    char peripheral_note[8][256];
    // Player source state.
    int pad_instance[kLauncherMaxPlayers];
    char pad_display_names[kLauncherMaxPlayers][64];
    int last_pointer_type[kLauncherMaxPlayers];
    LauncherCapture capture;
    int assist_count;
    bool assist_keys_locked;
    uint32_t assist_key_lock_mask;
    // Binding labels: rows of 24 labels, sixteen player rows and further rows.
    char bind_labels[780][32];
    char hotkey_labels[21][32];
    // The build keeps its settings in config.ini (set by the launcher entry;
    // the settings screen reads it).
    bool settings_supported;
};

// Bounded text copy: at most size - 1 bytes, always terminated.
void copy_str(char *dst, size_t size, const char *src);

void launcher_model_init(LauncherModel *m, const LauncherSettings *settings,
                         const RecompLauncherCConfig *config, const char *initial_image_path);

// Fields of `settings` changed since initialisation (LauncherSettingsField
// bits); the shell writes back only these.
uint32_t launcher_model_changed_settings(const LauncherModel *m);
