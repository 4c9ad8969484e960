#include "runtime/bus/guest_access.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access_vars.h"
#include "runtime/cpu.h"
#include "runtime/dispatch_frame.h"
#include "runtime/idle/idle_skip.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"

void guest_access_clear_watchdog() { fiber_watchdog_clear(); }

namespace {

constexpr uint32_t kMailboxLimit = 256;
constexpr uint32_t kNoProgressLimit = 4096;
constexpr uint64_t kSyncLogLimit = 16;

inline GbusState *bus() { return &g_machine.bus; }

void log_z80_sync(const char *what, uint64_t hit, uint32_t a, int service, int interleave) {
    const GbusState &b = g_machine.bus;
    std::fprintf(stderr,
                 "[Z80-SYNC] %s #%lu addr=$%06X service=%d interleave=%d z80pc=$%04X busreq=%d "
                 "reset_off=%d frame=%lu\n",
                 what, static_cast<unsigned long>(hit), a, service, interleave, g_machine.z80.pc,
                 b.busreq_held, b.reset_released, static_cast<unsigned long>(g_frame_count));
}

inline void watchdog_step(uint32_t a, int kind) {
    if (fiber_watchdog_add(1) == kBusWatchdogLimit - 1) watchdog_check(a, kind);
}

inline bool z80_side16(uint32_t a) {
    return (a >= 0xA00000 && a <= 0xA0FFFF) || (a & ~1u) == 0xA11100 || (a & ~1u) == 0xA11200;
}

inline bool z80_side32(uint32_t a) {
    uint32_t b = (a + 2) & 0xFFFFFF;
    return (a >= 0x9FFFFE && a <= 0xA0FFFF) || (a & ~1u) == 0xA11100 || (a & ~1u) == 0xA11200 ||
           (b & ~1u) == 0xA11100 || (b & ~1u) == 0xA11200;
}

// Brings the Z80 up to the 68000's time while a handler runs natively.
void z80_catch_up() {
    s_z80_sync_calls++;
    GbusState &b = g_machine.bus;
    int64_t adj = (g_machine.vdp.regs[1] & 0x08) ? 0 : -54720;
    int64_t pos = int64_t(scheduler_line_base()) + int64_t(scheduler_z80_line_target()) * 15;
    int64_t cap = pos < adj + 824220 ? adj + 824220 : adj + 1720260;
    int64_t now = int64_t(g_68k_stamp_rebase) + int64_t(g_audio_cycle_counter) * 7;
    int64_t target = now < cap ? now : cap;
    if (int64_t(scheduler_line_base()) >= target) return;
    int64_t cur = int64_t(scheduler_z80_line_target()) + g_machine.z80_line_carry;
    int64_t goal = (target - int64_t(scheduler_line_base())) / 15;
    if (cur >= goal) return;
    if (b.reset_released == 1 && b.busreq_held == 0) {
        if (b.z80_reset_armed) z80_reset_now();
        if (cap < now) s_z80_sync_capped++;
        const bool stages = *g_machine_links.gstage_lines != 0;
        const int prev = stages ? g_machine_links.gstage_enter(kStageZ80) : 0;
        uint32_t start = cur > 0 ? uint32_t(cur) : 0;
        uint32_t end = g_machine_links.z80_run_span(start, uint32_t(goal));
        if (stages) g_machine_links.gstage_enter(prev);
        s_z80_sync_runs++;
        s_z80_sync_cycles += uint64_t(int64_t(end) - cur);
        g_machine.z80_line_carry = int32_t(int64_t(end) - scheduler_z80_line_target());
    } else {
        s_z80_sync_halted++;
        s_z80_sync_halted_cycles += uint64_t(goal - cur);
        g_machine.z80_line_carry = int32_t(goal - scheduler_z80_line_target());
    }
}

inline void budget_step() {
    g_hybrid_cycle_counter += 10;
    const NativeRegisterBudget &b = g_native_register_budget;
    if (g_audio_cycle_counter >= g_budget_quiet_until && b.chunk_mode && !b.interrupt_service)
        check_cycle_budget();
}

inline void spin_read(uint32_t a) {
    if (g_native_register_budget.interrupt_service) {
        s_spin_addr = 0;
        s_spin_count = 0;
        return;
    }
    if (a != s_spin_addr) {
        s_spin_addr = a;
        s_spin_count = 1;
        if (g_idle_recording) idle_note_spin(false);
        return;
    }
    if (g_idle_recording) idle_note_spin(true);
    if (++s_spin_count > kSpinReadLimit) {
        s_spin_count = 0;
        if (fiber_main()) {
            game_stack_note("spin-read");
            fiber_set_yield_site(kYieldSpinRead);
            fiber_switch(fiber_main());
        }
    }
}

// Returns true when the poll is answered 0 at once.
bool mailbox_poll(uint32_t a) {
    const NativeRegisterBudget &b = g_native_register_budget;
    if (!b.chunk_mode || b.interrupt_service) return false;
    if (a == s_z80poll_last_addr) {
        if (++s_z80poll_streak > kMailboxLimit) {
            uint64_t hit = ++g_z80poll_fallback_hits;
            if (hit <= kSyncLogLimit)
                log_z80_sync("256-poll yield bound fired; answering $00", hit, a, 0,
                             int(b.chunk_mode));
            return true;
        }
    } else {
        s_z80poll_last_addr = a;
        s_z80poll_streak = 1;
    }
    g_z80poll_yields++;
    game_stack_note("z80-poll");
    fiber_set_yield_site(kYieldZ80Poll);
    fiber_switch(fiber_main());
    return false;
}

// z80_ram_unscheduled_poll answers 0 without a trace for every address
// outside the Z80's RAM: only those reach it.
inline bool unscheduled_poll(uint32_t a) {
    return a >= 0xA00000 && a <= 0xA03FFF && z80_ram_unscheduled_poll(a) != 0;
}

// Work RAM and the cartridge read in place where no battery RAM window can
// cover the address; everything else through the bus decode.
inline bool sram_may_cover(uint32_t a) {
    const GbusState &b = g_machine.bus;
    return b.sram_present && a >= b.sram_start && a <= b.sram_end;
}
inline uint16_t bus_read16(uint32_t address) {
    const uint32_t a = address & 0xFFFFFF;
    if (a >= 0xFF0000 && !sram_may_cover(a)) return guest_ram_word(a);
    if (a < 0x400000 && !sram_may_cover(a)) return guest_rom_word(a);
    return gbus_read16(bus(), a);
}
// The bus decode takes work RAM before anything else on a write.
inline void bus_write16(uint32_t address, uint16_t v) {
    const uint32_t a = address & 0xFFFFFF;
    if (a >= 0xFF0000) {
        ram_mark(a);
        ram_mark(a + 1);
        g_ram[a & 0xFFFF] = static_cast<uint8_t>(v >> 8);
        g_ram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(v);
        return;
    }
    gbus_write16(bus(), a, v);
}
inline void bus_write8(uint32_t a, uint8_t v) {
    if (a >= 0xFF0000) {
        ram_mark(a);
        g_ram[a & 0xFFFF] = v;
        return;
    }
    gbus_write8(bus(), a, v);
}

}  // namespace

