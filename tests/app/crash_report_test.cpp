/*
 * Checks the crash report as text: symbol names put to addresses, the register and stack sections,
 * and the log that persistent reports append to. The tests plant values in the global CPU state
 * and work RAM, dump a report into memory and search the result for exact fragments. CPU, RAM,
 * symbol table, log path and exit hook are all process-wide, so the fixture clears the first three
 * and the test that changes the last two puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/crash_report.h"
#include "runtime/cpu.h"
#include "test_util.h"

namespace {

std::string report_text(const char *reason, uint32_t addr, int is_write, uint64_t frame) {
    char *buf = nullptr;
    size_t len = 0;
    // The stream owns the growing buffer until fclose, which makes buf and len final; after that
    // the caller must free it.
    FILE *f = open_memstream(&buf, &len);
    crash_report_dump(f, reason, addr, is_write, frame);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Stores v with its high byte first, the order in which the stack walk reads long words. off is an
// offset into work RAM, so address $FFFE00 is offset 0xFE00, and off + 3 must still lie inside
// g_ram.
void put32(uint32_t off, uint32_t v) {
    g_ram[off] = (uint8_t)(v >> 24);
    g_ram[off + 1] = (uint8_t)(v >> 16);
    g_ram[off + 2] = (uint8_t)(v >> 8);
    g_ram[off + 3] = (uint8_t)v;
}

class CrashReport : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&g_cpu, 0, sizeof g_cpu);
        std::memset(g_ram, 0, sizeof g_ram);
        crash_report_clear_symbols();
        // Three lines are usable: addresses are hex with or without 0x, and the third column may
        // be missing. The header must be refused although it starts with the hex digits "add", and
        // so must the line whose name is blank.
        app_test::write_text(dir.file("annotations_from_disasm.csv"),
                             "address,name,kind\n"
                             "# comment\n"
                             "\n"
                             "  0x00EB34,func_00EB34,code\n"
                             "0,reset_vector\n"
                             "zz,not_a_number\n"
                             "000300,  \n"
                             "001000,late_entry \t\r\n");
    }
    app_test::TempDir dir;
};

TEST_F(CrashReport, SymbolFileAndNearestNames) {
    // No game.bin exists; the path only leads to the folder in which the symbol file is found.
    crash_report_load_symbols((dir.path + "/game.bin").c_str());
    EXPECT_EQ(crash_report_symbol_count(), 3);
    struct Case {
        uint32_t addr;
        const char *text;
    };
    // A name reaches at most 512 bytes past its address: $00ED34 is 0xEB34 + 512 and still named,
    // while $00ED40 is 524 past it and printed bare.
    const Case cases[] = {
        {0x00EB34, "$00EB34 func_00EB34"},     {0x00EB40, "$00EB40 func_00EB34+12"},
        {0x00ED34, "$00ED34 func_00EB34+512"}, {0x00ED40, "$00ED40"},
        {0x000000, "$000000 reset_vector"},    {0x001001, "$001001 late_entry+1"},
    };
    for (const auto &c : cases) {
        char buf[128];
        format_addr(buf, c.addr);
        EXPECT_STREQ(buf, c.text);
    }
    // A missing file leaves the table as it was.
    EXPECT_EQ(crash_report_load_symbol_file(dir.file("none.csv").c_str()), 3);
}

TEST_F(CrashReport, ReportTextWithStackWalk) {
    crash_report_load_symbols((dir.path + "/game.bin").c_str());
    g_cpu.D[0] = 0x12345678;
    g_cpu.A[7] = 0x00FFFE00;
    g_cpu.SR = 0x2700;
    put32(0xFE00, 0x0000EB40);  // plausible, named
    put32(0xFE04, 0xFFFFFFFF);  // never
    put32(0xFE08, 0x00000201);  // odd
    put32(0xFE10, 0x00400000);  // past the cartridge range
    put32(0xFE20, 0xAB3FFFFE);  // high byte ignored, in range
    std::string r = report_text("bus watchdog", 0xA11100, 1, 77);
    EXPECT_NE(r.find("\n=========================================================================\n"
                     "  CRASH REPORT  frame=77  reason: bus watchdog\n"),
              std::string::npos);
    EXPECT_NE(r.find("  Last access: WRITE $A11100\n"), std::string::npos);
    EXPECT_NE(r.find("    D0=$12345678 D1=$00000000"), std::string::npos);
    EXPECT_NE(r.find("A7=$00FFFE00 (SP)\n    SR=$2700\n"), std::string::npos);
    EXPECT_NE(r.find("  Stack walk (A7=$FFFE00, scanning for return addresses):\n"
                     "    [SP+$000] $00EB40 func_00EB34+12\n"),
              std::string::npos);
    // 0xAB3FFFFE without its high byte is $3FFFFE, even and just below $400000. No symbol lies
    // within reach, so the blank line follows at once.
    EXPECT_NE(r.find("    [SP+$020] $3FFFFE\n\n"), std::string::npos);
    EXPECT_EQ(r.find("$000201"), std::string::npos);
    EXPECT_EQ(r.find("$400000"), std::string::npos);
    // The trail line names no option the program does not have.
    EXPECT_NE(r.find("\n  Recent execution trail: not recorded by this build.\n"),
              std::string::npos);
    EXPECT_EQ(r.find("--reverse-debug"), std::string::npos);
    EXPECT_NE(r.find("  Symbol table: 3 entries loaded\n"), std::string::npos);
}

TEST_F(CrashReport, EmptyStackAndEdgeOfRam) {
    // From $FFFFF0 only 16 bytes of RAM remain, so the walk has to stop before its usual 256. The
    // RAM is all zero here, and zero does not count as a return address.
    g_cpu.A[7] = 0x00FFFFF0;
    std::string r = report_text("stack", 0x123456, 0, 1);
    EXPECT_NE(r.find("    (no plausible return addresses found in top 256 bytes)\n"),
              std::string::npos);
    EXPECT_NE(r.find("  Last access: READ $123456\n"), std::string::npos);
    EXPECT_NE(
        r.find("  Symbol table: 0 entries loaded  (call crash_report_load_symbols at startup)\n"),
        std::string::npos);
    // Offset 12 is the last long word inside work RAM.
    put32(0xFFFC, 0x00000400);
    r = report_text("stack", 0, 0, 1);
    EXPECT_NE(r.find("    [SP+$00C] $000400\n"), std::string::npos);
    // Twelve entries at most; each long word once.
    g_cpu.A[7] = 0x00FF8000;
    // Ten different values and then eight copies of $2000 make 18 candidates, the last at offset
    // 0x6C and so inside the 256 bytes scanned. Only the limit of twelve can cut the list.
    for (uint32_t i = 0; i < 40; i += 4) put32(0x8000 + i * 2, 0x1000 + i);
    for (uint32_t i = 0; i < 8; i++) put32(0x8050 + i * 4, 0x2000);
    r = report_text("many", 0, 0, 1);
    size_t count = 0;
    for (size_t p = r.find("[SP+"); p != std::string::npos; p = r.find("[SP+", p + 1)) count++;
    EXPECT_EQ(count, 12u);
}

TEST_F(CrashReport, PersistentReportAppendsToTheLog) {
    std::string log = dir.file("last_error.log");
    crash_report_set_log_path(log.c_str());
    static int s_hook_calls = 0;
    // The lambda must capture nothing to become a plain function pointer, which is why the counter
    // is static.
    crash_report_pre_exit_hook = [] { s_hook_calls++; };
    EXPECT_EQ(crash_report_dump_persistent("one", 1, 0, 5), 0);
    EXPECT_EQ(crash_report_dump_persistent("two", 2, 1, 6), 0);
    // Hook and path outlive the test; left set, later reports would run this lambda and go to this
    // log.
    crash_report_pre_exit_hook = crash_report_no_pre_exit;
    crash_report_set_log_path(nullptr);
    EXPECT_EQ(s_hook_calls, 2);
    std::string text = app_test::read_text(log);
    // rfind with position 0 tests the beginning of the text only.
    EXPECT_EQ(text.rfind("\n\n========== crash @ ", 0), 0u);
    EXPECT_NE(text.find("reason: one"), std::string::npos);
    EXPECT_NE(text.find("reason: two"), std::string::npos);
}

}  // namespace
