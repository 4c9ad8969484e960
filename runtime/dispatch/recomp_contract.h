// The contract every recompiled routine is written on: how a unit accounts
// guest time, moves the guest stack, calls, returns, jumps, yields and traps.
// Units are written on the instruction layer (runtime/recomp_ops.h), which
// carries out each instruction and hands its bookkeeping to these helpers,
// with call sites and return addresses as data:
//
//   extern "C" void func_0151F0(void) {
//       moveq(42, Dn(0));                          // MOVEQ #42,D0
//       if (jsr_l(0x0151F4, at_01CCD4)) return;    // JSR $01CCD4
//       return rts();
//   }
//
// Nothing else in a unit keeps counters, frames or stack state.
#pragma once

#include <cstdint>

#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/idle/idle_skip.h"
#include "runtime/m68k_model.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"

// The return-address push of a call site; returns the slot (the new A7).
// In line: every call makes it.
inline uint32_t recomp_push_return(uint32_t return_address) {
    uint32_t a7 = g_cpu.A[7];
    if (a7 >= 0x1000000u) a7 &= 0xFFFFFF;
    a7 = a7 < 0xFFFFF7u ? a7 - 4 : 0xFFFFF2u;
    g_cpu.A[7] = a7;
    m68k_write32(a7, return_address);
    return a7;
}

// ---------------------------------------------------------------------------
// Cycle figures: the native timing table of the shared 68000 model
// (published MC68000 execution times, with the fixed figures this system
// charges where the tables depend on data or on the outcome).

using RecompEa = M68kEa;

// Effective-address calculation time for a byte/word or a long operand.
constexpr uint32_t recomp_ea_time(RecompEa ea, bool is_long) {
    return m68k_ea_time(ea, is_long ? kM68kLong : kM68kWord);
}
constexpr uint32_t recomp_native_cycles(M68kOp op, M68kEa ea = kEaDn, int size = -1) {
    M68kForm f;
    f.op = op;
    f.ea = ea;
    f.size = static_cast<int8_t>(size);
    return m68k_native_cycles(f);
}

constexpr uint32_t kCyclesBcc = recomp_native_cycles(M68kOp::Bcc);    // taken or not
constexpr uint32_t kCyclesDbf = recomp_native_cycles(M68kOp::Dbcc);   // whatever the counter does
constexpr uint32_t kCyclesSccDn = recomp_native_cycles(M68kOp::Scc);  // Scc on a data register
constexpr uint32_t kCyclesBra = recomp_native_cycles(M68kOp::Bra);
constexpr uint32_t kCyclesBsr = recomp_native_cycles(M68kOp::Bsr);
constexpr uint32_t kCyclesJsrAbsL = recomp_native_cycles(M68kOp::Jsr, kEaAbsL);
constexpr uint32_t kCyclesJsrAbsW = recomp_native_cycles(M68kOp::Jsr, kEaAbsW);
constexpr uint32_t kCyclesJsrAn = recomp_native_cycles(M68kOp::Jsr, kEaInd);  // JSR (An)
constexpr uint32_t kCyclesJmpAbsL = recomp_native_cycles(M68kOp::Jmp, kEaAbsL);
constexpr uint32_t kCyclesJmpAn = recomp_native_cycles(M68kOp::Jmp, kEaInd);  // JMP (An)
constexpr uint32_t kCyclesRts = recomp_native_cycles(M68kOp::Rts);
constexpr uint32_t kCyclesRte = recomp_native_cycles(M68kOp::Rte);
// MOVE #imm,SR; MOVE (A7)+,SR
constexpr uint32_t kCyclesMoveSrImm = recomp_native_cycles(M68kOp::MoveSr, kEaImm, kM68kWord);
constexpr uint32_t kCyclesShiftWordReg = [] {
    M68kForm f;
    f.op = M68kOp::Lsl;
    f.size = kM68kWord;
    f.dynamic = true;
    return m68k_native_cycles(f);
}();
constexpr uint32_t recomp_mul_cycles(RecompEa ea) {
    return recomp_native_cycles(M68kOp::Mulu, ea, kM68kWord);
}
constexpr uint32_t recomp_divu_cycles(RecompEa ea) {
    return recomp_native_cycles(M68kOp::Divu, ea, kM68kWord);
}
constexpr uint32_t recomp_divs_cycles(RecompEa ea) {
    return recomp_native_cycles(M68kOp::Divs, ea, kM68kWord);
}
// MOVEM of n registers: to memory 8 + 4n (word) or 8 + 8n (long), from
// memory 12 + 4n or 12 + 8n, plus the address mode's own figure.
constexpr uint32_t recomp_movem_cycles(uint32_t n, bool is_long, bool to_memory,
                                       RecompEa ea = kEaPreDec) {
    M68kForm f;
    f.op = M68kOp::Movem;
    f.size = is_long ? kM68kLong : kM68kWord;
    f.ea = ea;
    f.n = static_cast<uint8_t>(n);
    f.to_ea = to_memory;
    return m68k_native_cycles(f);
}

