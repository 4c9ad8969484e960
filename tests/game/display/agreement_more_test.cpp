// The team palettes and the overlay refresh against
// the interpreter floor running the same
// 68000 code, assembled here at the routines' addresses: registers,
// condition codes, work RAM, the VDP memories and the bus accesses must
// agree, and the cycles a routine charges must be what the native timing
// table gives for the path the floor takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"
#include "tests/game/display/display_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_display {
namespace {

using tvxq_test::Asm68k;

constexpr uint32_t kTeamData = 0x0A0000;  // team n's data at + 16n
// The listing of $022BBE names this address as a literal in its JSR, so the two must stay equal.
constexpr uint32_t kFieldGraphicsSet = 0x014126;

// D0 is a team number and D1 a byte offset into that team's 64-byte palette block, 0 or 32 for its
// first or second line. The number picks a long pointer, and the word at 8 in the data it points
// to is the graphics index, which is multiplied by 64. The address comes back in A0; D0 is left
// holding the scaled index, so callers that need it save it.
void put_0222D2(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x0222D2, R"(
            LSL.W   #2,D0
            LEA     $24D8.w,A0
            MOVEA.L 0(A0,D0.W),A0
            MOVE.W  8(A0),D0
            LSL.W   #6,D0
            LEA     $1571D6,A0
            ADDA.W  D0,A0
            ADDA.W  D1,A0
            RTS
    )")
        .put(rom);
}

// Teams 5, 13, 31, 48, 49 and 50 on the first side take the second line of their block, and all
// others take the first. The EORI then gives the other side the opposite line, so two equal teams
// still get different ones: for 50 against 50 with index 2, A1 is block offset 128 + 32 and A0 is
// 128. A1 belongs to the first side and A0 to the second, and D0 and D1 are restored.
void put_02227C(tvxq_test::SyntheticRom &rom) {
    put_0222D2(rom);
    Asm68k(0x02227C, R"(
            MOVEM.L D0-D1,-(SP)
            MOVEQ   #32,D1
            MOVE.W  $E72C.w,D0
            CMPI.W  #5,D0
            BEQ.S   chosen
            CMPI.W  #13,D0
            BEQ.S   chosen
            CMPI.W  #31,D0
            BEQ.S   chosen
            CMPI.W  #48,D0
            BEQ.S   chosen
            CMPI.W  #49,D0
            BEQ.S   chosen
            CMPI.W  #50,D0
            BEQ.S   chosen
            MOVEQ   #0,D1
    chosen: BSR.S   $0222D2
            MOVEA.L A0,A1
            MOVE.W  $E794.w,D0
            EORI.W  #32,D1
            BSR.S   $0222D2
            MOVEM.L (SP)+,D0-D1
            RTS
    )")
        .put(rom);
}

// Eight longs per side make one 32-byte palette line each, the first side's to $D96C and the
// second's directly behind it at $D98C. The register save has to surround the BSR, because $02227C
// hands its results back in A0 and A1.
void put_02225A(tvxq_test::SyntheticRom &rom) {
    put_02227C(rom);
    Asm68k(0x02225A, R"(
            MOVEM.L D0/A0-A3,-(SP)
            BSR.S   $02227C
            LEA     $D96C.w,A2
            LEA     $D98C.w,A3
            MOVEQ   #7,D0
    copy:   MOVE.L  (A1)+,(A2)+
            MOVE.L  (A0)+,(A3)+
            DBRA    D0,copy
            MOVEM.L (SP)+,D0/A0-A3
            RTS
    )")
        .put(rom);
}

// Four word additions of the team number index the table of longs. The colour found is replaced by
// 48 when $E8C8 is nonzero and $EB9A is 21. The conversion doubles the colour, swaps its low and
// third nibbles and drops the top one, so $0123 becomes $0246 and then $0642. The result stays in
// D0, the one register not restored.
void put_0222F8(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x0222F8, R"(
            MOVEM.L D1-D2/A0,-(SP)
            LEA     $24D8.w,A0
            MOVE.W  $E72C.w,D1
            ADDA.W  D1,A0
            ADDA.W  D1,A0
            ADDA.W  D1,A0
            ADDA.W  D1,A0
            MOVEA.L (A0),A0
            MOVE.W  8(A0),D0
            ADD.W   D0,D0
            LEA     $022358,A0
            MOVE.W  0(A0,D0.W),D0
            TST.W   $E8C8.w
            BEQ.S   convert
            CMPI.W  #21,$EB9A.w
            BNE.S   convert
            MOVE.W  #48,D0
    convert:
            ADD.W   D0,D0
            MOVE.W  D0,D1
            ANDI.W  #$F0,D1
            MOVE.W  D0,D2
            ANDI.W  #$F,D2
            LSL.W   #8,D2
            ANDI.W  #$F00,D0
            LSR.W   #8,D0
            OR.W    D2,D0
            OR.W    D1,D0
            MOVEM.L (SP)+,D1-D2/A0
            RTS
    )")
        .put(rom);
}

