/*
 * Translates between key codes and text, for display, for writing files and for reading them. The
 * three parsers share parse_with and differ only in the alias bit they pass.
 */
#include "input/binds/key_names.h"

#include <SDL.h>
#include <strings.h>
#include <cstdio>
#include <cstring>

namespace {
const char *const kMouseNames[5] = {"Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5"};
}  // namespace

void key_label(int key, char out[32]) {
    const char *name = nullptr;
    // Mouse codes lie outside SDL's scancode range, so they need their own table: 514 gives index
    // 1, "Mouse2".
    if (key >= kKeyMouseFirst && key <= kKeyMouseLast) name = kMouseNames[key - kKeyMouseFirst];
    else if (key > 0 && key < SDL_NUM_SCANCODES) name = SDL_GetScancodeName((SDL_Scancode)key);
    if (!name || !*name) name = "(unbound)";
    snprintf(out, 32, "%.31s", name);
}

std::string key_file_name(int key, bool with_mouse) {
    if (with_mouse && key >= kKeyMouseFirst && key <= kKeyMouseLast)
        return kMouseNames[key - kKeyMouseFirst];
    // Also catches mouse codes when with_mouse is false.
    if (key <= 0 || key >= SDL_NUM_SCANCODES) return "None";
    const char *n = SDL_GetScancodeName((SDL_Scancode)key);
    return n && *n ? n : "None";
}

namespace {
// One extra spelling of a key and the set of parsers that accept it.
struct Alias {
    const char *name;
    int code;
    unsigned stores;  // bit 0 generic, bit 1 psx, bit 2 nes
};
const Alias k_aliases[] = {
    {"enter", 40, 7},   {"return", 40, 7},    {"tab", 43, 7},       {"space", 44, 7},
    {"lshift", 225, 7}, {"rshift", 229, 7},   {"lctrl", 224, 7},    {"rctrl", 228, 7},
    {"lalt", 226, 2},   {"ralt", 230, 2},     {"backslash", 49, 7}, {"escape", 41, 7},
    {"esc", 41, 7},     {"backspace", 42, 7}, {"mouse1", 513, 3},   {"mouse2", 514, 3},
    {"mouse3", 515, 3}, {"mouse4", 516, 3},   {"mouse5", 517, 3},   {"lmb", 513, 2},
    {"mmb", 514, 2},    {"rmb", 515, 2},
};

// The alias must carry the caller's store bit: "LMB" gives 513 with bit 2 but 0 with bit 1 or 4.
int parse_with(const char *name, unsigned store_bit) {
    if (!name || !*name) return 0;
    SDL_Scancode sc = SDL_GetScancodeFromName(name);
    if (sc != SDL_SCANCODE_UNKNOWN) return (int)sc;
    // Longer names are cut to 31 characters, which is more than any alias has.
    char low[32];
    snprintf(low, sizeof low, "%s", name);
    for (char *p = low; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
    for (const Alias &a : k_aliases)
        if ((a.stores & store_bit) && strcmp(low, a.name) == 0) return a.code;
    return 0;
}
}  // namespace

int generic_kb_name_to_scancode(const char *name) { return parse_with(name, 1); }
int psx_kb_name_to_scancode(const char *name) { return parse_with(name, 2); }
int nes_kb_name_to_scancode(const char *name) { return parse_with(name, 4); }
