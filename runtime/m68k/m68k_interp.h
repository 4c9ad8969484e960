// The 68000 interpreter floor: runs guest code that has no recompiled
// routine, one decoded instruction at a time, on g_cpu and through the
// accessors of g_m68k_interp_bus (m68k_interp_bus.h). The run loops around
// it (capsules, their limits and exit rules) live with the dispatch-miss
// code; this module only decodes (keeping what it decoded, per address),
// executes, estimates cycles and records which ROM words it ran.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/m68k/m68k_interp_bus.h"

// Instruction classes. The numbers are fixed (tools and logs print them);
// never renumber.
enum M68kClass : int32_t {
    kM68kUndefined = 0,
    kM68kMove = 1,
    kM68kMoveq = 2,
    kM68kJsr = 3,
    kM68kBsr = 4,
    kM68kJmp = 5,
    kM68kBra = 6,
    kM68kBcc = 7,
    kM68kDbcc = 8,
    kM68kRts = 9,
    kM68kRte = 10,
    kM68kNop = 11,
    kM68kStop = 12,
    kM68kTrap = 13,
    kM68kMovea = 14,
    kM68kMovem = 15,
    kM68kLea = 16,
    kM68kPea = 17,
    kM68kTst = 18,
    kM68kClr = 19,
    kM68kNeg = 20,
    kM68kNegx = 21,
    kM68kNot = 22,
    kM68kExt = 23,
    kM68kSwap = 24,
    kM68kOri = 25,
    kM68kAndi = 26,
    kM68kSubi = 27,
    kM68kAddi = 28,
    kM68kEori = 29,
    kM68kCmpi = 30,
    kM68kAdd = 31,
    kM68kAdda = 32,
    kM68kAddq = 33,
    kM68kSub = 34,
    kM68kSuba = 35,
    kM68kSubq = 36,
    kM68kAnd = 37,
    kM68kOr = 38,
    kM68kEor = 39,
    kM68kCmp = 40,
    kM68kCmpa = 41,
    kM68kLsl = 42,
    kM68kLsr = 43,
    kM68kAsl = 44,
    kM68kAsr = 45,
    kM68kRol = 46,
    kM68kRor = 47,
    kM68kRoxl = 48,
    kM68kRoxr = 49,
    kM68kScc = 50,
    kM68kLink = 51,
    kM68kUnlk = 52,
    kM68kMuls = 53,
    kM68kMulu = 54,
    kM68kDivs = 55,
    kM68kDivu = 56,
    kM68kAbcd = 57,
    kM68kSbcd = 58,
    kM68kBtst = 59,
    kM68kBchg = 60,
    kM68kBclr = 61,
    kM68kBset = 62,
    kM68kMovep = 63,
    kM68kChk = 64,
    kM68kNbcd = 65,
    kM68kTas = 66,
    kM68kMoveUsp = 67,
    kM68kMoveSr = 68,
    kM68kMoveCcr = 69,
    kM68kMovec = 70,
    kM68kExg = 71,
    kM68kAddx = 72,
    kM68kSubx = 73,
    kM68kOriCcr = 74,
    kM68kOriSr = 75,
    kM68kAndiCcr = 76,
    kM68kAndiSr = 77,
    kM68kEoriCcr = 78,
    kM68kEoriSr = 79,
    kM68kCmpm = 80,
    kM68kRtr = 81,
    kM68kReset = 82,
    kM68kTrapv = 83,
    kM68kInvalid = 84,
    kM68kClassCount = 85,
};

