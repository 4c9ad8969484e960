// Choosing the entries between plays: the two sides' steps of the selection
// loop (ROM $010626-$0106D7) and the handler of one selection_record
// ($0106D8-$010A81).
//
// Each frame a side's step reads its pad and runs the handler on its
// record. A pad moves the cursor over the list, four places to a row, or
// over the items above it; a choosing press in the top list opens the
// chosen item's sub-list, one in a sub-list names the entry. A side without
// a pad wanders at random and never chooses. Once the side in possession
// has chosen, the other side has 600 frames left; the step that finds both
// done goes on into the next play's set-up.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// Press bits of D1.
constexpr uint8_t kUp = 0;
constexpr uint8_t kDown = 1;
constexpr uint8_t kLeft = 2;
constexpr uint8_t kRight = 3;
constexpr uint8_t kPickB = 4;
constexpr uint8_t kPickC = 5;  // also works the items above the list
constexpr uint8_t kPickA = 6;

// Bits of selection_record +9.
constexpr uint8_t kOnListSet = 0;
constexpr uint8_t kOnRepeat = 1;
constexpr uint8_t kAlternativeBit = 2;
constexpr uint8_t kOnBack = 3;
constexpr uint8_t kRepeatBit = 4;
constexpr uint8_t kOffItems = 0xF4;  // clears bits 0, 1 and 3: the cursor back in the list

constexpr uint8_t kSubList = 1;  // selection_record +8
constexpr uint8_t kChosen = 2;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kWanderRange = 480;
constexpr uint16_t kWanderMoves = 15;  // draws up to it move the cursor
constexpr uint8_t kLastColumn = 3;
constexpr uint16_t kMoveSound = 55;  // + D5
constexpr uint16_t kPickSound = 53;
constexpr uint16_t kMarkSound = 51;
constexpr uint16_t kReturnWord = 9;

// Bits of kViewFlags and kGameState the steps use.
constexpr uint8_t kSecondDoneBit = 1;
constexpr uint8_t kFirstDoneBit = 2;
constexpr uint8_t kFirstDoneFirstBit = 7;
constexpr uint16_t kOtherSideFrames = 600;
constexpr uint16_t kHurryFrames = 180;
constexpr uint16_t kHurrySound = 57;
constexpr int16_t kWanderDeadline = 35;

// The sound base + D5 pushed and requested from site.
bool sound(uint32_t site, uint16_t base) {
    move<W>(Imm(base), PreDec(7));
    add<W>(Dn(5), Ind(7));
    return jsr_l(site, at_01C128);
}

// The handler's common return: Z and N clear.
void leave() {
    move<W>(Imm(kReturnWord), PreDec(7));
    tst<W>(PostInc(7));
    rts();
}

// Z set when A4 is the first record (as its short address gives it).
bool first_record() {
    cmpa<W>(Imm(ram::kFirstSelection & 0xFFFF), An(4));
    return beq();
}

// Step 9: the record one state on. Descending opens the sub-list of the
// marked item; the second step names the entry.
void advance() {
    addq<B>(1, Disp(4, ram::kSelectionState));
    cmpi<B>(kSubList, Disp(4, ram::kSelectionState));
    if (!bne()) {
        movem_to<L>(0x7FFF, PreDec(7));
        movea<L>(Disp(4, ram::kSelectionList), An(0));
        move<W>(Disp(4, ram::kSelectionCount), Dn(0));
        {
            Span span;
            addq<W>(1, Dn(0));
            lsl<W>(Imm(2), Dn(0));
            adda<W>(Dn(0), An(0));
        }
        move<W>(Disp(4, ram::kSelectionMark), Dn(0));
        lsl<W>(Imm(2), Dn(0));
        move<L>(Idx(0, 0, Dn(0)), Disp(4, ram::kSelectionList));
        if (bsr_w(0x010A3C, at_0105F6)) return;
        move<W>(Imm(kNone), Disp(4, ram::kSelectionEntry));
        move<W>(Imm(kNone), Disp(4, ram::kSelectionMark));
        clr<W>(Disp(4, ram::kSelectionCursor));
        clr<W>(Disp(4, ram::kSelectionWindow));
        if (bsr_w(0x010A52, at_010CF0)) return;
        movem_from<L>(PostInc(7), 0x7FFF);
        return leave();
    }
    movem_to<L>(kD0 | kA0, PreDec(7));
    movea<L>(Disp(4, ram::kSelectionList), An(0));
    move<W>(Disp(4, ram::kSelectionCount), Dn(0));
    {
        Span span;
        addq<W>(1, Dn(0));
        lsl<W>(Imm(2), Dn(0));
        adda<W>(Dn(0), An(0));
    }
    adda<W>(Disp(4, ram::kSelectionMark), An(0));
    moveq(0, Dn(0));
    move<B>(Ind(0), Dn(0));
    move<W>(Dn(0), Disp(4, ram::kSelectionEntry));
    movem_from<L>(PostInc(7), kD0 | kA0);
    leave();
}

