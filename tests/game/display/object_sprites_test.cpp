// The sprites and tile uploads of a display object, and the frame lookup of
// a field object in the animation table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// Builds a frame bank and an animation table in a synthetic ROM, runs the guest routines on them
// and reads the results from guest RAM and registers. ObjectSprites turns kFrames into ROM words
// and sets up one display record; draw() then leaves sprite entries in kSpriteTable and upload
// records between the old and the new A5. That record is the shared state: the frame word at +8
// decides whether a draw queues tiles. FrameLookup has its own table, where a frame word spells
// the path that led to it.
constexpr uint32_t kT = rom::kObjectFrameBank + 0x10;
constexpr uint16_t kBlock = 0x0200;  // the record's first VRAM tile

// Eight bytes in the bank, in this order. In size, bits 2-3 are the width less one and bits 0-1
// the height less one, in cells: 0x06 is two wide and three high.
struct Piece {
    int16_t dx, dy;
    uint16_t tile;
    uint8_t attr, size;
};
// Frame 1: three pieces far apart; 2: two with the same tiles; 3: one piece
// two cells wide and three high; 4: none.
const std::vector<std::vector<Piece>> kFrames = {
    {{0, 0, 100, 0, 0x05}, {16, 0, 300, 0, 0x00}, {0, 16, 500, 0, 0x0A}},
    {{0, 0, 50, 0, 0x05}, {16, 0, 50, 0x08, 0x05}},
    {{8, -24, 7, 0, 0x06}},
    {},
};

using Entry = std::array<uint16_t, 4>;
// One eight-byte upload record. A tile is 32 bytes, so four tiles are 64 words.
struct Upload {
    uint32_t source;
    uint16_t words, dest;
    bool operator==(const Upload &) const = default;
};

class ObjectSprites : public DisplayTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put32(rom::kObjectFrameBank + 4, kT - rom::kObjectFrameBank);
        // Frame n lies between offset words n - 1 and n, counted from kT, so four frames need five
        // words: 10, 34, 50, 58, 58. The equal last two make frame 4 empty.
        uint16_t at = 10;  // five offset words, then the pieces
        std::vector<uint16_t> offsets{at};
        uint32_t p = kT + at;
        for (const auto &frame : kFrames) {
            for (const Piece &pc : frame) {
                rom_.put16(p, static_cast<uint16_t>(pc.dx))
                    .put16(p + 2, static_cast<uint16_t>(pc.dy));
                rom_.put16(p + 4, pc.tile).put8(p + 6, pc.attr).put8(p + 7, pc.size);
                p += 8;
            }
            at = static_cast<uint16_t>(at + 8 * frame.size());
            offsets.push_back(at);
        }
        rom_.put_words(kT, offsets);
        // Tile count of a size code, width times height: 0x0A gives 3 x 3 = 9.
        for (uint32_t s = 0; s < 16; ++s)
            rom_.put8(rom::kSizeTiles + s, static_cast<uint8_t>(((s >> 2) + 1) * ((s & 3) + 1)));
        install_rom();
        fresh_record();
    }
    // Sets attributes, wanted frame, frame last drawn and first VRAM tile. 0xFF00 at +8 matches no
    // frame used here, so the next draw has to queue its tiles.
    static void fresh_record(uint16_t attr = 0, uint16_t frame = 1) {
        poke16(ram::kDisplayRecords + 4, attr);
        poke16(ram::kDisplayRecords + 6, frame);
        poke16(ram::kDisplayRecords + 8, 0xFF00);
        poke16(ram::kDisplayRecords + 22, kBlock);
    }
    // Draws at x 200, y 150. D6 is the next sprite number, counted from 1, and A6 must point to
    // the slot that goes with it: 80 means slot 79.
    static GuestCallResult draw(uint16_t d6 = 1, uint32_t a5 = ram::kUploadList) {
        return GuestCall()
            .d(0, 200)
            .d(1, 150)
            .d(2, 0)
            .d(6, d6)
            .a(3, ram::kDisplayRecords)
            .a(5, a5)
            .a(6, ram::kSpriteTable + 8u * (d6 - 1u))
            .run(0x022F4A, func_022F4A);
    }
    static Entry entry(uint32_t n) {
        const uint32_t a = ram::kSpriteTable + 8 * n;
        return {peek16(a), peek16(a + 2), peek16(a + 4), peek16(a + 6)};
    }
    // The routine moves A5 past what it queues, which bounds the new records. Their contents come
    // from live guest RAM, so read them before the next draw. Addresses are cut to the 68000's 24
    // bits to ignore the top byte.
    static std::vector<Upload> uploads(const GuestCallResult &r) {
        std::vector<Upload> u;
        for (uint32_t a = r.before.cpu.A[5] & 0xFFFFFF; a < (r.after.cpu.A[5] & 0xFFFFFF); a += 8)
            u.push_back({peek32(a), peek16(a + 4), peek16(a + 6)});
        return u;
    }
};

