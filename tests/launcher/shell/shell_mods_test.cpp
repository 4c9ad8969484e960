// The mod pages' rules and widgets: listing, order, search, feature changes
// with their refusals and roll-back, the integer arithmetic at the ends of
// the 64-bit range, the binding value text, and the Features page drawn
// headless over a scripted provider.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/views/panels.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

using lm_test::Model;
using lm_test::TempDir;

namespace {

// snprintf cuts a text that is too long and still ends it with a zero, so no field can overflow.
// Whatever is not passed in stays zero: not hidden, channel 0, no description.
RecompLauncherCModFeature feature(const char *package, const char *id, const char *name,
                                  const char *group = "", int enabled = 0) {
    RecompLauncherCModFeature f{};
    std::snprintf(f.package_id, sizeof f.package_id, "%s", package);
    std::snprintf(f.id, sizeof f.id, "%s", id);
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.group, sizeof f.group, "%s", group);
    f.enabled = enabled;
    return f;
}

// A provider over a list of features; enable refuses the feature named in
// `refuse` with its reason.
struct ScriptedProvider {
    // The live state of the provider: `enable` writes to it and the getters read from it, so a
    // test can change the list after the model is set up and see the effect at the next call.
    std::vector<RecompLauncherCModFeature> features;
    std::string refuse;
    std::string error;
    std::vector<std::string> calls;
    RecompLauncherCModProvider table{};

    // The table keeps the address of this object, so it must not be copied or moved once built.
    // The slots are lambdas without captures, which convert to plain function pointers, and they
    // find the object again through `of(u)`.
    ScriptedProvider() {
        table.user = this;
        table.features = [](void *u) { return (int)of(u).features.size(); };
        table.feature_get = [](void *u, int i, RecompLauncherCModFeature *out) {
            ScriptedProvider &p = of(u);
            // An index outside the list answers 0 and leaves `out` untouched.
            if (i < 0 || i >= (int)p.features.size()) return 0;
            *out = p.features[(size_t)i];
            return 1;
        };
        table.enable = [](void *u, const char *package, const char *id, int on) {
            ScriptedProvider &p = of(u);
            // Logged before the refusal is checked, so a refused call shows up in `calls` as well,
            // for example "three-".
            p.calls.push_back(std::string(id) + (on ? "+" : "-"));
            // A refusal holds for switching on and off alike and changes nothing but the error
            // text.
            if (p.refuse == id) {
                p.error = std::string("No: ") + id;
                return 0;
            }
            for (RecompLauncherCModFeature &f : p.features)
                if (!std::strcmp(f.package_id, package) && !std::strcmp(f.id, id)) {
                    f.enabled = on;
                    return 1;
                }
            // An unknown package and id pair fails without setting an error, so `last_error` still
            // gives the previous text.
            return 0;
        };
        // The pointer belongs to `error` and is good until that string changes.
        table.last_error = [](void *u) { return of(u).error.c_str(); };
    }
    static ScriptedProvider &of(void *u) { return *static_cast<ScriptedProvider *>(u); }
};

class ModPagesTest : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        image_ = dir_.file("game.bin");
        const std::vector<uint8_t> bytes = lm_test::image_bytes(0x200000, 7);
        lm_test::write_bytes(image_, bytes);
        // Computed from the same bytes that were just written, so the configuration built in
        // `init` carries the checksum of the real file.
        crc_ = base_crc32(0, bytes.data(), bytes.size());
    }
    // The model works with the provider's own table from here on, so `p` has to outlive `m`; the
    // tests declare it first.
    void init(Model &m, ScriptedProvider &p) {
        RecompLauncherCConfig c = lm_test::genesis_config(crc_);
        c.mod_provider = &p.table;
        m.init(c, image_.c_str());
    }
    std::string page(LauncherModel *m) {
        std::string text;
        // Drawn twice and only the second text is kept, so that layout or selection settled in the
        // first frame no longer affects it.
        for (int i = 0; i < 2; i++) text = frame([&] { draw_mod_features(m, theme_); });
        return text;
    }
    TempDir dir_;
    std::string image_;
    uint32_t crc_ = 0;
};

