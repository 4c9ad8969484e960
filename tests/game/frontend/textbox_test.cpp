// The typed text box: due units printed word by word, pauses, page clears,
// new lines and the scroll from the last row, team names with their
// suffixes, and the run loop of the closing with its 60 frames at least.
#include <gtest/gtest.h>

#include <string>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

// Drives the box routine one call at a time, and the loop around it, with short texts placed at
// one fixed address. text() writes the string and installs the ROM, box() sets up the box's RAM
// record and the plane, and run() makes the call. Results are read from the record's cursor, text
// pointer and timer, from VRAM, and from the strings the text interpreter was handed. A pace of 0
// keeps the timer due, so one call types on until a pause or the end byte, while a pace above 0
// shows a single unit.
constexpr uint32_t kText = 0x040000;

class TextBox : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Three teams for the three kinds of suffix: 0 prints nothing, 1 prints as AT and 7 as 07.
        team(4, 0x050000, "HAWKS", 0);
        team(5, 0x050100, "OWLS", 1);
        team(6, 0x050200, "BEARS", 7);
        install();
    }
    // Writes a team's table entry and data block. The word at +2 is the offset of the name, the
    // word at +6 the suffix. The name begins with a length word that counts itself, so HAWKS is
    // stored with 7.
    void team(uint16_t t, uint32_t data, const std::string &name, uint16_t suffix) {
        rom_.put32(0x0024D8 + 4u * t, data).put16(data + 2, 0x20).put16(data + 6, suffix);
        rom_.put16(data + 0x20, static_cast<uint16_t>(name.size() + 2))
            .put_string(data + 0x22, name);
    }
    // Puts the text and its end byte in ROM and installs it, so it must come before run(). An
    // empty string leaves just the end byte, which means a text that is already over.
    void text(const std::string &t) {
        rom_.put_string(kText, t);
        rom_.put8(kText + static_cast<uint32_t>(t.size()), 0);
        install();
    }
    // A 10 x 3 box at (2, 4) on plane A, frame 100, timer 100, pace 5.
    static GuestCall box(uint16_t column = 0, uint16_t row = 0, uint16_t pace = 5) {
        return GuestCall()
            .ram16(ram::kTextBoxX, 2)
            .ram16(ram::kTextBoxX + 2, 4)
            .ram16(ram::kTextBoxX + 4, 10)
            .ram16(ram::kTextBoxX + 6, 3)
            .ram16(ram::kTextBoxX + 8, column)
            .ram16(ram::kTextBoxX + 10, row)
            .ram16(ram::kTextBoxX + 12, pace)
            .ram32(ram::kTextBoxX + 14, kText)
            .ram16(ram::kTextBoxX + 18, 100)
            .ram16(ram::kFrameCounter, 100)
            .ram16(ram::kFrameCounterCopy, 100)
            .ram16(ram::kPlaneABase, 0xC000)
            .ram16(ram::kPlaneAShift, 6)
            .ram16(ram::kPlaneHeight, 32)
            .ram16(ram::kTextTileBase, 0x0100)
            .ram16(ram::kCursorAttribute, 0x2000)
            .ram16(ram::kTeamNumberSide1, 4)
            .ram16(ram::kTeamNumberSide2, 5);
    }
    // Both script channels far from due, so the run loop's engine steps
    // draw nothing.
    static GuestCall scripts_idle(GuestCall c) {
        // $7000 is less than $8000 frames ahead of the frames used here, so the signed due test
        // still sees it as in the future. A value past half the range would count as due.
        return c.ram16(ram::kScript1Timer, 0x7000).ram16(ram::kScript2Timer, 0x7000);
    }
    // The words in the order they were printed, one entry per interpreter call.
    static std::vector<std::string> printed() {
        std::vector<std::string> out;
        for (const Seen &s : stand_ins().at(kTextInterpreter)) out.push_back(s.text);
        return out;
    }
};

TEST_F(TextBox, NothingBeforeTheTimer) {
    text("ONE TWO");
    // One frame ahead of the counter is enough to hold the text back, and the pointer must not
    // move either.
    GuestCallResult r = box().ram16(ram::kTextBoxX + 18, 101).run(0x0246C2, func_0246C2);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(rd32(r.after.ram, ram::kTextBoxX + 14), kText);
}

