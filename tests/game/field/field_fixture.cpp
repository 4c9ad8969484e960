#include "tests/game/field/field_fixture.h"
#include "game/ram_map.h"

#include "game/rom_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/work_ram.h"

namespace field_test {

namespace {

using namespace tvxq_test::library_stand_in;

Answers s_answers;

constexpr uint16_t kAnimations = 24;
constexpr uint32_t kAnimationRecords = 0x000400;  // 64 bytes per animation
constexpr uint32_t kFrameLists = 0x000A00;        // one 2-byte list per animation

void note(uint32_t address) { stand_ins().note(address); }

// The neighbours whose stand-ins only note their calls.
constexpr uint32_t kNoted[] = {0x01E6C4, kOffenceStandIn, kDefenceStandIn, 0x00FCDE, 0x00FEB8,
                               0x0228DA, 0x020DB4,        0x01A81A,        0x00F7D8, 0x0228CA,
                               0x02116E, 0x01E6D0,        0x01B19E,        0x01B910, 0x0208E2};

void bare_rts() { recomp_rts(); }

// The in-play menu request: bit 3 of $FFDC60.
void menu_request_double() {
    note(0x00EF3E);
    m68k_write8(ram::kMenuFlags, m68k_read8(ram::kMenuFlags) | 8);
    recomp_rts();
}

// The direction code of a vector: the answer the test chose, D1 = |D1|.
void direction_double() {
    note(0x020D1A);
    const int16_t d1 = static_cast<int16_t>(g_cpu.D[1]);
    recomp_set_d(1, static_cast<uint16_t>(d1 < 0 ? -d1 : d1), kSizeW);
    recomp_set_d(0, s_answers.direction_answer, kSizeW);
    recomp_rts();
}

// A behaviour handler: seen with its registers; drives the player when the
// test asked for it (as a handler that ends in the movement step would).
void behaviour_double() {
    note(kHandlerBase + 4 * (g_cpu.D[1] & 0xFFFF));
    const uint32_t n = g_cpu.D[6] & 0xFFFF;
    if (n < 22 && (s_answers.drive_across[n] || s_answers.drive_along[n])) {
        const uint32_t rec = g_cpu.A[3];
        m68k_write16(rec + 50, static_cast<uint16_t>(s_answers.drive_across[n]));
        m68k_write16(rec + 52, static_cast<uint16_t>(s_answers.drive_along[n]));
        m68k_write8(rec + 66, m68k_read8(rec + 66) | 8);
    }
    recomp_rts();
}

// A ball-state handler: seen, with D0 = its table offset.
template <uint32_t I>
void state_handler_double() {
    note(kStateHandlerBase + 16 * I);
    recomp_rts();
}

// The between-play decision: leaves the banner time the test chose.
void decision_double() {
    note(0x01A30A);
    m68k_write16(ram::kBannerTime, static_cast<uint16_t>(s_answers.decision_banner));
    recomp_rts();
}

// The random numbers: the test's draws first, then the game's generator
// (seed x 3141592621 + 1; the draw is the seed's middle word scaled to the
// range).
void random_double() {
    note(0x01C09C);
    const uint32_t range = g_cpu.D[0] & 0xFFFF;
    if (!s_answers.draws.empty()) {
        recomp_set_d(0, s_answers.draws.front(), kSizeW);
        s_answers.draws.erase(s_answers.draws.begin());
        return recomp_rts();
    }
    const uint32_t seed = m68k_read32(ram::kRandomSeed) * 3141592621u + 1u;
    m68k_write32(ram::kRandomSeed, seed);
    const uint32_t product = ((seed >> 8) & 0xFFFF) * range;
    g_cpu.D[0] = (product << 16) | (product >> 16);
    recomp_rts();
}

// The banner routine with its inline block: returns behind the block.
void banner_double() {
    note(0x022518);
    const uint32_t ret = m68k_read32(g_cpu.A[7]);
    m68k_write32(g_cpu.A[7], ret + 6 + m68k_read16(ret + 6));
    recomp_rts();
}

// Behaviour 22 for all 22 players, as the behaviour code queues it.
void all_fall_back_double() {
    note(0x01F6A8);
    for (uint32_t n = 0; n < 22; ++n) {
        const uint32_t rec = ram::kFieldObjects + 128 * n;
        const uint16_t next = (m68k_read16(rec + 64) + 4) & 0x1C;
        m68k_write8(rec + 74 + next, 22);
        if (!(m68k_read8(rec + 66) & 0x10)) {
            m68k_write16(rec + 64, next);
            m68k_write8(rec + 66, m68k_read8(rec + 66) | 2);
        }
    }
    recomp_rts();
}

// The code behind the dead-ball banner's block, which the interpreter runs.
void behind_banner_double() {
    note(0x01E1A0);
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
    for (uint32_t i = 0; i < 9; ++i) r.put32(0x0A83BC + 4 * i, kStateHandlerBase + 16 * i);
    // The dead-ball banner's block: kind 2, 90 frames, parameter 4, a text
    // of 14 bytes.
    r.put16(0x01E18C, 2).put16(0x01E18E, 90).put16(0x01E190, 4).put16(0x01E192, 14);
    r.put16(0x01E194, 0xFD0E);
    // The hard-hit sounds.
    r.put16(0x01E1DE, 41).put16(0x01E1E0, 42);
}

}  // namespace

std::vector<Seen> calls() {
    std::vector<Seen> v;
    for (const tvxq_test::StandInCall &c : stand_ins().calls) {
        if (c.address == kSoundRequest || c.address == kMusicRequest || c.address == kPairTest)
            continue;
        v.push_back({c.address, static_cast<uint16_t>(c.cpu.D[0]),
                     static_cast<uint16_t>(c.cpu.D[1]), static_cast<uint16_t>(c.cpu.D[4]),
                     static_cast<uint16_t>(c.cpu.D[6])});
    }
    return v;
}
std::vector<uint32_t> addresses() {
    return stand_ins().addresses_but({kSoundRequest, kMusicRequest, kPairTest});
}
size_t count(uint32_t address) { return static_cast<size_t>(stand_ins().count(address)); }

Answers &answers() { return s_answers; }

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
    r.put16(rom::kAnimationTable + 2u * number, static_cast<uint16_t>(rec - rom::kAnimationTable));
    r.put16(rec, flags);
    r.put16(rec + 2, static_cast<uint16_t>(headings - rec));
    r.put16(rec + 4, static_cast<uint16_t>(headings - rec));
    for (uint32_t h = 0; h < 8; ++h)
        r.put16(headings + 2 * h, static_cast<uint16_t>(list - headings));
    r.put8(list, count).put8(list + 1, step);
}

