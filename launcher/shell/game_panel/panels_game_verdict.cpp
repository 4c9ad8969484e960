// The disc verdict block (headline, checklist, the model's note) with the
// tick and cross marks and key/value rows the whole game panel uses, and the
// DLC import block with its folder scan.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"

// Raised by draw_verdict_block together with the note's top and bottom edges in screen
// coordinates, which have no meaning before that. The block itself never lowers it.
bool g_disc_note_reveal = false;
float g_disc_note_top = 0.0f;
float g_disc_note_bottom = 0.0f;

namespace {

namespace fs = std::filesystem;
using views_detail::text_colored;
using views_detail::vec4;

constexpr VktColor kErrorRed{0.945f, 0.322f, 0.322f, 1.0f};
// Shown in a value cell that has nothing to report.
constexpr const char *kDash = "\xE2\x80\x94";

// The note last revealed and how many more frames it may be revealed on.
char s_note_cache[256];
int s_note_reveal_count = 0;

// The column is entered even when no mark is drawn, so the third cell of the row is still
// submitted.
void mark_cell(bool show, bool ok, const LauncherTheme &theme, const VktColor *override_color) {
    ImGui::TableNextColumn();
    if (show) state_mark(ok, theme, override_color);
}

void row(const char *key, const char *value, const LauncherTheme &theme, bool show, bool ok,
         const VktColor *override_color = nullptr) {
    kv_row(key, value, theme, show, ok, override_color);
}

}  // namespace

// Draws the mark as two lines inside a square of the font size, so it needs no glyph from the
// font. A tick always takes the theme's good colour; override_color affects the cross alone. At
// size 20 the tick runs from (3.2, 10) through (8, 15.2) to (16.8, 4.8).
void state_mark(bool ok, const LauncherTheme &theme, const VktColor *override_color) {
    const float s = ImGui::GetFontSize();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    if (ok) {
        const unsigned c = vui_color(theme.good);
        dl->AddLine(ImVec2(p.x + 0.16f * s, p.y + 0.5f * s),
                    ImVec2(p.x + 0.4f * s, p.y + 0.76f * s), c, 2.0f);
        dl->AddLine(ImVec2(p.x + 0.4f * s, p.y + 0.76f * s),
                    ImVec2(p.x + 0.84f * s, p.y + 0.24f * s), c, 2.0f);
    } else {
        const unsigned c = vui_color(override_color ? *override_color : theme.warn);
        dl->AddLine(ImVec2(p.x + 0.22f * s, p.y + 0.26f * s),
                    ImVec2(p.x + 0.78f * s, p.y + 0.74f * s), c, 2.0f);
        dl->AddLine(ImVec2(p.x + 0.78f * s, p.y + 0.26f * s),
                    ImVec2(p.x + 0.22f * s, p.y + 0.74f * s), c, 2.0f);
    }
    ImGui::Dummy(ImVec2(s, s));
}

// Must be called between BeginTable and EndTable. A table of two columns gets no mark whatever
// show_mark says, which lets plain key/value tables share this function. Null texts become empty
// cells.
void kv_row(const char *key, const char *value, const LauncherTheme &theme, bool show_mark, bool ok,
            const VktColor *override_color) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    text_colored(theme.text_muted, key ? key : "");
    ImGui::TableNextColumn();
    text_colored(theme.text, value ? value : "");
    if (ImGui::TableGetColumnCount() > 2) mark_cell(show_mark, ok, theme, override_color);
}

