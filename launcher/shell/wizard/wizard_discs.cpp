// The disc set frame of the set-up wizard: one row per disc of the set with
// its path and a Browse button, and a search for the discs still missing
// next to the first one located, by changing its disc number in the path.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/wizard_ui.h"
#include "launcher/shell/wizard/wizard.h"

namespace {

using namespace setup_ui;

// The pick request below passes the length of this list as a literal 6, so adding or removing a
// pattern means changing that count too.
const char *const kDiscPatterns[] = {"*.cue", "*.bin", "*.img", "*.iso", "*.car", "*.chd"};

// The user's path for disc i, else the set's default path.
const char *disc_path(const LauncherModel *m, int i) {
    // An empty user path means none was chosen. A non-empty one wins even if it cannot be read,
    // and the default is then not tried. The result is never null, but it may be "".
    if (m->disc_paths[i][0]) return m->disc_paths[i];
    return (m->discs && m->discs[i].default_path) ? m->discs[i].default_path : "";
}

// A set without a usable number (below 1) falls back to the position, so index 0 counts as disc 1.
int disc_number(const LauncherModel *m, int i) {
    return (m->discs && m->discs[i].number >= 1) ? m->discs[i].number : i + 1;
}

// Taking the array by reference keeps its size, so sizeof out is 32 and a longer label is cut to
// 31 characters.
void disc_label(const LauncherModel *m, int i, char (&out)[32]) {
    const char *label = m->discs ? m->discs[i].label : nullptr;
    if (label && *label) {
        std::snprintf(out, sizeof out, "%s", label);
    } else {
        std::snprintf(out, sizeof out, "Disc %d", disc_number(m, i));
    }
}

// Returns a pointer into `path`, not a copy. Both slash kinds count as separators, and a path
// ending in one gives "".
const char *file_name(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// `path` with every "<word><sep><from>" not followed by a digit turned into
// the same word and separator with `to`; the word compares without ASCII
// case. False when nothing was replaced or the result would not fit.
bool renumber(const char *path, const char *word, const char *sep, int from, int to,
              char (&out)[512]) {
    // With word "disc", sep " " and from 1, the form searched for is "disc 1". The word must be
    // passed in lower case, because only the path's characters are lowered.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", from);
    char form[24];
    std::snprintf(form, sizeof form, "%s%s%s", word, sep, digits);
    const size_t word_len = std::strlen(word), sep_len = std::strlen(sep);
    const size_t form_len = std::strlen(form);
    std::string result;
    int replaced = 0;
    for (size_t i = 0; path[i];) {
        bool match = true;
        for (size_t k = 0; match && k < form_len; ++k) {
            const unsigned char c = static_cast<unsigned char>(path[i + k]);
            match = k < word_len ? std::tolower(c) == static_cast<unsigned char>(form[k])
                                 : c == static_cast<unsigned char>(form[k]);
            if (!c) match = false;
        }
        // The digit check keeps "Disc 1" from matching inside "Disc 10". After a full match, i +
        // form_len is at most the terminator, so the read stays inside the string.
        if (match && !std::isdigit(static_cast<unsigned char>(path[i + form_len]))) {
            // The word is copied from the path rather than from the form, which keeps its case.
            // From 1 to 2, "Game Disc 1/Game (Disc 1).cue" becomes "Game Disc 2/Game (Disc
            // 2).cue": folder and file name both change.
            result.append(path + i, word_len + sep_len);
            result += std::to_string(to);
            i += form_len;
            ++replaced;
        } else {
            result += path[i++];
        }
    }
    // 511 characters plus the terminator fill `out`. A longer result is refused, since a cut path
    // would name another file.
    if (!replaced || result.size() > 511) return false;
    std::snprintf(out, sizeof out, "%s", result.c_str());
    return true;
}

}  // namespace

int setup_find_sibling_discs(LauncherModel *m) {
    int found = 0;
    int model_index = -1;
    if (m->discs && m->disc_count >= 2) {
        // The first readable disc, by user path or default, serves as the template for all the
        // others.
        for (int i = 0; i < m->disc_count && model_index < 0; ++i)
            if (lm_path_readable(disc_path(m, i))) model_index = i;
    }
    if (model_index >= 0) {
        char model_path[1024];
        copy_str(model_path, sizeof model_path, disc_path(m, model_index));
        const int e = disc_number(m, model_index);
        // Each form is tried by itself, and the first one that yields a readable file wins. A path
        // that mixes "Disc 1" with "CD1" therefore has only one of the two changed in any
        // candidate.
        struct Form {
            const char *word, *sep;
        } const forms[] = {{"disc", " "}, {"disc", ""}, {"cd", " "}, {"cd", ""}};
        for (int j = 0; j < m->disc_count; ++j) {
            // Discs that can already be read keep their path; an unreadable user path may be
            // replaced.
            if (j == model_index || lm_path_readable(disc_path(m, j))) continue;
            const int d = disc_number(m, j);
            // Equal numbers would only rebuild the template's own path and give two discs the same
            // image.
            if (d == e) continue;
            for (const Form &f : forms) {
                char candidate[512];
                if (renumber(model_path, f.word, f.sep, e, d, candidate) &&
                    lm_path_readable(candidate)) {
                    launcher_model_set_disc_path(m, j, candidate);
                    ++found;
                    break;
                }
            }
        }
    }
    // job_detail is overwritten on every call, even when no disc was readable and nothing could be
    // searched.
    if (found > 0) {
        std::snprintf(m->job_detail, sizeof m->job_detail, "Located %d more disc image(s).", found);
    } else {
        copy_str(m->job_detail, sizeof m->job_detail,
                 "No sibling disc images found next to the one you picked -- browse for them.");
    }
    return found;
}

void draw_setup_disc_frame(LauncherModel *m, const LauncherTheme &th, const char *help_text) {
    if (!m) return;
    const int count = m->disc_count;
    const int located = launcher_model_discs_ready_count(m);
    char line[48];
    std::snprintf(line, sizeof line, "%d of %d located", located, count);
    text(located == count ? th.good : th.warn, line);
    ImGui::SameLine();
    text(th.text_muted, "- all discs are required.");
    ImGui::SameLine();
    text(th.text_muted, "(?)");
    if (help_text && *help_text && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32.0f);
        ImGui::TextUnformatted(help_text);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }

