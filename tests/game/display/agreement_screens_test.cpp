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

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "runtime/recomp_ops.h"
#include "tests/game/display/screen_routines.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"

namespace game_display_b {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;
using namespace ops;

// Each of these addresses is used in three places that must agree: put_stand_ins assembles the
// 68000 routine there, library() gives the address to the screen listings as a symbol, and the
// test registers the native twin under it. A routine added to only one side would leave the two
// runs calling different code.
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

// The picture that picture_screen reaches through the pointer table at $01BD70. Its address
// appears in no listing, only in the table entry that put_resources writes.
constexpr uint32_t kChosenPicture = 0x0B0000;

// The library stand-ins, in the image and natively.
void put_stand_ins(tvxq_test::SyntheticRom &rom) {
    // Counts its calls in work RAM: the short address $F000.w is sign-extended, which on the
    // 24-bit bus is the 0xFFF000 used by rules_step.
    Asm68k(kRulesStep, R"(
            ADDQ.W  #1,$F000.w
            RTS
    )")
        .put(rom);
    // Both inline printers skip the block by its length word.
    for (uint32_t at : {kInlineText, kInlineString}) {
        // Saving A1 first puts the return address at 4(SP), and that address points at the block's
        // length word. The length counts itself, so a block starting with $0008 moves the return
        // eight bytes on, to the first instruction behind it. A1 is restored because the screens
        // may hold a pointer in it.
        Asm68k(at, R"(
            MOVE.L  A1,-(SP)
            MOVEA.L 4(SP),A1
            ADDA.W  (A1),A1
            MOVE.L  A1,4(SP)
            MOVEA.L (SP)+,A1
            RTS
        )")
            .put(rom);
    }
    // The colour map is a fixed four words without a length, so the return address simply moves on
    // by 8. Adding 16 to D4 makes the advance of the tile number visible in whatever the screen
    // stores or draws afterwards.
    Asm68k(kColourMapLoad, R"(
            ADDQ.L  #8,(SP)
            ADDI.W  #16,D4
            RTS
    )")
        .put(rom);
    // The listing's $B072.w and the native ram::kOverlayRows have to name the same word, or memory
    // would differ after the run.
    Asm68k(kRefresh, R"(
            MOVE.W  D0,$B072.w
            RTS
    )")
        .put(rom);
    // Logs go to fixed slots, so after a screen that draws twice, such as picture_screen, memory
    // holds the last call's values. The advances of D4 differ per routine, 24 here against 16 for
    // the colour map and 5 for the tile load, so the sum in D4 tells which of them ran.
    Asm68k(kDrawResource, R"(
            MOVE.L  A0,$F004.w
            MOVE.L  A1,$F008.w
            MOVE.L  A2,$F00C.w
            MOVE.W  D2,$F010.w
            MOVE.W  D5,$F012.w
            ADDI.W  #24,D4
            RTS
    )")
        .put(rom);
    // Adds 5 to the low word of D4. picture_screen calls this twice but saves D4 between the
    // calls, so the saved number is its base plus 5, not plus 10.
    Asm68k(kTileLoad, R"(
            MOVE.L  A2,$F014.w
            ADDQ.W  #5,D4
            RTS
    )")
        .put(rom);
    Asm68k(kBox, R"(
            MOVE.W  D0,$F018.w
            MOVE.W  D1,$F01A.w
            RTS
    )")
        .put(rom);
    Asm68k(kTextInterpreter, R"(
            MOVE.L  A1,$F01C.w
            RTS
    )")
        .put(rom);
    // Only D2 is logged; D0 and D1 are not written to memory here.
    Asm68k(kFill, R"(
            MOVE.W  D2,$F020.w
            RTS
    )")
        .put(rom);
    // The VRAM copy skips its 16-byte block.
    Asm68k(kVramCopy, R"(
            ADDI.L  #16,(SP)
            RTS
    )")
        .put(rom);
}

// The native twins repeat the image routines instruction by instruction, because condition codes
// and cycles are compared as well as results. A change to a listing above needs the same change
// here.
void rules_step() {
    addq<W>(1, AbsW(0xFFF000));
    rts();
}
// Registered for both inline printers. It rewrites the return address on the guest stack through
// A7, so the screen continues at the address behind the block, as in the image.
void inline_printer() {
    move<L>(An(1), PreDec(7));
    movea<L>(Disp(7, 4), An(1));
    adda<W>(Ind(1), An(1));
    move<L>(An(1), Disp(7, 4));
    movea<L>(PostInc(7), An(1));
    rts();
}
// Moves the guest return address past the eight bytes of the colour map and adds 16 to the low
// word of D4, leaving its high word alone.
void colour_map_load() {
    addq<L>(8, Ind(7));
    addi<W>(16, Dn(4));
    rts();
}
void refresh() {
    move<W>(Dn(0), AbsW(ram::kOverlayRows));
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
// ADDI rather than ADDQ, whose immediate ends at 8; the choice also affects the cycles, so both
// sides must use the same form.
void vram_copy() {
    addi<L>(16, Ind(7));
    rts();
}

// A graphics_resource at r: palette lines at +$20, the map (w x h) at +$60.
void put_resource(tvxq_test::SyntheticRom &rom, uint32_t r, uint16_t w, uint16_t h) {
    // Both longs are offsets from r itself, which is why the screens add them to the resource's
    // own address. The tiles would start at r + 8, but none are written, since the routines here
    // only log that pointer.
    rom.put32(r, 0x20).put32(r + 4, 0x60).put16(r + 0x60, w).put16(r + 0x62, h);
    // Writes 32 colours, two lines of 16, ending at r + $5F just below the map. For r = $0B0000
    // the masked address part is 0, so colour 1 is $0111 and colour 17 is $1221. No two colours of
    // one resource are equal, so a copy from the wrong offset gives different data.
    for (uint32_t c = 0; c < 32; ++c)
        rom.put16(r + 0x20 + 2 * c, static_cast<uint16_t>((r >> 4 & 0x0EEE) ^ (c * 0x0111)));
}

// The library routines by name, for the screens' listings.
const tvxq_test::Asm68kSymbols &library() {
    // Built once on the first call and shared by reference; library_and works on a copy.
    static const tvxq_test::Asm68kSymbols symbols = {{"rules_step", kRulesStep},
                                                     {"inline_text", kInlineText},
                                                     {"inline_string", kInlineString},
                                                     {"colour_map_load", kColourMapLoad},
                                                     {"refresh", kRefresh},
                                                     {"draw_resource", kDrawResource},
                                                     {"tile_load", kTileLoad},
                                                     {"box", kBox},
                                                     {"text_interpreter", kTextInterpreter},
                                                     {"fill", kFill},
                                                     {"vram_copy", kVramCopy}};
    return symbols;
}

// The library with a picture step's graphics_resource, its tile base and
// its palette mask.
tvxq_test::Asm68kSymbols library_and(uint32_t resource, uint16_t base, uint16_t mask) {
    // Copies the shared map before adding to it, so one screen's resource, base and mask never
    // reach another listing. base is a RAM address used as base.w, while mask is an immediate
    // value for MOVEQ.
    tvxq_test::Asm68kSymbols s = library();
    s["resource"] = resource;
    s["base"] = base;
    s["mask"] = mask;
    return s;
}

// An inline text block of 8 bytes: its length word, then six bytes.
constexpr const char *kTextBlock = "DC.W $0008,$4142,$4344,$00FF\n";

// The picture step of the graphics_resource named resource: the map's
// size, an overlay as high as it, the map and tiles from the tile base in
// base.
std::string picture_step(bool palette) {
    // A2 must be taken from A1 before the map offset is added to A1, otherwise it would not point
    // 8 bytes into the resource. The height goes through D3 to D0 for refresh: a 40 x 5 map
    // reports 5. D4 is loaded last from the base word, and draw_resource leaves it 24 higher for
    // the code that follows. With palette false, A0 keeps whatever the screen had in it.
    return std::string(R"(
            LEA     resource,A1
            LEA     8(A1),A2
            ADDA.L  4(A1),A1
    )") +
           (palette ? R"(
            LEA     resource,A0
            ADDA.L  (A0),A0
    )"
                    : "") +
           R"(
            MOVE.W  (A1),D2
            MOVE.W  2(A1),D3
            MOVE.W  D3,D0
            BSR.W   refresh
            CLR.W   D0
            CLR.W   D1
            MOVE.W  base.w,D4
            MOVEQ   #mask,D5
            BSR.W   draw_resource
    )";
}

