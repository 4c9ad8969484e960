/*
 * Opens a path first and judges it afterwards: fstat on the open descriptor decides whether it is
 * a regular file, so a name swapped in between cannot slip past the check. base_open_regular does
 * this for the stdio wrappers and for base_read_regular_file. base_read_private_file opens for
 * itself, because it must also refuse a link at the last name and check owner, mode and size.
 * Error paths in the openers save errno before closing or building the message and put it back
 * last, since either step may change it.
 */
#include "base/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char *kind_of(mode_t m) {
    if (S_ISFIFO(m)) return "is a FIFO, not a regular file";
    if (S_ISDIR(m)) return "is a folder, not a regular file";
    if (S_ISCHR(m) || S_ISBLK(m)) return "is a device, not a regular file";
    if (S_ISSOCK(m)) return "is a socket, not a regular file";
    if (S_ISLNK(m)) return "is a link, not a regular file";
    return "is not a regular file";
}

void say(std::string *why, const char *text) {
    if (why) *why = text;
}

}  // namespace

// The text is a string literal, so there is nothing to free; test for null before printing it.
const char *base_not_regular_reason(unsigned mode) {
    return S_ISREG(mode) ? nullptr : kind_of(mode_t(mode));
}

int base_open_regular(const char *path, FileUse use, std::string *why) {
    if (!path || !*path) {
        say(why, "no file name");
        errno = ENOENT;
        return -1;
    }
    // No O_TRUNC here: the descriptor's type is still unknown, so emptying waits for the ftruncate
    // below. O_NOCTTY keeps a terminal device from becoming the controlling terminal.
    int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (use == FileUse::Read) flags |= O_RDONLY;
    else if (use == FileUse::Write) flags |= O_WRONLY | O_CREAT;
    else flags |= O_WRONLY | O_CREAT | O_APPEND;
    int fd = ::open(path, flags, 0644);
    if (fd < 0) {
        int err = errno;
        // A FIFO opened for writing without a reader fails with ENXIO; a
        // folder opened for writing with EISDIR. Name what the path is.
        struct stat st;
        // This stat by name only picks the wording; if it no longer finds a special file, the
        // system's text is used, and errno stays that of the open either way.
        if ((err == ENXIO || err == EISDIR) && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
            say(why, kind_of(st.st_mode));
        else say(why, std::strerror(err));
        errno = err;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        say(why, std::strerror(err));
        errno = err;
        return -1;
    }
    // A folder opened for reading gets this far, because open with O_RDONLY succeeds on it.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        say(why, kind_of(st.st_mode));
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Non-blocking mode was needed only for the open; callers get ordinary blocking reads and
    // writes.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (use == FileUse::Write && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        say(why, std::strerror(err));
        errno = err;
        return -1;
    }
    return fd;
}

FILE *base_fopen_regular(const char *path, const char *mode, std::string *why) {
    if (!mode || std::strchr(mode, '+')) {
        say(why, "unsupported open mode");
        errno = EINVAL;
        return nullptr;
    }
    FileUse use = mode[0] == 'w'   ? FileUse::Write
                  : mode[0] == 'a' ? FileUse::Append
                                   : FileUse::Read;
    int fd = base_open_regular(path, use, why);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    FILE *f = ::fdopen(fd, use == FileUse::Read ? "rb" : use == FileUse::Write ? "wb" : "ab");
    if (!f) {
        int err = errno;
        ::close(fd);
        say(why, std::strerror(err));
        errno = err;
    }
    return f;
}

FILE *base_fopen_regular_or_say(const char *who, const char *path, const char *mode) {
    std::string why;
    FILE *f = base_fopen_regular(path, mode, &why);
    if (!f) std::fprintf(stderr, "%s cannot open '%s': %s\n", who, path ? path : "", why.c_str());
    return f;
}

int base_read_regular_file(const char *path, std::string *out, std::string *why, size_t limit) {
    out->clear();
    int fd = base_open_regular(path, FileUse::Read, why);
    // A null or empty path also gives 0, since base_open_regular sets ENOENT for it.
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && (uint64_t)st.st_size > limit) {
        ::close(fd);
        say(why, "file too large");
        return -1;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out->append(buf, (size_t)n);
            // The size seen by fstat can be outdated or zero for generated files, so the limit is
            // checked again as data arrives. With a limit of 10000, a first read of 8192 passes
            // and a second full one makes 16384, which is refused.
            if (out->size() > limit) {
                ::close(fd);
                out->clear();
                say(why, "file too large");
                return -1;
            }
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        out->clear();
        say(why, std::strerror(err));
        errno = err;
        return -1;
    }
    ::close(fd);
    return 1;
}

int base_read_private_file(const char *path, std::string *out, size_t size, std::string *why) {
    out->clear();
    if (!path || !*path) {
        say(why, "no file name");
        return -1;
    }
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        if (err == ENOENT) return 0;
        // ELOOP can also come from too many links among the folders, so lstat confirms that the
        // last name itself is a link.
        if (err == ELOOP && ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
            say(why, "is a symbolic link, not a regular file");
        else say(why, std::strerror(err));
        return -1;
    }
    struct stat st;
    // Declared outside the chain because refused may point into it until say has copied the text.
    char text[96];
    const char *refused = nullptr;
    if (::fstat(fd, &st) != 0) refused = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) refused = kind_of(st.st_mode);
    else if (st.st_uid != ::geteuid()) {
        std::snprintf(text, sizeof text, "belongs to another user (uid %u)", unsigned(st.st_uid));
        refused = text;
    } else if (st.st_mode & 077) {
        // Mode 0640 leaves 040 under the mask and is refused; 0600 and 0400 leave 0 and pass.
        std::snprintf(text, sizeof text,
                      "can be read or written by others (mode %04o, 0600 is needed)",
                      unsigned(st.st_mode & 07777));
        refused = text;
    } else if (uint64_t(st.st_size) != size) {
        std::snprintf(text, sizeof text, "holds %llu bytes, not %zu",
                      static_cast<unsigned long long>(st.st_size), size);
        refused = text;
    }
    if (refused) {
        say(why, refused);
        ::close(fd);
        return -1;
    }
    out->resize(size);
    size_t at = 0;
    while (at < size) {
        const ssize_t n = ::read(fd, out->data() + at, size - at);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 means the file shrank after the fstat; at then stays below size and the
        // partial content is dropped below.
        if (n <= 0) break;
        at += size_t(n);
    }
    ::close(fd);
    if (at != size) {
        out->clear();
        say(why, "could not be read whole");
        return -1;
    }
    return 1;
}