TEST_F(ObjectSprites, AChangedFrameQueuesItsTilesPackedIntoTheBlock) {
    GuestCallResult r = draw();
    EXPECT_EQ(uploads(r),
              (std::vector<Upload>{{rom::kObjectFrameTiles + 32 * 100, 64, 32 * kBlock},
                                   {rom::kObjectFrameTiles + 32 * 300, 16, 32 * (kBlock + 4)},
                                   {rom::kObjectFrameTiles + 32 * 500, 144, 32 * (kBlock + 5)}}));
    // Offsets of the pieces' tiles within the block, stored backwards from +12: 0, then 4 after
    // four tiles, then 5 after one more.
    EXPECT_EQ(peek8(ram::kDisplayRecords + 12), 0);
    EXPECT_EQ(peek8(ram::kDisplayRecords + 11), 4);
    EXPECT_EQ(peek8(ram::kDisplayRecords + 10), 5);
    EXPECT_EQ(peek16(ram::kDisplayRecords + 8), 1);
    const std::vector<Entry> expect = {
        {150, 0x0501, kBlock, 200}, {150, 0x0002, kBlock + 4, 216}, {166, 0x0A03, kBlock + 5, 200}};
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(entry(i), expect[i]) << i;
    EXPECT_EQ(r.after.cpu.D[6], 4u);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
    EXPECT_TRUE(r.returned_to_slot());

    // The same frame again: nothing queued, the same tile words.
    r = draw();
    EXPECT_TRUE(uploads(r).empty());
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(entry(i), expect[i]) << i;
}

TEST_F(ObjectSprites, PiecesOnTheSameTilesShareOneUpload) {
    fresh_record(0, 2);
    const GuestCallResult r = draw();
    EXPECT_EQ(uploads(r),
              (std::vector<Upload>{{rom::kObjectFrameTiles + 32 * 50, 64, 32 * kBlock}}));
    EXPECT_EQ(entry(0)[2], kBlock);
    EXPECT_EQ(entry(1)[2], kBlock | 0x0800);
}

struct FlipCase {
    const char *name;
    uint16_t attr, frame;
    uint16_t x, y, tile_bits;
};

TEST_F(ObjectSprites, FlipsMirrorThePieceAndPromotionLiftsLineTwo) {
    const std::vector<FlipCase> cases = {
        {"plain", 0x0000, 3, 208, 126, 0x0000},
        {"horizontal flip", 0x0800, 3, 176, 126, 0x0800},
        {"vertical flip", 0x1000, 3, 208, 150, 0x1000},
        {"flip toggle of the frame word", 0x0000, 0x0803, 176, 126, 0x0800},
        {"line 2 promoted", 0x4001, 3, 208, 126, 0x6000},
        {"line 1 kept", 0x2001, 3, 208, 126, 0x2000},
    };
    for (const FlipCase &c : cases) {
        SCOPED_TRACE(c.name);
        tvxq_test::guest_reset();
        fresh_record(c.attr, c.frame);
        draw();
        EXPECT_EQ(entry(0)[3], c.x);
        EXPECT_EQ(entry(0)[0], c.y);
        EXPECT_EQ(entry(0)[2], c.tile_bits | kBlock);
        EXPECT_EQ(peek16(ram::kDisplayRecords + 4), c.attr) << "the attribute word is put back";
    }
}

TEST_F(ObjectSprites, AFullTableKeepsQueuingButShowsNoMore) {
    // Slot 79 is the last, so one of the three pieces gets a number and D6 stops at 81. The other
    // two go to the spare slot, the third over the second.
    const GuestCallResult r = draw(80);
    EXPECT_EQ(entry(79)[1], 0x0550);  // size 5, link 80
    EXPECT_EQ(r.after.cpu.D[6], 81u);
    EXPECT_EQ(r.after.cpu.A[6] & 0xFFFFFF, 0xFFE65Cu);
    EXPECT_EQ(peek16(ram::kSpriteSpareSlot + 4), kBlock + 5)
        << "the last piece went into the spare slot";
    EXPECT_EQ(uploads(r).size(), 3u);
}

struct NotDrawnCase {
    const char *name;
    uint16_t frame;
};

TEST_F(ObjectSprites, HiddenEmptyOrUnknownFramesDrawAndQueueNothing) {
    // The list's element type is deduced from the first, named element. Frame 0x8123 is hidden by
    // its top bit, and 5 is past the four frames of the bank.
    for (const NotDrawnCase &c : {NotDrawnCase{"no frame", 0x0000},
                                  {"hidden", 0x8123},
                                  {"beyond the table", 5},
                                  {"a frame without pieces", 4}}) {
        SCOPED_TRACE(c.name);
        tvxq_test::guest_reset();
        fresh_record(0x2000, c.frame);
        const GuestCallResult r = draw(7);
        EXPECT_EQ(r.after.cpu.D[6], 7u);
        EXPECT_EQ(r.after.cpu.A[6], r.before.cpu.A[6]);
        EXPECT_EQ(r.after.cpu.A[5], r.before.cpu.A[5]);
        EXPECT_EQ(peek16(ram::kDisplayRecords + 4), 0x2000);
        EXPECT_EQ(peek16(ram::kDisplayRecords + 8), 0xFF00);
        EXPECT_EQ(entry(6), (Entry{0, 0, 0, 0}));
    }
}

