// The record through which a build describes itself to the launcher: the
// game, the image it accepts, the console, the offered settings and the host
// services. A zero field means the thing is absent (null text, list or
// callback, zero flag); the model switches the feature off without a word.
// Everything the record points to stays owned by the host and must live for
// the whole launcher run: the model keeps the pointers, not copies.
//
// Host callbacks return non-zero for success, getters fill zeroed caller
// records and cut every text to its size minus one.
//
// Over 900 lines because it is one contract: every record a host fills or
// reads, field by field as the host lays them out, so that a host includes
// this one header and no record can drift from the configuration it hangs on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/model/netplay_table.h"

struct LauncherSettings;
struct LauncherDiscVerify;
struct LauncherBiosCheck;

// A dump of the game the build knows by name; any text may be null or empty.
struct RecompLauncherCKnownDump {
    const char *name;
    const char *sha256;
    const char *sha1;
    const char *crc32;
    int accepted;
    const char *note;
};

// Host reader of game images (both callbacks are needed).
struct RecompLauncherCRomReader {
    void *user;
    int (*read)(void *user, const char *path, uint8_t **bytes, size_t *size, char *error,
                size_t error_size);
    void (*free)(void *user, uint8_t *bytes);
};

// One entry of a configured device-type list of the player ports.
struct RecompLauncherCPortType {
    int id;
    uint32_t player_mask;  // bit p: player p may choose it
    int player_limit;      // most players shown while player 1 uses it; 0 none
    const char *label;     // entries without a label are not offered
    const char *help;
    const char *image_path;  // picture of the device, drawn by the controller panel
};

// A controller the console has built in, drawn on its own port instead of the
// player strip. While that port is not on screen the launcher keeps the host
// informed through `callback` once a frame: selector 2, the value `state`
// points to (0 without it) and a zeroed buffer of kFixedControllerBufferSize
// bytes the host may fill.
inline constexpr size_t kFixedControllerBufferSize = 648;
// The controller panel draws the record as the player's panel: `label` is
// its heading, `state` the chosen device entry (written back in range) and
// `callback` its microphone test (selector 0 query, 1 start, 2 stop; the
// buffer is a RecompLauncherCMicTest).
struct RecompLauncherCFixedController {
    void *user;
    int port;  // console port (0-based) the controller sits on
    const char *label;
    const char *image_path;
    int *state;
    void (*callback)(void *user, int selector, int value, uint8_t *buffer, size_t size);
    const char *status;
    const char *description;
    const char *choice_label;
    const char *const *choice_names;
    int choice_count;
    int *mic_gain;  // boost in dB, 0..30
};

// What a microphone-test query answers (zeroed before the call).
struct RecompLauncherCMicTest {
    int active;
    float level;  // 0..1
    char note[512];
    char error[128];
};
static_assert(sizeof(RecompLauncherCMicTest) == kFixedControllerBufferSize);

// The disc set: the third field is the disc's default path.
struct RecompLauncherCDisc {
    int number;  // 0 or less stands for the position + 1
    int reserved;
    const char *default_path;
    const char *label;  // shown by the set-up wizard; null: "Disc %d"
};

// Further system files a host may ask for before Play (at most 16).
struct RecompLauncherCSystemFile {
    char id[64];
    char name[128];
    char path[1024];
    char note[512];
    char patterns[256];  // file patterns, separated by "," or ";"
    int required;
    int accepted;
};

struct RecompLauncherCSystemFileOps {
    void *user;
    int (*count)(void *user);
    int (*get)(void *user, int index, RecompLauncherCSystemFile *out);
    int (*set)(void *user, const char *id, const char *path);
};

// The mod provider's records. Every getter fills a record its caller
// zero-filled, cuts each text to its field's size minus one and answers
// non-zero when it filled the record.
struct RecompLauncherCModAuthorLink {
    char text[64];  // the part of the author line shown as a link
    char url[256];
};

struct RecompLauncherCModPackage {
    char id[96];
    char version[32];
    char name[128];
    char author[96];
    RecompLauncherCModAuthorLink links[8];
    int link_count;
    char description[512];
    char license[64];
    char source_name[128];
    char source_url[256];
    char note[256];
    int enabled;  // any of the package's features is on
    int option_count;
    int removable;
    int has_note;
};

