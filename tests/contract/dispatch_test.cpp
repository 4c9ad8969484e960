// The drain loop, calls by address, the runaway guard, work-RAM jump stubs,
// the routine table search and the generator that writes the table and the
// routine header.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state_vars.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::GuestTable;

// Stands in for the machine's unit counter: SetUp hooks count_unit into g_machine_links, and tests
// read the totals by unit number. The index is not checked, so unit numbers have to stay below 32.
uint64_t s_units[32];
void count_unit(int unit, uint64_t n) { s_units[unit] += n; }

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::SyntheticRom().install();
        tvxq_test::guest_reset();
        // Cleared after guest_reset, so a test sees only the counts made by its own calls.
        std::fill(std::begin(s_units), std::end(s_units), 0);
        g_machine_links.gunit_add = count_unit;
    }
    void TearDown() override { tvxq_test::guest_reset(); }
};

// SetUp does not clear these two. Tests that check s_runs zero it first, and run_chain sets
// s_chain_left.
int s_runs;
uint32_t s_chain_left;
void run_once() { s_runs++; }
// Stores a transfer to itself in its own frame until the chain is used up.
void chain_self() {
    // Counted before the check, so a chain started with s_chain_left at N runs N+1 times.
    s_runs++;
    if (s_chain_left == 0) return;
    s_chain_left--;
    recomp_tail_native(0x004000, chain_self);
}
void chain_to_table() {
    s_runs++;
    recomp_tail_call(0x004100);  // looked up by the drain
}
void set_unwind() {
    s_runs++;
    *g_rte_pending_ptr = 1;
    recomp_tail_native(0x004000, run_once);  // never run: the counter stops the drain
}

// The frame names a routine, but its pending field is 0, and that field alone decides whether the
// drain runs anything.
TEST_F(Dispatch, FrameNotPendingRunsNothing) {
    s_runs = 0;
    DispatchFrame f{0, 0x004000, nullptr, run_once};
    EXPECT_EQ(recomp_drain_tailcalls(&f), 0);
    EXPECT_EQ(s_runs, 0);
}

TEST_F(Dispatch, TransfersStoredInTheFrameAreFollowedInTheSameDrain) {
    GuestTable t;
    t.add(0x004100, run_once).install();
    s_runs = 0;
    DispatchFrame f{1, 0x004000, nullptr, chain_to_table};
    // The tail helpers store into the frame this pointer names, so it must be the very frame being
    // drained; otherwise the drain would not see the next transfer. It is cleared afterwards
    // because f is a local that dies with the test.
    g_recomp_native_frame = &f;
    EXPECT_EQ(recomp_drain_tailcalls(&f), 0);
    g_recomp_native_frame = nullptr;
    // One run is chain_to_table itself, the other is run_once, found through the row for $004100.
    // The drain leaves the frame empty, with neither a pending mark nor a routine.
    EXPECT_EQ(s_runs, 2);
    EXPECT_EQ(f.pending, 0);
    EXPECT_EQ(f.routine, nullptr);
}

// The drain reports 1 and leaves the transfer stored by set_unwind pending instead of consuming
// it. The last check also shows that g_rte_pending_ptr points at s_rte_real in this setup.
TEST_F(Dispatch, UnwindCounterStopsTheDrain) {
    s_runs = 0;
    DispatchFrame f{1, 0x004000, nullptr, set_unwind};
    g_recomp_native_frame = &f;
    EXPECT_EQ(recomp_drain_tailcalls(&f), 1);
    g_recomp_native_frame = nullptr;
    EXPECT_EQ(s_runs, 1);
    EXPECT_EQ(f.pending, 1);
    EXPECT_EQ(s_rte_real, 1);
}

// Only the low 24 bits select the routine, so $AB004100 finds the row at $004100. The caller's
// frame has to be current again after the call, or later transfers would land in the wrong frame.
TEST_F(Dispatch, CallAddrMasksOpensAndClosesItsFrame) {
    GuestTable t;
    t.add(0x004100, run_once).install();
    s_runs = 0;
    DispatchFrame outer{0, 0, nullptr, nullptr};
    g_recomp_native_frame = &outer;
    recomp_call_addr(0xAB004100);
    EXPECT_EQ(s_runs, 1);
    EXPECT_EQ(g_recomp_native_frame, &outer);
    g_recomp_native_frame = nullptr;
}

