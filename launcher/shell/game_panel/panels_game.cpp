// The dashboard's game panel: the chosen image with its box art, the verdict
// line and what was compared, the image pick, and the blocks that sibling
// consoles plug in (system media, image sources, the disc verdict block,
// DLC, the BIOS notice, the MSU-1 offer and the battery save row).
#include "launcher/shell/game_panel/panels_game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/file_open.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_patch.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/window_state.h"

namespace {

namespace fs = std::filesystem;
using views_detail::text_colored;
using views_detail::vec4;

// Works without a model or a label, and then says "ROM". Buttons, titles and verdict texts take
// their wording from here, so they name the medium alike.
const char *label_of(const LauncherModel *m) {
    return (m && m->media_label && m->media_label[0]) ? m->media_label : "ROM";
}

bool is_disc_profile(const LauncherModel *m) { return m && m->profile && m->profile->disc == 1; }

// The comparison is exact, including letter case, and a missing model, profile or id never
// matches.
bool profile_is(const LauncherModel *m, const char *id) {
    return m && m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// A disc profile "has disc sets" when the build lists the discs of its game.
bool has_disc_sets(const LauncherModel *m) { return is_disc_profile(m) && m->discs != nullptr; }

bool disc_locked(const LauncherModel *m) { return m->image_locked; }

// The image patterns: the build's own list when it has entries, else the
// profile's, else none.
void image_patterns(const LauncherModel *m, const char *const **patterns, int *count,
                    const char **label) {
    *patterns = nullptr;
    *count = 0;
    *label = nullptr;
    // Patterns and count are taken together from one source, so the count belongs to the list it
    // is used with. A list without entries is treated as no list.
    if (m->rom_patterns && m->rom_pattern_count > 0) {
        *patterns = m->rom_patterns;
        *count = m->rom_pattern_count;
        *label = m->rom_type_text;
    } else if (m->profile && m->profile->rom_patterns && m->profile->rom_pattern_count > 0) {
        *patterns = m->profile->rom_patterns;
        *count = m->profile->rom_pattern_count;
        *label = m->profile->rom_description;
    }
    // The build's description also serves when the profile supplied the patterns but no text of
    // its own.
    if (!*label && m->rom_type_text) *label = m->rom_type_text;
}

// The wrap position is measured from the window's left edge, so the cursor's position is added to
// the width. A null text is drawn as an empty line.
void text_wrapped_at(const VktColor &c, const char *text, float width) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(c));
    ImGui::TextUnformatted(text ? text : "");
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

void gap(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

// The measuring callback that draw_game_panel hands to game_art_height. The user pointer must
// refer to a float with the wrap width, or the measured height will not match the text as drawn.
float wrapped_height(const char *text, void *user) {
    const float width = *static_cast<const float *>(user);
    return ImGui::CalcTextSize(text, nullptr, false, width).y;
}

// The name must be a plain file name, because extracted_folder_pick joins it to the chosen folder.
// A slash, backslash or colon, or the names "." and "..", could lead elsewhere and withdraw the
// offer. So do a running game and a locked image.
bool extracted_folder_offered(const LauncherModel *m) {
    const char *name = m->extracted_folder_name;
    if (!name || !name[0] || std::strpbrk(name, "/\\:")) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return !m->in_game && !disc_locked(m);
}

void request_extracted_folder(LauncherModel *m) {
    PickRequest r;
    r.kind = 3;
    r.title = "Select extracted game folder";
    r.start_path = m->image_path;
    r.on_pick = [m](const char *folder) {
        // The callback runs after the pick, so the name is tested again before use.
        if (!folder || !folder[0] || !m->extracted_folder_name) return;
        std::string chosen, message;
        // A failed search leaves the current image in place and only puts its reason in the
        // model's message, which draw_tail shows.
        if (extracted_folder_pick(folder, m->extracted_folder_name, &chosen, &message) != 0) {
            copy_str(m->message, sizeof m->message, message.c_str());
            return;
        }
        launcher_model_set_rom(m, chosen.c_str());
    };
    ui_pick(m, std::move(r));
}

// draw_tail and game_art_height both ask this, so the notice is drawn exactly when room was set
// aside for it. It goes away once the BIOS is ready or the game is allowed to run without a file.
bool bios_notice_shows(const LauncherModel *m) {
    return m->uses_bios && m->bios_name && m->bios_name[0] && !m->bios_ready &&
           !m->bios_fileless_ok;
}

bool save_row_configured(const LauncherModel *m) {
    return m->has_save_location || m->password_text_path || m->password_record_path;
}

void copy_to_clipboard(const std::string &text) {
    ImGuiIO &io = ImGui::GetIO();
    // The clipboard function can be unset, and the copy then does nothing.
    if (io.SetClipboardTextFn) io.SetClipboardTextFn(io.ClipboardUserData, text.c_str());
}

void draw_verdict_line(LauncherModel *m, const LauncherTheme &theme, float width) {
    char text[64];
    bool ok = false;
    game_verdict_line(m, false, text, &ok);
    const float s = ImGui::GetFontSize();
    // The mark is as wide as the font is high, followed by a gap of 6. At width 300, font size 16
    // and a text of 100 the total is 122, so the line moves right by 89. A line wider than the
    // panel starts at the left edge.
    const float total = s + 6.0f + vui_text_width(text);
    if (width > total) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - total) / 2.0f);
    state_mark(ok, theme, nullptr);
    ImGui::SameLine(0.0f, 6.0f);
    text_colored(ok ? theme.good : theme.warn, text);
    // The explanation and the copy button belong together, and a verdict without details ends
    // here.
    if (!m->verdict_text[0]) return;
    gap(4.0f);
    text_wrapped_at(theme.text_muted, m->verdict_text, width);
    // A small button: no vertical frame padding, on the text's baseline.
    if (ImGui::SmallButton("Copy details")) copy_to_clipboard(game_copy_details(m));
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", "Copy this file's checksums and the required ROM");
}

