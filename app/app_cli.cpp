/*
 * Turns argv into a RunOptions record and then settles what kind of run it describes.
 * run_options_defaults fills the record, app_parse_command_line writes the given options over it,
 * app_derive_run_mode lets measurement, benchmark and capture set the frame limit, turbo and
 * launcher fields, and app_run_is_automated reads the outcome. The order matters, because each
 * step relies on fields the one before left behind. Usage errors are printed to stderr and come
 * back as 2, success as 0. A table of option names tells the parser which options need a value;
 * the help text is a separate literal.
 */
#include "app/app_cli.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "base/parse_number.h"

extern "C" {

// Must run before app_parse_command_line, which writes just the fields of the options it meets and
// already reads rom_path. After the memset a zero or null field means "not given"; the lines below
// set the fields whose default is something else.
void run_options_defaults(RunOptions *o) {
    std::memset(o, 0, sizeof *o);
    o->capture_w = 1920;
    o->capture_h = 1080;
    // Zero cannot stand for "no last frame", since --capture-to 0 is a valid request.
    o->capture_to = -1;
    o->capture_every = 1;
}

namespace {

// Returns the usage-error status so that a caller can print and leave in one statement, as in
// "return fail(...)".
int fail(const char *msg) {
    std::fputs(msg, stderr);
    return 2;
}

// Every numeric option is read strictly: the whole value is the number and it
// lies in the option's range. "nan", "12abc" or "-1" is a usage error, never
// a silent 0 ("no limit") or a wrapped value.
int bad_number(const char *option, const char *value, const char *what) {
    // A null value prints as an empty string, because passing null to %s is undefined.
    std::fprintf(stderr, "%s requires %s (got '%s')\n", option, what, value ? value : "");
    return 2;
}

// The upper bound is UINT32_MAX, the limit take_u32 passes to the number parser; the two must
// change together.
const char *const kFrameCount = "a whole number 0..4294967295";

// An empty string has no digits and is refused. The cast matters because isdigit is undefined for
// negative char values, which bytes above 127 can be. v must not be null.
bool all_digits(const char *v) {
    if (!*v) return false;
    for (const char *p = v; *p; p++)
        if (!std::isdigit((unsigned char)*p)) return false;
    return true;
}

// A word of a fixed set and the mode it names; -1 for another word.
struct ModeWord {
    const char *word;
    int mode;
};

// The match is exact and case-sensitive, so "Fiber" gives -1. word goes straight to strcmp and
// must not be null.
int mode_of(const char *word, std::initializer_list<ModeWord> words) {
    for (const ModeWord &w : words)
        if (!std::strcmp(word, w.word)) return w.mode;
    return -1;
}

// The ranges and defaults in this text are typed in by hand. A change to a limit in
// app_parse_command_line or to a value in run_options_defaults, such as 1..64 for the PSG divisor
// or 1920x1080 for the capture size, has to be repeated here.
const char kHelp[] =
    "Usage: tvxq77 [options] [image.bin]\n"
    "\n"
    "Starts the game on the cartridge image; without one, or with --launcher, the\n"
    "launcher opens first. Options that take a value take the next argument; a\n"
    "missing value, one out of range or an unknown word is a usage error.\n"
    "\n"
    "  --launcher                open the launcher even when the run is automated\n"
    "  --no-launcher             start without the launcher (an automated run)\n"
    "  --replay-diagnostic LOG   play a feedback replay back and check it\n"
    "                            (needs GENESIS_USER_DIR)\n"
    "  --turbo                   run unpaced, with the sound off\n"
    "  --max-frames N            stop after N frames (0: no limit)\n"
    "  --exit-at-frame N         the last frame of a capture run\n"
    "  --benchmark N             run N frames unpaced; one KORVANE_BENCHMARK line\n"
    "  --measure-runtime N       a paced measurement of N frames (1..1000000)\n"
    "  --runtime-uncapped        with --measure-runtime: no vsync, no pacing\n"
    "  --capture-out FOLDER      write the presented frames as PNG files\n"
    "  --capture-size WxH        window and capture size (64..16384; 1920x1080)\n"
    "  --capture-from N          the first captured frame (0)\n"
    "  --capture-to N            the last captured frame\n"
    "  --capture-every N         capture every Nth frame (1)\n"
    "  --capture-wav FILE        record the sound of the captured frames\n"
    "  --load-state FILE         load a state file before the first frame\n"
    "  --framelog FILE           one work-RAM line per frame (frames 0..9999)\n"
    "  --port N                  kept for automation (0..65535)\n"
    "  --target-fps X            the pacer's rate in frames per second\n"
    "  --snd-dump-frame N        sound traces after frame N (not in this build)\n"
    "  --snd-dump-vint N         chip trace at vertical interrupt N (not in this\n"
    "                            build)\n"
    "  --psg-vol-div N           PSG volume divisor (1..64)\n"
    "  --script-start N          press Start at frame N\n"
    "  --script-right N          hold Right from frame N\n"
    "  --mem-write-log SPEC      memory-write log (not available in this build)\n"
    "  --wav FILE                record the whole run's sound\n"
    "  --pacing MODE             fiber or accurate (also --pacing=MODE)\n"
    "  --interlace-display MODE  tv or raw (also --interlace-display=MODE)\n"
    "  --hash-frames N           print a picture hash every N frames\n"
    "  --hash-on-mode            an automated run, nothing more\n"
    "  --input-script FILE       run an input script\n"
    "  --exec-coverage-out FILE  write the interpreter's executed addresses at exit\n"
    "  --yield-log               create the yield log\n"
    "  --fresh-evidence          start the evidence files afresh\n"
    "  --help, -h                print this list and exit\n"
    "\n"
    "Exit status:\n"
    "  0        a normal end, or a quit\n"
    "  1        a start-up failure: the image, the data folder, the window, the\n"
    "           mods, or a replay that cannot be played\n"
    "  2        a usage error, a failed --load-state, a failed capture, a replay\n"
    "           that diverged or did not finish, a fatal runtime stop\n"
    "  3        an input script's ASSERT_RAM8 or ASSERT_RAM16 that failed\n"
    "  0..255   the code of an input script's EXIT line\n";

}  // namespace

// takes_value is more than documentation: the parser uses it to refuse a value option that ends
// the command line. A new value option entered with 0, or left out, would get past that check and
// its branch would receive a null value.
const AppOption g_app_options[] = {
    {"--launcher", 0},
    {"--no-launcher", 0},
    {"--replay-diagnostic", 1},
    {"--turbo", 0},
    {"--max-frames", 1},
    {"--exit-at-frame", 1},
    {"--benchmark", 1},
    {"--measure-runtime", 1},
    {"--runtime-uncapped", 0},
    {"--capture-out", 1},
    {"--capture-size", 1},
    {"--capture-from", 1},
    {"--capture-to", 1},
    {"--capture-every", 1},
    {"--capture-wav", 1},
    {"--load-state", 1},
    {"--framelog", 1},
    {"--port", 1},
    {"--target-fps", 1},
    {"--snd-dump-frame", 1},
    {"--snd-dump-vint", 1},
    {"--psg-vol-div", 1},
    {"--script-start", 1},
    {"--script-right", 1},
    {"--mem-write-log", 1},
    {"--wav", 1},
    {"--pacing", 1},
    {"--interlace-display", 1},
    {"--hash-frames", 1},
    {"--hash-on-mode", 0},
    {"--input-script", 1},
    {"--exec-coverage-out", 1},
    {"--yield-log", 0},
    {"--fresh-evidence", 0},
    {"--help", 0},
    {nullptr, 0},
};

const char *app_help_text(void) { return kHelp; }

int app_pacing_mode_of(const char *word) { return mode_of(word, {{"fiber", 0}, {"accurate", 1}}); }

int app_interlace_mode_of(const char *word) {
    return mode_of(
        word,
        {{"tv", 0}, {"original", 0}, {"squash", 0}, {"raw", 1}, {"full", 1}, {"expanded", 1}});
}

namespace {

// Only checks the word. RunOptions keeps the text itself and not the mode number, so the number
// has to be looked up again with app_pacing_mode_of.
int check_pacing(const char *option, const char *v) {
    if (app_pacing_mode_of(v) >= 0) return 0;
    return bad_number(option, v, "fiber or accurate");
}

// The message offers two words, yet original, squash, full and expanded pass as well, since
// app_interlace_mode_of knows them.
int check_interlace(const char *option, const char *v) {
    if (app_interlace_mode_of(v) >= 0) return 0;
    return bad_number(option, v, "tv or raw");
}

}  // namespace

// Compares whole names, so "--pacing" gives 1 while "--pacing=fiber" gives 0: there the value is
// part of the same argument. Flags and unknown names also give 0.
int app_option_takes_value(const char *arg) {
    for (const AppOption *v = g_app_options; v->name; v++)
        if (v->takes_value && !std::strcmp(arg, v->name)) return 1;
    return 0;
}

// Walks the arguments once, left to right. Text values are stored as pointers into argv, so argv
// must outlive the record. A repeated value option keeps its last value: "--max-frames 10
// --max-frames 20" leaves 20. On a return of 2 the record may be partly filled.
int app_parse_command_line(int argc, char **argv, RunOptions *o) {
    int unknown = 0;
    const char *second_image = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (a[0] != '-') {
            // This test comes before rom_path is set; the other way round, the first image would
            // count as the second one too.
            if (o->rom_path && !second_image) second_image = a;
            if (!o->rom_path) o->rom_path = a;
            continue;
        }
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            // Parsing goes on after this, so a usage error later on the line still returns 2.
            o->help = 1;
            continue;
        }
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        // Hands out the next argument and steps i over it, so the loop does not read it again as
        // an option or image. It does not look at the text: "--wav --turbo" takes "--turbo" as the
        // file name.
        auto take = [&]() -> const char * {
            if (!next) return nullptr;
            i++;
            return next;
        };
        // Exact comparison; the forms with "=" are matched by prefix with strncmp instead.
        auto is = [&](const char *name) { return std::strcmp(a, name) == 0; };
        // A frame number or count: 0 on success, else the usage error.
        auto take_u32 = [&](uint32_t *field, uint32_t min = 0) -> int {
            const char *v = take();
            // A bad value leaves through bad_number, whose 2 the callers pass on. min is 0 or 1
            // here, and the message only tells these two apart.
            return base_parse_u32(v, min, UINT32_MAX, field)
                       ? 0
                       : bad_number(a, v, min ? "a whole number 1..4294967295" : kFrameCount);
        };
        if (is("--launcher")) o->launcher = 1;
        else if (is("--no-launcher")) o->no_launcher = 1;
        else if (is("--turbo")) o->turbo = 1;
        else if (is("--runtime-uncapped")) o->runtime_uncapped = 1;
        else if (is("--hash-on-mode")) o->hash_on_mode = 1;
        else if (is("--yield-log")) o->yield_log = 1;
        else if (is("--fresh-evidence")) o->fresh_evidence = 1;
        else if (!std::strncmp(a, "--audio-backend=", 16))
            std::fputs("[audio] --audio-backend is obsolete (one backend)\n", stderr);
        else if (is("--widescreen") || !std::strncmp(a, "--widescreen=", 13))
            return fail(
                "--widescreen is not an option of this build: the widescreen view is set in "
                "the runtime menu, by widescreen in settings.ini or by GENESIS_WIDESCREEN\n");
        else if (!std::strncmp(a, "--pacing=", 9)) {
            // Skips the 9 characters of "--pacing=". With nothing after the sign the word is
            // empty, matches no mode and is refused.
            o->pacing = a + 9;
            if (check_pacing("--pacing", o->pacing)) return 2;
        } else if (!std::strncmp(a, "--interlace-display=", 20)) {
            o->interlace_display = a + 20;
            if (check_interlace("--interlace-display", o->interlace_display)) return 2;
        } else if (is("--benchmark")) {
            const char *v = take();
            uint32_t n = 0;
            // Tests v itself because this branch comes before the general missing-value check, as
            // does --measure-runtime.
            if (!v || !base_parse_u32(v, 1, UINT32_MAX, &n))
                return fail("--benchmark requires a positive frame count\n");
            o->benchmark_frames = n;
        } else if (is("--measure-runtime")) {
            const char *v = take();
            if (!v) return fail("--measure-runtime requires a positive frame count\n");
            // Digits only; leading zeros are fine, a value past the range
            // (however long) is refused rather than wrapped.
            errno = 0;
            // strtoull would accept "-1" and wrap it, hence the digit test first. "000500" reads
            // as 500, and a number too long for the type sets ERANGE, which is why errno is
            // cleared beforehand.
            unsigned long long n = all_digits(v) ? std::strtoull(v, nullptr, 10) : 0;
            if (!all_digits(v) || errno == ERANGE || n < 1 || n > 1000000)
                return fail("--measure-runtime requires 1..1000000 frames\n");
            o->measure_frames = (uint32_t)n;
        } else if (!next && app_option_takes_value(a)) {
            // Ignoring it would start another run than the one asked for (an
            // interactive one where a headless one was meant).
            std::fprintf(stderr, "%s needs a value (--help lists the options)\n", a);
            // This check stands ahead of the value branches below, so there take() does not return
            // null and they can use its result directly, as --capture-out does when it looks at
            // the first character.
            return 2;
        } else if (is("--replay-diagnostic")) {
            o->replay_diagnostic = take();
            // A replay also counts as an automated run, since app_run_is_automated tests
            // no_launcher.
            o->no_launcher = 1;
        } else if (is("--max-frames")) {
            if (take_u32(&o->max_frames)) return 2;
        } else if (is("--exit-at-frame")) {
            if (take_u32(&o->exit_at_frame)) return 2;
        } else if (is("--capture-out")) {
            // Each --capture-* option turns capture on, even one that only adjusts it.
            // --capture-size alone therefore makes app_derive_run_mode demand an end frame.
            o->capture = 1;
            o->capture_out = take();
            // An empty name would put the frames into the working folder's
            // root ("/frame_000000.png").
            if (!*o->capture_out) return fail("--capture-out requires a folder name (got '')\n");
        } else if (is("--capture-size")) {
            o->capture = 1;
            const char *text = take();
            std::string v = text;
            // Splits at the first lower-case x: "1280x720" gives x = 4, width "1280" and height
            // "720". Width and height reach the record only after both have passed.
            size_t x = v.find('x');
            uint32_t w = 0, h = 0;
            if (x == std::string::npos || !base_parse_u32(v.substr(0, x).c_str(), 64, 16384, &w) ||
                !base_parse_u32(v.c_str() + x + 1, 64, 16384, &h))
                return bad_number(a, text, "WxH, each 64..16384");
            o->capture_w = (int)w;
            o->capture_h = (int)h;
        } else if (is("--capture-from")) {
            o->capture = 1;
            if (take_u32(&o->capture_from)) return 2;
        } else if (is("--capture-to")) {
            o->capture = 1;
            uint32_t to = 0;
            if (take_u32(&to)) return 2;
            // The signed 64-bit field holds the whole 32-bit range and still leaves -1 free for
            // "none".
            o->capture_to = (int64_t)to;
        } else if (is("--capture-every")) {
            o->capture = 1;
            if (take_u32(&o->capture_every, 1)) return 2;
        } else if (is("--capture-wav")) {
            o->capture = 1;
            o->capture_wav = take();
        } else if (is("--load-state")) o->load_state = take();
        else if (is("--framelog")) o->framelog = take();
        else if (is("--port")) {
            const char *v = take();
            int64_t n = 0;
            if (!base_parse_i64(v, 0, 65535, &n)) return bad_number(a, v, "a port number 0..65535");
            o->port = (long)n;
        } else if (is("--target-fps")) {
            const char *v = take();
            if (!base_parse_double(v, 0.0, 1000.0, &o->target_fps))
                return bad_number(a, v, "a frame rate 0..1000");
        } else if (is("--snd-dump-frame")) {
            // A separate flag is needed because frame 0 is a valid choice and looks the same as
            // the zeroed default. The vint, script-start and script-right options do likewise.
            o->snd_dump_frame_given = 1;
            if (take_u32(&o->snd_dump_frame)) return 2;
        } else if (is("--snd-dump-vint")) {
            o->snd_dump_vint_given = 1;
            if (take_u32(&o->snd_dump_vint)) return 2;
        } else if (is("--psg-vol-div")) {
            const char *v = take();
            int64_t n = 0;
            if (!base_parse_i64(v, 1, 64, &n)) return bad_number(a, v, "a whole number 1..64");
            std::fprintf(stderr, "[audio] PSG vol div = %d\n", (int)n);
            o->psg_vol_div_given = 1;
            o->psg_vol_div = (int)n;
        } else if (is("--script-start")) {
            o->script_start_given = 1;
            if (take_u32(&o->script_start_frame)) return 2;
        } else if (is("--script-right")) {
            o->script_right_given = 1;
            if (take_u32(&o->script_right_frame)) return 2;
        } else if (is("--mem-write-log")) o->mem_write_log = take();
        else if (is("--wav")) o->wav = take();
        else if (is("--pacing")) {
            o->pacing = take();
            if (check_pacing(a, o->pacing)) return 2;
        } else if (is("--interlace-display")) {
            o->interlace_display = take();
            if (check_interlace(a, o->interlace_display)) return 2;
        } else if (is("--hash-frames")) {
            if (take_u32(&o->hash_frames)) return 2;
        } else if (is("--input-script")) o->input_script = take();
        else if (is("--exec-coverage-out")) o->exec_coverage_out = take();
        else {
            // A misspelt option would leave the run without what it asked
            // for (a headless run without its end, say): each is named.
            std::fprintf(stderr, "unknown option '%s' (--help lists the options)\n", a);
            // Counted instead of returning at once, so that several misspelt options can be
            // reported in one run.
            unknown++;
        }
    }
    if (unknown) return 2;
    // Two images would leave one of them silently unused. (Behind an
    // unknown option the second may be its value: the option is named
    // alone, above.)
    if (second_image) {
        std::fprintf(stderr, "two images given ('%s' and '%s'); name one\n", o->rom_path,
                     second_image);
        return 2;
    }
    return 0;
}

