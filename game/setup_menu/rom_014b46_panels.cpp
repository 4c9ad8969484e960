// The two team panels of the set-up menu: ROM $01506E-$0153A7.
//
// Each panel is a cleared area with a frame, the team's picture in its own
// palette line, the name strip centred under it and an optional number
// line; the second panel is the first's twin with the differences of its
// side. Both run as pieces cut behind every inline text. The number word
// and the tile map pointer live on the guest stack between the pieces.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kFixedPicture1 = 1000;  // picture 29, no number line
constexpr uint16_t kFixedPicture2 = 1001;  // picture 30, no number line
constexpr uint16_t kNameRightEnd = 37;     // the first name ends at column 36
constexpr uint16_t kNameLeftEnd = 3;       // the second name starts at column 3

// The cleared 13 x 9 area at the cursor.
void clear_area() {
    {
        Span span;
        move<W>(Imm(13), Dn(0));
        move<W>(Imm(9), Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
}

// The 6 x 6 frame window of the background at map column column, row 5.
void frame_arguments(uint16_t column) {
    seq::resource_map(rom::kMenuBackground);
    {
        Span span;
        move<W>(Imm(column), Dn(0));
        move<W>(Imm(5), Dn(1));
        move<W>(Imm(6), Dn(2));
        move<W>(Imm(6), Dn(3));
    }
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    moveq(0, Dn(5));
    lea(AbsW(rom::kNoTiles), An(2));
}

// The picture number in D1 and the number word pushed, for the value in
// D0 (a team, or one of the two fixed pictures).
void picture_and_number() {
    cmpi<W>(kFixedPicture1, Dn(0));
    if (beq()) {
        moveq(29, Dn(1));
        moveq(0, Dn(2));
        bra();
    } else {
        cmpi<W>(kFixedPicture2, Dn(0));
        if (beq()) {
            moveq(30, Dn(1));
            moveq(0, Dn(2));
            bra();
        } else {
            {
                Span span;
                add<W>(Dn(0), Dn(0));
                add<W>(Dn(0), Dn(0));
            }
            lea(AbsW(rom::kTeamTable), An(0));
            movea<L>(Idx(0, 0, Dn(0)), An(0));
            move<W>(Disp(0, 8), Dn(1));
            move<W>(Disp(0, 6), Dn(2));
        }
    }
    move<W>(Dn(2), PreDec(7));
    {
        Span span;
        add<W>(Dn(1), Dn(1));
        add<W>(Dn(1), Dn(1));
    }
    lea(AbsL(rom::kTeamPictureTable), An(0));
    move<L>(Idx(0, 0, Dn(1)), PreDec(7));
}

// The tiles of the picture at the top of the stack go to the block at
// tiles; the call is at site.
bool load_picture(uint32_t site, uint32_t tiles) {
    movea<L>(Ind(7), An(2));
    addq<L>(8, An(2));
    move<W>(AbsL(tiles), Dn(4));
    return jsr_l(site, at_01C82C);
}

// The picture window's arguments, its palette line from the mask and the
// map pointer pushed for the name strip.
void picture_arguments(uint32_t tiles, uint16_t palette_back, uint8_t mask) {
    movea<L>(PostInc(7), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Ind(0), An(0));
    suba<W>(Imm(palette_back), An(0));
    adda<L>(Disp(1, 4), An(1));
    move<L>(An(1), PreDec(7));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
        moveq(6, Dn(2));
        moveq(6, Dn(3));
    }
    move<W>(AbsL(tiles), Dn(4));
    moveq(static_cast<int8_t>(mask), Dn(5));
    lea(AbsW(rom::kNoTiles), An(2));
}

// The name strip: rows 6 and 7 of the map, D2 = its width, at the cursor.
void name_arguments(uint32_t tiles) {
    {
        Span span;
        moveq(0, Dn(0));
        moveq(6, Dn(1));
        moveq(2, Dn(3));
    }
    move<W>(AbsL(tiles), Dn(4));
    moveq(0, Dn(5));
    lea(AbsW(rom::kNoTiles), An(2));
}

// The map pointer comes off the stack; the cursor moves left by half the
// map's width (D2).
void centre_name() {
    movea<L>(PostInc(7), An(1));
    move<W>(Ind(1), Dn(2));
    move<W>(Dn(2), Dn(0));
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), AbsW(ram::kCursorColumn));
}

}  // namespace

