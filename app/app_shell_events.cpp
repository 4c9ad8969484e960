// The game window's events: the menu's pointer and keys, the hotkeys, and
// the pad's state shortcuts and hold-to-load.

#include "app/app_shell_run.h"

#include <csignal>

#include "app/app_present.h"
#include "app/app_services.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "state/local_states.h"
#include "state/states_window.h"

namespace {

// Every signal that would end the process and can be caught (SIGHUP when the
// terminal closes, SIGQUIT, the user and timer signals, a CPU time limit)
// ends the run as a closed window does: the handler only notes the signal,
// and the frame loop ends the run, so the shutdown stores the battery RAM and
// closes the replay log as it does after SIGTERM and SIGINT (which SDL turns
// into a quit event). (SIGPIPE is ignored from the first start-up step on.)
volatile std::sig_atomic_t s_hangup = 0;

extern "C" void note_hangup(int) { s_hangup = 1; }

}  // namespace

namespace app_shell {

void catch_hangups() {
    struct sigaction sa = {};
    sa.sa_handler = note_hangup;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF})
        sigaction(sig, &sa, nullptr);
}

// The window goes away and the sound stops at once; the rest of the shutdown
// follows the loop.
void end_run_as_quit(Run &r) {
    r.running = false;
    r.quit = true;
    if (r.window) SDL_HideWindow(r.window);
    audio_close();
}

// --- events and hotkeys ---------------------------------------------------------

// A pointer event while the menu is open; false when it is not one.
bool menu_pointer_event(Run &r, const SDL_Event &e) {
    int w, h;
    picture_size(&w, &h);
    if (w == 256) w = 320;
    if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP) {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        bool down = e.type == SDL_FINGERDOWN;
        if (down && r.pointer_owner) return true;
        if (!down && !(r.pointer_owner == 1 && r.touch_id == e.tfinger.touchId &&
                       r.finger_id == e.tfinger.fingerId))
            return true;
        r.pointer_owner = down ? 1 : 0;
        r.touch_id = e.tfinger.touchId;
        r.finger_id = e.tfinger.fingerId;
        recomp_runtime_ui_handle_pointer(r.menu, w, h, int(e.tfinger.x * w), int(e.tfinger.y * h),
                                         down);
        return true;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return true;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down && r.pointer_owner) return true;
        if (!down && r.pointer_owner != 2) return true;
        r.pointer_owner = down ? 2 : 0;
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(r.renderer, &lw, &lh);
        if (lw <= 0 || lh <= 0) {
            lw = w;
            lh = h;
        }
        recomp_runtime_ui_handle_pointer(r.menu, w, h, e.button.x * w / lw, e.button.y * h / lh,
                                         down);
        return true;
    }
    return false;
}

void menu_event(Run &r, const SDL_Event &e) {
    // A pad quick load that was pending when the menu took over is dropped,
    // not carried out after the menu closes.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_WINDOWEVENT)
        gamepad_consume_quickload();
    if ((e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                       e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) ||
        e.type == SDL_APP_WILLENTERBACKGROUND) {
        r.pointer_owner = 0;
        recomp_runtime_ui_handle_pointer(r.menu, 0, 0, 0, 0, -1);
        return;
    }
    if (menu_pointer_event(r, e)) return;
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    int action = -1;
    switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_SPACE: action = kMenuInConfirm; break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: action = kMenuInBack; break;
        case SDL_SCANCODE_RIGHT: action = kMenuInRight; break;
        case SDL_SCANCODE_LEFT: action = kMenuInLeft; break;
        case SDL_SCANCODE_DOWN: action = kMenuInDown; break;
        case SDL_SCANCODE_UP: action = kMenuInUp; break;
        default: break;
    }
    if (action >= 0)
        recomp_runtime_ui_handle_input(r.menu, action, e.type == SDL_KEYDOWN, e.key.repeat);
}