TEST_F(TextBox, OneWordPerPaceAndRegistersBack) {
    text("ONE TWO");
    GuestCall c = box();
    // D0 to D6 and A0 to A6 get their own values. A7 is left out, since it is the stack pointer.
    for (int i = 0; i < 7; ++i) c.d(i, 0x10101010u * i).a(i, 0xFF3000u + 4 * i);
    GuestCallResult r = c.run(0x0246C2, func_0246C2);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(printed(), std::vector<std::string>{"ONE "}) << "the space goes with the word";
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 18), 105);
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 8), 4);
    EXPECT_EQ(rd32(r.after.ram, ram::kTextBoxX + 14), kText + 4);
    EXPECT_EQ(rd16(r.after.ram, ram::kWordRecord), 6) << "2 + the word's bytes";
    const Seen s = stand_ins().at(kTextInterpreter)[0];
    EXPECT_EQ(s.cpu.A[1] & 0xFFFFFF, 0xFFE324u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    }
}

TEST_F(TextBox, PaceZeroTypesUpToThePause) {
    text("  AB CD#X #PA12EF");
    // The two printed words take 5 bytes each and #PA12 another 5, which puts the pointer at 15.
    // The pause adds 12 to the timer, making 112, so EF is no longer due and stays unprinted in
    // this call.
    GuestCallResult r = box(0, 0, 0).run(0x0246C2, func_0246C2);
    EXPECT_EQ(printed(), (std::vector<std::string>{"  AB ", "CD#X "})) << "# inside a word";
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 18), 112);
    EXPECT_EQ(rd32(r.after.ram, ram::kTextBoxX + 14), kText + 15)
        << "on the first byte behind the digits";
}

TEST_F(TextBox, PauseWithoutDigitsAndAtTheEnd) {
    text("#PA#PA7");
    // A pause without digits adds 0, so the timer stays at 100 and the next unit is taken in the
    // same call. The second pause makes it 107 and leaves the pointer behind all 7 bytes.
    GuestCallResult r = box(0, 0, 0).run(0x0246C2, func_0246C2);
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 18), 107);
    EXPECT_EQ(rd32(r.after.ram, ram::kTextBoxX + 14), kText + 7) << "on the end byte";
}

TEST_F(TextBox, WrapWhenTheWordAndItsSpaceDoNotFit) {
    text("ABCD EF");
    GuestCallResult r = box(6, 0, 0).run(0x0246C2, func_0246C2);
    EXPECT_EQ(printed(), (std::vector<std::string>{"ABCD ", "EF"}));
    const auto first = stand_ins().at(kTextInterpreter)[0];
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 10), 1) << "6 + 5 > 10: the next row";
    // "ABCD " starts again at column 0 of the new row and takes 5 cells, then EF takes 2.
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 8), 7);
    (void)first;
}

TEST_F(TextBox, PrintedAtTheBoxPlusTheCursor) {
    text("AB");
    box(3, 2).run(0x0246C2, func_0246C2);
    ASSERT_EQ(stand_ins().count(kTextInterpreter), 1);
    // The stand-in saw the cursor as the box set it: noted before it moved.
    EXPECT_EQ(m68k_read16(ram::kCursorRow), 6);
    EXPECT_EQ(m68k_read16(ram::kCursorColumn), 2 + 3 + 2);
}

struct NameCase {
    const char *name;
    const char *text;
    const char *word;
};

class TeamNames : public TextBox, public ::testing::WithParamInterface<NameCase> {};

// The name, its suffix and the rest of the word go out as one string, so #HT'S prints as a single
// word. The code counts only at the start of a word: X#HT is printed as it stands. The box is
// widened to 40 so that the long names stay on one row.
TEST_P(TeamNames, NameWithItsSuffixAndTheRestOfTheWord) {
    const NameCase &c = GetParam();
    text(c.text);
    GuestCallResult r = box(0, 0, 0)
                            .ram16(ram::kTextBoxX + 4, 40)
                            .ram16(ram::kTeamNumberSide1, 6)
                            .run(0x0246C2, func_0246C2);
    ASSERT_FALSE(printed().empty());
    EXPECT_EQ(printed()[0], c.word);
    (void)r;
}

