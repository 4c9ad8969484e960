// Replays YM2612 register scripts through the FM core and compares every
// channel's output with a recorded reference.
//
// NAME.ym: "w PART REG VALUE" (hex) writes a register of part I or II,
// "s N" clocks N samples, "#" starts a comment. NAME.ref: per clocked
// sample, six channels x (left, right) as signed 16-bit little-endian: the
// channel's 4-operator sum >> 5, clipped, with its panning, 0 when inactive.
//
// A script passes when, for every channel, the error energy is at least
// 40 dB below the reference energy and the channel is silent exactly where
// the reference is silent (over the whole script).
//
// Every script is replayed twice: one clock() and output_4op() at a time,
// and through generate() in runs of uneven lengths (1 to 64 samples), so
// that the run renderer is held to the same reference; its outputs and its
// final state must also be those of the first replay, bit for bit.
#include "audio/ym2612_core.h"

#include <dirent.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    bool ok = true;
    std::string error;
    double db[6] = {};
    bool silent[6] = {};
    double worst = -400.0;
    bool exact = true;
    std::vector<int16_t> stream;  // every sample's outputs as compared
    std::vector<uint8_t> state;   // the chip's saved state at the end
};

bool read_file(const std::string &path, std::vector<uint8_t> &out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

Result run_script(const std::string &ym_path, const std::string &ref_path, bool in_runs) {
    Result res;
    std::ifstream script(ym_path);
    std::vector<uint8_t> ref;
    if (!script || !read_file(ref_path, ref)) {
        res.ok = false;
        res.error = "cannot read script or reference";
        return res;
    }
    if (ref.size() % 24 != 0) {
        res.ok = false;
        res.error = "reference size is not a multiple of 24 bytes";
        return res;
    }
    size_t ref_samples = ref.size() / 24;

    ymfm::ymfm_interface intf;
    ymfm::ym2612 chip(intf);
    chip.reset();

    double err[6] = {}, sig[6] = {}, own[6] = {};
    size_t sample = 0;
    uint32_t run_seed = 1;
    std::string line;
    int lineno = 0;
    while (std::getline(script, line)) {
        lineno++;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string cmd;
        if (!(in >> cmd)) continue;
        if (cmd == "w") {
            unsigned part, reg, value;
            if (!(in >> std::hex >> part >> reg >> value) || part > 1 || reg > 0xFF ||
                value > 0xFF) {
                res.ok = false;
                res.error = "bad write at line " + std::to_string(lineno);
                return res;
            }
            chip.write(part * 2, uint8_t(reg));
            chip.write(part * 2 + 1, uint8_t(value));
        } else if (cmd == "s") {
            unsigned long n;
            if (!(in >> std::dec >> n)) {
                res.ok = false;
                res.error = "bad clock count at line " + std::to_string(lineno);
                return res;
            }
            // One sample's six channel outputs, checked against the reference.
            auto check = [&](const int32_t(&got)[6][2]) {
                if (sample >= ref_samples) return;
                const uint8_t *r = &ref[sample * 24];
                for (uint32_t ch = 0; ch < 6; ch++) {
                    for (int side = 0; side < 2; side++) {
                        const int32_t out = got[ch][side];
                        int32_t want =
                            int16_t(r[ch * 4 + side * 2] | r[ch * 4 + side * 2 + 1] << 8);
                        double d = double(out) - want;
                        err[ch] += d * d;
                        sig[ch] += double(want) * want;
                        own[ch] += double(out) * out;
                        if (d != 0) {
                            if (res.exact && std::getenv("TVXQ_YM2612_VERBOSE"))
                                std::printf(
                                    "  first difference: sample %zu ch%u side %d: %d, reference "
                                    "%d\n",
                                    sample, ch + 1, side, out, want);
                            res.exact = false;
                        }
                    }
                }
            };
            if (!in_runs) {
                for (unsigned long i = 0; i < n; i++, sample++) {
                    chip.clock();
                    int32_t got[6][2] = {};
                    for (uint32_t ch = 0; ch < 6; ch++)
                        if (chip.channel_active(ch)) chip.output_4op(ch, got[ch], 5, 256);
                    check(got);
                }
            } else {
                while (n > 0) {
                    // Run lengths from a fixed little generator: 1..64.
                    run_seed = run_seed * 1103515245u + 12345u;
                    const uint32_t k = std::min<unsigned long>(n, 1 + ((run_seed >> 16) & 63));
                    static ymfm::ym2612::RunOutput rows;
                    const uint32_t written = chip.generate(k, ymfm::ym2612::ALL_CHANNELS, rows);
                    for (uint32_t j = 0; j < k; j++, sample++) {
                        int32_t got[6][2] = {};
                        for (uint32_t ch = 0; ch < 6; ch++)
                            if ((written >> ch) & 1)
                                for (int side = 0; side < 2; side++)
                                    if ((chip.pan_bits(ch) >> (1 - side)) & 1)
                                        got[ch][side] = rows[ch][j];
                        check(got);
                    }
                    n -= k;
                }
            }
        } else {
            res.ok = false;
            res.error = "unknown command at line " + std::to_string(lineno);
            return res;
        }
    }
    chip.save_state(res.state);
    if (sample != ref_samples) {
        res.ok = false;
        res.error = "script clocks " + std::to_string(sample) + " samples, reference has " +
                    std::to_string(ref_samples);
    }
    for (int ch = 0; ch < 6; ch++) {
        if (sig[ch] == 0) {
            res.db[ch] = err[ch] == 0 ? -400.0 : 400.0;
            res.silent[ch] = own[ch] == 0;
            if (own[ch] != 0) {
                res.ok = false;
                res.error +=
                    " ch" + std::to_string(ch + 1) + " sounds where the reference is silent;";
            }
        } else {
            res.db[ch] = err[ch] == 0 ? -400.0 : 10.0 * std::log10(err[ch] / sig[ch]);
            if (own[ch] == 0) {
                res.ok = false;
                res.error += " ch" + std::to_string(ch + 1) + " silent where the reference sounds;";
            }
        }
        res.worst = std::max(res.worst, res.db[ch]);
        if (res.db[ch] > -40.0) res.ok = false;
    }
    return res;
}

}  // namespace

