/*
 * Turns keyboard, controller, script and command-line presses into one button word per player.
 * Controllers sit in per-player slots; the frame number is published first, then collect_sim_input
 * ORs the live state from input_current_mask with the script's held buttons and, for player 1, the
 * automatic presses. Live device reads go through s_host, so the same logic runs on SDL or on an
 * installed replacement. Apart from that, button events on player 1's controller set save, load
 * and rewind requests, which stay pending until taken or until shutdown.
 */
#include "input/pad_input.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/input_script.h"
#include "input/recomp_input.h"

InputMap g_input_map;

// Indexed by button id, but the bits don't follow the id order: A (id 4) is 64, B (id 5) is 16 and
// C (id 6) is 32. Look a button's bit up here rather than shifting by its id.
const uint16_t k_btn_bit[kPadButtonCount] = {1, 2, 4, 8, 64, 16, 32, 128, 256, 512, 1024, 2048};

// A slot is taken while its pointer is non-null; s_pad_jid then holds the matching instance id and
// returns to -1 when the slot is emptied, so both change together.
static SDL_GameController *s_pad[kInputPlayers];
static int s_pad_jid[kInputPlayers] = {-1, -1, -1, -1, -1, -1};
static int s_gameplay_blocked;
static uint64_t s_current_frame_for_input;
static uint32_t s_script_start;
static uint32_t s_script_right;
static int s_req_quicksave;
static int s_req_quickload;
static int s_req_rewind;

static const uint8_t *sdl_keyboard(int *n) { return SDL_GetKeyboardState(n); }
static int sdl_button(SDL_GameController *p, int b) {
    return SDL_GameControllerGetButton(p, (SDL_GameControllerButton)b);
}
static int sdl_axis(SDL_GameController *p, int a) {
    return SDL_GameControllerGetAxis(p, (SDL_GameControllerAxis)a);
}
static int sdl_attached(SDL_GameController *p) {
    return SDL_GameControllerGetAttached(p) == SDL_TRUE;
}
static const PadInputHost k_sdl_host = {sdl_keyboard, sdl_button, sdl_axis, sdl_attached};
static PadInputHost s_host = k_sdl_host;

void pad_input_set_host(const PadInputHost *host) { s_host = host ? *host : k_sdl_host; }

void input_map_set_defaults(InputMap *map) {
    // Key numbers are SDL scancodes, since they index the array of SDL_GetKeyboardState; 0 leaves
    // a button without a key. k_pad holds SDL controller button numbers.
    static const int32_t k_p1[kPadButtonCount] = {82, 81, 80, 79, 29, 27, 6, 40, 4, 22, 7, 42};
    static const int32_t k_p2[kPadButtonCount] = {12, 14, 13, 15, 17, 16, 54, 229, 24, 18, 19, 56};
    static const int32_t k_pad[kPadButtonCount] = {11, 12, 13, 14, 1, 0, 2, 6, 3, 9, 10, 4};
    memset(map, 0, sizeof *map);
    for (int p = 0; p < kInputPlayers; ++p) {
        PlayerInputConfig *c = &map->player[p];
        // Player 1 gets keyboard and gamepad (1 | 2 = 3), player 2 neither, the others gamepad
        // only. Player 2's keys are filled in all the same, ready for when its keyboard bit is
        // set.
        c->device = p == 0 ? 3 : p == 1 ? 0 : 2;
        c->pad_type = 0;
        c->deadzone = 25;
        for (int b = 0; b < kPadButtonCount; ++b) {
            c->keys[b] = p == 0 ? k_p1[b] : p == 1 ? k_p2[b] : 0;
            c->pads[b] = PadBinding{1, k_pad[b], 0};
        }
    }
    map->shortcuts =
        StateShortcutConfig{1, kShortcutOriginal, kShortcutOriginal, kShortcutOriginal, 0};
}

void pad_input_set_frame(uint64_t frame) { s_current_frame_for_input = frame; }
void pad_input_set_auto_presses(uint32_t script_start, uint32_t script_right) {
    s_script_start = script_start;
    s_script_right = script_right;
}

// Scales a percentage to the axis range, rounding down: 25 gives 25 * 32767 / 100 = 8191.
static int deadzone_threshold(int deadzone) {
    if (deadzone < 0) deadzone = 0;
    if (deadzone > 100) deadzone = 100;
    return deadzone * 32767 / 100;
}