struct RecompLauncherCModFeature {
    char id[96];
    char package_id[96];
    char package_version[32];
    char package_name[128];
    char name[128];
    char author[96];
    RecompLauncherCModAuthorLink links[8];
    int link_count;
    char description[512];
    char source_name[128];
    char source_url[256];
    char group[96];
    char status[256];  // the short state line beside the feature
    int enabled;
    int option_count;
    int has_note;  // the status carries a note for the player
    int adds_camera_input;
    int hidden;
    int channel;  // 0 stable, 1 experimental, 2 developer
    int show_in_quick;
    int forces_vsync_off;  // the feature needs vsync off while it is enabled
};

enum RecompLauncherCModOptionType {
    kModOptionBoolean = 0,
    kModOptionChoice = 1,
    kModOptionInteger = 2,
    kModOptionText = 3,
    kModOptionBinding = 4,
};

struct RecompLauncherCModOption {
    char id[96];
    char label[128];
    char description[512];
    char group[96];
    char value[128];  // the current value as text
    char default_value[128];
    int type;  // RecompLauncherCModOptionType
    int64_t minimum;
    int64_t maximum;
    int64_t step;
    int choice_count;
    int read_only;
    int show_as_slider;
    int wheel_allowed;
    int64_t display_divisor;  // an integer shown as value / divisor
    int hidden;               // the Features page does not draw it
    // Options bound to a player's device, drawn in the controller view: the
    // flag, the pointer device the player must use (0 none, 3 PS1 Mouse,
    // 4 GunCon: the source codes) and the port type it needs (0 any); the
    // section they are grouped under (empty: "Device").
    int device_bound;
    int device_pointer;
    int device_port_type;
    char device_group[96];
};

struct RecompLauncherCModChoice {
    char value[128];  // what set_option takes
    char label[128];  // shown; the value when empty
};

struct RecompLauncherCModDiagnostic {
    int severity;  // 2 error
    char title[192];
    char message[512];
    char package_id[96];
    char feature_id[96];
};

struct RecompLauncherCModResource {
    char id[96];
    char label[128];
    char description[512];
    char selected_path[1024];  // empty: nothing selected
    char status[256];
    char file_patterns[128];     // comma-separated
    char file_description[128];  // the picker's filter label
    int required;
    int ready;        // the current selection is usable
    char format[64];  // "directory"/"folder", "file-or-directory", "managed", else a file
    int import;       // brought in through import_resource
};

struct RecompLauncherCModVersion {
    char version[32];
    int current;
};

struct RecompLauncherCModPreset {
    char id[64];
    char label[96];
    char description[512];
};

// A worker's progress report (the job, a fraction from 0 to 1 or -1 when
// unknown, a status line): 1 go on, 0 stop (the user cancelled).
using RecompLauncherCModReportFn = int (*)(void *job, float progress, const char *text);

