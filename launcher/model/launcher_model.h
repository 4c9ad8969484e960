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
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

// One choosable device type of a player's port.
struct LauncherPortType {
    int type_id;         // -1 for a pointer device
    int pointer_source;  // 0 pad type, 3 PS1 Mouse, 4 GunCon
    const char *label;
    const char *help;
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

// ---- Initialisation --------------------------------------------------------
void launcher_model_init(LauncherModel *m, const LauncherSettings *settings,
                         const RecompLauncherCConfig *config, const char *initial_image_path);

// Fields of `settings` changed since initialisation (LauncherSettingsField
// bits); the shell writes back only these.
uint32_t launcher_model_changed_settings(const LauncherModel *m);

// ---- Settings values -------------------------------------------------------
void launcher_model_cycle_scaling_filter(LauncherModel *m);
const char *launcher_model_scaling_filter_label(const LauncherModel *m);
void launcher_model_cycle_display_layout(LauncherModel *m);
const char *launcher_model_display_layout_label(const LauncherModel *m);
void launcher_model_cycle_aspect(LauncherModel *m);
const char *launcher_model_aspect_label(const LauncherModel *m);
void launcher_model_cycle_freq(LauncherModel *m);
const char *launcher_model_freq_label(const LauncherModel *m);
void launcher_model_cycle_window_size(LauncherModel *m);
const char *launcher_model_window_size_label(const LauncherModel *m);
void launcher_model_cycle_supersampling(LauncherModel *m);
const char *launcher_model_supersampling_label(const LauncherModel *m);
void launcher_model_cycle_aa(LauncherModel *m);
const char *launcher_model_aa_label(const LauncherModel *m);
void launcher_model_toggle_texture_filter(LauncherModel *m);
const char *launcher_model_texture_filter_label(const LauncherModel *m);
void launcher_model_cycle_fmv_filter(LauncherModel *m);
const char *launcher_model_fmv_filter_label(const LauncherModel *m);
void launcher_model_cycle_screen_kind(LauncherModel *m);
const char *launcher_model_screen_kind_label(const LauncherModel *m);
void launcher_model_cycle_interp_fps(LauncherModel *m);
const char *launcher_model_interp_fps_label(const LauncherModel *m);
// The rewind rows show the depth and interval in force (kept within the
// bounds the game's snapshot ring takes: 4..240 snapshots, one every 1..60
// frames); a click moves to the next listed value (depths 50, 100, 150, 200;
// intervals 1, 4, 8, 12, 15, 30), from an unlisted value to the next listed
// one above it.
inline constexpr int kRewindDepthMin = 4;
inline constexpr int kRewindDepthMax = 240;
inline constexpr int kRewindIntervalMin = 1;
inline constexpr int kRewindIntervalMax = 60;
void launcher_model_cycle_rewind_depth(LauncherModel *m);
const char *launcher_model_rewind_depth_label(const LauncherModel *m);
void launcher_model_cycle_rewind_interval(LauncherModel *m);
const char *launcher_model_rewind_interval_label(const LauncherModel *m);
void launcher_model_cycle_language(LauncherModel *m);
const char *launcher_model_language_label(const LauncherModel *m);
const char *launcher_model_renderer_label_at(const LauncherModel *m, int index);
const char *launcher_model_renderer_label(const LauncherModel *m);
int launcher_model_internal_resolution_index(const LauncherModel *m);
void launcher_model_set_shader_path(LauncherModel *m, const char *path);
void lm_renderer_sync_id(LauncherModel *m);
const char *launcher_model_vsync_forced_off_by(const LauncherModel *m);
int lm_interp_steps_for_refresh(int hz);
extern const int kInterpFpsTable[7];

// ---- Image identification and adoption --------------------------------------
void launcher_model_set_rom(LauncherModel *m, const char *path);
void lm_adopt_rom(LauncherModel *m, const char *path);
void lm_identify_rom(LauncherModel *m, const uint8_t *bytes, size_t size);
const char *launcher_model_effective_rom_path(const LauncherModel *m);
void lm_rom_requirement(const LauncherModel *m, char out[640]);
size_t lm_path_key(const char *path, char out[512]);
size_t lm_path_stem(const char *path, char out[128]);
int lm_cache_candidate_path(const char *dir, const char *name, char *buf, size_t size);
// The image named by the first line of `name` in the working folder or the
// executable's; `from` (when given) receives the file that named it.
int lm_try_cached_rom_name(const char *name, char out[1024], char from[1024] = nullptr);
int lm_same_cache_name(const char *a, const char *b);
bool lm_path_readable(const char *path);
int lm_read_first_line(const char *path, char buf[1024]);
int lm_read_whole_file(const char *path, uint8_t **bytes, size_t *size);
// As lm_read_whole_file, refusing (0) a file above max_size before reading it.
int lm_read_whole_file_capped(const char *path, uint64_t max_size, uint8_t **bytes, size_t *size);
void lm_appendf(char *buf, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// Largest image the launcher reads whole when the build names no size.
constexpr uint64_t kLauncherMaxImageBytes = 64ull << 20;

// ---- Digests ----------------------------------------------------------------
void vessaui_sha256_compute(const void *bytes, size_t size, uint8_t out[32]);
void vessaui_sha1_compute(const void *bytes, size_t size, uint8_t out[20]);

// ---- Preparation jobs ---------------------------------------------------------
void launcher_model_start_prepare_disc(LauncherModel *m, const char *path);
void launcher_model_poll_prepare_disc(LauncherModel *m);
void launcher_model_cancel_prepare(LauncherModel *m);
// -1 when no cancellable (report-mode) job of this model runs, else 1 when
// its cancel was asked for and 0 when not; read under the job's lock.
int launcher_model_prepare_cancel_state(const LauncherModel *m);
// Starts an FMV optimize (kind 3) or FMV timing (kind 4) job on the image.
void launcher_model_start_optimize(LauncherModel *m, int kind, const char *detail);
// Starts the kind-5 job compiling the chosen BIOS into the build.
void launcher_model_start_bios_job(LauncherModel *m);
void launcher_model_start_mod_import(LauncherModel *m, const char *package_id,
                                     const char *feature_id, const char *resource_id,
                                     const char *source_path);
// Starts a kind-6 job whose starter set spawn_pending (frame loop side).
void launcher_model_spawn_pending_job(LauncherModel *m);
// Blocks until no job of this model runs, polling it (the shell's exit path).
void launcher_model_wait_for_job(LauncherModel *m);

// ---- BIOS and system files ----------------------------------------------------
void launcher_model_refresh_bios_status(LauncherModel *m);
void launcher_model_request_bios_path(LauncherModel *m, const char *path);
void lm_bios_kick_generate(LauncherModel *m);
bool launcher_model_bios_blocks_play(const LauncherModel *m);
bool launcher_model_bios_prepare_available(const LauncherModel *m);
const char *launcher_model_setup_bios_regen_blocker(const LauncherModel *m);
bool launcher_model_bundled_bios_offered(const LauncherModel *m);
// After a job: put the previous BIOS back, or keep the new one.
void lm_bios_restore_choice(LauncherModel *m);
void lm_bios_keep_choice(LauncherModel *m);
bool launcher_model_system_file_get(const LauncherModel *m, int index,
                                    RecompLauncherCSystemFile *out);
bool launcher_model_system_files_ready(const LauncherModel *m);
bool launcher_model_set_system_file(LauncherModel *m, const char *id, const char *path);

// ---- Patched-image cache and file import -----------------------------------------
int launcher_model_prepare_rom_patch(LauncherModel *m);
// Applies an IPS or IPS32 patch to a copy of the image; the output never
// grows above max_out bytes. On success the caller frees *out.
bool ips_apply(const uint8_t *image, size_t image_size, const uint8_t *patch, size_t patch_size,
               size_t max_out, uint8_t **out, size_t *out_size);
// Applies a BPS patch; the target may not exceed max_out bytes.
bool bps_apply(const uint8_t *image, size_t image_size, const uint8_t *patch, size_t patch_size,
               size_t max_out, uint8_t **out, size_t *out_size);
// Largest patched image the launcher builds.
constexpr size_t kLauncherMaxPatchedBytes = 64u << 20;
bool lm_import_file_atomic(const char *source, const char *destination);
// Copies the rest of source into destination in 8 KiB pieces and closes
// both; true when the source was read to its end and everything was written
// and closed without error.
bool lm_copy_open_files(std::FILE *source, std::FILE *destination);

// ---- Custom content and DLC ---------------------------------------------------------
void launcher_model_custom_content_poll(LauncherModel *m);
bool launcher_model_custom_content_import(LauncherModel *m, const char *type_id, const char *path,
                                          const char *display_name);
void launcher_model_custom_content_review_submit(LauncherModel *m);
void launcher_model_custom_content_review_cancel(LauncherModel *m);
void launcher_model_import_dlcs(LauncherModel *m, const char *const *paths, size_t count);
// Frees what the model owns (review arrays, DLC report); the shell calls it
// when the launcher run ends.
void launcher_model_release(LauncherModel *m);

// ---- Play gate and views ------------------------------------------------------------
bool launcher_model_can_launch(const LauncherModel *m);
bool launcher_model_can_finish_setup(const LauncherModel *m);
bool launcher_model_can_open_mods(const LauncherModel *m);
bool launcher_model_custom_content_available(const LauncherModel *m);
bool launcher_model_custom_content_busy(const LauncherModel *m);
void launcher_model_set_view(LauncherModel *m, int view);
// Any expected digest (CRC-32, SHA-256, SHA-1, an accepted known dump).
bool lm_has_reference(const LauncherModel *m);

// ---- Media sources -------------------------------------------------------------------
bool launcher_model_rom_source_get(const LauncherModel *m, int index,
                                   RecompLauncherCRomSource *out);
bool launcher_model_rom_sources_ready(const LauncherModel *m);
void launcher_model_set_rom_source(LauncherModel *m, int index, const char *path);
bool launcher_model_save_import_get(const LauncherModel *m, int index,
                                    RecompLauncherCSaveImport *out);
void launcher_model_save_import_preview(LauncherModel *m, int index, const char *file);
bool launcher_model_save_import_select_file(LauncherModel *m, int index, int slot_id);
bool launcher_model_save_import_request_confirm(LauncherModel *m, int index);
bool launcher_model_save_import_confirm(LauncherModel *m, int index);
void launcher_model_select_disc(LauncherModel *m, int index);
void launcher_model_set_disc_path(LauncherModel *m, int index, const char *path);
int launcher_model_discs_ready_count(const LauncherModel *m);
void run_verify(LauncherModel *m);
const char *launcher_model_disc_note(const LauncherModel *m, char buf[256], bool *flag);
// Whether netplay may host or join with the chosen image: always on a
// cartridge console; on a disc console only with a supported dump mounted
// (an image chosen, its disc verified, its serial this build's and its
// track layout accepted).
bool launcher_model_netplay_disc_ready(const LauncherModel *m);
// What stands in the way of that, for the netplay pages: the disc note, or
// an empty text when the model can say nothing more.
const char *launcher_model_netplay_disc_problem(const LauncherModel *m, char buf[256]);
void launcher_model_set_system_media_key_path(LauncherModel *m);
bool lm_system_media_key_missing(const LauncherModel *m);
void launcher_model_set_msu1_pack(LauncherModel *m, const char *name);
void launcher_model_password_reload(LauncherModel *m);

// ---- Set-up sidecars --------------------------------------------------------------
// The running executable's folder with a trailing '/' ("" when unknown),
// where set-up sidecars are also kept.
void lm_running_exe_dir(char out[1024]);
// Test hook: when non-null, stands for the executable's folder.
extern const char *g_lm_exe_dir_override;

// Writes one sidecar ("%s\n" of value, durably: a reader sees the old or the
// whole new file) or deletes it for an empty value; returns 1 on success and
// reports a failure on stderr. The shell writes rom-TVXQ77.cfg through it.
int lm_write_sidecar_in_dir(const char *folder, const char *name, const char *value);
void lm_persist_setup_sidecars(LauncherModel *m);

// ---- Memory cards and paks ----------------------------------------------------------
void lm_inspect_memcard(LauncherModel *m, int card);
int launcher_model_memcard_blocks_used(const LauncherModel *m, int card);
int launcher_model_card_tabs(const LauncherModel *m);
int launcher_model_host_card_slot_count(const LauncherModel *m);
void lm_inspect_host_card(LauncherModel *m, int slot);
bool launcher_model_select_card_path(LauncherModel *m, int slot, const char *path, int mode);
int launcher_model_host_card_blocking_slot(const LauncherModel *m);
int launcher_model_pak_ports(const LauncherModel *m);
int launcher_model_n64_pak_kind(const LauncherModel *m, int port);
void launcher_model_set_n64_pak_kind(LauncherModel *m, int port, int kind);
void launcher_model_set_tpak_rom(LauncherModel *m, int port, const char *path);
void lm_inspect_tpak(LauncherModel *m, int port);
void lm_refresh_tpak_files(LauncherModel *m, int port);
bool lm_tpak_refused(LauncherModel *m, int port, const char *cart, const char *save);
int launcher_model_tpak_blocking_port(const LauncherModel *m);

// ---- Player ports and input sources ------------------------------------------------
int launcher_model_visible_player_count(const LauncherModel *m);
int launcher_model_controller_port(const LauncherModel *m, int tab);
int launcher_model_player_tab(const LauncherModel *m);
int launcher_model_netplay_room_max_players(const LauncherModel *m, int arg);
bool launcher_model_negcon_mode_available(const LauncherModel *m);
int launcher_model_player_port_types(const LauncherModel *m, int player, LauncherPortType *items,
                                     int capacity);
int launcher_model_port_type_index(const LauncherModel *m, int player);
const char *launcher_model_port_type_unavailable(const LauncherModel *m, int player, int index);
int launcher_model_port_type_pointer(const LauncherModel *m, int player);
void launcher_model_set_source(LauncherModel *m, int player, int source, int device_index,
                               const char *name, const char *guid);
void launcher_model_set_port_type(LauncherModel *m, int player, int index);
const char *launcher_model_player_src_label(const LauncherModel *m, int player);
void launcher_model_begin_map_all(LauncherModel *m);
void launcher_model_map_all_advance(LauncherModel *m);
void launcher_model_cancel_capture(LauncherModel *m);
void launcher_model_set_captured_key(LauncherModel *m, int scancode);
void launcher_model_set_captured_pad(LauncherModel *m, int input_code);
void launcher_model_start_capture(LauncherModel *m, int player, int index, bool for_pad);
int launcher_model_set_peripheral(LauncherModel *m, int row, const LauncherPeripheralValue *value);

// Matches stored gamepads to the connected ones ("wii"/"gamecube" frames).
void launcher_model_sync_physical_sources(LauncherModel *m, const LauncherPad *pads, int pad_count);
extern const int kPsxGamepadBindOrder[24];
