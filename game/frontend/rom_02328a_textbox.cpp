// The sequence closing and the typed text box: ROM $0245F0-$0248FD.
//
// The closing builds the front-end screen, opens a bordered box whose text
// is typed a word at a time and runs it with the screen scripts until the
// text ends or Start is held, from the 60th frame on. Every way into the
// closing is a jump, so its RTS goes back to the caller of the sequence.
//
// The box keeps all its state in the text_box_record. Each step prints
// every unit that has fallen due: a word is copied into the scratch string
// record and printed by the text interpreter, a pause moves the timer, a
// page clear and a new line cost no time. The word text is not bounded: a
// long unit runs on past $FFE355 into the next records, as in the game, and
// goes through the bus like every other write.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint16_t kNewLineSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kA0;
constexpr uint16_t kClosingSound = 62;
constexpr uint16_t kScriptDelay = 30;
constexpr uint16_t kLeastRounds = 60;  // frames before Start or the text's end count

// Text bytes the box itself reads.
constexpr uint8_t kPageClear = 0x0C;
constexpr uint8_t kNewLine = 0x0D;
constexpr uint8_t kSpace = ' ';

// A team's name into the word text at A1, with a space and its suffix: "AT"
// for 1, else the two characters of DIVU #10 of the whole of D0 (its high
// word is not cleared first). The team number is in D0.w.
void insert_name() {
    addq<L>(3, An(0));
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        add<W>(Dn(0), Dn(0));
    }
    lea(AbsW(rom::kTeamTable), An(2));
    movea<L>(Idx(2, 0, Dn(0)), An(2));
    move<W>(Disp(2, 6), Dn(0));  // suffix number
    movea<L>(An(2), An(3));
    adda<W>(Disp(2, 2), An(3));  // the name's string_record
    move<W>(PostInc(3), Dn(1));
    subq<W>(2, Dn(1));
    bra();  // into the DBF
    while (dbf(Dn(1))) move<B>(PostInc(3), PostInc(1));
    tst<W>(Dn(0));
    if (beq()) return;
    move<B>(Imm(kSpace), PostInc(1));
    cmpi<W>(1, Dn(0));
    if (!bne()) {
        move<B>(Imm('A'), PostInc(1));
        move<B>(Imm('T'), PostInc(1));
        bra();
        return;
    }
    divu(Imm(10), Dn(0), 0x02482C);
    addi<W>('0', Dn(0));
    move<B>(Dn(0), PostInc(1));
    swap(Dn(0));
    addi<W>('0', Dn(0));
    move<B>(Dn(0), PostInc(1));
}

// 7a: the spaces at the unit start.
void copy_spaces() {
    for (;;) {
        cmpi<B>(kSpace, Ind(0));
        if (!beq()) return;
        move<B>(PostInc(0), PostInc(1));
        bra();
    }
}

// 7b: bytes up to and including the first space, never a $00 or $0D, then
// the spaces behind it.
void copy_rest() {
    for (;;) {
        move<B>(Ind(0), Dn(1));
        if (beq()) return;
        cmpi<B>(kNewLine, Dn(1));
        if (beq()) return;
        move<B>(PostInc(0), PostInc(1));
        cmpi<B>(kSpace, Dn(1));
        if (beq()) break;
        bra();
    }
    copy_spaces();
}

// "#HT" or "#VT" at A0: the team number into D0.w; false for anything else.
bool team_unit(char letter, uint32_t number) {
    cmpi<B>(static_cast<uint8_t>(letter), Disp(0, 1));
    if (!beq()) return false;
    cmpi<B>('T', Disp(0, 2));
    if (!beq()) return false;
    move<W>(AbsW(number), Dn(0));
    return true;
}

}  // namespace

extern "C" {

// The closing: black palette, the front-end screen for team 1, the box
// record with its first word due at once.
void func_0245F0(void) {
    clr<W>(AbsW(ram::kDisplayFlags));
    if (jsr_l(0x0245F4, at_01BF9A)) return;
    bset(Imm(3), AbsW(ram::kMenuFlags));
    bset(Imm(5), AbsW(ram::kViewFlags));  // the panel routine runs the scripts
    move<W>(Imm(1), AbsW(ram::kTeamNumberSide1));
    if (jsr_l(0x02460C, at_0237E2)) return;
    move<W>(Imm(3), AbsW(ram::kTextBoxX));
    move<W>(Imm(3), AbsW(ram::kTextBoxY));
    move<W>(Imm(28), AbsW(ram::kTextBoxWidth));
    move<W>(Imm(5), AbsW(ram::kTextBoxHeight));
    move<W>(Imm(0), AbsW(ram::kTextBoxColumn));
    move<W>(Imm(1), AbsW(ram::kTextBoxRow));
    move<L>(Imm(rom::kClosingText), AbsW(ram::kTextBoxText));
    clr<W>(AbsW(ram::kTextBoxPace));
    move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kTextBoxTimer));
    subi<W>(30, AbsW(ram::kTextBoxTimer));
    seq::inline_text_bsr(0x02464E);
}