// $D946 is word 13 of the 16-word line that $022BBE copies to $D92C, so this store only lasts if
// it comes after that copy.
void put_0222EE(tvxq_test::SyntheticRom &rom) {
    put_0222F8(rom);
    Asm68k(0x0222EE, R"(
            BSR.S   $0222F8
            MOVE.W  D0,$D946.w
            RTS
    )")
        .put(rom);
}

// The field graphics set of the first team, as the floor runs it.
void put_field_graphics_set(tvxq_test::SyntheticRom &rom) {
    // The eight listed team numbers force category 1 whatever the table says. Category 3 returns
    // fixed pointers and also writes $E6B0 and $E6D4. Otherwise category * 5 + $E6D4 selects a
    // byte whose high nibble indexes two pointer tables and whose low nibble picks a 32-byte
    // palette line: $12 gives table offset 4 and line offset 64. The pointers come back in A0, A1
    // and A2.
    Asm68k(kFieldGraphicsSet, R"(
            MOVEM.L D0-D1,-(SP)
            MOVE.W  $E72C.w,D0
            LSL.W   #2,D0
            LEA     $24D8.w,A0
            MOVEA.L 0(A0,D0.W),A0
            MOVE.W  8(A0),D0
            LEA     $01423C,A1
            MOVE.B  0(A1,D0.W),D0
            CMPI.W  #60,$E72C.w
            BEQ.S   forced
            CMPI.W  #61,$E72C.w
            BEQ.S   forced
            CMPI.W  #62,$E72C.w
            BEQ.S   forced
            CMPI.W  #42,$E72C.w
            BEQ.S   forced
            CMPI.W  #43,$E72C.w
            BEQ.S   forced
            CMPI.W  #56,$E72C.w
            BEQ.S   forced
            CMPI.W  #57,$E72C.w
            BEQ.S   forced
            CMPI.W  #64,$E72C.w
            BNE.S   category
forced:     MOVE.W  #1,D0
category:   CMPI.W  #3,D0
            BNE.S   selector
            MOVE.W  #$FFFF,$E6B0.w
            CLR.W   $E6D4.w
            LEA     $17D494,A0
            LEA     $18B0E8,A1
            LEA     $18B0C8,A2
            MOVEM.L (SP)+,D0-D1
            RTS
selector:   MULU    #5,D0
            ADD.W   $E6D4.w,D0
            LEA     $0141FC,A0
            MOVE.B  0(A0,D0.W),D0
            MOVE.W  D0,D1
            LSR.W   #4,D0
            LSL.W   #2,D0
            ANDI.W  #$000F,D1
            LSL.W   #5,D1
            LEA     $01420C,A0
            LEA     $014224,A1
            MOVEA.L 0(A0,D0.W),A0
            MOVEA.L 0(A1,D0.W),A1
            LEA     $18B048,A2
            ADDA.W  D1,A2
            MOVEM.L (SP)+,D0-D1
            RTS
    )")
        .put(rom);
}

// Of the three pointers $014126 returns, only A2 is used here, as the source of the 32-byte copy.
// A0 to A2 are saved around the call because it overwrites all of them.
void put_022BBE(tvxq_test::SyntheticRom &rom) {
    put_field_graphics_set(rom);
    Asm68k(0x022BBE, R"(
            MOVEM.L A0-A2,-(SP)
            JSR     $014126
            LEA     $D92C.w,A0
            MOVE.L  (A2)+,(A0)+
            MOVE.L  (A2)+,(A0)+
            MOVE.L  (A2)+,(A0)+
            MOVE.L  (A2)+,(A0)+
            MOVE.L  (A2)+,(A0)+
            MOVE.L  (A2)+,(A0)+
            MOVE.L  (A2)+,(A0)+
            MOVE.L  (A2)+,(A0)+
            MOVEM.L (SP)+,A0-A2
            RTS
    )")
        .put(rom);
}

