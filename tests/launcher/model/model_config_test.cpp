// What the model keeps of the build's configuration record: lists taken
// only with a pointer and a count, counts capped, host tables used only
// when switched on, and the settings that depend on them.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// Two of the twenty slots are named and the rest are null pointers. The array is this long so that
// a count of 20, used below to go past the model's cap of 16, still describes memory that exists.
const char *const kModes[20] = {"Casual", "Ranked"};
const char *const kBiosPatterns[] = {"*.bin", "*.rom"};
const RecompLauncherCMsu1Pack kPacks[] = {{"Orchestral", "/packs/o"}};
const RecompLauncherCNetplayCallbacks kNetplay{};

// Switches netplay on with the first `modes` entries of kModes.
void with_netplay(RecompLauncherCConfig &c, int modes) {
    // Netplay needs both the flag and the callback table before the model counts it as on. Cases
    // below that leave one of them out fill the fields by hand instead of calling this helper.
    c.netplay_enabled = 1;
    c.netplay = &kNetplay;
    c.netplay_modes = kModes;
    c.netplay_mode_count = modes;
}

// A model initialised from a zero record that `set` fills in.
void init_from(Model &m, void (*set)(RecompLauncherCConfig &)) {
    // The record is gone once this function returns, while the tests go on reading the model.
    // Whatever pointers `set` stores must therefore refer to objects that live longer, which is
    // why the lists above sit at file scope.
    RecompLauncherCConfig c{};
    set(c);
    m.init(c);
}

