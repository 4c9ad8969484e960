// The field scene's set-up at the start of a game, the movement parameter
// of the field condition, and the reload after a selection screen.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

constexpr uint16_t kPlayObjectTiles = 300;
std::vector<std::pair<uint32_t, uint16_t>> s_records;  // display record, its first tile
std::vector<uint16_t> s_loads;                         // D4 at each tile load
uint16_t s_condition_after = 0xFFFF;                   // what the field choice leaves

uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }
// Adds to the low word and keeps the high word, as a 68000 word addition does.
void add_d4(uint16_t n) { g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | lo(g_cpu.D[4] + n); }

void tile_load() {
    // Noted before the addition, so the list holds the first tile of each load. The count is the
    // low 15 bits of the word at A2.
    s_loads.push_back(lo(g_cpu.D[4]));
    add_d4(m68k_read16(g_cpu.A[2]) & 0x7FFF);
    recomp_rts();
}
// The remapped load: its block behind the call, the return behind the block.
void remapped_load() {
    s_loads.push_back(lo(g_cpu.D[4]));
    add_d4(m68k_read16(g_cpu.A[2]) & 0x7FFF);
    // Moves the return address past the eight-byte block that follows the call; otherwise the
    // routine would return into data.
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + 8);
    recomp_rts();
}
// D0 carries the number of tiles the record uses. A3 moves on by 24, one record, so successive
// calls see 0xFFDA0C, 0xFFDA24 and so on.
void record_setup() {
    s_records.push_back({g_cpu.A[3] & 0xFFFFFF, lo(g_cpu.D[4])});
    add_d4(lo(g_cpu.D[0]));
    g_cpu.A[3] += 24;
    recomp_rts();
}
void play_objects() {
    add_d4(kPlayObjectTiles);
    recomp_rts();
}
// Fills D0 to D7 and A0 to A6 with junk, so the caller passes the register checks just when it has
// saved them itself. A7 is spared because the return needs it.
void field_choice() {
    stand_ins().note(0x014126);
    if (s_condition_after != 0xFFFF) m68k_write16(ram::kFieldCondition, s_condition_after);
    for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0x0BAD0000u + i;
    for (int i = 0; i < 7; ++i) g_cpu.A[i] = 0x00BAD000u + i;
    recomp_rts();
}

class Field : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        s_records.clear();
        s_loads.clear();
        s_condition_after = 0xFFFF;
        // Tile counts of the three loads. The last has its top bit set, which must not count: it
        // adds 60.
        rom.put16(0x168D4E, 40).put16(0x0AA3E2, 25).put16(0x0BE818, 0x8000 | 60);
        // The parameter for condition n is 0x100 + n, so the result tells which entry was read.
        for (int i = 0; i < 5; ++i) rom.put16(0x010CC6 + 2 * i, static_cast<uint16_t>(0x100 + i));
        install();
        table.add(0x01C82C, tile_load).add(0x01C820, remapped_load).add(0x022B9A, record_setup);
        table.add(0x022D20, play_objects).add(0x014126, field_choice);
        table.add(0x01BF70, stand_in_at<0x01BF70>).add(0x022BE2, stand_in_at<0x022BE2>);
        table.add(0x022BB2, stand_in_at<0x022BB2>).add(0x01BF9A, stand_in_at<0x01BF9A>);
        table.add(0x01C2D8, stand_in_at<0x01C2D8>).add(0x022548, stand_in_at<0x022548>);
        table.add(0x022E2A, stand_in_at<0x022E2A>);
        table.install();
    }
};