// Builds a device state holding just the button or axis the binding names and lets ri_binding_held
// judge it, so both modules share one threshold rule. Button 11 becomes code 12; axis 1 becomes
// code 102 for sign -1 and 103 for +1. An unknown kind or an index out of range leaves code 0,
// which is never held.
int bind_held(SDL_GameController *controller, const PadBinding *binding, int threshold) {
    if (!controller || !binding) return 0;
    RiDeviceState st;
    memset(&st, 0, sizeof st);
    InputBindingCode code = 0;
    if (binding->kind == 1 && binding->index >= 0 && binding->index <= 31) {
        if (s_host.button(controller, binding->index)) st.buttons |= 1u << binding->index;
        code = binding->index + 1;
    } else if (binding->kind == 2 && binding->index >= 0 && binding->index <= 5) {
        st.axes[binding->index] = (int16_t)s_host.axis(controller, binding->index);
        code = 100 + 2 * binding->index + (binding->sign >= 0 ? 1 : 0);
    }
    return ri_binding_held(&st, code, threshold);
}

// True for a player 1 button given by number to save, load or rewind, so that pressing it doesn't
// also reach the game. kShortcutOriginal and kShortcutNone are negative and match no real button.
static bool reserved_shortcut_button(int player, const PadBinding *b) {
    const StateShortcutConfig &s = g_input_map.shortcuts;
    if (player != 0 || s.enabled != 1 || b->kind != 1) return false;
    return b->index == s.save || b->index == s.load || b->index == s.rewind;
}

uint16_t input_current_mask(int player) {
    if (player < 0 || player >= kInputPlayers) return 0;
    const PlayerInputConfig *c = &g_input_map.player[player];
    uint16_t mask = 0;
    if (c->device & 1) {
        int n = 0;
        const uint8_t *ks = s_host.keyboard_state ? s_host.keyboard_state(&n) : nullptr;
        if (ks) {
            for (int b = 0; b < kPadButtonCount; ++b) {
                int k = c->keys[b];
                if (k >= 1 && k <= 511 && k < n && ks[k]) mask |= k_btn_bit[b];
            }
        }
    }
    if (!(c->device & 2)) return mask;
    SDL_GameController *pad = s_pad[player];
    if (!pad) return mask;
    int threshold = deadzone_threshold(c->deadzone);
    // A three-button pad reads only the first eight ids, so bindings of X, Y, Z and Mode are
    // ignored until pad_type is 1.
    int count = c->pad_type == 1 ? 12 : 8;
    for (int b = 0; b < count; ++b) {
        if (reserved_shortcut_button(player, &c->pads[b])) continue;
        if (bind_held(pad, &c->pads[b], threshold)) mask |= k_btn_bit[b];
    }
    // The left stick steers as well, whatever the bindings say. SDL's vertical axis grows
    // downwards, so negative means Up. The comparison is strict: at threshold 8191, a value of
    // 8191 is still rest and 8192 counts.
    int lx = s_host.axis(pad, 0), ly = s_host.axis(pad, 1);
    if (lx < -threshold) mask |= kPadLeft;
    if (lx > threshold) mask |= kPadRight;
    if (ly < -threshold) mask |= kPadUp;
    if (ly > threshold) mask |= kPadDown;
    return mask;
}

// Depends on the frame number alone. With a start of 100, Start is held in frames 100 and 101, and
// A in 800, 801, 850, 851, 900 and 901. A right value of 300 holds Right from frame 300 on,
// without end.
static uint16_t auto_presses(uint64_t f) {
    uint16_t m = 0;
    if (s_script_start) {
        uint64_t n = s_script_start;
        if (f == n || f == n + 1) m |= kPadStart;
        static const uint64_t k_a_offsets[] = {700, 701, 750, 751, 800, 801};
        for (uint64_t o : k_a_offsets)
            if (f == n + o) m |= kPadA;
    }
    if (s_script_right && f >= s_script_right) m |= kPadRight;
    return m;
}

static bool pad_connected(int p) {
    return s_pad[p] && (!s_host.attached || s_host.attached(s_pad[p]));
}

// While gameplay is blocked the pad words stay 0, yet six_button and connected are still filled
// in, so blocking input doesn't look like pulling out a controller.
void collect_sim_input(SimInput *out) {
    memset(out, 0, sizeof *out);
    bool blocked = s_gameplay_blocked != 0;
    bool script = input_script_active() != 0;
    for (int p = 0; p < 2; ++p) {
        const PlayerInputConfig *c = &g_input_map.player[p];
        out->six_button[p] = c->pad_type == 1 ? 1 : 0;
        if (blocked) continue;
        uint16_t live = input_current_mask(p);
        uint16_t extra = script ? input_script_held_mask(p) : 0;
        if (p == 0) extra |= auto_presses(s_current_frame_for_input);
        // Players 1 and 2 are cut to the low eight buttons first; X, Y, Z and Mode come back only
        // for a six-button pad and only from live input. The script's mask is 8 bits wide, so it
        // loses nothing here.
        uint16_t word = (uint16_t)((live | extra) & 0x00FF);
        if (c->pad_type == 1) word |= live & 0x0F00;
        out->pad[p] = word;
    }
    for (int p = 2; p < kInputPlayers; ++p) {
        if (blocked) continue;
        out->pad[p] = (uint16_t)(input_current_mask(p) | (script ? input_script_held_mask(p) : 0));
    }
    for (int p = 0; p < kInputPlayers; ++p) {
        const PlayerInputConfig *c = &g_input_map.player[p];
        if ((c->device & 1) || ((c->device & 2) && pad_connected(p)) ||
            (script && input_script_player_used(p)))
            out->connected |= 1u << p;
    }
}