void glue_clear_noprogress_run() {
    s_z80np_addr = 0;
    s_z80np_streak = 0;
    s_z80np_mark = 0;
}

void glue_clear_poll_runs() {
    s_spin_addr = 0;
    s_spin_count = 0;
    s_z80poll_last_addr = 0;
    s_z80poll_streak = 0;
    glue_clear_noprogress_run();
}

int z80_ram_unscheduled_poll(uint32_t a) {
    const NativeRegisterBudget &b = g_native_register_budget;
    bool z80_ram = a >= 0xA00000 && a <= 0xA03FFF;
    if (!b.interrupt_service) {
        if (b.chunk_mode || !z80_ram) return 0;
        uint64_t n = ++g_z80poll_unscheduled_reads;
        if (n <= kSyncLogLimit)
            log_z80_sync("Z80 RAM read outside any chunk or service", n, a, 0, 0);
    } else if (!z80_ram) {
        return 0;
    }
    uint64_t progress = g_machine_links.z80_progress();
    if (a != s_z80np_addr || progress != s_z80np_mark) {
        s_z80np_addr = a;
        s_z80np_mark = progress;
        s_z80np_streak = 1;
        return 0;
    }
    if (++s_z80np_streak <= kNoProgressLimit) return 0;
    uint64_t hit = ++g_z80poll_service_fallback_hits;
    if (hit <= kSyncLogLimit)
        log_z80_sync("no-progress poll bound fired; answering $00", hit, a,
                     int(b.interrupt_service), int(b.chunk_mode));
    s_z80np_streak = 0;
    return 1;
}

