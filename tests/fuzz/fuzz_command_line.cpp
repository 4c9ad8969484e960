// The command line: arguments separated by NUL bytes parse and derive a run
// mode or are refused with status 2; a refusal is never taken for "no limit".
#include <cstring>
#include <string>
#include <vector>

#include "app/app_cli.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> args{"tvxq77"};
    std::string cur;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += (char)data[i];
        }
    }
    if (!cur.empty()) args.push_back(cur);
    if (args.size() > 64) args.resize(64);
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    RunOptions o;
    run_options_defaults(&o);
    int rc = app_parse_command_line((int)argv.size(), argv.data(), &o);
    FUZZ_CHECK(rc == 0 || rc == 2);
    if (rc) return 0;
    FUZZ_CHECK(o.capture_w >= 64 && o.capture_w <= 16384 && o.capture_h >= 64 &&
               o.capture_h <= 16384);
    FUZZ_CHECK(o.target_fps >= 0 && o.target_fps <= 1000);
    FUZZ_CHECK(o.port >= 0 && o.port <= 65535);
    FUZZ_CHECK(o.measure_frames <= 1000000);
    FUZZ_CHECK(o.capture_every >= 1);
    FUZZ_CHECK(!o.psg_vol_div_given || (o.psg_vol_div >= 1 && o.psg_vol_div <= 64));
    FUZZ_CHECK(!o.capture_out || *o.capture_out);
    o.capture_out = nullptr;  // the folder a capture would create is not made here
    rc = app_derive_run_mode(&o);
    FUZZ_CHECK(rc == 0 || rc == 2);
    if (rc == 0 && o.capture) FUZZ_CHECK(o.max_frames == o.exit_at_frame && o.exit_at_frame != 0);
    return 0;
}
