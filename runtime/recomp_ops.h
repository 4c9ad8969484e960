// The instruction layer native routines are written in: one call per guest
// instruction, with its operands as typed addressing modes.
//
//   move<W>(AbsW(kFadeCounter), Dn(0));        // MOVE.W $D92A.w,D0
//   addq<L>(4, An(0));                         // ADDQ.L #4,A0
//   do {
//       move<L>(PostInc(1), Ind(0));           // MOVE.L (A1)+,(A0)
//   } while (dbf(Dn(0)));                      // DBF D0,loop
//   if (bsr_w(0x01BF88, at_01BFB2)) return;    // BSR.W $01BFB2 at $01BF88
//   return rts();
//
// Transfer targets (at_XXXXXX: address and routine) come from the generated
// game/routines.h; to(address, nullptr) runs a target by address.
//
// Each call carries out the instruction whole, as a 68000 does: every
// operand is resolved once (an address register moves once for (An)+ and
// -(An)) and every memory operand is read once and written once through
// the guest accessors, in the instruction's own order (CLR, Scc and TAS
// read before they write); the flags come from the shared 68000 model and
// the cycles from its native table, picked by the instruction's form and
// addressing modes, so no routine ever types a cycle figure. Every
// instruction is then counted and charged through the contract, which also
// checks the vertical blank.
//
// Flags are always set. Where the next instruction overwrites them all and
// nothing reads them in between, the explicit variant <S, kNoFlags> skips
// them; nothing else does.
//
// Register-only runs may be charged as one batched step inside a Span:
//
//   {
//       Span span;
//       lea(AbsW(kPaletteBuffer), An(1));
//       lea(AbsL(kVdpData), An(0));
//   }  // both charged here, batched when the span-ready test passes
//
// The file is long (about 1,200 lines) because it is the one layer every
// routine stands on: the addressing modes and every instruction form are
// templates the compiler must see at each call site, and they share the
// operand resolution and charging helpers above them, so splitting them by
// instruction group would only make each routine include several headers
// for what is one layer.
//
// Over 900 lines because it is the one layer every native routine includes:
// each instruction stands beside its addressing modes and the cycles of its
// forms, which split over files would drift apart.
#pragma once

#include <cassert>
#include <cstdint>

#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k_model.h"