void watchdog_check(uint32_t a, int kind) {
    char reason[96];
    std::snprintf(reason, sizeof reason, "watchdog: %u bus accesses without yield",
                  unsigned(kBusWatchdogLimit));
    g_machine_links.crash_report_dump_persistent(reason, a, kind, g_frame_count);
    std::fputs("\n  Bus access history is absent from this build.\n", stderr);
    std::fflush(stderr);
    std::exit(2);
}

void report_z80_sync() {
    const IdleSkipStats idle = idle_skip_stats();
    std::fprintf(stderr, "[IDLE] skip=%s sleeps=%llu passes=%llu chunks=%llu divergences=%llu\n",
                 idle_skip_enabled() ? "on" : "off", (unsigned long long)idle.sleeps,
                 (unsigned long long)idle.passes, (unsigned long long)idle.chunks,
                 (unsigned long long)idle.divergences);
    std::fprintf(
        stderr,
        "[Z80-SYNC] service_syncs=%llu runs=%llu z80_cycles=%llu halted_advances=%llu "
        "halted_z80_cycles=%llu irq_caps=%llu | poll_yields=%lu yield_fallbacks=%lu "
        "service_fallbacks=%lu unscheduled_reads=%lu\n",
        (unsigned long long)s_z80_sync_calls, (unsigned long long)s_z80_sync_runs,
        (unsigned long long)s_z80_sync_cycles, (unsigned long long)s_z80_sync_halted,
        (unsigned long long)s_z80_sync_halted_cycles, (unsigned long long)s_z80_sync_capped,
        (unsigned long)g_z80poll_yields, (unsigned long)g_z80poll_fallback_hits,
        (unsigned long)g_z80poll_service_fallback_hits, (unsigned long)g_z80poll_unscheduled_reads);
}

// How every accessor starts: the 24-bit address, one count on the bus
// watchdog (kind 0 read, 1 write) and, while a handler runs natively, the Z80
// brought up to date before an access that reaches its side (`two_words`: a
// long access, which can reach it through its second word too).
inline uint32_t access_begin(uint32_t address, int kind, bool two_words) {
    uint32_t a = address & 0xFFFFFF;
    watchdog_step(a, kind);
    if (g_native_register_budget.interrupt_service && (two_words ? z80_side32(a) : z80_side16(a)))
        z80_catch_up();
    return a;
}

