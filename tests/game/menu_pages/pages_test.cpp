// The option and time-out pages: the box of the menu's size, the centred
// team name, the inverted option bit with its message, the time-out taken,
// the 120-frame pause, and the time-out page's last stretch, which runs in
// the interpreter behind its last record.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/menu_pages/menus_fixture.h"
#include "tests/support/asm68k.h"

namespace game_menus {
namespace {

// Fields of the side 2 team record, at the offsets the pages reach through A2: the option bits
// (byte +102), the time-outs left (word +94) and the number handed to the name step (word +86).
constexpr uint32_t kFlagsByte = ram::kTeamRecordSide2 + 102, kTimeouts = ram::kTeamRecordSide2 + 94,
                   kNumber = ram::kTeamRecordSide2 + 86;

// One option page and the addresses its run must log. first_text and second_text are its inline
// records, name_step is the routine that gets the number word, and records is the first of two
// adjacent messages, for the bit clear and then set. bit is the bit number in kFlagsByte.
struct Page {
    const char *name;
    uint32_t entry, first_text, name_step, second_text, records;
    uint8_t bit;
};
const Page kPages[] = {
    {"first option", 0x015AD6, 0x015AEA, 0x0136CC, 0x015B10, 0x015B4E, 0},
    {"second option", 0x015B8A, 0x015B9E, 0x0136CC, 0x015BC4, 0x015C02, 1},
};
constexpr uint32_t kTimeoutPage = 0x015C4E;
// Length word of the message for a clear bit, so the one for a set bit starts 10 bytes on: $015B4E
// and $015B58 for the first page.
constexpr uint16_t kFirstRecordLength = 10;

// Values that differ between runs. They sit in a global because run_through_frames takes a plain
// function pointer, which cannot capture a test's locals.
struct Start {
    uint8_t flags = 0;
    uint16_t timeouts = 3;
    uint8_t state = 0x0C;
    uint8_t first_input = 0x0F;
};
Start s_start;

// Runs at the start of each run, so the tests must fill s_start before calling run_through_frames.
void set_up_page() {
    g_cpu.A[2] = ram::kTeamRecordSide2;
    g_cpu.D[0] = 0x12345678;
    // The box is expected two cells larger each way than these sizes: 20 by 5 gives 22 by 7.
    m68k_write16(ram::kMenuWidth, 20);
    m68k_write16(ram::kMenuRows, 5);
    m68k_write16(ram::kCursorColumn, 3);
    m68k_write16(kNumber, 0x0107);
    m68k_write8(kFlagsByte, s_start.flags);
    m68k_write16(kTimeouts, s_start.timeouts);
    m68k_write8(ram::kGameState, s_start.state);
    m68k_write8(ram::kFirstSelectionInput, s_start.first_input);
    m68k_write8(ram::kRecordingFlags, 0x00);
    m68k_write8(ram::kMenuFlags, 0xFF);
    // Too far from 0 to get there within the 200 frames allowed, so a final count of 0 proves that
    // the page loaded its own start value.
    m68k_write16(ram::kFrameCounter, 0x1234);
}

class Pages : public MenusTest {
protected:
    // Replaces the fixture's SetUp rather than extending it, so it has to build and install the
    // cartridge itself.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put32(0, 0x00FFFE00);
        for (const Page &p : kPages) {
            // Each record opens with its own length, by which the text call finds the code to
            // resume at behind it.
            rom_.put16(p.first_text, 6).put16(p.second_text, 22);
            rom_.put16(p.records, kFirstRecordLength).put16(p.records + kFirstRecordLength, 12);
        }
        // The last length must be 8: $015CB4 + 8 = $015CBC, where the stretch below is assembled.
        rom_.put16(0x015C62, 6).put16(0x015C88, 22).put16(0x015CB4, 8);
        // What the cartridge holds behind the time-out page's last record.
        tvxq_test::Asm68k(0x015CBC, R"(
                    MOVE.W  #$FF88,$B016.w
            wait:   TST.W   $B016.w
                    BMI.S   wait
                    BSET    #5,$DC58.w
                    BCLR    #2,$DC58.w
                    JMP     $01A6EA
        )")
            .put(rom_);
        // The rules' time-out start as the pages rely on it.
        tvxq_test::Asm68k(0x01A6EA, R"(
                    MOVE.W  #40,$DC70.w
                    BCLR    #2,$DC60.w
                    BSET    #2,$DC64.w
                    MOVE.W  #1,$E294.w
                    BCLR    #3,$DC58.w
                    BCLR    #2,$DC58.w
                    RTS
        )")
            .put(rom_);
        install_rom();
        // s_start outlives a test, so each one has to begin from the defaults again.
        s_start = Start();
    }
};

TEST_F(Pages, OptionPagesInvertTheirBitAndShowItsState) {
    for (const Page &p : kPages) {
        // All clear, all set and two alternating patterns: bits 0 and 1 are each met in both
        // states, and a change to a neighbouring bit would show.
        for (const uint8_t before : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0xA5), uint8_t(0x5A)}) {
            install_rom();
            s_start = Start();
            s_start.flags = before;
            const FrameRun r = run_through_frames(p.entry, set_up_page, 200);
            ASSERT_TRUE(r.returned) << p.name << " " << int(before);
            const uint8_t mask = static_cast<uint8_t>(1u << p.bit);
            // Only the page's own bit may flip: $A5 becomes $A4 on the first page and $A7 on the
            // second.
            EXPECT_EQ(peek8(kFlagsByte), before ^ mask) << p.name;
            const bool now_set = (before & mask) == 0;
            // The message follows the new state, not the one the page was entered with.
            const uint32_t shown = p.records + (now_set ? kFirstRecordLength : 0);
            const std::vector<Drawn> expected = {
                {0x01CB30, 22, 7},
                {0x01CCD4, p.first_text, 0},
                {p.name_step, 0x0107, 0},
                {0x01CCFA, ram::kTeamTextLength, 17},
                {0x01CCD4, p.second_text, 0},
                {kTextInterpreter, shown, 17},
            };
            EXPECT_EQ(drawn(), expected) << p.name << " " << int(before);
            // Every condition code clear: the list redraws and stays open.
            EXPECT_EQ(r.cpu.SR & 0x1F, 0) << p.name;
            EXPECT_EQ(r.cpu.A[2], ram::kTeamRecordSide2);
            EXPECT_EQ(r.stack_moved, 0u);
            // The pause lasts until the count from -120 reaches 0.
            EXPECT_EQ(r.frame_counter, 0) << p.name;
            // Counting from -120 to 0 takes 120 blanks; the bounds allow the run to be counted one
            // shorter.
            EXPECT_GE(r.frames, 119) << p.name;
            EXPECT_LE(r.frames, 120) << p.name;
            // Nothing of the time-out.
            EXPECT_EQ(peek16(kTimeouts), 3);
            EXPECT_EQ(peek8(ram::kGameState), 0x0C);
            EXPECT_EQ(peek8(ram::kFirstSelectionInput), 0x0F);
            EXPECT_EQ(peek8(ram::kRecordingFlags), 0x00);
            EXPECT_EQ(peek16(ram::kPlayTimer), 0);
        }
    }
}

