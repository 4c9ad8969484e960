// 68000 interpreter floor: instruction fetch view, decoder and cycle
// estimates. The decoder accepts exactly the MC68000 instruction set; every
// other opcode word (including the 68010/68020 additions that share its
// encoding space) decodes as class 0, and ILLEGAL, line A and line F as
// class 84, so the executor can refuse them by class alone.
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k/m68k_interp_internal.h"

#include <cstring>

#include "runtime/cpu.h"
#include "runtime/m68k_model.h"

// ---------------------------------------------------------------------------
// Instruction fetch view

static M68kBusView s_busview;
// False makes the next fetch rebuild the default view. Passing null to m68k_interp_set_fetch_view
// clears it, and so drops a custom view without building anything at that point.
static bool s_busview_ready;
static bool s_busview_custom;  // replaced by m68k_interp_set_fetch_view

// Looks the slot up in the bus table on every call instead of storing its pointer in the view, so
// a table installed after the view was built takes effect at once.
static int seam_fetch8(uint32_t address) { return g_m68k_interp_bus.fetch8(address); }

extern "C" const M68kBusView *m68k_interp_fetch_view(void) {
    if (!s_busview_ready) {
        s_busview = M68kBusView{g_rom, 0x1000000u, seam_fetch8};
        s_busview_ready = true;
    }
    return &s_busview;
}

// The view struct is copied, so the caller's object need not outlive the call, though whatever its
// base and fetch members point at must. Null goes back to the default view.
extern "C" void m68k_interp_set_fetch_view(const M68kBusView *view) {
    if (view) s_busview = *view;
    s_busview_ready = view != nullptr;
    s_busview_custom = view != nullptr;
    // Kept instructions are checked against the bus table's bytes, not against the view. Without
    // this flush, one decoded through the default view would still pass that check and run under a
    // custom view.
    m68k_interp_flush_decoded();
}

// The decoded-instruction cache asks this before keeping a slot: code_bytes describes the bus
// table's map, so it can't vouch for bytes that came from a custom view.
bool m68k_interp_view_is_default() { return !s_busview_custom; }

static inline uint8_t fetch8(uint32_t address) {
    const M68kBusView *v = s_busview_ready ? &s_busview : m68k_interp_fetch_view();
    // A callback wins over the buffer, so base and limit matter only to a view without one. The
    // cast turns the callback's -1 for "nothing answers" into $FF, the same value the range check
    // below gives.
    if (v->fetch) return static_cast<uint8_t>(v->fetch(address));
    // The view's limit covers the whole address space but the image buffer
    // does not: never read past the buffer.
    if (!v->base || address >= v->limit || (v->base == g_rom && address >= kRomBufferSize))
        return 0xFF;
    return v->base[address];
}

extern "C" uint16_t rom_read16(uint32_t address) {
    // Guest words are big-endian: bytes $4E and $75 at consecutive addresses give $4E75. Building
    // the word from bytes also makes odd addresses and the host's byte order irrelevant.
    return static_cast<uint16_t>((fetch8(address) << 8) | fetch8(address + 1));
}

extern "C" uint32_t rom_read32(uint32_t address) {
    return (static_cast<uint32_t>(rom_read16(address)) << 16) | rom_read16(address + 2);
}

// ---------------------------------------------------------------------------
// Addressing-mode sets an instruction accepts

enum : uint16_t {
    // Bit positions are tied to ea_bit: bits 0 to 6 are the mode number itself, and bits 7 to 11
    // are mode 7 with register 0 to 4. Reordering these would silently change which operands each
    // instruction accepts.
    kAmDn = 1 << 0,
    kAmAn = 1 << 1,
    kAmInd = 1 << 2,
    kAmPostInc = 1 << 3,
    kAmPreDec = 1 << 4,
    kAmDisp = 1 << 5,
    kAmIndex = 1 << 6,
    kAmAbsW = 1 << 7,
    kAmAbsL = 1 << 8,
    kAmPcDisp = 1 << 9,
    kAmPcIndex = 1 << 10,
    kAmImm = 1 << 11,
};
constexpr uint16_t kAmAll = 0x0FFF;
// Byte-sized operands use this set in several places below, because the 68000 has no byte access
// to an address register.
constexpr uint16_t kAmData = kAmAll & ~kAmAn;
// Modes that name a memory address without changing a register: no Dn or An, no immediate, and no
// postincrement or predecrement. MOVEM adds one of the last two back, depending on its direction.
constexpr uint16_t kAmControl =
    kAmInd | kAmDisp | kAmIndex | kAmAbsW | kAmAbsL | kAmPcDisp | kAmPcIndex;