// Meant to be called once on freshly parsed options: the measurement block stores max_frames, and
// a second call would take that for a given --max-frames and refuse it.
int app_derive_run_mode(RunOptions *o) {
    if (o->measure_frames) {
        // Has to come before the benchmark block, which sets turbo and max_frames itself; here
        // they still hold what the command line said.
        if (o->benchmark_frames || o->turbo || o->max_frames)
            return fail(
                "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n");
        if (o->capture)
            return fail("--capture-* cannot combine with --benchmark/--measure-runtime\n");
        o->no_launcher = 1;
        o->turbo = 0;
        o->max_frames = o->measure_frames;
    }
    if (o->runtime_uncapped && !o->measure_frames)
        return fail("--runtime-uncapped requires --measure-runtime\n");
    if (o->benchmark_frames) {
        if (o->capture)
            return fail("--capture-* cannot combine with --benchmark/--measure-runtime\n");
        o->no_launcher = 1;
        o->turbo = 1;
        o->max_frames = o->benchmark_frames;
    }
    if (o->capture) {
        if (!o->exit_at_frame) {
            // An explicit --exit-at-frame wins, then --max-frames, then --capture-to. The last is
            // an inclusive frame number, so one is added to get a count: --capture-to 99 runs 100
            // frames, 0..99.
            if (o->max_frames) o->exit_at_frame = o->max_frames;
            else if (o->capture_to >= 0) o->exit_at_frame = (uint32_t)o->capture_to + 1;
            else return fail("capture mode needs --exit-at-frame, --capture-to or --max-frames\n");
        }
        if (o->capture_out) {
            // With an error_code a filesystem error does not throw; the function carries on and
            // still returns 0.
            std::error_code ec;
            std::filesystem::create_directories(o->capture_out, ec);
        }
        o->no_launcher = 1;
        o->turbo = 1;
        // Replaces a differing --max-frames: with --exit-at-frame 50 and --max-frames 200 the run
        // is limited to 50.
        o->max_frames = o->exit_at_frame;
    }
    return 0;
}