// The border, the sound, and both scripts 30 frames from now.
void func_02465A(void) {
    {
        Span span;
        moveq(30, Dn(0));
        moveq(8, Dn(1));
    }
    if (jsr_l(0x02465E, at_01CB30)) return;
    move<W>(Imm(kClosingSound), PreDec(7));  // the callee removes it
    if (jsr_l(0x024668, at_01C128)) return;
    move<W>(Imm(kScriptDelay), Dn(0));
    if (jsr_l(0x024672, at_0239BC)) return;
    move<W>(Imm(1), AbsW(ram::kScriptMode));
    seq::inline_text_bsr(0x02467E);
}

// The run loop: a box step, a script step and a frame each round; from the
// 60th round on it ends at the text's end byte or with Start held.
void func_024688(void) {
    moveq(0, Dn(7));
    for (;;) {
        if (jsr_l(0x02468A, at_0246C2)) return;
        if (jsr_l(0x024690, at_023570)) return;
        if (jsr_l(0x024696, at_01715A)) return;
        addq<W>(1, Dn(7));
        cmpi<W>(kLeastRounds, Dn(7));
        if (bcs()) continue;
        if (jsr_l(0x0246A6, at_01C19C)) return;
        btst(Imm(7), Dn(3));
        if (!beq()) break;
        movea<L>(AbsW(ram::kTextBoxText), An(0));
        tst<B>(Ind(0));
        if (beq()) break;
        bra();
    }
    clr<W>(AbsW(ram::kDisplayFlags));
    rts();
}