namespace ops {

// ---------------------------------------------------------------------------
// Sizes, flag modes, conditions, register masks.

enum : int { B = kM68kByte, W = kM68kWord, L = kM68kLong };

enum FlagMode : int { kSetFlags, kNoFlags };

enum Cond : int {
    kT,
    kF,
    kHi,
    kLs,
    kCc,
    kCs,
    kNe,
    kEq,
    kVc,
    kVs,
    kPl,
    kMi,
    kGe,
    kLt,
    kGt,
    kLe,
};

// MOVEM register masks: bit i is D0-D7 (0-7), A0-A7 (8-15).
constexpr uint16_t kD0 = 1u << 0, kD1 = 1u << 1, kD2 = 1u << 2, kD3 = 1u << 3, kD4 = 1u << 4,
                   kD5 = 1u << 5, kD6 = 1u << 6, kD7 = 1u << 7;
constexpr uint16_t kA0 = 1u << 8, kA1 = 1u << 9, kA2 = 1u << 10, kA3 = 1u << 11, kA4 = 1u << 12,
                   kA5 = 1u << 13, kA6 = 1u << 14;

// ---------------------------------------------------------------------------
// Register file access. Every change of A7 by a routine's own instruction
// is counted as the contract's net stack movement.

namespace detail {

inline void set_an(int r, uint32_t v) {
    if (r == 7) recomp_sp_add(static_cast<int32_t>(v - g_cpu.A[7]));
    else g_cpu.A[r] = v;
}
// (An)+ and -(An) step: a byte on A7 moves it by 2, as the 68000 keeps
// the stack word-aligned.
constexpr uint32_t step(int s, int r) { return s == B ? (r == 7 ? 2u : 1u) : s == W ? 2u : 4u; }

// The batched span open now, if any.
constexpr uint8_t kMaxSpan = 32;
struct SpanState {
    bool open = false;
    uint8_t n = 0;
    uint32_t total = 0;
    uint16_t cycles[kMaxSpan] = {};
};
inline SpanState g_span;

// Once a call that can run other routines returns (an access, a call, a
// charge's check), no span is open: none holds one, and none is left open
// where a fiber parks (a record is closed before it is charged). Saying so
// spares the charge after such a call its test of the record.
inline void no_span_open() {
    if (g_span.open) __builtin_unreachable();
}

template <int S>
inline uint32_t rd(uint32_t a) {
    // A bus access may yield the fiber; a span must not be open across one.
    assert(!g_span.open && "a span holds register-only instructions");
    uint32_t v;
    if constexpr (S == B) v = m68k_read8(a);
    else if constexpr (S == W) v = m68k_read16(a);
    else v = m68k_read32(a);
    no_span_open();
    return v;
}
template <int S>
inline void wr(uint32_t a, uint32_t v) {
    assert(!g_span.open && "a span holds register-only instructions");
    if constexpr (S == B) m68k_write8(a, static_cast<uint8_t>(v));
    else if constexpr (S == W) m68k_write16(a, static_cast<uint16_t>(v));
    else m68k_write32(a, v);
    no_span_open();
}
// d8(An,Xn) index: x is 0-7 for D0-D7, 8-15 for A0-A7; a word index is
// sign-extended.
inline uint32_t index_value(int x, bool is_long) {
    const uint32_t v = x < 8 ? g_cpu.D[x] : g_cpu.A[x - 8];
    return is_long ? v : m68k_sext(v, W);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Addressing modes.

struct Dn {
    static constexpr M68kEa kEa = kEaDn;
    int r;
    explicit constexpr Dn(int reg) : r(reg) {}
};
struct An {
    static constexpr M68kEa kEa = kEaAn;
    int r;
    explicit constexpr An(int reg) : r(reg) {}
};
// (An)
struct Ind {
    static constexpr M68kEa kEa = kEaInd;
    int r;
    explicit constexpr Ind(int reg) : r(reg) {}
    uint32_t address() const { return g_cpu.A[r]; }
    template <int S>
    uint32_t take() const {
        return g_cpu.A[r];
    }
};
// (An)+
struct PostInc {
    static constexpr M68kEa kEa = kEaPostInc;
    int r;
    explicit constexpr PostInc(int reg) : r(reg) {}
    template <int S>
    uint32_t take() const {
        const uint32_t a = g_cpu.A[r];
        detail::set_an(r, a + detail::step(S, r));
        return a;
    }
};
// -(An)
struct PreDec {
    static constexpr M68kEa kEa = kEaPreDec;
    int r;
    explicit constexpr PreDec(int reg) : r(reg) {}
    template <int S>
    uint32_t take() const {
        const uint32_t a = g_cpu.A[r] - detail::step(S, r);
        detail::set_an(r, a);
        return a;
    }
};
// d16(An)
struct Disp {
    static constexpr M68kEa kEa = kEaDisp;
    int r;
    int32_t d;
    constexpr Disp(int reg, int32_t disp) : r(reg), d(disp) {}
    uint32_t address() const { return g_cpu.A[r] + static_cast<uint32_t>(d); }
    template <int S>
    uint32_t take() const {
        return address();
    }
};
// d8(An,Xn.W) or d8(An,Xn.L)
struct Idx {
    static constexpr M68kEa kEa = kEaIndex;
    int r;
    int32_t d;
    int x;
    bool x_long;
    constexpr Idx(int reg, int32_t disp, Dn xn, int xsize = W)
        : r(reg), d(disp), x(xn.r), x_long(xsize == L) {}
    constexpr Idx(int reg, int32_t disp, An xn, int xsize = W)
        : r(reg), d(disp), x(8 + xn.r), x_long(xsize == L) {}
    uint32_t address() const {
        return g_cpu.A[r] + static_cast<uint32_t>(d) + detail::index_value(x, x_long);
    }
    template <int S>
    uint32_t take() const {
        return address();
    }
};
// The modes whose address is fixed when the code is written: the operand is
// that address, whatever the size.
template <M68kEa E>
struct FixedAddress {
    static constexpr M68kEa kEa = E;
    uint32_t a;
    uint32_t address() const { return a; }
    template <int S>
    uint32_t take() const {
        return a;
    }
};
// abs.w: the 16-bit address sign-extended (a work-RAM field $FFxxxx, or
// $0000-$7FFF), given as the full address or its short form.
struct AbsW : FixedAddress<kEaAbsW> {
    explicit constexpr AbsW(uint32_t address) : FixedAddress{m68k_sext(address & 0xFFFF, W)} {}
};
// abs.l
struct AbsL : FixedAddress<kEaAbsL> {
    explicit constexpr AbsL(uint32_t address) : FixedAddress{address} {}
};
// d16(PC): given as the address it names.
struct PcDisp : FixedAddress<kEaPcDisp> {
    explicit constexpr PcDisp(uint32_t address) : FixedAddress{address} {}
};
// d8(PC,Xn): given as the base the index is added to (PC + 2 + d8).
struct PcIdx {
    static constexpr M68kEa kEa = kEaPcIndex;
    uint32_t base;
    int x;
    bool x_long;
    constexpr PcIdx(uint32_t b, Dn xn, int xsize = W) : base(b), x(xn.r), x_long(xsize == L) {}
    constexpr PcIdx(uint32_t b, An xn, int xsize = W) : base(b), x(8 + xn.r), x_long(xsize == L) {}
    uint32_t address() const { return base + detail::index_value(x, x_long); }
    template <int S>
    uint32_t take() const {
        return address();
    }
};
// #imm
struct Imm {
    static constexpr M68kEa kEa = kEaImm;
    uint32_t v;
    explicit constexpr Imm(uint32_t value) : v(value) {}
};

namespace detail {

template <class O>
constexpr bool is_dn = O::kEa == kEaDn;
template <class O>
constexpr bool is_an = O::kEa == kEaAn;
template <class O>
constexpr bool is_imm = O::kEa == kEaImm;
template <class O>
constexpr bool is_mem = !is_dn<O> && !is_an<O> && !is_imm<O>;
template <class O>
constexpr bool is_alterable_mem = is_mem<O> &&O::kEa != kEaPcDisp &&O::kEa != kEaPcIndex;

// An operand resolved once: reads and writes at size S without moving any
// register again.
template <int S, class O>
struct Ref;
template <int S>
struct Ref<S, Dn> {
    int r;
    uint32_t get() const { return g_cpu.D[r] & m68k_size_mask(S); }
    void set(uint32_t v) const { recomp_set_d(r, v, S); }
};
template <int S>
struct Ref<S, An> {
    int r;
    uint32_t get() const { return g_cpu.A[r] & m68k_size_mask(S); }
};
template <int S>
struct Ref<S, Imm> {
    uint32_t v;
    uint32_t get() const { return v & m68k_size_mask(S); }
};
template <int S>
struct MemRef {
    uint32_t a;
    uint32_t get() const { return rd<S>(a); }
    void set(uint32_t v) const { wr<S>(a, v); }
};

template <int S, class O>
inline auto ref(const O &o) {
    if constexpr (is_dn<O>) return Ref<S, Dn>{o.r};
    else if constexpr (is_an<O>) return Ref<S, An>{o.r};
    else if constexpr (is_imm<O>) return Ref<S, Imm>{o.v};
    else return MemRef<S>{o.template take<S>()};
}
template <int S, class O>
inline uint32_t get(const O &o) {
    return ref<S>(o).get();
}

// Charges the run the record holds, the record already closed: in one
// step when the span-ready test passes for its total, else one by one in
// order.
[[gnu::noinline]] inline void charge_run(const SpanState &s) {
    if (s.n >= 2 && recomp_span_ready(s.total)) {
        g_native_span_count += 1;
        g_native_insn_count += s.n;
        g_audio_cycle_counter += s.total;
        g_cycle_accumulator += s.total;
        recomp_check_due(s.total);
    } else {
        // Charged one by one, the run can end the chunk halfway and park
        // the fiber in this loop while other code (an interrupt handler,
        // a rewind) runs spans of its own through the shared record. The
        // run's figures go on the fiber's stack first: the parked stack
        // keeps them, and a snapshot of it carries them.
        const SpanState run = s;
        for (uint8_t i = 0; i < run.n; ++i) recomp_step(run.cycles[i]);
    }
}
// charge_run with its common case in place: a run that ends below the
// quiet gate passes the span-ready test's first clause and is charged in
// one step; any other goes through the whole test.
inline void charge_closed_run(const SpanState &s) {
    const uint32_t quiet = g_budget_quiet_until;
    const uint32_t now = g_audio_cycle_counter;
    if (s.n >= 2 && quiet > now && quiet - now > s.total) {
        g_native_span_count += 1;
        g_native_insn_count += s.n;
        g_audio_cycle_counter += s.total;
        g_cycle_accumulator += s.total;
        recomp_check_due(s.total);
        return;
    }
    charge_run(s);
}
// A run longer than the record: the instructions it holds are charged as a
// run of their own before the next one is taken, and the rest of the run
// goes on in an emptied record, so every instruction is charged once and in
// order, the same as two runs one after the other.
[[gnu::noinline]] inline void span_full() {
    g_span.open = false;
    charge_run(g_span);
    g_span.open = true;
    g_span.n = 0;
    g_span.total = 0;
}

inline void charge(uint32_t c) {
    if (__builtin_expect(g_span.open, 0)) {
        if (__builtin_expect(g_span.n == kMaxSpan, 0)) span_full();
        g_span.cycles[g_span.n++] = static_cast<uint16_t>(c);
        g_span.total += c;
        return;
    }
    recomp_step(c);
    no_span_open();
}

constexpr M68kForm form(M68kOp op, int size, M68kEa ea, M68kEa dst = kEaDn) {
    M68kForm f;
    f.op = op;
    f.size = static_cast<int8_t>(size);
    f.ea = ea;
    f.dst = dst;
    return f;
}
// The cycles of a form known when the code is written, fixed at compile
// time (the model is a large switch the optimiser does not always fold).
template <M68kForm F>
inline constexpr uint32_t kCycles = m68k_native_cycles(F);
// The cycles of a form whose count (MOVEM's registers, a shift's
// immediate) is known only at run time: read from a table the model
// filled in at compile time.
template <M68kForm F>
inline uint32_t cycles_by_count(unsigned n) {
    static constexpr auto table = [] {
        struct {
            uint16_t c[64];
        } t{};
        for (unsigned i = 0; i < 64; ++i) {
            M68kForm f = F;
            f.n = static_cast<uint8_t>(i);
            t.c[i] = static_cast<uint16_t>(m68k_native_cycles(f));
        }
        return t;
    }();
    assert(n < 64);
    return table.c[n];
}
template <M68kOp Op, int S, class O>
inline void charge_form() {
    constexpr uint32_t c = m68k_native_cycles(form(Op, S, O::kEa));
    charge(c);
}
template <M68kOp Op, int S, class O>
inline void charge_to_ea() {
    constexpr uint32_t c = [] {
        M68kForm f = form(Op, S, O::kEa);
        f.to_ea = true;
        return m68k_native_cycles(f);
    }();
    charge(c);
}

template <FlagMode F>
inline void flags_logic(uint32_t r, int s) {
    if constexpr (F == kSetFlags) g_cpu.SR = m68k_flags_logic(g_cpu.SR, r, s);
}

}  // namespace detail

// A run of two or more register-only instructions (no memory operand, no
// transfer of control) charged together when it closes: in one step when
// the contract's span-ready test passes for the total, else one by one in
// order. A run of more than 32 is charged 32 at a time.
class Span {
public:
    Span() {
        detail::g_span.open = true;
        detail::g_span.n = 0;
        detail::g_span.total = 0;
    }
    ~Span() {
        detail::g_span.open = false;
        detail::charge_closed_run(detail::g_span);
        detail::no_span_open();
    }
    Span(const Span &) = delete;
    Span &operator=(const Span &) = delete;
};

// ---------------------------------------------------------------------------
// Data movement.

// MOVE <src>,<dst> (not to an address register: that is MOVEA).
template <int S, FlagMode F = kSetFlags, class Src, class Dst>
inline void move(const Src &src, const Dst &dst) {
    static_assert(!detail::is_an<Dst>, "MOVE to an address register is MOVEA");
    static_assert(detail::is_dn<Dst> || detail::is_alterable_mem<Dst>);
    static_assert(!(S == B && detail::is_an<Src>), "no byte reads of an address register");
    const uint32_t v = detail::get<S>(src);
    detail::ref<S>(dst).set(v);
    detail::flags_logic<F>(v, S);
    constexpr uint32_t c = detail::kCycles<detail::form(M68kOp::Move, S, Src::kEa, Dst::kEa)>;
    detail::charge(c);
}
// How a write of A7 counts toward the net stack movement an RTS unwinds:
// kStackReset for a routine that sets up a fresh stack (its old contents
// are nobody's any more).
enum StackWrite : int { kStackCounted, kStackReset };

// MOVEA.W / MOVEA.L <src>,An: a word is sign-extended; no flags.
template <int S, class Src>
inline void movea(const Src &src, An dst, StackWrite stack = kStackCounted) {
    static_assert(S != B, "MOVEA has no byte form");
    const uint32_t v = m68k_sext(detail::get<S>(src), S);
    if (stack == kStackReset) g_cpu.A[dst.r] = v;
    else detail::set_an(dst.r, v);
    detail::charge_form<M68kOp::Movea, S, Src>();
}

// MOVEA.L <src>,A7 of a routine that reloads a stack pointer it stored
// earlier and so drops every call level opened since (a menu's key handler
// that its own redraw continues at again). When the reload moves A7 up over
// whole return addresses, the native levels they stand for unwind at once:
// true tells the routine to return, and the call that opened the outermost
// dropped level returns true to the routine that made it, which goes on
// with the work behind the reload. Only return addresses may lie between.
template <class Src>
inline bool movea_stack_reload(const Src &src) {
    const uint32_t before = g_cpu.A[7];
    movea<L>(src, An(7));
    const uint32_t dropped = g_cpu.A[7] - before;
    if (dropped == 0 || dropped >= 0x10000 || (dropped & 3) != 0) return false;
    *g_rte_pending_ptr = static_cast<int32_t>(dropped >> 2);
    return true;
}

// MOVEQ #imm,Dn
template <FlagMode F = kSetFlags>
inline void moveq(int8_t imm, Dn dst) {
    g_cpu.D[dst.r] = static_cast<uint32_t>(static_cast<int32_t>(imm));
    detail::flags_logic<F>(g_cpu.D[dst.r], L);
    detail::charge(detail::kCycles<detail::form(M68kOp::Moveq, L, kEaDn)>);
}
// MOVE An,USP
inline void move_to_usp(An src) {
    g_cpu.USP = g_cpu.A[src.r];
    detail::charge(detail::kCycles<detail::form(M68kOp::MoveUsp, L, kEaAn)>);
}
// MOVEP Dn,d16(An) and MOVEP d16(An),Dn: the register's bytes, high first,
// at every other address; no flags.
template <int S>
inline void movep_to(Dn src, Disp dst) {
    static_assert(S == W || S == L);
    const uint32_t a = dst.address();
    constexpr int n = S == L ? 4 : 2;
    for (int i = 0; i < n; ++i)
        m68k_write8(a + 2u * static_cast<uint32_t>(i),
                    static_cast<uint8_t>(g_cpu.D[src.r] >> (8 * (n - 1 - i))));
    detail::charge(detail::kCycles<detail::form(M68kOp::Movep, S, kEaDisp)>);
}
template <int S>
inline void movep_from(Disp src, Dn dst) {
    static_assert(S == W || S == L);
    const uint32_t a = src.address();
    constexpr int n = S == L ? 4 : 2;
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | m68k_read8(a + 2u * static_cast<uint32_t>(i));
    recomp_set_d(dst.r, v, S);
    detail::charge(detail::kCycles<detail::form(M68kOp::Movep, S, kEaDisp)>);
}
// LEA <ea>,An
template <class Src>
inline void lea(const Src &src, An dst, StackWrite stack = kStackCounted) {
    static_assert(detail::is_mem<Src> && Src::kEa != kEaPostInc && Src::kEa != kEaPreDec,
                  "LEA takes a control addressing mode");
    if (stack == kStackReset) g_cpu.A[dst.r] = src.address();
    else detail::set_an(dst.r, src.address());
    detail::charge_form<M68kOp::Lea, L, Src>();
}
// PEA <ea>
template <class Src>
inline void pea(const Src &src) {
    static_assert(detail::is_mem<Src> && Src::kEa != kEaPostInc && Src::kEa != kEaPreDec,
                  "PEA takes a control addressing mode");
    recomp_push32(src.address());
    detail::no_span_open();
    detail::charge_form<M68kOp::Pea, L, Src>();
}
// CLR <ea>: a memory operand is read before the zero is written.
template <int S, FlagMode F = kSetFlags, class Dst>
inline void clr(const Dst &dst) {
    static_assert(!detail::is_an<Dst> && !detail::is_imm<Dst>);
    const auto r = detail::ref<S>(dst);
    if constexpr (detail::is_mem<Dst>) (void)r.get();
    r.set(0);
    if constexpr (F == kSetFlags) g_cpu.SR = m68k_with_ccr(g_cpu.SR, kM68kCcrNzvc, kSrZ);
    detail::charge_form<M68kOp::Clr, S, Dst>();
}
// TST <ea>
template <int S, class Src>
inline void tst(const Src &src) {
    g_cpu.SR = m68k_flags_logic(g_cpu.SR, detail::get<S>(src), S);
    detail::charge_form<M68kOp::Tst, S, Src>();
}
// MOVEM <list>,-(An) / (An) / d16(An) / abs: registers to memory.
// counted = false moves A7 over data that is not this invocation's.
template <int S, class Dst>
inline void movem_to(uint16_t mask, const Dst &dst, bool counted = true) {
    static_assert(S != B && detail::is_alterable_mem<Dst> && Dst::kEa != kEaPostInc);
    if constexpr (Dst::kEa == kEaPreDec) {
        recomp_movem_predec(dst.r, mask, S == L, counted);
        detail::no_span_open();
    } else {
        uint32_t a = dst.address();
        for (int i = 0; i < 16; ++i) {
            if (!(mask & (1u << i))) continue;
            detail::wr<S>(a, i < 8 ? g_cpu.D[i] : g_cpu.A[i - 8]);
            a += S == L ? 4 : 2;
        }
    }
    constexpr M68kForm f = [] {
        M68kForm m = detail::form(M68kOp::Movem, S, Dst::kEa);
        m.to_ea = true;
        return m;
    }();
    detail::charge(detail::cycles_by_count<f>(static_cast<unsigned>(__builtin_popcount(mask))));
}
// MOVEM (An)+ / (An) / d16(An) / abs,<list>: memory to registers, D0
// first; words are sign-extended.
template <int S, class Src>
inline void movem_from(const Src &src, uint16_t mask, bool counted = true) {
    static_assert(S != B && detail::is_mem<Src> && Src::kEa != kEaPreDec);
    if constexpr (Src::kEa == kEaPostInc) {
        recomp_movem_postinc(src.r, mask, S == L, counted);
        detail::no_span_open();
    } else {
        uint32_t a = src.address();
        for (int i = 0; i < 16; ++i) {
            if (!(mask & (1u << i))) continue;
            const uint32_t v = m68k_sext(detail::rd<S>(a), S);
            if (i < 8) g_cpu.D[i] = v;
            else detail::set_an(i - 8, v);
            a += S == L ? 4 : 2;
        }
    }
    constexpr M68kForm f = detail::form(M68kOp::Movem, S, Src::kEa);
    detail::charge(detail::cycles_by_count<f>(static_cast<unsigned>(__builtin_popcount(mask))));
}
// SWAP Dn
inline void swap(Dn d) {
    uint32_t &v = g_cpu.D[d.r];
    v = (v << 16) | (v >> 16);
    g_cpu.SR = m68k_flags_logic(g_cpu.SR, v, L);
    detail::charge(detail::kCycles<detail::form(M68kOp::Swap, -1, kEaDn)>);
}
// EXT.W Dn (byte to word), EXT.L Dn (word to long)
template <int S>
inline void ext(Dn d) {
    static_assert(S != B);
    const uint32_t v = m68k_sext(g_cpu.D[d.r], S == W ? B : W);
    recomp_set_d(d.r, v, S);
    g_cpu.SR = m68k_flags_logic(g_cpu.SR, v, S);
    detail::charge(detail::kCycles<detail::form(M68kOp::Ext, S, kEaDn)>);
}
// EXG between two registers of either kind.
template <class X, class Y>
inline void exg(X x, Y y) {
    static_assert((detail::is_dn<X> || detail::is_an<X>)&&(detail::is_dn<Y> || detail::is_an<Y>));
    uint32_t *const px = detail::is_dn<X> ? &g_cpu.D[x.r] : &g_cpu.A[x.r];
    uint32_t *const py = detail::is_dn<Y> ? &g_cpu.D[y.r] : &g_cpu.A[y.r];
    const uint32_t vx = *px, vy = *py;
    if constexpr (detail::is_an<X>) detail::set_an(x.r, vy);
    else *px = vy;
    if constexpr (detail::is_an<Y>) detail::set_an(y.r, vx);
    else *py = vx;
    detail::charge(detail::kCycles<detail::form(M68kOp::Exg, L, kEaDn)>);
}

// ---------------------------------------------------------------------------
// Arithmetic and logic.

namespace detail {

enum class Alu { Add, Sub, And, Or, Eor };

template <Alu A, FlagMode F, int S>
inline uint32_t alu(uint32_t s, uint32_t d) {
    uint32_t r = 0;
    if constexpr (A == Alu::Add) {
        r = (d + s) & m68k_size_mask(S);
        if constexpr (F == kSetFlags) g_cpu.SR = m68k_flags_add(g_cpu.SR, s, d, r, S);
    } else if constexpr (A == Alu::Sub) {
        r = (d - s) & m68k_size_mask(S);
        if constexpr (F == kSetFlags) g_cpu.SR = m68k_flags_sub(g_cpu.SR, s, d, r, S);
    } else {
        r = A == Alu::And ? d & s : A == Alu::Or ? d | s : d ^ s;
        flags_logic<F>(r, S);
    }
    return r;
}
constexpr M68kOp alu_op(Alu a) {
    return a == Alu::Add   ? M68kOp::Add
           : a == Alu::Sub ? M68kOp::Sub
           : a == Alu::And ? M68kOp::And
           : a == Alu::Or  ? M68kOp::Or
                           : M68kOp::Eor;
}
constexpr M68kOp alu_imm_op(Alu a) {
    return a == Alu::Add   ? M68kOp::Addi
           : a == Alu::Sub ? M68kOp::Subi
           : a == Alu::And ? M68kOp::Andi
           : a == Alu::Or  ? M68kOp::Ori
                           : M68kOp::Eori;
}

// ADD/SUB/AND/OR <ea>,Dn and ADD/SUB/AND/OR/EOR Dn,<ea>.
template <Alu A, int S, FlagMode F, class Src, class Dst>
inline void alu_form(const Src &src, const Dst &dst) {
    static_assert(!is_an<Dst>, "to an address register: ADDA, SUBA");
    if constexpr (is_dn<Dst> && A != Alu::Eor) {
        static_assert(!(S == B && is_an<Src>), "no byte reads of an address register");
        const uint32_t s = get<S>(src);
        const auto d = ref<S>(dst);
        d.set(alu<A, F, S>(s, d.get()));
        charge_form<alu_op(A), S, Src>();
    } else {
        static_assert(is_dn<Src>, "a memory destination takes a data register source");
        static_assert(is_dn<Dst> || is_alterable_mem<Dst>);
        const uint32_t s = get<S>(src);
        const auto d = ref<S>(dst);
        d.set(alu<A, F, S>(s, d.get()));
        if constexpr (is_dn<Dst>) charge_form<M68kOp::Eor, S, Dst>();
        else charge_to_ea<alu_op(A), S, Dst>();
    }
}
// ADDI/SUBI/ANDI/ORI/EORI #imm,<ea>.
template <Alu A, int S, FlagMode F, class Dst>
inline void alu_imm(uint32_t imm, const Dst &dst) {
    static_assert(is_dn<Dst> || is_alterable_mem<Dst>);
    const auto d = ref<S>(dst);
    d.set(alu<A, F, S>(imm & m68k_size_mask(S), d.get()));
    charge_form<alu_imm_op(A), S, Dst>();
}

}  // namespace detail

template <int S, FlagMode F = kSetFlags, class Src, class Dst>
inline void add(const Src &s, const Dst &d) {
    detail::alu_form<detail::Alu::Add, S, F>(s, d);
}
template <int S, FlagMode F = kSetFlags, class Src, class Dst>
inline void sub(const Src &s, const Dst &d) {
    detail::alu_form<detail::Alu::Sub, S, F>(s, d);
}
template <int S, FlagMode F = kSetFlags, class Src, class Dst>
inline void and_(const Src &s, const Dst &d) {
    detail::alu_form<detail::Alu::And, S, F>(s, d);
}
template <int S, FlagMode F = kSetFlags, class Src, class Dst>
inline void or_(const Src &s, const Dst &d) {
    detail::alu_form<detail::Alu::Or, S, F>(s, d);
}
template <int S, FlagMode F = kSetFlags, class Dst>
inline void eor(Dn s, const Dst &d) {
    detail::alu_form<detail::Alu::Eor, S, F>(s, d);
}

template <int S, FlagMode F = kSetFlags, class Dst>
inline void addi(uint32_t imm, const Dst &d) {
    detail::alu_imm<detail::Alu::Add, S, F>(imm, d);
}
template <int S, FlagMode F = kSetFlags, class Dst>
inline void subi(uint32_t imm, const Dst &d) {
    detail::alu_imm<detail::Alu::Sub, S, F>(imm, d);
}
template <int S, FlagMode F = kSetFlags, class Dst>
inline void andi(uint32_t imm, const Dst &d) {
    detail::alu_imm<detail::Alu::And, S, F>(imm, d);
}
template <int S, FlagMode F = kSetFlags, class Dst>
inline void ori(uint32_t imm, const Dst &d) {
    detail::alu_imm<detail::Alu::Or, S, F>(imm, d);
}
template <int S, FlagMode F = kSetFlags, class Dst>
inline void eori(uint32_t imm, const Dst &d) {
    detail::alu_imm<detail::Alu::Eor, S, F>(imm, d);
}

// ADDQ/SUBQ #1-8,<ea>. On an address register the whole register changes,
// whatever the size, and no flag does.
template <int S, FlagMode F = kSetFlags, class Dst>
inline void addq(uint32_t n, const Dst &dst) {
    if constexpr (detail::is_an<Dst>) {
        static_assert(S != B);
        detail::set_an(dst.r, g_cpu.A[dst.r] + n);
    } else {
        const auto d = detail::ref<S>(dst);
        d.set(detail::alu<detail::Alu::Add, F, S>(n, d.get()));
    }
    detail::charge_form<M68kOp::Addq, S, Dst>();
}
template <int S, FlagMode F = kSetFlags, class Dst>
inline void subq(uint32_t n, const Dst &dst) {
    if constexpr (detail::is_an<Dst>) {
        static_assert(S != B);
        detail::set_an(dst.r, g_cpu.A[dst.r] - n);
    } else {
        const auto d = detail::ref<S>(dst);
        d.set(detail::alu<detail::Alu::Sub, F, S>(n, d.get()));
    }
    detail::charge_form<M68kOp::Subq, S, Dst>();
}
// ADDA/SUBA <ea>,An: a word source is sign-extended; no flags.
template <int S, class Src>
inline void adda(const Src &src, An dst) {
    static_assert(S != B);
    detail::set_an(dst.r, g_cpu.A[dst.r] + m68k_sext(detail::get<S>(src), S));
    detail::charge_form<M68kOp::Adda, S, Src>();
}
template <int S, class Src>
inline void suba(const Src &src, An dst) {
    static_assert(S != B);
    detail::set_an(dst.r, g_cpu.A[dst.r] - m68k_sext(detail::get<S>(src), S));
    detail::charge_form<M68kOp::Suba, S, Src>();
}
// CMP <ea>,Dn
template <int S, class Src>
inline void cmp(const Src &src, Dn dst) {
    m68k_cmp(detail::get<S>(src), g_cpu.D[dst.r], S, g_cpu.SR);
    detail::charge_form<M68kOp::Cmp, S, Src>();
}
// CMPA <ea>,An: a word source is sign-extended, compared as a long.
template <int S, class Src>
inline void cmpa(const Src &src, An dst) {
    static_assert(S != B);
    m68k_cmp(m68k_sext(detail::get<S>(src), S), g_cpu.A[dst.r], L, g_cpu.SR);
    detail::charge_form<M68kOp::Cmpa, S, Src>();
}
// CMPI #imm,<ea>
template <int S, class Dst>
inline void cmpi(uint32_t imm, const Dst &dst) {
    m68k_cmp(imm & m68k_size_mask(S), detail::get<S>(dst), S, g_cpu.SR);
    detail::charge_form<M68kOp::Cmpi, S, Dst>();
}
// CMPM (Ay)+,(Ax)+
template <int S>
inline void cmpm(PostInc src, PostInc dst) {
    const uint32_t s = detail::get<S>(src);
    const uint32_t d = detail::get<S>(dst);
    m68k_cmp(s, d, S, g_cpu.SR);
    detail::charge(detail::kCycles<detail::form(M68kOp::Cmpm, S, kEaPostInc)>);
}
// NEG, NEGX, NOT <ea>
template <int S, class Dst>
inline void neg(const Dst &dst) {
    const auto d = detail::ref<S>(dst);
    d.set(m68k_neg(d.get(), S, g_cpu.SR));
    detail::charge_form<M68kOp::Neg, S, Dst>();
}
template <int S, class Dst>
inline void negx(const Dst &dst) {
    const auto d = detail::ref<S>(dst);
    d.set(m68k_negx(d.get(), S, g_cpu.SR));
    detail::charge_form<M68kOp::Negx, S, Dst>();
}
template <int S, class Dst>
inline void not_(const Dst &dst) {
    const auto d = detail::ref<S>(dst);
    const uint32_t r = ~d.get() & m68k_size_mask(S);
    d.set(r);
    g_cpu.SR = m68k_flags_logic(g_cpu.SR, r, S);
    detail::charge_form<M68kOp::Not, S, Dst>();
}
// ADDX, SUBX Dy,Dx and -(Ay),-(Ax)
template <int S, class O>
inline void addx(const O &src, const O &dst) {
    static_assert(detail::is_dn<O> || O::kEa == kEaPreDec);
    const uint32_t s = detail::get<S>(src);
    const auto d = detail::ref<S>(dst);
    d.set(m68k_addx(s, d.get(), S, g_cpu.SR));
    constexpr uint32_t c = [] {
        M68kForm f = detail::form(M68kOp::Addx, S, O::kEa);
        f.memory = !detail::is_dn<O>;
        return m68k_native_cycles(f);
    }();
    detail::charge(c);
}
template <int S, class O>
inline void subx(const O &src, const O &dst) {
    static_assert(detail::is_dn<O> || O::kEa == kEaPreDec);
    const uint32_t s = detail::get<S>(src);
    const auto d = detail::ref<S>(dst);
    d.set(m68k_subx(s, d.get(), S, g_cpu.SR));
    constexpr uint32_t c = [] {
        M68kForm f = detail::form(M68kOp::Subx, S, O::kEa);
        f.memory = !detail::is_dn<O>;
        return m68k_native_cycles(f);
    }();
    detail::charge(c);
}
// ABCD, SBCD Dy,Dx and -(Ay),-(Ax); NBCD <ea>
template <class O>
inline void abcd(const O &src, const O &dst) {
    static_assert(detail::is_dn<O> || O::kEa == kEaPreDec);
    const uint32_t s = detail::get<B>(src);
    const auto d = detail::ref<B>(dst);
    d.set(m68k_abcd(static_cast<uint8_t>(s), static_cast<uint8_t>(d.get()), g_cpu.SR));
    constexpr uint32_t c = [] {
        M68kForm f = detail::form(M68kOp::Abcd, B, O::kEa);
        f.memory = !detail::is_dn<O>;
        return m68k_native_cycles(f);
    }();
    detail::charge(c);
}
template <class O>
inline void sbcd(const O &src, const O &dst) {
    static_assert(detail::is_dn<O> || O::kEa == kEaPreDec);
    const uint32_t s = detail::get<B>(src);
    const auto d = detail::ref<B>(dst);
    d.set(m68k_sbcd(static_cast<uint8_t>(s), static_cast<uint8_t>(d.get()), g_cpu.SR));
    constexpr uint32_t c = [] {
        M68kForm f = detail::form(M68kOp::Sbcd, B, O::kEa);
        f.memory = !detail::is_dn<O>;
        return m68k_native_cycles(f);
    }();
    detail::charge(c);
}
template <class Dst>
inline void nbcd(const Dst &dst) {
    const auto d = detail::ref<B>(dst);
    d.set(m68k_nbcd(static_cast<uint8_t>(d.get()), g_cpu.SR));
    detail::charge_form<M68kOp::Nbcd, B, Dst>();
}
// MULU, MULS <ea>,Dn: 16 x 16 -> 32.
template <class Src>
inline void mulu(const Src &src, Dn dst) {
    const uint16_t s = static_cast<uint16_t>(detail::get<W>(src));
    g_cpu.D[dst.r] = m68k_mulu(s, static_cast<uint16_t>(g_cpu.D[dst.r]), g_cpu.SR);
    detail::charge_form<M68kOp::Mulu, W, Src>();
}
template <class Src>
inline void muls(const Src &src, Dn dst) {
    const uint16_t s = static_cast<uint16_t>(detail::get<W>(src));
    g_cpu.D[dst.r] = m68k_muls(s, static_cast<uint16_t>(g_cpu.D[dst.r]), g_cpu.SR);
    detail::charge_form<M68kOp::Muls, W, Src>();
}
// DIVU, DIVS <ea>,Dn of the instruction at pc: a zero divisor traps there.
template <class Src>
inline void divu(const Src &src, Dn dst, uint32_t pc) {
    recomp_divu(pc, dst.r, static_cast<uint16_t>(detail::get<W>(src)));
    detail::charge_form<M68kOp::Divu, W, Src>();
}
// DIVU whose zero divisor the routine takes as an overflow (flags N and V,
// Dn kept) rather than a trap.
template <class Src>
inline void divu_zero_overflows(const Src &src, Dn dst, uint32_t pc) {
    const uint16_t s = static_cast<uint16_t>(detail::get<W>(src));
    if (s == 0) g_cpu.SR = m68k_with_ccr(g_cpu.SR, kM68kCcrNzvc, kSrN | kSrV);
    else recomp_divu(pc, dst.r, s);
    detail::charge_form<M68kOp::Divu, W, Src>();
}
template <class Src>
inline void divs(const Src &src, Dn dst, uint32_t pc) {
    recomp_divs(pc, dst.r, static_cast<uint16_t>(detail::get<W>(src)));
    detail::charge_form<M68kOp::Divs, W, Src>();
}

// ---------------------------------------------------------------------------
// Shifts and rotates: #n,Dn (1-8), Dm,Dn (count modulo 64) and a memory
// word by one.

namespace detail {

template <M68kShift K>
constexpr M68kOp shift_op() {
    return K == kM68kShiftAsl    ? M68kOp::Asl
           : K == kM68kShiftAsr  ? M68kOp::Asr
           : K == kM68kShiftLsl  ? M68kOp::Lsl
           : K == kM68kShiftLsr  ? M68kOp::Lsr
           : K == kM68kShiftRol  ? M68kOp::Rol
           : K == kM68kShiftRor  ? M68kOp::Ror
           : K == kM68kShiftRoxl ? M68kOp::Roxl
                                 : M68kOp::Roxr;
}
template <M68kShift K, int S>
inline void shift_reg(unsigned count, Dn d, bool dynamic) {
    recomp_set_d(d.r, m68k_shift(K, g_cpu.D[d.r], S, count, g_cpu.SR), S);
    constexpr M68kForm f = form(shift_op<K>(), S, kEaDn);
    constexpr M68kForm fd = [] {
        M68kForm m = form(shift_op<K>(), S, kEaDn);
        m.dynamic = true;
        return m;
    }();
    charge(dynamic ? cycles_by_count<fd>(count) : cycles_by_count<f>(count));
}
template <M68kShift K, int S, class C>
inline void shift(const C &count, Dn d) {
    if constexpr (is_imm<C>) shift_reg<K, S>(count.v, d, false);
    else shift_reg<K, S>(g_cpu.D[count.r] & 63, d, true);
}
template <M68kShift K, class Dst>
inline void shift_mem(const Dst &dst) {
    static_assert(is_alterable_mem<Dst>);
    const auto d = ref<W>(dst);
    d.set(m68k_shift(K, d.get(), W, 1, g_cpu.SR));
    constexpr uint32_t c = [] {
        M68kForm f = form(shift_op<K>(), W, Dst::kEa);
        f.memory = true;
        return m68k_native_cycles(f);
    }();
    charge(c);
}

}  // namespace detail

#define TVXQ_RECOMP_SHIFT(name, kind)        \
    template <int S, class C>                \
    inline void name(const C &count, Dn d) { \
        detail::shift<kind, S>(count, d);    \
    }                                        \
    template <class Dst>                     \
    inline void name(const Dst &dst) {       \
        detail::shift_mem<kind>(dst);        \
    }
TVXQ_RECOMP_SHIFT(asl, kM68kShiftAsl)
TVXQ_RECOMP_SHIFT(asr, kM68kShiftAsr)
TVXQ_RECOMP_SHIFT(lsl, kM68kShiftLsl)
TVXQ_RECOMP_SHIFT(lsr, kM68kShiftLsr)
TVXQ_RECOMP_SHIFT(rol, kM68kShiftRol)
TVXQ_RECOMP_SHIFT(ror, kM68kShiftRor)
TVXQ_RECOMP_SHIFT(roxl, kM68kShiftRoxl)
TVXQ_RECOMP_SHIFT(roxr, kM68kShiftRoxr)
#undef TVXQ_RECOMP_SHIFT

// ---------------------------------------------------------------------------
// Bit operations: #n or Dn as the bit number; a long on a data register
// (bit modulo 32), a byte in memory (bit modulo 8).

namespace detail {

enum class BitOp { Tst, Chg, Clr, Set };

template <BitOp Op, class N, class Dst>
inline void bit(const N &number, const Dst &dst) {
    static_assert(is_dn<N> || is_imm<N>);
    constexpr int S = is_dn<Dst> ? L : B;
    uint32_t n = 0;
    if constexpr (is_dn<N>) n = g_cpu.D[number.r];
    else n = number.v;
    n &= S == L ? 31u : 7u;
    const auto d = ref<S>(dst);
    uint32_t v = d.get();
    g_cpu.SR = m68k_flags_btst(g_cpu.SR, v, n);
    if constexpr (Op != BitOp::Tst) {
        const uint32_t m = 1u << n;
        v = Op == BitOp::Chg ? v ^ m : Op == BitOp::Clr ? v & ~m : v | m;
        d.set(v);
    }
    constexpr M68kOp op = Op == BitOp::Tst   ? M68kOp::Btst
                          : Op == BitOp::Chg ? M68kOp::Bchg
                          : Op == BitOp::Clr ? M68kOp::Bclr
                                             : M68kOp::Bset;
    constexpr uint32_t c = [] {
        M68kForm f = form(op, S, Dst::kEa);
        f.dynamic = is_dn<N>;
        return m68k_native_cycles(f);
    }();
    charge(c);
}

}  // namespace detail

template <class N, class Dst>
inline void btst(const N &n, const Dst &d) {
    detail::bit<detail::BitOp::Tst>(n, d);
}
template <class N, class Dst>
inline void bchg(const N &n, const Dst &d) {
    detail::bit<detail::BitOp::Chg>(n, d);
}
template <class N, class Dst>
inline void bclr(const N &n, const Dst &d) {
    detail::bit<detail::BitOp::Clr>(n, d);
}
template <class N, class Dst>
inline void bset(const N &n, const Dst &d) {
    detail::bit<detail::BitOp::Set>(n, d);
}

// Scc <ea>: $FF when cc holds, else $00; a memory byte is read first.
template <class Dst>
inline void scc(Cond cc, const Dst &dst) {
    const auto d = detail::ref<B>(dst);
    if constexpr (detail::is_mem<Dst>) (void)d.get();
    d.set(m68k_cond(g_cpu.SR, cc) ? 0xFF : 0x00);
    detail::charge_form<M68kOp::Scc, B, Dst>();
}
// TAS <ea>: flags of the byte, then bit 7 set.
template <class Dst>
inline void tas(const Dst &dst) {
    const auto d = detail::ref<B>(dst);
    const uint32_t v = d.get();
    g_cpu.SR = m68k_flags_logic(g_cpu.SR, v, B);
    d.set(v | 0x80);
    detail::charge_form<M68kOp::Tas, B, Dst>();
}

// ---------------------------------------------------------------------------
// Status register. Writes that can lower the interrupt mask go through the
// contract's yield test.

// MOVE <ea>,SR
template <class Src>
inline void move_to_sr(const Src &src) {
    const uint16_t v = static_cast<uint16_t>(detail::get<W>(src));
    recomp_move_sr(v, detail::kCycles<detail::form(M68kOp::MoveSr, W, Src::kEa)>);
}
// MOVE SR,<ea>
template <class Dst>
inline void move_from_sr(const Dst &dst) {
    detail::ref<W>(dst).set(g_cpu.SR);
    detail::charge_to_ea<M68kOp::MoveSr, W, Dst>();
}
// MOVE <ea>,CCR
template <class Src>
inline void move_to_ccr(const Src &src) {
    const uint32_t v = detail::get<W>(src);
    g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & 0xFF00) | (v & 0x1F));
    detail::charge_form<M68kOp::MoveCcr, W, Src>();
}
inline void andi_sr(uint16_t imm) {
    recomp_move_sr(static_cast<uint16_t>(g_cpu.SR & imm),
                   detail::kCycles<detail::form(M68kOp::AndiSr, W, kEaImm)>);
}
inline void eori_sr(uint16_t imm) {
    recomp_move_sr(static_cast<uint16_t>(g_cpu.SR ^ imm),
                   detail::kCycles<detail::form(M68kOp::EoriSr, W, kEaImm)>);
}
// ORI to SR only raises the mask: no yield.
inline void ori_sr(uint16_t imm) {
    g_cpu.SR = static_cast<uint16_t>((g_cpu.SR | imm) & 0xA71F);
    detail::charge(detail::kCycles<detail::form(M68kOp::OriSr, W, kEaImm)>);
}
inline void andi_ccr(uint8_t imm) {
    g_cpu.SR = static_cast<uint16_t>(g_cpu.SR & (0xFF00 | (imm & 0x1F)));
    detail::charge(detail::kCycles<detail::form(M68kOp::AndiCcr, B, kEaImm)>);
}
inline void ori_ccr(uint8_t imm) {
    g_cpu.SR = static_cast<uint16_t>(g_cpu.SR | (imm & 0x1F));
    detail::charge(detail::kCycles<detail::form(M68kOp::OriCcr, B, kEaImm)>);
}
inline void eori_ccr(uint8_t imm) {
    g_cpu.SR = static_cast<uint16_t>(g_cpu.SR ^ (imm & 0x1F));
    detail::charge(detail::kCycles<detail::form(M68kOp::EoriCcr, B, kEaImm)>);
}
inline void nop() { detail::charge(detail::kCycles<detail::form(M68kOp::Nop, -1, kEaDn)>); }

// ---------------------------------------------------------------------------
// Branches inside a routine: each charges its instruction and says whether
// the branch is taken; the routine jumps natively.
//
//   if (bne()) goto loop;

inline bool b(Cond cc) {
    detail::charge(kCyclesBcc);
    return m68k_cond(g_cpu.SR, cc);
}
inline void bra() { detail::charge(kCyclesBra); }
inline bool beq() { return b(kEq); }
inline bool bne() { return b(kNe); }
inline bool bmi() { return b(kMi); }
inline bool bpl() { return b(kPl); }
inline bool bcs() { return b(kCs); }
inline bool bcc() { return b(kCc); }
inline bool bhi() { return b(kHi); }
inline bool bls() { return b(kLs); }
inline bool bge() { return b(kGe); }
inline bool blt() { return b(kLt); }
inline bool bgt() { return b(kGt); }
inline bool ble() { return b(kLe); }
inline bool bvs() { return b(kVs); }
inline bool bvc() { return b(kVc); }
// DBcc Dn: unless cc holds, the low word counts down; true while the loop
// goes on (the counter has not run out).
inline bool dbcc(Cond cc, Dn d) {
    bool loop = false;
    if (!m68k_cond(g_cpu.SR, cc)) {
        const uint16_t c = static_cast<uint16_t>(g_cpu.D[d.r] - 1);
        recomp_set_d(d.r, c, W);
        loop = c != 0xFFFF;
    }
    detail::charge(kCyclesDbf);
    return loop;
}
inline bool dbf(Dn d) { return dbcc(kF, d); }

// ---------------------------------------------------------------------------
// Calls, tail transfers and returns through the contract. A call returns
// true when the calling routine must return at once.
//
//   if (jsr_l(0x0151F4, at_01CCD4)) return;

// A transfer target: the guest address and its routine (null: by address).
struct Target {
    uint32_t address;
    RecompRoutine routine;
};
constexpr Target to(uint32_t address, RecompRoutine routine) { return {address, routine}; }

// The instruction at site; the return address follows its length.
inline bool bsr_s(uint32_t site, Target t) {
    const bool out = recomp_call(site, site + 2, t.address, t.routine, kCyclesBsr);
    detail::no_span_open();
    return out;
}
inline bool bsr_w(uint32_t site, Target t) {
    const bool out = recomp_call(site, site + 4, t.address, t.routine, kCyclesBsr);
    detail::no_span_open();
    return out;
}
inline bool jsr_l(uint32_t site, Target t) {
    const bool out = recomp_call(site, site + 6, t.address, t.routine, kCyclesJsrAbsL);
    detail::no_span_open();
    return out;
}
inline bool jsr_w(uint32_t site, Target t) {
    const bool out = recomp_call(site, site + 4, t.address, t.routine, kCyclesJsrAbsW);
    detail::no_span_open();
    return out;
}
inline bool jsr_pc(uint32_t site, Target t) {
    const bool out = recomp_call(site, site + 4, t.address, t.routine,
                                 recomp_native_cycles(M68kOp::Jsr, kEaPcDisp));
    detail::no_span_open();
    return out;
}
// JSR (An), JSR d16(An), JSR d8(An,Xn) and d8(PC,Xn): a computed target.
template <class Src>
inline bool jsr(uint32_t site, const Src &src) {
    static_assert(Src::kEa == kEaInd || Src::kEa == kEaDisp || Src::kEa == kEaIndex ||
                  Src::kEa == kEaPcIndex);
    constexpr uint32_t len = Src::kEa == kEaInd ? 2 : 4;
    const bool out = recomp_call_dynamic(site, site + len, src.address(),
                                         recomp_native_cycles(M68kOp::Jsr, Src::kEa));
    detail::no_span_open();
    return out;
}

// BRA, JMP abs into another routine: charged, then handed to the frame.
inline void bra_to(Target t) { recomp_tail(t.address, t.routine, kCyclesBra); }
inline void jmp_l(Target t) { recomp_tail(t.address, t.routine, kCyclesJmpAbsL); }
// Bcc into another routine: charged either way; true (and handed to the
// frame) when taken.
inline bool b_to(Cond cc, Target t) {
    if (!b(cc)) return false;
    recomp_fallthrough(t.address, t.routine);
    return true;
}
// DBcc whose loop head is another routine's address: true when handed on.
inline bool dbcc_to(Cond cc, Dn d, Target t) {
    if (!dbcc(cc, d)) return false;
    recomp_fallthrough(t.address, t.routine);
    return true;
}
// Running into the next routine's address: nothing charged.
inline void fall_to(Target t) { recomp_fallthrough(t.address, t.routine); }
// JMP (An), JMP d16(An), JMP d8(An,Xn), JMP d8(PC,Xn): a computed target.
template <class Src>
inline void jmp(const Src &src) {
    static_assert(Src::kEa == kEaInd || Src::kEa == kEaDisp || Src::kEa == kEaIndex ||
                  Src::kEa == kEaPcIndex);
    recomp_tail_computed(src.address(), recomp_native_cycles(M68kOp::Jmp, Src::kEa));
}
inline void rts() { recomp_rts(); }
// The head of a routine whose first instruction starts a fresh stack: true
// when the routine is to return at once, handed to the game's outermost
// frame, which runs it again with the native levels in between released
// (recomp_restart_at_root). Nothing is charged.
inline bool fresh_stack_entry(Target self) {
    return recomp_restart_at_root(self.address, self.routine);
}
inline void rte() { recomp_rte(); }

}  // namespace ops
