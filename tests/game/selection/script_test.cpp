// A scripted selection between two plays: the state step sets the phase
// up, both sides choose with their pads frame by frame through the
// selection loop's two steps, the next play is set up from their entries
// and the pre-snap frame step runs.
#include <map>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

constexpr uint16_t kComputerFirst = 78;
constexpr uint16_t kComputerSecond = 123;

constexpr uint16_t kUp = 0x01, kDown = 0x02, kRight = 0x08;
constexpr uint16_t kB = 0x10, kC = 0x20, kA = 0x40;

uint32_t sub_list(uint32_t top, uint32_t i) {
    return 0x030000 + (top - rom::kSecondTopList) / 44 * 0x1000 + 0x100 * i;
}
uint8_t entry_of(uint32_t top, uint32_t i, uint32_t k) {
    return static_cast<uint8_t>(((top - rom::kSecondTopList) / 44) * 60 + 10 * i + k);
}
uint32_t entry_data(uint32_t e) { return 0x050000 + 0x100 * e; }

// The presses of each side's pad by frame.
std::map<int, uint16_t> s_first_presses, s_second_presses;
int s_frame = 0;
int s_prints = 0;

template <bool First>
void read_pad() {
    const auto &script = First ? s_first_presses : s_second_presses;
    const auto it = script.find(s_frame);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | (First ? 0 : 1);
    g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000) | (it == script.end() ? 0 : it->second);
    g_cpu.D[2] &= 0xFFFF0000;
    g_cpu.D[3] &= 0xFFFF0000;
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000) | (First ? 0 : 1);
    recomp_rts();
}
void print_list() {
    ++s_prints;
    recomp_rts();
}
void bare_return() { recomp_rts(); }
// The computer: the side with the ball leads late in the game (entry 78),
// the other side's draw gives entry 123.
void situation() {
    g_cpu.D[0] &= 0xFFFF0000;
    g_cpu.D[1] = 40;
    g_cpu.D[2] = 7;
    g_cpu.D[3] = 5;
    g_cpu.D[4] = 0;
    recomp_rts();
}
void draw_group() {
    g_cpu.D[0] &= 0xFFFF0000;
    recomp_rts();
}
void draw_entry() {
    g_cpu.D[5] = (g_cpu.D[5] & 0xFFFF0000) | kComputerSecond;
    recomp_rts();
}

class Script : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        for (uint32_t e = 0; e < 238; ++e) rom_.put32(0x006742 + 4 * e, entry_data(e));
        for (uint32_t top : {rom::kSecondTopList, rom::kFirstTopList, rom::kFirstTopList + 44}) {
            for (uint32_t i = 0; i < 5; ++i) {
                rom_.put32(top + 4 * i, 0x0A000000 + i);
                rom_.put32(top + 24 + 4 * i, sub_list(top, i));
                const uint32_t s = sub_list(top, i);
                for (uint32_t k = 0; k < 10; ++k) rom_.put32(s + 4 * k, 0x0B000000 + k);
                rom_.put32(s + 40, 0xFFFFFFFF);
                for (uint32_t k = 0; k < 10; ++k) rom_.put8(s + 44 + k, entry_of(top, i, k));
            }
            rom_.put32(top + 20, 0xFFFFFFFF);
        }
        install_rom();
        add_routine(0x010CF0, print_list);
        add_routine(0x01B4EE, read_pad<true>);
        add_routine(0x01B51A, read_pad<false>);
        for (uint32_t a :
             {0x01C1C4u, 0x01C1EEu, 0x01BE2Eu, 0x01B910u, 0x011666u, 0x01CF22u, 0x01CF4Eu})
            add_routine(a, bare_return);
        add_routine(0x01B58A, situation);
        add_routine(0x01CFA8, draw_group);
        add_routine(0x01B640, draw_entry);
        add_routine(0x01B42E, bare_return);
        add_routine(0x01B440, bare_return);
        s_first_presses.clear();
        s_second_presses.clear();
        s_frame = 0;
        s_prints = 0;
    }
    // The state step, then frames of the selection loop until the phase
    // ends (or the limit); returns the frames run.
    int run_selection(int limit) {
        GuestCall()
            .ram8(ram::kGameState, 0x20)  // the first team has the ball, no shortcuts
            .ram16(ram::kPlayTimer, 1)
            .ram16(ram::kPossessionMarker, 1)
            .run(0x00F7D8, func_00F7D8);
        EXPECT_EQ(peek8(ram::kGameState) & 0x0C, 0x04);
        for (s_frame = 0; s_frame < limit && (peek8(ram::kGameState) & 0x04); ++s_frame) {
            GuestCall call;
            call.run(0x010676, func_010676);
            if (peek8(ram::kGameState) & 0x04) call.run(0x010626, func_010626);
        }
        return s_frame;
    }
};

