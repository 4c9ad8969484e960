// Wiring of the input layer (pad words, input map, input script) into the
// shell. Its own translation unit: the input headers carry their own copy of
// the SimInput record.
#include "app/wire_input.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/crash_report.h"
#include "base/file_open.h"
#include "input/input_script.h"
#include "input/pad_input.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "video/png_writer.h"
#include "runtime/machine.h"
#include "runtime/sim_step.h"

// The shell's service table, declared without the SimInput-typed header.
extern "C" void app_shell_set_input_collector(void (*collect)(void *out, uint32_t frame));
// With C linkage the linker does not compare parameter types, so these declarations must be kept
// in step with the shell's definitions by hand.
extern "C" void app_shell_set_auto_presses(void (*fn)(uint32_t, uint32_t));
extern "C" void app_shell_set_pad_shortcuts(int (*fast_forward)(void), int (*quicksave)(void), int (*quickload)(void));
extern "C" void app_shell_set_input_services(void (*defaults)(void), void (*open_pads)(void), void (*close_pads)(void),
                                             void (*capture_changed)(void *, int), int (*script_load)(const char *),
                                             int (*script_after_frame)(uint32_t, int *));

namespace {

// settings.ini's player sections live in the input layer's g_input_map.
void get_player(int p, AppPlayerInput *out) {
    // p is used as an index without a check, so the caller must pass a valid player number.
    const PlayerInputConfig &c = g_input_map.player[p];
    out->device = c.device;
    out->pad_type = c.pad_type;
    out->deadzone = c.deadzone;
    // Copied button by button because the two records are separate types; both arrays on each side
    // need at least kAppButtons entries.
    for (int b = 0; b < kAppButtons; b++) {
        out->keys[b] = c.keys[b];
        out->pads[b] = {c.pads[b].kind, c.pads[b].index, c.pads[b].sign};
    }
    std::memcpy(out->gamepad_guid, c.gamepad_guid, sizeof out->gamepad_guid);
    out->gamepad_order = c.gamepad_order;
}
// The reverse of get_player. Each direction sizes its GUID copy by the destination array, so the
// two arrays must stay the same length.
void set_player(int p, const AppPlayerInput *in) {
    PlayerInputConfig &c = g_input_map.player[p];
    c.device = in->device;
    c.pad_type = in->pad_type;
    c.deadzone = in->deadzone;
    for (int b = 0; b < kAppButtons; b++) {
        c.keys[b] = in->keys[b];
        c.pads[b] = {in->pads[b].kind, in->pads[b].index, in->pads[b].sign};
    }
    std::memcpy(c.gamepad_guid, in->gamepad_guid, sizeof c.gamepad_guid);
    // Forces an end after 32 characters, so the stored GUID is a proper string even if the
    // incoming one had no terminator.
    c.gamepad_guid[32] = 0;
    c.gamepad_order = in->gamepad_order;
}
void get_states(AppStateShortcuts *out) {
    // The values are matched by position, so this list must follow the member order of
    // AppStateShortcuts; set_states depends on the order of StateShortcutConfig in the same way.
    const StateShortcutConfig &s = g_input_map.shortcuts;
    *out = {s.enabled, s.save, s.load, s.rewind, s.activation};
}
void set_states(const AppStateShortcuts *in) {
    g_input_map.shortcuts = {in->enabled, in->save, in->load, in->rewind, in->activation};
}

void input_defaults() { input_map_set_defaults(&g_input_map); }

// Gives each joystick to the first player who has no open pad and whose device setting has bit 1
// (value 2) set. With two joysticks and two such players, joystick 0 goes to player 0 and joystick
// 1 to player 1. Players who already hold a pad are passed over, so a repeated call fills only the
// gaps. SDL reports an error as a negative count, and the loop then does nothing.
void open_pads() {
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; i++)
        for (int p = 0; p < 2; p++)
            if (pad_input_instance(p) < 0 && (g_input_map.player[p].device & 2)) {
                // Leaving the inner loop keeps one joystick from serving both players. If opening
                // fails, the same joystick is tried for the next player.
                if (open_pad_at(i, p)) break;
            }
}
void close_pads() {
    for (int p = 0; p < kInputPlayers; p++) close_pad(p);
}

