/*
 * Parses ZIP archives held in memory and unpacks them below a staging folder. The parser finds the
 * end record, walks the central directory and yields entries with checked names and methods.
 * Extraction takes those entries with the same archive bytes, finds each payload through its local
 * header, unpacks it, compares its checksum and writes it through folder descriptors. It relies on
 * the parser's checks, so it needs entries from a successful parse. Both report failure by
 * returning false, with a message if the caller passed a string for it. Two separate helpers test
 * paths on the real file system.
 */
#include "mods/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "base/byte_order.h"
#include "base/crc32.h"
#include "mods/inflate.h"

namespace fs = std::filesystem;

namespace recomp::mods {

namespace {

// Returns false so that a caller can report and leave in one statement.
bool fail(std::string *error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// [offset, offset + length) lies inside a buffer of size bytes; all in 64 bits
// so that no sum of 32-bit fields can wrap.
bool fits(uint64_t offset, uint64_t length, uint64_t size) {
    // Testing offset first keeps the subtraction from wrapping. With size 100 and offset 90, a
    // length of 10 fits and 11 does not.
    return offset <= size && length <= size - offset;
}

// Matches the Windows device names in any ASCII case: con, prn, aux, nul, com1 to com9 and lpt1 to
// lpt9. "com0" and "com10" pass.
bool device_stem(std::string stem) {
    for (char &c : stem)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
    return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// Changes ASCII letters only. As the key of the duplicate test it makes "A.txt" and "a.txt" clash,
// as they would on a file system that ignores case.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string sys(int err) { return std::strerror(err); }

// Sole owner of a file descriptor, closed on destruction; -1 means it holds none. Copying is
// disabled because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd &operator=(Fd &&o) noexcept {
        // Without this test a self-move would close the descriptor it should keep.
        if (this != &o) {
            reset();
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        // Clearing the number keeps a second reset, or the destructor, from closing a descriptor
        // the process has since reused.
        fd_ = -1;
    }

private:
    int fd_;
};

// Drops empty parts, so "a//b/" gives a and b. This has to agree with the splitting in
// safe_archive_name, which vets the same components.
std::vector<std::string> components(std::string_view name) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= name.size()) {
        size_t slash = name.find('/', at);
        if (slash == std::string_view::npos) slash = name.size();
        if (slash > at) out.emplace_back(name.substr(at, slash - at));
        at = slash + 1;
    }
    return out;
}

// Opens (creating when missing) the folder chain below root, refusing every
// step that is not a real folder. Returns -1 with errno set on failure.
Fd open_folders(int root, const std::vector<std::string> &parts, size_t count) {
    // Works on a duplicate, so closing the result leaves root open. With count 0, as for a file at
    // the top level, the duplicate itself is returned.
    Fd cur(::dup(root));
    if (cur.get() < 0) return Fd();
    for (size_t i = 0; i < count; ++i) {
        // An existing name is no error yet: the openat below decides, failing on a link or a plain
        // file. Each step starts from the folder just opened, not from a path resolved anew.
        if (::mkdirat(cur.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) return Fd();
        Fd next(
            ::openat(cur.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return Fd();
        cur = std::move(next);
    }
    return cur;
}

bool write_all(int fd, const uint8_t *data, size_t size) {
    while (size) {
        // A write may take only part of the data, so the loop goes on from where it stopped. An
        // interrupted call is retried, and a result of 0 counts as failure instead of looping
        // forever.
        ssize_t n = ::write(fd, data, std::min<size_t>(size, size_t(1) << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

bool safe_archive_name(std::string_view name) {
    if (name.empty() || name.size() > kZipMaxName) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) &&
        name[1] == ':')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '\\' || std::strchr("\"*:<>?|", c)) return false;
    std::string_view body = name;
    // Only one slash is dropped, so "mods/" is judged as "mods", while "a//" still ends in an
    // empty component and is refused.
    if (body.back() == '/') body.remove_suffix(1);
    size_t at = 0;
    while (true) {
        size_t slash = body.find('/', at);
        std::string_view part =
            body.substr(at, slash == std::string_view::npos ? slash : slash - at);
        // Split as paths are: "a//b" is the two components a and b.
        if (part.empty() && slash != std::string_view::npos) {
            at = slash + 1;
            continue;
        }
        if (part.empty() || part == "." || part == "..") return false;
        if (part.back() == ' ' || part.back() == '.') return false;
        // The stem ends at the first dot, so "nul.tar.gz" is refused as nul.
        if (device_stem(std::string(part.substr(0, part.find('.'))))) return false;
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    return true;
}

// Appends as it goes, so after a failure entries still holds those read before the bad record; use
// it only when the result is true.
bool parse_zip_impl(Bytes a, std::vector<ZipEntry> &entries, std::string *error) {
    const uint64_t size = a.size();
    if (size < 22) return fail(error, "not a ZIP archive");
    // The end record is 22 bytes plus a comment of at most 65535, so it cannot begin further from
    // the end than this.
    uint64_t lowest = size > kZipEndSearch ? size - kZipEndSearch : 0;
    uint64_t end = size - 22;
    bool found = false;
    // Runs backwards, so the signature nearest the end wins. Leaving at lowest before the
    // decrement keeps the unsigned p from wrapping below 0.
    for (uint64_t p = size - 22;; --p) {
        if (le::get32(&a[p]) == 0x06054b50) {
            end = p;
            found = true;
            break;
        }
        if (p == lowest) break;
    }
    if (!found) return fail(error, "ZIP end record is missing");
    const uint32_t count = le::get16(&a[end + 10]);
    const uint64_t cd_size = le::get32(&a[end + 12]);
    const uint64_t cd_offset = le::get32(&a[end + 16]);
    if (count > kZipMaxEntries || !fits(cd_offset, cd_size, size))
        return fail(error, "ZIP central directory is invalid");
    std::set<std::string> seen;
    uint64_t total = 0;
    uint64_t at = cd_offset;
    for (uint32_t i = 0; i < count; ++i) {
        // The 46 fixed bytes must lie inside the archive before any field is read through r.
        if (!fits(at, 46, size) || le::get32(&a[at]) != 0x02014b50)
            return fail(error, "ZIP entry record is invalid");
        const uint8_t *r = &a[at];
        if (le::get16(r + 8) & 1) return fail(error, "encrypted ZIP entries are not supported");
        ZipEntry e;
        e.method = le::get16(r + 10);
        // 0 is stored, 8 is deflate. Extraction treats every method other than 0 as deflate, so
        // another one allowed here needs handling there too.
        if (e.method != 0 && e.method != 8)
            return fail(error, "ZIP compression method is not supported");
        // Lengths of name, extra field and comment, which follow the fixed part; their sum also
        // leads to the next record.
        const uint64_t n = le::get16(r + 28), x = le::get16(r + 30), c = le::get16(r + 32);
        if (!fits(at + 46, n + x + c, size)) return fail(error, "ZIP entry name is truncated");
        e.crc32 = le::get32(r + 16);
        e.compressed_size = le::get32(r + 20);
        e.uncompressed_size = le::get32(r + 24);
        const uint32_t attributes = le::get32(r + 38);
        e.local_header_offset = le::get32(r + 42);
        e.name.assign(reinterpret_cast<const char *>(r + 46), size_t(n));
        std::replace(e.name.begin(), e.name.end(), '\\', '/');
        // Without the trailing slash, a folder "a/" and a file "a" count as the same path in the
        // duplicate test.
        std::string check = e.name;
        if (!check.empty() && check.back() == '/') {
            e.directory = true;
            check.pop_back();
        }
        // The upper half of the attributes can hold a Unix mode, where type 0xA000 is a symbolic
        // link; 0x400 is the Windows reparse point flag.
        if (!safe_archive_name(check) || ((attributes >> 16) & 0xF000) == 0xA000 ||
            (attributes & 0x400))
            return fail(error, "unsafe ZIP path: " + e.name);
        if (!seen.insert(lower(check)).second) return fail(error, "duplicate ZIP path: " + check);
        total += e.uncompressed_size;
        if (total > kZipMaxExpanded) return fail(error, "expanded archive exceeds the size limit");
        entries.push_back(std::move(e));
        at += 46 + n + x + c;
    }
    return true;
}

bool parse_zip(Bytes archive, std::vector<ZipEntry> &entries, std::string *error) {
    return parse_zip_impl(archive, entries, error);
}

// Stops at the first failure and removes nothing, so files written before it stay in destination.
bool extract_zip_impl(Bytes a, const std::vector<ZipEntry> &entries, const fs::path &destination,
                      std::string *error) {
    const uint64_t size = a.size();
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (ec) return fail(error, "cannot create staging directory: " + ec.message());
    Fd root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.get() < 0) return fail(error, "cannot create staging directory: " + sys(errno));

    // Locate every file's data first, and refuse entries whose records or data
    // share bytes: overlapping entries only serve to multiply one payload.
    struct Span {
        // Half-open range from the local header to the end of the data; index leads back to the
        // entry once sorting has changed the order.
        uint64_t begin, end;
        size_t index;
    };
    std::vector<Span> spans;
    std::vector<uint64_t> data_start(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry &e = entries[i];
        if (e.directory) continue;
        const uint64_t lh = e.local_header_offset;
        if (!fits(lh, 30, size) || le::get32(&a[lh]) != 0x04034b50)
            return fail(error, "ZIP local entry is invalid");
        // Name and extra lengths come from the local header, since they may differ from those in
        // the central directory. A header at 0 with a 5-byte name and no extra field puts the data
        // at 35.
        const uint64_t start = lh + 30 + le::get16(&a[lh + 26]) + le::get16(&a[lh + 28]);
        if (!fits(start, e.compressed_size, size))
            return fail(error, "ZIP entry payload is invalid");
        data_start[i] = start;
        spans.push_back({lh, start + e.compressed_size, i});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span &x, const Span &y) { return x.begin < y.begin; });
    // After sorting by begin, comparing neighbours is enough to find an overlap. Spans that only
    // touch, one ending at 80 and the next beginning there, pass.
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].begin < spans[k - 1].end)
            return fail(error, "ZIP entries overlap: " + entries[spans[k].index].name);

    // Reused for all deflated entries; data points into it only until the next entry is inflated.
    std::vector<uint8_t> buffer;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry &e = entries[i];
        std::vector<std::string> parts = components(e.name);
        if (e.directory) {
            if (open_folders(root.get(), parts, parts.size()).get() < 0)
                return fail(error, "cannot create archive directory: " + sys(errno));
            continue;
        }
        const uint8_t *data = a.data() + data_start[i];
        if (e.method == 0) {
            // The bounds check used compressed_size, but checksum and write read uncompressed_size
            // bytes. For stored data, equality is what keeps those reads inside the archive.
            if (e.compressed_size != e.uncompressed_size)
                return fail(error, "stored ZIP entry has inconsistent size");
        } else {
            if (!inflate_deflate(data, e.compressed_size, e.uncompressed_size, buffer))
                return fail(error, "cannot inflate ZIP entry: " + e.name);
            data = buffer.data();
        }
        // Compared before the file is opened, so a damaged payload neither creates nor truncates
        // its target.
        if (base_crc32(0, data, e.uncompressed_size) != e.crc32)
            return fail(error, "ZIP entry checksum failed: " + e.name);
        // The last component is the file itself. The subtraction needs at least one component,
        // which the parser's name check ensures.
        Fd parent = open_folders(root.get(), parts, parts.size() - 1);
        if (parent.get() < 0)
            return fail(error, "cannot create archive parent directory: " + sys(errno));
        Fd out(::openat(parent.get(), parts.back().c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
        if (out.get() < 0 || !write_all(out.get(), data, e.uncompressed_size) ||
            ::fsync(out.get()) != 0)
            return fail(error, "cannot extract archive entry: " + e.name);
    }
    return true;
}

bool extract_zip(Bytes archive, const std::vector<ZipEntry> &entries, const fs::path &destination,
                 std::string *error) {
    return extract_zip_impl(archive, entries, destination, error);
}

bool inside(const fs::path &base, const fs::path &target) {
    std::error_code ec;
    fs::path b = fs::canonical(base, ec);
    if (ec) return false;
    // The weak form lets the tail of target be missing, so a path can be tested before it is
    // created.
    fs::path t = fs::weakly_canonical(target, ec);
    if (ec) return false;
    fs::path rel = t.lexically_relative(b);
    // "." means target is base itself, which is not strictly inside. For base /m/b, /m/a gives
    // "../a", whose first component shows that it lies outside.
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

bool is_link(const fs::path &path) {
    std::error_code ec;
    fs::file_status s = fs::symlink_status(path, ec);
    return !ec && fs::is_symlink(s);
}

}  // namespace recomp::mods