// ---------------------------------------------------------------------------
// Per-instruction accounting.

// The check after a charge of c cycles, once the time has passed the quiet
// gate: the vertical-blank test and whatever it calls. Below the gate the
// check would find what the one that opened it found, so the charge's one
// test is against the gate alone.
[[gnu::noinline, gnu::cold]] void recomp_check_after_charge();
inline void recomp_check_due(uint32_t c) {
    if (g_audio_cycle_counter >= g_budget_quiet_until || c == 0) [[unlikely]]
        recomp_check_after_charge();
}

// Charges one instruction of c cycles.
inline void recomp_step(uint32_t c) {
    g_native_insn_count += 1;
    g_audio_cycle_counter += c;
    g_cycle_accumulator += c;
    recomp_check_due(c);
}

// True when a register-only run of s cycles may be charged in one step.
// While the quiet gate is open the budget outlasts any run that ends below
// it, as the full test would find.
inline bool recomp_span_ready(uint32_t s) {
    const uint32_t quiet = g_budget_quiet_until;
    const uint32_t now = g_audio_cycle_counter;
    if (quiet > now && quiet - now > s) return true;
    if (g_vblank_threshold <= 255712 && g_cycle_accumulator < g_vblank_threshold &&
        g_vblank_threshold - g_cycle_accumulator > s)
        return true;
    return genesis_native_register_span_ready(s) != 0;
}

// Charges a run of two or more register-only instructions, already carried
// out, whose cycle figures are C...: in one step when the span-ready test
// passes, else one by one in order.
template <uint32_t... C>
inline void recomp_span() {
    static_assert(sizeof...(C) >= 2, "a span is two or more instructions");
    constexpr uint32_t s = (C + ...);
    idle_disturb();  // charged whole or one by one as the budget stands: no waiting loop
    if (recomp_span_ready(s)) {
        g_native_span_count += 1;
        g_native_insn_count += sizeof...(C);
        g_audio_cycle_counter += s;
        g_cycle_accumulator += s;
        recomp_check_due(s);
    } else {
        (recomp_step(C), ...);
    }
}

// ---------------------------------------------------------------------------
// Operand sizes, register merges and condition codes.

enum RecompSize : int { kSizeB = 0, kSizeW = 1, kSizeL = 2 };

constexpr uint32_t recomp_size_mask(int size) { return m68k_size_mask(size); }
constexpr uint32_t recomp_size_msb(int size) { return m68k_size_msb(size); }
constexpr uint32_t recomp_sext(uint32_t v, int size) { return m68k_sext(v, size); }
// Absolute short address: sign-extended, so $E8DE is $FFE8DE.
constexpr uint32_t recomp_abs_w(uint16_t w) { return recomp_sext(w, kSizeW); }

// A byte or word result replaces only the low bits of a data register.
inline void recomp_set_d(int n, uint32_t v, int size) {
    const uint32_t m = recomp_size_mask(size);
    g_cpu.D[n] = (g_cpu.D[n] & ~m) | (v & m);
}
// A word written to an address register is sign-extended.
inline void recomp_set_a(int n, uint32_t v, int size) { g_cpu.A[n] = recomp_sext(v, size); }

inline void recomp_set_ccr(uint16_t keep_mask, uint16_t bits) {
    g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & keep_mask) | bits);
}
inline uint16_t recomp_nz(uint32_t v, int size) { return m68k_nz(v, size); }
// MOVE, MOVEQ, TST, AND, OR, EOR, NOT, CLR, SWAP, EXT, MUL: N and Z, V and C clear, X kept.
inline void recomp_flags_logic(uint32_t v, int size) {
    g_cpu.SR = m68k_flags_logic(g_cpu.SR, v, size);
}
// d + s with X, N, Z, V, C; the result masked to size.
inline uint32_t recomp_add(uint32_t s, uint32_t d, int size) {
    return m68k_add(s, d, size, g_cpu.SR);
}
// d - s with X, N, Z, V, C.
inline uint32_t recomp_sub(uint32_t s, uint32_t d, int size) {
    return m68k_sub(s, d, size, g_cpu.SR);
}
// CMP d - s: N, Z, V, C; X kept.
inline void recomp_cmp(uint32_t s, uint32_t d, int size) { m68k_cmp(s, d, size, g_cpu.SR); }
// The 68000 condition cc (0 T, 1 F, 2 HI ... 15 LE) on the current flags.
inline bool recomp_cond(int cc) { return m68k_cond(g_cpu.SR, cc); }

