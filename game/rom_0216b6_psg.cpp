// PSG set-up: white noise clocked from tone channel 2, with tone channel 2
// and the noise channel silent; tone channels 0 and 1 are left alone.
#include "game/rom_01bf1e_text_timing.h"

using namespace game_text;

extern "C" void func_0216B6(void);

namespace {
constexpr uint32_t kPsgPort = 0xC00011;
}

extern "C" void func_0216B6(void) {
    // Noise control, tone 2 attenuation 15, tone 2 period $018 (latch and
    // data byte), noise attenuation 15.
    constexpr uint8_t kBytes[] = {0xE7, 0xDF, 0xC8, 0x01, 0xFF};
    for (uint8_t b : kBytes) {
        m68k_write8(kPsgPort, b);  // MOVE.B #b,$C00011
        recomp_flags_logic(b, kSizeB);
        recomp_step(t_move(kEaImm, kEaAbsL));
    }
    recomp_rts();
}
