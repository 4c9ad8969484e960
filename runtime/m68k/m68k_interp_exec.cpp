// 68000 interpreter floor: the executor. One decoded instruction at a time,
// on g_cpu, with every memory operand going through one accessor call of its
// size on g_m68k_interp_bus, so interpreted code touches hardware exactly as
// recompiled code does.
//
// Over 900 lines because the executor is one unit: every instruction group
// works through the same effective-address, flag and bus helpers, private to
// this file.
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k/m68k_interp_internal.h"
#include "runtime/m68k/m68k_interp_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "runtime/cpu.h"
#include "runtime/m68k_model.h"

extern "C" {
uint64_t g_m68ki_insn_count;
uint32_t g_m68ki_discover[kM68kDiscoverMax];
uint32_t g_m68ki_discover_count;
uint32_t g_m68ki_bad_pc;
uint16_t g_m68ki_bad_op;
uint64_t g_m68ki_retired_accounted_insns;
uint64_t g_m68ki_retired_capsule_returns;
uint8_t g_m68ki_exec_fault;
}

static bool s_illegal_ea;
static uint8_t *s_exec_cov;

// Writes by a MOVE to SR keep only the bits a 68000 implements.
constexpr uint16_t kSrImplemented = 0xA71F;

// ---------------------------------------------------------------------------
// Bare default bus: enough for the floor to run before the shell installs the
// runtime's accessors.

namespace {

uint8_t bare_read8(uint32_t a) {
    a &= 0xFFFFFF;
    if (a >= 0xFF0000) return g_ram[a & 0xFFFF];
    if (a < kRomBufferSize) return g_rom[a];
    return 0xFF;
}
uint16_t bare_read16(uint32_t a) {
    return static_cast<uint16_t>((bare_read8(a) << 8) | bare_read8(a + 1));
}
uint32_t bare_read32(uint32_t a) {
    return (static_cast<uint32_t>(bare_read16(a)) << 16) | bare_read16(a + 2);
}
void bare_write8(uint32_t a, uint8_t v) {
    a &= 0xFFFFFF;
    if (a >= 0xFF0000) {
        ram_mark(a);
        g_ram[a & 0xFFFF] = v;
    }
}
void bare_write16(uint32_t a, uint16_t v) {
    bare_write8(a, static_cast<uint8_t>(v >> 8));
    bare_write8(a + 1, static_cast<uint8_t>(v));
}
void bare_write32(uint32_t a, uint32_t v) {
    bare_write16(a, static_cast<uint16_t>(v >> 16));
    bare_write16(a + 2, static_cast<uint16_t>(v));
}

// Same view as the bus's busview_fetch8: work RAM from $FF0000, nothing where
// address bit 22 or 23 is set, otherwise the cartridge image.
int bare_fetch8(uint32_t a) {
    a &= 0xFFFFFF;
    if (a >= 0xFF0000) return g_ram[a & 0xFFFF];
    if (a & 0xC00000) return -1;
    return g_rom[a];
}

constexpr M68kInterpBus kBareBus = {
    bare_read8,  bare_read16,  bare_read32,
    bare_write8, bare_write16, bare_write32,
    bare_read16, bare_fetch8,  m68k_interp_code_bytes,
    nullptr,
};

}  // namespace

// Sixteen bytes of open bus, for instructions fetched where nothing answers.
static const uint8_t kOpenBusBytes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

extern "C" const uint8_t *m68k_interp_code_bytes(uint32_t address, uint32_t length) {
    const uint32_t a = address & 0xFFFFFF;
    if (a >= 0xFF0000) return (a & 0xFFFF) + length <= 0x10000 ? &g_ram[a & 0xFFFF] : nullptr;
    if (a & 0xC00000) return a + length <= 0xFF0000 && length <= 16 ? kOpenBusBytes : nullptr;
    return a + length <= kRomBufferSize ? &g_rom[a] : nullptr;
}

extern "C" {
M68kInterpBus g_m68k_interp_bus = kBareBus;
void m68k_interp_bus_reset_defaults(void) { g_m68k_interp_bus = kBareBus; }
}

// ---------------------------------------------------------------------------
// Coverage bitmap

static inline void cov_mark(uint32_t pc) {
    if (!s_exec_cov) {
        s_exec_cov = static_cast<uint8_t *>(std::calloc(kM68kExecCovBytes, 1));
        if (!s_exec_cov) return;
    }
    s_exec_cov[pc >> 4] |= static_cast<uint8_t>(1u << ((pc >> 1) & 7));
}

extern "C" const uint8_t *m68k_interp_exec_cov(void) { return s_exec_cov; }

extern "C" bool m68k_interp_covered(uint32_t address) {
    address &= 0xFFFFFF;
    if (!s_exec_cov || address >= 0x400000) return false;
    return (s_exec_cov[address >> 4] >> ((address >> 1) & 7)) & 1;
}

extern "C" void m68k_interp_exec_cov_clear(void) {
    if (s_exec_cov) std::memset(s_exec_cov, 0, kM68kExecCovBytes);
}

extern "C" bool m68k_interp_illegal_ea(void) { return s_illegal_ea; }
extern "C" void m68k_interp_clear_illegal_ea(void) { s_illegal_ea = false; }

// ---------------------------------------------------------------------------
// Sizes, flags and conditions: the shared 68000 model applied to g_cpu.SR.

namespace {

inline uint32_t size_mask(int sz) { return m68k_size_mask(sz); }
inline uint32_t sext(uint32_t v, int sz) { return m68k_sext(v, sz); }
inline uint32_t sext16(uint16_t v) { return m68k_sext(v, kM68kWord); }

inline uint16_t &SR() { return g_cpu.SR; }

inline void set_ccr(uint16_t keep_mask, uint16_t bits) {
    SR() = static_cast<uint16_t>((SR() & keep_mask) | bits);
}

inline void flags_logic(uint32_t r, int sz) { SR() = m68k_flags_logic(SR(), r, sz); }
inline void flags_add(uint32_t s, uint32_t d, uint32_t r, int sz) {
    SR() = m68k_flags_add(SR(), s, d, r, sz);
}
inline void flags_sub(uint32_t s, uint32_t d, uint32_t r, int sz) {
    SR() = m68k_flags_sub(SR(), s, d, r, sz);
}
inline void flags_cmp(uint32_t s, uint32_t d, uint32_t r, int sz) {
    SR() = m68k_flags_cmp(SR(), s, d, r, sz);
}

// Bit n of row c: condition c holds when the low four SR bits (N Z V C) are n.
struct CondTable {
    uint16_t rows[16];
};
constexpr CondTable make_cond_table() {
    CondTable t{};
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 16; ++n)
            if (m68k_cond(static_cast<uint16_t>(n), c)) t.rows[c] |= static_cast<uint16_t>(1u << n);
    return t;
}
constexpr CondTable kCondTable = make_cond_table();

inline bool cond_now(int c) { return (kCondTable.rows[c & 15] >> (g_cpu.SR & 15)) & 1; }

// The model's shift kind of a shift or rotate class.
constexpr M68kShift shift_kind(int cls) {
    switch (cls) {
        case kM68kAsl: return kM68kShiftAsl;
        case kM68kAsr: return kM68kShiftAsr;
        case kM68kLsl: return kM68kShiftLsl;
        case kM68kLsr: return kM68kShiftLsr;
        case kM68kRol: return kM68kShiftRol;
        case kM68kRor: return kM68kShiftRor;
        case kM68kRoxl: return kM68kShiftRoxl;
        default: return kM68kShiftRoxr;
    }
}

// Shift or rotate of an operand of size sz by count (0-63), flags on g_cpu.SR.
inline uint32_t do_shift(int cls, uint32_t v, int sz, unsigned count) {
    return m68k_shift(shift_kind(cls), v, sz, count, SR());
}

}  // namespace

