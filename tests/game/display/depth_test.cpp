// The objects in depth order with the end-line structure, the animated
// props and the line markers, with stand-ins that note every drawing: the
// object drawer (record, its across and attribute words), the projection
// with height (off screen from across 1000, size step = along / 100) and
// the frame writer (record and frame word).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

constexpr uint32_t kStructure = 0xFFFFFFFF;  // stands for the end-line structure in the order

struct Drawing {
    uint32_t record;
    uint16_t across, attributes, frame, along;
    bool operator==(const Drawing &) const = default;
};
// GoogleTest finds this by its name and uses it to print a Drawing when a comparison fails.
void PrintTo(const Drawing &d, std::ostream *os) {
    *os << std::hex << "{$" << d.record << " across $" << d.across << " attr $" << d.attributes
        << " frame " << std::dec << d.frame << " along " << int16_t(d.along) << "}";
}
std::vector<Drawing> g_drawings;

// Copies the record's words at the moment of the call, because a routine may change them for one
// drawing and put them back afterwards.
void object_drawer() {
    const uint32_t a = g_cpu.A[3];
    g_drawings.push_back({a & 0xFFFFFF, static_cast<uint16_t>(m68k_read16(a)),
                          static_cast<uint16_t>(m68k_read16(a + 4)), 0,
                          static_cast<uint16_t>(m68k_read16(a + 36))});
    recomp_step(100);
    recomp_rts();
}
// Here the position comes in D0 and the frame from the record's word at +6. Records are noted with
// 24 bits so that they compare with plain addresses.
void frame_writer() {
    g_drawings.push_back({g_cpu.A[3] & 0xFFFFFF, static_cast<uint16_t>(g_cpu.D[0]), 0,
                          static_cast<uint16_t>(m68k_read16(g_cpu.A[3] + 6)), 0});
    recomp_step(100);
    recomp_rts();
}
// Off screen is reported by 20000 in D1's low word with D2 left as it was; otherwise D2 gets the
// size step, so along 400 gives step 4. D0 passes through unchanged, which is why the frame writer
// sees the across value it was given.
void projection() {
    const int16_t across = static_cast<int16_t>(g_cpu.D[0]);
    const int16_t along = static_cast<int16_t>(g_cpu.D[1]);
    if (across >= 1000) {
        g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | 20000;
    } else {
        g_cpu.D[2] = static_cast<uint32_t>(along / 100);
    }
    recomp_step(150);
    recomp_rts();
}

class Depth : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        stand_ins();
    }
    // Installs rom_ again with the stand-ins.
    void stand_ins() {
        // Must run after every change to rom_, and it also empties the list of drawings.
        install();
        g_drawings.clear();
        table_.add(0x022EFC, object_drawer)
            .add(0x022F4A, frame_writer)
            .add(0x02220E, projection)
            .add(0x021E96, func_021E96);
        table_.install();
    }
    // An order byte is twice the object's index, so byte 2 * i names the record at 128 * i. The
    // list is filled in index order, which makes object i the i-th one walked; along needs 24
    // values.
    static GuestCall objects(const std::vector<int16_t> &along) {
        GuestCall c;
        for (int i = 0; i < 24; ++i) {
            c.ram8(ram::kObjectOrderList + i, static_cast<uint8_t>(2 * i))
                .ram16(ram::kFieldObjects + 128 * i + 36, static_cast<uint16_t>(along[i]));
        }
        return c;
    }
};

// The records drawn, each run of end-line pieces as one kStructure.
std::vector<uint32_t> records_drawn() {
    // The structure consists of many frame-writer calls on records outside the 24 objects. A run
    // of them becomes one entry, so a structure split in two by an object would show as two
    // entries.
    std::vector<uint32_t> v;
    for (const Drawing &d : g_drawings) {
        const bool object =
            d.record >= ram::kFieldObjects && d.record < ram::kFieldObjects + 24 * obj::kRecordSize;
        if (object) v.push_back(d.record);
        else if (v.empty() || v.back() != kStructure) v.push_back(kStructure);
    }
    return v;
}
uint32_t object(int i) { return ram::kFieldObjects + 128u * i; }

struct OrderCase {
    const char *name;
    bool reversed;
    int first_beyond;  // index in walking order of the first object at or past the end line; 24:
                       // none
};