// The order matters: the whole line at $D92C is copied first, and the final step then replaces one
// word in it. That step is a tail branch, so its RTS returns to this routine's caller with the
// converted colour still in D0.
void put_022BB2(tvxq_test::SyntheticRom &rom) {
    put_022BBE(rom);
    put_02225A(rom);
    put_0222EE(rom);
    Asm68k(0x022BB2, R"(
            BSR.S   $022BBE
            BSR.W   $02225A
            BRA.W   $0222EE
    )")
        .put(rom);
}

// The row count is cleared as soon as it is read, so a second close finds nothing to do. Zero rows
// become -1 and leave at once. Otherwise D0 is already the rows less one that the background build
// expects in $B066. With bit 2 of $DC58 set, $C37E is still written but the redraw is left out. D0
// is not restored and returns that reduced count.
void put_0224B0(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x0224B0, R"(
            MOVEM.L D1-D3/A0-A2,-(SP)
            MOVE.W  $B072.w,D0
            CLR.W   $B072.w
            SUBQ.W  #1,D0
            BMI.S   done
            MOVE.W  #$8000,$C37E.w
            BTST    #2,$DC58.w
            BNE.S   done
            MOVE.W  D0,$B066.w
            BSR.W   $022C1E
            BCLR    #6,$DC5C.w
            BSR.W   $0230C6
    done:   MOVEM.L (SP)+,D1-D3/A0-A2
            RTS
    )")
        .put(rom);
}

// Opening clears eight longs per row, 32 bytes, so 28 rows clear 896 bytes. It then asks for the
// scroll transfer through bits 0 and 6 of $DC5C, and bit 2 puts it ahead of the sprite job in the
// next frame. Closing runs off the end into $0224B0, so the listing must be exactly 62 bytes long;
// a short address form in the LEA of $FFD584 would leave a gap there.
void put_022472(tvxq_test::SyntheticRom &rom) {
    put_0224B0(rom);
    Asm68k(0x022472, R"(
            TST.W   D0
            BEQ.S   close
            MOVEM.L D0-D1/A0,-(SP)
            MOVE.W  D0,$B072.w
            LEA     $FFD584,A0
            LSL.W   #3,D0
            SUBQ.W  #1,D0
    line:   CLR.L   (A0)+
            DBRA    D0,line
            BSET    #6,$DC5C.w
            BSET    #0,$DC5C.w
            BSET    #2,$DC5C.w
            MOVE.W  #$8000,$C37E.w
            MOVEM.L (SP)+,D0-D1/A0
            RTS
    close:  CLR.W   $E2DA.w                 ; then on into $0224B0
    )")
        .put(rom);
}

// BCLR tests the request and withdraws it in one step, so each request is served once. The cleared
// D0 selects the close path of $022472, which returns directly to the caller.
void put_0228CA(tvxq_test::SyntheticRom &rom) {
    put_022472(rom);
    Asm68k(0x0228CA, R"(
            BCLR    #0,$DC58.w
            BEQ.S   ret
            CLR.W   D0
            BRA.W   $022472
    ret:    RTS
    )")
        .put(rom);
}

// Team n's data with graphics index n % 8, the palette blocks, the colour
// table and the field line, the same for every case.
void team_tables(tvxq_test::SyntheticRom &rom) {
    // Indices repeat every eight teams, so 4 and 60 share block 4 and differ only in the line they
    // are given.
    for (uint32_t team = 0; team < 64; ++team) {
        rom.put32(rom::kTeamTable + 4 * team, kTeamData + 16 * team);
        rom.put16(kTeamData + 16 * team + 8, static_cast<uint16_t>(team % 8));
    }
    for (uint32_t k = 0; k < 8; ++k) {
        for (uint32_t c = 0; c < 32; ++c)
            rom.put16(rom::kTeamPalettes + 64 * k + 2 * c, static_cast<uint16_t>(k << 8 | c * 37));
        // The mask keeps each colour nibble at 7 or below, so doubling cannot carry into the next
        // one. The $F on top has to vanish in the conversion.
        rom.put16(rom::kTeamColours + 2 * k, static_cast<uint16_t>(0xF000 | (k * 0x0123 & 0x0777)));
    }
    for (uint32_t c = 0; c < 16; ++c)
        rom.put16(rom::kPaletteLines + 2 * c, static_cast<uint16_t>(0x0E00 | c));
}

