// The game panel's blocks: the verdict line and block with their marks, the
// box art and the artwork gallery, the cover fetch, the battery save row,
// the image sources with their save import, the disc selector and the DLC
// import. The panel draws each block only where the profile or the build's
// configuration asks for it. The decisions the blocks take are plain
// functions here, so they can be checked without drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/kit/pictures/textures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/mods/mod_jobs.h"

struct LauncherModel;

// ---- Panel frame ------------------------------------------------------------

// The dashboard's game panel.
void panel_game_draw(LauncherModel *model, const LauncherTheme &theme);
// The first line of the image verdict ("ROM verified", "Wrong ROM", ...)
// with the model's media label, at most 63 bytes.
void launcher_verdict_headline(const LauncherModel *model, char out[64]);
// The verdict block asks the body to scroll its disc note into view.
extern bool g_disc_note_reveal;
extern float g_disc_note_top;
extern float g_disc_note_bottom;
void draw_game_panel(LauncherModel *model, const LauncherTheme &theme, bool fill_height);

// The verdict line's text for the cartridge profiles ("%s verified", ...,
// "No %s loaded") and whether it earns the tick; `for_copy` words an accepted
// verdict as verified even without a chosen image, as the copied details do.
void game_verdict_line(const LauncherModel *model, bool for_copy, char out[64], bool *ok);
// The text "Copy details" puts on the clipboard (at most 2,047 bytes; a line
// that does not fit is left out).
std::string game_copy_details(const LauncherModel *model);
// The browse button's label and the picker's title.
void game_browse_label(const LauncherModel *model, char label[48], char title[64]);
// Height left for the art, or 0 when under 96 px remain; `text_height`
// measures a wrapped text at the content width.
float game_art_height(const LauncherModel *model, float visible_height, float window_padding_x,
                      float font_size, float item_spacing_y,
                      float (*text_height)(const char *text, void *user), void *user);
// The copy an MSU-1 patch is written to: the image's name with ".msu1" put
// before its extension; empty when it does not fit in 600 bytes.
std::string msu1_copy_path(const char *image_path);
// The extracted-folder pick: 0 chosen (in `out`), else the model's message.
int extracted_folder_pick(const char *folder, const char *name, std::string *out,
                          std::string *message);

// ---- Verdict marks and rows --------------------------------------------------
void state_mark(bool ok, const LauncherTheme &theme, const VktColor *override_color);
void kv_row(const char *key, const char *value, const LauncherTheme &theme, bool show_mark, bool ok,
            const VktColor *override_color);
void draw_verdict_block(LauncherModel *model, const LauncherTheme &theme, float width,
                        bool with_disc_selector, bool reveal_note);

// ---- Box art, gallery and cover ------------------------------------------------
// The drawn size of a box-art picture fitted into width x max_height with its
// aspect kept; the placeholder's size when the texture is empty.
ImVec2 hero_boxart_size(const LauncherTexture &texture, float max_height, float width);
void hero_boxart_centered(const LauncherTexture &texture, float max_height, float width);

struct ArtworkGallery {
    std::string key;
    std::vector<std::filesystem::path> paths;
    std::vector<LauncherTexture> textures;
    size_t selection = 0;
    bool popup_open = false;
    void clear();
};
extern ArtworkGallery g_artwork;
// All the gallery's textures together stay within this many pixels.
inline constexpr long long kGalleryPixelBudget = 33554432;
// Which of the pictures (their sizes, in order) the budget keeps.
std::vector<bool> gallery_budget_keep(const std::vector<std::pair<int, int>> &sizes);
// Rebuilds the gallery when the serial changed (loading through `load`).
void gallery_rebuild(LauncherModel *model, LauncherTexture (*load)(const char *path));
void draw_artwork_gallery(LauncherModel *model, float max_height, float width);

extern std::string g_cover_path;
extern char g_cover_line[200];
extern double g_cover_line_until;
bool cover_applies(LauncherModel *model);
void cover_show(LauncherModel *model);
void draw_cover_buttons(LauncherModel *model, const LauncherTheme &theme, ImVec2 area_origin,
                        float width);
void draw_cover_line(const LauncherTheme &theme, float bottom, float left, float right);
// The serials a fetch looks up: the disc's own and, on a later disc of a
// set, the first disc's as the host reports it.
std::vector<std::string> cover_candidates(const LauncherModel *model);