namespace {

// The budget check budget_step makes after its count; the gate first, as
// below it no check is due whatever the chunk.
inline bool budget_check_due() {
    const NativeRegisterBudget &b = g_native_register_budget;
    return g_audio_cycle_counter >= g_budget_quiet_until && b.chunk_mode && !b.interrupt_service;
}

// Below the quiet gate no budget check is due, and no pass is recorded: a
// recording shuts the gate before it begins and keeps it shut (no gate
// opens while one runs).
inline bool below_quiet_gate() { return g_audio_cycle_counter < g_budget_quiet_until; }

// spin_read below the quiet gate when it would call nothing (no yield):
// does what it does and returns true; otherwise changes nothing and
// returns false.
inline bool spin_read_quiet(uint32_t a) {
    if (g_native_register_budget.interrupt_service) {
        s_spin_addr = 0;
        s_spin_count = 0;
        return true;
    }
    if (a != s_spin_addr) {
        s_spin_addr = a;
        s_spin_count = 1;
        return true;
    }
    if (s_spin_count >= kSpinReadLimit) return false;
    ++s_spin_count;
    return true;
}

// The plain accessors keep the common case free of calls (and so of saved
// registers): where a hook, a yield or the budget check is due, the rest of
// the access goes on out of line, from that point, in the same order.
__attribute__((noinline)) uint16_t plain_read16_spin(uint32_t p) {
    spin_read(p);
    budget_step();
    return bus_read16(p);
}
__attribute__((noinline)) uint32_t plain_read32_spin(uint32_t p) {
    spin_read(p);
    budget_step();
    const uint32_t hi = bus_read16(p);
    return hi << 16 | bus_read16(p + 2);
}
__attribute__((noinline)) uint8_t plain_read8_check(uint32_t p) {
    check_cycle_budget();
    const uint16_t w = bus_read16(p & 0xFFFFFE);
    return static_cast<uint8_t>((p & 1) ? w : w >> 8);
}
// The rest of a plain read once the checks are done, where a battery RAM
// window may cover the address: through the bus decode.
__attribute__((noinline)) uint16_t plain_read16_bus(uint32_t p) { return bus_read16(p); }
__attribute__((noinline)) uint32_t plain_read32_bus(uint32_t p) {
    const uint32_t hi = bus_read16(p);
    return hi << 16 | bus_read16(p + 2);
}
__attribute__((noinline)) uint8_t plain_read8_bus(uint32_t p) {
    const uint16_t w = bus_read16(p & 0xFFFFFE);
    return static_cast<uint8_t>((p & 1) ? w : w >> 8);
}

// Big-endian words and longs of work RAM or the cartridge buffer whose bytes
// all lie inside it, in one load or store each.
inline uint16_t in_place16(const uint8_t *at) {
    uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return __builtin_bswap16(v);
}
inline uint32_t in_place32(const uint8_t *at) {
    uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return __builtin_bswap32(v);
}
inline void store_in_place16(uint8_t *at, uint16_t value) {
    const uint16_t v = __builtin_bswap16(value);
    std::memcpy(at, &v, sizeof v);
}
inline void store_in_place32(uint8_t *at, uint32_t value) {
    const uint32_t v = __builtin_bswap32(value);
    std::memcpy(at, &v, sizeof v);
}

__attribute__((noinline)) void ram_write8_note(uint32_t p, uint8_t value) {
    idle_note_write(p, value, 1);
    budget_step();
    ram_mark(p);
    g_ram[p & 0xFFFF] = value;
}
__attribute__((noinline)) void ram_write8_check(uint32_t p, uint8_t value) {
    check_cycle_budget();
    ram_mark(p);
    g_ram[p & 0xFFFF] = value;
}
__attribute__((noinline)) void ram_write16_note(uint32_t p, uint16_t value) {
    idle_note_write(p, value, 2);
    budget_step();
    bus_write16(p, value);
}
__attribute__((noinline)) void ram_write16_check(uint32_t p, uint16_t value) {
    check_cycle_budget();
    bus_write16(p, value);
}
__attribute__((noinline)) void ram_write32_note(uint32_t p, uint32_t value) {
    idle_note_write(p, value, 4);
    budget_step();
    bus_write16(p, static_cast<uint16_t>(value >> 16));
    bus_write16(p + 2, static_cast<uint16_t>(value));
}
__attribute__((noinline)) void ram_write32_check(uint32_t p, uint32_t value) {
    check_cycle_budget();
    bus_write16(p, static_cast<uint16_t>(value >> 16));
    bus_write16(p + 2, static_cast<uint16_t>(value));
}

// The general paths: every address outside the plain ones.
__attribute__((noinline)) uint16_t read16_general(uint32_t address) {
    uint32_t a = access_begin(address, 0, false);
    if (g_idle_on) idle_note_read(a);
    if (a == 0xA11100) {
        // Read before the budget check: the game sees the line as it was.
        uint16_t v = gbus_read16(bus(), a);
        budget_step();
        return v;
    }
    spin_read(a);
    budget_step();
    if (unscheduled_poll(a)) return 0;
    return bus_read16(a);
}

__attribute__((noinline)) uint32_t read32_general(uint32_t address) {
    uint32_t a = access_begin(address, 0, true);
    if (g_idle_on) {
        idle_note_read(a);
        idle_note_read((a + 2) & 0xFFFFFF);
    }
    spin_read(a);
    budget_step();
    if (unscheduled_poll(a)) return 0;
    uint32_t hi = bus_read16(a);
    return hi << 16 | bus_read16(a + 2);
}

__attribute__((noinline)) uint8_t read8_general(uint32_t address) {
    uint32_t a = access_begin(address, 0, false);
    if (g_idle_on) idle_note_read(a);
    if (a == 0xA11100) {
        uint16_t v = gbus_read16(bus(), 0xA11100);
        s_z80poll_last_addr = 0;
        s_z80poll_streak = 0;
        budget_step();
        return static_cast<uint8_t>(v >> 8);
    }
    if (a == 0xA01FFD || a == 0xA01FFF) {
        if (mailbox_poll(a)) return 0;
    } else {
        s_z80poll_last_addr = 0;
        s_z80poll_streak = 0;
    }
    if (unscheduled_poll(a)) return 0;
    budget_step();
    uint16_t w = bus_read16(a & 0xFFFFFE);
    return static_cast<uint8_t>((a & 1) ? w : w >> 8);
}

__attribute__((noinline)) void write8_general(uint32_t address, uint8_t value) {
    uint32_t a = access_begin(address, 1, false);
    if (g_idle_on) idle_note_write(a, value, 1);
    budget_step();
    bus_write8(a, value);
}

__attribute__((noinline)) void write16_general(uint32_t address, uint16_t value) {
    uint32_t a = access_begin(address, 1, false);
    if (g_idle_on) idle_note_write(a, value, 2);
    budget_step();
    bus_write16(a, value);
}

__attribute__((noinline)) void write32_general(uint32_t address, uint32_t value) {
    uint32_t a = access_begin(address, 1, true);
    if (g_idle_on) idle_note_write(a, value, 4);
    budget_step();
    bus_write16(a, static_cast<uint16_t>(value >> 16));
    bus_write16(a + 2, static_cast<uint16_t>(value));
}

}  // namespace