extern "C" bool eval_cond(int c) { return cond_now(c); }

// ---------------------------------------------------------------------------
// Operand locations

namespace {

enum LocKind { kLocD, kLocA, kLocMem, kLocImm, kLocPcRel, kLocBad };

struct Loc {
    int kind;
    int reg;
    uint32_t addr;  // memory address, or the immediate value
};

inline uint32_t step_of(int sz, int reg) {
    return sz == 0 ? (reg == 7 ? 2u : 1u) : sz == 1 ? 2u : 4u;
}

inline uint32_t index_ea(uint32_t base, uint16_t ext) {
    const int xr = (ext >> 12) & 7;
    uint32_t x = (ext & 0x8000) ? g_cpu.A[xr] : g_cpu.D[xr];
    if (!(ext & 0x0800)) x = sext16(static_cast<uint16_t>(x));
    return base + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(ext & 0xFF))) + x;
}

// Resolves one field; with update the address register of (An)+ and -(An)
// moves, without it the address is the same but the register stays.
Loc resolve(const DecodedInsn *in, int field, int sz, int *cursor, bool update) {
    const int mode = (field >> 3) & 7, r = field & 7;
    switch (mode) {
        case 0: return {kLocD, r, 0};
        case 1: return {kLocA, r, 0};
        case 2: return {kLocMem, r, g_cpu.A[r]};
        case 3: {
            uint32_t a = g_cpu.A[r];
            if (update) g_cpu.A[r] = a + step_of(sz, r);
            return {kLocMem, r, a};
        }
        case 4: {
            uint32_t a = g_cpu.A[r] - step_of(sz, r);
            if (update) g_cpu.A[r] = a;
            return {kLocMem, r, a};
        }
        case 5: {
            uint32_t a = g_cpu.A[r] + sext16(in->words[(*cursor)++]);
            return {kLocMem, r, a};
        }
        case 6: {
            uint32_t a = index_ea(g_cpu.A[r], in->words[(*cursor)++]);
            return {kLocMem, r, a};
        }
        default: break;
    }
    switch (r) {
        case 0: return {kLocMem, -1, sext16(in->words[(*cursor)++])};
        case 1: {
            uint32_t a = (static_cast<uint32_t>(in->words[*cursor]) << 16) | in->words[*cursor + 1];
            *cursor += 2;
            return {kLocMem, -1, a};
        }
        case 2: {
            uint32_t base = in->pc + 2u * static_cast<uint32_t>(*cursor);
            uint32_t a = base + sext16(in->words[(*cursor)++]);
            return {kLocPcRel, -1, a};
        }
        case 3: {
            uint32_t base = in->pc + 2u * static_cast<uint32_t>(*cursor);
            uint32_t a = index_ea(base, in->words[(*cursor)++]);
            return {kLocPcRel, -1, a};
        }
        case 4: {
            uint32_t v;
            if (sz == 2) {
                v = (static_cast<uint32_t>(in->words[*cursor]) << 16) | in->words[*cursor + 1];
                *cursor += 2;
            } else {
                v = in->words[(*cursor)++];
                if (sz == 0) v &= 0xFF;
            }
            return {kLocImm, -1, v};
        }
        default: return {kLocBad, -1, 0};
    }
}

inline uint32_t mem_read(uint32_t a, int sz) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    return sz == 0 ? b.read8(a) : sz == 1 ? b.read16(a) : b.read32(a);
}

inline void mem_write(uint32_t a, int sz, uint32_t v) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    if (sz == 0) b.write8(a, static_cast<uint8_t>(v));
    else if (sz == 1) b.write16(a, static_cast<uint16_t>(v));
    else b.write32(a, v);
}

inline uint32_t loc_read(const Loc &l, int sz) {
    switch (l.kind) {
        case kLocD: return g_cpu.D[l.reg] & size_mask(sz);
        case kLocA: return g_cpu.A[l.reg] & size_mask(sz);
        case kLocMem:
        case kLocPcRel: return mem_read(l.addr, sz);
        case kLocImm: return l.addr;
        default: s_illegal_ea = true; return 0;
    }
}

inline void loc_write(const Loc &l, int sz, uint32_t v) {
    switch (l.kind) {
        case kLocD: {
            const uint32_t m = size_mask(sz);
            g_cpu.D[l.reg] = (g_cpu.D[l.reg] & ~m) | (v & m);
            return;
        }
        case kLocMem: mem_write(l.addr, sz, v); return;
        case kLocA:  // a data-size write cannot target an address register
        case kLocBad: s_illegal_ea = true; return;
        default: return;  // PC-relative and immediate operands are not writable
    }
}

inline void push32(uint32_t v) {
    g_cpu.A[7] -= 4;
    g_m68k_interp_bus.write32(g_cpu.A[7], v);
}

inline void discover(uint32_t target) {
    target &= 0xFFFFFF;
    for (uint32_t i = 0; i < g_m68ki_discover_count; ++i)
        if (g_m68ki_discover[i] == target) return;
    if (g_m68ki_discover_count < kM68kDiscoverMax)
        g_m68ki_discover[g_m68ki_discover_count++] = target;
}

inline void store_sr(uint16_t v) { g_cpu.SR = static_cast<uint16_t>(v & kSrImplemented); }

// The yield test the recompiled MOVE to SR makes: only a mask of 5 or less
// can let the vertical interrupt in.
inline void sr_written_by_move() {
    if (((g_cpu.SR >> 8) & 7) <= 5 && g_m68k_interp_bus.sr_write_yield)
        g_m68k_interp_bus.sr_write_yield(g_cpu.SR);
}

inline void commit_update(int field, int sz) {
    const int mode = (field >> 3) & 7, r = field & 7;
    if (mode == 3) g_cpu.A[r] += step_of(sz, r);
    else if (mode == 4) g_cpu.A[r] -= step_of(sz, r);
}