TEST(LauncherConfig, ListsNeedAPointerAndACount) {
    // Each row fills a zero record through a lambda without captures, since `set` is a plain
    // function pointer. The numbers that follow are the counts the model should hold afterwards.
    struct Case {
        const char *what;
        void (*set)(RecompLauncherCConfig &);
        int netplay_modes, bios_patterns, msu1_packs;
        bool netplay;
    } cases[] = {
        {"all zero", [](RecompLauncherCConfig &) {}, 0, 0, 0, false},
        {"lists with counts",
         [](RecompLauncherCConfig &c) {
             with_netplay(c, 2);
             c.bios_patterns = kBiosPatterns;
             c.bios_pattern_count = 2;
             c.msu1_packs = kPacks;
             c.msu1_pack_count = 1;
         },
         2, 2, 1, true},
        {"counts above the caps and below zero",
         [](RecompLauncherCConfig &c) {
             // Twenty modes are offered and 16 are expected, so an oversized count is cut to the
             // cap rather than causing the list to be refused.
             with_netplay(c, 20);
             c.msu1_packs = kPacks;
             // A negative count with a valid pointer must come out as 0, not as -3, because code
             // looping over the packs relies on the count.
             c.msu1_pack_count = -3;
         },
         16, 0, 0, true},
        {"pointer without a count, count without a pointer",
         [](RecompLauncherCConfig &c) {
             c.bios_patterns = kBiosPatterns;
             c.bios_pattern_count = 0;
             c.msu1_pack_count = 4;
         },
         0, 0, 0, false},
        {"netplay table without its flag",
         [](RecompLauncherCConfig &c) {
             // The table, the names and a count of 2 are all present, yet netplay_enabled stays 0.
             // The model must then report no modes and hold no callback table.
             c.netplay = &kNetplay;
             c.netplay_modes = kModes;
             c.netplay_mode_count = 2;
         },
         0, 0, 0, false},
        {"netplay flag without a table", [](RecompLauncherCConfig &c) { c.netplay_enabled = 1; }, 0,
         0, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Model m;
        init_from(m, k.set);
        EXPECT_EQ(m->netplay_mode_count, k.netplay_modes);
        EXPECT_EQ(m->bios_pattern_count, k.bios_patterns);
        // Pointer and count have to agree. With kBiosPatterns and a count of 0, the model must
        // hold a null pointer too, so that testing either one gives the same answer.
        EXPECT_EQ(m->bios_patterns != nullptr, k.bios_patterns > 0);
        EXPECT_EQ(m->msu1_pack_count, k.msu1_packs);
        EXPECT_EQ(m->cap_netplay, k.netplay);
        EXPECT_EQ(m->netplay != nullptr, k.netplay);
        // No row sets a title, a media label or a player count, so these three checks pin the
        // values used when the record leaves them null or zero.
        EXPECT_STREQ(m->title, "Unknown Game");
        EXPECT_STREQ(m->media_label, "ROM");
        EXPECT_EQ(m->player_count, 2);
    }
}

RecompLauncherCPortType kTypes[20];
const char *const kDevices[] = {"(system default)", "Speakers"};
const char *const kDlcPatterns[] = {"*.dlc"};

TEST(LauncherConfig, DeviceTypesAndPanelListsNeedAPointerAndACount) {
    // All twenty entries are filled, with i as the first member, so the row that passes a count of
    // 20 points at real entries even though the model should keep 12 of them.
    for (int i = 0; i < 20; ++i) kTypes[i] = {i, 0xFFu, 0, "Pad", nullptr, nullptr};
    struct Case {
        const char *what;
        const RecompLauncherCPortType *types;
        int type_count;
        const char *const *devices;
        int device_count;
        const char *const *dlc;
        int dlc_count;
        int want_types, want_devices, want_dlc;
    } cases[] = {
        {"present", kTypes, 3, kDevices, 2, kDlcPatterns, 1, 3, 2, 1},
        {"more device types than a port offers", kTypes, 20, kDevices, 2, kDlcPatterns, 1, 12, 2,
         1},
        {"pointers without counts", kTypes, 0, kDevices, 0, kDlcPatterns, -1, 0, 0, 0},
        {"counts without pointers", nullptr, 4, nullptr, 2, nullptr, 1, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RecompLauncherCConfig c{};
        // The switch stays on in every row, which leaves the pointers and counts as the sole
        // difference between them.
        c.port_types_supported = 1;
        c.port_types = k.types;
        c.port_type_count = k.type_count;
        c.audio_devices = k.devices;
        c.audio_device_count = k.device_count;
        c.dlc_patterns = k.dlc;
        c.dlc_pattern_count = k.dlc_count;
        Model m;
        m.init(c);
        EXPECT_EQ(m->port_type_count, k.want_types);
        // A list whose count ends at 0 must lose its pointer as well: the third row passes kTypes
        // with a count of 0 and expects null here.
        EXPECT_EQ(m->port_types != nullptr, k.want_types > 0);
        EXPECT_EQ(m->audio_device_count, k.want_devices);
        EXPECT_EQ(m->audio_devices != nullptr, k.want_devices > 0);
        EXPECT_EQ(m->dlc_pattern_count, k.want_dlc);
        EXPECT_EQ(m->dlc_patterns != nullptr, k.want_dlc > 0);
    }
}

TEST(LauncherConfig, NumbersOutsideTheirRangesAreBounded) {
    // The bounds do not all work alike. Nine players become 8 and 40 shortcuts become 16, the
    // nearest limit, but zero players become 2, and a fast-forward scale of 1001 falls back to 1
    // instead of an upper limit.
    struct Case {
        const char *what;
        void (*set)(RecompLauncherCConfig &);
        // Each row brings its own reader for the one field it checks, so a single loop can cover
        // fields that have nothing else in common.
        int (*got)(const LauncherModel &);
        int want;
    } cases[] = {
        {"no players", [](RecompLauncherCConfig &c) { c.player_count = 0; },
         [](const LauncherModel &m) { return m.player_count; }, 2},
        {"nine players", [](RecompLauncherCConfig &c) { c.player_count = 9; },
         [](const LauncherModel &m) { return m.player_count; }, 8},
        {"fixed device type 5", [](RecompLauncherCConfig &c) { c.fixed_port_type = 5; },
         [](const LauncherModel &m) { return m.fixed_port_type; }, 2},
        {"fixed device type -1", [](RecompLauncherCConfig &c) { c.fixed_port_type = -1; },
         [](const LauncherModel &m) { return m.fixed_port_type; }, 0},
        {"40 assist shortcuts", [](RecompLauncherCConfig &c) { c.assist_shortcut_count = 40; },
         [](const LauncherModel &m) { return m.assist_count; }, 16},
        {"9 pak ports", [](RecompLauncherCConfig &c) { c.pak_port_count = 9; },
         [](const LauncherModel &m) { return m.pak_port_count; }, 4},
        {"fast-forward scale 0", [](RecompLauncherCConfig &c) { c.fast_forward_scale = 0; },
         [](const LauncherModel &m) { return m.fast_forward_scale; }, 1},
        {"fast-forward scale 1001", [](RecompLauncherCConfig &c) { c.fast_forward_scale = 1001; },
         [](const LauncherModel &m) { return m.fast_forward_scale; }, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Model m;
        init_from(m, k.set);
        EXPECT_EQ(k.got(*m.get()), k.want);
    }
}

TEST(LauncherConfig, PanelOffersAndHostRecordsAreKept) {
    RecompLauncherCConfig c{};
    Model plain;
    // The zero record comes first, to show that the flags and pointers checked below are off or
    // null by default, and that aspect_label gets a text of its own when the host gives none.
    plain.init(c);
    EXPECT_FALSE(plain->single_port_view);
    EXPECT_FALSE(plain->cap_antialiasing);
    EXPECT_FALSE(plain->save_panel_flag);
    EXPECT_EQ(plain->fixed_controller, nullptr);
    EXPECT_EQ(plain->boxart_path, nullptr);
    EXPECT_STREQ(plain->aspect_label, "Aspect ratio");

    // The model is expected to keep the address of this record, not a copy. It is declared before
    // `m`, so it is destroyed after it.
    const RecompLauncherCFixedController fixed{nullptr,   1,       "Built-in pad",
                                               "pad.png", nullptr, nullptr};
    const int host_value = 7;
    c.fixed_controller = &fixed;
    // The flags get 5, -1 and 2 on purpose: anything other than zero has to read as true, so a
    // test such as `== 1` or `> 0` in the model would fail here.
    c.single_port_view = 5;
    c.antialiasing_supported = -1;
    c.integer_scaling_supported = 1;
    c.save_panel_flag = 2;
    c.linear_filtering_hidden = 1;
    c.aspect_label = "Shape";
    c.boxart_path = "art/box.png";
    c.identity_text = "Who plays";
    c.header_ref = &host_value;
    // Filling slot 1 and leaving slot 0 null shows that the values keep their positions in the
    // array.
    c.system_media_values[1] = &host_value;
    Model m;
    m.init(c);
    EXPECT_EQ(m->fixed_controller, &fixed);
    EXPECT_TRUE(m->single_port_view);
    EXPECT_TRUE(m->cap_antialiasing);
    EXPECT_TRUE(m->cap_integer_scaling);
    EXPECT_TRUE(m->save_panel_flag);
    EXPECT_TRUE(m->linear_filtering_hidden);
    EXPECT_STREQ(m->aspect_label, "Shape");
    EXPECT_STREQ(m->boxart_path, "art/box.png");
    EXPECT_STREQ(m->identity_text, "Who plays");
    EXPECT_EQ(m->header_ref, &host_value);
    EXPECT_EQ(m->system_media_values[1], &host_value);
}

TEST(LauncherConfig, SettingsThatDependOnTheConfiguration) {
    // The stored values stand for settings saved under another configuration. With two modes the
    // valid indexes are 0 and 1, so a stored 1 survives, while 2 and -1 both fall back to 0.
    struct Case {
        const char *what;
        int modes;             // netplay modes offered (0: no netplay)
        int record_supported;  // record_replay_supported
        int in_game;
        int stored_mode, stored_record;
        int want_mode, want_record;
    } cases[] = {
        {"mode inside the list", 2, 1, 0, 1, 1, 1, 1},
        {"mode past the list", 2, 1, 0, 2, 1, 0, 1},
        {"negative mode", 2, 1, 0, -1, 1, 0, 1},
        {"no modes at all", 0, 1, 0, 1, 1, 0, 1},
        {"replay without the switch", 2, 0, 0, 0, 1, 0, 0},
        {"replay over a running game", 2, 1, 1, 0, 1, 0, 0},
        {"replay switched off", 2, 1, 0, 0, -2, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RecompLauncherCConfig c{};
        // With zero modes the helper is skipped and netplay stays off. That row still expects the
        // replay setting to remain 1, so replay does not depend on netplay.
        if (k.modes) with_netplay(c, k.modes);
        c.record_replay_supported = k.record_supported;
        // A running game overrides the support switch: with record_replay_supported at 1 and
        // in_game at 1, a stored 1 has to become 0.
        c.in_game = k.in_game;
        LauncherSettings s{};
        s.NetplayMode = k.stored_mode;
        s.RecordReplay = k.stored_record;
        Model m;
        m.init(c, "", &s);
        EXPECT_EQ(m->settings.NetplayMode, k.want_mode);
        EXPECT_EQ(m->settings.RecordReplay, k.want_record);
    }
}

int fake_tool(const char *, char *, size_t, char *, size_t, void (*)(void *, const char *, float),
              void *) {
    return 1;
}
int fake_prepare(const char *, char *, size_t, char *, size_t) { return 1; }

TEST(LauncherConfig, SetUpGroupIsKeptOnlyForTheWizard) {
    for (int wizard : {0, 1}) {
        SCOPED_TRACE(wizard);
        RecompLauncherCConfig c{};
        // Every hook and text below is set in both passes, so a difference between the two results
        // can come only from this flag.
        c.setup_wizard_enabled = wizard;
        c.prepare_image = fake_prepare;
        c.rebuild = fake_tool;
        c.pgo_optimize = fake_tool;
        c.fmv_timing_optimize = fake_tool;
        c.pgo_detail_text = "Optimising";
        c.build_detail_text = "Building";
        Model m;
        m.init(c);
        EXPECT_EQ(m->hooks.prepare_image != nullptr, wizard == 1);
        EXPECT_EQ(m->hooks.rebuild != nullptr, wizard == 1);
        // The build text goes with the set-up group and is dropped without the wizard, whereas the
        // pgo text checked below stays in both passes.
        EXPECT_EQ(m->build_detail_text != nullptr, wizard == 1);
        // The optimisation jobs are not part of the set-up group.
        EXPECT_NE(m->hooks.pgo_optimize, nullptr);
        EXPECT_NE(m->hooks.fmv_timing_optimize, nullptr);
        EXPECT_STREQ(m->pgo_detail_text, "Optimising");
    }
}

TEST(LauncherConfig, SaveLocation) {
    RecompLauncherCConfig c{};
    Model none;
    none.init(c);
    EXPECT_FALSE(none->has_save_location);
    c.save_path = "/saves/game.srm";
    Model text;
    text.init(c);
    EXPECT_TRUE(text->has_save_location);
    EXPECT_STREQ(text->save_path, "/saves/game.srm");
    // Clearing the fixed path leaves the callback as the one possible source, so the flag checked
    // below can be true only if the model asked it.
    c.save_path = nullptr;
    // The host writes into a buffer of `n` bytes owned by the caller and returns 1 to say that it
    // has a path. The user pointer is not needed here.
    c.save_path_callback = [](void *, char *path, size_t n) {
        copy_str(path, n, "/run/save");
        return 1;
    };
    Model asked;
    asked.init(c);
    EXPECT_TRUE(asked->has_save_location);
}

}  // namespace
