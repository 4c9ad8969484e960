/*
 * Feeds manifest text to the parser and checks both what it accepts and the exact message it gives
 * for what it refuses. The id rules and the value parsers are called directly first, then
 * manifests put together from a shared head and feature block are parsed whole, and last come
 * files read from disk. Manifest text goes through one helper that returns result, error and
 * package together, so a failed check can print the error. The line numbers in the expected
 * messages depend on the length of the shared blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "mods/manifest.h"
#include "tests/mods/zip_builder.h"

using namespace RevazeRov;

namespace {

// Seven lines with the package fields and one target. It ends inside [[target]], so text appended
// to it has to open a section of its own before it sets other keys.
const std::string kHead =
    "format_version = 1\nid = \"hud\"\nversion = \"1.0.0\"\nname = \"Hud\"\n"
    "[[target]]\ngame_id = \"g\"\nrom_sha256 = \"" +
    std::string(64, 'a') + "\"\n";
const std::string kFeature = "[[feature]]\nid = \"main\"\nname = \"Main\"\n";

struct Read {
    bool ok;
    std::string error;
    Package pkg;
};

// Starts from a new Package on each call, so nothing from an earlier parse can carry over into the
// checks.
Read parse(const std::string &text) {
    Read r;
    r.ok = parse_manifest_text(text, r.pkg, &r.error);
    return r;
}

TEST(ModIds, IdentifierAndDigestRules) {
    // Reserved device names must match whole to be refused, so console, com0 and com10 pass.
    for (const char *ok : {"mod.hud", "1.0.0", "com10", "com0", "a", "a-b_c", "console"})
        EXPECT_TRUE(valid_id(ok)) << ok;
    // A reserved name stays reserved with something after a dot, as in con.txt and aux.x. The
    // other texts break the character rules: empty, a leading or trailing dot, an upper-case
    // letter, a slash, a space.
    for (const char *bad :
         {"", "con.txt", "lpt3", ".hidden", "a.", "Mod", "a/b", "nul", "aux.x", "com1", "a b"})
        EXPECT_FALSE(valid_id(bad)) << bad;
    // 96 characters is the longest id accepted, 97 the first length refused.
    EXPECT_TRUE(valid_id(std::string(96, 'a')));
    EXPECT_FALSE(valid_id(std::string(97, 'a')));
    EXPECT_TRUE(valid_sha256(std::string(64, 'f')));
    // The same digest in capitals is refused, and so is g, the first letter past the hex digits.
    EXPECT_FALSE(valid_sha256(std::string(64, 'F')));
    EXPECT_FALSE(valid_sha256(std::string(63, 'a')));
    EXPECT_FALSE(valid_sha256(std::string(63, 'a') + "g"));
}

TEST(ModValues, ParsersFollowTheSubset) {
    std::string s;
    // The raw literal hands the backslashes to the parser unchanged. Spaces around the quotes are
    // dropped and each two-character escape becomes one character.
    EXPECT_TRUE(parse_string(R"( "a\"b\\c\n\r\t" )", s));
    EXPECT_EQ(s, "a\"b\\c\n\r\t");
    EXPECT_TRUE(parse_string(R"("a"b")", s));  // an unescaped quote inside is ordinary
    EXPECT_EQ(s, "a\"b");
    EXPECT_TRUE(parse_string("\"\"", s));
    EXPECT_EQ(s, "");
    // A lone quote cannot be opening and closing mark at once. In the fourth text the last quote
    // is escaped, so the value has no end.
    for (const char *bad : {"'x'", "\"", "x", R"("a\")", R"("\q")", R"("ab)"})
        EXPECT_FALSE(parse_string(bad, s)) << bad;
    int64_t n = 7;
    EXPECT_TRUE(parse_int("+05", n));
    EXPECT_EQ(n, 5);
    // The smallest value has no positive counterpart in int64_t, so reading the digits as a
    // positive int64_t and negating afterwards would overflow.
    EXPECT_TRUE(parse_int("-9223372036854775808", n));
    EXPECT_EQ(n, INT64_MIN);
    // The first text is INT64_MAX + 1, the nearest value that does not fit.
    for (const char *bad : {"9223372036854775808", "1_000", "0x10", "\"1\"", "", "+", "1.5"}) {
        // Set again before each try to catch a parser that writes its output and then fails: the
        // value must still be 7 afterwards.
        n = 7;
        EXPECT_FALSE(parse_int(bad, n)) << bad;
        EXPECT_EQ(n, 7);
    }
    bool b = false;
    // Outer spaces are allowed, but the case must match, and a quoted word is a string rather than
    // a boolean.
    EXPECT_TRUE(parse_bool(" true ", b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(parse_bool("True", b));
    EXPECT_FALSE(parse_bool("\"false\"", b));
}

TEST(ModManifest, MinimalFileAndDefaults) {
    Read r = parse(
        kHead + kFeature +
        "[[resource]]\nfeature = \"main\"\nid = \"rom\"\nlabel = \"ROM\"\n"
        "[[external_rom]]\nfeature = \"main\"\nid = \"dir\"\nlabel = \"D\"\nformat = \"folder\"\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.pkg.format_version, 1);
    EXPECT_EQ(r.pkg.features[0].group, "General");
    EXPECT_EQ(r.pkg.features[0].channel, "stable");
    EXPECT_FALSE(r.pkg.features[0].default_enabled);
    // Both section kinds fill the same list in file order, so index 0 is the [[resource]] entry
    // and index 1 the [[external_rom]] one. ASSERT stops the test before a short list is indexed.
    ASSERT_EQ(r.pkg.resources.size(), 2u);
    EXPECT_EQ(r.pkg.resources[0].file_patterns, "*");
    EXPECT_EQ(r.pkg.resources[0].file_description, "Owner resource");
    EXPECT_TRUE(r.pkg.resources[0].required);
    // The "*" default does not apply to a folder, and the format word "folder" counts as a
    // directory.
    EXPECT_EQ(r.pkg.resources[1].file_patterns, "");
    EXPECT_TRUE(resource_is_directory(r.pkg.resources[1]));
}

TEST(ModManifest, LinesCommentsAndSections) {
    // A "#" inside quotes is kept, an escaped quote does not end the value,
    // a "#" after the closing quote starts a comment; CRLF reads like LF.
    Read r =
        parse(kHead + "[[feature]]\r\nid = \"main\"\r\nname = \"a#b \\\"c\\\" # d\" # note\r\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.pkg.features[0].name, "a#b \"c\" # d");

    // A package key after a header belongs to the current section.
    r = parse(kHead + kFeature + "name = \"Renamed\"\n");
    ASSERT_TRUE(r.ok) << r.error;
    // The second name replaces "Main" within the same section; a repeated key is not an error
    // here.
    EXPECT_EQ(r.pkg.features[0].name, "Renamed");
    EXPECT_EQ(r.pkg.name, "Hud");

    // A choice placed after a later feature header still joins the last option.
    r = parse(kHead + kFeature +
              "[[option]]\nfeature = \"main\"\nid = \"mode\"\nlabel = \"Mode\"\ntype = \"choice\"\n"
              "default = \"b\"\n[[feature]]\nid = \"other\"\nname = \"O\"\n"
              "[[option.choice]]\nvalue = \"b\"\nlabel = \"B\"\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.pkg.options[0].choices.size(), 1u);

    // Defaults of every kind, requires lists, spaces inside header brackets.
    r = parse(kHead +
              "[[ feature ]]\nid = \"main\"\nname = \"M\"\nrequires = \"a/b, c/d\"\n"
              "[[option]]\nfeature = \"main\"\nid = \"n\"\nlabel = \"N\"\ntype = \"integer\"\n"
              "min = 0\nmax = 10\ndefault = +05\nstep = 5\n"
              "[[option]]\nfeature = \"main\"\nid = \"flag\"\nlabel = \"F\"\ndefault = true\n");
    ASSERT_TRUE(r.ok) << r.error;
    // The list is split at the comma and the space after it is removed.
    EXPECT_EQ(r.pkg.features[0].requires_, (std::vector<std::string>{"a/b", "c/d"}));
    // The default is kept as text in normal form, so +05 is stored as 5.
    EXPECT_EQ(r.pkg.options[0].default_, "5");
    // No type key was given, which makes the option a boolean.
    EXPECT_EQ(r.pkg.options[1].default_, "true");

    // Plugins attach to the named feature; an empty plugin section adds nothing.
    r = parse(kHead + kFeature +
              "[[plugin]]\nfeature = \"main\"\nid = \"hud\"\n[[plugin]]\n"
              "[[plugin]]\nid = \"cam\"\nfeature = \"main\"\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Either key order works inside a plugin section, and the plugins keep their file order.
    EXPECT_EQ(r.pkg.features[0].plugins, (std::vector<std::string>{"hud", "cam"}));
}

TEST(ModManifest, EveryRefusalHasItsMessage) {
    // Without a type key this is a boolean option. Its label turns up in the messages that name
    // the option.
    const std::string opt = "[[option]]\nfeature = \"main\"\nid = \"o\"\nlabel = \"Speed\"\n";
    const std::string res = "[[resource]]\nfeature = \"main\"\nid = \"r\"\nlabel = \"R\"\n";
    struct Case {
        std::string text, error;
    } cases[] = {
        {kHead + kFeature + "[package]\n", "invalid manifest line 11"},
        {kHead + kFeature + "[[x\n", "invalid manifest line 11"},
        {kHead + kFeature + "[[]\n", "invalid manifest line 11"},
        {kHead + kFeature + "[[]]\n", "unsupported manifest section [[]]"},
        {kHead + kFeature + "[[  ]]\n", "unsupported manifest section [[]]"},
        {kHead + kFeature + "[[table]]\n", "unsupported manifest section [[table]]"},
        {"format_version = \"1\"\n",
         "invalid or unsupported manifest field 'format_version' on line 1"},
        {"format_version = 2\n",
         "invalid or unsupported manifest field 'format_version' on line 1"},
        {"id = 'x'\n", "invalid or unsupported manifest field 'id' on line 1"},
        {"resolver = \"other\"\n", "invalid or unsupported manifest field 'resolver' on line 1"},
        {kHead + kFeature + "license = \"MIT\"\n",
         "invalid or unsupported manifest field 'license' on line 11"},
        {kHead + kFeature + "channel = \"beta\"\n",
         "invalid or unsupported manifest field 'channel' on line 11"},
        {kHead + kFeature + "requires = \"a\"\n",
         "invalid or unsupported manifest field 'requires' on line 11"},
        {kHead + kFeature + "requires = \"a/b,,c/d\"\n",
         "invalid or unsupported manifest field 'requires' on line 11"},
        {kHead + kFeature + "requires = \"a/b/c\"\n",
         "invalid or unsupported manifest field 'requires' on line 11"},
        {kHead + kFeature + "requires = \"\"\n",
         "invalid or unsupported manifest field 'requires' on line 11"},
        {kHead + kFeature + res + "size = 0\n",
         "invalid or unsupported manifest field 'size' on line 15"},
        {kHead + "[[option.choice]]\n", "option.choice appears before option"},
        {kHead + "[[plugin]]\nfeature = \"main\"\nid = \"p\"\n" + kFeature,
         "plugin has an invalid feature or id"},
        {kHead + kFeature + "[[plugin]]\nfeature = \"main\"\nid = \"Bad\"\n",
         "plugin has an invalid feature or id"},
        {"format_version = 1\nid = \"a\"\nversion = \"1\"\nname = \"n\"\n" + kFeature,
         "manifest is missing required package fields"},
        {"id = \"a\"\nversion = \"1\"\nname = \"n\"\n[[target]]\ngame_id = \"g\"\n"
         "rom_sha256 = \"" +
             std::string(64, 'a') + "\"\n" + kFeature,
         "manifest is missing required package fields"},
        {kHead + kFeature + "[[target]]\ngame_id = \"g\"\nrom_sha256 = \"ABC\"\n",
         "manifest has an invalid target"},
        {kHead + kFeature + kFeature, "manifest has an invalid or duplicate feature"},
        {kHead + kFeature + opt + opt, "manifest has an invalid option"},
        {kHead + kFeature + "[[option]]\nfeature = \"nope\"\nid = \"o\"\nlabel = \"L\"\n",
         "manifest has an invalid option"},
        {kHead + kFeature + opt + "default = \"yes\"\n", "Speed must be true or false"},
        {kHead + kFeature + opt + "type = \"choice\"\n", "Speed has an unknown choice"},
        {kHead + kFeature + opt +
             "type = \"choice\"\ndefault = \"a\"\n[[option.choice]]\n"
             "value = \"a\"\n",
         "choice option has no valid choices"},
        {kHead + kFeature + opt + "type = \"integer\"\n", "Speed is outside its allowed range"},
        {kHead + kFeature + res + res, "manifest has an invalid resource"},
        {kHead + kFeature + res + "sha256 = \"xyz\"\n", "manifest has an invalid resource sha256"},
        {kHead + kFeature + res + "format = \"zip\"\n",
         "resource format must be file or directory"},
        {kHead + kFeature + res + "format = \"directory\"\nsha256 = \"" + std::string(64, 'a') +
             "\"\n",
         "directory resources cannot declare a file hash"},
    };
    for (const Case &c : cases) {
        Read r = parse(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // Compares the whole message, so a manifest refused for another reason than the intended
        // one fails here too.
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

TEST(ModManifest, IntegerOptionRange) {
    Option o;
    o.label = "N";
    o.type = kOptionInteger;
    // Allowed values are min plus whole steps, up to and including max: here 0, 5 and 10.
    o.min = 0;
    o.max = 10;
    o.step = 5;
    for (const char *v : {"0", "5", "10"}) EXPECT_TRUE(validate_option_value(o, v, nullptr)) << v;
    std::string e;
    // 3 lies between two steps, 11 is above max, -5 is a whole step but below min, and x is no
    // integer. They share one message.
    for (const char *v : {"3", "11", "-5", "x"}) {
        EXPECT_FALSE(validate_option_value(o, v, &e)) << v;
        EXPECT_EQ(e, "N is outside its allowed range");
    }
    // A step of 0 is refused even for the minimum itself, since a remainder by 0 is undefined.
    o.step = 0;
    EXPECT_FALSE(validate_option_value(o, "0", nullptr));
    // Across the full range, value minus min is 2^64 - 1, which int64_t cannot hold, so a step
    // check done with signed subtraction would overflow.
    o.min = INT64_MIN;
    o.max = INT64_MAX;
    o.step = 1;
    EXPECT_TRUE(validate_option_value(o, "9223372036854775807", nullptr));
}

TEST(ModManifest, FileReadingAndCap) {
    auto dir =
        std::filesystem::temp_directory_path() / ("mods_manifest_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Package p;
    std::string e;
    EXPECT_FALSE(read_manifest(dir / "missing.toml", p, &e));
    EXPECT_EQ(e, "cannot open manifest: " + (dir / "missing.toml").string());
    modtest::write_file(dir / "ok.toml", kHead + kFeature);
    Package q;
    EXPECT_TRUE(read_manifest(dir / "ok.toml", q, &e)) << e;
    // A last line without a line feed is read too.
    modtest::write_file(dir / "nolf.toml", kHead + "[[feature]]\nid = \"main\"\nname = \"M\"");
    Package n;
    EXPECT_TRUE(read_manifest(dir / "nolf.toml", n, &e)) << e;
    EXPECT_EQ(n.features[0].name, "M");
    // The run of # fills the cap by itself, so the text in front of it takes the file over the
    // limit.
    std::string big = kHead + kFeature + std::string(kManifestMaxBytes, '#');
    modtest::write_file(dir / "big.toml", big);
    Package b;
    EXPECT_FALSE(read_manifest(dir / "big.toml", b, &e));
    EXPECT_EQ(e, "manifest is larger than 1 MiB: " + (dir / "big.toml").string());
    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // this cleanup.
    std::filesystem::remove_all(dir);
}

}  // namespace