// Modes that can be written, which leaves out the PC-relative ones and immediates. The sets
// derived from it below remove An, then Dn as well.
constexpr uint16_t kAmAlterable =
    kAmDn | kAmAn | kAmInd | kAmPostInc | kAmPreDec | kAmDisp | kAmIndex | kAmAbsW | kAmAbsL;
constexpr uint16_t kAmDataAlt = kAmAlterable & ~kAmAn;
constexpr uint16_t kAmMemAlt = kAmDataAlt & ~kAmDn;
constexpr uint16_t kAmControlAlt = kAmControl & ~(kAmPcDisp | kAmPcIndex);

// Turns a six-bit mode/register field into its set bit. Field $39 is mode 7, register 1, giving
// bit 8 (kAmAbsL). Mode 7 with register 5 to 7 gives 0, which is in no set, so ea_ok refuses those
// fields everywhere.
static inline uint16_t ea_bit(int field) {
    int mode = (field >> 3) & 7;
    if (mode < 7) return static_cast<uint16_t>(1u << mode);
    int reg = field & 7;
    return reg <= 4 ? static_cast<uint16_t>(1u << (7 + reg)) : 0;
}

static inline bool ea_ok(int field, uint16_t allowed) { return (ea_bit(field) & allowed) != 0; }

// Number of extension words an operand takes. Size matters only for an immediate: a long takes two
// words, while a byte still takes a whole one so that the instruction stream stays word-aligned.
extern "C" int consume_ea_ext(int field, int size) {
    int mode = (field >> 3) & 7;
    if (mode < 5) return 0;
    if (mode < 7) return 1;
    switch (field & 7) {
        case 0: return 1;
        case 1: return 2;
        case 2:
        case 3: return 1;
        case 4: return size == 2 ? 2 : 1;
        default: return 0;
    }
}

// Index in words[] of the operand's first extension word, past any immediate, register mask or bit
// number. ADDI.L has its constant in words 1 and 2, so its operand starts at 3. The answers must
// agree with the imm_words that classify sets.
int m68k_interp_ea_first_word(const DecodedInsn *insn) {
    switch (insn->cls) {
        case kM68kOri:
        case kM68kAndi:
        case kM68kSubi:
        case kM68kAddi:
        case kM68kEori:
        case kM68kCmpi: return insn->size == 2 ? 3 : 2;
        case kM68kMovem: return 2;
        case kM68kBtst:
        case kM68kBchg:
        case kM68kBclr:
        // A negative reg marks the form with the bit number in the word after the opcode. The form
        // that takes the number from a data register has no such word.
        case kM68kBset: return insn->reg < 0 ? 2 : 1;
        default: return 1;
    }
}

// ---------------------------------------------------------------------------
// Decoder

