#include "base/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_open.h"

namespace {

enum AtomicMode : unsigned { kReplace = 0, kCreate = 1, kExclusive = 2 };

constexpr unsigned kAttempts = 16;
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;

thread_local char t_error[1024];

void clear_error() { t_error[0] = 0; }

// Records why an operation failed; err is the errno value of the failed call.
void fail(int err, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void fail(int err, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(t_error, sizeof t_error, fmt, ap);
    va_end(ap);
    if (n < 0) n = 0;
    size_t at = size_t(n) < sizeof t_error ? size_t(n) : sizeof t_error - 1;
    if (err) snprintf(t_error + at, sizeof t_error - at, ": %s", strerror(err));
}

}  // namespace

struct recomp_atomic_file {
    FILE *file;
    char *target;
    char *temporary;
    size_t declared;
    size_t written;
    unsigned error;
    unsigned temp_exists;
    unsigned mode;
    int fd;       // exclusive mode writes straight on the descriptor
    int lock_fd;  // replace and create: holds the temporary's lock until release
};

int g_atomic_file_fail_fsync = 0;

namespace {

char *absolute_path(const char *path) {
    if (path[0] == '/') return strdup(path);
    size_t cap = 256;
    char *dir = nullptr;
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

// The folder part of an absolute path ("/" for a file in the root).
void folder_of(const char *target, char *out, size_t cap) {
    const char *slash = strrchr(target, '/');
    size_t len = slash && slash != target ? size_t(slash - target) : 1;
    if (len >= cap) len = cap - 1;
    memcpy(out, target, len);
    out[len] = 0;
}

bool same_file(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "<base>.tmp-<digits>-0x<hex>-<digits>": the temporary names this module
// gives the target whose last path component is base.
bool is_temporary_of(const char *name, const char *base, size_t base_len) {
    if (strncmp(name, base, base_len) != 0 || strncmp(name + base_len, ".tmp-", 5) != 0)
        return false;
    const char *p = name + base_len + 5;
    auto digits = [&p](int (*is)(int)) {
        const char *start = p;
        while (*p && is(static_cast<unsigned char>(*p))) ++p;
        return p != start;
    };
    if (!digits(isdigit) || *p++ != '-') return false;
    if (p[0] != '0' || p[1] != 'x') return false;
    p += 2;
    if (!digits(isxdigit) || *p++ != '-') return false;
    return digits(isdigit) && *p == 0;
}

// Removes the temporaries of target that no live handle holds: every handle
// keeps its temporary locked, so one that can be locked was left by a writer
// that died. A temporary that is not (or no longer) the file just locked is
// left alone.
void remove_stale_temporaries(const char *target) {
    char folder[PATH_MAX];
    folder_of(target, folder, sizeof folder);
    const char *base = strrchr(target, '/');
    base = base ? base + 1 : target;
    size_t base_len = strlen(base);
    if (base_len == 0) return;
    int dfd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR *dir = fdopendir(dfd);
    if (!dir) {
        close(dfd);
        return;
    }
    while (dirent *e = readdir(dir)) {
        if (!is_temporary_of(e->d_name, base, base_len)) continue;
        int fd = openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, named))
            unlinkat(dfd, e->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

void release(recomp_atomic_file *f) {
    if (f->file) fclose(f->file);
    else if (f->fd >= 0) close(f->fd);
    if (f->temp_exists && f->temporary) unlink(f->temporary);
    if (f->lock_fd >= 0) close(f->lock_fd);
    free(f->target);
    free(f->temporary);
    free(f);
}

// Creates and locks a fresh temporary for f. A scanner may lock and remove the
// new name in the moment before it is locked here; then the name is no longer
// this descriptor's file and the next name is tried.
bool create_temporary(recomp_atomic_file *f, size_t cap) {
    const mode_t perms = f->mode == kReplace ? 0666 : 0600;
    int last_errno = EEXIST;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        snprintf(f->temporary, cap, "%s.tmp-%lu-%p-%u", f->target,
                 static_cast<unsigned long>(getpid()), static_cast<void *>(f), attempt);
        int fd = open(f->temporary, kOpenFlags, perms);
        if (fd < 0) {
            last_errno = errno;
            if (errno == EEXIST) continue;
            break;
        }
        // A file system without flock leaves the temporary unlocked; no
        // scanner can lock it either, so nothing removes it while it lives.
        int rc;
        do rc = flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        struct stat held, named;
        if (fstat(fd, &held) != 0 || lstat(f->temporary, &named) != 0 || !same_file(held, named)) {
            close(fd);
            continue;
        }
        f->temp_exists = 1;
        f->fd = fd;
        f->lock_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (f->lock_fd < 0) {
            fail(errno, "cannot keep %s locked", f->temporary);
            return false;
        }
        f->file = fdopen(fd, "wb");
        if (f->file) return true;
        fail(errno, "cannot open a stream on %s", f->temporary);
        return false;
    }
    if (last_errno == EEXIST)
        fail(0, "cannot create a temporary beside %s: %u names in a row are taken", f->target,
             kAttempts);
    else fail(last_errno, "cannot create a temporary beside %s", f->target);
    return false;
}

// A write past the process's file-size limit raises SIGXFSZ, which ends the
// process by default and leaves the temporary behind. Ignored, the write
// fails with EFBIG instead, which is reported and cleans up like any other
// failed write. A handler the program installed itself is left alone.
void ignore_file_size_signal() {
    struct sigaction now;
    if (sigaction(SIGXFSZ, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
        now.sa_handler == SIG_DFL)
        signal(SIGXFSZ, SIG_IGN);
}

recomp_atomic_file *atomic_begin(const char *path, size_t declared, unsigned mode) {
    clear_error();
    ignore_file_size_signal();
    if (!path || !path[0]) {
        fail(EINVAL, "no file name given");
        return nullptr;
    }
    auto *f = static_cast<recomp_atomic_file *>(calloc(1, sizeof(recomp_atomic_file)));
    if (!f) {
        fail(ENOMEM, "cannot write %s", path);
        return nullptr;
    }
    f->fd = -1;
    f->lock_fd = -1;
    f->target = absolute_path(path);
    if (!f->target) {
        fail(errno, "cannot resolve %s", path);
        release(f);
        return nullptr;
    }
    // A target that is there and is not a regular file (a device, FIFO,
    // socket or folder, or a link to one) is the player's and stays as it
    // is: a rename over it would put a file in its place.
    struct stat there;
    if (stat(f->target, &there) == 0 && !S_ISREG(there.st_mode)) {
        fail(0, "%s %s; left untouched", f->target, base_not_regular_reason(there.st_mode));
        release(f);
        return nullptr;
    }
    f->mode = mode;
    f->declared = declared;
    size_t cap = strlen(f->target) + 64;
    f->temporary = static_cast<char *>(malloc(cap));
    if (!f->temporary) {
        fail(ENOMEM, "cannot write %s", f->target);
        release(f);
        return nullptr;
    }
    if (mode == kExclusive) {
        snprintf(f->temporary, cap, "%s", f->target);
        int fd = open(f->temporary, kOpenFlags, 0600);
        if (fd < 0) {
            fail(errno, "cannot create %s", f->target);
            release(f);
            return nullptr;
        }
        f->fd = fd;
        return f;
    }
    remove_stale_temporaries(f->target);
    if (!create_temporary(f, cap)) {
        release(f);
        return nullptr;
    }
    return f;
}

// Exclusive mode only: removes the target this handle created and could not
// finish, unless something else has taken its name meanwhile.
void remove_partial_target(recomp_atomic_file *f) {
    struct stat held, named;
    if (f->fd >= 0 && fstat(f->fd, &held) == 0 && lstat(f->target, &named) == 0 &&
        same_file(held, named))
        unlink(f->target);
}

// Makes the rename or link itself durable. A file system that cannot sync a
// folder (EINVAL) has nothing more to offer and is taken as done.
bool sync_folder(const char *target) {
    char folder[PATH_MAX];
    folder_of(target, folder, sizeof folder);
    int dfd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        fail(errno, "%s is in place but its folder %s cannot be opened to sync it", target, folder);
        return false;
    }
    bool ok = fsync(dfd) == 0 || errno == EINVAL;
    if (!ok) fail(errno, "%s is in place but its folder %s could not be synced", target, folder);
    close(dfd);
    return ok;
}

int store_in_mode(const char *path, const void *data, size_t length, unsigned mode) {
    clear_error();
    if (!data && length) {
        fail(EINVAL, "no data given for %s", path ? path : "(no name)");
        return 0;
    }
    recomp_atomic_file *f = atomic_begin(path, length, mode);
    if (!f) return 0;
    if (!recomp_atomic_file_write(f, data, length)) {
        if (f->mode == kExclusive) remove_partial_target(f);
        release(f);
        return 0;
    }
    return recomp_atomic_file_commit(f);
}

// The test hook's count is taken down atomically: writers on several
// threads may commit at once.
bool fsync_fails(int fd) {
    int left = __atomic_load_n(&g_atomic_file_fail_fsync, __ATOMIC_RELAXED);
    while (left > 0)
        if (__atomic_compare_exchange_n(&g_atomic_file_fail_fsync, &left, left - 1, false,
                                        __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
            errno = EIO;
            return true;
        }
    return fsync(fd) != 0;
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
    if (!f) return 0;
    if (f->error) return 0;
    if (!data && length) {
        f->error = 1;
        fail(EINVAL, "no data given for %s", f->target);
        return 0;
    }
    if (f->declared - f->written < length) {
        f->error = 1;
        fail(EFBIG, "more bytes than announced for %s", f->target);
        return 0;
    }
    if (length == 0) return 1;
    if (f->mode == kExclusive) {
        const char *p = static_cast<const char *>(data);
        size_t left = length;
        while (left) {
            size_t ask = left > size_t(SSIZE_MAX) ? size_t(SSIZE_MAX) : left;
            ssize_t n = write(f->fd, p, ask);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                f->error = 1;
                fail(n < 0 ? errno : ENOSPC, "cannot write %s", f->target);
                return 0;
            }
            p += n;
            left -= size_t(n);
        }
    } else if (fwrite(data, 1, length, f->file) != length) {
        f->error = 1;
        fail(errno, "cannot write %s", f->temporary);
        return 0;
    }
    f->written += length;
    return 1;
}

int recomp_atomic_file_flush(recomp_atomic_file *f) {
    if (!f || f->error) return 0;
    if (f->mode == kExclusive) return 1;
    if (fflush(f->file) != 0 || ferror(f->file)) {
        f->error = 1;
        fail(errno, "cannot write %s", f->temporary);
        return 0;
    }
    return 1;
}

int recomp_atomic_file_commit(recomp_atomic_file *f) {
    if (!f) return 0;
    int ok = 0;
    if (f->mode == kExclusive) {
        struct stat held;
        bool known = fstat(f->fd, &held) == 0;
        if (f->error) {
            // the reason is already recorded
        } else if (fsync_fails(f->fd)) {
            fail(errno, "cannot sync %s", f->target);
        } else {
            int fd = f->fd;
            f->fd = -1;
            if (close(fd) != 0) fail(errno, "cannot close %s", f->target);
            else ok = sync_folder(f->target);
        }
        // A failed exclusive write leaves no partly written target behind,
        // unless something else has taken the name meanwhile.
        struct stat named;
        if (!ok && known && lstat(f->target, &named) == 0 && same_file(held, named))
            unlink(f->target);
        release(f);
        return ok;
    }
    FILE *file = f->file;
    f->file = nullptr;
    f->fd = -1;
    // The duplicate descriptor keeps the temporary locked through the rename.
    if (f->error) {
        fclose(file);
    } else if (fflush(file) != 0 || ferror(file)) {
        fail(errno, "cannot write %s", f->temporary);
        fclose(file);
    } else if (fsync_fails(fileno(file))) {
        fail(errno, "cannot sync %s", f->temporary);
        fclose(file);
    } else if (fclose(file) != 0) {
        // closed with an error: the content may not have reached the disk
        fail(errno, "cannot close %s", f->temporary);
    } else if (f->mode == kCreate) {
        if (link(f->temporary, f->target) != 0) {
            fail(errno, "cannot create %s", f->target);
        } else if (!(ok = sync_folder(f->target))) {
            struct stat held, named;
            if (fstat(f->lock_fd, &held) == 0 && lstat(f->target, &named) == 0 &&
                same_file(held, named))
                unlink(f->target);
        }
    } else if (rename(f->temporary, f->target) != 0) {
        fail(errno, "cannot rename %s to %s", f->temporary, f->target);
    } else {
        f->temp_exists = 0;
        ok = sync_folder(f->target);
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

int recomp_atomic_file_store_with(const char *path, RecompAtomicWriter writer, void *user) {
    clear_error();
    if (!writer) {
        fail(EINVAL, "no writer given for %s", path ? path : "(no name)");
        return 0;
    }
    char *text = nullptr;
    size_t length = 0;
    FILE *memory = open_memstream(&text, &length);
    if (!memory) {
        fail(errno, "cannot prepare %s", path ? path : "(no name)");
        return 0;
    }
    int wrote = writer(memory, user) != 0 && !ferror(memory);
    int closed = fclose(memory) == 0;
    int ok = 0;
    if (!wrote || !closed)
        fail(closed ? 0 : errno, "cannot prepare the text of %s", path ? path : "(no name)");
    else ok = recomp_atomic_file_store(path, text, length);
    free(text);
    return ok;
}

const char *recomp_atomic_file_last_error(void) { return t_error; }

}  // extern "C"