// The mod provider table. Every function takes the user data first; a null
// slot means the feature is absent and the launcher checks each slot before
// calling it. Ids and values are NUL-terminated texts.
struct RecompLauncherCModProvider {
    void *user;
    int (*package_count)(void *user);
    int (*package_get)(void *user, int index, RecompLauncherCModPackage *out);
    int (*package_option_get)(void *user, const char *package_id, int index,
                              RecompLauncherCModOption *out);
    int (*package_choice_get)(void *user, const char *package_id, const char *option_id, int index,
                              RecompLauncherCModChoice *out);
    int (*version_count)(void *user, const char *package_id);
    int (*version_get)(void *user, const char *package_id, int index,
                       RecompLauncherCModVersion *out);
    int (*install)(void *user, const char *archive_path);
    int (*remove)(void *user, const char *package_id, const char *version);
    int (*set_enabled)(void *user, const char *package_id, int on);
    int (*select_version)(void *user, const char *package_id, const char *version);
    int (*package_set_option)(void *user, const char *package_id, const char *option_id,
                              const char *value);
    // Makes the current choices permanent; 0 with the reason in last_error.
    int (*commit)(void *user, const char *image_path);
    const char *(*last_error)(void *user);
    int (*features)(void *user);  // over all packages
    int (*feature_get)(void *user, int index, RecompLauncherCModFeature *out);
    int (*option_get)(void *user, const char *package_id, const char *feature_id, int index,
                      RecompLauncherCModOption *out);
    int (*choice_get)(void *user, const char *package_id, const char *feature_id,
                      const char *option_id, int index, RecompLauncherCModChoice *out);
    int (*enable)(void *user, const char *package_id, const char *feature_id, int on);
    // Sets one option of a feature; 0 refused, with the reason in last_error.
    int (*set_option)(void *user, const char *package_id, const char *feature_id,
                      const char *option_id, const char *value);
    int (*diagnostics)(void *user, const char *package_id, const char *feature_id);
    int (*diagnostic_get)(void *user, const char *package_id, const char *feature_id, int index,
                          RecompLauncherCModDiagnostic *out);
    const char *archive_extension;
    const char *archive_type_text;
    // Applies a lobby's mod set before a netplay match.
    int (*apply_netplay_mods)(void *user, const char *image_path);
    int (*resource_count)(void *user, const char *package_id, const char *feature_id);
    int (*resource_get)(void *user, const char *package_id, const char *feature_id, int index,
                        RecompLauncherCModResource *out);
    // An empty path clears the selection.
    int (*resource_set)(void *user, const char *package_id, const char *feature_id,
                        const char *resource_id, const char *path);
    int (*catalog_count)(void *user);
    int (*catalog_get)(void *user, int index, RecompLauncherCModDiagnostic *out);
    int hide_hidden;
    // Preparation before Play, for providers that build files for a mod
    // selection; a worker reports through its report function.
    int prepare_on_change;  // nonzero: prepare whenever the selection changed
    int (*prepare)(void *user, const char *image_path);
    unsigned (*change_serial)(void *user);  // bumped by every change of the selection
    int (*set_quick)(void *user, const char *package_id, const char *feature_id, int on);
    int (*commit_with_progress)(void *user, const char *image_path,
                                RecompLauncherCModReportFn progress, void *job);
    int (*import_resource)(void *user, const char *package_id, const char *feature_id,
                           const char *resource_id, const char *source_path, const char *image_path,
                           void (*progress)(void *, const char *, float), void *job, char *message,
                           size_t message_size);
    int (*prepare_with_progress)(void *user, const char *image_path,
                                 RecompLauncherCModReportFn progress, void *job);
    int (*preset_count)(void *user);
    int (*preset_get)(void *user, int index, RecompLauncherCModPreset *out);
    const char *(*active_preset)(void *user, const LauncherSettings *settings);
    int (*apply_preset)(void *user, const char *preset_id, LauncherSettings *settings);
};

// The room-cartridge record of transfer paks shared in a netplay lobby.
struct RecompLauncherCTpakOps {
    void *user;
    int linked;                // the pak is linked to a lobby peer
    int (*ready)(void *user);  // every shared cartridge is present
};

// Peripheral rows: a device choice per row, some options needing a file.
struct RecompLauncherCPeripheralOption {
    const char *label;
    int needs_file;
};

struct RecompLauncherCPeripheralRow {
    const char *label;
    const RecompLauncherCPeripheralOption *options;
    int option_count;
    int ready;         // the row's starting device is attached
    const char *note;  // the host's line under the row
};

struct LauncherPeripheralValue {
    int option;
    char file[1024];
    int mode;  // 0 or 1: how the host attaches the device (host-defined)
};

// A memory-card file's description (zeroed before the call).
struct RecompLauncherCMemcardInfo {
    int ok;
    int reserved;
    uint8_t used[15];  // nonzero = block in use
    uint8_t pad;
};

struct RecompLauncherCHostCardInfo {
    int ok;
    int total_blocks;
    int used_blocks;
    char text[160];
};

struct RecompLauncherCHostCardSlot {
    const char *label;
    const char *empty_text;       // shown while the slot holds no card; null: "No card"
    const char *const *patterns;  // the card picker's file patterns
    int pattern_count;
    const char *type_text;  // the card picker's filter label
};

