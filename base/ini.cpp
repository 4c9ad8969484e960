/*
 * Splits text into lines, hands each section header and key line to a visitor, and loads such text
 * from a regular file of bounded size. Loading and parsing are separate steps: the loader fills a
 * string or reports why it could not, and the parser runs only after a complete load. A read that
 * fails halfway therefore never reaches the visitor.
 */
#include "base/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kMaxIniBytes = size_t(16) << 20;

bool blank(char c) { return c == ' ' || c == '\t'; }

// [begin, end) without leading blanks and without trailing blanks (and CRs
// when cr is set).
void trim(const char *&begin, const char *&end, bool cr) {
    while (begin < end && blank(*begin)) ++begin;
    while (end > begin && (blank(end[-1]) || (cr && end[-1] == '\r'))) --end;
}

}  // namespace

// The item's pointers lead into local strings that later lines overwrite, so a visitor must copy
// what it keeps. For example " a = b=c \r\n" arrives as key "a" and value "b=c".
void ini_parse(const char *text, size_t length, const IniVisitor &visit) {
    if (!text) return;
    std::string section, key, value;
    bool have_section = false;
    const char *p = text, *stop = text + length;
    for (unsigned line = 1; p < stop; ++line) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(stop - p)));
        const char *begin = p, *end = nl ? nl : stop;
        // Moves on before any of the skips below, so each continue already stands at the next
        // line.
        p = nl ? nl + 1 : stop;
        trim(begin, end, true);
        if (begin == end || *begin == '#' || *begin == ';') continue;
        if (*begin == '[') {
            const void *close = std::memchr(begin, ']', size_t(end - begin));
            if (!close) continue;
            section.assign(begin + 1, static_cast<const char *>(close));
            have_section = true;
            if (!visit(IniItem{section.c_str(), nullptr, nullptr, line})) return;
            continue;
        }
        const char *eq = static_cast<const char *>(std::memchr(begin, '=', size_t(end - begin)));
        if (!eq) continue;
        const char *kb = begin, *ke = eq, *vb = eq + 1, *ve = end;
        trim(kb, ke, false);
        trim(vb, ve, false);
        key.assign(kb, ke);
        value.assign(vb, ve);
        // The flag tells "no header yet" (null) from an empty name: "[]" gives "". A line "=x" is
        // still reported, with an empty key.
        if (!visit(IniItem{have_section ? section.c_str() : nullptr, key.c_str(), value.c_str(),
                           line}))
            return;
    }
}

IniReadResult ini_load_text(const char *path, std::string *text, std::string *error) {
    text->clear();
    auto refuse = [&](const char *why) {
        if (error) *error = std::string("cannot read ") + (path ? path : "(no name)") + ": " + why;
        return kIniUnreadable;
    };
    if (!path || !*path) return refuse("no file name given");
    // Non-blocking, so that a FIFO or a device given as the file never hangs.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return kIniMissing;
        return refuse(std::strerror(errno));
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // Saved first, because close may change errno.
        int err = errno;
        close(fd);
        return refuse(std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return refuse(S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file");
    }
    if (uint64_t(st.st_size) > kMaxIniBytes) {
        close(fd);
        return refuse("larger than 16 MiB");
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            text->clear();
            return refuse(std::strerror(err));
        }
        if (n == 0) break;
        // Counted again while reading, since the file can grow after fstat. Exactly 16 MiB still
        // passes.
        if (text->size() + size_t(n) > kMaxIniBytes) {
            close(fd);
            text->clear();
            return refuse("larger than 16 MiB");
        }
        text->append(buffer, size_t(n));
    }
    close(fd);
    return kIniRead;
}

IniReadResult ini_read_file(const char *path, const IniVisitor &visit, std::string *error) {
    std::string text;
    IniReadResult r = ini_load_text(path, &text, error);
    if (r == kIniRead) ini_parse(text.data(), text.size(), visit);
    return r;
}
