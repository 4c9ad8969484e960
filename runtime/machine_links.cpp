/*
 * Supplies the do-nothing or minimal functions that fill the machine's outgoing call table, and
 * the code that restores or extends those defaults. Two mutable tables start from the same
 * constant one: the live table that callers go through, and a private copy that a reset assigns
 * over it. Installing the game's routines changes both, so they survive a later reset, while
 * modules put straight into the live table do not. The Z80 cycle total and the sprite setting live
 * outside the tables, so a reset leaves their values alone.
 */
#include "runtime/machine_links.h"

#include <cstdio>

#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/state/cpu_block.h"

namespace {

uint64_t s_default_z80_progress;
uint32_t s_default_unlimited_sprites;

uint32_t default_z80_run_span(uint32_t start, uint32_t end) {
    // The subtraction below is unsigned: start 230 with end 228 would otherwise add 4294967294 to
    // the total.
    if (start >= end) return start;
    s_default_z80_progress += end - start;
    return end;
}
uint64_t default_z80_progress() { return s_default_z80_progress; }
void default_nothing() {}
void default_audio_event_push(uint32_t, uint8_t, uint8_t) {}
// Goes through the single push, so that a recorder installed there alone
// still sees both events.
void default_audio_event_push_pair(uint32_t time, uint8_t address_port, uint8_t latch,
                                   uint8_t value) {
    g_machine_links.audio_event_push(time, address_port, latch);
    // The sum is promoted to int, hence the cast. Address port 2 puts the latch on port 2 and the
    // value on port 3.
    g_machine_links.audio_event_push(time, uint8_t(address_port + 1), value);
}
// Both counts must be written, since the caller gets its results only through these pointers; the
// sample buffers stay untouched.
void default_audio_end_frame(int16_t *, uint32_t, int16_t *, uint32_t, uint32_t *fm_frames,
                             uint32_t *psg_samples) {
    *fm_frames = 0;
    *psg_samples = 0;
}
void default_colour_cb(void *, int, uint16_t) {}
uint32_t default_unlimited_sprites_get() { return s_default_unlimited_sprites; }
// Any nonzero value is stored as 1, so the getter returns only 0 or 1.
void default_unlimited_sprites_set(uint32_t on) { s_default_unlimited_sprites = on ? 1u : 0u; }
void default_video_output_line(const VideoLineSink *, uint32_t) {}
void default_sprite_eval_line(uint32_t) {}

// Prints the registers as g_cpu holds them at the call, then returns; it does not end the process
// itself.
int default_crash_report(const char *reason, uint32_t address, int is_write, uint64_t frame) {
    const char *rule =
        "=========================================================================\n";
    std::fprintf(stderr, "\n%s  CRASH REPORT  frame=%llu  reason: %s\n%s", rule,
                 static_cast<unsigned long long>(frame), reason, rule);
    // Keeps the low 24 bits, so $FFFF8000 is shown as $FF8000.
    std::fprintf(stderr, "  Last access: %s $%06X\n", is_write ? "WRITE" : "READ",
                 address & 0xFFFFFFu);
    std::fprintf(stderr, "\n  Registers:\n");
    std::fprintf(stderr, "    D0=$%08X D1=$%08X D2=$%08X D3=$%08X\n", g_cpu.D[0], g_cpu.D[1],
                 g_cpu.D[2], g_cpu.D[3]);
    std::fprintf(stderr, "    D4=$%08X D5=$%08X D6=$%08X D7=$%08X\n", g_cpu.D[4], g_cpu.D[5],
                 g_cpu.D[6], g_cpu.D[7]);
    std::fprintf(stderr, "    A0=$%08X A1=$%08X A2=$%08X A3=$%08X\n", g_cpu.A[0], g_cpu.A[1],
                 g_cpu.A[2], g_cpu.A[3]);
    std::fprintf(stderr, "    A4=$%08X A5=$%08X A6=$%08X A7=$%08X (SP)\n", g_cpu.A[4], g_cpu.A[5],
                 g_cpu.A[6], g_cpu.A[7]);
    std::fprintf(stderr, "    SR=$%04X\n%s", g_cpu.SR, rule);
    std::fflush(stderr);
    return 0;
}

// Nonzero lets the tick run, with the input left as the caller filled it.
int default_replay_begin(SimInput *) { return 1; }
void default_replay_checkpoint(int) {}
int default_gstage_enter(int) { return kStageHost; }
// The table stores this object's address, so it needs static lifetime, and readers can dereference
// the slot without a null test.
constexpr uint32_t kNoLineStages = 0;
int default_gstage_frame_begin(int) { return 0; }
void default_gstage_frame_end(int) {}
void default_gunit_add(int, uint64_t) {}
// Reports success without touching the stream, so a save and a load with these defaults stay in
// step.
int default_empty_block(std::FILE *) { return 1; }

// Designated initialisers must follow the member order of MachineLinks, and a slot left out would
// be a null pointer. Being constexpr, the table is ready before any dynamic initialiser runs.
constexpr MachineLinks kHeadlessLinks = {
    .z80_run_span = default_z80_run_span,
    .z80_progress = default_z80_progress,
    .z80_runtime_reset = default_nothing,
    .audio_event_push = default_audio_event_push,
    .audio_event_push_pair = default_audio_event_push_pair,
    .audio_end_frame = default_audio_end_frame,
    .colour_cb = default_colour_cb,
    .colour_cache_rebuild = default_nothing,
    .colour_cache_reset = default_nothing,
    .unlimited_sprites_get = default_unlimited_sprites_get,
    .unlimited_sprites_set = default_unlimited_sprites_set,
    .video_output_line = default_video_output_line,
    .sprite_eval_line = default_sprite_eval_line,
    .gvdp_hd_reset = default_nothing,
    .crash_report_dump_persistent = default_crash_report,
    .tvxq77_call_entry_point = default_nothing,
    .tvxq77_call_vblank = default_nothing,
    .tvxq77_call_hblank = default_nothing,
    .recomp_call_addr = recomp_call_addr,
    .genesis_replay_begin = default_replay_begin,
    .genesis_replay_checkpoint = default_replay_checkpoint,
    .evidence_frame_end = default_nothing,
    .gstage_enter = default_gstage_enter,
    .gstage_lines = &kNoLineStages,
    .gstage_frame_begin = default_gstage_frame_begin,
    .gstage_frame_end = default_gstage_frame_end,
    .gunit_add = default_gunit_add,
    .glue_save_state = machine_cpu_block_save,
    .glue_load_state = machine_cpu_block_load,
    .ym2612_save_state = default_empty_block,
    .ym2612_load_state = default_empty_block,
    .sega_psg_save = default_empty_block,
    .sega_psg_load = default_empty_block,
};

// The defaults reset goes back to: the headless links with the game's entry
// routines once they are installed.
MachineLinks s_defaults = kHeadlessLinks;

}  // namespace

extern "C" {
MachineLinks g_machine_links = kHeadlessLinks;
}

void machine_links_reset_defaults() { g_machine_links = s_defaults; }

void machine_links_install_game(void (*entry_point)(void), void (*vblank)(void),
                                void (*hblank)(void)) {
    // Null becomes a callable no-op, so callers need no check.
    s_defaults.tvxq77_call_entry_point = entry_point ? entry_point : default_nothing;
    s_defaults.tvxq77_call_vblank = vblank ? vblank : default_nothing;
    s_defaults.tvxq77_call_hblank = hblank ? hblank : default_nothing;
    // Only these three live slots change, which keeps modules already installed in the others.
    g_machine_links.tvxq77_call_entry_point = s_defaults.tvxq77_call_entry_point;
    g_machine_links.tvxq77_call_vblank = s_defaults.tvxq77_call_vblank;
    g_machine_links.tvxq77_call_hblank = s_defaults.tvxq77_call_hblank;
}
