// The object markers and the aim marker, with stand-ins for the object
// drawer (one tagged sprite per record) and the ground projection
// (x = across + 128, y = along + 128, off screen from along 1000).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

constexpr uint16_t kNumberBase = 2035;

std::vector<uint32_t> g_drawn;  // records drawn, in order

// The call is noted even when no sprite results, so g_drawn shows what the routine asked for and
// D6 what entered the list. The tile word is the low half of the record's address, which tells the
// records apart in the list.
void draw_stand_in() {
    g_drawn.push_back(g_cpu.A[3] & 0xFFFFFF);
    if ((g_cpu.D[6] & 0xFFFF) <= 80 && static_cast<int16_t>(m68k_read16(g_cpu.A[3] + 40)) >= 0) {
        m68k_write16(g_cpu.A[6] + 4, static_cast<uint16_t>(g_cpu.A[3]));
        m68k_write8(g_cpu.A[6] + 3, static_cast<uint8_t>(g_cpu.D[6]));
        g_cpu.A[6] += 8;
        g_cpu.D[6] += 1;
    }
    recomp_step(100);
    recomp_rts();
}

// Only the low words are replaced. From along 1000 on, y is 20000, far outside the screen, and the
// routine under test has to notice that itself.
void project_stand_in() {
    const int16_t along = static_cast<int16_t>(g_cpu.D[1]);
    const uint16_t x = static_cast<uint16_t>(g_cpu.D[0] + 128);
    const uint16_t y = along >= 1000 ? 20000 : static_cast<uint16_t>(along + 128);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | x;
    g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | y;
    recomp_step(200);
    recomp_rts();
}

class Markers : public SceneTest {
protected:
    // g_drawn is global, so it is emptied here; otherwise one test's records would show up in the
    // next.
    void SetUp() override {
        SceneTest::SetUp();
        g_drawn.clear();
        table_.add(0x021EEE, func_021EEE)
            .add(0x021FD8, func_021FD8)
            .add(0x022EFC, draw_stand_in)
            .add(0x022172, project_stand_in);
        table_.install();
    }
    // All slots empty, numbers unknown, the aim point at (5, 6).
    static GuestCall frame() {
        GuestCall c = GuestCall()
                          .ram16(ram::kNumberTileBase, kNumberBase)
                          .ram16(ram::kAimPointAcross, 5)
                          .ram16(ram::kAimPointAlong, 6)
                          .d(6, 1)
                          .a(6, ram::kSpriteTable)
                          .a(5, ram::kUploadList);
        // A slot is two bytes: the object's index, then the number last uploaded for it. 0xFF in
        // the second matches none of the numbers used here, so the digits get uploaded.
        for (int n = 0; n < 6; ++n)
            c.ram8(ram::kMarkerSlots + 2 * n, 0xFF).ram8(ram::kMarkerSlots + 2 * n + 1, 0xFF);
        return c;
    }
    // The number is at +119 and its saved copy at +120. The copy is 0x99, unlike the numbers
    // passed in, so the upload source shows which of the two was read.
    static GuestCall object(GuestCall c, int k, int16_t across, int16_t along, uint8_t number) {
        const uint32_t o = ram::kFieldObjects + 128u * k;
        return c.ram16(o, static_cast<uint16_t>(across))
            .ram16(o + 36, static_cast<uint16_t>(along))
            .ram16(o + 40, 0)
            .ram8(o + 119, number)
            .ram8(o + 120, 0x99);
    }
};

uint32_t upload_source(const GuestCallResult &r, int i) {
    return uint32_t(rd16(r.after.ram, ram::kUploadList + 8 * i)) << 16 |
           rd16(r.after.ram, ram::kUploadList + 8 * i + 2);
}

// Object 7 at (30, 40) projects to (158, 168). Its number goes 8 pixels left and 10 lines down, to
// x 150, y 178, as one sprite of size 4, two tiles wide and one high.
TEST_F(Markers, SlotFollowsItsObjectWithTheNumberUnderIt) {
    GuestCall c =
        object(frame(), 7, 30, 40, 0x42).ram8(ram::kMarkerSlots + 2, 7);  // slot 1, tile pair 4
    GuestCallResult r = c.run(0x021EEE, func_021EEE);
    EXPECT_EQ(g_drawn, (std::vector<uint32_t>{ram::kAimMarker, ram::kPositionedRecords + 44}));
    // Aim marker first, then slot 1's number sprite, then its record.
    EXPECT_EQ(sprite_at(r.after.ram, 1), (Sprite{178, 4, 2, kNumberBase + 8, 150}));
    EXPECT_EQ(sprite_at(r.after.ram, 2).tile, (ram::kPositionedRecords + 44) & 0xFFFF);
    EXPECT_EQ(r.after.cpu.D[6], 4u);
    EXPECT_EQ(rd16(r.after.ram, ram::kPositionedRecords + 44), 30);
    EXPECT_EQ(rd16(r.after.ram, ram::kPositionedRecords + 44 + 36), 40);
    EXPECT_EQ(rd16(r.after.ram, ram::kPositionedRecords + 44 + 40), 0);
    EXPECT_EQ(rd8(r.after.ram, ram::kMarkerSlots + 3), 0x42);
    ASSERT_EQ(r.after.cpu.A[5], ram::kUploadList + 16);
    // 0x42 is read as the digits 4 and 2. Each has its own upload of one tile, 32 bytes or 16
    // words, the 4 for the left tile and the 2 for the right.
    EXPECT_EQ(upload_source(r, 0), 0x0A9106u + 32 * 4);
    EXPECT_EQ(upload_source(r, 1), 0x0A9106u + 32 * 2);
    EXPECT_EQ(rd16(r.after.ram, ram::kUploadList + 4), 16);
    EXPECT_EQ(rd16(r.after.ram, ram::kUploadList + 6), (kNumberBase + 8) * 32);
    EXPECT_EQ(rd16(r.after.ram, ram::kUploadList + 14), (kNumberBase + 9) * 32);
    // Every other slot's record is left not drawn.
    for (int n : {0, 2, 3, 4, 5})
        EXPECT_EQ(rd8(r.after.ram, ram::kPositionedRecords + 44 * n + 40), 0xFF) << n;
}