namespace {

struct Layout {
    int imm_words = 0;  // words between the opcode and the operand extensions
    int ea1 = -1, ea1_size = -1;
    int ea2 = -1, ea2_size = -1;
};

// Fills class, size, fields and layout from the opcode word; returns false for
// an opcode word outside the 68000 set.
bool classify(uint16_t op, DecodedInsn *d, Layout *l) {
    const int ea = op & 0x3F;
    const int mode = (op >> 3) & 7;
    const int rx = (op >> 9) & 7;
    const int ry = op & 7;
    const int sz = (op >> 6) & 3;
    // Shared path for instructions with one general operand. It writes nothing unless the
    // addressing mode is allowed, and it records the operand in the layout so that its extension
    // words are counted. Size -1 is for LEA, PEA, JSR and JMP, which have no operand size.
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
                // Mode 1 would be an address register, which bit operations can't take, so the
                // encoding is free for MOVEP. It has to be tested before the bit operations, whose
                // sets would reject it.
                if (mode == 1) {  // MOVEP d16(Ay),Dx / Dx,d16(Ay)
                    d->cls = kM68kMovep;
                    d->size = (op & 0x40) ? 2 : 1;
                    d->reg = rx;
                    // Written as an ordinary d16(Ay) operand, field $28 plus the register. The
                    // displacement is counted through imm_words, so ea1 stays unset; setting both
                    // would count the word twice.
                    d->src_field = 0x28 | ry;
                    d->direction = (op >> 7) & 1;
                    l->imm_words = 1;
                    return true;
                }
                static const int kBit[4] = {kM68kBtst, kM68kBchg, kM68kBclr, kM68kBset};
                int cls = kBit[sz];
                // Bit operations work on a whole long in a data register but on a single byte in
                // memory. BTST only reads, so it also accepts PC-relative operands and, in this
                // form, an immediate.
                if (!single(cls, mode == 0 ? 2 : 0, cls == kM68kBtst ? kAmData : kAmDataAlt))
                    return false;
                d->reg = rx;
                return true;
            }
            if (rx == 4) {  // static bit operation: bit number in the next word
                static const int kBit[4] = {kM68kBtst, kM68kBchg, kM68kBclr, kM68kBset};
                int cls = kBit[sz];
                if (!single(cls, mode == 0 ? 2 : 0,
                            cls == kM68kBtst ? (kAmData & ~kAmImm) : kAmDataAlt))
                    return false;
                l->imm_words = 1;
                return true;
            }
            static const int kImm[8] = {kM68kOri, kM68kAndi, kM68kSubi, kM68kAddi,
                                        -1,       kM68kEori, kM68kCmpi, -1};
            int cls = kImm[rx];
            if (cls < 0 || sz == 3) return false;
            // The immediate-mode field can't be a destination, so here it selects the status
            // register: byte size means CCR and word size means SR. $003C is ORI to CCR and $007C
            // is ORI to SR. Long size and the other operations are rejected.
            if (ea == 0x3C) {
                if (cls == kM68kOri && sz < 2) d->cls = sz == 0 ? kM68kOriCcr : kM68kOriSr;
                else if (cls == kM68kAndi && sz < 2) d->cls = sz == 0 ? kM68kAndiCcr : kM68kAndiSr;
                else if (cls == kM68kEori && sz < 2) d->cls = sz == 0 ? kM68kEoriCcr : kM68kEoriSr;
                else return false;
                d->size = sz;
                l->imm_words = 1;
                return true;
            }
            if (!single(cls, sz, kAmDataAlt)) return false;
            l->imm_words = sz == 2 ? 2 : 1;
            return true;
        }
        case 0x1:
        case 0x2:
        case 0x3: {
            // MOVE has its own size coding in the top nibble: 1 is byte, 2 is long and 3 is word,
            // unlike the two-bit size field used elsewhere.
            static const int kMoveSize[4] = {-1, 0, 2, 1};
            int size = kMoveSize[op >> 12];
            // The destination is stored with register and mode swapped, so it is repacked into the
            // usual order. For $23C0 the mode bits are 7 and the register bits 1, giving $39, an
            // absolute long address.
            int dst = (((op >> 6) & 7) << 3) | rx;
            if (!ea_ok(ea, size == 0 ? kAmData : kAmAll)) return false;
            if (((dst >> 3) & 7) == 1) {
                if (size == 0) return false;
                d->cls = kM68kMovea;
                d->reg = rx;
            } else {
                if (!ea_ok(dst, kAmDataAlt)) return false;
                d->cls = kM68kMove;
            }
            d->size = size;
            d->src_field = ea;
            d->dst_field = dst;
            l->ea1 = ea;
            l->ea1_size = size;
            // MOVEA writes an address register, which has no extension words, so only MOVE adds a
            // second operand to the layout.
            if (d->cls == kM68kMove) {
                l->ea2 = dst;
                l->ea2_size = size;
            }
            return true;
        }
        case 0x4: {
            // Has to come before the general decoding, where $4AFC looks like TAS with an
            // immediate operand. That would be refused and end up as class 0 instead of the
            // invalid class.
            if (op == 0x4AFC) {
                d->cls = kM68kInvalid;
                return true;
            }
            if ((op & 0x01C0) == 0x01C0) {
                if (!single(kM68kLea, -1, kAmControl)) return false;
                d->reg = rx;
                return true;
            }
            if ((op & 0x01C0) == 0x0180) {
                if (!single(kM68kChk, 1, kAmData)) return false;
                d->reg = rx;
                return true;
            }
            // LEA and CHK have claimed their bit 8 encodings by now. With the rest refused here,
            // the nibble switched on below is even.
            if (op & 0x0100) return false;
            switch ((op >> 8) & 0xF) {
                case 0x0:
                    if (sz == 3) {
                        // Direction 1 means SR is the source and the operand is written. The $46C0
                        // group, MOVE to SR, leaves direction at 0 and can therefore accept
                        // PC-relative and immediate sources too.
                        if (!single(kM68kMoveSr, 1, kAmDataAlt)) return false;
                        d->direction = 1;
                        return true;
                    }
                    return single(kM68kNegx, sz, kAmDataAlt);
                case 0x2:
                    if (sz == 3) return false;  // MOVE from CCR arrived with the 68010
                    return single(kM68kClr, sz, kAmDataAlt);
                case 0x4:
                    if (sz == 3) return single(kM68kMoveCcr, 1, kAmData);
                    return single(kM68kNeg, sz, kAmDataAlt);
                case 0x6:
                    if (sz == 3) return single(kM68kMoveSr, 1, kAmData);
                    return single(kM68kNot, sz, kAmDataAlt);
                case 0x8:
                    if (sz == 0) return single(kM68kNbcd, 0, kAmDataAlt);
                    if (sz == 1) {
                        // Register forms are picked out first because SWAP and EXT sit in
                        // encodings whose data-register mode PEA and MOVEM can't use.
                        if (mode == 0) {
                            d->cls = kM68kSwap;
                            d->size = 2;
                            d->reg = ry;
                            return true;
                        }
                        return single(kM68kPea, -1, kAmControl);
                    }
                    if (mode == 0) {
                        d->cls = kM68kExt;
                        d->size = sz == 2 ? 1 : 2;
                        d->reg = ry;
                        return true;
                    }
                    // Registers to memory: predecrement is allowed here and postincrement is not,
                    // while the load form under $C is the other way round. The register mask comes
                    // before the operand's extension words.
                    if (!single(kM68kMovem, sz == 2 ? 1 : 2, kAmControlAlt | kAmPreDec))
                        return false;
                    l->imm_words = 1;
                    return true;
                case 0xA:
                    if (sz == 3) return single(kM68kTas, 0, kAmDataAlt);
                    return single(kM68kTst, sz, kAmDataAlt);
                case 0xC:
                    // The two lower size codes here are the 68020's long multiply and divide.
                    if (sz < 2) return false;
                    if (!single(kM68kMovem, sz == 2 ? 1 : 2, kAmControl | kAmPostInc)) return false;
                    d->direction = 1;
                    l->imm_words = 1;
                    return true;
                case 0xE:
                    if ((op & 0xFFF0) == 0x4E40) {
                        d->cls = kM68kTrap;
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
                        // Bit 3 set copies USP into the address register, and clear copies the
                        // register into USP.
                        d->direction = (op >> 3) & 1;
                        return true;
                    }
                    switch (op) {
                        case 0x4E70: d->cls = kM68kReset; return true;
                        case 0x4E71: d->cls = kM68kNop; return true;
                        case 0x4E72:
                            d->cls = kM68kStop;
                            l->imm_words = 1;
                            return true;
                        case 0x4E73: d->cls = kM68kRte; return true;
                        case 0x4E75: d->cls = kM68kRts; return true;
                        case 0x4E76: d->cls = kM68kTrapv; return true;
                        case 0x4E77: d->cls = kM68kRtr; return true;
                        case 0x4E7A:
                        case 0x4E7B:
                            d->cls = kM68kMovec;
                            l->imm_words = 1;
                            return true;
                        default: break;
                    }
                    if ((op & 0xFFC0) == 0x4E80) return single(kM68kJsr, -1, kAmControl);
                    if ((op & 0xFFC0) == 0x4EC0) return single(kM68kJmp, -1, kAmControl);
                    return false;
                default: return false;
            }
        }
        case 0x5: {
            if (sz == 3) {
                // An address register can't be the target of Scc, so mode 1 means DBcc. The
                // condition is not copied into a field in either case; it remains in bits 8 to 11
                // of words[0].
                if (mode == 1) {
                    d->cls = kM68kDbcc;
                    d->size = 1;
                    d->reg = ry;
                    l->imm_words = 1;
                    return true;
                }
                return single(kM68kScc, 0, kAmDataAlt);
            }
            int cls = (op & 0x0100) ? kM68kSubq : kM68kAddq;
            if (!single(cls, sz, sz == 0 ? kAmDataAlt : kAmAlterable)) return false;
            // A three-bit count can't usefully hold zero, so 0 stands for 8. The immediate shift
            // counts below use the same rule.
            d->data = rx == 0 ? 8 : rx;
            return true;
        }
        case 0x6: {
            int cond = (op >> 8) & 0xF;
            d->cls = cond == 0 ? kM68kBra : cond == 1 ? kM68kBsr : kM68kBcc;
            // A zero byte takes a word displacement; every other byte, $FF
            // included, is the 8-bit displacement itself (the 68000 has no
            // long-displacement form).
            l->imm_words = (op & 0xFF) == 0 ? 1 : 0;
            // Set here although the target itself is computed in m68k_decode, which has the
            // address and the displacement word.
            d->target_known = 1;
            return true;
        }
        case 0x7:
            if (op & 0x0100) return false;
            d->cls = kM68kMoveq;
            d->size = 2;
            d->reg = rx;
            // The 8-bit constant is sign-extended to the full register: $70FF gives data
            // $FFFFFFFF.
            d->data = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(op & 0xFF)));
            return true;
        case 0x8:
        case 0xC: {
            const bool is_and = (op >> 12) == 0xC;
            const int opmode = (op >> 6) & 7;
            if (opmode == 3 || opmode == 7) {
                int cls = is_and ? (opmode == 3 ? kM68kMulu : kM68kMuls)
                                 : (opmode == 3 ? kM68kDivu : kM68kDivs);
                if (!single(cls, 1, kAmData)) return false;
                d->reg = rx;
                return true;
            }
            // The register-to-operand form of AND and OR needs memory as its destination, so
            // register modes under opmodes 4 to 6 are free for the BCD and exchange instructions
            // and must be taken out first.
            if (opmode >= 4 && mode <= 1) {
                if (opmode == 4) {
                    d->cls = is_and ? kM68kAbcd : kM68kSbcd;
                    d->size = 0;
                    d->reg = rx;
                    d->memory_form = mode == 1;
                    // The memory form is always -(Ay),-(Ax), so the source is written as a
                    // predecrement field ($20 plus the register). reg holds the destination number
                    // for both forms.
                    d->src_field = (mode == 1 ? 0x20 : 0x00) | ry;
                    return true;
                }
                if (!is_and) return false;  // PACK, UNPK: 68020
                if (opmode == 6 && mode == 0) return false;
                d->cls = kM68kExg;
                d->size = 2;
                d->reg = rx;
                d->data = (op >> 3) & 0x1F;  // 8 Dx,Dy; 9 Ax,Ay; 17 Dx,Ay
                d->src_field = ((opmode == 5 && mode == 0) ? 0x00 : 0x08) | ry;
                return true;
            }
            int cls = is_and ? kM68kAnd : kM68kOr;
            if (opmode < 3) {
                if (!single(cls, opmode, kAmData)) return false;
            } else {
                // Opmodes 4, 5 and 6 are byte, word and long with the data register as source and
                // the operand as destination, hence the subtraction and direction 1.
                if (!single(cls, opmode - 4, kAmMemAlt)) return false;
                d->direction = 1;
            }
            d->reg = rx;
            return true;
        }
        case 0x9:
        case 0xD: {
            const bool is_add = (op >> 12) == 0xD;
            const int opmode = (op >> 6) & 7;
            if (opmode == 3 || opmode == 7) {
                if (!single(is_add ? kM68kAdda : kM68kSuba, opmode == 3 ? 1 : 2, kAmAll))
                    return false;
                d->reg = rx;
                return true;
            }
            if (opmode < 3) {
                // An address register may be the source for word and long but not for byte. CMP
                // below follows the same rule.
                if (!single(is_add ? kM68kAdd : kM68kSub, opmode, opmode == 0 ? kAmData : kAmAll))
                    return false;
                d->reg = rx;
                return true;
            }
            if (mode <= 1) {
                d->cls = is_add ? kM68kAddx : kM68kSubx;
                d->size = opmode - 4;
                d->reg = rx;
                d->memory_form = mode == 1;
                d->src_field = (mode == 1 ? 0x20 : 0x00) | ry;
                return true;
            }
            if (!single(is_add ? kM68kAdd : kM68kSub, opmode - 4, kAmMemAlt)) return false;
            d->reg = rx;
            d->direction = 1;
            return true;
        }
        case 0xB: {
            const int opmode = (op >> 6) & 7;
            if (opmode == 3 || opmode == 7) {
                if (!single(kM68kCmpa, opmode == 3 ? 1 : 2, kAmAll)) return false;
                d->reg = rx;
                return true;
            }
            if (opmode < 3) {
                if (!single(kM68kCmp, opmode, opmode == 0 ? kAmData : kAmAll)) return false;
                d->reg = rx;
                return true;
            }
            // EOR has no address-register destination, so mode 1 is CMPM, which is always
            // (Ay)+,(Ax)+; $18 is the postincrement field. EOR does accept a data register, unlike
            // AND and OR in this direction.
            if (mode == 1) {
                d->cls = kM68kCmpm;
                d->size = opmode - 4;
                d->reg = rx;
                d->src_field = 0x18 | ry;
                return true;
            }
            if (!single(kM68kEor, opmode - 4, kAmDataAlt)) return false;
            d->reg = rx;
            d->direction = 1;
            return true;
        }
        case 0xE: {
            static const int kLeft[4] = {kM68kAsl, kM68kLsl, kM68kRoxl, kM68kRol};
            static const int kRight[4] = {kM68kAsr, kM68kLsr, kM68kRoxr, kM68kRor};
            const bool left = (op & 0x0100) != 0;
            // Size code 3 is the memory form, which shifts one word by exactly one bit. Its
            // operation type is in bits 9 to 11 rather than bits 3 and 4, where the operand field
            // now lies.
            if (sz == 3) {
                int type = (op >> 9) & 7;
                if (type > 3) return false;  // bit-field instructions: 68020
                if (!single(left ? kLeft[type] : kRight[type], 1, kAmMemAlt)) return false;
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
            // Bit 5 chooses where the count comes from: a data register, named in src_field, or a
            // constant in data with src_field at -1. $E148 has the bit clear and a zero count
            // field, so it is LSL.W #8,D0.
            if (op & 0x20) {
                d->src_field = rx;
            } else {
                d->src_field = -1;
                d->data = rx == 0 ? 8 : rx;
            }
            return true;
        }
        case 0xA:
        case 0xF: d->cls = kM68kInvalid; return true;
    }
    return false;
}

}  // namespace

