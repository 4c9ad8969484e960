// The archive name check: a name it accepts, joined to any base folder,
// resolves strictly inside that base.
#include <filesystem>
#include <string>

#include "mods/archive.h"
#include "tests/fuzz/fuzz_util.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string name(reinterpret_cast<const char *>(data), size);
    if (!recomp::mods::safe_archive_name(name)) return 0;
    for (const char *base : {"/srv/mods/.staging-1", "relative/base"}) {
        const fs::path b(base);
        const fs::path joined = (b / name).lexically_normal();
        const fs::path rel = joined.lexically_relative(b);
        FUZZ_CHECK(!fs::path(name).is_absolute());
        FUZZ_CHECK(!rel.empty() && rel != ".");
        FUZZ_CHECK(*rel.begin() != "..");
        for (const fs::path &part : fs::path(name)) FUZZ_CHECK(part != ".." && part != ".");
    }
    return 0;
}
