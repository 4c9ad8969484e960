// The sound driver's bytes as the page generator decoded them (generated
// from tools/z80_sound_driver.py; library tvxq_z80_driver_image). Tests and
// tools put them at ROM $025576 of a synthetic cartridge.
#pragma once

#include <cstddef>
#include <cstdint>

extern const size_t kZ80DriverImageSize;     // 689
extern const uint32_t kZ80DriverRomAddress;  // $025576
extern const uint8_t kZ80DriverImage[689];
