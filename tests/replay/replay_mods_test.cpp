/*
 * Tests how the set of enabled mods is written out for a recording and put back for playback. A
 * fake provider serves features from tables; with no log path, genesis_replay_mods turns them into
 * tab-separated lines, and with a log path it reads such lines from the log's .mods.txt sidecar
 * and applies them through the provider's setters. Both directions share global replay state, so a
 * successful restore is followed by a reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/feedback_replay.h"
#include "state/feedback_replay_parse.h"
#include "tests/replay/replay_test_util.h"

using replay_test::spit;
using replay_test::TempDir;

namespace {

// A provider over plain tables, recording what restore sets.
struct FakeMods {
    struct Feature {
        std::string pkg, id;
        int enabled;
        std::vector<std::pair<std::string, std::string>> options;
        std::vector<std::pair<std::string, std::string>> resources;
    };
    std::vector<Feature> features;
    // Setter calls as text in the order they arrive, which is what the restore test compares.
    std::vector<std::string> calls;

    // The table holds callbacks without captures, so they find their data through the user
    // pointer. The FakeMods must therefore stay alive and in place while the provider is used.
    ReplayModProvider provider() {
        ReplayModProvider p{};
        p.user = this;
        p.features = [](void *u) { return int(self(u).features.size()); };
        p.feature_get = [](void *u, int i, ReplayModFeature *out) {
            const Feature &f = self(u).features.at(size_t(i));
            std::snprintf(out->package_id, sizeof out->package_id, "%s", f.pkg.c_str());
            std::snprintf(out->feature_id, sizeof out->feature_id, "%s", f.id.c_str());
            out->enabled = f.enabled;
            out->option_count = int(f.options.size());
            return 1;
        };
        // Looks the feature up by its id alone and ignores the package, so features in one fake
        // need distinct ids.
        p.option_get = [](void *u, const char *, const char *feat, int k, ReplayModOption *out) {
            for (const Feature &f : self(u).features)
                if (f.id == feat) {
                    std::snprintf(out->id, sizeof out->id, "%s",
                                  f.options.at(size_t(k)).first.c_str());
                    std::snprintf(out->value, sizeof out->value, "%s",
                                  f.options.at(size_t(k)).second.c_str());
                    return 1;
                }
            return 0;
        };
        p.resource_count = [](void *u, const char *, const char *feat) {
            for (const Feature &f : self(u).features)
                if (f.id == feat) return int(f.resources.size());
            return 0;
        };
        p.resource_get = [](void *u, const char *, const char *feat, int j,
                            ReplayModResource *out) {
            for (const Feature &f : self(u).features)
                if (f.id == feat) {
                    std::snprintf(out->id, sizeof out->id, "%s",
                                  f.resources.at(size_t(j)).first.c_str());
                    std::snprintf(out->selected_path, sizeof out->selected_path, "%s",
                                  f.resources.at(size_t(j)).second.c_str());
                    return 1;
                }
            return 0;
        };
        p.enable = [](void *u, const char *pkg, const char *feat, int on) {
            self(u).calls.push_back(std::string("enable ") + pkg + "/" + feat + " " +
                                    std::to_string(on));
            return 1;
        };
        p.set_option = [](void *u, const char *pkg, const char *feat, const char *opt,
                          const char *v) {
            self(u).calls.push_back(std::string("option ") + pkg + "/" + feat + " " + opt + "=" +
                                    v);
            return 1;
        };
        p.resource_set = [](void *u, const char *pkg, const char *feat, const char *res,
                            const char *path) {
            self(u).calls.push_back(std::string("resource ") + pkg + "/" + feat + " " + res + "=" +
                                    path);
            return 1;
        };
        return p;
    }
    static FakeMods &self(void *u) { return *static_cast<FakeMods *>(u); }
};

}  // namespace

TEST(ReplayMods, CaptureWritesEnabledFeaturesInProviderOrder) {
    genesis_replay_reset_for_tests();
    FakeMods m;
    m.features = {{"pkg", "off", 0, {{"o", "v"}}, {}},
                  {"pkg",
                   "wide",
                   1,
                   {{"aspect", "16:9"}, {"cells", "8"}},
                   {{"tiles", "art/tiles.bin"}, {"font", ""}}}};
    ReplayModProvider p = m.provider();
    ASSERT_EQ(genesis_replay_mods(&p, nullptr), 1);
    // The disabled feature leaves no line. Resources and options precede the F line, so a restore,
    // which applies lines in order, enables the feature after its settings are in place.
    EXPECT_STREQ(genesis_replay_effective_mods(),
                 "P\tpkg\twide\ttiles\tart/tiles.bin\n"
                 "O\tpkg\twide\taspect\t16:9\n"
                 "O\tpkg\twide\tcells\t8\n"
                 "F\tpkg\twide\t1\n");
    // Without a provider the capture still succeeds and replaces the earlier text with an explicit
    // (none).
    ASSERT_EQ(genesis_replay_mods(nullptr, nullptr), 1);
    EXPECT_STREQ(genesis_replay_effective_mods(), "(none)\n");
}

TEST(ReplayMods, CaptureRefusesWhatCannotBeWrittenBack) {
    struct Case {
        const char *name;
        FakeMods::Feature feature;
    };
    // Tabs separate fields and line feeds end lines, so a value holding one would be read back as
    // something else. In the last case an option line is 220 bytes at full length, 44,000 for all
    // 200, and the capture is refused rather than cut short.
    const std::vector<Case> cases = {
        {"empty option value", {"pkg", "f", 1, {{"o", ""}}, {}}},
        {"tab in a resource path", {"pkg", "f", 1, {}, {{"r", "a\tb"}}}},
        {"line feed in an id", {"pk\ng", "f", 1, {}, {}}},
        {"too long",
         {"pkg",
          "f",
          1,
          std::vector<std::pair<std::string, std::string>>(
              200, {std::string(90, 'o'), std::string(120, 'v')}),
          {}}},
    };
    for (const Case &c : cases) {
        FakeMods m;
        m.features = {c.feature};
        ReplayModProvider p = m.provider();
        EXPECT_EQ(genesis_replay_mods(&p, nullptr), 0) << c.name;
    }
}

TEST(ReplayMods, RestoreSwitchesEverythingOffThenAppliesTheLines) {
    TempDir dir;
    const std::string log = dir / "r.replay";
    FakeMods m;
    m.features = {{"pkg", "a", 1, {}, {}}, {"pkg", "b", 0, {}, {}}};
    ReplayModProvider p = m.provider();
    // The (none) in the middle is accepted and has no effect.
    spit(log + ".mods.txt",
         "P\tpkg\ta\ttiles\tart/tiles.bin\nO\tpkg\ta\taspect\t16:9\n(none)\nF\tpkg\ta\t1\n");
    ASSERT_EQ(genesis_replay_mods(&p, log.c_str()), 1);
    // Every feature is switched off first, in provider order and even if it was off already; then
    // the lines take effect in file order.
    EXPECT_EQ(m.calls, (std::vector<std::string>{"enable pkg/a 0", "enable pkg/b 0",
                                                 "resource pkg/a tiles=art/tiles.bin",
                                                 "option pkg/a aspect=16:9", "enable pkg/a 1"}));
    // A successful restore already counts as playing, before any init, so the state has to be
    // reset for the next test.
    EXPECT_TRUE(genesis_replay_playing());
    genesis_replay_reset_for_tests();
}

TEST(ReplayMods, RestoreRefusesBadLinesAndUnsafePaths) {
    TempDir dir;
    const std::string log = dir / "r.replay";
    // The first five are malformed: an empty line, an F with 0, one field too many, a two-letter
    // kind and an unknown kind. The rest are well-formed P lines refused for their path: absolute,
    // climbing out with .., a drive letter with backslashes, or a native library, whatever the
    // case of its extension.
    const char *bad[] = {
        "\n",
        "F\tpkg\ta\t0\n",
        "O\tpkg\ta\tx\ty\tz\n",
        "FF\tpkg\ta\t1\n",
        "Q\tpkg\ta\t1\n",
        "P\tpkg\ta\tres\t/etc/passwd\n",
        "P\tpkg\ta\tres\t../../home/user/.ssh/id_rsa\n",
        "P\tpkg\ta\tres\tart/../../x\n",
        "P\tpkg\ta\tres\tC:\\windows\\x\n",
        "P\tpkg\ta\tres\tplugins/evil.so\n",
        "P\tpkg\ta\tres\tplugins/evil.DLL\n",
    };
    for (const char *text : bad) {
        FakeMods m;
        ReplayModProvider p = m.provider();
        spit(log + ".mods.txt", text);
        EXPECT_EQ(genesis_replay_mods(&p, log.c_str()), 0) << text;
        // The path must be refused before the resource setter is called, not after.
        for (const std::string &call : m.calls)
            EXPECT_EQ(call.find("resource"), std::string::npos) << text;
    }
    FakeMods m;
    ReplayModProvider p = m.provider();
    // A refusal names the sidecar and what is wrong with it; without the log
    // itself, the log.
    const std::string sidecar = log + ".mods.txt";
    const struct {
        const char *text;  // null: no sidecar
        bool log_there;
        std::string message;
    } refusals[] = {
        {nullptr, true,
         sidecar + ": the log's mod settings cannot be opened: No such file or directory"},
        {"(none)\nX\tpkg\n", true, sidecar + ": line 2: not a mod settings line"},
        {nullptr, false, log + ": cannot open the log: No such file or directory"},
    };
    for (const auto &r : refusals) {
        // Both files are removed so that nothing from the previous round decides the outcome.
        std::filesystem::remove(sidecar);
        std::filesystem::remove(log);
        if (r.log_there) spit(log, "GENESISREPLAY 1\n");
        if (r.text) spit(sidecar, r.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(genesis_replay_mods(&p, log.c_str()), 0) << r.message;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[feedback-replay] " + r.message), std::string::npos) << err;
    }
    // The log is absent after the last round and the restore still succeeds: a readable sidecar is
    // enough, and earlier refusals do not stick.
    spit(log + ".mods.txt", "(none)\n");
    EXPECT_EQ(genesis_replay_mods(&p, log.c_str()), 1);
    genesis_replay_reset_for_tests();
}
