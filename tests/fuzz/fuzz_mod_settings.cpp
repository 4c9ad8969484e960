// The preloaded mod sections of settings.ini: any text is read without harm
// within its limits, and what a save keeps reads back as the same sections.
#include "app/app_config.h"
#include "app/app_preloaded.h"
#include "tests/fuzz/fuzz_util.h"

using namespace genesis_preloaded_mod;

namespace {

IniSections start_from(const std::string &file) {
    reset_for_tests();
    app_config_set_mod_writer(nullptr);
    app_config_defaults(&g_app_config);
    app_input_defaults();
    app_config_load(file.c_str());
    genesis_preloaded_mod_initialize(file.c_str(), "tvxq77");
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string in = fuzz::path("settings.ini");
    fuzz::write(in, data, size);
    const IniSections first = start_from(in);
    FUZZ_CHECK(first.size() <= 256);
    for (const auto &[name, keys] : first) {
        FUZZ_CHECK(name.rfind(preloaded_prefix, 0) == 0 && name.size() <= 1024);
        FUZZ_CHECK(!keys.empty() && keys.size() <= 64);
        for (const auto &[key, value] : keys)
            FUZZ_CHECK(!key.empty() && key.size() <= 1024 && value.size() <= 1024);
    }
    if (size > kIniReadLimit) return 0;
    FUZZ_CHECK(app_config_save(in.c_str()) == 1);
    FUZZ_CHECK(start_from(in) == first);
    reset_for_tests();
    app_config_set_mod_writer(nullptr);
    return 0;
}