void draw_meta_table(const LauncherModel *m, const LauncherTheme &theme, bool disc) {
    // ImGui allows EndTable only after a BeginTable that returned true, so a table that is not
    // visible returns at once.
    if (!ImGui::BeginTable("meta", 2, ImGuiTableFlags_SizingStretchProp)) return;
    ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, 76.0f);
    ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
    if (!disc && m->region && m->region[0])
        kv_row("Region", m->region, theme, false, false, nullptr);
    kv_row("File", m->has_image ? m->image_name : "", theme, false, false, nullptr);
    ImGui::EndTable();
}

void builtin_completion(LauncherModel *m, const char *path) {
    if (path) launcher_model_set_rom(m, path);
}

void draw_image_choice(LauncherModel *m, const LauncherTheme &theme, float width) {
    // The locked-set sentence speaks of a disc, so only disc consoles show it;
    // a locked cartridge image keeps its browse button, and the model takes
    // no other image while it is locked.
    if (disc_locked(m) && is_disc_profile(m)) {
        ImGui::BeginDisabled();
        text_wrapped_at(theme.text_muted,
                        "This disc was chosen before the game started. To change it, quit and "
                        "start again.",
                        width);
        ImGui::EndDisabled();
        return;
    }
    const char *const *patterns = nullptr;
    int count = 0;
    const char *filter = nullptr;
    image_patterns(m, &patterns, &count, &filter);
    char label[48];
    char title[64];
    game_browse_label(m, label, title);
    // The pick is only requested here, and the panel goes on drawing the old image until it is
    // answered.
    if (ImGui::Button(label, ImVec2(width, 34.0f)))
        request_rom_picker(m, title, patterns, count, filter, false);
    // The built-in picker is a second way in, shown when the desktop picker is missing or has
    // failed. game_art_height uses the same test to leave 84 for these lines.
    if (!builtin_file_picker_should_be_offered()) return;
    text_wrapped_at(theme.text_muted,
                    g_native_picker_failed ? "The desktop file picker could not run."
                                           : "No desktop file picker (zenity/kdialog) found.",
                    width);
    char builtin[64];
    std::snprintf(builtin, sizeof builtin, "%s %s (built-in)", "Browse For", label_of(m));
    if (ImGui::Button(builtin, ImVec2(width, 28.0f))) {
        char pick_title[64];
        std::snprintf(pick_title, sizeof pick_title, "Select %s", label_of(m));
        PickRequest r = rom_pick_request(m, pick_title, patterns, count, filter, false);
        // Replaces whatever completion the prepared request carried, so a pick from the built-in
        // picker goes straight to launcher_model_set_rom. A null path changes nothing.
        r.on_pick = [m](const char *path) { builtin_completion(m, path); };
        open_builtin_picker(m, std::move(r));
    }
}

