/*
 * Passes the game's three entry routines, then its dispatch table, to the runtime.
 */
#include "game/game_links.h"

#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine_links.h"

extern "C" {
void tvxq77_call_entry_point(void);
void tvxq77_call_vblank(void);
void tvxq77_call_hblank(void);
}

void tvxq77_install_game(void) {
    // All three arguments have the same type, so a swapped order would still compile.
    machine_links_install_game(tvxq77_call_entry_point, tvxq77_call_vblank, tvxq77_call_hblank);
    recomp_dispatch_install_table(s_dispatch_table, s_dispatch_table_rows);
}
