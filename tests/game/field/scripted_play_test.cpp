// A scripted running play on the guest-call harness, game step by game
// step as the frame step runs them (the sequencing step, then the frame
// loop): the snap leaves the ball with the quarterback, pad 0 hands it off
// with C, the aimed pass handler gives it to the runner, pad 0 runs him
// downfield with Right, a defender chases and hits him until the tackle is
// decided, the carrier's fall ends the play and the wind-down runs the
// after-play step. The behaviours and the contact test are stand-ins doing
// what those neighbours do in the game; the same pads give the same
// play, byte for byte.
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/field/field_fixture.h"
#include "tests/game/field/running_play.h"

namespace field_test {
namespace {

// The contact test, as far as this play needs it: the chasing defender
// within 20 of the carrier hits him.
void contact_double() {
    const int16_t carrier = static_cast<int16_t>(m68k_read16(ram::kBallState));
    if (static_cast<uint16_t>(g_cpu.D[6]) == kDefender && carrier >= 0) {
        const uint32_t c = object(static_cast<uint32_t>(carrier));
        const int dx =
            static_cast<int16_t>(m68k_read16(c)) - static_cast<int16_t>(m68k_read16(g_cpu.A[3]));
        const int dy = static_cast<int16_t>(m68k_read16(c + 36)) -
                       static_cast<int16_t>(m68k_read16(g_cpu.A[3] + 36));
        if (dx >= -20 && dx <= 20 && dy >= -20 && dy <= 20) {
            m68k_write16(c + 62, 40);
            m68k_write16(c + 60, kDefender);
        }
    }
    recomp_rts();
}

class ScriptedPlayTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        set_up_running_play(table);
        table.add(0x020DB4, contact_double);
        install();
        put_play_start();
    }
    void TearDown() override {
        restore_running_play();
        FieldTest::TearDown();
    }
};

TEST_F(ScriptedPlayTest, SnapHandOffRunTackleAndTheResultRecord) {
    expect_running_play_outcome(run_running_play());
}

TEST_F(ScriptedPlayTest, TheSamePadsGiveTheSamePlay) {
    const int first = run_running_play();
    const std::vector<uint8_t> ram(g_ram, g_ram + 0x10000);
    const std::vector<uint16_t> sounds = stand_ins().sounds;
    SetUp();
    const int second = run_running_play();
    EXPECT_EQ(first, second);
    EXPECT_EQ(stand_ins().sounds, sounds);
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), g_ram)) << "frame for frame";
}

}  // namespace
}  // namespace field_test