// DBcc Dn: unless cc holds, the low word counts down; true while the loop
// goes on (the counter has not run out). Charged 10 either way.
inline bool recomp_dbcc(int cc, int dn) {
    bool loop = false;
    if (!recomp_cond(cc)) {
        const uint16_t c = static_cast<uint16_t>(g_cpu.D[dn] - 1);
        recomp_set_d(dn, c, kSizeW);
        loop = c != 0xFFFF;
    }
    recomp_step(kCyclesDbf);
    return loop;
}
// DBF (DBRA) Dn.
inline bool recomp_dbf(int dn) { return recomp_dbcc(1, dn); }

// ---------------------------------------------------------------------------
// The guest stack. Every movement of A7 by a unit's own instructions goes
// through these, so g_split_sp_popped follows the invocation's net upward
// movement across all of its pieces (return-address pushes and pops of call
// sites are not counted).

inline void recomp_sp_add(int32_t delta) {
    g_cpu.A[7] += static_cast<uint32_t>(delta);
    g_split_sp_popped += delta;
}
// Moves A7 over data that is not this invocation's and not a return address
// (a routine that restores registers its caller's caller saved): it does
// not count toward the levels an RTS unwinds.
inline void recomp_sp_add_uncounted(int32_t delta) { g_cpu.A[7] += static_cast<uint32_t>(delta); }
inline void recomp_push16(uint16_t v) {
    recomp_sp_add(-2);
    m68k_write16(g_cpu.A[7], v);
}
inline void recomp_push32(uint32_t v) {
    recomp_sp_add(-4);
    m68k_write32(g_cpu.A[7], v);
}
inline uint16_t recomp_pop16() {
    uint16_t v = m68k_read16(g_cpu.A[7]);
    recomp_sp_add(2);
    return v;
}
inline uint32_t recomp_pop32() {
    uint32_t v = m68k_read32(g_cpu.A[7]);
    recomp_sp_add(4);
    return v;
}

// MOVEM to -(An): mask bit i is D0-D7 (0-7) and A0-A7 (8-15); the highest
// register goes first, at the highest address. An itself, when listed, is
// stored with its value from before the instruction, as the 68000 does.
//
// Where the run can be made in one pass (guest_movem_plain_stores), the data
// moves here, unrolled over the call site's list; otherwise access by access.
template <bool Long>
[[gnu::always_inline]] inline void recomp_movem_predec_sized(int an, uint16_t mask, bool counted) {
    constexpr uint32_t step = Long ? 4 : 2;
    const int n = __builtin_popcount(mask);
    const uint32_t bytes = step * static_cast<uint32_t>(n);
    const uint32_t lo = g_cpu.A[an] - bytes;
    if (!guest_movem_plain_stores(lo, n, step)) [[unlikely]] {
        guest_movem_predec(an, mask, Long, counted);
        return;
    }
    // From the lowest address up; the listed An with its value from
    // before, as it moves after the run.
    uint8_t *const at = g_ram + (lo & 0xFFFF);
    uint32_t off = 0;
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
        if (!(mask & (1u << r))) continue;
        const uint32_t v = r < 8 ? g_cpu.D[r] : g_cpu.A[r - 8];
        if constexpr (Long) {
            const uint32_t be = __builtin_bswap32(v);
            __builtin_memcpy(at + off, &be, sizeof be);
        } else {
            const uint16_t be = __builtin_bswap16(static_cast<uint16_t>(v));
            __builtin_memcpy(at + off, &be, sizeof be);
        }
        off += step;
    }
    g_cpu.A[an] = lo;
    if (an == 7 && counted) g_split_sp_popped -= static_cast<int32_t>(bytes);
}
[[gnu::always_inline]] inline void recomp_movem_predec(int an, uint16_t mask, bool is_long,
                                                       bool counted = true) {
    if (is_long) recomp_movem_predec_sized<true>(an, mask, counted);
    else recomp_movem_predec_sized<false>(an, mask, counted);
}
// MOVEM from (An)+: D0 first; word loads are sign-extended to 32 bits.
// counted = false for A7 over data that is not this invocation's (as
// recomp_sp_add_uncounted). In one pass (guest_movem_plain_loads) as
// above where the run allows it.
template <bool Long>
[[gnu::always_inline]] inline void recomp_movem_postinc_sized(int an, uint16_t mask, bool counted) {
    constexpr uint32_t step = Long ? 4 : 2;
    const int n = __builtin_popcount(mask);
    const uint32_t bytes = step * static_cast<uint32_t>(n);
    const uint32_t lo = g_cpu.A[an];
    if (!guest_movem_plain_loads(lo, n, step)) [[unlikely]] {
        guest_movem_postinc(an, mask, Long, counted);
        return;
    }
    // The listed An takes its moved value after the run.
    const uint8_t *const at = g_ram + (lo & 0xFFFF);
    uint32_t off = 0;
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
        if (!(mask & (1u << r))) continue;
        uint32_t v;
        if constexpr (Long) {
            __builtin_memcpy(&v, at + off, sizeof v);
            v = __builtin_bswap32(v);
        } else {
            uint16_t w;
            __builtin_memcpy(&w, at + off, sizeof w);
            v = static_cast<uint32_t>(
                static_cast<int32_t>(static_cast<int16_t>(__builtin_bswap16(w))));
        }
        if (r < 8) g_cpu.D[r] = v;
        else g_cpu.A[r - 8] = v;
        off += step;
    }
    g_cpu.A[an] = lo + bytes;
    if (an == 7 && counted) g_split_sp_popped += static_cast<int32_t>(bytes);
}
[[gnu::always_inline]] inline void recomp_movem_postinc(int an, uint16_t mask, bool is_long,
                                                        bool counted = true) {
    if (is_long) recomp_movem_postinc_sized<true>(an, mask, counted);
    else recomp_movem_postinc_sized<false>(an, mask, counted);
}

