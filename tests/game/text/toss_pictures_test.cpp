// The pictures of the pre-game toss: the font copies, the title, call,
// remapped and animation pictures with their tile bases, the teams'
// colours, the call highlight and the animation frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;

// The arguments of one window draw, compared as a whole; base is the tile base the caller passed
// in D4.
struct Draw {
    uint32_t map, tiles;
    uint16_t column, row, width, height, base, palettes;
    uint32_t palette;
    bool operator==(const Draw &) const = default;
};
std::vector<Draw> s_draws;
// A flat sequence in which routine addresses, call sites and arguments follow each other, so
// expected lists must match the push order of the doubles below.
std::vector<uint32_t> s_log;

uint16_t w(int r) { return static_cast<uint16_t>(g_cpu.D[r]); }
void advance_d4(uint32_t descriptor) {
    // Moves the tile base behind the loaded tiles, without bit 15 of the count. The next picture's
    // base in a test therefore depends on the counts stored in SetUp.
    const uint16_t count = m68k_read16(descriptor) & 0x7FFF;
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000) | static_cast<uint16_t>(w(4) + count);
}
void draw_window() {
    // Addresses are cut to the 24 bits of the 68000 bus. A0 is recorded only when D5 is non-zero;
    // otherwise a leftover value in it would upset the comparison.
    s_draws.push_back({g_cpu.A[1] & 0xFFFFFF, g_cpu.A[2] & 0xFFFFFF, w(0), w(1), w(2), w(3), w(4),
                       w(5), w(5) ? g_cpu.A[0] & 0xFFFFFF : 0});
    advance_d4(g_cpu.A[2]);
    recomp_rts();
}
// A call with an 8-byte inline block or an inline text: returns behind it.
void load_tiles() {
    // The return address doubles as the address of the inline block, so logging it identifies the
    // call site. It is pushed along with the routine and the tile base before D4 changes.
    const uint32_t at = m68k_read32(g_cpu.A[7]);
    s_log.push_back(0x01C820);
    s_log.push_back(at);
    s_log.push_back(w(4));
    advance_d4(g_cpu.A[2]);
    m68k_write32(g_cpu.A[7], at + 8);
    recomp_rts();
}
void inline_text() {
    const uint32_t at = m68k_read32(g_cpu.A[7]);
    s_log.push_back(at);
    // The length word counts from its own start, so the text is skipped together with it. Only the
    // text's address is logged, not the routine's.
    m68k_write32(g_cpu.A[7], at + m68k_read16(at));
    recomp_rts();
}
// The table takes plain functions, which cannot carry data, so the address to log is a template
// argument.
template <uint32_t A>
void logged() {
    s_log.push_back(A);
    recomp_rts();
}
void upload_remapped() {
    s_log.push_back(0x01C71A);
    s_log.push_back(g_cpu.A[0] & 0xFFFFFF);
    // Stands for an upload of five tiles; the base of the picture after it moves by the same five.
    g_cpu.D[4] += 5;
    recomp_rts();
}
void draw_remapped() {
    s_log.push_back(0x01C690);
    s_log.push_back(g_cpu.A[1] & 0xFFFFFF);
    // D2 and D3 are the width and height drawn, which can be less than the size stored in the map.
    s_log.push_back(w(2));
    s_log.push_back(w(3));
    recomp_rts();
}

// A resource: palette at +$40, map at +$100 of width x height, count at +8.
void resource(tvxq_test::SyntheticRom &r, uint32_t at, uint16_t width, uint16_t height,
              uint16_t tiles) {
    r.put32(at, 0x40).put32(at + 4, 0x100).put16(at + 8, tiles);
    r.put16(at + 0x100, width).put16(at + 0x102, height);
}