struct AgreementCase {
    const char *name;
    uint32_t entry;
    RecompRoutine unit;
    void (*code)(tvxq_test::SyntheticRom &);
    std::function<GuestCall()> call;
    bool stands_in_field_set = false;  // the field graphics set is called
};
// The field graphics set is reached through the dispatch table, not
// directly, but its call site reads its slot back all the same.
int dispatched_calls(const AgreementCase &) { return 0; }
void PrintTo(const AgreementCase &c, std::ostream *os) { *os << c.name; }

// The two team numbers go to work RAM; the registers only hold filler, and a case that passes its
// arguments in D0 and D1 sets them again on top.
GuestCall teams(uint16_t first, uint16_t second) {
    return GuestCall()
        .d(0, 0xD0D0D0D0)
        .d(1, 0xD1D1D1D1)
        .d(2, 0xD2D2D2D2)
        .a(0, 0xA0)
        .a(1, 0xA1)
        .a(2, 0xA2)
        .a(3, 0xA3)
        .ram16(ram::kTeamNumberSide1, first)
        .ram16(ram::kTeamNumberSide2, second);
}
GuestCall season(uint16_t first, uint16_t mode, uint16_t round) {
    return teams(first, 2).ram16(ram::kSetupMode, mode).ram16(ram::kCurrentRound, round);
}

// Team $13 is 19, index 3, so its block starts at offset 192, and the $FFFF above it must be
// ignored. Team 63 with the second line gives 448 + 32. Team 11 has colour $F361, which converts
// to $02C6; in mode 1 and round 21 it is replaced by 48, giving $0060. Team 6 in round 20 passes
// the first test but fails the second, so it keeps its own colour and gives $04AC.
std::vector<AgreementCase> palette_cases() {
    return {
        {"BlockOfTeam", 0x0222D2, func_0222D2, put_0222D2,
         [] { return teams(0, 0).d(0, 0xFFFF0013).d(1, 0); }},
        {"BlockSecondVariant", 0x0222D2, func_0222D2, put_0222D2,
         [] { return teams(0, 0).d(0, 0x0000003F).d(1, 32); }},
        {"ColourOutsideASeason", 0x0222F8, func_0222F8, put_0222F8,
         [] { return season(11, 0, 21); }},
        {"ColourOfTheLastRound", 0x0222F8, func_0222F8, put_0222F8,
         [] { return season(11, 1, 21); }},
        {"ColourOfAnotherRound", 0x0222F8, func_0222F8, put_0222F8,
         [] { return season(6, 1, 20); }},
        {"ColourIntoTheField", 0x0222EE, func_0222EE, put_0222EE, [] { return season(5, 0, 0); }},
        {"FieldLine", 0x022BBE, func_022BBE, put_022BBE, [] { return teams(3, 4); }, true},
    };
}

// The palette lines of both teams, and everything that calls them: the
// return addresses the two BSR.S to 0222D2 leave on the stack ($0222AE and
// $0222BA) follow from the routine's instruction forms.
std::vector<AgreementCase> call_site_cases() {
    // Teams 13, 50, 48 and 31 are among the six that take the second line, while 7 and 4 are not.
    // The last case runs all three palette steps, and its mode and round make the replaced colour
    // the word that ends up in $D946.
    return {
        {"PointersSwapped", 0x02227C, func_02227C, put_02227C, [] { return teams(13, 2); }},
        {"PointersLastOfTheSix", 0x02227C, func_02227C, put_02227C, [] { return teams(50, 50); }},
        {"PointersPlain", 0x02227C, func_02227C, put_02227C, [] { return teams(7, 15); }},
        {"LinesSwapped", 0x02225A, func_02225A, put_02225A, [] { return teams(48, 3); }},
        {"LinesPlain", 0x02225A, func_02225A, put_02225A, [] { return teams(4, 60); }},
        {"ScenePalette", 0x022BB2, func_022BB2, put_022BB2, [] { return season(31, 1, 21); }, true},
    };
}

