// The preloaded mod settings: the INI reader's rules, the value check, the
// restore of saved choices and legacy files at start-up, the sections kept
// for packages that are not installed, the manifests and the overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/app_config.h"
#include "app/app_mods.h"
#include "app/app_preloaded.h"
#include "test_util.h"

using app_test::TempDir;
using namespace genesis_preloaded_mod;

namespace {

// Has to equal the game_id in the target of manifest_with. A manifest for another game is read
// without an error but adds no package.
constexpr const char *kGame = "tvxq77";
// Lower case matters: the same length in upper-case letters gives a manifest that is accepted but
// adds no package.
const std::string kDigest(64, 'a');

// The caller's text goes last, behind the [[target]] table. By TOML's rules, bare keys at the
// start of extra therefore belong to that target and not to the top level.
std::string manifest_with(const std::string &extra, const std::string &digest = kDigest) {
    return "format_version = 1\nid = \"pack\"\nversion = \"1.0\"\nname = \"Pack\"\n"
           "author = \"Someone\"\n"
           "[[target]]\ngame_id = \"tvxq77\"\nrom_sha256 = \"" +
           digest + "\"\n" + extra;
}

// Tests rely on this order: music is feature 0 with the choice track (a or b, default a), speed is
// feature 1 with the integer pace (0, 5 or 10, default 5). An option names its feature by id,
// while an [[option.choice]] belongs to the [[option]] above it. Changing the number of lines is
// harmless, as the line checks count them.
const std::string kFeatures =
    "[[feature]]\nid = \"music\"\nname = \"Music\"\n"
    "[[feature]]\nid = \"speed\"\nname = \"Speed\"\ngroup = \"Play\"\n"
    "[[option]]\nfeature = \"music\"\nid = \"track\"\nlabel = \"Track\"\ntype = \"choice\"\n"
    "default = \"a\"\n"
    "[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n"
    "[[option.choice]]\nvalue = \"b\"\nlabel = \"B\"\n"
    "[[option]]\nfeature = \"speed\"\nid = \"pace\"\nlabel = \"Pace\"\ntype = \"integer\"\n"
    "min = 0\nmax = 10\nstep = 5\ndefault = 5\n";

// The module keeps its packages, the kept sections and the catalog error in globals of its
// namespace, which the tests read directly. They are cleared both before and after each test.
class PreloadedTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_for_tests();
        app_config_set_mod_writer(nullptr);
        app_config_set_input_hooks(nullptr);
        app_config_defaults(&g_app_config);
        app_input_defaults();
    }
    // Cleared here as well, so a test outside this fixture cannot save sections or find packages
    // that this one left behind.
    void TearDown() override {
        reset_for_tests();
        app_config_set_mod_writer(nullptr);
    }
    std::string settings() const { return dir.file("settings.ini"); }
    // Follows the start-up order: the shell loads the file first, then the service reads the same
    // file. Manifests have to be registered before this call, because the sections are matched
    // against the packages present at that moment, and a section without an installed feature goes
    // to kept.
    void start(const std::string &text) {
        app_test::write_text(settings(), text);
        app_config_load(settings().c_str());
        genesis_preloaded_mod_initialize(settings().c_str(), kGame);
    }
    TempDir dir;
};

// raw is optional. When given, it receives the undecoded values beside the decoded ones that are
// returned.
IniSections parse(const std::string &text, IniSections *raw = nullptr) {
    IniSections all;
    parse_ini(text, &all, raw);
    return all;
}

TEST_F(PreloadedTest, IniReaderValuesTable) {
    // An unquoted value ends at a ';' and is trimmed, including a carriage return. A quoted one
    // keeps its ';' and has its escapes decoded. An open quote, an unknown escape or text behind
    // the closing quote gives an empty value, never a partial one. Only the first '=' splits the
    // line, so "k = a = b" gives "a = b".
    struct Case {
        const char *line;
        const char *value;
    } cases[] = {
        {"k = plain", "plain"},
        {"k = \"a;b\" # note", "a;b"},
        {"k = a;b", "a"},
        {"k = \"x\\\"y\"", "x\"y"},
        {"k = \"open", ""},
        {"k = \"tab\\there\"", "tab\there"},
        {"k = \"\\u00e9\"", "\xc3\xa9"},
        {"k = \"bad\\q\"", ""},
        {"k = \"two\" \"parts\"", ""},
        {"k = a = b", "a = b"},
        {"k =", ""},
        {"  k\t=  spaced  \r", "spaced"},
    };
    for (const Case &c : cases) {
        IniSections all = parse(std::string("[s]\n") + c.line + "\n");
        // Indexing gives an empty string for a missing key too, so the rows expecting "" hold for
        // an empty value and for a dropped line alike.
        EXPECT_EQ(all["s"]["k"], c.value) << c.line;
    }
}