struct DecodedInsn {
    uint32_t pc;        // address of the opcode word
    int32_t cls;        // M68kClass
    int32_t size;       // 0 byte, 1 word, 2 long, -1 none
    uint16_t words[8];  // opcode word, then extension words in fetch order
    int32_t word_count;
    int32_t length;     // bytes; the next instruction is at pc + length
    int32_t src_field;  // 6-bit mode/register field; shifts by register: count register, else -1
    int32_t dst_field;  // MOVE, MOVEA destination field
    int32_t reg;        // Dn or An the opcode names, -1 when none
    uint32_t data;      // immediate operand, static bit number, shift count, TRAP vector
    uint32_t target;    // branch target; JSR/JMP to an absolute or PC-relative address
    uint8_t target_known;
    uint8_t
        direction;  // MOVE SR/CCR: 1 from, 0 to; MOVE USP: 1 USP to An; MOVEM: 1 memory to
                    // registers; ADD/SUB/AND/OR/EOR: 1 Dn,<ea>; shifts: 1 left; MOVEP: 1 to memory
    uint8_t memory_form;   // ABCD, SBCD, ADDX, SUBX on -(Ay),-(Ax)
    uint8_t memory_shift;  // shift or rotate of a memory word by one
};

// Operand cursor: walks the extension words of one instruction.
struct M68kEaCursor {
    const DecodedInsn *insn;
    int word;  // index into insn->words of the next extension word
};

// Instruction fetch view: reads instruction and extension bytes without side
// effects. Its callback forwards to g_m68k_interp_bus.fetch8; without one,
// bytes at or beyond limit (or beyond the base buffer) read as $FF.
typedef int (*M68kFetch8Fn)(uint32_t address);
struct M68kBusView {
    const uint8_t *base;
    uint32_t limit;
    M68kFetch8Fn fetch;
};

// One instruction decoded for reuse: the record above with its handler, its
// operands resolved as far as they can be without the registers, and its
// cycle estimate, all worked out once. The decoded-instruction cache keeps one
// per address and checks the instruction's words in memory before each reuse,
// so code rewritten by any writer (interpreted or native code, a state load,
// a reset) is decoded again.
struct M68kDecoded;
typedef uint32_t (*M68kHandler)(const M68kDecoded *d);  // returns the next address

// One operand: its addressing category (Dn, An, (An), (An)+, -(An), d16(An),
// d8(An,Xn), abs.w, abs.l, d16(PC), d8(PC,Xn), #imm as 0-11), register, index
// extension word, and the constant part (displacement, absolute or PC-relative
// address, PC base of an indexed PC operand, immediate value).
struct M68kOperand {
    uint8_t ea;
    uint8_t reg;
    uint16_t ext;
    uint32_t value;
};

struct M68kDecoded {
    M68kHandler handler;
    uint32_t pc;          // the address decoded (the cache's tag)
    uint32_t next;        // the fall-through address, pc + length
    uint16_t cycles;      // interp_estimate_cycles, 4 where that is negative
    uint8_t cond;         // Bcc, DBcc, Scc condition
    uint8_t cov_bit;      // the coverage bit of pc, 0 at or above $400000
    uint32_t cov_index;   // the byte of that bit in the coverage bitmap
    uint8_t *cov_byte;    // that byte once the bitmap exists (filled on first use)
    const uint8_t *code;  // the instruction's bytes in host memory; null: not kept
    // The records last run after this one, from its fall-through address and
    // from anywhere else; each is checked like any slot before it is used.
    mutable const M68kDecoded *after_next;
    mutable const M68kDecoded *after_jump;
    M68kOperand src, dst;
    DecodedInsn insn;
};

constexpr uint32_t kM68kDiscoverMax = 512;
constexpr size_t kM68kExecCovBytes = 0x40000;  // one bit per word of the first 4 MiB

// The interpreter's listed state (defined by the interpreter, reset and
// enumerated with the runtime's lists, never saved): X(section, type, name,
// reset value).
#define TVXQ_STATE_INTERP(X)                                 \
    X(Run, uint64_t, g_m68ki_insn_count, 0)                  \
    X(Run, uint32_t[kM68kDiscoverMax], g_m68ki_discover, {}) \
    X(Run, uint32_t, g_m68ki_discover_count, 0)              \
    X(Run, uint32_t, g_m68ki_bad_pc, 0)                      \
    X(Run, uint16_t, g_m68ki_bad_op, 0)                      \
    X(Run, uint64_t, g_m68ki_retired_accounted_insns, 0)     \
    X(Run, uint64_t, g_m68ki_retired_capsule_returns, 0)

