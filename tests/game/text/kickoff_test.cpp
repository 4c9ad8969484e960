// The kick-off choices: the prompts' boxes and centred team names, and the
// four item handlers' flags and hidden pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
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

// Addresses and values share one list, so the expected vectors check order, arguments and text
// positions at once.
std::vector<uint32_t> s_log;  // what ran: routine addresses and values
uint16_t s_name_length = 12;

// The address is a template argument because a double takes no parameters and has to know which
// routine it replaces.
template <uint32_t A>
void logged() {
    s_log.push_back(A);
    recomp_rts();
}
// Logs the whole registers, so leftovers in the upper halves of D0 or D1 would fail the
// comparison.
void draw_box() {
    s_log.push_back(0x01CB30);
    s_log.push_back(g_cpu.D[0]);
    s_log.push_back(g_cpu.D[1]);
    recomp_rts();
}
// The team's name: a record of the scripted length at $FFE324.
void team_name() {
    // Writes a length word but no characters: the prompts need the length for centring, and
    // print_record() logs the column without reading the text.
    s_log.push_back(0x0136CC);
    s_log.push_back(g_cpu.D[0] & 0xFFFF);
    m68k_write16(ram::kTeamTextLength, s_name_length);
    g_cpu.A[1] = ram::kTeamTextLength;
    recomp_rts();
}
void print_record() {
    s_log.push_back(0x01480E);
    s_log.push_back(m68k_read16(ram::kCursorColumn));
    recomp_rts();
}
void inline_text() {
    // The text sits right behind the call, so the return address on the stack is the address of
    // its record. Adding the record's length word makes the return skip the text: 0x013D10 with
    // length 8 goes on at 0x013D18.
    const uint32_t at = m68k_read32(g_cpu.A[7]);
    s_log.push_back(at);
    m68k_write32(g_cpu.A[7], at + m68k_read16(at));
    recomp_rts();
}

