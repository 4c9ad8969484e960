// The 68000 listing of the full pattern row at $022A96, which both row
// selectors continue in, for the agreement cases of the painters.
#pragma once

#include "tests/support/asm68k.h"
#include "tests/support/synthetic_rom.h"

namespace game_display_b {

inline tvxq_test::Asm68k full_pattern_row() {
    tvxq_test::Asm68k a(0x022A96);
    a.w({0x2414})             // MOVE.L (A4),D2
        .w({0xC4AD, 0x0010})  // AND.L 16(A5),D2
        .w({0x2082})          // MOVE.L D2,(A0)
        .w({0x2414})          // MOVE.L (A4),D2
        .w({0xC4AD, 0x0014})  // AND.L 20(A5),D2
        .w({0x2142, 0x0380})  // MOVE.L D2,896(A0)
        .w({0x2154, 0x0700})  // MOVE.L (A4),1792(A0)
        .w({0x2154, 0x0A80})  // MOVE.L (A4),2688(A0)
        .w({0x2154, 0x0E00})  // MOVE.L (A4),3584(A0)
        .w({0x4E75});         // RTS
    return a;
}

inline void put_full_pattern_row(tvxq_test::SyntheticRom &rom) { full_pattern_row().put(rom); }

}  // namespace game_display_b
