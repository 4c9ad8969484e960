#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/app_cli.h"
#include "test_util.h"

namespace {

struct Parsed {
    RunOptions o;
    int parse_rc, derive_rc;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tvxq77");
    static std::vector<std::string> keep;
    keep = args;
    std::vector<char *> argv;
    for (auto &a : keep) argv.push_back(a.data());
    Parsed p;
    run_options_defaults(&p.o);
    testing::internal::CaptureStderr();
    p.parse_rc = app_parse_command_line((int)argv.size(), argv.data(), &p.o);
    p.derive_rc = p.parse_rc ? -1 : app_derive_run_mode(&p.o);
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

TEST(CommandLine, ValuesModesAndLastArguments) {
    Parsed p = parse({"a.bin", "--max-frames", "3"});
    EXPECT_EQ(p.parse_rc, 0);
    EXPECT_STREQ(p.o.rom_path, "a.bin");

    app_test::TempDir dir;
    std::string out = dir.file("cap/sub");
    p = parse({"--capture-out", out, "--capture-to", "10", "--capture-every", "3"});
    EXPECT_EQ(p.derive_rc, 0);
    EXPECT_EQ(p.o.exit_at_frame, 11u);
    EXPECT_EQ(p.o.max_frames, 11u);
    EXPECT_EQ(p.o.capture_every, 3u);
    EXPECT_EQ(p.o.turbo, 1);
    EXPECT_EQ(p.o.no_launcher, 1);
    EXPECT_TRUE(std::filesystem::is_directory(out));

    p = parse({"--capture-wav", "x.wav", "--max-frames", "7"});
    EXPECT_EQ(p.o.exit_at_frame, 7u);

    p = parse({"--benchmark", "30"});
    EXPECT_EQ(p.derive_rc, 0);
    EXPECT_EQ(p.o.max_frames, 30u);
    EXPECT_EQ(p.o.turbo, 1);

    p = parse({"--measure-runtime", "1000000", "--runtime-uncapped"});
    EXPECT_EQ(p.derive_rc, 0);
    EXPECT_EQ(p.o.max_frames, 1000000u);
    EXPECT_EQ(p.o.turbo, 0);

    p = parse({"--pacing=accurate", "--interlace-display", "raw", "--capture-size", "640x480",
               "--capture-to", "1"});
    EXPECT_STREQ(p.o.pacing, "accurate");
    EXPECT_STREQ(p.o.interlace_display, "raw");
    EXPECT_EQ(p.o.capture_w, 640);
    EXPECT_EQ(p.o.capture_h, 480);

    p = parse({"--replay-diagnostic", "r.replay"});
    EXPECT_EQ(p.o.no_launcher, 1);
    EXPECT_TRUE(app_run_is_automated(&p.o));
    p = parse({"a.bin"});
    EXPECT_FALSE(app_run_is_automated(&p.o));
    p = parse({"a.bin", "--script-start", "0"});
    EXPECT_TRUE(app_run_is_automated(&p.o));
    p = parse({"a.bin", "--port", "0"});
    EXPECT_FALSE(app_run_is_automated(&p.o));
}

TEST(CommandLine, MeasureRuntimeCountIsDigitsInRange) {
    struct Case {
        const char *value;
        int rc;
        uint32_t frames;
    };
    const Case cases[] = {
        {"1", 0, 1},          {"00000001", 0, 1}, {"0001000000", 0, 1000000},
        {"1000001", 2, 0},    {"0", 2, 0},        {"99999999999999999999999", 2, 0},
        {"4294967297", 2, 0}, {"+5", 2, 0},       {"5 ", 2, 0},
    };
    for (const Case &c : cases) {
        Parsed p = parse({"--measure-runtime", c.value});
        EXPECT_EQ(p.parse_rc, c.rc) << c.value;
        if (!c.rc) {
            EXPECT_EQ(p.o.measure_frames, c.frames) << c.value;
        }
    }
}

// Every numeric option reads its whole value and checks its range: text that
// is not a number is a usage error naming the option and the value, never a
// silent 0 ("no limit") or a wrapped count.
TEST(CommandLine, NumericOptionsAreReadStrictly) {
    struct Case {
        const char *option, *value;
        bool ok;
    };
    const Case cases[] = {
        {"--max-frames", "nan", false},
        {"--max-frames", "inf", false},
        {"--max-frames", "12abc", false},
        {"--max-frames", "-1", false},
        {"--max-frames", "4294967296", false},
        {"--max-frames", " 5", false},
        {"--max-frames", "", false},
        {"--max-frames", "0", true},
        {"--max-frames", "4294967295", true},
        {"--exit-at-frame", "1e3", false},
        {"--capture-from", "x", false},
        {"--capture-to", "-3", false},
        {"--capture-every", "0x10", false},
        {"--snd-dump-frame", "7.5", false},
        {"--snd-dump-vint", "abc", false},
        {"--script-start", "9z", false},
        {"--script-right", "12", true},
        {"--hash-frames", "nan", false},
        {"--port", "65536", false},
        {"--port", "80", true},
        {"--target-fps", "nan", false},
        {"--target-fps", "inf", false},
        {"--target-fps", "-60", false},
        {"--target-fps", "59.94", true},
        {"--target-fps", "0x3C", false},
        {"--psg-vol-div", "two", false},
        {"--psg-vol-div", "0", false},
        {"--psg-vol-div", "-1", false},
        {"--psg-vol-div", "65", false},
        {"--psg-vol-div", "999", false},
        {"--psg-vol-div", "1", true},
        {"--psg-vol-div", "64", true},
        {"--capture-every", "0", false},
        {"--capture-every", "1", true},
        {"--pacing", "bogus", false},
        {"--pacing", "", false},
        {"--pacing", "accurate", true},
        {"--pacing=bogus", nullptr, false},
        {"--pacing=fiber", nullptr, true},
        {"--interlace-display", "bogus", false},
        {"--interlace-display", "tv", true},
        {"--interlace-display", "expanded", true},
        {"--interlace-display=bogus", nullptr, false},
        {"--interlace-display=raw", nullptr, true},
        {"--capture-size", "32x480", false},
        {"--capture-size", "640x16385", false},
        {"--capture-size", "16384x64", true},
        {"--capture-size", "640x480junk", false},
        {"--capture-size", "640x", false},
        {"--benchmark", "nan", false},
        {"--benchmark", "30x", false},
    };
    for (const Case &c : cases) {
        Parsed p = c.value ? parse({c.option, c.value}) : parse({c.option});
        EXPECT_EQ(p.parse_rc, c.ok ? 0 : 2) << c.option << " " << (c.value ? c.value : "");
        if (!c.ok) {
            const std::string name(c.option, std::strcspn(c.option, "="));
            EXPECT_NE(p.err.find(name + " requires "), std::string::npos) << p.err;
        }
    }
    Parsed p = parse({"--target-fps", "59.94", "--max-frames", "4294967295"});
    EXPECT_DOUBLE_EQ(p.o.target_fps, 59.94);
    EXPECT_EQ(p.o.max_frames, 4294967295u);
    p = parse({"--max-frames", "nan"});
    EXPECT_EQ(p.err, "--max-frames requires a whole number 0..4294967295 (got 'nan')\n");
    p = parse({"--psg-vol-div", "65"});
    EXPECT_EQ(p.err, "--psg-vol-div requires a whole number 1..64 (got '65')\n");
    p = parse({"--psg-vol-div", "64"});
    EXPECT_EQ(p.o.psg_vol_div, 64);
    EXPECT_EQ(p.err, "[audio] PSG vol div = 64\n");
    p = parse({"--capture-size", "32x480"});
    EXPECT_EQ(p.err, "--capture-size requires WxH, each 64..16384 (got '32x480')\n");
}

// Values that would leave part of the command line unused, or write where the
// player did not ask, are usage errors: two images, an empty capture folder,
// --widescreen (the view is set elsewhere), each with its reason.
TEST(CommandLine, ArgumentsThatWouldGoUnusedAreRefused) {
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"a.bin", "b.bin"}, "two images given ('a.bin' and 'b.bin'); name one\n"},
        {{"a.bin", "--max-frames", "2", "a.bin"}, "two images given ('a.bin' and 'a.bin')"},
        {{"--capture-out", "", "--max-frames", "3"}, "--capture-out requires a folder name"},
        {{"--widescreen", "off"}, "--widescreen is not an option of this build"},
        {{"--widescreen=fit"}, "--widescreen is not an option of this build"},
    };
    for (const auto &c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.parse_rc, 2) << c.said;
        EXPECT_NE(p.err.find(c.said), std::string::npos) << p.err;
        EXPECT_EQ(p.err.find("requires off"), std::string::npos) << p.err;
    }
}

