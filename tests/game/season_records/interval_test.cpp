// The interval screen and its timed list-menu loop.
#include <deque>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "tests/game/flow/frame_driver.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }
void set_d1(uint16_t v) { g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | v; }
void set_z(bool z) { g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & ~0x4) | (z ? 0x4 : 0)); }

std::vector<uint16_t> s_sounds;
std::deque<uint16_t> s_pad_bits;       // func_01C17E: D1 of each call (0 when empty)
std::vector<uint16_t> s_pad_input[4];  // func_01C250: pad n's input per frame
int s_frame;                           // frames the list loop has begun (script steps)
std::vector<uint16_t> s_list_inputs;   // what reached func_00F30E
std::vector<uint16_t> s_pads_read;     // $FFDC42 at each pad read
bool s_start_held;                     // every pad read gives the start button

// The sound calls: the number is the word above the return address, which
// the callee drops.
template <uint32_t A>
void sound() {
    log_call(A);
    s_sounds.push_back(m68k_read16(g_cpu.A[7] + 4));
    m68k_write32(g_cpu.A[7] + 2, m68k_read32(g_cpu.A[7]));
    recomp_sp_add(2);
    recomp_rts();
}
void all_pads() {
    log_call(0x01C17E);
    uint16_t v = 0;
    if (!s_pad_bits.empty()) {
        v = s_pad_bits.front();
        s_pad_bits.pop_front();
    }
    set_d1(v);
    recomp_rts();
}
void script_step() {
    log_call(0x023570);
    ++s_frame;
    recomp_rts();
}
// One typed step: the character due now, the pointer moved on.
void typed_step() {
    log_call(0x0246C2);
    const uint32_t p = m68k_read32(ram::kTextBoxText);
    if (m68k_read8(p) != 0) m68k_write32(ram::kTextBoxText, p + 1);
    recomp_rts();
}
void read_pad() {
    const uint16_t pad = lo(g_cpu.D[4]);
    s_pads_read.push_back(m68k_read16(ram::kMenuPad));
    const auto &in = s_pad_input[pad & 3];
    const size_t f = static_cast<size_t>(s_frame - 1);
    set_d1(s_start_held ? 0x80 : f < in.size() ? in[f] : 0);
    recomp_rts();
}
void pad_repeat() { recomp_rts(); }
// The list's input step: a start press chooses (Z set).
void list_input() {
    s_list_inputs.push_back(lo(g_cpu.D[1]));
    set_z((g_cpu.D[1] & 0x80) != 0);
    recomp_rts();
}

class Interval : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        s_sounds.clear();
        s_pad_bits.clear();
        for (auto &p : s_pad_input) p.clear();
        s_frame = 0;
        s_list_inputs.clear();
        s_pads_read.clear();
        // Texts: the introductions, the team list (team n's text behind n
        // zero bytes), the inline texts.
        rom.put_string(0x0196E6, std::string("AB\0", 3))
            .put_string(0x01971B, std::string("C\0", 2));
        rom.put_string(0x017982, std::string("T0\0T1x\0T2yy\0", 12));
        rom.put16(0x019806, 8).put16(0x01981C, 6).put16(0x01989A, 8);
        install();
        table.add(0x01C154, sound<0x01C154>).add(0x01C128, sound<0x01C128>);
        table.add(0x01C17E, all_pads).add(0x023570, script_step).add(0x0246C2, typed_step);
        table.add(0x01C250, read_pad).add(0x01C218, pad_repeat).add(0x00F30E, list_input);
        table.add(0x0237E2, stand_in_at<0x0237E2>).add(0x0239BC, stand_in_at<0x0239BC>);
        table.add(0x01CB30, stand_in_at<0x01CB30>).add(0x01715A, stand_in_at<0x01715A>);
        table.add(0x01CAF2, stand_in_at<0x01CAF2>).add(0x02374E, stand_in_at<0x02374E>);
        table.add(0x00F2B0, stand_in_at<0x00F2B0>);
        table.install();
        // The list menu chooses at once on its first frame.
        s_start_held = true;
    }
    static std::vector<uint32_t> called() {
        std::vector<uint32_t> out;
        for (const Logged &l : logged()) out.push_back(l.address);
        return out;
    }
    static Logged last(uint32_t address) {
        const std::vector<Logged> log = logged();
        const Logged *found = nullptr;
        for (const Logged &l : log)
            if (l.address == address) found = &l;
        EXPECT_NE(found, nullptr) << std::hex << address;
        return found ? *found : Logged{};
    }
    static int count(uint32_t address) {
        int n = 0;
        for (const Logged &l : logged()) n += l.address == address;
        return n;
    }
};

