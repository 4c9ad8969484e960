// ".rmod" archives (ZIP, read wholly from memory) and the path checks that
// keep everything the mod runtime writes or follows inside its folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::mods {

constexpr uint32_t kZipMaxEntries = 4096;
constexpr uint64_t kZipMaxExpanded = 0x10000000;  // 256 MiB over all entries
constexpr size_t kZipMaxName = 512;
constexpr size_t kZipEndSearch = 22 + 65535;

struct ZipEntry {
    std::string name;  // backslashes made "/"; a folder keeps its trailing "/"
    uint16_t method = 0;
    uint32_t crc32 = 0;
    uint32_t compressed_size = 0;
    uint32_t uncompressed_size = 0;
    uint32_t local_header_offset = 0;
    bool directory = false;
};

using Bytes = std::span<const uint8_t>;

// Lists the central directory. Nothing is allocated in proportion to what
// the directory claims before that claim is checked against the archive.
bool parse_zip(Bytes archive, std::vector<ZipEntry> &entries, std::string *error);
bool parse_zip_impl(Bytes archive, std::vector<ZipEntry> &entries, std::string *error);

// Writes every entry below destination, never through a symbolic link,
// with fixed modes (archive mode bits are not applied), each file synced.
bool extract_zip(Bytes archive, const std::vector<ZipEntry> &entries,
                 const std::filesystem::path &destination, std::string *error);
bool extract_zip_impl(Bytes archive, const std::vector<ZipEntry> &entries,
                      const std::filesystem::path &destination, std::string *error);

// A relative name without drive letters, unsafe characters, empty, "." or
// ".." components, trailing dots or spaces, or device names.
bool safe_archive_name(std::string_view name);

// True when target lies strictly inside base (base must exist; links of both
// are resolved as far as the paths exist).
bool inside(const std::filesystem::path &base, const std::filesystem::path &target);
// The path itself is a symbolic link (not followed); false when unreadable.
bool is_link(const std::filesystem::path &path);

}  // namespace recomp::mods
