// The overlay screens of the banner kinds against the interpreter floor
// running the same 68000 code, assembled here piece after piece with their
// inline blocks between them. The library routines they draw through are
// stand-ins that log what they were handed into work RAM and skip the
// inline blocks as the real ones do, natively and in the image alike.
// Registers, condition codes, memory and bus accesses must agree, and the
// cycles charged must be what the native timing table gives for the
// floor's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/recomp_ops.h"
#include "tests/game_display_b/screen_routines.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"

namespace game_display_b {
namespace {

using Asm = tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;
using namespace ops;

constexpr uint32_t kRulesStep = 0x01BBCE;
constexpr uint32_t kInlineText = 0x01CCD4;
constexpr uint32_t kInlineString = 0x01CCE8;
constexpr uint32_t kColourMapLoad = 0x01C820;
constexpr uint32_t kRefresh = 0x022472;
constexpr uint32_t kDrawResource = 0x01C79C;
constexpr uint32_t kTileLoad = 0x01C82C;
constexpr uint32_t kBox = 0x01CB30;
constexpr uint32_t kTextInterpreter = 0x01480E;
constexpr uint32_t kFill = 0x01CAF2;
constexpr uint32_t kVramCopy = 0x01C3C0;

constexpr uint32_t kFramePicture = 0x0AACC8;
constexpr uint32_t kPreloadSet = 0x1438AA;
constexpr uint32_t kColouredPicture = 0x144884;
constexpr uint32_t kSlotResetPicture = 0x0A9280;
constexpr uint32_t kPanelPicture = 0x0AB9D6;
constexpr uint32_t kChosenPicture = 0x0B0000;

// The library stand-ins, in the image and natively.
void put_stand_ins(tvxq_test::SyntheticRom &rom) {
    Asm(kRulesStep)
        .w({0x5278, 0xF000})  // ADDQ.W #1,$F000.w
        .w({0x4E75})
        .put(rom);
    // Both inline printers skip the block by its length word.
    for (uint32_t at : {kInlineText, kInlineString}) {
        Asm(at)
            .w({0x2F09})          // MOVE.L A1,-(SP)
            .w({0x226F, 0x0004})  // MOVEA.L 4(SP),A1
            .w({0xD2D1})          // ADDA.W (A1),A1
            .w({0x2F49, 0x0004})  // MOVE.L A1,4(SP)
            .w({0x225F})          // MOVEA.L (SP)+,A1
            .w({0x4E75})
            .put(rom);
    }
    Asm(kColourMapLoad)
        .w({0x5097})          // ADDQ.L #8,(SP)
        .w({0x0644, 0x0010})  // ADDI.W #16,D4
        .w({0x4E75})
        .put(rom);
    Asm(kRefresh)
        .w({0x31C0, 0xB072})  // MOVE.W D0,$B072.w
        .w({0x4E75})
        .put(rom);
    Asm(kDrawResource)
        .w({0x21C8, 0xF004})  // MOVE.L A0,$F004.w
        .w({0x21C9, 0xF008})  // MOVE.L A1,$F008.w
        .w({0x21CA, 0xF00C})  // MOVE.L A2,$F00C.w
        .w({0x31C2, 0xF010})  // MOVE.W D2,$F010.w
        .w({0x31C5, 0xF012})  // MOVE.W D5,$F012.w
        .w({0x0644, 0x0018})  // ADDI.W #24,D4
        .w({0x4E75})
        .put(rom);
    Asm(kTileLoad)
        .w({0x21CA, 0xF014})  // MOVE.L A2,$F014.w
        .w({0x5A44})          // ADDQ.W #5,D4
        .w({0x4E75})
        .put(rom);
    Asm(kBox)
        .w({0x31C0, 0xF018})  // MOVE.W D0,$F018.w
        .w({0x31C1, 0xF01A})  // MOVE.W D1,$F01A.w
        .w({0x4E75})
        .put(rom);
    Asm(kTextInterpreter)
        .w({0x21C9, 0xF01C})  // MOVE.L A1,$F01C.w
        .w({0x4E75})
        .put(rom);
    Asm(kFill)
        .w({0x31C2, 0xF020})  // MOVE.W D2,$F020.w
        .w({0x4E75})
        .put(rom);
    // The VRAM copy skips its 16-byte block.
    Asm(kVramCopy)
        .w({0x0697, 0x0000, 0x0010})  // ADDI.L #16,(SP)
        .w({0x4E75})
        .put(rom);
}

void rules_step() {
    addq<W>(1, AbsW(0xFFF000));
    rts();
}
void inline_printer() {
    move<L>(An(1), PreDec(7));
    movea<L>(Disp(7, 4), An(1));
    adda<W>(Ind(1), An(1));
    move<L>(An(1), Disp(7, 4));
    movea<L>(PostInc(7), An(1));
    rts();
}
void colour_map_load() {
    addq<L>(8, Ind(7));
    addi<W>(16, Dn(4));
    rts();
}
void refresh() {
    move<W>(Dn(0), AbsW(0xFFB072));
    rts();
}
void draw_resource() {
    move<L>(An(0), AbsW(0xFFF004));
    move<L>(An(1), AbsW(0xFFF008));
    move<L>(An(2), AbsW(0xFFF00C));
    move<W>(Dn(2), AbsW(0xFFF010));
    move<W>(Dn(5), AbsW(0xFFF012));
    addi<W>(24, Dn(4));
    rts();
}
void tile_load() {
    move<L>(An(2), AbsW(0xFFF014));
    addq<W>(5, Dn(4));
    rts();
}
void box() {
    move<W>(Dn(0), AbsW(0xFFF018));
    move<W>(Dn(1), AbsW(0xFFF01A));
    rts();
}
void text_interpreter() {
    move<L>(An(1), AbsW(0xFFF01C));
    rts();
}
void fill() {
    move<W>(Dn(2), AbsW(0xFFF020));
    rts();
}
void vram_copy() {
    addi<L>(16, Ind(7));
    rts();
}

// A graphics_resource at r: palette lines at +$20, the map (w x h) at +$60.
void put_resource(tvxq_test::SyntheticRom &rom, uint32_t r, uint16_t w, uint16_t h) {
    rom.put32(r, 0x20).put32(r + 4, 0x60).put16(r + 0x60, w).put16(r + 0x62, h);
    for (uint32_t c = 0; c < 32; ++c)
        rom.put16(r + 0x20 + 2 * c, static_cast<uint16_t>((r >> 4 & 0x0EEE) ^ (c * 0x0111)));
}

// An inline text block of 8 bytes: its length word, then six bytes.
Asm &text_block(Asm &a) { return a.w({0x0008, 0x4142, 0x4344, 0x00FF}); }

// The picture step of a graphics_resource at r: the map's size, an
// overlay as high as it, the map and tiles from the tile base in base.
Asm &picture_step(Asm &a, uint32_t r, bool palette, uint16_t base, uint16_t mask) {
    const uint16_t hi = static_cast<uint16_t>(r >> 16), lo = static_cast<uint16_t>(r);
    a.w({0x43F9, hi, lo})      // LEA r,A1
        .w({0x45E9, 0x0008})   // LEA 8(A1),A2
        .w({0xD3E9, 0x0004});  // ADDA.L 4(A1),A1
    if (palette)
        a.w({0x41F9, hi, lo})  // LEA r,A0
            .w({0xD1D0});      // ADDA.L (A0),A0
    return a
        .w({0x3411})          // MOVE.W (A1),D2
        .w({0x3629, 0x0002})  // MOVE.W 2(A1),D3
        .w({0x3003})          // MOVE.W D3,D0
        .b_word(0x61, kRefresh)
        .w({0x4240, 0x4241})                        // CLR.W D0; CLR.W D1
        .w({0x3838, base})                          // MOVE.W base.w,D4
        .w({static_cast<uint16_t>(0x7A00 | mask)})  // MOVEQ #mask,D5
        .b_word(0x61, kDrawResource);
}

// The banner text from row 0, the screen's last drawing.
Asm &banner_text(Asm &a) {
    return a
        .w({0x4278, 0xB06A})           // CLR.W $B06A.w
        .w({0x43F8, 0xE2DE})           // LEA $E2DE.w,A1
        .w({0x4EF9, 0x0001, 0x480E});  // JMP $01480E
}

// The pieces of one screen; starts gets the address at which each piece
// begins and the one at which the screen's last piece ends.
Asm frame_screen(std::vector<uint32_t> *starts) {
    Asm a(0x022784);
    a.b_word(0x61, kRulesStep)        // BSR.W
        .w({0x08F8, 0x0007, 0xDC58})  // BSET #7,$DC58.w
        .b_word(0x61, kInlineText);   // BSR.W
    text_block(a);
    starts->push_back(a.pc());
    picture_step(a, kFramePicture, false, 0xB03A, 0)
        .w({0x31C4, 0xB036})          // MOVE.W D4,$B036.w
        .w({0x41F9, 0x0014, 0x38AA})  // LEA $1438AA,A0
        .w({0x45E8, 0x0008})          // LEA 8(A0),A2
        .w({0xD1D0})                  // ADDA.L (A0),A0
        .w({0x41E8, 0x0020})          // LEA 32(A0),A0
        .w({0x43F8, 0xD94C})          // LEA $D94C.w,A1
        .w({0x7007});                 // MOVEQ #7,D0
    starts->push_back(a.pc());
    a.label("copy")
        .w({0x22D8})  // MOVE.L (A0)+,(A1)+
        .dbra(0, "copy")
        .w({0x0C78, 0x0002, 0xE6D4})   // CMPI.W #2,$E6D4.w
        .b_word(0x66, 0x0227F2)        // BNE.W
        .w({0x31FC, 0x0111, 0xD95E});  // MOVE.W #$0111,$D95E.w
    starts->push_back(a.pc());
    a.b_word(0x60, kTileLoad);  // BRA.W
    starts->push_back(a.pc());
    return a;
}

Asm box_screen(std::vector<uint32_t> *starts) {
    Asm a(0x0227F6);
    a.w({0x3038, 0xE2DC})                      // MOVE.W $E2DC.w,D0
        .b_word(0x61, kRefresh)                // BSR.W
        .w({0x3838, 0xB03A})                   // MOVE.W $B03A.w,D4
        .w({0x45F9, 0x000A, 0x8D10})           // LEA $0A8D10,A2
        .w({0x31C4, 0xB04E})                   // MOVE.W D4,$B04E.w
        .w({0x4EB9, 0x0001, 0xC820})           // JSR $01C820
        .w({0x0123, 0x4567, 0x89AB, 0xCDEF});  // the colour map
    starts->push_back(a.pc());
    a.b_word(0x61, kInlineText);
    text_block(a);
    starts->push_back(a.pc());
    a.w({0x7028})             // MOVEQ #40,D0
        .w({0x3238, 0xE2DC})  // MOVE.W $E2DC.w,D1
        .b_word(0x61, kBox);  // BSR.W
    banner_text(a);
    starts->push_back(a.pc());
    return a;
}

Asm coloured_screen(std::vector<uint32_t> *starts) {
    Asm a(0x02283E);
    a.b_word(0x61, kInlineText);
    text_block(a);
    starts->push_back(a.pc());
    picture_step(a, kColouredPicture, true, 0xB03A, 2);
    banner_text(a);
    starts->push_back(a.pc());
    return a;
}

Asm slot_reset_screen(std::vector<uint32_t> *starts) {
    Asm a(0x022880);
    a.w({0x08F8, 0x0000, 0xDC58})  // BSET #0,$DC58.w
        .b_word(0x61, kInlineString)
        .w({0x0006, 0x5859, 0x5A00});  // the string record
    starts->push_back(a.pc());
    picture_step(a, kSlotResetPicture, false, 0xB034, 0)
        .w({0x31C4, 0xB032})  // MOVE.W D4,$B032.w
        .w({0x41F8, 0xBD04})  // LEA $BD04.w,A0
        .w({0x700F});         // MOVEQ #15,D0
    starts->push_back(a.pc());
    a.label("clear")
        .w({0x4258})  // CLR.W (A0)+
        .dbra(0, "clear")
        .w({0x4E75});
    starts->push_back(a.pc());
    return a;
}

// A 16-byte block of the VRAM rectangle copy.
Asm &copy_block(Asm &a) {
    return a.w({0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008});
}

Asm panel_screen(std::vector<uint32_t> *starts) {
    Asm a(0x0225D4);
    a.w({0x3838, 0xB03A})                      // MOVE.W $B03A.w,D4
        .w({0x45F9, 0x000A, 0x8D10})           // LEA $0A8D10,A2
        .w({0x31C4, 0xB04E})                   // MOVE.W D4,$B04E.w
        .w({0x4EB9, 0x0001, 0xC820})           // JSR $01C820
        .w({0x0123, 0x4567, 0x89AB, 0xCDEF});  // the colour map
    starts->push_back(a.pc());
    a.b_word(0x61, kInlineText);
    text_block(a);
    for (uint16_t columns : {15, 25}) {
        starts->push_back(a.pc());
        a.w({static_cast<uint16_t>(0x7000 | columns)})  // MOVEQ #columns,D0
            .w({0x720A})                                // MOVEQ #10,D1
            .b_word(0x61, kBox)
            .b_word(0x61, kInlineText);
        text_block(a);
    }
    starts->push_back(a.pc());
    a.w({0x700D})                     // MOVEQ #13,D0
        .w({0x7208})                  // MOVEQ #8,D1
        .w({0x343C, 0x07FF})          // MOVE.W #$07FF,D2
        .b_word(0x61, kFill)          // BSR.W
        .w({0x31FC, 0x0001, 0xB06A})  // MOVE.W #1,$B06A.w
        .w({0x43F8, 0xE2DE})          // LEA $E2DE.w,A1
        .w({0x4EB9, 0x0001, 0x480E})  // JSR $01480E
        .w({0x31C4, 0xB036})          // MOVE.W D4,$B036.w
        .b_word(0x61, kInlineText);
    text_block(a);
    starts->push_back(a.pc());
    a.w({0x41F9, 0x000A, 0xB9D6})     // LEA $0AB9D6,A0
        .w({0x45E8, 0x0008})          // LEA 8(A0),A2
        .w({0x2248})                  // MOVEA.L A0,A1
        .w({0xD1D0})                  // ADDA.L (A0),A0
        .w({0xD3E9, 0x0004})          // ADDA.L 4(A1),A1
        .w({0x4240, 0x4241})          // CLR.W D0; CLR.W D1
        .w({0x3411})                  // MOVE.W (A1),D2
        .w({0x3629, 0x0002})          // MOVE.W 2(A1),D3
        .w({0x7A02})                  // MOVEQ #2,D5
        .b_word(0x61, kDrawResource)  // BSR.W
        .w({0x4278, 0xB078})          // CLR.W $B078.w
        .w({0x31F8, 0xD982, 0xD94E})  // MOVE.W $D982.w,$D94E.w
        .w({0x31F8, 0xD988, 0xD950})  // MOVE.W $D988.w,$D950.w
        .b_word(0x61, kVramCopy);
    copy_block(a);
    for (int i = 0; i < 2; ++i) {
        starts->push_back(a.pc());
        a.b_word(0x61, kVramCopy);
        copy_block(a);
    }
    starts->push_back(a.pc());
    a.w({0x700A})  // MOVEQ #10,D0
        .b_word(0x60, kRefresh);
    starts->push_back(a.pc());
    return a;
}

Asm picture_screen(std::vector<uint32_t> *starts) {
    Asm a(0x0226C4);
    a.w({0x4278, 0xB078})             // CLR.W $B078.w
        .b_word(0x61, kRulesStep)     // BSR.W
        .w({0x3838, 0xB03A})          // MOVE.W $B03A.w,D4
        .w({0x45F9, 0x000A, 0xACD0})  // LEA $0AACD0,A2
        .b_word(0x61, kTileLoad)      // BSR.W: the frame's tiles
        .w({0x3038, 0xB07A})          // MOVE.W $B07A.w,D0
        .w({0x41F9, 0x0001, 0xBD70})  // LEA $01BD70,A0
        .w({0x2070, 0x0000})          // MOVEA.L 0(A0,D0.W),A0
        .w({0x48E7, 0x0880})          // MOVEM.L D4/A0,-(SP)
        .w({0x45E8, 0x0008})          // LEA 8(A0),A2
        .b_word(0x61, kTileLoad)      // BSR.W: the picture's tiles
        .b_word(0x61, kInlineText);
    text_block(a);
    starts->push_back(a.pc());
    a.w({0x43F9, 0x000A, 0xACC8})  // LEA $0AACC8,A1
        .w({0x45F8, 0x0074})       // LEA $0074.w,A2
        .w({0xD3E9, 0x0004})       // ADDA.L 4(A1),A1
        .w({0x3411})               // MOVE.W (A1),D2
        .w({0x3629, 0x0002})       // MOVE.W 2(A1),D3
        .w({0x3003})               // MOVE.W D3,D0
        .b_word(0x61, kRefresh)
        .w({0x4240, 0x4241})  // CLR.W D0; CLR.W D1
        .w({0x3838, 0xB03A})  // MOVE.W $B03A.w,D4
        .w({0x7A00})          // MOVEQ #0,D5
        .b_word(0x61, kDrawResource)
        .b_word(0x61, kVramCopy);
    copy_block(a);
    starts->push_back(a.pc());
    a.b_word(0x61, kInlineText);
    text_block(a);
    starts->push_back(a.pc());
    a.w({0x31FC, 0x0001, 0xB06A})     // MOVE.W #1,$B06A.w
        .w({0x43F8, 0xE2DE})          // LEA $E2DE.w,A1
        .w({0x4EB9, 0x0001, 0x480E})  // JSR $01480E
        .b_word(0x61, kInlineText);
    text_block(a);
    starts->push_back(a.pc());
    a.w({0x4CDF, 0x0110})              // MOVEM.L (SP)+,D4/A0
        .w({0x2248})                   // MOVEA.L A0,A1
        .w({0x45F8, 0x0074})           // LEA $0074.w,A2
        .w({0xD1D0})                   // ADDA.L (A0),A0
        .w({0xD3E9, 0x0004})           // ADDA.L 4(A1),A1
        .w({0x4240, 0x4241})           // CLR.W D0; CLR.W D1
        .w({0x3411})                   // MOVE.W (A1),D2
        .w({0x3629, 0x0002})           // MOVE.W 2(A1),D3
        .w({0x7A02})                   // MOVEQ #2,D5
        .b_word(0x60, kDrawResource);  // BRA.W
    starts->push_back(a.pc());
    return a;
}

void put_resources(tvxq_test::SyntheticRom &rom) {
    put_stand_ins(rom);
    put_resource(rom, kFramePicture, 40, 5);
    put_resource(rom, kPreloadSet, 2, 2);
    put_resource(rom, kColouredPicture, 32, 7);
    put_resource(rom, kSlotResetPicture, 40, 12);
    put_resource(rom, kPanelPicture, 12, 6);
    put_resource(rom, kChosenPicture, 8, 4);
    rom.put32(0x01BD70 + 4, kChosenPicture);
}

// A screen's pieces with the resources and stand-ins they use.
template <Asm (*Screen)(std::vector<uint32_t> *)>
void put_screen(tvxq_test::SyntheticRom &rom) {
    std::vector<uint32_t> starts;
    put_resources(rom);
    Screen(&starts).put(rom);
}

// Each piece begins where the one before it ends, behind its inline block.
TEST(OverlayScreenLayout, EachPieceBeginsWhereTheLastEnds) {
    std::vector<uint32_t> starts;
    frame_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x02279A, 0x0227DC, 0x0227F2, 0x0227F6}));
    starts.clear();
    box_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x02281A, 0x022826, 0x02283E}));
    starts.clear();
    slot_reset_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x022890, 0x0228C2, 0x0228CA}));
    starts.clear();
    panel_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x0225F0, 0x0225FC, 0x022610, 0x022624, 0x022650,
                                             0x022696, 0x0226AA, 0x0226BE, 0x0226C4}));
    starts.clear();
    picture_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x022700, 0x02273C, 0x022748, 0x022764, 0x022784}));
    starts.clear();
    coloured_screen(&starts);
    EXPECT_EQ(starts.front(), 0x02284Au);
}