// Step 8: the choosing presses of the list.
void choose() {
    tst<W>(Disp(4, ram::kSelectionLayout));
    if (!beq()) {
        // One press chooses the cursor's place or one of the next two.
        move<W>(Disp(4, ram::kSelectionCursor), Dn(6));
        btst(Imm(kPickA), Dn(1));
        if (beq()) {
            addq<W>(1, Dn(6));
            btst(Imm(kPickB), Dn(1));
            if (beq()) {
                addq<W>(1, Dn(6));
                btst(Imm(kPickC), Dn(1));
                if (beq()) return leave();
            }
        }
        move<W>(Dn(6), Disp(4, ram::kSelectionMark));
        if (sound(0x010A0A, kMarkSound)) return;
        bra();
        return advance();
    }
    tst<B>(Disp(4, ram::kSelectionState));
    if (beq()) {
        btst(Imm(kPickA), Dn(1));
        if (beq()) {
            btst(Imm(kPickB), Dn(1));
            if (beq()) {
                btst(Imm(kPickC), Dn(1));
                if (beq()) return leave();
            }
        }
        move<W>(Disp(4, ram::kSelectionCursor), Disp(4, ram::kSelectionMark));
        if (sound(0x01098E, kPickSound)) return;
        bra();
        return advance();
    }
    // In a sub-list C marks the cursor's place and A chooses the mark.
    bool request = true;
    btst(Imm(kPickB), Dn(1));
    if (beq()) {
        btst(Imm(kPickC), Dn(1));
        if (beq()) request = false;
        else move<W>(Disp(4, ram::kSelectionCursor), Disp(4, ram::kSelectionMark));
    }
    if (request && sound(0x0109B4, kMarkSound)) return;
    btst(Imm(kPickA), Dn(1));
    if (beq()) return leave();
    tst<W>(Disp(4, ram::kSelectionMark));
    if (bmi()) return leave();
    if (sound(0x0109D0, kPickSound)) return;
    advance();
}

// Step 10: up from the first row, onto the items (in a sub-list only).
void onto_items() {
    if (!first_record()) {
        tst<B>(Disp(4, ram::kSelectionState));
        if (beq()) return leave();
        bclr(Imm(kOnRepeat), Disp(4, ram::kSelectionFlags));
        bset(Imm(kOnBack), Disp(4, ram::kSelectionFlags));
        return leave();
    }
    tst<B>(Disp(4, ram::kSelectionState));
    if (beq()) return leave();
    bset(Imm(kOnListSet), Disp(4, ram::kSelectionFlags));
    leave();
}

// Steps 5-7: the cursor moved over the list, the window scrolled with it.
void move_in_list() {
    move<W>(Disp(4, ram::kSelectionCursor), Dn(4));
    {
        Span span;
        move<W>(Dn(4), Dn(6));
        andi<W>(3, Dn(6));
    }
    tst<W>(Disp(4, ram::kSelectionLayout));
    if (!beq()) {
        tst<W>(Dn(6));
        if (!beq()) moveq(kLastColumn, Dn(6));
    }
    btst(Imm(kRight), Dn(1));
    if (!beq()) {
        cmpi<W>(kLastColumn, Dn(6));
        if (!beq()) addq<W>(1, Dn(4));
    }
    btst(Imm(kLeft), Dn(1));
    if (!beq()) {
        tst<W>(Dn(6));
        if (!beq()) subq<W>(1, Dn(4));
    }
    btst(Imm(kUp), Dn(1));
    if (!beq()) subq<W>(4, Dn(4));
    btst(Imm(kDown), Dn(1));
    if (!beq()) addq<W>(4, Dn(4));
    cmp<W>(Disp(4, ram::kSelectionCursor), Dn(4));
    if (beq()) return choose();
    tst<W>(Dn(4));
    if (bmi()) return onto_items();
    // A place at or past the count is no item: the cursor stays.
    cmp<W>(Disp(4, ram::kSelectionCount), Dn(4));
    if (bge()) return choose();
    move<W>(Dn(4), Disp(4, ram::kSelectionCursor));
    {
        Span span;
        move<W>(Dn(4), Dn(6));
        asr<W>(Imm(2), Dn(6));
    }
    sub<W>(Disp(4, ram::kSelectionWindow), Dn(6));
    if (bgt()) subq<W>(1, Dn(6));
    tst<W>(Dn(6));
    if (!beq()) {
        add<W>(Dn(6), Disp(4, ram::kSelectionWindow));
        if (jsr_l(0x010942, at_010CF0)) return;
    }
    tst<W>(Dn(0));
    if (!bmi() && sound(0x010954, kMoveSound)) return;
    choose();
}