// Two million transfers in one drain, with the emulated frame moving on
// every 700,000: each change restarts the runaway count.
void chain_with_frame_tick() {
    static uint32_t n = 0;
    // The count moves at runs 700,000 and 1,400,000, so no stretch within one frame is longer than
    // 700,000 transfers, below the 1,000,000 that a single frame allows.
    if (++n % 700000 == 0) g_frame_count++;
    recomp_tail_native(0x004000, chain_with_frame_tick);
    // Has to follow recomp_tail_native, which marks the frame pending again; clearing the mark
    // afterwards ends the chain.
    if (n == 2000000) g_recomp_native_frame->pending = 0;
}

TEST_F(Dispatch, FrameChangesKeepALongChainAlive) {
    DispatchFrame f{1, 0x004000, nullptr, chain_with_frame_tick};
    g_recomp_native_frame = &f;
    EXPECT_EQ(recomp_drain_tailcalls(&f), 0);
    g_recomp_native_frame = nullptr;
}

// The frame starts out pending, which is the first transfer, so the total is the argument plus
// one. The result is the drain's: 0 when the chain ran out by itself.
int run_chain(uint32_t transfers_after_first) {
    s_chain_left = transfers_after_first;
    DispatchFrame f{1, 0x004000, nullptr, chain_self};
    g_recomp_native_frame = &f;
    int r = recomp_drain_tailcalls(&f);
    g_recomp_native_frame = nullptr;
    return r;
}

TEST_F(Dispatch, RunawayChainStopsWithStatusTwo) {
    // The chain runs in a child process, since the guard ends the process. If the guard did not
    // fire, the child would exit with 0 and the status check would fail.
    EXPECT_EXIT(
        {
            run_chain(2000000);
            std::exit(0);
        },
        ::testing::ExitedWithCode(2), "recompiled tail-dispatch runaway at \\$004000");
    // A chain of exactly 1,000,000 transfers within one frame is allowed.
    EXPECT_EQ(run_chain(1000000 - 1), 0);
    // Zero proves that the chain ran to its end and was not cut short.
    EXPECT_EQ(s_chain_left, 0u);
}

// A skipped miss goes into both counters: the skipped count is a part of the total, not an
// alternative to it.
TEST_F(Dispatch, MissesAreCountedAndSkippedOnesToo) {
    s_runs = 0;
    recomp_call_addr(0x250000);  // no row, not even logged by the miss path
    EXPECT_EQ(s_units[kUnitMisses], 1u);
    EXPECT_EQ(s_units[kUnitMissesSkipped], 1u);
}

// Writes words high byte first, as the 68000 stores them. Only the low 16 bits of the address
// index g_ram, so $4EF9 at $FF1000 puts $4E in g_ram[$1000] and $F9 in g_ram[$1001].
void put_ram(uint32_t a, std::vector<uint16_t> words) {
    for (uint16_t w : words) {
        g_ram[a & 0xFFFF] = static_cast<uint8_t>(w >> 8);
        g_ram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(w);
        a += 2;
    }
}

// Short addresses are sign-extended, so $9000 lands in work RAM while $1234 and $1040 do not.
// Resolving goes on only while the target is itself a stub in work RAM: $FF1030 leads to $FF9000,
// then $FF1000, then $0123AC. The input is cut to 24 bits as well, so $7FFF1000 gives the same
// result as $FF1000.
TEST_F(Dispatch, RamTrampolines) {
    put_ram(0xFF1000, {0x4EF9, 0x0001, 0x23AC});  // JMP $0123AC
    put_ram(0xFF1010, {0x4EB8, 0x1234});          // JSR $1234.w
    put_ram(0xFF1020, {0x4EF9, 0x00FF, 0x1020});  // JMP to itself
    put_ram(0xFF1030, {0x4EF8, 0x9000});          // JMP $9000.w: work RAM $FF9000
    put_ram(0xFF9000, {0x4EF9, 0x00FF, 0x1000});  //   and on to the first stub
    put_ram(0xFF1040, {0x4EB8, 0x1040});          // JSR $1040.w: ROM, not work RAM
    put_ram(0xFF1050, {0x4E75});                  // not a stub
    // A ring of four stubs: the fourth hop gives what it reads.
    put_ram(0xFF2000, {0x4EF9, 0x00FF, 0x2010});
    put_ram(0xFF2010, {0x4EF9, 0x00FF, 0x2020});
    put_ram(0xFF2020, {0x4EF9, 0x00FF, 0x2030});
    put_ram(0xFF2030, {0x4EF9, 0x00FF, 0x2040});
    // This stub is there to be left unfollowed. The hops from $FF2000 read $FF2010, $FF2020,
    // $FF2030 and $FF2040, and the fourth value is the answer; a fifth hop would give $003000. The
    // same limit ends the jump to itself at $FF1020.
    put_ram(0xFF2040, {0x4EF9, 0x0000, 0x3000});
    struct Row {
        uint32_t in, out;
    } rows[] = {
        {0xFF1000, 0x0123AC}, {0xFF1010, 0x001234},   {0xFF1020, 0xFF1020},
        {0xFF1030, 0x0123AC}, {0xFF1040, 0x001040},   {0xFF1050, 0xFF1050},
        {0x012345, 0x012345}, {0x7FFF1000, 0x0123AC}, {0xFF2000, 0xFF2040},
    };
    for (const Row &r : rows)
        EXPECT_EQ(recomp_resolve_ram_trampoline(r.in), r.out) << std::hex << r.in;
}

