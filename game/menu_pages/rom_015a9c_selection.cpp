// The selection slot page: the team slot page's entries 1-6 edit one of the
// team's six slot bytes. The page clears the panel, names the slot, resets
// both selection records for a fresh pick (slots 0-2 from the first record's
// list, 3-5 from the second's), lets the menu's pad choose once per frame
// with a cursor sprite on the grid, stores the choice in the team record
// and in battery RAM, clears the panel and returns to the list.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankTile = 0x07FF;
constexpr int16_t kTeamSlots = 76;      // team_record: the six slot bytes
constexpr uint16_t kFirstSlotsEnd = 4;  // list indexes below it use the first record
constexpr uint16_t kGridX = 161, kGridY = 216, kColumnStep = 62, kRowStep = 40;
constexpr uint16_t kFixedX = 262, kFixedY = 198;

uint32_t first(uint32_t field) { return ram::kFirstSelection + field; }
uint32_t second(uint32_t field) { return ram::kSecondSelection + field; }

// 23 rows of 40 blank cells from the text cursor down.
bool clear_panel(uint32_t site) {
    moveq(40, Dn(0));
    moveq(23, Dn(1));
    move<W>(Imm(kBlankTile), Dn(2));
    return bsr_w(site + 8, at_01CAF2);
}

// An of the record the list's selected index works on.
void record_of_index(int an) {
    lea(AbsW(ram::kFirstSelection), An(an));
    cmpi<W>(kFirstSlotsEnd, AbsW(ram::kMenuSelected));
    if (!bcs()) lea(AbsW(ram::kSecondSelection), An(an));
}

// The name of the slot (0-2 of its three) from the list of names; true
// when the caller must return.
bool slot_name(uint32_t site, uint16_t first_index) {
    move<W>(AbsW(ram::kMenuSelected), Dn(0));
    subq<W>(first_index, Dn(0));
    lea(AbsL(rom::kSlotNames), An(1));
    return bsr_w(site + 12, at_01CCBE);
}

}  // namespace

