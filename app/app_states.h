// The save-state service of this build: the state library's state files,
// quick slots with thumbnails, rewind history and states window, placed in
// the folder the shell resolves plain names into.
#pragma once

// Fills g_app_services.states with the state library.
void app_states_install(void);
