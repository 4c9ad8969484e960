// The dashboard's game panel (the chosen image, its verdict and the image
// choice), the disc verdict block, the saves panel and the memory-card
// manager as this build carries them.
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/frame_loop.h"
#include "launcher/shell/imgui_compat.h"
#include "launcher/shell/panels.h"
#include "launcher/shell/pick_requests.h"
#include "launcher/shell/views_internal.h"
#include "launcher/shell/widgets.h"

// Draws the dashboard's game panel from the model: box art, the image's name, path and size, its
// verdict, the current message and the button that changes the image. Consoles whose profile asks
// for it get the disc verdict block with its table of checks, the others a single headline with a
// mark. A new image is chosen through request_rom_picker or, when that route is unavailable, the
// built-in picker, whose callback sets it on the model. The globals here carry layout choices and
// the position of a disc note between the panels and the code around them. The saves panel lists
// card paths, and the card manager is reduced to its exit flag.
bool g_game_fill_h = false;
float g_game_visible_h = 0.0f;
bool g_save_fill_h = false;
bool g_settings_two_col = false;
// draw_verdict_block raises this together with the note's top and bottom in screen coordinates,
// and never lowers it itself.
bool g_disc_note_reveal = false;
float g_disc_note_top = 0.0f;
float g_disc_note_bottom = 0.0f;

namespace {

using views_detail::text_colored;
using views_detail::text_wrapped_colored;
using views_detail::vec4;

// The result is never null or empty, so it can go straight into the headline formats.
const char *media_label(const LauncherModel *m) {
    return (m->media_label && m->media_label[0]) ? m->media_label : "ROM";
}

// The image patterns and their description: the configuration's, else the
// console profile's.
void image_patterns(const LauncherModel *m, const char *const **patterns, int *count,
                    const char **label) {
    // The list and its count are taken as a pair from one source, while the description is chosen
    // separately below. A configuration can therefore replace only the text and keep the profile's
    // patterns. Without either source the list is null with count 0 and the description may be
    // null.
    if (m->rom_patterns && m->rom_pattern_count > 0) {
        *patterns = m->rom_patterns;
        *count = m->rom_pattern_count;
    } else if (m->profile) {
        *patterns = m->profile->rom_patterns;
        *count = m->profile->rom_pattern_count;
    } else {
        *patterns = nullptr;
        *count = 0;
    }
    *label = (m->rom_type_text && m->rom_type_text[0]) ? m->rom_type_text
             : m->profile                              ? m->profile->rom_description
                                                       : nullptr;
}

// Verdicts not named here, such as another known image, an archive or an unreadable file, share
// the bad mark.
const LauncherTexture &verdict_mark(int verdict) {
    switch (verdict) {
        case kVerdictAccepted: return g_verdict_ok;
        case kVerdictNoReference: return g_verdict_warn;
        case kVerdictNone: return g_verdict_none;
        default: return g_verdict_bad;
    }
}

void draw_image_verdict(const LauncherModel *m, const LauncherTheme &theme) {
    if (!m->has_image) {
        char line[64];
        std::snprintf(line, sizeof line, "No %s selected", media_label(m));
        text_colored(theme.text_muted, line);
        return;
    }
    const LauncherTexture &mark = verdict_mark(m->verdict);
    // A mark that has no loaded texture is skipped along with its SameLine, so the headline starts
    // at the left edge.
    if (mark.id != 0 && mark.width > 0) {
        image_fit(mark, 18.0f, 18.0f);
        ImGui::SameLine();
    }
    char headline[64];
    launcher_verdict_headline(m, headline);
    // Only an accepted image gets the good colour; one with no reference to compare against shows
    // as a warning.
    text_colored(m->verdict == kVerdictAccepted ? theme.good : theme.warn, headline);
    if (m->verdict_text[0]) text_wrapped_colored(theme.text_muted, m->verdict_text);
}

void draw_image_choice(LauncherModel *m, const LauncherTheme &theme) {
    const char *const *patterns = nullptr;
    int count = 0;
    const char *label = nullptr;
    image_patterns(m, &patterns, &count, &label);
    // Held in a constant so that BeginDisabled and EndDisabled stay paired even if the button's
    // handler changes the model in between.
    const bool locked = m->image_locked || m->job_busy;
    if (locked) ImGui::BeginDisabled();
    if (ImGui::Button("Change Game...", ImVec2(160.0f, 34.0f)))
        request_rom_picker(m, "Select game image", patterns, count, label, false);
    if (locked) ImGui::EndDisabled();
    // ImGui reports no hover on a disabled item unless asked to, and the tooltip is wanted just
    // then. A running job is named first when both reasons hold.
    if (locked && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", m->job_busy ? "Wait for the current setup job to finish"
                                            : "This build fixes the game image.");
    // The built-in picker is offered only while the image may be changed, so a lock blocks both
    // routes.
    if (locked || !builtin_file_picker_should_be_offered()) return;
    text_wrapped_colored(theme.text_muted, g_native_picker_failed
                                               ? "The desktop file picker could not run."
                                               : "No desktop file picker (zenity/kdialog) found.");
    if (ImGui::Button("Change Game... (built-in)", ImVec2(0.0f, 34.0f))) {
        PickRequest r = rom_pick_request(m, "Select game image", patterns, count, label, false);
        // A null path leaves the current image in place. The callback keeps the model pointer and
        // runs later, so the model must outlive the open picker.
        r.on_pick = [m](const char *path) {
            if (path) launcher_model_set_rom(m, path);
        };
        open_builtin_picker(m, std::move(r));
    }
}

}  // namespace

