// The 68000 listing of the full pattern row at $022A96, which both row
// selectors continue in, for the agreement cases of the painters.
#pragma once

#include "tests/support/asm68k.h"
#include "tests/support/synthetic_rom.h"

namespace game_display_b {

inline tvxq_test::Asm68k full_pattern_row() {
    return tvxq_test::Asm68k(0x022A96, R"(
            MOVE.L  (A4),D2
            AND.L   16(A5),D2
            MOVE.L  D2,(A0)
            MOVE.L  (A4),D2
            AND.L   20(A5),D2
            MOVE.L  D2,896(A0)
            MOVE.L  (A4),1792(A0)
            MOVE.L  (A4),2688(A0)
            MOVE.L  (A4),3584(A0)
            RTS
    )");
}

inline void put_full_pattern_row(tvxq_test::SyntheticRom &rom) { full_pattern_row().put(rom); }

}  // namespace game_display_b