void hotkey(Run &r, const SDL_KeyboardEvent &k) {
    SDL_Scancode sc = k.keysym.scancode;
    Uint16 mod = k.keysym.mod;
    bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT,
         gui = mod & KMOD_GUI;
    if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
        cancel_hold(r);
        recomp_runtime_ui_handle_input(r.menu, kMenuInToggle, 1, 0);
    } else if ((sc == SDL_SCANCODE_F7 || sc == SDL_SCANCODE_F8) && !shift && !ctrl && !k.repeat) {
        r.window_request = sc == SDL_SCANCODE_F7 ? 2 : 1;
    } else if ((alt && sc == SDL_SCANCODE_RETURN) || ((ctrl || gui) && sc == SDL_SCANCODE_F) ||
               sc == SDL_SCANCODE_F11) {
        toggle_fullscreen(r);
        int w, h;
        picture_size(&w, &h);
        update_logical(r);
    } else if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F9) {
        int slot = sc - SDL_SCANCODE_F1 + 1;
        if (shift) {
            cancel_hold(r);
            save_slot(slot);
        } else if (!k.repeat && hold_state() == 0 && g_app_services.states.available &&
                   (SDL_GetWindowFlags(r.window) & SDL_WINDOW_INPUT_FOCUS)) {
            load_hold_begin(2, slot, SDL_GetTicks64(), sc);
        }
    } else if (sc == SDL_SCANCODE_F12) {
        chip_trace_dump();
        snd_trace_dump();
    }
}

bool window_focused(Run &r) {
    return r.window && (SDL_GetWindowFlags(r.window) & SDL_WINDOW_INPUT_FOCUS);
}

void handle_events(Run &r) {
    if (s_hangup) {
        end_run_as_quit(r);
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            app_hd_destroy();
            load_hold_texture_destroy();
        }
        if (e.type == SDL_QUIT) {
            end_run_as_quit(r);
            continue;
        }
        app_load_hold_event(&e, r.window);
        if (recomp_runtime_ui_is_open(r.menu)) {
            menu_event(r, e);
            continue;
        }
        if (e.type == SDL_KEYDOWN) hotkey(r, e.key);
    }
}

// A pad hold continues while player 1's load button is held: the chosen
// button, or under "original" the right shoulder of a 3-button pad with
// Back up.
bool pad_hold_button_held() {
    const StateShortcutConfig &s = g_input_map.shortcuts;
    SDL_GameController *pad = pad_input_controller(0);
    if (s.enabled != 1 || !(g_input_map.player[0].device & 2)) return false;
    if (!pad || !SDL_GameControllerGetAttached(pad)) return false;
    if (s.load >= 0 && s.load <= 20)
        return SDL_GameControllerGetButton(pad, SDL_GameControllerButton(s.load)) != 0;
    if (s.load != kShortcutOriginal || g_input_map.player[0].pad_type == 1) return false;
    return SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) &&
           !SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_BACK);
}

void run_hold(Run &r) {
    const int state = hold_state();
    if (!state) return;
    const Uint8 *keys = SDL_GetKeyboardState(nullptr);
    bool allowed = window_focused(r) && !recomp_runtime_ui_is_open(r.menu);
    if (state == 1 && !pad_hold_button_held()) allowed = false;
    bool shift = keys && (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT]);
    int slot = app_load_hold_step(SDL_GetTicks64(), allowed, shift);
    if (slot && g_app_services.states.available) g_app_services.states.load_slot(slot);
}

}  // namespace app_shell

using namespace app_shell;