TEST_F(ObjectSprites, FixedPictureIsFrame1136OfItsRecord) {
    const GuestCallResult r = GuestCall()
                                  .d(6, 1)
                                  .a(6, ram::kSpriteTable)
                                  .a(5, ram::kUploadList)
                                  .run(0x02193E, func_02193E);
    EXPECT_EQ(r.after.cpu.A[3], (0xFF000000u | ram::kTimedPicture));
    EXPECT_EQ(peek16(ram::kTimedPicture + 6), 1136);
    EXPECT_EQ(peek16(ram::kTimedPicture + 4), 0);
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 168u);
    EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, 198u);
    EXPECT_TRUE(r.returned_to_slot());
}

// The animation table: four levels of offsets. Frame words here tell the
// size set, the direction and the frame index apart: c << 8 | d << 4 | i.
class FrameLookup : public DisplayTest {
protected:
    static constexpr uint32_t kR1 = rom::kAnimationTable + 0x40;
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put16(rom::kAnimationTable + 2, kR1 - rom::kAnimationTable);  // animation 1
        for (uint32_t c = 0; c < 16; ++c) {
            // Offsets count from the start of the block that holds them. Those in kR1 begin at +2,
            // behind the flag byte at +1. The size sets end at 0x240, below the sequences at
            // 0x400.
            const uint32_t r2 = kR1 + 0x40 + 0x20 * c;
            rom_.put16(kR1 + 2 + 2 * c, static_cast<uint16_t>(r2 - kR1));
            for (uint32_t d = 0; d < 8; ++d) {
                const uint32_t r3 = kR1 + 0x400 + 0x20 * (8 * c + d);
                rom_.put16(r2 + 2 * d, static_cast<uint16_t>(r3 - r2));
                // Four frames are declared, so index 9 is held at 3.
                rom_.put8(r3, 4);
                for (uint32_t i = 0; i < 8; ++i)
                    rom_.put16(r3 + 2 + 2 * i, static_cast<uint16_t>(c << 8 | d << 4 | i));
            }
        }
        install_rom();
    }
};

struct LookupCase {
    const char *name;
    uint8_t view, anim_flags;
    uint16_t step, direction, index;
    uint16_t frame;
};

TEST_F(FrameLookup, PicksSizeSetDirectionAndHoldsTheLastFrame) {
    // Size set 3, direction 2, index 1 reads 0x0321. In the reversed view, flag bit 3 selects the
    // set eight further on (3 to 0xB), and the direction turns from 2 to 6 unless flag bit 2 keeps
    // it.
    const std::vector<LookupCase> cases = {
        {"plain", 0x00, 0x00, 3, 2, 1, 0x0321},
        {"index past the sequence holds its last frame", 0x00, 0x00, 3, 2, 9, 0x0323},
        {"reversed view: own size set, direction turned", 0x08, 0x08, 3, 2, 1, 0x0B61},
        {"reversed view, directions kept", 0x08, 0x04, 3, 2, 1, 0x0321},
        {"reversed view, size set only", 0x08, 0x0C, 3, 2, 1, 0x0B21},
        {"reversed flags ignored in the normal view", 0x00, 0x08, 3, 2, 1, 0x0321},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        rom_.put8(kR1 + 1, c.anim_flags);
        rom_.install();
        tvxq_test::guest_reset();
        constexpr uint32_t obj = ram::kFieldObjects;
        poke16(obj + 24, 1);
        poke16(obj + 26, c.index);
        poke16(obj + 28, c.direction);
        poke8(ram::kViewFlags, c.view);
        // The filled upper half of D2 shows that the step is taken as a word and the whole
        // register is given back.
        const GuestCallResult r = GuestCall()
                                      .d(2, 0x12340000u | c.step)
                                      .d(3, 0x33)
                                      .a(0, 0xA0)
                                      .a(3, obj)
                                      .run(0x022E94, func_022E94);
        EXPECT_EQ(peek16(obj + 6), c.frame);
        EXPECT_EQ(peek16(obj + 34), c.step);
        EXPECT_EQ(r.after.cpu.D[2], r.before.cpu.D[2]);
        EXPECT_EQ(r.after.cpu.D[3], r.before.cpu.D[3]);
        EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
    }
}

}  // namespace
}  // namespace game_display