// The banner text from row 0, the screen's last drawing.
constexpr const char *kBannerText = R"(
            CLR.W   $B06A.w
            LEA     $E2DE.w,A1
            JMP     text_interpreter
    )";

// The addresses of a listing's labels, in order.
void push_addresses(const Asm68k &a, std::initializer_list<const char *> labels,
                    std::vector<uint32_t> *starts) {
    // Appends without clearing, so a caller that reuses one vector for several screens must empty
    // it in between.
    for (const char *label : labels) starts->push_back(a.address(label));
}

// The pieces of one screen; starts gets the address at which each piece
// begins and the one at which the screen's last piece ends.
Asm68k frame_screen(std::vector<uint32_t> *starts) {
    // The word stored in $B036 is the base from $B03A plus 24. The palette part then skips the
    // first line of 32 bytes and copies eight longs to $D94C. If $E6D4 holds 2, the word at $D95E,
    // entry 9 of that line, becomes $0111; this has to follow the copy, which would overwrite it.
    // The final BRA.W lets tile_load return straight to the screen's caller.
    const Asm68k a(0x022784,
                   std::string(R"(
            BSR.W   rules_step
            BSET    #7,$DC58.w
            BSR.W   inline_text
    )") + kTextBlock + "picture:\n" +
                       picture_step(false) + R"(
            MOVE.W  D4,$B036.w
            LEA     $1438AA,A0
            LEA     8(A0),A2
            ADDA.L  (A0),A0
            LEA     32(A0),A0
            LEA     $D94C.w,A1
            MOVEQ   #7,D0
    copy:   MOVE.L  (A0)+,(A1)+
            DBRA    D0,copy
            CMPI.W  #2,$E6D4.w
            BNE.W   tiles
            MOVE.W  #$0111,$D95E.w
    tiles:  BRA.W   tile_load
    end:
    )",
                   library_and(rom::kFramePicture, 0xB03A, 0));
    // copy is a loop head and not a place behind an inline block; it is listed because one case
    // enters the code there.
    push_addresses(a, {"picture", "copy", "tiles", "end"}, starts);
    return a;
}

