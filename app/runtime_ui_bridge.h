// The Genesis shell's side of the runtime menu: the callbacks that connect
// the menu's keys to g_app_config, the live window and texture, the mixer,
// the input layer (gameplay input is withheld while the menu is open) and the
// quick save-state slots of the states service.
#pragma once

#include <SDL.h>

#include "app/runtime_ui.h"

extern "C" {

struct RuntimeUiHost {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *texture;
    RuntimeMenu *menu;
    int view_mode;  // 0 native, 1 fixed 16:9, 2 adaptive
};
extern RuntimeUiHost s_runtime_ui;
extern int s_quickstate_slot;
extern int s_frame_texture_filtered;
extern int s_ws_user_on;
extern int s_ws_user_cells;
extern char s_settings_path[600];

extern int g_app_master_volume;  // last volume handed to the mixer (0..256)

int runtime_ui_get(void *user, const RuntimeMenuItem *item, int *value);
int runtime_ui_set(void *user, const RuntimeMenuItem *item, int value);
int runtime_ui_action(void *user, const RuntimeMenuItem *item);
int runtime_ui_enabled(void *user, const RuntimeMenuItem *item);
int runtime_ui_save(void *user);
void runtime_ui_capture_changed(void *user, int open);

// Creates the menu of this build into s_runtime_ui.menu (null when it cannot).
RuntimeMenu *app_runtime_ui_create(void);
int app_master_volume_of(int volume_percent);
}