TEST_F(Dispatch, TableSearchCoversTheRowsButNotTheTerminator) {
    static const DispatchTableRow rows[] = {
        {0x000200, 0, run_once},
        {0x001000, 0, chain_self},
        {0x0FFFFE, 0, set_unwind},
        {0, 0, nullptr},
    };
    // The count leaves out the closing zero row, so address 0 must find nothing. The other
    // addresses tried lie just beside real rows, or beyond the last one.
    recomp_dispatch_set_table(rows, 3);
    EXPECT_EQ(recomp_dispatch_lookup(0x000200), run_once);
    EXPECT_EQ(recomp_dispatch_lookup(0x001000), chain_self);
    EXPECT_EQ(recomp_dispatch_lookup(0x0FFFFE), set_unwind);
    for (uint32_t a : {0x000000u, 0x0001FEu, 0x000202u, 0x000FFEu, 0x100000u, 0xFFFFFFu})
        EXPECT_EQ(recomp_dispatch_lookup(a), nullptr) << std::hex << a;
    // A count of 0 with a real pointer means an empty table. A null pointer means something else:
    // it brings back the table the game installed.
    recomp_dispatch_set_table(rows, 0);
    EXPECT_EQ(recomp_dispatch_lookup(0x000200), nullptr);
}

// ---------------------------------------------------------------------------
// The generator

std::string read_file(const std::string &path) {
    // A file that cannot be opened gives an empty string. Checks that some text is absent would
    // then pass, so tests assert the generator's exit status first.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the real generator script through the shell. Each test gets its own temporary folder for
// sources, output and captured error text, so tests cannot see each other's files.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tvxq_gen_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void write(const std::string &name, const std::string &text) {
        std::ofstream(dir_ + "/" + name) << text;
    }
    // options: further switches, with file names relative to the folder.
    int run(const std::vector<std::string> &sources, bool header = false,
            const std::vector<std::string> &options = {}) {
        std::string cmd = std::string(TVXQ77_PYTHON) + " " + TVXQ77_SOURCE_DIR +
                          "/tools/gen/gen_dispatch_table.py " +
                          (header ? "--header " + dir_ + "/routines.h " : std::string());
        // Options are taken in pairs, a switch and then its file name; a last entry without a
        // partner is dropped.
        for (size_t i = 0; i + 1 < options.size(); i += 2)
            cmd += options[i] + " " + dir_ + "/" + options[i + 1] + " ";
        cmd += dir_ + "/out.cpp";
        for (const std::string &s : sources) cmd += " " + dir_ + "/" + s;
        cmd += " 2>" + dir_ + "/err.txt";
        int status = std::system(cmd.c_str());
        // Gives the command's own exit code, or -1 when it did not exit normally, which matches
        // none of the codes the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() { return read_file(dir_ + "/out.cpp"); }
    std::string dir_;
};