// The list menu's redraw address: a jump to the picture screen's set-up
// with every register as it stood.
TEST_F(Interval, TheRedrawJumpsToThePictureScreenSetUp) {
    const auto r = GuestCall().d(0, 0x1234).d(7, 0x77).a(1, 0x5678).run(0x019962, func_019962);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(called(), std::vector<uint32_t>{0x0237E2});
    EXPECT_EQ(last(0x0237E2).d[0], 0x1234u);
    EXPECT_EQ(last(0x0237E2).d[7], 0x77u);
    EXPECT_EQ(last(0x0237E2).a[1], 0x5678u);
}

TEST_F(Interval, ThePeriodPicksSoundsWaitsAndTheList) {
    struct Case {
        uint16_t period, mode, round;
        uint32_t entry;
        std::vector<uint16_t> sounds;
        uint16_t wait, mask;
        uint32_t list;
    } cases[] = {
        {0, 1, 3, 0x01975A, {}, 20, 0x0068, 0x01999E},
        {0, 0, 3, 0x01975A, {}, 20, 0x00E8, 0x01999E},
        {0, 1, 18, 0x01975A, {}, 20, 0x0028, 0x01999E},
        {0, 1, 0xFFFF, 0x01975A, {}, 20, 0x0028, 0x01999E},
        {2, 1, 3, 0x019752, {0x51, 0x3F}, 110, 0x0047, 0x01999E},
        {4, 1, 20, 0x019752, {0x51}, 20, 0x0007, 0x01999E},
        {5, 1, 3, 0x019752, {0x51, 0x3D}, 280, 0x0000, 0x019A72},
        {5, 0, 3, 0x019752, {0x51, 0x3D}, 280, 0x0020, 0x019A72},
    };
    for (const Case &c : cases) {
        SetUp();
        poke16(ram::kPeriod, c.period);
        poke16(ram::kSetupMode, c.mode);
        poke16(ram::kCurrentRound, c.round);
        // Before the game a start press ends the typing at once; the wait
        // before the list then runs its full count.
        if (c.period == 0) s_pad_bits = {0x80};
        const auto r = GuestCall().run(c.entry, c.entry == 0x019752 ? func_019752 : func_01975A);
        EXPECT_TRUE(r.returned_to_slot()) << c.period;
        EXPECT_EQ(s_sounds, c.sounds) << c.period;
        EXPECT_EQ(count(0x0239BC), c.sounds.size() == 2 ? 1 : 0);
        if (c.sounds.size() == 2) {
            EXPECT_EQ(last(0x0239BC).d[0] & 0xFFFF, 30u);
        }
        const Logged &list = last(0x00F2B0);
        EXPECT_EQ(list.a[0] & 0xFFFFFF, c.list) << c.period;
        EXPECT_EQ(list.a[1] & 0xFFFFFF, 0x01B672u);
        EXPECT_EQ(list.d[0] & 0xFFFF, 0u);
        EXPECT_EQ(list.d[1] & 0xFFFF, c.mask) << c.period << " " << c.mode << " " << c.round;
        EXPECT_EQ(m68k_read32(ram::kMenuBackdrop), 0x019962u);
        EXPECT_EQ(m68k_read32(ram::kVblankVector), 0x022392u);
        EXPECT_EQ(peek16(ram::kScriptMode), 1);
        EXPECT_EQ(peek8(ram::kMenuFlags) & 0x08, 0);
        EXPECT_EQ(peek8(ram::kViewFlags) & 0x20, 0);
        EXPECT_EQ(peek16(ram::kDisplayFlags), 0);
        // The box: 3, 3, 28 x 5, cursor (0, 1), pace 15.
        EXPECT_EQ(peek16(ram::kTextBoxX), 3);
        EXPECT_EQ(peek16(ram::kTextBoxWidth), 28);
        EXPECT_EQ(peek16(ram::kTextBoxHeight), 5);
        EXPECT_EQ(peek16(ram::kTextBoxRow), 1);
        EXPECT_EQ(peek16(ram::kTextBoxPace), 15);
        EXPECT_EQ(texts(), (std::vector<uint32_t>{0x019806, 0x01981C, 0x01989A}));
        // The frames: the one typed before the start press, then the wait
        // before the list, its count + 1.
        EXPECT_EQ(count(0x01715A), (c.period == 0 ? 1 : 0) + c.wait + 1) << c.period;
    }
}