void draw_bios_notice(const LauncherModel *m, const LauncherTheme &theme, float width) {
    gap(10.0f);
    char line[192];
    std::snprintf(line, sizeof line, "%s %s", m->bios_name, "required");
    text_wrapped_at(theme.warn, line, width);
    if (m->bios_status[0]) text_wrapped_at(theme.text_muted, m->bios_status, width);
    text_wrapped_at(theme.text_muted, "Select it in Settings > System.", width);
}

// Reads the image and the patch, applies the patch in memory, writes the result beside the image
// and then selects that copy. The image's own file is only read. Each failure returns before the
// model is changed, so the offer stays and the current image remains selected.
void msu1_patch(LauncherModel *m) {
    if (!m->msu1_patch_offered || !m->has_image || !m->msu1_patch_path || !m->msu1_patch_path[0])
        return;
    uint8_t *image = nullptr, *patch = nullptr;
    size_t image_size = 0, patch_size = 0;
    if (!lm_read_whole_file(m->image_path, &image, &image_size)) return;
    // The image buffer already belongs to this function, so it has to be freed when the second
    // read fails.
    if (!lm_read_whole_file(m->msu1_patch_path, &patch, &patch_size)) {
        std::free(image);
        return;
    }
    uint8_t *out = nullptr;
    size_t out_size = 0;
    const bool ok =
        ips_apply(image, image_size, patch, patch_size, kLauncherMaxPatchedBytes, &out, &out_size);
    // Both inputs are finished with once the patch has been applied. Freeing them before the
    // result is tested covers success and failure alike, and from here on only the output buffer
    // is left to release.
    std::free(image);
    std::free(patch);
    if (!ok) {
        std::fprintf(stderr, "launcher: IPS patch failed (%s)\n", m->msu1_patch_path);
        return;
    }
    const std::string copy = msu1_copy_path(m->image_path);
    // An empty path means there is no usable name for the copy, for instance because it would be
    // too long.
    if (copy.empty()) {
        std::free(out);
        return;
    }
    std::FILE *f = base_fopen_regular(copy.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "launcher: cannot write %s\n", copy.c_str());
        std::free(out);
        return;
    }
    // Buffered data may reach the disk only at closing, so a full fwrite is not enough and the
    // result of fclose counts too. The file is closed in either case.
    const bool whole = std::fwrite(out, 1, out_size, f) == out_size;
    const bool closed = std::fclose(f) == 0;
    std::free(out);
    if (!whole || !closed) {
        std::fprintf(stderr, "launcher: short write to %s\n", copy.c_str());
        return;
    }
    std::fprintf(stderr, "launcher: wrote MSU-1 patched ROM: %s\n", copy.c_str());
    // Set before the copy is selected, so launcher_model_set_rom already sees the flag.
    m->msu1_patched_written = true;
    launcher_model_set_rom(m, copy.c_str());
}