// ---------------------------------------------------------------------------
// Calls. Each returns true when the calling unit must return at once (the
// guest discarded this level's return address, or the rest of the routine
// ran as a continuation by address); the call's cycles are then charged
// already where the rules say so.
//
//   if (recomp_jsr(site, return_address, target, func_target)) return;

// Slow paths of the call sites (recomp_contract.cpp).
enum RecompSiteKind : int { kSiteStatic = 0, kSiteDynamic = 1 };
// A stack mismatch after a call: with GENESIS_STRICT_JSR_STACK present it
// prints the site's message and exits with status 3; otherwise it returns.
void recomp_stack_mismatch(int kind, uint32_t site, uint32_t target, uint32_t pre, uint32_t slot,
                           uint32_t post);
// The RETW continuation: the callee left address in the slot.
void recomp_retw_continue(uint32_t site, uint32_t address);

inline bool recomp_unwinding(uint32_t cycles) {
    if (*g_rte_pending_ptr == 0) return false;
    // Levels under a fresh stack: their calls never return on the guest.
    if (g_recomp_restart_frame) return true;
    *g_rte_pending_ptr -= 1;
    recomp_step(cycles);
    return true;
}

// Static call (JSR abs, BSR) from site with return address ret to target.
// unit is the target's routine; null (no routine known) or an odd target
// runs the target by address through the frame. Out of line: a call site
// is one call and one test.
bool recomp_call(uint32_t site, uint32_t ret, uint32_t target, RecompRoutine unit, uint32_t cycles);
inline bool recomp_jsr(uint32_t site, uint32_t ret, uint32_t target, RecompRoutine unit) {
    return recomp_call(site, ret, target, unit, kCyclesJsrAbsL);
}
inline bool recomp_bsr(uint32_t site, uint32_t ret, uint32_t target, RecompRoutine unit) {
    return recomp_call(site, ret, target, unit, kCyclesBsr);
}

// Dynamic call (JSR (An), JSR through a computed address) to target.
bool recomp_call_dynamic(uint32_t site, uint32_t ret, uint32_t target,
                         uint32_t cycles = kCyclesJsrAn);

// ---------------------------------------------------------------------------
// Tail transfers, returns.
//
//   return recomp_tail(0x01B672, func_01B672, kCyclesBcc);

