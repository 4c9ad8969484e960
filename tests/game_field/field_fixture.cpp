#include "tests/game_field/field_fixture.h"

#include <algorithm>

#include "runtime/recomp_contract.h"

namespace field_test {

namespace {

StandInLog s_log;

constexpr uint32_t kAnimationTable = 0x00032A;
constexpr uint16_t kAnimations = 24;
constexpr uint32_t kAnimationRecords = 0x000400;  // 64 bytes per animation
constexpr uint32_t kFrameLists = 0x000A00;        // one 2-byte list per animation

void note(uint32_t address) {
    s_log.calls.push_back({address, static_cast<uint16_t>(g_cpu.D[0]),
                           static_cast<uint16_t>(g_cpu.D[1]), static_cast<uint16_t>(g_cpu.D[4]),
                           static_cast<uint16_t>(g_cpu.D[6])});
}

template <uint32_t A>
void seen() {
    note(A);
    recomp_rts();
}

// The two sound calls: the word above the return address is the number; the
// callee moves its return address over it.
void sound_call_double() {
    s_log.sounds.push_back(m68k_read16(g_cpu.A[7] + 4));
    m68k_write32(g_cpu.A[7] + 2, m68k_read32(g_cpu.A[7]));
    recomp_sp_add(2);
    recomp_rts();
}

void bare_rts() { recomp_rts(); }

// The in-play menu request: bit 3 of $FFDC60.
void menu_request_double() {
    note(0x00EF3E);
    m68k_write8(0xFFDC60, m68k_read8(0xFFDC60) | 8);
    recomp_rts();
}

// The direction code of a vector: the answer the test chose, D1 = |D1|.
void direction_double() {
    note(0x020D1A);
    const int16_t d1 = static_cast<int16_t>(g_cpu.D[1]);
    recomp_set_d(1, static_cast<uint16_t>(d1 < 0 ? -d1 : d1), kSizeW);
    recomp_set_d(0, s_log.direction_answer, kSizeW);
    recomp_rts();
}

// A behaviour handler: seen with its registers; drives the player when the
// test asked for it (as a handler that ends in the movement step would).
void behaviour_double() {
    note(kHandlerBase + 4 * (g_cpu.D[1] & 0xFFFF));
    const uint32_t n = g_cpu.D[6] & 0xFFFF;
    if (n < 22 && (s_log.drive_across[n] || s_log.drive_along[n])) {
        const uint32_t rec = g_cpu.A[3];
        m68k_write16(rec + 50, static_cast<uint16_t>(s_log.drive_across[n]));
        m68k_write16(rec + 52, static_cast<uint16_t>(s_log.drive_along[n]));
        m68k_write8(rec + 66, m68k_read8(rec + 66) | 8);
    }
    recomp_rts();
}

void build_rom() {
    tvxq_test::SyntheticRom &r = rom();
    // Pad translation: no direction for nothing held, otherwise the low
    // three bits of the raw directions.
    r.put8(0x01C2C8, 8);
    for (uint32_t i = 1; i < 16; ++i) r.put8(0x01C2C8 + i, static_cast<uint8_t>(i & 7));
    // Behaviour handlers.
    for (uint32_t n = 0; n < 35; ++n) r.put32(0x0A8330 + 4 * n, kHandlerBase + 16 * n);
    // Direction vectors (across, along) for the eight directions.
    static const int16_t kU[8] = {0, 707, 1000, 707, 0, -707, -1000, -707};
    static const int16_t kV[8] = {1000, 707, 0, -707, -1000, -707, 0, 707};
    for (uint32_t d = 0; d < 8; ++d) {
        r.put16(0x0A8310 + 4 * d, static_cast<uint16_t>(kU[d]));
        r.put16(0x0A8312 + 4 * d, static_cast<uint16_t>(kV[d]));
    }
    // Speed limits: class c allows a squared speed of (c + 1) x 10^8.
    for (uint32_t c = 0; c < 16; ++c) r.put32(0x0A82D0 + 4 * c, (c + 1) * 100000000u);
    // The pad step's data behind the frame loop's call, pointing at stand-ins.
    r.put32(0x01D6C6, kOffenceStandIn).put32(0x01D6CA, kDefenceStandIn);
    // The same behind the harness's own return address (the sentinel).
    r.put32(tvxq_test::kGuestSentinel, kOffenceStandIn);
    r.put32(tvxq_test::kGuestSentinel + 4, kDefenceStandIn);
    for (uint16_t a = 0; a < kAnimations; ++a) put_animation(a, 0, 4, 8);
}

}  // namespace

std::vector<uint32_t> StandInLog::addresses() const {
    std::vector<uint32_t> v;
    for (const Seen &s : calls) v.push_back(s.address);
    return v;
}
size_t StandInLog::count(uint32_t address) const {
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                             [&](const Seen &s) { return s.address == address; }));
}

StandInLog &log() { return s_log; }

tvxq_test::SyntheticRom &rom() {
    static tvxq_test::SyntheticRom r;
    return r;
}

