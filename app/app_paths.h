// Folders of the run and the cartridge image loader.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

extern char s_exe_dir[512];   // with a trailing separator
extern char s_data_dir[512];  // GENESIS_USER_DIR + "/", empty when unset

int path_is_absolute(const char *text);
// Absolute names come back unchanged; others are placed in the data folder
// (or the executable's folder) inside the 512-byte buffer.
const char *resolve_runner_path(const char *name, char *buffer);
// The folder plain names resolve into (data folder or executable folder).
const char *app_runner_folder(void);

// Executable folder from APPIMAGE, /proc/self/exe or argv[0].
void app_settle_exe_dir(const char *argv0);
// Data folder from GENESIS_USER_DIR; 0 when the value is not an absolute
// path of at most 510 characters.
int app_settle_data_dir(void);
void app_set_data_dir_for_test(const char *dir);  // null or "" clears

// 1 when the path names a regular file that opens for reading. With `say`, a
// non-empty path that does not is reported with its reason on stderr.
int app_rom_path_opens(const char *path, int say);

// Loads a cartridge file: returns its bytes (caller frees) with their number
// in *out_size, or null after printing the reason.
uint8_t *load_rom(const char *path, size_t *out_size);

// A numeric environment variable, read whole and range-checked: 1 with *out
// set, 0 when unset or empty, -1 when the value is not a whole number in
// min..max (then "[env] NAME=value is not a whole number min..max; ignored"
// is printed and *out is left alone).
int app_env_u32(const char *name, uint32_t min, uint32_t max, uint32_t *out);
}
