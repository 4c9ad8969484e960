// config.ini [KeyMap] through the launcher INI writer: after a key is written
// into any file, the hotkey reader shows that key's new value.
#include <cstring>
#include <string>

#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static const std::string p = fuzz::path("config.ini");
    g_launcher_config_path = p.c_str();
    int which = data[0] % 21;
    fuzz::write(p, data + 1, size - 1);
    static LauncherBindsModel model;
    launcher_binds_model_init(&model, "genesis");
    reload_hotkey_display(&model);
    FUZZ_CHECK(launcher_ini_kv_write(p.c_str(), "KeyMap", kHotkeyKey[which], "Ctrl+F12") == 1);
    reload_hotkey_display(&model);
    FUZZ_CHECK(std::strcmp(model.hotkey_labels[which], "Ctrl+F12") == 0);
    g_launcher_config_path = nullptr;
    return 0;
}