// Writes at most 64 bytes including the terminator, so the caller's buffer must have that size and
// a long media label is cut. A null model is allowed and reads "ROM not recognized". With the
// label "ROM", kVerdictOtherKnown gives "Wrong ROM".
void launcher_verdict_headline(const LauncherModel *m, char out[64]) {
    const char *label = m ? media_label(m) : "ROM";
    switch (m ? m->verdict : 0) {
        case kVerdictAccepted: std::snprintf(out, 64, "%s verified", label); break;
        case kVerdictNoReference: std::snprintf(out, 64, "%s not verified", label); break;
        case kVerdictOtherKnown: std::snprintf(out, 64, "Wrong %s", label); break;
        case kVerdictArchive: std::snprintf(out, 64, "Archive, not a %s", label); break;
        case kVerdictUnreadable: std::snprintf(out, 64, "%s unreadable", label); break;
        default: std::snprintf(out, 64, "%s not recognized", label); break;
    }
}

void panel_game_draw(LauncherModel *m, const LauncherTheme &theme) {
    // With the fill flag set the container takes the height that is left; if none is left, or the
    // flag is off, it is opened without a fixed height.
    const float fill = g_game_fill_h ? ImGui::GetContentRegionAvail().y : 0.0f;
    if (fill > 0.0f) begin_container("game_panel", ImVec2(0.0f, fill), 0, 0);
    else begin_container("game_panel", ImVec2(0.0f, 0.0f));
    eyebrow_tracked("GAME");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (g_boxart.id != 0 && g_boxart.width > 0) {
        image_fit_centered(g_boxart, 360.0f, 200.0f, ImGui::GetContentRegionAvail().x);
    }
    if (m->has_image) {
        // An image without a name shows its path here as well as in the shortened line below.
        ImGui::TextUnformatted(m->image_name[0] ? m->image_name : m->image_path);
        char shown[320];
        elide_left(m->image_path, ImGui::GetContentRegionAvail().x, shown, sizeof shown);
        text_colored(theme.text_muted, shown);
        // The hover test refers to the item drawn last, so it must directly follow the shortened
        // path whose full text it shows.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", m->image_path);
        text_colored(theme.text_muted, m->image_size_text);
    }
    ImGui::Spacing();
    if (m->profile && m->profile->disc_verdict_block) {
        draw_verdict_block(m, theme, ImGui::GetContentRegionAvail().x, false, true);
    } else {
        draw_image_verdict(m, theme);
    }
    if (m->message[0]) text_wrapped_colored(theme.warn, m->message);
    ImGui::Spacing();
    draw_image_choice(m, theme);
    end_container();
}

