// The manifest reader: any text is read without harm, a refusal always says
// why, and an accepted manifest holds every rule the catalog relies on.
#include <string>

#include "mods/manifest.h"
#include "tests/fuzz/fuzz_util.h"

using namespace RevazeRov;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Package pkg;
    std::string error;
    if (!parse_manifest_text(text, pkg, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(pkg.format_version == 1 && valid_id(pkg.id) && valid_id(pkg.version));
    FUZZ_CHECK(!pkg.name.empty() && !pkg.targets.empty() && !pkg.features.empty());
    for (const Target &t : pkg.targets) FUZZ_CHECK(valid_sha256(t.rom_sha256));
    for (const Feature &f : pkg.features) {
        FUZZ_CHECK(valid_id(f.id));
        for (const std::string &p : f.plugins) FUZZ_CHECK(valid_id(p));
    }
    for (const Option &o : pkg.options) {
        FUZZ_CHECK(find_feature(pkg, o.feature) && valid_id(o.id));
        FUZZ_CHECK(validate_option_value(o, o.default_, nullptr));
    }
    for (const Resource &r : pkg.resources) {
        FUZZ_CHECK(find_feature(pkg, r.feature) && valid_id(r.id));
        FUZZ_CHECK(!resource_is_directory(r) || r.sha256.empty());
    }
    return 0;
}