INSTANTIATE_TEST_SUITE_P(Cases, TeamNames,
                         ::testing::Values(NameCase{"suffix_7", "#HT'S GO", "BEARS 07'S "},
                                           NameCase{"suffix_1", "#VT!", "OWLS AT!"},
                                           NameCase{"not_at_start", "X#HT", "X#HT"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextBox, NoSuffixNoSpace) {
    // Suffix 0 must leave out the space in front of it too, so the full stop follows the name
    // directly.
    text("#HT.");
    box(0, 0, 0).ram16(ram::kTextBoxX + 4, 40).run(0x0246C2, func_0246C2);
    EXPECT_EQ(printed(), std::vector<std::string>{"HAWKS."});
}

TEST_F(TextBox, PageClearFillsTheBoxAndHomesTheCursor) {
    // The literal is split because a hex escape takes in the hex digits that follow: \x0CA would
    // be read as one character. The cursor starts at (5, 2), so ending at column 1 of row 0 shows
    // it went home before the A.
    text(
        "\x0C"
        "A");
    GuestCallResult r = box(5, 2, 0).run(0x0246C2, func_0246C2);
    // The text tile base and the cursor attribute that box() sets, together $2100. The box covers
    // rows 4 to 6 and columns 2 to 11.
    const uint16_t blank = 0x0100 | 0x2000;
    for (int row = 4; row < 7; ++row)
        for (int col = 2; col < 12; ++col)
            EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * row + col)), blank) << row << col;
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 7 + 2)), 0) << "below the box";
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 10), 0);
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 8), 1);
}

TEST_F(TextBox, NewLineBelowTheLastRowScrolls) {
    text(
        "\x0D"
        "\x0D"
        "A");
    // The cursor starts on row 1 of 3: the first new line reaches the last row, the second has to
    // scroll.
    GuestCall c = box(4, 1, 0);
    GuestCallResult r = [&] {
        // Writes the box state early, because VRAM has to be filled before the call. The run below
        // uses an empty GuestCall so that it goes on from this state.
        c.apply();
        for (int row = 4; row < 8; ++row)
            for (int col = 0; col < 16; ++col)
                m68k_write16(0xC00004, 0x4000 | ((0xC000 + 2 * (64 * row + col)) & 0x3FFF)),
                    m68k_write16(0xC00004, 0x0003),
                    m68k_write16(0xC00000, static_cast<uint16_t>(row * 0x100 + col));
        return GuestCall().run(0x0246C2, func_0246C2);
    }();
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 10), 2) << "stays on the last row";
    EXPECT_EQ(rd16(r.after.ram, ram::kTextBoxX + 8), 1) << "the A after column 0";
    // Rows 5 to 7 moved up a row inside the box's columns; row 7 blanked.
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 4 + 2)), 0x0502);
    // The box's last row is 6, yet it now holds what was in row 7: the scroll takes in the row
    // below the box as well.
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 6 + 11)), 0x070B);
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 7 + 2)), 0x2100);
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 4 + 1)), 0x0401) << "left of the box";
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 4 + 12)), 0x040C) << "right of the box";
}

TEST_F(TextBox, RunLoopLastsSixtyFramesAtLeast) {
    text("");
    g_seen.on_frame = [](uint16_t) { m68k_write8(ram::kPadBytes, 0x80); };  // Start held throughout
    // The text is over and Start is held from the first frame, so nothing but the 60-frame minimum
    // keeps the loop going.
    GuestCallResult r = scripts_idle(box()).run(0x024688, func_024688);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(stand_ins().count(kFrameWait), 60);
    EXPECT_EQ(r.after.cpu.D[7] & 0xFFFF, 60u);
    EXPECT_EQ(rd16(r.after.ram, ram::kDisplayFlags), 0);
}

TEST_F(TextBox, RunLoopWaitsForTheTextOrStart) {
    text("A #PA100B");
    // Start is not pressed here. The pause moves the timer from 100 to 200, well past the 60-frame
    // minimum, so the length comes from the text alone.
    GuestCallResult r = scripts_idle(box(0, 0, 0)).run(0x024688, func_024688);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(stand_ins().count(kFrameWait), 101) << "B is due after 100 frames, then the end byte";
    EXPECT_EQ(printed(), (std::vector<std::string>{"A ", "B"}));
}

}  // namespace
}  // namespace frontend_test