bool contains(const std::string &s, const char *part) { return s.find(part) != std::string::npos; }

TEST(ModRules, FeatureOrderTable) {
    std::vector<ModFeatureListItem> list;
    auto add = [&](const RecompLauncherCModFeature &f) {
        // The index records the place in the unsorted list, so the expected order can be given as
        // plain numbers.
        ModFeatureListItem item{};
        item.index = (int)list.size();
        item.feature = f;
        list.push_back(item);
    };
    add(feature("p", "debug-server", "Server", "Advanced"));
    add(feature("p", "b", "Zed", "Advanced"));
    add(feature("p", "c", "Alpha", "advanced"));
    add(feature("p", "d", "Beta", ""));
    add(feature("q", "e", "Same", "Input"));
    add(feature("p", "e", "Same", "Input"));
    add(feature("p", "e", "Same", "Input"));  // equal to the one before: stays after it
    add(feature("p", "debug-server", "Aaa", "Input"));
    // The comparison sees the two identical "Same" entries as equal; the stable sort is what keeps
    // 5 before 6.
    std::stable_sort(list.begin(), list.end(), mod_feature_less);
    std::vector<int> order;
    for (const ModFeatureListItem &i : list) order.push_back(i.index);
    // The empty group comes first (3), then Input (5, 6, 4, 7), and Advanced closes the list (2,
    // 1, 0) although its name sorts before Input. "advanced" and "Advanced" are one group. Within
    // a group the name decides, then the package, so p's "Same" stands before q's. The id
    // debug-server goes last in its group whatever its name: "Aaa" follows "Same", and "Server"
    // follows "Zed".
    EXPECT_EQ(order, (std::vector<int>{3, 5, 6, 4, 7, 2, 1, 0}));
}

