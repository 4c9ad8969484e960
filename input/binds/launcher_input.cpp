/*
 * Keeps a list of the connected game controllers and answers button and axis queries about them. A
 * poll rebuilds g_pads from scratch, while s_open carries the opened handles from one poll to the
 * next, matched by instance id. The queries go through those handles, so a pad must have been
 * opened by a poll before its state can be read. Device access runs through the s_api table, which
 * can be swapped as a whole.
 */
#include "input/binds/launcher_input.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/sha256.h"

LauncherPad g_pads[kLauncherMaxPads];
int g_pad_count;

namespace {
// One opened controller. A null handle marks the slot as free; slot order is unrelated to the
// order of g_pads.
struct OpenSlot {
    int32_t instance_id;
    void *handle;
    int32_t gyro_enabled;
    char stable_id[65];
};
OpenSlot s_open[kLauncherMaxPads];

int sdl_num(void) { return SDL_NumJoysticks(); }
int sdl_is_gc(int i) { return SDL_IsGameController(i) == SDL_TRUE; }
int sdl_iid(int i) { return SDL_JoystickGetDeviceInstanceID(i); }
const char *sdl_name(int i) { return SDL_GameControllerNameForIndex(i); }
void sdl_guid(int i, char *out, size_t size) {
    SDL_JoystickGUID g = SDL_JoystickGetDeviceGUID(i);
    char buf[64];
    SDL_JoystickGetGUIDString(g, buf, sizeof buf);
    snprintf(out, size, "%s", buf);
}
void *sdl_open(int i) { return SDL_GameControllerOpen(i); }
void sdl_close(void *p) { SDL_GameControllerClose((SDL_GameController *)p); }
const char *sdl_path(void *p) { return SDL_GameControllerPath((SDL_GameController *)p); }
const char *sdl_serial(void *p) { return SDL_GameControllerGetSerial((SDL_GameController *)p); }
void sdl_mapping(void *p, char *out, size_t size) {
    // SDL allocates the mapping string, so it is copied out and then released with SDL_free.
    char *m = SDL_GameControllerMapping((SDL_GameController *)p);
    snprintf(out, size, "%s", m ? m : "");
    if (m) SDL_free(m);
}
int sdl_has_gyro(void *p) {
    return SDL_GameControllerHasSensor((SDL_GameController *)p, SDL_SENSOR_GYRO) == SDL_TRUE;
}
int sdl_set_gyro(void *p, int on) {
    return SDL_GameControllerSetSensorEnabled((SDL_GameController *)p, SDL_SENSOR_GYRO,
                                              on ? SDL_TRUE : SDL_FALSE);
}
int sdl_read_gyro(void *p, float out[3]) {
    return SDL_GameControllerGetSensorData((SDL_GameController *)p, SDL_SENSOR_GYRO, out, 3);
}
int sdl_button(void *p, int b) {
    return SDL_GameControllerGetButton((SDL_GameController *)p, (SDL_GameControllerButton)b);
}
int sdl_axis(void *p, int a) {
    return SDL_GameControllerGetAxis((SDL_GameController *)p, (SDL_GameControllerAxis)a);
}

// Filled by position, so the entries must stay in the field order of LauncherPadApi.
const LauncherPadApi k_sdl_api = {sdl_num,       sdl_is_gc,   sdl_iid,      sdl_name,
                                  sdl_guid,      sdl_open,    sdl_close,    sdl_path,
                                  sdl_serial,    sdl_mapping, sdl_has_gyro, sdl_set_gyro,
                                  sdl_read_gyro, sdl_button,  sdl_axis};
LauncherPadApi s_api = k_sdl_api;

bool starts_with(const char *s, const char *prefix) {
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

OpenSlot *slot_of(int instance_id) {
    for (OpenSlot &s : s_open)
        if (s.handle && s.instance_id == instance_id) return &s;
    return nullptr;
}

void close_slot(OpenSlot *s) {
    if (s->gyro_enabled) s_api.set_gyro(s->handle, 0);
    s_api.close(s->handle);
    memset(s, 0, sizeof *s);
}
}  // namespace

// Copies the table, so the caller's struct need not stay alive; null restores SDL. Handles already
// open would be passed to the new table, so swap only while none are open.
void launcher_input_set_api(const LauncherPadApi *api) { s_api = api ? *api : k_sdl_api; }

void launcher_input_shutdown(void) {
    for (OpenSlot &s : s_open)
        if (s.handle) close_slot(&s);
    memset(g_pads, 0, sizeof g_pads);
    g_pad_count = 0;
}

// Builds an id from the GUID plus a device path or, when the path has none of the known prefixes,
// the serial. The output stays an empty string when neither is usable, the GUID exceeds 40
// characters or the chosen text exceeds 32768.
void launcher_input_stable_id(const char *guid, const char *path, const char *serial,
                              char out[65]) {
    out[0] = 0;
    const char *id = nullptr;
    char marker = 0;
    if (path && (starts_with(path, "\\\\?\\") || starts_with(path, "\\\\.\\") ||
                 starts_with(path, "/dev/input/by-id/") || starts_with(path, "/sys/devices/"))) {
        id = path;
        marker = 'p';
    } else if (serial) {
        id = serial;
        marker = 's';
    }
    if (!id || !*id) return;
    size_t gl = guid ? strlen(guid) : 0;
    if (gl > 40 || strlen(id) > 32768) return;
    std::string input(guid ? guid : "", gl);
    // The zero byte ends the GUID and the marker keeps a path and a serial with equal text apart.
    // GUID "ab" with serial "X1" hashes six bytes: a, b, 0, s, X, 1.
    input.push_back('\0');
    input.push_back(marker);
    input.append(id);
    base_sha256_hex(input.data(), input.size(), out);
}

// Lists the pads first, opening new ones on the way, and closes the handles of vanished pads last.
// Returns the number listed; names and GUIDs are read again on each call.
int launcher_input_poll(int want_gyro) {
    memset(g_pads, 0, sizeof g_pads);
    int count = 0;
    int n = s_api.num_joysticks();
    for (int i = 0; i < n && count < kLauncherMaxPads; ++i) {
        if (!s_api.is_game_controller(i)) continue;
        int iid = s_api.device_instance_id(i);
        if (iid < 0) continue;
        LauncherPad *e = &g_pads[count++];
        e->instance_id = iid;
        const char *name = s_api.device_name(i);
        snprintf(e->name, sizeof e->name, "%s", name && *name ? name : "Gamepad");
        s_api.device_guid(i, e->guid, sizeof e->guid);
        // The device index i can shift when pads come and go, so an open handle is found by
        // instance id instead.
        OpenSlot *slot = slot_of(iid);
        if (!slot) {
            for (OpenSlot &s : s_open)
                if (!s.handle) {
                    slot = &s;
                    break;
                }
            // With no free slot, or when opening fails, the pad is still listed but has no stable
            // id or gyro data; the next poll tries again.
            if (slot) {
                void *h = s_api.open(i);
                if (h) {
                    memset(slot, 0, sizeof *slot);
                    slot->handle = h;
                    slot->instance_id = iid;
                    launcher_input_stable_id(e->guid, s_api.path(h), s_api.serial(h),
                                             slot->stable_id);
                    char mapping[1024];
                    s_api.mapping(h, mapping, sizeof mapping);
                    fprintf(stderr,
                            "[launcher] gamepad opened: id=%u name=\"%s\" guid=%s mapping=\"%s\"\n",
                            (unsigned)iid, e->name, e->guid[0] ? e->guid : "unknown", mapping);
                } else {
                    slot = nullptr;
                }
            }
        }
        if (!slot) continue;
        if (want_gyro) {
            // A set_gyro result of 0 means success. After a failure the flag stays clear, so
            // enabling is retried on the next poll.
            if (!slot->gyro_enabled && s_api.has_gyro(slot->handle) &&
                s_api.set_gyro(slot->handle, 1) == 0)
                slot->gyro_enabled = 1;
            float g[3];
            if (slot->gyro_enabled && s_api.read_gyro(slot->handle, g) == 0) {
                // Set only when this poll obtained a reading, so a zero gyro_value can be told
                // from no data.
                e->gyro_flag = 1;
                e->gyro_value = g[2];
            }
        } else if (slot->gyro_enabled) {
            s_api.set_gyro(slot->handle, 0);
            slot->gyro_enabled = 0;
        }
        memcpy(e->stable_id, slot->stable_id, sizeof e->stable_id);
    }
    // A handle whose pad did not make this poll's list is closed, which also frees its slot for a
    // later poll.
    for (OpenSlot &s : s_open) {
        if (!s.handle) continue;
        bool listed = false;
        for (int i = 0; i < count; ++i)
            if (g_pads[i].instance_id == s.instance_id) listed = true;
        if (!listed) close_slot(&s);
    }
    g_pad_count = count;
    return count;
}

// Bit b stands for SDL button b: buttons 0 and 3 held give 1 + 8 = 9. A pad without an open handle
// gives 0, the same as no button held.
uint32_t launcher_input_gamepad_button_mask(int instance_id) {
    OpenSlot *s = slot_of(instance_id);
    if (!s) return 0;
    uint32_t m = 0;
    for (int b = 0; b <= 20; ++b)
        if (s_api.button(s->handle, b)) m |= 1u << b;
    return m;
}

// A pad that is not open counts as at rest, so waiting for release cannot hang on an unplugged
// one. The axis limits are inclusive: 7999 is still at rest, 8000 is not.
int launcher_input_gamepad_at_rest(int instance_id) {
    OpenSlot *s = slot_of(instance_id);
    if (!s) return 1;
    if (launcher_input_gamepad_button_mask(instance_id)) return 0;
    for (int a = 0; a < 6; ++a) {
        int v = s_api.axis(s->handle, a);
        if (v < -7999 || v > 7999) return 0;
    }
    return 1;
}
