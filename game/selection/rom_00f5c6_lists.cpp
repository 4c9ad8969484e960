// The two sides' entry lookups, the recount of both selection lists and the
// start-up fill of the entry weights: ROM $010448-$0104A7, $0105F6-$010625
// and $010A82-$010A97.
//
// A lookup turns a selection_record's entry number into the address of the
// entry's data through the entry table (an odd table long is rounded up to
// the next even address). A record without an entry takes the one it held
// before the last reset.
#include <cstdio>

#include "game/mend.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kA0A1 = 0x0300;         // movem mask of A0-A1
constexpr uint16_t kRuleEntry = 115;       // the other side's entry against a late first one
constexpr uint16_t kRuleFirstEntry = 166;  // first entries from here on bring it
constexpr uint32_t kEndMark = 0xFFFFFFFF;
constexpr uint8_t kStartWeight = 4;

mend::Count s_refusals;

// An entry of 238 or more, or a record and its saved copy both without one,
// would keep the lookup waiting for ever. It is refused (reported as a
// mend) and entry 0 is looked up in its place, written into the
// record as a fallback entry would be.
void refuse(uint32_t routine, uint32_t record) {
    mend::report(s_refusals, routine,
                 "entry lookup refused: selection $%06X holds entry $%04X; entry 0 used", record,
                 m68k_read16(record));
    moveq(0, Dn(0));
    move<W>(Dn(0), AbsW(record));
}

// D0.w = the record's entry, bounded; the entry data address goes to dst.
void look_up(uint32_t routine, uint32_t record, uint32_t dst) {
    cmpi<W>(ram::kEntryCount, Dn(0));
    if (!bcs()) refuse(routine, record);
    lsl<W>(Imm(2), Dn(0));
    move<L>(Dn(1), PreDec(7));
    lea(AbsW(rom::kEntryTable), An(0));
    move<L>(Idx(0, 0, Dn(0)), Dn(1));
    {
        Span span;
        addq<L>(1, Dn(1));
        bclr(Imm(0), Dn(1));
    }
    move<L>(Dn(1), AbsW(dst));
    move<L>(PostInc(7), Dn(1));
    rts();
}

}  // namespace

extern "C" {

// Entry data of the side in possession into $FFE280.
void func_010448(void) {
    move<W>(AbsW(ram::kFirstSelection), Dn(0));
    if (bmi()) {
        move<W>(AbsW(ram::kFirstSavedEntry), AbsW(ram::kFirstSelection));
        move<W>(AbsW(ram::kFirstSelection), Dn(0));
        if (bmi()) refuse(0x010448, ram::kFirstSelection);
    }
    look_up(0x010448, ram::kFirstSelection, ram::kFirstEntryData);
}

// Entry data of the other side into $FFE284. Without an entry it takes its
// saved one, or 115 when the first side's entry is 166 or more, its data's
// byte 2 is not $FF and the flag byte of the team in possession has bit 4
// clear.
void func_010478(void) {
    move<W>(AbsW(ram::kSecondSelection), Dn(0));
    if (bmi()) {
        move<W>(AbsW(ram::kSecondSavedEntry), AbsW(ram::kSecondSelection));
        do {
            tst<W>(AbsW(ram::kFirstSelection));
            if (bmi()) break;
            movea<L>(AbsW(ram::kFirstEntryData), An(0));
            cmpi<B>(0xFF, Disp(0, 2));
            if (beq()) break;
            lea(AbsW(ram::kTeamFlags2), An(0));
            btst(Imm(1), AbsW(ram::kGameState));
            if (!beq()) lea(AbsW(ram::kTeamFlags1), An(0));
            btst(Imm(4), Ind(0));
            if (!beq()) break;
            cmpi<W>(kRuleFirstEntry, AbsW(ram::kFirstSelection));
            if (bcs()) break;
            move<W>(Imm(kRuleEntry), AbsW(ram::kSecondSelection));
        } while (false);
        move<W>(AbsW(ram::kSecondSelection), Dn(0));
        if (bmi()) refuse(0x010478, ram::kSecondSelection);
    }
    look_up(0x010478, ram::kSecondSelection, ram::kSecondEntryData);
}

// Recounts the lists of both records; every register is kept.
void func_0105F6(void) {
    movem_to<L>(kA0A1, PreDec(7));
    lea(AbsW(ram::kFirstSelection), An(0));
    if (bsr_w(0x0105FE, at_010610)) return;
    lea(AbsW(ram::kSecondSelection), An(0));
    if (bsr_w(0x010606, at_010610)) return;
    movem_from<L>(PostInc(7), kA0A1);
    fall_to(at_01060E);
}

// The common return of the recount.
void func_01060E(void) { rts(); }

// Counts the items of the list of the record at A0 up to its end mark; A1
// is left behind the mark.
void func_010610(void) {
    clr<W>(Disp(0, ram::kSelectionCount));
    movea<L>(Disp(0, ram::kSelectionList), An(1));
    for (;;) {
        cmpi<L>(kEndMark, PostInc(1));
        if (b_to(kEq, at_01060E)) return;
        addq<W>(1, Disp(0, ram::kSelectionCount));
        bra();
    }
}

// Every entry weight byte to 4.
void func_010A82(void) {
    {
        Span span;
        lea(AbsW(ram::kEntryWeightTable), An(0));
        move<W>(Imm(ram::kEntryCount - 1), Dn(0));
    }
    do {
        move<B>(Imm(kStartWeight), PostInc(0));
        move<B>(Imm(kStartWeight), PostInc(0));
    } while (dbf(Dn(0)));
    rts();
}

}  // extern "C"
