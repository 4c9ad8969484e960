/*
 * Holds one folder's key in memory and hands out copies of it. The first request reads the key
 * file; when the file is missing and the caller allows it, random bytes are written to a new file,
 * which is then read back. The folder, the key and the flag that says it is loaded are shared, so
 * a change of folder makes the next request read again.
 */
#include "state/place_key.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "base/durable_file.h"
#include "base/file_open.h"

namespace {

std::string s_folder;
bool s_known;
uint8_t s_key[kPlaceKeySize];

bool random_bytes(uint8_t *out, size_t n) {
    size_t at = 0;
    while (at < n) {
        const ssize_t got = ::getrandom(out + at, n - at, 0);
        // A signal can interrupt the call before it delivers anything, so that case is tried
        // again; a short result goes on from `at`.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += size_t(got);
    }
    return true;
}

// 1 read into s_key, 0 missing, -1 refused (why).
int read_key(std::string *why) {
    std::string bytes, read_why;
    const int rc =
        base_read_private_file(place_key_path().c_str(), &bytes, kPlaceKeySize, &read_why);
    if (rc < 0) *why = "the place key " + place_key_path() + " " + read_why;
    if (rc != 1) return rc;
    std::memcpy(s_key, bytes.data(), kPlaceKeySize);
    s_known = true;
    return 1;
}

}  // namespace

void place_key_set_folder(const std::string &folder) {
    // Naming the same folder again keeps the key already read.
    if (folder == s_folder) return;
    s_folder = folder;
    s_known = false;
}

std::string place_key_path() { return s_folder + kPlaceKeyName; }

bool place_key_get(bool make, uint8_t out[kPlaceKeySize], std::string *why) {
    if (!s_known) {
        const int rc = read_key(why);
        if (rc < 0) return false;
        if (rc == 0) {
            if (!make) {
                *why = "this data folder has no place key (" + std::string(kPlaceKeyName) +
                       "), so no run of it wrote the place";
                return false;
            }
            uint8_t fresh[kPlaceKeySize];
            if (!random_bytes(fresh, sizeof fresh)) {
                *why = "no random bytes for a place key";
                return false;
            }
            // Made whole under a temporary and linked to its name only when
            // the name is free: a key another run made meanwhile is the one.
            const bool made =
                recomp_atomic_file_create(place_key_path().c_str(), fresh, sizeof fresh) != 0;
            // Copied before the next file call, and reported only if the key is still missing
            // after it.
            const std::string made_why = made ? "" : recomp_atomic_file_last_error();
            // s_key is filled from the file and not from `fresh`, so a run that lost the race
            // holds the winner's bytes.
            const int again = read_key(why);
            if (again < 0) return false;
            if (again == 0) {
                *why = "the place key could not be made (" + made_why + ")";
                return false;
            }
        }
    }
    std::memcpy(out, s_key, kPlaceKeySize);
    return true;
}