// The box step: every unit due by now.
void func_0246C2(void) {
    movem_to<L>(kAllButA7, PreDec(7));
    for (;;) {
        move<W>(AbsW(ram::kFrameCounter), Dn(1));
        sub<W>(AbsW(ram::kTextBoxTimer), Dn(1));
        if (bmi()) break;  // a signed difference: the timer is ahead
        movea<L>(AbsW(ram::kTextBoxText), An(0));
        lea(AbsW(ram::kWordText), An(1));
        move<B>(Ind(0), Dn(1));
        if (beq()) break;  // the end byte stays under the pointer
        cmpi<B>(kPageClear, Dn(1));
        if (beq()) {
            move<W>(AbsW(ram::kTextBoxX), AbsW(ram::kCursorColumn));
            move<W>(AbsW(ram::kTextBoxY), AbsW(ram::kCursorRow));
            move<W>(AbsW(ram::kTextBoxWidth), Dn(0));
            move<W>(AbsW(ram::kTextBoxHeight), Dn(1));
            move<W>(AbsW(ram::kTextTileBase), Dn(2));
            or_<W>(AbsW(ram::kCursorAttribute), Dn(2));
            if (jsr_l(0x0247A8, at_01CAF2)) return;
            clr<W>(AbsW(ram::kTextBoxColumn));
            clr<W>(AbsW(ram::kTextBoxRow));
            addq<L>(1, AbsW(ram::kTextBoxText));
            bra();
            continue;
        }
        cmpi<B>(kNewLine, Dn(1));
        if (beq()) {
            addq<L>(1, AbsW(ram::kTextBoxText));
            if (bsr_w(0x024784, at_02488E)) return;
            bra();
            continue;
        }
        bool name = false;
        cmpi<B>('#', Dn(1));
        if (beq()) {
            name = team_unit('H', ram::kTeamNumberSide1) || team_unit('V', ram::kTeamNumberSide2);
            if (!name) {
                cmpi<B>('P', Disp(0, 1));
                bool pause = beq();
                if (pause) {
                    cmpi<B>('A', Disp(0, 2));
                    pause = beq();
                }
                if (pause) {
                    // The digits behind "#PA": the timer moves on by N.
                    moveq(0, Dn(2));
                    addq<L>(3, An(0));
                    for (;;) {
                        moveq(0, Dn(1));
                        move<B>(Ind(0), Dn(1));
                        subi<B>('0', Dn(1));
                        if (bcs()) break;
                        cmpi<B>(9, Dn(1));
                        if (bhi()) break;
                        mulu(Imm(10), Dn(2));
                        add<W>(Dn(1), Dn(2));
                        addq<L>(1, An(0));
                        bra();
                    }
                    move<L>(An(0), AbsW(ram::kTextBoxText));
                    add<W>(Dn(2), AbsW(ram::kTextBoxTimer));
                    bra();
                    continue;
                }
            }
        }
        if (name) insert_name();
        else copy_spaces();
        copy_rest();
        // The length as a long: D0's high word is 0 from here on.
        move<L>(An(0), AbsW(ram::kTextBoxText));
        move<L>(An(1), Dn(0));
        subi<L>(ram::kWordText, Dn(0));
        move<W>(Dn(0), Dn(1));
        addq<W>(2, Dn(1));
        move<W>(Dn(1), AbsW(ram::kWordRecord));
        move<W>(AbsW(ram::kTextBoxColumn), Dn(1));
        add<W>(Dn(0), Dn(1));
        cmp<W>(AbsW(ram::kTextBoxWidth), Dn(1));
        if (bgt()) {
            if (bsr_w(0x024726, at_02488E)) return;
        }
        move<W>(AbsW(ram::kTextBoxX), Dn(1));
        add<W>(AbsW(ram::kTextBoxColumn), Dn(1));
        move<W>(Dn(1), AbsW(ram::kCursorColumn));
        move<W>(AbsW(ram::kTextBoxY), Dn(1));
        add<W>(AbsW(ram::kTextBoxRow), Dn(1));
        move<W>(Dn(1), AbsW(ram::kCursorRow));
        lea(AbsW(ram::kWordRecord), An(1));
        if (jsr_l(0x024742, at_01480E)) return;
        move<W>(AbsW(ram::kCursorColumn), Dn(1));
        sub<W>(AbsW(ram::kTextBoxX), Dn(1));
        move<W>(Dn(1), AbsW(ram::kTextBoxColumn));
        move<W>(AbsW(ram::kTextBoxPace), Dn(1));
        add<W>(Dn(1), AbsW(ram::kTextBoxTimer));
        bra();
    }
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

// A new line: down one row, or from the last row a scroll of the rows
// below the box's top up by one, with the row below the box blanked (the
// fill writes its words in pairs).
void func_02488E(void) {
    clr<W>(AbsW(ram::kTextBoxColumn));
    move<W>(AbsW(ram::kTextBoxRow), Dn(0));
    addq<W>(1, Dn(0));
    cmp<W>(AbsW(ram::kTextBoxHeight), Dn(0));
    if (blt()) {
        move<W>(Dn(0), AbsW(ram::kTextBoxRow));
        return rts();
    }
    movem_to<L>(kNewLineSaved, PreDec(7));
    move<W>(AbsW(ram::kCursorPlane), Dn(0));
    lea(AbsW(ram::kPlaneABase), An(0));
    move<W>(Idx(0, 0, Dn(0)), Dn(1));  // the plane's VRAM base
    move<W>(Idx(0, 2, Dn(0)), Dn(2));  // its width shift
    {
        Span span;
        moveq(2, Dn(4));
        lsl<W>(Dn(2), Dn(4));  // bytes per plane row
    }
    move<W>(AbsW(ram::kTextBoxY), Dn(3));
    lsl<W>(Dn(2), Dn(3));
    add<W>(AbsW(ram::kTextBoxX), Dn(3));
    {
        Span span;
        add<W>(Dn(3), Dn(3));
        add<W>(Dn(3), Dn(1));
    }
    move<W>(AbsW(ram::kTextBoxWidth), Dn(0));
    add<W>(Dn(0), Dn(0));
    move<W>(AbsW(ram::kTextBoxHeight), Dn(3));
    subq<W>(1, Dn(3));
    do {
        {
            Span span;
            move<W>(Dn(1), Dn(2));
            add<W>(Dn(4), Dn(2));
        }
        if (jsr_l(0x0248D8, at_01C436)) return;
        move<W>(Dn(2), Dn(1));
    } while (dbf(Dn(3)));
    move<W>(AbsW(ram::kTextBoxWidth), Dn(0));
    move<W>(AbsW(ram::kTextTileBase), Dn(2));
    add<W>(AbsW(ram::kCursorAttribute), Dn(2));
    if (jsr_l(0x0248EE, at_01C4C2)) return;
    movem_from<L>(PostInc(7), kNewLineSaved);
    rts();
}

}  // extern "C"
