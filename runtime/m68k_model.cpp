// Timing form of a decoded instruction: the fields of the floor's record that
// the cycle tables look at.
#include "runtime/m68k_model.h"

#include "runtime/m68k/m68k_interp.h"

// Reduces a decoded instruction to the fields m68k_cycles() reads: operation, size and both
// operand categories first, then the extras that some classes need. Classes without a case keep
// the M68kForm defaults.
M68kForm m68k_form_of(const DecodedInsn &in) {
    M68kForm f;
    // A class number outside the enum becomes Invalid, charged 34 cycles by both tables.
    f.op = in.cls >= 0 && in.cls < static_cast<int>(M68kOp::Count) ? static_cast<M68kOp>(in.cls)
                                                                   : M68kOp::Invalid;
    f.size = static_cast<int8_t>(in.size);
    f.ea = m68k_ea_of_field(in.src_field);
    f.dst = m68k_ea_of_field(in.dst_field);
    switch (f.op) {
        case M68kOp::Movem:
            // Each set mask bit is one register: 0x00FF gives 8, so a native long store to (An)
            // costs 8 + 8 * 8 = 72.
            f.n = static_cast<uint8_t>(in.word_count >= 2 ? __builtin_popcount(in.words[1]) : 4);
            // Opposite sense to the Add group below: zero means registers to memory.
            f.to_ea = !in.direction;
            break;
        case M68kOp::Lsl:
        case M68kOp::Lsr:
        case M68kOp::Asl:
        case M68kOp::Asr:
        case M68kOp::Rol:
        case M68kOp::Ror:
        case M68kOp::Roxl:
        case M68kOp::Roxr:
            f.memory = in.memory_shift != 0;
            if (!f.memory) {
                // With the count in a register the tables charge a fixed 14 or 16 and ignore n; an
                // immediate word shift by 3 costs 6 + 2 * 3 = 12.
                f.dynamic = in.src_field >= 0;
                f.ea = kEaDn;
                f.n = static_cast<uint8_t>(in.data);
            }
            break;
        case M68kOp::Btst:
        case M68kOp::Bchg:
        case M68kOp::Bclr:
        case M68kOp::Bset: f.dynamic = in.reg >= 0; break;
        case M68kOp::Add:
        case M68kOp::Sub:
        case M68kOp::And:
        case M68kOp::Or:
        case M68kOp::Eor:
        case M68kOp::MoveSr: f.to_ea = in.direction != 0; break;
        case M68kOp::Abcd:
        case M68kOp::Sbcd:
        case M68kOp::Addx:
        case M68kOp::Subx: f.memory = in.memory_form != 0; break;
        default: break;
    }
    return f;
}
