// 68000 interpreter floor: instruction fetch view, decoder and cycle
// estimates. The decoder accepts exactly the MC68000 instruction set; every
// other opcode word (including the 68010/68020 additions that share its
// encoding space) decodes as class 0, and ILLEGAL, line A and line F as
// class 84, so the executor can refuse them by class alone.
#include "runtime/m68k_interp.h"
#include "runtime/m68k_interp_internal.h"

#include <cstring>

#include "runtime/cpu.h"

// ---------------------------------------------------------------------------
// Instruction fetch view

static M68kBusView s_busview;
// Set while s_busview holds a usable view. Clearing it makes the next fetch rebuild the default
// one.
static bool s_busview_ready;
static bool s_busview_custom;  // replaced by m68k_interp_set_fetch_view

// Looks up fetch8 in the bus table at each call, so a changed table entry takes effect without
// rebuilding the view.
static int seam_fetch8(uint32_t address) { return g_m68k_interp_bus.fetch8(address); }

// Builds the default view on first use and again after a custom view was withdrawn. Its fetch
// function is set, so the decoder's reads go through the bus and not straight to g_rom.
extern "C" const M68kBusView *m68k_interp_fetch_view(void) {
    if (!s_busview_ready) {
        s_busview = M68kBusView{g_rom, 0x1000000u, seam_fetch8};
        s_busview_ready = true;
    }
    return &s_busview;
}

// Copies the view's fields, so the caller's struct may go away, but the memory behind its base
// must stay valid while the view is in use. Null brings back the default view. The decoded cache
// is flushed in both cases, because its entries came from bytes read through the previous view.
extern "C" void m68k_interp_set_fetch_view(const M68kBusView *view) {
    if (view) s_busview = *view;
    s_busview_ready = view != nullptr;
    s_busview_custom = view != nullptr;
    m68k_interp_flush_decoded();
}

bool m68k_interp_view_is_default() { return !s_busview_custom; }

// Reads one instruction byte: through the view's function if it has one, else from its base
// pointer. An address outside the buffer reads as $FF.
static inline uint8_t fetch8(uint32_t address) {
    const M68kBusView *v = s_busview_ready ? &s_busview : m68k_interp_fetch_view();
    if (v->fetch) return static_cast<uint8_t>(v->fetch(address));
    // The view's limit covers the whole address space but the image buffer
    // does not: never read past the buffer.
    if (!v->base || address >= v->limit || (v->base == g_rom && address >= kRomBufferSize)) return 0xFF;
    return v->base[address];
}

// Puts together a big-endian word from two single-byte fetches, so neither the host's byte order
// nor the alignment of the address matters. The decoder reads the opcode and its extension words
// this way.
extern "C" uint16_t rom_read16(uint32_t address) {
    return static_cast<uint16_t>((fetch8(address) << 8) | fetch8(address + 1));
}

extern "C" uint32_t rom_read32(uint32_t address) {
    return (static_cast<uint32_t>(rom_read16(address)) << 16) | rom_read16(address + 2);
}

// ---------------------------------------------------------------------------
// Effective-address categories

enum : uint16_t {
    // One bit for each addressing mode. Bits 0 to 6 equal mode numbers 0 to 6, and bits 7 to 11
    // are mode 7 with register 0 to 4. ea_bit computes its shifts from this order, and the cycle
    // tables below are indexed in the same order, so the three must change together.
    kEaDn = 1 << 0, kEaAn = 1 << 1, kEaInd = 1 << 2, kEaPostInc = 1 << 3, kEaPreDec = 1 << 4,
    kEaDisp = 1 << 5, kEaIndex = 1 << 6, kEaAbsW = 1 << 7, kEaAbsL = 1 << 8,
    kEaPcDisp = 1 << 9, kEaPcIndex = 1 << 10, kEaImm = 1 << 11,
};
constexpr uint16_t kEaAll = 0x0FFF;
// The sets below are the operand classes of the 68000 manual, built by taking modes away. Data
// excludes An, memory excludes both register kinds, and control keeps the modes that name an
// address without stepping a register.
constexpr uint16_t kEaData = kEaAll & ~kEaAn;
constexpr uint16_t kEaMemory = kEaAll & ~(kEaDn | kEaAn);
constexpr uint16_t kEaControl = kEaInd | kEaDisp | kEaIndex | kEaAbsW | kEaAbsL | kEaPcDisp | kEaPcIndex;
// Alterable modes can be written to, which leaves out the PC-relative modes and the immediate.
constexpr uint16_t kEaAlterable = kEaDn | kEaAn | kEaInd | kEaPostInc | kEaPreDec | kEaDisp | kEaIndex |
                                  kEaAbsW | kEaAbsL;
constexpr uint16_t kEaDataAlt = kEaAlterable & ~kEaAn;
constexpr uint16_t kEaMemAlt = kEaDataAlt & ~kEaDn;
constexpr uint16_t kEaControlAlt = kEaControl & ~(kEaPcDisp | kEaPcIndex);

