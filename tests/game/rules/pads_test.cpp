// The pads of a side, the scroll and sprite clear and the two
// input-clearing stubs.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/machine.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Combined with 0x40 in the menu test, so a pad byte reads 0xC0. Against a kept byte of 0x00 this
// bit counts as newly pressed; against 0x80, 0xC0 & ~0x80 leaves 0x40 and no menu is requested.
constexpr uint32_t kStart = 0x80;

// The pad tests use three tables indexed by pad 0 to 3: a side word, the current button byte and
// the byte kept from the read before. The first decides which pad is read, the other two give its
// held, new and changed buttons.
class Pads : public RulesTest {
protected:
    // The arguments are in pad order, one word per pad, so the offset is twice the pad number.
    void sides(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        poke16(ram::kControllerSides, a);
        poke16(ram::kControllerSides + 2, b);
        poke16(ram::kControllerSides + 4, c);
        poke16(ram::kControllerSides + 6, d);
    }
};

TEST_F(Pads, TheLowestPadOfTheSideIsRead) {
    // Sides {2, 1, 1, 0} put pads 1 and 2 on side 1, and the search has to settle on pad 1. The
    // value 8 equals no index of the check loop, so those rows also demand that no kept byte
    // changes.
    struct Row {
        uint16_t sides[4];
        uint16_t side;
        uint32_t pad;  // 8: none
    } rows[] = {
        {{2, 1, 1, 0}, 1, 1}, {{2, 1, 1, 0}, 2, 0}, {{0, 0, 0, 2}, 2, 3},
        {{0, 0, 0, 0}, 1, 8}, {{1, 1, 1, 1}, 2, 8}, {{3, 0, 0, 0}, 3, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "side " << row.side << " pad " << row.pad);
        install_rom();
        sides(row.sides[0], row.sides[1], row.sides[2], row.sides[3]);
        for (uint32_t p = 0; p < 4; ++p) {
            // The four pads hold equal bytes, so the button words cannot reveal a wrong choice; D4
            // and the one kept byte that moves from 0x20 to 0x60 do.
            poke8(ram::kPadBytes + p, 0x60);
            poke8(ram::kPadKeptBytes + p, 0x20);
        }
        // The upper register halves carry patterns to show that the routine works on words; the
        // side number fills just the low word of D0.
        const GuestCallResult r = GuestCall()
                                      .d(0, 0x55550000u | row.side)
                                      .d(1, 0x11111111)
                                      .d(2, 0x22222222)
                                      .d(3, 0x33333333)
                                      .a(0, 0xA0A0A0A0)
                                      .run(0x01B52E, func_01B52E);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
        EXPECT_EQ(r.after.cpu.D[4], row.pad);
        for (uint32_t p = 0; p < 4; ++p)
            EXPECT_EQ(peek8(ram::kPadKeptBytes + p), p == row.pad ? 0x60 : 0x20) << p;
        if (row.pad == 8) {
            // Without a pad the low words are replaced and the upper halves survive: D0 ends in
            // 0xFF00, and D1 to D3 end in zero, so nothing is reported as new, changed or held.
            EXPECT_EQ(r.after.cpu.D[0], 0x5555FF00u);
            EXPECT_EQ(r.after.cpu.D[1], 0x11110000u);
            EXPECT_EQ(r.after.cpu.D[2], 0x22220000u);
            EXPECT_EQ(r.after.cpu.D[3], 0x33330000u);
        } else {
            EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, 0x60u);  // held
            // New is 0x60 & ~0x20 = 0x40 and changed is 0x60 ^ 0x20 = 0x40. The two agree here
            // because no button was released.
            EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, 0x40u);  // newly pressed
            EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, 0x40u);  // changed
        }
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Pads, StartOpensTheMenuOutsideAFade) {
    // The two entries pick opposite sides. With bit 1 of the flags clear, 0x01B4EE reads side 1
    // and 0x01B51A side 2; with it set they swap. Sides (0, 2, 1, 1) make the lowest pad 2 for
    // side 1 and 1 for side 2.
    struct Row {
        uint32_t entry;
        RecompRoutine unit;
        uint8_t flags;  // possession in bit 1
        uint8_t kept;   // the pad's byte from before
        // What counts is the sign of this word: 0xFFFF and 0x8000 both let the menu open, while 5
        // and 0 hold it back.
        uint16_t fade;
        bool menu;
        uint16_t pad;  // read: the pad of side 1 is 2, of side 2 is 1
    } rows[] = {
        {0x01B4EE, func_01B4EE, 0x00, 0x00, 0xFFFF, true, 2},
        {0x01B4EE, func_01B4EE, 0x02, 0x00, 0xFFFF, true, 1},
        {0x01B51A, func_01B51A, 0x00, 0x00, 0x8000, true, 1},
        {0x01B51A, func_01B51A, 0x02, 0x00, 0xFFFF, true, 2},
        {0x01B4EE, func_01B4EE, 0x00, 0x00, 5, false, 2},       // a fade runs
        {0x01B4EE, func_01B4EE, 0x00, 0x00, 0, false, 2},       // its last frame
        {0x01B4EE, func_01B4EE, 0x00, 0x80, 0xFFFF, false, 2},  // held from before
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.entry << " flags " << int(row.flags)
                                        << " kept " << int(row.kept) << " fade " << row.fade);
        install_rom();
        sides(0, 2, 1, 1);
        poke8(ram::kGameState, row.flags);
        poke16(ram::kPaletteFadeCounter, row.fade);
        // A marker no pad number can equal, so a refused request is seen as an untouched word and
        // not mistaken for pad 0.
        poke16(ram::kMenuPad, 0x7777);
        for (uint32_t p = 0; p < 4; ++p) {
            poke8(ram::kPadBytes + p, kStart | 0x40);
            poke8(ram::kPadKeptBytes + p, row.kept);
        }
        const GuestCallResult r = GuestCall().run(row.entry, row.unit);
        // The kept byte is updated even when the menu is refused. A Start press during a fade is
        // thereby used up: if the button stays down, the next read finds it already kept.
        EXPECT_EQ(peek8(ram::kPadKeptBytes + row.pad), kStart | 0x40);
        EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, kStart | 0x40u);  // held buttons for the caller
        EXPECT_EQ(peek16(ram::kMenuPad), row.menu ? row.pad : 0x7777);
        EXPECT_EQ((peek8(ram::kMenuFlags) & 0x08) != 0, row.menu);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The fade counter is negative and so would allow the menu; the missing pad alone has to stop the