class Toss : public ::testing::Test {
protected:
    void SetUp() override {
        rom_.put16(0x146E88, 0x8000 | 96);  // packed font, 96 tiles
        resource(rom_, rom::kTitlePicture, 40, 28, 300);
        resource(rom_, rom::kSecondTitle, 20, 6, 50);
        resource(rom_, rom::kCallPicture, 37, 14, 120);
        resource(rom_, rom::kOutcomePicture, 24, 20, 0);
        resource(rom_, rom::kTossAnimation, 16, 176, 80);
        // Length words of inline texts, read by the inline_text double. They decide where
        // execution resumes: 0x013A9A + 8 is 0x013AA2, which has to be in the routine table, as a
        // real piece or a logging double.
        for (uint32_t at : {0x013A9Au, 0x013AD2u, 0x013BB6u, 0x013BF4u, 0x013CF8u, 0x013DE8u,
                            0x013E34u, 0x013D10u})
            rom_.put16(at, 8);
        // 0x013D34 + 36 is 0x013D58, a logging double that ends the chain behind the team prompt.
        rom_.put16(0x013D34, 36);
        // Team colours: index i's two lines, colour words $iL0c (L line 0/1, c colour).
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t l = 0; l < 2; ++l)
                for (uint32_t c = 0; c < 16; ++c)
                    rom_.put16(rom::kTeamPalettes + 64 * i + 32 * l + 2 * c,
                               static_cast<uint16_t>(i << 12 | l << 8 | c));
        rom_.put32(0x01420C, 0x654320);              // the field picture of selector 0
        rom_.put32(0x040000, 0).put16(0x040008, 2);  // first team's data: index 2
        rom_.put16(0x041008, 3);                     // second team's: index 3
        rom_.install();
        tvxq_test::guest_reset();
        // The routines under test and the pieces they resume in behind inline blocks are real; the
        // other table entries below are doubles.
        const std::pair<uint32_t, void (*)(void)> own[] = {
            {0x013996, func_013996}, {0x0139AE, func_0139AE}, {0x013A6E, func_013A6E},
            {0x013AA2, func_013AA2}, {0x013B88, func_013B88}, {0x013BBE, func_013BBE},
            {0x013BFC, func_013BFC}, {0x013DBE, func_013DBE}, {0x013DF0, func_013DF0},
            {0x013D00, func_013D00}, {0x013D18, func_013D18}, {0x014126, func_014126}};
        for (auto [a, f] : own) table_.add(a, f);
        table_.add(0x01C79C, draw_window).add(0x01C820, load_tiles).add(0x01CCD4, inline_text);
        table_.add(0x01C672, logged<0x01C672>).add(0x01C690, draw_remapped);
        table_.add(0x01C71A, upload_remapped);
        table_.add(0x0139C6, logged<0x0139C6>).add(0x013ADA, logged<0x013ADA>);
        table_.add(0x013D62, logged<0x013D62>).add(0x013E3C, logged<0x013E3C>);
        table_.add(0x01CB30, logged<0x01CB30>).add(0x0136CC, logged<0x0136CC>);
        table_.add(0x01480E, logged<0x01480E>).add(0x013D58, logged<0x013D58>);
        table_.install();
        s_draws.clear();
        s_log.clear();
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

TEST_F(Toss, TwoFontCopies) {
    const GuestCallResult r = GuestCall().d(4, 0x0010).run(0x013996, func_013996);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(peek16(ram::kTextTileBase), 0x0010u);
    EXPECT_EQ(peek16(ram::kSecondFontTileBase), 0x0010u + 96);
    // The first copy loads at 0x0010 and its 96 tiles move the base to 0x0070 for the second. Each
    // call site plus 8 is where the code resumes, the last one at the logged 0x0139C6.
    const std::vector<uint32_t> want = {0x01C820, 0x0139A6,    0x0010,  0x01C820,
                                        0x0139BE, 0x0010 + 96, 0x0139C6};
    EXPECT_EQ(s_log, want);
    EXPECT_EQ(r.after.cpu.A[2], 0x146E88u);
}

TEST_F(Toss, TitlePicturesAndTheFieldPicture) {
    const GuestCallResult r = GuestCall().d(4, 0x0100).run(0x013A6E, func_013A6E);
    EXPECT_TRUE(r.returned_to_slot());
    // The first title's 300 tiles put the second at 0x022C, and the same value has to be stored as
    // the number tile base.
    const std::vector<Draw> want = {
        {rom::kTitlePicture + 0x100, rom::kTitlePicture + 8, 0, 0, 40, 28, 0x0100, 0, 0},
        {rom::kSecondTitle + 0x100, rom::kSecondTitle + 8, 0, 0, 20, 6, 0x0100 + 300, 0, 0}};
    EXPECT_EQ(s_draws, want);
    EXPECT_EQ(peek16(ram::kNumberTileBase), 0x0100u + 300);
    EXPECT_EQ(s_log, (std::vector<uint32_t>{0x013A9A, 0x013AD2, 0x013ADA}));
    // The field picture of the first team's category goes on in A0-A2.
    EXPECT_EQ(r.after.cpu.A[0], 0x654320u);
    EXPECT_EQ(r.after.cpu.A[1], 0x654320u);
    EXPECT_EQ(r.after.cpu.A[2], 0x654320u);
}

// From the call picture to the team prompt: tile bases, the remapped
// picture, the animation's palette lines and the teams' colours.
TEST_F(Toss, CallRemapAndAnimationPictures) {
    struct Row {
        uint16_t first_team;
        uint16_t line2_from, line3_from;  // colour word high bytes: index << 4 | line
    } rows[] = {{7, 0x31, 0x20}, {13, 0x30, 0x21}, {31, 0x30, 0x21},
                {5, 0x30, 0x21}, {50, 0x30, 0x21}, {30, 0x31, 0x20}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.first_team);
        s_draws.clear();
        s_log.clear();
        GuestCall call;
        // Fills both palette lines with a marker, so that colours the routine must leave alone can
        // be told from those it writes.
        for (uint32_t i = 0; i < 64; i += 2) call.ram16(ram::kPaletteLine2 + i, 0xEEEE);
        const GuestCallResult r = call.d(4, 0x0200)
                                      .ram32(ram::kTeamData1, 0x040000)
                                      .ram32(ram::kTeamData2, 0x041000)
                                      .ram16(ram::kTeamNumberSide1, row.first_team)
                                      .ram8(ram::kSavedGameState, 0xFF)
                                      .run(0x013B88, func_013B88);
        EXPECT_TRUE(r.returned_to_slot());
        ASSERT_EQ(s_draws.size(), 2u);
        // Only 29 of the map's 37 columns are drawn here; the highlight test below draws windows
        // of 8 columns, and 29 + 8 is 37.
        EXPECT_EQ(s_draws[0], (Draw{rom::kCallPicture + 0x100, rom::kCallPicture + 8, 0, 0, 29, 14,
                                    0x0200, 0, 0}));
        // 120 tiles of the call picture and then the five of the remapped upload give bases 0x0278
        // and 0x027D.
        EXPECT_EQ(peek16(ram::kTallTextTileBase), 0x0200u + 120);
        EXPECT_EQ(peek16(ram::kPictureTileBase), 0x0200u + 125);
        // The palette address passed lies 64 bytes, two lines of 16 colours, before the resource's
        // palette.
        EXPECT_EQ(s_draws[1], (Draw{rom::kTossAnimation + 0x100, rom::kTossAnimation + 8, 0, 0, 16,
                                    11, 0x0200 + 125, 12, rom::kTossAnimation + 0x40 - 64}));
        // The remapped picture is drawn 11 rows high although its map has 20. Its upload source,
        // +10, is just behind the count word at +8.
        const std::vector<uint32_t> head = {
            0x013BB6, 0x01C672, 0x01C690, rom::kOutcomePicture + 0x100,
            24,       11,       0x01C71A, rom::kOutcomePicture + 10,
            0x013BF4, 0x013CF8};
        // The log goes on after this head, so only its beginning and its last entry are compared;
        // the size check keeps the range within the vector.
        ASSERT_GE(s_log.size(), head.size());
        EXPECT_EQ(std::vector<uint32_t>(s_log.begin(), s_log.begin() + head.size()), head);
        EXPECT_EQ(s_log.back(), 0x013D58u);  // through the team prompt
        EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 100u);
        EXPECT_EQ(g_ram[ram::kSavedGameState & 0xFFFF], 0u);
        for (uint32_t c = 0; c < 16; ++c) {
            const bool team = (c >= 5 && c <= 7) || c >= 10;
            EXPECT_EQ(peek16(ram::kPaletteLine2 + 2 * c),
                      team ? (row.line2_from << 8 | c) : 0xEEEEu)
                << c;
            EXPECT_EQ(peek16(ram::kPaletteLine3 + 2 * c),
                      team ? (row.line3_from << 8 | c) : 0xEEEEu)
                << c;
        }
    }
}