// Work RAM the overlay refresh reads and writes, with something in every
// word it may clear.
GuestCall overlay(uint16_t d0, uint16_t rows, uint8_t state = 0, uint8_t flags = 0x10) {
    // The row count is a word, so the upper half of D0 is filled to catch a test or shift that
    // uses the full register. The buffer gets 448 nonzero words, which makes both the cleared part
    // and the untouched rest visible.
    GuestCall c = GuestCall().d(0, 0xFFFF0000u | d0).d(1, 0xD1).a(0, 0xA0).a(1, 0xA1).a(2, 0xA2);
    for (uint32_t i = 0; i < 2 * 224; ++i)
        c.ram16(ram::kHscrollBuffer + 2 * i, static_cast<uint16_t>(0x5A00 | i));
    // These words start nonzero so that a store or a clear shows up. The background row count must
    // keep its value in every case here, as only the redraw writes it.
    return c.ram16(ram::kOverlayRows, rows)
        .ram16(ram::kScrollFillPosition, 0x0123)
        .ram16(ram::kBannerKind, 0x0007)
        .ram16(ram::kBackgroundRows, 0x0099)
        .ram8(ram::kGameState, state)
        .ram8(ram::kDisplayFlags, flags);
}

// Only the ways through that stay inside these routines: the redraw calls
// the background build and the scroll fill, which have cases of their own.
std::vector<AgreementCase> refresh_cases() {
    // Each case that closes open rows has state bit 2 set, as in $04 and $05, which stops it
    // before the redraw. With no rows open the exit comes earlier, so state $01 or 0 will do. One
    // row clears 8 longs, and 28 rows clear 224, exactly the filled buffer. State $05 must end as
    // $04 where the close was asked for, but stay $05 when $0224B0 is entered directly.
    return {
        {"OpenOneRow", 0x022472, func_022472, put_022472, [] { return overlay(1, 0); }},
        {"OpenTheWholeView", 0x022472, func_022472, put_022472,
         [] { return overlay(28, 3, 0, 0x47); }},
        {"CloseNothingOpen", 0x022472, func_022472, put_022472, [] { return overlay(0, 0); }},
        {"CloseBetweenPlays", 0x022472, func_022472, put_022472,
         [] { return overlay(0, 6, 0x04); }},
        {"CloseDirectlyBetweenPlays", 0x0224B0, func_0224B0, put_0224B0,
         [] { return overlay(9, 2, 0x05); }},
        {"CloseDirectlyNothingOpen", 0x0224B0, func_0224B0, put_0224B0,
         [] { return overlay(9, 0); }},
        {"CloseNotAskedFor", 0x0228CA, func_0228CA, put_0228CA, [] { return overlay(4, 6, 0x04); }},
        {"CloseAskedForBetweenPlays", 0x0228CA, func_0228CA, put_0228CA,
         [] { return overlay(4, 6, 0x05); }},
        {"CloseAskedForNothingOpen", 0x0228CA, func_0228CA, put_0228CA,
         [] { return overlay(4, 0, 0x01); }},
    };
}

// The display fixture is already a test class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class NativeAgainstFloor : public DisplayTest,
                           public ::testing::WithParamInterface<AgreementCase> {};
// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within one instantiation.
std::string case_name(const ::testing::TestParamInfo<AgreementCase> &i) { return i.param.name; }

TEST_P(NativeAgainstFloor, NativeMatchesTheInterpretedCode) {
    const AgreementCase &c = GetParam();
    // Every case starts from a fresh image, and both the tables and the code have to be in it
    // before the setup steps below install it.
    rom_ = tvxq_test::SyntheticRom();
    team_tables(rom_);
    c.code(rom_);
    // The field graphics set is native and called directly; the floor runs
    // its instructions from the image.
    tvxq_test::expect_native_matches_floor(
        {c.name, c.entry, c.unit, c.code, c.call},
        {[this] { install_rom(); }, [this] { install_rom(); }, dispatched_calls(c)});
}

INSTANTIATE_TEST_SUITE_P(TeamPalettes, NativeAgainstFloor, ::testing::ValuesIn(palette_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(OverlayRefresh, NativeAgainstFloor, ::testing::ValuesIn(refresh_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(CallSitesOf02227C, NativeAgainstFloor,
                         ::testing::ValuesIn(call_site_cases()), case_name);

}  // namespace
}  // namespace game_display
