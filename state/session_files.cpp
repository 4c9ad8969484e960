/*
 * Gives the diagnostics code its file reads, writes, ownership test and pruning, with no state
 * kept between calls. Reads and writes turn every failure they detect into an exception with a
 * fixed text. Pruning gathers the entries of one folder that pass the ownership test, then sorts
 * them as paths, so its idea of "first" is text order and matches counter order only while the
 * numbers in the names have equal width.
 */
#include "state/session_files.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base/file_open.h"

namespace recomp::diagnostics::files {

namespace fs = std::filesystem;

constexpr uint64_t kReadLimit = 134217728;

std::string utf8(const fs::path &path) { return path.native(); }

// The width is a minimum: 42 at width 6 gives "000042", while 1234567 keeps its seven digits.
std::string number(uint64_t value, uint32_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::vector<uint8_t> read(const fs::path &path) {
    std::string text, why;
    // Zero and negative results get different errors, and the size case is told apart by the exact
    // reason text, so that string must stay the same as the reader's.
    const int got = base_read_regular_file(utf8(path).c_str(), &text, &why, kReadLimit);
    if (got == 0) throw std::runtime_error("diagnostics report input unavailable");
    if (got < 0)
        throw std::runtime_error(why == "file too large" ? "diagnostics report input too large"
                                                         : "diagnostics report read failed");
    return std::vector<uint8_t>(text.begin(), text.end());
}

void write(const fs::path &path, const std::vector<uint8_t> &bytes) {
    std::FILE *out = base_fopen_regular(utf8(path).c_str(), "wb");
    if (!out) throw std::runtime_error("diagnostics storage write failed");
    // An empty vector may have a null data pointer, so nothing is written and a zero-length file
    // remains. The result is kept rather than thrown at once, so that the file is closed on both
    // paths.
    const bool wrote =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // A failure that only shows when the last buffered bytes go out counts too.
    if (std::fclose(out) != 0 || !wrote)
        throw std::runtime_error("diagnostics storage write failed");
}

bool owned(const fs::directory_entry &entry, std::string_view prefix, std::string_view suffix) {
    std::error_code ec;
    const fs::file_status own = entry.symlink_status(ec);
    // An entry that vanished between listing and inspection simply doesn't belong to the family;
    // other errors throw.
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return false;
        throw fs::filesystem_error("cannot inspect diagnostic file", entry.path(), ec);
    }
    if (!fs::is_regular_file(own) || fs::is_symlink(own)) return false;
    const std::string name = entry.path().filename().native();
    // The length test keeps the subtraction below from wrapping and stops prefix and suffix from
    // sharing characters: "abc" doesn't match prefix "ab" with suffix "bc".
    return name.size() >= prefix.size() + suffix.size() &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void prune_flat(const fs::path &folder, std::string_view prefix, std::string_view suffix,
                uint32_t keep) {
    std::vector<fs::path> family;
    for (const fs::directory_entry &e : fs::directory_iterator(folder))
        if (owned(e, prefix, suffix)) family.push_back(e.path());
    std::sort(family.begin(), family.end());
    // With five files and keep 3, this removes indexes 0 and 1 and stops at 5 - 2 = 3. With keep 0
    // it ends when i reaches the size, so the subtraction can't wrap.
    for (size_t i = 0; family.size() - i > keep; ++i) fs::remove(family[i]);
}

}  // namespace recomp::diagnostics::files