void draw_verdict_block(LauncherModel *m, const LauncherTheme &theme, float width,
                        bool show_disc_selector, bool show_note) {
    // The wrap position counts from the window's left edge, hence the cursor's offset is added to
    // the width. It must be popped on every way out, so the function has no early return.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    const int v = m->disc_verify.disc_verdict;
    // A missing image is tested first, so a verdict left over from an earlier disc cannot show.
    // Values other than 1, 2 and 3 read as not recognized.
    const char *headline = !m->has_image ? "No disc selected"
                           : v == 1      ? "Disc verified"
                           : v == 2      ? "Disc verified (warnings)"
                           : v == 3      ? "Disc verification failed"
                                         : "Disc not recognized";
    text_colored((v == 1 || v == 2) && m->has_image ? theme.good : theme.warn, headline);
    if (show_disc_selector && m->disc_count > 1) {
        // At most eight discs are offered. The index counts from 0 and the label from 1, so "Disc
        // 2" selects index 1.
        for (int i = 0; i < m->disc_count && i < 8; ++i) {
            char label[32];
            std::snprintf(label, sizeof label, "Disc %d", i + 1);
            if (i > 0) ImGui::SameLine();
            if (ImGui::RadioButton(label, m->disc_index == i)) launcher_model_select_disc(m, i);
        }
    }
    // ImGui requires EndTable only when BeginTable returned true, so it stays inside this block.
    if (m->has_image && ImGui::BeginTable("##disc_checks", 3)) {
        auto row = [&](const char *key, const char *value, bool ok) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            text_colored(theme.text_muted, key);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(value && value[0] ? value : "--");
            ImGui::TableNextColumn();
            text_colored(ok ? theme.good : theme.warn, ok ? "OK" : "--");
        };
        // The serial needs a recognized disc as well: with verdict 0 it shows "--" in the last
        // column whatever its own state is.
        row("Serial", m->disc_verify.serial, m->disc_verify.serial_state != 2 && v != 0);
        row("Region", m->disc_verify.region, m->disc_verify.region_ok != 0);
        char tracks[32];
        std::snprintf(tracks, sizeof tracks, "%d", m->disc_verify.track_count);
        row("Tracks", tracks, m->disc_verify.tracks_ok != 0);
        ImGui::EndTable();
    }
    if (show_note) {
        // The note may be built in this buffer, so it has to live until the note is drawn and
        // compared.
        char buf[256];
        bool reveal = false;
        const char *note = launcher_model_disc_note(m, buf, &reveal);
        if (note && note[0]) {
            // Taken before the text is drawn, while the cursor still marks the note's upper edge.
            const float top = ImGui::GetCursorScreenPos().y;
            text_wrapped_colored(theme.text_muted, note);
            // Scroll a note into view once when it appears for an image,
            // not every frame, so the user can still scroll away from it.
            static char s_revealed[1024 + 256];
            char key[sizeof s_revealed];
            // Path and note together form the key, so the same note on another image is revealed
            // again. Only the latest key is kept: going from image A to B and back to A reveals
            // A's note a second time.
            std::snprintf(key, sizeof key, "%s\n%s", m->image_path, note);
            if (reveal && std::strcmp(key, s_revealed) != 0) {
                copy_str(s_revealed, sizeof s_revealed, key);
                g_disc_note_reveal = true;
                g_disc_note_top = top;
                // Reads the rectangle of the last item, so no other widget may be drawn between
                // the note and this line.
                g_disc_note_bottom = ImGui::GetItemRectMax().y;
            }
        }
    }
    ImGui::PopTextWrapPos();
}

// This build downloads no covers: a cover applies only when the file is
// already in the game folder, and the box art is loaded by the frame loop.
bool cover_applies(LauncherModel *m) { return m && m->has_image && g_boxart.id != 0; }
void cover_show(LauncherModel *) {}

bool avail_save(LauncherModel *m) {
    if (!m || !m->profile) return false;
    switch (m->profile->save_kind) {
        case 1: return false;  // no configuration of this build names a save path
        case 2: return true;
        // Kind 3 has a panel only if the host offers at least one card slot.
        case 3: return launcher_model_host_card_slot_count(m) > 0;
        default: return false;
    }
}

// Reads the profile without a null check, so it may be called only when there is one, a condition
// avail_save tests. At most two cards are listed, even if the profile counts more.
void panel_save_draw(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("SAVES");
    for (int card = 0; card < 2 && card < m->profile->card_count; ++card) {
        char line[640];
        std::snprintf(line, sizeof line, "Card %d: %s", card + 1,
                      m->settings.CardPath[card][0] ? m->settings.CardPath[card] : "--");
        text_colored(theme.text_muted, line);
    }
}

namespace card_manager_ui {
// Raised by request_close and lowered by shutdown, so a later session starts with the flag down.
bool exit_ready = false;
void draw(LauncherModel *) {}
// No manager window exists in this build, so nothing is ever unsaved and
// the launcher may always close.
void request_close(bool) { exit_ready = true; }
bool unsaved(int) { return false; }
void serve_picker(LauncherModel *) {}
void shutdown() { exit_ready = false; }
}  // namespace card_manager_ui