Asm68k box_screen(std::vector<uint32_t> *starts) {
    // $B04E receives the tile base before colour_map_load adds 16 to D4. The same word at $E2DC is
    // the row count for refresh and D1 for the box, so 0 is a valid input that gets its own case.
    // JSR takes six bytes where BSR.W takes four; exchanging them would move text from $02281A to
    // $022818.
    const Asm68k a(0x0227F6, std::string(R"(
            MOVE.W  $E2DC.w,D0
            BSR.W   refresh
            MOVE.W  $B03A.w,D4
            LEA     $0A8D10,A2
            MOVE.W  D4,$B04E.w
            JSR     colour_map_load
            DC.W    $0123,$4567,$89AB,$CDEF ; the colour map
    text:   BSR.W   inline_text
    )") + kTextBlock + R"(
    frame:  MOVEQ   #40,D0
            MOVE.W  $E2DC.w,D1
            BSR.W   box
    )" + kBannerText + "end:\n",
                   library());
    push_addresses(a, {"text", "frame", "end"}, starts);
    return a;
}

Asm68k coloured_screen(std::vector<uint32_t> *starts) {
    // The one screen that asks picture_step for the palette pointer, so draw_resource is handed A0
    // at the resource's colours together with mask 2. text_interpreter is entered by a jump, and
    // its RTS ends the screen.
    const Asm68k a(0x02283E,
                   std::string("BSR.W inline_text\n") + kTextBlock + "picture:\n" +
                       picture_step(true) + kBannerText + "end:\n",
                   library_and(rom::kColouredPicture, 0xB03A, 2));
    push_addresses(a, {"picture", "end"}, starts);
    return a;
}

Asm68k slot_reset_screen(std::vector<uint32_t> *starts) {
    // The string record is six bytes with its length word, so picture lies at $022880 + 6 + 4 + 6
    // = $022890. This screen reads its base from $B034 and stores the advanced number in $B032.
    // DBRA runs the clear loop 16 times for a start value of 15 and leaves $FFFF in the low word
    // of D0.
    const Asm68k a(0x022880,
                   std::string(R"(
            BSET    #0,$DC58.w
            BSR.W   inline_string
            DC.W    $0006,$5859,$5A00       ; the string record
    picture:
    )") + picture_step(false) +
                       R"(
            MOVE.W  D4,$B032.w
            LEA     $BD04.w,A0
            MOVEQ   #15,D0
    clear:  CLR.W   (A0)+
            DBRA    D0,clear
            RTS
    end:
    )",
                   library_and(rom::kSlotResetPicture, 0xB034, 0));
    push_addresses(a, {"picture", "clear", "end"}, starts);
    return a;
}

