/*
 * Offers the base SHA-256 and CRC-32 routines under C names and adds a file hash for C++ callers.
 * A streaming hash runs init, then update for each piece, then final on one context; the one-shot
 * calls need none.
 */
#include "mods/digest.h"

#include "base/crc32.h"
#include "base/sha256.h"
#include "mods/rmod.h"

extern "C" {

void rmod_sha256_init(rmod_sha256_context *context) { base_sha256_init(&context->base); }

void rmod_sha256_update(rmod_sha256_context *context, const void *data, size_t length) {
    base_sha256_update(&context->base, data, length);
}

void rmod_sha256_final(rmod_sha256_context *context, uint8_t digest[32]) {
    base_sha256_final(&context->base, digest);
}

void rmod_sha256_compute(const void *data, size_t length, uint8_t digest[32]) {
    base_sha256(data, length, digest);
}

int rmod_sha256_bytes(const void *data, size_t length, uint8_t digest[32]) {
    // Null data is accepted with length 0, which hashes the empty input.
    if (!digest || (!data && length)) return 0;
    base_sha256(data, length, digest);
    return 1;
}

uint32_t rmod_crc32_compute(const uint8_t *data, size_t length) {
    return base_crc32(0, data, length);
}
}

namespace RevazeRov {

bool sha256_file(const std::filesystem::path &path, std::string &hex, std::string *error) {
    uint8_t d[kSha256Size];
    const int read = base_sha256_file(path.c_str(), d, nullptr, 0);
    // Only 1 is success; a negative result gets its own message. On failure hex keeps its old
    // value.
    if (read != 1) {
        if (error)
            *error = read < 0 ? "Original image or resource read failed"
                              : "Cannot read original image or resource";
        return false;
    }
    // The extra byte is for the terminator, which is not copied into hex.
    char text[2 * kSha256Size + 1];
    base_hex_lower(d, kSha256Size, text);
    hex.assign(text, 2 * kSha256Size);
    return true;
}

}  // namespace RevazeRov
