/*
 * Runs the machine one frame per call. Input passes through the replay hook in a local copy, which
 * then feeds s_in and the pads; the scheduler runs the frame's lines, and audio_end_frame drains
 * the sound into the caller's buffers or into scratch. Only a frame that gets past both the replay
 * and post_drain checks is logged, counted in g_frame_count and s_ticks, and checkpointed.
 */
#include "runtime/schedule/sim_step.h"

#include <cstdio>
#include <cstdlib>

#include "base/file_open.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/schedule/scheduler_bus.h"
#include "runtime/schedule/sim_step_vars.h"

namespace {

std::FILE *s_framelog;
// Set before the open is tried, so an unset variable or a failed open is not retried each frame;
// closing the log clears it, and the next frame_log_line looks the path up again.
bool s_framelog_checked;
constexpr uint64_t kFrameLogLastFrame = 9999;

int16_t s_scratch_fm[kSimFmCapacity * 2];
int16_t s_scratch_psg[kSimPsgCapacity];

// Joins two bytes high byte first: 0x12 then 0x34 gives 0x1234. Each index is masked to 16 bits,
// so 0xFFFF pairs with 0x0000.
inline uint16_t ram16(uint32_t a) {
    return uint16_t(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]);
}
inline uint32_t ram32(uint32_t a) { return uint32_t(ram16(a)) << 16 | ram16(a + 2); }

void frame_log_line() {
    if (!s_framelog_checked) {
        s_framelog_checked = true;
        const char *path = std::getenv("GENESIS_FRAME_LOG");
        if (path && *path)
            s_framelog = base_fopen_regular_or_say("[frame-log] GENESIS_FRAME_LOG", path, "w");
    }
    if (!s_framelog || g_frame_count > kFrameLogLastFrame) return;
    std::fprintf(
        s_framelog,
        "F%03llu mode=%02X vbl=%02X cnt=%04X scrl=%04X plc=%04X fcnt=%08X obj0=%02X/%02X\n",
        static_cast<unsigned long long>(g_frame_count), g_ram[0x0000], g_ram[0x0000], ram16(0xF628),
        ram16(0xF700), ram16(0xF680), ram32(0xE8E2), g_ram[0x0000], g_ram[0x0001]);
    std::fflush(s_framelog);
}

// Restarts the TH count each frame and takes the TH level from bit 6 of the port's data; only the
// first two of the six pads reach the bus.
void feed_pads(const SimInput &in) {
    GbusState &bus = g_machine.bus;
    for (int p = 0; p < 2; ++p) {
        bus.pad[p] = in.pad[p];
        bus.six_button[p] = in.six_button[p] ? 1 : 0;
        bus.th_count[p] = 0;
        bus.th_level[p] = bus.io_data[p] & 0x40;
    }
}

}  // namespace

uint32_t sim_step_ticks() { return s_ticks; }

void sim_step_frame_log_close() {
    if (s_framelog) std::fclose(s_framelog);
    s_framelog = nullptr;
    s_framelog_checked = false;
}

int genesis_sim_step(const SimInput *input, const SimAudioSink *sink, const SimHooks *hooks) {
    static const SimHooks kNoHooks = {};
    if (!hooks) hooks = &kNoHooks;
    MachineLinks &L = g_machine_links;
    const int bank = hooks->line_sink ? 0 : 1;
    const int token = L.gstage_frame_begin(bank);

    SimInput in = input ? *input : SimInput{};
    int prev = L.gstage_enter(kStageReplay);
    int go = L.genesis_replay_begin(&in);
    L.gstage_enter(prev);
    if (!go) {
        L.gstage_frame_end(token);
        return 0;
    }
    g_hybrid_cycle_counter = 0;
    s_in = in;

    prev = L.gstage_enter(kStageSim);
    feed_pads(in);
    if (hooks->pre_tick) hooks->pre_tick(hooks->user);
    g_scheduler_bus.clear_poll_runs();
    machine_run_frame_ex(hooks->line_sink);

    L.gstage_enter(kStageAudioSynth);
    // With either buffer null, both streams go to scratch and the caller's counts stay unwritten.
    bool own_buffers = sink && sink->fm && sink->psg;
    uint32_t fm_frames = 0, psg_samples = 0;
    if (own_buffers)
        L.audio_end_frame(sink->fm, sink->fm_capacity, sink->psg, sink->psg_capacity, &fm_frames,
                          &psg_samples);
    else
        L.audio_end_frame(s_scratch_fm, kSimFmCapacity, s_scratch_psg, kSimPsgCapacity, &fm_frames,
                          &psg_samples);
    L.gunit_add(kUnitFmSamples, fm_frames);
    L.gunit_add(kUnitPsgSamples, psg_samples);
    if (own_buffers) {
        if (sink->fm_count) *sink->fm_count = fm_frames;
        if (sink->psg_count) *sink->psg_count = psg_samples;
    }
    L.gstage_enter(prev);

    // A zero ends the step after the frame has run: g_snd_frame has already advanced, but
    // g_frame_count and s_ticks have not.
    if (hooks->post_drain && hooks->post_drain(hooks->user, hooks) == 0) {
        L.gstage_frame_end(token);
        return 0;
    }

    g_hybrid_cycle_counter = 0;
    frame_log_line();
    g_frame_count++;
    L.evidence_frame_end();

    // Chunk mode is off here: this tests only the instruction watchdog.
    if (g_cycle_accumulator < g_vblank_threshold) g_cycle_accumulator = g_vblank_threshold;
    glue_check_vblank();

    s_ticks++;
    fiber_clear_vblank_marks();
    // gbus_68k_stamp counts from the frame's start, so the counter restarts between frames.
    g_audio_cycle_counter = 0;

    prev = L.gstage_enter(kStageReplay);
    L.genesis_replay_checkpoint(bank);
    L.gstage_enter(prev);
    L.gstage_frame_end(token);
    return 1;
}
