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

#include "game/routines.h"
#include "runtime/recomp_ops.h"
#include "tests/game_display/display_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_display {
namespace {

using Asm = tvxq_test::Asm68k;

constexpr uint32_t kTeamTable = 0x0024D8;
constexpr uint32_t kTeamData = 0x0A0000;  // team n's data at + 16n
constexpr uint32_t kPalettes = 0x1571D6;
constexpr uint32_t kColours = 0x022358;
constexpr uint32_t kFieldGraphicsSet = 0x014126;
constexpr uint32_t kFieldLine = 0x0B0000;

// BSR.S from the current end of a to an absolute address.
Asm &bsr_short(Asm &a, uint32_t target) {
    const uint32_t disp = target - (a.pc() + 2);
    return a.w({static_cast<uint16_t>(0x6100 | (disp & 0xFF))});
}

void put_0222D2(tvxq_test::SyntheticRom &rom) {
    Asm(0x0222D2)
        .w({0xE548})                  // LSL.W #2,D0
        .w({0x41F8, 0x24D8})          // LEA $24D8.w,A0
        .w({0x2070, 0x0000})          // MOVEA.L 0(A0,D0.W),A0
        .w({0x3028, 0x0008})          // MOVE.W 8(A0),D0
        .w({0xED48})                  // LSL.W #6,D0
        .w({0x41F9, 0x0015, 0x71D6})  // LEA $1571D6,A0
        .w({0xD0C0})                  // ADDA.W D0,A0
        .w({0xD0C1})                  // ADDA.W D1,A0
        .w({0x4E75})
        .put(rom);
}

void put_02227C(tvxq_test::SyntheticRom &rom) {
    put_0222D2(rom);
    Asm a(0x02227C);
    a.w({0x48E7, 0xC000})      // MOVEM.L D0-D1,-(SP)
        .w({0x7220})           // MOVEQ #32,D1
        .w({0x3038, 0xE72C});  // MOVE.W $E72C.w,D0
    for (uint16_t team : {5, 13, 31, 48, 49, 50})
        a.w({0x0C40, team}).b_short(0x67, "chosen");  // CMPI.W #team,D0; BEQ.S
    a.w({0x7200})                                     // MOVEQ #0,D1
        .label("chosen");
    bsr_short(a, 0x0222D2)
        .w({0x2248})           // MOVEA.L A0,A1
        .w({0x3038, 0xE794})   // MOVE.W $E794.w,D0
        .w({0x0A41, 0x0020});  // EORI.W #32,D1
    bsr_short(a, 0x0222D2)
        .w({0x4CDF, 0x0003})  // MOVEM.L (SP)+,D0-D1
        .w({0x4E75})
        .put(rom);
}

void put_02225A(tvxq_test::SyntheticRom &rom) {
    put_02227C(rom);
    Asm a(0x02225A);
    a.w({0x48E7, 0x80F0});  // MOVEM.L D0/A0-A3,-(SP)
    bsr_short(a, 0x02227C)
        .w({0x45F8, 0xD96C})  // LEA $D96C.w,A2
        .w({0x47F8, 0xD98C})  // LEA $D98C.w,A3
        .w({0x7007})          // MOVEQ #7,D0
        .label("copy")
        .w({0x24D9})  // MOVE.L (A1)+,(A2)+
        .w({0x26D8})  // MOVE.L (A0)+,(A3)+
        .dbra(0, "copy")
        .w({0x4CDF, 0x0F01})  // MOVEM.L (SP)+,D0/A0-A3
        .w({0x4E75})
        .put(rom);
}

void put_0222F8(tvxq_test::SyntheticRom &rom) {
    Asm(0x0222F8)
        .w({0x48E7, 0x6080})                  // MOVEM.L D1-D2/A0,-(SP)
        .w({0x41F8, 0x24D8})                  // LEA $24D8.w,A0
        .w({0x3238, 0xE72C})                  // MOVE.W $E72C.w,D1
        .w({0xD0C1, 0xD0C1, 0xD0C1, 0xD0C1})  // ADDA.W D1,A0 four times
        .w({0x2050})                          // MOVEA.L (A0),A0
        .w({0x3028, 0x0008})                  // MOVE.W 8(A0),D0
        .w({0xD040})                          // ADD.W D0,D0
        .w({0x41F9, 0x0002, 0x2358})          // LEA $022358,A0
        .w({0x3030, 0x0000})                  // MOVE.W 0(A0,D0.W),D0
        .w({0x4A78, 0xE8C8})                  // TST.W $E8C8.w
        .b_short(0x67, "convert")
        .w({0x0C78, 0x0015, 0xEB9A})  // CMPI.W #21,$EB9A.w
        .b_short(0x66, "convert")
        .w({0x303C, 0x0030})  // MOVE.W #48,D0
        .label("convert")
        .w({0xD040})          // ADD.W D0,D0
        .w({0x3200})          // MOVE.W D0,D1
        .w({0x0241, 0x00F0})  // ANDI.W #$F0,D1
        .w({0x3400})          // MOVE.W D0,D2
        .w({0x0242, 0x000F})  // ANDI.W #$F,D2
        .w({0xE14A})          // LSL.W #8,D2
        .w({0x0240, 0x0F00})  // ANDI.W #$F00,D0
        .w({0xE048})          // LSR.W #8,D0
        .w({0x8042})          // OR.W D2,D0
        .w({0x8041})          // OR.W D1,D0
        .w({0x4CDF, 0x0106})  // MOVEM.L (SP)+,D1-D2/A0
        .w({0x4E75})
        .put(rom);
}

void put_0222EE(tvxq_test::SyntheticRom &rom) {
    put_0222F8(rom);
    Asm a(0x0222EE);
    bsr_short(a, 0x0222F8)
        .w({0x31C0, 0xD946})  // MOVE.W D0,$D946.w
        .w({0x4E75})
        .put(rom);
}

// The field graphics set stood in for: its palette line at kFieldLine.
void put_field_graphics_set(tvxq_test::SyntheticRom &rom) {
    Asm(kFieldGraphicsSet)
        .w({0x45F9, 0x000B, 0x0000})  // LEA $0B0000,A2
        .w({0x4E75})
        .put(rom);
}
void field_graphics_set() {
    ops::lea(ops::AbsL(kFieldLine), ops::An(2));
    ops::rts();
}

void put_022BBE(tvxq_test::SyntheticRom &rom) {
    put_field_graphics_set(rom);
    Asm(0x022BBE)
        .w({0x48E7, 0x00E0})                  // MOVEM.L A0-A2,-(SP)
        .w({0x4EB9, 0x0001, 0x4126})          // JSR $014126
        .w({0x41F8, 0xD92C})                  // LEA $D92C.w,A0
        .w({0x20DA, 0x20DA, 0x20DA, 0x20DA})  // MOVE.L (A2)+,(A0)+ eight times
        .w({0x20DA, 0x20DA, 0x20DA, 0x20DA})
        .w({0x4CDF, 0x0700})  // MOVEM.L (SP)+,A0-A2
        .w({0x4E75})
        .put(rom);
}

void put_022BB2(tvxq_test::SyntheticRom &rom) {
    put_022BBE(rom);
    put_02225A(rom);
    put_0222EE(rom);
    Asm a(0x022BB2);
    bsr_short(a, 0x022BBE)
        .b_word(0x61, 0x02225A)  // BSR.W $02225A
        .b_word(0x60, 0x0222EE)  // BRA.W $0222EE
        .put(rom);
}

void put_0224B0(tvxq_test::SyntheticRom &rom) {
    Asm(0x0224B0)
        .w({0x48E7, 0x70E0})  // MOVEM.L D1-D3/A0-A2,-(SP)
        .w({0x3038, 0xB072})  // MOVE.W $B072.w,D0
        .w({0x4278, 0xB072})  // CLR.W $B072.w
        .w({0x5340})          // SUBQ.W #1,D0
        .b_short(0x6B, "done")
        .w({0x31FC, 0x8000, 0xC37E})  // MOVE.W #$8000,$C37E.w
        .w({0x0838, 0x0002, 0xDC58})  // BTST #2,$DC58.w
        .b_short(0x66, "done")
        .w({0x31C0, 0xB066})          // MOVE.W D0,$B066.w
        .b_word(0x61, 0x022C1E)       // BSR.W $022C1E
        .w({0x08B8, 0x0006, 0xDC5C})  // BCLR #6,$DC5C.w
        .b_word(0x61, 0x0230C6)       // BSR.W $0230C6
        .label("done")
        .w({0x4CDF, 0x070E})  // MOVEM.L (SP)+,D1-D3/A0-A2
        .w({0x4E75})
        .put(rom);
}

void put_022472(tvxq_test::SyntheticRom &rom) {
    put_0224B0(rom);
    Asm(0x022472)
        .w({0x4A40})  // TST.W D0
        .b_short(0x67, "close")
        .w({0x48E7, 0xC080})          // MOVEM.L D0-D1/A0,-(SP)
        .w({0x31C0, 0xB072})          // MOVE.W D0,$B072.w
        .w({0x41F9, 0x00FF, 0xD584})  // LEA $FFD584,A0
        .w({0xE748})                  // LSL.W #3,D0
        .w({0x5340})                  // SUBQ.W #1,D0
        .label("line")
        .w({0x4298})  // CLR.L (A0)+
        .dbra(0, "line")
        .w({0x08F8, 0x0006, 0xDC5C})  // BSET #6,$DC5C.w
        .w({0x08F8, 0x0000, 0xDC5C})  // BSET #0,$DC5C.w
        .w({0x08F8, 0x0002, 0xDC5C})  // BSET #2,$DC5C.w
        .w({0x31FC, 0x8000, 0xC37E})  // MOVE.W #$8000,$C37E.w
        .w({0x4CDF, 0x0103})          // MOVEM.L (SP)+,D0-D1/A0
        .w({0x4E75})
        .label("close")
        .w({0x4278, 0xE2DA})  // CLR.W $E2DA.w, then on into $0224B0
        .put(rom);
}

void put_0228CA(tvxq_test::SyntheticRom &rom) {
    put_022472(rom);
    Asm(0x0228CA)
        .w({0x08B8, 0x0000, 0xDC58})  // BCLR #0,$DC58.w
        .b_short(0x67, "ret")
        .w({0x4240})             // CLR.W D0
        .b_word(0x60, 0x022472)  // BRA.W $022472
        .label("ret")
        .w({0x4E75})
        .put(rom);
}

// Team n's data with graphics index n % 8, the palette blocks, the colour
// table and the field line, the same for every case.
void team_tables(tvxq_test::SyntheticRom &rom) {
    for (uint32_t team = 0; team < 64; ++team) {
        rom.put32(kTeamTable + 4 * team, kTeamData + 16 * team);
        rom.put16(kTeamData + 16 * team + 8, static_cast<uint16_t>(team % 8));
    }
    for (uint32_t k = 0; k < 8; ++k) {
        for (uint32_t c = 0; c < 32; ++c)
            rom.put16(kPalettes + 64 * k + 2 * c, static_cast<uint16_t>(k << 8 | c * 37));
        rom.put16(kColours + 2 * k, static_cast<uint16_t>(0xF000 | (k * 0x0123 & 0x0777)));
    }
    for (uint32_t c = 0; c < 16; ++c)
        rom.put16(kFieldLine + 2 * c, static_cast<uint16_t>(0x0E00 | c));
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
int dispatched_calls(const AgreementCase &c) { return c.stands_in_field_set ? 1 : 0; }
void PrintTo(const AgreementCase &c, std::ostream *os) { *os << c.name; }

GuestCall teams(uint16_t first, uint16_t second) {
    return GuestCall()
        .d(0, 0xD0D0D0D0)
        .d(1, 0xD1D1D1D1)
        .d(2, 0xD2D2D2D2)
        .a(0, 0xA0)
        .a(1, 0xA1)
        .a(2, 0xA2)
        .a(3, 0xA3)
        .ram16(0xFFE72C, first)
        .ram16(0xFFE794, second);
}
GuestCall season(uint16_t first, uint16_t mode, uint16_t round) {
    return teams(first, 2).ram16(0xFFE8C8, mode).ram16(0xFFEB9A, round);
}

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
    GuestCall c = GuestCall().d(0, 0xFFFF0000u | d0).d(1, 0xD1).a(0, 0xA0).a(1, 0xA1).a(2, 0xA2);
    for (uint32_t i = 0; i < 2 * 224; ++i)
        c.ram16(0xFFD584 + 2 * i, static_cast<uint16_t>(0x5A00 | i));
    return c.ram16(0xFFB072, rows)
        .ram16(0xFFC37E, 0x0123)
        .ram16(0xFFE2DA, 0x0007)
        .ram16(0xFFB066, 0x0099)
        .ram8(0xFFDC58, state)
        .ram8(0xFFDC5C, flags);
}

// Only the ways through that stay inside these routines: the redraw calls
// the background build and the scroll fill, which have cases of their own.
std::vector<AgreementCase> refresh_cases() {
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

class NativeAgainstFloor : public DisplayTest,
                           public ::testing::WithParamInterface<AgreementCase> {};
std::string case_name(const ::testing::TestParamInfo<AgreementCase> &i) { return i.param.name; }

TEST_P(NativeAgainstFloor, NativeMatchesTheInterpretedCode) {
    const AgreementCase &c = GetParam();
    rom_ = tvxq_test::SyntheticRom();
    team_tables(rom_);
    c.code(rom_);
    // Natively the field graphics set is a stand-in routine; the floor runs
    // the same two instructions from the image.
    if (c.stands_in_field_set) table_.add(kFieldGraphicsSet, field_graphics_set);
    tvxq_test::expect_native_matches_floor({c.name, c.entry, c.unit, c.code, c.call},
                                           {[this] { install_rom(); },
                                            [this] {
                                                table_.remove(kFieldGraphicsSet);
                                                install_rom();
                                            },
                                            dispatched_calls(c)});
}

INSTANTIATE_TEST_SUITE_P(TeamPalettes, NativeAgainstFloor, ::testing::ValuesIn(palette_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(OverlayRefresh, NativeAgainstFloor, ::testing::ValuesIn(refresh_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(CallSitesOf02227C, NativeAgainstFloor,
                         ::testing::ValuesIn(call_site_cases()), case_name);

}  // namespace
}  // namespace game_display
