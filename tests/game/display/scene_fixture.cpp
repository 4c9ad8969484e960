#include "tests/game/display/scene_fixture.h"
#include "game/ram_map.h"

#include <ostream>

#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/asm68k.h"

namespace game_display_b {

void PrintTo(const Sprite &s, std::ostream *os) {
    *os << "{y " << s.y << " size " << int(s.size) << " link " << int(s.link) << " tile $"
        << std::hex << s.tile << std::dec << " x " << s.x << "}";
}

// The index counts from 0. The parameter does not hide the namespace ram, because a name before ::
// is looked up among namespaces and types only.
Sprite sprite_at(const std::vector<uint8_t> &ram, int index) {
    const uint32_t a = ram::kSpriteTable + 8u * index;
    return {rd16(ram, a), rd8(ram, a + 2), rd8(ram, a + 3), rd16(ram, a + 4), rd16(ram, a + 6)};
}

void stub_tagged_sprite(uint32_t address, uint16_t tag) {
    tvxq_test::stand_ins().note(address);
    if ((g_cpu.D[6] & 0xFFFF) <= 80) {
        const uint32_t a = g_cpu.A[6];
        m68k_write16(a, static_cast<uint16_t>(g_cpu.D[1]));
        m68k_write8(a + 2, 0);
        // D6 counts from 1 while links count from 0, so an entry's own number is the link to the
        // one after it: the first entry links to 1.
        m68k_write8(a + 3, static_cast<uint8_t>(g_cpu.D[6]));
        m68k_write16(a + 4, tag);
        m68k_write16(a + 6, static_cast<uint16_t>(g_cpu.D[0]));
        g_cpu.A[6] += 8;
        // Only the low word counts; the high word may hold a caller's value.
        g_cpu.D[6] = (g_cpu.D[6] & 0xFFFF0000u) | ((g_cpu.D[6] + 1) & 0xFFFF);
    }
    recomp_step(40);
    recomp_rts();
}

void stub_recorded(uint32_t address) {
    tvxq_test::stand_ins().note(address);
    recomp_step(16);
    recomp_rts();
}

void stub_list_end() {
    tvxq_test::stand_ins().note(0x021750);
    int n = static_cast<int16_t>(g_cpu.D[6]) - 1;
    // An empty list still needs one entry, so a blank sprite is written and counted.
    if (n == 0) {
        m68k_write32(g_cpu.A[6], 0);
        m68k_write32(g_cpu.A[6] + 4, 0);
        n = 1;
    }
    if (n > 80) n = 80;
    g_cpu.A[6] = ram::kSpriteTable;
    // 8n - 5 is the link byte, +3, of entry n - 1; a link of 0 ends the list. For one sprite that
    // is byte 3.
    m68k_write8(ram::kSpriteTable + 8 * n - 5, 0);
    m68k_write16(ram::kSpriteTableWords, static_cast<uint16_t>(4 * n));
    m68k_write16(ram::kUploadListEnd, static_cast<uint16_t>(g_cpu.A[5]));
    m68k_write8(ram::kDisplayFlags, m68k_read8(ram::kDisplayFlags) | 2);
    recomp_step(60);
    recomp_rts();
}

tvxq_test::GuestDiff changed(const GuestCallResult &r, uint32_t regs) {
    tvxq_test::GuestDiffOptions o;
    o.compare_sr = false;
    o.register_mask = regs;
    o.ignore_ram = {{0xFFFE00, 0xFFFFFF}};
    return tvxq_test::guest_diff(r.before, r.after, o);
}

namespace {

// The callees of other subsystems and of the other half of the display code
// that these tests do not stand in for run as bare returns in the floor.
constexpr uint32_t kBareReturns[] = {0x01B672, 0x010A98, 0x0230C6, 0x021750, 0x022F4A,
                                     0x0231B8, 0x022EFC, 0x022172, 0x02220E, 0x024AC8};

}  // namespace

void SceneTest::SetUp() {
    tvxq_test::stand_ins().clear();
    rom_ = tvxq_test::SyntheticRom();
    for (uint32_t a : kBareReturns) tvxq_test::Asm68k(a, "RTS").put(rom_);
    install();
}

void SceneTest::TearDown() { tvxq_test::guest_reset(); }

void SceneTest::install() {
    rom_.install();
    tvxq_test::guest_reset();
    table_ = tvxq_test::GuestTable();
    table_.add(0x0216F8, func_0216F8)
        .add(0x021790, func_021790)
        .add(0x0217C8, func_0217C8)
        .add(0x021810, func_021810)
        .add(0x021860, func_021860)
        .add(0x02186A, func_02186A)
        .add(0x021874, func_021874)
        .add(0x021890, func_021890)
        .add(0x0218E0, func_0218E0)
        .add(0x0228FC, func_0228FC)
        .add(0x022AB6, func_022AB6)
        .add(0x023184, func_023184);
    table_.install();
}

}  // namespace game_display_b