// The two colours pushed here must stay in force until the child has been ended, and the pop at
// the end takes both off together.
void draw_msu1_offer(LauncherModel *m, const LauncherTheme &theme, float width) {
    gap(10.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, vec4(theme.panel_hovered));
    ImGui::PushStyleColor(ImGuiCol_Border, vec4(theme.warn));
    vui::begin_child("msu1_patch_block", ImVec2(width, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY,
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const float w = ImGui::GetContentRegionAvail().x;
    text_colored(theme.warn, "MSU-1 patch available");
    text_wrapped_at(theme.text_muted,
                    m->msu1_prompt && m->msu1_prompt[0]
                        ? m->msu1_prompt
                        : "An MSU-1 patch exists for this game. Patch a copy beside your ROM (the "
                          "original is never modified)?",
                    w);
    gap(8.0f);
    if (ImGui::Button("Patch ROM", ImVec2(w, 32.0f))) msu1_patch(m);
    gap(theme.space_xs);
    // Skipping sets the same flag as a written patch. It therefore says that the offer has been
    // answered, not that a patched file exists.
    if (ImGui::Button("Skip (Play Unpatched)", ImVec2(w, 32.0f)) && m->msu1_patch_offered) {
        m->msu1_patch_offered = false;
        m->msu1_patched_written = true;
    }
    vui::end_child();
    ImGui::PopStyleColor(2);
}

// Shared end of the panel for the normal layout and for the primary image source. What is added
// here takes height below the artwork, so a new block also needs its share in game_art_height.
void draw_tail(LauncherModel *m, const LauncherTheme &theme, float width, bool sources_mode) {
    if (m->prepare_on_select && m->job_detail[0])
        text_wrapped_at(theme.text_muted, m->job_detail, width);
    if (extracted_folder_offered(m) &&
        ImGui::Button("Choose extracted folder...", ImVec2(width, 30.0f)))
        request_extracted_folder(m);
    // With image sources the disc selector is drawn for any disc console, framed only when the
    // build lists its discs. In the normal layout it is drawn here only with such a list.
    if (is_disc_profile(m)) {
        if (sources_mode) draw_disc_selector(m, theme, width, has_disc_sets(m));
        else if (has_disc_sets(m)) draw_disc_selector(m, theme, width, true);
    }
    if (m->dlc_import) draw_dlc_import(m, theme, width);
    if (bios_notice_shows(m)) draw_bios_notice(m, theme, width);
    if (m->message[0]) text_wrapped_at(theme.warn, m->message, width);
    if (m->msu1_patch_offered) draw_msu1_offer(m, theme, width);
    // The save row is left out when save import operations exist, and otherwise needs a save
    // location or one of the password paths.
    if (!m->save_import_ops && save_row_configured(m)) {
        gap(8.0f);
        ImGui::PushStyleColor(ImGuiCol_Separator, vec4(theme.border));
        ImGui::Separator();
        ImGui::PopStyleColor();
        gap(6.0f);
        draw_save_row(m, theme);
    }
}

// A placeholder disc for a PlayStation 2 game without box art.
void draw_placeholder_disc(const LauncherTheme &theme, float width, float art_h) {
    // The disc fits both limits: at width 300 and art height 200 it is min(240, 200) = 200 across,
    // with an outer radius of 96 and a hole of 14. It reserves only its own diameter, not the full
    // art height.
    const float d = std::fmin(0.8f * width, art_h);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 c(p.x + width / 2.0f, p.y + d / 2.0f);
    ImDrawList *dl = ImGui::GetWindowDrawList();
    dl->AddCircleFilled(c, 0.48f * d, vui_color(theme.panel_hovered), 80);
    dl->AddCircle(c, 0.48f * d, vui_color(theme.border), 80, 2.0f);
    dl->AddCircle(c, 0.4f * d, vui_color(theme.accent_dim), 80, 1.0f);
    dl->AddCircleFilled(c, 0.07f * d, vui_color(theme.panel), 32);
    dl->AddCircle(c, 0.07f * d, vui_color(theme.border), 32, 1.0f);
    ImGui::Dummy(ImVec2(width, d));
}

// Takes the place of the verdict, the table and the browse button that other consoles get. The
// callers end the panel right after it.
void draw_ps2_block(LauncherModel *m, const LauncherTheme &theme, float width) {
    text_wrapped_at(theme.text, m->title ? m->title : "", width);
    gap(12.0f);
    if (ImGui::BeginTable("ps2_game_facts", 3)) {
        ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, 84.0f);
        ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("status", ImGuiTableColumnFlags_WidthFixed, 1.0f);
        kv_row("Platform",
               m->console_name && m->console_name[0] ? m->console_name : "PLAYSTATION 2", theme,
               false, false, nullptr);
        if (m->region && m->region[0]) kv_row("Region", m->region, theme, false, false, nullptr);
        if (m->has_image) kv_row("Game ID", m->image_name, theme, false, false, nullptr);
        ImGui::EndTable();
    }
    // Only the build's own pattern list counts here; the profile's list is not used as a fallback
    // as it is in image_patterns.
    if (!m->in_game && m->rom_pattern_count > 0) {
        gap(12.0f);
        if (ImGui::Button("Change Game...", ImVec2(width, 34.0f)))
            request_rom_picker(m, "Select game image", m->rom_patterns, m->rom_pattern_count,
                               m->rom_type_text, false);
    }
}

}  // namespace

