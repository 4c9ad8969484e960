// The launcher's own list of connected game controllers, each with a stable
// identity (SHA-256 of its GUID and device path or serial) that survives
// reconnection. SDL is reached through a table of calls so the enumeration can
// be driven by a fake host in tests.
#pragma once

#include <cstddef>
#include <cstdint>

enum { kLauncherMaxPads = 8 };

struct LauncherPad {
    int32_t instance_id;
    char name[64];
    char guid[40];
    int32_t gyro_flag;
    float gyro_value;
    char stable_id[65];
};

extern "C" {
extern LauncherPad g_pads[kLauncherMaxPads];
extern int g_pad_count;
}

// The SDL game-controller calls the enumeration makes. Handles are opaque.
struct LauncherPadApi {
    int (*num_joysticks)(void);
    int (*is_game_controller)(int index);
    int (*device_instance_id)(int index);
    const char *(*device_name)(int index);
    void (*device_guid)(int index, char *out, size_t size);
    void *(*open)(int index);
    void (*close)(void *pad);
    const char *(*path)(void *pad);
    const char *(*serial)(void *pad);
    void (*mapping)(void *pad, char *out, size_t size);
    int (*has_gyro)(void *pad);
    int (*set_gyro)(void *pad, int enabled);    // 0 on success
    int (*read_gyro)(void *pad, float out[3]);  // 0 on success
    int (*button)(void *pad, int button);
    int (*axis)(void *pad, int axis);
};
void launcher_input_set_api(const LauncherPadApi *api);  // null restores SDL
// Closes every opened controller and forgets them.
void launcher_input_shutdown(void);

// Stable identity of a controller from its GUID text and path or serial;
// empty when it has neither (or the inputs are too long).
void launcher_input_stable_id(const char *guid, const char *path, const char *serial, char out[65]);

int launcher_input_poll(int want_gyro);
uint32_t launcher_input_gamepad_button_mask(int instance_id);
int launcher_input_gamepad_at_rest(int instance_id);
