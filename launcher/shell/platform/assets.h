// Launcher resources by name ("assets/img/...", "assets/fonts/...") to the
// paths the launcher opens: pure path arithmetic, nothing is checked to exist
// except the "assets" subfolder of a configured folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// The assets folder configured for this launcher run; empty = none.
void launcher_set_assets_directory(const char *path);
const std::string &launcher_assets_directory();

// Strips trailing separators (keeping one character) and descends into an
// "assets" subfolder when there is one. Writes the result into `out`
// (bounded by `out_size`) and returns its length; 0 for an empty input.
// The last input and result are cached.
size_t launcher_assets_dir_resolve(const char *path, char *out, size_t out_size);

std::filesystem::path asset(const char *name);