// The search is one piece of text looked up, without regard to case, in the fields joined by
// spaces; it is not split into words. "look crt" matches because the id follows the name, while
// "lookcrt" lacks the space and "look video" is nowhere in one piece. Channel 1 adds the word
// "experimental".
TEST(ModRules, SearchTable) {
    RecompLauncherCModFeature f = feature("retro.pack", "crt", "Scanline look", "Video");
    std::snprintf(f.package_name, sizeof f.package_name, "Retro shade");
    f.channel = 1;
    struct Case {
        const char *search;
        bool matches;
    } cases[] = {
        {"", true},         {"SCANLINE", true},    {"experimental", true},
        {"stable", false},  {"look video", false}, {"shade retro.pack", true},
        {"look crt", true}, {"lookcrt", false},    {"\xc3\x89", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mod_feature_text_matches(c.search, f), c.matches) << c.search;
    RecompLauncherCModPackage p{};
    std::snprintf(p.name, sizeof p.name, "Music Box");
    std::snprintf(p.id, sizeof p.id, "tunes");
    EXPECT_TRUE(mod_text_matches("box tunes", p));
    // Both words occur in "Music Box tunes", but not side by side, so this fails where "box tunes"
    // succeeds.
    EXPECT_FALSE(mod_text_matches("music tunes", p));
}

// A hidden feature is listed only while it is on, so that it can be switched off, and
// `hide_hidden` removes even that. The runtime settings package is left out although its feature
// is on. A package is listed if one of its features is, or if it has none at all.
TEST(ModRules, ListingTable) {
    ScriptedProvider p;
    RecompLauncherCModFeature hidden_on = feature("a", "h", "H", "", 1);
    hidden_on.hidden = 1;
    RecompLauncherCModFeature hidden_off = feature("b", "h", "H");
    hidden_off.hidden = 1;
    const RecompLauncherCModFeature runtime = feature("psx.runtime.settings", "x", "X", "", 1);
    p.features = {hidden_on, hidden_off, feature("c", "v", "V"), runtime};
    EXPECT_TRUE(launcher_mod_feature_listed(&p.table, &hidden_on));
    EXPECT_FALSE(launcher_mod_feature_listed(&p.table, &hidden_off));
    EXPECT_FALSE(launcher_mod_feature_listed(&p.table, &runtime));
    // Package a has just the hidden feature, and that one is on, so it is enough to list the
    // package.
    EXPECT_TRUE(launcher_mod_package_listed(&p.table, "a"));
    p.table.hide_hidden = 1;
    EXPECT_FALSE(launcher_mod_feature_listed(&p.table, &hidden_on));
    EXPECT_FALSE(launcher_mod_package_listed(&p.table, "a"));  // all its features hidden
    EXPECT_TRUE(launcher_mod_package_listed(&p.table, "c"));
    EXPECT_TRUE(launcher_mod_package_listed(&p.table, "none"));  // no features at all
    // One ordinary feature brings the package back while its hidden one stays out of the list.
    p.features.push_back(feature("a", "shown", "S"));
    EXPECT_TRUE(launcher_mod_package_listed(&p.table, "a"));
    // Without a provider there are no features to judge by, so the package is not filtered out.
    EXPECT_TRUE(launcher_mod_package_listed(nullptr, "a"));
}

// The value is first clamped to the range and then put on a grid that starts at the minimum,
// without passing the maximum. The full range spans 2^64 - 1, which does not fit in int64_t, so a
// plain signed subtraction of the ends would overflow; the wide rows are there for that.
TEST(ModRules, IntegerValueAndSnapAtTheEndsOfTheRange) {
    struct Case {
        int64_t value, minimum, maximum, step, snapped;
    } cases[] = {
        {50, 0, 100, 7, 49},
        {100, 0, 100, 7, 98},
        {-5, 0, 100, 7, 0},
        {INT64_MAX, INT64_MIN, INT64_MAX, 2, INT64_MAX - 1},
        {INT64_MAX, INT64_MIN, INT64_MAX, 1, INT64_MAX},
        {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX, INT64_MIN},
        {0, INT64_MIN, INT64_MAX, INT64_MAX, -1},
        {5, 0, 10, 0, 5},  // a step below 1 counts as 1
    };
    // For 50 with step 7 the grid has 49 and 56, giving 49; for 100 the last point within the
    // range is 98. From INT64_MIN in steps of 2 the maximum itself is not on the grid, hence
    // INT64_MAX - 1. For 0 with step INT64_MAX the distance is 2^63, one step fits, and INT64_MIN
    // + INT64_MAX is -1.
    for (const Case &c : cases)
        EXPECT_EQ(mod_integer_snap(c.value, c.minimum, c.maximum, c.step), c.snapped)
            << c.value << " step " << c.step;
    // 12 would be within 3 to 20, but the trailing letter makes the whole text invalid, and
    // invalid text gives the minimum.
    EXPECT_EQ(mod_integer_value("12x", 3, 20), 3);
    EXPECT_EQ(mod_integer_value("", 3, 20), 3);  // 0, clamped up
    // Too large for 64 bits. This counts as invalid too, so the result is the minimum -4 and not
    // the maximum 20.
    EXPECT_EQ(mod_integer_value("99999999999999999999", -4, 20), -4);
    EXPECT_EQ(mod_integer_value("-9223372036854775808", INT64_MIN, 0), INT64_MIN);
}

// The place in the list tells which slot a binding belongs to, so a "none" between two bindings
// must stay: dropping it from "key:4,none,key:6" would move key:6 to the second slot. Those at the
// end carry nothing and are cut, but if all are "none" a single one remains. An empty slot is not
// the same as "none" and is kept as it is.
TEST(ModRules, BindingValueKeepsInnerNone) {
    struct Case {
        const char *slots[3];
        const char *value;
    } cases[] = {
        {{"key:4", "none", "none"}, "key:4"},
        {{"key:4", "key:5", "none"}, "key:4,key:5"},
        {{"key:4", "none", "key:6"}, "key:4,none,key:6"},
        {{"none", "none", "none"}, "none"},
        {{"key:4", "", "key:6"}, "key:4,,key:6"},
    };
    for (const Case &c : cases) {
        char slots[3][32];
        for (int i = 0; i < 3; i++) std::snprintf(slots[i], 32, "%s", c.slots[i]);
        // Large enough for the longest result: three texts of 31 characters, two commas and the
        // closing zero make 96.
        char out[128];
        mod_binding_join(slots, out);
        EXPECT_STREQ(out, c.value);
    }
}

TEST_F(ModPagesTest, ChangesAndTheirRefusals) {
    ScriptedProvider p;
    RecompLauncherCModFeature hidden = feature("a", "h", "Hidden");
    hidden.hidden = 1;
    p.features = {feature("a", "f", "F"), hidden};
    Model m;
    init(m, p);
    change_mod_feature(m.get(), p.features[0], true);
    EXPECT_EQ(p.features[0].enabled, 1);
    change_mod_feature(m.get(), hidden, true);  // a hidden feature can only be switched off
    // Still the one call from the change before: the hidden feature was turned down without asking
    // the provider. That is why the message is the general one and not a text from the provider.
    EXPECT_EQ(p.calls.size(), 1u);
    EXPECT_STREQ(m->mod_message, "The mod operation failed.");
    // Now the provider itself refuses, and its own reason reaches the message.
    p.refuse = "f";
    change_mod_feature(m.get(), p.features[0], false);
    EXPECT_STREQ(m->mod_message, "No: f");
}

// If one feature cannot be switched off, the ones already done are switched on again in reverse
// order: "one-", "two-", "three-" is refused, then "two+", "one+". The refused feature was not
// changed, so it needs no call back.
TEST_F(ModPagesTest, DisableAllIsAllOrNothing) {
    ScriptedProvider p;
    p.features = {feature("a", "one", "1", "", 1), feature("a", "two", "2", "", 1),
                  feature("a", "three", "3", "", 1),
                  feature("psx.feature.rewind", "r", "R", "", 1)};
    p.refuse = "three";
    Model m;
    init(m, p);
    disable_all_mod_features(m.get());
    EXPECT_EQ(p.calls, (std::vector<std::string>{"one-", "two-", "three-", "two+", "one+"}));
    for (const RecompLauncherCModFeature &f : p.features) EXPECT_EQ(f.enabled, 1) << f.id;
    // The roll-back calls succeed and leave the provider's error alone, so the message names the
    // feature that stopped the operation.
    EXPECT_STREQ(m->mod_message, "No: three");
    p.refuse.clear();
    p.calls.clear();
    disable_all_mod_features(m.get());
    EXPECT_EQ(p.calls.size(), 3u);  // the settings-page package is left alone
    EXPECT_STREQ(m->mod_message, "All mod features disabled. Changes apply on PLAY.");
    // Everything is off by now, and that counts as success with the same message, not as a
    // failure.
    disable_all_mod_features(m.get());
    EXPECT_STREQ(m->mod_message, "All mod features disabled. Changes apply on PLAY.");
}

// The provider starts empty and gets its features after the model is set up, which works because
// the page asks the provider anew when it draws.
TEST_F(ModPagesTest, FeaturesPageTexts) {
    ScriptedProvider p;
    Model m;
    init(m, p);
    std::string text = page(m.get());
    EXPECT_TRUE(contains(text, "No mod features installed."));
    EXPECT_TRUE(contains(text, "Install or select a feature to configure it."));
    p.features = {feature("pack", "inputs", "Inputs", "Display"),
                  feature("pack", "osd", "On-screen display", "Display"),
                  feature("pack", "music", "Music", "")};
    std::snprintf(p.features[2].description, sizeof p.features[2].description, "Plays tunes.");
    // Selects Music, whose description is then expected in the detail part of the page.
    m->mod_feature_index = 2;
    text = page(m.get());
    EXPECT_TRUE(contains(text, "General"));
    EXPECT_TRUE(contains(text, "Inputs"));
    EXPECT_FALSE(contains(text, "On-screen display"));  // shown inside Inputs' detail
    EXPECT_TRUE(contains(text, "Plays tunes."));
    // The feature without a group is put under the heading "General", and that heading comes
    // before the named groups.
    EXPECT_LT(text.find("General"), text.find("Display"));
    std::snprintf(m->mod_search, sizeof m->mod_search, "nothing like it");
    text = page(m.get());
    EXPECT_TRUE(contains(text, "No matching features."));
    EXPECT_EQ(m->mod_feature_index, 2);  // still listed, so still selected
    m->mod_search[0] = 0;
    m->mod_feature_index = 0;
    text = page(m.get());
    // Neither feature has this text in its name, so it comes from the page itself, which shows the
    // two as one in the detail of Inputs.
    EXPECT_TRUE(contains(text, "Input Display"));
}

// The range and the step stay zero; a test for a number option has to set them itself.
RecompLauncherCModOption option(const char *id, const char *label, int type, const char *value) {
    RecompLauncherCModOption o{};
    std::snprintf(o.id, sizeof o.id, "%s", id);
    std::snprintf(o.label, sizeof o.label, "%s", label);
    std::snprintf(o.value, sizeof o.value, "%s", value);
    o.type = type;
    return o;
}

// On the compact settings pages an option's label takes the row kit's
// column and its control follows the column; elsewhere a boolean carries
// its own label at the row's start.
TEST_F(ModPagesTest, CompactPagesPutAnOptionsControlAtTheRowsEnd) {
    ScriptedProvider p;
    Model m;
    init(m, p);
    const RecompLauncherCModFeature f = feature("pack", "pacing", "Pacing");
    const RecompLauncherCModOption o =
        option("smooth", "Smooth frame pacing", kModOptionBoolean, "true");
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        float box_left = 0.0f;
        float row_left = 0.0f;
        // A global switch that other pages read too, so it is put back right after drawing and
        // before the checks, and the next round or test does not inherit it.
        g_psx_compact_settings = compact;
        const std::string text = frames([&] {
            // The row's start is taken before anything is drawn. The control's left edge is that
            // of the last item drawn, so the measurement relies on the control coming after its
            // label.
            row_left = ImGui::GetCursorScreenPos().x;
            draw_mod_feature_option(m.get(), f, o);
            box_left = ImGui::GetItemRectMin().x;
        });
        g_psx_compact_settings = false;
        EXPECT_TRUE(drawn::contains(text, "Smooth frame pacing"));
        // In the compact layout the label column pushes the control well to the right; otherwise
        // the control begins at the row's start, give or take a pixel for rounding.
        if (compact) EXPECT_GT(box_left, row_left + 100.0f);
        else EXPECT_NEAR(box_left, row_left, 1.0f);
    }
}

