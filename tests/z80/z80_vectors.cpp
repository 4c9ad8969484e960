// Runs per-opcode Z80 reference cases (one JSON object per line, one file per
// opcode) through the interpreter over a flat 64 KiB memory and a port log.
//
// Usage: z80_vectors [folder]; the environment variable TVXQ_Z80_VECTORS
// overrides the folder. Prints per-file figures for files with failures and
// a closing "N passed, N failed" line; exits 1 when any case failed.
//
// The cases were recorded on a model of the silicon. Where this interpreter
// deliberately behaves otherwise, the difference is listed below by name
// with its reason, and only the affected field of the affected opcodes is
// left out of the comparison.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/z80_interp.h"
#include "runtime/bus/z80_state.h"

using nlohmann::json;

namespace {

// Each case is set up, run for one instruction and compared. main parses a line, resets the shared
// Bench, and load_state fills the core and memory from the case's initial state. The core then
// reaches memory and ports through the bus_ callbacks, which find the Bench through the core's
// user pointer and log port traffic. compare checks core, memory and log against the final state
// under the Masks that masks_for builds from k_differences. A passing case is compared again with
// one difference withheld at a time, which counts how often each listed difference was needed.
enum class Field { F, WZ, IM, IFF1, PORT_ADDR };
enum class When { ALWAYS, REPEATING, NOT_REPEATING };

// One row of the table: the field it concerns, the bits left out, and the opcodes and kind of step
// it holds for. A row reaches a case only through applies, which needs an exact match on the file
// name stem.
struct Difference {
    const char *name;
    std::vector<std::string> opcodes;  // case file names without ".jsonl"
    Field field;
    // Kept 16 bits wide for WZ and the port address; masks_for narrows it to 8 bits for the other
    // fields. For F, 0x28 is bits 3 and 5 (X and Y), while 0xBF leaves only bit 6 (Z) compared.
    uint16_t ignore;  // bits of the field left out
    When when;        // block instructions: repeating step (PC back on it) or last step
    const char *reason;
};

// clang-format off
const std::vector<Difference> k_differences = {
    {"scf_ccf_xy", {"37", "3f", "dd 37", "dd 3f", "fd 37", "fd 3f"}, Field::F, 0x28, When::ALWAYS,
     "SCF/CCF take X and Y from A alone; the silicon also ORs in the previous F when the "
     "instruction before did not write the flags (internal q latch, not modelled)"},
    {"in_r_c_xy", {"ed 40", "ed 48", "ed 50", "ed 58", "ed 60", "ed 68", "ed 70", "ed 78"},
     Field::F, 0x28, When::ALWAYS,
     "IN r,(C) and ED 70 keep the previous X and Y flags"},
    {"ld_a_ir_xy", {"ed 57", "ed 5f"}, Field::F, 0x28, When::ALWAYS,
     "LD A,I and LD A,R keep the previous X and Y flags"},
    {"in_out_c_memptr", {"ed 40", "ed 48", "ed 50", "ed 58", "ed 60", "ed 68", "ed 70",
                         "ed 41", "ed 49", "ed 51", "ed 59", "ed 61", "ed 69", "ed 71"},
     Field::WZ, 0xFFFF, When::ALWAYS,
     "only IN A,(C) and OUT (C),A set MEMPTR to BC + 1; the other register forms leave it"},
    {"jp_index_memptr", {"dd e9", "fd e9"}, Field::WZ, 0xFFFF, When::ALWAYS,
     "JP (IX) and JP (IY) set MEMPTR to the target; the silicon leaves it"},
    {"block_io_flags", {"ed a2", "ed a3", "ed aa", "ed ab", "ed b2", "ed b3", "ed ba", "ed bb"},
     Field::F, 0xBF, When::ALWAYS,
     "INI/IND/OUTI/OUTD and their repeating forms change only Z (B reached 0) and N (always 1)"},
    {"block_io_memptr", {"ed a2", "ed aa", "ed ab", "ed b2", "ed b3", "ed ba", "ed bb"},
     Field::WZ, 0xFFFF, When::ALWAYS,
     "block I/O MEMPTR is (B after the decrement) x 256 + C + 1 for the incrementing forms and "
     "- 2 for the decrementing ones, also on a repeating step"},
    {"block_io_port_high", {"ed a3", "ed ab", "ed b3", "ed bb"}, Field::PORT_ADDR, 0xFF00,
     When::ALWAYS,
     "OUTI/OUTD and their repeating forms call the port with B before its decrement"},
    {"in_out_n_port_high", {"db", "d3", "dd db", "dd d3", "fd db", "fd d3"}, Field::PORT_ADDR, 0xFF00, When::ALWAYS,
     "the port callbacks take the high address byte from B for every form, IN A,(n) and "
     "OUT (n),A included"},
    {"block_repeat_xy", {"ed b0", "ed b8", "ed b1", "ed b9"}, Field::F, 0x28, When::REPEATING,
     "a repeating LDIR/LDDR/CPIR/CPDR step takes X and Y from the same rule as LDI/CPI; the "
     "silicon shows bits 11 and 13 of PC there"},
    {"cpir_cpdr_last_memptr", {"ed b1", "ed b9"}, Field::WZ, 0xFFFF, When::NOT_REPEATING,
     "the last step of CPIR/CPDR adds 1 to MEMPTR after the CPI/CPD step (CPIR: + 2 in all, "
     "CPDR: unchanged)"},
    {"reti_iff", {"ed 4d"}, Field::IFF1, 1, When::ALWAYS,
     "RETI only pops PC; the silicon also copies IFF2 into IFF1 as RETN does"},
    {"ed_4e_6e_im", {"ed 4e", "ed 6e"}, Field::IM, 0xFF, When::ALWAYS,
     "ED 4E and ED 6E are undefined here (8-cycle no-op); the silicon sets an interrupt mode"},
};
// clang-format on
// Not compared at all: "p" and "q", the silicon's internal flag-copy state,
// which the core does not keep.

struct PortAccess {
    uint16_t addr;
    uint8_t value;
    // 'r' or 'w', the same letters the case files use.
    char dir;
};

// The memory and port side of a case, reached by the callbacks through z->user. It is reused from
// case to case, so mem, log, inputs and next_input must all be reset before load_state runs.
struct Bench {
    uint8_t mem[0x10000];
    std::vector<PortAccess> log;
    std::vector<uint8_t> inputs;  // values the case's reads return, in order
    size_t next_input = 0;
};

uint8_t bus_read(void *user, uint16_t a) { return static_cast<Bench *>(user)->mem[a]; }
void bus_write(void *user, uint16_t a, uint8_t v) { static_cast<Bench *>(user)->mem[a] = v; }
// The callback receives only the low port byte, so the high byte is taken from B as it stands at
// the moment of the call: B = 0x12 and port 0x34 log 0x1234. An instruction that changes B before
// or after the call therefore logs a different address.
uint8_t bus_in(Z80Core *z, uint8_t port) {
    auto *b = static_cast<Bench *>(z->user);
    // A read beyond the recorded ones returns 0xFF and is still logged, so it surfaces in compare
    // as a wrong number of accesses.
    uint8_t v = b->next_input < b->inputs.size() ? b->inputs[b->next_input++] : 0xFF;
    b->log.push_back({uint16_t(z->b << 8 | port), v, 'r'});
    return v;
}
// Writes go into the same log as reads, so compare also checks the order between the two.
void bus_out(Z80Core *z, uint8_t port, uint8_t v) {
    auto *b = static_cast<Bench *>(z->user);
    b->log.push_back({uint16_t(z->b << 8 | port), v, 'w'});
}

// Bits set here are ignored by compare. The zero defaults mean that a case with no applicable
// difference is compared in full.
struct Masks {
    uint8_t f = 0;
    uint16_t wz = 0;
    uint8_t im = 0;
    uint8_t iff1 = 0;
    uint16_t port_addr = 0;
};

bool applies(const Difference &d, const std::string &opcode, bool repeating) {
    if (std::find(d.opcodes.begin(), d.opcodes.end(), opcode) == d.opcodes.end()) return false;
    if (d.when == When::REPEATING && !repeating) return false;
    if (d.when == When::NOT_REPEATING && repeating) return false;
    return true;
}

// Masks of every difference that applies to the case, except `skip`.
Masks masks_for(const std::string &opcode, bool repeating, const Difference *skip = nullptr) {
    Masks m;
    for (const Difference &d : k_differences) {
        // The skipped row is recognised by its address, so skip must point into k_differences
        // itself; a pointer to a copy would skip nothing.
        if (&d == skip || !applies(d, opcode, repeating)) continue;
        switch (d.field) {
            // Rows add up across fields. For "ed b3" the result is f = 0xBF, wz = 0xFFFF and
            // port_addr = 0xFF00; with block_io_port_high skipped, port_addr falls back to 0 and
            // the other two stay.
            case Field::F: m.f |= uint8_t(d.ignore); break;
            case Field::WZ: m.wz |= d.ignore; break;
            case Field::IM: m.im |= uint8_t(d.ignore); break;
            case Field::IFF1: m.iff1 |= uint8_t(d.ignore); break;
            case Field::PORT_ADDR: m.port_addr |= d.ignore; break;
        }
    }
    return m;
}

// Expects b.mem to be zeroed already, since only the cells the case lists are written.
void load_state(Z80Core &z, Bench &b, const json &s) {
    z.pc = s["pc"];
    z.sp = s["sp"];
    z.ix = s["ix"];
    z.iy = s["iy"];
    z.memptr = s["wz"];
    z.a = s["a"];
    z.b = s["b"];
    z.c = s["c"];
    z.d = s["d"];
    z.e = s["e"];
    z.h = s["h"];
    z.l = s["l"];
    // The main F goes in through the interpreter's setter and compare reads it through the
    // matching getter, whereas the alternate F below is a plain byte.
    z80_interp_set_f(&z, s["f"]);
    // The alternate set is recorded as pairs, high register first: af_ = 0x1234 gives a_ = 0x12
    // and f_ = 0x34. compare joins them again the same way.
    uint16_t af = s["af_"], bc = s["bc_"], de = s["de_"], hl = s["hl_"];
    z.a_ = uint8_t(af >> 8);
    z.f_ = uint8_t(af);
    z.b_ = uint8_t(bc >> 8);
    z.c_ = uint8_t(bc);
    z.d_ = uint8_t(de >> 8);
    z.e_ = uint8_t(de);
    z.h_ = uint8_t(hl >> 8);
    z.l_ = uint8_t(hl);
    z.i = s["i"];
    z.r = s["r"];
    z.im = s["im"];
    // "ei" says the previous instruction was an EI; its IFF changes are already
    // in iff1/iff2, and it only matters for interrupt acceptance, which the
    // span runner does.
    z.ei_delay = 0;
    // A plain assignment, so every other bit of state, a pending interrupt (Z80S_INT) included, is
    // clear when the step starts.
    z.state = uint8_t((int(s["iff1"]) ? Z80S_IFF1 : 0) | (int(s["iff2"]) ? Z80S_IFF2 : 0));
    for (const auto &cell : s["ram"]) b.mem[int(cell[0])] = uint8_t(int(cell[1]));
}

// Compares one case; appends a description of every mismatch to out.
void compare(const Z80Core &z, const Bench &b, int ei, uint64_t cycles, const json &c,
             const Masks &m, std::vector<std::string> &out) {
    const json &f = c["final"];
    // The ignored bits are cleared on both sides before comparing: F got 0x6C, want 0x44 with
    // ignore 0x28 agrees, as both become 0x44. The message prints the unmasked values, so a
    // reported pair may also differ in bits that were not the cause.
    auto check = [&](const char *name, unsigned got, unsigned want, unsigned ignore = 0) {
        if ((got & ~ignore) != (want & ~ignore)) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s got %04X want %04X", name, got, want);
            out.push_back(buf);
        }
    };
    check("pc", z.pc, f["pc"]);
    check("sp", z.sp, f["sp"]);
    check("ix", z.ix, f["ix"]);
    check("iy", z.iy, f["iy"]);
    check("wz", z.memptr, f["wz"], m.wz);
    check("a", z.a, f["a"]);
    check("f", z80_interp_get_f(&z), f["f"], m.f);
    check("b", z.b, f["b"]);
    check("c", z.c, f["c"]);
    check("d", z.d, f["d"]);
    check("e", z.e, f["e"]);
    check("h", z.h, f["h"]);
    check("l", z.l, f["l"]);
    check("af_", unsigned(z.a_ << 8 | z.f_), f["af_"]);
    check("bc_", unsigned(z.b_ << 8 | z.c_), f["bc_"]);
    check("de_", unsigned(z.d_ << 8 | z.e_), f["de_"]);
    check("hl_", unsigned(z.h_ << 8 | z.l_), f["hl_"]);
    check("i", z.i, f["i"]);
    check("r", z.r, f["r"]);
    check("im", z.im, f["im"], m.im);
    // The state bit is reduced to 0 or 1 to match the recorded form, which is also why the RETI
    // row ignores just bit 0.
    check("iff1", (z.state & Z80S_IFF1) ? 1 : 0, f["iff1"], m.iff1);
    check("iff2", (z.state & Z80S_IFF2) ? 1 : 0, f["iff2"]);
    check("ei", unsigned(ei), f["ei"]);
    // The core starts each case with a zero cycle count, so the total is the cost of this single
    // step.
    check("cycles", unsigned(cycles), c["cycles"]);
    for (const auto &cell : f["ram"]) {
        int addr = cell[0];
        char name[16];
        std::snprintf(name, sizeof name, "ram[%04X]", addr);
        check(name, b.mem[addr], cell[1]);
    }
    // A named array rather than a temporary, so that ports can refer to either one without
    // copying. The contains test has to come first because a const json object must not be indexed
    // with an absent key.
    const json empty = json::array();
    const json &ports = c.contains("ports") ? c["ports"] : empty;
    // Entries are paired by index below, which has meaning, and stays within the log, only when
    // both sides have the same length.
    if (ports.size() != b.log.size()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "port accesses got %zu want %zu", b.log.size(),
                      ports.size());
        out.push_back(buf);
        return;
    }
    for (size_t i = 0; i < ports.size(); ++i) {
        std::string dir = ports[i][2];
        check("port addr", b.log[i].addr, ports[i][0], m.port_addr);
        check("port value", b.log[i].value, ports[i][1]);
        // The letters are compared as character codes, so a read where a write was expected prints
        // as got 0072 want 0077.
        check("port dir", unsigned(b.log[i].dir), unsigned(dir[0]));
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = argc > 1 ? argv[1] : "";
    // A variable that is set but empty leaves the argument in force.
    if (const char *env = std::getenv("TVXQ_Z80_VECTORS"); env && *env) dir = env;
    if (dir.empty()) {
        std::fprintf(stderr, "z80_vectors: no case folder (argument or TVXQ_Z80_VECTORS)\n");
        // Status 2 marks a run that could not start, apart from 1 for failed cases or unreadable
        // input.
        return 2;
    }
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            // The size test demands at least one character before ".jsonl", so the opcode cut from
            // the name later is never empty.
            if (n.size() > 6 && n.compare(n.size() - 6, 6, ".jsonl") == 0) files.push_back(n);
        }
        closedir(d);
    } else {
        std::fprintf(stderr, "z80_vectors: cannot open case folder %s\n", dir.c_str());
        return 2;
    }
    if (files.empty()) {
        std::fprintf(stderr, "z80_vectors: no .jsonl cases in %s\n", dir.c_str());
        return 2;
    }
    // readdir returns names in no particular order; sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());

    std::printf("z80_vectors: %zu files from %s\n", files.size(), dir.c_str());
    std::printf("deliberate differences (masked alone):\n");
    for (const Difference &d : k_differences) std::printf("  %s: %s\n", d.name, d.reason);
    std::printf("  p_q: the internal flag-copy state p/q is not modelled and not compared\n");

    // Static because of its 64 KiB array, which would otherwise sit on the stack.
    static Bench bench;
    // Indexed in parallel with k_differences.
    std::vector<size_t> excused(k_differences.size(), 0);
    size_t passed = 0, failed = 0, bad_lines = 0;
    for (const std::string &name : files) {
        std::ifstream in(dir + "/" + name);
        if (!in) {
            std::fprintf(stderr, "z80_vectors: cannot read %s\n", name.c_str());
            ++bad_lines;
            continue;
        }
        // Drops the six characters of ".jsonl": "dd 37.jsonl" becomes "dd 37", the spelling used
        // in the table.
        const std::string opcode = name.substr(0, name.size() - 6);
        size_t file_pass = 0, file_fail = 0;
        std::string line;
        int shown = 0;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            json c;
            try {
                c = json::parse(line);
            } catch (const std::exception &ex) {
                std::fprintf(stderr, "%s: unreadable line: %s\n", name.c_str(), ex.what());
                ++bad_lines;
                continue;
            }
            Z80Core z{};
            z.read = bus_read;
            z.write = bus_write;
            z.port_in = bus_in;
            z.port_out = bus_out;
            z.user = &bench;
            std::memset(bench.mem, 0, sizeof bench.mem);
            bench.log.clear();
            bench.inputs.clear();
            bench.next_input = 0;
            // Only the recorded reads are queued, in order, before the step; the recorded writes
            // are left for compare.
            if (c.contains("ports"))
                for (const auto &p : c["ports"])
                    if (p[2] == "r") bench.inputs.push_back(uint8_t(int(p[1])));
            load_state(z, bench, c["initial"]);

            int ei = z80_interp_step(&z);

            // Judged from the recorded PCs, not from the core's result, so a wrong PC in the
            // interpreter cannot change which masks apply. An LDIR at 0x1000 that repeats ends at
            // 0x1000; its last step ends at 0x1002.
            bool repeating = int(c["final"]["pc"]) == int(c["initial"]["pc"]);
            std::vector<std::string> diffs;
            compare(z, bench, ei, z.cycles, c, masks_for(opcode, repeating), diffs);
            if (diffs.empty()) {
                ++file_pass;
                // Which listed difference made this case pass: compare again
                // with each applicable mask left off in turn.
                for (size_t k = 0; k < k_differences.size(); ++k) {
                    if (!applies(k_differences[k], opcode, repeating)) continue;
                    std::vector<std::string> unmasked;
                    // compare changes neither core nor bench, so the outcome of the one step can
                    // be checked again without running it anew.
                    compare(z, bench, ei, z.cycles, c,
                            masks_for(opcode, repeating, &k_differences[k]), unmasked);
                    // A mismatch here means the case needs this row. A case that needs two rows
                    // counts under both, so these figures can add up to more than the number of
                    // passed cases.
                    if (!unmasked.empty()) ++excused[k];
                }
                continue;
            }
            ++file_fail;
            // Details are printed for the first three failures of a file; all of them are counted.
            if (shown++ < 3) {
                std::string all;
                for (const auto &s : diffs) all += " " + s + ";";
                std::printf("  FAIL %s:%s\n", std::string(c["name"]).c_str(), all.c_str());
            }
        }
        if (file_fail)
            std::printf("%s: %zu passed, %zu failed\n", name.c_str(), file_pass, file_fail);
        passed += file_pass;
        failed += file_fail;
    }
    std::printf("cases passing only through a listed difference:\n");
    for (size_t k = 0; k < k_differences.size(); ++k)
        std::printf("  %s: %zu\n", k_differences[k].name, excused[k]);
    if (bad_lines) std::printf("%zu unreadable lines or files\n", bad_lines);
    std::printf("%zu passed, %zu failed\n", passed, failed);
    // Unreadable files or lines fail the run even when every case that could be read passed.
    return (failed || bad_lines) ? 1 : 0;
}