inline int refuse(const DecodedInsn *in) {
    g_m68ki_bad_pc = in->pc;
    g_m68ki_bad_op = in->words[0];
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Named operand helpers

extern "C" uint32_t read_ea_ex(const DecodedInsn *insn, int field, int size, M68kEaCursor *cursor,
                               bool no_update) {
    Loc l = resolve(insn, field, size, &cursor->word, !no_update);
    return loc_read(l, size);
}

extern "C" void write_ea_ex(int field, int size, M68kEaCursor *cursor, uint32_t value,
                            bool no_update) {
    Loc l = resolve(cursor->insn, field, size, &cursor->word, !no_update);
    loc_write(l, size, value);
}

extern "C" uint32_t addr_ea(const DecodedInsn *insn, int field, M68kEaCursor *cursor) {
    Loc l = resolve(insn, field, -1, &cursor->word, false);
    if (l.kind != kLocMem && l.kind != kLocPcRel) {
        s_illegal_ea = true;
        return 0;
    }
    return l.addr;
}

// ---------------------------------------------------------------------------
// ADDX / SUBX in register and memory forms

static void do_addx_subx(const DecodedInsn *in, bool add) {
    const int sz = in->size;
    const int ry = in->src_field & 7, rx = in->reg;
    uint32_t s, d;
    Loc ld{kLocD, rx, 0};
    if (in->memory_form) {
        g_cpu.A[ry] -= step_of(sz, ry);
        s = mem_read(g_cpu.A[ry], sz);
        g_cpu.A[rx] -= step_of(sz, rx);
        ld = {kLocMem, rx, g_cpu.A[rx]};
        d = mem_read(ld.addr, sz);
    } else {
        s = g_cpu.D[ry] & size_mask(sz);
        d = g_cpu.D[rx] & size_mask(sz);
    }
    const uint32_t r = add ? m68k_addx(s, d, sz, SR()) : m68k_subx(s, d, sz, SR());
    loc_write(ld, sz, r);
}

static void do_bcd(const DecodedInsn *in) {
    uint8_t r;
    if (in->cls == kM68kNbcd) {
        int cursor = 1;
        Loc l = resolve(in, in->src_field, 0, &cursor, true);
        r = m68k_nbcd(static_cast<uint8_t>(loc_read(l, 0)), SR());
        loc_write(l, 0, r);
        return;
    }
    const int ry = in->src_field & 7, rx = in->reg;
    uint8_t s, d;
    Loc ld{kLocD, rx, 0};
    if (in->memory_form) {
        g_cpu.A[ry] -= step_of(0, ry);
        s = g_m68k_interp_bus.read8(g_cpu.A[ry]);
        g_cpu.A[rx] -= step_of(0, rx);
        ld = {kLocMem, rx, g_cpu.A[rx]};
        d = g_m68k_interp_bus.read8(ld.addr);
    } else {
        s = static_cast<uint8_t>(g_cpu.D[ry]);
        d = static_cast<uint8_t>(g_cpu.D[rx]);
    }
    r = in->cls == kM68kAbcd ? m68k_abcd(s, d, SR()) : m68k_sbcd(s, d, SR());
    loc_write(ld, 0, r);
}

// ---------------------------------------------------------------------------

static void do_movem(const DecodedInsn *in) {
    const uint16_t mask = in->words[1];
    const int sz = in->size;
    const uint32_t step = sz == 2 ? 4 : 2;
    const int mode = (in->src_field >> 3) & 7, r = in->src_field & 7;
    uint32_t *regs[16];
    for (int i = 0; i < 8; ++i) {
        regs[i] = &g_cpu.D[i];
        regs[8 + i] = &g_cpu.A[i];
    }
    if (!in->direction) {
        if (mode == 4) {
            // Highest register first at the highest address; the address
            // register itself is stored with its value before the instruction.
            uint32_t a = g_cpu.A[r];
            for (int i = 0; i < 16; ++i) {
                if (!(mask & (1u << i))) continue;
                a -= step;
                mem_write(a, sz, *regs[15 - i]);
            }
            g_cpu.A[r] = a;
        } else {
            int cursor = 2;
            uint32_t a = resolve(in, in->src_field, sz, &cursor, false).addr;
            for (int i = 0; i < 16; ++i) {
                if (!(mask & (1u << i))) continue;
                mem_write(a, sz, *regs[i]);
                a += step;
            }
        }
        return;
    }
    uint32_t a;
    if (mode == 3) {
        a = g_cpu.A[r];
    } else {
        int cursor = 2;
        a = resolve(in, in->src_field, sz, &cursor, false).addr;
    }
    for (int i = 0; i < 16; ++i) {
        if (!(mask & (1u << i))) continue;
        *regs[i] = sz == 2 ? g_m68k_interp_bus.read32(a) : sext16(g_m68k_interp_bus.read16(a));
        a += step;
    }
    if (mode == 3) g_cpu.A[r] = a;
}

// ---------------------------------------------------------------------------

// The executor for every class, over the plain decoded record; the prepared
// handlers below cover the frequent forms and leave the rest to it.
static int exec_generic(const DecodedInsn *in, uint32_t *next_pc) {
    const uint32_t pc = in->pc;
    uint32_t next = pc + static_cast<uint32_t>(in->length);
    const uint16_t op = in->words[0];
    const int sz = in->size;
    const M68kInterpBus &bus = g_m68k_interp_bus;
    int cur = m68k_interp_ea_first_word(in);

    switch (in->cls) {
        case kM68kUndefined:
        case kM68kStop:
        case kM68kMovep:
        case kM68kChk:
        case kM68kMovec:
        case kM68kReset:
        case kM68kTrapv:
        case kM68kInvalid: return refuse(in);

        case kM68kMove: {
            Loc ls = resolve(in, in->src_field, sz, &cur, true);
            uint32_t v = loc_read(ls, sz);
            Loc ld = resolve(in, in->dst_field, sz, &cur, true);
            loc_write(ld, sz, v);
            flags_logic(v, sz);
            break;
        }
        case kM68kMovea: {
            Loc ls = resolve(in, in->src_field, sz, &cur, true);
            g_cpu.A[in->reg] = sext(loc_read(ls, sz), sz);
            break;
        }
        case kM68kMoveq:
            g_cpu.D[in->reg] = in->data;
            flags_logic(in->data, 2);
            break;
        case kM68kLea: g_cpu.A[in->reg] = resolve(in, in->src_field, 2, &cur, false).addr; break;
        case kM68kPea: {
            uint32_t a = resolve(in, in->src_field, 2, &cur, false).addr;
            push32(a);
            break;
        }
        case kM68kJsr:
        case kM68kJmp: {
            uint32_t target = resolve(in, in->src_field, 2, &cur, false).addr;
            if (in->cls == kM68kJsr) push32(next);
            discover(target);
            next = target;
            break;
        }
        case kM68kBsr:
            push32(next);
            discover(in->target);
            next = in->target;
            break;
        case kM68kBra: next = in->target; break;
        case kM68kBcc:
            if (eval_cond((op >> 8) & 0xF)) next = in->target;
            break;
        case kM68kDbcc:
            if (!eval_cond((op >> 8) & 0xF)) {
                uint16_t cnt = static_cast<uint16_t>(g_cpu.D[in->reg] - 1);
                g_cpu.D[in->reg] = (g_cpu.D[in->reg] & 0xFFFF0000u) | cnt;
                if (cnt != 0xFFFF) next = in->target;
            }
            break;
        case kM68kRts: {
            const uint32_t sp = g_cpu.A[7];
            next = (static_cast<uint32_t>(bus.peek16(sp)) << 16) | bus.peek16(sp + 2);
            g_cpu.A[7] = sp + 4;
            break;
        }
        case kM68kRtr: {
            const uint32_t sp = g_cpu.A[7];
            uint16_t ccr = bus.read16(sp);
            next = bus.read32(sp + 2);
            g_cpu.A[7] = sp + 6;
            store_sr(static_cast<uint16_t>((g_cpu.SR & 0xFF00) | (ccr & 0xFF)));
            break;
        }
        case kM68kRte: {
            const uint32_t sp = g_cpu.A[7];
            uint16_t sr = bus.read16(sp);
            next = bus.read32(sp + 2);
            g_cpu.A[7] = sp + 6;
            store_sr(sr);
            break;
        }
        case kM68kTrap: {
            // One stack pointer: the frame goes where A7 points, whatever the mode.
            push32(next);
            g_cpu.A[7] -= 2;
            bus.write16(g_cpu.A[7], g_cpu.SR);
            g_cpu.SR = static_cast<uint16_t>((g_cpu.SR | kSrSupervisor) & ~kSrTrace);
            next = bus.read32((32u + in->data) * 4u) & 0xFFFFFF;
            break;
        }
        case kM68kNop: break;
        case kM68kMovem: do_movem(in); break;
        case kM68kTst: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            flags_logic(loc_read(l, sz), sz);
            break;
        }
        case kM68kClr: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            if (l.kind == kLocMem) (void)loc_read(l, sz);
            loc_write(l, sz, 0);
            set_ccr(0xFFF0, kSrZ);
            break;
        }
        case kM68kNeg:
        case kM68kNegx:
        case kM68kNot: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            uint32_t d = loc_read(l, sz);
            uint32_t r;
            if (in->cls == kM68kNot) {
                r = ~d & size_mask(sz);
                flags_logic(r, sz);
            } else if (in->cls == kM68kNeg) {
                r = m68k_neg(d, sz, SR());
            } else {
                r = m68k_negx(d, sz, SR());
            }
            loc_write(l, sz, r);
            break;
        }
        case kM68kExt: {
            uint32_t &d = g_cpu.D[in->reg];
            if (sz == 1) {
                d = (d & 0xFFFF0000u) | (sext(d, 0) & 0xFFFF);
                flags_logic(d, 1);
            } else {
                d = sext(d, 1);
                flags_logic(d, 2);
            }
            break;
        }
        case kM68kSwap: {
            uint32_t &d = g_cpu.D[in->reg];
            d = (d << 16) | (d >> 16);
            flags_logic(d, 2);
            break;
        }
        case kM68kOri:
        case kM68kAndi:
        case kM68kSubi:
        case kM68kAddi:
        case kM68kEori:
        case kM68kCmpi: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            const uint32_t s = in->data & size_mask(sz);
            const uint32_t d = loc_read(l, sz);
            uint32_t r;
            switch (in->cls) {
                case kM68kOri:
                    r = d | s;
                    flags_logic(r, sz);
                    break;
                case kM68kAndi:
                    r = d & s;
                    flags_logic(r, sz);
                    break;
                case kM68kEori:
                    r = d ^ s;
                    flags_logic(r, sz);
                    break;
                case kM68kSubi:
                    r = (d - s) & size_mask(sz);
                    flags_sub(s, d, r, sz);
                    break;
                case kM68kAddi:
                    r = (d + s) & size_mask(sz);
                    flags_add(s, d, r, sz);
                    break;
                default:
                    r = (d - s) & size_mask(sz);
                    flags_cmp(s, d, r, sz);
                    break;
            }
            if (in->cls != kM68kCmpi) loc_write(l, sz, r);
            break;
        }
        case kM68kAdd:
        case kM68kSub:
        case kM68kAnd:
        case kM68kOr:
        case kM68kEor: {
            Loc le = resolve(in, in->src_field, sz, &cur, true);
            const Loc lr{kLocD, in->reg, 0};
            uint32_t s, d;
            if (in->direction) {
                s = loc_read(lr, sz);
                d = loc_read(le, sz);
            } else {
                s = loc_read(le, sz);
                d = loc_read(lr, sz);
            }
            uint32_t r;
            switch (in->cls) {
                case kM68kAdd:
                    r = (d + s) & size_mask(sz);
                    flags_add(s, d, r, sz);
                    break;
                case kM68kSub:
                    r = (d - s) & size_mask(sz);
                    flags_sub(s, d, r, sz);
                    break;
                case kM68kAnd:
                    r = d & s;
                    flags_logic(r, sz);
                    break;
                case kM68kOr:
                    r = d | s;
                    flags_logic(r, sz);
                    break;
                default:
                    r = d ^ s;
                    flags_logic(r, sz);
                    break;
            }
            loc_write(in->direction ? le : lr, sz, r);
            break;
        }
        case kM68kAdda:
        case kM68kSuba:
        case kM68kCmpa: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            const uint32_t s = sext(loc_read(l, sz), sz);
            const uint32_t d = g_cpu.A[in->reg];
            if (in->cls == kM68kAdda) g_cpu.A[in->reg] = d + s;
            else if (in->cls == kM68kSuba) g_cpu.A[in->reg] = d - s;
            else flags_cmp(s, d, d - s, 2);
            break;
        }
        case kM68kCmp: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            const uint32_t s = loc_read(l, sz);
            const uint32_t d = g_cpu.D[in->reg] & size_mask(sz);
            flags_cmp(s, d, (d - s) & size_mask(sz), sz);
            break;
        }
        case kM68kAddq:
        case kM68kSubq: {
            const bool add = in->cls == kM68kAddq;
            if (((in->src_field >> 3) & 7) == 1) {  // whole address register, no flags
                uint32_t &a = g_cpu.A[in->src_field & 7];
                a = add ? a + in->data : a - in->data;
                break;
            }
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            const uint32_t s = in->data;
            const uint32_t d = loc_read(l, sz);
            uint32_t r = (add ? d + s : d - s) & size_mask(sz);
            if (add) flags_add(s, d, r, sz);
            else flags_sub(s, d, r, sz);
            loc_write(l, sz, r);
            break;
        }
        case kM68kLsl:
        case kM68kLsr:
        case kM68kAsl:
        case kM68kAsr:
        case kM68kRol:
        case kM68kRor:
        case kM68kRoxl:
        case kM68kRoxr: {
            if (in->memory_shift) {
                Loc l = resolve(in, in->src_field, 1, &cur, true);
                uint32_t v = loc_read(l, 1);
                loc_write(l, 1, do_shift(in->cls, v, 1, 1));
                break;
            }
            unsigned count = in->src_field >= 0 ? (g_cpu.D[in->src_field] & 63) : in->data;
            uint32_t &d = g_cpu.D[in->reg];
            uint32_t r = do_shift(in->cls, d, sz, count);
            d = (d & ~size_mask(sz)) | (r & size_mask(sz));
            break;
        }
        case kM68kScc: {
            // Like CLR, Scc on memory reads the byte before it writes it.
            Loc l = resolve(in, in->src_field, 0, &cur, true);
            if (l.kind == kLocMem) (void)loc_read(l, 0);
            loc_write(l, 0, eval_cond((op >> 8) & 0xF) ? 0xFF : 0x00);
            break;
        }
        case kM68kLink: {
            // LINK A7 stores A7 as it was before the push.
            const uint32_t saved = g_cpu.A[in->reg];
            g_cpu.A[7] -= 4;
            bus.write32(g_cpu.A[7], saved);
            g_cpu.A[in->reg] = g_cpu.A[7];
            g_cpu.A[7] += in->data;
            break;
        }
        case kM68kUnlk: {
            const uint32_t frame = g_cpu.A[in->reg];
            const uint32_t saved = bus.read32(frame);
            g_cpu.A[7] = frame + 4;
            g_cpu.A[in->reg] = saved;
            break;
        }
        case kM68kMulu:
        case kM68kMuls: {
            Loc l = resolve(in, in->src_field, 1, &cur, true);
            const uint16_t s = static_cast<uint16_t>(loc_read(l, 1));
            const uint16_t d = static_cast<uint16_t>(g_cpu.D[in->reg]);
            g_cpu.D[in->reg] = in->cls == kM68kMulu ? m68k_mulu(s, d, SR()) : m68k_muls(s, d, SR());
            break;
        }
        case kM68kDivu:
        case kM68kDivs: {
            // Read without moving the address register so that a refused
            // division by zero leaves everything as it was.
            int c0 = cur;
            Loc l = resolve(in, in->src_field, 1, &c0, false);
            const uint16_t s = static_cast<uint16_t>(loc_read(l, 1));
            if (s == 0) return refuse(in);
            commit_update(in->src_field, 1);
            // An overflow leaves the destination as it was.
            uint32_t &d = g_cpu.D[in->reg];
            uint32_t result = d;
            if (in->cls == kM68kDivu) (void)m68k_divu(d, s, &result, SR());
            else (void)m68k_divs(d, s, &result, SR());
            d = result;
            break;
        }
        case kM68kAbcd:
        case kM68kSbcd:
        case kM68kNbcd: do_bcd(in); break;
        case kM68kBtst:
        case kM68kBchg:
        case kM68kBclr:
        case kM68kBset: {
            const uint32_t bitno = in->reg >= 0 ? g_cpu.D[in->reg] : in->data;
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            uint32_t v = loc_read(l, sz);
            const uint32_t bitpos = bitno & (sz == 2 ? 31 : 7);  // a register's 32 bits, a byte's 8
            const uint32_t bit = 1u << bitpos;
            SR() = m68k_flags_btst(SR(), v, bitpos);
            if (in->cls == kM68kBtst) break;
            if (in->cls == kM68kBchg) v ^= bit;
            else if (in->cls == kM68kBclr) v &= ~bit;
            else v |= bit;
            loc_write(l, sz, v);
            break;
        }
        case kM68kTas: {
            Loc l = resolve(in, in->src_field, 0, &cur, true);
            uint32_t v = loc_read(l, 0);
            flags_logic(v, 0);
            loc_write(l, 0, v | 0x80);
            break;
        }
        case kM68kMoveUsp:
            if (in->direction) g_cpu.A[in->reg] = g_cpu.USP;
            else g_cpu.USP = g_cpu.A[in->reg];
            break;
        case kM68kMoveSr: {
            Loc l = resolve(in, in->src_field, 1, &cur, true);
            if (in->direction) {
                loc_write(l, 1, g_cpu.SR);
            } else {
                store_sr(static_cast<uint16_t>(loc_read(l, 1)));
                sr_written_by_move();
            }
            break;
        }
        case kM68kMoveCcr: {
            Loc l = resolve(in, in->src_field, 1, &cur, true);
            store_sr(static_cast<uint16_t>((g_cpu.SR & 0xFF00) | (loc_read(l, 1) & 0xFF)));
            break;
        }
        case kM68kExg: {
            uint32_t *a, *b;
            switch (in->data) {
                case 0x08:
                    a = &g_cpu.D[in->reg];
                    b = &g_cpu.D[in->src_field & 7];
                    break;
                case 0x09:
                    a = &g_cpu.A[in->reg];
                    b = &g_cpu.A[in->src_field & 7];
                    break;
                default:
                    a = &g_cpu.D[in->reg];
                    b = &g_cpu.A[in->src_field & 7];
                    break;
            }
            uint32_t t = *a;
            *a = *b;
            *b = t;
            break;
        }
        case kM68kAddx:
        case kM68kSubx: do_addx_subx(in, in->cls == kM68kAddx); break;
        case kM68kOriCcr: store_sr(static_cast<uint16_t>(g_cpu.SR | (in->data & 0xFF))); break;
        case kM68kAndiCcr:
            store_sr(static_cast<uint16_t>(g_cpu.SR & (0xFF00 | (in->data & 0xFF))));
            break;
        case kM68kEoriCcr: store_sr(static_cast<uint16_t>(g_cpu.SR ^ (in->data & 0xFF))); break;
        case kM68kOriSr: store_sr(static_cast<uint16_t>(g_cpu.SR | in->data)); break;
        case kM68kAndiSr:
            store_sr(static_cast<uint16_t>(g_cpu.SR & in->data));
            sr_written_by_move();
            break;
        case kM68kEoriSr:
            store_sr(static_cast<uint16_t>(g_cpu.SR ^ in->data));
            sr_written_by_move();
            break;
        case kM68kCmpm: {
            const int ry = in->src_field & 7, rx = in->reg;
            const uint32_t s = mem_read(g_cpu.A[ry], sz);
            g_cpu.A[ry] += step_of(sz, ry);
            const uint32_t d = mem_read(g_cpu.A[rx], sz);
            g_cpu.A[rx] += step_of(sz, rx);
            flags_cmp(s, d, (d - s) & size_mask(sz), sz);
            break;
        }
        default: return refuse(in);
    }
    *next_pc = next;
    return 0;
}

