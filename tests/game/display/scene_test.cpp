// The field scene build: which layers run in which order, the frame whose
// earlier list still waits, the overlay mask and the state display step.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

class Scene : public SceneTest {
protected:
    // The base set-up has already installed the image, so the changed word needs a second install.
    // It is the along value of the first scenery entry tested, and 0x7FFF lies beyond the visible
    // stretch.
    void SetUp() override {
        SceneTest::SetUp();
        rom_.put16(0x0A86C2, 0x7FFF);  // no scenery in view
        install();
    }
    // The layers built elsewhere as tagged stand-ins, in the build's order.
    void stand_in_layers() {
        // Each sprite layer writes its own tag as the tile word, so the finished list tells which
        // layer made which entry. 0x0230C6 only notes its call and adds no sprite.
        table_.add(0x010A98, tagged<0x010A98, 2>)
            .add(0x022EFC, tagged<0x022EFC, 7>)
            .add(0x022F4A, tagged<0x022F4A, 9>)
            .add(0x0230C6, recorded<0x0230C6>)
            .add(0x021750, stub_list_end);
        table_.install();
    }
    // A quiet frame: no strip painting, no state, gauge, pictures, inset views,
    // mask, markers (the aim marker's drawer is a bare return here) or scenery.
    static GuestCall quiet() {
        // Equal scroll values leave no strip to paint, and 0xFF00 is a sequence state for which no
        // display routine runs.
        GuestCall c = GuestCall()
                          .ram16(ram::kAlongScroll, 40)
                          .ram16(ram::kStripDrawnScroll, 40)
                          .ram16(ram::kSequenceState, 0xFF00);
        for (int n = 0; n < 6; ++n) c.ram8(ram::kMarkerSlots + 2 * n, 0xFF);
        return c;
    }
};

// Reduces the noted calls to their addresses, in call order, for comparison with an expected
// sequence.
std::vector<uint32_t> called() {
    std::vector<uint32_t> v;
    for (const StubCall &c : stub_calls()) v.push_back(c.address);
    return v;
}

TEST_F(Scene, BuildCallsTheLayersFrontToBackAndRestoresRegisters) {
    stand_in_layers();
    GuestCall c = quiet();
    // Gives each register a value of its own, such as 0x33330002 for D2, so a swapped restore is
    // caught as well as a lost one. A7 is left out because it is the stack pointer.
    for (int i = 0; i < 7; ++i) c.d(i, 0x11110000u * (i + 1) + i).a(i, 0x00FF0000u + 0x100 * i);
    c.d(7, 0x77777777);
    GuestCallResult r = c.run(0x0216F8, func_0216F8);
    ASSERT_TRUE(r.returned_to_slot());
    // The objects and the line markers go through the object drawer (tag 7),
    // the end-line structure and the props through the frame writer (tag 9).
    struct Run {
        uint32_t address;
        uint16_t tag;
        int count;
    };
    // Consecutive calls to one writer, front to back: 1 + 24 + 12 + 1 + 15 + 6 = 59 sprites. The
    // tags come from the same table as the call order, so the two expectations cannot drift apart.
    const Run runs[] = {{0x010A98, 2, 1}, {0x022EFC, 7, 24}, {0x022F4A, 9, 12},
                        {0x022EFC, 7, 1}, {0x022F4A, 9, 15}, {0x022EFC, 7, 6}};
    std::vector<uint32_t> order = {0x0230C6};
    std::vector<uint16_t> tags;
    for (const Run &run : runs) {
        for (int i = 0; i < run.count; ++i) {
            order.push_back(run.address);
            tags.push_back(run.tag);
        }
    }
    order.push_back(0x021750);
    EXPECT_EQ(called(), order);
    // The list opens as the begin routine would open it.
    EXPECT_EQ(stub_calls()[1].cpu.D[6], 1u);
    EXPECT_EQ(stub_calls()[1].cpu.A[6], (0xFF000000u | ram::kSpriteTable));
    EXPECT_EQ(stub_calls()[1].cpu.A[5], (0xFF000000u | ram::kUploadList));
    const int n = static_cast<int>(tags.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const Sprite s = sprite_at(r.after.ram, i);
        EXPECT_EQ(s.tile, tags[i]);
        // Each entry links to the next and the last to 0: with 59 sprites, entry 57 links to 58
        // and entry 58 closes the list.
        EXPECT_EQ(s.link, i == n - 1 ? 0 : i + 1);
    }
    EXPECT_EQ(rd16(r.after.ram, ram::kSpriteTableWords), 4 * n);
    EXPECT_NE(rd8(r.after.ram, ram::kDisplayFlags) & 2, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
}

// Bit 1 of the display flags marks a finished list not yet taken. With it set, the build calls
// neither a sprite layer nor the list end, so the marked first word and the length of 12 stay.
TEST_F(Scene, WaitingListIsLeftAloneWhileStripAndScrollRun) {
    stand_in_layers();
    GuestCall c = quiet()
                      .ram8(ram::kDisplayFlags, 0x02)
                      .ram16(ram::kSpriteTable, 0xABCD)
                      .ram16(ram::kSpriteTableWords, 12);
    GuestCallResult r = c.run(0x0216F8, func_0216F8);
    EXPECT_EQ(called(), std::vector<uint32_t>{0x0230C6});
    // Only the guest stack under the slot changed.
    EXPECT_TRUE(changed(r).empty()) << changed(r).text();
}

// The overlay's height in rows of eight lines, and the y of each sprite pair in the order written.
struct MaskCase {
    uint16_t rows;
    std::vector<uint16_t> bands;
};

// Sprite y 128 is the top screen line and a band is 32 lines high, so the first pair sits at 128 +
// 8 * rows - 32: ten rows give 176. Further pairs go up by 32; in these cases a next y of 112 is
// still written, while 104 is not.
TEST_F(Scene, MaskPairsCoverTheOverlayFromItsLastLineUp) {
    const MaskCase cases[] = {
        {0, {}},
        {1, {104}},
        {5, {136}},
        {6, {144, 112}},
        {10, {176, 144, 112}},
        {28, {320, 288, 256, 224, 192, 160, 128}},
    };
    for (const MaskCase &m : cases) {
        SCOPED_TRACE(m.rows);
        install();
        // Starting behind existing entries shows that the mask appends: D6 comes in as 4, so the
        // first pair carries links 4 and 5.
        const uint32_t first = 3;  // entries already in the list
        GuestCallResult r = GuestCall()
                                .ram16(ram::kOverlayRows, m.rows)
                                .d(6, 0x5A5A0000u + first + 1)
                                .a(6, ram::kSpriteTable + 8 * first)
                                .d(1, 0x12345678)
                                .run(0x021790, func_021790);
        const size_t n = m.bands.size();
        EXPECT_EQ(r.after.cpu.D[6], 0x5A5A0000u + first + 1 + 2 * n);
        EXPECT_EQ(r.after.cpu.A[6], ram::kSpriteTable + 8 * (first + 2 * n));
        for (size_t i = 0; i < n; ++i) {
            const uint8_t link = static_cast<uint8_t>(first + 1 + 2 * i);
            // The pair works together: on the VDP a sprite at x 0 hides the later sprites on its
            // lines once a sprite with another x has come before it there. The sprite at x 8
            // therefore has to come first.
            EXPECT_EQ(sprite_at(r.after.ram, first + 2 * i), (Sprite{m.bands[i], 3, link, 0, 8}));
            EXPECT_EQ(sprite_at(r.after.ram, first + 2 * i + 1),
                      (Sprite{m.bands[i], 3, static_cast<uint8_t>(link + 1), 0, 0}));
        }
        // The low word of D1 ends one step above the last band, 112 - 32 = 80 for ten rows.
        // Without an overlay it ends at 0; the high word is kept either way.
        if (n) EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, m.bands.back() - 32u);
        else EXPECT_EQ(r.after.cpu.D[1], 0x12340000u);
    }
}