TEST_F(PreloadedTest, IniReaderSectionsAndRawValues) {
    IniSections raw;
    // The section appears twice, the second time with spaces inside its brackets. Both parts merge
    // and the last value wins: k is first x"y and then last, k2 is added, and the comments and the
    // line without '=' count for nothing, which leaves two keys.
    IniSections all = parse(
        "top = 1\n[mods.preloaded/p/f]\nk = \"x\\\"y\"\n# comment\n; other\nnoequals\n"
        "[other]\nk = 2\n[ mods.preloaded/p/f ]\nk2 = v\nk = last\n",
        &raw);
    // Keys above the first header are filed under the empty section name.
    EXPECT_EQ(all[""]["top"], "1");
    EXPECT_EQ(all["mods.preloaded/p/f"]["k"], "last");
    EXPECT_EQ(all["mods.preloaded/p/f"]["k2"], "v");
    EXPECT_EQ(all["mods.preloaded/p/f"].size(), 2u);
    EXPECT_EQ(raw.size(), 1u);  // only the preloaded sections
    EXPECT_EQ(raw["mods.preloaded/p/f"]["k"], "last");
    // Emptied first, so that the value checked next can only come from the second text.
    raw.clear();
    parse("[mods.preloaded/p/f]\nk = \"x\\\"y\"\n", &raw);
    // The raw value keeps its quotes and backslash, so a save can put back what the player typed;
    // the decoded value would be x"y.
    EXPECT_EQ(raw["mods.preloaded/p/f"]["k"], "\"x\\\"y\"");
}

TEST_F(PreloadedTest, TheReadLimitIsOneMebibyte) {
    std::string text = "[mods.preloaded/p/f]\nk = v\n";
    // Newlines pad the text to exactly the limit, the largest size still read. The one newline
    // added further down takes it over.
    text.resize(kIniReadLimit, '\n');
    app_test::write_text(settings(), text);
    IniSections all;
    EXPECT_TRUE(read_ini(settings().c_str(), &all, nullptr));
    EXPECT_EQ(all["mods.preloaded/p/f"]["k"], "v");
    app_test::write_text(settings(), text + "\n");
    all.clear();
    // A file that is too long is refused as a whole. It is not cut at the limit, and the caller's
    // map stays empty.
    EXPECT_FALSE(read_ini(settings().c_str(), &all, nullptr));
    EXPECT_TRUE(all.empty());
    EXPECT_FALSE(read_ini(dir.file("none.ini").c_str(), &all, nullptr));
}

