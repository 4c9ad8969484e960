// recomp_input: players' input configurations bound to a keyboard and/or one
// controller out of a device list the host hands in every frame. Never calls
// SDL; the host owns device discovery.
#pragma once

#include <cstdint>

// InputBindingCode: 0 unbound; 1..32 button code-1; 100..111 axis (code-100)/2,
// odd = positive direction; 1001.. every button of mask code-1000 held.
typedef int32_t InputBindingCode;

enum { kRiMaxPlayers = 8, kRiMaxButtons = 24, kRiMaxDevices = 8 };

struct RiDeviceState {
    int32_t id;
    uint32_t buttons;
    char name[64];
    char guid[40];
    char path[128];
    int16_t axes[8];
};

struct RiPlayerConfig {
    uint32_t mode;      // bit 1 keyboard, bit 2 gamepad
    uint32_t deadzone;  // percent
    InputBindingCode codes[kRiMaxButtons];
    uint16_t keys[kRiMaxButtons];
    char guid[40];
    char path[128];
    char label[64];
    int32_t label_custom;
};

typedef int (*RiVetoFn)(void *user, const RiPlayerConfig *proposal, int count);
struct RiContext;

extern "C" {
RiContext *ri_create(int players, int buttons, RiVetoFn veto, void *user);
void ri_destroy(RiContext *ctx);
void ri_update(RiContext *ctx, const RiDeviceState *devices, int count,
               const unsigned char *keyboard, int keyboard_len);
int ri_devices(const RiContext *ctx, RiDeviceState *out, int max);
int ri_device_label(const RiContext *ctx, int device_id, char *buf, int size);
int ri_assign(RiContext *ctx, int player, uint32_t mode, int device_id);
int ri_configure(RiContext *ctx, int player, const RiPlayerConfig *config);
int ri_get_player(const RiContext *ctx, int player, RiPlayerConfig *out);
int ri_restore(RiContext *ctx, const RiPlayerConfig *all, int count);
int ri_connected(const RiContext *ctx, int player);
const char *ri_player_label(const RiContext *ctx, int player);
uint32_t ri_sample(const RiContext *ctx, int player);
int ri_binding_held(const RiDeviceState *state, InputBindingCode code, int threshold);
void ri_gameplay_blocked(RiContext *ctx, int blocked);
int ri_at_rest(const RiContext *ctx, int player);
void ri_capture_begin(RiContext *ctx, int player);
InputBindingCode ri_capture_poll(RiContext *ctx, int player);
}