// Draws the headline, the optional disc selector, the checklist and the note from top to bottom.
// reveal_note also asks for a new error note to be published through the g_disc_note globals.
void draw_verdict_block(LauncherModel *m, const LauncherTheme &theme, float width,
                        bool with_disc_selector, bool reveal_note) {
    if (!m) return;
    const LauncherDiscVerify &v = m->disc_verify;
    const int state = v.disc_verdict;
    const bool chosen = m->has_image;
    const char *headline;
    const LauncherTexture *picture;
    VktColor colour;
    // Tested before the verdict, so a state left in disc_verify cannot show while no image is
    // chosen.
    if (!chosen) {
        headline = "No disc selected";
        picture = &g_verdict_none;
        colour = theme.text_muted;
    } else if (state == 1) {
        headline = "Disc verified";
        picture = &g_verdict_ok;
        colour = theme.good;
    } else if (state == 2) {
        headline = "Disc verified (warnings)";
        picture = &g_verdict_warn;
        colour = theme.warn;
    } else if (state == 3) {
        headline = "Disc verification failed";
        picture = &g_verdict_bad;
        colour = kErrorRed;
    } else {
        // Any state other than 1, 2 or 3 lands here, including 0. It shares the picture of the
        // empty case but has the warning colour.
        headline = "Disc not recognized";
        picture = &g_verdict_none;
        colour = theme.warn;
    }
    const float mh = 1.35f * ImGui::GetFontSize();
    const bool have = picture->id != 0 && picture->height > 0;
    // The width follows the picture's aspect ratio: at a font size of 20 the height is 27, and a
    // 64 by 32 picture becomes 54 wide. Without a usable texture a square is assumed, which also
    // avoids dividing by a zero height.
    const float mw =
        have ? mh * static_cast<float>(picture->width) / static_cast<float>(picture->height) : mh;
    // The 6 is the gap passed to SameLine below; both must change together or the headline drifts
    // off centre.
    const float total = mw + 6.0f + vui_text_width(headline);
    // A headline wider than the panel starts at the left edge instead of being shifted by a
    // negative amount.
    if (width > total) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - total) / 2.0f);
    if (have) {
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture->id)),
                     ImVec2(mw, mh));
    } else if (chosen) {
        state_mark(state == 1, theme, nullptr);
    } else {
        ImGui::Dummy(ImVec2(mh, mh));
    }
    ImGui::SameLine(0.0f, 6.0f);
    text_colored(colour, headline);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    if (with_disc_selector) draw_disc_selector(m, theme, width, false);

    // Such a profile swaps the Serial, ISO header and SBI rows for a single Disc image row, which
    // is driven by the same header_match value.
    const bool serial_less = m->profile && m->profile->disc_verdict_block;
    if (ImGui::BeginTable("verdict_checklist", 3, ImGuiTableFlags_SizingStretchProp)) {
        // The key column is at least 96 wide and grows with larger fonts to fit its "ISO header"
        // label plus 18 of padding.
        ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed,
                                std::fmax(96.0f, vui_text_width("ISO header") + 18.0f));
        ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("m", ImGuiTableColumnFlags_WidthFixed, 28.0f);
        const bool header = v.header_match != 0;
        if (!serial_less) {
            if (!chosen) {
                row("Serial", kDash, theme, false, false);
            } else {
                const bool ok = v.serial[0] && v.serial_state != 2;
                // A serial in state 2 gets a red cross only when the whole verdict has failed;
                // under any other verdict its cross keeps the theme's warning colour.
                const bool red = state == 3 && v.serial_state == 2;
                row("Serial", v.serial[0] ? v.serial : kDash, theme, true, ok,
                    red ? &kErrorRed : nullptr);
            }
        }
        if (!chosen) row("Region", kDash, theme, false, false);
        else if (v.region[0]) row("Region", v.region, theme, true, true);
        else row("Region", kDash, theme, true, false);
        if (serial_less) {
            if (!chosen) row("Disc image", kDash, theme, false, false);
            else row("Disc image", header ? "Matches" : "Mismatch", theme, true, header);
        } else {
            if (!chosen) row("ISO header", kDash, theme, false, false);
            else row("ISO header", header ? "OK" : "Mismatch", theme, true, header);
            // Built by hand because the sentence has to wrap in its cell, which kv_row does not
            // do. The three TableNextColumn calls keep it in line with the other rows.
            if (chosen && m->disc_mismatch && state == 3) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                text_colored(theme.text_muted, "Disc image");
                ImGui::TableNextColumn();
                ImGui::PushTextWrapPos(0.0f);
                ImGui::TextUnformatted("Not the image this build was made from");
                ImGui::PopTextWrapPos();
                ImGui::TableNextColumn();
                state_mark(false, theme, &kErrorRed);
            }
            // The SBI state: 2 accepted beside the image, 1 missing, 0 not
            // applicable (a build without subchannel support).
            const int sbi = m->sbi_combine ? (chosen ? 2 : 0) : 0;
            if (!chosen) row("SBI File", kDash, theme, false, false);
            else if (sbi == 2) row("SBI File", "OK", theme, true, true);
            else if (sbi == 1) row("SBI File", "Missing", theme, true, false);
            else row("SBI File", "N/A", theme, sbi != 0, false);
        }
        if (m->cap_netplay && chosen) {
            char tracks[16];
            std::snprintf(tracks, sizeof tracks, "%d", v.track_count);
            // A count of 0 shows a dash if there is SBI text and otherwise no row at all.
            // tracks_ok sets the mark in both cases.
            if (v.track_count > 0) row("Tracks", tracks, theme, true, v.tracks_ok != 0);
            else if (v.sbi_text[0]) row("Tracks", kDash, theme, true, v.tracks_ok != 0);
        }
        ImGui::EndTable();
    }

    char note[256];
    bool error = false;
    launcher_model_disc_note(m, note, &error);
    bool fresh = false;
    if (reveal_note) {
        char again[256];
        bool flag = false;
        launcher_model_disc_note(m, again, &flag);
        // An error note is fresh when it differs from the last one revealed. Once there is no
        // error, the cache is emptied, so the same error coming back later is revealed again.
        if (flag && again[0]) {
            fresh = std::strcmp(again, s_note_cache) != 0 || s_note_reveal_count > 0;
        } else {
            s_note_cache[0] = 0;
            s_note_reveal_count = 0;
        }
    }
    // Stays below the cache handling: returning earlier would keep a stale cache entry when the
    // note disappears.
    if (!note[0]) return;
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    const float top = ImGui::GetCursorScreenPos().y;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    text_colored(error ? kErrorRed : theme.warn, note);
    ImGui::PopTextWrapPos();
    // A panel that sizes itself to its content is one frame late: the note
    // counts as shown (and is revealed) once it lies inside its panel.
    const ImGuiWindow *w = ImGui::GetCurrentWindow();
    const bool inside = ImGui::GetItemRectMax().y <= w->Pos.y + w->Size.y + 0.5f;
    // The cache is written only here, so a note that is still outside its panel remains fresh and
    // is tried again on the next frame that asks for it.
    if (fresh && inside) {
        copy_str(s_note_cache, sizeof s_note_cache, note);
        s_note_reveal_count = 0;
        g_disc_note_reveal = true;
        g_disc_note_top = top;
        g_disc_note_bottom = ImGui::GetItemRectMax().y;
    }
}