TEST_F(Scene, MaskStopsAtTheFullListAndSparesTheWordsBehindIt) {
    struct Full {
        uint16_t next;  // D6 at entry
        int pairs;      // pairs still written
    };
    // 28 rows would ask for seven pairs, so here the list limit ends the mask. The limit is tested
    // once per pair: from 79 one pair brings D6 to 81 and stops, 80 still counts a whole pair, and
    // 81 or more adds none.
    for (const Full f : {Full{79, 1}, Full{80, 1}, Full{81, 0}, Full{85, 0}}) {
        SCOPED_TRACE(f.next);
        install();
        GuestCallResult r = GuestCall()
                                .ram16(ram::kOverlayRows, 28)
                                .ram16(ram::kSpriteTableWords, 0x0140)
                                .ram16(ram::kPeriodLength, 0x5555)
                                .ram16(ram::kWind, 3)
                                .d(6, f.next)
                                .a(6, ram::kSpriteTable + 8u * (f.next - 1))
                                .run(0x021790, func_021790);
        EXPECT_EQ(r.after.cpu.D[6], f.next + 2u * f.pairs);
        EXPECT_EQ(rd16(r.after.ram, ram::kSpriteTableWords), 0x0140);
        EXPECT_EQ(rd16(r.after.ram, ram::kPeriodLength), 0x5555);
        EXPECT_EQ(rd16(r.after.ram, ram::kWind), 3) << "the wind direction";
    }
}

void state_display_0() {
    tvxq_test::stand_ins().note(0x030000);
    recomp_rts();
}
void state_display_7() {
    tvxq_test::stand_ins().note(0x030070);
    recomp_rts();
}

// Only states 0 to 7 have an entry. A banner delay, bit 3 of the recording flags, or a state
// outside that range each prevents the call.
TEST_F(Scene, StateDisplayRunsTheTableEntryOfTheState) {
    struct StateCase {
        const char *name;
        uint16_t state, delay;
        uint8_t flags64;
        std::vector<uint32_t> ran;
    };
    const StateCase cases[] = {
        {"state 0", 0, 0, 0, {0x030000}}, {"state 7", 7, 0, 0, {0x030070}},
        {"banner running", 2, 1, 0, {}},  {"field layers off", 0, 0, 0x08, {}},
        {"no state", 0xFF00, 0, 0, {}},   {"past the table", 8, 0, 0, {}},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Noted calls pile up over the cases, so each case starts with an empty record.
        stub_calls().clear();
        // Eight long words, one routine address per state, spaced 0x10 apart: state 7 leads to
        // 0x030070.
        for (int k = 0; k < 8; ++k) rom_.put32(0x0217F0 + 4 * k, 0x030000 + 0x10 * k);
        install();
        // Has to follow install(), which replaces the table and would drop both routines.
        table_.add(0x030000, state_display_0).add(0x030070, state_display_7);
        table_.install();
        GuestCallResult r = GuestCall()
                                .ram16(ram::kSequenceState, c.state)
                                .ram16(ram::kBannerDelay, c.delay)
                                .ram8(ram::kRecordingFlags, c.flags64)
                                .run(0x0217C8, func_0217C8);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(called(), c.ran);
        if (!c.ran.empty()) {
            // The routine is entered with the table offset still in D0, four bytes per state: 28
            // for state 7.
            EXPECT_EQ(stub_calls()[0].cpu.D[0] & 0xFFFF, 4u * c.state);
        }
    }
}

}  // namespace
}  // namespace game_display_b
