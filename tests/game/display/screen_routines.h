// The overlay screens' routines: the framed panel's pieces from $0225D4, the
// pieces between it and the frame screen, and the frame, box,
// coloured-picture and slot-reset screens from $022784; and the routine
// table rows that run the panel's and the screens' pieces natively.
#pragma once

#include "game/routines.h"
#include "tests/support/guest_call.h"

namespace game_display_b {

inline tvxq_test::GuestTable &add_panel_routines(tvxq_test::GuestTable &table) {
    return table.add(0x0225D4, func_0225D4)
        .add(0x0225F0, func_0225F0)
        .add(0x0225FC, func_0225FC)
        .add(0x022610, func_022610)
        .add(0x022624, func_022624)
        .add(0x022650, func_022650)
        .add(0x022696, func_022696)
        .add(0x0226AA, func_0226AA)
        .add(0x0226BE, func_0226BE);
}

inline tvxq_test::GuestTable &add_screen_routines(tvxq_test::GuestTable &table) {
    return table.add(0x022784, func_022784)
        .add(0x02279A, func_02279A)
        .add(0x0227DC, func_0227DC)
        .add(0x0227F2, func_0227F2)
        .add(0x0227F6, func_0227F6)
        .add(0x02281A, func_02281A)
        .add(0x022826, func_022826)
        .add(0x02283E, func_02283E)
        .add(0x02284A, func_02284A)
        .add(0x022880, func_022880)
        .add(0x022890, func_022890)
        .add(0x0228C2, func_0228C2);
}

}  // namespace game_display_b