TEST_F(Interval, BeforeTheGameTheTextsAreTyped) {
    poke16(ram::kTeamNumberSide2, 2);
    poke16(ram::kTeamNumberSide1, 1);
    s_pad_bits = {};
    GuestCall().run(0x01975A, func_01975A);
    // "AB" (2 steps to its zero), "T2yy" (4), "T1x" (3): a frame each, then
    // the pause of 61 frames and the 21 of the wait before the list.
    EXPECT_EQ(count(0x0246C2), 2 + 4 + 3);
    EXPECT_EQ(count(0x01715A), 2 + 4 + 3 + 61 + 21);
    EXPECT_EQ(m68k_read32(ram::kTextBoxText), 0x017985u + 3);  // on the zero of team 1's text
}

TEST_F(Interval, AStartPressSkipsTheRestOfTheTexts) {
    poke16(ram::kTeamNumberSide2, 2);
    s_pad_bits = {0, 0x80};
    GuestCall().run(0x01975A, func_01975A);
    EXPECT_EQ(count(0x0246C2), 2);
    EXPECT_EQ(count(0x01715A), 2 + 21);
}

TEST_F(Interval, TheSecondIntroductionForTheFourthCondition) {
    for (uint16_t condition : {0, 3, 4}) {
        SetUp();
        poke16(ram::kFieldCondition, condition);
        poke16(ram::kPeriod, 2);  // nothing typed
        GuestCall().run(0x019752, func_019752);
        EXPECT_EQ(m68k_read32(ram::kTextBoxText), condition == 4 ? 0x01971Bu : 0x0196E6u);
        EXPECT_EQ(count(0x0246C2), 0);
        EXPECT_EQ(count(0x01715A), 111) << "the box cleared, no frame between";
    }
}

TEST_F(Interval, TeamTextsFollowTheirNumberOfZeroBytes) {
    struct Case {
        uint16_t team;
        uint32_t text;
    } cases[] = {{0, 0x017982}, {1, 0x017985}, {2, 0x017989}};
    for (const Case &c : cases) {
        const auto r = GuestCall().d(0, 0xAAAA0000u | c.team).d(1, 7).run(0x017968, func_017968);
        EXPECT_EQ(m68k_read32(ram::kTextBoxText), c.text);
        EXPECT_EQ(r.after.cpu.A[0], c.text);
        EXPECT_EQ(r.after.cpu.D[0], 0xAAAA0000u);
        EXPECT_EQ(r.after.cpu.D[1], 7u);
    }
}

TEST_F(Interval, TheFrameWaitEndsOnPadBitsOrItsCount) {
    struct Case {
        uint16_t count;
        std::deque<uint16_t> pads;
        int frames;
        uint16_t d0, d1;
    } cases[] = {
        {0, {}, 1, 0xFFFF, 0}, {5, {}, 6, 0xFFFF, 0}, {5, {0, 0, 4}, 3, 3, 4}, {0, {1}, 1, 0, 1}};
    for (const Case &c : cases) {
        SetUp();
        s_pad_bits = c.pads;
        const auto r = GuestCall().d(0, c.count).run(0x019968, func_019968);
        EXPECT_EQ(count(0x01715A), c.frames) << c.count;
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, c.d0);
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, c.d1);
    }
}

