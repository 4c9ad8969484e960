// The presentation screen and the animated scene after a season's final:
// ROM $0239CA-$023F13.
//
// The screen draws two pictures, loads the scene's sprite tiles, marks the
// thirty falling sprites as not started and picks the colour line of the
// side with more points (the second team on equal low bytes). The scene
// then runs one frame per pass until Start is held: both planes scroll
// left, thirty sprites fall and sway, and a figure of three pieces crosses
// every six seconds, all timed by microsecond_clock. The code behind the
// screen's VDP set-up at $0239E2 has no routine, so reached from the game
// the rest of the screen and the scene run in the floor.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kDurations1 = ram::kFallingGroup1 + 10;  // +10 of group 1's first record
constexpr uint32_t kDurations2 = ram::kFallingGroup2 + 8;   // +8 of group 2's
constexpr uint32_t kDurations3 = ram::kFallingGroup3 + 8;   // +8 of group 3's
constexpr uint32_t kDurationsEnd = 0xFF000000u | (kDurations1 + 10 * 14);  // as A0 holds it
constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kSixSeconds = 46875;     // in units of 128 microseconds
constexpr uint16_t kHalfPixelTime = 46875;  // a plane A pixel every 2 x 46,875 us
constexpr uint16_t kFigureLine = 258;

// A picture whole from the map's origin, its tiles from D4 on.
bool picture(uint32_t r, uint16_t palette_mask, uint32_t site) {
    seq::whole_picture(r, static_cast<int8_t>(palette_mask));
    return jsr_l(site, at_01C79C);
}

// One group of ten falling sprites at A3 (record size, first frame,
// duration range and sway amplitude as the group has them). Returns true
// when the routine must return at once.
struct Group {
    uint32_t first;
    uint16_t size;
    bool frame_choice;  // group 1: a fixed frame 23 + choice per fall
    uint16_t frames;    // groups 2 and 3: the first of three cycling frames
    uint16_t range;
    uint16_t amplitude;
    uint32_t site;  // of its first call
};

bool falling_group(const Group &g) {
    const int32_t target = g.frame_choice ? 4 : 2;  // y target offset
    const int32_t start = target + 2, duration = target + 6;
    lea(AbsW(g.first), An(3));
    moveq(0, Dn(3));
    do {
        // Elapsed time; a record at or past its duration is spawned first.
        for (;;) {
            move<L>(AbsW(ram::kMicrosecondClock), Dn(5));
            sub<L>(Disp(3, start), Dn(5));
            cmp<L>(Disp(3, duration), Dn(5));
            if (bcs()) break;
            move<W>(Imm(400), Dn(0));
            if (jsr_l(g.site, at_01C09C)) return true;
            move<W>(Dn(0), Ind(3));
            if (g.frame_choice) {
                moveq(3, Dn(0));
                if (jsr_l(g.site + 12, at_01C09C)) return true;
                move<W>(Dn(0), Disp(3, 2));
            }
            move<L>(AbsW(ram::kMicrosecondClock), Disp(3, start));
            move<W>(Imm(g.range), Dn(0));
            if (jsr_l(g.site + 30, at_01C09C)) return true;
            {
                Span span;
                andi<L>(0xFFFF, Dn(0));
                lsl<L>(Imm(6), Dn(0));
                addi<L>(1000000, Dn(0));
            }
            move<L>(Dn(0), Disp(3, duration));
            move<W>(Imm(152), Disp(3, target));
            cmpi<W>(5, Dn(3));
            if (bcs()) move<W>(Imm(230), Disp(3, target));
            bra();
        }
        // Sway: the table once every two seconds of the sprite's own time.
        {
            Span span;
            move<L>(Dn(5), Dn(0));
            lsr<L>(Imm(5), Dn(0));
        }
        divu(Imm(62500), Dn(0), g.site + 70);
        {
            Span span;
            swap(Dn(0));
            mulu(Imm(268), Dn(0));
            swap(Dn(0));
        }
        lea(AbsL(rom::kSwayTable), An(0));
        move<B>(Idx(0, 0, Dn(0)), Dn(1));
        {
            Span span;
            ext<W>(Dn(1));
            muls(Imm(g.amplitude), Dn(1));
            swap(Dn(1));
            // The drift: a pixel to the left every 93,750 microseconds.
            move<L>(Dn(5), Dn(2));
            lsr<L>(Imm(1), Dn(2));
        }
        divu(Imm(kHalfPixelTime), Dn(2), g.site + 96);
        add<W>(Ind(3), Dn(1));
        sub<W>(Dn(2), Dn(1));
        addi<W>(128, Dn(1));
        move<W>(Dn(1), Dn(0));  // x
        // The fall: from -24 to the y target over the duration.
        move<W>(Disp(3, target), Dn(1));
        addi<W>(24, Dn(1));
        {
            Span span;
            move<L>(Dn(5), Dn(2));
            lsr<L>(Imm(7), Dn(2));
            mulu(Dn(2), Dn(1));
        }
        move<L>(Disp(3, duration), Dn(2));
        lsr<L>(Imm(7), Dn(2));
        divu(Dn(2), Dn(1), g.site + 126);
        addi<W>(128 - 24, Dn(1));  // y
        if (g.frame_choice) {
            move<W>(Disp(3, 2), Dn(2));
            addi<W>(23, Dn(2));
        } else {
            {
                Span span;
                move<L>(Dn(5), Dn(2));
                lsr<L>(Imm(1), Dn(2));
            }
            divu(Imm(62500), Dn(2), g.site + 142);
            andi<L>(0xFFFF, Dn(2));
            divu(Imm(3), Dn(2), g.site + 150);
            {
                Span span;
                swap(Dn(2));
                addi<W>(g.frames, Dn(2));
            }
        }
        // The first five in front with priority, the last five behind.
        bset(Imm(15), Dn(4));
        cmpi<W>(5, Dn(3));
        if (!bcs()) bclr(Imm(15), Dn(4));
        lea(AbsL(rom::kSceneFrameBank), An(0));
        if (jsr_l(g.site + 180, at_023218)) return true;
        lea(Disp(3, g.size), An(3));
        addq<W>(1, Dn(3));
        cmpi<W>(10, Dn(3));
    } while (bcs());
    return false;
}

}  // namespace

