#include "app/app_states.h"

#include <cstdio>

#include "app/app_paths.h"
#include "app/app_services.h"
#include "app/runtime_ui.h"
#include "state/battery_ram.h"
#include "state/local_states.h"
#include "state/rb_state.h"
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

void draw_overlay(uint32_t *pixels, int width, int height, int stride) {
    RuntimeStatesView v = {};
    v.mode = local_states_mode();
    if (v.mode == 0) return;
    v.status = local_states_status();
    v.thumb_width = kThumbWidth;
    v.thumb_height = kThumbHeight;
    if (v.mode == 1) {
        int steps[4];
        v.count = states_window_cards(steps);
        for (int k = 0; k < v.count; ++k) {
            v.thumbs[k] = local_states_history_thumb(steps[k]);
            std::snprintf(v.labels[k], sizeof v.labels[k], "-%d", steps[k]);
            if (steps[k] == local_states_selected()) v.selected = k;
        }
    } else {
        v.count = kQuickSlots;
        v.selected = local_states_selected();
        for (int k = 0; k < kQuickSlots; ++k) {
            v.thumbs[k] = slot_thumb(k + 1);
            if (slot_exists(k + 1))
                std::snprintf(v.labels[k], sizeof v.labels[k], "SLOT %d", k + 1);
            else std::snprintf(v.labels[k], sizeof v.labels[k], "%d EMPTY", k + 1);
        }
    }
    recomp_runtime_ui_render_states(&v, pixels, width, height, stride);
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
