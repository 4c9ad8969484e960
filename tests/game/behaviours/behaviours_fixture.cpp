#include "tests/game/behaviours/behaviours_fixture.h"

#include "game/rom_map.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/work_ram.h"

namespace behaviours_test {
namespace {

using namespace tvxq_test::library_stand_in;

bool s_controller_plays = false;

void log_call(uint32_t address) { stand_ins().note(address); }

// The field-play routines whose stand-ins only note their calls.
constexpr uint32_t kNoted[] = {0x02154C, 0x020C3E, 0x0208AA, 0x020BB6, 0x01E730, 0x01A718,
                               0x0208E2, 0x0228CA, 0x0228DA, 0x021590, 0x01E096, 0x01D25A,
                               0x01D2AA, 0x01D2D2, 0x01D2F4, 0x0209E0};

// Start animation D0 on the record at A3, as the field-play code does it
// for the fields the handlers read back.
void start_animation() {
    log_call(0x01D92E);
    const uint32_t a3 = g_cpu.A[3];
    const uint16_t n = static_cast<uint16_t>(g_cpu.D[0]);
    if (!(r8(a3 + 67) & 0x10) && r16(a3 + 24) != n) {
        w8(a3 + 67, r8(a3 + 67) | 0x08);
        w16(a3 + 26, 0);
        w16(a3 + 24, n);
    }
    recomp_rts();
}

// Store D0 as the animation number unless the animation is frozen.
void store_animation() {
    log_call(0x01D980);
    const uint32_t a3 = g_cpu.A[3];
    if (!(r8(a3 + 67) & 0x10)) w16(a3 + 24, static_cast<uint16_t>(g_cpu.D[0]));
    recomp_rts();
}

// The pad translation: the button bits and the image's direction entry.
void pad_directions() {
    log_call(0x01C2A6);
    const uint8_t pad = static_cast<uint8_t>(g_cpu.D[0]);
    const uint16_t out =
        static_cast<uint16_t>((pad & 0xF0) | m68k_read8(rom::kPadDirectionTable + (pad & 0x0F)));
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | out;
    recomp_rts();
}

void controller_plays() {
    log_call(0x01D04E);
    recomp_flags_logic(s_controller_plays ? 1u : 0u, kSizeW);
    recomp_rts();
}

}  // namespace

std::vector<Seen> seen() {
    std::vector<Seen> out;
    size_t sound = 0;
    for (const tvxq_test::StandInCall &c : stand_ins().calls) {
        const CpuContext &r = c.cpu;
        out.push_back({c.address, r.D[0], r.D[1], r.D[2], r.D[3], r.A[3]});
        if (c.address == kSoundRequest || c.address == kMusicRequest)
            out.back().d0 = stand_ins().sounds.at(sound++);
    }
    return out;
}
std::vector<uint32_t> seen_addresses() { return stand_ins().addresses(); }
void set_controller_plays(bool plays) { s_controller_plays = plays; }

uint16_t draw_below(uint32_t *seed, uint16_t n) {
    *seed = *seed * 3141592621u + 1u;
    return static_cast<uint16_t>((((*seed >> 8) & 0xFFFF) * n) >> 16);
}

uint32_t seed_giving(uint16_t n, uint16_t want) {
    for (uint32_t s = 1;; ++s) {
        uint32_t t = s;
        if (draw_below(&t, n) == want) return s;
    }
}

void BehaviourTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    // The direction codes: entry i holds $30 + i, entry 12 (the diagonals
    // and the zero vector) a 0 for the Z result.
    for (uint32_t i = 0; i < 16; ++i)
        rom_.put8(rom::kDirectionCodeTable + i, static_cast<uint8_t>(0x30 + i));
    rom_.put8(rom::kDirectionCodeTable + 12, 0);
    for (uint32_t i = 0; i < 16; ++i)
        rom_.put8(rom::kOctantCodeTable + i, static_cast<uint8_t>(0x50 + i));
    for (uint32_t i = 0; i < 16; ++i)
        rom_.put8(rom::kPadDirectionTable + i, static_cast<uint8_t>(0x60 + i));
    for (uint32_t d = 0; d < 8; ++d) {
        rom_.put16(rom::kRunVectorTable + 4 * d, static_cast<uint16_t>(kRunVector[d][0]));
        rom_.put16(rom::kRunVectorTable + 4 * d + 2, static_cast<uint16_t>(kRunVector[d][1]));
    }
    install();
}

void BehaviourTest::TearDown() { tvxq_test::guest_reset(); }

void BehaviourTest::install() {
    rom_.install();
    tvxq_test::guest_reset();
    // The routines built into this program: the units' own table.
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    // Stand-ins where the program has no routine of its own.
    const auto stand_in = [this](uint32_t address, RecompRoutine routine) {
        for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
            if (s_dispatch_table[i].address == address) return;
        table_.add(address, routine);
    };
    stand_in(0x01D92E, start_animation);
    stand_in(0x01D04E, controller_plays);
    stand_in(kSoundRequest, sound_request);
    stand_in(0x01D980, store_animation);
    stand_in(0x01C2A6, pad_directions);
    const auto noted_routines = noted_at<kNoted>();
    for (size_t i = 0; i < std::size(kNoted); ++i) stand_in(kNoted[i], noted_routines[i]);
    table_.install();
    stand_ins().clear();
    s_controller_plays = false;
}

GuestCallResult BehaviourTest::visit(uint32_t address, int i, uint16_t frames, GuestCall call) {
    // A3 as the frame loop loads it: the record's short address, sign-extended.
    const uint32_t a3 = record(i);
    return call.a(3, 0xFF000000u | a3)
        .d(0, 0xABCD0000u | r16(a3 + 64))
        .d(6, 0x66660000u | static_cast<uint32_t>(i))
        .d(7, 0x77770000u | frames)
        .run(address);
}

}  // namespace behaviours_test