extern "C" {

// Run state shared with the capsules.
extern uint64_t g_m68ki_insn_count;
extern uint32_t g_m68ki_discover[kM68kDiscoverMax];
extern uint32_t g_m68ki_discover_count;
extern uint32_t g_m68ki_bad_pc;
extern uint16_t g_m68ki_bad_op;
extern uint64_t g_m68ki_retired_accounted_insns;
extern uint64_t g_m68ki_retired_capsule_returns;

bool m68k_decode(uint32_t pc, DecodedInsn *insn);
// 0 executed (next_pc holds the next address), 1 refused (g_m68ki_bad_pc and
// g_m68ki_bad_op name the instruction; nothing was changed).
int exec_one(DecodedInsn *insn, uint32_t *next_pc);
int interp_estimate_cycles(const DecodedInsn *insn);

// The decoded instruction at pc from the cache, decoding it (again) when the
// slot holds another address or the words in memory changed. The record stays
// valid until the next call.
const M68kDecoded *m68k_decode_cached(uint32_t pc);
// Fills out from a decoded record (handler, operands, estimate); code null.
void m68k_prepare_decoded(const DecodedInsn *insn, M68kDecoded *out);
// exec_one on a prepared record: 0 executed, 1 refused.
int m68k_exec_decoded(const M68kDecoded *d, uint32_t *next_pc);
// One capsule step: clears the invalid-operand flag, executes, and returns 1
// (with g_m68ki_bad_pc and g_m68ki_bad_op naming the instruction) when the
// instruction was refused or met an operand it must not write, else 0.
int m68k_step_decoded(const M68kDecoded *d, uint32_t *next_pc);
// Forgets every decoded instruction (state loads, resets, a new image).
void m68k_interp_flush_decoded(void);
struct M68kDecodedStats {
    uint64_t decodes;  // instructions decoded into the cache
    uint64_t flushes;
    uint32_t held;  // slots holding an instruction now
};
M68kDecodedStats m68k_interp_decoded_stats(void);

// Operand helpers over one 6-bit mode/register field.
uint32_t read_ea_ex(const DecodedInsn *insn, int field, int size, M68kEaCursor *cursor,
                    bool no_update);
void write_ea_ex(int field, int size, M68kEaCursor *cursor, uint32_t value, bool no_update);
uint32_t addr_ea(const DecodedInsn *insn, int field, M68kEaCursor *cursor);
// Number of extension words of one field at the given operand size.
int consume_ea_ext(int field, int size);
uint16_t rom_read16(uint32_t address);
uint32_t rom_read32(uint32_t address);

bool eval_cond(int condition);

// Raised by an operand helper asked to write where it must not (a data-size
// write to an address register); the capsule clears it before each
// instruction and refuses the instruction when it is raised afterwards.
bool m68k_interp_illegal_ea(void);
void m68k_interp_clear_illegal_ea(void);

// Fetch view, set up on first use to {g_rom, 16 MiB, the seam's fetch8}.
const M68kBusView *m68k_interp_fetch_view(void);
// Replaces the view (null: back to the default on next use).
void m68k_interp_set_fetch_view(const M68kBusView *view);

// Coverage bitmap of executed ROM words: the bit of address a is bit
// (a >> 1) & 7 of byte a >> 4. Null until the first interpreted instruction.
const uint8_t *m68k_interp_exec_cov(void);
bool m68k_interp_covered(uint32_t address);
void m68k_interp_exec_cov_clear(void);

// Printable name of a class ("MOVE", "ORI to SR", ...).
const char *m68k_class_name(int cls);
}
