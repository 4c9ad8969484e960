// SHA-256 of the verified cartridge image, which binds guarded mod settings
// to it; the mod runtime's own digest replaces this once it is linked.
#include <cstddef>
#include <cstdint>

#include "input/binds/sha256.h"

void app_sha256_hex(const void *data, size_t len, char out[65]) { input_sha256_hex(data, len, out); }