extern "C" {

// Slots 0-2.
void func_0161D4(void) { seq::end_with_inline_bsr(0x0161D4, at_01CCD4); }
void func_0161E0(void) {
    if (clear_panel(0x0161E0)) return;
    seq::end_with_inline_bsr(0x0161EC, at_01CCD4);
}
void func_016218(void) {
    if (slot_name(0x016218, 1)) return;
    bra_to(at_016276);
}

// Slots 3-5.
void func_016238(void) {
    if (clear_panel(0x016238)) return;
    seq::end_with_inline_bsr(0x016244, at_01CCD4);
}
void func_016266(void) {
    if (slot_name(0x016266, 4)) return;
    fall_to(at_016276);
}

// Both records as for a fresh pick.
void func_016276(void) {
    move<W>(Imm(1), AbsW(first(ram::kSelectionLayout)));
    fall_to(at_01627C);
}
void func_01627C(void) {
    move<W>(Imm(1), AbsW(second(ram::kSelectionLayout)));
    move<W>(Imm(0xFFFF), AbsW(first(ram::kSelectionEntry)));
    move<W>(Imm(0xFFFF), AbsW(second(ram::kSelectionEntry)));
    move<W>(Imm(0xFFFF), AbsW(first(ram::kSelectionMark)));
    move<W>(Imm(0xFFFF), AbsW(second(ram::kSelectionMark)));
    clr<W>(AbsW(first(ram::kSelectionCursor)));
    clr<W>(AbsW(second(ram::kSelectionCursor)));
    clr<W>(AbsW(first(ram::kSelectionWindow)));
    clr<W>(AbsW(second(ram::kSelectionWindow)));
    clr<B>(AbsW(first(ram::kSelectionState)));
    clr<B>(AbsW(second(ram::kSelectionState)));
    move<L>(Imm(rom::kFirstTopList), AbsW(first(ram::kSelectionList)));
    andi<B>(4, AbsW(first(ram::kSelectionFlags)));
    if (!beq()) move<L>(Imm(rom::kFirstAlternativeList), AbsW(first(ram::kSelectionList)));
    fall_to(at_0162CC);
}
void func_0162CC(void) {
    move<L>(Imm(rom::kSecondTopList), AbsW(second(ram::kSelectionList)));
    if (bsr_w(0x0162D4, at_0105F6)) return;
    fall_to(at_0162EA);
}
void func_0162EA(void) {
    if (bsr_w(0x0162EA, at_010CE4)) return;
    fall_to(at_0162EE);
}

// One frame of the pick: the cursor sprite, the wait, the pad, then the
// record's selection step.
void func_0162EE(void) {
    if (jsr_l(0x0162EE, at_021784)) return;
    if (bsr_w(0x0162F4, at_01639A)) return;
    if (jsr_l(0x0162F8, at_021750)) return;
    if (bsr_w(0x0162FE, at_01715A)) return;
    if (bsr_w(0x016302, at_017148)) return;
    if (jsr_l(0x016306, at_01C1C4)) return;
    clr<W>(Dn(5));
    record_of_index(4);
    fall_to(at_01631E);
}
void func_01631E(void) {
    move<W>(AbsW(ram::kMenuPad), Dn(0));
    if (jsr_l(0x016322, at_0106D8)) return;
    if (b_to(kNe, at_0162EE)) return;
    lea(AbsW(ram::kTeamRecordSide1), An(2));
    move<W>(AbsW(ram::kMenuPad), Dn(0));
    lea(AbsW(ram::kControllerSides), An(1));
    adda<W>(Dn(0), An(1));
    adda<W>(Dn(0), An(1));
    cmpi<W>(1, Ind(1));
    if (!beq()) lea(AbsW(ram::kTeamRecordSide2), An(2));
    fall_to(at_016344);
}

// The chosen entry's low byte into slot n of the team and of battery RAM.
void func_016344(void) {
    move<W>(Ind(4), Dn(0));
    if (b_to(kMi, at_01636A)) return;
    moveq(-1, Dn(1));
    add<W>(AbsW(ram::kMenuSelected), Dn(1));
    move<B>(Dn(0), Idx(2, kTeamSlots, Dn(1)));
    move<W>(Disp(2, ram::kTeamNumberWord), Dn(2));
    mulu(Imm(12), Dn(2));
    lea(AbsL(ram::kBatteryTeamFields), An(1));
    adda<L>(Dn(2), An(1));
    adda<W>(Dn(1), An(1));
    adda<W>(Dn(1), An(1));
    move<B>(Dn(0), Ind(1));
    fall_to(at_01636A);
}

// Back to the list with Z clear: it redraws and stays open.
void func_01636A(void) {
    if (bsr_w(0x01636A, at_016374)) return;
    move<W>(Imm(1), Dn(0));
    rts();
}

// The page clear between two inline texts; D0-D2 are left as the fill took them.
void func_016374(void) { seq::end_with_inline_bsr(0x016374, at_01CCD4); }
void func_016380(void) {
    if (clear_panel(0x016380)) return;
    seq::end_with_inline_bsr(0x01638C, at_01CCD4);
}
void func_016398(void) { rts(); }

// The cursor on the entry grid (or at its fixed spot), its frame stepping
// every 4 frames through one of three sets.
void func_01639A(void) {
    move<W>(Imm(kGridX), Dn(2));
    move<W>(Imm(kGridY), Dn(3));
    record_of_index(1);
    move<W>(AbsW(ram::kSelectionSpriteBase), Dn(4));
    lea(AbsL(rom::kSelectionSprites), An(0));
    move<W>(Disp(1, ram::kSelectionCursor), Dn(1));
    asr<W>(Imm(2), Dn(1));
    sub<W>(Disp(1, ram::kSelectionWindow), Dn(1));
    mulu(Imm(kRowStep), Dn(1));
    add<W>(Dn(3), Dn(1));
    move<W>(Disp(1, ram::kSelectionCursor), Dn(0));
    andi<W>(3, Dn(0));
    mulu(Imm(kColumnStep), Dn(0));
    add<W>(Dn(2), Dn(0));
    move<W>(AbsW(ram::kFrameCounter), Dn(2));
    lsr<W>(Imm(2), Dn(2));
    andi<W>(3, Dn(2));
    addq<W>(1, Dn(2));
    btst(Imm(0), Disp(1, ram::kSelectionFlags));
    if (!beq()) {
        addq<W>(8, Dn(2));
        move<W>(Imm(kFixedX), Dn(0));
        move<W>(Imm(kFixedY), Dn(1));
        bra();
    } else {
        tst<W>(Disp(1, ram::kSelectionLayout));
        if (!bne()) addq<W>(4, Dn(2));
    }
    jmp_l(at_0231B8);
}

}  // extern "C"
