// The message banner: ROM $0224EA-$0225A3 and $0228DA-$0228FB.
//
// A request stores the banner's kind, time, parameter and text, closes an
// overlay that is still up and arms a two-frame delay; the banner step of
// every frame then runs the kind's overlay screen and counts the time down,
// closing the banner when fewer than ten frames are left.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBannerKinds = 12;  // the table's room before the first screen routine
constexpr uint16_t kDrawDelay = 2;
constexpr uint16_t kCloseTime = 10;
constexpr uint16_t kUploadNow = 100;  // palette_fade_counter: upload at the next vertical blank
constexpr uint16_t kFadeAtLeast = 24;
constexpr uint16_t kAllButA7 = 0x7FFF;

}  // namespace

extern "C" {

// The banner step of every frame.
void func_0224EA(void) {
    tst<W>(AbsW(ram::kBannerDelay));
    if (!beq()) {
        subq<W>(1, AbsW(ram::kBannerDelay));
        if (!bne()) {
            if (bsr_w(0x0224F6, at_022564)) return;
        }
    }
    tst<W>(AbsW(ram::kBannerTime));
    if (bmi()) return rts();
    clr<W>(Dn(0));
    subq<W>(1, AbsW(ram::kBannerTime));
    cmpi<W>(kCloseTime, AbsW(ram::kBannerTime));
    if (b_to(kLt, at_022472)) return;
    rts();
}

// Shows a banner from the inline block behind the call: kind, time (a
// negative one keeps the current time), parameter and a text; the caller
// resumes behind the text.
void func_022518(void) {
    movem_to<L>(kA1 | kA3, PreDec(7));
    movea<L>(Disp(7, 8), An(1));
    move<W>(PostInc(1), AbsW(ram::kBannerKind));
    tst<W>(Ind(1));
    if (!bmi()) move<W>(Ind(1), AbsW(ram::kBannerTime));
    addq<W>(2, An(1));
    move<W>(PostInc(1), AbsW(ram::kBannerParameter));
    lea(AbsW(ram::kBannerText), An(3));
    move<W>(Imm(2), Ind(3));  // an empty text
    if (bsr_w(0x022538, at_01CEDE)) return;
    move<L>(An(1), Disp(7, 8));
    movem_from<L>(PostInc(7), kA1 | kA3);
    fall_to(at_022548);
}

// Draws the banner two frames on: an overlay still up is closed now.
void func_022548(void) {
    movem_to<L>(kAllButA7, PreDec(7));
    tst<W>(AbsW(ram::kOverlayRows));
    if (!beq()) {
        if (bsr_w(0x022550, at_0224B0)) return;
    }
    move<W>(Imm(kDrawDelay), AbsW(ram::kBannerDelay));
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

// Runs the kind's screen routine; when the banner is still up its palette
// goes to CRAM at once, or through a fade of at least 24 more frames. A
// kind the table has no entry for draws nothing.
void func_022564(void) {
    movem_to<L>(kAllButA7, PreDec(7));
    move<W>(AbsW(ram::kBannerKind), Dn(0));
    cmpi<W>(kBannerKinds - 1, Dn(0));
    if (bhi()) goto done;
    lsl<W>(Imm(2), Dn(0));
    movea<L>(PcIdx(rom::kBannerKindTable, Dn(0)), An(0));
    if (jsr(0x022574, Ind(0))) return;
    tst<W>(AbsW(ram::kBannerKind));
    if (beq()) goto done;
    tst<W>(AbsW(ram::kPaletteFadeCounter));
    if (!bpl()) {
        move<W>(Imm(kUploadNow), AbsW(ram::kPaletteFadeCounter));
        bra();
    } else {
        cmpi<W>(kFadeAtLeast, AbsW(ram::kPaletteFadeCounter));
        if (!bgt()) move<W>(Imm(kFadeAtLeast), AbsW(ram::kPaletteFadeCounter));
    }
done:
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

// The kind-1 banner once the play timer has run out.
void func_0228DA(void) {
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01B672)) return;
    bclr(Imm(2), AbsW(ram::kMenuFlags));
    cmpi<W>(1, AbsW(ram::kBannerKind));
    if (b_to(kEq, at_01B672)) return;
    move<W>(Imm(1), AbsW(ram::kBannerKind));
    bra_to(at_022548);
}

}  // extern "C"
