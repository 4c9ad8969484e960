#include "mods/digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <new>

#include "base/crc32.h"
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
    auto fail = [&](const char *message) {
        if (error) *error = message;
        return false;
    };
    // Non-blocking open, so that a FIFO chosen as a resource never hangs.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail("Cannot read original image or resource");
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("Cannot read original image or resource");
    }
    BaseSha256 s;
    base_sha256_init(&s);
    // Taken for the call: in thread-local storage it would be cleared at
    // every thread's start.
    constexpr size_t kChunk = 65536;
    const std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[kChunk]);
    if (!buf) {
        ::close(fd);
        return fail("Cannot read original image or resource");
    }
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf.get(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        base_sha256_update(&s, buf.get(), size_t(n));
    }
    ::close(fd);
    if (!ok) return fail("Original image or resource read failed");
    uint8_t d[kSha256Size];
    base_sha256_final(&s, d);
    char text[2 * kSha256Size + 1];
    base_hex_lower(d, kSha256Size, text);
    hex.assign(text, 64);
    return true;
}

}  // namespace RevazeRov
