// The game's part of the composition: its entry routines and its routine
// table, handed to the runtime, which names nothing of the game itself.
#pragma once

// Installs the reset, vertical-blank and horizontal-blank entries in
// g_machine_links and the generated routine table as the dispatcher's
// default. The composition root calls it once at start-up; so does a test
// or benchmark that runs the game's routines through the machine.
void tvxq77_install_game(void);
