#include "runtime/schedule/scheduler.h"

#include <cstring>

#include "runtime/dispatch_frame.h"
#include "runtime/idle/idle_skip.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler_bus.h"
#include "runtime/schedule/scheduler_latches.h"
#include "runtime/schedule/scheduler_vars.h"

namespace {

constexpr uint32_t kHandlerRamStart = 0xFEF6;  // $FFFEF6-$FFFFF5: the handler's stack area
constexpr size_t kHandlerRamBytes = 256;
constexpr uint32_t kHandlerStack = 0xFFFFF6;

// Runs the game's vertical or horizontal handler on the main fiber, between
// two chunks, and puts the interrupted program's state back afterwards.
void run_handler_natively(bool vertical) {
    GvdpState &vdp = g_machine.vdp;
    NativeRegisterBudget &b = g_native_register_budget;
    uint8_t saved_ram[kHandlerRamBytes];
    std::memcpy(saved_ram, g_ram + kHandlerRamStart, kHandlerRamBytes);
    CpuContext saved_cpu = g_cpu;
    int32_t saved_split = g_split_sp_popped;
    g_split_sp_popped = 0;
    int32_t saved_rebase = g_68k_stamp_rebase;
    uint8_t saved_vblank = vdp.vblank;
    idle_disturb();  // a waiting loop sees what the handler changed

    uint32_t c0 = g_audio_cycle_counter;
    // The handler's chip writes are stamped from the line's Z80 position on.
    g_68k_stamp_rebase = static_cast<int32_t>(s_line_base + s_z80_off - c0 * 7u);

    g_cpu.A[7] = kHandlerStack;
    b.interrupt_service = 1;
    g_scheduler_bus.clear_noprogress_run();
    *g_rte_pending_ptr = 0;
    g_rte_pending_ptr = &s_rte_dummy;
    s_rte_dummy = 0;
    if (vertical) vdp.vblank = 1;
    s_irq_entry_sp = g_cpu.A[7] & 0xFFFFFF;

    budget_open_for_service();
    if (vertical) g_machine_links.tvxq77_call_vblank();
    else g_machine_links.tvxq77_call_hblank();
    budget_close_for_service();

    s_irq_cycle_debt += g_audio_cycle_counter - c0;
    if (s_irq_cycle_debt != 0) {
        if (vertical) s_irq_cycle_debt_level = 6;
        else if (s_irq_cycle_debt_level <= 3) s_irq_cycle_debt_level = 4;
    }

    g_68k_stamp_rebase = saved_rebase;
    vdp.vblank = saved_vblank;
    g_rte_pending_ptr = &s_rte_real;
    s_rte_real = 0;
    b.interrupt_service = 0;

    ram_mark(kHandlerRamStart);
    std::memcpy(g_ram + kHandlerRamStart, saved_ram, kHandlerRamBytes);
    g_cpu = saved_cpu;
    g_split_sp_popped = saved_split;
}

// The frame being run, line by line. The main fiber's loop runs it, and a
// chunk that ends at a budget check may run the line's end and the next
// line's start itself (scheduler_next_line_here): the line is where the
// frame stands.
struct FrameRun {
    const VideoLineSink *sink;
    uint32_t rendered;  // fixed at the frame's start
    uint32_t line;
    bool hint_line, vint_line;
    bool granted;  // the game fiber runs a chunk this frame's loop resumed it for
} s_run;

// A line's start: the VDP's line, H-interrupt counter and vertical-blank
// status, the time position, the m68k stage.
[[gnu::always_inline]] inline void line_open(uint32_t i) {
    GvdpState &vdp = g_machine.vdp;
    s_run.line = i;
    vdp.line = static_cast<uint16_t>(i);
    const uint32_t active = (vdp.regs[1] & 0x08) ? 240 : 224;
    bool hint_line = false;
    bool vint_line = false;
    if (i < active) {
        if (vdp.hint_counter != 0) {
            vdp.hint_counter--;
        } else {
            vdp.hint_counter = vdp.regs[10];
            hint_line = (vdp.regs[0] & 0x10) != 0;
        }
        if (i == 0) vdp.vblank = 0;
    } else {
        vdp.hint_counter = vdp.regs[10];
        if (i == active) {
            vdp.vblank = 1;
            vdp.vint_pending = 1;
            vint_line = (vdp.regs[1] & 0x20) != 0;
        }
    }
    s_run.hint_line = hint_line;
    s_run.vint_line = vint_line;

    g_snd_line = i;
    s_z80_off = 0;
    s_z80_line_target = 0;
    s_line_base = i * kMclkPerLine;
    if (*g_machine_links.gstage_lines != 0) g_machine_links.gstage_enter(kStageM68k);
}

// The line's game chunk as the budget grants it: false when the handlers'
// cycle debt takes the whole line.
bool grant_chunk() {
    uint32_t grant = k68kCyclesPerLine;
    if (s_irq_cycle_debt != 0) {
        if (s_irq_cycle_debt >= k68kCyclesPerLine) {
            if (s_irq_cycle_debt == k68kCyclesPerLine) s_irq_cycle_debt_level = 0;
            s_irq_cycle_debt -= k68kCyclesPerLine;
            return false;  // the handler already used this line's time
        }
        grant = k68kCyclesPerLine - s_irq_cycle_debt;
        s_irq_cycle_debt = 0;
        s_irq_cycle_debt_level = 0;
    }
    NativeRegisterBudget &b = g_native_register_budget;
    s_chunk_cycles = grant;
    g_scheduler_bus.clear_noprogress_run();
    b.remaining = static_cast<int32_t>(grant);
    b.divisor = 1;
    b.stamp = g_audio_cycle_counter;
    b.insn_base = g_native_insn_count;
    b.chunk_mode = 1;
    return true;
}

void run_game_chunk() {
    if (!grant_chunk()) return;
    NativeRegisterBudget &b = g_native_register_budget;
    if (!idle_chunk_virtual()) {
        idle_scheduler_chunk(true);
        s_run.granted = true;
        fiber_switch(fiber_game());
        s_run.granted = false;
        idle_scheduler_chunk(false);
        const int site = fiber_yield_site();
        if (site != kYieldBudget && site != kYieldSpinRead && site != kYieldIdle) idle_disturb();
        idle_after_resume();
    }
    b.chunk_mode = 0;
    b.insn_base = g_native_insn_count;
}

// The line's end after its chunk: a sleeping loop woken, latched interrupts
// delivered, the Z80's span, the vertical interrupt, the video line, the
// H-interrupt.
[[gnu::always_inline]] inline void line_close(uint32_t i) {
    GvdpState &vdp = g_machine.vdp;
    GbusState &bus = g_machine.bus;
    const bool hint_line = s_run.hint_line;
    const bool vint_line = s_run.vint_line;
    const bool stages = *g_machine_links.gstage_lines != 0;
    // A sleeping wait loop is woken before anything it could see happens.
    if (g_idle_sleeping && (vint_line || hint_line || s_own_vint_latched || s_own_hint_latched ||
                            i + 1 == kLinesPerFrame))
        idle_wake();

    if (fiber_game_running()) {
        if (s_own_vint_latched && sr_mask() <= 5) {
            s_own_vint_latched = 0;
            own_deliver_vint();
        }
        if (s_own_hint_latched && !s_irq_in_progress && (vdp.regs[0] & 0x10) && sr_mask() < 4)
            glue_own_interrupt(4);
    }

    if (bus.reset_released == 1 && bus.busreq_held == 0) {
        if (bus.z80_reset_armed) g_scheduler_bus.z80_reset_now();
        const int prev = stages ? g_machine_links.gstage_enter(kStageZ80) : 0;
        int32_t carry = g_machine.z80_line_carry;
        uint32_t end =
            g_machine_links.z80_run_span(carry > 0 ? uint32_t(carry) : 0, kZ80CyclesPerLine);
        if (stages) g_machine_links.gstage_enter(prev);
        g_machine.z80_line_carry = static_cast<int32_t>(end) - int32_t(kZ80CyclesPerLine);
    }
    s_z80_line_target = kZ80CyclesPerLine;

    if (vint_line) {
        g_machine.z80.state |= Z80S_INT;
        if (fiber_game_running()) {
            if (s_irq_in_progress) {
                s_own_vint_latched = 1;
            } else if (sr_mask() < 6) {
                s_own_vint_latched = 0;
                own_deliver_vint();
            } else {
                s_own_vint_latched = 1;
            }
        }
    }

    if (i < s_run.rendered) {
        const int prev = stages ? g_machine_links.gstage_enter(kStageVdp) : 0;
        bool interlace2 = (vdp.regs[12] & 0x06) == 0x06;
        uint32_t first = interlace2 ? 2 * i : i;
        uint32_t count = interlace2 ? 2 : 1;
        for (uint32_t out = first; out < first + count; ++out) {
            if (s_run.sink) {
                g_machine_links.video_output_line(s_run.sink, out);
            } else {
                if (vdp.regs[1] & 0x40) g_machine_links.sprite_eval_line(out);
                g_machine_links.gunit_add(kUnitVdpEvalRows, 1);
            }
        }
        if (stages) g_machine_links.gstage_enter(prev);
    }

    if (hint_line && fiber_game_running()) {
        if (s_irq_in_progress) s_own_hint_latched = 1;
        else glue_own_interrupt(4);
    }

    g_machine.line_clock += kMclkPerLine;
}

}  // namespace

