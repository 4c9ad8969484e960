/*
 * Turns key events, pad masks and clock readings into calls on the local-states model, which holds
 * the mode, the selection and the running load hold. Keys and pad presses end in the same small
 * helpers, so both inputs report the same actions. The load hold runs on its own path:
 * load_hold_begin starts it, load_hold_advance cancels or fires it on later passes, and
 * load_hold_fill just reads it. The pad settings functions at the end do not touch the model.
 */
#include "state/states_window.h"

#include <cstdio>
#include <initializer_list>

#include "state/local_states.h"

namespace {

constexpr uint32_t kDirections = kStatesPadUp | kStatesPadDown | kStatesPadLeft | kStatesPadRight;
constexpr uint32_t kFirstRepeatMs = 350;
constexpr uint32_t kRepeatMs = 90;
constexpr uint64_t kHoldMs = 1499;
constexpr int kBarWidth = 216;

// The sum is passed on without a range check: move(-3) from selection 1 asks for -2.
StatesAction move(int delta) {
    local_states_select(local_states_selected() + delta);
    return kStatesMoved;
}

StatesAction close_window() {
    genesis_local_states_close();
    return kStatesClosed;
}

StatesAction accept() {
    return genesis_local_states_accept() ? kStatesAccepted : kStatesAcceptFailed;
}

// Left and right are older and newer in the strip, previous and next in
// the grid; up and down move by rows in the grid only.
StatesAction direction(uint32_t bit) {
    const bool grid = local_states_mode() == 2;
    switch (bit) {
        // The strip's selection counts steps back, so going left to an older entry adds one.
        case kStatesPadLeft: return move(grid ? -1 : 1);
        case kStatesPadRight: return move(grid ? 1 : -1);
        case kStatesPadUp: return grid ? move(-3) : kStatesNone;
        case kStatesPadDown: return grid ? move(3) : kStatesNone;
        default: return kStatesNone;
    }
}

StatesAction save() {
    if (local_states_mode() != 2) return kStatesNone;
    genesis_local_states_save();
    return kStatesSaved;
}

}  // namespace

StatesAction states_window_key(StatesKey key, bool repeat) {
    if (local_states_mode() == 0) return kStatesNone;
    switch (key) {
        case kStatesKeyEscape:
        case kStatesKeyF7:
        // System repeats are dropped for closing, accepting and saving, so one long press acts
        // once; arrows let them through.
        case kStatesKeyF8: return repeat ? kStatesNone : close_window();
        case kStatesKeyLeft: return direction(kStatesPadLeft);
        case kStatesKeyRight: return direction(kStatesPadRight);
        case kStatesKeyUp: return direction(kStatesPadUp);
        case kStatesKeyDown: return direction(kStatesPadDown);
        case kStatesKeyEnter:
        case kStatesKeySpace: return repeat ? kStatesNone : accept();
        case kStatesKeyS: return repeat ? kStatesNone : save();
        default: return kStatesNone;
    }
}

StatesAction states_window_pad(uint32_t mask, uint32_t prev) {
    if (local_states_mode() == 0) return kStatesNone;
    // With mask 0x0A0 and prev 0x020 this leaves 0x080: A is new, the held left is not.
    const uint32_t pressed = mask & ~prev;
    if (pressed & kStatesPadB) return close_window();
    if (pressed & kStatesPadA) return accept();
    if (pressed & kStatesPadX) {
        if (local_states_mode() == 2) return save();
        return kStatesNone;
    }
    for (uint32_t bit : {kStatesPadLeft, kStatesPadRight, kStatesPadUp, kStatesPadDown})
        if (pressed & bit) return direction(bit);
    return kStatesNone;
}