// The low-latency audio target is the same slider the audio panel draws:
// its band text and its reset; another step is a plain number field.
TEST_F(ModPagesTest, TheAudioTargetOptionIsTheAudioPanelsSlider) {
    ScriptedProvider p;
    Model m;
    init(m, p);
    const RecompLauncherCModFeature f =
        feature("psx.audio.low-latency", "low-latency-audio", "Low-latency audio");
    // 70 lies within 20 to 180 and on the grid of 5, so it is shown unchanged, in the band the
    // slider calls recommended.
    RecompLauncherCModOption o = option("target_ms", "Target", kModOptionInteger, "70");
    o.minimum = 20;
    o.maximum = 180;
    o.step = 5;
    std::string text = frames([&] { draw_mod_feature_option(m.get(), f, o); });
    EXPECT_TRUE(drawn::contains(text, "70 ms - Recommended")) << text;
    EXPECT_TRUE(drawn::contains(text, "Reset to Defaults")) << text;
    // The step is the only thing changed, so it alone decides here between the slider and the
    // plain field. The value 70 is still shown, but without the band text.
    o.step = 10;
    text = frames([&] { draw_mod_feature_option(m.get(), f, o); });
    EXPECT_FALSE(drawn::contains(text, "Recommended")) << text;
    EXPECT_TRUE(drawn::contains(text, "70")) << text;
}

}  // namespace