void own_deliver_vint() { run_handler_natively(true); }

void scheduler_after_sr_write(uint16_t sr) {
    if (((sr >> 8) & 7) > 5) return;
    if (!g_native_register_budget.chunk_mode || !s_own_vint_latched) return;
    if (g_native_register_budget.interrupt_service || s_irq_in_progress) return;
    fiber_watchdog_clear();
    fiber_set_yield_site(kYieldInterrupt);
    fiber_switch(fiber_main());
}

void glue_own_interrupt(int level) {
    if (level == 6) {
        if (sr_mask() > 5) {
            s_own_vint_latched = 1;
        } else {
            s_own_vint_latched = 0;
            own_deliver_vint();
        }
    } else if (level == 4) {
        if (g_cpu.SR & 0x0400) {
            s_own_hint_latched = 1;
        } else {
            s_own_hint_latched = 0;
            run_handler_natively(false);
        }
    }
}

bool scheduler_next_line_here() {
    // Only a chunk the frame's loop granted, and only where the line's end
    // would run no handler and wake no loop, and the next line is this
    // frame's: anything else goes back to the main fiber.
    const uint32_t i = s_run.line;
    if (!s_run.granted || i + 1 >= kLinesPerFrame || s_run.vint_line || s_run.hint_line ||
        s_own_vint_latched || s_own_hint_latched || g_idle_sleeping || g_idle_recording ||
        s_irq_cycle_debt != 0)
        return false;
    // As run_game_chunk finishes a chunk that ended at a budget check.
    NativeRegisterBudget &b = g_native_register_budget;
    idle_scheduler_chunk(false);
    b.chunk_mode = 0;
    b.insn_base = g_native_insn_count;
    line_close(i);
    line_open(i + 1);
    // No debt (checked above, and the line's end ran no handler): the
    // whole line's chunk.
    grant_chunk();
    idle_scheduler_chunk(true);
    return true;
}

void machine_run_frame_ex(const VideoLineSink *line_sink) {
    s_run.sink = line_sink;
    s_run.rendered = (g_machine.vdp.regs[1] & 0x08) ? 240 : 224;
    for (uint32_t i = 0; i < kLinesPerFrame; ++i) {
        line_open(i);
        if (fiber_game_running() && fiber_game()) {
            run_game_chunk();
            i = s_run.line;  // where the chunks the fiber went on with left the frame
        }
        line_close(i);
    }
    g_snd_frame++;
}

SchedulerLatches scheduler_own_latches() {
    return {s_own_vint_latched != 0, s_own_hint_latched != 0};
}

void scheduler_set_own_latches(SchedulerLatches latches) {
    s_own_vint_latched = latches.vint ? 1 : 0;
    s_own_hint_latched = latches.hint ? 1 : 0;
}

void scheduler_clear_irq_debt() {
    s_irq_cycle_debt = 0;
    s_irq_cycle_debt_level = 0;
    s_chunk_cycles = 0;
}
