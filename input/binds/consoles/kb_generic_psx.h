// The two keyboard stores kept in a keybinds.ini: the generic store (every
// console without a store of its own) and the PlayStation keyboard store.
#pragma once

#include <cstdint>
#include <string>

#include "input/binds/kb_adapter.h"

// ---- generic store: 8 players x 16 keys ----
enum { kGenericPlayers = 8, kGenericButtons = 16 };
extern const char
    *const s_buttons_names[kGenericButtons];  // a, b, x, y, l, r, start, select, up, ...
extern const int s_default_binds[kGenericButtons];
extern const int32_t kKbIndexSnes[12];
extern const int32_t kGbaKbIndex[10];
extern const int32_t k3doKbIndex[11];

// The launcher entry's preparation: takes the host's path (empty gives
// "keybinds.ini"; longer than 4,095 characters leaves the store without a
// file) and loads it.
void generic_binds_prepare(const char *path);
void load_current_ini(void);
// Writes the whole generic keybinds file; 0 when the write failed.
int write_defaults(void);
void write_player_section(std::string *out, const char *section, const int *keys);
int generic_binds_key(int player, int button);
void generic_binds_set_key(int player, int button, int key);
void generic_binds_reset_player(int player);  // to that player's defaults
int generic_binds_path_valid(void);
const char *generic_binds_path(void);
void generic_binds_forget(void);  // test hook: program-start state

int kbk_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot);
int kbk_def(const KeyboardAdapter *a, int player, int row, int slot);
int kbk_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys);

// ---- PlayStation keyboard store: 5 players x 24 inputs x 2 keys ----
enum { kPsxPlayers = 5, kPsxInputs = 24 };
extern const char *const kPsxKbKeyName[kPsxInputs];
extern const int kPsxDefaults[kPsxInputs];
extern const KeyboardAdapter kPsxAdapter;
extern const KeyboardAdapter kPs2Adapter;

int vui_psx_binds_init(const char *path);  // 0 when a needed write failed
void psx_binds_ready(const char *path);
void psx_binds_forget(void);  // test hook
int psx_kb_parse_ini(const char *path, int first[kPsxPlayers][kPsxInputs],
                     int second[kPsxPlayers][kPsxInputs], unsigned *seen_players);
int psx_kb_write_ini(const char *path);
void psx_kb_write_player_keys(std::string *out, const int *first, const int *second);
int psx_kb_read_profile_row(const char *profile_path, int player, int first[kPsxInputs],
                            int second[kPsxInputs]);
int psx_binds_key(int player, int row, int slot);
// Sets one key; a non-zero key equal to the row's other key clears that one.
void psx_binds_set_slot(int player, int row, int slot, int key);

int psx_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot);
int psx_default(const KeyboardAdapter *a, int player, int row, int slot);
int psx_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys);
int psx_reset(const KeyboardAdapter *a, const char *path, int player);
int psx_save_file(const KeyboardAdapter *a, const char *path, int player, const char *profile);
int psx_load_file(const KeyboardAdapter *a, const char *path, int player, const char *profile);
int psx_matches_file(const KeyboardAdapter *a, const char *path, int player, const char *profile);
int psx_is_default(const KeyboardAdapter *a, const char *path, int player);