extern "C" {

// First panel.
void func_01506E(void) {
    move<W>(Dn(0), AbsL(ram::kMenuPanel1Value));
    seq::inline_text(0x015074, 0x01507A);
}

void func_015082(void) {
    clear_area();
    if (jsr_l(0x01508E, at_01CAF2)) return;
    seq::inline_text(0x015094, 0x01509A);
}

void func_0150A2(void) {
    frame_arguments(29);
    if (jsr_l(0x0150C6, at_01C79C)) return;
    move<W>(AbsL(ram::kMenuPanel1Value), Dn(0));
    if (b_to(kMi, at_0151EC)) return;
    picture_and_number();
    if (load_picture(0x015122, ram::kMenuPanel1Tiles)) return;
    picture_arguments(ram::kMenuPanel1Tiles, 64, 4);
    seq::inline_text(0x015150, 0x015156);
}

// The first side's picture with the arguments set before the text.
void func_01515E(void) {
    if (jsr_l(0x01515E, at_01C79C)) return;
    seq::inline_text(0x015164, 0x01516A);
}

// The first name strip, kept left of column 37; then the number word.
void func_015172(void) {
    centre_name();
    move<W>(AbsW(ram::kCursorColumn), Dn(0));
    add<W>(Dn(2), Dn(0));
    cmpi<W>(kNameRightEnd, Dn(0));
    if (!ble()) {
        move<W>(Imm(kNameRightEnd), Dn(0));
        sub<W>(Dn(2), Dn(0));
        move<W>(Dn(0), AbsW(ram::kCursorColumn));
    }
    name_arguments(ram::kMenuPanel1Tiles);
    if (jsr_l(0x0151AC, at_01C79C)) return;
    move<W>(PostInc(7), Dn(0));
    if (b_to(kEq, at_0151EC)) return;
    seq::inline_text(0x0151B8, 0x0151BE);
}

void func_0151C6(void) {
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, at_0151DC)) return;
    seq::inline_text(0x0151CE, 0x0151D4);
}

void func_0151D8(void) { return bra_to(at_0151EC); }

// The number in two positions.
void func_0151DC(void) {
    move<W>(Imm(2), Dn(1));
    if (jsr_l(0x0151E0, at_01CE5A)) return;
    if (jsr_l(0x0151E6, at_01480E)) return;
    return fall_to(at_0151EC);
}

void func_0151EC(void) { return rts(); }

// Second panel.
void func_0151EE(void) {
    move<W>(Dn(0), AbsL(ram::kMenuPanel2Value));
    seq::inline_text(0x0151F4, 0x0151FA);
}

void func_015202(void) {
    clear_area();
    if (jsr_l(0x01520E, at_01CAF2)) return;
    seq::inline_text(0x015214, 0x01521A);
}

void func_015222(void) {
    frame_arguments(5);
    if (jsr_l(0x015246, at_01C79C)) return;
    move<W>(AbsL(ram::kMenuPanel2Value), Dn(0));
    if (b_to(kMi, at_015396)) return;
    picture_and_number();
    if (load_picture(0x0152A2, ram::kMenuPanel2Tiles)) return;
    picture_arguments(ram::kMenuPanel2Tiles, 96, 8);
    seq::inline_text(0x0152D0, 0x0152D6);
}

// The second side's picture with the arguments set before the text.
void func_0152DE(void) {
    if (jsr_l(0x0152DE, at_01C79C)) return;
    seq::inline_text(0x0152E4, 0x0152EA);
}

// The second name strip starts at column 3 at the earliest.
void func_0152F2(void) {
    centre_name();
    cmpi<W>(kNameLeftEnd, AbsW(ram::kCursorColumn));
    if (b_to(kGe, at_015318)) return;
    move<W>(Imm(kNameLeftEnd), AbsW(ram::kCursorColumn));
    return fall_to(at_015318);
}

void func_015318(void) {
    name_arguments(ram::kMenuPanel2Tiles);
    if (jsr_l(0x015324, at_01C79C)) return;
    cmpi<W>(2, AbsW(ram::kSetupMode));
    if (b_to(kCs, at_015348)) return;
    seq::inline_text(0x015334, 0x01533A);
}

void func_015344(void) { return bra_to(at_015358); }

// The text of the plain game and the current-round mode.
void func_015348(void) { seq::inline_text(0x015348, 0x01534E); }

void func_015358(void) {
    move<W>(PostInc(7), Dn(0));
    if (b_to(kEq, at_015392)) return;
    seq::inline_text(0x01535E, 0x015364);
}

void func_01536C(void) {
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, at_015382)) return;
    seq::inline_text(0x015374, 0x01537A);
}

void func_01537E(void) { return bra_to(at_015392); }

// The second side's number in two positions.
void func_015382(void) {
    move<W>(Imm(2), Dn(1));
    if (jsr_l(0x015386, at_01CE5A)) return;
    if (jsr_l(0x01538C, at_01480E)) return;
    return fall_to(at_015392);
}

void func_015392(void) { return bra_to(at_0153A6); }

// A negative value: the frame alone and one more text.
void func_015396(void) { seq::inline_text(0x015396, 0x01539C); }

void func_0153A6(void) { return rts(); }

}  // extern "C"