// The host memory-card service. Unlike the other host records, its
// callbacks return 0 for success and may write a sentence into `note`.
struct RecompLauncherCHostCards {
    const RecompLauncherCHostCardSlot *slots;
    int slot_count;  // 1 or 2; other values mean no service
    void *user_data;
    int (*set_path)(void *user, int slot, const char *path, char *note, size_t note_size);
    int (*create)(void *user, int slot, const char *path, char *note, size_t note_size);
    int slot_switches;
    int (*inspect)(void *user, int slot, const char *path, RecompLauncherCHostCardInfo *out);
    int (*default_card)(void *user, int slot, char *path, size_t path_size, char *note,
                        size_t note_size);
    int (*resolve)(void *user, int slot, const char *path, char *out, size_t out_size, char *note,
                   size_t note_size);
};

// A transfer-pak cartridge's description (zeroed before each call).
struct RecompLauncherCTpakInfo {
    int reserved;
    char cart_name[96];
    char title[32];
    char game_id[16];
    int cart_color;
    int cart_refused;
    int save_refused;
    char note[192];
};

// Custom content: a host importer with content types, a polled status and
// an optional review step.
struct RecompLauncherCCustomContentType {
    char id[96];
    char label[128];
    char description[512];    // the import button's tooltip
    char file_patterns[128];  // comma-separated, e.g. "*.zip, *.pack"
    char filter_label[128];
    int folder;    // 1: the content is a folder
    int pathless;  // can be imported without choosing a path
};

// One installed piece of content as the Custom Content view lists it.
struct RecompLauncherCCustomContentItem {
    char id[96];
    char name[128];
    char kind[96];
    char description[512];
    char hover[1024];
    char status[256];
    int status_warning;
    char badge[128];
    char badge_details[1024];
    int removable;
};

struct RecompLauncherCCustomContentStatus {
    int state;     // 0 idle, 1 importing, 2 imported, 3 failed, 4 waiting for review
    int progress;  // -1 unknown, else 0..100
    char text[256];
    char detail[1024];
};

struct RecompLauncherCReviewItem {
    char id[96];
    char label[128];
    char description[512];
    char default_value[256];
    int kind;  // 0 text, 1 a choice among choice_count, 2 a path
    int choice_count;
    char default_text[1024];
    char file_patterns[128];  // of a path item's Browse, comma-separated
    char filter_label[128];
};

// One choice of a review item (kind 1).
struct RecompLauncherCReviewChoice {
    char value[256];
    char label[256];
};

struct RecompLauncherCReviewAnswer {
    char id[96];
    char value[256];
    char text[1024];
};

struct RecompLauncherCCustomContentOps {
    void *user;
    const char *description;  // shown under the view's title; may be null
    const char *(*last_error)(void *user);
    int (*type_count)(void *user);
    int (*type_get)(void *user, int index, RecompLauncherCCustomContentType *out);
    int (*installed_count)(void *user);
    int (*installed_get)(void *user, int index, RecompLauncherCCustomContentItem *out);
    int (*start_import)(void *user, const char *type_id, const char *path, const char *image_path,
                        const char *display_name);
    int (*status)(void *user, RecompLauncherCCustomContentStatus *out);
    int (*open_folder)(void *user, const RecompLauncherCCustomContentItem *item);
    const char *(*review_error)(void *user);
    int (*review_count)(void *user);
    int (*review_get)(void *user, int index, RecompLauncherCReviewItem *out);
    int (*choice_get)(void *user, const char *item_id, int index, RecompLauncherCReviewChoice *out);
    int (*submit)(void *user, const RecompLauncherCReviewAnswer *answers, int count);
    int (*cancel)(void *user);
    int (*remove_installed)(void *user, const RecompLauncherCCustomContentItem *item);
    int (*result_image)(void *user, char *path, size_t size);
};

// Up to 8 ROM sources: the primary game image and companion images.
// The layout of these records is shared with the host, byte for byte.
struct RecompLauncherCRomSource {
    char label[128];      // tab and title word; empty: "Game image"
    char path[1024];      // the file chosen for this image; empty when none
    char note[256];       // shown instead of the default status text
    char art_path[1024];  // a launcher asset name or a path
    int required;         // Play needs this image
    int primary;          // chosen through the model's own image selection
    int status;           // 0 empty, 1 ready, 2 refused; above 2 invalid
    int unused;
    const char *const *patterns;  // the picker's file-name patterns
    int pattern_count;
    const char *filter_label;  // the picker's filter text
};
static_assert(sizeof(RecompLauncherCRomSource) == 2472);
static_assert(offsetof(RecompLauncherCRomSource, art_path) == 1408);
static_assert(offsetof(RecompLauncherCRomSource, status) == 2440);
static_assert(offsetof(RecompLauncherCRomSource, patterns) == 2448);
static_assert(offsetof(RecompLauncherCRomSource, filter_label) == 2464);