TEST_F(Script, BothSidesChooseWithTheirPads) {
    s_first_presses = {{0, kRight}, {1, kDown}, {2, kB}, {3, kDown}, {4, kRight}, {5, kC}, {6, kA}};
    s_second_presses = {{3, kA}, {4, kDown}, {5, kUp}, {6, kC}, {7, kA}};
    const int frames = run_selection(50);
    // The side with the ball is done in frame 7, the other side's choice
    // of frame 7 is reported in frame 8, which goes on into the next play.
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(sounds(), (std::vector<uint16_t>{55, 53, 55, 54, 55, 56, 51, 56, 53, 52, 54}));
    const uint16_t first = entry_of(rom::kFirstTopList, 1, 5);
    const uint16_t second = entry_of(rom::kSecondTopList, 0, 0);
    EXPECT_EQ(peek16(ram::kFirstSelection), first);
    EXPECT_EQ(peek16(ram::kSecondSelection), second);
    EXPECT_EQ(peek16(ram::kFirstSavedEntry), kComputerFirst);
    EXPECT_EQ(peek16(ram::kSecondSavedEntry), kComputerSecond);
    EXPECT_EQ(peek32(ram::kFirstEntryData), entry_data(first));
    EXPECT_EQ(peek32(ram::kSecondEntryData), entry_data(second));
    EXPECT_EQ(peek8(ram::kGameState) & 0x8C, 0x08);  // pre-snap
    EXPECT_EQ(peek8(ram::kViewFlags) & 0x06, 0x04);
    EXPECT_EQ(peek16(ram::kChoiceCountdown), 599u);
    EXPECT_EQ(peek16(ram::kDelayAllowance), 1u);
    EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 28u);
    EXPECT_EQ(s_prints, 2);  // each side's descent

    // The pre-snap frame step now works on the set-up play.
    const size_t before = stand_in_calls().size();
    GuestCall().run(0x00FFC0, func_00FFC0);
    const std::vector<uint32_t> all = stand_in_calls();
    const std::vector<uint32_t> calls(all.begin() + static_cast<long>(before), all.end());
    EXPECT_FALSE(calls.empty());
    EXPECT_EQ(peek8(ram::kGameState) & 0x08, 0x08);
}

// The other side never chooses: 600 frames after the side with the ball,
// sound 57 at 180 left, its computer entry plays.
TEST_F(Script, OtherSideRunsOutOfTime) {
    s_first_presses = {{0, kA}, {1, kC}, {2, kA}};
    s_second_presses = {{0, kRight}};
    const int frames = run_selection(1000);
    EXPECT_EQ(frames, 3 + 600);
    EXPECT_EQ(sounds(), (std::vector<uint16_t>{53, 56, 51, 53, 57}));
    EXPECT_EQ(peek16(ram::kFirstSelection), entry_of(rom::kFirstTopList, 0, 0));
    EXPECT_EQ(peek16(ram::kSecondSelection), kComputerSecond);
    EXPECT_EQ(peek16(ram::kChoiceCountdown), 0u);
    EXPECT_EQ(peek8(ram::kGameState) & 0x0C, 0x08);
}

}  // namespace
}  // namespace game_select
