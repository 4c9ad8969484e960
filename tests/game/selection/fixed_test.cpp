// The set-up of a play with fixed entries, entered as the end of the state
// step with its fifteen saved registers on the stack.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

constexpr uint32_t kStep = 0x00F000;

// The end of a state step: its registers saved with one push, two of them
// changed, then the hand-over.
void state_step_end() {
    using namespace ops;
    movem_to<L>(0x7FFF, PreDec(7));
    moveq(0, Dn(0));
    movea<L>(Dn(0), An(5));
    jmp_l(to(0x0103D2, func_0103D2));
}

class Fixed : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put32(rom::kEntryTable + 4 * 93, 0x045D01);
        rom_.put32(rom::kEntryTable + 4 * 163, 0x04A300);
        install();
    }
    void install() {
        install_rom();
        add_routine(kStep, state_step_end);
    }
    GuestCallResult run(int16_t spot, bool pad_on_second) {
        neighbours().pad_on_second = pad_on_second;
        GuestCall call;
        for (int i = 0; i < 8; ++i) call.d(i, 0xD0000000u + 0x01010101u * i);
        for (int i = 0; i < 7; ++i) call.a(i, 0x00A00000u + 0x0100u * i);
        return call.ram16(ram::kPlayClock, 40)
            .ram16(ram::kSetCheckTime, 7)
            .ram16(ram::kSnapTime, 9)
            .ram16(ram::kBallSpot, static_cast<uint16_t>(spot))
            .ram16(ram::kFirstSelection, 0xFFFF)
            .ram16(ram::kSecondSelection, 5)
            .ram8(ram::kGameState, 0x10)
            .run(kStep);
    }
};

TEST_F(Fixed, FixedEntriesAndTriggerValues) {
    struct Row {
        int16_t spot;
        bool pad;
        uint16_t snap_time;
        bool banner;
    } rows[] = {{120, false, 35, true}, {240, true, 2, true},     {121, false, 35, false},
                {-120, true, 2, false}, {-240, false, 35, false}, {0, true, 2, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "spot " << row.spot << " pad " << row.pad);
        install();
        const GuestCallResult r = run(row.spot, row.pad);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kFirstSelection), 93u);
        EXPECT_EQ(peek16(ram::kSecondSelection), 163u);
        EXPECT_EQ(peek32(ram::kFirstEntryData), 0x045D02u);
        EXPECT_EQ(peek32(ram::kSecondEntryData), 0x04A300u);
        EXPECT_EQ(peek8(ram::kGameState), 0x18);
        EXPECT_EQ(peek16(ram::kSetCheckTime), 40u);
        EXPECT_EQ(peek16(ram::kSnapTime), row.snap_time);
        // The layouts, the personnel update and the controllers' objects run
        // as built: their neighbours show in the log.
        std::vector<uint32_t> calls = {0x01B7B0, 0x01B784, 0x01B562, 0x01B576, 0x01D080,
                                       0x01CFD8, 0x01CFD8, 0x01CFD8, 0x01CFD8, 0x01A806};
        if (row.banner) calls.push_back(0x01B7C4);
        EXPECT_EQ(stand_in_calls(), calls);
        // The banner comes after the registers are back (its stand-in changes some).
        if (row.banner) continue;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    }
}

}  // namespace
}  // namespace game_select
