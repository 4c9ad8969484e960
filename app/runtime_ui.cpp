/*
 * Builds, navigates and draws an in-game settings menu into a caller's ARGB pixel buffer, and
 * draws a progress bar for a held load-state request through SDL. Creation turns a bit mask and
 * extra items into one item list; pages, folders and rows are worked out from the items'
 * slash-separated paths whenever needed. Keyboard and pointer input both end in the same adjust
 * routine, which reads and writes settings through the host's callbacks. Drawing and hit testing
 * share one layout function, so a tap lands on what was painted. Status messages and the
 * press-again confirmation count down while the open menu is rendered.
 */
#include "app/runtime_ui.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "state/local_states.h"
#include "state/states_panel.h"
#include "state/states_window.h"

extern "C" {
// Left null, the built-in palette is used. When set, it receives the theme name and an already
// filled palette, so it need change only the colours it cares about.
void (*recomp_runtime_ui_theme_hook)(const char *theme, RuntimeMenuColors *out) = nullptr;
}

namespace {

// The dim level at which the full-screen shade behind the menu gets its normal alpha of about 130;
// other levels scale from there, so a dim of 1.0 gives about 221.
constexpr float kDefaultDim = 150.0f / 255.0f;

// The position in this list is the value handed to the host, so order matters: item_enabled relies
// on 0 meaning windowed.
const char *const k_fullscreen_choices[] = {"Windowed", "Borderless", "Exclusive"};
const char *const k_texture_choices[] = {"Nearest", "Linear"};
const char *const k_fmv_choices[] = {"Nearest", "Bilinear", "Sharp", "Bicubic"};
// Indexed by view mode value, which is also the bit number in view_mode_mask. Used for a mode when
// the host supplies no label of its own.
const char *const k_default_view_labels[3] = {"Native", "16:9 fixed", "Adaptive"};

// Template for a built-in item. The negative max values are markers that creation replaces with
// real limits, so they must not reach a finished item.
struct Standard {
    uint64_t bit;
    // A page may hold slashes to place the item in nested folders; the part before the first slash
    // names the page.
    const char *key, *page, *label, *help;
    uint32_t kind;
    int32_t min, max, step;  // max -1: maximum window scale, -2: resolution scale, -3: slot count
    const char *const *choices;
    uint64_t choice_count;
    // Prompt shown on the first press of an action that needs a second one; null runs the action
    // at once.
    const char *confirm;
};

// Table order is display order, both for rows within a page and, by first appearance, for the
// pages themselves. Two rows may share a bit, as dimming and opacity do with 0x80000, and then
// appear or vanish together.
const Standard k_standard[] = {
    {0x1, "display.fullscreen", "Display", "Fullscreen", "Choose windowed or fullscreen output.",
     kMenuChoice, 0, 2, 1, k_fullscreen_choices, 3, nullptr},
    {0x2, "display.window_scale", "Display", "Window scale",
     "Resize the window in native-size steps.", kMenuRange, 1, -1, 1, nullptr, 0, nullptr},
    {0x4, "display.view_mode", "Display", "View mode",
     "Native, fixed widescreen, or live window aspect.", kMenuChoice, 0, 2, 1, nullptr, 0, nullptr},
    {0x8, "display.widescreen_hud", "Display", "Edge HUD",
     "Anchor status groups to widescreen edges.", kMenuToggle, 0, 1, 1, nullptr, 0, nullptr},
    {0x80000, "display.menu_dim", "Display", "Game dimming",
     "How dark the game gets behind a menu.", kMenuRange, 0, 100, 10, nullptr, 0, nullptr},
    {0x80000, "display.menu_opacity", "Display", "Menu opacity",
     "How solid the menus' backgrounds are.", kMenuRange, 0, 100, 10, nullptr, 0, nullptr},
    {0x10, "graphics.integer_scale", "Graphics", "Integer scaling",
     "Snap output to whole native-pixel multiples.", kMenuToggle, 0, 1, 1, nullptr, 0, nullptr},
    {0x20, "graphics.linear_filter", "Graphics", "Linear filter", "Smooth the final game image.",
     kMenuToggle, 0, 1, 1, nullptr, 0, nullptr},
    {0x40, "graphics.texture_filter", "Graphics", "Texture filtering",
     "Choose nearest or linear sampling.", kMenuChoice, 0, 1, 1, k_texture_choices, 2, nullptr},
    {0x10000, "graphics.fmv_filter", "Graphics", "FMV filtering",
     "Choose how full-motion video is scaled up.", kMenuChoice, 0, 3, 1, k_fmv_choices, 4, nullptr},
    {0x80, "graphics.resolution_scale", "Graphics", "Resolution scale",
     "Set the internal rendering resolution.", kMenuRange, 1, -2, 1, nullptr, 0, nullptr},
    {0x100, "graphics.color_correction", "Graphics", "Color correction",
     "Use display-aware handheld color correction.", kMenuToggle, 0, 1, 1, nullptr, 0, nullptr},
    {0x200, "graphics.lcd_ghosting", "Graphics", "LCD ghosting",
     "Simulate the original LCD response.", kMenuToggle, 0, 1, 1, nullptr, 0, nullptr},
    {0x400, "audio.enabled", "Audio", "Audio", "Enable or mute game audio output.", kMenuToggle, 0,
     1, 1, nullptr, 0, nullptr},
    {0x800, "audio.volume", "Audio", "Volume", "Set the in-game mixer volume.", kMenuRange, 0, 100,
     5, nullptr, 0, nullptr},
    {0x1000, "system.resume", "System", "Resume game", "Close settings and return to the game.",
     kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
    {0x200000, "system.state_slot", "System", "State slot",
     "The slot Save state and Load state use.", kMenuRange, 1, -3, 1, nullptr, 0, nullptr},
    {0x2000, "system.save_state", "System", "Save state", "Save the current state.", kMenuAction, 0,
     0, 0, nullptr, 0, nullptr},
    {0x4000, "system.load_state", "System", "Load state", "Load the current state slot.",
     kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
    {0x100000, "system.pause_in_menu", "System", "Pause in menu",
     "Hold the game while a menu is open.", kMenuToggle, 0, 1, 1, nullptr, 0, nullptr},
    {0x8000, "system.reset", "System", "Reset game", "Reset the emulated machine.", kMenuAction, 0,
     0, 0, nullptr, 0, nullptr},
    {0x20000, "system.return_to_launcher", "System", "Return to launcher",
     "Close the game, open the launcher. Press twice.", kMenuAction, 0, 0, 0, nullptr, 0,
     "Press again for the launcher"},
    {0x40000, "system.quit", "System", "Quit game", "Close the game. Press twice.", kMenuAction, 0,
     0, 0, nullptr, 0, "Press again to quit"},
};

// 5x7 glyphs for ' '..'_': row r in bits 5r..5r+4, bit 4 of a row leftmost.
const uint64_t k_font[64] = {
    0x000000000ull, 0x100421084ull, 0x100420A2Eull, 0x295F57D4Aull, 0x100420A2Eull, 0x0E6820B38ull,
    0x36554524Cull, 0x000002084ull, 0x088842082ull, 0x208210888ull, 0x009575480ull, 0x0084F9080ull,
    0x208C00000ull, 0x0000F8000ull, 0x318000000ull, 0x020820820ull, 0x3A39ACE2Eull, 0x388421184ull,
    0x7D041062Eull, 0x3A211105Full, 0x085F928C2ull, 0x3A210FA1Full, 0x3A31F4106ull, 0x21082083Full,
    0x3A317462Eull, 0x30417C62Eull, 0x018C03180ull, 0x208C03180ull, 0x088882082ull, 0x001F07C00ull,
    0x208208888ull, 0x10041062Eull, 0x3AB56862Eull, 0x4631FC62Eull, 0x7A31F463Eull, 0x3A308422Eull,
    0x72518C65Cull, 0x7E10F421Full, 0x4210F421Full, 0x3E31BC22Eull, 0x4631FC631ull, 0x38842108Eull,
    0x324210847ull, 0x4654C5251ull, 0x7E1084210ull, 0x4631AD771ull, 0x4633AE631ull, 0x3A318C62Eull,
    0x4210F463Eull, 0x36558C62Eull, 0x4654F463Eull, 0x78217420Full, 0x10842109Full, 0x3A318C631ull,
    0x11518C631ull, 0x2AB5AC631ull, 0x462A22A31ull, 0x108422A31ull, 0x7E082083Full, 0x39084210Eull,
    0x002222200ull, 0x38421084Eull, 0x000004544ull, 0x7C0000000ull,
};
// Drawn for ASCII characters the table does not cover, such as '{' or a control character.
constexpr uint64_t kFallbackGlyph = 0x100420A2Eull;

enum TargetType {
    kTargetNone = 0,
    kTargetRow = 1,
    kTargetMinus = 2,
    kTargetPlus = 3,
    kTargetButton = 4
};

}  // namespace

// The items list may point into this object's own view_labels and view_values, so a menu must stay
// at one address: copying it would leave the copy's items pointing at the original.
struct RuntimeMenu {
    RuntimeMenuConfig cfg;
    // Filled only during creation. Later code keeps pointers into it, such as pending, so it must
    // not grow or be reordered afterwards.
    std::vector<RuntimeMenuItem> items;
    // Runs parallel to items: entry i is the prompt of item i, or null. Whatever adds an item must
    // add an entry here too.
    std::vector<const char *> confirm;
    std::vector<std::string> pages;
    // The enabled view modes packed to the front. With mask 5 the values are 0 and 2, and the
    // third slot stays unused.
    const char *view_labels[3];
    int32_t view_values[3];
    // While in_rows is 0 the cursor is page; otherwise it is row, counted within the current page
    // or folder.
    int page = 0, row = 0;
    uint32_t open = 0;
    int in_rows = 0;
    // What the pointer went down on, kept until release so the two can be compared.
    struct {
        int pressed = 0, type = 0, index = 0;
    } press;
    // Path below the current page without the page name or a leading slash; empty at the page's
    // top level.
    std::string folder;
    int depth = 0;
    // A stack of the rows from which folders were entered, with depth as its top. Its size must
    // match the limit of 8 in enter_folder.
    int saved_rows[8] = {};
    // Remaining renders of the open menu for which status_text is shown. It doubles as the time
    // limit for confirming pending.
    int status_frames = 0;
    char status_text[48] = "";
    // The action whose prompt has been shown and which runs if activated again in time.
    const RuntimeMenuItem *pending = nullptr;
    char toast_title[96] = "";
    char toast_body[320] = "";
    // Opacity multiplies the background alpha of the panel and the toast; 1.0 leaves their normal
    // 238 and 230. Text and outlines stay solid.
    float dim = kDefaultDim, opacity = 1.0f;
};

namespace {

// Items with a null or empty page fall under "Settings" instead of being lost.
const char *item_path(const RuntimeMenuItem &it) {
    return (it.page && *it.page) ? it.page : "Settings";
}

// Refuses paths that would produce an empty page or folder name, such as "/A", "A/" or "A//B".
// Items with such a path stay in the list but get no page and no row.
bool valid_path(const char *p) {
    size_t n = std::strlen(p);
    if (!n || p[0] == '/' || p[n - 1] == '/') return false;
    return std::strstr(p, "//") == nullptr;
}

void set_status(RuntimeMenu *m, const char *text, int frames) {
    std::snprintf(m->status_text, sizeof m->status_text, "%s", text);
    m->status_frames = frames;
}

// Joins page and folder into the prefix that item paths are compared with, for example page
// "Extras" and folder "A/B" give "Extras/A/B".
std::string base_path(RuntimeMenu *m) {
    if (m->pages.empty()) return "";
    std::string b = m->pages[(size_t)m->page];
    if (!m->folder.empty()) b += "/" + m->folder;
    return b;
}

// Walks the rows of the current page or folder; returns the row count, and
// the item (or folder name) of row `want` when it exists.
int page_walk(RuntimeMenu *m, int want, const RuntimeMenuItem **item, std::string *folder_name) {
    // Only the item is cleared here; folder_name is written just for a matching folder row, so
    // entry_at clears it beforehand.
    if (item) *item = nullptr;
    if (m->pages.empty()) return 0;
    std::string base = base_path(m);
    std::vector<std::string> seen;
    int rows = 0;
    for (const RuntimeMenuItem &it : m->items) {
        const char *p = item_path(it);
        if (!valid_path(p)) continue;
        if (base == p) {
            if (rows == want && item) *item = &it;
            // Counting goes on past the wanted row because the result is the total number of rows,
            // which entry_at uses as its range check.
            rows++;
        } else if (std::strncmp(p, base.c_str(), base.size()) == 0 && p[base.size()] == '/') {
            const char *c = p + base.size() + 1;
            const char *e = std::strchr(c, '/');
            std::string comp(c, e ? (size_t)(e - c) : std::strlen(c));
            // A folder gets one row, at the place of the first item found under it. With base
            // "Extras", the paths "Extras/A", "Extras" and "Extras/A/B" give two rows: folder A,
            // then the item.
            if (std::find(seen.begin(), seen.end(), comp) != seen.end()) continue;
            seen.push_back(comp);
            if (rows == want && folder_name) *folder_name = comp;
            rows++;
        }
    }
    return rows;
}

// No row has index -1, so the walk only counts.
int row_count(RuntimeMenu *m) { return page_walk(m, -1, nullptr, nullptr); }

// A folder row returns true with a null item and a name; a row out of range returns false, also
// with a null item. A null item alone therefore does not prove that the row is a folder.
bool entry_at(RuntimeMenu *m, int row, const RuntimeMenuItem **item, std::string *folder) {
    folder->clear();
    int n = page_walk(m, row, item, folder);
    return row >= 0 && row < n;
}

void select_first_row(RuntimeMenu *m) {
    m->row = 0;
    // Bit 0 of nav_flags makes the cursor skip disabled items. Without it the first row is taken
    // as it is.
    if (!(m->cfg.nav_flags & 1)) return;
    int n = row_count(m);
    for (int r = 0; r < n; r++) {
        const RuntimeMenuItem *it;
        std::string f;
        entry_at(m, r, &it, &f);
        // Folders have no item and count as selectable. If nothing qualifies, the cursor stays on
        // row 0.
        if (!it || recomp_runtime_ui_item_enabled(m, it)) {
            m->row = r;
            return;
        }
    }
}

// Closing keeps the page, so reopening returns to the same one.
void close_menu(RuntimeMenu *m) {
    m->pending = nullptr;
    m->status_frames = 0;
    m->status_text[0] = 0;
    // The prompt and status are dropped even if the menu was already closed, but the host hears of
    // a capture change only on a real change from open to closed.
    if (!m->open) return;
    m->folder.clear();
    // Forgets a press in progress, so a release arriving after the close cannot trigger anything.
    m->press = {};
    m->open = 0;
    m->in_rows = 0;
    m->depth = 0;
    if (m->cfg.capture_changed) m->cfg.capture_changed(m->cfg.user, 0);
}

void move_row(RuntimeMenu *m, int dir) {
    int n = row_count(m);
    if (n <= 0) return;
    int r = m->row;
    for (int turn = 0; turn < n; turn++) {
        // Adding n before the second remainder handles the negative result of C++ when moving up
        // from row 0: with 5 rows, -1 % 5 is -1, and (-1 + 5) % 5 is 4.
        r = ((r + dir) % n + n) % n;
        if (!(m->cfg.nav_flags & 1)) break;
        const RuntimeMenuItem *it;
        std::string f;
        entry_at(m, r, &it, &f);
        if (!it || recomp_runtime_ui_item_enabled(m, it)) break;
        // The last turn has come full circle without an enabled row, so the loop ends with the
        // cursor where it was.
        if (turn == n - 1) r = m->row;  // nothing enabled: stay
    }
    m->row = r;
}

// --- drawing ---------------------------------------------------------------

struct Frame {
    uint32_t *px;
    int w, h, stride;
    uint32_t *row(int y) const { return (uint32_t *)((uint8_t *)px + (size_t)y * (size_t)stride); }
};

void rect(const Frame &f, int x, int y, int w, int h, uint32_t rgb, int alpha) {
    // Clips to the frame first, so callers may pass boxes that lie partly or wholly outside, or
    // have no size.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, f.w), y1 = std::min(y + h, f.h);
    if (x0 >= x1 || y0 >= y1) return;
    for (int yy = y0; yy < y1; yy++) {
        uint32_t *p = f.row(yy);
        for (int xx = x0; xx < x1; xx++) {
            if (alpha >= 255) {
                p[xx] = 0xFF000000u | (rgb & 0xFFFFFF);
                continue;
            }
            // Mixes the three colour channels and forces the result opaque. Old 100 and new 200 at
            // alpha 51 give (100 * 204 + 200 * 51) / 255 = 120.
            uint32_t o = p[xx], out = 0xFF000000u;
            for (int sh = 0; sh <= 16; sh += 8) {
                uint32_t oc = (o >> sh) & 0xFF, nc = (rgb >> sh) & 0xFF;
                out |= ((oc * (uint32_t)(255 - alpha) + nc * (uint32_t)alpha) / 255) << sh;
            }
            p[xx] = out;
        }
    }
}

// The border lies inside the given box, so it never widens the area. The corners are painted
// twice, which is harmless because the colour is solid.
void outline(const Frame &f, int x, int y, int w, int h, int t, uint32_t rgb) {
    rect(f, x, y, w, t, rgb, 255);
    rect(f, x, y + h - t, w, t, rgb, 255);
    rect(f, x, y, t, h, rgb, 255);
    rect(f, x + w - t, y, t, h, rgb, 255);
}

// Counts 6 pixels a character: 5 for the glyph and 1 for the gap, so "Save" at scale 2 is 48 wide.
// Bytes from 0x80 up are left out exactly as draw_text does; the two must agree or right-aligned
// text shifts.
int text_width(const char *t, int scale) {
    int n = 0;
    for (const unsigned char *p = (const unsigned char *)t; *p; p++)
        if (*p < 0x80) n++;
    return n * 6 * scale;
}

uint64_t glyph_of(unsigned char c) {
    // The table has no lower-case letters, so they are drawn as capitals.
    if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 32);
    if (c >= 32 && c <= 95) return k_font[c - 32];
    return kFallbackGlyph;
}

void draw_text(const Frame &f, int x, int y, int scale, uint32_t rgb, const char *text,
               int right_limit) {
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        if (*p >= 0x80) continue;
        // Stops before a glyph that would cross the limit, so text is cut at whole characters.
        // Only the 5 glyph columns count, since the trailing gap may lie past the limit.
        if (x + 5 * scale > right_limit) return;
        uint64_t g = glyph_of(*p);
        for (int r = 0; r < 7; r++)
            for (int c = 0; c < 5; c++)
                if ((g >> (5 * r + (4 - c))) & 1)
                    rect(f, x + c * scale, y + r * scale, scale, scale, rgb, 255);
        x += 6 * scale;
    }
}

RuntimeMenuColors colors_of(RuntimeMenu *m) {
    RuntimeMenuColors c = {0x161B2A, 0x2A3552, 0x3B4868, 0x4FC3F7, 0xE8ECF4, 0x8C96AD};
    if (recomp_runtime_ui_theme_hook) recomp_runtime_ui_theme_hook(m->cfg.theme, &c);
    return c;
}

// The buffer must hold 256 bytes. Inside a folder the header becomes the path, so the player sees
// where they are; otherwise it is the configured title.
void header_text(RuntimeMenu *m, char *out) {
    if (!m->folder.empty()) recomp_runtime_ui_page_title(m, out);
    else std::snprintf(out, 256, "%s", m->cfg.title ? m->cfg.title : "");
}

const char *game_name(RuntimeMenu *m) { return m->cfg.game_name ? m->cfg.game_name : "Settings"; }

void render_toast(RuntimeMenu *m, const Frame &f, int a, const RuntimeMenuColors &c) {
    std::vector<std::string> lines;
    if (m->toast_title[0]) lines.push_back(m->toast_title);
    std::string body = m->toast_body;
    size_t start = 0;
    // At most 8 lines in all, title included; further body lines are dropped. A body ending in a
    // newline yields an empty last line.
    while (!body.empty() && lines.size() < 8) {
        size_t nl = body.find('\n', start);
        lines.push_back(
            body.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (lines.empty()) return;
    int widest = 0;
    for (auto &l : lines) widest = std::max(widest, text_width(l.c_str(), a));
    // Long lines cannot push the box past the frame: its width is capped to leave one unit at
    // either side, and the text is then cut at the box edge.
    int bw = std::min(8 * a + widest, f.w - 2 * a);
    int bh = 9 * a * (int)lines.size() + 6 * a;
    int bx = (f.w - bw) / 2, by = 4 * a;
    rect(f, bx, by, bw, bh, c.panel, (int)(230 * m->opacity));
    outline(f, bx, by, bw, bh, std::max(1, a / 2), c.accent);
    // Line pitch is 9 units, 7 for the glyph and 2 of spacing. Two lines at scale 1 make a box 24
    // high with its text starting 4 below the top edge.
    for (size_t i = 0; i < lines.size(); i++)
        draw_text(f, bx + 4 * a, 8 * a + (int)i * 9 * a, a,
                  (i == 0 && m->toast_title[0]) ? c.accent : c.text, lines[i].c_str(), bx + bw);
}

// Uses the same arithmetic as the renderer, so a change to a button or box position there must be
// repeated here. On a miss the index is left untouched.
int hit_target(RuntimeMenu *m, int w, int h, int x, int y, int *index) {
    RuntimeMenuLayout L;
    runtime_layout(&L, m, w, h);
    int s = L.s;
    bool touch = m->cfg.layout_flags & 1;
    if (touch && y >= L.footer + s && y < L.footer + s + 22 * s) {
        // Four buttons, two outer margins of 8 units and three gaps of 4 fill the panel: 16 + 12 =
        // 28 units are taken off before dividing by 4.
        int bw = (L.panel_w - 28 * s) / 4, bx = L.panel_x + 8 * s;
        for (int b = 0; b < 4; b++, bx += bw + 4 * s)
            if (x >= bx && x < bx + bw) {
                *index = b;
                return kTargetButton;
            }
    }
    for (int k = 0; k < L.visible && L.first + k < L.rows; k++) {
        // The touch area starts 3 units above the text, matching the highlight bar.
        int ty = L.rows_top + k * L.row_h - 3 * s;
        if (y < ty || y >= ty + L.row_h || x < L.panel_x + 4 * s ||
            x >= L.panel_x + L.panel_w - 4 * s)
            continue;
        *index = L.first + k;
        if (touch && m->in_rows) {
            const RuntimeMenuItem *it;
            std::string fname;
            entry_at(m, *index, &it, &fname);
            // Relies on the kinds that carry a value being numbered up to kMenuChoice. Other rows
            // have no plus and minus boxes.
            if (it && it->kind <= kMenuChoice) {
                if (x >= L.inner_r - 22 * s && x < L.inner_r) return kTargetPlus;
                char v[96];
                recomp_runtime_ui_item_value(m, it, v);
                // The minus box sits left of the value text, so its position depends on the
                // current value's width and must be measured again for each test.
                int vx = L.inner_r - 22 * s - 8 * s - text_width(v, s);
                if (x >= vx - 8 * s - 22 * s && x < vx - 8 * s) return kTargetMinus;
            }
        }
        return kTargetRow;
    }
    return kTargetNone;
}

void perform_target(RuntimeMenu *m, int type, int index) {
    if (type == kTargetButton) {
        // Follows the order in which the footer buttons are drawn. They are replayed as key input
        // and so obey the same rules as the keyboard.
        static const int k_inputs[4] = {kMenuInBack, kMenuInUp, kMenuInDown, kMenuInToggle};
        recomp_runtime_ui_handle_input(m, k_inputs[index & 3], 1, 0);
        return;
    }
    // In the page list a tap opens the page directly, with no need to select it first.
    if (!m->in_rows) {
        m->page = index;
        m->in_rows = 1;
        m->folder.clear();
        m->depth = 0;
        select_first_row(m);
        return;
    }
    // The row must be set before adjusting, since adjust_current works on the cursor row.
    m->row = index;
    if (type == kTargetMinus || type == kTargetPlus) {
        recomp_runtime_ui_adjust_current(m, type == kTargetPlus ? 1 : -1, 0, 0);
        return;
    }
    const RuntimeMenuItem *it;
    std::string fname;
    entry_at(m, index, &it, &fname);
    // A tap on the body of a range or choice row only selects it; changing it takes the plus or
    // minus box.
    if (!it) recomp_runtime_ui_enter_folder(m, index);
    else if (it->kind == kMenuToggle || it->kind == kMenuAction)
        recomp_runtime_ui_adjust_current(m, 1, 1, 0);
}

}  // namespace

extern "C" {

// Returns null for a null config, an empty item list or failed allocation. The config is copied
// shallowly, so its strings and those of the extra items must outlive the menu.
RuntimeMenu *recomp_runtime_ui_create_standard(const RuntimeMenuConfig *cfg) {
    if (!cfg) return nullptr;
    RuntimeMenu *m = new (std::nothrow) RuntimeMenu;
    if (!m) return nullptr;
    try {
        m->cfg = *cfg;
        // Limits of zero or below mean unspecified and fall back to 8, 8 and 10.
        int32_t max_ws = cfg->max_window_scale > 0 ? cfg->max_window_scale : 8;
        int32_t max_rs = cfg->max_resolution_scale > 0 ? cfg->max_resolution_scale : 8;
        int32_t slots = cfg->state_slot_count > 0 ? cfg->state_slot_count : 10;
        int views = 0;
        for (int b = 0; b < 3; b++)
            if (cfg->view_mode_mask & (1u << b)) {
                m->view_values[views] = b;
                m->view_labels[views] =
                    cfg->view_mode_labels[b] ? cfg->view_mode_labels[b] : k_default_view_labels[b];
                views++;
            }
        for (const Standard &s : k_standard) {
            if (!(cfg->item_mask & s.bit)) continue;
            RuntimeMenuItem it = {s.key, s.page, s.label,   s.help,         s.kind, s.min,
                                  s.max, s.step, s.choices, s.choice_count, nullptr};
            if (s.max == -1) it.max = max_ws;
            if (s.max == -2) it.max = max_rs;
            if (s.max == -3) it.max = slots;
            // View mode needs an explicit value list because a masked-out mode leaves a hole. With
            // mask 5 the choice at index 1 stands for value 2.
            if (s.bit == 0x4) {
                it.choices = m->view_labels;
                it.choice_count = (uint64_t)views;
                it.choice_values = m->view_values;
            }
            m->items.push_back(it);
            m->confirm.push_back(s.confirm);
        }
        for (uint64_t i = 0; i < cfg->extra_count; i++) {
            m->items.push_back(cfg->extras[i]);
            m->confirm.push_back(nullptr);
        }
        if (m->items.empty()) {
            delete m;
            return nullptr;
        }
        // Collects each first path component once, in order of appearance; "Extras/A" adds the
        // page "Extras".
        for (const auto &it : m->items) {
            const char *p = item_path(it);
            if (!valid_path(p)) continue;
            const char *slash = std::strchr(p, '/');
            std::string page(p, slash ? (size_t)(slash - p) : std::strlen(p));
            if (std::find(m->pages.begin(), m->pages.end(), page) == m->pages.end())
                m->pages.push_back(page);
        }
    } catch (...) {
        delete m;
        return nullptr;
    }
    return m;
}

// Does not report a capture change. An owner relying on that callback closes the menu first.
void recomp_runtime_ui_destroy(RuntimeMenu *m) { delete m; }

int recomp_runtime_ui_is_open(const RuntimeMenu *m) { return m && m->open; }

int recomp_runtime_ui_item_enabled(RuntimeMenu *m, const RuntimeMenuItem *it) {
    if (!m || !it) return 0;
    // Window scale has no effect outside windowed mode, so it is disabled whenever the fullscreen
    // setting reads as nonzero, whatever the host's own enabled callback would say.
    if (it->key && !std::strcmp(it->key, "display.window_scale") && m->cfg.get) {
        static const RuntimeMenuItem k_fullscreen = {"display.fullscreen",
                                                     "Display",
                                                     "Fullscreen",
                                                     "",
                                                     kMenuChoice,
                                                     0,
                                                     2,
                                                     1,
                                                     nullptr,
                                                     0,
                                                     nullptr};
        // The setting is queried even when the mask left the fullscreen row out. The menu's own
        // item is preferred if present, so the host sees the pointer it already knows.
        const RuntimeMenuItem *fs = &k_fullscreen;
        for (const auto &x : m->items)
            if (x.key && !std::strcmp(x.key, "display.fullscreen")) fs = &x;
        int v = 0;
        if (m->cfg.get(m->cfg.user, fs, &v) && v != 0) return 0;
    }
    // Without a callback, items count as enabled.
    return m->cfg.enabled ? m->cfg.enabled(m->cfg.user, it) != 0 : 1;
}

// Returns null both for a folder and for a row out of range; a non-empty name tells the folder
// apart.
const RuntimeMenuItem *recomp_runtime_ui_page_entry(RuntimeMenu *m, int row, char *name,
                                                    size_t size) {
    if (!m) return nullptr;
    const RuntimeMenuItem *it;
    std::string f;
    if (name && size) name[0] = 0;
    if (!entry_at(m, row, &it, &f)) return nullptr;
    if (!it && name && size) std::snprintf(name, size, "%s", f.c_str());
    return it;
}

int recomp_runtime_ui_enter_folder(RuntimeMenu *m, int row) {
    // Keeps the push onto saved_rows within its 8 entries.
    if (!m || m->depth >= 8) return 0;
    const RuntimeMenuItem *it;
    std::string name;
    if (!entry_at(m, row, &it, &name) || it || name.empty()) return 0;
    std::string next = m->folder.empty() ? name : m->folder + "/" + name;
    if (next.size() > 191) return 0;
    m->saved_rows[m->depth++] = row;
    m->folder = next;
    select_first_row(m);
    return 1;
}

void recomp_runtime_ui_page_title(RuntimeMenu *m, char *out) {
    std::string t = m->pages.empty() ? "" : m->pages[(size_t)m->page];
    if (!m->folder.empty()) t += "/" + m->folder;
    std::string r;
    for (char c : t) r += (c == '/') ? std::string(" > ") : std::string(1, c);
    std::snprintf(out, 256, "%s", r.c_str());
}

// The buffer must hold 96 bytes. A question mark stands for a setting the host cannot read or a
// value that matches no choice.
void recomp_runtime_ui_item_value(RuntimeMenu *m, const RuntimeMenuItem *it, char *out) {
    int v = 0;
    if (!m->cfg.get || !m->cfg.get(m->cfg.user, it, &v)) {
        std::snprintf(out, 96, "?");
        return;
    }
    if (it->kind == kMenuToggle) {
        std::snprintf(out, 96, "%s", v ? "On" : "Off");
        return;
    }
    if (it->kind == kMenuChoice && it->choices) {
        long idx = -1;
        // With a value list the label is found by search, otherwise by distance from min. For view
        // values 0 and 2, a setting of 2 shows the second label and a setting of 1 shows a
        // question mark.
        if (it->choice_values) {
            for (uint64_t i = 0; i < it->choice_count; i++)
                if (it->choice_values[i] == v) {
                    idx = (long)i;
                    break;
                }
        } else if (v >= it->min) {
            idx = v - it->min;
        }
        if (idx < 0 || (uint64_t)idx >= it->choice_count) std::snprintf(out, 96, "?");
        else std::snprintf(out, 96, "%s", it->choices[idx]);
        return;
    }
    std::snprintf(out, 96, "%d", v);
}

// The one place where settings change and actions run. The host callbacks must not destroy the
// menu, because it is still written to after they return.
void recomp_runtime_ui_adjust_current(RuntimeMenu *m, int dir, int activate, int repeat) {
    if (!m) return;
    const RuntimeMenuItem *it;
    std::string fname;
    if (!entry_at(m, m->row, &it, &fname)) return;
    if (!it) {
        if (activate && !repeat) recomp_runtime_ui_enter_folder(m, m->row);
        return;
    }
    if (!recomp_runtime_ui_item_enabled(m, it)) return;
    size_t idx = (size_t)(it - m->items.data());
    if (it->kind == kMenuAction) {
        // Actions need a fresh press of confirm or a tap; left, right and key repeat cannot start
        // them.
        if (!activate || repeat) return;
        const char *prompt = idx < m->confirm.size() ? m->confirm[idx] : nullptr;
        // The first activation only shows the prompt. The second runs the action if it is the same
        // item and its 180 renders have not run out; afterwards the prompt is shown again.
        if (prompt && !(m->pending == it && m->status_frames > 0)) {
            set_status(m, prompt, 180);
            m->pending = it;
            return;
        }
        if (m->cfg.action && m->cfg.action(m->cfg.user, it)) {
            set_status(m, "Done", 90);
            m->pending = nullptr;
        }
        return;
    }
    if (it->kind > kMenuChoice) return;
    int v = 0;
    if (!m->cfg.set || !m->cfg.get || !m->cfg.get(m->cfg.user, it, &v)) return;
    int nv = v;
    if (it->kind == kMenuToggle) {
        // A held key would otherwise flip the setting back and forth.
        if (repeat) return;
        nv = !v;
    } else if (it->kind == kMenuRange) {
        // Ranges stop at their ends: 95 with step 5 goes to 100 and stays there. A step of zero
        // counts as 1. Extra items must have min no greater than max, as std::clamp requires.
        nv = std::clamp(v + dir * std::max(it->step, 1), it->min, it->max);
    } else if (it->choice_values) {
        int n = (int)it->choice_count;
        if (n <= 0) return;
        // A current value missing from the list is treated as the first choice, so stepping
        // forward then lands on the second.
        int i = 0;
        for (int k = 0; k < n; k++)
            if (it->choice_values[k] == v) {
                i = k;
                break;
            }
        nv = it->choice_values[((i + dir) % n + n) % n];
    } else {
        int n = it->choices ? (int)it->choice_count : it->max - it->min + 1;
        if (n <= 0) return;
        // Choices wrap round: with min 0 and 3 choices, 2 steps up to 0 and 0 steps down to 2.
        nv = it->min + (((v - it->min + dir) % n) + n) % n;
    }
    // At the end of a range nothing is set or saved, and no "Saved" message appears.
    if (nv == v) return;
    if (m->cfg.set(m->cfg.user, it, nv)) {
        set_status(m, "Saved", 90);
        m->pending = nullptr;
        // An accepted change is saved at once, so nothing is left to store when the menu closes.
        if (m->cfg.save) m->cfg.save(m->cfg.user);
    }
}

void recomp_runtime_ui_close(RuntimeMenu *m) {
    if (m) close_menu(m);
}

void recomp_runtime_ui_handle_input(RuntimeMenu *m, int input, int pressed, int repeat) {
    if (!m) return;
    if (!m->open) {
        // While closed, only a fresh toggle press does anything. Ignoring repeats here and on
        // closing keeps one long hold from opening and shutting the menu in turn.
        if (input == kMenuInToggle && pressed && !repeat) {
            m->row = 0;
            m->folder.clear();
            m->open = 1;
            m->in_rows = 0;
            m->depth = 0;
            if (m->cfg.capture_changed) m->cfg.capture_changed(m->cfg.user, 1);
        }
        return;
    }
    // Releases carry no meaning once the menu is open, and codes outside 0 to 6 are refused.
    if (!pressed || input < 0 || input > 6) return;
    int pages = (int)m->pages.size();
    switch (input) {
        case kMenuInToggle:
            if (!repeat) close_menu(m);
            break;
        case kMenuInBack:
            if (repeat) break;
            // Back climbs one level at a time: out of the innermost folder, then to the page list,
            // then out of the menu. Leaving a folder restores the row from which it was entered.
            if (m->in_rows && !m->folder.empty()) {
                size_t slash = m->folder.rfind('/');
                m->folder = slash == std::string::npos ? std::string() : m->folder.substr(0, slash);
                m->row = m->depth > 0 ? m->saved_rows[--m->depth] : 0;
            } else if (m->in_rows) {
                m->in_rows = 0;
                m->row = 0;
                m->depth = 0;
            } else {
                close_menu(m);
            }
            break;
        case kMenuInUp:
        case kMenuInDown: {
            int dir = input == kMenuInUp ? -1 : 1;
            if (!m->in_rows) {
                if (pages > 0) m->page = ((m->page + dir) % pages + pages) % pages;
            } else {
                move_row(m, dir);
            }
            break;
        }
        case kMenuInConfirm:
            if (!m->in_rows) {
                if (!repeat && pages > 0) {
                    m->in_rows = 1;
                    m->folder.clear();
                    m->depth = 0;
                    select_first_row(m);
                }
            } else {
                // Confirm also steps a range or choice forward, and repeats may do so; toggles,
                // actions and folders ignore the repeat.
                recomp_runtime_ui_adjust_current(m, 1, 1, repeat);
            }
            break;
        case kMenuInLeft:
        case kMenuInRight:
            // In the page list left and right do nothing. In rows they pass no activation, so they
            // cannot open a folder or run an action.
            if (m->in_rows)
                recomp_runtime_ui_adjust_current(m, input == kMenuInLeft ? -1 : 1, 0, repeat);
            break;
    }
}

// Called afresh for each draw and each hit test, so it must depend only on the menu state and the
// frame size.
void runtime_layout(RuntimeMenuLayout *L, RuntimeMenu *m, int W, int H) {
    // One unit is one pixel per 224 lines of height, and at least 1: 480 lines give 2, 1080 give
    // 4. Width plays no part.
    int s = H < 224 ? 1 : H / 224;
    bool touch = m->cfg.layout_flags & 1;
    L->s = s;
    L->panel_w = std::max(1, std::min(244 * s, W - 12 * s));
    L->panel_x = (W - L->panel_w) / 2;
    L->panel_y = 6 * s;
    L->panel_h = H - 12 * s;
    L->inner_l = L->panel_x + 8 * s;
    L->inner_r = L->panel_x + L->panel_w - 8 * s;
    char header[256];
    header_text(m, header);
    int chars = text_width(game_name(m), 1) / 6 + text_width(header, 1) / 6;
    // If the game name and header do not fit side by side, the header drops to a second line and
    // the rows move down 10 units. At scale 1 with a panel 228 wide there is room for 212, so 34
    // characters (208) fit and 35 (214) do not.
    L->header_extra = (L->panel_w - 16 * s < 6 * s * chars + 4 * s) ? 10 * s : 0;
    L->rows_top = 38 * s + L->header_extra;
    L->footer = H - (touch ? 38 : 34) * s;
    L->row_h = (touch ? 26 : 15) * s;
    // At height 224 without touch, the rows span 38 to 190, which gives 152 / 15 = 10 rows. At
    // least one is kept even in a tiny frame.
    L->visible = std::max(1, (L->footer - L->rows_top) / L->row_h);
    int sel = m->in_rows ? m->row : m->page;
    // Scrolls just far enough to keep the cursor on the last visible line: with 10 visible rows
    // and row 12 selected, the first row shown is 3.
    L->first = sel < L->visible ? 0 : sel - L->visible + 1;
    L->rows = m->in_rows ? row_count(m) : (int)m->pages.size();
}

// Takes 1 for press, -1 for cancel, and other values as release. The size and coordinates must be
// those of the rendered frame, or the targets will not line up.
void recomp_runtime_ui_handle_pointer(RuntimeMenu *m, int w, int h, int x, int y, int down) {
    if (!m) return;
    if (down == -1 || !m->open || w <= 0 || h <= 0) {
        m->press = {};
        return;
    }
    int index = 0;
    if (down == 1) {
        // A second press before the release is ignored, so the first target stays the one that
        // counts.
        if (m->press.pressed) return;
        int type = hit_target(m, w, h, x, y, &index);
        if (type == kTargetRow && m->in_rows && (m->cfg.nav_flags & 1)) {
            const RuntimeMenuItem *it;
            std::string f;
            entry_at(m, index, &it, &f);
            // The press is still recorded, but as hitting nothing, so its release is swallowed.
            if (it && !recomp_runtime_ui_item_enabled(m, it)) type = kTargetNone;
        }
        m->press.pressed = 1;
        m->press.type = type;
        m->press.index = index;
        return;
    }
    if (!m->press.pressed) return;
    int ptype = m->press.type, pindex = m->press.index;
    // Cleared before acting, because the action may change or close the menu.
    m->press = {};
    int type = hit_target(m, w, h, x, y, &index);
    // Acts only if the release lands on the same target as the press; sliding off before letting
    // go cancels the tap.
    if (ptype == kTargetNone || type != ptype || index != pindex) return;
    perform_target(m, type, index);
}

void recomp_runtime_ui_render_argb8888(RuntimeMenu *m, uint32_t *pixels, int width, int height,
                                       int stride) {
    // The stride is in bytes and must cover a full row of 4-byte pixels.
    if (!m || !pixels || width <= 0 || height <= 0 || stride < 4 * width) return;
    Frame f{pixels, width, height, stride};
    RuntimeMenuColors c = colors_of(m);
    // A closed menu leaves the game picture alone except for a toast.
    if (!m->open) {
        if (m->toast_title[0] || m->toast_body[0]) render_toast(m, f, std::max(1, height / 224), c);
        return;
    }
    RuntimeMenuLayout L;
    runtime_layout(&L, m, width, height);
    int s = L.s;
    bool touch = m->cfg.layout_flags & 1;
    rect(f, 0, 0, width, height, 0, std::min(255, (int)(130.0f * m->dim / kDefaultDim)));
    rect(f, L.panel_x, L.panel_y, L.panel_w, L.panel_h, c.panel, (int)(238.0f * m->opacity));
    outline(f, L.panel_x, L.panel_y, L.panel_w, L.panel_h, s, c.accent);
    draw_text(f, L.inner_l, 14 * s, s, c.accent, game_name(m), L.inner_r);
    char header[256];
    header_text(m, header);
    // Right-aligned, but never starting left of the inner edge; an overlong header loses its end
    // instead.
    int hx = std::max(L.inner_l, L.inner_r - text_width(header, s));
    draw_text(f, hx, L.header_extra ? 24 * s : 14 * s, s, c.muted, header, L.inner_r);
    rect(f, L.inner_l, 30 * s + L.header_extra, L.inner_r - L.inner_l, s, c.lines, 255);

    const RuntimeMenuItem *selected_item = nullptr;
    bool selected_folder = false;
    for (int k = 0; k < L.visible && L.first + k < L.rows; k++) {
        int r = L.first + k;
        int ty = L.rows_top + k * L.row_h;
        bool sel = r == (m->in_rows ? m->row : m->page);
        if (sel)
            rect(f, L.panel_x + 4 * s, ty - 3 * s, L.panel_w - 8 * s, L.row_h, c.highlight, 255);
        const RuntimeMenuItem *it = nullptr;
        std::string name;
        if (!m->in_rows) name = m->pages[(size_t)r];
        else entry_at(m, r, &it, &name);
        if (!it) {
            if (sel && m->in_rows) selected_folder = true;
            // The limit keeps 5 units for the arrow and 8 of space free at the right.
            draw_text(f, L.inner_l, ty, s, sel ? c.text : c.muted, name.c_str(),
                      L.inner_r - 5 * s - 8 * s);
            draw_text(f, L.inner_r - 5 * s, ty, s, sel ? c.accent : c.muted, ">", L.inner_r);
            continue;
        }
        if (sel) selected_item = it;
        bool en = recomp_runtime_ui_item_enabled(m, it) != 0;
        uint32_t label_c = en ? c.text : c.muted;
        char value[256] = "";
        if (it->kind <= kMenuChoice) recomp_runtime_ui_item_value(m, it, value);
        else if (it->kind == kMenuAction) std::snprintf(value, sizeof value, ">");
        else if (it->kind == kMenuText &&
                 (!m->cfg.text || !m->cfg.text(m->cfg.user, it, value, sizeof value)))
            value[0] = 0;
        uint32_t value_c = (sel && en) ? c.accent : label_c;
        int right = L.inner_r;
        // Centres the 22-unit box in the row, whose top is 3 units above the text.
        int box_y = ty - 3 * s + (L.row_h - 22 * s) / 2;
        if (touch && it->kind <= kMenuChoice) {
            outline(f, L.inner_r - 22 * s, box_y, 22 * s, 22 * s, s, c.lines);
            draw_text(f, L.inner_r - 14 * s, ty, s, label_c, "+", L.inner_r);
            right = L.inner_r - 22 * s - 8 * s;
        }
        int vx = right - text_width(value, s);
        draw_text(f, vx, ty, s, value_c, value, right);
        // The value is placed first and the label is cut 8 units before it, or before the minus
        // box, so a long label cannot run into the value.
        int label_limit = vx - 8 * s;
        if (touch && it->kind <= kMenuChoice) {
            int mx = vx - 8 * s - 22 * s;
            outline(f, mx, box_y, 22 * s, 22 * s, s, c.lines);
            draw_text(f, mx + 8 * s, ty, s, label_c, "-", vx);
            label_limit = mx - 8 * s;
        }
        draw_text(f, L.inner_l, ty, s, label_c, it->label ? it->label : "", label_limit);
    }
    rect(f, L.inner_l, L.footer - 4 * s, L.inner_r - L.inner_l, s, c.lines, 255);
    if (!touch) {
        const char *help = "UP/DOWN SELECT  LEFT/RIGHT CHANGE  ENTER ACCEPT";
        // The folder hint wins, then the item's own help. In the page list neither is set, so the
        // general key hint remains.
        if (selected_folder) help = "ENTER OPEN  ESC BACK";
        else if (selected_item && selected_item->help && *selected_item->help)
            help = selected_item->help;
        draw_text(f, L.inner_l, L.footer + 3 * s, s, c.muted, help, L.inner_r);
    } else {
        static const char *k_labels[4] = {"Back", "Up", "Down", "Close"};
        int bw = (L.panel_w - 28 * s) / 4, bx = L.panel_x + 8 * s;
        for (int b = 0; b < 4; b++, bx += bw + 4 * s) {
            outline(f, bx, L.footer + s, bw, 22 * s, s, c.lines);
            draw_text(f, bx + (bw - text_width(k_labels[b], s)) / 2, L.footer + s + 8 * s, s,
                      c.text, k_labels[b], bx + bw);
        }
    }
    if (m->status_frames > 0) {
        int sy = touch ? L.footer + 24 * s : L.panel_y + L.panel_h - 12 * s;
        draw_text(f, L.inner_r - text_width(m->status_text, s), sy, s, c.accent, m->status_text,
                  L.inner_r);
        // One render is one tick, so rendering faster shortens messages and the confirmation
        // window alike.
        m->status_frames--;
    }
    // Drawn last so that it lies over the panel.
    if (m->toast_title[0] || m->toast_body[0]) render_toast(m, f, s, c);
}

// The text pointers refer to the menu's own storage: folder may become invalid once the folder
// changes, so copy it if it is to be kept.
void recomp_runtime_ui_view(RuntimeMenu *m, RuntimeMenuView *o) {
    o->open = (int)m->open;
    o->in_rows = m->in_rows;
    o->page = m->page;
    o->row = m->row;
    o->depth = m->depth;
    o->page_count = (int)m->pages.size();
    o->row_count = row_count(m);
    o->status_frames = m->status_frames;
    o->status_text = m->status_text;
    o->folder = m->folder.c_str();
}

// Counts the whole list, including items whose path is unusable and which therefore have no row.
int recomp_runtime_ui_item_count(RuntimeMenu *m) { return (int)m->items.size(); }
const RuntimeMenuItem *recomp_runtime_ui_item(RuntimeMenu *m, int i) {
    return (i >= 0 && (size_t)i < m->items.size()) ? &m->items[(size_t)i] : nullptr;
}
const char *recomp_runtime_ui_page_name(RuntimeMenu *m, int i) {
    return (i >= 0 && (size_t)i < m->pages.size()) ? m->pages[(size_t)i].c_str() : nullptr;
}

}  // extern "C"

// The buffer must hold kHoldBarWidth * kHoldBarHeight pixels without padding. The filled length is
// in pixels of a 216-wide track: 108 fills half, and larger values are capped.
void recomp_runtime_ui_compose_hold_bar(int filled, uint32_t *pixels) {
    constexpr int kW = kHoldBarWidth, kH = kHoldBarHeight;
    // This background keeps its own alpha and stays slightly see-through, whereas rect and outline
    // write opaque pixels.
    std::fill(pixels, pixels + kW * kH, 0xEC101A31u);
    // Frame takes its stride in bytes, hence kW * 4, while the text canvas below is given kW.
    Frame b{pixels, kW, kH, kW * 4};
    outline(b, 0, 0, kW, kH, 1, 0xF6C66B);
    states_text(StatesCanvas{pixels, kW, kH, kW}, 12, 8, 1, 0xFFF2F1EAu, "Loading State...");
    rect(b, 12, 24, 216, 6, 0x23324C, 255);
    if (filled > 0) rect(b, 12, 24, std::min(filled, 216), 6, 0xF6C66B, 255);
}

// Centres the bar 8 pixels above the bottom edge, shrinking it to leave 8 at either side. A frame
// 100 by 200 gives w 84, h 14, x 8 and y 178. Returns 0 when the frame is too small.
int recomp_runtime_ui_hold_bar_rect(int width, int height, HoldBarRect *out) {
    const int w = std::min(kHoldBarWidth, width - 16), h = w / 6;
    if (w < 1 || height <= 16) return 0;
    *out = {(width - w) / 2, height - 8 - h, w, h};
    return 1;
}

namespace {
SDL_Texture *s_load_hold_texture = nullptr;
}

void draw_load_hold(SDL_Renderer *renderer) {
    const LoadHold &hold = local_states_load_hold();
    // Nothing is drawn when no hold is in progress or once it has fired.
    if (!renderer || hold.state == 0 || hold.fired) return;
    // Created on first use and kept. It belongs to this renderer, so it must be destroyed before
    // another renderer is passed in. A failed creation is tried again on the next call.
    if (!s_load_hold_texture) {
        s_load_hold_texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kHoldBarWidth, kHoldBarHeight);
        if (!s_load_hold_texture) return;
        // Without blending, the picture's translucent background would be drawn solid.
        SDL_SetTextureBlendMode(s_load_hold_texture, SDL_BLENDMODE_BLEND);
    }
    // Static to keep the picture off the stack; it is shared by calls, so drawing must stay on one
    // thread.
    static uint32_t picture[kHoldBarWidth * kHoldBarHeight];
    recomp_runtime_ui_compose_hold_bar(load_hold_fill(SDL_GetTicks64()), picture);
    SDL_UpdateTexture(s_load_hold_texture, nullptr, picture, kHoldBarWidth * 4);
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer, &w, &h);
    // SDL reports a logical size of 0 by 0 when none is set, and the real output size is used
    // instead. With one set, SDL_RenderCopy scales from logical coordinates, so the bar is placed
    // in those.
    if (w <= 0 || h <= 0) SDL_GetRendererOutputSize(renderer, &w, &h);
    HoldBarRect r;
    if (!recomp_runtime_ui_hold_bar_rect(w, h, &r)) return;
    const SDL_Rect dst = {r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer, s_load_hold_texture, nullptr, &dst);
}

// Call before the renderer is destroyed, since SDL frees a renderer's textures with it and the
// pointer would go stale. Resetting to null makes repeated calls harmless and lets the next draw
// create a new texture.
void load_hold_texture_destroy(void) {
    if (s_load_hold_texture) SDL_DestroyTexture(s_load_hold_texture);
    s_load_hold_texture = nullptr;
}