// Positions start from -300 to 275, short of the end line on both sides, and the objects from
// first_beyond on are then moved to 480 and further, or to -480 and further when reversed. An
// object exactly on the line already counts as beyond, so the structure is drawn before it.
TEST_F(Depth, EndLineStructureGoesInAtItsDepth) {
    const OrderCase cases[] = {
        {"none beyond", false, 24},         {"one exactly at 480", false, 20},
        {"several beyond", false, 18},      {"reversed, none beyond", true, 24},
        {"reversed, one at -480", true, 5},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        stand_ins();
        // Along positions ascending with the order list.
        std::vector<int16_t> along(24);
        for (int i = 0; i < 24; ++i) along[i] = static_cast<int16_t>(-300 + 25 * i);
        std::vector<uint32_t> expected;
        if (!c.reversed) {
            for (int i = c.first_beyond; i < 24; ++i)
                along[i] = static_cast<int16_t>(480 + 10 * (i - c.first_beyond));
            for (int i = 0; i < 24; ++i) {
                if (i == c.first_beyond) expected.push_back(kStructure);
                expected.push_back(object(i));
            }
        } else {
            // The reversed view walks the list backwards, so walking index 5 is object 18: it gets
            // -480, object 17 gets -490 and so on down to object 0 at -660, which keeps the list
            // ascending.
            for (int j = c.first_beyond; j < 24; ++j)
                along[23 - j] = static_cast<int16_t>(-480 - 10 * (j - c.first_beyond));
            for (int j = 0; j < 24; ++j) {
                if (j == c.first_beyond) expected.push_back(kStructure);
                expected.push_back(object(23 - j));
            }
        }
        // If no object lies beyond the line, the structure must still be drawn, after the last
        // object.
        if (c.first_beyond == 24) expected.push_back(kStructure);
        GuestCallResult r = objects(along)
                                .ram8(ram::kViewFlags, c.reversed ? 0x08 : 0x00)
                                .run(0x021DEE, func_021DEE);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(records_drawn(), expected);
    }
}

