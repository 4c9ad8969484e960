// The ".rmod" reader: any bytes are listed without harm; an archive that
// lists is extracted, and everything extraction leaves is a plain file or
// folder inside the destination, one per entry at most.
#include <filesystem>
#include <string>
#include <vector>

#include "mods/archive.h"
#include "tests/fuzz/fuzz_util.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<recomp::mods::ZipEntry> entries;
    std::string error;
    recomp::mods::Bytes bytes(data, size);
    if (!recomp::mods::parse_zip(bytes, entries, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(entries.size() <= recomp::mods::kZipMaxEntries);
    uint64_t total = 0;
    for (const auto &e : entries) {
        total += e.uncompressed_size;
        FUZZ_CHECK(recomp::mods::safe_archive_name(e.directory ? e.name.substr(0, e.name.size() - 1)
                                                               : e.name));
    }
    FUZZ_CHECK(total <= recomp::mods::kZipMaxExpanded);
    const fs::path dest = fs::path(fuzz::scratch()) / "out";
    std::error_code ec;
    fs::remove_all(dest, ec);
    recomp::mods::extract_zip(bytes, entries, dest, &error);
    size_t made = 0;
    for (auto it = fs::recursive_directory_iterator(dest, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        fs::file_status s = it->symlink_status();
        FUZZ_CHECK(fs::is_regular_file(s) || fs::is_directory(s));
        FUZZ_CHECK(recomp::mods::inside(dest, it->path()));
        if (fs::is_regular_file(s)) ++made;
    }
    FUZZ_CHECK(made <= entries.size());
    // Nothing appears beside the destination.
    for (const auto &e : fs::directory_iterator(fs::path(fuzz::scratch())))
        FUZZ_CHECK(e.path().filename() == "out");
    return 0;
}
