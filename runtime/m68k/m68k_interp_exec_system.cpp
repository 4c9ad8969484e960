// 68000 interpreter floor, the system instructions: TRAP, RTE and RTR; MOVE
// to and from SR, MOVE to CCR, MOVE USP, and the ORI, ANDI and EORI to CCR
// and SR; and the classes the floor refuses (STOP, RESET, TRAPV, CHK, MOVEC,
// MOVEP, undefined and invalid words). All run through the general executor
// (m68k_interp_exec_internal.h): none has a prepared handler.
#include "runtime/m68k/m68k_interp_exec_internal.h"
#include "runtime/m68k/m68k_interp_internal.h"

namespace m68ki {
namespace {

// Writes by a MOVE to SR keep only the bits a 68000 implements.
constexpr uint16_t kSrImplemented = 0xA71F;

inline void store_sr(uint16_t v) { g_cpu.SR = static_cast<uint16_t>(v & kSrImplemented); }

// The yield test the recompiled MOVE to SR makes: only a mask of 5 or less
// can let the vertical interrupt in.
inline void sr_written_by_move() {
    if (((g_cpu.SR >> 8) & 7) <= 5 && g_m68k_interp_bus.sr_write_yield)
        g_m68k_interp_bus.sr_write_yield(g_cpu.SR);
}

}  // namespace

int exec_system(const DecodedInsn *in, uint32_t *next_pc) {
    const uint32_t pc = in->pc;
    uint32_t next = pc + static_cast<uint32_t>(in->length);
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
        default: return refuse(in);
    }
    *next_pc = next;
    return 0;
}

}  // namespace m68ki