class Kickoff : public ::testing::Test {
protected:
    void SetUp() override {
        // These lengths decide where the code resumes: 0x013D34 + 36 = 0x013D58, 0x014038 + 8 =
        // 0x014040 and 0x014068 + 20 = 0x01407C. A changed length would return to an address
        // without a routine.
        rom_.put16(0x013D10, 8).put16(0x013D34, 36).put16(0x014038, 8).put16(0x014068, 20);
        rom_.install();
        tvxq_test::guest_reset();
        const std::pair<uint32_t, void (*)(void)> own[] = {
            {0x013D00, func_013D00}, {0x013D18, func_013D18}, {0x013FEC, func_013FEC},
            {0x013FF4, func_013FF4}, {0x013FFC, func_013FFC}, {0x014028, func_014028},
            {0x014040, func_014040}, {0x014080, func_014080}, {0x014088, func_014088},
            {0x014090, func_014090}};
        for (auto [a, f] : own) table_.add(a, f);
        table_.add(0x01CB30, draw_box).add(0x0136CC, team_name).add(0x01480E, print_record);
        // 0x013D58, 0x01407C and 0x014008 are where the prompts and handlers go on when their work
        // is done. Logging them ends the run there and proves that they were reached.
        table_.add(0x01CCD4, inline_text).add(0x013D58, logged<0x013D58>);
        table_.add(0x01407C, logged<0x01407C>).add(0x014008, logged<0x014008>);
        table_.install();
        s_log.clear();
        s_name_length = 12;
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

TEST_F(Kickoff, TossPrompt) {
    s_name_length = 12;
    const GuestCallResult r = GuestCall()
                                  .ram16(ram::kCursorColumn, 20)
                                  .ram16(ram::kTeamNumberSide1, 7)
                                  .ram16(ram::kTeamNumberSide2, 9)
                                  .run(0x013D00, func_013D00);
    EXPECT_TRUE(r.returned_to_slot());
    // The second side's team, 9, is named in the toss prompt. The name starts at 20 - 12 / 2 =
    // column 14, between the two inline texts.
    const std::vector<uint32_t> want = {0x01CB30, 19,       5,  0x013D10, 0x0136CC,
                                        9,        0x01480E, 14, 0x013D34, 0x013D58};
    EXPECT_EQ(s_log, want);
}

// The chooser in the screen item picks the team, 0 for side 1 and 1 for side 2. The name starts at
// the cursor column less half its length, rounded down: length 9 gives 20 - 4 = 16 and length 20
// gives 10.
TEST_F(Kickoff, NextSidePrompt) {
    struct Row {
        uint16_t chooser, length;
        uint32_t team, column;
    } rows[] = {{0, 12, 7, 14}, {1, 12, 9, 14}, {1, 9, 9, 16}, {0, 20, 7, 10}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.chooser << " " << row.length);
        // The rows share one SetUp, so the log has to be emptied by hand.
        s_log.clear();
        s_name_length = row.length;
        const GuestCallResult r = GuestCall()
                                      .ram16(ram::kCursorColumn, 20)
                                      .ram16(ram::kScreenItem, row.chooser)
                                      .ram16(ram::kTeamNumberSide1, 7)
                                      .ram16(ram::kTeamNumberSide2, 9)
                                      .run(0x014028, func_014028);
        EXPECT_TRUE(r.returned_to_slot());
        const std::vector<uint32_t> want = {0x01CB30, 18,       4,          0x014038, 0x0136CC,
                                            row.team, 0x01480E, row.column, 0x014068, 0x01407C};
        EXPECT_EQ(s_log, want);
    }
}

// Bit 0x02 ends up set when the second team has the ball and bit 0x40 when the direction is the
// second team's choice. Taking with chooser 1 and giving away with chooser 0 therefore lead to the
// same result. Possession adds 3 to the mask and direction 0x0C, so that 0x0C becomes 15 after a
// possession choice.
TEST_F(Kickoff, HandlersRecordTheDecisions) {
    struct Row {
        const char *name;
        uint32_t handler;
        uint16_t chooser;
        uint8_t flags, flags_after;
        uint16_t mask, mask_after;
    } rows[] = {
        {"second team takes possession", 0x013FEC, 1, 0x00, 0x02, 0, 3},
        {"first team gives possession away", 0x013FF4, 0, 0x00, 0x02, 0, 3},
        {"first team keeps possession", 0x013FEC, 0, 0x00, 0x00, 0x0C, 15},
        {"second team gives it to the first", 0x013FF4, 1, 0x40, 0x40, 0x0C, 15},
        {"first team's direction", 0x014080, 0, 0x00, 0x00, 0, 0x0C},
        {"second team's direction", 0x014080, 1, 0x02, 0x42, 3, 15},
        {"first team gives the direction away", 0x014088, 0, 0x02, 0x42, 3, 15},
        {"second team gives the direction away", 0x014088, 1, 0x00, 0x00, 0, 0x0C},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        s_log.clear();
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xD0D0D0D0)
                                      .d(1, 0xD1D1D1D1)
                                      .ram16(ram::kScreenItem, row.chooser)
                                      .ram8(ram::kSavedGameState, row.flags)
                                      .ram16(ram::kChoiceMask, row.mask)
                                      .run(row.handler);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(g_ram[ram::kSavedGameState & 0xFFFF], row.flags_after);
        EXPECT_EQ(peek16(ram::kChoiceMask), row.mask_after);
        // The chooser must survive the handler, and the other decision's flag must too: the row
        // with 0x40 set beforehand keeps it through a possession choice.
        EXPECT_EQ(peek16(ram::kScreenItem), row.chooser);
        EXPECT_EQ(s_log, std::vector<uint32_t>{0x014008});
        EXPECT_EQ(r.after.cpu.D[1], 0xD1D1D1D1u);
        // D0 is left out because the handlers may use it; the other data registers and A0 to A6
        // have to come back unchanged.
        for (int i = 1; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    }
}

}  // namespace