// Call it after app_derive_run_mode. Measurement, benchmark and capture are not tested by name and
// show up only through the no_launcher, turbo and max_frames values set there. The launcher field
// is not consulted, so weighing --launcher against this answer is up to the caller. An explicit
// --port 0 or --target-fps 0 looks like the default and does not count.
int app_run_is_automated(const RunOptions *o) {
    if (o->input_script || o->hash_on_mode || o->wav || o->mem_write_log || o->target_fps != 0 ||
        o->script_start_given || o->script_right_given || o->snd_dump_vint_given ||
        o->snd_dump_frame_given || o->hash_frames || o->max_frames || o->port != 0 || o->turbo ||
        o->no_launcher)
        return 1;
    // Only the presence of a variable matters, so GENESIS_NO_LAUNCHER=0 also makes the run
    // automated.
    for (const char *v :
         {"GENESIS_NO_LAUNCHER", "GENESIS_NONINTERACTIVE", "VKT_SCRIPT", "VKT_TEST_HIDDEN"})
        if (std::getenv(v)) return 1;
    return 0;
}

// CPU time used by all threads of the process together, not elapsed time, so it can grow faster
// than the wall clock. The difference between two readings is the cost of the work between them.
double benchmark_process_cpu_seconds(void) {
    timespec ts;
    // A failed clock read gives 0, which a caller cannot tell from a process that has used no
    // time.
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // extern "C"