TEST_F(Toss, CallHighlight) {
    // D0 is the first column of the 8-column window, and 29 selects the last eight columns of the
    // call picture.
    for (uint16_t call : {0, 29}) {
        s_draws.clear();
        s_log.clear();
        GuestCall()
            .d(0, call)
            .d(4, 0x0300)
            .ram16(ram::kPictureTileBase, 0x0400)
            .ram16(ram::kScreenFrames, 0x8000)
            .run(0x013DBE, func_013DBE);
        ASSERT_GE(s_draws.size(), 1u);
        EXPECT_EQ(s_draws[0],
                  (Draw{rom::kCallPicture + 0x100, 0x000074, call, 0, 8, 14, 0x0300, 0, 0}));
        EXPECT_EQ(s_draws[1].base, 0x0400u);  // the animation with the tiles at $FFB034
    }
}

TEST_F(Toss, AnimationFrames) {
    // A frame lasts six timer counts: 5 is still frame 0, 6 is frame 1 and 95 is frame 15. From 96
    // on, 16 times 6, the animation is over, and negative timers hold frame 0.
    struct Row {
        int16_t timer;
        int frame;  // -1: the animation is over
    } rows[] = {{-120, 0}, {-1, 0},  {5, 0},   {6, 1},   {11, 1},
                {94, 15},  {95, 15}, {96, -1}, {200, -1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.timer);
        s_draws.clear();
        s_log.clear();
        const GuestCallResult r = GuestCall()
                                      .d(4, 0x0500)
                                      .ram16(ram::kScreenFrames, static_cast<uint16_t>(row.timer))
                                      .run(0x013DF0, func_013DF0);
        EXPECT_TRUE(r.returned_to_slot());
        // When it is over nothing is drawn and the code passes a text at 0x013E34 into 0x013E3C;
        // while it runs, it continues at 0x013D62 instead.
        if (row.frame < 0) {
            EXPECT_TRUE(s_draws.empty());
            EXPECT_EQ(s_log, (std::vector<uint32_t>{0x013E34, 0x013E3C}));
        } else {
            // Frames are stacked in the map 11 rows apart: frame 15 starts at row 165 and ends at
            // 176, the map's full height.
            EXPECT_EQ(s_draws, (std::vector<Draw>{{rom::kTossAnimation + 0x100, 0x000074, 0,
                                                   static_cast<uint16_t>(11 * row.frame), 16, 11,
                                                   0x0500, 0, 0}}));
            EXPECT_EQ(s_log, std::vector<uint32_t>{0x013D62});
        }
    }
}

}  // namespace