TEST_F(Field, TheSetUpHandsTheTilesOutInOrder) {
    poke16(ram::kFieldCondition, 2);
    // Starts with the interrupt mask at 0, so the mask of 7 checked at the end must come from the
    // routine.
    const auto r = GuestCall().sr(0x2000).run(0x010BE8, func_010BE8);
    EXPECT_EQ(peek16(ram::kBackdropTileBase), 28);
    EXPECT_EQ(peek16(ram::kSceneryTileBase), 28 + 40);
    EXPECT_EQ(peek16(ram::kLargeFontTiles), 28 + 40 + 25);
    EXPECT_EQ(peek16(ram::kLargeTextTileBase), peek16(ram::kLargeFontTiles));
    // 28 + 40 + 25 + 60 is 153.
    const uint16_t indicator = 28 + 40 + 25 + 60;
    ASSERT_EQ(s_records.size(), 4u);
    EXPECT_EQ(s_records[0], std::make_pair(0xFFDA0Cu, indicator));
    // The indicator takes five tiles, putting the clock at 158; its 14 tiles then end where the
    // tile buffer begins, at 172.
    EXPECT_EQ(peek16(ram::kClockTileBase), indicator + 5);
    EXPECT_EQ(peek16(ram::kTileBufferTile), peek16(ram::kClockTileBase) + 14);
    EXPECT_EQ(s_records[1], std::make_pair(0xFFDA24u, static_cast<uint16_t>(indicator + 159)));
    // 153 + 159 + 32 + 300 is 644, with the play objects' 300 tiles coming between the second and
    // third records.
    const uint16_t gauge = indicator + 159 + 32 + kPlayObjectTiles;
    EXPECT_EQ(s_records[2], std::make_pair(0xFFDA3Cu, gauge));
    EXPECT_EQ(peek16(ram::kPictureTileBase), gauge);
    EXPECT_EQ(peek16(ram::kOverlayTileBase), gauge);
    EXPECT_EQ(s_records[3], std::make_pair(0xFFDA54u, static_cast<uint16_t>(gauge + 50)));
    EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, gauge + 55u);
    EXPECT_EQ(s_loads, (std::vector<uint16_t>{28, 68, 93}));
    // Four records of 24 bytes from 0xFFDA0C end at 0xFFDA6C, where the positioned records start.
    EXPECT_EQ(r.after.cpu.A[3], (0xFF000000u | ram::kPositionedRecords));
    EXPECT_EQ(r.after.cpu.D[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.after.cpu.SR & 0x0700, 0x0700);
    EXPECT_EQ(m68k_read32(ram::kVblankVector), 0x00022392u);
    EXPECT_EQ(peek8(ram::kSequenceState), 0xFF);
    EXPECT_EQ(peek16(ram::kNumberTileBase), 0x07F3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(peek8(ram::kMarkerSlots + i), 0xFF);
    EXPECT_EQ(peek16(ram::kMotionScale), 0x102);
    EXPECT_EQ(calls().front(), 0x01BF70u);
    EXPECT_TRUE(r.returned_to_slot());
}

// In the third case the choice routine changes condition 3 to 0 and 0x100 is expected, so the
// parameter must be looked up after that call.
TEST_F(Field, TheFieldConditionPicksTheMovementParameter) {
    struct Case {
        uint16_t condition, after;
        uint16_t scale;
    } cases[] = {{0, 0xFFFF, 0x100}, {4, 0xFFFF, 0x104}, {3, 0, 0x100}, {1, 0xFFFF, 0x101}};
    for (const Case &c : cases) {
        SetUp();
        poke16(ram::kFieldCondition, c.condition);
        // Has to follow SetUp(), which resets it to 0xFFFF.
        s_condition_after = c.after;
        GuestCall call;
        for (int i = 0; i < 8; ++i) call.d(i, 0x12340000u + i);
        for (int i = 0; i < 7; ++i) call.a(i, 0x00FF0000u + 16 * i);
        const auto r = call.run(0x010CA6, func_010CA6);
        EXPECT_EQ(peek16(ram::kMotionScale), c.scale) << c.condition;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
    }
}

TEST_F(Field, TheReloadPutsTheFieldSceneBack) {
    for (bool banner : {true, false}) {
        SetUp();
        poke16(ram::kClockTileBase, 0);
        // The reload must reuse this font base from the earlier set-up, both for the load and for
        // the large text.
        poke16(ram::kLargeFontTiles, 0x0222);
        poke8(ram::kRecordingFlags, banner ? 0 : 0x08);
        // The fill patterns differ from 0xFF, so a stray write as well as a missing mark shows up.
        for (uint32_t a = ram::kDisplayRecords; a < ram::kFirstDownMarker; ++a) poke8(a, 0x11);
        for (uint32_t a = ram::kFieldObjects; a < ram::kFieldObjects + 24 * 128; ++a)
            poke8(a, 0x22);
        const auto r = GuestCall().run(0x011012, func_011012);
        const auto &log = logged();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].address, 0x01BF9Au);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1].address, 0x01C2D8u);
        EXPECT_EQ(log[1].a[0], 0x0A9004u);
        EXPECT_EQ(log[1].d[0] & 0xFFFF, 32u);
        EXPECT_EQ(log[1].d[1] & 0xFFFF, 256u);  // tile 8
        EXPECT_EQ(s_loads, std::vector<uint16_t>{0x0222});
        EXPECT_EQ(peek16(ram::kLargeTextTileBase), 0x0222);
        EXPECT_EQ(peek16(ram::kScrollFillPosition), 0x8000);
        EXPECT_EQ(peek16(ram::kStripDrawnScroll), 0x8000);
        // Byte +8 of each record of the groups, nothing else between them.
        struct Group {
            uint32_t first;
            int count, size;
        } groups[] = {{ram::kPositionedRecords, 10, 44},
                      {ram::kPeriodIndicator, 4, 24},
                      {ram::kDisplayRecords, 2, 24},
                      {ram::kPropRecords, 2, 24}};
        int marked = 0;
        for (uint32_t a = ram::kDisplayRecords; a < ram::kFirstDownMarker; ++a) {
            bool is_mark = false;
            for (const Group &g : groups)
                for (int i = 0; i < g.count; ++i) is_mark |= a == g.first + g.size * i + 8;
            EXPECT_EQ(peek8(a), is_mark ? 0xFF : 0x11) << std::hex << a;
            marked += is_mark;
        }
        // 10 + 4 + 2 + 2 records. The count would fall short if a group lay outside the scanned
        // range or two groups shared a mark.
        EXPECT_EQ(marked, 18);
        // Byte 8 of each 128-byte object is marked, 24 in all. ASSERT stops at the first mismatch
        // instead of reporting up to 3072.
        for (int i = 0; i < 24 * 128; ++i)
            ASSERT_EQ(peek8(ram::kFieldObjects + i), i % 128 == 8 ? 0xFF : 0x22) << i;
        std::vector<uint32_t> tail;
        // Keeps the call order, so with the banner 0x022548 must come before 0x022E2A.
        for (const Logged &l : log)
            if (l.address == 0x022548 || l.address == 0x022E2A) tail.push_back(l.address);
        const std::vector<uint32_t> with_banner = {0x022548, 0x022E2A}, without = {0x022E2A};
        EXPECT_EQ(tail, banner ? with_banner : without);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

}  // namespace
}  // namespace game_season