// Fills the text for each verdict and accepts a null model, which reads as "No ROM loaded". The ok
// result is true only for an accepted verdict with an image present, so an accepted verdict
// without an image keeps its wording but gets the warning colour. Pass null for ok when only the
// text is needed.
void game_verdict_line(const LauncherModel *m, bool for_copy, char out[64], bool *ok) {
    const char *label = label_of(m);
    const bool chosen = m && m->has_image;
    if (ok) *ok = false;
    switch (m ? m->verdict : 0) {
        case kVerdictAccepted:
            std::snprintf(out, 64, "%s verified", label);
            if (ok) *ok = chosen;
            break;
        case kVerdictNoReference: std::snprintf(out, 64, "%s not verified", label); break;
        case kVerdictOtherKnown: std::snprintf(out, 64, "Wrong %s", label); break;
        case kVerdictNoMatch: std::snprintf(out, 64, "%s not recognized", label); break;
        case kVerdictArchive: std::snprintf(out, 64, "Archive, not a %s", label); break;
        case kVerdictUnreadable: std::snprintf(out, 64, "%s unreadable", label); break;
        default:
            if (chosen) std::snprintf(out, 64, "%s not recognized", label);
            else std::snprintf(out, 64, "No %s loaded", label);
            break;
    }
    (void)for_copy;
}

void launcher_verdict_headline(const LauncherModel *m, char out[64]) {
    game_verdict_line(m, false, out, nullptr);
}

std::string game_copy_details(const LauncherModel *m) {
    std::string out;
    // Lines are added whole or not at all, so the text stays within 2047 bytes without a cut line.
    // At 2000 bytes a line of 60 is dropped, while a later one of 40 still fits.
    auto add = [&out](const std::string &line) {
        if (out.size() + line.size() <= 2047) out += line;
    };
    char verdict[64];
    game_verdict_line(m, true, verdict, nullptr);
    std::string line = m->title ? m->title : "";
    line += ": ";
    line += verdict;
    line += "\n";
    add(line);
    line = "File: ";
    line += m->has_image ? m->image_path : "(none)";
    line += "\n";
    add(line);
    // The SHA-256 text stands for all three checksums: without it the other two are left out as
    // well.
    if (m->sha256_text[0]) {
        add(std::string("SHA-256: ") + m->sha256_text + "\n");
        add(std::string("SHA-1: ") + m->sha1_text + "\n");
        add(std::string("CRC32: ") + m->crc32_text + "\n");
    }
    if (m->matched_dump_name[0]) add(std::string("Identified as: ") + m->matched_dump_name + "\n");
    char required[640];
    lm_rom_requirement(m, required);
    if (required[0]) add(std::string("Required: ") + required + "\n");
    if (m->verdict_text[0]) add(std::string(m->verdict_text) + "\n");
    return out;
}

// A number appears only for games with more than one disc. The index is first brought into range,
// so index 5 of 2 discs means the second one. The disc's own number is used if it is positive,
// otherwise its position counted from 1.
void game_browse_label(const LauncherModel *m, char label[48], char title[64]) {
    const char *media = label_of(m);
    const bool sbi = m->sbi_combine != nullptr;
    int number = 0;
    if (m->disc_count > 1 && m->discs) {
        int c = m->disc_index;
        if (c < 0) c = 0;
        if (c > m->disc_count - 1) c = m->disc_count - 1;
        number = m->discs[c].number > 0 ? m->discs[c].number : c + 1;
    } else if (m->disc_count > 1) {
        int c = m->disc_index < 0
                    ? 0
                    : (m->disc_index > m->disc_count - 1 ? m->disc_count - 1 : m->disc_index);
        number = c + 1;
    }
    if (number > 0) std::snprintf(label, 48, "%s %s %d", "Browse For", media, number);
    else std::snprintf(label, 48, "%s %s", "Browse For", media);
    if (sbi) {
        // The suffix is written over the terminator of the label. The label was limited to 48
        // bytes, so at least one byte remains, and a long label loses part of the suffix instead
        // of running past the buffer.
        const size_t n = std::strlen(label);
        std::snprintf(label + n, 48 - n, "%s", " / SBI");
    }
    if (number > 0) std::snprintf(title, 64, "Select %s %d", media, number);
    else std::snprintf(title, 64, "Select %s%s", media, sbi ? " / SBI" : "");
}