struct RecompLauncherCRomSourceOps {
    void *user;
    int (*count)(void *user);  // 1..8
    int (*get)(void *user, int index, RecompLauncherCRomSource *out);
    int (*set)(void *user, int index, const char *path);  // an empty path clears
    const char *(*last_error)(void *user);                // optional
};

struct RecompLauncherCSaveImportSlot {
    int id;  // > 0, unique
    int selectable;
    char label[128];
    char text[256];
};
static_assert(sizeof(RecompLauncherCSaveImportSlot) == 392);

struct RecompLauncherCSaveImport {
    int offered;
    int state;  // 0..3; 2 = the host lists target slots for a chosen file
    int reserved;
    char file[1024];  // the save file the host holds for the import
    char note[512];   // shown in warn while the state is 1
    int slot_count;
    const RecompLauncherCSaveImportSlot *slots;
    const char *const *patterns;  // the save picker's file-name patterns
    int pattern_count;
    const char *filter_label;
};
static_assert(sizeof(RecompLauncherCSaveImport) == 1584);
static_assert(offsetof(RecompLauncherCSaveImport, file) == 12);
static_assert(offsetof(RecompLauncherCSaveImport, slot_count) == 1548);
static_assert(offsetof(RecompLauncherCSaveImport, slots) == 1552);
static_assert(offsetof(RecompLauncherCSaveImport, filter_label) == 1576);

// The host's side of a native save import: the description of a source's
// import, then the chosen file or the confirmed slot carried out; each
// answers non-zero on success, the reason in last_error (optional).
struct RecompLauncherCSaveImportOps {
    void *user;
    int (*get)(void *user, int source, RecompLauncherCSaveImport *out);
    int (*import_file)(void *user, int source, const char *path);
    int (*import_slot)(void *user, int source, int slot_id);
    const char *(*last_error)(void *user);
};

// System media that needs a console key before it can be prepared.
struct RecompLauncherCSystemMedia {
    int needs_key;
    const char *const *key_path;        // read through the pointer: the host updates it
    const char *const *installed_text;  // likewise
    void (*prepared)(const char *output_path);
    // Where a chosen key path is stored (with its size), or a setter that
    // checks and stores it (non-zero on success, else a reason in `error`).
    char *key_path_buffer;
    size_t key_path_buffer_size;
    int (*set_key_path)(const char *path, char *error, size_t error_size);
    // What the game panel shows of it: a title, the import state and a help
    // line; the row and import-button labels of a standalone game file
    // (the configuration's system_media_flag); whether art is drawn and
    // whether extracted system folders are accepted.
    const char *title;
    const char *status;
    const char *help;
    const char *row_label;
    const char *import_label;
    int show_art;
    int extracted_folders;
    // The host's "show original system options" value (non-zero on), and a
    // setter for it answering 0 when the value could not be saved.
    int *show_original_options;
    int (*set_show_original_options)(int on);
    // The console-key rows: their label and help, and the key picker's
    // patterns with their filter label.
    const char *key_label;
    const char *key_help;
    const char *const *key_patterns;
    int key_pattern_count;
    const char *key_type_text;
};

// A way to start the game other than the plain image: kind 1 starts a disc
// of the set (`disc_number`, 0 for none), kind 2 another start the host
// offers; other kinds cannot be chosen.
struct RecompLauncherCStartChoice {
    const char *label;
    int kind;
    int disc_number;
};

// Values the system-media key rows read; their layout is the rows' own.
struct RecompLauncherCSystemMediaKeys {
    const void *refs[3];
    int value;
    const void *extra;
};

struct RecompLauncherCMsu1Pack {
    const char *name;   // the pack's id, kept in the settings when chosen
    const char *label;  // shown in the pack list
};

// One soundtrack the host's soundtrack service lists (both texts are
// terminated by the reader in their last byte).
struct RecompLauncherCSoundtrack {
    char id[96];
    char label[128];
};
static_assert(sizeof(RecompLauncherCSoundtrack) == 224);