    const ImGuiStyle &style = ImGui::GetStyle();
    // One framed row per disc plus the top and bottom padding, so the child fits its rows without
    // a scrollbar.
    const float height = static_cast<float>(count) * ImGui::GetFrameHeightWithSpacing() +
                         style.WindowPadding.y * 2.0f;
    ImGui::BeginChild("##setup_discs", ImVec2(0.0f, height), true, ImGuiWindowFlags_NoScrollbar);
    for (int i = 0; i < count; ++i) {
        // Every row has a button called "Browse"; the index on the ID stack keeps them apart.
        ImGui::PushID(i);
        char label[32];
        disc_label(m, i, label);
        ImGui::AlignTextToFramePadding();
        text(th.text, label);
        ImGui::SameLine();
        // The row's right edge is measured before the path is drawn, because drawing moves the
        // cursor. The path gets the remaining width less 100: 88 for the button and 12 as a gap.
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        const float area = ImGui::GetContentRegionAvail().x - 100.0f;
        const char *path = disc_path(m, i);
        const char *fallback = m->discs ? m->discs[i].default_path : nullptr;
        char shown[260];
        char tip[320];
        if (lm_path_readable(path)) {
            elide_left(path, area, shown, sizeof shown);
            text(th.text, shown);
            hint(path);
        } else if (fallback && *fallback) {
            // Also reached when a chosen path cannot be read: the row then shows the default's
            // file name, muted, as a hint of what to look for.
            elide_left(file_name(fallback), area, shown, sizeof shown);
            text(th.text_muted, shown);
            std::snprintf(tip, sizeof tip, "Look for a file named:\n%s", file_name(fallback));
            hint(tip);
        } else {
            text(th.text_muted, "(not selected)");
        }
        ImGui::SameLine();
        // The cursor only ever moves right, so in a narrow window the button follows the text
        // instead of covering it.
        if (ImGui::GetCursorPosX() < right - 88.0f) ImGui::SetCursorPosX(right - 88.0f);
        if (button("Browse", ImVec2(88.0f, 0.0f), true)) {
            char title[96];
            std::snprintf(title, sizeof title, "Select %s (.cue/.bin/.car/.chd)", label);
            PickRequest r = rom_pick_request(m, title, kDiscPatterns, 6,
                                             "Disc image (.cue .bin .img .iso .car .chd)", true);
            // The model pointer and index are captured by value, so the callback does not depend
            // on this loop's locals. A null pick leaves the disc's path as it was.
            r.on_pick = [m, i](const char *picked) {
                if (picked) launcher_model_set_disc_path(m, i, picked);
            };
            ui_pick(m, std::move(r));
        }
        ImGui::PopID();
    }
    ImGui::EndChild();

    // The search needs one located disc as its template and at least one still missing.
    const bool can_search = located >= 1 && located < count;
    if (button("Find other discs", ImVec2(150.0f, 28.0f), can_search,
               located == 0 ? "Pick one disc first, then this looks for the rest." : nullptr))
        setup_find_sibling_discs(m);
}