// Estimates the height of everything below the artwork and gives the art what is left, at most
// 368. A plain cartridge in 500 visible with padding 8 leaves 500 - 16 - 198 = 286. In 300 only 86
// would be left, which is under 96, so the result is 0 and no art is drawn.
float game_art_height(const LauncherModel *m, float visible_height, float window_padding_x,
                      float font_size, float item_spacing_y,
                      float (*text_height)(const char *, void *), void *user) {
    const bool disc = is_disc_profile(m);
    float h;
    if (disc) {
        if (m->disc_count > 1) h = has_disc_sets(m) ? 464.0f : 434.0f;
        else h = 372.0f;
    } else {
        h = m->disc_count > 1 ? 260.0f : 198.0f;
    }
    // From here each part is added under the condition that decides whether it is shown. Texts of
    // unknown length are measured through the callback, and the others have fixed allowances. An
    // allowance that is too small pushes the lower part of the panel out of view.
    if (m->dlc_import) {
        h += 88.0f;
        if (m->dlc_file_count > 0) h += font_size + item_spacing_y;
        if (m->dlc_status[0]) h += text_height(m->dlc_status, user);
    }
    if (m->has_save_location) h += 96.0f;
    if (m->password_text_path || m->password_record_path) h += 96.0f;
    if (bios_notice_shows(m)) h += 110.0f;
    if (m->msu1_patch_offered) h += 198.0f;
    if (builtin_file_picker_should_be_offered()) h += 84.0f;
    if (m->message[0]) h += text_height(m->message, user) + item_spacing_y;
    if (!disc && m->verdict_text[0]) h += text_height(m->verdict_text, user) + 40.0f;
    float art = visible_height - 2.0f * window_padding_x - h;
    if (art > 368.0f) art = 368.0f;
    return art < 96.0f ? 0.0f : art;
}

// Puts ".msu1" before the extension and keeps the folder: "roms/game.sfc" becomes
// "roms/game.msu1.sfc", and "roms/game" becomes "roms/game.msu1". An empty result stands for no
// path or for one of 600 bytes or more, and callers must test for it.
std::string msu1_copy_path(const char *image_path) {
    if (!image_path || !image_path[0]) return std::string();
    const char *slash = std::strrchr(image_path, '/');
    const char *back = std::strrchr(image_path, '\\');
    const char *name = image_path;
    // The later of the two separators starts the name, so paths that mix both styles work.
    if (slash && slash + 1 > name) name = slash + 1;
    if (back && back + 1 > name) name = back + 1;
    // The dot is searched in the name alone, so a dot in a folder name is not taken for an
    // extension.
    const char *dot = std::strrchr(name, '.');
    const size_t folder_len = static_cast<size_t>(name - image_path);
    const size_t stem_len = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    std::string out(image_path, folder_len);
    out.append(name, stem_len);
    out += ".msu1";
    if (dot) out += dot;
    if (out.size() >= 600) return std::string();
    return out;
}

