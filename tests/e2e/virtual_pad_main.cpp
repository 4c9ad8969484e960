// The whole program (its own main, built here under another name) with a
// virtual game controller plugged in before it starts. TVXQ77_TEST_PAD
// lists the buttons to hold as "BUTTON@FROM-TO" separated by commas: SDL
// button BUTTON (SDL_GameControllerButton numbering) is held from the
// FROM-th to the TO-th update of the controller, counted from the first
// update after the program opened it (SDL updates an opened controller
// each time the program reads its events, at least once a frame).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int tvxq77_program_main(int argc, char **argv);

namespace {

struct Hold {
    int button, from, to;
};

std::vector<Hold> g_holds;
SDL_JoystickID g_instance = -1;
int g_updates = 0;

void SDLCALL update(void *) {
    SDL_Joystick *pad = SDL_JoystickFromInstanceID(g_instance);
    if (!pad) return;
    ++g_updates;
    for (const Hold &h : g_holds) {
        const bool down = g_updates >= h.from && g_updates <= h.to;
        SDL_JoystickSetVirtualButton(pad, h.button, down ? 1 : 0);
    }
}

bool parse_holds(const char *text) {
    std::string all = text ? text : "";
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        Hold h{};
        if (std::sscanf(all.substr(start, end - start).c_str(), "%d@%d-%d", &h.button, &h.from,
                        &h.to) != 3 ||
            h.button < 0 || h.button >= SDL_CONTROLLER_BUTTON_MAX || h.from < 1 || h.to < h.from)
            return false;
        g_holds.push_back(h);
        start = end + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (!parse_holds(std::getenv("TVXQ77_TEST_PAD"))) {
        std::fprintf(stderr, "virtual pad: TVXQ77_TEST_PAD wants BUTTON@FROM-TO[,...]\n");
        return 2;
    }
    // A window of the dummy video driver never takes the keyboard focus,
    // and SDL drops controller events of a program without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
        return 2;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MISC1;  // A .. d-pad right
    desc.name = "Test pad";
    desc.Update = update;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
        return 2;
    }
    g_instance = SDL_JoystickGetDeviceInstanceID(index);
    const int status = tvxq77_program_main(argc, argv);
    std::fprintf(stderr, "virtual pad: %d updates\n", g_updates);
    return status;
}