extern "C" int exec_one(DecodedInsn *in, uint32_t *next_pc) {
    M68kDecoded d;
    m68k_prepare_decoded(in, &d);
    return m68k_exec_decoded(&d, next_pc);
}

// ---------------------------------------------------------------------------
// Prepared instructions: the frequent forms get a handler specialised on the
// operand size and on where each operand lives, with displacements, absolute
// and PC-relative addresses and immediates worked out at decode time. What
// each does is exactly what exec_generic does for the same record.

namespace {

enum : uint8_t {
    kCatDn,
    kCatAn,
    kCatInd,
    kCatPostInc,
    kCatPreDec,
    kCatDisp,
    kCatIndex,
    kCatAbsW,
    kCatAbsL,
    kCatPcDisp,
    kCatPcIndex,
    kCatImm,
};

// Where an operand lives, as far as the handlers are specialised on it.
enum Kind { kKDn, kKAn, kKImm, kKMem };

template <int SZ>
constexpr uint32_t kMask = SZ == 0   ? 0xFFu
                           : SZ == 1 ? 0xFFFFu
                                     : 0xFFFFFFFFu;

// Address of a memory operand; with Update the address register of (An)+ and
// -(An) moves.
template <int SZ, bool Update>
[[gnu::always_inline]] inline uint32_t opnd_addr(const M68kOperand &o) {
    switch (o.ea) {
        case kCatInd: return g_cpu.A[o.reg];
        case kCatPostInc: {
            const uint32_t a = g_cpu.A[o.reg];
            if (Update) g_cpu.A[o.reg] = a + step_of(SZ, o.reg);
            return a;
        }
        case kCatPreDec: {
            const uint32_t a = g_cpu.A[o.reg] - step_of(SZ, o.reg);
            if (Update) g_cpu.A[o.reg] = a;
            return a;
        }
        case kCatDisp: return g_cpu.A[o.reg] + o.value;
        case kCatIndex: return index_ea(g_cpu.A[o.reg], o.ext);
        case kCatPcIndex: return index_ea(o.value, o.ext);
        default: return o.value;  // abs.w, abs.l, d16(PC)
    }
}

template <int SZ>
inline uint32_t rd(uint32_t a) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    if constexpr (SZ == 0) return b.read8(a);
    else if constexpr (SZ == 1) return b.read16(a);
    else return b.read32(a);
}

