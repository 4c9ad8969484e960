// The after-play step: ROM $01A81A-$01A8B7, with the table of the result
// announcements behind it.
//
// Once per play set-up: the display refresh that is due, the ball spotting,
// then the result banner. The builder of the result code appends the words
// behind a leading row step, and the step centres the lines in the banner's
// band of seven rows by the row steps of the text.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kLastResultCode = 8;
constexpr uint16_t kSaved = kD0 | kD1 | kD2 | kD3 | kA0 | kA1 | kA2 | kA3;
constexpr uint32_t kOpeningText = 0x0004FA01;  // length 4: the row step command, 1
constexpr uint8_t kRowStep = 0xFA;
constexpr uint8_t kBandRows = 7;
constexpr uint16_t kResultKind = 3;
constexpr uint16_t kResultTime = 180;

// The table holds codes 0 to 8 only; behind it lies code, and a larger
// code would call into it. Such a code gets no announcement, as a negative
// one. The test reads no bus, so that a valid code runs as the 68000 does.
bool beyond_the_table() {
    return static_cast<int16_t>(glue_peek16(ram::kResultCode)) > kLastResultCode;
}

// The banner of a running game-flow scene: kind state + 4.
void scene_kind() {
    move<W>(AbsW(ram::kSequenceState), Dn(0));
    addq<W>(4, Dn(0));
    move<W>(Dn(0), AbsW(ram::kBannerKind));
}

}  // namespace

extern "C" {

// The after-play step.
void func_01A81A(void) {
    bclr(Imm(7), AbsW(ram::kMenuFlags));
    if (b_to(kEq, at_01B672)) return;
    if (jsr_l(0x01A824, at_0228CA)) return;
    if (jsr_l(0x01A82A, at_01AD54)) return;
    movem_to<L>(kSaved, PreDec(7));
    tst<W>(AbsW(ram::kResultCode));
    if (!bpl() || beyond_the_table()) {
        // No announcement: an empty text under a running scene, else
        // nothing changes.
        tst<W>(AbsW(ram::kSequenceState));
        if (bmi()) {
            movem_from<L>(PostInc(7), kSaved);
            return rts();
        }
        move<W>(Imm(2), AbsW(ram::kBannerText));
        scene_kind();
        bra();
    } else {
        move<L>(Imm(kOpeningText), AbsW(ram::kBannerText));
        lea(AbsW(ram::kBannerText), An(3));
        move<W>(AbsW(ram::kResultCode), Dn(0));
        lsl<W>(Imm(2), Dn(0));
        lea(AbsL(rom::kAnnouncementTable), An(0));
        movea<L>(Idx(0, 0, Dn(0)), An(0));
        if (jsr(0x01A86E, Ind(0))) return;
        // r = 7 minus every row step of the text, the leading one too.
        move<B>(Imm(kBandRows), Dn(0));
        move<W>(Ind(3), Dn(1));
        subq<W>(3, Dn(1));
        do {
            cmpi<B>(kRowStep, Idx(3, 2, Dn(1)));
            if (!bne()) sub<B>(Idx(3, 3, Dn(1)), Dn(0));
        } while (dbf(Dn(1)));
        asr<B>(Imm(1), Dn(0));
        move<B>(Dn(0), Disp(3, ram::kBannerRowStep - ram::kBannerText));
        tst<W>(AbsW(ram::kSequenceState));
        if (!bmi()) {
            scene_kind();
            bra();
        } else {
            move<W>(Imm(kResultKind), AbsW(ram::kBannerKind));
            move<W>(Imm(kResultTime), AbsW(ram::kBannerTime));
        }
    }
    if (jsr_l(0x01A8AC, at_022548)) return;
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

}  // extern "C"
