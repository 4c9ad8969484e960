#include "base/crc32.h"

#include <zlib.h>

extern "C" uint32_t base_crc32(uint32_t crc, const void *data, size_t size) {
    if (size == 0) return crc;
    return uint32_t(crc32_z(crc, static_cast<const Bytef *>(data), size));
}
