/*
 * Writes a whole file through a handle: begin opens it, writes append up to a declared size, and
 * commit flushes, syncs and publishes. Replace and create modes fill a temporary beside the target
 * and touch the target's name only at commit; exclusive mode opens the target itself. The first
 * write error sticks in the handle, so later writes are refused and commit reports failure. Commit
 * and abort both free the handle, so it must not be used after either. The one-call store
 * functions run the same begin, write and commit.
 */
#include "state/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum AtomicMode : unsigned { kReplace = 0, kCreate = 1, kExclusive = 2 };

}  // namespace

// written stays at or below declared, which the size check in write relies on. temp_exists is set
// only after this handle has created the temporary, so release does not remove a file made by
// someone else.
struct recomp_atomic_file {
    FILE *file;
    char *target;
    char *temporary;
    size_t declared;
    size_t written;
    unsigned error;
    unsigned temp_exists;
    unsigned mode;
    int fd;  // exclusive mode writes straight on the descriptor
};

int g_atomic_file_fail_fsync = 0;

namespace {

// Fixes the path at begin, so that a later change of the working directory cannot send the commit
// to another folder. The caller frees the result; null means failure.
char *absolute_path(const char *path) {
    if (path[0] == '/') return strdup(path);
    size_t cap = 256;
    char *dir = nullptr;
    // getcwd reports ERANGE while the buffer is too small, so the size doubles: 256, 512, 1024.
    // The test on cap keeps the doubling from overflowing.
    for (;;) {
        char *grown = static_cast<char *>(realloc(dir, cap));
        if (!grown) {
            free(dir);
            return nullptr;
        }
        dir = grown;
        if (getcwd(dir, cap)) break;
        if (errno != ERANGE || cap > (SIZE_MAX >> 2)) {
            free(dir);
            return nullptr;
        }
        cap *= 2;
    }
    size_t dlen = strlen(dir), plen = strlen(path);
    // "/home" and "a" need a slash between them; the root directory "/" already ends in one.
    bool slash = dlen > 0 && dir[dlen - 1] != '/';
    char *out = static_cast<char *>(malloc(dlen + (slash ? 1 : 0) + plen + 1));
    if (out) {
        memcpy(out, dir, dlen);
        size_t at = dlen;
        if (slash) out[at++] = '/';
        memcpy(out + at, path, plen + 1);
    }
    free(dir);
    return out;
}

// Accepts a handle at any stage of construction: calloc left the unset pointers null, and free
// ignores null.
void release(recomp_atomic_file *f) {
    if (f->file) fclose(f->file);
    if (f->temp_exists && f->temporary) remove(f->temporary);
    free(f->target);
    free(f->temporary);
    free(f);
}

recomp_atomic_file *atomic_begin(const char *path, size_t declared, unsigned mode) {
    if (!path || !path[0]) return nullptr;
    auto *f = static_cast<recomp_atomic_file *>(calloc(1, sizeof(recomp_atomic_file)));
    if (!f) return nullptr;
    f->fd = -1;
    f->target = absolute_path(path);
    if (!f->target) {
        release(f);
        return nullptr;
    }
    f->mode = mode;
    f->declared = declared;
    // The suffix needs at most 5 + 20 + 1 + 18 + 1 + 2 characters and a terminator, 48 bytes, when
    // %p prints 0x and up to 16 digits.
    size_t cap = strlen(f->target) + 64;
    f->temporary = static_cast<char *>(malloc(cap));
    if (!f->temporary) {
        release(f);
        return nullptr;
    }
    if (mode == kExclusive) {
        snprintf(f->temporary, cap, "%s", f->target);
        int fd = open(f->temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            release(f);
            return nullptr;
        }
        f->file = fdopen(fd, "wb");
        if (!f->file) {
            close(fd);
            release(f);
            return nullptr;
        }
        f->fd = fd;
        return f;
    }
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        snprintf(f->temporary, cap, "%s.tmp-%lu-%p-%u", f->target,
                 static_cast<unsigned long>(getpid()), static_cast<void *>(f), attempt);
        if (mode == kReplace) {
            // The "x" makes fopen fail on an existing name instead of truncating it.
            f->file = fopen(f->temporary, "wbx");
            if (f->file) {
                f->temp_exists = 1;
                return f;
            }
        } else {
            int fd = open(f->temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0) {
                f->temp_exists = 1;
                f->file = fdopen(fd, "wb");
                if (f->file) return f;
                close(fd);
                break;
            }
        }
        // Only a taken name is worth another suffix; other errors would come back on each attempt.
        if (errno != EEXIST) break;
    }
    release(f);
    return nullptr;
}

