// The digests the launcher identifies images and pads with.
#pragma once

#include <cstddef>
#include <cstdint>

void vessaui_sha256_compute(const void *bytes, size_t size, uint8_t out[32]);
void vessaui_sha1_compute(const void *bytes, size_t size, uint8_t out[20]);
