// The command line: parsed options and the run-mode rules that turn an
// interactive start into an automated one.
#pragma once

#include <cstdint>

extern "C" {

struct RunOptions {
    const char *rom_path;
    int capture;
    const char *capture_out;
    int capture_w, capture_h;
    uint32_t capture_from;
    int64_t capture_to;  // -1 = none
    uint32_t capture_every;
    const char *capture_wav;
    uint32_t exit_at_frame;
    const char *load_state;
    uint32_t max_frames;
    int runtime_uncapped;
    uint32_t measure_frames;
    uint32_t benchmark_frames;
    const char *framelog;
    int turbo;
    int launcher;
    int no_launcher;
    const char *replay_diagnostic;
    long port;
    double target_fps;
    int snd_dump_frame_given;
    uint32_t snd_dump_frame;
    int snd_dump_vint_given;
    uint32_t snd_dump_vint;
    const char *mem_write_log;
    const char *wav;
    const char *pacing;
    const char *interlace_display;
    uint32_t hash_frames;
    int hash_on_mode;
    const char *input_script;
    const char *exec_coverage_out;
    int yield_log;
    int psg_vol_div_given;
    int psg_vol_div;
    int script_start_given;
    uint32_t script_start_frame;
    int script_right_given;
    uint32_t script_right_frame;
    int fresh_evidence;
    int help;  // --help or -h: print app_help_text() and end with status 0
};

// One option of the command line: its name and whether the next argument is
// its value.
struct AppOption {
    const char *name;
    int takes_value;
};
// Every option app_parse_command_line takes (the --pacing= and
// --interlace-display= forms aside), as --help lists them, closed by a null
// name.
extern const AppOption g_app_options[];
// 1 when arg is one of those options and takes the next argument as its
// value.
int app_option_takes_value(const char *arg);

void run_options_defaults(RunOptions *o);
// The options the command line accepts and the exit statuses, as --help
// prints them.
const char *app_help_text(void);
// Reads argv[1..]; prints a usage error (each unknown option named on a line
// of its own) and returns 2, or returns 0.
int app_parse_command_line(int argc, char **argv, RunOptions *o);
// The modes the words of --pacing and --interlace-display name, the same
// words debug.ini's pacing and interlace_display take: pacing 0 fiber, 1
// accurate; interlace display 0 tv (also original, squash), 1 raw (also
// full, expanded); -1 for any other word.
int app_pacing_mode_of(const char *word);
int app_interlace_mode_of(const char *word);
// Applies the mode rules (measurement, benchmark, capture); 0 or 2.
int app_derive_run_mode(RunOptions *o);
// The launcher decision's automation test, environment included.
int app_run_is_automated(const RunOptions *o);

double benchmark_process_cpu_seconds(void);
}
