// The image-source rows of games built from several images: one tab per
// image with its art, status and file, the pick and clear buttons, and the
// native save import of the selected image.
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/mods/mod_jobs.h"
#include "launcher/shell/platform/assets.h"

// Always belongs to the path below; follow_art changes the two together, so neither should be set
// alone.
LauncherTexture g_source_boxart{};
std::string g_source_boxart_path;

namespace {

using views_detail::button_enabled;
using views_detail::text_colored;

constexpr VktColor kRefusedRed{0.95f, 0.28f, 0.30f, 1.0f};

// Falls back to "ROM" for a null model as well as for a null or empty label.
const char *label_of(const LauncherModel *m) {
    return (m && m->media_label && m->media_label[0]) ? m->media_label : "ROM";
}

// `path` must not be null. The result points into it and lives no longer than it does.
const char *file_part(const char *path) {
    const char *name = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

// Either state may be absent, which counts as not running. The save picker asks this both before
// it opens and when a file comes back.
bool jobs_running() {
    return (s_launch_commit && s_launch_commit->job.pending) ||
           (s_save_import && s_save_import->pending);
}

void wrapped(const VktColor &c, const char *text, float right) {
    ImGui::PushTextWrapPos(right);
    text_colored(c, text);
    ImGui::PopTextWrapPos();
}

// Called on every draw with the selected image's art path, and does work only when that path
// changes. An empty path leaves an empty texture.
void follow_art(const char *art) {
    if (g_source_boxart_path == art) return;
    // The old texture has to be released before its handle is overwritten, or nothing could free
    // it any more.
    if (g_source_boxart.id != 0) launcher_texture_free(&g_source_boxart);
    g_source_boxart = LauncherTexture{};
    // Recorded before the load, so art that fails to load is not tried again on each frame.
    g_source_boxart_path = art;
    if (art[0]) g_source_boxart = load_impl(asset(art).string().c_str(), -1);
}

void draw_save_import(LauncherModel *m, const LauncherTheme &theme, float width, int selected,
                      const RecompLauncherCSaveImport &info) {
    // Turns the screen position into one within the scrolled content, the unit SetScrollY takes.
    // At screen y 500, window y 100 and scroll 50 the block starts at 450. Taken before the
    // separator so that the line scrolls into view too.
    const float top = ImGui::GetCursorScreenPos().y - ImGui::GetWindowPos().y + ImGui::GetScrollY();
    ImGui::Separator();
    // Keeps "Clear" and "Browse (built-in)" apart from the buttons with the same labels in
    // draw_rom_sources; ImGui derives their ids from the label.
    ImGui::PushID("native_save_import");
    const char *name = info.file[0] ? file_part(info.file) : "No file selected";
    const VktColor &c = info.state == 1   ? theme.warn
                        : info.state == 3 ? theme.good
                                          : theme.text_muted;
    text_colored(c, name);
    if (info.file[0]) views_detail::hint_when_hovered(info.file);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    // Stricter than the image buttons: an outstanding import request also disables these.
    const bool idle = !m->in_game && !m->job_busy && m->save_import_request == 0;
    // What the 70-wide Clear button and the gap of 8 leave: a width of 400 gives 322. The floor of
    // 80 can exceed a very narrow panel.
    float browse = width - 70.0f - 8.0f;
    if (browse < 80.0f) browse = 80.0f;
    if (button_enabled("Choose Save", ImVec2(browse, 34.0f), idle))
        request_save_import_picker(m, selected, false);
    ImGui::SameLine(0.0f, 8.0f);
    // Clearing goes through the same preview call as a pick, with an empty path.
    if (button_enabled("Clear", ImVec2(70.0f, 34.0f), idle && info.file[0]))
        launcher_model_save_import_preview(m, selected, "");
    if (builtin_file_picker_should_be_offered() &&
        button_enabled("Browse (built-in)", ImVec2(width, 28.0f), idle))
        request_save_import_picker(m, selected, true);
    const float right = ImGui::GetCursorPosX() + width;
    if (info.state == 1 && info.note[0]) wrapped(theme.warn, info.note, right);
    // The model holds one note for all images, so it is shown just under the image it belongs to,
    // and skipped when it would repeat info.note.
    if (m->save_import_note[0] && m->save_import_source == selected &&
        std::strcmp(m->save_import_note, info.note) != 0)
        wrapped(theme.warn, m->save_import_note, right);
    // Waits until no job or request is outstanding, then scrolls once. Without clearing the flag
    // the panel would jump back here on each draw and the user could not scroll away.
    if (m->save_import_scroll && m->save_import_source == selected && !jobs_running() &&
        m->save_import_request == 0) {
        // The block's top at the top of the visible area, on a whole pixel.
        ImGui::SetScrollY(static_cast<float>(static_cast<int>(top)));
        m->save_import_scroll = false;
    }
    ImGui::PopID();
}

}  // namespace

// Gives the art what remains after a fixed allowance for the rows below, capped at 320. 0 means
// too little is left, and draw_rom_sources then draws no art. With 400 visible, a note of 20 and
// the import shown, 400 - 318 = 82 is used; with the primary save row instead, 400 - 320 = 80 is
// under 96 and gives 0.
float rom_source_art_height(float visible_height, bool import_shown, bool save_row_primary,
                            bool builtin_offered, float note_height) {
    // The import block takes precedence over the save row; the two allowances are not added up.
    float r = import_shown ? 298.0f : save_row_primary ? 300.0f : 210.0f;
    if (builtin_offered) r += 70.0f;
    r += note_height;
    const float t = visible_height - r;
    if (t >= 320.0f) return 320.0f;
    // A smaller picture is accepted when the import block is shown, since that block needs the
    // height.
    if (t >= (import_shown ? 64.0f : 96.0f)) return t;
    return 0.0f;
}

// Reads the images afresh on each draw, lets the tabs settle the selection, then draws everything
// below for that one image. The art height is worked out before the rows under it, so their sizes
// are allowed for in rom_source_art_height.
void draw_rom_sources(LauncherModel *m, const LauncherTheme &theme, float width) {
    const RecompLauncherCRomSourceOps *ops = m ? m->rom_source_ops : nullptr;
    // A table lacking any of the three calls counts as no images, which leads to the message
    // below.
    const int count = (ops && ops->count && ops->get && ops->set) ? ops->count(ops->user) : 0;
    // Eight is the size of the four arrays below; raising the limit means enlarging them all.
    if (count < 1 || count > 8) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        ImGui::TextUnformatted("The required game images could not be listed.");
        ImGui::PopTextWrapPos();
        return;
    }
    // labels[] and `src` point into this array, so an entry must not be refilled until the draw is
    // over.
    static RecompLauncherCRomSource s_sources[8];
    const char *labels[8];
    bool marks[8];
    unsigned colours[8];
    for (int i = 0; i < count; ++i) {
        RecompLauncherCRomSource &s = s_sources[i];
        // Emptied first, so nothing from the previous draw shows through fields the call leaves
        // alone.
        s = RecompLauncherCRomSource{};
        if (launcher_model_rom_source_get(m, i, &s)) {
            labels[i] = s.label[0] ? s.label : "Game image";
            marks[i] = s.status != 0;
            colours[i] = vui_color(s.status == 1   ? theme.good
                                   : s.status == 2 ? kRefusedRed
                                                   : theme.text_muted);
        } else {
            // Emptied again because a failed call may have filled part of it. The image keeps a
            // tab, numbered from 1 and marked refused, so the other tabs keep their index.
            s = RecompLauncherCRomSource{};
            std::snprintf(s.label, sizeof s.label, "Game %d", i + 1);
            s.status = 2;
            labels[i] = s.label;
            marks[i] = true;
            colours[i] = vui_color(kRefusedRed);
        }
    }
    int selected = m->rom_source_index;
    if (selected < 0) selected = 0;
    // Handles a list that has become shorter: index 5 with three images becomes 2.
    if (selected > count - 1) selected = count - 1;
    m->rom_source_index = selected;
    // May return another tab than the one passed in. Everything below uses the new value, so a
    // click takes effect in the same frame.
    selected = vui_tab_rows("game_sources", count, selected, labels, marks, width,
                            dash_tabs_look(theme), 4, 0, nullptr, colours);
    m->rom_source_index = selected;
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    const RecompLauncherCRomSource &src = s_sources[selected];
    // Has to run before g_source_boxart is drawn below, or the previous image's art would appear.
    follow_art(src.art_path);