// Returns 0 with the path in out, or 1 with a sentence for the user in message. Both are cleared
// first, so no text of an earlier call is left in either.
int extracted_folder_pick(const char *folder, const char *name, std::string *out,
                          std::string *message) {
    out->clear();
    message->clear();
    std::error_code ec;
    const fs::path direct = fs::path(folder) / name;
    // A file with the requested spelling is taken at once. The folder is scanned only without one,
    // so other spellings beside it do not matter in that case.
    if (fs::is_regular_file(direct, ec)) {
        *out = direct.string();
        return 0;
    }
    fs::directory_iterator it(folder, ec);
    if (ec) {
        *message = "The extracted folder could not be read.";
        return 1;
    }
    // Ignores case for the letters A to Z only; other bytes must match exactly. The lengths are
    // compared first, which keeps the index within both strings.
    auto same = [](const std::string &a, const char *b) {
        if (a.size() != std::strlen(b)) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
            if (x != y) return false;
        }
        return true;
    };
    std::string found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            *message = "The extracted folder could not be read.";
            return 1;
        }
        if (!same(it->path().filename().string(), name)) continue;
        // The type check has its own error code, so an entry that cannot be examined is passed
        // over without touching the code that belongs to the scan.
        std::error_code type_ec;
        if (!fs::is_regular_file(it->path(), type_ec)) continue;
        // A case-sensitive file system can hold both "GAME.ISO" and "game.iso". Directory order is
        // not fixed, so taking the first would be a matter of chance, and the user is asked to
        // choose.
        if (!found.empty()) {
            char text[640];
            std::snprintf(text, sizeof text,
                          "This folder contains more than one file named %s. Select the intended "
                          "file directly.",
                          name);
            *message = text;
            return 1;
        }
        found = it->path().string();
    }
    if (found.empty()) {
        char text[640];
        std::snprintf(text, sizeof text, "The extracted folder does not contain %s.", name);
        *message = text;
        return 1;
    }
    *out = found;
    return 0;
}

void panel_game_draw(LauncherModel *m, const LauncherTheme &theme) {
    draw_game_panel(m, theme, g_game_fill_h);
}

// System media and image sources each replace the normal layout and return early. Every way out
// after the child has begun must end it, or ImGui's window stack is left unbalanced.
void draw_game_panel(LauncherModel *m, const LauncherTheme &theme, bool fill) {
    if (!m) return;
    int flags = vui::ChildFlags_Borders;
    if (!fill) flags |= vui::ChildFlags_AutoResizeY;
    vui::begin_child("game", ImVec2(0.0f, 0.0f), flags, 0);
    const ImVec2 origin = ImGui::GetCursorPos();
    float width = ImGui::GetContentRegionAvail().x;
    // A very narrow window could give zero or less, and the sizes below are all derived from this
    // width.
    if (width < 1.0f) width = 1.0f;
    if (m->system_media) {
        draw_system_media(m, theme, width);
        vui::end_child();
        return;
    }
    if (m->rom_source_ops) {
        draw_rom_sources(m, theme, width);
        RecompLauncherCRomSource source{};
        // The shared lower blocks are drawn only when the selected source can be read and is the
        // primary one; other sources end after their own view.
        if (launcher_model_rom_source_get(m, m->rom_source_index, &source) && source.primary)
            draw_tail(m, theme, width, true);
        vui::end_child();
        return;
    }
    const bool disc = is_disc_profile(m);
    const bool ps2 = profile_is(m, "ps2");
    float measure_width = width;
    const ImGuiStyle &style = ImGui::GetStyle();
    const float art_h =
        game_art_height(m, g_game_visible_h, style.WindowPadding.x, ImGui::GetFontSize(),
                        style.ItemSpacing.y, wrapped_height, &measure_width);
    // game_art_height returns either 0 or at least 96, so this asks whether there is any artwork
    // at all.
    if (art_h >= 96.0f) {
        // Without box art the placeholder and the facts make up the whole panel. With box art the
        // picture is drawn by the code below, and the facts follow after it.
        if (ps2 && g_boxart.id == 0) {
            draw_placeholder_disc(theme, width, art_h);
            gap(10.0f);
            draw_ps2_block(m, theme, width);
            vui::end_child();
            return;
        }
        if (disc) {
            // The left edge is read before the gallery is drawn, because drawing moves the cursor.
            const float left = ImGui::GetCursorScreenPos().x;
            draw_artwork_gallery(m, art_h, width);
            if (profile_is(m, "psx")) {
                // The bottom edge is that of the last item the gallery drew, so nothing else may
                // be drawn between the two calls.
                draw_cover_line(theme, ImGui::GetItemRectMax().y, left, left + width);
                draw_cover_buttons(m, theme, origin, width);
            }
        } else {
            hero_boxart_centered(g_boxart, art_h, width);
        }
        gap(10.0f);
    }
    if (ps2) {
        draw_ps2_block(m, theme, width);
        vui::end_child();
        return;
    }
    if (disc) draw_verdict_block(m, theme, width, !has_disc_sets(m), true);
    else draw_verdict_line(m, theme, width);
    gap(10.0f);
    draw_meta_table(m, theme, disc);
    gap(12.0f);
    draw_image_choice(m, theme, width);
    draw_tail(m, theme, width, false);
    vui::end_child();
}

