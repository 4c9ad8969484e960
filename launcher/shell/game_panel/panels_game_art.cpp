// The game panel's pictures: the box art fitted into its box with its aspect
// kept (or a drawn cartridge), the artwork gallery of a disc's scans, and the
// cover fetch button with its status line.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"
#include "launcher/shell/game_panel/cover_download.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pictures/gallery.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/platform/assets.h"

// Draws a game's picture at the panel's size, either box art, a scan from a gallery or a drawn
// cartridge, and runs the button that fetches a missing cover. The gallery is keyed by the disc's
// serial, so a new serial frees the old textures and loads the next set within a pixel budget. A
// fetch starts on a click and its outcome is collected on a later frame by the button's own draw
// call. A saved cover then replaces the shared box art texture, which also hides the button. The
// status line is kept in globals with an expiry time.
ArtworkGallery g_artwork;
std::string g_cover_path;
char g_cover_line[200];
// In ImGui's clock, in seconds; the status line is drawn until this moment has passed.
double g_cover_line_until = 0.0;

namespace {

namespace fs = std::filesystem;

ImTextureID tex_id(const LauncherTexture &t) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.id));
}

// Resets the handle after freeing it, so a second call on the same texture does nothing.
void delete_texture(LauncherTexture &t) {
    if (t.id != 0) launcher_texture_free(&t);
    t = LauncherTexture{};
}

// The size of a picture fitted into the box with its aspect kept.
ImVec2 fitted(const LauncherTexture &t, float max_w, float max_h) {
    // The narrower limit wins: in a 300 x 200 box, a 400 x 200 picture would need 400 px of width
    // at full height, so it becomes 300 x 150, while a 100 x 200 one stays 100 x 200. Smaller
    // pictures are scaled up. Both sides of the picture must be non-zero, as they are divisors
    // here.
    const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    if (max_w < max_h * w / h) return ImVec2(max_w, max_w * h / w);
    return ImVec2(max_h * w / h, max_h);
}

bool has_picture(const LauncherTexture &t) { return t.id != 0 && t.width > 0 && t.height > 0; }

// The folder covers are saved in: the game's own folder.
std::string game_folder() {
    char dir[1024];
    lm_running_exe_dir(dir);
    return dir;
}

}  // namespace

ImVec2 hero_boxart_size(const LauncherTexture &t, float max_height, float width) {
    if (has_picture(t)) return fitted(t, width, max_height);
    // The placeholder is upright: a height of 200 gives 144 x 200, and a width of only 100 gives
    // 100 x 200, as the height is not reduced with it.
    return ImVec2(std::fmin(width, 0.72f * max_height), max_height);
}

void hero_boxart_centered(const LauncherTexture &t, float max_height, float width) {
    const LauncherTheme &th = *g_th;
    const ImVec2 size = hero_boxart_size(t, max_height, width);
    const float x = ImGui::GetCursorPosX() + (width - size.x) / 2.0f;
    ImGui::SetCursorPosX(x);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 q(p.x + size.x, p.y + size.y);
    ImDrawList *dl = ImGui::GetWindowDrawList();
    if (has_picture(t)) {
        dl->AddImageRounded(tex_id(t), p, q, ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE, 4.0f);
        dl->AddRect(p, q, vui_color(th.border), 4.0f, 0, 1.0f);
        // Draw list calls do not move the cursor, so this reserves the picture's space for
        // whatever follows.
        ImGui::Dummy(size);
        return;
    }
    const float w = size.x;
    dl->AddRectFilled(p, q, vui_color(th.panel_hovered), 6.0f);
    dl->AddRect(p, q, vui_color(th.border), 6.0f, 0, 1.0f);
    // The cartridge is sized from the placeholder's width alone: its body is e wide and 1.04 e
    // high, centred. For a width of 144, e is about 74.9.
    const float e = 0.52f * w;
    const ImVec2 centre((p.x + q.x) / 2.0f, (p.y + q.y) / 2.0f);
    const ImVec2 l0(centre.x - e / 2.0f, centre.y - 0.52f * e);
    const ImVec2 l1(centre.x + e / 2.0f, centre.y + 0.52f * e);
    dl->AddRectFilled(l0, l1, vui_color(th.accent_dim), 0.1f * e);
    for (int i = 0; i < 3; ++i) {
        // The pins start at 0.2, 0.44 and 0.68 of e and are 0.12 e wide (0.0624 w), so the last
        // ends at 0.8 e and the row is symmetric.
        const float left = l0.x + (0.2f + 0.24f * static_cast<float>(i)) * e;
        dl->AddRectFilled(ImVec2(left, l0.y - 0.052f * e),
                          ImVec2(left + 0.0624f * w, l0.y + 0.05408f * w), vui_color(th.accent),
                          0.03f * e);
    }
    const ImVec2 ls(l1.x - l0.x, l1.y - l0.y);
    dl->AddRectFilled(ImVec2(l0.x + 0.16f * ls.x, l0.y + 0.3f * ls.y),
                      ImVec2(l1.x - 0.16f * ls.x, l1.y - 0.16f * ls.y), vui_color(th.panel),
                      0.04f * e);
    ImGui::Dummy(size);
}