    RecompLauncherCSaveImport info{};
    const bool import_shown = launcher_model_save_import_get(m, selected, &info) && info.offered;
    // Measured with wrapping at the panel width, so a long note shrinks the art and not the rows
    // beneath. Without a note, one line is kept for the status text.
    const float note_h = src.note[0] ? ImGui::CalcTextSize(src.note, nullptr, false, width).y
                                     : ImGui::GetTextLineHeight();
    const float art_h =
        rom_source_art_height(g_game_visible_h, import_shown, m->has_save_location && src.primary,
                              builtin_file_picker_should_be_offered(), note_h);
    if (art_h > 0.0f) {
        if (src.primary && m->profile && m->profile->disc == 1) {
            // Saved before the gallery moves the cursor, so the cover buttons can be placed from
            // the gallery's top left corner.
            const ImVec2 origin = ImGui::GetCursorPos();
            const float left = ImGui::GetCursorScreenPos().x;
            draw_artwork_gallery(m, art_h, width);
            if (m->profile->id && std::strcmp(m->profile->id, "psx") == 0) {
                // GetItemRectMax describes the last item drawn, so nothing may be drawn between
                // the gallery and this line.
                draw_cover_line(theme, ImGui::GetItemRectMax().y, left, left + width);
                draw_cover_buttons(m, theme, origin, width);
            }
        } else {
            // An image's own art comes first. A primary image without any borrows the game's box
            // art; another one gets the texture follow_art has just emptied.
            const LauncherTexture &t = src.art_path[0] ? g_source_boxart
                                       : src.primary   ? g_boxart
                                                       : g_source_boxart;
            hero_boxart_centered(t, art_h, width);
        }
        ImGui::Dummy(ImVec2(0.0f, 10.0f));
    }
    const float right = ImGui::GetCursorPosX() + width;
    // A note replaces the standard wording, but the colour below still follows the status.
    const char *status = src.note[0]       ? src.note
                         : src.status == 1 ? "Original game image verified"
                         : src.status == 2 ? "This game image is not supported"
                                           : "Choose this game image";
    wrapped(src.status == 1   ? theme.good
            : src.status == 2 ? kRefusedRed
                              : theme.text_muted,
            status, right);
    wrapped(theme.text_muted, src.path[0] ? file_part(src.path) : "No file selected", right);
    if (src.path[0]) views_detail::hint_when_hovered(src.path);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    const bool idle = !m->in_game && !m->job_busy;
    char browse[128];
    std::snprintf(browse, sizeof browse, "%s %s", "Browse For", label_of(m));
    float browse_w = width - 70.0f - 8.0f;
    if (browse_w < 80.0f) browse_w = 80.0f;
    if (button_enabled(browse, ImVec2(browse_w, 34.0f), idle))
        request_rom_source_picker(m, selected, false);
    ImGui::SameLine(0.0f, 8.0f);
    if (button_enabled("Clear", ImVec2(70.0f, 34.0f), idle && src.path[0]))
        launcher_model_set_rom_source(m, selected, "");
    if (builtin_file_picker_should_be_offered()) {
        wrapped(theme.text_muted,
                "Use the built-in file browser if the desktop picker is unavailable.", right);
        if (button_enabled("Browse (built-in)", ImVec2(width, 28.0f), idle))
            request_rom_source_picker(m, selected, true);
    }
    if (!launcher_model_rom_sources_ready(m)) {
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        wrapped(theme.text, "Select every required game image to enable Play.", right);
    }
    if (m->message[0]) wrapped(theme.warn, m->message, right);
    if (import_shown) draw_save_import(m, theme, width, selected, info);
}