// Turns a six-bit field, mode in bits 3 to 5 and register in bits 0 to 2, into its category bit.
// $39 is mode 7, register 1, which gives bit 8, absolute long. Mode 7 with register 5 to 7 names
// no mode and gives 0, so ea_ok refuses it for any set.
static inline uint16_t ea_bit(int field) {
    int mode = (field >> 3) & 7;
    if (mode < 7) return static_cast<uint16_t>(1u << mode);
    int reg = field & 7;
    return reg <= 4 ? static_cast<uint16_t>(1u << (7 + reg)) : 0;
}

static inline bool ea_ok(int field, uint16_t allowed) { return (ea_bit(field) & allowed) != 0; }

// Counts the extension words an operand takes after the opcode. Size matters only for an
// immediate: a long takes two words, while a byte still fills a whole word.
extern "C" int consume_ea_ext(int field, int size) {
    int mode = (field >> 3) & 7;
    if (mode < 5) return 0;
    if (mode < 7) return 1;
    switch (field & 7) {
    case 0: return 1;
    case 1: return 2;
    case 2: case 3: return 1;
    case 4: return size == 2 ? 2 : 1;
    default: return 0;
    }
}

// Must agree with the imm_words that classify sets, or the executor would read operand extensions
// from the wrong place. ADDI.L to an absolute address keeps its immediate in words[1] and
// words[2], so the address starts at words[3].
int m68k_interp_ea_first_word(const DecodedInsn *insn) {
    switch (insn->cls) {
    case kM68kOri: case kM68kAndi: case kM68kSubi: case kM68kAddi: case kM68kEori: case kM68kCmpi:
        return insn->size == 2 ? 3 : 2;
    case kM68kMovem:
        return 2;
    case kM68kBtst: case kM68kBchg: case kM68kBclr: case kM68kBset:
        // A bit operation with its bit number in the instruction has reg at -1 and carries that
        // number in words[1]; one that takes it from Dx has no such word.
        return insn->reg < 0 ? 2 : 1;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------
// Decoder

namespace {

// What classify tells m68k_decode about the instruction's length. An operand left at -1 takes no
// extension words.
struct Layout {
    int imm_words = 0;       // words between the opcode and the operand extensions
    int ea1 = -1, ea1_size = -1;
    int ea2 = -1, ea2_size = -1;
};

inline int msize(int bits) { return bits == 0 ? 0 : bits == 1 ? 1 : bits == 2 ? 2 : -1; }

// Fills class, size, fields and layout from the opcode word; returns false for
// an opcode word outside the 68000 set.
bool classify(uint16_t op, DecodedInsn *d, Layout *l) {
    const int ea = op & 0x3F;
    const int mode = (op >> 3) & 7;
    const int rx = (op >> 9) & 7;
    const int ry = op & 7;
    const int sz = (op >> 6) & 3;
    // Handles the common shape of one operand in the low six bits. It checks the mode against the
    // allowed set before it writes anything, then records the operand both for the executor and
    // for the length count. Size -1 marks instructions without an operand size, such as LEA and
    // JMP.
    auto single = [&](int cls, int size, uint16_t allowed) {
        if (!ea_ok(ea, allowed)) return false;
        d->cls = cls;
        d->size = size;
        d->src_field = ea;
        l->ea1 = ea;
        l->ea1_size = size;
        return true;
    };

    switch (op >> 12) {
    case 0x0: {
        if (op & 0x0100) {
            // Mode 1 would be An, which no bit operation accepts, so MOVEP uses that encoding. Its
            // operand is recorded as mode 5, d16(Ay), and the displacement is counted through
            // imm_words; setting ea1 as well would count it twice.
            if (mode == 1) {  // MOVEP d16(Ay),Dx / Dx,d16(Ay)
                d->cls = kM68kMovep;
                d->size = (op & 0x40) ? 2 : 1;
                d->reg = rx;
                d->src_field = 0x28 | ry;
                d->direction = (op >> 7) & 1;
                l->imm_words = 1;
                return true;
            }
            static const int kBit[4] = {kM68kBtst, kM68kBchg, kM68kBclr, kM68kBset};
            int cls = kBit[sz];
            // Bit operations work on a long in Dn and on a byte in memory. BTST only reads, so it
            // also accepts PC-relative and immediate operands, which the three that write back
            // cannot.
            if (!single(cls, mode == 0 ? 2 : 0, cls == kM68kBtst ? kEaData : kEaDataAlt)) return false;
            d->reg = rx;
            return true;
        }
        if (rx == 4) {  // static bit operation: bit number in the next word
            static const int kBit[4] = {kM68kBtst, kM68kBchg, kM68kBclr, kM68kBset};
            int cls = kBit[sz];
            // reg stays at -1 here, which is how later code tells this form from the one with its
            // bit number in Dx.
            if (!single(cls, mode == 0 ? 2 : 0, cls == kM68kBtst ? (kEaData & ~kEaImm) : kEaDataAlt))
                return false;
            l->imm_words = 1;
            return true;
        }
        static const int kImm[8] = {kM68kOri, kM68kAndi, kM68kSubi, kM68kAddi, -1, kM68kEori, kM68kCmpi, -1};
        int cls = kImm[rx];
        if (cls < 0 || sz == 3) return false;
        // An immediate as destination stands for the status register: byte size selects CCR and
        // word size SR. $027C has operation 1, size 1 and field $3C, so it becomes ANDI to SR.
        // This must come before the general check, which refuses the immediate mode.
        if (ea == 0x3C) {
            if (cls == kM68kOri && sz < 2) d->cls = sz == 0 ? kM68kOriCcr : kM68kOriSr;
            else if (cls == kM68kAndi && sz < 2) d->cls = sz == 0 ? kM68kAndiCcr : kM68kAndiSr;
            else if (cls == kM68kEori && sz < 2) d->cls = sz == 0 ? kM68kEoriCcr : kM68kEoriSr;
            else return false;
            d->size = sz;
            l->imm_words = 1;
            return true;
        }
        if (!single(cls, sz, kEaDataAlt)) return false;
        l->imm_words = sz == 2 ? 2 : 1;
        return true;
    }
    case 0x1: case 0x2: case 0x3: {
        // MOVE has its own size code in the top nibble: 1 is byte, 2 long and 3 word. The table
        // maps it to the 0, 1, 2 used elsewhere.
        static const int kMoveSize[4] = {-1, 0, 2, 1};
        int size = kMoveSize[op >> 12];
        // MOVE stores its destination with the register above the mode, so the two are swapped
        // into the usual order. $2F00 has register 7 and mode 4 there, which gives $27, -(A7).
        int dst = (((op >> 6) & 7) << 3) | rx;
        if (!ea_ok(ea, size == 0 ? kEaData : kEaAll)) return false;
        // An address register as destination makes this MOVEA, which has no byte form. No second
        // operand goes into the layout, as An takes no extension words.
        if (((dst >> 3) & 7) == 1) {
            if (size == 0) return false;
            d->cls = kM68kMovea;
            d->reg = rx;
        } else {
            if (!ea_ok(dst, kEaDataAlt)) return false;
            d->cls = kM68kMove;
        }
        d->size = size;
        d->src_field = ea;
        d->dst_field = dst;
        l->ea1 = ea;
        l->ea1_size = size;
        if (d->cls == kM68kMove) {
            l->ea2 = dst;
            l->ea2_size = size;
        }
        return true;
    }
    case 0x4: {
        // ILLEGAL lies inside the TAS pattern with an immediate operand. Tested later, it would
        // fail the mode check there and end up as class 0 instead of the invalid class.
        if (op == 0x4AFC) {
            d->cls = kM68kInvalid;
            return true;
        }
        // LEA and CHK have bit 8 set, so they are matched before the test that refuses the
        // remaining words with that bit.
        if ((op & 0x01C0) == 0x01C0) {
            if (!single(kM68kLea, -1, kEaControl)) return false;
            d->reg = rx;
            return true;
        }
        if ((op & 0x01C0) == 0x0180) {
            if (!single(kM68kChk, 1, kEaData)) return false;
            d->reg = rx;
            return true;
        }
        if (op & 0x0100) return false;
        switch ((op >> 8) & 0xF) {
        case 0x0:
            // Size code 3 takes the place of a fourth operand size throughout this group and
            // selects another instruction. Direction 1 means SR is stored to the operand; MOVE to
            // SR below leaves it at 0.
            if (sz == 3) {
                if (!single(kM68kMoveSr, 1, kEaDataAlt)) return false;
                d->direction = 1;
                return true;
            }
            return single(kM68kNegx, sz, kEaDataAlt);
        case 0x2:
            if (sz == 3) return false;  // MOVE from CCR arrived with the 68010
            return single(kM68kClr, sz, kEaDataAlt);
        case 0x4:
            if (sz == 3) return single(kM68kMoveCcr, 1, kEaData);
            return single(kM68kNeg, sz, kEaDataAlt);
        case 0x6:
            if (sz == 3) return single(kM68kMoveSr, 1, kEaData);
            return single(kM68kNot, sz, kEaDataAlt);
        case 0x8:
            if (sz == 0) return single(kM68kNbcd, 0, kEaDataAlt);
            if (sz == 1) {
                // PEA accepts no data register, so mode 0 is free to mean SWAP. EXT shares its
                // encodings with MOVEM in the same way further down.
                if (mode == 0) {
                    d->cls = kM68kSwap;
                    d->size = 2;
                    d->reg = ry;
                    return true;
                }
                return single(kM68kPea, -1, kEaControl);
            }
            if (mode == 0) {
                d->cls = kM68kExt;
                // Size is that of the result: 1 extends a byte to a word, 2 a word to a long.
                d->size = sz == 2 ? 1 : 2;
                d->reg = ry;
                return true;
            }
            // Registers to memory. Size codes 2 and 3 stand for word and long here, one higher
            // than usual, and -(An) is the only stepping mode allowed; the load form below takes
            // (An)+ instead. The register mask is the word right after the opcode.
            if (!single(kM68kMovem, sz == 2 ? 1 : 2, kEaControlAlt | kEaPreDec)) return false;
            l->imm_words = 1;
            return true;
        case 0xA:
            if (sz == 3) return single(kM68kTas, 0, kEaDataAlt);
            return single(kM68kTst, sz, kEaDataAlt);
        case 0xC:
            if (sz < 2) return false;
            if (!single(kM68kMovem, sz == 2 ? 1 : 2, kEaControl | kEaPostInc)) return false;
            d->direction = 1;
            l->imm_words = 1;
            return true;
        case 0xE:
            if ((op & 0xFFF0) == 0x4E40) {
                d->cls = kM68kTrap;
                // The trap number, 0 to 15; the executor adds it to vector 32.
                d->data = op & 0xF;
                return true;
            }
            if ((op & 0xFFF8) == 0x4E50) {
                d->cls = kM68kLink;
                d->reg = ry;
                l->imm_words = 1;
                return true;
            }
            if ((op & 0xFFF8) == 0x4E58) {
                d->cls = kM68kUnlk;
                d->reg = ry;
                return true;
            }
            if ((op & 0xFFF0) == 0x4E60) {
                d->cls = kM68kMoveUsp;
                d->size = 2;
                d->reg = ry;
                // 1 copies USP to An, 0 copies An to USP.
                d->direction = (op >> 3) & 1;
                return true;
            }
            switch (op) {
            case 0x4E70: d->cls = kM68kReset; return true;
            case 0x4E71: d->cls = kM68kNop; return true;
            case 0x4E72: d->cls = kM68kStop; l->imm_words = 1; return true;
            case 0x4E73: d->cls = kM68kRte; return true;
            case 0x4E75: d->cls = kM68kRts; return true;
            case 0x4E76: d->cls = kM68kTrapv; return true;
            case 0x4E77: d->cls = kM68kRtr; return true;
            case 0x4E7A: case 0x4E7B: d->cls = kM68kMovec; l->imm_words = 1; return true;
            default: break;
            }
            if ((op & 0xFFC0) == 0x4E80) return single(kM68kJsr, -1, kEaControl);
            if ((op & 0xFFC0) == 0x4EC0) return single(kM68kJmp, -1, kEaControl);
            return false;
        default:
            return false;
        }
    }
    case 0x5: {
        if (sz == 3) {
            // With size code 3, mode 1 is DBcc and the other modes are Scc. The condition is not
            // copied to a field of its own; it stays in bits 8 to 11 of words[0].
            if (mode == 1) {
                d->cls = kM68kDbcc;
                d->size = 1;
                d->reg = ry;
                l->imm_words = 1;
                return true;
            }
            return single(kM68kScc, 0, kEaDataAlt);
        }
        int cls = (op & 0x0100) ? kM68kSubq : kM68kAddq;
        // The quick forms accept An as destination, except at byte size.
        if (!single(cls, sz, sz == 0 ? kEaDataAlt : kEaAlterable)) return false;
        // Three bits hold 1 to 7, and 0 stands for 8.
        d->data = rx == 0 ? 8 : rx;
        return true;
    }
    case 0x6: {
        int cond = (op >> 8) & 0xF;
        // Condition 0 is the unconditional branch. Condition 1 would be "false", which is of no
        // use to a branch, so that code is BSR.
        d->cls = cond == 0 ? kM68kBra : cond == 1 ? kM68kBsr : kM68kBcc;
        // A zero byte takes a word displacement; every other byte, $FF
        // included, is the 8-bit displacement itself (the 68000 has no
        // long-displacement form).
        l->imm_words = (op & 0xFF) == 0 ? 1 : 0;
        d->target_known = 1;
        return true;
    }
    case 0x7:
        if (op & 0x0100) return false;
        d->cls = kM68kMoveq;
        d->size = 2;
        d->reg = rx;
        // Sign-extended to the full register: $70FF loads $FFFFFFFF into D0.
        d->data = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(op & 0xFF)));
        return true;
    case 0x8: case 0xC: {
        const bool is_and = (op >> 12) == 0xC;
        const int opmode = (op >> 6) & 7;
        if (opmode == 3 || opmode == 7) {
            int cls = is_and ? (opmode == 3 ? kM68kMulu : kM68kMuls) : (opmode == 3 ? kM68kDivu : kM68kDivs);
            if (!single(cls, 1, kEaData)) return false;
            d->reg = rx;
            return true;
        }
        // AND and OR with a memory destination cannot name a register, so modes 0 and 1 of opmodes
        // 4 to 6 hold the decimal instructions and EXG.
        if (opmode >= 4 && mode <= 1) {
            if (opmode == 4) {
                d->cls = is_and ? kM68kAbcd : kM68kSbcd;
                d->size = 0;
                d->reg = rx;
                d->memory_form = mode == 1;
                // $20 is mode 4, so the memory form reads as -(Ay) and the other as Dy.
                d->src_field = (mode == 1 ? 0x20 : 0x00) | ry;
                return true;
            }
            if (!is_and) return false;  // PACK, UNPK: 68020
            if (opmode == 6 && mode == 0) return false;
            d->cls = kM68kExg;
            d->size = 2;
            d->reg = rx;
            d->data = (op >> 3) & 0x1F;  // 8 Dx,Dy; 9 Ax,Ay; 17 Dx,Ay
            // The second register is a data register only for Dx,Dy; the other two exchanges have
            // Ay there.
            d->src_field = ((opmode == 5 && mode == 0) ? 0x00 : 0x08) | ry;
            return true;
        }
        int cls = is_and ? kM68kAnd : kM68kOr;
        if (opmode < 3) {
            if (!single(cls, opmode, kEaData)) return false;
        } else {
            // Opmodes 4 to 6 are byte, word and long with the result going to memory, which
            // direction 1 tells the executor. The operand set excludes registers because those
            // encodings were handled above.
            if (!single(cls, opmode - 4, kEaMemAlt)) return false;
            d->direction = 1;
        }
        d->reg = rx;
        return true;
    }
    case 0x9: case 0xD: {
        const bool is_add = (op >> 12) == 0xD;
        const int opmode = (op >> 6) & 7;
        if (opmode == 3 || opmode == 7) {
            if (!single(is_add ? kM68kAdda : kM68kSuba, opmode == 3 ? 1 : 2, kEaAll)) return false;
            d->reg = rx;
            return true;
        }
        if (opmode < 3) {
            // An address register can be a word or long source, but not a byte source. CMP follows
            // the same rule.
            if (!single(is_add ? kM68kAdd : kM68kSub, opmode, opmode == 0 ? kEaData : kEaAll)) return false;
            d->reg = rx;
            return true;
        }
        // ADDX and SUBX take the register modes that ADD and SUB to memory leave free: mode 0
        // works on Dy and Dx, mode 1 on -(Ay) and -(Ax).
        if (mode <= 1) {
            d->cls = is_add ? kM68kAddx : kM68kSubx;
            d->size = opmode - 4;
            d->reg = rx;
            d->memory_form = mode == 1;
            d->src_field = (mode == 1 ? 0x20 : 0x00) | ry;
            return true;
        }
        if (!single(is_add ? kM68kAdd : kM68kSub, opmode - 4, kEaMemAlt)) return false;
        d->reg = rx;
        d->direction = 1;
        return true;
    }
    case 0xB: {
        const int opmode = (op >> 6) & 7;
        if (opmode == 3 || opmode == 7) {
            if (!single(kM68kCmpa, opmode == 3 ? 1 : 2, kEaAll)) return false;
            d->reg = rx;
            return true;
        }
        if (opmode < 3) {
            if (!single(kM68kCmp, opmode, opmode == 0 ? kEaData : kEaAll)) return false;
            d->reg = rx;
            return true;
        }
        // CMPM fills the An slot of EOR; $18 records its operand as (Ay)+. Unlike AND and OR, EOR
        // does take a data register as destination, hence the wider set there.
        if (mode == 1) {
            d->cls = kM68kCmpm;
            d->size = opmode - 4;
            d->reg = rx;
            d->src_field = 0x18 | ry;
            return true;
        }
        if (!single(kM68kEor, opmode - 4, kEaDataAlt)) return false;
        d->reg = rx;
        d->direction = 1;
        return true;
    }
    case 0xE: {
        static const int kLeft[4] = {kM68kAsl, kM68kLsl, kM68kRoxl, kM68kRol};
        static const int kRight[4] = {kM68kAsr, kM68kLsr, kM68kRoxr, kM68kRor};
        const bool left = (op & 0x0100) != 0;
        // The memory form shifts a word by one place. Its operation sits in bits 9 and 10, whereas
        // the register form keeps it in bits 3 and 4.
        if (sz == 3) {
            int type = (op >> 9) & 7;
            if (type > 3) return false;  // bit-field instructions: 68020
            if (!single(left ? kLeft[type] : kRight[type], 1, kEaMemAlt)) return false;
            d->memory_shift = 1;
            d->direction = left;
            d->data = 1;
            return true;
        }
        int type = (op >> 3) & 3;
        d->cls = left ? kLeft[type] : kRight[type];
        d->size = sz;
        d->reg = ry;
        d->direction = left;
        // Bit 5 says where the count comes from. If set, src_field is the number of the data
        // register holding it; if clear, src_field is -1 and data holds 1 to 8, with 0 standing
        // for 8.
        if (op & 0x20) {
            d->src_field = rx;
        } else {
            d->src_field = -1;
            d->data = rx == 0 ? 8 : rx;
        }
        return true;
    }
    case 0xA: case 0xF:
        d->cls = kM68kInvalid;
        return true;
    }
    return false;
}

}  // namespace