// The shell passes its record as a bare pointer, and the cast treats it as this unit's own
// SimInput, so both declarations must keep the same layout. The frame number is set before the
// input is gathered.
void collect_input(void *out, uint32_t frame) {
    pad_input_set_frame(frame);
    collect_sim_input(static_cast<SimInput *>(out));
}

void dump_file(const char *tag, const char *name, const uint8_t *bytes, size_t size, const char *extra) {
    char buf[512];
    const char *path = resolve_runner_path(name, buf);
    FILE *f = base_fopen_regular(path, "wb");
    if (!f) {
        std::fprintf(stderr, "[%s] failed to open %s\n", tag, path);
        return;
    }
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    // Buffered bytes may reach the disk only at closing, so a failed fclose counts as a failed
    // write. It stands first in the expression so that the file is closed even after a short
    // write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) std::fprintf(stderr, "[%s] wrote %s%s\n", tag, path, extra);
    else std::fprintf(stderr, "[%s] failed while writing %s\n", tag, path);
}

// Serves what the script asked for after a frame. Returns 1 only for an exit request, and only
// then writes *exit_code. Each request is cleared once handled, otherwise it would run again on
// the next frame.
int script_after_frame(uint32_t frame, int *exit_code) {
    if (!input_script_active()) return 0;
    // Runs before the requests are read, so anything it raises is served in this same call.
    input_script_after_frame(frame);
    InputScriptRequests *q = input_script_requests();
    // Save and load requests wait for the save-state service; they are dropped.
    q->save_state[0] = q->load_state[0] = 0;
    if (q->restart_pc) {
        glue_restart_game_fiber(q->restart_pc);
        q->restart_pc = 0;
    }
    if (q->dump_ram[0]) {
        dump_file("RAMDUMP", q->dump_ram, g_ram, sizeof g_ram, "");
        q->dump_ram[0] = 0;
    }
    if (q->dump_vram[0]) {
        // The VDP registers hold table addresses in coarse units, and the multiply and mask turn
        // them into VRAM addresses. A register 2 value of $30 gives plane A at $C000; a register 5
        // value of $6C gives sprites at $D800.
        const uint8_t *r = g_machine.vdp.regs;
        char extra[160];
        std::snprintf(extra, sizeof extra, " (planeA=$%04X planeB=$%04X window=$%04X sprites=$%04X hscroll=$%04X)",
                      (r[2] * 1024) & 0xE000, (r[4] * 8192) & 0xE000, (r[3] * 1024) & 0xF800, (r[5] * 512) & 0xFFFF,
                      (r[13] * 1024) & 0xFFFF);
        dump_file("VRAMDUMP", q->dump_vram, g_machine.vdp.vram, sizeof g_machine.vdp.vram, extra);
        q->dump_vram[0] = 0;
    }
    if (q->screenshot[0]) {
        runner_write_screenshot_file(q->screenshot);
        q->screenshot[0] = 0;
    }
    // Tested last, so dumps and a screenshot requested along with the exit are still written
    // first.
    if (q->exit_requested) {
        q->exit_requested = 0;
        *exit_code = q->exit_code;
        return 1;
    }
    return 0;
}

// Fast-forward from the pad: player 1 holds Back on a three-button pad.
int fast_forward_pad() { return g_input_map.player[0].pad_type != 1 && (gamepad_overlay_mask() & 1u); }

// Adapts the script's two-argument callback to the crash report, adding the current simulation
// tick count.
void script_crash(const char *reason, uint32_t address) {
    crash_report_dump_persistent(reason, address, 0, sim_step_ticks());
}

}  // namespace

void app_wire_input(void) {
    // Static because the hooks are handed over by address and must remain valid after this
    // function returns; the same goes for script_host below.
    static const AppConfigInputHooks k_input_hooks = {get_player, set_player, get_states, set_states};
    app_config_set_input_hooks(&k_input_hooks);
    app_shell_set_input_collector(collect_input);
    app_shell_set_input_services(input_defaults, open_pads, close_pads, input_gameplay_capture_changed,
                                 input_script_load, script_after_frame);
    app_shell_set_auto_presses(pad_input_set_auto_presses);
    app_shell_set_pad_shortcuts(fast_forward_pad, gamepad_consume_quicksave, gamepad_consume_quickload);
    // Members not assigned here stay zero; only the crash report callback is supplied.
    static InputScriptHost script_host = {};
    script_host.crash_report = script_crash;
    input_script_set_host(&script_host);
}
