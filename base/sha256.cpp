/*
 * Wraps nettle's digests for whole buffers, for data arriving in pieces and for files, and writes
 * digests as hexadecimal text. The one-call and file functions run the same init, update and final
 * sequence, so equal bytes give equal digests whichever way they come. Working state lives in the
 * caller's context or in locals, with nothing shared between calls.
 */
#include "base/sha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nettle/hmac.h>

extern "C" {

void base_sha256_init(BaseSha256 *s) { sha256_init(&s->ctx); }

void base_sha256_update(BaseSha256 *s, const void *data, size_t length) {
    if (length) sha256_update(&s->ctx, length, static_cast<const uint8_t *>(data));
}

void base_sha256_final(BaseSha256 *s, uint8_t digest[kSha256Size]) {
    // nettle also resets the context here, so it can take a new message without another init.
    sha256_digest(&s->ctx, kSha256Size, digest);
}

void base_sha256(const void *data, size_t length, uint8_t digest[kSha256Size]) {
    BaseSha256 s;
    base_sha256_init(&s);
    base_sha256_update(&s, data, length);
    base_sha256_final(&s, digest);
}

void base_sha1(const void *data, size_t length, uint8_t digest[kSha1Size]) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    if (length) sha1_update(&ctx, length, static_cast<const uint8_t *>(data));
    sha1_digest(&ctx, kSha1Size, digest);
}

void base_hmac_sha256(const uint8_t *key, size_t key_length, const void *data, size_t length,
                      uint8_t digest[kSha256Size]) {
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key_length, key);
    if (length) hmac_sha256_update(&ctx, length, static_cast<const uint8_t *>(data));
    hmac_sha256_digest(&ctx, kSha256Size, digest);
}

// The byte 0xA7 becomes "a7": 0xA7 >> 4 is 10, the digit 'a', and 0xA7 & 15 is 7. out must not
// overlap bytes, since two characters are written for each byte read.
void base_hex_lower(const uint8_t *bytes, size_t length, char *out) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * length] = 0;
}

void base_sha256_hex(const void *data, size_t length, char out[2 * kSha256Size + 1]) {
    uint8_t d[kSha256Size];
    base_sha256(data, length, d);
    base_hex_lower(d, kSha256Size, out);
}

void base_sha1_hex(const void *data, size_t length, char out[2 * kSha1Size + 1]) {
    uint8_t d[kSha1Size];
    base_sha1(data, length, d);
    base_hex_lower(d, kSha1Size, out);
}

// digest is written only when 1 is returned. An empty file succeeds and gives the digest of zero
// bytes.
int base_sha256_file(const char *path, uint8_t digest[kSha256Size], char *error,
                     size_t error_size) {
    auto fail = [&](const char *what, int err) {
        if (error && error_size)
            std::snprintf(error, error_size, "%s %s: %s", what, path ? path : "(no name)",
                          std::strerror(err));
        return 0;
    };
    if (!path || !*path) return fail("cannot read", ENOENT);
    // Non-blocking, so that a FIFO or device given as the file never hangs.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail("cannot read", errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        return fail("cannot read", err);
    }
    // Checked on the open descriptor rather than the path, so the answer holds for the very file
    // that is read below.
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        if (error && error_size)
            std::snprintf(error, error_size, "cannot read %s: not a regular file", path);
        return 0;
    }
    // The read buffer is taken for the call, not kept per thread: a buffer
    // in thread-local storage would be cleared at every thread's start.
    constexpr size_t kChunk = 65536;
    uint8_t *buffer = static_cast<uint8_t *>(std::malloc(kChunk));
    if (!buffer) {
        close(fd);
        return fail("cannot read", ENOMEM);
    }
    BaseSha256 s;
    base_sha256_init(&s);
    for (;;) {
        ssize_t n = read(fd, buffer, kChunk);
        // An interrupted read delivered nothing, so repeating it neither skips nor doubles any
        // bytes.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close and free, which may change errno and so the reported reason.
            int err = errno;
            close(fd);
            std::free(buffer);
            // Used for its message alone: its 0 is dropped, because a failure after reading began
            // is reported as -1.
            fail("read failed on", err);
            return -1;
        }
        if (n == 0) break;
        base_sha256_update(&s, buffer, size_t(n));
    }
    close(fd);
    std::free(buffer);
    base_sha256_final(&s, digest);
    return 1;
}

}  // extern "C"