int store_in_mode(const char *path, const void *data, size_t length, unsigned mode) {
    if (!data && length) return 0;
    recomp_atomic_file *f = atomic_begin(path, length, mode);
    if (!f) return 0;
    if (!recomp_atomic_file_write(f, data, length)) {
        release(f);
        return 0;
    }
    return recomp_atomic_file_commit(f);
}

}  // namespace

extern "C" {

recomp_atomic_file *recomp_atomic_file_begin(const char *path, size_t declared_size) {
    return atomic_begin(path, declared_size, kReplace);
}

recomp_atomic_file *recomp_atomic_file_begin_create(const char *path, size_t declared_size) {
    return atomic_begin(path, declared_size, kCreate);
}

int recomp_atomic_file_write(recomp_atomic_file *f, const void *data, size_t length) {
    if (!f || f->error) return 0;
    if (!data && length) {
        f->error = 1;
        return 0;
    }
    // Compared as remaining room, because written + length could wrap. With 10 declared and 6
    // written, 4 more bytes fit and 5 are an error.
    if (f->declared - f->written < length) {
        f->error = 1;
        return 0;
    }
    if (length == 0) return 1;
    if (f->mode == kExclusive) {
        const char *p = static_cast<const char *>(data);
        size_t left = length;
        while (left) {
            // write returns a signed count, so one call asks for no more than that type can hold.
            size_t ask = left > size_t(SSIZE_MAX) ? size_t(SSIZE_MAX) : left;
            ssize_t n = write(f->fd, p, ask);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                f->error = 1;
                return 0;
            }
            p += n;
            left -= size_t(n);
        }
    } else if (fwrite(data, 1, length, f->file) != length) {
        f->error = 1;
        return 0;
    }
    f->written += length;
    return 1;
}

int recomp_atomic_file_flush(recomp_atomic_file *f) {
    if (!f || f->error) return 0;
    if (fflush(f->file) != 0 || ferror(f->file)) {
        f->error = 1;
        return 0;
    }
    return 1;
}

int recomp_atomic_file_commit(recomp_atomic_file *f) {
    if (!f) return 0;
    int ok = 0;
    FILE *file = f->file;
    // Detached first: each branch below closes the stream itself, and release must not close it
    // again.
    f->file = nullptr;
    if (f->error) {
        fclose(file);
    } else if (fflush(file) != 0 || ferror(file)) {
        f->error = 1;
        fclose(file);
    } else if (g_atomic_file_fail_fsync || fsync(fileno(file)) != 0) {
        // Cleared here so that the test hook fails one commit and not the ones after it.
        g_atomic_file_fail_fsync = 0;
        fclose(file);
    } else if (fclose(file) != 0) {
        // closed with an error: the content may not have reached the disk
    } else if (f->mode == kExclusive) {
        ok = 1;
    } else if (f->mode == kCreate) {
        // link refuses an existing target where rename would replace it. The temporary name goes
        // either way; after a successful link the target still holds the content.
        ok = link(f->temporary, f->target) == 0;
        remove(f->temporary);
        f->temp_exists = 0;
    } else if (rename(f->temporary, f->target) == 0) {
        // The rename used up the temporary name, so release has nothing left to remove.
        f->temp_exists = 0;
        ok = 1;
    }
    release(f);
    return ok;
}

void recomp_atomic_file_abort(recomp_atomic_file *f) {
    if (f) release(f);
}

int recomp_atomic_file_store(const char *path, const void *data, size_t length) {
    return store_in_mode(path, data, length, kReplace);
}

int recomp_atomic_file_create(const char *path, const void *data, size_t length) {
    return store_in_mode(path, data, length, kCreate);
}

int recomp_file_create_exclusive(const char *path, const void *data, size_t length) {
    return store_in_mode(path, data, length, kExclusive);
}

}  // extern "C"
