// Builds ZIP archives in memory for the mod tests, fuzz seeds and benchmarks:
// stored or deflated (by zlib) entries, with every field that the reader
// checks open to being set wrong on purpose.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace modtest {

// Describes one archive entry. Fields left unset are worked out from name and data; those that are
// set go into the headers as given, even when they contradict the content.
struct ZipItem {
    std::string name;
    std::string data;
    uint16_t method = 8;  // 0 stored, 8 deflated
    uint16_t flags = 0;
    uint32_t attributes = 0;
    // Setting local_offset also leaves out the local header and payload, so the directory record
    // points at whatever lies at that offset.
    std::optional<uint32_t> crc, compressed_size, uncompressed_size, local_offset;
    std::optional<std::string> payload;  // raw entry data instead of compressing data
};

inline std::string deflate_raw(const std::string &in, int level = 6,
                               int strategy = Z_DEFAULT_STRATEGY) {
    z_stream z{};
    // Negative window bits make zlib write raw deflate data without its own header and checksum,
    // which is the form ZIP entries hold.
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
    // The bound depends on the level and strategy set just above. It leaves room for the whole
    // result, so one deflate call with Z_FINISH is enough.
    std::string out(deflateBound(&z, uLong(in.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Lowest byte first, as ZIP requires: 0x1234 becomes 34 12. Higher bits are dropped.
inline void put16(std::string &s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
inline void put32(std::string &s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

struct ZipOptions {
    std::string comment;
    std::optional<uint32_t> count, cd_size, cd_offset;
};

// Collects local entries and directory records in two strings in one pass, then joins them and
// adds the end record.
inline std::string build_zip(const std::vector<ZipItem> &items, const ZipOptions &opt = {}) {
    std::string body, cd;
    for (const ZipItem &it : items) {
        std::string payload = it.payload       ? *it.payload
                              : it.method == 8 ? deflate_raw(it.data)
                                               : it.data;
        // Taken over the uncompressed data even when a payload is given, so a raw payload has to
        // expand to data for the two to agree.
        uint32_t crc = it.crc ? *it.crc
                              : uint32_t(crc32(0, reinterpret_cast<const Bytef *>(it.data.data()),
                                               uInt(it.data.size())));
        uint32_t csize = it.compressed_size ? *it.compressed_size : uint32_t(payload.size());
        uint32_t usize = it.uncompressed_size ? *it.uncompressed_size : uint32_t(it.data.size());
        // Read before this entry is appended, so it is the position where its local header will
        // start.
        uint32_t offset = it.local_offset ? *it.local_offset : uint32_t(body.size());
        if (!it.local_offset) {
            put32(body, 0x04034b50);
            put16(body, 20);
            put16(body, it.flags);
            put16(body, it.method);
            put32(body, 0);
            put32(body, crc);
            put32(body, csize);
            put32(body, usize);
            put16(body, uint32_t(it.name.size()));
            put16(body, 0);
            body += it.name;
            body += payload;
        }
        put32(cd, 0x02014b50);
        // The high byte 3 marks the entry as made on Unix, which gives the upper 16 bits of
        // attributes the meaning of a file mode, including links.
        put16(cd, 0x031E);
        put16(cd, 20);
        put16(cd, it.flags);
        put16(cd, it.method);
        put32(cd, 0);
        put32(cd, crc);
        put32(cd, csize);
        put32(cd, usize);
        put16(cd, uint32_t(it.name.size()));
        put16(cd, 0);
        put16(cd, 0);
        put16(cd, 0);
        put16(cd, 0);
        put32(cd, it.attributes);
        put32(cd, offset);
        cd += it.name;
    }
    std::string out = body + cd;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    uint32_t n = opt.count ? *opt.count : uint32_t(items.size());
    // Written twice: entries on this disk and entries in total, which are equal for an archive in
    // one piece.
    put16(out, n);
    put16(out, n);
    put32(out, opt.cd_size ? *opt.cd_size : uint32_t(cd.size()));
    // The directory follows directly after the local entries, so their total size is its offset.
    put32(out, opt.cd_offset ? *opt.cd_offset : uint32_t(body.size()));
    put16(out, uint32_t(opt.comment.size()));
    out += opt.comment;
    return out;
}

inline std::vector<uint8_t> bytes(const std::string &s) { return {s.begin(), s.end()}; }

inline void write_file(const std::filesystem::path &p, const std::string &data) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(data.data(), std::streamsize(data.size()));
}

inline std::string read_file(const std::filesystem::path &p) {
    std::ifstream f(p, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

constexpr const char *kRomHash = "0000000000000000000000000000000000000000000000000000000000000abc";

// A manifest with one target and the given sections after it.
inline std::string manifest(
    const std::string &id, const std::string &version,
    const std::string &rest = "[[feature]]\nid = \"main\"\nname = \"Main\"\n",
    const std::string &rom = kRomHash) {
    // The text before rest ends inside [[target]], so rest should begin with a section header; a
    // bare key would be read as part of the target.
    return "format_version = 1\nid = \"" + id + "\"\nversion = \"" + version +
           "\"\nname = \"Package " + id +
           "\"\n\n[[target]]\ngame_id = \"tvxq77\"\nrom_sha256 = \"" + rom + "\"\n\n" + rest;
}

}  // namespace modtest