// The frame to store a tail transfer in; no frame is a fatal stop.
inline DispatchFrame *recomp_tail_frame(uint32_t target) {
    DispatchFrame *f = g_recomp_native_frame;
    if (!f) recomp_no_frame_fatal(target);
    return f;
}
// Stores a transfer to a known target without charging anything (a piece
// that runs into the next piece's address).
inline void recomp_fallthrough(uint32_t target, RecompRoutine unit) {
    DispatchFrame *f = recomp_tail_frame(target);
    f->pending = 1;
    f->target = target;
    if (unit && (target & 1) == 0) {
        f->routine = unit;
        g_native_direct_tails += 1;
    } else {
        f->routine = nullptr;
    }
}
// BRA, JMP abs, a taken Bcc into another unit: charged, then stored.
inline void recomp_tail(uint32_t target, RecompRoutine unit, uint32_t cycles) {
    recomp_step(cycles);
    recomp_fallthrough(target, unit);
}
// JMP (An), a table jump: charged, then stored & $FFFFFF for lookup.
inline void recomp_tail_computed(uint32_t address, uint32_t cycles = kCyclesJmpAn) {
    recomp_step(cycles);
    DispatchFrame *f = recomp_tail_frame(address);
    f->pending = 1;
    f->target = address & 0xFFFFFF;
    f->routine = nullptr;
}

// RTS: the call site pops; a net upward movement of whole return addresses
// unwinds that many native levels.
inline void recomp_rts() {
    if (g_split_sp_popped > 3) {
        *g_rte_pending_ptr = g_split_sp_popped >> 2;
        g_split_sp_popped = 0;
    }
    recomp_step(kCyclesRts);
}
// RTE: SR and PC from the stack, A7 + 6, this handler's frame unwinds.
inline void recomp_rte() {
    const uint32_t sp = g_cpu.A[7];
    g_cpu.SR = m68k_read16(sp);
    g_cpu.PC = m68k_read32(sp + 2);
    g_cpu.A[7] = sp + 6;
    recomp_step(kCyclesRte);
    *g_rte_pending_ptr = 1;
}

// ---------------------------------------------------------------------------
// Yields.

// MOVE to SR (any SR write): stores value & $A71F; with a mask below 6 it
// lets a latched vertical blank in before the instruction is charged.
inline void recomp_move_sr(uint16_t value, uint32_t cycles = kCyclesMoveSrImm) {
    g_cpu.SR = static_cast<uint16_t>(value & 0xA71F);
    scheduler_after_sr_write(g_cpu.SR);
    recomp_step(cycles);
}
// Back edge of a loop that polls memory an interrupt handler changes.
inline void recomp_irq_poll_yield() { fiber_yield_poll("irq-poll"); }
// The head of a loop that waits for memory an interrupt changes, visited at
// the start of every pass with the address of the loop's first instruction:
// a pass that leaves the machine as it found it may be charged instead of
// run until something changes (runtime/idle/idle_skip.h).
inline void recomp_wait_edge(uint32_t loop) {
    if (g_idle_on) idle_visit(loop);
}
// The same for a loop that also adds a constant to the counter of size bytes
// at counter in work RAM on every pass, and reads it nowhere else.
inline void recomp_count_edge(uint32_t loop, uint32_t counter, int size) {
    if (g_idle_on) idle_visit_counting(loop, counter, size);
}

// ---------------------------------------------------------------------------
// Traps. All of them end the process.

// ILLEGAL, line A, line F at pc.
[[noreturn]] inline void recomp_illegal(uint32_t pc, uint16_t opcode) {
    m68k_illegal_trap(pc, opcode);
}
// DIVU <ea>,Dn at pc with the divisor already read; a zero divisor traps.
// A quotient that does not fit leaves Dn unchanged with N and V set.
inline void recomp_divu(uint32_t pc, int dn, uint16_t divisor) {
    if (divisor == 0) {
        g_cpu.PC = pc;
        m68k_trap_vector(5);
    }
    uint32_t r = 0;
    if (m68k_divu(g_cpu.D[dn], divisor, &r, g_cpu.SR)) g_cpu.D[dn] = r;
}
// DIVS <ea>,Dn at pc.
inline void recomp_divs(uint32_t pc, int dn, uint16_t divisor) {
    if (divisor == 0) {
        g_cpu.PC = pc;
        m68k_trap_vector(5);
    }
    uint32_t r = 0;
    if (m68k_divs(g_cpu.D[dn], divisor, &r, g_cpu.SR)) g_cpu.D[dn] = r;
}
// CHK <ea>,Dn at pc: out of 0..bound traps.
inline void recomp_chk(uint32_t pc, int dn, uint16_t bound) {
    const int16_t v = static_cast<int16_t>(g_cpu.D[dn]);
    if (v < 0 || v > static_cast<int16_t>(bound)) {
        g_cpu.PC = pc;
        m68k_trap_vector(6);
    }
}