void FieldTest::SetUp() {
    s_answers = Answers{};
    stand_ins().clear();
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
    table.add(0x01D990, func_01D990).add(0x01DB26, func_01DB26).add(0x01DBCE, func_01DBCE);
    table.add(0x01DBF8, func_01DBF8).add(0x01DC0A, func_01DC0A).add(0x01DC12, func_01DC12);
    table.add(0x01DD0C, func_01DD0C).add(0x01DD92, func_01DD92).add(0x01DDBE, func_01DDBE);
    table.add(0x01DE06, func_01DE06).add(0x01DE40, func_01DE40).add(0x01DE70, func_01DE70);
    table.add(0x01DE94, func_01DE94).add(0x01E096, func_01E096).add(0x01E14C, func_01E14C);
    table.add(0x01E1B0, func_01E1B0).add(0x01E1E6, func_01E1E6).add(0x01E1F8, func_01E1F8);
    table.add(0x01E22E, func_01E22E).add(0x01E264, func_01E264).add(0x01E2A4, func_01E2A4);
    table.add(0x01E33C, func_01E33C).add(0x01E350, func_01E350).add(0x01E77C, func_01E77C);
    table.add(0x01E7BC, func_01E7BC);
    table.add(0x01C250, func_01C250).add(0x01C2A6, func_01C2A6).add(0x01C09C, random_double);
    // Stand-ins for the rest of the game.
    table.add(kSoundRequest, sound_request).add(kMusicRequest, music_request);
    table.add(0x01B672, bare_rts).add(0x00EF3E, menu_request_double);
    table.add(0x020D1A, direction_double);
    tvxq_test::add_noted<kNoted>(table);
    table.add(0x01A30A, decision_double).add(0x01F6A8, all_fall_back_double);
    table.add(0x022518, banner_double).add(0x01E1A0, behind_banner_double);
    table.add(kStateHandlerBase + 0, state_handler_double<0>);
    table.add(kStateHandlerBase + 16, state_handler_double<1>);
    table.add(kStateHandlerBase + 32, state_handler_double<2>);
    table.add(kStateHandlerBase + 48, state_handler_double<3>);
    table.add(kStateHandlerBase + 64, state_handler_double<4>);
    table.add(kStateHandlerBase + 80, state_handler_double<5>);
    table.add(kStateHandlerBase + 96, state_handler_double<6>);
    table.add(kStateHandlerBase + 112, state_handler_double<7>);
    table.add(kStateHandlerBase + 128, state_handler_double<8>);
    for (uint32_t n = 0; n < 35; ++n) table.add(kHandlerBase + 16 * n, behaviour_double);
    install();
}

