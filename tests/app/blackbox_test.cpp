// Runs the real executable headless on synthetic images.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "blackbox_fixture.h"
#include "test_util.h"
#include "tests/support/synthetic_rom.h"

namespace {

using app_test::Blackbox;
using app_test::Result;

// Every case is a command line the program must reject by itself, with status 2 and a message of
// its own. The image path put in front names no file, so a run that got as far as opening it would
// show a different error.
TEST_F(Blackbox, UsageErrorsExitWithStatus2BeforeTheImageIsRead) {
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    // The values sit around the limits: 0 and 1000001 are the nearest whole numbers outside
    // 1..1000000, and 640x20000 has a width in range but a height above 16384. Messages are
    // matched as substrings, so the "--widescreen off" case checks just the opening words of the
    // longer text above it.
    const Case cases[] = {
        {{"--benchmark"}, "--benchmark requires a positive frame count\n"},
        {{"--benchmark", "0"}, "--benchmark requires a positive frame count\n"},
        {{"--measure-runtime"}, "--measure-runtime requires a positive frame count\n"},
        {{"--measure-runtime", "0"}, "--measure-runtime requires 1..1000000 frames\n"},
        {{"--measure-runtime", "12ab"}, "--measure-runtime requires 1..1000000 frames\n"},
        {{"--measure-runtime", "-5"}, "--measure-runtime requires 1..1000000 frames\n"},
        {{"--measure-runtime", "1000001"}, "--measure-runtime requires 1..1000000 frames\n"},
        {{"--measure-runtime", "5", "--benchmark", "5"},
         "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n"},
        {{"--measure-runtime", "5", "--turbo"},
         "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n"},
        {{"--measure-runtime", "5", "--max-frames", "2"},
         "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n"},
        {{"--measure-runtime", "5", "--capture-to", "3"},
         "--capture-* cannot combine with --benchmark/--measure-runtime\n"},
        {{"--benchmark", "5", "--capture-every", "2"},
         "--capture-* cannot combine with --benchmark/--measure-runtime\n"},
        {{"--runtime-uncapped"}, "--runtime-uncapped requires --measure-runtime\n"},
        {{"--capture-from", "4"},
         "capture mode needs --exit-at-frame, --capture-to or --max-frames\n"},
        {{"--capture-size", "10x10", "--max-frames", "1"},
         "--capture-size requires WxH, each 64..16384 (got '10x10')\n"},
        {{"--capture-size", "wide", "--max-frames", "1"},
         "--capture-size requires WxH, each 64..16384 (got 'wide')\n"},
        {{"--capture-size", "640x20000", "--max-frames", "1"},
         "--capture-size requires WxH, each 64..16384 (got '640x20000')\n"},
        {{"--widescreen"},
         "--widescreen is not an option of this build: the widescreen view is set in the runtime "
         "menu, by widescreen in settings.ini or by GENESIS_WIDESCREEN\n"},
        {{"--widescreen", "off"}, "--widescreen is not an option of this build"},
        {{"--max-frames", "2", "--input-script"},
         "--input-script needs a value (--help lists the options)\n"},
        {{"--max-frames", "2", "--psg-vol-div", "0"},
         "--psg-vol-div requires a whole number 1..64 (got '0')\n"},
        {{"--max-frames", "2", "--pacing", "bogus"},
         "--pacing requires fiber or accurate (got 'bogus')\n"},
        {{"--capture-to", "2", "--capture-every", "0"},
         "--capture-every requires a whole number 1..4294967295 (got '0')\n"},
        {{"--capture-out", "", "--capture-to", "2"},
         "--capture-out requires a folder name (got '')\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        // The image comes first because the cases hold options alone, and some end in an option
        // that lacks its value; a path added at the end would be taken as that value.
        args.insert(args.begin(), dir.file("missing.bin"));
        Result r = run(args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The image reader starts its error with "fopen", as the missing-image case of the next
        // test shows, so its absence means the options were judged first.
        EXPECT_EQ(r.err.find("fopen"), std::string::npos);
    }
}

// Covers the refusals after the options have been accepted: the data folder, the replay log, the
// image's path, size and checksum, and a state to load. Each case carries its own environment, and
// one run per case keeps the refusals apart.
TEST_F(Blackbox, StartUpRefusals) {
    std::string longdir(511, 'd');  // "/" and 510 characters
    longdir[0] = '/';
    // The order matters: the byte is changed after match_build_identity, so the CRC-32 no longer
    // fits and the image is refused. Changing it first would let the match make up for it, which
    // is what the evidence test further down relies on.
    tvxq_test::SyntheticRom changed;
    changed.match_build_identity();
    changed.put8(0x1234, 0x55);
    std::string changed_path = dir.file("changed.bin");
    ASSERT_TRUE(changed.write_file(changed_path));
    // Two sizes reach two different checks. One byte more than the good image gives 2097153 and
    // the identity message, while 9 x 1024 x 1024 = 9437184 bytes is already outside the range the
    // loader accepts.
    std::string big = dir.file("big.bin"), huge = dir.file("huge.bin");
    app_test::write_text(big, app_test::read_text(good) + "x");
    app_test::write_text(huge, std::string(9 * 1024 * 1024, '\0'));

    // Both checksums are computed here, the expected one from a fresh matched image, so the
    // message can be compared in full without a CRC constant in the test.
    char crc_msg[256];
    std::snprintf(crc_msg, sizeof crc_msg,
                  "ROM identity mismatch for Tovrik VXQ 77: CRC32=%08X, expected=%08X. "
                  "Refusing to execute address-specific recompiled code.\n",
                  changed.crc(), tvxq_test::SyntheticRom().match_build_identity().crc());

    // With user_dir false, run() leaves GENESIS_USER_DIR unset, so the program sees the case's own
    // value or none at all. The env entries come after the fixture's settings on the command line.
    struct Case {
        std::vector<std::string> args, env;
        bool user_dir;
        int status;
        std::string message;
    };
    // The message names the file the program reads the image's path from.
    std::string no_rom_message =
        "[rom] Noninteractive launch requires a readable ROM path; pass the original image on the "
        "command line or prefill ";
    no_rom_message.append(data).append("/rom-TVXQ77.cfg.\n");
    // The same missing.bin appears twice because --max-frames makes the launch noninteractive:
    // with it the program asks for a readable path, without it the open itself fails. The case
    // with an unusable PATH still starts, since run() calls timeout by its full path, but no file
    // picker can be found.
    const Case cases[] = {
        {{good, "--max-frames", "1"},
         {"GENESIS_USER_DIR=relative/dir"},
         false,
         1,
         "GENESIS_USER_DIR must be an absolute directory path\n"},
        // An option's value that reads --help asks for no help.
        {{good, "--max-frames", "1", "--framelog", "--help"},
         {"GENESIS_USER_DIR=relative/dir"},
         false,
         1,
         "GENESIS_USER_DIR must be an absolute directory path\n"},
        {{good, "--max-frames", "1"},
         {"GENESIS_USER_DIR=" + longdir},
         false,
         1,
         "GENESIS_USER_DIR must be an absolute directory path\n"},
        {{good, "--replay-diagnostic", dir.file("r.replay")},
         {},
         false,
         1,
         "Replay needs a separate application storage folder.\n"},
        {{good, "--replay-diagnostic", dir.file("r.replay")},
         {},
         true,
         1,
         "[feedback-replay] " + dir.file("r.replay") +
             ": cannot open the log: No such file or directory\n"
             "[feedback-replay] cannot restore recorded mods\n"},
        {{"--max-frames", "1"}, {}, true, 1, no_rom_message},
        {{dir.file("missing.bin"), "--max-frames", "1"},
         {},
         true,
         1,
         "[rom] Noninteractive launch requires a readable ROM path"},
        {{dir.file("missing.bin")},
         {},
         true,
         1,
         "fopen: " + dir.file("missing.bin") + ": No such file or directory\n"},
        // Interactive, no image and no picker on the PATH.
        {{},
         {"PATH=/nonexistent"},
         true,
         1,
         std::string("Usage: ") + TVXQ77_EXE +
             " <rom.bin>  (or install zenity/kdialog for a file picker)\n"},
        {{big, "--max-frames", "1"},
         {},
         true,
         1,
         "ROM identity mismatch for Tovrik VXQ 77: size=2097153, expected=2097152. Refusing to "
         "execute address-specific recompiled code.\n"},
        {{changed_path, "--max-frames", "1"}, {}, true, 1, crc_msg},
        {{huge, "--max-frames", "1"}, {}, true, 1, "ROM size out of range: 9437184 bytes\n"},
        {{good, "--max-frames", "1", "--load-state", dir.file("none.state")},
         {},
         true,
         2,
         "[capture] --load-state failed: " + dir.file("none.state") + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        Result r = run(c.args, c.env, c.user_dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The status 2 case, a state that cannot be loaded, is exempt from this check; the status
        // 1 refusals must come before a window is opened.
        if (c.status == 1) {
            EXPECT_EQ(r.err.find("[VIDEO] window"), std::string::npos);  // before SDL starts
        }
    }
}

// All runs of this test share one data folder, so the two ini files written here also apply to the
// later runs, and the cfg file written near the end serves just the last one.
TEST_F(Blackbox, MaxFramesAndTheDataFolder) {
    app_test::write_text(data + "/settings.ini", "[video]\nwindow_scale = 3\n");
    app_test::write_text(data + "/debug.ini", "target_fps = 50\n");
    // Two images would leave one unused: refused before anything is read.
    Result r = run({dir.file("first-missing.bin"), good, "--max-frames", "3"});
    // The first name does not exist and the second is good; the status and the message must come
    // from the count of names, not from trying either file.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("two images given ('" + dir.file("first-missing.bin") + "' and '" + good +
                         "'); name one\n"),
              std::string::npos)
        << r.err;
    r = run({good, "--max-frames", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[DONE] 3 frames completed\n"), std::string::npos);
    // The size shows that settings.ini was read: at scale 3, 960x672 is 320x224 enlarged. The 50
    // fps on the next line does the same for debug.ini.
    EXPECT_NE(r.err.find("[VIDEO] window 960x672 (4:3)\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[pacer] target frame rate: 50.0000 fps\n"), std::string::npos);
    // Reaching the frame limit leaves running at 1; a run ended by a quit reports running=0, as
    // the SIGTERM test checks.
    EXPECT_NE(r.err.find("[session] loop ended: running=1 frame=3\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(data + "/dispatch_misses.toml"));

    // --load-state runs after the state files' folder is known: a bare name
    // is looked for in the data folder.
    r = run({good, "--max-frames", "1", "--load-state", "bare.state"});
    EXPECT_EQ(r.status, 2) << r.err;
    // run() starts the program in the separate work folder, so a name resolved against the working
    // folder would give another path in this message.
    EXPECT_NE(r.err.find("[LOAD] empty/missing " + data + "/bare.state\n"), std::string::npos)
        << r.err;

    // The last ROM from rom-TVXQ77.cfg serves an automated run without an argument.
    app_test::write_text(data + "/rom-TVXQ77.cfg", "  " + good + "  \n");
    // The cfg line has blanks on both sides of the path, so this run succeeds only if they are
    // trimmed before the file is opened.
    r = run({"--max-frames", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[DONE] 2 frames completed\n"), std::string::npos);
}

// The benchmark's result is meant for other programs: one line on the standard output, a fixed
// prefix followed by a JSON object. The test checks that there is exactly one, then its values,
// then the order of its keys.
TEST_F(Blackbox, BenchmarkPrintsOneJsonLine) {
    Result r = run({good, "--benchmark", "60"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    size_t pos = 0;
    while ((pos = r.out.find("KORVANE_BENCHMARK ", pos)) != std::string::npos) {
        size_t end = r.out.find('\n', pos);
        // The prefix with its trailing space is 18 characters long, so the text kept runs from the
        // opening brace to just before the line's end.
        lines.push_back(r.out.substr(pos + 18, end - pos - 18));
        pos = end;
    }
    // This has to be an ASSERT, because lines[0] is read right after it.
    ASSERT_EQ(lines.size(), 1u);
    auto j = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(j["game"], "TVXQ77");
    EXPECT_EQ(j["frames"], 60);
    EXPECT_EQ(j["requested_frames"], 60);
    EXPECT_EQ(j["complete"], true);
    EXPECT_EQ(j["workload_scope"], "uncapped-core");
    EXPECT_EQ(j["vdp_plane_impl"], "BATCHED");
    EXPECT_EQ(j["host_wait_native"], false);
    // Just the length is checked: a 64-bit hash written in hexadecimal with leading zeros is 16
    // digits. The digits themselves depend on the emulated state.
    EXPECT_EQ(j["state_fnv1a64"].get<std::string>().size(), 16u);
    EXPECT_GE(j["seconds"].get<double>(), 0.0);
    // The order is checked on the raw text because nlohmann's default object type sorts its keys,
    // so the parsed value no longer shows how they were written.
    const char *order[] = {"game",
                           "frames",
                           "seconds",
                           "fps",
                           "ms_per_frame",
                           "cpu_seconds",
                           "cpu_fps",
                           "cpu_cycles",
                           "cycles_per_frame",
                           "state_fnv1a64",
                           "audio_state_fnv1a64",
                           "vdp_plane_impl",
                           "host_wait_native",
                           "rb_digest_impl",
                           "workload_scope",
                           "requested_frames",
                           "complete",
                           "audio_flushes",
                           "mixed_fm_frames",
                           "mixed_psg_frames",
                           "audio_pushed_frames",
                           "audio_overflow_drops",
                           "native_register_spans",
                           "native_direct_calls",
                           "native_direct_tails"};
    size_t at = 0;
    for (const char *k : order) {
        // Each search starts where the previous key was found, so a key that comes too early is
        // missed and fails. The quotes and the colon keep "fps" from matching inside "cpu_fps".
        // Additional keys between the listed ones would pass.
        size_t p = lines[0].find(std::string("\"") + k + "\":", at);
        ASSERT_NE(p, std::string::npos) << k;
        at = p;
    }
    EXPECT_NE(r.err.find("KORVANE_BENCHMARK_RENDERER name="), std::string::npos);
}

TEST_F(Blackbox, FrameHashesAreStableAcrossRuns) {
    // The checks inside the lambda are EXPECTs because a failing ASSERT returns without a value,
    // which a lambda returning a vector cannot do.
    auto hashes = [&]() {
        Result r = run({good, "--hash-frames", "2", "--max-frames", "6"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out;
        // The whole matched text is kept, so comparing the two runs covers the frame numbers and
        // picture sizes as well as the hashes.
        std::regex re(R"(\[FBHASH\] frame=(\d+) w=(\d+) h=(\d+) hash=0x([0-9A-F]{16}))");
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), re), end; it != end; ++it)
            out.push_back(it->str());
        return out;
    };
    auto a = hashes(), b = hashes();
    // An interval of 2 over 6 frames gives lines for frames 2, 4 and 6. The count must hold before
    // a[0] and a[2] are read.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a, b);
    // The space after the number keeps "frame=2" from also matching a longer number such as 20.
    EXPECT_NE(a[0].find("frame=2 "), std::string::npos);
    EXPECT_NE(a[2].find("frame=6 "), std::string::npos);
}

// The evidence files in the data folder build up over runs of the same image and start again when
// the image changes. The first two runs show the counting, the third the change, so their order
// cannot be altered.
TEST_F(Blackbox, EvidenceSessionsFollowTheBuild) {
    Result r = run({good, "--max-frames", "2"});
    EXPECT_NE(r.err.find("; session 1 of this build\n"), std::string::npos) << r.err;
    r = run({good, "--max-frames", "2"});
    EXPECT_NE(r.err.find("; session 2 of this build\n"), std::string::npos) << r.err;
    // Two sessions of two frames each make four: the coverage file adds up over sessions instead
    // of being rewritten for the last one.
    EXPECT_NE(app_test::read_text(data + "/floor_coverage.toml").find("# frames:         4\n"),
              std::string::npos);
    // Another image with the same CRC-32 is another build.
    tvxq_test::SyntheticRom other;
    // Here the byte is changed before the match, so the image keeps the expected CRC-32 and is
    // accepted, although its contents differ from the good one. What tells the builds apart must
    // therefore be more than that checksum.
    other.put8(0x4000, 0x99);
    other.match_build_identity();
    std::string other_path = dir.file("other.bin");
    ASSERT_TRUE(other.write_file(other_path));
    // Give the file an entry so that moving it aside is visible.
    std::string text = app_test::read_text(data + "/dispatch_misses.toml");
    // The opening text of the list is 10 characters long including its line break, so the entry
    // lands as the list's first line.
    text.replace(text.find("extra = [\n") + 10, 0, "  0x001234, # session 2 frame 1\n");
    app_test::write_text(data + "/dispatch_misses.toml", text);
    r = run({other_path, "--max-frames", "1"});
    EXPECT_NE(r.err.find("; session 1 of this build\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[evidence] dispatch_misses.toml: written by a different build"),
              std::string::npos);
    // The planted address turning up under the .prev name shows that the old file was moved with
    // its contents, not emptied or overwritten.
    EXPECT_NE(app_test::read_text(data + "/dispatch_misses.prev.toml").find("0x001234"),
              std::string::npos);
}

TEST_F(Blackbox, CaptureWritesNumberedFramesAtItsInterval) {
    std::string out = dir.file("cap");
    // No --max-frames is given, so the end of the capture range has to end the run as well.
    Result r = run({good, "--capture-out", out, "--capture-from", "10", "--capture-to", "30",
                    "--capture-every", "5", "--capture-size", "320x224"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Frames 10, 15, 20, 25 and 30 fall in the range, both ends included. The files are numbered
    // by count from 0, not by frame, so they run from 000000 to 000004.
    for (int i = 0; i < 5; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%06d.png", i);
        std::string png = app_test::read_text(out + name);
        // The size is asserted first because substr(1, 3) throws on an empty string. In a PNG
        // signature the letters follow one leading byte, hence the offset of 1.
        ASSERT_GE(png.size(), 8u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG");
    }
    EXPECT_FALSE(std::filesystem::exists(out + "/frame_000005.png"));
    // The last frame is 31, not 30: the run completes one more frame after the last one captured,
    // and the [DONE] line agrees.
    EXPECT_NE(r.err.find("[capture] frames_written=5 present=320x224 wav=none last_frame=31\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[DONE] 31 frames completed\n"), std::string::npos);
}

TEST_F(Blackbox, InputScriptExitCodeEndsTheRun) {
    std::string script = dir.file("run.script");
    app_test::write_text(script, "WAIT 3\nEXIT 7\n");
    Result r = run({good, "--input-script", script});
    // The number in the EXIT directive becomes the process's own status, which lets a script
    // report its result to whoever started the program.
    EXPECT_EQ(r.status, 7) << r.err;
    EXPECT_NE(r.err.find("input_script: loaded 2 directives from " + script + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[input_script] exiting per script directive (code=7)\n"),
              std::string::npos);
    // No tick before the first frame: the opening WAIT runs at frame count 1,
    // so the EXIT behind it runs at 4.
    EXPECT_NE(r.err.find("[input_script] EXIT 7 at frame 4\n"), std::string::npos) << r.err;
    // Neither report is expected without being asked for. This is the baseline for the next run,
    // which requests both and looks for the same two prefixes.
    EXPECT_EQ(r.err.find("[presentation]"), std::string::npos);
    EXPECT_EQ(r.err.find("[HOST-TIMING]"), std::string::npos);

    // The script's exit still writes the presentation summary and the
    // requested timing dump, ahead of its own line.
    app_test::write_text(data + "/settings.ini", "[video]\npresentation_rate = 120\n");
    r = run({good, "--input-script", script}, {"GENESIS_HOST_TIMING_DUMP=1"});
    EXPECT_EQ(r.status, 7) << r.err;
    // Four ticks but three presents: EXIT runs at frame 4 before that frame is presented.
    size_t summary =
        r.err.find("[presentation] guest_ticks=4 presents=3 interpolated=0 counter_frequency=");
    size_t timing = r.err.find("[HOST-TIMING] events=");
    size_t exiting = r.err.find("[input_script] exiting per script directive (code=7)\n");
    ASSERT_NE(summary, std::string::npos) << r.err;
    ASSERT_NE(timing, std::string::npos) << r.err;
    // Order is compared through positions in the captured text: both reports must start before the
    // exit line does.
    EXPECT_LT(summary, exiting);
    EXPECT_LT(timing, exiting);
    // Removed so that the remaining runs in this test work with the default presentation settings
    // again.
    std::filesystem::remove(data + "/settings.ini");

    // A script that cannot be used refuses the run, as a bad option does,
    // instead of a headless run that never ends.
    const std::string bad = dir.file("bad.script");
    app_test::write_text(bad, "WAIT 1\nHOLD NOSUCHBUTTON\n");
    const std::string tail = dir.file("tail.script");
    // The second line is a comment more than 300 characters long that ends in "EXIT 7". If a
    // reader cut long lines into pieces, the last piece would run as a directive and end with 7;
    // status 3 shows that the line was passed over whole.
    app_test::write_text(tail, "WAIT 1\n#" + std::string(300, '-') + " EXIT 7\nEXIT 3\n");
    const struct {
        std::string script;
        int status;
        std::string message;
    } cases[] = {
        {dir.file("none.script"), 2,
         "input_script: cannot open '" + dir.file("none.script") + "'\n"},
        {bad, 2,
         "input_script: parse error at line 2: HOLD NOSUCHBUTTON (unknown button 'NOSUCHBUTTON' "
         "(UP, DOWN, LEFT, RIGHT, A, B, C or START))\n"},
        {tail, 3, "[input_script] exiting per script directive (code=3)\n"},
    };
    for (const auto &c : cases) {
        r = run({good, "--input-script", c.script});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The refusal line goes with the scripts that cannot be used. The long-comment script is
        // valid and ends by its own EXIT, so it is left out.
        if (c.status == 2) {
            EXPECT_NE(
                r.err.find("input_script: refusing to run without the script '" + c.script + "'\n"),
                std::string::npos)
                << r.err;
        }
    }
}

// A restart at an address with no routine behind it is a dispatch miss; the
// closing interpreter line counts it.
TEST_F(Blackbox, TheClosingInterpreterLineCountsDispatchMisses) {
    // The image is 200000 hexadecimal bytes long, so 1FFF00 still lies inside it, 256 bytes before
    // its end. The script has no EXIT, so --max-frames is what ends the run.
    std::string script = dir.file("restart.script");
    app_test::write_text(script, "WAIT 2\nRESTART_GAME 1FFF00\n");
    Result r = run({good, "--input-script", script, "--max-frames", "8"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    // The pattern requires zero interpreted calls while the miss counts stay open; the second
    // group is the number of raw miss events.
    ASSERT_TRUE(std::regex_search(
        r.err, m,
        std::regex(
            R"(\[INTERP\] hybrid_jmp/call_interpret: 0 total calls, (\d+) unique true-miss addrs, (\d+) raw miss events\n)")))
        << r.err;
    // One event is enough, because the exact number depends on how often the address is tried
    // again before the run ends.
    EXPECT_GE(std::stoull(m[2].str()), 1u) << m[0].str();
}

// The script reaches the real bus: a write to the VDP control port sets a
// register (the VRAM dump reports it), and checks see the bus's own values
// outside RAM, not a stand-in.
TEST_F(Blackbox, InputScriptReachesTheBus) {
    // The word 8D3F sets VDP register 13 to 3F and 8D21 sets it to 21. Dumping after each write
    // shows the register following the script, where a single dump could match a value that was
    // already there.
    std::string script = dir.file("bus.script");
    app_test::write_text(
        script,
        "WAIT 2\nWRITE_RAM16 C00004 8D3F\nDUMP_VRAM first.bin\nWAIT 1\n"
        "WRITE_RAM16 C00004 8D21\nDUMP_VRAM second.bin\nASSERT_RAM8 A10001 80\nEXIT 5\n");
    Result r = run({good, "--input-script", script});
    // Status 5 also covers the ASSERT_RAM8 line: a failed check ends the run with status 3 before
    // EXIT is reached.
    EXPECT_EQ(r.status, 5) << r.err;
    // Register 13 is the horizontal scroll table's base in 1 KiB steps.
    EXPECT_NE(r.err.find("[VRAMDUMP] wrote " + data + "/first.bin (planeA=$"), std::string::npos)
        << r.err;
    // 3F x 400 = FC00 in hexadecimal, and for the second dump 21 x 400 = 8400.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("first\\.bin \\(.* hscroll=\\$FC00\\)\n")))
        << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("second\\.bin \\(.* hscroll=\\$8400\\)\n")))
        << r.err;

    struct Case {
        const char *line;
        const char *message;
    };
    // These checks must fail, and the value they report is the point. The 16-bit read gives 0080
    // because the console is big-endian: the byte at A10000 is the high half and the one at A10001
    // the low half.
    const Case refused[] = {
        // The version port reads $80 on this machine, not $FF.
        {"ASSERT_RAM8 A10001 FF", "ASSERT_RAM8 A10001 FF failed: read 80"},
        {"ASSERT_RAM16 A10000 FFFF", "ASSERT_RAM16 A10000 FFFF failed: read 0080"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.line);
        app_test::write_text(script, std::string("WAIT 1\n") + c.line + "\nEXIT 5\n");
        r = run({good, "--input-script", script});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(std::string("reason: input_script line 2: ") + c.message + "\n"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(Blackbox, FrameLogLines) {
    std::string log = dir.file("frames.log");
    Result r = run({good, "--framelog", log, "--max-frames", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = app_test::read_text(log);
    // The frame numbers in the log start at 0, so three frames are F000 to F002. A dot does not
    // match a line break in this regex syntax, so each match stays within one line.
    std::regex line(
        R"(F00[0-2] wh=[0-9A-F]{16} mode=[0-9A-F]{2} vbl=[0-9A-F]{2} cnt=[0-9A-F]{4} .* pc=000000 .* tf=[0-9A-F]{2}\n)");
    int n = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) n++;
    // Counting the matches checks the format of all three lines at once: a line that departs from
    // the pattern lowers the count.
    EXPECT_EQ(n, 3) << text;
}

TEST_F(Blackbox, AFailedScriptAssertionWritesTheCrashReport) {
    std::string script = dir.file("assert.script");
    // The check expects 12 where the run holds 00, so it fails on purpose, and without an EXIT or
    // a frame limit the failure is what ends the run.
    app_test::write_text(script, "WAIT 2\nASSERT_RAM8 FF0000 12\n");
    // The symbol file is put in the folder that holds the image, not in the data folder or the
    // working folder. Its header line is not counted, hence one symbol loaded.
    app_test::write_text(dir.file("annotations_from_disasm.csv"),
                         "addr,name\n000200,reset_entry\n");
    Result r = run({good, "--input-script", script});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("[crash_report] loaded 1 symbols from " +
                         dir.file("annotations_from_disasm.csv") + "\n"),
              std::string::npos)
        << r.err;
    // The failed check is quoted as a script writes it.
    EXPECT_NE(r.err.find("reason: input_script line 2: ASSERT_RAM8 FF0000 12 failed: read 00\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("  Symbol table: 1 entries loaded\n"), std::string::npos);
    // The report goes with the program's other files, not into the
    // working folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("work/last_error.log")));
    std::string log = app_test::read_text(data + "/last_error.log");
    // rfind with position 0 tests whether the text starts with the given string, so the log must
    // open with the separator itself.
    EXPECT_EQ(log.rfind("\n\n========== crash @ ", 0), 0u);
    // The frame number must not be 0: the report has to carry the frame at which the script's
    // check failed.
    EXPECT_TRUE(std::regex_search(
        log, std::regex("CRASH REPORT  frame=[1-9][0-9]*  reason: input_script line 2")));
}

// Just the standard output is compared in full. The error output differs between the two runs
// anyway, since both use one data folder and the session number printed there goes up from run to
// run.
TEST_F(Blackbox, OutputIsTheSameWithoutConsoleCapture) {
    Result a = run({good, "--max-frames", "2"});
    Result b = run({good, "--max-frames", "2"}, {"GENESIS_CONSOLE_CAPTURE=0"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(b.err.find("[session] loop ended: running=1 frame=2\n"), std::string::npos);
}

TEST_F(Blackbox, EnvironmentSwitchesOfStartUp) {
    const char *on = "[VIDEO-WIDESCREEN] requested ON (";
    struct Case {
        std::vector<std::string> env;
        std::string present, absent;
    };
    // Each case names a text that must appear and one that must not. Where a setting has no
    // message of its own, as with off or an unknown screen model, the session's closing line
    // serves as the first text and shows that the run got to its end.
    const Case cases[] = {
        {{"GENESIS_WIDESCREEN=On"}, std::string(on) + "8 cells/side, black bars)", ""},
        {{"GENESIS_WIDESCREEN=yes", "GENESIS_WIDESCREEN_COLUMNS=5", "GENESIS_WS_BARS=backdrop"},
         std::string(on) + "5 cells/side, backdrop bars)",
         ""},
        {{"GENESIS_WIDESCREEN=off"}, "[session] loop ended", on},
        {{"GENESIS_WS_BARS=grey"},
         "[VIDEO-WIDESCREEN] unknown GENESIS_WS_BARS=grey (use black|backdrop); using black\n",
         on},
        {{"GENESIS_WS_BGDIAG=1"},
         "[VIDEO-WIDESCREEN] Plane B diagnostic ON (constant hscroll + wrap marker)\n",
         ""},
        {{}, "[display] interlace_display=tv\n", "[VIDEO-SCREEN]"},
        {{"GENESIS_SCREEN=crt"}, "[VIDEO-SCREEN] present-time color model 'crt' ENABLED", ""},
        {{"GENESIS_SCREEN=sepia"}, "[session] loop ended", "[VIDEO-SCREEN]"},
        // No OpenGL renderer headless: the HD request falls back to the native picture.
        {{"GENESIS_INTERNAL_SCALE=2"}, "[HD_GPU] unavailable; native presentation retained\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.present);
        Result r = run({good, "--max-frames", "1"}, c.env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.present), std::string::npos) << r.err;
        // An empty text means nothing to rule out. Searching for it would find a match at position
        // 0 and fail the case.
        if (!c.absent.empty()) {
            EXPECT_EQ(r.err.find(c.absent), std::string::npos);
        }
    }
    // The two options are given in both forms, with an equals sign and as separate words. The
    // value full is accepted and reported as raw.
    Result r = run({good, "--max-frames", "1", "--interlace-display=full", "--pacing", "accurate"});
    EXPECT_NE(r.err.find("[display] interlace_display=raw\n"), std::string::npos);
    EXPECT_NE(r.err.find("[pacing] mode=accurate\n"), std::string::npos);
    // debug.ini's unknown word is said and passed over; the command line's
    // is a usage error.
    app_test::write_text(data + "/debug.ini", "interlace_display = sideways\n");
    r = run({good, "--max-frames", "1"});
    EXPECT_NE(r.err.find("[display] unknown interlace_display=sideways (use tv|raw); using tv\n"),
              std::string::npos);
    // Without the ini file, the message checked next can come from the command line alone.
    std::filesystem::remove(data + "/debug.ini");
    r = run({good, "--max-frames", "1", "--interlace-display", "sideways"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--interlace-display requires tv or raw (got 'sideways')\n"),
              std::string::npos)
        << r.err;
}

// The screenshot at exit comes before the rollback probe's report.
TEST_F(Blackbox, ScreenshotAtExit) {
    // The screenshot's name has no folder. The picture is then read from the data folder, although
    // run() starts the program in the work folder.
    Result r = run({good, "--max-frames", "2"},
                   {"GENESIS_SCREENSHOT_AT_EXIT=last.png", "GENESIS_RB_PROBE=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(app_test::read_text(data + "/last.png").substr(1, 3), "PNG") << r.err;
    const size_t shot = r.err.find("[SCREENSHOT] wrote ");
    const size_t probe = r.err.find("rb_probe: summary ");
    // Both positions must exist before they are compared, so that a missing line fails with the
    // whole error output.
    ASSERT_NE(shot, std::string::npos) << r.err;
    ASSERT_NE(probe, std::string::npos) << r.err;
    EXPECT_LT(shot, probe) << r.err;
}

TEST_F(Blackbox, ExecutedPcCoverageFile) {
    std::string cov = dir.file("cov.txt");
    Result r = run({good, "--max-frames", "2", "--exec-coverage-out", cov});
    EXPECT_EQ(r.status, 0);
    std::string text = app_test::read_text(cov);
    // The test is for the start of the file; the rest of the second header line is left open
    // because it varies with the build.
    EXPECT_EQ(text.rfind("# executed-PC coverage from the Tier-3 interpreter (m68k_interp). One "
                         "word-aligned address per line.\n# lle_build=0 ",
                         0),
              0u)
        << text;
    // Whether the floor ran depends on the routines linked; both reports name the file.
    bool wrote = r.err.find("[EXECCOV] wrote ") != std::string::npos &&
                 r.err.find(" executed PCs to " + cov + "\n") != std::string::npos;
    bool none = r.err.find("[EXECCOV] nothing was interpreted this run; '" + cov +
                           "' has no addresses.") != std::string::npos;
    // Either report is accepted, but one of them has to be there and has to name the file.
    EXPECT_TRUE(wrote || none);
    const std::string head_end = "complete set for the run; otherwise it is floor capsules only.\n";
    size_t at = text.find(head_end);
    ASSERT_NE(at, std::string::npos);
    std::string rest = text.substr(at + head_end.size());
    // Each row is six hexadecimal digits and a line break, 7 characters, so a length that is no
    // multiple of 7 means a broken row.
    EXPECT_EQ(rest.size() % 7, 0u);
    // The bound of 7000 characters stops after the first 1000 rows, which keeps a large coverage
    // file from slowing the test.
    for (size_t i = 0; i + 7 <= rest.size() && i < 7000; i += 7) {
        EXPECT_EQ(rest[i + 6], '\n');
        // Instructions of the 68000 start at even addresses, so an odd one cannot be an executed
        // PC.
        EXPECT_EQ(std::strtoul(rest.substr(i, 6).c_str(), nullptr, 16) % 2, 0u);
    }
    // A file that cannot be written ends the start, as any output does.
    r = run({good, "--max-frames", "1", "--exec-coverage-out", dir.file("no/such/dir/cov.txt")});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("[EXECCOV] cannot open '" + dir.file("no/such/dir/cov.txt") +
                         "': No such file or directory\n"),
              std::string::npos)
        << r.err;
    // No frame count on the standard output shows that the run stopped at start-up and did not go
    // on without its coverage file.
    EXPECT_EQ(r.out.find("[DONE]"), std::string::npos) << r.out;
}

// A quit (SDL turns SIGTERM into one) ends the run with status 0 and without
// the end-of-run reports, unless the host-timing dump is requested.
TEST_F(Blackbox, QuitEndsTheRunWithoutTheReports) {
    for (bool dump : {false, true}) {
        SCOPED_TRACE(dump);
        std::string err_path = dir.file(dump ? "quit_dump.txt" : "quit.txt");
        // run() waits for the program to end and gives no process id, so this test forks by itself
        // to be able to send a signal.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            headless_child_environment();
            if (dump) setenv("GENESIS_HOST_TIMING_DUMP", "1", 1);
            else unsetenv("GENESIS_HOST_TIMING_DUMP");
            // The error output goes to a file because the parent watches it while the program is
            // still running. _exit keeps the child from running the test program's own exit
            // handlers, and 99 and 98 tell a failed redirection from a failed start.
            if (!freopen(err_path.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
                _exit(99);
            execl(TVXQ77_EXE, TVXQ77_EXE, good.c_str(), "--max-frames", "0", (char *)nullptr);
            _exit(98);
        }
        bool started = false;
        for (int i = 0; i < 400 && !started; i++) {  // up to 20 s for start-up
            started =
                app_test::read_text(err_path).find("[PATH-AUDIT] startup") != std::string::npos;
            if (!started) usleep(50000);
        }
        ASSERT_TRUE(started);
        // The line waited for belongs to start-up, so this pause gives the program time to get
        // into its frame loop before the signal.
        usleep(100000);
        kill(pid, SIGTERM);
        int status = 0;
        // Waiting for the end before the file is read again makes sure that the last lines are in
        // it.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string err = app_test::read_text(err_path);
        // Comparing with dump checks both directions at once: the reports must be there when the
        // dump is requested and absent when it is not.
        EXPECT_EQ(err.find("[VBLA]") != std::string::npos, dump) << err;
        EXPECT_EQ(err.find("[session] loop ended: running=0") != std::string::npos, dump);
        EXPECT_EQ(err.find("[HOST-TIMING] events=") != std::string::npos, dump);
    }
}

// A FIFO, device or folder given wherever the run takes a file name is
// refused at once with a message naming the path; nothing blocks on a FIFO
// that has no peer, and a folder is never read as an image.
TEST_F(Blackbox, SpecialFilesAreRefusedWithTheirPath) {
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does. A run that hung would be stopped by the time limit in run() and return 124, which none
    // of the cases expects.
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    struct Case {
        std::vector<std::string> args, env;
        int status;
        std::string message;
        std::string cfg;  // rom-TVXQ77.cfg text, when not empty
    };
    const std::string max1 = "--max-frames";
    // The status follows from how the file was named. The image ends the run with 1 and a file
    // given to an option with 2, while a log or dump named through the environment is reported and
    // the run goes on to 0.
    const Case cases[] = {
        {{fifo}, {}, 1, "fopen: " + fifo + ": is a FIFO, not a regular file\n", ""},
        {{folder}, {}, 1, "fopen: " + folder + ": is a folder, not a regular file\n", ""},
        {{"/dev/zero"}, {}, 1, "fopen: /dev/zero: is a device, not a regular file\n", ""},
        {{fifo, max1, "1"},
         {},
         1,
         "[rom] cannot open '" + fifo + "': is a FIFO, not a regular file\n",
         ""},
        {{max1, "1"}, {}, 1, "[rom] cannot open '" + fifo + "': is a FIFO", fifo + "\n"},
        {{good, "--input-script", fifo, max1, "1"},
         {},
         2,
         "input_script: cannot open '" + fifo + "'\ninput_script: is a FIFO, not a regular file\n",
         ""},
        {{good, "--load-state", fifo, max1, "1"},
         {},
         2,
         "[LOAD] empty/missing " + fifo +
             "\n[LOAD]   is a FIFO, not a regular file; nothing was changed\n",
         ""},
        {{good, "--capture-wav", fifo, max1, "2"},
         {},
         2,
         "[WAV] cannot open '" + fifo + "': is a FIFO",
         ""},
        {{good, "--framelog", fifo, max1, "1"},
         {},
         2,
         "[framelog] cannot open '" + fifo + "': is a FIFO",
         ""},
        {{good, "--wav", folder, max1, "1"},
         {},
         2,
         "[WAV] cannot open '" + folder + "': is a folder",
         ""},
        {{good, max1, "1"},
         {"GENESIS_FRAME_LOG=" + fifo},
         0,
         "[frame-log] GENESIS_FRAME_LOG cannot open '" + fifo + "': is a FIFO",
         ""},
        {{good, max1, "1"},
         {"GENESIS_PRESENT_TRACE=" + fifo},
         0,
         "[presentation] GENESIS_PRESENT_TRACE cannot open '" + fifo + "': is a FIFO",
         ""},
        {{good, max1, "1"},
         {"GENESIS_AUDIO_APPLIEDDUMP=" + fifo},
         0,
         "cannot open GENESIS_AUDIO_APPLIEDDUMP file " + fifo + ": is a FIFO",
         ""},
        {{good, max1, "1"},
         {"GENESIS_YIELD_LOG=" + fifo},
         0,
         "[yield-log] cannot open " + fifo + "\n",
         ""},
        {{good, max1, "1", "--exec-coverage-out", fifo},
         {},
         2,
         "[EXECCOV] cannot open '" + fifo + "': is a FIFO",
         ""},
        {{good, max1, "1"},
         {"GENESIS_INTERNAL_SCALE=nan"},
         0,
         "[env] GENESIS_INTERNAL_SCALE=nan is not a whole number 1..64; ignored\n",
         ""},
        {{good, max1, "nan"},
         {},
         2,
         "--max-frames requires a whole number 0..4294967295 (got 'nan')\n",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts without a remembered image, so one case's cfg text cannot supply a path
        // to the next.
        std::filesystem::remove(data + "/rom-TVXQ77.cfg");
        if (!c.cfg.empty()) app_test::write_text(data + "/rom-TVXQ77.cfg", c.cfg);
        Result r = run(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("9223372036854775807"), std::string::npos) << r.err;
    }
    // The cfg file itself as a FIFO.
    std::filesystem::remove(data + "/rom-TVXQ77.cfg");
    // The name was cleared just before because mkfifo fails when it already exists.
    ASSERT_EQ(mkfifo((data + "/rom-TVXQ77.cfg").c_str(), 0600), 0);
    // No image is given, so the program has to turn to the cfg file, and must notice what kind of
    // file it is before opening it.
    Result r = run({max1, "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[rom] cannot read " + data + "/rom-TVXQ77.cfg: not a regular file"),
              std::string::npos)
        << r.err;
    std::filesystem::remove(data + "/rom-TVXQ77.cfg");
}

}  // namespace

// Every presented frame goes to the rewind history, which is shut down at
// the end of the run and at a script's exit; benchmarks present nothing.
TEST_F(Blackbox, RewindHistoryFollowsThePresentedFrames) {
    // Depth 4 and interval 1 keep one snapshot per presented frame, up to four. At about 60 frames
    // a second that is 4 / 60 = 0.07 seconds, printed as 0.1.
    const std::vector<std::string> env = {"KORVANE_REWIND_DEPTH=4", "KORVANE_REWIND_INTERVAL=1"};
    Result r = run({good, "--max-frames", "6"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[rewind] 4 snapshots, interval 1 (0.1 seconds)\n"), std::string::npos)
        << r.err;
    // Six frames were presented but the depth is 4, so the two oldest snapshots have been dropped
    // by the end.
    EXPECT_NE(r.err.find("[rewind] shutdown: 4 snapshots retained, "), std::string::npos) << r.err;

    std::string script = dir.file("run.script");
    app_test::write_text(script, "WAIT 3\nEXIT 7\n");
    r = run({good, "--input-script", script}, env);
    EXPECT_EQ(r.status, 7) << r.err;
    // EXIT runs at frame 4 after three presents, so the history holds three snapshots and is not
    // yet full.
    size_t shut = r.err.find("[rewind] shutdown: 3 snapshots retained, ");
    ASSERT_NE(shut, std::string::npos) << r.err;
    // The history is shut down after the exit line is written, so its line must come later in the
    // text.
    EXPECT_LT(r.err.find("[input_script] exiting per script directive (code=7)\n"), shut);

    // With the history switched off not even its start-up line may appear.
    r = run({good, "--max-frames", "3"}, {"KORVANE_REWIND=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("[rewind]"), std::string::npos) << r.err;
}
