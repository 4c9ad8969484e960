// Pad words of the six players from keyboard, game controllers, the input
// script and the command line's automatic presses; the per-player input
// configuration; player 1's controller state shortcuts.
#pragma once

#include <cstdint>

#include "runtime/schedule/sim_input.h"

union SDL_Event;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

enum { kPadButtonCount = 12, kInputPlayers = 6 };

// One controller binding: kind 0 none, 1 button, 2 axis; sign +1/-1 for axes.
struct PadBinding {
    int32_t kind;
    int32_t index;
    int32_t sign;
};

struct PlayerInputConfig {
    int32_t device;    // bit 1 keyboard, bit 2 gamepad
    int32_t pad_type;  // 0 three-button, 1 six-button
    int32_t deadzone;  // percent, clamped to 0..100 where used
    int32_t keys[kPadButtonCount];
    PadBinding pads[kPadButtonCount];
    char gamepad_guid[33];
    int32_t gamepad_order;
    int32_t gamepad_instance;
};

// Shortcut button values.
enum { kShortcutOriginal = -2, kShortcutNone = -1 };

struct StateShortcutConfig {
    int32_t enabled;
    int32_t save;
    int32_t load;
    int32_t rewind;
    int32_t activation;  // 0 direct, 1 selector
};

struct InputMap {
    PlayerInputConfig player[kInputPlayers];
    StateShortcutConfig shortcuts;
};

extern "C" {
extern InputMap g_input_map;
}

// Button id order Up, Down, Left, Right, A, B, C, Start, X, Y, Z, Mode.
extern const uint16_t k_btn_bit[kPadButtonCount];

// Where the live state of keyboard and controllers comes from. The defaults
// call SDL; tests install their own.
struct PadInputHost {
    const uint8_t *(*keyboard_state)(int *numkeys);
    int (*button)(SDL_GameController *pad, int button);
    int (*axis)(SDL_GameController *pad, int axis);
    int (*attached)(SDL_GameController *pad);
};
void pad_input_set_host(const PadInputHost *host);  // null restores SDL

// Writes the built-in defaults into g_input_map (done by main before
// settings.ini is read).
void input_map_set_defaults(InputMap *map);

// The number of the frame being built, counted from 0 (the frame loop
// publishes it before collect_sim_input), and the command line's automatic
// presses (--script-start N, --script-right R; 0 = off).
void pad_input_set_frame(uint64_t frame);
void pad_input_set_auto_presses(uint32_t script_start, uint32_t script_right);

void collect_sim_input(SimInput *out);
uint16_t input_current_mask(int player);
int bind_held(SDL_GameController *controller, const PadBinding *binding, int threshold);
void gen_parse_pad(const char *text, PadBinding *out);

int open_pad_at(int device_index, int player);
void close_pad(int player);  // closes and forgets a player's controller
// The end of a run: every player's controller closed and forgotten, and the
// pending quick-save, quick-load and rewind requests dropped.
void pad_input_shutdown(void);
// Start-up and hot-plug placement: offers a joystick index to the first of
// players 1 and 2 that has the gamepad bit and no controller; 1 when placed.
int pad_input_offer_device(int device_index);
// A removed controller: closes it for the player that had it, with
// "[gamepad] P%d removed: %s". Returns the player (0-based) or -1.
int pad_input_device_removed(int instance_id);
SDL_GameController *pad_input_controller(int player);
int pad_input_instance(int player);
// Test hook: installs a controller handle for a player without opening it.
void pad_input_attach(int player, SDL_GameController *pad, int instance_id);

uint32_t gamepad_overlay_mask(void);
// Raises the quick-save / quick-load / rewind requests for a button pressed on
// a controller (called by the controller-event handling).
void gamepad_shortcut_button_down(int instance_id, int button, int window_has_focus);
int gamepad_rewind_requested(void);  // takes a pending rewind request
int gamepad_consume_quicksave(void);
int gamepad_consume_quickload(void);
int gamepad_cancels_quickload(const SDL_Event *event);
void input_gameplay_capture_changed(void *user, int blocked);
