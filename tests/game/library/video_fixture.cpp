/*
 * Gives each video test a freshly reset machine with a synthetic cartridge, the routines under
 * test reachable by address, and the VDP in its standing state. SetUp builds a blank image and
 * goes through install_rom, which tests call again after changing rom_ or to isolate table-driven
 * cases; TearDown resets the machine once more.
 */
#include "tests/game/library/video_fixture.h"

#include "runtime/bus/guest_access.h"

namespace game_video {

void add_video_rows(tvxq_test::GuestTable &t) {
    t.add(0x01BF1E, func_01BF1E)
        .add(0x01BF70, func_01BF70)
        .add(0x01BF9A, func_01BF9A)
        .add(0x01BFB2, func_01BFB2)
        .add(0x01BFD0, func_01BFD0)
        .add(0x01C006, func_01C006)
        .add(0x01C2D8, func_01C2D8)
        .add(0x01C2EC, func_01C2EC)
        .add(0x01C316, func_01C316)
        .add(0x01C31A, func_01C31A)
        .add(0x01C3C0, func_01C3C0)
        .add(0x01C3D2, func_01C3D2)
        .add(0x01C408, func_01C408)
        .add(0x01C436, func_01C436)
        .add(0x01C4C2, func_01C4C2)
        .add(0x01C500, func_01C500)
        .add(0x01C50E, func_01C50E)
        .add(0x01C650, func_01C650)
        .add(0x01C79C, func_01C79C)
        .add(0x01C820, func_01C820)
        .add(0x01C82C, func_01C82C)
        .add(0x01C830, func_01C830)
        .add(0x01C868, func_01C868)
        .add(0x01C86E, func_01C86E)
        .add(0x01C8FE, func_01C8FE)
        .add(0x01CAAE, func_01CAAE)
        .add(0x01CAD8, func_01CAD8)
        .add(0x01CAF2, func_01CAF2);
}

void VideoTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    install_rom();
}

void VideoTest::TearDown() { tvxq_test::guest_reset(); }

void VideoTest::install_rom() {
    rom_.install();
    tvxq_test::guest_reset();
    add_video_rows(table_);
    table_.install();
    // This comes last because the reset would otherwise discard the register values.
    standing_vdp();
}

void VideoTest::standing_vdp() {
    // A control port word of 0x8000 | register << 8 | value sets a register, so 0x8F02 puts 2 in
    // register 15, the address step for word writes.
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(0xC00004, 0x8164);
}

}  // namespace game_video