// Step 11: the list-set item. C switches the top list and its sub-list to
// the other set's.
void on_list_set() {
    btst(Imm(kLeft), Dn(1));
    if (!beq()) {
        bclr(Imm(kOnListSet), Disp(4, ram::kSelectionFlags));
        bclr(Imm(kOnBack), Disp(4, ram::kSelectionFlags));
        bset(Imm(kOnRepeat), Disp(4, ram::kSelectionFlags));
        return leave();
    }
    btst(Imm(kPickC), Dn(1));
    if (!beq()) {
        movem_to<L>(kD0 | kA0, PreDec(7));
        lea(AbsL(rom::kTopListItems), An(0));
        move<L>(Disp(4, ram::kSelectionList), Dn(0));
        do {
            cmp<L>(PostInc(0), Dn(0));
        } while (bne());
        move<L>(Disp(0, ram::kTopListDistance - 4), Disp(4, ram::kSelectionList));
        movem_from<L>(PostInc(7), kD0 | kA0);
        bchg(Imm(kAlternativeBit), Disp(4, ram::kSelectionFlags));
        move<W>(Imm(kNone), Disp(4, ram::kSelectionMark));
        if (sound(0x010828, kMarkSound)) return;
        if (jsr_l(0x01082E, at_010CF0)) return;
        return leave();
    }
    btst(Imm(kDown), Dn(1));
    if (!beq()) andi<B>(kOffItems, Disp(4, ram::kSelectionFlags));
    leave();
}

// Step 12: the repeat item. C flips the repeat flag.
void on_repeat() {
    btst(Imm(kLeft), Dn(1));
    if (!beq()) {
        tst<B>(Disp(4, ram::kSelectionState));
        if (beq()) return leave();
        bclr(Imm(kOnRepeat), Disp(4, ram::kSelectionFlags));
        bset(Imm(kOnBack), Disp(4, ram::kSelectionFlags));
        return leave();
    }
    btst(Imm(kRight), Dn(1));
    if (!beq()) {
        bclr(Imm(kOnRepeat), Disp(4, ram::kSelectionFlags));
        bset(Imm(kOnListSet), Disp(4, ram::kSelectionFlags));
        return leave();
    }
    btst(Imm(kDown), Dn(1));
    if (!beq()) {
        andi<B>(kOffItems, Disp(4, ram::kSelectionFlags));
        return leave();
    }
    btst(Imm(kPickC), Dn(1));
    if (!beq()) {
        bchg(Imm(kRepeatBit), Disp(4, ram::kSelectionFlags));
        if (sound(0x010890, kMarkSound)) return;
    }
    leave();
}

// Step 13: the back item. C in a sub-list goes back to the top list.
void on_back() {
    if (first_record()) {
        btst(Imm(kRight), Dn(1));
        if (!beq()) {
            bclr(Imm(kOnListSet), Disp(4, ram::kSelectionFlags));
            bclr(Imm(kOnBack), Disp(4, ram::kSelectionFlags));
            bset(Imm(kOnRepeat), Disp(4, ram::kSelectionFlags));
            return leave();
        }
    }
    btst(Imm(kDown), Dn(1));
    if (!beq()) {
        andi<B>(kOffItems, Disp(4, ram::kSelectionFlags));
        return leave();
    }
    btst(Imm(kPickC), Dn(1));
    if (beq()) return leave();
    cmpi<B>(kSubList, Disp(4, ram::kSelectionState));
    if (bne()) return leave();
    move<W>(Imm(kNone), Disp(4, ram::kSelectionEntry));
    clr<W>(Disp(4, ram::kSelectionCursor));
    clr<W>(Disp(4, ram::kSelectionWindow));
    clr<B>(Disp(4, ram::kSelectionState));
    move<W>(Imm(kNone), Disp(4, ram::kSelectionMark));
    if (first_record()) {
        move<L>(Imm(rom::kFirstTopList), Disp(4, ram::kSelectionList));
        btst(Imm(kAlternativeBit), Disp(4, ram::kSelectionFlags));
        if (!beq()) move<L>(Imm(rom::kFirstAlternativeList), Disp(4, ram::kSelectionList));
    } else {
        move<L>(Imm(rom::kSecondTopList), Disp(4, ram::kSelectionList));
    }
    if (bsr_w(0x010910, at_0105F6)) return;
    if (bsr_w(0x010914, at_010CF0)) return;
    andi<B>(kOffItems, Disp(4, ram::kSelectionFlags));
    leave();
}

}  // namespace