template <int SZ>
inline void wr(uint32_t a, uint32_t v) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    if constexpr (SZ == 0) b.write8(a, static_cast<uint8_t>(v));
    else if constexpr (SZ == 1) b.write16(a, static_cast<uint16_t>(v));
    else b.write32(a, v);
}

template <int SZ, Kind K>
inline uint32_t get(const M68kOperand &o) {
    if constexpr (K == kKDn) return g_cpu.D[o.reg] & kMask<SZ>;
    else if constexpr (K == kKAn) return g_cpu.A[o.reg] & kMask<SZ>;
    else if constexpr (K == kKImm) return o.value;
    else return rd<SZ>(opnd_addr<SZ, true>(o));
}

template <int SZ>
inline void set_d(int r, uint32_t v) {
    if constexpr (SZ == 2) g_cpu.D[r] = v;
    else g_cpu.D[r] = (g_cpu.D[r] & ~kMask<SZ>) | (v & kMask<SZ>);
}

enum AluOp { kOpAdd, kOpSub, kOpAnd, kOpOr, kOpEor, kOpCmp };

template <AluOp OP, int SZ>
inline uint32_t alu(uint32_t s, uint32_t d) {
    uint32_t r;
    if constexpr (OP == kOpAdd) {
        r = (d + s) & kMask<SZ>;
        flags_add(s, d, r, SZ);
    } else if constexpr (OP == kOpSub || OP == kOpCmp) {
        r = (d - s) & kMask<SZ>;
        if constexpr (OP == kOpSub) flags_sub(s, d, r, SZ);
        else flags_cmp(s, d, r, SZ);
    } else {
        r = OP == kOpAnd ? d & s : OP == kOpOr ? d | s : d ^ s;
        flags_logic(r, SZ);
    }
    return r;
}

// The only handler that can meet an operand it must not write: it reports
// that as fault bit 1 and leaves the flag raised as exec_one does.
uint32_t h_generic(const M68kDecoded *d) {
    const bool raised_before = s_illegal_ea;
    s_illegal_ea = false;
    uint32_t next = 0;
    if (exec_generic(&d->insn, &next) != 0) g_m68ki_exec_fault |= 1;
    if (s_illegal_ea) g_m68ki_exec_fault |= 2;
    s_illegal_ea = s_illegal_ea || raised_before;
    return next;
}

uint32_t h_nop(const M68kDecoded *d) { return d->next; }

