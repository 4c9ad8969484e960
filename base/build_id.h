// The running program's build identity: the GNU build-id note the linker
// writes into the executable (a digest of its code and data as linked), read
// from the program's own headers in memory. Two runs of one executable file
// have the same identity; any relink that moves code or data has another.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kBuildIdMax = 32;

struct BaseBuildId {
    uint8_t bytes[kBuildIdMax];
    size_t size;  // 0: the program carries no build-id note
};

// The identity of this process's executable (read once, then kept).
const BaseBuildId &base_build_id();
// The identity as lower-case hexadecimal ("none" when it is empty), at most
// the first max_bytes bytes.
void base_build_id_text(const uint8_t *bytes, size_t size, size_t max_bytes, char *out,
                        size_t out_size);
