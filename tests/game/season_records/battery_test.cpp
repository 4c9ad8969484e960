// A season played through the season routines, stored in the battery RAM
// file, and read back after a restart of the program.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/machine.h"
#include "state/battery_ram.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

constexpr uint8_t kTeamFieldStart[6] = {6, 21, 38, 100, 117, 130};

class BatteryRoundTrip : public SeasonTest {
protected:
    void SetUp() override {
        char name[] = "/tmp/season_battery_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        runner_sram_reset();
        SeasonTest::SetUp();
        // Two fixtures a round, every team of the league at some point.
        for (int r = 0; r < 18; ++r) {
            fixture(4, r, 0, static_cast<uint8_t>(r), static_cast<uint8_t>((r + 9) % 28));
            fixture(4, r, 1, static_cast<uint8_t>((r + 18) % 28),
                    static_cast<uint8_t>((r + 3) % 28));
        }
        for (int t = 0; t < 28; ++t)
            rom.put8(rom::kTeamGroupTable + t, static_cast<uint8_t>(t / 5));
        install();
    }
    void TearDown() override {
        runner_sram_reset();
        std::filesystem::remove_all(dir_);
        SeasonTest::TearDown();
    }
    // The store as a new season leaves it.
    static void new_season() {
        for (int t = 0; t < 80; ++t)
            for (int f = 0; f < 6; ++f)
                set_battery(ram::kBatteryTeamFields + 12 * t + 2 * f, kTeamFieldStart[f]);
        for (uint32_t a = ram::kBatteryResults; a <= 0x200425; a += 2) set_battery(a, 0xFF);
        for (int j = 0; j < 22; ++j) {
            poke8(ram::kBracket + j, 0xFE);
            set_battery(ram::kBatteryBracket + 2 * j, 0xFE);
        }
        set_battery(ram::kBatterySchedule, 0xFF);
        const uint8_t signature[4] = {0x00, 0x0E, 0x33, 0xA6};
        for (int i = 0; i < 4; ++i) set_battery(0x200001 + 2 * i, signature[i]);
        poke16(ram::kCurrentRound, 0);
        poke16(ram::kSetupMode, 1);
    }
    // One game of the current round decided: fixture i, points of both records.
    static void play(uint16_t fixture, uint8_t first, uint8_t second) {
        for (int p = 0; p < 5; ++p) {
            poke8(ram::kTeamRecordSide1 + p, 0);
            poke8(ram::kTeamRecordSide2 + p, 0);
        }
        poke8(ram::kTeamRecordSide1 + 2, first);
        poke8(ram::kTeamRecordSide2 + 2, second);
        poke16(ram::kPeriod, 5);
        poke16(ram::kDecidedFixture, fixture);
        GuestCall().run(0x017798, func_017798);
    }
    static uint16_t fixtures_of_round() {
        const auto r = GuestCall().d(0, peek16(ram::kCurrentRound)).run(0x0115B8, func_0115B8);
        return static_cast<uint16_t>(r.after.cpu.D[0]);
    }
    std::string dir_;
};

TEST_F(BatteryRoundTrip, ASeasonWrittenByARunIsReadBackUnchanged) {
    ASSERT_EQ(runner_sram_init_and_load("/roms/tvxq77.bin", dir_.c_str()), 1);
    new_season();
    neighbours().draws = {4};  // the schedule of the season
    int game = 0;
    while (peek16(ram::kCurrentRound) < 22) {
        const uint16_t round = peek16(ram::kCurrentRound);
        const uint16_t n = fixtures_of_round();
        ASSERT_GT(n, 0) << round;
        for (uint16_t i = 0; i < n; ++i, ++game)
            play(i, static_cast<uint8_t>(3 * game % 41), static_cast<uint8_t>(7 * game % 37));
        ASSERT_EQ(peek16(ram::kCurrentRound), round + 1) << "a complete round moves the season on";
    }
    // Every round played: a further game books nothing anywhere.
    play(0, 50, 60);
    EXPECT_EQ(battery(0x200009), 4);
    for (int t = 0; t < 80; ++t)
        for (int f = 0; f < 6; ++f)
            ASSERT_EQ(battery(ram::kBatteryTeamFields + 12 * t + 2 * f), kTeamFieldStart[f])
                << t << " " << f;
    for (int j = 0; j < 22; ++j) {
        EXPECT_NE(peek8(ram::kBracket + j), 0xFE) << j;
        EXPECT_EQ(battery(ram::kBatteryBracket + 2 * j), peek8(ram::kBracket + j)) << j;
    }
    std::vector<uint8_t> written(g_machine.bus.sram, g_machine.bus.sram + g_machine.bus.sram_size);

    // The frame loop notices the change and stores it; then the program ends.
    for (uint32_t f = 1; f <= 40; ++f) {
        runner_sram_complete();
        runner_sram_frame_check(f);
    }
    runner_sram_shutdown();
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/tvxq77.srm"));
    // The program again: its memories as the power-on leaves them.
    runner_sram_reset();
    install();
    ASSERT_EQ(runner_sram_init_and_load("/roms/tvxq77.bin", dir_.c_str()), 1);
    ASSERT_EQ(sram_loaded_at_boot(), 1);
    EXPECT_EQ(std::memcmp(g_machine.bus.sram, written.data(), written.size()), 0);
    // Read back through the bus as the game reads it.
    for (uint32_t n = 0; n < 0x483 / 2 + 6 * 80; ++n)
        ASSERT_EQ(m68k_read8(0x200001 + 2 * n), written[1 + 2 * n]) << n;
    // The season's schedule stays chosen: a locate draws nothing.
    poke16(ram::kCurrentRound, 5);
    const uint16_t n = fixtures_of_round();
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(bounds().empty());
}

}  // namespace
}  // namespace game_season