int main(int argc, char **argv) {
    // The folders named on the command line, or the one folder the
    // environment names instead of all of them.
    std::vector<std::string> dirs;
    if (const char *env = std::getenv("TVXQ_YM2612_REFS"); env && *env) dirs.push_back(env);
    else dirs.assign(argv + 1, argv + argc);
    if (dirs.empty()) {
        std::fprintf(stderr, "usage: %s DIR... (or set TVXQ_YM2612_REFS)\n", argv[0]);
        return 2;
    }
    // Script paths without the extension, sorted by name within each folder.
    std::vector<std::string> names;
    for (const std::string &dir : dirs) {
        DIR *d = opendir(dir.c_str());
        if (d == nullptr) {
            std::fprintf(stderr, "cannot open %s\n", dir.c_str());
            return 2;
        }
        std::vector<std::string> here;
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 3 && n.compare(n.size() - 3, 3, ".ym") == 0)
                here.push_back(dir + "/" + n.substr(0, n.size() - 3));
        }
        closedir(d);
        std::sort(here.begin(), here.end());
        names.insert(names.end(), here.begin(), here.end());
    }
    int passed = 0, failed = 0;
    for (const std::string &path : names) {
        Result per_sample;
        for (bool in_runs : {false, true}) {
            Result r = run_script(path + ".ym", path + ".ref", in_runs);
            if (!in_runs) {
                per_sample.stream = r.stream;
                per_sample.state = r.state;
            } else if (r.stream != per_sample.stream || r.state != per_sample.state) {
                r.ok = false;
                r.error += r.stream != per_sample.stream ? " runs differ from single clocks;"
                                                         : " state after the runs differs;";
            }
            std::string name = path.substr(path.find_last_of('/') + 1) + (in_runs ? " (runs)" : "");
            // Error energy relative to the signal energy: "-inf" for no error,
            // "silent" for a channel silent in both.
            auto db = [](double v) {
                char buf[16];
                if (v <= -400.0) std::snprintf(buf, sizeof buf, "%7s", "-inf");
                else if (v >= 400.0) std::snprintf(buf, sizeof buf, "%7s", "+inf");
                else std::snprintf(buf, sizeof buf, "%7.1f", v);
                return std::string(buf);
            };
            std::printf("%-22s %s worst %s dB |", name.c_str(), r.ok ? "PASS" : "FAIL",
                        db(r.worst).c_str());
            for (int ch = 0; ch < 6; ch++)
                std::printf(" ch%d %s", ch + 1, r.silent[ch] ? " silent" : db(r.db[ch]).c_str());
            if (r.exact && r.ok) std::printf("  bit-exact");
            if (!r.error.empty()) std::printf("  (%s)", r.error.c_str());
            std::printf("\n");
            (r.ok ? passed : failed)++;
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