// Returns true for undefined opcodes as well, so callers have to look at cls. Every field is set
// first because the caller may pass an uninitialised struct, and zeroed words make words[1]
// readable for a one-word instruction.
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
    // Adds the opcode, the leading immediate words and each operand's extensions. MOVE.W #5 to an
    // absolute short address is 1 + 1 + 1, so 3 words and 6 bytes. The longest forms, such as
    // ADDI.L to an absolute long address, come to 5 words.
    int n = 1 + l.imm_words;
    if (l.ea1 >= 0) n += consume_ea_ext(l.ea1, l.ea1_size);
    if (l.ea2 >= 0) n += consume_ea_ext(l.ea2, l.ea2_size);
    // The words are read in stream order, immediate first, then source, then destination. Only
    // words that belong to the instruction are fetched.
    for (int i = 1; i < n; ++i) d->words[i] = rom_read16(pc + 2u * static_cast<uint32_t>(i));
    d->word_count = n;
    d->length = 2 * n;

    const uint16_t w1 = d->words[1];
    switch (d->cls) {
        case kM68kOri:
        case kM68kAndi:
        case kM68kSubi:
        case kM68kAddi:
        case kM68kEori:
        case kM68kCmpi:
            // Word constants are sign-extended, so #$FFFF is stored as $FFFFFFFF, while byte
            // constants keep only the low half of their word. Code that uses data must still apply
            // the operand size.
            if (d->size == 2) d->data = (static_cast<uint32_t>(w1) << 16) | d->words[2];
            else if (d->size == 1)
                d->data = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
            else d->data = w1 & 0xFF;
            break;
        case kM68kOriCcr:
        case kM68kAndiCcr:
        case kM68kEoriCcr: d->data = w1 & 0xFF; break;
        case kM68kOriSr:
        case kM68kAndiSr:
        case kM68kEoriSr:
        case kM68kStop:
        case kM68kMovem: d->data = w1; break;
        case kM68kBtst:
        case kM68kBchg:
        case kM68kBclr:
        case kM68kBset:
            // With the bit number in a register, words[1] may be an operand extension, so it must
            // not be taken as data. The number is stored without being reduced to the operand's
            // width.
            if (d->reg < 0) d->data = w1 & 0xFF;
            break;
        case kM68kLink:
        case kM68kMovep:
            d->data = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
            break;
        case kM68kBra:
        case kM68kBsr:
        case kM68kBcc: {
            int32_t disp;
            if (l.imm_words == 0) disp = static_cast<int8_t>(op & 0xFF);
            else disp = static_cast<int16_t>(w1);
            // Displacements count from the word after the opcode. $60FE at $1000 has displacement
            // -2 and targets $1000, itself. Unsigned wraparound handles backward branches, and the
            // result is not cut to 24 bits.
            d->target = pc + 2 + static_cast<uint32_t>(disp);
            break;
        }
        case kM68kDbcc:
            d->target =
                pc + 2 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
            d->target_known = 1;
            break;
        case kM68kJsr:
        case kM68kJmp: {
            // Only absolute and d16(PC) operands give a fixed destination. The other modes depend
            // on registers at run time and leave target_known at 0. Absolute short addresses are
            // sign-extended, so $8000 becomes $FFFF8000.
            int m = (d->src_field >> 3) & 7, r = d->src_field & 7;
            if (m == 7 && r == 0) {
                d->target = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
                d->target_known = 1;
            } else if (m == 7 && r == 1) {
                d->target = (static_cast<uint32_t>(w1) << 16) | d->words[2];
                d->target_known = 1;
            } else if (m == 7 && r == 2) {
                d->target =
                    pc + 2 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w1)));
                d->target_known = 1;
            }
            break;
        }
        default: break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Cycle estimate: the floor's own table of the shared 68000 model.