// The animation record of animation n at kAnimationRecords + 64 n: flags,
// then one selector entry (every selector the test uses is 0 or 1, both
// pointing at the same heading table), then eight heading entries, all
// pointing at one frame list.
void put_animation(uint16_t number, uint16_t flags, uint8_t count, uint8_t step) {
    tvxq_test::SyntheticRom &r = rom();
    const uint32_t rec = kAnimationRecords + 64u * number;
    const uint32_t headings = rec + 8;
    const uint32_t list = kFrameLists + 2u * number;
    r.put16(kAnimationTable + 2u * number, static_cast<uint16_t>(rec - kAnimationTable));
    r.put16(rec, flags);
    r.put16(rec + 2, static_cast<uint16_t>(headings - rec));
    r.put16(rec + 4, static_cast<uint16_t>(headings - rec));
    for (uint32_t h = 0; h < 8; ++h)
        r.put16(headings + 2 * h, static_cast<uint16_t>(list - headings));
    r.put8(list, count).put8(list + 1, step);
}

uint8_t r8(uint32_t a) { return g_ram[a & 0xFFFF]; }
uint16_t r16(uint32_t a) { return static_cast<uint16_t>(r8(a) << 8 | r8(a + 1)); }
uint32_t r32(uint32_t a) { return uint32_t(r16(a)) << 16 | r16(a + 2); }
void w8(uint32_t a, uint8_t v) { g_ram[a & 0xFFFF] = v; }
void w16(uint32_t a, uint16_t v) {
    w8(a, static_cast<uint8_t>(v >> 8));
    w8(a + 1, static_cast<uint8_t>(v));
}
void w32(uint32_t a, uint32_t v) {
    w16(a, static_cast<uint16_t>(v >> 16));
    w16(a + 2, static_cast<uint16_t>(v));
}

void FieldTest::SetUp() {
    s_log = StandInLog{};
    static bool built = false;
    if (!built) {
        build_rom();
        built = true;
    }
    rom().install();
    tvxq_test::guest_reset();
    table = tvxq_test::GuestTable();
    // The routines under test.
    table.add(0x01CFD8, func_01CFD8).add(0x01D04E, func_01D04E).add(0x01D058, func_01D058);
    table.add(0x01D080, func_01D080).add(0x01D088, func_01D088).add(0x01D0AC, func_01D0AC);
    table.add(0x01D0BE, func_01D0BE).add(0x01D1DE, func_01D1DE).add(0x01D25A, func_01D25A);
    table.add(0x01D282, func_01D282).add(0x01D2AA, func_01D2AA).add(0x01D2D2, func_01D2D2);
    table.add(0x01D2F4, func_01D2F4).add(0x01D322, func_01D322).add(0x01D36C, func_01D36C);
    table.add(0x01D384, func_01D384).add(0x01D3E2, func_01D3E2).add(0x01D402, func_01D402);
    table.add(0x01D41E, func_01D41E).add(0x01D4AA, func_01D4AA).add(0x01D4EE, func_01D4EE);
    table.add(0x01D502, func_01D502).add(0x01D5D8, func_01D5D8).add(0x01D5F0, func_01D5F0);
    table.add(0x01D696, func_01D696).add(0x01D6B0, func_01D6B0).add(0x01D6B2, func_01D6B2);
    table.add(0x01D6CE, func_01D6CE).add(0x01D6D0, func_01D6D0).add(0x01D7B2, func_01D7B2);
    table.add(0x01D894, func_01D894).add(0x01D92E, func_01D92E).add(0x01D980, func_01D980);
    table.add(0x021468, func_021468).add(0x0214E4, func_0214E4).add(0x02154C, func_02154C);
    table.add(0x021590, func_021590);
    table.add(0x01C250, func_01C250).add(0x01C2A6, func_01C2A6).add(0x01C09C, func_01C09C);
    // Stand-ins for the rest of the game.
    table.add(0x01B672, bare_rts).add(0x01C128, sound_call_double);
    table.add(0x01C154, sound_call_double).add(0x00EF3E, menu_request_double);
    table.add(0x020D1A, direction_double);
    table.add(kOffenceStandIn, seen<kOffenceStandIn>).add(kDefenceStandIn, seen<kDefenceStandIn>);
    table.add(0x00FCDE, seen<0x00FCDE>).add(0x00FEB8, seen<0x00FEB8>);
    table.add(0x0228DA, seen<0x0228DA>).add(0x01E22E, seen<0x01E22E>);
    table.add(0x01DE94, seen<0x01DE94>).add(0x020DB4, seen<0x020DB4>);
    table.add(0x01B910, seen<0x01B910>).add(0x0208E2, seen<0x0208E2>);
    for (uint32_t n = 0; n < 35; ++n) table.add(kHandlerBase + 16 * n, behaviour_double);
    install();
}

void FieldTest::TearDown() { tvxq_test::guest_reset(); }

}  // namespace field_test