// Decodes one instruction in three steps: classify settles the class and layout, the layout gives
// the number of words to read, and the switch turns those words into data and target. It returns
// true for undefined words too, so callers must look at the class. Each field is reset first, as
// the record may hold an earlier instruction.
extern "C" bool m68k_decode(uint32_t pc, DecodedInsn *d) {
    d->pc = pc;
    d->cls = kM68kUndefined;
    d->size = -1;
    std::memset(d->words, 0, sizeof d->words);
    d->word_count = 1;
    d->length = 2;
    d->src_field = -1;
    d->dst_field = -1;
    d->reg = -1;
    d->data = 0;
    d->target = 0;
    d->target_known = 0;
    d->direction = 0;
    d->memory_form = 0;
    d->memory_shift = 0;

    const uint16_t op = rom_read16(pc);
    d->words[0] = op;
    Layout l;
    if (!classify(op, d, &l)) {
        // Undefined: a one-word class 0 with nothing else filled in.
        d->cls = kM68kUndefined;
        d->size = -1;
        d->src_field = d->dst_field = d->reg = -1;
        d->data = 0;
        d->target_known = d->direction = d->memory_form = d->memory_shift = 0;
        return true;
    }
    // One opcode word, then immediates, then source and destination extensions in that order.
    // MOVE.W #1 to an absolute long address counts 1 + 0 + 1 + 2 = 4 words, 8 bytes. The longest
    // forms take 5 words, so words must have room for that many.
    int n = 1 + l.imm_words;
    if (l.ea1 >= 0) n += consume_ea_ext(l.ea1, l.ea1_size);
    if (l.ea2 >= 0) n += consume_ea_ext(l.ea2, l.ea2_size);
    for (int i = 1; i < n; ++i) d->words[i] = rom_read16(pc + 2u * static_cast<uint32_t>(i));
    d->word_count = n;
    d->length = 2 * n;

    // Zero for a one-word instruction, because words was cleared above.
    const uint16_t w1 = d->words[1];
    switch (d->cls) {
    case kM68kOri: case kM68kAndi: case kM68kSubi: case kM68kAddi: case kM68kEori: case kM68kCmpi:
        // A word immediate is sign-extended and a byte is not: $FFFF becomes $FFFFFFFF, while a
        // byte $FF stays $FF. Users of data must therefore cut it to the operand size.
        if (d->size == 2) d->data = (static_cast<uint32_t>(w1) << 16) | d->words[2];
        else if (d->size == 1) d->data = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
        else d->data = w1 & 0xFF;
        break;
    case kM68kOriCcr: case kM68kAndiCcr: case kM68kEoriCcr:
        d->data = w1 & 0xFF;
        break;
    case kM68kOriSr: case kM68kAndiSr: case kM68kEoriSr: case kM68kStop: case kM68kMovem:
        d->data = w1;
        break;
    case kM68kBtst: case kM68kBchg: case kM68kBclr: case kM68kBset:
        // The number is kept as written, not reduced to the operand's width. With the number in
        // Dx, data stays 0.
        if (d->reg < 0) d->data = w1 & 0xFF;
        break;
    case kM68kLink: case kM68kMovep:
        d->data = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
        break;
    case kM68kBra: case kM68kBsr: case kM68kBcc: {
        int32_t disp;
        // Displacements count from the address after the opcode word, even when the displacement
        // has a word of its own. $60FE at $200 gives $202 - 2 = $200, a branch to itself.
        if (l.imm_words == 0) disp = static_cast<int8_t>(op & 0xFF);
        else disp = static_cast<int16_t>(w1);
        d->target = pc + 2 + static_cast<uint32_t>(disp);
        break;
    }
    case kM68kDbcc:
        d->target = pc + 2 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
        d->target_known = 1;
        break;
    case kM68kJsr: case kM68kJmp: {
        // Only absolute and d16(PC) targets follow from the instruction words alone. The remaining
        // modes depend on registers at run time, so target_known stays 0 for them.
        int m = (d->src_field >> 3) & 7, r = d->src_field & 7;
        if (m == 7 && r == 0) {
            // Absolute word addresses are sign-extended: $8000 becomes $FFFF8000. The value is not
            // cut to 24 bits here.
            d->target = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
            d->target_known = 1;
        } else if (m == 7 && r == 1) {
            d->target = (static_cast<uint32_t>(w1) << 16) | d->words[2];
            d->target_known = 1;
        } else if (m == 7 && r == 2) {
            d->target = pc + 2 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
            d->target_known = 1;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Cycle estimates: published MC68000 execution times, with the fixed figures
// the floor's guest-time accounting settles on where the real time depends
// on data.

namespace {

// Effective-address calculation time, byte/word and long, by category index
// (Dn, An, (An), (An)+, -(An), d16(An), d8(An,Xn), abs.w, abs.l, d16(PC),
// d8(PC,Xn), #imm).
constexpr int kEaTimeBw[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
// Each memory or immediate entry is 4 above its byte/word figure, the cost of one more bus access
// for the second word.
constexpr int kEaTimeL[12] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
// MOVE destination write time, byte/word and long.
constexpr int kMoveDstBw[12] = {0, 0, 4, 4, 4, 8, 10, 8, 12, 0, 0, 0};
// Writing to -(An) costs the same as (An), unlike reading from it, which is why destinations have
// tables of their own. Modes that cannot be a MOVE destination hold 0.
constexpr int kMoveDstL[12] = {0, 0, 8, 8, 8, 12, 14, 12, 16, 0, 0, 0};
// Control-mode instructions: (An), d16(An), d8(An,Xn), abs.w, abs.l, d16(PC), d8(PC,Xn).
constexpr int kLea[12] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
// Each entry is the LEA time plus 8 for pushing the long; JSR stands in the same relation to JMP.
// Modes the decoder refuses for these instructions hold 0.
constexpr int kPea[12] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0};
constexpr int kJsr[12] = {0, 0, 16, 0, 0, 18, 22, 18, 20, 18, 22, 0};
constexpr int kJmp[12] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
// MOVEM addressing time over its base figure.
constexpr int kMovemEa[12] = {0, 0, 0, 0, 0, 4, 6, 4, 8, 4, 6, 0};

// Maps a field to a table index in the order of the kEa bits. A missing field (-1) and the unused
// mode 7 registers give 0, the Dn column, which is 0 in all of these tables.
inline int ea_index(int field) {
    if (field < 0) return 0;
    int mode = (field >> 3) & 7;
    if (mode < 7) return mode;
    int r = field & 7;
    return r <= 4 ? 7 + r : 0;
}

inline int ea_time(int field, int size) {
    int i = ea_index(field);
    return size == 2 ? kEaTimeL[i] : kEaTimeBw[i];
}

// True for data and address registers alike, so a case that treats An differently has to test for
// it first.
inline bool is_reg(int field) { return field >= 0 && ((field >> 3) & 7) <= 1; }
inline bool is_imm(int field) { return field == 0x3C; }

inline int popcount16(uint16_t v) { return __builtin_popcount(v); }

}  // namespace

// Works from the decoded record alone, without looking at registers or flags. A conditional branch
// therefore costs the same taken or not, and multiplies and divides have one figure each. Most
// other cases add a base time to the operand's addressing time.
extern "C" int interp_estimate_cycles(const DecodedInsn *in) {
    const int f = in->src_field;
    const int sz = in->size;
    const bool lng = sz == 2;
    switch (in->cls) {
    case kM68kBra: case kM68kBcc: return 10;
    case kM68kBsr: return 18;
    case kM68kDbcc: return 12;
    case kM68kRts: return 16;
    case kM68kRte: case kM68kRtr: return 20;
    case kM68kTrap: case kM68kInvalid: return 34;
    case kM68kLink: return 16;
    case kM68kUnlk: return 12;
    case kM68kMulu: case kM68kMuls: return 70;
    case kM68kDivu: return 140;
    case kM68kDivs: return 150;
    case kM68kAbcd: case kM68kSbcd: case kM68kExg: return 6;
    case kM68kMoveUsp: case kM68kTrapv: return 4;
    case kM68kMovep: return lng ? 24 : 16;
    case kM68kReset: return 132;
    case kM68kMovem: {
        // Counts the set bits of the register mask; the order of the bits differs between stores
        // and loads but does not affect the count. Four registers as longs to -(A7) give 12 + 32 +
        // 0 = 44.
        int n = in->word_count >= 2 ? popcount16(in->words[1]) : 4;
        return (lng ? 12 + 8 * n : 8 + 4 * n) + kMovemEa[ea_index(f)];
    }
    case kM68kAddx: case kM68kSubx: return lng ? 8 : 4;
    case kM68kMove: {
        int di = ea_index(in->dst_field);
        // MOVE is the one class that pays for two operands. MOVE.L d16(A0),-(A1) gives 4 + 12 + 8
        // = 24.
        return 4 + ea_time(f, sz) + (lng ? kMoveDstL[di] : kMoveDstBw[di]);
    }
    case kM68kMovea: return 4 + ea_time(f, sz);
    case kM68kLea: return kLea[ea_index(f)];
    case kM68kPea: return kPea[ea_index(f)];
    case kM68kJsr: return kJsr[ea_index(f)];
    case kM68kJmp: return kJmp[ea_index(f)];
    case kM68kAdd: case kM68kSub: case kM68kAnd: case kM68kOr:
        if (in->direction) return (lng ? 12 : 8) + ea_time(f, sz);
        // A long operation into a register takes 2 cycles more when the source is a register or an
        // immediate: ADD.L #imm,D0 comes to 8 + 8 = 16.
        if (lng) return (is_reg(f) || is_imm(f) ? 8 : 6) + ea_time(f, sz);
        return 4 + ea_time(f, sz);
    case kM68kEor:
        if (is_reg(f)) return lng ? 8 : 4;
        return (lng ? 12 : 8) + ea_time(f, sz);
    case kM68kCmp: return (lng ? 6 : 4) + ea_time(f, sz);
    case kM68kAdda: case kM68kSuba:
        if (lng) return (is_reg(f) || is_imm(f) ? 8 : 6) + ea_time(f, sz);
        return 8 + ea_time(f, sz);
    case kM68kCmpa: return 6 + ea_time(f, sz);
    case kM68kOri: case kM68kAndi: case kM68kSubi: case kM68kAddi: case kM68kEori:
        if (is_reg(f)) return lng ? 16 : 8;
        return (lng ? 20 : 12) + ea_time(f, sz);
    case kM68kCmpi:
        if (is_reg(f)) return lng ? 14 : 8;
        return (lng ? 12 : 8) + ea_time(f, sz);
    case kM68kAddq: case kM68kSubq:
        // Must precede the is_reg test, which would also match An and give a word-sized ADDQ 4
        // instead of 8.
        if (((f >> 3) & 7) == 1) return 8;
        if (is_reg(f)) return lng ? 8 : 4;
        return (lng ? 12 : 8) + ea_time(f, sz);
    case kM68kClr: case kM68kNeg: case kM68kNegx: case kM68kNot:
        if (is_reg(f)) return lng ? 6 : 4;
        return (lng ? 12 : 8) + ea_time(f, sz);
    case kM68kTst: return 4 + ea_time(f, sz);
    case kM68kScc: return is_reg(f) ? 6 : 8 + ea_time(f, 0);
    case kM68kNbcd: return is_reg(f) ? 6 : 8 + ea_time(f, 0);
    case kM68kTas: return is_reg(f) ? 4 : 10 + ea_time(f, 0);
    case kM68kLsl: case kM68kLsr: case kM68kAsl: case kM68kAsr:
    case kM68kRol: case kM68kRor: case kM68kRoxl: case kM68kRoxr:
        // f is an effective address only for memory shifts. In the register form it is a count
        // register number or -1, and must not be passed to ea_time.
        if (in->memory_shift) return 8 + ea_time(f, 1);
        if (f >= 0) return lng ? 16 : 14;  // count in a register: a fixed mean
        // Two cycles for each place shifted: LSL.L #4,D0 gives 8 + 2 * 4 = 16.
        return (lng ? 8 : 6) + 2 * static_cast<int>(in->data);
    case kM68kBtst:
        // reg is set when the bit number comes from Dx. The form with the number in the
        // instruction costs 4 more here and in the two cases below, for fetching that extra word.
        if (is_reg(f)) return in->reg >= 0 ? 6 : 10;
        return (in->reg >= 0 ? 4 : 8) + ea_time(f, 0);
    case kM68kBchg: case kM68kBset:
        if (is_reg(f)) return in->reg >= 0 ? 8 : 12;
        return (in->reg >= 0 ? 8 : 12) + ea_time(f, 0);
    case kM68kBclr:
        if (is_reg(f)) return in->reg >= 0 ? 10 : 14;
        return (in->reg >= 0 ? 8 : 12) + ea_time(f, 0);
    case kM68kMoveSr:
        if (in->direction) return is_reg(f) ? 6 : 8 + ea_time(f, 1);
        return 12 + ea_time(f, 1);
    case kM68kMoveCcr: return 12 + ea_time(f, 1);
    case kM68kOriCcr: case kM68kOriSr: case kM68kAndiCcr: case kM68kAndiSr:
    case kM68kEoriCcr: case kM68kEoriSr:
        return 20;
    case kM68kCmpm: return lng ? 20 : 12;
    case kM68kChk: return 10 + ea_time(f, 1);
    case kM68kExt: case kM68kSwap: case kM68kStop:
    // Classes without a case of their own, such as NOP, MOVEQ and undefined words, also count as
    // 4.
    default:
        return 4;
    }
}

// ---------------------------------------------------------------------------

extern "C" const char *m68k_class_name(int cls) {
    // Indexed by class number, so the names must stand in the order of the class constants. A
    // class added without a name would leave a null pointer at the end, which the range check
    // below does not catch.
    static const char *const kNames[kM68kClassCount] = {
        "undefined", "MOVE", "MOVEQ", "JSR", "BSR", "JMP", "BRA", "Bcc", "DBcc", "RTS", "RTE",
        "NOP", "STOP", "TRAP", "MOVEA", "MOVEM", "LEA", "PEA", "TST", "CLR", "NEG", "NEGX",
        "NOT", "EXT", "SWAP", "ORI", "ANDI", "SUBI", "ADDI", "EORI", "CMPI", "ADD", "ADDA",
        "ADDQ", "SUB", "SUBA", "SUBQ", "AND", "OR", "EOR", "CMP", "CMPA", "LSL", "LSR", "ASL",
        "ASR", "ROL", "ROR", "ROXL", "ROXR", "Scc", "LINK", "UNLK", "MULS", "MULU", "DIVS",
        "DIVU", "ABCD", "SBCD", "BTST", "BCHG", "BCLR", "BSET", "MOVEP", "CHK", "NBCD", "TAS",
        "MOVE USP", "MOVE SR", "MOVE CCR", "MOVEC", "EXG", "ADDX", "SUBX", "ORI to CCR",
        "ORI to SR", "ANDI to CCR", "ANDI to SR", "EORI to CCR", "EORI to SR", "CMPM", "RTR",
        "RESET", "TRAPV", "invalid",
    };
    return cls >= 0 && cls < kM68kClassCount ? kNames[cls] : "?";
}