extern "C" int interp_estimate_cycles(const DecodedInsn *in) {
    // The model is handed only the decoded form, so values known only at run time, such as a shift
    // count held in a register, are not passed to it.
    return static_cast<int>(m68k_floor_cycles(m68k_form_of(*in)));
}

// ---------------------------------------------------------------------------

extern "C" const char *m68k_class_name(int cls) {
    // Indexed by class number, so the order must follow the class constants. A name missing from
    // the end would still compile and leave a null pointer for that class.
    static const char *const kNames[kM68kClassCount] = {
        "undefined",  "MOVE",        "MOVEQ",      "JSR",  "BSR",        "JMP",       "BRA",
        "Bcc",        "DBcc",        "RTS",        "RTE",  "NOP",        "STOP",      "TRAP",
        "MOVEA",      "MOVEM",       "LEA",        "PEA",  "TST",        "CLR",       "NEG",
        "NEGX",       "NOT",         "EXT",        "SWAP", "ORI",        "ANDI",      "SUBI",
        "ADDI",       "EORI",        "CMPI",       "ADD",  "ADDA",       "ADDQ",      "SUB",
        "SUBA",       "SUBQ",        "AND",        "OR",   "EOR",        "CMP",       "CMPA",
        "LSL",        "LSR",         "ASL",        "ASR",  "ROL",        "ROR",       "ROXL",
        "ROXR",       "Scc",         "LINK",       "UNLK", "MULS",       "MULU",      "DIVS",
        "DIVU",       "ABCD",        "SBCD",       "BTST", "BCHG",       "BCLR",      "BSET",
        "MOVEP",      "CHK",         "NBCD",       "TAS",  "MOVE USP",   "MOVE SR",   "MOVE CCR",
        "MOVEC",      "EXG",         "ADDX",       "SUBX", "ORI to CCR", "ORI to SR", "ANDI to CCR",
        "ANDI to SR", "EORI to CCR", "EORI to SR", "CMPM", "RTR",        "RESET",     "TRAPV",
        "invalid",
    };
    return cls >= 0 && cls < kM68kClassCount ? kNames[cls] : "?";
}