namespace {

// Whether a battery RAM window reaches a plain read whose words start at
// first and last, in work RAM (Ram) or the cartridge. A window lies above
// the cartridge's code and below work RAM, so the test that fails there
// comes first (the three are plain loads: their order changes nothing).
template <bool Ram>
inline bool sram_reaches(uint32_t first, uint32_t last) {
    const GbusState &b = g_machine.bus;
    if constexpr (Ram) return first <= b.sram_end && b.sram_present && last >= b.sram_start;
    else return last >= b.sram_start && b.sram_present && first <= b.sram_end;
}

// The bus watchdog's count on a plain read; true when it has run out. The
// stop then goes through watchdog_fired, a call the read returns through,
// so the read itself keeps no stack frame.
inline bool watchdog_runs_out() { return fiber_watchdog_add(1) == kBusWatchdogLimit - 1; }
// Kept out of the compiler's analyses across calls (GCC's noipa; clang has
// only noinline), so the read's tail call stays a jump.
#if defined(__clang__)
#define TVXQ_OPAQUE_CALL __attribute__((noinline))
#else
#define TVXQ_OPAQUE_CALL __attribute__((noipa))
#endif
// One per read size: a stop whose value the read would have to narrow is
// no tail call, and the read would keep a frame for it.
template <class T>
TVXQ_OPAQUE_CALL T watchdog_fired(uint32_t a) {
    watchdog_check(a, 0);
}

template <bool Ram>
inline const uint8_t *in_place_at(uint32_t p) {
    if constexpr (Ram) return g_ram + (p & 0xFFFF);
    else return g_rom + p;
}

// Plain accesses: work RAM or the cartridge with every byte of the access
// inside it. There the general path's Z80 catch-up and poll checks come to
// nothing and a read disturbs no wait loop, so such accesses (and work-RAM
// writes) take only the rest of it, in the same order. Each region's reads
// have their own copy of the path. A word or long read at or above the
// quiet gate goes on out of line from the spin-read run, whole.
template <bool Ram>
[[gnu::always_inline]] inline uint16_t plain_read16(uint32_t p) {
    if (watchdog_runs_out()) [[unlikely]]
        return watchdog_fired<uint16_t>(p);
    if (!below_quiet_gate() || !spin_read_quiet(p)) [[unlikely]]
        return plain_read16_spin(p);
    g_hybrid_cycle_counter += 10;
    if (sram_reaches<Ram>(p, p)) [[unlikely]]
        return plain_read16_bus(p);
    return in_place16(in_place_at<Ram>(p));
}

template <bool Ram>
[[gnu::always_inline]] inline uint32_t plain_read32(uint32_t p) {
    if (watchdog_runs_out()) [[unlikely]]
        return watchdog_fired<uint32_t>(p);
    if (!below_quiet_gate() || !spin_read_quiet(p)) [[unlikely]]
        return plain_read32_spin(p);
    g_hybrid_cycle_counter += 10;
    // Both words in place when no battery window reaches either.
    if (sram_reaches<Ram>(p, p + 2)) [[unlikely]]
        return plain_read32_bus(p);
    return in_place32(in_place_at<Ram>(p));
}

template <bool Ram>
[[gnu::always_inline]] inline uint8_t plain_read8(uint32_t p) {
    if (watchdog_runs_out()) [[unlikely]]
        return watchdog_fired<uint8_t>(p);
    s_z80poll_last_addr = 0;
    s_z80poll_streak = 0;
    g_hybrid_cycle_counter += 10;
    if (budget_check_due()) [[unlikely]]
        return plain_read8_check(p);
    if (sram_reaches<Ram>(p & 0xFFFFFE, p & 0xFFFFFE)) [[unlikely]]
        return plain_read8_bus(p);
    return *in_place_at<Ram>(p);
}

// The accessors' whole paths, for them and for MOVEM's runs below.
[[gnu::always_inline]] inline uint16_t read16_access(uint32_t address) {
    const uint32_t p = address & 0xFFFFFF;
    if (p >= 0xFF0000) {
        if (p <= 0xFFFFFE) [[likely]]
            return plain_read16<true>(p);
    } else if (p <= 0x3FFFFE) [[likely]] {
        return plain_read16<false>(p);
    }
    return read16_general(address);
}

[[gnu::always_inline]] inline uint32_t read32_access(uint32_t address) {
    const uint32_t p = address & 0xFFFFFF;
    if (p >= 0xFF0000) {
        if (p <= 0xFFFFFC) [[likely]]
            return plain_read32<true>(p);
    } else if (p <= 0x3FFFFC) [[likely]] {
        return plain_read32<false>(p);
    }
    return read32_general(address);
}

[[gnu::always_inline]] inline void write16_access(uint32_t address, uint16_t value) {
    const uint32_t p = address & 0xFFFFFF;
    if (p < 0xFF0000 || p > 0xFFFFFE) [[unlikely]]
        return write16_general(address, value);
    watchdog_step(p, 1);
    if (g_idle_logging && g_idle_on) [[unlikely]]
        return ram_write16_note(p, value);
    g_hybrid_cycle_counter += 10;
    if (budget_check_due()) [[unlikely]]
        return ram_write16_check(p, value);
    ram_mark(p);
    store_in_place16(g_ram + (p & 0xFFFF), value);
}

[[gnu::always_inline]] inline void write32_access(uint32_t address, uint32_t value) {
    const uint32_t p = address & 0xFFFFFF;
    if (p < 0xFF0000 || p > 0xFFFFFC) [[unlikely]]
        return write32_general(address, value);
    watchdog_step(p, 1);
    if (g_idle_logging && g_idle_on) [[unlikely]]
        return ram_write32_note(p, value);
    g_hybrid_cycle_counter += 10;
    if (budget_check_due()) [[unlikely]]
        return ram_write32_check(p, value);
    ram_mark(p);
    store_in_place32(g_ram + (p & 0xFFFF), value);
}

// MOVEM's runs of registers: each access made as the accessor of its size
// makes it and A7's movement counted as the routine contract counts it, in
// the instruction's order.
//
// A run of n accesses whose bytes all lie in work RAM out of any battery
// window, while no hook, yield, check or watchdog stop can come due on any
// of them, is made in one pass: nothing between its accesses can change
// what each finds (no time is charged inside an instruction), so each
// access's bookkeeping comes to the run's: the watchdog and hybrid counts
// move by n, the spin-read run ends on the last address (the addresses all
// differ) and every store marks its step.
inline void count_plain_run(int n) {
    fiber_watchdog_add(n);
    g_hybrid_cycle_counter += 10 * static_cast<uint64_t>(n);
}
// The run's bytes lie in work RAM where no battery window reaches its
// words, and neither the watchdog nor the budget check is due on any of its
// accesses; lo is the lowest address, bytes the run's span.
inline bool plain_run(uint32_t lo, uint32_t bytes, int n) {
    const uint32_t p = lo & 0xFFFFFF;
    if (p < 0xFF0000 || p > 0x1000000 - bytes) return false;
    if (fiber_watchdog_count() >= kBusWatchdogLimit - n) return false;
    if (budget_check_due()) return false;
    return !sram_reaches<true>(p, p + bytes - 2);
}

template <bool Long>
void movem_predec(int an, uint16_t mask, bool counted) {
    constexpr int32_t step = Long ? 4 : 2;
    const uint32_t an_before = g_cpu.A[an];
    const int n = __builtin_popcount(mask);
    const uint32_t lo = an_before - static_cast<uint32_t>(step * n);
    if (n > 0 && plain_run(lo, static_cast<uint32_t>(step * n), n) &&
        !(g_idle_logging && g_idle_on)) {
        count_plain_run(n);
        // Stored from the lowest address up (nothing sees their order), the
        // listed An with its value from before: it moves after the run.
        uint32_t regs[16];
        std::memcpy(regs, g_cpu.D, sizeof g_cpu.D);
        std::memcpy(regs + 8, g_cpu.A, sizeof g_cpu.A);
        uint32_t a = lo;
        for (uint32_t m = mask; m; m &= m - 1) {
            const uint32_t v = regs[__builtin_ctz(m)];
            if constexpr (Long) store_in_place32(g_ram + (a & 0xFFFF), v);
            else store_in_place16(g_ram + (a & 0xFFFF), static_cast<uint16_t>(v));
            a += static_cast<uint32_t>(step);
        }
        // The run is shorter than a step of the marks: its first and last
        // stores mark every step its stores mark.
        ram_mark(lo);
        ram_mark(a - static_cast<uint32_t>(step));
        g_cpu.A[an] = lo;
        if (an == 7 && counted) g_split_sp_popped -= step * n;
        return;
    }
    for (int r = 15; r >= 0; --r) {
        if (!(mask & (1u << r))) continue;
        const uint32_t v = r < 8 ? g_cpu.D[r] : r - 8 == an ? an_before : g_cpu.A[r - 8];
        if (an == 7 && counted) {
            g_cpu.A[7] -= static_cast<uint32_t>(step);
            g_split_sp_popped -= step;
        } else {
            g_cpu.A[an] -= static_cast<uint32_t>(step);
        }
        if constexpr (Long) write32_access(g_cpu.A[an], v);
        else write16_access(g_cpu.A[an], static_cast<uint16_t>(v));
    }
}
template <bool Long>
void movem_postinc(int an, uint16_t mask, bool counted) {
    constexpr int32_t step = Long ? 4 : 2;
    const int n = __builtin_popcount(mask);
    const uint32_t lo = g_cpu.A[an];
    if (n > 0 && plain_run(lo, static_cast<uint32_t>(step * n), n) &&
        !g_native_register_budget.interrupt_service && !g_idle_recording &&
        !(n == 1 && (lo & 0xFFFFFF) == s_spin_addr) &&
        !((lo & 0xFFFFFF) == s_spin_addr && s_spin_count >= kSpinReadLimit)) {
        count_plain_run(n);
        // Loaded into a copy of the registers; the listed An takes its moved
        // value after the run.
        uint32_t regs[16];
        std::memcpy(regs, g_cpu.D, sizeof g_cpu.D);
        std::memcpy(regs + 8, g_cpu.A, sizeof g_cpu.A);
        uint32_t a = lo;
        for (uint32_t m = mask; m; m &= m - 1) {
            const uint8_t *at = g_ram + (a & 0xFFFF);
            uint32_t v;
            if constexpr (Long) v = in_place32(at);
            else
                v = static_cast<uint32_t>(
                    static_cast<int32_t>(static_cast<int16_t>(in_place16(at))));
            regs[__builtin_ctz(m)] = v;
            a += static_cast<uint32_t>(step);
        }
        std::memcpy(g_cpu.D, regs, sizeof g_cpu.D);
        std::memcpy(g_cpu.A, regs + 8, sizeof g_cpu.A);
        s_spin_addr = (a - static_cast<uint32_t>(step)) & 0xFFFFFF;
        s_spin_count = 1;
        g_cpu.A[an] = a;
        if (an == 7 && counted) g_split_sp_popped += step * n;
        return;
    }
    for (int r = 0; r < 16; ++r) {
        if (!(mask & (1u << r))) continue;
        const uint32_t a = g_cpu.A[an];
        uint32_t v;
        if constexpr (Long) v = read32_access(a);
        else
            v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(read16_access(a))));
        if (an == 7 && counted) {
            g_cpu.A[7] += static_cast<uint32_t>(step);
            g_split_sp_popped += step;
        } else {
            g_cpu.A[an] += static_cast<uint32_t>(step);
        }
        if (r < 8) g_cpu.D[r] = v;
        else if (r - 8 != an) g_cpu.A[r - 8] = v;
    }
}

}  // namespace