// The tile bases, the banner state and something in every register.
GuestCall screen(uint16_t parameter, uint16_t selector) {
    GuestCall c = GuestCall()
                      .ram16(0xFFB03A, 0x0400)
                      .ram16(0xFFB034, 0x0300)
                      .ram16(0xFFB036, 0x1111)
                      .ram16(0xFFB032, 0x2222)
                      .ram16(0xFFB06A, 9)
                      .ram16(0xFFE2DC, parameter)
                      .ram16(0xFFE6D4, selector)
                      .ram8(0xFFDC58, 0x12)
                      .sr(0x2700);
    for (uint32_t i = 0; i < 16; ++i) c.ram16(0xFFBD04 + 2 * i, static_cast<uint16_t>(0x100 + i));
    for (int r = 0; r < 8; ++r) c.d(r, 0xD0D0D0D0u + 0x01010101u * r);
    for (int r = 0; r < 7; ++r) c.a(r, 0xA0A0A0A0u + 0x01010101u * r);
    return c;
}

std::vector<FloorCase> screen_cases() {
    return {
        {"FrameAndPreloadDimmed", 0x022784, func_022784, put_screen<frame_screen>,
         [] { return screen(3, 2); }, 4},
        {"FrameAndPreloadPlain", 0x022784, func_022784, put_screen<frame_screen>,
         [] { return screen(3, 3); }, 4},
        {"PaletteCopyDimmed", 0x0227DC, func_0227DC, put_screen<frame_screen>,
         [] { return screen(0, 2).a(0, kPreloadSet + 0x40).a(1, 0xFFD94C).d(0, 7); }, 0},
        {"Box", 0x0227F6, func_0227F6, put_screen<box_screen>, [] { return screen(5, 0); }, 4},
        {"BoxOfNoRows", 0x0227F6, func_0227F6, put_screen<box_screen>, [] { return screen(0, 0); },
         4},
        {"ColouredPicture", 0x02283E, func_02283E, put_screen<coloured_screen>,
         [] { return screen(1, 2); }, 3},
        {"SlotResetPicture", 0x022880, func_022880, put_screen<slot_reset_screen>,
         [] { return screen(1, 2); }, 3},
        {"FramedPanel", 0x0225D4, func_0225D4, put_screen<panel_screen>,
         [] { return screen(1, 0).ram16(0xFFD982, 0x0AAA).ram16(0xFFD988, 0x0BBB); }, 13},
        {"Picture", 0x0226C4, func_0226C4, put_screen<picture_screen>,
         [] { return screen(1, 0).ram16(0xFFB07A, 4).ram16(0xFFB078, 0x0040); }, 10},
    };
}

class ScreenAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(ScreenAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    // Natively the library routines are stand-ins in the routine table and
    // the pieces are found there behind their blocks; the floor runs the
    // same instructions from the image.
    tvxq_test::GuestTable table;
    table.add(kRulesStep, rules_step)
        .add(kInlineText, inline_printer)
        .add(kInlineString, inline_printer)
        .add(kColourMapLoad, colour_map_load)
        .add(kRefresh, refresh)
        .add(kDrawResource, draw_resource)
        .add(kTileLoad, tile_load)
        .add(kBox, box)
        .add(kTextInterpreter, text_interpreter)
        .add(kFill, fill)
        .add(kVramCopy, vram_copy);
    add_panel_routines(table)
        .add(0x0226C4, func_0226C4)
        .add(0x022700, func_022700)
        .add(0x02273C, func_02273C)
        .add(0x022748, func_022748)
        .add(0x022764, func_022764);
    add_screen_routines(table);
    const tvxq_test::AgreementSetup setup =
        tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls);
    tvxq_test::expect_native_matches_floor(c, setup);
}

INSTANTIATE_TEST_SUITE_P(OverlayScreens, ScreenAgreement, ::testing::ValuesIn(screen_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display_b