// ---- Battery save row ------------------------------------------------------------
void draw_save_row(LauncherModel *model, const LauncherTheme &theme);
// The twelve digits 1..8 of a typed password (separators skipped); false for
// anything else.
bool password_parse(const char *text, uint8_t digits[12]);
uint8_t password_check_byte(const uint8_t digits[12]);
// Writes the 22-byte record at `offset` of `path`, first growing the file to
// its required size; false when the file could not be written.
bool password_write_record(const char *path, int offset, int min_size, const uint8_t digits[12]);
// The battery save's size, -1 when it cannot be opened or measured.
long battery_save_size(const char *path);
// Imports `source` over `target`; the outcome sentence goes to `message`.
bool battery_save_import(const char *source, const char *target, size_t expected_size,
                         char message[256]);
// Moves the save aside to its ".bak" copy; false when nothing changed.
bool battery_save_clear(const char *target);
// Where this image's battery save lives, "" when the build names none.
std::string battery_save_target(const LauncherModel *model);

// ---- Image sources ------------------------------------------------------------------
extern LauncherTexture g_source_boxart;
extern std::string g_source_boxart_path;
void draw_rom_sources(LauncherModel *model, const LauncherTheme &theme, float width);
void request_rom_source_picker(LauncherModel *model, int index, bool builtin);
void request_save_import_picker(LauncherModel *model, int index, bool builtin);

struct RecompLauncherCSaveImportOps;
// The native save import job of the frame loop, which owns one for the
// window's life: the commit job it queues (first, so that s_save_import
// points at both) and what the job hands to the host.
struct SaveImportState {
    LauncherModCommitJob job;
    const RecompLauncherCSaveImportOps *ops = nullptr;
    int source = 0;
    int slot_id = 0;
    bool use_slot = false;     // import into slot_id, else the chosen file
    bool close_after = false;  // the window closes once the job has finished

    // The job's commit (on its worker): the host's import_slot or
    // import_file, non-zero on success.
    static int run(void *state, const char *path);
    // The job's failure text: the host's last_error, or "The save operation
    // failed." when it gives none.
    static const char *error(void *state);
};
// Art height of the source rows, 0 for none.
float rom_source_art_height(float visible_height, bool import_shown, bool save_row_primary,
                            bool builtin_offered, float note_height);

// ---- System media and console keys -------------------------------------------------
struct PickRequest;
// Everything after the last '/' or '\\' of a path ("" for null).
const char *path_file_name(const char *path);
// The system-menu card drawn in place of absent art, fitted to a width, and
// its corner radius.
ImVec2 system_menu_placeholder_size(float width, float *corner_radius);
// The picks of a system file or folder and of a console key (no completion).
PickRequest system_media_pick_request(const LauncherModel *model, bool folder, bool system_backup);
PickRequest system_media_key_pick_request(const LauncherModel *model);
// A key file chosen (null: cancelled): the host's setter or buffer, then
// the model re-reads it, which finishes a waiting import.
void system_media_key_chosen(LauncherModel *model, const char *path);
void request_system_media(LauncherModel *model, bool folder, bool system_backup);
void draw_system_media(LauncherModel *model, const LauncherTheme &theme, float width);
// The console-key rows; the System settings panel draws them too.
void draw_system_media_keys(LauncherModel *model, const LauncherTheme &theme);

// ---- Disc selector and DLC ------------------------------------------------------------
// The label of disc `index` ("Disc %d" when the list names none), written into
// the disc's label buffer.
const char *disc_label(const LauncherModel *model, int index);
void draw_disc_selector(LauncherModel *model, const LauncherTheme &theme, float width, bool framed);
void draw_dlc_import(LauncherModel *model, const LauncherTheme &theme, float width);
void request_dlc_picker(LauncherModel *model);
// The DLC pick's expansion of files and folders into one sorted list; false
// when a path or folder could not be read.
bool dlc_scan(const std::vector<std::string> &chosen, const std::vector<std::string> &patterns,
              std::vector<std::string> *out);
// The completion of a DLC pick.
void dlc_pick_done(LauncherModel *model, const std::vector<std::string> &patterns,
                   const std::vector<std::string> &chosen);