// request.
TEST_F(Pads, NoPadForTheSideRequestsNothing) {
    sides(0, 0, 0, 0);
    poke16(ram::kPaletteFadeCounter, 0xFFFF);
    const GuestCallResult r = GuestCall().run(0x01B4EE, func_01B4EE);
    EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, 8u);
    EXPECT_EQ(peek8(ram::kMenuFlags), 0);
    EXPECT_EQ(peek16(ram::kMenuPad), 0);
}

class ScrollClear : public RulesTest {};

TEST_F(ScrollClear, TablesZeroedAndRequestsDropped) {
    // The results equal flags & 0x8C: bits 2, 3 and 7 survive, the others drop. For example 0x63 &
    // 0x8C is 0, and 0x8C passes unchanged.
    struct Row {
        uint8_t flags, after;
    } rows[] = {{0xFF, 0x8C}, {0x10, 0x00}, {0x63, 0x00}, {0x8C, 0x8C}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.flags));
        install_rom();
        // Sets VDP register 15, the address auto-increment, to 2, so that successive word writes
        // to the data port land on successive words of video memory.
        m68k_write16(0xC00004, 0x8F02);
        // The fill covers both tables and their surroundings, so a clear that runs too far or
        // starts too early leaves a visible zero.
        for (uint32_t a = 0xF000; a < 0x10000; ++a) g_machine.vdp.vram[a] = 0xA5;
        poke16(ram::kPlaneTable, 0xFC00);
        poke16(ram::kSpriteTableBase, 0xF800);
        poke8(ram::kDisplayFlags, row.flags);
        poke8(ram::kDisplayFlags + 1, 0x5A);
        const GuestCallResult r = GuestCall().run(0x01B4B8, func_01B4B8);
        EXPECT_EQ(peek8(ram::kDisplayFlags), row.after);
        // The neighbouring byte must survive, which rules out a word-sized mask that also touches
        // the low half.
        EXPECT_EQ(peek8(ram::kDisplayFlags + 1), 0x5A);
        // The cleared range is 0x380 = 896 bytes. ASSERT ends the test at the first wrong byte
        // instead of reporting hundreds.
        for (uint32_t a = 0xFC00; a < 0xFF80; ++a) ASSERT_EQ(g_machine.vdp.vram[a], 0) << a;
        EXPECT_EQ(g_machine.vdp.vram[0xFF80], 0xA5);
        EXPECT_EQ(g_machine.vdp.vram[0xFBFF], 0xA5);
        // Eight bytes are one sprite entry. A zero link field ends the VDP's sprite list, so
        // clearing the first entry is enough and the next one stays 0xA5.
        for (uint32_t a = 0xF800; a < 0xF808; ++a) EXPECT_EQ(g_machine.vdp.vram[a], 0) << a;
        EXPECT_EQ(g_machine.vdp.vram[0xF808], 0xA5);
        EXPECT_EQ(r.after.cpu.A[0], 0xC00000u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

class Stubs : public RulesTest {};

TEST_F(Stubs, InputBitsClearedThenTheTeamName) {
    // The mask is 0xF4: 0xFF gives 0xF4 with N set, 0x0B gives 0 with Z set, and 0x74 keeps its
    // value with neither.
    struct Row {
        uint8_t before, after;
        uint16_t nz;  // N and Z of the AND
    } rows[] = {{0xFF, 0xF4, 0x8}, {0x0B, 0x00, 0x4}, {0x74, 0x74, 0x0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.before));
        install_rom();
        poke8(ram::kFirstSelectionInput, row.before);
        // The status register starts with V and C set, because their clearing could not be seen
        // otherwise.
        const GuestCallResult r = GuestCall().d(0, 0x1C).sr(0x2703).run(0x1EC18C, func_1EC18C);
        EXPECT_EQ(peek8(ram::kFirstSelectionInput), row.after);
        // ASSERT guards the next line, which indexes the recorded D0 values and needs at least one
        // call. That value must still be the 0x1C passed in.
        ASSERT_EQ(stand_in_calls(), std::vector<uint32_t>{0x0136CC});
        EXPECT_EQ(stand_in_d0()[0], 0x1Cu);
        EXPECT_EQ(r.after.cpu.SR & 0x1F, row.nz);  // V and C cleared, X kept clear
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The routine treats its return address as a pointer to data and moves it past the block, so the
// test reads the address at r.slot instead of asking returned_to_slot().
TEST_F(Stubs, TheBannerReadsTheCallersInlineBlock) {
    // The harness's return address stands for the caller's call: the block
    // behind it is kind 3, time 50, parameter 9 and a text "AB".
    rom_.put_words(tvxq_test::kGuestSentinel, {3, 50, 9, 4, 0x4142});
    install_rom();
    poke8(ram::kFirstSelectionInput, 0xFF);
    const GuestCallResult r = GuestCall().run(0x1EC198, func_1EC198);
    EXPECT_EQ(peek8(ram::kFirstSelectionInput), 0xF4);
    EXPECT_EQ(peek16(ram::kBannerKind), 3);
    EXPECT_EQ(peek16(ram::kBannerTime), 50);
    EXPECT_EQ(peek16(ram::kBannerParameter), 9);
    // The text length counts its own word: 2 bytes plus the two characters makes 4. With the three
    // words before it the block takes 10 bytes.
    EXPECT_EQ(peek16(ram::kBannerText), 4);
    EXPECT_EQ(peek16(ram::kBannerText + 2), 0x4142);
    // The return goes behind the block.
    EXPECT_EQ(peek32(r.slot), tvxq_test::kGuestSentinel + 6 + 4);
}

}  // namespace
}  // namespace game_rules
