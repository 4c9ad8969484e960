// Choosing, reading and identifying the game image: adoption of a chosen
// path, the verdict against the build's expected digests, the image path
// cached by name, and the bounded file readers the model reads with.
#pragma once

#include <cstddef>
#include <cstdint>

struct LauncherModel;

void launcher_model_set_rom(LauncherModel *m, const char *path);
void lm_adopt_rom(LauncherModel *m, const char *path);
void lm_identify_rom(LauncherModel *m, const uint8_t *bytes, size_t size);
const char *launcher_model_effective_rom_path(const LauncherModel *m);
void lm_rom_requirement(const LauncherModel *m, char out[640]);
size_t lm_path_key(const char *path, char out[512]);
size_t lm_path_stem(const char *path, char out[128]);
int lm_cache_candidate_path(const char *dir, const char *name, char *buf, size_t size);
// The image named by the first line of `name` in the working folder or the
// executable's; `from` (when given) receives the file that named it.
int lm_try_cached_rom_name(const char *name, char out[1024], char from[1024] = nullptr);
int lm_same_cache_name(const char *a, const char *b);
bool lm_path_readable(const char *path);
int lm_read_first_line(const char *path, char buf[1024]);
int lm_read_whole_file(const char *path, uint8_t **bytes, size_t *size);
// As lm_read_whole_file, refusing (0) a file above max_size before reading it.
int lm_read_whole_file_capped(const char *path, uint64_t max_size, uint8_t **bytes, size_t *size);
void lm_appendf(char *buf, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// Largest image the launcher reads whole when the build names no size.
constexpr uint64_t kLauncherMaxImageBytes = 64ull << 20;