extern "C" {

// The VDP set-up; the VRAM clear, sound $54, D4 = 1 and the first inline
// text behind its block run in the floor.
void func_0239CA(void) { seq::resume_behind(jsr_l(0x0239CA, at_01C50E), 0x0239D0); }

// 28 rows of 64 blank cells.
void func_023A04(void) {
    {
        Span span;
        move<W>(Imm(64), Dn(0));
        move<W>(Imm(28), Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x023A10, at_01CAF2)) return;
    seq::inline_text(0x023A16, 0x023A1C);
}

// The first picture with its four palette lines.
void func_023A24(void) {
    if (picture(rom::kFinalFirstPicture, 15, 0x023A40)) return;
    seq::inline_text(0x023A46, 0x023A4C);
}

// The second picture without palette, then the scene's sprite tiles.
void func_023A54(void) {
    if (picture(rom::kFinalSecondPicture, 0, 0x023A70)) return;
    move<W>(Dn(4), AbsW(ram::kSceneSpriteTileBase));
    lea(AbsL(rom::kSceneFrameBank + 8), An(2));
    if (jsr_l(0x023A80, at_01C82C)) return;
    lea(AbsW(kDurations1), An(0));
    lea(AbsW(kDurations2), An(1));
    lea(AbsW(kDurations3), An(2));
    fall_to(at_023A90);
}

// Every fall not started; then the colour line of the side with more
// points by the low bytes of the totals, the second team's on a tie.
void func_023A90(void) {
    do {
        clr<L>(Ind(0));
        clr<L>(Ind(1));
        clr<L>(Ind(2));
        lea(Disp(0, 14), An(0));
        lea(Disp(1, 12), An(1));
        lea(Disp(2, 12), An(2));
        cmpa<L>(Imm(kDurationsEnd), An(0));
    } while (bne());
    if (bsr_w(0x023AAE, at_02227C)) return;
    if (jsr_l(0x023AB2, at_011002)) return;
    move<B>(Dn(0), Dn(1));
    if (jsr_l(0x023ABA, at_010FF2)) return;
    cmp<B>(Dn(0), Dn(1));
    if (!bcs()) {
        move<W>(AbsW(ram::kTeamNumberSide1), PreDec(7));
        move<W>(AbsW(ram::kTeamNumberSide2), AbsW(ram::kTeamNumberSide1));
        if (bsr_w(0x023ACC, at_02227C)) return;
        move<W>(PostInc(7), AbsW(ram::kTeamNumberSide1));
    }
    fall_to(at_023AD4);
}

// Colours 10-15 of the team's line into palette line 2, the fade, phase 0.
void func_023AD4(void) {
    move<W>(Disp(1, 20), AbsW(ram::kPaletteLine2 + 4));
    move<W>(Disp(1, 22), AbsW(ram::kPaletteLine2 + 6));
    move<W>(Disp(1, 24), AbsW(ram::kPaletteLine2 + 8));
    move<W>(Disp(1, 26), AbsW(ram::kPaletteLine2 + 20));
    move<W>(Disp(1, 28), AbsW(ram::kPaletteLine2 + 22));
    move<W>(Disp(1, 30), AbsW(ram::kPaletteLine2 + 10));
    move<W>(Disp(1, 30), AbsW(ram::kPaletteLine2 + 24));
    move<W>(Imm(24), AbsW(ram::kPaletteFadeCounter));
    clr<W>(AbsW(ram::kScenePhase));
    move<L>(AbsW(ram::kMicrosecondClock), AbsW(ram::kScenePhaseStart));
    fall_to(at_023B0E);
}

// Both planes to the left as whole screens, plane B twice as fast.
void func_023B0E(void) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    if (jsr_l(0x023B18, at_01CAD8)) return;
    move<L>(AbsW(ram::kMicrosecondClock), Dn(0));
    lsr<L>(Imm(1), Dn(0));
    divu(Imm(kHalfPixelTime), Dn(0), 0x023B24);
    andi<W>(0x01FF, Dn(0));
    neg<W>(Dn(0));
    move<W>(Dn(0), Ind(0));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x023B36, at_01CAD8)) return;
    move<L>(AbsW(ram::kMicrosecondClock), Dn(0));
    bclr(Imm(31), Dn(0));
    divu(Imm(kHalfPixelTime), Dn(0), 0x023B44);
    andi<W>(0x01FF, Dn(0));
    neg<W>(Dn(0));
    move<W>(Dn(0), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    fall_to(at_023B54);
}