StatesAction states_window_repeat(StatesRepeat *r, uint32_t mask, uint32_t now_ms) {
    const uint32_t held = mask & kDirections;
    if (held != r->held) {
        r->held = held;
        r->next_ms = now_ms + kFirstRepeatMs;
        return kStatesNone;
    }
    // The signed difference survives the wrap of the 32-bit clock: now 0xFFFFFFF0 against next
    // 0x10 gives -32, not yet due.
    if (!held || static_cast<int32_t>(now_ms - r->next_ms) < 0) return kStatesNone;
    r->next_ms = now_ms + kRepeatMs;
    const bool grid = local_states_mode() == 2;
    for (uint32_t bit : {kStatesPadLeft, kStatesPadRight, kStatesPadUp, kStatesPadDown}) {
        if (!(held & bit)) continue;
        // Skipping instead of returning lets a left or right held together with up or down still
        // repeat in the strip.
        if (!grid && (bit == kStatesPadUp || bit == kStatesPadDown)) continue;
        return direction(bit);
    }
    return kStatesNone;
}

int states_window_cards(int steps_back[4]) {
    const int count = local_states_history_count();
    const int n = count < 4 ? count : 4;
    const int sel = local_states_selected();
    for (int k = 0; k < n; ++k) {
        // With 10 entries and selection 2 the cards are 5, 4, 3, 2; with selection 8 they are 9,
        // 9, 9, 8, cut off at the oldest.
        const int want = sel + n - 1 - k;
        steps_back[k] = want < count - 1 ? want : count - 1;
    }
    return n;
}

void load_hold_begin(int state, int slot, uint64_t now_ms, int key) {
    LoadHold &h = local_states_load_hold();
    if (h.state != 0 || slot < 1 || slot > kQuickSlots) return;
    h = {now_ms, state, slot, 0};
    local_states_load_key() = state == 2 ? key : 0;
}

int load_hold_advance(uint64_t now_ms, bool may_continue, bool load_slot) {
    LoadHold &h = local_states_load_hold();
    if (h.state == 0) return 0;
    // A clock behind the start must cancel here, or the unsigned subtraction below would wrap to a
    // huge elapsed time and fire.
    if (!may_continue || now_ms < h.start) {
        local_states_cancel_hold();
        return 0;
    }
    if (h.fired || now_ms - h.start <= kHoldMs) return 0;
    // The hold stays in place after firing, so further passes return 0 until it is cancelled.
    h.fired = 1;
    if (load_slot) {
        char name[48];
        std::snprintf(name, sizeof name, "native_save_%d.bin", h.slot);
        runner_load_state_file(name);
    }
    return h.slot;
}

void load_hold_key_up(int key) {
    if (local_states_load_hold().state == 2 && key == local_states_load_key())
        local_states_cancel_hold();
}

int load_hold_fill(uint64_t now_ms) {
    const LoadHold &h = local_states_load_hold();
    if (h.state == 0 || h.fired || now_ms < h.start) return 0;
    const uint64_t elapsed = now_ms - h.start;
    // 750 ms gives 108 pixels and 1,499 ms gives 215; from 1,500 ms the bar is full.
    return elapsed > kHoldMs ? kBarWidth : static_cast<int>(elapsed * kBarWidth / 1500);
}

PadRequest pad_request_for_button(const PadStatesSettings &s, bool six_button, int button,
                                  bool back_held) {
    if (s.enabled != 1) return kPadRequestNone;
    auto is_button = [](int choice) { return choice >= 0 && choice <= 20; };
    if ((is_button(s.save) && button == s.save) ||
        (s.save == -2 && !six_button && button == kPadButtonLeftShoulder))
        return kPadRequestSave;
    // Back suppresses just the default shoulder button; a button chosen in the settings loads
    // regardless.
    if ((is_button(s.load) && button == s.load) ||
        (s.load == -2 && !six_button && button == kPadButtonRightShoulder && !back_held))
        return kPadRequestLoad;
    if (is_button(s.rewind) && button == s.rewind) return kPadRequestRewind;
    return kPadRequestNone;
}

int pad_load_button(const PadStatesSettings &s, bool six_button) {
    if (s.enabled != 1) return -1;
    if (s.load >= 0 && s.load <= 20) return s.load;
    if (s.load == -2 && !six_button) return kPadButtonRightShoulder;
    return -1;
}