struct SlotCase {
    const char *name;
    uint8_t slot, shown, flags64;
    int16_t along, height;
    int sprites;  // number sprites
    int uploads;
    bool drawn;  // the record
};

// 0x63 acts as 3, so the 0x60 bits do not count. 0xFF and 0x1F share their low five bits, yet the
// first is empty and the second draws its record where it stands, without a number. Off screen,
// number and record are both left out but the digits are still uploaded.
TEST_F(Markers, SlotCases) {
    const SlotCase cases[] = {
        {"empty slot", 0xFF, 0xFF, 0, 40, 0, 0, 0, false},
        {"number already shown", 3, 0x42, 0, 40, 0, 1, 0, true},
        {"object below ground", 3, 0xFF, 0, 40, -1, 0, 0, false},
        {"off screen still uploads", 3, 0xFF, 0, 1200, 0, 0, 2, false},
        {"number from the saved copy", 3, 0x42, 0x08, 40, 0, 1, 2, true},
        {"keeps its own position", 0x1F, 0x42, 0, 40, 0, 0, 0, true},
        {"ignored bits", 0x63, 0x42, 0, 40, 0, 1, 0, true},
    };
    for (const SlotCase &c : cases) {
        SCOPED_TRACE(c.name);
        install();
        SetUp();
        GuestCall call = object(frame(), 3, 0, c.along, 0x42)
                             .ram16(ram::kFieldObjects + 384 + 40, static_cast<uint16_t>(c.height))
                             .ram8(ram::kMarkerSlots, c.slot)
                             .ram8(ram::kMarkerSlots + 1, c.shown)
                             .ram8(ram::kRecordingFlags, c.flags64)
                             .ram16(ram::kPositionedRecords + 36, 40);
        GuestCallResult r = call.run(0x021EEE, func_021EEE);
        // Flag 0x08 drops the aim marker and also switches to the saved number: 0x99 differs from
        // the shown 0x42, so digit 9 is uploaded twice.
        const bool aim = c.flags64 == 0;
        const std::vector<uint32_t> drawn = [&] {
            std::vector<uint32_t> v;
            if (aim) v.push_back(ram::kAimMarker);
            if (c.drawn) v.push_back(ram::kPositionedRecords);
            return v;
        }();
        EXPECT_EQ(g_drawn, drawn);
        EXPECT_EQ(r.after.cpu.D[6], 1u + aim + c.sprites + c.drawn);
        EXPECT_EQ(r.after.cpu.A[5], ram::kUploadList + 8u * c.uploads);
        if (c.slot == 0x1F) {
            EXPECT_EQ(rd8(r.after.ram, ram::kMarkerSlots + 1), 0x42);
        }
        if (c.uploads) {
            EXPECT_EQ(upload_source(r, 0), 0x0A9106u + 32 * (c.flags64 ? 9 : 4));
        }
    }
}

// D6 at 81 means that all 80 entries are taken. The slots' records and shown numbers must then
// stay as they were too, not just the two lists.
TEST_F(Markers, FullListOnEntryChangesNothing) {
    GuestCall c = object(frame(), 3, 0, 40, 0x42)
                      .ram8(ram::kMarkerSlots, 3)
                      .d(6, 81)
                      .a(6, ram::kSpriteSpareSlot);
    GuestCallResult r = c.run(0x021EEE, func_021EEE);
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_TRUE(changed(r).empty()) << changed(r).text();
}

// Flag 0x08 keeps the aim marker from taking the last entry. The drawer refuses the records once
// D6 passes 80, while six numbers take D6 from 80 to 86 and A6 on by 6 * 8 = 48 bytes.
TEST_F(Markers, LastEntryStillTakesTheNumberSprites) {
    GuestCall c =
        frame().ram8(ram::kRecordingFlags, 0x08).d(6, 80).a(6, ram::kSpriteTable + 8 * 79);
    for (int n = 0; n < 6; ++n)
        c = object(c, n, 0, 40, 0x10).ram8(ram::kMarkerSlots + 2 * n, static_cast<uint8_t>(n));
    GuestCallResult r = c.run(0x021EEE, func_021EEE);
    // Slot 0's number takes entry 80; the records add nothing after it, the
    // five other numbers follow behind the table.
    EXPECT_EQ(r.after.cpu.D[6], 86u);
    EXPECT_EQ(r.after.cpu.A[6], 0xFFE684u);
    EXPECT_EQ(rd16(r.after.ram, ram::kSpriteTableWords), 0) << "the length word is not reached";
}

}  // namespace
}  // namespace game_display_b
