// Console profiles: the choice by console name and the tables' invariants.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "launcher/model/launcher_profiles.h"

namespace {

// The whole name must match, ignoring case: a trailing space is enough to miss "SEGA GENESIS" and
// fall through to the default. The flag matters only for a name that matches nothing, including
// empty and null, where it selects PlayStation instead of SNES.
TEST(LauncherProfiles, ChoiceByConsoleName) {
    struct Case {
        const char *name;
        bool psx_fallback;
        const LauncherSystemProfile *want;
    } cases[] = {
        {"SEGA GENESIS", false, &kSystemProfileGenesis},
        {"sega genesis", false, &kSystemProfileGenesis},
        {"Sega Genesis", false, &kSystemProfileGenesis},
        {"GENESIS", false, &kSystemProfileGenesis},
        {"SEGA 32X", false, &kSystemProfileGenesis},
        {"SEGA GENESIS ", false, &kSystemProfileSnes},
        {"PLAYSTATION 2", false, &kSystemProfilePs2},
        {"PLAYSTATION", false, &kSystemProfilePsx},
        {"PLAYSTATION VITA", false, &kSystemProfileVita},
        {"XBOX", false, &kSystemProfileXbox},
        {"ogxbox", false, &kSystemProfileXbox},
        {"Sega Saturn", false, &kSystemProfileSaturn},
        {"FAMICOM DISK SYSTEM", false, &kSystemProfileNes},
        {"GAME BOY", false, &kSystemProfileGb},
        {"GAME BOY COLOR", false, &kSystemProfileGbc},
        {"GAME GEAR", false, &kSystemProfile_smsgg},
        {"DREAMCAST BIOS", false, &kSystemProfileDreamcastBios},
        {"VIRTUAL BOY", false, &kSystemProfile_vb},
        {"", false, &kSystemProfileSnes},
        {nullptr, false, &kSystemProfileSnes},
        {"", true, &kSystemProfilePsx},
        {"AMIGA", true, &kSystemProfilePsx},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name ? k.name : "(null)");
        // Compares addresses, not contents, so a copy of the right profile would fail.
        EXPECT_EQ(launcher_profile_for(k.name, k.psx_fallback), k.want);
    }
}

// The two calls differ in case and in the fallback flag and must still return the same object. The
// profile keeps the Genesis id and its twelve buttons while its name, media label and disc fields
// differ, so code that tells consoles apart by id alone sees a Genesis.
TEST(LauncherProfiles, SegaCdIsBuiltOnceFromGenesis) {
    const LauncherSystemProfile *a = launcher_profile_for("SEGA CD", false);
    const LauncherSystemProfile *b = launcher_profile_for("sega cd", true);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a->id, "genesis");
    EXPECT_STREQ(a->display_name, "SEGA CD");
    EXPECT_STREQ(a->media_label, "Disc");
    EXPECT_EQ(a->disc, 1);
    EXPECT_EQ(a->disc_verdict_block, 1);
    EXPECT_STREQ(a->settings_panels[0], "system");
    EXPECT_EQ(a->pad_button_count, 12);
}

TEST(LauncherProfiles, TablesAreConsistent) {
    // A fixed count: adding or removing a profile means changing this number too.
    ASSERT_EQ(kAllSystemProfileCount, 23);
    std::set<std::string> ids;
    for (int i = 0; i < kAllSystemProfileCount; ++i) {
        const LauncherSystemProfile *p = kAllSystemProfiles[i];
        SCOPED_TRACE(p->id);
        // insert() reports false in second for an id already seen, so this fails on duplicates.
        EXPECT_TRUE(ids.insert(p->id).second);
        // The chosen profile for its own display name is itself (Xbox's name
        // is matched in small letters, Saturn's through "sega saturn").
        EXPECT_EQ(launcher_profile_for(p->display_name, false), p);
        // Each button's id equals its position, so an id can be used directly as an index into
        // pad_buttons.
        for (int b = 0; b < p->pad_button_count; ++b) EXPECT_EQ(p->pad_buttons[b].id, b);
        EXPECT_GT(p->max_players, 0);
        EXPECT_GT(p->rom_pattern_count, 0);
        EXPECT_STREQ(p->controller_panels[0], "controller_config");
        EXPECT_STREQ(p->dashboard_panels[0], "game");
        // bind_order is a grid stored flat, rows times columns long, and each cell is a button
        // index that has to stay below the button count.
        for (int k = 0; k < p->bind_order_rows * p->bind_order_cols; ++k)
            EXPECT_LT(p->bind_order[k], p->pad_button_count);
    }
}

TEST(LauncherProfiles, GenesisInFull) {
    const LauncherSystemProfile &g = kSystemProfileGenesis;
    // The order carries meaning: a mode uses the first button_count entries. The 3-Button mode's 8
    // run from Up to Start, and the 6-Button mode adds X, Y, Z and Mode at 8 to 11. Moving a
    // button would change what the smaller mode offers.
    const char *buttons[] = {"Up", "Down",  "Left", "Right", "A", "B",
                             "C",  "Start", "X",    "Y",     "Z", "Mode"};
    ASSERT_EQ(g.pad_button_count, 12);
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(g.pad_buttons[i].name, buttons[i]);
    EXPECT_EQ(g.max_players, 6);
    ASSERT_EQ(g.pad_mode_count, 2);
    EXPECT_STREQ(g.pad_modes[0].name, "3-Button");
    EXPECT_EQ(g.pad_modes[0].button_count, 8);
    EXPECT_STREQ(g.pad_modes[1].name, "6-Button");
    EXPECT_EQ(g.pad_modes[1].button_count, 12);
    EXPECT_EQ(g.save_kind, 1);
    EXPECT_EQ(g.widescreen_cells, 1);
    EXPECT_EQ(g.disc, 0);
    EXPECT_STREQ(g.rom_description, "Sega Genesis ROM (.bin/.md/.gen/.smd)");
    EXPECT_STREQ(g.brand_image, "brand_genesis.tga");
    EXPECT_EQ(launcher_profile_mode_buttons(&g, 0), 8);
    EXPECT_EQ(launcher_profile_mode_buttons(&g, 1), 12);
    // A mode out of range gives 12 rather than a read past the two modes, and so does a null
    // profile.
    EXPECT_EQ(launcher_profile_mode_buttons(&g, 5), 12);
    EXPECT_EQ(launcher_profile_mode_buttons(nullptr, 0), 12);
}

TEST(LauncherProfiles, CaseFoldingIsAsciiOnly) {
    EXPECT_TRUE(lps_streq_ci("Genesis", "GENESIS"));
    // Null equals nothing, not even the empty string.
    EXPECT_FALSE(lps_streq_ci(nullptr, ""));
    // The second bytes, A9 and 89, differ only by 0x20, just as ASCII upper and lower case do.
    // Folding by that bit without checking for a letter would wrongly make them equal.
    EXPECT_FALSE(lps_streq_ci("\xC3\xA9", "\xC3\x89"));
    EXPECT_TRUE(launcher_console_is_saturn("SATURN"));
}

}  // namespace
