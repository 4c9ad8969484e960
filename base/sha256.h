// SHA-256 and SHA-1 digests (FIPS 180-4) of byte strings and files, and the
// keyed HMAC-SHA-256, computed by nettle. Digests are in the standard byte order; their text form
// is lower-case hexadecimal, two digits per byte, high nibble first.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nettle/sha1.h>
#include <nettle/sha2.h>

constexpr size_t kSha256Size = 32;
constexpr size_t kSha1Size = 20;

// A running SHA-256: init, any number of updates (length 0 changes nothing),
// final. The caller owns the context; it holds no other resources.
struct BaseSha256 {
    sha256_ctx ctx;
};

extern "C" {
void base_sha256_init(BaseSha256 *s);
void base_sha256_update(BaseSha256 *s, const void *data, size_t length);
void base_sha256_final(BaseSha256 *s, uint8_t digest[kSha256Size]);

// One buffer in one call; data may be null when length is 0.
void base_sha256(const void *data, size_t length, uint8_t digest[kSha256Size]);
void base_sha1(const void *data, size_t length, uint8_t digest[kSha1Size]);

// The digest as 64 (SHA-256) or 40 (SHA-1) hexadecimal digits and a NUL.
void base_sha256_hex(const void *data, size_t length, char out[2 * kSha256Size + 1]);
void base_sha1_hex(const void *data, size_t length, char out[2 * kSha1Size + 1]);

// length bytes as lower-case hexadecimal into out (2 * length + 1 chars).
void base_hex_lower(const uint8_t *bytes, size_t length, char *out);

// HMAC-SHA-256 (RFC 2104) of data under key.
void base_hmac_sha256(const uint8_t *key, size_t key_length, const void *data, size_t length,
                      uint8_t digest[kSha256Size]);

// SHA-256 of a whole regular file, read in pieces of 64 KiB. Returns 1 and
// fills digest; 0 when the file cannot be opened or is no regular file, -1
// when a read fails, each with the path and the reason in error (when given).
int base_sha256_file(const char *path, uint8_t digest[kSha256Size], char *error, size_t error_size);
}