void FieldTest::TearDown() { tvxq_test::guest_reset(); }

void put_play_start() {
    for (uint32_t n = 0; n < 24; ++n) {
        const uint32_t o = object(n);
        w16(o + 0, static_cast<uint16_t>(-300 + 25 * static_cast<int>(n)));
        w16(o + 36, n < 11 ? 0xFF80 : 0x0100);  // -128 and 256
        w16(o + 56, static_cast<uint16_t>(n));
        w8(o + 66, n < 11 ? 0x20 : 0x00);
        w8(o + 69, 40);
        w8(o + 70, 2);
        w8(o + 119, static_cast<uint8_t>(0x80 + n));
    }
    w16(object(kQuarterback) + 0, 0);
    w16(object(kQuarterback) + 36, static_cast<uint16_t>(-40));
    w8(object(kQuarterback) + 67, 0x40);  // may hand off
    w16(object(kRunner) + 0, 20);
    w16(object(kRunner) + 36, static_cast<uint16_t>(-60));
    w16(object(kDefender) + 0, 10);
    w16(object(kDefender) + 36, 200);
    w16(object(23) + 64, 0xFFFF);
    for (uint32_t n : {22u, 23u}) {  // the ball and object 23 with the quarterback
        w16(object(n) + 0, 0);
        w16(object(n) + 36, static_cast<uint16_t>(-40));
    }
    w16(ram::kBallState, kQuarterback);
    w16(ram::kBallSpot, static_cast<uint16_t>(-40));  // ball_spot
    w16(ram::kBallSpotAcross, 0);
    w16(ram::kPlayPosition, static_cast<uint16_t>(-40));
    w16(ram::kControllerSides, 1);  // pad 0 plays side 1, which has the ball
    w16(ram::kControlledObjects, kQuarterback);
    for (uint32_t p = 1; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
    w16(ram::kHandoffPlayer, kQuarterback);
    w8(ram::kHandoffReceiverEarly, kRunner);
    w8(ram::kSpeedOverrideObject, kRunner);
    w16(ram::kMarkedPlayer, 0xFF00);
    w16(ram::kGoalLineCountdown, 0xFF00);
    w16(ram::kReceptionCountdown, 0xFF00);
    w16(ram::kAfterPlayThreshold, 0xFF00);
    w16(ram::kBannerTime, 0xFFFF);
    w16(ram::kPaletteFadeCounter, 0xFFFF);
    w16(ram::kAimPointAcross, 20000);
    w16(ram::kMotionScale, 86);
    w32(ram::kRandomSeed, 0x12345678);
    w16(ram::kResultCode, 1);
}

void play_step(uint8_t pad) {
    w8(ram::kPadBytes, pad);
    tvxq_test::GuestCall().d(7, 1).run(0x01D990, func_01D990);
    tvxq_test::GuestCall().d(7, 1).run(0x01D696, func_01D696);
    w16(ram::kPlayFrames, static_cast<uint16_t>(r16(ram::kPlayFrames) + 1));  // the play's frames
}

}  // namespace field_test
