// The runtime menu: a small settings overlay over the running game. The shell
// describes the settings through a creation record with host callbacks; the
// module keeps the navigation state and draws itself into the ARGB frame.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum RuntimeMenuKind : uint32_t {
    kMenuToggle = 0,
    kMenuRange = 1,
    kMenuChoice = 2,
    kMenuAction = 3,
    kMenuText = 4
};

enum RuntimeMenuInput : int {
    kMenuInToggle = 0,
    kMenuInBack = 1,
    kMenuInUp = 2,
    kMenuInDown = 3,
    kMenuInLeft = 4,
    kMenuInRight = 5,
    kMenuInConfirm = 6
};

struct RuntimeMenuItem {
    const char *key;
    const char *page;
    const char *label;
    const char *help;
    uint32_t kind;
    int32_t min, max, step;
    const char *const *choices;
    uint64_t choice_count;
    const int32_t *choice_values;
};

struct RuntimeMenuConfig {
    const char *game_name;
    const char *title;
    void *user;
    int (*get)(void *user, const RuntimeMenuItem *item, int *value);
    int (*set)(void *user, const RuntimeMenuItem *item, int value);
    int (*action)(void *user, const RuntimeMenuItem *item);
    int (*enabled)(void *user, const RuntimeMenuItem *item);
    int (*save)(void *user);
    void (*capture_changed)(void *user, int open);
    int (*text)(void *user, const RuntimeMenuItem *item, char *buf, size_t size);
    const char *theme;
    uint32_t layout_flags;  // bit 0 touch layout
    uint32_t nav_flags;     // bit 0 skip disabled rows
    uint64_t item_mask;
    uint32_t view_mode_mask;
    const char *view_mode_labels[3];
    int32_t max_window_scale;
    int32_t max_resolution_scale;
    const RuntimeMenuItem *extras;
    uint64_t extra_count;
    int32_t state_slot_count;
};

struct RuntimeMenu;

// Colours of the overlay (0xRRGGBB), from the launcher theme of the menu's
// theme name. The hook may be set by the launcher layer; without it a fixed
// Genesis palette is used.
struct RuntimeMenuColors {
    uint32_t panel, highlight, lines, accent, text, muted;
};
extern void (*recomp_runtime_ui_theme_hook)(const char *theme, RuntimeMenuColors *out);

RuntimeMenu *recomp_runtime_ui_create_standard(const RuntimeMenuConfig *config);
void recomp_runtime_ui_destroy(RuntimeMenu *menu);
int recomp_runtime_ui_is_open(const RuntimeMenu *menu);
void recomp_runtime_ui_handle_input(RuntimeMenu *menu, int input, int pressed, int repeat);
void recomp_runtime_ui_handle_pointer(RuntimeMenu *menu, int frame_width, int frame_height, int x,
                                      int y, int down);
void recomp_runtime_ui_render_argb8888(RuntimeMenu *menu, uint32_t *pixels, int width, int height,
                                       int stride);

const RuntimeMenuItem *recomp_runtime_ui_page_entry(RuntimeMenu *menu, int row, char *name,
                                                    size_t size);
int recomp_runtime_ui_item_enabled(RuntimeMenu *menu, const RuntimeMenuItem *item);
void recomp_runtime_ui_adjust_current(RuntimeMenu *menu, int direction, int activate, int repeat);
int recomp_runtime_ui_enter_folder(RuntimeMenu *menu, int row);
void recomp_runtime_ui_page_title(RuntimeMenu *menu, char *out);  // out of at least 256 bytes
// Closes the menu as Back on the page list does (also drops a pending confirmation).
void recomp_runtime_ui_close(RuntimeMenu *menu);

// Inspection (tests, the shell).
struct RuntimeMenuView {
    int open, in_rows, page, row, depth, page_count, row_count, status_frames;
    const char *status_text;
    const char *folder;
};
void recomp_runtime_ui_view(RuntimeMenu *menu, RuntimeMenuView *out);
int recomp_runtime_ui_item_count(RuntimeMenu *menu);
const RuntimeMenuItem *recomp_runtime_ui_item(RuntimeMenu *menu, int index);
const char *recomp_runtime_ui_page_name(RuntimeMenu *menu, int index);
void recomp_runtime_ui_item_value(RuntimeMenu *menu, const RuntimeMenuItem *item,
                                  char *out);  // 96 bytes

// The hold-to-load notice, drawn by the shell over each presented frame
// (and its menus) while a hold runs and has not fired: a 240 by 40 picture
// ("Loading State..." and a 216-pixel bar with filled pixels lit) in a
// texture of its own, placed in the renderer's space.
constexpr int kHoldBarWidth = 240;
constexpr int kHoldBarHeight = 40;
void recomp_runtime_ui_compose_hold_bar(int filled, uint32_t *pixels);  // 240 x 40
// Where the notice goes for a renderer space of width by height: at most 16
// narrower than it and 240 wide, a sixth as high as wide, centred, its
// bottom edge 8 above the bottom. 0 when it is not drawn.
struct HoldBarRect {
    int x, y, w, h;
};
int recomp_runtime_ui_hold_bar_rect(int width, int height, HoldBarRect *out);
// Draws the notice with renderer (its logical size, else its output size).
// The texture is made on first use; when it cannot be, the hold goes on
// without the notice.
void draw_load_hold(struct SDL_Renderer *renderer);
// Destroys the notice's texture: when the renderer resets its targets or
// its device, and before the renderer goes at exit.
void load_hold_texture_destroy(void);

struct RuntimeMenuLayout {
    int s, panel_w, panel_x, panel_y, panel_h, inner_l, inner_r, header_extra, rows_top, footer,
        row_h, visible, first, rows;
};
void runtime_layout(RuntimeMenuLayout *out, RuntimeMenu *menu, int width, int height);
}