template <int SZ, Kind KS, Kind KD>
uint32_t h_move(const M68kDecoded *d) {
    const uint32_t v = get<SZ, KS>(d->src);
    if constexpr (KD == kKDn) set_d<SZ>(d->dst.reg, v);
    else wr<SZ>(opnd_addr<SZ, true>(d->dst), v);
    flags_logic(v, SZ);
    return d->next;
}

template <int SZ, Kind KS>
uint32_t h_movea(const M68kDecoded *d) {
    g_cpu.A[d->dst.reg] = sext(get<SZ, KS>(d->src), SZ);
    return d->next;
}

uint32_t h_moveq(const M68kDecoded *d) {
    g_cpu.D[d->dst.reg] = d->src.value;
    flags_logic(d->src.value, 2);
    return d->next;
}

// Source operand into a data register or a memory destination (read, then
// written at the same address); CMP writes nothing.
template <AluOp OP, int SZ, Kind KS, Kind KD>
uint32_t h_alu(const M68kDecoded *d) {
    const uint32_t s = get<SZ, KS>(d->src);
    if constexpr (KD == kKDn) {
        const int r = d->dst.reg;
        const uint32_t res = alu<OP, SZ>(s, g_cpu.D[r] & kMask<SZ>);
        if constexpr (OP != kOpCmp) set_d<SZ>(r, res);
    } else {
        const uint32_t a = opnd_addr<SZ, true>(d->dst);
        const uint32_t res = alu<OP, SZ>(s, rd<SZ>(a));
        if constexpr (OP != kOpCmp) wr<SZ>(a, res);
    }
    return d->next;
}

// ADDQ, SUBQ to an address register: the whole register, no flags.
template <bool Add>
uint32_t h_quick_an(const M68kDecoded *d) {
    uint32_t &a = g_cpu.A[d->dst.reg];
    a = Add ? a + d->src.value : a - d->src.value;
    return d->next;
}

// ADDA, SUBA, CMPA (0, 1, 2).
template <int OP, int SZ, Kind KS>
uint32_t h_adda(const M68kDecoded *d) {
    const uint32_t s = sext(get<SZ, KS>(d->src), SZ);
    uint32_t &a = g_cpu.A[d->dst.reg];
    if constexpr (OP == 0) a += s;
    else if constexpr (OP == 1) a -= s;
    else flags_cmp(s, a, a - s, 2);
    return d->next;
}

template <int SZ, Kind K>
uint32_t h_tst(const M68kDecoded *d) {
    flags_logic(get<SZ, K>(d->src), SZ);
    return d->next;
}

template <int SZ, Kind K>
uint32_t h_clr(const M68kDecoded *d) {
    if constexpr (K == kKDn) {
        set_d<SZ>(d->src.reg, 0);
    } else {
        const uint32_t a = opnd_addr<SZ, true>(d->src);
        (void)rd<SZ>(a);
        wr<SZ>(a, 0);
    }
    set_ccr(0xFFF0, kSrZ);
    return d->next;
}

template <bool Signed, Kind K>
uint32_t h_mul(const M68kDecoded *d) {
    const uint16_t s = static_cast<uint16_t>(get<1, K>(d->src));
    const int r = d->dst.reg;
    const uint16_t v = static_cast<uint16_t>(g_cpu.D[r]);
    g_cpu.D[r] = Signed ? m68k_muls(s, v, SR()) : m68k_mulu(s, v, SR());
    return d->next;
}

// Shift or rotate of a data register by an immediate count or by a count
// register (src.reg).
template <int CLS, int SZ, bool CountInReg>
uint32_t h_shift(const M68kDecoded *d) {
    const unsigned count = CountInReg ? (g_cpu.D[d->src.reg] & 63) : d->src.value;
    uint32_t &v = g_cpu.D[d->dst.reg];
    const uint32_t r = m68k_shift(shift_kind(CLS), v, SZ, count, SR());
    v = (v & ~kMask<SZ>) | (r & kMask<SZ>);
    return d->next;
}

// EXT.W (SZ 1) and EXT.L (SZ 2).
template <int SZ>
uint32_t h_ext(const M68kDecoded *d) {
    uint32_t &v = g_cpu.D[d->dst.reg];
    if constexpr (SZ == 1) v = (v & 0xFFFF0000u) | (sext(v, 0) & 0xFFFF);
    else v = sext(v, 1);
    flags_logic(v, SZ);
    return d->next;
}

// NEG (Not false) and NOT (Not true) of a register or memory operand.
template <bool Not, int SZ, Kind K>
uint32_t h_negate(const M68kDecoded *d) {
    auto negate = [](uint32_t v) {
        if constexpr (Not) {
            const uint32_t r = ~v & kMask<SZ>;
            flags_logic(r, SZ);
            return r;
        } else {
            return m68k_neg(v, SZ, SR());
        }
    };
    if constexpr (K == kKDn) {
        set_d<SZ>(d->src.reg, negate(g_cpu.D[d->src.reg] & kMask<SZ>));
    } else {
        const uint32_t a = opnd_addr<SZ, true>(d->src);
        wr<SZ>(a, negate(rd<SZ>(a)));
    }
    return d->next;
}

// Scc on a data register; on memory it is left to exec_generic.
uint32_t h_scc_dn(const M68kDecoded *d) {
    set_d<0>(d->src.reg, cond_now(d->cond) ? 0xFF : 0x00);
    return d->next;
}

// BTST, BCHG, BCLR, BSET (0-3): a data register's 32 bits or a byte's 8; the
// bit number in a data register (dst.reg) or in the instruction (dst.value).
template <int OP, bool Dynamic, Kind K>
uint32_t h_bit(const M68kDecoded *d) {
    constexpr int SZ = K == kKDn ? 2 : 0;
    const uint32_t bitno = Dynamic ? g_cpu.D[d->dst.reg] : d->dst.value;
    const uint32_t pos = bitno & (SZ == 2 ? 31 : 7);
    auto change = [pos](uint32_t v) {
        if constexpr (OP == 1) return v ^ (1u << pos);
        else if constexpr (OP == 2) return v & ~(1u << pos);
        else return v | (1u << pos);
    };
    if constexpr (K == kKMem) {
        const uint32_t a = opnd_addr<SZ, true>(d->src);
        const uint32_t v = rd<SZ>(a);
        SR() = m68k_flags_btst(SR(), v, pos);
        if constexpr (OP != 0) wr<SZ>(a, change(v));
    } else {
        const uint32_t v = get<SZ, K>(d->src);
        SR() = m68k_flags_btst(SR(), v, pos);
        if constexpr (OP != 0 && K == kKDn) set_d<SZ>(d->src.reg, change(v));
    }
    return d->next;
}

uint32_t h_swap(const M68kDecoded *d) {
    uint32_t &v = g_cpu.D[d->dst.reg];
    v = (v << 16) | (v >> 16);
    flags_logic(v, 2);
    return d->next;
}

uint32_t h_lea(const M68kDecoded *d) {
    g_cpu.A[d->dst.reg] = opnd_addr<2, false>(d->src);
    return d->next;
}

uint32_t h_pea(const M68kDecoded *d) {
    push32(opnd_addr<2, false>(d->src));
    return d->next;
}

template <bool Call>
uint32_t h_jump(const M68kDecoded *d) {
    const uint32_t target = opnd_addr<2, false>(d->src);
    if (Call) push32(d->next);
    discover(target);
    return target;
}

uint32_t h_bsr(const M68kDecoded *d) {
    push32(d->next);
    discover(d->insn.target);
    return d->insn.target;
}

uint32_t h_bra(const M68kDecoded *d) { return d->insn.target; }

uint32_t h_bcc(const M68kDecoded *d) { return cond_now(d->cond) ? d->insn.target : d->next; }

uint32_t h_dbcc(const M68kDecoded *d) {
    if (cond_now(d->cond)) return d->next;
    uint32_t &v = g_cpu.D[d->dst.reg];
    const uint16_t cnt = static_cast<uint16_t>(v - 1);
    v = (v & 0xFFFF0000u) | cnt;
    return cnt != 0xFFFF ? d->insn.target : d->next;
}

