#include "state/session_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace recomp::diagnostics::files {

namespace fs = std::filesystem;

constexpr uint64_t kReadLimit = 134217728;

std::string utf8(const fs::path &path) { return path.native(); }

std::string number(uint64_t value, uint32_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::vector<uint8_t> read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("diagnostics report input unavailable");
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kReadLimit)
        throw std::runtime_error("diagnostics report input too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), size);
    if (!in) throw std::runtime_error("diagnostics report read failed");
    return bytes;
}

void write(const fs::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("diagnostics storage write failed");
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // A failure that only shows when the last buffered bytes go out counts too.
    if (!out) throw std::runtime_error("diagnostics storage write failed");
}

bool owned(const fs::directory_entry &entry, std::string_view prefix, std::string_view suffix) {
    std::error_code ec;
    const fs::file_status own = entry.symlink_status(ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return false;
        throw fs::filesystem_error("cannot inspect diagnostic file", entry.path(), ec);
    }
    if (!fs::is_regular_file(own) || fs::is_symlink(own)) return false;
    const std::string name = entry.path().filename().native();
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
    for (size_t i = 0; family.size() - i > keep; ++i) fs::remove(family[i]);
}

}  // namespace recomp::diagnostics::files