void gen_parse_pad(const char *text, PadBinding *out) {
    *out = PadBinding{0, 0, 0};
    if (!text) return;
    if (strncmp(text, "button:", 7) == 0) {
        *out = PadBinding{1, (int32_t)strtol(text + 7, nullptr, 10), 0};
    } else if (strncmp(text, "axis:", 5) == 0) {
        // The prefix guarantees a colon, so last is never null. In axis:1:- it finds the sign; in
        // axis:1 it finds the first colon, followed by a digit, and the sign becomes +1.
        const char *last = strrchr(text, ':');
        int sign = last[1] == '-' ? -1 : 1;
        *out = PadBinding{2, (int32_t)strtol(text + 5, nullptr, 10), sign};
    }
}

// SDL's device index can shift as devices come and go, while the instance id stays with the
// device, so the id is what is stored and compared. A device that some player already holds is
// refused.
int open_pad_at(int device_index, int player) {
    if (player < 0 || player >= kInputPlayers || s_pad[player]) return 0;
    if (!SDL_IsGameController(device_index)) return 0;
    SDL_JoystickID jid = SDL_JoystickGetDeviceInstanceID(device_index);
    if (jid < 0) return 0;
    for (int p = 0; p < kInputPlayers; ++p)
        if (s_pad[p] && s_pad_jid[p] == jid) return 0;
    SDL_GameController *pad = SDL_GameControllerOpen(device_index);
    if (!pad) {
        fprintf(stderr, "[gamepad] SDL_GameControllerOpen(%d): %s\n", device_index, SDL_GetError());
        return 0;
    }
    // The index may have come to mean another device since the id was read, so the opened handle
    // must report the same id; otherwise it is closed and the slot stays empty.
    SDL_JoystickID got = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (got != jid) {
        SDL_GameControllerClose(pad);
        return 0;
    }
    s_pad[player] = pad;
    s_pad_jid[player] = jid;
    const char *name = SDL_GameControllerName(pad);
    fprintf(stderr, "[gamepad] P%u: %s\n", (unsigned)(player + 1), name ? name : "");
    return 1;
}

void close_pad(int player) {
    if (player < 0 || player >= kInputPlayers || !s_pad[player]) return;
    // Handles installed by the test hook are not SDL's; only real ones close.
    if (s_pad_jid[player] >= 0 &&
        SDL_GameControllerFromInstanceID(s_pad_jid[player]) == s_pad[player])
        SDL_GameControllerClose(s_pad[player]);
    s_pad[player] = nullptr;
    s_pad_jid[player] = -1;
}

void pad_input_shutdown(void) {
    for (int p = 0; p < kInputPlayers; ++p) close_pad(p);
    s_req_quicksave = s_req_quickload = s_req_rewind = 0;
}

int pad_input_offer_device(int device_index) {
    for (int p = 0; p < 2; ++p)
        if (!s_pad[p] && (g_input_map.player[p].device & 2)) return open_pad_at(device_index, p);
    return 0;
}

int pad_input_device_removed(int instance_id) {
    for (int p = 0; p < kInputPlayers; ++p) {
        if (!s_pad[p] || s_pad_jid[p] != instance_id) continue;
        // The name must be read before close_pad gives the handle up. SDL is asked only if it
        // knows this id under the same pointer, which a handle from the test hook need not
        // satisfy.
        const char *name = SDL_GameControllerFromInstanceID(instance_id) == s_pad[p]
                               ? SDL_GameControllerName(s_pad[p])
                               : nullptr;
        fprintf(stderr, "[gamepad] P%d removed: %s\n", p + 1, name ? name : "");
        close_pad(p);
        return p;
    }
    return -1;
}

SDL_GameController *pad_input_controller(int player) {
    return player >= 0 && player < kInputPlayers ? s_pad[player] : nullptr;
}
int pad_input_instance(int player) {
    return player >= 0 && player < kInputPlayers ? s_pad_jid[player] : -1;
}

