// The two-way choice, the toss with the chosen team's name and the two
// sides' menu, with doubles for the library's drawing, the pads, the
// random numbers, the list service and the pieces of other subsystems that
// close the loops.
#include <deque>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/text/screen_fixture.h"

namespace interpreter_test {
namespace {

using tvxq_test::GuestCall;

// Base of the made-up team records, one every 64 bytes: team 3's lies at 0x1100C0 and team 4's at
// 0x110100.
constexpr uint32_t kTeamData = 0x110000;

// The choice picture and the frame loop's end test of the piece behind the
// choice's text: back to the frame while the count / 6 is below 16.
std::vector<int16_t> g_counts;
// Stands at 0x013DBE and closes the frame loop that starts at 0x013D62. The count is read as
// signed because it starts below zero: from -119 up to 95 the quotient stays under 16 and the loop
// goes on, and at 96 it is 16 and the routine returns, which makes 216 passes.
void choice_picture() {
    g_counts.push_back(static_cast<int16_t>(r16(ram::kScreenFrames)));
    const int16_t n = static_cast<int16_t>(r16(ram::kScreenFrames));
    if ((n < 0 ? 0 : n) / 6 < 16) {
        // The return after this keeps recomp_rts for the last pass alone.
        recomp_fallthrough(0x013D62, func_013D62);
        return;
    }
    recomp_rts();
}

// The list service's step: a select press calls the handler of the first
// entry still offered through its address, as the service does.
std::vector<uint16_t> g_taken;  // the pair each handler took
// Notes its call first, then looks at bit 5 of D1, the 0x20 the tests queue as a select press.
// Without that bit it simply returns, so the menu goes on to its next frame.
void list_step() {
    tvxq_test::stand_ins().note(0x00F30E);
    if (g_cpu.D[1] & 0x20) {
        // A true result leaves at once, without the recomp_rts below.
        if (recomp_call_dynamic(0x00F3A0, 0x00F3A2, 0x013FEC)) return;
    }
    recomp_rts();
}
// Takes the low pair if neither of its bits is set yet, otherwise the high pair, and adds it to
// the mask. Over a full sequence the mask goes 0, 3, 15, and g_taken holds 0x03, then 0x0C.
void menu_handler() {
    const uint16_t mask = r16(ram::kChoiceMask);
    const uint16_t pair = (mask & 3) ? 0x0C : 0x03;
    g_taken.push_back(pair);
    m68k_write16(ram::kChoiceMask, static_cast<uint16_t>(mask | pair));
    recomp_fallthrough(0x014008, func_014008);
}
// The screen between the turns ends in the next turn.
void between_turns() {
    // Noted by hand so that a test can count how often the screen between the turns was reached.
    tvxq_test::stand_ins().note(0x014028);
    recomp_fallthrough(0x01407C, func_01407C);
}

class Toss : public Screens {
protected:
    // Runs before each test, and the tests with a table of cases call it again for every case. The
    // two vectors are globals and outlive the fixture object, so they have to be emptied here.
    void SetUp() override {
        Screens::SetUp();
        g_counts.clear();
        g_taken.clear();
        // The addresses are the return addresses of the text calls, the same values text_sites
        // reports.
        records({{0x013DB6, 8},
                 {0x013E70, 8},
                 {0x013ED4, 8},
                 {0x013EF4, 8},
                 {0x013F22, 8},
                 {0x013F3A, 8},
                 {0x013F6A, 20},
                 {0x014020, 8}});
        // 33 rows hold three blocks of 11; the toss test expects the block from row 11 for pick 0
        // and the one from row 22 for pick 1.
        resource(0x170D1C, 19, 33);
        resource(0x1743D0, 18, 5, 20);
        // Team 3's name has nine bytes, team 4's ten.
        const char *names[] = {"ABCDEFGHI", "JKLMNOPQRS"};
        for (uint32_t t = 3; t <= 4; ++t) {
            const uint32_t data = kTeamData + 64 * t;
            const std::string name = names[t - 3];
            // The table holds one long per team, so team 3's pointer is at 0x0024E4. The word at
            // +2 of the record is the offset of its name.
            rom.put32(0x0024D8 + 4 * t, data).put16(data + 2, 0x10);
            // The stored length is two more than the number of letters: 11 for team 3 and 12 for
            // team 4. Half of it, rounded down, is the 5 or 6 columns the toss test expects the
            // name to start left of column 20.
            rom.put16(data + 0x10, static_cast<uint16_t>(name.size() + 2));
            for (size_t i = 0; i < name.size(); ++i)
                rom.put8(data + 0x12 + static_cast<uint32_t>(i), static_cast<uint8_t>(name[i]));
        }
        // Registered before install, which each test calls only after its own additions to the
        // table and the queues.
        table.add(0x013DBE, choice_picture)
            .add(0x00F30E, list_step)
            .add(0x013FEC, menu_handler)
            .add(0x014028, between_turns);
    }
    // Keeps the order of the calls, so comparing the result with a list checks sequence and number
    // as well as the places.
    static std::vector<uint32_t> text_sites() {
        std::vector<uint32_t> r;
        for (const Call &c : calls_of(0x01CCD4)) r.push_back(c.ret);
        return r;
    }
};

// One frame with buttons down; frames without an entry are queued with no bits.
struct Press {
    int frame;  // 0-based
    uint16_t bits;
};

TEST_F(Toss, SideTwoChoosesWithUpAndDownForTwoHundredSixteenFrames) {
    struct Case {
        const char *name;
        std::vector<Press> presses;
        uint16_t choice;
    } cases[] = {
        {"no pad", {}, 0},
        {"down", {{10, 0x02}}, 1},
        {"down, then up", {{3, 0x02}, {10, 0x01}}, 0},
        {"up and down together", {{7, 0x03}}, 1},
        {"down in the last frame", {{215, 0x02}}, 1},
        {"left, right and buttons", {{1, 0x04}, {2, 0x08}, {3, 0xF0}}, 0},
    };
    for (const Case &c : cases) {
        // Without a fresh start the counts of the previous case would stay and the 216 checks
        // would fail from the second case on.
        SetUp();
        for (int f = 0; f < 216; ++f) {
            uint16_t bits = 0;
            for (const Press &p : c.presses)
                if (p.frame == f) bits = p.bits;
            g_side_pads.push_back({bits, c.presses.empty() ? uint16_t{8} : uint16_t{1}});
        }
        install();
        // The item starts at 1, so the cases that expect 0 also show that the routine sets it
        // itself.
        GuestCall()
            .ram16(ram::kScreenItem, 1)
            .ram16(ram::kNumberTileBase, 0x0345)
            .run(0x013D58, func_013D58);
        EXPECT_EQ(r16(ram::kScreenItem), c.choice) << c.name;
        ASSERT_EQ(g_counts.size(), 216u) << c.name;
        EXPECT_EQ(g_counts.front(), -119) << c.name;
        EXPECT_EQ(g_counts.back(), 96) << c.name;
        const auto pads = calls_of(0x01B52E);
        ASSERT_EQ(pads.size(), 216u) << c.name;
        EXPECT_EQ(pads.front().d16(0), 2) << c.name;
        const auto texts = calls_of(0x01CCD4);
        ASSERT_EQ(texts.size(), 216u) << c.name;
        for (const Call &t : texts) {
            EXPECT_EQ(t.ret, 0x013DB6u);
            EXPECT_EQ(t.d16(4), 0x0345);
            EXPECT_EQ(t.d16(0) % 29, 0);
        }
        // The text's offset is 0 for choice 0 and 29 for choice 1, and the last frame must already
        // show a press made in that same frame.
        EXPECT_EQ(texts.back().d16(0), 29 * c.choice) << c.name;
        EXPECT_EQ(calls_of(0x014A42).size(), 216u) << c.name;
    }
}

// Pick 0 flips the lowest bit of the choice and pick 1 leaves it: 0 becomes 1, 1 becomes 0 and 2
// becomes 3. The name is then side 1's team for 0 and side 2's for the other values.
TEST_F(Toss, PickFoldsIntoTheChoiceAndNamesTheTeam) {
    struct Case {
        const char *name;
        uint16_t choice, pick, after;
        uint16_t first_row;  // of the outcome picture
        uint16_t column;     // where the name starts
        char initial;
    } cases[] = {
        {"0, pick 0: flipped", 0, 0, 1, 11, 20 - 6, 'J'},
        {"0, pick 1: kept", 0, 1, 0, 22, 20 - 5, 'A'},
        {"1, pick 0: flipped", 1, 0, 0, 11, 20 - 5, 'A'},
        {"1, pick 1: kept", 1, 1, 1, 22, 20 - 6, 'J'},
        {"2, pick 1: any other value names the second team", 2, 1, 2, 22, 20 - 6, 'J'},
        {"2, pick 0", 2, 0, 3, 11, 20 - 6, 'J'},
    };
    for (const Case &c : cases) {
        SetUp();
        g_randoms = {c.pick};
        // Replaces the menu by a plain return, so the run ends where the toss hands over.
        table.add(0x013F7E, [] { recomp_rts(); });  // the menu comes next
        install();
        cursor(20, 0);
        GuestCall()
            .ram16(ram::kScreenItem, c.choice)
            .ram16(ram::kTeamNumberSide1, 3)
            .ram16(ram::kTeamNumberSide2, 4)
            .ram16(ram::kTallTextTileBase, 0x0280)
            .ram16(ram::kSavedTileBase, 0x0190)
            .run(0x013E3C, func_013E3C);
        EXPECT_EQ(r16(ram::kCoinToss), c.pick) << c.name;
        EXPECT_EQ(r16(ram::kScreenItem), c.after) << c.name;
        EXPECT_EQ(calls_of(0x01C09C).at(0).d16(0), 2) << c.name;
        const Call outcome = calls_of(0x01C690).at(0);
        EXPECT_EQ(outcome.a[0], 0x170D26u) << c.name;
        EXPECT_EQ(outcome.a[1], 0x170D1Cu + 0x100) << c.name;
        EXPECT_EQ(outcome.d16(0), 0) << c.name;
        // Compares the whole long, so the upper half of D1 must be clear too.
        EXPECT_EQ(outcome.d[1], c.first_row) << c.name;
        EXPECT_EQ(outcome.d16(2), 19) << c.name;
        EXPECT_EQ(outcome.d16(3), 11) << c.name;
        EXPECT_EQ(outcome.d16(4), 0x0280) << c.name;
        EXPECT_EQ(calls_of(0x01C672).at(0).d16(4), 0x0280) << c.name;
        // 120 frames of the outcome with the panel at rest.
        const auto panels = calls_of(0x014A42);
        ASSERT_EQ(panels.size(), 120u) << c.name;
        for (const Call &p : panels) EXPECT_EQ(p.d16(0), 0);
        EXPECT_EQ(calls_of(0x01715A).size(), 120u) << c.name;
        EXPECT_EQ(r16(ram::kScreenFrames), 0) << c.name;
        // The name picture from the saved tile number, the box, the name.
        const Call picture = calls_of(0x01C79C).at(0);
        EXPECT_EQ(picture.a[1], 0x1743D0u + 0x100) << c.name;
        EXPECT_EQ(picture.a[2], 0x000074u) << c.name;
        EXPECT_EQ(picture.d16(2), 18) << c.name;
        EXPECT_EQ(picture.d16(3), 5) << c.name;
        EXPECT_EQ(picture.d16(4), 0x0190) << c.name;
        EXPECT_EQ(picture.d16(5), 0) << c.name;
        const Call box = calls_of(0x01CB30).at(0);
        EXPECT_EQ(box.d[0], 18u) << c.name;
        EXPECT_EQ(box.d[1], 4u) << c.name;
        const auto fills = calls_of(0x01CAF2);
        ASSERT_EQ(fills.size(), 2u) << c.name;
        // The first fill has the size of the outcome picture, 19 by 11; the second covers 40 by 28
        // cells.
        EXPECT_EQ(fills[0].d[0], 19u) << c.name;
        EXPECT_EQ(fills[0].d[1], 11u) << c.name;
        EXPECT_EQ(fills[1].d[0], 40u) << c.name;
        EXPECT_EQ(fills[1].d[1], 28u) << c.name;
        const uint16_t row = r16(ram::kCursorRow);
        // Only the first letter is looked at; its column proves the centring and its tile the
        // team.
        const uint16_t v = vram16(cell(kPlaneA, c.column, row));
        EXPECT_EQ(v, kStyleBase[0] + plain_cell(c.initial)) << c.name;
        EXPECT_EQ(text_sites(), (std::vector<uint32_t>{0x013E70, 0x013ED4, 0x013EF4, 0x013F22,
                                                       0x013F3A, 0x013F6A}))
            << c.name;
    }
}

// The mask starts full at 0x0F, yet the first menu must see 0 and the second 3: entering at
// 0x013F7E clears it, and the first turn's pair is then held back from the second.
TEST_F(Toss, SidesTakeTurnsInTheMenu) {
    struct Case {
        const char *name;
        uint16_t first_side;
        std::vector<SidePad> pads;  // one a frame, both turns
        size_t first_turn_frames;   // frames of the first turn
    } cases[] = {
        {"both with pads", 0, {{0, 0}, {0, 0}, {0x20, 0}, {0, 1}, {0x20, 1}}, 3},
        {"second side first", 1, {{0x20, 1}, {0x20, 0}}, 1},
        {"first without a pad: its 120th frame", 0, {}, 120},
    };
    for (const Case &c : cases) {
        SetUp();
        for (const SidePad &p : c.pads) g_side_pads.push_back(p);
        install();
        const auto r = GuestCall()
                           .ram16(ram::kScreenItem, c.first_side)
                           .ram16(ram::kChoiceMask, 0x0F)
                           .run(0x013F7E, func_013F7E);
        const uint32_t sp = r.after.cpu.A[7] & 0xFFFFFF;
        // A7 is cut to the 68000's 24 address bits, and may end at the slot or one long above it.
        EXPECT_TRUE(sp == r.slot || sp == r.slot + 4) << c.name;
        EXPECT_EQ(r16(ram::kChoiceMask), 15) << c.name;
        EXPECT_EQ(g_taken, (std::vector<uint16_t>{0x03, 0x0C})) << c.name;
        EXPECT_EQ(r16(ram::kScreenItem), c.first_side) << c.name;  // passed twice
        const auto menus = calls_of(0x00F2B0);
        ASSERT_EQ(menus.size(), 2u) << c.name;
        EXPECT_EQ(menus[0].a[0], 0x0140D4u) << c.name;
        EXPECT_EQ(menus[0].a[1], 0x01B672u) << c.name;
        EXPECT_EQ(menus[0].d16(0), 0) << c.name;
        EXPECT_EQ(menus[0].d16(1), 0) << c.name;  // a new sequence offers every entry
        EXPECT_EQ(menus[1].d16(1), 3) << c.name;
        const auto reads = calls_of(0x01B52E);
        // Makes sure the second turn read a pad at least once, otherwise the loop below would
        // check the first turn alone.
        ASSERT_GT(reads.size(), c.first_turn_frames) << c.name;
        for (size_t i = 0; i < reads.size(); ++i)
            EXPECT_EQ(reads[i].d16(0),
                      (i < c.first_turn_frames ? c.first_side : 1 - c.first_side) + 1)
                << c.name << " frame " << i;
        EXPECT_EQ(text_sites(), std::vector<uint32_t>{0x014020}) << c.name;
        EXPECT_EQ(calls_of(0x014028).size(), 1u) << c.name;
    }
}

// 300 idle frames go well past the 120 after which a side without a pad is chosen for, so only the
// press in frame 301 may end the turn.
TEST_F(Toss, SideWithAPadIsNeverChosenFor) {
    for (int f = 0; f < 300; ++f) g_side_pads.push_back({0, 2});
    g_side_pads.push_back({0x20, 2});
    install();
    // Starts in the second turn with the low pair taken, so the handler adds 0x0C, the mask
    // reaches 15 and the sequence ends after one press.
    GuestCall().ram16(ram::kScreenItem, 0).ram16(ram::kChoiceMask, 3).run(0x01407C, func_01407C);
    EXPECT_EQ(calls_of(0x01B52E).size(), 301u);
    EXPECT_EQ(r16(ram::kChoiceMask), 15);
    EXPECT_EQ(r16(ram::kScreenItem), 1);
    EXPECT_EQ(r16(ram::kScreenFrames), 0);  // counted only without a pad
}

}  // namespace
}  // namespace interpreter_test