// ---- Artwork gallery ----------------------------------------------------------

void ArtworkGallery::clear() {
    // The textures are freed by hand before the vector drops their handles; the empty key left
    // behind is filled in by gallery_rebuild.
    for (LauncherTexture &t : textures) delete_texture(t);
    textures.clear();
    paths.clear();
    key.clear();
    selection = 0;
    popup_open = false;
}

std::vector<bool> gallery_budget_keep(const std::vector<std::pair<int, int>> &sizes) {
    std::vector<bool> keep;
    long long used = 0;
    for (const auto &s : sizes) {
        // Widened before multiplying, so large dimensions cannot overflow an int.
        const long long px = static_cast<long long>(s.first) * s.second;
        // A picture that does not fit is skipped without ending the pass, so smaller ones after it
        // can still be kept. With 4096 x 4096, 8192 x 4096 and 4096 x 4096, the first and third
        // are kept and fill the budget exactly, and the middle one is dropped.
        const bool fits = used + px <= kGalleryPixelBudget;
        if (fits) used += px;
        keep.push_back(fits);
    }
    return keep;
}

void gallery_rebuild(LauncherModel *m, LauncherTexture (*load)(const char *)) {
    const std::string serial = m ? m->disc_verify.serial : "";
    // Runs on every gallery draw, so an unchanged serial must return here. The key starts empty,
    // so nothing is scanned until a serial is known.
    if (serial == g_artwork.key) return;
    g_artwork.clear();
    // Set after clear(), which empties it, and before the scan, so a folder without usable
    // pictures is not scanned again on every frame.
    g_artwork.key = serial;
    fs::path root;
    if (m && m->artwork_dir && m->artwork_dir[0]) {
        root = m->artwork_dir;
    } else {
        fs::path assets = asset("").lexically_normal();
        // A trailing separator leaves the path without a file name; taking the parent turns
        // "game/assets/" into "game/assets".
        if (!assets.has_filename()) assets = assets.parent_path();
        root = assets / "artwork";
    }
    g_artwork.paths = launcher_artwork::scan(root, serial);
    long long used = 0;
    for (const fs::path &p : g_artwork.paths) {
        LauncherTexture t = load(p.string().c_str());
        if (t.id == 0) continue;
        const long long px = static_cast<long long>(t.width) * t.height;
        // The same rule as gallery_budget_keep, applied as each picture is loaded, so one over the
        // budget is freed before the next is read. Unreadable and dropped pictures stay in
        // `paths`, so an index into `paths` need not match one into `textures`.
        if (used + px > kGalleryPixelBudget) {
            delete_texture(t);
            continue;
        }
        used += px;
        g_artwork.textures.push_back(t);
    }
}