void pad_input_attach(int player, SDL_GameController *pad, int instance_id) {
    if (player < 0 || player >= kInputPlayers) return;
    s_pad[player] = pad;
    s_pad_jid[player] = pad ? instance_id : -1;
}

uint32_t gamepad_overlay_mask(void) {
    SDL_GameController *pad = s_pad[0];
    if (!pad) return 0;
    static const struct {
        int button;
        uint32_t bit;
    } k_map[] = {
        {SDL_CONTROLLER_BUTTON_BACK, 1},          {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 2},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 4}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 8},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 16},    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 32},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 64},   {SDL_CONTROLLER_BUTTON_A, 128},
        {SDL_CONTROLLER_BUTTON_B, 256},           {SDL_CONTROLLER_BUTTON_X, 512},
    };
    uint32_t m = 0;
    for (const auto &e : k_map)
        if (s_host.button(pad, e.button)) m |= e.bit;
    return m;
}

// The button that acts as the quick-save / quick-load shortcut, -1 for none.
// "original" uses the shoulders, which a six-button pad gives to Y and Z.
static int effective_save_button() {
    const StateShortcutConfig &s = g_input_map.shortcuts;
    if (s.save >= 0 && s.save <= 20) return s.save;
    if (s.save == kShortcutOriginal && g_input_map.player[0].pad_type != 1)
        return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    return -1;
}
static int effective_load_button() {
    const StateShortcutConfig &s = g_input_map.shortcuts;
    if (s.load >= 0 && s.load <= 20) return s.load;
    if (s.load == kShortcutOriginal && g_input_map.player[0].pad_type != 1)
        return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    return -1;
}

// Each flag stays set until its consumer takes it, so repeated presses before then count once.
// Loading needs window focus; saving and rewinding don't. Shortcuts that share a button are all
// raised by it.
void gamepad_shortcut_button_down(int instance_id, int button, int window_has_focus) {
    const StateShortcutConfig &s = g_input_map.shortcuts;
    if (s.enabled != 1 || !(g_input_map.player[0].device & 2)) return;
    if (!s_pad[0] || instance_id != s_pad_jid[0]) return;
    if (button == effective_save_button()) s_req_quicksave = 1;
    if (button == effective_load_button() && window_has_focus) {
        // Under the original setting, holding Back suppresses the load; gamepad_cancels_quickload
        // treats a later press of Back the same way.
        bool back_held =
            s.load == kShortcutOriginal && s_host.button(s_pad[0], SDL_CONTROLLER_BUTTON_BACK);
        if (!back_held) s_req_quickload = 1;
    }
    if (s.rewind >= 0 && s.rewind <= 20 && button == s.rewind) s_req_rewind = 1;
}

int gamepad_rewind_requested(void) {
    int r = s_req_rewind;
    s_req_rewind = 0;
    return r;
}

// The request is cleared before the setting is looked at, so one made before shortcuts were turned
// off is dropped, not kept for later.
int gamepad_consume_quicksave(void) {
    if (!s_req_quicksave) return 0;
    s_req_quicksave = 0;
    return g_input_map.shortcuts.enabled;
}

int gamepad_consume_quickload(void) {
    if (!s_req_quickload) return 0;
    s_req_quickload = 0;
    return g_input_map.shortcuts.enabled;
}

int gamepad_cancels_quickload(const SDL_Event *event) {
    if (!event) return 0;
    const StateShortcutConfig &s = g_input_map.shortcuts;
    switch (event->type) {
        // On removal, which is an instance id, not a device index as in SDL's added event, so it
        // compares directly with s_pad_jid.
        case SDL_CONTROLLERDEVICEREMOVED: return s_pad[0] && event->cdevice.which == s_pad_jid[0];
        case SDL_CONTROLLERBUTTONDOWN:
            if (!s_pad[0] || event->cbutton.which != s_pad_jid[0]) return 0;
            return s.load == kShortcutOriginal &&
                   event->cbutton.button == SDL_CONTROLLER_BUTTON_BACK;
        case SDL_CONTROLLERBUTTONUP: {
            if (!s_pad[0] || event->cbutton.which != s_pad_jid[0]) return 0;
            if (s.enabled != 1 || !(g_input_map.player[0].device & 2)) return 0;
            int load = -1;
            if (s.load == kShortcutOriginal && g_input_map.player[0].pad_type != 1)
                load = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
            else if (s.load >= 0 && s.load <= 20) load = s.load;
            return load >= 0 && event->cbutton.button == load;
        }
        default: return 0;
    }
}

void input_gameplay_capture_changed(void *user, int blocked) { s_gameplay_blocked = blocked != 0; }
