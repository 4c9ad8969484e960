// The selection loop of the team comparison screen, with doubles for the
// library's drawing, the mark and first gauge, the frame wait and the pad.
#include <deque>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/text/interpreter_fixture.h"

namespace interpreter_test {
namespace {

using tvxq_test::GuestCall;

struct Window {
    uint32_t map, tiles;
    uint16_t d0, d1, d2, d3, d4, d5;
};
std::vector<Window> g_windows;
std::vector<uint32_t> g_texts;
std::deque<uint16_t> g_pads;
std::vector<uint16_t> g_marked;  // the selection the mark was drawn for
int g_waits;

// The inline text call: the record behind the call is noted and skipped.
void stand_in_inline_text() {
    const uint32_t record = m68k_read32(g_cpu.A[7]);
    g_texts.push_back(record);
    m68k_write32(g_cpu.A[7], record + m68k_read16(record));
    recomp_rts();
}
void stand_in_window() {
    g_windows.push_back({g_cpu.A[1], g_cpu.A[2], static_cast<uint16_t>(g_cpu.D[0]),
                         static_cast<uint16_t>(g_cpu.D[1]), static_cast<uint16_t>(g_cpu.D[2]),
                         static_cast<uint16_t>(g_cpu.D[3]), static_cast<uint16_t>(g_cpu.D[4]),
                         static_cast<uint16_t>(g_cpu.D[5])});
    recomp_rts();
}
// The mark and the first gauge: the second gauge's frame 3 in D1, the
// strip's tile base in D4, on to the second gauge.
void stand_in_mark() {
    g_marked.push_back(m68k_read16(ram::kScreenSelection));
    g_cpu.D[1] = 3;
    g_cpu.D[4] = m68k_read16(ram::kPictureTileBase);
    recomp_fallthrough(0x01467A, func_01467A);
}
void stand_in_wait() {
    ++g_waits;
    recomp_rts();
}
// The pad read: the next scripted bits newly pressed, Start when none.
void stand_in_pad() {
    uint16_t bits = 0x80;
    if (!g_pads.empty()) {
        bits = g_pads.front();
        g_pads.pop_front();
    }
    g_cpu.D[1] = bits;
    recomp_rts();
}
void stand_in_pass() { recomp_rts(); }
void stand_in_redraw_exit() {
    g_cpu.SR &= ~0x0004u;
    recomp_rts();
}

class Comparison : public Interpreter {
protected:
    void SetUp() override {
        Interpreter::SetUp();
        g_windows.clear();
        g_texts.clear();
        g_pads.clear();
        g_marked.clear();
        g_waits = 0;
        for (uint32_t at : {0x014556u, 0x01458Eu}) rom.put16(at, 8);
        rom.put32(0x1973BC, 0x100).put32(0x1A5FA6, 0x200);
        table.add(0x01CCD4, stand_in_inline_text)
            .add(0x01C79C, stand_in_window)
            .add(0x014596, stand_in_mark)
            .add(0x01715A, stand_in_wait)
            .add(0x017148, stand_in_pad)
            .add(0x01C1C4, stand_in_pass)
            .add(0x017142, stand_in_redraw_exit)
            .add(0x01454C, func_01454C)
            .add(0x01455E, func_01455E)
            .add(0x01467A, func_01467A);
    }
    tvxq_test::GuestCallResult run_screen(uint16_t selection, std::deque<uint16_t> pads) {
        install();
        m68k_write16(ram::kScreenSelection, selection);
        m68k_write16(ram::kNextFreeTile, 0x0100);
        m68k_write16(ram::kNumberTileBase, 0x0200);
        m68k_write16(ram::kPictureTileBase, 0x0300);
        g_pads = std::move(pads);
        return GuestCall().run(0x01454C, func_01454C);
    }
};

TEST_F(Comparison, PadMovesTheSelectionWithWrapAround) {
    struct Case {
        const char *name;
        uint16_t start;
        std::deque<uint16_t> pads;
        std::vector<uint16_t> marked;
        uint16_t last;
    } cases[] = {
        {"up from 0", 0, {0x01}, {0, 8}, 8},
        {"down from 8", 8, {0x02}, {8, 0}, 0},
        {"down twice", 3, {0x02, 0x00, 0x02}, {3, 4, 5}, 5},
        {"up and down: up", 4, {0x03}, {4, 3}, 3},
        {"start with a direction ends", 4, {0x81}, {4}, 4},
        {"left, right, buttons", 2, {0x04, 0x08, 0x10, 0x20, 0x40}, {2}, 2},
    };
    for (const Case &c : cases) {
        SetUp();
        const auto r = run_screen(c.start, c.pads);
        EXPECT_EQ(g_marked, c.marked) << c.name;
        EXPECT_EQ(m68k_read16(ram::kScreenSelection), c.last) << c.name;
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        EXPECT_EQ(r.after.cpu.SR & 0x0004, 0u) << c.name;  // Z clear for the menu
        EXPECT_EQ(g_windows.size(), 2 * c.marked.size()) << c.name;
    }
}

TEST_F(Comparison, RedrawDrawsTheBackgroundWindowAndTheSecondGauge) {
    run_screen(0, {});
    ASSERT_EQ(g_windows.size(), 2u);
    const Window &back = g_windows[0];
    EXPECT_EQ(back.map, 0x1973B8u + 0x100);
    EXPECT_EQ(back.tiles, 0x000074u);
    EXPECT_EQ(back.d0, 12);
    EXPECT_EQ(back.d1, 4);
    EXPECT_EQ(back.d2, 15);
    EXPECT_EQ(back.d3, 18);
    EXPECT_EQ(back.d4, 0x0100);
    EXPECT_EQ(back.d5, 0);
    const Window &gauge = g_windows[1];
    EXPECT_EQ(gauge.map, 0x1A5FA2u + 0x200);
    EXPECT_EQ(gauge.tiles, 0x000074u);
    EXPECT_EQ(gauge.d0, 18);  // frame 3, six columns a frame
    EXPECT_EQ(gauge.d1, 0);
    EXPECT_EQ(gauge.d2, 6);
    EXPECT_EQ(gauge.d3, 11);
    EXPECT_EQ(gauge.d4, 0x0300);
    EXPECT_EQ(gauge.d5, 0);
    EXPECT_EQ(g_texts, (std::vector<uint32_t>{0x014556, 0x01458E}));
    EXPECT_EQ(g_waits, 1);
}

}  // namespace
}  // namespace interpreter_test
