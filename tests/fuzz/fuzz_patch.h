// Fixed-size images are fuzzed two ways: the input itself as an image, and a
// valid image changed at the places the input names (three bytes of offset,
// one byte of value, repeated), which reaches the field checks behind the size
// check far more often than whole random images do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

inline std::vector<uint8_t> patched(std::vector<uint8_t> image, const uint8_t *data, size_t size) {
    if (image.empty()) return image;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        size_t at =
            (size_t(data[i]) | size_t(data[i + 1]) << 8 | size_t(data[i + 2]) << 16) % image.size();
        image[at] = data[i + 3];
    }
    return image;
}

}  // namespace fuzz