// A 16-byte block of the VRAM rectangle copy.
constexpr const char *kCopyBlock = "DC.W $0001,$0002,$0003,$0004,$0005,$0006,$0007,$0008\n";

Asm68k panel_screen(std::vector<uint32_t> *starts) {
    // D4 is loaded once and carried through all the pieces: after the colour map it is the base
    // plus 16, which is what $B036 receives and what the panel is drawn with. A routine in between
    // that changed D4 would shift both. The three VRAM copies each return behind their own 16-byte
    // block, so the pieces from copy2 to last begin 20 bytes apart. refresh ends the screen with
    // 10 rows.
    const Asm68k a(0x0225D4, std::string(R"(
            MOVE.W  $B03A.w,D4
            LEA     $0A8D10,A2
            MOVE.W  D4,$B04E.w
            JSR     colour_map_load
            DC.W    $0123,$4567,$89AB,$CDEF ; the colour map
    text:   BSR.W   inline_text
    )") + kTextBlock + R"(
    box15:  MOVEQ   #15,D0
            MOVEQ   #10,D1
            BSR.W   box
            BSR.W   inline_text
    )" + kTextBlock + R"(
    box25:  MOVEQ   #25,D0
            MOVEQ   #10,D1
            BSR.W   box
            BSR.W   inline_text
    )" + kTextBlock + R"(
    fill13: MOVEQ   #13,D0
            MOVEQ   #8,D1
            MOVE.W  #$07FF,D2
            BSR.W   fill
            MOVE.W  #1,$B06A.w
            LEA     $E2DE.w,A1
            JSR     text_interpreter
            MOVE.W  D4,$B036.w
            BSR.W   inline_text
    )" + kTextBlock + R"(
    panel:  LEA     $0AB9D6,A0
            LEA     8(A0),A2
            MOVEA.L A0,A1
            ADDA.L  (A0),A0
            ADDA.L  4(A1),A1
            CLR.W   D0
            CLR.W   D1
            MOVE.W  (A1),D2
            MOVE.W  2(A1),D3
            MOVEQ   #2,D5
            BSR.W   draw_resource
            CLR.W   $B078.w
            MOVE.W  $D982.w,$D94E.w
            MOVE.W  $D988.w,$D950.w
            BSR.W   vram_copy
    )" + kCopyBlock + R"(
    copy2:  BSR.W   vram_copy
    )" + kCopyBlock + R"(
    copy3:  BSR.W   vram_copy
    )" + kCopyBlock + R"(
    last:   MOVEQ   #10,D0
            BRA.W   refresh
    end:
    )",
                   library());
    push_addresses(
        a, {"text", "box15", "box25", "fill13", "panel", "copy2", "copy3", "last", "end"}, starts);
    return a;
}

Asm68k picture_screen(std::vector<uint32_t> *starts) {
    // The word at $B07A is a byte offset into the pointer table, not an index. D4 and A0 are
    // pushed after the first tile load, so the stack keeps the base plus 5 and the chosen picture
    // while the frame and texts are drawn. The piece at picture pops them, so it can only be
    // entered with those two longs on top of the stack; it then draws the picture from the saved
    // tile number.
    const Asm68k a(0x0226C4, std::string(R"(
            CLR.W   $B078.w
            BSR.W   rules_step
            MOVE.W  $B03A.w,D4
            LEA     $0AACD0,A2
            BSR.W   tile_load               ; the frame's tiles
            MOVE.W  $B07A.w,D0
            LEA     $01BD70,A0
            MOVEA.L 0(A0,D0.W),A0
            MOVEM.L D4/A0,-(SP)
            LEA     8(A0),A2
            BSR.W   tile_load               ; the picture's tiles
            BSR.W   inline_text
    )") + kTextBlock + R"(
    frame:  LEA     $0AACC8,A1
            LEA     $0074.w,A2
            ADDA.L  4(A1),A1
            MOVE.W  (A1),D2
            MOVE.W  2(A1),D3
            MOVE.W  D3,D0
            BSR.W   refresh
            CLR.W   D0
            CLR.W   D1
            MOVE.W  $B03A.w,D4
            MOVEQ   #0,D5
            BSR.W   draw_resource
            BSR.W   vram_copy
    )" + kCopyBlock + R"(
    text:   BSR.W   inline_text
    )" + kTextBlock + R"(
    banner: MOVE.W  #1,$B06A.w
            LEA     $E2DE.w,A1
            JSR     text_interpreter
            BSR.W   inline_text
    )" + kTextBlock + R"(
    picture:
            MOVEM.L (SP)+,D4/A0
            MOVEA.L A0,A1
            LEA     $0074.w,A2
            ADDA.L  (A0),A0
            ADDA.L  4(A1),A1
            CLR.W   D0
            CLR.W   D1
            MOVE.W  (A1),D2
            MOVE.W  2(A1),D3
            MOVEQ   #2,D5
            BRA.W   draw_resource
    end:
    )",
                   library());
    push_addresses(a, {"frame", "text", "banner", "picture", "end"}, starts);
    return a;
}

