// PSG set-up: white noise clocked from tone channel 2, with tone channel 2
// and the noise channel silent; tone channels 0 and 1 are left alone.
#include "game/routines.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" void func_0216B6(void) {
    // Noise control, tone 2 attenuation 15, tone 2 period $018 (latch and
    // data byte), noise attenuation 15.
    constexpr uint8_t kBytes[] = {0xE7, 0xDF, 0xC8, 0x01, 0xFF};
    for (uint8_t b : kBytes) move<B>(Imm(b), AbsL(port::kPsg));
    rts();
}
