// launcher-window.ini: the launcher window's last size, kept beside the
// configuration file and read back at the next start.
#pragma once

#include <cstddef>

// A decimal integer in 200..16384 followed by nothing but blanks; else 0.
int launcher_window_dimension(const char *text);
// The window-size file beside `config_path`; false when the path is too long.
bool launcher_window_file_path(const char *config_path, char *out, size_t out_size);
// Both sizes or neither: false (and the outputs untouched) unless both lines
// are valid.
bool launcher_window_size_read(const char *path, int *width, int *height);
bool launcher_window_size_write(const char *path, int width, int height);