TEST_F(Pages, NameIsCentredByHalfItsLength) {
    struct Case {
        uint16_t length, column;
    };
    // With this set-up the column is 21 minus half the length, rounded down: 41 gives 21 - 20 = 1,
    // and 3 lands on 20 just as 2 does. Length 44 gives -1, which wraps to $FFFF rather than being
    // clamped.
    for (const Case c : {Case{2, 20}, Case{20, 11}, Case{41, 1}, Case{3, 20}, Case{44, 0xFFFF}}) {
        install_rom();
        set_name_length(c.length);
        const FrameRun r = run_through_frames(kPages[1].entry, set_up_page, 200);
        ASSERT_TRUE(r.returned);
        ASSERT_GE(drawn().size(), 4u);
        // Entry 3 is the name's print, after the box, the first text and the name step.
        EXPECT_EQ(drawn()[3], (Drawn{0x01CCFA, ram::kTeamTextLength, c.column})) << c.length;
    }
}

TEST_F(Pages, TimeoutPageTakesOneAndEndsTheMenu) {
    struct Case {
        uint16_t before, shown;
    };
    // The count is formatted after it is lowered, so the page shows what is left: 3 on entry
    // prints 2.
    for (const Case c : {Case{3, 2}, Case{2, 1}, Case{1, 0}}) {
        install_rom();
        s_start = Start();
        s_start.timeouts = c.before;
        const FrameRun r = run_through_frames(kTimeoutPage, set_up_page, 200);
        ASSERT_TRUE(r.returned) << c.before;
        EXPECT_EQ(peek16(kTimeouts), c.shown);
        const std::vector<Drawn> expected = {
            {0x01CB30, 22, 7},
            {0x01CCD4, 0x015C62, 0},
            {0x1EC18C, 0x0107, 0},
            {0x01CCFA, ram::kTeamTextLength, 17},
            {0x01CCD4, 0x015C88, 0},
            {0x01CE5A, c.shown, 1},
            {0x01CCFA, ram::kNumberTextBuffer, 17},
            {0x01CCE8, 0x015CB4, 0},
        };
        EXPECT_EQ(drawn(), expected) << c.before;
        // The stretch behind the last record paused, set the state bits and
        // went into the time-out start, which ends the menu with Z set.
        EXPECT_EQ(r.frame_counter, 0);
        EXPECT_GE(r.frames, 119);
        EXPECT_EQ(r.cpu.SR & 0x04, 0x04);
        // From $0C the stretch sets bit 5 and clears bit 2, giving $28; the time-out start then
        // clears bit 3, leaving $20.
        EXPECT_EQ(peek8(ram::kGameState), 0x20);
        EXPECT_EQ(peek8(ram::kFirstSelectionInput), 0x04);
        EXPECT_EQ(peek8(ram::kRecordingFlags), 0x04);
        EXPECT_EQ(peek8(ram::kMenuFlags), 0xFB);
        EXPECT_EQ(peek16(ram::kPlayClock), 40);
        EXPECT_EQ(peek16(ram::kPlayTimer), 1);
        EXPECT_EQ(peek8(kFlagsByte), 0x00);
        EXPECT_EQ(r.stack_moved, 0u);
    }
}

}  // namespace
}  // namespace game_menus