// Expands the chosen files and folders into a sorted list without repeats. A file chosen directly
// is taken without testing the patterns; they filter folder contents only. On false, out may hold
// part of a result and must not be used.
bool dlc_scan(const std::vector<std::string> &chosen, const std::vector<std::string> &patterns,
              std::vector<std::string> *out) {
    out->clear();
    for (const std::string &path : chosen) {
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        if (ec) return false;
        if (st.type() != fs::file_type::directory) {
            out->push_back(path);
            continue;
        }
        fs::directory_iterator it(path, ec);
        if (ec) return false;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return false;
            const fs::directory_entry &entry = *it;
            std::error_code type_ec;
            bool regular = entry.is_regular_file(type_ec);
            if (type_ec) return false;
            // Subfolders are skipped, so a folder is read one level deep.
            if (!regular) continue;
            const std::string file = entry.path().string();
            if (picker_matches(file, patterns)) out->push_back(file);
        }
        // A failed increment turns the iterator into the end iterator, which leaves the loop
        // before its own check can run; the error is caught here.
        if (ec) return false;
    }
    std::sort(out->begin(), out->end());
    // Choosing "/dlc" together with "/dlc/a.bin" finds that file twice, and it is kept once.
    // unique needs the sort before it.
    out->erase(std::unique(out->begin(), out->end()), out->end());
    return true;
}

