#include "runtime_fixture.h"

#include <cstring>

#include "runtime/z80_state.h"
#include "runtime/dispatch_state.h"

namespace rt_test {

namespace {
std::vector<RecordedEvent> s_events;
void push_event(uint32_t time, uint8_t port, uint8_t value) { s_events.push_back({time, port, value}); }
}  // namespace

std::vector<RecordedEvent> &audio_events() { return s_events; }

void record_audio_events() {
    s_events.clear();
    g_machine_links.audio_event_push = push_event;
}

void reset_runtime() {
    if (s_current && s_current != s_main_fiber) ADD_FAILURE() << "reset from inside the game fiber";
    fiber_destroy();
    machine_links_reset_defaults();
    s_events.clear();
    std::memset(g_ram, 0, kRamSize);
    std::memset(g_rom, 0, kRomBufferSize);
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_snd_frame = 0;
    g_snd_line = 0;
    s_line_base = 0;
    s_z80_off = 0;
    s_z80_line_target = 0;
    g_68k_stamp_rebase = 0;
    g_native_insn_count = 0;
    g_audio_cycle_counter = 0;
    g_cycle_accumulator = 0;
    g_vblank_threshold = kVblankThresholdStart;
    g_native_span_count = 0;
    g_hybrid_cycle_counter = 0;
    g_frame_count = 0;
    g_native_register_budget = {0, 0, 0, 1, 0, 0};
    g_recomp_native_frame = nullptr;
    s_rte_real = 0;
    s_rte_dummy = 0;
    g_rte_pending_ptr = &s_rte_real;
    g_split_sp_popped = 0;
    s_own_vint_latched = 0;
    s_own_hint_latched = 0;
    s_irq_cycle_debt = 0;
    s_irq_cycle_debt_level = 0;
    s_chunk_cycles = 0;
    s_irq_entry_sp = 0;
    s_irq_in_progress = 0;
    s_watchdog_counter = 0;
    glue_clear_poll_runs();
    s_z80_sync_calls = s_z80_sync_runs = s_z80_sync_cycles = 0;
    s_z80_sync_halted = s_z80_sync_halted_cycles = s_z80_sync_capped = 0;
    g_z80poll_yields = g_z80poll_fallback_hits = 0;
    g_z80poll_service_fallback_hits = g_z80poll_unscheduled_reads = 0;
    s_yield_site = 0;
    s_game_fiber_resume_pc = 0;
    s_ticks = 0;
    s_in = SimInput{};
    s_pending_68k_stall = 0;
    g_snd_pcz = 0xFFFF;
    machine_reset();
}

}  // namespace rt_test