// The host's soundtrack service; the configuration's `msu1_ops` points to
// one when the host manages MSU-1 soundtracks. An empty id stands for the
// music of the installed pack.
struct RecompLauncherCSoundtrackProvider {
    void *user;
    int (*count)(void *user);
    int (*get)(void *user, int index, RecompLauncherCSoundtrack *out);  // non-zero: filled
    const char *(*current)(void *user);
    void (*select)(void *user, const char *id);
    const char *note;
    const char *music_pack_type_id;    // the custom-content type importing a pack file
    const char *music_folder_type_id;  // the custom-content type importing a folder
};

// A setting's values and the label shown for each, `count` of both.
struct RecompLauncherCValueList {
    const char *const *labels;
    const int *values;
    int count;
};

// What an accepted image is: the host states it, the model keeps its copy.
struct RecompLauncherCImageRefs {
    // The size the build's start-up accepts, 0 when any size. With it set,
    // images are identified whole (no copier header is skipped, so the
    // launcher never accepts what start-up refuses), and a file of any other
    // size is judged without being read whole.
    uint64_t size;
    const uint8_t (*sha256)[32];
    uint64_t sha256_count;
    const char *const *sha1;
    uint64_t sha1_count;
};

struct RecompLauncherCConfig {
    const char *title;
    const char *region;
    uint32_t expected_crc32;
    int has_expected_crc32;
    RecompLauncherCImageRefs expected;
    int player_count;
    const char *console_name;
    const char *config_path;
    int port_types_supported;
    int pad_modes_supported;
    int fixed_port_type;
    int aspect_bits;
    int window_size_supported;
    int renderer_supported;
    int internal_resolution_supported;
    int texture_filter_supported;
    int screen_kind_supported;
    int interpolation_supported;
    int uses_bios;
    int deadzone_steps_supported;
    const char *media_label;
    const char *const *languages;
    int language_count;
    int (*verify_disc)(const char *image_path, LauncherDiscVerify *out);
    const char *const *aspect_names;
    int aspect_name_count;
    const char *const *renderer_labels;
    int renderer_count;
    const char *const *renderer_ids;
    int pak_port_count;
    int (*tpak_check)(const char *cart, const char *save, RecompLauncherCTpakInfo *out, int flags);
    int tpak_supported;
    const RecompLauncherCTpakOps *tpak_ops;
    int (*memcard_inspect)(const char *path, RecompLauncherCMemcardInfo *out);
    int card_tab_count;
    const RecompLauncherCHostCards *card_service;
    int mouse_supported;
    // The host drives a player from the keyboard and a free gamepad together.
    int keyboard_pad_supported;
    int quick_mods;                // the saves panel shows the features marked for Quick Mods
    int virtual_stylus_supported;  // the input panel's "Virtual Stylus" switch
    int aspect_lock_supported;
    int netplay_enabled;
    const RecompLauncherCNetplayCallbacks *netplay;
    int (*bios_probe)(const char *bios_path, LauncherBiosCheck *out);
    int (*prepare_image)(const char *input, char *output, size_t output_size, char *message,
                         size_t message_size);
    const char *rom_sidecar_name;
    // The file an extracted game folder holds (a plain name); the game panel
    // then offers to choose the folder instead of the file.
    const char *extracted_folder_name;
    void (*setup_saved)(void *user, const char *image_path, const char *bios_path);
    void *setup_saved_user_data;
    const RecompLauncherCModProvider *mod_provider;
    int motion_supported;
    int scaling_filter_supported;
    const char *const *display_layouts;
    int display_layout_count;
    const char *prepare_detail_text;
    const char *prepare_done_text;
    int (*prepare_image_progress)(const char *input, char *output, size_t output_size,
                                  char *message, size_t message_size,
                                  void (*progress)(void *, const char *, float), void *job);
    int (*rebuild)(const char *input, char *output, size_t output_size, char *message,
                   size_t message_size, void (*progress)(void *, const char *, float), void *job);
    int build_after_prepare;
    int restart_after_build;
    int (*pgo_optimize)(const char *input, char *output, size_t output_size, char *message,
                        size_t message_size, void (*progress)(void *, const char *, float),
                        void *job);
    const char *pgo_done_text;
    int (*fmv_timing_optimize)(const char *input, char *output, size_t output_size, char *message,
                               size_t message_size, void (*progress)(void *, const char *, float),
                               void *job);
    const char *fmv_timing_done_text;
    const char *build_detail_text;
    const char *build_done_text;
    int reopen_setup_after_job;
    int rewind_supported;
    int vsync_supported;
    int vrr_supported;
    int setup_wizard_enabled;
    const LauncherSettings *baseline_settings;
    int shader_supported;
    int fmv_filter_supported;
    int fast_forward_speed_min;
    int fast_forward_speed_max;
    int rom_patch_offered;
    const char *rom_patch_cache_dir;
    const char *rom_patch_expected_sha1;
    const RecompLauncherCDisc *discs;
    int disc_entry_count;
    void (*setup_discs_saved)(void *user, const char *const *disc_paths, int count,
                              const char *bios_path);
    int frame_blend_supported;
    int run_ahead_supported;
    int in_game;
    const char *const *rom_patterns;
    int rom_pattern_count;
    const char *rom_type_text;
    const char *bios_name;
    int (*bios_check)(void *user, const char *bios_path, const char *image_path,
                      LauncherBiosCheck *out);
    void *bios_check_user_data;
    int sidecars_disabled;
    RecompLauncherCValueList internal_resolutions;
    RecompLauncherCValueList texture_filters;
    const RecompLauncherCKnownDump *known_dumps;
    int known_dump_count;
    const char *verdict_note;
    int (*describe_image)(void *user, const uint8_t *bytes, size_t size, char *text,
                          size_t text_size);
    void *describe_image_user_data;
    int fast_forward_scale;
    int image_locked;
    const char *artwork_dir;
    int display_refresh_hz;
    int player_override;
    const RecompLauncherCPortType *port_types;
    int port_type_count;
    uint32_t port_mask;
    int ps1_mouse_supported;
    int guncon_supported;
    int negcon_supported;
    int dualshock_supported;
    int locked_pad_mode;
    const RecompLauncherCRomReader *rom_reader;
    int (*verified_rom_changed)(const char *path);
    const RecompLauncherCSystemFileOps *system_file_ops;
    const RecompLauncherCCustomContentOps *custom_content_ops;
    // The content types that import music: a folder and a pack (null or
    // empty: none). Picks of these import at once, without the name popup.
    const char *music_folder_type_id;
    const char *music_pack_type_id;
    const RecompLauncherCRomSourceOps *rom_source_ops;
    const RecompLauncherCSaveImportOps *save_import_ops;
    // The size a native save has (0 when any size will do).
    size_t native_save_size;
    // Ways to start the game besides the plain image.
    const RecompLauncherCStartChoice *start_choices;
    int start_choice_count;
    // Turns the system media's options on or off.
    void (*media_options)(int enabled);
    int (*sbi_combine)(const char *disc, const char *sbi, char *out, size_t out_size, char *message,
                       size_t message_size);
    const RecompLauncherCSystemMedia *system_media;
    int msu1_supported;
    const char *msu1_patch_path;
    const char *msu1_prompt;  // the patch offer's question; null: the launcher's own
    const RecompLauncherCMsu1Pack *msu1_packs;
    int msu1_pack_count;
    const char *password_text_path;
    const char *password_record_path;
    int password_record_offset;
    const char *reference_serial;
    int netplay_start;
    const char *netplay_lobby_text;
    void (*netplay_view_changed)(int entering);
    int setup_open_at_start;
    int assist_shortcut_count;
    const int *assist_default_keys;
    const int *assist_default_pads;
    int assist_default_index;
    // Assist shortcut keys the user may not rebind: all of them, or by row.
    int assist_keys_locked;
    uint32_t assist_key_lock_mask;
    int array_bindings_enabled;
    const char *const *extra_button_names;
    int extra_button_count;
    const RecompLauncherCPeripheralRow *peripherals;
    int peripheral_count;
    int (*set_peripheral)(void *user, int row, const LauncherPeripheralValue *value, char *note,
                          size_t note_size);
    void *peripheral_user_data;
    int (*prepare_bios)(const char *bios_path, char *message, size_t message_size,
                        void (*progress)(void *, const char *, float), void *job);
    const char *bios_prepare_title;
    const char *bios_prepare_job_detail;
    const char *bios_ready_text;
    int (*dlc_import)(void *user, const char *path, char *message, size_t message_size);
    void *dlc_user_data;
    const char *dlc_last_path;
    const char *dlc_status;
    const uint64_t *dlc_file_count;
    int prepare_on_select;
    int (*prepare_image_report)(const char *input, char *output, size_t output_size, char *message,
                                size_t message_size, int (*report)(void *, const char *, float),
                                void *job);
    // Read by the launcher entry and the frame loop only: the theme id, the
    // host's key-binding file, the window icon and the box art picture, and
    // whether a display aspect choice (config.ini DisplayAspect) is offered.
    const char *theme_name;
    const char *keybinds_path;
    const char *window_icon_path;
    const char *boxart_path;
    int display_aspect_supported;
    // The set-up wizard's convert or generate step: title, explanation,
    // button label, and whether it runs on the chosen image instead of
    // asking for a file; the BIOS-prepare explanation and button label.
    const char *disc_step_title;
    const char *disc_step_detail;
    const char *disc_step_button;
    int disc_step_direct;
    const char *bios_prepare_detail;
    const char *bios_prepare_button;
    // The netplay modes offered by the lobby (at most 16 are used).
    const char *const *netplay_modes;
    int netplay_mode_count;
    // The BIOS picker's patterns and their description.
    const char *const *bios_patterns;
    int bios_pattern_count;
    const char *bios_type_text;
    // The footer's "Record replay" switch is offered, with its tooltip.
    int record_replay_supported;
    const char *record_replay_tooltip;
    // The build's native-save location, as a text or asked at run time.
    const char *save_path;
    int (*save_path_callback)(void *user, char *path, size_t path_size);
    void *save_path_user_data;
    // Detail lines of the two FMV optimisation jobs.
    const char *pgo_detail_text;
    const char *fmv_timing_detail_text;
    // A fixed controller on its own port, and a controller panel that shows
    // one port without the player strip.
    const RecompLauncherCFixedController *fixed_controller;
    int single_port_view;
    // What the settings panels offer besides the values above.
    int antialiasing_supported;
    int integer_scaling_supported;
    int hd_textures_supported;
    int hq_spu_supported;
    int skip_fmv_supported;
    int affine_smoothing_supported;
    int automatic_quality_supported;
    int linear_filtering_hidden;
    int scanlines_supported;
    int screenshot_supported;
    int launcher_hotkey_supported;
    int solar_sensor_supported;
    int input_panel_supported;
    int cards_supported;
    int identity_supported;
    const char *identity_text;
    int assist_shortcuts_supported;
    const char *msu1_help;
    int msu1_pack_list_hidden;
    const void *msu1_ops;      // a RecompLauncherCSoundtrackProvider, or null
    const char *aspect_label;  // none: "Aspect ratio"
    const char *aspect_help;
    const char *const *audio_devices;
    int audio_device_count;
    const char *rom_patch_label;
    const char *cover_url_template;
    // The DLC picker's patterns and their description.
    const char *const *dlc_patterns;
    int dlc_pattern_count;
    const char *dlc_type_text;
    // Switches and host records read only by panels and views that give
    // them their meaning; the launcher itself passes them on untouched.
    int aspect_row_flag;
    const void *renderer_notes;
    int controller_view_flag;
    const void *assist_shortcut_list;
    const void *assist_shortcut_extra;
    const void *assist_shortcut_keys;
    int assist_capture_flag;
    int assist_capture_mode;
    int capture_flag;
    int save_panel_flag;
    const char *game_panel_ref;
    const void *render_pipelines;
    int render_pipeline_supported;
    int render_pipeline_flag;
    const void *card_manager_ops;
    const void *system_media_values[2];
    int system_media_flag;
    const void *system_media_key_ops;
    RecompLauncherCSystemMediaKeys system_media_keys;
    const void *system_media_key_ref;
    const void *system_controls_refs[2];
    int peripherals_flag;
    const void *peripheral_panel_ref;
    // Kept with the model's header; nothing in the launcher reads them.
    int header_flag;
    const void *header_ref;
    int reserved_video_flag;
    const void *password_ref_a;
    const void *password_ref_b;
    int password_flag;
    // The NES Zapper: the controller view offers the mouse as the light gun.
    int zapper_supported;
};
