// Preloaded package manifests: any text is accepted or refused without harm,
// and an accepted package holds only values its own options accept.
#include <string>

#include "app/app_preloaded.h"
#include "tests/fuzz/fuzz_util.h"

using namespace genesis_preloaded_mod;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    reset_for_tests();
    const std::string text(reinterpret_cast<const char *>(data), size);
    const bool accepted = manifest_text(text, "tvxq77");
    FUZZ_CHECK(accepted || packages.empty());
    for (const Package &p : packages) {
        FUZZ_CHECK(!p.targets.empty() && !p.name.empty());
        for (const Feature &f : p.features)
            for (const Option &o : f.options) {
                FUZZ_CHECK(valid_value(o, o.value));
                FUZZ_CHECK(o.value == o.default_value);
            }
    }
    reset_for_tests();
    return 0;
}