namespace {

LauncherTexture load_plain(const char *path) { return load_impl(path, -1); }

// Centres the picture in the area and lays an invisible button over it. The button is the last
// item, so a caller can test hovering right after; the result is true on a click.
bool draw_fitted_picture(const LauncherTexture &t, float area_left, float area_w, float max_h,
                         const char *button_id) {
    const ImVec2 size = fitted(t, area_w, max_h);
    ImGui::SetCursorPosX(area_left + (area_w - size.x) / 2.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddImage(tex_id(t), p, ImVec2(p.x + size.x, p.y + size.y));
    // ImGui asserts on a zero-sized invisible button, hence the minimum of 1 px per side.
    return ImGui::InvisibleButton(button_id,
                                  ImVec2(size.x > 1 ? size.x : 1, size.y > 1 ? size.y : 1));
}

}  // namespace

void draw_artwork_gallery(LauncherModel *m, float max_height, float width) {
    gallery_rebuild(m, load_plain);
    ArtworkGallery &g = g_artwork;
    // With no scans but a box art loaded, the code below shows the box art as a single picture
    // without arrows or counter.
    if (g.textures.empty() && !has_picture(g_boxart)) {
        hero_boxart_centered(LauncherTexture{}, max_height, width);
        ImGui::BeginDisabled();
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        ImGui::TextWrapped("%s", "No readable cover images in this folder.");
        ImGui::PopTextWrapPos();
        ImGui::EndDisabled();
        return;
    }
    if (g.selection >= g.textures.size()) g.selection = 0;
    const LauncherTexture &shown = g.textures.empty() ? g_boxart : g.textures[g.selection];
    const size_t count = g.textures.size();
    const ImGuiStyle &style = ImGui::GetStyle();
    // The side of an ImGui arrow button. With a 16 px font and 3 px padding it is 22, so in a
    // width of 300 the picture area starts 26 px in and is 248 px wide.
    const float s = 2.0f * style.FramePadding.y + ImGui::GetFontSize();
    const ImVec2 origin = ImGui::GetCursorPos();
    float area_left = origin.x, area_w = width < 1.0f ? 1.0f : width;
    if (count >= 2) {
        area_left = origin.x + s + 4.0f;
        area_w = width - 2.0f * (s + 4.0f);
        if (area_w < 1.0f) area_w = 1.0f;
    }
    if (draw_fitted_picture(shown, area_left, area_w, max_height, "##enlarge_cover")) {
        g.popup_open = true;
        ImGui::OpenPopup("Cover gallery");
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Click to enlarge");
    // Remembered because placing the arrows at mid-height moves the cursor away from the line
    // below the picture.
    const float below = ImGui::GetCursorPosY();
    if (count >= 2) {
        ImGui::SetCursorPos(ImVec2(origin.x, origin.y + max_height / 2.0f));
        // `count` is added before subtracting because the index is unsigned; from 0 of 3 this
        // gives 2, the last picture.
        if (ImGui::ArrowButton("##cover_previous", ImGuiDir_Left))
            g.selection = (g.selection + count - 1) % count;
        ImGui::SetCursorPos(ImVec2(origin.x + width - s, origin.y + max_height / 2.0f));
        if (ImGui::ArrowButton("##cover_next", ImGuiDir_Right))
            g.selection = (g.selection + 1) % count;
        ImGui::SetCursorPos(ImVec2(origin.x, below));
        char counter[32];
        std::snprintf(counter, sizeof counter, "%u / %u", static_cast<unsigned>(g.selection + 1),
                      static_cast<unsigned>(count));
        ImGui::BeginDisabled();
        ImGui::TextUnformatted(counter);
        ImGui::EndDisabled();
    } else {
        ImGui::SetCursorPos(ImVec2(origin.x, below));
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(ImVec2(display.x * 0.8f, display.y * 0.85f), ImGuiCond_Appearing);
    // ImGui clears popup_open when the title bar's close button is used. A rebuild clears it as
    // well, which closes a gallery still open for the previous disc.
    if (ImGui::BeginPopupModal("Cover gallery", &g.popup_open, ImGuiWindowFlags_NoSavedSettings)) {
        const float bh = ImGui::GetFrameHeight();
        const ImVec2 avail = ImGui::GetContentRegionAvail();
        // Leaves room for two button rows with their spacing: 600 px available, a 22 px frame and
        // 4 px spacing give a picture height of 548.
        float h = avail.y - 2.0f * (bh + style.ItemSpacing.y);
        if (h < 1.0f) h = 1.0f;
        const LauncherTexture &big = g.textures.empty() ? g_boxart : g.textures[g.selection];
        draw_fitted_picture(big, ImGui::GetCursorPosX(), avail.x < 1 ? 1 : avail.x, h,
                            "##large_cover");
        if (ImGui::Button("Close")) {
            g.popup_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

// ---- Cover download ---------------------------------------------------------------

bool cover_applies(LauncherModel *m) {
    return m && m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0;
}

void cover_show(LauncherModel *m) {
    const std::string folder = m ? game_folder() : std::string();
    // Set even when no cover exists yet, since a fetch uses it as its destination. The name is
    // appended without a separator, so the folder has to end in one.
    g_cover_path = folder.empty() ? std::string() : folder + "launcher-cover.jpg";
    if (g_cover_path.empty() || !launcher_cover_check_file(g_cover_path.c_str())) return;
    LauncherTexture t = load_impl(g_cover_path.c_str(), -1);
    // The old box art is released only once the new picture has loaded, so a file that fails to
    // load leaves the present art in place.
    if (t.id == 0) return;
    delete_texture(g_boxart);
    g_boxart = t;
}

std::vector<std::string> cover_candidates(const LauncherModel *m) {
    std::vector<std::string> out;
    // The length is capped at 15 bytes, so reading the serial does not depend on a terminator
    // within them.
    if (m->disc_verify.serial[0])
        out.emplace_back(m->disc_verify.serial, strnlen(m->disc_verify.serial, 15));
    if (m->disc_count > 1 && m->discs && m->verify_disc) {
        // Clamps the index into the set: with three discs, -1 becomes 0 and 5 becomes 2. Disc 0
        // adds no second serial, as its own is already first.
        int c = m->disc_index < 0
                    ? 0
                    : (m->disc_index > m->disc_count - 1 ? m->disc_count - 1 : m->disc_index);
        if (c != 0) {
            // A path chosen for the first disc takes precedence over the default from the disc
            // list.
            const char *path = m->disc_paths[0][0] ? m->disc_paths[0] : m->discs[0].default_path;
            LauncherDiscVerify first{};
            if (path && m->verify_disc(path, &first) && first.serial[0])
                out.emplace_back(first.serial, strnlen(first.serial, 15));
        }
    }
    return out;
}

namespace {

void set_cover_line(const char *text) {
    // Cuts the text to 199 bytes; null becomes an empty line, which draw_cover_line does not show.
    std::snprintf(g_cover_line, sizeof g_cover_line, "%s", text ? text : "");
    g_cover_line_until = ImGui::GetTime() + 8.0;
}

void start_fetch(LauncherModel *m) {
    const std::vector<std::string> candidates = cover_candidates(m);
    if (candidates.empty()) {
        set_cover_line("This disc has no serial to look up.");
        return;
    }
    if (g_cover_path.empty() || g_cover_path.size() > kCoverDestMaxLen) return;
    // These pointers refer into `candidates`, which must stay unchanged until the start call has
    // returned.
    std::vector<const char *> texts;
    for (const std::string &c : candidates) texts.push_back(c.c_str());
    if (launcher_cover_start(m->cover_url_template, texts.data(), static_cast<int>(texts.size()),
                             g_cover_path.c_str()))
        set_cover_line("Fetching the cover...");
}

}  // namespace

void draw_cover_buttons(LauncherModel *m, const LauncherTheme &theme, ImVec2 origin, float width) {
    // A negative value means curl has not been looked for yet; the answer is kept, so the search
    // is not repeated on each frame.
    if (g_cover_tool < 0) {
        char path[1024];
        g_cover_tool = cover_tool_path(path) ? 1 : 0;
    }
    bool running;
    {
        // The job's state is shared, so it is copied under the lock, which is released before any
        // drawing.
        std::lock_guard<std::mutex> lock(g_cover_lock);
        running = g_cover_job.state == 1;
    }
    const char *line = nullptr;
    int result = 0;
    // Collected before the early return below, so a result is still handled when the button is not
    // drawn. A cover shown here fills g_boxart and hides the button in the same frame.
    if (launcher_cover_take_news(&line, &result)) {
        if (result == kCoverSaved && line && std::strcmp(line, "Cover saved.") == 0) cover_show(m);
        set_cover_line(line);
    }
    const std::string folder = game_folder();
    if (!folder.empty() && g_cover_path.empty()) g_cover_path = folder + "launcher-cover.jpg";
    if (has_picture(g_boxart) || !g_artwork.textures.empty() ||
        !launcher_cover_template_ok(m->cover_url_template))
        return;
    // The button floats over the art's top right corner; restoring this position at the end keeps
    // it from shifting the layout.
    const ImVec2 back = ImGui::GetCursorPos();
    const bool enabled = g_cover_tool == 1 && !running && !folder.empty();
    ImGui::SetCursorPos(ImVec2(origin.x + width - 30.0f, origin.y));
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed = ImGui::InvisibleButton("##cover_fetch", ImVec2(30.0f, 30.0f));
    if (!enabled) ImGui::EndDisabled();
    // Hovering is tested even when disabled, since the tooltip explains why a fetch is impossible.
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    const ImVec2 p = ImGui::GetItemRectMin(), q = ImGui::GetItemRectMax();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, q, vui_color(enabled && hovered ? theme.control_hovered : theme.control),
                      theme.control_rounding);
    dl->AddRect(p, q, vui_color(theme.border), theme.control_rounding, 0, 1.0f);
    VktColor sign = hovered && enabled ? theme.accent : enabled ? theme.text : theme.text_muted;
    if (!enabled) sign.a *= 0.45f;
    const unsigned col = vui_color(sign);
    const ImVec2 c((p.x + q.x) / 2.0f, (p.y + q.y) / 2.0f);
    // Offsets from the button's centre, used to draw a downward arrow above an open tray.
    auto at = [&c](float x, float y) { return ImVec2(c.x + x, c.y + y); };
    dl->AddLine(at(0, -8), at(0, 3), col, 2.0f);
    dl->AddLine(at(-5, -2), at(0, 3.5f), col, 2.0f);
    dl->AddLine(at(5, -2), at(0, 3.5f), col, 2.0f);
    dl->AddLine(at(-8, 4), at(-8, 8), col, 2.0f);
    dl->AddLine(at(-8, 8), at(8, 8), col, 2.0f);
    dl->AddLine(at(8, 8), at(8, 4), col, 2.0f);
    if (vui::item_hovered_delay_normal())
        ImGui::SetTooltip(
            "%s", folder.empty()      ? "The game folder is not known, so a cover cannot be saved."
                  : g_cover_tool == 1 ? "Downloads this game's cover and saves it in the\ngame "
                                        "folder (launcher-cover.jpg)."
                                      : "This system has no curl to fetch the cover with.");
    if (pressed && enabled) start_fetch(m);
    ImGui::SetCursorPos(back);
}

void draw_cover_line(const LauncherTheme &theme, float bottom, float left, float right) {
    if (!g_cover_line[0] || ImGui::GetTime() > g_cover_line_until) return;
    // Leaves 6 px on each side of the text. The box grows upward from `bottom`: with bottom at 500
    // and text 32 px high, it starts at 458 and the text at 463.
    const float wrap = right - left - 12.0f;
    const ImVec2 text = ImGui::CalcTextSize(g_cover_line, nullptr, false, wrap);
    const ImVec2 p(left, bottom - text.y - 10.0f);
    ImDrawList *dl = ImGui::GetWindowDrawList();
    VktColor fill = theme.panel;
    fill.a *= 0.92f;
    dl->AddRectFilled(p, ImVec2(right, bottom), vui_color(fill), 4.0f);
    dl->AddRect(p, ImVec2(right, bottom), vui_color(theme.border), 4.0f, 0, 1.0f);
    dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(left + 6.0f, p.y + 5.0f),
                vui_color(theme.text), g_cover_line, nullptr, wrap);
}
