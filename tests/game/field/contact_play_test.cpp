// The scripted running play with the contact step built in: the snap
// leaves the ball with the quarterback, pad 0 hands it off with C, the
// aimed pass handler gives it to the runner, pad 0 runs him downfield with
// Right, a defender runs at the ball until the two collide, the hits they
// book turn into the tackle, the carrier's fall ends the play and the
// wind-down runs the after-play step. The behaviours are stand-ins; the
// same pads give the same play, byte for byte.
#include <algorithm>
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/field/contact_fixture.h"
#include "tests/game/field/running_play.h"

namespace field_test {
namespace {

class ContactPlayTest : public ContactTest {
protected:
    void SetUp() override {
        ContactTest::SetUp();
        set_up_running_play(table);
        install();
        snap();
    }
    void TearDown() override {
        restore_running_play();
        ContactTest::TearDown();
    }
    // The field as the play start leaves it, with the play set-up's object
    // order.
    void snap() {
        put_play_start();
        build_object_order();
    }
};

TEST_F(ContactPlayTest, SnapHandOffRunTackleAndTheResultRecord) {
    expect_running_play_outcome(run_running_play());
    EXPECT_EQ(r16(object(kRunner) + 60), kDefender) << "the hit came from their contact";
}

TEST_F(ContactPlayTest, TheSamePadsGiveTheSamePlay) {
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
