// 68000 interpreter floor: the executor. One decoded instruction at a time,
// on g_cpu, with every memory operand going through one accessor call of its
// size on g_m68k_interp_bus, so interpreted code touches hardware exactly as
// recompiled code does.
//
// This file holds the executor's run state, the bare default bus, the
// coverage bitmap, the operand helpers named for other modules, the entry
// points that prepare and run one decoded record, and the one map from a
// class to its instruction group. Each group's file (m68k_interp_exec_*.cpp,
// over the private m68k_interp_exec_internal.h) chooses the handler of its
// records: a prepared one for the frequent forms, else its own h_generic,
// which runs the group's cases of the general executor. So a record's handler
// is always one direct call to the code that runs it.
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k/m68k_interp_exec_internal.h"
#include "runtime/m68k/m68k_interp_internal.h"
#include "runtime/m68k/m68k_interp_run.h"

#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"

using namespace m68ki;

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

extern "C" bool eval_cond(int c) { return cond_now(c); }

// ---------------------------------------------------------------------------
// Operand locations

namespace m68ki {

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

void note_illegal_ea() { s_illegal_ea = true; }

}  // namespace m68ki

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
// What the groups share: the general executor's handler and the operands
// prepared at decode time

namespace m68ki {

// An operand the record must not write is reported as fault bit 1, and the
// flag is left raised as exec_one does.
template <M68kGroupExec Exec>
uint32_t h_generic(const M68kDecoded *d) {
    const bool raised_before = s_illegal_ea;
    s_illegal_ea = false;
    uint32_t next = 0;
    if (Exec(&d->insn, &next) != 0) g_m68ki_exec_fault |= 1;
    if (s_illegal_ea) g_m68ki_exec_fault |= 2;
    s_illegal_ea = s_illegal_ea || raised_before;
    return next;
}
template uint32_t h_generic<exec_moves>(const M68kDecoded *d);
template uint32_t h_generic<exec_alu>(const M68kDecoded *d);
template uint32_t h_generic<exec_bits>(const M68kDecoded *d);
template uint32_t h_generic<exec_flow>(const M68kDecoded *d);
template uint32_t h_generic<exec_system>(const M68kDecoded *d);
template uint32_t h_generic<exec_muldiv>(const M68kDecoded *d);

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

}  // namespace m68ki

// ---------------------------------------------------------------------------
// Dispatch by instruction group

namespace m68ki {
namespace {

// Which file runs a class: its general-executor cases, its prepared handlers
// and the choice among them.
enum Group { kGroupMoves, kGroupAlu, kGroupBits, kGroupFlow, kGroupSystem, kGroupMulDiv };

constexpr Group group_of(int cls) {
    switch (cls) {
        case kM68kMove:
        case kM68kMovea:
        case kM68kMoveq:
        case kM68kMovem:
        case kM68kLea:
        case kM68kPea:
        case kM68kExg:
        case kM68kSwap: return kGroupMoves;
        case kM68kAdd:
        case kM68kAdda:
        case kM68kAddi:
        case kM68kAddq:
        case kM68kAddx:
        case kM68kSub:
        case kM68kSuba:
        case kM68kSubi:
        case kM68kSubq:
        case kM68kSubx:
        case kM68kAnd:
        case kM68kAndi:
        case kM68kOr:
        case kM68kOri:
        case kM68kEor:
        case kM68kEori:
        case kM68kCmp:
        case kM68kCmpa:
        case kM68kCmpi:
        case kM68kCmpm:
        case kM68kTst:
        case kM68kClr:
        case kM68kNeg:
        case kM68kNegx:
        case kM68kNot:
        case kM68kExt: return kGroupAlu;
        case kM68kLsl:
        case kM68kLsr:
        case kM68kAsl:
        case kM68kAsr:
        case kM68kRol:
        case kM68kRor:
        case kM68kRoxl:
        case kM68kRoxr:
        case kM68kBtst:
        case kM68kBchg:
        case kM68kBclr:
        case kM68kBset:
        case kM68kScc:
        case kM68kTas: return kGroupBits;
        case kM68kBra:
        case kM68kBcc:
        case kM68kBsr:
        case kM68kDbcc:
        case kM68kJmp:
        case kM68kJsr:
        case kM68kRts:
        case kM68kLink:
        case kM68kUnlk:
        case kM68kNop: return kGroupFlow;
        case kM68kMulu:
        case kM68kMuls:
        case kM68kDivu:
        case kM68kDivs:
        case kM68kAbcd:
        case kM68kSbcd:
        case kM68kNbcd: return kGroupMulDiv;
        case kM68kTrap:
        case kM68kRte:
        case kM68kRtr:
        case kM68kMoveSr:
        case kM68kMoveCcr:
        case kM68kMoveUsp:
        case kM68kOriCcr:
        case kM68kAndiCcr:
        case kM68kEoriCcr:
        case kM68kOriSr:
        case kM68kAndiSr:
        case kM68kEoriSr:
        case kM68kStop:
        case kM68kReset:
        case kM68kTrapv:
        case kM68kChk:
        case kM68kMovec:
        case kM68kMovep:
        case kM68kUndefined:
        case kM68kInvalid:
        default: return kGroupSystem;  // it refuses what the floor does not run
    }
}

}  // namespace

namespace {

// Fills the operands and returns the handler of one decoded record.
M68kHandler choose(const DecodedInsn *in, M68kDecoded *out) {
    switch (group_of(in->cls)) {
        case kGroupMoves: return choose_moves(in, out);
        case kGroupAlu: return choose_alu(in, out);
        case kGroupBits: return choose_bits(in, out);
        case kGroupFlow: return choose_flow(in, out);
        case kGroupMulDiv: return choose_muldiv(in, out);
        default: return &h_generic<exec_system>;  // the system group prepares none
    }
}

}  // namespace
}  // namespace m68ki

extern "C" int exec_one(DecodedInsn *in, uint32_t *next_pc) {
    M68kDecoded d;
    m68k_prepare_decoded(in, &d);
    return m68k_exec_decoded(&d, next_pc);
}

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