TEST_F(Depth, EndLinePiecesShareRecordsByFrameBase) {
    // Frame bases 7, 7, 9, then 9 up to the end; the word before the list is 0.
    const int16_t base[12] = {7, 7, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    for (int i = 0; i < 12; ++i) {
        const int16_t across = i == 1 ? 1500 : static_cast<int16_t>(10 * i);
        rom_.put_words(0x0A85D0 + 10 * i,
                       {static_cast<uint16_t>(across), static_cast<uint16_t>(100 * (i % 8)), 0,
                        static_cast<uint16_t>(i), static_cast<uint16_t>(base[i])});
    }
    stand_ins();
    GuestCallResult r = GuestCall()
                            .ram8(ram::kViewFlags, 0x5F)
                            .d(5, 0x55555555)
                            .a(0, 0x1234)
                            .run(0x022052, func_022052);
    ASSERT_EQ(g_drawings.size(), 11u) << "one piece off screen";
    // The record moves on by 24 bytes where the base changes from the previous piece's. Piece 0
    // uses the first record, piece 1 shares it but is not drawn, and piece 2 with base 9 starts
    // the second at $FFD9C4, which the rest then share.
    EXPECT_EQ(g_drawings[0].record, 0xFFD9ACu);
    EXPECT_EQ(g_drawings[0].frame, 7 + 0 + 0);
    EXPECT_EQ(g_drawings[1].record, 0xFFD9C4u);
    EXPECT_EQ(g_drawings[1].frame, 9 + 2 + 2);  // size step 2 + base + offset
    for (size_t i = 2; i < 11; ++i) EXPECT_EQ(g_drawings[i].record, 0xFFD9C4u);
    EXPECT_EQ(rd8(r.after.ram, ram::kViewFlags), 0x5F);
    EXPECT_TRUE(changed(r, 0x7FFF).lines.size() <= 4)
        << changed(r, 0x7FFF).text();  // the frame words only
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
}

TEST_F(Depth, AnimatedPropsCycleAndSwitchWhenFar) {
    // Entries: near (step 4), far (step 5), a record change, off screen.
    const uint16_t entries[4][4] = {
        {0, 400, 0, 3}, {0, 500, 0, 3}, {0, 100, 0, static_cast<uint16_t>(-2)}, {1500, 100, 0, 1}};
    // Entries 3 to 14 are all off screen, so three drawings are expected from the fifteen entries.
    for (int i = 0; i < 15; ++i) {
        const uint16_t *e = entries[i < 4 ? i : 3];
        rom_.put_words(0x0A8648 + 8 * i, {e[0], e[1], e[2], e[3]});
    }
    stand_ins();
    GuestCallResult r = GuestCall()
                            .ram16(ram::kCrowdPhase, 6)
                            .ram8(ram::kViewFlags, 0x08)
                            .run(0x021FF8, func_021FF8);
    ASSERT_EQ(g_drawings.size(), 3u);
    // The frame is the entry's number plus the phase: 3 + 6 = 9 at size step 4, and 16 more at
    // step 5. A negative number moves on to the next record, 24 bytes further, and its magnitude
    // counts, so -2 gives 2 + 6 = 8.
    EXPECT_EQ(g_drawings[0], (Drawing{ram::kPropRecords, 0, 0, 3 + 6, 0}));
    EXPECT_EQ(g_drawings[1], (Drawing{ram::kPropRecords, 0, 0, 3 + 6 + 16, 0}));
    EXPECT_EQ(g_drawings[2], (Drawing{ram::kPropRecords + 24, 0, 0, 2 + 6, 0}));
    EXPECT_EQ(rd8(r.after.ram, ram::kViewFlags), 0x08);
}

TEST_F(Depth, LineMarkersStandOnBothSidelines) {
    struct LineCase {
        const char *name;
        uint8_t state, view;
        std::vector<Drawing> drawn;
    };
    const uint32_t m7 = ram::kLineMarkers, m8 = ram::kLineMarkers + 44, m9 = ram::kLineMarkers + 88;
    // Each marker is drawn twice: as it stands, then at the negated across position with the flip
    // bit toggled. For the middle marker at across 0 the two differ in the flip bit alone.
    auto both = [](uint32_t m, uint16_t across, uint16_t along, uint16_t attr) {
        return std::vector<Drawing>{
            {m, across, attr, 0, along},
            {m, static_cast<uint16_t>(-across), static_cast<uint16_t>(attr ^ 0x0800), 0, along}};
    };
    auto join = [](std::vector<std::vector<Drawing>> parts) {
        std::vector<Drawing> v;
        for (auto &p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    // State $40 negates the along position the drawer sees. The reversed view walks the three
    // markers from last to first and toggles the flip bit first, so $2800 is drawn as $2000 and
    // then as $2800.
    const LineCase cases[] = {
        {"normal", 0, 0,
         join({both(m7, 100, 20, 0x2000), both(m8, 0, 100, 0x2000), both(m9, 100, 180, 0x2800)})},
        {"along negated", 0x40, 0,
         join({both(m7, 100, static_cast<uint16_t>(-20), 0x2000),
               both(m8, 0, static_cast<uint16_t>(-100), 0x2000),
               both(m9, 100, static_cast<uint16_t>(-180), 0x2800)})},
        {"reversed view", 0, 0x08,
         join({both(m9, 100, 180, 0x2000), both(m8, 0, 100, 0x2800), both(m7, 100, 20, 0x2800)})},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        g_drawings.clear();
        GuestCall call = GuestCall()
                             .ram8(ram::kGameState, c.state)
                             .ram8(ram::kViewFlags, c.view)
                             .ram16(m7, 100)
                             .ram16(m7 + 4, 0x2000)
                             .ram16(m7 + 36, 20)
                             .ram16(m8, 0)
                             .ram16(m8 + 4, 0x2000)
                             .ram16(m8 + 36, 100)
                             .ram16(m9, 100)
                             .ram16(m9 + 4, 0x2800)
                             .ram16(m9 + 36, 180);
        GuestCallResult r = call.run(0x021E6E, func_021E6E);
        EXPECT_EQ(g_drawings, c.drawn);
        // The mask has one bit per register, D0 in bit 0 and A0 in bit 8; $77EF leaves out D4 and
        // A3. The drawer saw negated and flipped words in the records, so an empty list also
        // proves that these were put back.
        EXPECT_TRUE(changed(r, 0x77EF).empty())
            << changed(r, 0x77EF).text();  // D4 counts, A3 walks
    }
}

}  // namespace
}  // namespace game_display_b