// Lays out the resources of all the screens at once, whichever screen is tested. The six heights
// all differ, so reading the wrong resource changes D3 and, where it is passed on, the overlay
// rows.
void put_resources(tvxq_test::SyntheticRom &rom) {
    put_stand_ins(rom);
    put_resource(rom, rom::kFramePicture, 40, 5);
    put_resource(rom, rom::kStripFrames, 2, 2);
    put_resource(rom, rom::kColouredPicture, 32, 7);
    put_resource(rom, rom::kSlotResetPicture, 40, 12);
    put_resource(rom, rom::kPanelPicture, 12, 6);
    put_resource(rom, kChosenPicture, 8, 4);
    // The table's second long, at $01BD74, is reached by a selector of 4, which is what the
    // Picture case sets.
    rom.put32(0x01BD70 + 4, kChosenPicture);
}

// A screen's pieces with the resources and stand-ins they use.
template <Asm68k (*Screen)(std::vector<uint32_t> *)>
void put_screen(tvxq_test::SyntheticRom &rom) {
    // The screen is a template argument so that each instance is a plain function taking just the
    // image, the form the case table stores. The addresses are needed only by the layout test and
    // are dropped here.
    std::vector<uint32_t> starts;
    put_resources(rom);
    Screen(&starts).put(rom);
}

// Each piece begins where the one before it ends, behind its inline block.
TEST(OverlayScreenLayout, EachPieceBeginsWhereTheLastEnds) {
    std::vector<uint32_t> starts;
    frame_screen(&starts);
    // The first address is $022784 plus BSR.W (4), BSET on a short address (6), BSR.W (4) and the
    // text block (8), giving $02279A. The last one, $0227F6, is where box_screen is assembled.
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x02279A, 0x0227DC, 0x0227F2, 0x0227F6}));
    starts.clear();
    box_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x02281A, 0x022826, 0x02283E}));
    starts.clear();
    slot_reset_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x022890, 0x0228C2, 0x0228CA}));
    starts.clear();
    panel_screen(&starts);
    // Ends at $0226C4, the start of picture_screen, which in turn ends at $022784, the start of
    // frame_screen. An instruction encoded in a different length would shift every later address
    // in the list.
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x0225F0, 0x0225FC, 0x022610, 0x022624, 0x022650,
                                             0x022696, 0x0226AA, 0x0226BE, 0x0226C4}));
    starts.clear();
    picture_screen(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x022700, 0x02273C, 0x022748, 0x022764, 0x022784}));
    starts.clear();
    coloured_screen(&starts);
    // Only the first piece is checked: $02283E + 4 + 8 = $02284A.
    EXPECT_EQ(starts.front(), 0x02284Au);
}