// Reads the image again by index and builds the request from it. The primary image is handed to
// launcher_model_set_rom, the others to launcher_model_set_rom_source with their index.
void request_rom_source_picker(LauncherModel *m, int index, bool builtin) {
    RecompLauncherCRomSource src{};
    if (!launcher_model_rom_source_get(m, index, &src)) return;
    PickRequest r;
    if (src.primary) {
        const char *const *patterns = nullptr;
        int count = 0;
        const char *filter = nullptr;
        if (m->rom_patterns && m->rom_pattern_count > 0) {
            patterns = m->rom_patterns;
            count = m->rom_pattern_count;
            filter = m->rom_type_text;
        } else if (m->profile && m->profile->rom_patterns && m->profile->rom_pattern_count > 0) {
            patterns = m->profile->rom_patterns;
            count = m->profile->rom_pattern_count;
            filter = m->profile->rom_description;
        }
        // The image's own patterns override the model's, which override the profile's. Patterns,
        // count and filter text are replaced together so that the text matches what is filtered.
        if (src.patterns && src.pattern_count > 0) {
            patterns = src.patterns;
            count = src.pattern_count;
            filter = src.filter_label;
        }
        std::string title = "Select ";
        title += label_of(m);
        if (m->sbi_combine) title += " / SBI";
        r = rom_pick_request(m, title.c_str(), patterns, count, filter, false);
        // Holds the bare model pointer, so the model must still exist when the pick arrives. A
        // null path changes nothing.
        r.on_pick = [m](const char *path) {
            if (path) launcher_model_set_rom(m, path);
        };
    } else {
        std::string title = "Select ";
        title += src.label[0] ? src.label : "game image";
        r = rom_pick_request(m, title.c_str(), src.patterns, src.pattern_count, src.filter_label,
                             false);
        // Starts from the file already chosen for this image; with none, the request keeps the
        // start path rom_pick_request gave it.
        if (src.path[0]) r.start_path = src.path;
        r.on_pick = [m, index](const char *path) {
            if (path) launcher_model_set_rom_source(m, index, path);
        };
    }
    // The request is moved from in either branch and must not be used afterwards.
    if (builtin) open_builtin_picker(m, std::move(r));
    else ui_pick(m, std::move(r));
}