// The one-pass tests and bookkeeping of movem_predec and movem_postinc, for
// the callers that move the data themselves.
bool guest_movem_plain_stores(uint32_t lo, int n, uint32_t step) {
    const uint32_t bytes = step * static_cast<uint32_t>(n);
    if (!(n > 0 && plain_run(lo, bytes, n) && !(g_idle_logging && g_idle_on))) return false;
    count_plain_run(n);
    ram_mark(lo);
    ram_mark(lo + bytes - step);
    return true;
}

bool guest_movem_plain_loads(uint32_t lo, int n, uint32_t step) {
    const uint32_t bytes = step * static_cast<uint32_t>(n);
    if (g_native_register_budget.interrupt_service) {
        // While a handler runs natively every read ends the spin-read run
        // (and no check is due): each access leaves it cleared.
        if (!(n > 0 && plain_run(lo, bytes, n))) return false;
        count_plain_run(n);
        s_spin_addr = 0;
        s_spin_count = 0;
        return true;
    }
    if (!(n > 0 && plain_run(lo, bytes, n) && !g_native_register_budget.interrupt_service &&
          !g_idle_recording && !(n == 1 && (lo & 0xFFFFFF) == s_spin_addr) &&
          !((lo & 0xFFFFFF) == s_spin_addr && s_spin_count >= kSpinReadLimit)))
        return false;
    count_plain_run(n);
    s_spin_addr = (lo + bytes - step) & 0xFFFFFF;
    s_spin_count = 1;
    return true;
}