// The tile bases, the banner state and something in every register.
GuestCall screen(uint16_t parameter, uint16_t selector) {
    // The tile words all hold different values, so reading or writing the wrong one shows. $12 has
    // bits 0 and 7 clear, the two bits the listings set with BSET. The status register starts in
    // supervisor mode with interrupts masked and the condition codes clear.
    GuestCall c = GuestCall()
                      .ram16(ram::kOverlayTileBase, 0x0400)
                      .ram16(ram::kPictureTileBase, 0x0300)
                      .ram16(ram::kNextFreeTile, 0x1111)
                      .ram16(ram::kSlotTileBase, 0x2222)
                      .ram16(ram::kCursorRow, 9)
                      .ram16(ram::kBannerParameter, parameter)
                      .ram16(ram::kFieldCondition, selector)
                      .ram8(ram::kGameState, 0x12)
                      .sr(0x2700);
    // Sixteen nonzero words, as many as the clear loop of slot_reset_screen wipes.
    for (uint32_t i = 0; i < 16; ++i)
        c.ram16(ram::kSlotTags + 2 * i, static_cast<uint16_t>(0x100 + i));
    // D2, for example, starts as $D2D2D2D2. The filled high words reveal a word operation that
    // wrongly touches the whole register.
    for (int r = 0; r < 8; ++r) c.d(r, 0xD0D0D0D0u + 0x01010101u * r);
    // Stops at A6, because A7 is the guest stack pointer.
    for (int r = 0; r < 7; ++r) c.a(r, 0xA0A0A0A0u + 0x01010101u * r);
    return c;
}

std::vector<FloorCase> screen_cases() {
    // The number closing each case counts the library calls made by BSR or JSR. A routine reached
    // by a final BRA or JMP is not counted: FrameAndPreload has rules_step, inline_text, refresh
    // and draw_resource for 4, with tile_load left out.
    return {
        {"FrameAndPreloadDimmed", 0x022784, func_022784, put_screen<frame_screen>,
         [] { return screen(3, 2); }, 4},
        {"FrameAndPreloadPlain", 0x022784, func_022784, put_screen<frame_screen>,
         [] { return screen(3, 3); }, 4},
        {"PaletteCopyDimmed", 0x0227DC, func_0227DC, put_screen<frame_screen>,
         [] {
             // Entering at the loop head needs the registers the skipped code would have set: the
             // source at the resource's second palette line, $20 + 32 = $40 bytes in, the
             // destination line, and 7 in D0 for eight longs.
             return screen(0, 2).a(0, rom::kStripFrames + 0x40).a(1, ram::kPaletteLine1).d(0, 7);
         },
         0},
        {"Box", 0x0227F6, func_0227F6, put_screen<box_screen>, [] { return screen(5, 0); }, 4},
        {"BoxOfNoRows", 0x0227F6, func_0227F6, put_screen<box_screen>, [] { return screen(0, 0); },
         4},
        {"ColouredPicture", 0x02283E, func_02283E, put_screen<coloured_screen>,
         [] { return screen(1, 2); }, 3},
        {"SlotResetPicture", 0x022880, func_022880, put_screen<slot_reset_screen>,
         [] { return screen(1, 2); }, 3},
        {"FramedPanel", 0x0225D4, func_0225D4, put_screen<panel_screen>,
         [] {
             // Two different words at the sources of the panel's colour copies, so exchanging the
             // two moves would be noticed.
             return screen(1, 0)
                 .ram16(ram::kPaletteLine2 + 22, 0x0AAA)
                 .ram16(ram::kPaletteLine2 + 28, 0x0BBB);
         },
         13},
        {"Picture", 0x0226C4, func_0226C4, put_screen<picture_screen>,
         [] {
             // Selector 4 picks the table entry that put_resources fills with kChosenPicture.
             return screen(1, 0)
                 .ram16(ram::kPictureSelector, 4)
                 .ram16(ram::kSequenceTarget, 0x0040);
         },
         10},
    };
}

class ScreenAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    // Resets the guest after each case, even one that failed, so that no registers or memory carry
    // over into the next.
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
    // Each pair has to match the image routine at the same address; both inline printers share one
    // native function.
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
    // The addresses of the picture screen's pieces are the ones EachPieceBeginsWhereTheLastEnds
    // checks. They must be registered because an inline routine returns to an address behind its
    // block, where the native run looks up the code to continue with.
    add_panel_routines(table)
        .add(0x0226C4, func_0226C4)
        .add(0x022700, func_022700)
        .add(0x02273C, func_02273C)
        .add(0x022748, func_022748)
        .add(0x022764, func_022764);
    add_screen_routines(table);
    // The image must be complete before this point, as the setup is made from it together with the
    // table and the expected number of calls.
    const tvxq_test::AgreementSetup setup =
        tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls);
    tvxq_test::expect_native_matches_floor(c, setup);
}

INSTANTIATE_TEST_SUITE_P(OverlayScreens, ScreenAgreement, ::testing::ValuesIn(screen_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display_b