extern "C" {

// The other side's step: done once its record is chosen, when no pad plays
// it, or when its countdown runs out.
void func_010626(void) {
    if (jsr_l(0x010626, at_01B51A)) return;
    if (jsr_l(0x01062C, at_01C1EE)) return;
    lea(AbsW(ram::kSecondSelection), An(4));
    moveq(1, Dn(5));
    if (bsr_w(0x010638, at_0106D8)) return;
    bool done = beq();
    if (!done) {
        tst<W>(Dn(0));
        done = bmi();
    }
    if (!done) {
        subq<W>(1, AbsW(ram::kChoiceCountdown));
        done = beq();
    }
    if (!done) {
        cmpi<W>(kHurryFrames, AbsW(ram::kChoiceCountdown));
        if (bne()) return rts();
        move<W>(Imm(kHurrySound), PreDec(7));
        if (jsr_l(0x01065C, at_01C128)) return;
        return rts();
    }
    btst(Imm(kFirstDoneBit), AbsW(ram::kViewFlags));
    if (!beq()) return bra_to(at_00FBD2);
    bset(Imm(kSecondDoneBit), AbsW(ram::kViewFlags));
    rts();
}

// The step of the side in possession: once its record is chosen the other
// side's countdown starts; a side without a pad is chosen for when the
// play clock is down to 35.
void func_010676(void) {
    if (jsr_l(0x010676, at_01B4EE)) return;
    if (jsr_l(0x01067C, at_01C1C4)) return;
    tst<B>(Dn(1));
    if (!beq()) move<W>(Imm(1), AbsW(ram::kDelayAllowance));
    lea(AbsW(ram::kFirstSelection), An(4));
    moveq(0, Dn(5));
    if (bsr_w(0x010694, at_0106D8)) return;
    if (beq()) {
        btst(Imm(kSecondDoneBit), AbsW(ram::kViewFlags));
        if (!beq()) return bra_to(at_00FBD2);
        bset(Imm(kFirstDoneFirstBit), AbsW(ram::kGameState));
        bset(Imm(kFirstDoneBit), AbsW(ram::kViewFlags));
        if (beq()) move<W>(Imm(kOtherSideFrames), AbsW(ram::kChoiceCountdown));
        return rts();
    }
    tst<W>(Dn(0));
    if (bpl()) return rts();
    cmpi<W>(static_cast<uint16_t>(kWanderDeadline), AbsW(ram::kPlayClock));
    if (bgt()) return rts();
    move<B>(Imm(kChosen), AbsW(ram::kFirstSelectionState));
    rts();
}

// One frame of the record at A4 (D5 = 0 or 1 for the sounds, D0.w negative
// without a pad, D1 the presses). Z set: the record holds its entry.
void func_0106D8(void) {
    if (first_record()) {
        cmpi<B>(kSubList, Disp(4, ram::kSelectionState));
        if (beq()) move<L>(Disp(4, ram::kSelectionList), AbsW(ram::kSavedSubList));
    }
    movea<L>(Disp(4, ram::kSelectionList), An(3));
    cmpi<B>(kChosen, Disp(4, ram::kSelectionState));
    if (b_to(kEq, at_00F79C)) return;
    tst<W>(Dn(0));
    if (bmi()) {
        move<W>(Imm(kWanderRange), Dn(0));
        if (jsr_l(0x01070A, at_01C09C)) return;
        {
            Span span;
            move<W>(Dn(0), Dn(1));
            moveq(-1, Dn(0));
        }
        cmpi<W>(kWanderMoves, Dn(1));
        if (b_to(kHi, at_00F79C)) return;
    }
    btst(Imm(kOnListSet), Disp(4, ram::kSelectionFlags));
    if (!beq()) return on_list_set();
    btst(Imm(kOnRepeat), Disp(4, ram::kSelectionFlags));
    if (!beq()) return on_repeat();
    btst(Imm(kOnBack), Disp(4, ram::kSelectionFlags));
    if (!beq()) return on_back();
    move_in_list();
}

}  // extern "C"
