// The prompts and the item handlers of the kick-off choices: ROM
// $013D00-$013D33, $013FEC-$014007 and $014028-$014067, $014080-$01409F.
//
// A prompt is a bordered box with a team's name centred on the cursor's
// column. Each handler records one decision in the kick-off flags, for the
// side choosing now or for the other side, and hides its pair of menu
// entries; the other side chooses next.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int8_t kTossBoxColumns = 19;
constexpr int8_t kTossBoxRows = 5;
constexpr int8_t kNextBoxColumns = 18;
constexpr int8_t kNextBoxRows = 4;
constexpr uint8_t kPossessionShift = 1;  // bit 1 of the kick-off flags
constexpr uint8_t kDirectionShift = 6;   // bit 6
constexpr uint16_t kFirstPair = 0x0003;  // entries 0 and 1 decided
constexpr uint16_t kSecondPair = 0x000C;

bool box(int8_t columns, int8_t rows, uint32_t site) {
    {
        Span span;
        moveq(columns, Dn(0));
        moveq(rows, Dn(1));
    }
    return jsr_l(site, at_01CB30);
}

// The name of team D0.w centred on the cursor's column and printed.
bool centred_name(uint32_t name_site, uint32_t print_site) {
    if (jsr_l(name_site, at_0136CC)) return true;
    move<W>(Ind(1), Dn(0));
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), AbsW(ram::kCursorColumn));
    return jsr_l(print_site, at_01480E);
}

// The decision of side D0.w: its bit of the kick-off flags, its pair hidden.
void decide(uint8_t shift, uint16_t pair) {
    lsl<W>(Imm(shift), Dn(0));
    or_<B>(Dn(0), AbsW(ram::kSavedGameState));
    ori<W>(pair, AbsW(ram::kChoiceMask));
}

}  // namespace

extern "C" {

// The box of the second team's call of the toss.
void func_013D00(void) {
    if (box(kTossBoxColumns, kTossBoxRows, 0x013D04)) return;
    seq::inline_text(0x013D0A, at_013D18);
}

// The second team's name in it.
void func_013D18(void) {
    move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    if (centred_name(0x013D1C, 0x013D28)) return;
    seq::inline_text(0x013D2E, at_013D58);
}

// The side choosing now takes the first pair's decision.
void func_013FEC(void) {
    move<W>(AbsW(ram::kScreenItem), Dn(0));
    bra_to(at_013FFC);
}

// The other side takes it.
void func_013FF4(void) {
    move<W>(AbsW(ram::kScreenItem), Dn(0));
    eori<W>(1, Dn(0));
    fall_to(at_013FFC);
}

// Side D0.w is the side in possession.
void func_013FFC(void) {
    decide(kPossessionShift, kFirstPair);
    fall_to(at_014008);
}

// The box for the side that chooses next.
void func_014028(void) {
    if (box(kNextBoxColumns, kNextBoxRows, 0x01402C)) return;
    seq::inline_text(0x014032, at_014040);
}

// The name of the side that chooses next in it.
void func_014040(void) {
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    tst<W>(AbsW(ram::kScreenItem));
    if (!beq()) move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    if (centred_name(0x014050, 0x01405C)) return;
    seq::inline_text(0x014062, at_01407C);
}

// The side choosing now takes the second pair's decision.
void func_014080(void) {
    move<W>(AbsW(ram::kScreenItem), Dn(0));
    bra_to(at_014090);
}

// The other side takes it.
void func_014088(void) {
    move<W>(AbsW(ram::kScreenItem), Dn(0));
    eori<W>(1, Dn(0));
    fall_to(at_014090);
}

// Side D0.w gives the direction of play.
void func_014090(void) {
    decide(kDirectionShift, kSecondPair);
    bra_to(at_014008);
}

}  // extern "C"