void guest_movem_predec(int an, uint16_t mask, bool is_long, bool counted) {
    if (is_long) movem_predec<true>(an, mask, counted);
    else movem_predec<false>(an, mask, counted);
}

void guest_movem_postinc(int an, uint16_t mask, bool is_long, bool counted) {
    if (is_long) movem_postinc<true>(an, mask, counted);
    else movem_postinc<false>(an, mask, counted);
}

extern "C" uint16_t m68k_read16(uint32_t address) { return read16_access(address); }

extern "C" uint32_t m68k_read32(uint32_t address) { return read32_access(address); }

extern "C" uint8_t m68k_read8(uint32_t address) {
    const uint32_t p = address & 0xFFFFFF;
    if (p >= 0xFF0000) return plain_read8<true>(p);
    if (p <= 0x3FFFFF) [[likely]]
        return plain_read8<false>(p);
    return read8_general(address);
}

// Work-RAM writes: the wait-loop hook does something there only while a
// pass's writes are logged.
extern "C" void m68k_write8(uint32_t address, uint8_t value) {
    const uint32_t p = address & 0xFFFFFF;
    if (p < 0xFF0000) [[unlikely]]
        return write8_general(address, value);
    watchdog_step(p, 1);
    if (g_idle_logging && g_idle_on) [[unlikely]]
        return ram_write8_note(p, value);
    g_hybrid_cycle_counter += 10;
    if (budget_check_due()) [[unlikely]]
        return ram_write8_check(p, value);
    ram_mark(p);
    g_ram[p & 0xFFFF] = value;
}