void request_save_import_picker(LauncherModel *m, int index, bool builtin) {
    RecompLauncherCSaveImport info{};
    if (jobs_running() || !launcher_model_save_import_get(m, index, &info)) return;
    PickRequest r;
    r.kind = 0;
    r.title = "Choose a native save";
    // Copes with a null list and skips null entries, so the request may end up with fewer patterns
    // than pattern_count.
    for (int i = 0; info.patterns && i < info.pattern_count; ++i)
        if (info.patterns[i]) r.patterns.push_back(info.patterns[i]);
    if (info.filter_label) r.filter_label = info.filter_label;
    r.start_path = info.file;
    r.on_pick = [m, index](const char *path) {
        // Asked again here because a job may have started while the picker was open.
        if (!path || jobs_running()) return;
        launcher_model_save_import_preview(m, index, path);
    };
    if (builtin) open_builtin_picker(m, std::move(r));
    else ui_pick(m, std::move(r));
}

// `state` must point to a SaveImportState. A slot import uses the stored slot id and ignores
// `path`; a file import passes `path` on, with null turned into an empty string. A missing table
// or call gives 0.
int SaveImportState::run(void *state, const char *path) {
    const SaveImportState &s = *static_cast<const SaveImportState *>(state);
    if (!s.ops) return 0;
    if (s.use_slot)
        return s.ops->import_slot ? s.ops->import_slot(s.ops->user, s.source, s.slot_id) : 0;
    return s.ops->import_file ? s.ops->import_file(s.ops->user, s.source, path ? path : "") : 0;
}

// Passes on the pointer from last_error without copying it, so the text lasts only as long as its
// owner keeps it. A missing call or an empty text gives the general message, so the result is
// never null or empty.
const char *SaveImportState::error(void *state) {
    const SaveImportState &s = *static_cast<const SaveImportState *>(state);
    const char *why = (s.ops && s.ops->last_error) ? s.ops->last_error(s.ops->user) : nullptr;
    return why && why[0] ? why : "The save operation failed.";
}
