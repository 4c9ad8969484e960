#include "tests/game/field/contact_fixture.h"
#include "game/ram_map.h"

#include <algorithm>
#include <numeric>

#include "runtime/dispatch/recomp_contract.h"

namespace field_test {

namespace {

using tvxq_test::library_stand_in::noted;

// The pair test: seen with what the contact step hands it; keeps every
// register.
void pair_double() {
    stand_ins().note(kPairTest);
    recomp_rts();
}

// A value from -k to k - 1 around zero: the test's draw (a value below 2k)
// minus k, else the middle of the range.
void around_zero_double() {
    stand_ins().note(0x01C090);
    const uint16_t k = static_cast<uint16_t>(g_cpu.D[0]);
    uint16_t r = k;
    if (!answers().draws.empty()) {
        r = answers().draws.front();
        answers().draws.erase(answers().draws.begin());
    }
    recomp_set_d(0, static_cast<uint16_t>(r - k), kSizeW);
    recomp_rts();
}

// The team record of the side in possession in A0; Z set for side 1.
void possession_team_double() {
    stand_ins().note(0x01B562);
    const bool second = m68k_read8(ram::kGameState) & 0x02;
    g_cpu.A[0] =
        second ? (0xFF000000u | ram::kTeamRecordSide2) : (0xFF000000u | ram::kTeamRecordSide1);
    g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & ~0x04) | (second ? 0 : 0x04));
    recomp_rts();
}

}  // namespace

std::vector<PairSeen> pairs() {
    std::vector<PairSeen> v;
    for (const tvxq_test::StandInCall &c : stand_ins().at(kPairTest))
        v.push_back({static_cast<uint16_t>(c.cpu.D[0]), static_cast<uint16_t>(c.cpu.D[1]),
                     static_cast<uint16_t>(c.cpu.D[4]), static_cast<uint16_t>(c.cpu.D[5]),
                     c.cpu.A[3]});
    return v;
}

void ContactTest::SetUp() {
    FieldTest::SetUp();
    table.add(kPairTest, pair_double).add(0x01C090, around_zero_double);
    table.add(0x01B1B0, noted<0x01B1B0>).add(0x01B562, possession_team_double);
    table.add(0x01F600, noted<0x01F600>);
    // The routines this program builds replace their stand-ins.
    add_built_routines(table);
    install();
}

void put_player(uint32_t n, int16_t across, int16_t along, bool offence) {
    const uint32_t o = object(n);
    w16(o + 0, static_cast<uint16_t>(across));
    w16(o + 36, static_cast<uint16_t>(along));
    w16(o + 56, static_cast<uint16_t>(n));
    w8(o + 66, offence ? 0x20 : 0x00);
    w16(ram::kObjectOrderKeys + 2 * n, static_cast<uint16_t>(along));
}

void build_object_order() {
    std::vector<uint32_t> objects(24);
    std::iota(objects.begin(), objects.end(), 0u);
    std::stable_sort(objects.begin(), objects.end(), [](uint32_t a, uint32_t b) {
        return static_cast<int16_t>(r16(object(a) + 36)) <
               static_cast<int16_t>(r16(object(b) + 36));
    });
    for (uint16_t r = 0; r < 24; ++r) {
        const uint32_t n = objects[r];
        w8(ram::kObjectOrderList + r, static_cast<uint8_t>(2 * n));
        w16(ram::kObjectOrderRanks + 2 * n, r);
        w16(ram::kObjectOrderKeys + 2 * n, r16(object(n) + 36));
    }
}

}  // namespace field_test
