// The sound driver's bytes as the page generator decoded them (generated
// from tools/cart/z80_sound_driver.py; library tvxq_z80_driver_image). Tests and
// tools put them at ROM $025576 of a synthetic cartridge.
#pragma once

#include <cstddef>
#include <cstdint>

extern const size_t kZ80DriverImageSize;     // 689
extern const uint32_t kZ80DriverRomAddress;  // $025576
extern const uint8_t kZ80DriverImage[689];

// One address of page 00 with an instruction variant (page 08 holds the same
// at address + $2000): the bytes its folded guard reads, which of them are
// opcode bytes (the generic guard), and which is the high byte of a word
// operand (bit k for byte k).
struct Z80DriverForm {
    uint16_t address;
    uint8_t length;
    uint8_t opcode_mask;
    uint8_t word_high_mask;
};
extern const size_t kZ80DriverFormCount;
extern const Z80DriverForm kZ80DriverForms[];
