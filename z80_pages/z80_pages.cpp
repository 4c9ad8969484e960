// Installation of the generated Z80 code pages into the span runner.
#include "z80_pages/z80_pages.h"

#include "audio/z80_runtime.h"

// Fills both page tables from one constant list, so the two hold the same single-step function for
// each page index.
void z80_pages_install(void) {
    static constexpr Z80PageFn kPages[16] = {
        genesis_z80_page00, genesis_z80_page01, genesis_z80_page02, genesis_z80_page03,
        genesis_z80_page04, genesis_z80_page05, genesis_z80_page06, genesis_z80_page07,
        genesis_z80_page08, genesis_z80_page09, genesis_z80_page10, genesis_z80_page11,
        genesis_z80_page12, genesis_z80_page13, genesis_z80_page14, genesis_z80_page15,
    };
    for (int n = 0; n < 16; ++n) {
        g_z80_page_table[n] = kPages[n];
        g_z80_page_runs[n] = {kPages[n], nullptr, nullptr};
    }
    // Must follow the loop, whose whole-entry assignments would set these pointers back to null.
    // Index 8 is $2000 / $400, page 00's mirror.
    g_z80_page_runs[0].run = genesis_z80_run00;
    g_z80_page_runs[8].run = genesis_z80_run08;
    g_z80_page_runs[0].stream = genesis_z80_stream00;
}
