// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF): zlib's value, by carry-less multiplication where the
// processor has it. Start with crc = 0 and feed the previous result back to
// continue over further pieces.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" uint32_t base_crc32(uint32_t crc, const void *data, size_t size);