// The sources hold lookalikes that must give no row: a declaration, a comment, a string literal
// and calls inside bodies. Real definitions vary too, with the brace on the next line or an empty
// parameter list. They appear in descending address order, so the output is right only if it was
// sorted.
TEST_F(Generator, RowsAreDefinitionsOnlySortedAndTerminated) {
    write("a.cpp",
          "extern \"C\" void func_01B672(void);  // a declaration\n"
          "// void func_0000AA(void) { in a comment }\n"
          "const char *s = \"void func_0000BB(void) {\";\n"
          "extern \"C\" void func_01B672(void) {\n  func_000300();\n}\n");
    write(
        "b.cpp",
        "extern \"C\" {\nvoid func_000300(void)\n{\n}\nvoid func_000200() { func_01B672(); }\n}\n");
    ASSERT_EQ(run({"a.cpp", "b.cpp"}), 0);
    std::string t = out();
    EXPECT_NE(t.find("s_dispatch_table_rows = 3;"), std::string::npos) << t;
    size_t a = t.find("{0x000200, 0, func_000200},");
    size_t b = t.find("{0x000300, 0, func_000300},");
    size_t c = t.find("{0x01B672, 0, func_01B672},");
    size_t end = t.find("{0, 0, nullptr},");
    ASSERT_NE(a, std::string::npos) << t;
    // npos is the largest size_t, so if the second or third row is missing, one of these order
    // checks fails.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, end);
    EXPECT_EQ(t.find("0000AA"), std::string::npos);
    EXPECT_EQ(t.find("0000BB"), std::string::npos);
}

TEST_F(Generator, ZeroRoutinesGiveTheTerminatorAlone) {
    write("entry.cpp", "void helper(void) {}\n");
    ASSERT_EQ(run({"entry.cpp"}), 0);
    std::string t = out();
    EXPECT_NE(t.find("s_dispatch_table_rows = 0;"), std::string::npos) << t;
    EXPECT_NE(t.find("{0, 0, nullptr},"), std::string::npos);
    EXPECT_EQ(t.find("func_"), std::string::npos);
}

// The routine header declares every defined routine strongly, every routine
// a source only names weakly, a transfer target for each, and is left alone
// when its text would not change.
TEST_F(Generator, RoutineHeaderDeclaresDefinedStrongNamedWeak) {
    write("a.cpp",
          "#include \"game/routines.h\"\n"
          "// at_0000AA in a comment names nothing\n"
          "extern \"C\" void func_001000(void) {\n"
          "    if (bsr_w(0x001000, at_01480E)) return;\n"
          "    bra_to(at_002000);\n}\n");
    write("b.cpp", "extern \"C\" void func_002000(void) {}\n");
    ASSERT_EQ(run({"a.cpp", "b.cpp"}, true), 0);
    const std::string h = read_file(dir_ + "/routines.h");
    EXPECT_NE(h.find("void func_001000(void);"), std::string::npos) << h;
    EXPECT_NE(h.find("void func_002000(void);"), std::string::npos) << h;
    // A weak function without a definition links as a null address, so a source can name a routine
    // that nobody has defined yet.
    EXPECT_NE(h.find("void func_01480E(void) __attribute__((weak));"), std::string::npos) << h;
    EXPECT_NE(h.find("inline const ops::Target at_01480E{0x01480E, func_01480E};"),
              std::string::npos)
        << h;
    EXPECT_NE(h.find("at_002000{0x002000, func_002000}"), std::string::npos) << h;
    EXPECT_EQ(h.find("0000AA"), std::string::npos);
    EXPECT_EQ(out().find("01480E"), std::string::npos) << "named only: no table row";

    struct stat before {};
    ASSERT_EQ(stat((dir_ + "/routines.h").c_str(), &before), 0);
    // Modification times are compared in whole seconds, and two quick runs could share one.
    // Setting the header back to the year 2000 makes a rewrite visible: the old date survives only
    // if the second run left the file alone.
    std::system(("touch -d '2000-01-01' '" + dir_ + "/routines.h'").c_str());
    ASSERT_EQ(run({"a.cpp", "b.cpp"}, true), 0);
    struct stat after {};
    ASSERT_EQ(stat((dir_ + "/routines.h").c_str(), &after), 0);
    EXPECT_LT(after.st_mtime, before.st_mtime) << "unchanged text: not rewritten";
}

// Each source is valid by itself; the clash shows only across files. The generator has to fail
// with status 1 and name the routine, not pick one of the two definitions.
TEST_F(Generator, AnAddressDefinedTwiceIsAnError) {
    write("a.cpp", "extern \"C\" void func_001000(void) {}\n");
    write("b.cpp", "extern \"C\" void func_001000(void) {}\n");
    EXPECT_EQ(run({"a.cpp", "b.cpp"}), 1);
    EXPECT_NE(read_file(dir_ + "/err.txt").find("func_001000 defined in"), std::string::npos);
}

}  // namespace