extern "C" void m68k_write16(uint32_t address, uint16_t value) { write16_access(address, value); }

extern "C" void m68k_write32(uint32_t address, uint32_t value) { write32_access(address, value); }

extern "C" uint8_t glue_peek8(uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    const GbusState *b = bus();
    if (a >= 0xA00000 && a <= 0xA0FFFF && (a & 0xE000) == 0) return b->z80_ram[a & 0x1FFF];
    if (gbus_sram_hit(b, a)) {
        uint32_t size = b->sram_size ? b->sram_size : 1;
        return b->sram[((a - b->sram_start) % size) & (sizeof(b->sram) - 1)];
    }
    uint16_t w = gbus_peek16(a & 0xFFFFFE);
    return static_cast<uint8_t>((a & 1) ? w : w >> 8);
}

extern "C" uint16_t glue_peek16(uint32_t address) { return gbus_peek16(address); }

extern "C" uint32_t glue_peek32(uint32_t address) {
    return uint32_t(gbus_peek16(address)) << 16 | gbus_peek16(address + 2);
}

extern "C" void glue_poke8(uint32_t address, uint8_t value) {
    idle_disturb();
    gbus_write8(bus(), address, value);
}

extern "C" void glue_poke16(uint32_t address, uint16_t value) {
    idle_disturb();
    gbus_write16(bus(), address, value);
}

extern "C" void glue_poke32(uint32_t address, uint32_t value) {
    glue_poke16(address, static_cast<uint16_t>(value >> 16));
    glue_poke16(address + 2, static_cast<uint16_t>(value));
}
