// Address registers the routines hand back or pass on after loading a
// work-RAM address: the short form LEA $xxxx.w gives the sign-extended
// $FFFFxxxx, as on the 68000; the long form keeps $00FFxxxx.
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/library/text_fixture.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;

TEST_F(GameText, AddressRegistersKeepTheFormOfTheirLoad) {
    constexpr uint32_t kBlock = 0x120000;
    rom.put16(kBlock, 0);  // a raw block: one round over one slot byte
    install();
    struct Case {
        const char *name;
        GuestCall call;
        uint32_t address;
        RecompRoutine routine;
        int reg;  // 8 + n for An
        uint32_t want;
    } cases[] = {
        {"fixed-width decimal: record start", GuestCall().d(0, 7).d(1, 3), 0x01CE5A, func_01CE5A, 9,
         (0xFF000000u | ram::kNumberTextBuffer)},
        {"minimal decimal: record start", GuestCall().d(0, 42), 0x01CE12, func_01CE12, 9,
         (0xFF000000u | (ram::kNumberTextEnd - 4))},
        {"clock text: record start", GuestCall().d(0, 75), 0x01CD94, func_01CD94, 9,
         (0xFF000000u | (ram::kClockTextEnd - 8))},
        {"slot and channel reset: first channel record", GuestCall(), 0x02553A, func_02553A, 8,
         (0xFF000000u | ram::kSoundChannelRecords)},
        {"upload: long form, one slot byte read", GuestCall().a(0, kBlock + 2).d(4, 0x100),
         0x01C71A, func_01C71A, 11, 0x00FFDEDF},
    };
    for (Case &c : cases) {
        const auto r = c.call.run(c.address, c.routine);
        const uint32_t got = c.reg < 8 ? r.after.cpu.D[c.reg] : r.after.cpu.A[c.reg - 8];
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
    }
}

TEST_F(GameText, DrawHandsTheCursorCellTheShortFormSlotTable) {
    constexpr uint32_t kMap = 0x110000;
    rom.put16(kMap, 1).put16(kMap + 2, 1).put16(kMap + 4, 3);
    static uint32_t seen_a3;
    table.add(0x01CAAE, [] {
        seen_a3 = g_cpu.A[3];
        g_cpu.A[0] = 0xC00000;
        recomp_rts();
    });
    install();
    GuestCall().run(0x01C672, func_01C672);
    const auto r =
        GuestCall().d(2, 1).d(3, 1).d(4, 0x40).a(1, kMap).a(3, 0x33).run(0x01C690, func_01C690);
    EXPECT_EQ(seen_a3, (0xFF000000u | ram::kTileRemapTable));
    EXPECT_EQ(r.after.cpu.A[3], 0x33u);  // restored for the caller
}

}  // namespace
}  // namespace game_text_test