// The phase: a step every six seconds, 0, 1, 2 and round again.
void func_023B54(void) {
    for (;;) {
        move<L>(AbsW(ram::kMicrosecondClock), Dn(0));
        sub<L>(AbsW(ram::kScenePhaseStart), Dn(0));
        lsr<L>(Imm(7), Dn(0));
        cmpi<L>(kSixSeconds, Dn(0));
        if (bcs()) break;
        move<W>(AbsW(ram::kScenePhase), Dn(1));
        addq<W>(1, Dn(1));
        cmpi<W>(3, Dn(1));
        if (!bcs()) moveq(0, Dn(1));
        move<W>(Dn(1), AbsW(ram::kScenePhase));
        move<L>(AbsW(ram::kMicrosecondClock), AbsW(ram::kScenePhaseStart));
        bra();
    }
    bra_to(at_023B82);
}

// One frame: the crossing position, the thirty falling sprites, the
// figure, the list, a frame, and Start held ends the scene.
void func_023B82(void) {
    mulu(Imm(502), Dn(0));
    divu(Imm(kSixSeconds), Dn(0), 0x023B86);
    subi<W>(50, Dn(0));
    move<W>(Dn(0), AbsW(ram::kSceneCrossing));
    if (jsr_l(0x023B94, at_021784)) return;
    move<W>(AbsW(ram::kSceneSpriteTileBase), Dn(4));
    bset(Imm(15), Dn(4));
    if (falling_group({ram::kFallingGroup1, 14, true, 0, 62500, 20641, 0x023BA4})) return;
    if (falling_group({ram::kFallingGroup2, 12, false, 17, 62000, 20000, 0x023C70})) return;
    if (falling_group({ram::kFallingGroup3, 12, false, 20, 62000, 20000, 0x023D3C})) return;
    // Piece 1: frames 5-8, 9-12 or 13-16 by the phase.
    move<L>(AbsW(ram::kMicrosecondClock), Dn(2));
    swap(Dn(2));
    lsr<W>(Imm(1), Dn(2));
    andi<W>(3, Dn(2));
    addq<W>(5, Dn(2));
    add<W>(AbsW(ram::kScenePhase), Dn(2));
    add<W>(AbsW(ram::kScenePhase), Dn(2));
    add<W>(AbsW(ram::kScenePhase), Dn(2));
    add<W>(AbsW(ram::kScenePhase), Dn(2));
    bset(Imm(15), Dn(4));
    move<W>(AbsW(ram::kSceneCrossing), Dn(0));
    move<W>(Imm(kFigureLine), Dn(1));
    lea(AbsL(rom::kSceneFrameBank), An(0));
    if (jsr_l(0x023E60, at_023218)) return;
    // Piece 2: frames 2-4, a step every 100,000 microseconds.
    move<L>(AbsW(ram::kMicrosecondClock), Dn(2));
    lsr<L>(Imm(1), Dn(2));
    divu(Imm(50000), Dn(2), 0x023E6C);
    andi<L>(0xFFFF, Dn(2));
    divu(Imm(3), Dn(2), 0x023E76);
    swap(Dn(2));
    addq<W>(2, Dn(2));
    if (jsr_l(0x023E7E, at_023218)) return;
    // Piece 3 in palette line 2: the team's colours.
    moveq(1, Dn(2));
    bset(Imm(14), Dn(4));
    if (jsr_l(0x023E8A, at_023218)) return;
    if (jsr_l(0x023E90, at_021750)) return;
    if (jsr_l(0x023E96, at_01715A)) return;
    if (jsr_l(0x023E9C, at_01C19C)) return;
    btst(Imm(7), Dn(3));
    if (!beq()) return rts();
    bra_to(at_023B0E);
}

}  // extern "C"