uint32_t h_rts(const M68kDecoded *d) {
    (void)d;
    const M68kInterpBus &b = g_m68k_interp_bus;
    const uint32_t sp = g_cpu.A[7];
    const uint32_t next = (static_cast<uint32_t>(b.peek16(sp)) << 16) | b.peek16(sp + 2);
    g_cpu.A[7] = sp + 4;
    return next;
}

// --- Choosing a handler ------------------------------------------------------

template <typename F>
M68kHandler by_size(int sz, F f) {
    switch (sz) {
        case 0: return f(std::integral_constant<int, 0>{});
        case 1: return f(std::integral_constant<int, 1>{});
        default: return f(std::integral_constant<int, 2>{});
    }
}

template <typename F>
M68kHandler by_kind(Kind k, F f) {
    switch (k) {
        case kKDn: return f(std::integral_constant<Kind, kKDn>{});
        case kKAn: return f(std::integral_constant<Kind, kKAn>{});
        case kKImm: return f(std::integral_constant<Kind, kKImm>{});
        default: return f(std::integral_constant<Kind, kKMem>{});
    }
}

// A destination: a data register or memory.
template <typename F>
M68kHandler by_dest(Kind k, F f) {
    if (k == kKDn) return f(std::integral_constant<Kind, kKDn>{});
    return f(std::integral_constant<Kind, kKMem>{});
}

inline Kind kind_of(const M68kOperand &o) {
    switch (o.ea) {
        case kCatDn: return kKDn;
        case kCatAn: return kKAn;
        case kCatImm: return kKImm;
        default: return kKMem;
    }
}

// The operand of one field, its extension words taken from *cursor on, as
// resolve() reads them.
M68kOperand operand_of(const DecodedInsn *in, int field, int sz, int *cursor) {
    M68kOperand o{};
    const int mode = (field >> 3) & 7, r = field & 7;
    o.reg = static_cast<uint8_t>(r);
    if (mode < 7) {
        o.ea = static_cast<uint8_t>(mode);
        if (mode == 5) o.value = sext16(in->words[(*cursor)++]);
        else if (mode == 6) o.ext = in->words[(*cursor)++];
        return o;
    }
    switch (r) {
        case 0:
            o.ea = kCatAbsW;
            o.value = sext16(in->words[(*cursor)++]);
            break;
        case 1:
            o.ea = kCatAbsL;
            o.value = (static_cast<uint32_t>(in->words[*cursor]) << 16) | in->words[*cursor + 1];
            *cursor += 2;
            break;
        case 2:
            o.ea = kCatPcDisp;
            o.value = in->pc + 2u * static_cast<uint32_t>(*cursor);
            o.value += sext16(in->words[(*cursor)++]);
            break;
        case 3:
            o.ea = kCatPcIndex;
            o.value = in->pc + 2u * static_cast<uint32_t>(*cursor);
            o.ext = in->words[(*cursor)++];
            break;
        default:
            o.ea = kCatImm;
            if (sz == 2) {
                o.value =
                    (static_cast<uint32_t>(in->words[*cursor]) << 16) | in->words[*cursor + 1];
                *cursor += 2;
            } else {
                o.value = in->words[(*cursor)++];
                if (sz == 0) o.value &= 0xFF;
            }
            break;
    }
    return o;
}

M68kOperand reg_operand(uint8_t ea, int reg) {
    M68kOperand o{};
    o.ea = ea;
    o.reg = static_cast<uint8_t>(reg);
    return o;
}

M68kOperand imm_operand(uint32_t v) {
    M68kOperand o{};
    o.ea = kCatImm;
    o.value = v;
    return o;
}

template <AluOp OP>
M68kHandler alu_handler(int sz, Kind ks, Kind kd) {
    return by_size(sz, [&](auto S) {
        return by_kind(ks, [&](auto KS) {
            return by_dest(kd, [&](auto KD) -> M68kHandler { return &h_alu<OP, S(), KS(), KD()>; });
        });
    });
}

M68kHandler alu_for_class(int cls, int sz, Kind ks, Kind kd) {
    switch (cls) {
        case kM68kAdd:
        case kM68kAddi:
        case kM68kAddq: return alu_handler<kOpAdd>(sz, ks, kd);
        case kM68kSub:
        case kM68kSubi:
        case kM68kSubq: return alu_handler<kOpSub>(sz, ks, kd);
        case kM68kAnd:
        case kM68kAndi: return alu_handler<kOpAnd>(sz, ks, kd);
        case kM68kOr:
        case kM68kOri: return alu_handler<kOpOr>(sz, ks, kd);
        case kM68kEor:
        case kM68kEori: return alu_handler<kOpEor>(sz, ks, kd);
        default: return alu_handler<kOpCmp>(sz, ks, kd);
    }
}

template <int CLS>
M68kHandler shift_handler(int sz, bool count_in_reg) {
    return by_size(sz, [&](auto S) -> M68kHandler {
        return count_in_reg ? &h_shift<CLS, S(), true> : &h_shift<CLS, S(), false>;
    });
}

