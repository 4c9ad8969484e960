// The team texts of the interval screen's text box and the copy of its
// steps that nothing enters.
#include <deque>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/guest_access.h"
#include "runtime/machine.h"
#include "runtime/recomp_contract.h"
#include "tests/game_season/season_fixture.h"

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
        for (const Logged &l : neighbours().log) out.push_back(l.address);
        return out;
    }
    static const Logged &last(uint32_t address) {
        const Logged *found = nullptr;
        for (const Logged &l : neighbours().log)
            if (l.address == address) found = &l;
        EXPECT_NE(found, nullptr) << std::hex << address;
        static Logged none{};
        return found ? *found : none;
    }
    static int count(uint32_t address) {
        int n = 0;
        for (const Logged &l : neighbours().log) n += l.address == address;
        return n;
    }
};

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

TEST_F(Interval, TheUnreachedCopyTypesItsThreeTextsThenWaits) {
    rom.put16(0x0178F2, 8).put16(0x017908, 6);
    rom.install();
    poke16(ram::kTeamNumberSide2, 1);
    poke16(ram::kTeamNumberSide1, 0);
    s_pad_bits = std::deque<uint16_t>(20, 0);
    s_pad_bits.push_back(0x80);
    const auto r = GuestCall().run(0x0178B2, func_0178B2);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(neighbours().texts, (std::vector<uint32_t>{0x0178F2, 0x017908}));
    EXPECT_EQ(peek16(ram::kScriptMode), 1);
    // The byte at $000074 is 0: one step for it, 3 for "T1x", 2 for "T0".
    EXPECT_EQ(count(0x0246C2), 21);
    EXPECT_EQ(count(0x01715A), 21);
    EXPECT_EQ(count(0x02374E), 21 - 6 + 1);
    EXPECT_EQ(m68k_read32(ram::kTextBoxText), 0x017984u);
}

}  // namespace
}  // namespace game_season
