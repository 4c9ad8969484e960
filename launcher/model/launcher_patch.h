// The patched-image cache (IPS, IPS32 and BPS patches applied to the
// verified image before Play) and the import of a file over another. Every
// output is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct LauncherModel;

int launcher_model_prepare_rom_patch(LauncherModel *m);
// Applies an IPS or IPS32 patch to a copy of the image; the output never
// grows above max_out bytes. On success the caller frees *out.
bool ips_apply(const uint8_t *image, size_t image_size, const uint8_t *patch, size_t patch_size,
               size_t max_out, uint8_t **out, size_t *out_size);
// Applies a BPS patch; the target may not exceed max_out bytes.
bool bps_apply(const uint8_t *image, size_t image_size, const uint8_t *patch, size_t patch_size,
               size_t max_out, uint8_t **out, size_t *out_size);
// Largest patched image the launcher builds.
constexpr size_t kLauncherMaxPatchedBytes = 64u << 20;
bool lm_import_file_atomic(const char *source, const char *destination);
// Copies the rest of source into destination in 8 KiB pieces and closes
// both; true when the source was read to its end and everything was written
// and closed without error.
bool lm_copy_open_files(std::FILE *source, std::FILE *destination);
