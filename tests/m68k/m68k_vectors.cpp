// Runs per-instruction 68000 reference cases (one JSON object per line, one
// file per instruction form) through the interpreter floor over a flat
// 16 MiB bus and compares registers, flags, the next instruction address and
// memory with the recorded final state. Cycle counts are not compared: the
// floor's timing is its own estimate.
//
// Usage: m68k_vectors [folder]   (TVXQ_M68K_VECTORS overrides the folder)
// Prints one line per file and closes with "N passed, N failed"; exits 1 when
// any case fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/cpu.h"
#include "runtime/m68k/m68k_interp.h"
#include "tests/m68k/m68k_flat_bus.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace m68k_test;

namespace {

// ---------------------------------------------------------------------------
// Where the floor differs from a real 68000 on purpose. Each entry masks only
// what it names, only in the cases it applies to; everything else of those
// cases is still compared.

enum DiffId { kDiffBcdV, kDiffSingleA7, kDiffTrapFrame, kDiffRefused, kDiffCount };

// One row of the table indexed by DiffId: name is the tag printed beside the masked counts, reason
// is printed once at start-up.
struct Difference {
    const char *name;
    const char *reason;
};

// Rows follow the order of DiffId, because run_case sets masked[id] and main prints
// kDifferences[id].name with the same index. A new row needs its enumerator at the same position,
// before kDiffCount.
const Difference kDifferences[kDiffCount] = {
    {"bcd-v-cleared",
     "ABCD, SBCD and NBCD clear V; the 68000 leaves an undocumented value there. Only SR bit V "
     "is masked."},
    {"single-a7-on-supervisor-exit",
     "the floor has one active A7 and never swaps stacks; an instruction that starts in "
     "supervisor mode and clears S (MOVE/ANDI/EORI to SR, RTE) keeps the supervisor stack in A7, "
     "so A7 is compared with the final SSP and USP with the register file's USP."},
    {"trap-frame-on-user-stack",
     "TRAP taken in user mode: there is no separate supervisor stack pointer, so the frame is "
     "pushed at A7 (the user stack) instead of SSP; the frame bytes are compared at USP-6 and A7 "
     "with USP-6 instead of the SSP frame."},
    {"refused-by-design",
     "STOP, RESET, MOVEP, CHK, TRAPV, ILLEGAL, line A and line F are refused with status 1 and "
     "change nothing; the case is checked for exactly that instead of the 68000's result."},
};

// Compared with what family_of returns, so the spelling, upper case included, has to match the
// file stem up to its first dot.
const std::set<std::string> kRefusedFamilies = {"STOP", "RESET", "MOVEP", "CHK", "TRAPV", "MOVEC"};

// ILLEGAL, line A and line F forms, whatever their files are called.
bool refused_family(const std::string &family) {
    if (kRefusedFamilies.count(family)) return true;
    // rfind with position 0 can match at the start alone, which makes this a prefix test:
    // "LINEF_x" passes, "XLINEF" does not.
    return family.rfind("ILLEGAL", 0) == 0 || family.rfind("LINEA", 0) == 0 ||
           family.rfind("LINEF", 0) == 0 || family.rfind("LINE_A", 0) == 0 ||
           family.rfind("LINE_F", 0) == 0;
}
const std::set<std::string> kBcdFamilies = {"ABCD", "SBCD", "NBCD"};

// File stem up to the size suffix: "MOVEP.w" -> "MOVEP".
std::string family_of(const fs::path &p) {
    // stem() drops the last extension, then the first remaining dot cuts off the size:
    // "ADD.b.json" gives "ADD.b", then "ADD". A name without a size, such as "NBCD.json", comes
    // back as "NBCD".
    std::string stem = p.stem().string();
    auto dot = stem.find('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

// One side of a case. A7 has no slot in a[], since a case records usp and ssp separately and
// run_case picks the active one; ram holds pairs of address and byte.
struct State {
    uint32_t d[8];
    uint32_t a[7];
    uint32_t usp, ssp;
    uint16_t sr;
    uint32_t pc;
    std::vector<std::pair<uint32_t, uint8_t>> ram;
};

// at() and get() throw on a missing key or a wrong type. main catches that and counts a failure,
// so a damaged case cannot pass on the zeros of s.
State parse_state(const json &j) {
    State s{};
    static const char *const kD[8] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    static const char *const kA[7] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6"};
    for (int i = 0; i < 8; ++i) s.d[i] = j.at(kD[i]).get<uint32_t>();
    for (int i = 0; i < 7; ++i) s.a[i] = j.at(kA[i]).get<uint32_t>();
    s.usp = j.at("usp").get<uint32_t>();
    s.ssp = j.at("ssp").get<uint32_t>();
    s.sr = static_cast<uint16_t>(j.at("sr").get<uint32_t>());
    s.pc = j.at("pc").get<uint32_t>();
    for (const auto &e : j.at("ram"))
        s.ram.emplace_back(e.at(0).get<uint32_t>() & 0xFFFFFF, e.at(1).get<uint8_t>());
    return s;
}

// Result of one case. masked tells which differences were applied, and main adds it to the counts
// when the case passed.
struct Outcome {
    bool pass = true;
    bool masked[kDiffCount] = {};
    std::string why;
};

void mismatch(Outcome &o, const char *field, uint32_t want, uint32_t got) {
    if (!o.pass) return;  // first difference is enough
    o.pass = false;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s: expected $%08X, got $%08X", field, want, got);
    o.why = buf;
}

// Pokes the initial state into the flat bus and g_cpu, executes one instruction and compares the
// outcome. Both are shared by all cases, so cases run one after another, and each return path
// wipes the touched addresses first.
Outcome run_case(const std::string &family, const json &c) {
    Outcome o;
    const State ini = parse_state(c.at("initial"));
    const State fin = parse_state(c.at("final"));
    const bool s0 = ini.sr & kSrSupervisor;

    std::vector<uint32_t> touched;
    // The two prefetched words sit at the instruction's address; the case's
    // memory list normally repeats them and wins where it does.
    const json &prefetch = c.at("initial").at("prefetch");
    // The recorded pc is 4 past the instruction, as both prefetch words have been fetched: pc =
    // $1004 puts the words at $1000 and $1002.
    for (size_t i = 0; i < prefetch.size() && i < 2; ++i) {
        const uint32_t a = (ini.pc - 4 + 2 * static_cast<uint32_t>(i)) & 0xFFFFFF;
        flat_poke16(a, static_cast<uint16_t>(prefetch[i].get<uint32_t>()));
        touched.push_back(a);
        touched.push_back((a + 1) & 0xFFFFFF);
    }
    for (const auto &[a, v] : ini.ram) {
        flat_poke8(a, v);
        touched.push_back(a);
    }
    // Addresses that appear in the final list alone are collected too, so they are wiped with the
    // rest after the case.
    for (const auto &[a, v] : fin.ram) touched.push_back(a);
    // Cleared after the set-up, so that what is read from the log below stems from the instruction
    // and not from the pokes.
    flat_write_log_clear();

    std::memset(&g_cpu, 0, sizeof g_cpu);
    std::copy(ini.d, ini.d + 8, g_cpu.D);
    std::copy(ini.a, ini.a + 7, g_cpu.A);
    // The register file has one active A7, so the S bit of the initial SR decides which recorded
    // stack pointer goes there.
    g_cpu.A[7] = s0 ? ini.ssp : ini.usp;
    g_cpu.USP = ini.usp;
    g_cpu.SR = ini.sr;
    const uint32_t start = (ini.pc - 4) & 0xFFFFFF;
    g_cpu.PC = start;
    // Snapshot for the refusal check, which requires the whole register file, PC included, to be
    // unchanged.
    const CpuContext before = g_cpu;

    DecodedInsn insn;
    m68k_decode(start, &insn);
    m68k_interp_clear_illegal_ea();
    uint32_t next = 0;
    // start is masked to 24 bits and can never equal $FFFFFFFF, so a refusal that forgets to
    // report its address is noticed.
    g_m68ki_bad_pc = 0xFFFFFFFF;
    g_m68ki_bad_op = 0;
    const int status = exec_one(&insn, &next);

    // Refused forms are judged by the refusal alone and return here; the recorded final state
    // plays no part.
    if (refused_family(family)) {
        o.masked[kDiffRefused] = true;
        if (status != 1) mismatch(o, "refusal status", 1, static_cast<uint32_t>(status));
        if (g_m68ki_bad_pc != start) mismatch(o, "bad_pc", start, g_m68ki_bad_pc);
        if (g_m68ki_bad_op != insn.words[0]) mismatch(o, "bad_op", insn.words[0], g_m68ki_bad_op);
        if (std::memcmp(&before, &g_cpu, sizeof g_cpu) != 0)
            mismatch(o, "registers changed by a refusal", 0, 1);
        if (!flat_write_log().empty())
            mismatch(o, "memory written by a refusal", 0, flat_write_log()[0]);
        flat_wipe(touched);
        return o;
    }
    if (status != 0) {
        mismatch(o, "status", 0, static_cast<uint32_t>(status));
        // No mismatch has been recorded before this point, so why holds the status text and the
        // class name can be appended to it.
        o.why += " (refused " + std::string(m68k_class_name(insn.cls)) + ")";
        flat_wipe(touched);
        return o;
    }
    if (m68k_interp_illegal_ea()) mismatch(o, "illegal operand flag", 0, 1);

    static const char *const kDn[8] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"};
    static const char *const kAn[7] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6"};
    for (int i = 0; i < 8; ++i)
        if (g_cpu.D[i] != fin.d[i]) mismatch(o, kDn[i], fin.d[i], g_cpu.D[i]);
    for (int i = 0; i < 7; ++i)
        if (g_cpu.A[i] != fin.a[i]) mismatch(o, kAn[i], fin.a[i], g_cpu.A[i]);

    // V is masked just when it really differs, so the count shows how many cases needed it. With V
    // at bit 1 the mask becomes $FFFD, and the other SR bits are still compared.
    uint16_t sr_mask = 0xFFFF;
    if (kBcdFamilies.count(family) && ((g_cpu.SR ^ fin.sr) & kSrV)) {
        sr_mask = static_cast<uint16_t>(~kSrV);
        o.masked[kDiffBcdV] = true;
    }
    if ((g_cpu.SR & sr_mask) != (fin.sr & sr_mask)) mismatch(o, "SR", fin.sr, g_cpu.SR);

    // The final pc is ahead by the prefetch as well: a recorded $1008 means that execution
    // continues at $1004.
    const uint32_t want_next = (fin.pc - (family == "STOP" ? 0 : 4)) & 0xFFFFFF;
    if ((next & 0xFFFFFF) != want_next) mismatch(o, "next PC", want_next, next & 0xFFFFFF);

    // Stack pointers, seen the way the register file holds them.
    const bool s1 = g_cpu.SR & kSrSupervisor;
    // masked_bytes holds the recorded frame addresses, skipped in the memory comparison;
    // extra_writable holds the user stack addresses where the floor puts the frame, which the case
    // does not list.
    std::set<uint32_t> masked_bytes;
    std::set<uint32_t> extra_writable;
    if (family == "TRAP" && !s0) {
        o.masked[kDiffTrapFrame] = true;
        // The frame is 6 bytes, a status word and a long PC: with USP = $2000 it starts at $1FFA.
        const uint32_t frame = ini.usp - 6;
        if (g_cpu.A[7] != frame) mismatch(o, "A7 (frame on the user stack)", frame, g_cpu.A[7]);
        if (g_cpu.USP != fin.usp) mismatch(o, "USP", fin.usp, g_cpu.USP);
        std::map<uint32_t, uint8_t> want;
        for (const auto &[a, v] : fin.ram) want[a] = v;
        for (uint32_t i = 0; i < 6; ++i) {
            const uint32_t ea = (fin.ssp + i) & 0xFFFFFF;
            const uint32_t oa = (frame + i) & 0xFFFFFF;
            masked_bytes.insert(ea);
            extra_writable.insert(oa);
            auto it = want.find(ea);
            // $100 cannot equal a byte, so a frame byte that is absent from the recorded memory
            // shows up as a mismatch rather than passing as 0.
            const uint32_t wv = it == want.end() ? 0x100 : it->second;
            if (flat_peek8(oa) != wv) mismatch(o, "TRAP frame byte", wv, flat_peek8(oa));
        }
    } else {
        uint32_t our_ssp, our_usp;
        // Maps the single A7 back to the two recorded pointers by the mode before and after.
        // Leaving supervisor mode reads A7 as SSP just as staying in it does, but is also counted
        // as a masked difference.
        if (s0 && !s1) {
            o.masked[kDiffSingleA7] = true;
            our_ssp = g_cpu.A[7];
            our_usp = g_cpu.USP;
        } else if (s1) {
            our_ssp = g_cpu.A[7];
            our_usp = g_cpu.USP;
        } else {
            our_usp = g_cpu.A[7];
            our_ssp = ini.ssp;  // not held while in user mode; nothing can move it
        }
        if (our_ssp != fin.ssp) mismatch(o, "SSP", fin.ssp, our_ssp);
        if (our_usp != fin.usp) mismatch(o, "USP", fin.usp, our_usp);
    }

    std::set<uint32_t> listed;
    for (const auto &[a, v] : fin.ram) {
        listed.insert(a);
        if (masked_bytes.count(a)) continue;
        if (flat_peek8(a) != v) {
            char f[48];
            std::snprintf(f, sizeof f, "memory $%06X", a);
            mismatch(o, f, v, flat_peek8(a));
        }
    }
    // The final list has been checked by value above. Adding the touched addresses leaves the loop
    // below to find writes to places the case does not mention at all.
    for (uint32_t a : touched) listed.insert(a);
    for (uint32_t a : flat_write_log()) {
        if (!listed.count(a) && !extra_writable.count(a)) {
            mismatch(o, "write outside the case's memory", 0, a);
            break;
        }
    }
    flat_wipe(touched);
    return o;
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = argc > 1 ? argv[1] : "";
    // An environment variable that is set but empty does not override the argument.
    if (const char *env = std::getenv("TVXQ_M68K_VECTORS"); env && *env) dir = env;
    if (dir.empty()) {
        std::fprintf(stderr,
                     "m68k_vectors: no case folder given (argument or TVXQ_M68K_VECTORS)\n");
        return 2;
    }
    // With the error_code form a missing folder sets ec instead of throwing and leaves nothing to
    // iterate, so it ends in the same message and exit code 2 as an empty folder.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() &&
            (e.path().extension() == ".jsonl" || e.path().extension() == ".json"))
            files.push_back(e.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "m68k_vectors: no case files in %s\n", dir.c_str());
        return 2;
    }
    // Directory order is unspecified; sorting keeps the output comparable between runs.
    std::sort(files.begin(), files.end());
    // Limit of printed failures per file. atoi turns text that is not a number into 0, which
    // prints none, while the counts stay complete.
    int show = 3;
    if (const char *v = std::getenv("TVXQ_M68K_SHOW_FAILURES")) show = std::atoi(v);

    flat_bus_install();
    std::printf("deliberate differences (masked alone where they apply):\n");
    for (const auto &d : kDifferences) std::printf("  %s: %s\n", d.name, d.reason);

    uint64_t total_pass = 0, total_fail = 0;
    uint64_t total_masked[kDiffCount] = {};
    for (const auto &file : files) {
        const std::string family = family_of(file);
        std::ifstream in(file);
        std::string line;
        uint64_t pass = 0, fail = 0, masked[kDiffCount] = {};
        int shown = 0;
        uint64_t lineno = 0;
        while (std::getline(in, line)) {
            ++lineno;
            // Blank lines are no cases, but lineno has already counted them, so a reported line
            // number matches the file.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            Outcome o;
            std::string name;
            try {
                json c = json::parse(line);
                name = c.value("name", std::string("?"));
                o = run_case(family, c);
            } catch (const std::exception &ex) {
                // The name may not have been read when the exception came, so the line number
                // identifies the case instead.
                o.pass = false;
                o.why = std::string("unreadable case: ") + ex.what();
                name = "line " + std::to_string(lineno);
                flat_wipe({});
            }
            if (o.pass) {
                ++pass;
                // Failed cases add nothing here, so the masked totals count cases that passed with
                // the help of a difference.
                for (int i = 0; i < kDiffCount; ++i) masked[i] += o.masked[i];
            } else {
                ++fail;
                if (shown++ < show)
                    std::printf("  FAIL %s [%s]: %s\n", file.filename().c_str(), name.c_str(),
                                o.why.c_str());
            }
        }
        std::printf("%-22s %6llu cases %6llu passed %6llu failed", file.filename().c_str(),
                    static_cast<unsigned long long>(pass + fail),
                    static_cast<unsigned long long>(pass), static_cast<unsigned long long>(fail));
        for (int i = 0; i < kDiffCount; ++i) {
            if (masked[i])
                std::printf("  [%s: %llu]", kDifferences[i].name,
                            static_cast<unsigned long long>(masked[i]));
            total_masked[i] += masked[i];
        }
        std::printf("\n");
        total_pass += pass;
        total_fail += fail;
    }
    std::printf("masked:");
    for (int i = 0; i < kDiffCount; ++i)
        std::printf(" %s=%llu", kDifferences[i].name,
                    static_cast<unsigned long long>(total_masked[i]));
    std::printf("\n");
    std::printf("%llu passed, %llu failed\n", static_cast<unsigned long long>(total_pass),
                static_cast<unsigned long long>(total_fail));
    flat_bus_uninstall();
    // Returning the count itself would be wrong on systems that keep 8 bits of the exit status:
    // 256 failures would read as 0.
    return total_fail ? 1 : 0;
}
