/*
 * Supplies a do-nothing or refusing function for each service slot and gathers them in one
 * constant table. The global table starts as a copy of it, and a reset copies it again, which
 * drops whatever was installed since. The return values are chosen so that the shell's normal path
 * goes on, while requests that need a real service are refused.
 */
#include "app/app_services.h"

#include <cstdio>

#include "base/fnv.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"

namespace {

// Returns 0, which means play and not quit, with the filled-in path as the choice; a null path
// becomes an empty result, meaning none chosen.
int launcher_absent(const char *, const char *filled_in, char *result, size_t size, const char *,
                    const char *) {
    std::snprintf(result, size, "%s", filled_in ? filled_in : "");
    return 0;
}

void mods_absent(const char *, const char *) {}

int state_file_absent(const char *path) {
    std::fprintf(stderr, "[states] no save-state service in this build; '%s' not used\n", path);
    return 0;
}

// The guest-visible memories, which is what a benchmark compares between runs.
uint64_t guest_memory_hash(uint64_t *audio) {
    // Each digest is the start value of the next, so the order of the blocks is part of the
    // result. No sound state is hashed here: *audio gets the bare start value and is the same on
    // every call.
    uint64_t h = 0x14650FB0739D0383ull;
    h = fnv1a64(&g_cpu, sizeof g_cpu, h);
    h = fnv1a64(g_ram, sizeof g_ram, h);
    h = fnv1a64(g_machine.vdp.vram, sizeof g_machine.vdp.vram, h);
    h = fnv1a64(g_machine.vdp.cram, sizeof g_machine.vdp.cram, h);
    h = fnv1a64(g_machine.vdp.vsram, sizeof g_machine.vdp.vsram, h);
    h = fnv1a64(g_machine.vdp.regs, sizeof g_machine.vdp.regs, h);
    h = fnv1a64(g_machine.bus.z80_ram, sizeof g_machine.bus.z80_ram, h);
    *audio = 0x14650FB0739D0383ull;
    return h;
}

void sram_load_absent(const char *) {}
int sram_flush_absent() { return 0; }
void sram_complete_absent() {}

int slot_absent(int slot) {
    std::fprintf(stderr, "[states] no save-state service in this build; slot %d not used\n", slot);
    return 0;
}
void rewind_configure_absent(const char *, int, int, int) {}
void note_frame_absent(const uint32_t *, int, int, int) {}
void shutdown_absent() {}
int open_window_absent(int) { return 0; }
int window_mode_absent() { return 0; }
void run_window_absent(SDL_Renderer *, SDL_Texture *, int *, int) {}

int replay_mods_absent(const char *, const char *) { return 0; }
// Returns 1 because 0 would report the capture as turned off.
int replay_capture_absent(const char *) { return 1; }
// A null replay path asks for recording, which is skipped while the game goes on; a requested
// playback ends the run with status 1.
int replay_start_absent(const char *, const char *replay_path, uint32_t, const char *) {
    if (!replay_path) return 0;
    std::fputs("[feedback-replay] replay playback is not part of this build\n", stderr);
    return 1;
}
void replay_shutdown_absent() {}
int replay_exit_status_absent() { return 0; }

// The entries are matched to the slots by position. Several neighbours share a signature, so
// swapping two of them would still compile. Flush and store share one function, as do complete and
// release.
constexpr AppServices kDefaults = {
    {launcher_absent},
    {mods_absent},
    {0, state_file_absent, state_file_absent, guest_memory_hash, sram_load_absent,
     sram_flush_absent, sram_flush_absent, sram_complete_absent, sram_complete_absent, slot_absent,
     slot_absent, rewind_configure_absent, note_frame_absent, shutdown_absent, open_window_absent,
     window_mode_absent, run_window_absent},
    {replay_mods_absent, replay_capture_absent, replay_start_absent, replay_shutdown_absent,
     replay_exit_status_absent},
};

}  // namespace

// The constexpr source makes this a constant initialization, done before any dynamic initializer
// runs.
AppServices g_app_services = kDefaults;

void app_services_reset_defaults() { g_app_services = kDefaults; }
