/*
 * Gives each test a fresh cartridge, installs it with the game's routines, resets the machine,
 * then puts in the guest table and writes two VDP registers.
 */
#include "tests/game/display/display_fixture.h"

#include "game/game_links.h"
#include "runtime/bus/guest_access.h"

namespace game_display {

void DisplayTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    install_rom();
}

void DisplayTest::TearDown() { tvxq_test::guest_reset(); }

void DisplayTest::install_rom() {
    rom_.install();
    tvxq77_install_game();
    tvxq_test::guest_reset();
    table_.install();
    m68k_write16(0xC00004, 0x8F02);  // auto-increment 2
    m68k_write16(0xC00004, 0x8164);  // display on, DMA off
}

}  // namespace game_display
