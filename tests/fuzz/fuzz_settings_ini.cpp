// settings.ini: any text loads without harm, and what a save writes loads back
// to the same records and saves to the same text.
#include <cstring>

#include "app/app_config.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// Loads and saves settings in three passes and compares what the program holds after each load.
// Records is a copy of the global config plus the players and shortcuts fetched through the input
// hooks. The first pass goes from the input to a.ini, the second from a.ini to b.ini, and the
// third loads the input file after a save over it. The globals return to defaults before each
// load, so a value the file failed to carry cannot linger from the pass before.
struct Records {
    AppConfig config;
    AppPlayerInput players[kAppPlayers];
    AppStateShortcuts states;
};

Records take() {
    Records r;
    // Zeroed first, so bytes the hooks do not write are equal in two copies and cannot upset the
    // memcmp of the states.
    std::memset(&r, 0, sizeof r);
    r.config = g_app_config;
    for (int p = 0; p < kAppPlayers; p++) app_config_input_hooks()->get_player(p, &r.players[p]);
    app_config_input_hooks()->get_states(&r.states);
    return r;
}

// Compared by field, since padding and bytes after the GUID's terminator may differ between equal
// players.
bool same_player(const AppPlayerInput &a, const AppPlayerInput &b) {
    if (a.device != b.device || a.pad_type != b.pad_type || a.deadzone != b.deadzone) return false;
    if (std::strcmp(a.gamepad_guid, b.gamepad_guid) != 0 || a.gamepad_order != b.gamepad_order)
        return false;
    for (int i = 0; i < kAppButtons; i++) {
        if (a.keys[i] != b.keys[i]) return false;
        if (a.pads[i].kind != b.pads[i].kind || a.pads[i].index != b.pads[i].index ||
            a.pads[i].sign != b.pads[i].sign)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string in = fuzz::path("settings.ini"), a = fuzz::path("a.ini"),
                      b = fuzz::path("b.ini");
    app_config_defaults(&g_app_config);
    app_input_defaults();
    fuzz::write(in, data, size);
    FUZZ_CHECK(app_config_load(in.c_str()) == 1);
    FUZZ_CHECK(app_config_save(a.c_str()) == 1);
    Records first = take();

    app_config_defaults(&g_app_config);
    app_input_defaults();
    FUZZ_CHECK(app_config_load(a.c_str()) == 1);
    Records second = take();
    FUZZ_CHECK(std::memcmp(&first.config, &second.config, sizeof first.config) == 0);
    FUZZ_CHECK(std::memcmp(&first.states, &second.states, sizeof first.states) == 0);
    for (int p = 0; p < kAppPlayers; p++)
        FUZZ_CHECK(same_player(first.players[p], second.players[p]));
    FUZZ_CHECK(app_config_save(b.c_str()) == 1);
    FUZZ_CHECK(fuzz::read(a) == fuzz::read(b));

    // A save over the player's own file keeps the records it reads back to,
    // and a second save over it changes nothing.
    app_config_defaults(&g_app_config);
    app_input_defaults();
    FUZZ_CHECK(app_config_load(in.c_str()) == 1);
    FUZZ_CHECK(app_config_save(in.c_str()) == 1);
    // This text is compared only with the next save over it, not with a.ini; against the first
    // pass only the records must agree.
    const std::string merged = fuzz::read(in);
    app_config_defaults(&g_app_config);
    app_input_defaults();
    FUZZ_CHECK(app_config_load(in.c_str()) == 1);
    Records third = take();
    FUZZ_CHECK(std::memcmp(&first.config, &third.config, sizeof first.config) == 0);
    FUZZ_CHECK(std::memcmp(&first.states, &third.states, sizeof first.states) == 0);
    for (int p = 0; p < kAppPlayers; p++)
        FUZZ_CHECK(same_player(first.players[p], third.players[p]));
    FUZZ_CHECK(app_config_save(in.c_str()) == 1);
    FUZZ_CHECK(fuzz::read(in) == merged);
    return 0;
}