extern "C" {

// Controllers come and go during a run: a removed one is closed for the
// player that had it (player 1's takes its pending shortcut requests with
// it), an added one goes to the first player using a gamepad who has none.
// The connected-players mask of the next frame's input, which the feedback
// replay records, follows. Buttons on player 1's controller raise the state
// shortcuts; a quick load only stands while the window has focus.
int app_pad_event(const SDL_Event *e, int focused) {
    int ends_hold = 0;
    if (pad_input_controller(0) && gamepad_cancels_quickload(e)) {
        ends_hold = hold_state() == 1;
        gamepad_consume_quickload();
    }
    switch (e->type) {
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_input_device_removed(e->cdevice.which) == 0) {
                gamepad_consume_quicksave();
                gamepad_consume_quickload();
                gamepad_rewind_requested();
            }
            break;
        case SDL_CONTROLLERDEVICEADDED: pad_input_offer_device(e->cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
            gamepad_shortcut_button_down(e->cbutton.which, e->cbutton.button, focused);
            break;
        default: break;
    }
    if (!focused) gamepad_consume_quickload();
    return ends_hold;
}

void app_load_hold_event(const SDL_Event *e, SDL_Window *window) {
    if (e->type == SDL_KEYUP) load_hold_key_up(e->key.keysym.scancode);
    const bool focused = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
    if (app_pad_event(e, focused ? 1 : 0)) local_states_cancel_hold();
    if (e->type == SDL_WINDOWEVENT && (!window || e->window.windowID == SDL_GetWindowID(window)) &&
        (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
         e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_MINIMIZED))
        local_states_cancel_hold();
}

int app_states_keys_held(const uint8_t *keys, uint32_t pad_mask) {
    static const SDL_Scancode k_keys[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE, SDL_SCANCODE_S,
                                          SDL_SCANCODE_F7, SDL_SCANCODE_F8};
    if (keys)
        for (SDL_Scancode k : k_keys)
            if (keys[k]) return 1;
    // Back, right stick, right shoulder, A and B.
    return (pad_mask & (0x001u | 0x002u | 0x004u | 0x080u | 0x100u)) != 0 ? 1 : 0;
}

int app_load_hold_step(uint64_t now_ms, int allowed, int shift_held) {
    // Shift ends a keyboard hold (Shift+F<n> saves); a pad hold ignores it.
    const bool shifted = shift_held && local_states_load_hold().state == 2;
    // The load itself goes through the save-state service, which owns the
    // slot files, so the record only reports the slot.
    return load_hold_advance(now_ms, allowed && !shifted, false);
}

int app_pad_states_combo(const AppPadStates *s, int pad_in_device, uint32_t mask, uint32_t prev) {
    if (!s || s->enabled != 1 || !pad_in_device) return 0;
    auto newly = [&](uint32_t bits) { return (mask & bits) == bits && (prev & bits) != bits; };
    constexpr uint32_t kBack = 1u, kRightStick = 2u, kRightShoulder = 4u;
    if (s->rewind == kShortcutOriginal && newly(kBack | kRightStick)) return 1;
    if (s->load == kShortcutOriginal && newly(kBack | kRightShoulder)) return 2;
    return 0;
}

int app_pad_states_frame(const AppPadStates *s, const AppPadFrame *f) {
    AppStateService &st = g_app_services.states;
    int want = app_pad_states_combo(s, f->pad_in_device, f->mask, f->prev);
    const bool selector = s->activation == 1;
    bool rewind = f->pending_rewind != 0, shortcut_pressed = false;
    int save = f->pending_save, load = f->pending_load;
    if (want) {
        rewind = false;
        if (selector) save = load = 0;
    } else if (selector && (save || load)) {
        // With the selector, a save or load button opens the slot grid.
        shortcut_pressed = true;
        save = load = 0;
    }
    if (!f->input_allowed) return 0;
    if (!want && f->focused) want = rewind ? 1 : shortcut_pressed ? 2 : 0;
    if (want && st.window_mode() == 0 && st.open_window(want)) return want;
    if (save >= 1 && save <= 9) st.save_slot(save);
    if (load >= 1 && load <= 9 && f->focused) load_hold_begin(1, load, f->now_ms, 0);
    return 0;
}

}  // extern "C"