TEST_F(PreloadedTest, ValueCheckTable) {
    Option choice;
    choice.type = "choice";
    // The second entry swaps the cases to show what is compared: "B" passes because it is a value,
    // and "A" fails because it is only a label.
    choice.choices = {{"a", "A"}, {"B", "b"}};
    Option boolean;
    boolean.type = "boolean";
    Option integer;
    integer.type = "integer";
    integer.minimum = 0;
    integer.maximum = 10;
    // Counted from 0 in steps of 5 up to 10, the valid numbers are 0, 5 and 10. 7 is off the step
    // and 15 is past the maximum.
    integer.step = 5;
    Option wide;
    wide.type = "integer";
    // From INT64_MIN to INT64_MAX the distance is 2^64 - 1, too large for int64_t, so the step
    // check has to use unsigned arithmetic. 2^64 - 1 is 3 times 6148914691236517205 and passes.
    // One less leaves a remainder of 2, and the number just above the minimum has distance 1, so
    // both fail.
    wide.minimum = INT64_MIN;
    wide.maximum = INT64_MAX;
    wide.step = 3;
    Option other;
    // A type without a rule of its own accepts no value at all.
    other.type = "text";
    // Integers may have a leading space or plus sign but nothing behind the digits, and a number
    // too large for 64 bits is refused, not clamped. Booleans are exact, lower-case words or
    // digits, so even a trailing newline makes "1" invalid.
    struct Case {
        const Option *option;
        std::string text;
        bool valid;
    } cases[] = {
        {&choice, "a", true},
        {&choice, "A", false},
        {&choice, "B", true},
        {&boolean, "true", true},
        {&boolean, "0", true},
        {&boolean, "yes", false},
        {&boolean, "True", false},
        {&integer, "5", true},
        {&integer, "+5", true},
        {&integer, " 10", true},
        {&integer, "7", false},
        {&integer, "15", false},
        {&integer, "-5", false},
        {&integer, "5x", false},
        {&integer, "", false},
        {&integer, "99999999999999999999", false},
        // The step is counted from the minimum across the whole range.
        {&wide, "-9223372036854775808", true},
        {&wide, "9223372036854775807", true},  // 2^64 - 1 from the minimum, a multiple of 3
        {&wide, "9223372036854775806", false},
        {&wide, "-9223372036854775807", false},
        {&other, "anything", false},
        {&choice, std::string(256, 'a'), false},
        {&boolean, "1\n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valid_value(*c.option, c.text), c.valid) << c.option->type << " " << c.text;
}

// The service's sections are rewritten where they stand, within their
// limits, a line that reads as the program would write it staying as written;
// a section that is not the program's stays as the player wrote it. What the
// save wrote reads back as the same sections, by the service's own reading
// of a header ("[...]x]" names a section of its own there).
TEST_F(PreloadedTest, KeptSectionsSurviveASaveInPlaceAndWithinTheirLimits) {
    // The sections and keys are deliberately out of alphabetical order, z before a and b before a,
    // so that a save which sorted them would fail the comparison below.
    std::string text =
        "[mods.preloaded/z/f]\nb = 2\na = \"q;x\"   # kept raw\n"
        "[unknown]\nk = v\n"
        "[mods.preloaded/b]x]\nk = w\n"
        "[mods.preloaded/a/f]\nkey = " +
        std::string(1025, 'v') + "\n" + std::string(1025, 'k') + " = v\nok = 1\n";
    // The name is 1025 characters long: 15 for "mods.preloaded/" and 1010 more. The long value and
    // the long key above have the same length, so each of the three is tested one at a time
    // against its limit.
    text += "[mods.preloaded/" + std::string(1010, 'n') + "]\nk = v\n";
    // Each key comes under its own copy of the header. The 70 copies merge into one section, so
    // the limit of 64 keys applies to the sum and keeps k100 to k163.
    for (int i = 0; i < 70; i++)
        text += "[mods.preloaded/keys]\nk" + std::to_string(100 + i) + " = v\n";
    start(text);
    EXPECT_EQ(kept.count("mods.preloaded/" + std::string(1010, 'n')), 0u);
    ASSERT_EQ(kept.count("mods.preloaded/keys"), 1u);
    EXPECT_EQ(kept["mods.preloaded/keys"].size(), 64u);
    // Only ok is left. An overlong key or value costs its own line, not the section.
    EXPECT_EQ(kept["mods.preloaded/a/f"].size(), 1u);
    ASSERT_EQ(app_config_save(settings().c_str()), 1);
    const std::string out = app_test::read_text(settings());
    // The section that is not the program's must still stand between its neighbours, and the line
    // for a must keep its quotes, spacing and comment. Only the two overlong lines are gone.
    EXPECT_NE(out.find("[mods.preloaded/z/f]\nb = 2\na = \"q;x\"   # kept raw\n[unknown]\nk = v\n"
                       "[mods.preloaded/b]x]\nk = w\n[mods.preloaded/a/f]\nok = 1\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(std::string(1010, 'n')), std::string::npos);
    EXPECT_EQ(out.find(std::string(1025, 'v')), std::string::npos);
    EXPECT_EQ(out.find(std::string(1025, 'k')), std::string::npos);
    EXPECT_NE(out.find("k163 = v\n"), std::string::npos);
    // k164 is the 65th key, the first one over the limit.
    EXPECT_EQ(out.find("k164 = v\n"), std::string::npos);
    // A copy is needed, since the reset below clears kept.
    const IniSections before = kept;
    EXPECT_EQ(before.count("mods.preloaded/b]x"), 1u);
    // Without the reset, the second start would do nothing, because initialisation runs only once.
    reset_for_tests();
    app_config_set_mod_writer(nullptr);
    start(out);
    // Reading back the saved text has to give equal sections, so repeated saves do not lose or
    // change anything further.
    EXPECT_EQ(kept, before);
}

TEST_F(PreloadedTest, TheTwoHundredFiftySeventhSectionIsDropped) {
    std::string text;
    // Counting from 1000 gives names of equal length, s1000 to s1256, which is 257 sections.
    for (int i = 0; i < 257; i++)
        text += "[mods.preloaded/s" + std::to_string(1000 + i) + "]\nk = v\n";
    start(text);
    EXPECT_EQ(kept.size(), 256u);
    // The first 256 sections are kept and the last one is dropped, without harm to those before
    // it.
    EXPECT_EQ(kept.count("mods.preloaded/s1256"), 0u);
}

TEST_F(PreloadedTest, AnUnreadableSettingsFileLeavesTheShellsCopy) {
    std::string text = "[mods.preloaded/p/f]\nk = v\n";
    // One byte over the limit: the service refuses the file, while the shell's own loader still
    // reads it.
    text.resize(kIniReadLimit + 1, '\n');
    start(text);
    EXPECT_TRUE(kept.empty());
    // The shell kept the section itself and writes it back.
    ASSERT_EQ(app_config_save(settings().c_str()), 1);
    EXPECT_NE(app_test::read_text(settings()).find("[mods.preloaded/p/f]\nk = v"),
              std::string::npos);
}

TEST_F(PreloadedTest, StartUpRunsOnce) {
    start("[mods.preloaded/a/b]\nk = 1\n");
    app_test::write_text(settings(), "[mods.preloaded/c/d]\nk = 1\n");
    // Called directly and not through start, so that only the initialisation is repeated while the
    // file now holds another section.
    genesis_preloaded_mod_initialize(settings().c_str(), kGame);
    EXPECT_EQ(kept.count("mods.preloaded/a/b"), 1u);
    EXPECT_EQ(kept.count("mods.preloaded/c/d"), 0u);
}

TEST_F(PreloadedTest, SavedChoicesAreRestoredOrDropped) {
    // Registered before start, so that the saved sections find their features.
    ASSERT_TRUE(manifest_text(manifest_with(kFeatures), kGame));
    start(
        "[mods.preloaded/pack/music]\nenabled = true\ntrack = \"b\"\n"
        "[mods.preloaded/pack/speed]\nenabled = yes\npace = 5\n");
    ASSERT_EQ(packages.size(), 1u);
    // These refer into the global vector and hold only while no manifest is added and no reset
    // happens.
    const Feature &music = packages[0].features[0];
    const Feature &speed = packages[0].features[1];
    EXPECT_TRUE(music.enabled);
    EXPECT_EQ(music.options[0].value, "b");
    EXPECT_TRUE(music.touched);
    // "yes" is not a boolean word, so the saved state cannot be restored. The feature stays off
    // and its status tells the player why.
    EXPECT_FALSE(speed.enabled);
    EXPECT_EQ(speed.status, kSavedChoiceUnavailable);
    EXPECT_TRUE(kept.empty());  // both sections belong to installed features
    ASSERT_EQ(app_config_save(settings().c_str()), 1);
    const std::string out = app_test::read_text(settings());
    // The save writes the program's own form: true becomes 1, and the value of an option is
    // quoted.
    EXPECT_NE(out.find("[mods.preloaded/pack/music]\nenabled = 1\ntrack = \"b\"\n"),
              std::string::npos);
    // The refused "yes" is written as 0, while the valid pace survives and becomes "5" in quotes.
    EXPECT_NE(out.find("[mods.preloaded/pack/speed]\nenabled = 0\npace = \"5\"\n"),
              std::string::npos);
}

TEST_F(PreloadedTest, ALegacyFileIsReadOnlyWithoutOwnSection) {
    // The old file uses other names, and the manifest maps them: on is read as enabled, and song
    // as the option track.
    const std::string legacy =
        "[[legacy_settings]]\nfeature = \"music\"\nfile = \"old.ini\"\nsection = \"music\"\n"
        "enabled_key = \"on\"\noption_keys = { track = \"song\" }\n";
    ASSERT_TRUE(manifest_text(manifest_with(kFeatures + legacy), kGame));
    // The file name in the manifest is taken relative to the directory of settings.ini.
    app_test::write_text(dir.file("old.ini"), "[music]\non = 1\nsong = b\n");
    // Only a shell section is present, so music has no stored choice and the legacy file is
    // consulted.
    start("[video]\nwindow_scale = 3\n");
    const Feature &music = packages[0].features[0];
    EXPECT_TRUE(music.enabled);
    EXPECT_EQ(music.options[0].value, "b");
    // The migration was saved at once.
    EXPECT_NE(app_test::read_text(settings()).find("[mods.preloaded/pack/music]\nenabled = 1"),
              std::string::npos);
    EXPECT_TRUE(catalog_error.empty());
}

TEST_F(PreloadedTest, SettingsWinOverALegacyFile) {
    const std::string legacy = "[[legacy_settings]]\nfeature = \"music\"\nfile = \"old.ini\"\n";
    ASSERT_TRUE(manifest_text(manifest_with(kFeatures + legacy), kGame));
    app_test::write_text(dir.file("old.ini"), "enabled = 1\n");
    // A stored "off" counts as a choice just as "on" does, so the section's presence decides and
    // not its value.
    start("[mods.preloaded/pack/music]\nenabled = 0\n");
    EXPECT_FALSE(packages[0].features[0].enabled);
}

// The lines a text holds before its end.
size_t lines_in(const std::string &text) {
    // Counts newlines, so for a text that ends in one, whatever is appended starts on the line
    // after this count.
    return (size_t)std::count(text.begin(), text.end(), '\n');
}

// A table header that does not open with a key, a '}' inside an array, a
// date followed by a lone digit, or a date and a 'T' without the hour's digit
// behind it is refused before the TOML reader sees it, and the refusal names
// the line (counted here within the manifest's extra text; 0 where the reader
// is given the text). A '[' that opens a line inside a string or an array
// opens no header, and a date-shaped key is no value: such manifests are read.
TEST_F(PreloadedTest, ManifestHeaderOpeningsAndValueShapes) {
    // Text behind kFeatures starts at line f + 1. In the case "brace as an element" the header is
    // therefore on f + 1 and the faulty value on f + 2.
    const size_t f = lines_in(kFeatures);
    const struct {
        const char *what;
        std::string extra;
        bool accepted;
        // Counted from 1 within extra, with 0 for no refusal. Lines inside a long string count
        // too: in the case with the date after one, s opens on f + 1, the string closes on f + 3
        // and the date is on f + 4.
        size_t line;
    } cases[] = {
        {"control character", "[[\x16option.choice]]\nvalue = \"a\"\n", false, 1},
        {"equals sign", "[=extra]\n", false, 1},
        {"comment sign after spaces", "[[  #]]\n", false, 1},
        {"lone bracket at a line end", "[\r\n", false, 1},
        {"third bracket", "[[ [extra]]\n", false, 1},
        {"dot", "[.extra]\n", false, 1},
        {"brace as an element", kFeatures + "[extra]\nv = [}]\n", false, f + 2},
        {"brace after a comma", kFeatures + "[extra]\nv = [1,\n}]\n", false, f + 3},
        {"date and a lone digit", kFeatures + "[extra]\nd = 1979-05-27 7\n", false, f + 2},
        {"date shape and a digit in an array", kFeatures + "[extra]\nd = [0000-0_0-0a 1]\n", false,
         f + 2},
        {"date, letters and a time-like tail",
         kFeatures + "[extra]\nmax = 9223-02-20target9:223-02-01\n", false, f + 2},
        {"date, T and a colon in an array over lines",
         kFeatures + "[extra]\nv = [ # times\n  1979-05-27T:00 ]\n", false, f + 3},
        {"date, t and an offset in an inline table", kFeatures + "v = {a = 1979-05-27t+:}\n", false,
         f + 1},
        {"date, T and a colon after a long string",
         kFeatures + "s = \"\"\"\n\n\"\"\"\nd = 1979-05-27T-0:0\n", false, f + 4},
        {"date and T at the text's end", kFeatures + "d = 1979-05-27T", false, f + 1},
        {"date and a time", kFeatures + "[extra]\nd = [1979-05-27 07:32:00, 1979-05-27]\n", true,
         0},
        {"date, T and a time",
         kFeatures + "[extra]\nd = [1979-05-27T07:32:00Z, 1979-05-27t07:32:00.5]\n", true, 0},
        {"keys shaped as a date and a t",
         kFeatures + "[extra]\n1979-05-27tx = 1\nv = {1979-05-27T = 2}\n", true, 0},
        {"date and a digit in a string", kFeatures + "[extra]\ns = \"1979-05-27 7\"\n", true, 0},
        {"date, t and a colon in a string", kFeatures + "[extra]\ns = '1979-05-27tx:'\n", true, 0},
        {"inline tables in an array", kFeatures + "[extra]\nv = [{a = [1]}, {}]\n", true, 0},
        {"quoted key", kFeatures + "[\"extra\"]\n", true, 0},
        {"spaced key", kFeatures + "[ extra ]\n", true, 0},
        {"nested arrays over lines", kFeatures + "[extra]\nv = [\n[\n1\n],\n[ [2]]\n]\n", true, 0},
        {"bracket lines in strings and comments",
         kFeatures + "[extra]\ns = \"\"\"\n[\n[=\\\"\"\"\"\nl = '''\n[[#\n'''\n# [=\n", true, 0},
    };
    const size_t before = lines_in(manifest_with(""));
    for (const auto &c : cases) {
        // An accepted manifest stays registered, so without this the package count would carry
        // over from the case before.
        reset_for_tests();
        const std::string text = manifest_with(c.extra);
        // The scan is checked by itself first and then through manifest_text. The first check
        // gives the line, the second shows that the refusal reaches the caller and registers no
        // package.
        EXPECT_EQ(toml_unsafe_line(text), c.line ? before + c.line : 0) << c.what;
        EXPECT_EQ(manifest_text(text, kGame), c.accepted) << c.what;
        EXPECT_EQ(packages.size(), c.accepted ? 1u : 0u) << c.what;
    }
}

TEST_F(PreloadedTest, ManifestRefusalsTable) {
    // An option may not be called enabled because its value is stored under its id in the section
    // where the feature's own enabled key stands. A legacy file has to be a plain name, which
    // keeps the lookup in the settings directory. Two options with the same id would share one
    // key.
    struct Case {
        const char *what;
        std::string text;
        // False means that the manifest is malformed. True with 0 packages means that it is well
        // formed but has no target for this game with a usable digest, which is not an error.
        bool accepted;
        size_t packages;
    } cases[] = {
        {"well formed", manifest_with(kFeatures), true, 1},
        {"other game only",
         "format_version = 1\nid = \"p\"\nversion = \"1\"\nname = \"P\"\n"
         "[[target]]\ngame_id = \"other\"\nrom_sha256 = \"" +
             kDigest + "\"\n",
         true, 0},
        {"upper-case digest", manifest_with("", std::string(64, 'A')), true, 0},
        {"format 2", "format_version = 2\nid = \"p\"\nversion = \"1\"\nname = \"P\"\n", false, 0},
        {"long version",
         "format_version = 1\nid = \"p\"\nversion = \"" + std::string(65, '1') +
             "\"\nname = \"P\"\n",
         false, 0},
        {"empty name", "format_version = 1\nid = \"p\"\nversion = \"1\"\nname = \"\"\n", false, 0},
        {"id with a space", "format_version = 1\nid = \"a b\"\nversion = \"1\"\nname = \"P\"\n",
         false, 0},
        {"id of 96",
         "format_version = 1\nid = \"" + std::string(96, 'i') +
             "\"\nversion = \"1\"\nname = \"P\"\n",
         false, 0},
        {"option named enabled",
         manifest_with("[[feature]]\nid = \"f\"\nname = \"F\"\n[[option]]\nfeature = \"f\"\n"
                       "id = \"enabled\"\nlabel = \"E\"\ntype = \"boolean\"\n"),
         false, 0},
        {"duplicate option",
         manifest_with(
             "[[feature]]\nid = \"f\"\nname = \"F\"\n"
             "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"O\"\ntype = \"boolean\"\n"
             "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"O\"\ntype = \"boolean\"\n"),
         false, 0},
        {"choice without label",
         manifest_with("[[feature]]\nid = \"f\"\nname = \"F\"\n[[option]]\nfeature = \"f\"\n"
                       "id = \"o\"\nlabel = \"O\"\ntype = \"choice\"\ndefault = \"a\"\n"
                       "[[option.choice]]\nvalue = \"a\"\n"),
         false, 0},
        {"step 0",
         manifest_with("[[feature]]\nid = \"f\"\nname = \"F\"\n[[option]]\nfeature = \"f\"\n"
                       "id = \"o\"\nlabel = \"O\"\ntype = \"integer\"\nstep = 0\n"),
         false, 0},
        {"unknown type",
         manifest_with("[[feature]]\nid = \"f\"\nname = \"F\"\n[[option]]\nfeature = \"f\"\n"
                       "id = \"o\"\nlabel = \"O\"\ntype = \"text\"\n"),
         false, 0},
        {"legacy file with a slash",
         manifest_with(kFeatures + "[[legacy_settings]]\nfeature = \"music\"\nfile = \"a/b\"\n"),
         false, 0},
        {"target not a table",
         "format_version = 1\nid = \"p\"\nversion = \"1\"\nname = \"P\"\n"
         "target = [1]\n",
         false, 0},
        {"not toml", "format_version = = 1", false, 0},
    };
    for (const Case &c : cases) {
        reset_for_tests();
        EXPECT_EQ(manifest_text(c.text, kGame), c.accepted) << c.what;
        EXPECT_EQ(packages.size(), c.packages) << c.what;
    }
}

TEST_F(PreloadedTest, ManifestDefaultsAndChannels) {
    ASSERT_TRUE(manifest_text(
        manifest_with("[[feature]]\nid = \"f\"\nname = \"F\"\nchannel = \"beta\"\n"
                      "[[feature]]\nid = \"g\"\nname = \"G\"\nchannel = \"experimental\"\n"
                      "default_enabled = true\nhidden = true\n"
                      "[[option]]\nfeature = \"g\"\nid = \"o\"\nlabel = \"O\"\ntype = \"integer\"\n"
                      "min = 3\nmax = 9\n"),
        kGame));
    const Package &p = packages[0];
    // "beta" does not set the channel flag; of the two names used here, only "experimental" does.
    EXPECT_EQ(p.features[0].channel, 0);
    EXPECT_EQ(p.features[0].group, "General");
    EXPECT_EQ(p.features[1].channel, 1);
    EXPECT_TRUE(p.features[1].enabled);
    EXPECT_TRUE(p.features[1].hidden);
    // No default is given, so the minimum 3 is used, held as text like every option value here.
    EXPECT_EQ(p.features[1].options[0].default_value, "3");
    EXPECT_EQ(p.features[1].options[0].group, "General");
}

TEST_F(PreloadedTest, VersionOrderTable) {
    // Parts are compared as numbers, so 1.10.0 is newer than 1.9.9. A missing part counts as 0, a
    // release is newer than its own release candidate, and a fourth part does not count. Equal
    // versions are not newer, in either order.
    struct Case {
        const char *a, *b;
        bool newer;
    } cases[] = {
        {"1.10.0", "1.9.9", true},        {"1.2", "1.2.0-rc1", true},
        {"1.2.0-rc2", "1.2.0-rc1", true}, {"1.2.3", "1.2.3", false},
        {"1.2.0-rc1", "1.2", false},      {"2", "10", false},
        {"1.0.0.5", "1.0.0", false},      {"", "0", false},
    };
    for (const Case &c : cases) EXPECT_EQ(newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST_F(PreloadedTest, AnOlderManifestLeavesTheFirstPackage) {
    ASSERT_TRUE(manifest_text(manifest_with(kFeatures), kGame));
    std::string older = manifest_with("[[feature]]\nid = \"x\"\nname = \"X\"\n");
    // The first "1.0" in the text is the version, as format_version is a bare 1, so this changes
    // nothing else.
    older.replace(older.find("1.0"), 3, "0.9");
    // The older manifest is valid and therefore accepted, although the package already registered
    // stays in place.
    ASSERT_TRUE(manifest_text(older, kGame));
    EXPECT_EQ(packages[0].version, "1.0");
    std::string later = older;
    later.replace(later.find("0.9"), 3, "1.1");
    ASSERT_TRUE(manifest_text(later, kGame));
    // A newer version takes the place of the package with the same id and does not add a second
    // entry.
    EXPECT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].version, "1.1");
}

class OverlayTest : public PreloadedTest {
protected:
    void SetUp() override {
        // The base goes first because it clears the packages. The manifest then has to be in place
        // before start, and the provider comes last, since without a package the built-in table
        // would be returned.
        PreloadedTest::SetUp();
        ASSERT_TRUE(manifest_text(manifest_with(kFeatures), kGame));
        start("");
        p = app_config_video_mods(nullptr, settings().c_str());
    }
    const RecompLauncherCModProvider *p = nullptr;
};

TEST_F(OverlayTest, OwnPackagesComeFirst) {
    ASSERT_EQ(p, &provider);
    // One package of its own and three built-in ones make 4; two features and three built-in ones
    // make 5.
    EXPECT_EQ(p->package_count(nullptr), 4);
    EXPECT_EQ(p->features(nullptr), 5);
    RecompLauncherCModPackage pkg{};
    ASSERT_TRUE(p->package_get(nullptr, 0, &pkg));
    EXPECT_STREQ(pkg.id, "pack");
    ASSERT_TRUE(p->package_get(nullptr, 1, &pkg));
    EXPECT_STREQ(pkg.id, "playtest-diagnostics");
    RecompLauncherCModFeature f{};
    // The two own features take indexes 0 and 1, so the built-in features begin at 2. The overlay
    // has to subtract its own count before it asks the table underneath.
    ASSERT_TRUE(p->feature_get(nullptr, 2, &f));
    EXPECT_STREQ(f.id, "replay");
    ASSERT_TRUE(p->feature_get(nullptr, 1, &f));
    EXPECT_STREQ(f.id, "speed");
    EXPECT_STREQ(f.group, "Play");
    EXPECT_STREQ(f.author, "Someone");
    EXPECT_STREQ(f.package_version, "1.0");
    // Unknown packages pass through; unknown features of an own one do not.
    EXPECT_TRUE(p->enable(nullptr, "audio-output", "unfiltered", 1));
    EXPECT_EQ(g_app_config.bypass_filter, 1);
    // "unfiltered" exists in a built-in package, but the package id decides who answers, and the
    // call is not handed on once that id is an own one.
    EXPECT_FALSE(p->enable(nullptr, "pack", "unfiltered", 1));
}

TEST_F(OverlayTest, NotesFollowTheSelectedImage) {
    RecompLauncherCModFeature f{};
    // A well-formed hash that differs from the digest in the manifest's target.
    genesis_preloaded_mod_set_image_hash(std::string(64, 'b').c_str());
    ASSERT_TRUE(p->feature_get(nullptr, 0, &f));
    // A mismatch is not mentioned while the feature is off. The note appears only after enable,
    // and then as the status, as has_note and as a diagnostic together.
    EXPECT_STREQ(f.status, "Off");
    EXPECT_EQ(f.has_note, 0);
    ASSERT_TRUE(p->enable(nullptr, "pack", "music", 1));
    ASSERT_TRUE(p->feature_get(nullptr, 0, &f));
    EXPECT_STREQ(f.status, kMismatchNote);
    EXPECT_EQ(f.has_note, 1);
    EXPECT_EQ(p->diagnostics(nullptr, "pack", "music"), 1);
    RecompLauncherCModDiagnostic d{};
    ASSERT_TRUE(p->diagnostic_get(nullptr, "pack", "music", 0, &d));
    EXPECT_EQ(d.severity, 2);
    EXPECT_STREQ(d.title, "Music");
    // Nothing is re-registered: feature_get compares with the hash set last, so the status changes
    // at the next query.
    genesis_preloaded_mod_set_image_hash(kDigest.c_str());
    ASSERT_TRUE(p->feature_get(nullptr, 0, &f));
    EXPECT_STREQ(f.status, "Enabled at next game start");
    genesis_preloaded_mod_set_image_hash("");
    ASSERT_TRUE(p->feature_get(nullptr, 0, &f));
    EXPECT_EQ(f.has_note, 0);
}

TEST_F(OverlayTest, RefusedValuesAndTheirMessage) {
    EXPECT_FALSE(p->set_option(nullptr, "pack", "music", "track", "c"));
    EXPECT_STREQ(p->last_error(nullptr), "Choose a value offered by this mod.");
    ASSERT_TRUE(p->enable(nullptr, "pack", "music", 1));
    // A call that succeeds clears the message of the refusal before it.
    EXPECT_STREQ(p->last_error(nullptr), "");
    // The maximum itself is valid, being two steps of 5 above the minimum 0.
    ASSERT_TRUE(p->set_option(nullptr, "pack", "speed", "pace", "10"));
    RecompLauncherCModOption o{};
    ASSERT_TRUE(p->option_get(nullptr, "pack", "speed", 0, &o));
    EXPECT_STREQ(o.value, "10");
    EXPECT_EQ(o.type, kModOptionInteger);
    EXPECT_EQ(o.step, 5);
    RecompLauncherCModChoice c{};
    ASSERT_TRUE(p->choice_get(nullptr, "pack", "music", "track", 1, &c));
    EXPECT_STREQ(c.label, "B");
    ASSERT_TRUE(p->commit(nullptr, ""));
    // speed was never enabled, yet its pace is saved, so the value is there when the player turns
    // it on later.
    EXPECT_NE(app_test::read_text(settings())
                  .find("[mods.preloaded/pack/speed]\nenabled = 0\n"
                        "pace = \"10\""),
              std::string::npos);
}

TEST_F(OverlayTest, TheCatalogErrorIsTheFirstDiagnostic) {
    // Set by hand, since the text alone makes the catalog report one entry.
    catalog_error = "Bundled mod settings are unavailable. The original game is selected.";
    EXPECT_EQ(p->catalog_count(nullptr), 1);
    RecompLauncherCModDiagnostic d{};
    ASSERT_TRUE(p->catalog_get(nullptr, 0, &d));
    EXPECT_STREQ(d.title, "Bundled mods");
    // With one entry only index 0 is valid. Both the index behind it and a negative one are
    // refused.
    EXPECT_FALSE(p->catalog_get(nullptr, 1, &d));
    EXPECT_FALSE(p->catalog_get(nullptr, -1, &d));
}

// Stands outside the fixture, so it has to clear the packages itself.
TEST(PreloadedWrap, WithoutPackagesTheBuiltInTableIsUsed) {
    reset_for_tests();
    // The file does not have to exist, because asking for the table needs only its path.
    const RecompLauncherCModProvider *p = app_config_video_mods(nullptr, "/nowhere/settings.ini");
    EXPECT_NE(p, &provider);
    EXPECT_EQ(p->diagnostics, nullptr);
}

}  // namespace