// The words the options take and the modes they name, which debug.ini's
// pacing and interlace_display are read by as well; a word the command line
// refuses names no mode.
TEST(CommandLine, PacingAndInterlaceWordsNameTheirModes) {
    const struct {
        const char *word;
        int pacing, interlace;
    } cases[] = {
        {"fiber", 0, -1},     {"accurate", 1, -1}, {"tv", -1, 0},   {"original", -1, 0},
        {"squash", -1, 0},    {"raw", -1, 1},      {"full", -1, 1}, {"expanded", -1, 1},
        {"Accurate", -1, -1}, {"TV", -1, -1},      {"", -1, -1},    {"sideways", -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(app_pacing_mode_of(c.word), c.pacing);
        EXPECT_EQ(app_interlace_mode_of(c.word), c.interlace);
        EXPECT_EQ(parse({"--pacing", c.word}).parse_rc, c.pacing >= 0 ? 0 : 2);
        EXPECT_EQ(parse({"--interlace-display", c.word}).parse_rc, c.interlace >= 0 ? 0 : 2);
    }
}

}  // namespace

// A misspelt option would leave the run without what it asked for (a headless
// run that never stops): every unknown option is named, one line each, and
// the run does not start. --help lists the options and ends the parse.
TEST(CommandLine, UnknownOptionsAreNamedAndHelpListsTheOptions) {
    Parsed p = parse({"a.bin", "--max-frmes", "30", "-x", "--turbo"});
    EXPECT_EQ(p.parse_rc, 2);
    EXPECT_EQ(p.err,
              "unknown option '--max-frmes' (--help lists the options)\n"
              "unknown option '-x' (--help lists the options)\n");
    // A value option standing last is a usage error: ignoring it would
    // start another run than the one asked for.
    p = parse({"a.bin", "--max-frames"});
    EXPECT_EQ(p.parse_rc, 2);
    EXPECT_EQ(p.err, "--max-frames needs a value (--help lists the options)\n");
    for (const char *help : {"--help", "-h"}) {
        p = parse({help});
        EXPECT_EQ(p.parse_rc, 0);
        EXPECT_EQ(p.o.help, 1);
    }
    // Every option the parser takes is in the list, and every option the
    // list names is one the parser takes.
    const std::string text = app_help_text();
    std::set<std::string> listed;
    for (size_t at = text.find("\n  --"); at != std::string::npos; at = text.find("\n  --", at + 1))
        listed.insert(text.substr(at + 3, text.find_first_of(" ,\n", at + 3) - at - 3));
    std::set<std::string> taken;
    for (const AppOption *o = g_app_options; o->name; o++) {
        const char *option = o->name;
        taken.insert(option);
        const std::string entry = std::string("\n  ") + option;
        EXPECT_TRUE(text.find(entry + " ") != std::string::npos ||
                    text.find(entry + ",") != std::string::npos)
            << option;
        p = parse({option, "1"});
        EXPECT_EQ(p.err.find("unknown option"), std::string::npos) << option;
        // Standing last, an option that takes a value is refused, with its
        // name; one that takes none is taken as it is.
        p = parse({"a.bin", option});
        if (o->takes_value) {
            EXPECT_EQ(p.parse_rc, 2) << option;
            EXPECT_EQ(p.err.rfind(std::string(option) + " ", 0), 0u) << p.err;
        } else {
            EXPECT_EQ(p.err.find("needs a value"), std::string::npos) << option;
        }
    }
    EXPECT_EQ(listed, taken);
}
