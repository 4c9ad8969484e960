// The states window's behaviour and the hold-to-load gesture, without the
// window system: the window's own event loop (app/app_states) turns its key
// and pad events into these calls and draws from the model (local_states.h)
// and the geometry below; the shell's frame loop drives the gesture.
//
// Window: mode 1 is the rewind strip (selection = steps back from the
// newest), mode 2 the slot grid (selection = slot index 0-8, three per row).
// Gesture: a quick slot loads once its key or the pad's load button has
// been held for more than 1,499 ms; it fires once per hold.
#pragma once

#include <cstdint>

enum StatesKey : int {
    kStatesKeyEscape,
    kStatesKeyF7,
    kStatesKeyF8,
    kStatesKeyLeft,
    kStatesKeyRight,
    kStatesKeyUp,
    kStatesKeyDown,
    kStatesKeyEnter,
    kStatesKeySpace,
    kStatesKeyS,
    kStatesKeyOther,
};

// Pad mask bits of player 1's buttons.
enum : uint32_t {
    kStatesPadBack = 0x001,
    kStatesPadRightStick = 0x002,
    kStatesPadRightShoulder = 0x004,
    kStatesPadUp = 0x008,
    kStatesPadDown = 0x010,
    kStatesPadLeft = 0x020,
    kStatesPadRight = 0x040,
    kStatesPadA = 0x080,
    kStatesPadB = 0x100,
    kStatesPadX = 0x200,
};

enum StatesAction : int {
    kStatesNone,
    kStatesClosed,
    kStatesMoved,
    kStatesAccepted,
    kStatesAcceptFailed,
    kStatesSaved,
};

// One key-down event (repeat: the system's key repeat).
StatesAction states_window_key(StatesKey key, bool repeat);
// The buttons newly pressed in mask since prev; first match of the table.
StatesAction states_window_pad(uint32_t mask, uint32_t prev);

// Auto-repeat of held d-pad directions: first step after 350 ms, then
// every 90 ms.
struct StatesRepeat {
    uint32_t held;
    uint32_t next_ms;
};
StatesAction states_window_repeat(StatesRepeat *r, uint32_t mask, uint32_t now_ms);

// The strip's cards: up to four entries, oldest on the left, the selected
// entry rightmost. Returns n; steps_back[k] is card k's entry.
int states_window_cards(int steps_back[4]);

// ---- hold-to-load ----

// Starts a hold (state 1 pad, 2 keyboard) when none runs.
void load_hold_begin(int state, int slot, uint64_t now_ms, int key);
// One pass: may_continue is false when focus, the menu or the key/button
// says so. Returns the slot whose load was just fired (loaded through
// runner_load_state_file on "native_save_<n>.bin"), else 0.
int load_hold_advance(uint64_t now_ms, bool may_continue, bool load_slot);
// A key released: ends a keyboard hold started by that key.
void load_hold_key_up(int key);
// Filled width of the 216-pixel bar (0 when none, 216 once full).
int load_hold_fill(uint64_t now_ms);

// The pad's state shortcuts. Choices: -2 "original", -1 "none", 0-20 a
// button (the SDL game-controller numbering).
struct PadStatesSettings {
    int enabled;
    int save, load, rewind;
    int selector;  // activation "selector"
};
enum PadRequest : int { kPadRequestNone, kPadRequestSave, kPadRequestLoad, kPadRequestRewind };
constexpr int kPadButtonBack = 4;
constexpr int kPadButtonLeftShoulder = 9;
constexpr int kPadButtonRightShoulder = 10;
// The request a button-down on player 1's pad makes.
PadRequest pad_request_for_button(const PadStatesSettings &s, bool six_button, int button,
                                  bool back_held);
// The button a pad hold waits on, or -1 when a pad hold cannot continue.
int pad_load_button(const PadStatesSettings &s, bool six_button);