// Returns the build's label when it has one, else "Disc N" in a static buffer. Each index has its
// own buffer, so several labels can be in use at once, but a later call for the same index writes
// its buffer again. An index outside the list or above 7 gives an empty string.
const char *disc_label(const LauncherModel *m, int index) {
    static char s_labels[8][32];
    if (!m || !m->discs || index < 0 || index >= m->disc_count || index >= 8) return "";
    const RecompLauncherCDisc &d = m->discs[index];
    if (d.label && d.label[0]) return d.label;
    std::snprintf(s_labels[index], sizeof s_labels[index], "Disc %d",
                  d.number > 0 ? d.number : index + 1);
    return s_labels[index];
}

void draw_disc_selector(LauncherModel *m, const LauncherTheme &theme, float width, bool framed) {
    if (!m || disc_locked(m) || m->disc_count < 2) return;
    // Limited to the eight discs for which disc_label can give a name.
    const int count = m->disc_count > 8 ? 8 : m->disc_count;
    int c = m->disc_index;
    if (c < 0) c = 0;
    if (c > count - 1) c = count - 1;
    auto combo = [&](float w) {
        ImGui::SetNextItemWidth(w);
        if (ImGui::BeginCombo("##disc_selection", disc_label(m, c))) {
            for (int i = 0; i < count; ++i) {
                ImGui::PushID(i);
                // The comparison is with the stored index, not the clamped one. If the stored
                // index is out of range, clicking the highlighted entry still selects it properly.
                if (ImGui::Selectable(disc_label(m, i), i == c) && i != m->disc_index)
                    launcher_model_select_disc(m, i);
                if (i == c) ImGui::SetItemDefaultFocus();
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    };
    if (!framed) {
        text_colored(theme.text_muted, "Disc Selection");
        gap(4.0f);
        combo(width);
        gap(10.0f);
        return;
    }
    gap(10.0f);
    const ImGuiStyle &style = ImGui::GetStyle();
    // The height is that of a framed control plus 8 above and below: padding 4 and font size 16
    // give 40. The cursor offset of 8 below matches it.
    const float h = 2.0f * style.FramePadding.y + ImGui::GetFontSize() + 16.0f;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 local = ImGui::GetCursorPos();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    // The background goes to the draw list first, so the label and the combo are painted over it.
    dl->AddRectFilled(p, ImVec2(p.x + width, p.y + h), vui_color(theme.panel_hovered),
                      style.FrameRounding);
    if (theme.border.a > 0.0f)
        dl->AddRect(p, ImVec2(p.x + width, p.y + h), vui_color(theme.border), style.FrameRounding,
                    0, 1.0f);
    ImGui::SetCursorPos(ImVec2(local.x + 12.0f, local.y + 8.0f));
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, "Disc to boot");
    ImGui::SameLine(0.0f, 12.0f);
    const float right = local.x + width - 12.0f;
    // The combo takes what the label leaves, up to 12 before the frame's right edge, and at least
    // 1 so that the width stays positive.
    float w = right - ImGui::GetCursorPosX();
    if (w < 1.0f) w = 1.0f;
    combo(w);
    // The cursor is put at the frame's lower edge whatever the combo left behind. The empty item
    // then makes ImGui count the frame's full size as content, which moving the cursor alone does
    // not do.
    ImGui::SetCursorPos(ImVec2(local.x, local.y + h));
    ImGui::Dummy(ImVec2(width, 0.0f));
}