// The copy of the box steps nobody calls: a fixed text, both team texts,
// then the scripts reset every frame until a start press.
TEST_F(Interval, TheUnreachedCopyTypesItsThreeTextsThenWaits) {
    rom.put16(0x0178F2, 8).put16(0x017908, 6);
    rom.install();
    poke16(ram::kTeamNumberSide2, 1);
    poke16(ram::kTeamNumberSide1, 0);
    s_pad_bits = std::deque<uint16_t>(20, 0);
    s_pad_bits.push_back(0x80);
    const auto r = GuestCall().run(0x0178B2, func_0178B2);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(texts(), (std::vector<uint32_t>{0x0178F2, 0x017908}));
    EXPECT_EQ(peek16(ram::kScriptMode), 1);
    // The byte at $000074 is 0: one step for it, 3 for "T1x", 2 for "T0".
    EXPECT_EQ(count(0x0246C2), 21);
    EXPECT_EQ(count(0x01715A), 21);
    EXPECT_EQ(count(0x02374E), 21 - 6 + 1);
    EXPECT_EQ(m68k_read32(ram::kTextBoxText), 0x017984u);
}

// The list loop against the machine's frames.
uint16_t s_count;
uint32_t s_d1_out;
bool s_done;
uint16_t s_frames_at_end;
void list_loop_entry() {
    g_cpu.D[0] = s_count;
    g_cpu.SR = 0x2000;
    recomp_jsr(0x010000, 0x010006, 0x019F52, func_019F52);
    s_d1_out = g_cpu.D[1];
    s_frames_at_end = m68k_read16(ram::kFrameCounter);
    s_done = true;
    for (;;) recomp_irq_poll_yield();
}
void vblank_handler() {
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
    recomp_rte();
}

class ListLoop : public Interval {
protected:
    void SetUp() override {
        Interval::SetUp();
        s_start_held = false;
        s_done = false;
        table.add(0x022392, vblank_handler).install();
        m68k_write16(0xC00004, 0x8164);  // display and vertical-blank interrupt on
        m68k_write32(ram::kVblankVector, 0x022392);
    }
    void run(uint16_t count, int frames) {
        s_count = count;
        flow_test::FrameDriver driver(list_loop_entry);
        for (int i = 0; i < frames && !s_done; ++i) driver.step();
    }
};

TEST_F(ListLoop, ItEndsAfterItsCountOfFrames) {
    struct Case {
        uint16_t count;
        int steps;
    } cases[] = {{0, 1}, {10, 11}, {0xFFFF, 1}, {0x8001, 1}};
    for (const Case &c : cases) {
        SetUp();
        run(c.count, 40);
        ASSERT_TRUE(s_done) << c.count;
        EXPECT_EQ(s_frame, c.steps) << c.count;
        EXPECT_EQ(s_d1_out & 0xFFFF, 0u);
        EXPECT_TRUE(s_list_inputs.empty());
        EXPECT_EQ(peek16(ram::kMenuPad), 0);
    }
}

TEST_F(ListLoop, AChoiceOnTheFirstFrameEndsItBeforeAnyWait) {
    s_pad_input[1] = {0x80};
    run(3600, 10);
    ASSERT_TRUE(s_done);
    EXPECT_EQ(s_frame, 1);
    EXPECT_EQ(s_d1_out & 0x80, 0x80u);
    EXPECT_EQ(peek16(ram::kMenuPad), 1);
    EXPECT_EQ(s_pads_read, (std::vector<uint16_t>{3, 2, 1}));
}

TEST_F(ListLoop, OnlyTheHighestPadWithInputIsRead) {
    s_pad_input[3] = {0x04, 0, 0};
    s_pad_input[0] = {0x08, 0, 0x80};
    run(3600, 10);
    ASSERT_TRUE(s_done);
    EXPECT_EQ(s_list_inputs, (std::vector<uint16_t>{0x04, 0x80}));
    EXPECT_EQ(s_pads_read, (std::vector<uint16_t>{3, 3, 2, 1, 0, 3, 2, 1, 0}));
    EXPECT_EQ(s_frame, 3);
}

}  // namespace
}  // namespace game_season
