// Player ports and input sources: the visible players and their tabs, the
// device types a port may take, the input source of each player and the
// binding capture.
#pragma once

#include "input/binds/launcher_input.h"
#include "launcher/model/launcher_config.h"

struct LauncherModel;

// One choosable device type of a player's port.
struct LauncherPortType {
    int type_id;         // -1 for a pointer device
    int pointer_source;  // 0 pad type, 3 PS1 Mouse, 4 GunCon
    const char *label;
    const char *help;
};

int launcher_model_visible_player_count(const LauncherModel *m);
int launcher_model_controller_port(const LauncherModel *m, int tab);
int launcher_model_player_tab(const LauncherModel *m);
int launcher_model_netplay_room_max_players(const LauncherModel *m, int arg);
bool launcher_model_negcon_mode_available(const LauncherModel *m);
int launcher_model_player_port_types(const LauncherModel *m, int player, LauncherPortType *items,
                                     int capacity);
int launcher_model_port_type_index(const LauncherModel *m, int player);
const char *launcher_model_port_type_unavailable(const LauncherModel *m, int player, int index);
int launcher_model_port_type_pointer(const LauncherModel *m, int player);
void launcher_model_set_source(LauncherModel *m, int player, int source, int device_index,
                               const char *name, const char *guid);
void launcher_model_set_port_type(LauncherModel *m, int player, int index);
const char *launcher_model_player_src_label(const LauncherModel *m, int player);
void launcher_model_begin_map_all(LauncherModel *m);
void launcher_model_map_all_advance(LauncherModel *m);
void launcher_model_cancel_capture(LauncherModel *m);
void launcher_model_set_captured_key(LauncherModel *m, int scancode);
void launcher_model_set_captured_pad(LauncherModel *m, int input_code);
void launcher_model_start_capture(LauncherModel *m, int player, int index, bool for_pad);
int launcher_model_set_peripheral(LauncherModel *m, int row, const LauncherPeripheralValue *value);

// Matches stored gamepads to the connected ones ("wii"/"gamecube" frames).
void launcher_model_sync_physical_sources(LauncherModel *m, const LauncherPad *pads, int pad_count);
extern const int kPsxGamepadBindOrder[24];