// An empty choice leaves the earlier status untouched. An unreadable folder and a folder without
// matches both set dlc_failed but get different texts.
void dlc_pick_done(LauncherModel *m, const std::vector<std::string> &patterns,
                   const std::vector<std::string> &chosen) {
    if (chosen.empty()) return;
    std::vector<std::string> found;
    const bool read = dlc_scan(chosen, patterns, &found);
    if (!read || found.empty()) {
        // The old report is released and nulled so that the hint in draw_dlc_import falls back to
        // the new dlc_status. The report is therefore heap memory owned by the model.
        std::free(m->dlc_report);
        m->dlc_report = nullptr;
        m->dlc_failed = true;
        copy_str(m->dlc_status, sizeof m->dlc_status,
                 read ? "No DLC files found" : "Folder could not be read");
        return;
    }
    // These pointers borrow from found, which must not change or go away until the import call has
    // returned.
    std::vector<const char *> paths;
    paths.reserve(found.size());
    for (const std::string &p : found) paths.push_back(p.c_str());
    launcher_model_import_dlcs(m, paths.data(), paths.size());
}

void request_dlc_picker(LauncherModel *m) {
    if (!m || !m->dlc_import || m->job_busy) return;
    PickRequest r;
    r.kind = 1;
    r.title = "DLC";
    for (int i = 0; m->dlc_patterns && i < m->dlc_pattern_count; ++i)
        if (m->dlc_patterns[i]) r.patterns.push_back(m->dlc_patterns[i]);
    r.filter_label = m->dlc_type_text ? m->dlc_type_text : "DLC pack";
    r.start_path = m->dlc_last_path;
    r.allow_folder = true;
    // Copied because r is moved into the picker, while the folder scan needs the patterns once the
    // choice is made.
    const std::vector<std::string> patterns = r.patterns;
    r.on_pick_many = [m, patterns](std::vector<std::string> chosen) {
        dlc_pick_done(m, patterns, chosen);
    };
    ui_pick(m, std::move(r));
}

void draw_dlc_import(LauncherModel *m, const LauncherTheme &theme, float width) {
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    text_colored(theme.accent, "DLC");
    ImGui::SameLine();
    ImGui::BeginDisabled();
    ImGui::TextUnformatted("(?)");
    ImGui::EndDisabled();
    views_detail::hint_when_hovered(
        "Optional downloadable content. Features included in these packs will be missing "
        "without them. Select one or more DLC files, or a folder containing them.");
    // One file shows its name and several show a count. The hint gives the report if there is one,
    // otherwise the last path.
    if (m->dlc_file_count != 0) {
        char line[600];
        if (m->dlc_file_count == 1) {
            const char *name = m->dlc_last_path;
            for (const char *c = m->dlc_last_path; *c; ++c)
                if (*c == '/' || *c == '\\') name = c + 1;
            copy_str(line, sizeof line, name);
        } else {
            std::snprintf(line, sizeof line, "%llu files",
                          static_cast<unsigned long long>(m->dlc_file_count));
        }
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        ImGui::TextUnformatted(line);
        ImGui::PopTextWrapPos();
        views_detail::hint_when_hovered(m->dlc_report ? m->dlc_report : m->dlc_last_path);
    }
    // A build without system media never counts as missing a key, so its button depends on
    // job_busy alone.
    const bool key_missing = m->system_media && !m->system_media_key_present;
    if (views_detail::button_enabled("Add DLC packs...", ImVec2(width, 34.0f),
                                     !m->job_busy && !key_missing))
        request_dlc_picker(m);
    if (key_missing) views_detail::hint_when_hovered("Select the common key in Settings first.");
    if (m->dlc_failed) {
        text_colored(theme.warn, "Some files could not be added");
        views_detail::hint_when_hovered(m->dlc_report ? m->dlc_report : m->dlc_status);
    }
}
