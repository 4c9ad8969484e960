#include "app/app_states.h"

#include <cstdio>

#include "app/app_paths.h"
#include "app/app_services.h"
#include "state/battery_ram.h"
#include "state/local_states.h"
#include "state/rb_state.h"
#include "state/states_panel.h"
#include "state/states_window.h"

namespace {

static_assert(int(kAppStatesKeyOther) == int(kStatesKeyOther) &&
                  int(kAppStatesKeyS) == int(kStatesKeyS) &&
                  int(kAppStatesKeyEscape) == int(kStatesKeyEscape),
              "the shell's states keys follow the window's");
static_assert(int(kAppStatesSaved) == int(kStatesSaved) &&
                  int(kAppStatesAccepted) == int(kStatesAccepted),
              "the shell's states actions follow the window's");

int save_file(const char *path) {
    local_states_set_dir(app_runner_folder());
    return runner_save_state_file(path);
}

int load_file(const char *path) {
    local_states_set_dir(app_runner_folder());
    return runner_load_state_file(path);
}

uint64_t hash(uint64_t *audio) {
    uint64_t parts[10];
    const uint64_t h = cosim_state_hash(parts);
    *audio = cosim_fnv_u64(cosim_fnv_u64(parts[7], parts[8]), parts[9]);
    return h;
}

void sram_init_and_load(const char *rom_path) {
    runner_sram_init_and_load(rom_path, app_runner_folder());
}

bool slot_in_range(int slot) { return slot >= 1 && slot <= kQuickSlots; }

// The slot file and, from the last presented picture, its thumbnail beside
// it. A failed thumbnail keeps the saved state: the grid then shows the
// slot without a picture.
int save_slot(int slot) {
    if (!slot_in_range(slot)) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "native_save_%d.bin", slot);
    if (!save_file(name)) return 0;
    genesis_local_states_slot_saved(slot);
    return 1;
}

int load_slot(int slot) {
    if (!slot_in_range(slot)) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "native_save_%d.bin", slot);
    return load_file(name);
}

int open_window(int mode) {
    local_states_set_dir(app_runner_folder());
    if (mode == 1) return genesis_local_states_open_rewind();
    if (mode == 2) return genesis_local_states_open_slots();
    return 0;
}

int window_key(int key, int repeat) {
    if (key < 0 || key > kStatesKeyOther) key = kStatesKeyOther;
    return states_window_key(static_cast<StatesKey>(key), repeat != 0);
}

// Newly pressed buttons first; a held direction repeats when nothing new
// was pressed.
int window_pad(uint32_t mask, uint32_t prev, uint32_t now_ms) {
    static StatesRepeat repeat = {};
    const StatesAction a = states_window_pad(mask, prev);
    const StatesAction r = states_window_repeat(&repeat, mask, now_ms);
    return a != kStatesNone ? a : r;
}

// The states window's panel, rebuilt from the local states' model.
void draw_overlay(uint32_t *pixels, int width, int height, int stride) {
    states_panel_draw(StatesCanvas{pixels, width, height, stride / 4});
}

}  // namespace

void app_states_install(void) {
    AppStateService &s = g_app_services.states;
    s.available = 1;
    s.save_file = save_file;
    s.load_file = load_file;
    s.state_hash = hash;
    s.sram_init_and_load = sram_init_and_load;
    s.sram_flush = runner_sram_flush_paced;
    s.sram_complete = runner_sram_complete;
    s.save_slot = save_slot;
    s.load_slot = load_slot;
    s.configure_rewind = genesis_local_states_configure;
    s.note_frame = genesis_local_states_note_frame;
    s.shutdown = genesis_local_states_shutdown;
    s.open_window = open_window;
    s.window_mode = local_states_mode;
    s.window_key = window_key;
    s.window_pad = window_pad;
    s.draw_overlay = draw_overlay;
}