// Fills the operands and returns the handler of one decoded record.
M68kHandler choose(const DecodedInsn *in, M68kDecoded *out) {
    const int sz = in->size;
    int cur = m68k_interp_ea_first_word(in);
    auto field = [&](int f, int size) { return operand_of(in, f, size, &cur); };
    switch (in->cls) {
        case kM68kNop: return &h_nop;
        case kM68kMove:
            out->src = field(in->src_field, sz);
            out->dst = field(in->dst_field, sz);
            return by_size(sz, [&](auto S) {
                return by_kind(kind_of(out->src), [&](auto KS) {
                    return by_dest(kind_of(out->dst), [&](auto KD) -> M68kHandler {
                        return &h_move<S(), KS(), KD()>;
                    });
                });
            });
        case kM68kMovea:
            out->src = field(in->src_field, sz);
            out->dst = reg_operand(kCatAn, in->reg);
            return by_size(sz, [&](auto S) {
                return by_kind(kind_of(out->src),
                               [&](auto KS) -> M68kHandler { return &h_movea<S(), KS()>; });
            });
        case kM68kMoveq:
            out->src = imm_operand(in->data);
            out->dst = reg_operand(kCatDn, in->reg);
            return &h_moveq;
        case kM68kAdd:
        case kM68kSub:
        case kM68kAnd:
        case kM68kOr:
        case kM68kEor:
        case kM68kCmp:
            if (in->direction) {
                out->src = reg_operand(kCatDn, in->reg);
                out->dst = field(in->src_field, sz);
            } else {
                out->src = field(in->src_field, sz);
                out->dst = reg_operand(kCatDn, in->reg);
            }
            return alu_for_class(in->cls, sz, kind_of(out->src), kind_of(out->dst));
        case kM68kOri:
        case kM68kAndi:
        case kM68kSubi:
        case kM68kAddi:
        case kM68kEori:
        case kM68kCmpi:
            out->src = imm_operand(in->data & size_mask(sz));
            out->dst = field(in->src_field, sz);
            return alu_for_class(in->cls, sz, kKImm, kind_of(out->dst));
        case kM68kAddq:
        case kM68kSubq:
            out->src = imm_operand(in->data);
            out->dst = field(in->src_field, sz);
            if (out->dst.ea == kCatAn)
                return in->cls == kM68kAddq ? &h_quick_an<true> : &h_quick_an<false>;
            return alu_for_class(in->cls, sz, kKImm, kind_of(out->dst));
        case kM68kAdda:
        case kM68kSuba:
        case kM68kCmpa: {
            out->src = field(in->src_field, sz);
            out->dst = reg_operand(kCatAn, in->reg);
            const Kind ks = kind_of(out->src);
            if (in->cls == kM68kAdda)
                return by_size(sz, [&](auto S) {
                    return by_kind(ks,
                                   [&](auto KS) -> M68kHandler { return &h_adda<0, S(), KS()>; });
                });
            if (in->cls == kM68kSuba)
                return by_size(sz, [&](auto S) {
                    return by_kind(ks,
                                   [&](auto KS) -> M68kHandler { return &h_adda<1, S(), KS()>; });
                });
            return by_size(sz, [&](auto S) {
                return by_kind(ks, [&](auto KS) -> M68kHandler { return &h_adda<2, S(), KS()>; });
            });
        }
        case kM68kTst:
            out->src = field(in->src_field, sz);
            return by_size(sz, [&](auto S) {
                return by_dest(kind_of(out->src),
                               [&](auto K) -> M68kHandler { return &h_tst<S(), K()>; });
            });
        case kM68kClr:
            out->src = field(in->src_field, sz);
            return by_size(sz, [&](auto S) {
                return by_dest(kind_of(out->src),
                               [&](auto K) -> M68kHandler { return &h_clr<S(), K()>; });
            });
        case kM68kMulu:
        case kM68kMuls: {
            out->src = field(in->src_field, 1);
            out->dst = reg_operand(kCatDn, in->reg);
            const bool is_signed = in->cls == kM68kMuls;
            return by_kind(kind_of(out->src), [&](auto K) -> M68kHandler {
                return is_signed ? &h_mul<true, K()> : &h_mul<false, K()>;
            });
        }
        case kM68kLsl:
        case kM68kLsr:
        case kM68kAsl:
        case kM68kAsr:
        case kM68kRol:
        case kM68kRor:
        case kM68kRoxl:
        case kM68kRoxr: {
            if (in->memory_shift) return &h_generic;
            const bool in_reg = in->src_field >= 0;
            out->src = in_reg ? reg_operand(kCatDn, in->src_field) : imm_operand(in->data);
            out->dst = reg_operand(kCatDn, in->reg);
            switch (in->cls) {
                case kM68kLsl: return shift_handler<kM68kLsl>(sz, in_reg);
                case kM68kLsr: return shift_handler<kM68kLsr>(sz, in_reg);
                case kM68kAsl: return shift_handler<kM68kAsl>(sz, in_reg);
                case kM68kAsr: return shift_handler<kM68kAsr>(sz, in_reg);
                case kM68kRol: return shift_handler<kM68kRol>(sz, in_reg);
                case kM68kRor: return shift_handler<kM68kRor>(sz, in_reg);
                case kM68kRoxl: return shift_handler<kM68kRoxl>(sz, in_reg);
                default: return shift_handler<kM68kRoxr>(sz, in_reg);
            }
        }
        case kM68kExt:
            out->dst = reg_operand(kCatDn, in->reg);
            return sz == 1 ? &h_ext<1> : &h_ext<2>;
        case kM68kNeg:
        case kM68kNot: {
            out->src = field(in->src_field, sz);
            const bool is_not = in->cls == kM68kNot;
            return by_size(sz, [&](auto S) {
                return by_dest(kind_of(out->src), [&](auto K) -> M68kHandler {
                    return is_not ? &h_negate<true, S(), K()> : &h_negate<false, S(), K()>;
                });
            });
        }
        case kM68kScc:
            out->src = field(in->src_field, 0);
            return kind_of(out->src) == kKDn ? &h_scc_dn : &h_generic;
        case kM68kBtst:
        case kM68kBchg:
        case kM68kBclr:
        case kM68kBset: {
            const bool dynamic = in->reg >= 0;
            out->dst = dynamic ? reg_operand(kCatDn, in->reg) : imm_operand(in->data);
            out->src = field(in->src_field, sz);
            const Kind k = kind_of(out->src);
            if (k == kKAn || (k == kKImm && in->cls != kM68kBtst)) return &h_generic;
            auto pick = [&](auto Op) {
                return by_kind(k, [&](auto K) -> M68kHandler {
                    if constexpr (K() == kKAn) return &h_generic;
                    else return dynamic ? &h_bit<Op(), true, K()> : &h_bit<Op(), false, K()>;
                });
            };
            switch (in->cls) {
                case kM68kBtst: return pick(std::integral_constant<int, 0>{});
                case kM68kBchg: return pick(std::integral_constant<int, 1>{});
                case kM68kBclr: return pick(std::integral_constant<int, 2>{});
                default: return pick(std::integral_constant<int, 3>{});
            }
        }
        case kM68kSwap: out->dst = reg_operand(kCatDn, in->reg); return &h_swap;
        case kM68kLea:
            out->src = field(in->src_field, 2);
            out->dst = reg_operand(kCatAn, in->reg);
            return &h_lea;
        case kM68kPea: out->src = field(in->src_field, 2); return &h_pea;
        case kM68kJsr:
        case kM68kJmp:
            out->src = field(in->src_field, 2);
            return in->cls == kM68kJsr ? &h_jump<true> : &h_jump<false>;
        case kM68kBsr: return &h_bsr;
        case kM68kBra: return &h_bra;
        case kM68kBcc: return &h_bcc;
        case kM68kDbcc: out->dst = reg_operand(kCatDn, in->reg); return &h_dbcc;
        case kM68kRts: return &h_rts;
        default: return &h_generic;
    }
}

}  // namespace

extern "C" void m68k_prepare_decoded(const DecodedInsn *in, M68kDecoded *out) {
    out->insn = *in;
    out->pc = in->pc;
    out->next = in->pc + static_cast<uint32_t>(in->length);
    const int c = interp_estimate_cycles(in);
    out->cycles = static_cast<uint16_t>(c < 0 ? 4 : c);
    out->cond = static_cast<uint8_t>((in->words[0] >> 8) & 0xF);
    const uint32_t p24 = in->pc & 0xFFFFFF;
    out->cov_bit = p24 < 0x400000 ? static_cast<uint8_t>(1u << ((p24 >> 1) & 7)) : 0;
    out->cov_index = p24 >> 4;
    out->cov_byte = out->cov_bit && s_exec_cov ? &s_exec_cov[out->cov_index] : nullptr;
    out->code = nullptr;
    out->after_next = nullptr;
    out->after_jump = nullptr;
    out->src = M68kOperand{};
    out->dst = M68kOperand{};
    out->handler = choose(in, out);
}

// The bitmap is allocated by the first instruction that runs; records
// prepared before that learn where their byte is here.
extern "C" void m68k_cov_mark_slow(const M68kDecoded *d) {
    cov_mark(d->pc & 0xFFFFFF);
    if (s_exec_cov) const_cast<M68kDecoded *>(d)->cov_byte = &s_exec_cov[d->cov_index];
}

extern "C" int m68k_step_fault(const M68kDecoded *d) {
    // Taken here, so that a capsule run inside this instruction's accessors
    // (and refused) leaves nothing behind for the one it interrupted. A
    // refusal named the instruction already; an invalid operand is named here.
    g_m68ki_exec_fault = 0;
    g_m68ki_bad_pc = d->pc;
    g_m68ki_bad_op = d->insn.words[0];
    return 1;
}

extern "C" int m68k_exec_decoded(const M68kDecoded *d, uint32_t *next_pc) {
    if (d->cov_byte) *d->cov_byte |= d->cov_bit;
    else if (d->cov_bit) m68k_cov_mark_slow(d);
    g_m68ki_exec_fault = 0;
    const uint32_t next = d->handler(d);
    const uint8_t fault = g_m68ki_exec_fault;
    g_m68ki_exec_fault = 0;
    if (fault & 1) return 1;
    *next_pc = next;
    return 0;
}

extern "C" int m68k_step_decoded(const M68kDecoded *d, uint32_t *next_pc) {
    return m68k_run_step(d, next_pc);
}
