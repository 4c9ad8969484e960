/*
 * Runs input scripts against a fake host and checks the buttons they hold, the memory they test
 * and write, the requests they leave for the main program and the messages they print. A test
 * loads a text, which is parsed whole or refused whole, and then calls input_script_after_frame()
 * with rising frame numbers. Each such tick runs directives until one has to wait, and the held
 * masks it leaves belong to the frame of that number. Script state, g_ram and the recorded host
 * calls are global, so the fixture clears them before each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "input/input_script.h"
#include "input/pad_input.h"
#include "input_test_util.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"

namespace {
using input_test::spit;

// The host's callbacks are plain functions without a context argument, so what they are told is
// kept in these variables for the tests to read.
std::string s_reason;
int s_exit_status;
// Address and value of each bus write in call order. Both widths are widened to 32 bits, so an
// entry does not tell whether it came from the 8-bit or the 16-bit callback.
std::vector<std::pair<uint32_t, uint32_t>> s_bus_writes;

void fake_crash(const char *reason, uint32_t) { s_reason = reason; }
// Records the status and returns, so the tick that asked for the exit goes back to the test
// instead of ending the process.
void fake_exit(int status) { s_exit_status = status; }
void fake_write8(uint32_t a, uint8_t v) { s_bus_writes.emplace_back(a, v); }
void fake_write16(uint32_t a, uint16_t v) { s_bus_writes.emplace_back(a, v); }

// Fixture with the fake host installed and memory zeroed. Tests set g_ram directly, where an
// address such as FF0010 is index 0x10: the low 16 bits count.
class ScriptTest : public input_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        InputScriptHost host = {nullptr, nullptr, fake_write8, fake_write16, fake_crash, fake_exit};
        input_script_set_host(&host);
        input_script_reset();
        s_reason.clear();
        // A value no test script exits with, so "never called" can be told from a real status, 0
        // included.
        s_exit_status = -1;
        s_bus_writes.clear();
        // Waits and checks compare against these bytes: a test that expects WAIT_RAM8 to hold at
        // first relies on the byte starting at 0.
        memset(g_ram, 0, sizeof g_ram);
        memset(g_machine.bus.z80_ram, 0, sizeof g_machine.bus.z80_ram);
    }
    void TearDown() override {
        input_script_set_host(nullptr);
        input_script_reset();
        StoreTest::TearDown();
    }
    // Puts the text through a real file, as line ends and NUL bytes matter to the reader. Loading
    // drops the earlier script with its masks and requests, so a test may call this repeatedly.
    // The messages replace log_, while run() appends to it.
    bool load(const std::string &text) {
        std::string p = path("script.txt");
        spit(p, text);
        testing::internal::CaptureStderr();
        int ok = input_script_load(p.c_str());
        log_ = testing::internal::GetCapturedStderr();
        return ok == 1;
    }
    // Held masks of one player for frames 0..n-1, ticking as the frame loop does.
    std::vector<int> run(int player, int frames) {
        std::vector<int> out;
        testing::internal::CaptureStderr();
        // Tick 0 comes before frame 0 is looked at, so a HOLD on the first line already shows in
        // the first element.
        input_script_after_frame(0);
        for (int f = 0; f < frames; ++f) {
            // The mask is read before the next tick: element f is what tick f left behind. The
            // loop therefore ends with tick number frames, whose mask is not collected.
            out.push_back(input_script_held_mask(player));
            input_script_after_frame((uint64_t)f + 1);
        }
        log_ += testing::internal::GetCapturedStderr();
        return out;
    }
    std::string log_;
};

// Builds an expected mask list. Later spans overwrite the tail of earlier ones, so they must be
// given in rising order: n = 24 with {10, 192} and {20, 0} gives 0 up to frame 9, 192 for frames
// 10 to 19 and 0 again to the end.
std::vector<int> frames_with(int n, std::initializer_list<std::pair<int, int>> spans) {
    // spans: (first frame, mask) switching the mask from that frame on
    std::vector<int> v(n, 0);
    for (auto [from, mask] : spans)
        for (int f = from; f < n; ++f) v[f] = mask;
    return v;
}

// PRESS does not block; it starts a timed hold and the script goes on. In "PRESS A 3, WAIT 3,
// PRESS B 1", A is held in frames 0 to 2, B in frame 3 and nothing from frame 4. A HOLD on the
// same button cancels the timed release, and PRESS with 0 lets go. A line starting with a frame
// number replaces the player's whole mask, so "1 P1:C" ends both the held A and the pressed B.
TEST_F(ScriptTest, PadWordsPerFrame) {
    // The player index counts from 0, so 1 looks at P2. The length of want also sets how many
    // frames are run.
    struct Case {
        const char *script;
        int player;
        std::vector<int> want;
    } cases[] = {
        {"10 P2:A+START\n20 P2:-\n", 1, frames_with(24, {{10, 64 | 128}, {20, 0}})},
        {"10 P2:A+START\n", 0, frames_with(12, {})},
        {"PRESS A 3\nWAIT 3\nPRESS B 1\n", 0, frames_with(6, {{0, 64}, {3, 16}, {4, 0}})},
        {"HOLD UP\nHOLD b\nWAIT 2\nRELEASE\n", 0, frames_with(4, {{0, 17}, {2, 0}})},
        {"PLAYER 3\nHOLD C\n", 2, frames_with(3, {{0, 32}})},
        {"WAIT 10 # ten frames\nHOLD A\n", 0, frames_with(12, {{10, 64}})},
        {"5 right+b\n", 0, frames_with(7, {{5, 8 | 16}})},
        {"HOLD A\nWAIT 2\nPRESS A 0\n", 0, frames_with(4, {{0, 64}, {2, 0}})},
        {"HOLD A\nPRESS B 2\n1 P1:C\n", 0, frames_with(4, {{0, 64 | 16}, {1, 32}})},
        {"PRESS A 2\nHOLD A\nWAIT 5\n", 0, frames_with(5, {{0, 64}})},
        {"0 -\n3 P1:DOWN\n", 0, frames_with(5, {{3, 2}})},
    };
    for (const Case &c : cases) {
        input_script_reset();
        // Stops at a script that does not load: an empty script would hold nothing and could pass
        // a case that expects zeros.
        ASSERT_TRUE(load(c.script)) << c.script << log_;
        EXPECT_EQ(run(c.player, (int)c.want.size()), c.want) << c.script;
    }
}

// The script's masks as the simulation step sees them: pad words per frame.
TEST_F(ScriptTest, PadWordsThroughCollect) {
    // All keys up. Static storage keeps the returned pointer valid and lets the lambda use the
    // array without a capture, which it needs to convert to a function pointer.
    static uint8_t no_keys[512];
    static const PadInputHost host = {[](int *n) -> const uint8_t * {
                                          *n = 512;
                                          return no_keys;
                                      },
                                      nullptr, nullptr, nullptr};
    pad_input_set_host(&host);
    input_map_set_defaults(&g_input_map);
    // Set after the defaults, which would overwrite it. It accounts for bit 0 of connected, since
    // the script's use of player 1 is not the reason the message below gives.
    g_input_map.player[0].pad_type = 1;
    ASSERT_TRUE(load("PLAYER 5\nHOLD B\n2 P2:A+START\nWAIT 2\n4 P1:UP\n5 P1:-\n"));
    std::vector<std::array<uint16_t, 3>> got;
    uint32_t connected = 0;
    testing::internal::CaptureStderr();
    input_script_after_frame(0);
    for (int f = 0; f < 7; ++f) {
        // The order is that of a frame: set the number, collect the input, then tick the script
        // for the next frame. Ticking before the collection would shift each row of the table by
        // one frame.
        pad_input_set_frame((uint64_t)f);
        SimInput in;
        collect_sim_input(&in);
        got.push_back({in.pad[0], in.pad[1], in.pad[4]});
        connected = in.connected;
        input_script_after_frame((uint64_t)f + 1);
    }
    testing::internal::GetCapturedStderr();
    // Columns are players 1, 2 and 5. 0xC0 is A (64) plus START (128), and 16 is B. Player 1's UP
    // lasts for frame 4 alone because the line for frame 5 clears it.
    std::vector<std::array<uint16_t, 3>> want = {
        {0, 0, 16},       {0, 0, 16},    {0, 0xC0, 16}, {0, 0xC0, 16},
        {0x01, 0xC0, 16}, {0, 0xC0, 16}, {0, 0xC0, 16},
    };
    EXPECT_EQ(got, want);
    // 0x13 is 1 + 2 + 16, the bits of players 1, 2 and 5.
    EXPECT_EQ(connected, 0x13u) << "player 1 keyboard, players 2 and 5 used by the script";
    pad_input_set_host(nullptr);
}

// A player counts as used from loading on, without a tick, and a directive that merely releases is
// enough. Indexes 3, 4 and 5 come from PLAYER 4, PLAYER 5 and the P6 line; player 1, the default,
// stays unused because PLAYER 4 comes before any directive that acts on a player.
TEST_F(ScriptTest, PlayersUsedFeedConnected) {
    ASSERT_TRUE(load("PLAYER 4\nRELEASE\n7 P6:A\nPLAYER 5\nRELEASE A\n"));
    int used[6];
    for (int p = 0; p < 6; ++p) used[p] = input_script_player_used(p);
    EXPECT_EQ(std::vector<int>(used, used + 6), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_TRUE(input_script_active());
}

// Words may be in either letter case and hexadecimal values may carry 0x. A value with bits
// outside its mask is refused because it could not match, and a mask of 0 because it would match
// anything. A lone REPEAT passes here, since a block left open shows at the end of the file and
// not on its line.
TEST_F(ScriptTest, ParseErrorsAndAcceptedForms) {
    struct Case {
        const char *line;
        bool ok;
    } cases[] = {
        {"PLAYER 7", false},
        {"PLAYER 12", false},
        {"PLAYER 0", false},
        {"PLAYER 2 3", false},
        {"RESTART_GAME 0", false},
        {"WRITE_CPU_A7 0", true},
        {"RESTART_GAME 0x200", true},
        {"RESTART_GAME 1000000", false},
        {"RESTART_GAME 20 30", false},
        {"WRITE_CPU_A7 FFFFFF", true},
        {"WRITE_CPU_A7 12G", false},
        {"15", false},
        {"15   ", false},
        {"15 P7:A", false},
        {"15 A+Q", false},
        {"15 P2:", false},
        {"15 p3:up+DOWN", true},
        {"15 -", true},
        {"HOLD Q", false},
        {"HOLD X", false},
        {"HOLD start", true},
        {"PRESS A", false},
        {"PRESS A 0x10", true},
        {"WAIT", false},
        {"WAIT abc", false},
        {"WAIT 010", true},
        {"WAIT 0x10", true},
        {"WAIT 0x10 extra words", false},
        {"WAIT 2 EXIT 4", false},
        {"WAIT 2 junk", false},
        {"EXIT 4 5", false},
        {"HOLD A B", false},
        {"RELEASE A B", false},
        {"PRESS A 3 4", false},
        {"WRITE_RAM8 FF0000 12 34", false},
        {"ASSERT_RAM8 FF0000 12 FF 1", false},
        {"SAVE_STATE a.bin b.bin", false},
        {"SCREENSHOT a.png b.png", false},
        {"15 A B", false},
        {"ASSERT_RAM8 FF0000", false},
        {"ASSERT_RAM8 FF0000 100", false},
        {"ASSERT_RAM8 0xFF0000 0x7F", true},
        {"WRITE_RAM16 A00010 12345", false},
        {"WRITE_RAM32 FF0000 FFFFFFFF", true},
        {"SAVE_STATE", false},
        {"SAVE_STATE s.bin", true},
        {"SCREENSHOT", true},
        {"DUMP_VRAM", false},
        {"EXIT", true},
        {"EXIT 0x10", true},
        {"EXIT seven", false},
        {"BOGUS 1", false},
        {"   # only a comment", true},
        {"", true},
        {"release", true},
        {"WAIT_RAM8 FF0000 04 04", true},
        {"WAIT_RAM8 FF0000 04 03", false},
        {"WAIT_RAM8 FF0000 00 00", false},
        {"WAIT_RAM16 FF0000 0100 1FF", true},
        {"WAIT_RAM16 FF0000 0100 10000", false},
        {"ASSERT_RAM8 FF0000 1 100", false},
        {"IF_RAM8 FF0000 1", true},
        {"IF_RAM16 FF0000 8000 8000", true},
        {"IF_RAM8 FF0000", false},
        {"ELSE", false},
        {"END_IF", false},
        {"UNTIL_RAM8 FF0000 1", false},
        {"REPEAT", true},
        {"BREAK", false},
    };
    for (const Case &c : cases) {
        // REPEAT and IF leave a block open in the parser. Without the reset, the ELSE or BREAK
        // that follows them in the table could find that block and be accepted.
        input_script_reset();
        // A writable copy for the parser; the + 1 brings the terminating NUL along.
        std::vector<char> buf(c.line, c.line + strlen(c.line) + 1);
        testing::internal::CaptureStderr();
        int ok = parse_line(buf.data(), 1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok == 1, c.ok) << c.line << " " << err;
        if (!c.ok) {
            // The line and the reason, which is never the bare fallback.
            EXPECT_NE(err.find("input_script: parse error at line 1: "), std::string::npos) << err;
            EXPECT_EQ(err.back(), '\n');
            EXPECT_EQ(err.find("(not a directive)"), std::string::npos) << err;
            EXPECT_NE(err.rfind(")\n"), std::string::npos) << err;
        }
    }
}

// Every refusal says why, after the line's number and text.
TEST_F(ScriptTest, EveryRefusalSaysWhy) {
    std::string deep;
    for (int i = 0; i < kScriptMaxDepth; ++i) deep += "REPEAT\n";
    // The script and a part of the message it must cause. The last script is built with an
    // explicit length of 16 because it holds a NUL byte: taken as a plain C string it would end
    // after "HOLD A" and be a valid script.
    const struct {
        std::string script, said;
    } cases[] = {
        {"WAIT 2 EXIT 4\n", "line 1: WAIT 2 EXIT 4 (WAIT takes at most 1 word after it)"},
        {"EXIT 4 5\n", "line 1: EXIT 4 5 (EXIT takes at most 1 word after it)"},
        {"ELSE IF_RAM8 FF0000 1\n", "(ELSE takes no words after it)"},
        {"PRESS P7:A 3\n", "(unknown button 'P7:A' (UP, DOWN, LEFT, RIGHT, A, B, C or START))"},
        {"WRITE_RAM8 FFFFFFFF 00\n", "(address FFFFFFFF is above FFFFFF)"},
        {"WRITE_RAM8 $FF0000 00\n", "($FF0000 is not a hexadecimal address (written without $))"},
        {"WRITE_RAM8 FF0000 100\n", "(100 is not a hexadecimal value 0..FF (written without $))"},
        {"ASSERT_RAM8 FF0000 04 03\n",
         "(the value 04 has bits outside the mask 03; it could never match)"},
        {deep + "REPEAT\n", "line 17: REPEAT (blocks nest at most 16 deep)"},
        {deep + "IF_RAM8 FF0000 1\n", "line 17: IF_RAM8 FF0000 1 (blocks nest at most 16 deep)"},
        {"15 P7:A\n", "line 1: 15 P7:A (player 7 is not one of P1..P6)"},
        {"15\n", "(a frame needs its buttons after it (or - for none))"},
        {"PLAYER 7\n", "(player 7 is not one of 1..6)"},
        {"BOGUS 1\n", "(unknown directive 'BOGUS')"},
        {"BREAK\n", "(BREAK outside a REPEAT block)"},
        {"END_IF\n", "(END_IF without an IF_RAM8 or IF_RAM16)"},
        {"REPEAT\nELSE\n", "(ELSE inside the REPEAT opened at line 1"},
        {"UNTIL_RAM8 FF0000 1\n", "(UNTIL_RAM8 without a REPEAT block open)"},
        {"WAIT\n", "(WAIT needs 1 word after it)"},
        {"WAIT -1\n", "(-1 is not a frame count 0..4294967295)"},
        {"RESTART_GAME 0\n", "(0 is not a hexadecimal address 1..FFFFFF (written without $))"},
        {std::string("WAIT 1\nHOLD A\0B\n", 16), "parse error at line 2: a NUL byte in the line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_FALSE(load(c.script));
        EXPECT_NE(log_.find(c.said), std::string::npos) << log_;
        // Lines before the refused one are dropped too; in the NUL case WAIT 1 was fine by itself.
        EXPECT_FALSE(input_script_active());
    }
}

// Lines end at LF, CR LF or a lone CR, and a UTF-8 byte-order mark before
// the first line is no part of it: each form reads as the same lines.
TEST_F(ScriptTest, LineEndsOfEverySystemAndAByteOrderMark) {
    const std::string lines[] = {"HOLD A", "WAIT 2", "RELEASE A", "WAIT 1", "EXIT 4"};
    for (const char *end : {"\n", "\r\n", "\r"}) {
        for (const char *bom : {"", "\xEF\xBB\xBF"}) {
            // Printed in escaped form, since raw line ends and mark bytes would not show in the
            // failure text.
            SCOPED_TRACE(testing::PrintToString(std::string(bom) + end));
            std::string text = bom;
            for (const std::string &l : lines) text += l + end;
            ASSERT_TRUE(load(text)) << log_;
            EXPECT_NE(log_.find("input_script: loaded 5 directives from "), std::string::npos)
                << log_;
            // A is held in frames 0 and 1, released by tick 2, and the second wait ends at tick 3
            // with the EXIT.
            EXPECT_EQ(run(0, 4), (std::vector<int>{64, 64, 0, 0}));
            // EXIT leaves a request for the main program to act on; the host's exit function is
            // for failed checks, so it has not been called.
            EXPECT_EQ(s_exit_status, -1);
            EXPECT_EQ(input_script_requests()->exit_code, 4);
            input_script_reset();
        }
    }
    // A line's number counts every kind of end, so a refusal names the line
    // the editor shows.
    EXPECT_FALSE(load("WAIT 1\rWAIT 1\r\nHOLD Q\n"));
    EXPECT_NE(log_.find("parse error at line 3: HOLD Q"), std::string::npos) << log_;
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_FALSE(load(bom + "BOGUS\n"));
    EXPECT_NE(log_.find("parse error at line 1: BOGUS (unknown directive 'BOGUS')"),
              std::string::npos)
        << log_;
}

TEST_F(ScriptTest, ParseErrorDisablesWholeScriptWithLineNumber) {
    EXPECT_FALSE(load("HOLD A\n\nPLAYER 9\nHOLD B\n"));
    EXPECT_NE(log_.find("input_script: parse error at line 3: PLAYER 9"), std::string::npos)
        << log_;
    EXPECT_FALSE(input_script_active());
    EXPECT_EQ(run(0, 2), (std::vector<int>{0, 0}));
    testing::internal::CaptureStderr();
    // Called directly because load() would first create the file it reads.
    EXPECT_EQ(input_script_load(path("missing.txt").c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("input_script: cannot open '"),
              std::string::npos);
}

TEST_F(ScriptTest, LoadedMessageAndLongLinesContinue) {
    std::string longline = "WAIT 1" + std::string(300, ' ') + "\n";
    ASSERT_TRUE(load("HOLD A\n" + longline + "10 B\n"));
    // Three lines make 4 directives: HOLD and WAIT take one slot each, and a line with a frame
    // number takes two, one of them for the wait until that frame.
    EXPECT_NE(log_.find("input_script: loaded 4 directives from "), std::string::npos) << log_;
}

TEST_F(ScriptTest, DirectiveLimit) {
    std::string text;
    // WAIT 0 is short and takes exactly one slot, so this text fills the table to its last place.
    for (int i = 0; i < kScriptMaxDirectives; ++i) text += "WAIT 0\n";
    ASSERT_TRUE(load(text));
    EXPECT_EQ(input_script_directive_count(), kScriptMaxDirectives);
    EXPECT_FALSE(load(text + "WAIT 0\n"));
    EXPECT_NE(log_.find("input_script: too many directives (>32768)"), std::string::npos);
    EXPECT_TRUE(load(text + "PLAYER 2\n# end\n"))
        << "a line that stores nothing still fits" << log_;
    // A full table does not hide a parse error: the line is parsed first, and 32768 + 1 is its
    // number.
    EXPECT_FALSE(load(text + "PLAYER 9\n"));
    EXPECT_NE(log_.find("input_script: parse error at line 32769: PLAYER 9"), std::string::npos)
        << log_;
    std::string tl;
    // One slot is left free, which would be enough for a directive of one slot.
    for (int i = 0; i < kScriptMaxDirectives - 1; ++i) tl += "WAIT 0\n";
    EXPECT_FALSE(load(tl + "5 A\n")) << "a timeline line needs two slots";
}

TEST_F(ScriptTest, AssertMismatchWritesCrashReportAndExitsWithThree) {
    // FFFF00 is index 0xFF00. Words are stored high byte first, so AB followed by CD reads as ABCD
    // and the second check passes; the third one, which expects ABCE, is the one that fails.
    g_ram[0xFF00] = 0x12;
    g_ram[0x0100] = 0xAB;
    g_ram[0x0101] = 0xCD;
    ASSERT_TRUE(load(
        "ASSERT_RAM8 FFFF00 12\nASSERT_RAM16 FF0100 ABCD\nASSERT_RAM16 FF0100 ABCE\nHOLD A\n"));
    run(0, 1);
    EXPECT_EQ(s_exit_status, 3);
    // The failed check is quoted as a script writes it.
    EXPECT_EQ(s_reason, "input_script line 3: ASSERT_RAM16 FF0100 ABCE failed: read ABCD");
    input_script_reset();
    // Put back by hand, as the reset does not touch the fake host's record and the earlier 3 would
    // satisfy the next check.
    s_exit_status = -1;
    ASSERT_TRUE(load("ASSERT_RAM8 FFFF00 13\n"));
    run(0, 1);
    EXPECT_EQ(s_exit_status, 3);
    EXPECT_EQ(s_reason, "input_script line 1: ASSERT_RAM8 FFFF00 13 failed: read 12");
    input_script_reset();
    s_exit_status = -1;
    // 0x12 under the mask 0F is 02, not 03. The message gives the masked value and says so.
    ASSERT_TRUE(load("ASSERT_RAM8 FFFF00 03 0F\n"));
    run(0, 1);
    EXPECT_EQ(s_reason,
              "input_script line 1: ASSERT_RAM8 FFFF00 03 0F failed: read 02 in those bits");
    // The quoted check is one the parser reads.
    const std::string quoted = s_reason.substr(s_reason.find("ASSERT"));
    // Cuts the message down to "ASSERT_RAM8 FFFF00 03 0F", so a reported check can be pasted into
    // a script.
    std::string line = quoted.substr(0, quoted.find(" failed"));
    input_script_reset();
    EXPECT_EQ(parse_line(line.data(), 1), 1) << line;
}

TEST_F(ScriptTest, WaitRamHoldsTheScriptUntilTheValueMatches) {
    ASSERT_TRUE(load("WAIT_RAM8 FF0010 5\nHOLD A\n"));
    input_script_after_frame(0);
    input_script_after_frame(1);
    EXPECT_EQ(input_script_held_mask(0), 0);
    // Changed between two ticks, as the game would during a frame. The tick that sees the match
    // goes straight on, so HOLD A takes effect without another frame of delay.
    g_ram[0x10] = 5;
    input_script_after_frame(2);
    EXPECT_EQ(input_script_held_mask(0), 64);
    input_script_reset();
    ASSERT_TRUE(load("WAIT_RAM16 FF0020 0102\nHOLD B\n"));
    // The high byte alone makes the word 0100, which is not 0102, so the wait must still hold.
    g_ram[0x20] = 1;
    input_script_after_frame(0);
    EXPECT_EQ(input_script_held_mask(0), 0);
    g_ram[0x21] = 2;
    input_script_after_frame(1);
    EXPECT_EQ(input_script_held_mask(0), 16);
}

// A mask makes a wait or a check look at some bits only; the other bits
// may be anything.
TEST_F(ScriptTest, MaskedWaitsAndChecksLookAtTheirBitsOnly) {
    ASSERT_TRUE(load("WAIT_RAM8 FF0010 04 04\nHOLD A\nWAIT_RAM16 FF0020 8000 C000\nHOLD B\n"));
    // 0xFB has all bits set but the one in the mask 04, so the wait holds; 0x0C then has it, and
    // its other bit does not matter.
    g_ram[0x10] = 0xFB;
    input_script_after_frame(0);
    EXPECT_EQ(input_script_held_mask(0), 0);
    g_ram[0x10] = 0x0C;
    g_ram[0x20] = 0xC0;
    input_script_after_frame(1);
    EXPECT_EQ(input_script_held_mask(0), 64) << "the byte's bit 2 is set; the word has $C000";
    // BFFF under the mask C000 is 8000, a match. Before this the word was C000, with one masked
    // bit too many.
    g_ram[0x20] = 0xBF;
    g_ram[0x21] = 0xFF;
    input_script_after_frame(2);
    EXPECT_EQ(input_script_held_mask(0), 64 | 16);
    input_script_reset();
    g_ram[0x30] = 0x35;
    ASSERT_TRUE(load("ASSERT_RAM8 FF0030 05 0F\nASSERT_RAM8 FF0030 20 F0\n"));
    run(0, 1);
    EXPECT_EQ(s_exit_status, 3);
    EXPECT_EQ(s_reason,
              "input_script line 2: ASSERT_RAM8 FF0030 20 F0 failed: read 30 in those bits");
}

// IF runs its block or the ELSE block by the memory as it is when the
// script reaches it; blocks nest; PLAYER follows the text (the C behind
// the blocks is player 2's whichever block ran).
TEST_F(ScriptTest, IfRunsOneOfItsBlocksByMemory) {
    const char *script =
        "IF_RAM8 FF0040 01\n"
        "  HOLD A\n"
        "  IF_RAM8 FF0041 02 02\n"
        "    HOLD UP\n"
        "  ELSE\n"
        "    HOLD DOWN\n"
        "  END_IF\n"
        "ELSE\n"
        "  PLAYER 2\n"
        "  HOLD B\n"
        "END_IF\n"
        "HOLD C\n";
    // The two bytes the conditions read and the masks expected for players 1 and 2. 0xFD has every
    // bit but 02, so the inner ELSE holds DOWN; a first byte of 0 takes the outer ELSE, where
    // player 2 gets B before the common C.
    const struct {
        uint8_t first, second;
        int player1, player2;
    } cases[] = {
        {0x01, 0x02, 64 | 1, 32},
        {0x01, 0xFD, 64 | 2, 32},
        {0x00, 0x02, 0, 16 | 32},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(load(script)) << log_;
        // Set after loading: a condition reads memory when a tick reaches it, not when the script
        // is parsed.
        g_ram[0x40] = c.first;
        g_ram[0x41] = c.second;
        input_script_after_frame(0);
        EXPECT_EQ(input_script_held_mask(0), c.player1) << (int)c.first << " " << (int)c.second;
        EXPECT_EQ(input_script_held_mask(1), c.player2) << (int)c.first << " " << (int)c.second;
    }
}

// REPEAT runs its block again, one pass a frame at the least, until the
// value matches when UNTIL is reached.
TEST_F(ScriptTest, RepeatRunsItsBlockUntilTheValueMatches) {
    ASSERT_TRUE(load("REPEAT\nPRESS A 1\nUNTIL_RAM8 FF0050 03\nHOLD B\n"));
    std::vector<int> held;
    input_script_after_frame(0);
    for (int f = 1; f <= 5; ++f) {
        held.push_back(input_script_held_mask(0));
        // Tick 3 is the first to see the match. It runs the block once more, pressing A again,
        // before UNTIL lets it go on to HOLD B, so frame 3 has both buttons. A's single frame is
        // then over and frame 4 has B alone.
        if (f == 3) g_ram[0x50] = 3;
        input_script_after_frame((uint64_t)f);
    }
    held.push_back(input_script_held_mask(0));
    EXPECT_EQ(held, (std::vector<int>{64, 64, 64, 16 | 64, 16, 16}));
    // A loop with nothing to wait for does not hold the frame loop.
    ASSERT_TRUE(load("REPEAT\nUNTIL_RAM8 FF0051 01\nHOLD C\n"));
    input_script_after_frame(0);
    input_script_after_frame(1);
    // The B held by the previous script is gone as well, since loading cleared it.
    EXPECT_EQ(input_script_held_mask(0), 0);
    g_ram[0x51] = 1;
    input_script_after_frame(2);
    EXPECT_EQ(input_script_held_mask(0), 32);
}

// BREAK leaves the innermost loop around it from inside IF blocks: a wait
// for whichever of two values comes first.
TEST_F(ScriptTest, BreakLeavesTheInnermostLoop) {
    const char *script =
        "REPEAT\n"
        "  REPEAT\n"
        "    IF_RAM8 FF0060 01\n"
        "      HOLD A\n"
        "      BREAK\n"
        "    END_IF\n"
        "  UNTIL_RAM8 FF0061 01\n"
        "  HOLD B\n"
        "  IF_RAM8 FF0062 01\n"
        "    BREAK\n"
        "  END_IF\n"
        "  RELEASE\n"
        "UNTIL_RAM8 FF0063 01\n"
        "HOLD C\n";
    // The first four values go to FF0060 to FF0063: the inner BREAK, the inner UNTIL, the outer
    // BREAK and the outer UNTIL. In the first row both loops are left by BREAK, which skips
    // RELEASE, so A, B and C add up to 112. In the last row each pass ends in RELEASE before the
    // outer loop starts over, so nothing is held between ticks.
    const struct {
        uint8_t first, second, out, end;
        int held;
    } cases[] = {
        {1, 0, 1, 0, 64 | 16 | 32},  // inner loop left by its BREAK, outer by its BREAK
        {0, 1, 1, 0, 16 | 32},       // inner loop left by its UNTIL
        {0, 1, 0, 1, 32},            // the outer loop's RELEASE, then its UNTIL
        {0, 1, 0, 0, 0},             // round and round
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(load(script)) << log_;
        g_ram[0x60] = c.first;
        g_ram[0x61] = c.second;
        g_ram[0x62] = c.out;
        g_ram[0x63] = c.end;
        for (int f = 0; f < 3; ++f) input_script_after_frame((uint64_t)f);
        EXPECT_EQ(input_script_held_mask(0), c.held)
            << (int)c.first << (int)c.second << (int)c.out << (int)c.end;
    }
}

// A block that is still open at the end is reported with the line that opened it, and a word that
// does not fit the innermost block with its own line. An IF alone does not give BREAK a loop to
// leave.
TEST_F(ScriptTest, BlocksMustBeClosedInTheirOrder) {
    const struct {
        const char *script;
        const char *message;
    } cases[] = {
        {"IF_RAM8 FF0000 1\nHOLD A\n", "the block opened at line 1 is not closed (END_IF)"},
        {"WAIT 1\nREPEAT\nWAIT 1\n",
         "the block opened at line 2 is not closed (UNTIL_RAM8 or UNTIL_RAM16)"},
        {"REPEAT\nEND_IF\n", "parse error at line 2: END_IF"},
        {"IF_RAM8 FF0000 1\nUNTIL_RAM8 FF0000 1\n", "parse error at line 2: UNTIL_RAM8"},
        {"IF_RAM8 FF0000 1\nELSE\nELSE\nEND_IF\n", "parse error at line 3: ELSE"},
        {"REPEAT\nIF_RAM8 FF0000 1\nUNTIL_RAM8 FF0000 1\nEND_IF\n",
         "parse error at line 3: UNTIL_RAM8"},
        {"IF_RAM8 FF0000 1\nBREAK\nEND_IF\n", "parse error at line 2: BREAK"},
        // Block words take no words after them, a choice no more than its mask.
        {"IF_RAM8 FF0000 1\nHOLD A\nELSE IF_RAM8 FF0001 1\nHOLD B\nEND_IF\n",
         "parse error at line 3: ELSE IF_RAM8 FF0001 1"},
        {"REPEAT 3\nUNTIL_RAM8 FF0000 1\n", "parse error at line 1: REPEAT 3"},
        {"IF_RAM8 FF0000 1\nEND_IF now\n", "parse error at line 2: END_IF now"},
        {"REPEAT\nBREAK 2\nUNTIL_RAM8 FF0000 1\n", "parse error at line 2: BREAK 2"},
        {"IF_RAM16 FF0000 1 FF 2\nEND_IF\n", "parse error at line 1: IF_RAM16 FF0000 1 FF 2"},
        {"REPEAT\nUNTIL_RAM8 FF0000 1 1 FF0001\n",
         "parse error at line 2: UNTIL_RAM8 FF0000 1 1 FF0001"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(load(c.script)) << c.script;
        EXPECT_NE(log_.find(c.message), std::string::npos) << c.script << log_;
        EXPECT_FALSE(input_script_active());
    }
    std::string deep;
    for (int i = 0; i < kScriptMaxDepth; ++i) deep += "REPEAT\n";
    // IF and REPEAT share one depth count, so an IF inside the 16 loops is one level too many.
    EXPECT_FALSE(load(deep + "IF_RAM8 FF0000 1\n")) << "nested too deep";
    // deep still holds just the 16 openings, as the IF was added to a temporary string. Closing
    // each of them makes the full depth acceptable.
    for (int i = 0; i < kScriptMaxDepth; ++i) deep += "UNTIL_RAM8 FF0000 0\n";
    EXPECT_TRUE(load(deep)) << log_;
}

// Each region stores a wide write in its own way. At A00000 only the high byte of each 16-bit half
// is kept, work RAM takes all bytes, and other addresses go to the host, with a 32-bit write split
// into two 16-bit ones, high half first.
TEST_F(ScriptTest, MemoryWritesByRegion) {
    // A value other than 0 shows that the byte behind A00010 is left alone and not written with a
    // zero.
    g_machine.bus.z80_ram[0x11] = 0x77;
    ASSERT_TRUE(
        load("WRITE_RAM16 A00010 1234\nWRITE_RAM32 A00100 AABBCCDD\nWRITE_RAM32 FF0100 11223344\n"
             "WRITE_RAM8 FFFFFF 5A\nWRITE_RAM8 C00011 9F\nWRITE_RAM32 C00000 "
             "01020304\nWRITE_CPU_A7 FFFE00\n"));
    run(0, 1);
    EXPECT_EQ(g_machine.bus.z80_ram[0x10], 0x12);
    EXPECT_EQ(g_machine.bus.z80_ram[0x11], 0x77);
    EXPECT_EQ(g_machine.bus.z80_ram[0x100], 0xAA);
    EXPECT_EQ(g_machine.bus.z80_ram[0x101], 0x00);
    EXPECT_EQ(g_machine.bus.z80_ram[0x102], 0xCC);
    EXPECT_EQ(g_ram[0x100], 0x11);
    EXPECT_EQ(g_ram[0x103], 0x44);
    EXPECT_EQ(g_ram[0xFFFF], 0x5A);
    std::vector<std::pair<uint32_t, uint32_t>> want = {
        {0xC00011, 0x9F}, {0xC00000, 0x0102}, {0xC00002, 0x0304}};
    // Holds the C000xx writes alone: those to the two RAM regions do not pass through the host.
    EXPECT_EQ(s_bus_writes, want);
    EXPECT_EQ(g_cpu.A[7], 0xFFFE00u);
    EXPECT_NE(log_.find("[input_script] WRITE_RAM16 at frame 0 ($A00010=$1234)"), std::string::npos)
        << log_;
    EXPECT_NE(log_.find("[input_script] WRITE_CPU_A7 at frame 0 ($FFFE00)"), std::string::npos);
}

// Lines are read whole: the tail of a long comment is never a directive,
// and a long directive line is one directive.
TEST_F(ScriptTest, LongLinesAreReadWhole) {
    const std::string pad(300, ' ');
    // The counts show whether a tail was taken for a line of its own: in the first script, EXIT 7
    // after 255 characters of comment would make 3 directives instead of 2.
    const struct {
        std::string script;
        int directives;
    } cases[] = {
        {"WAIT 1\n#" + std::string(254, 'x') + " EXIT 7\nEXIT 3\n", 2},
        {"WAIT 1\n#" + std::string(4000, 'y') + "EXIT 7\n", 1},
        {"WAIT 1" + pad + "# a comment after a long gap\n", 1},
        {pad + "WAIT 2" + pad + "\nEXIT 0\n", 2},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(load(c.script)) << log_;
        EXPECT_EQ(input_script_directive_count(), c.directives) << c.script.substr(0, 40);
    }
    ASSERT_TRUE(load("WAIT 1\n#" + std::string(254, 'x') + " EXIT 7\nEXIT 3\n"));
    input_script_after_frame(0);
    input_script_after_frame(1);
    // The count alone would not show which EXIT was kept. The wait ends at tick 1, and the code
    // must be the 3 of the real line.
    EXPECT_EQ(input_script_requests()->exit_code, 3);
}

// One save and then one load per frame are served; any other second state
// request of the frame is refused with a message instead of being lost or
// served out of order.
TEST_F(ScriptTest, ASecondStateRequestInAFrameIsRefusedAndSaid) {
    // The names that must stand in the request record after one tick, with "" for a request not
    // made. The first request keeps its name; a refused one does not overwrite it. A load closes
    // the frame to a later save, while a save still lets a load follow.
    const struct {
        const char *script;
        const char *save, *load;
        const char *refused;  // null: nothing refused
    } cases[] = {
        {"SAVE_STATE a.bin\nLOAD_STATE b.bin\n", "a.bin", "b.bin", nullptr},
        {"SAVE_STATE a.bin\nSAVE_STATE c.bin\n", "a.bin", "",
         "[input_script] SAVE_STATE at frame 0 refused (path=c.bin): this frame already asks for "
         "SAVE_STATE"},
        {"LOAD_STATE b.bin\nLOAD_STATE d.bin\n", "", "b.bin",
         "[input_script] LOAD_STATE at frame 0 refused (path=d.bin): this frame already asks for "
         "LOAD_STATE"},
        {"LOAD_STATE b.bin\nSAVE_STATE a.bin\n", "", "b.bin",
         "[input_script] SAVE_STATE at frame 0 refused (path=a.bin): this frame already asks for "
         "LOAD_STATE"},
    };
    for (const auto &c : cases) {
        // Loading also clears the requests of the case before: the second row expects no load
        // although the first one asked for b.bin.
        ASSERT_TRUE(load(c.script)) << log_;
        testing::internal::CaptureStderr();
        input_script_after_frame(0);
        const std::string err = testing::internal::GetCapturedStderr();
        InputScriptRequests *r = input_script_requests();
        EXPECT_STREQ(r->save_state, c.save) << c.script;
        EXPECT_STREQ(r->load_state, c.load) << c.script;
        if (c.refused) {
            EXPECT_NE(err.find(c.refused), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("refused"), std::string::npos) << err;
        }
    }
}

TEST_F(ScriptTest, RequestsAndExitStopTheTick) {
    ASSERT_TRUE(load(
        "WAIT 2\nSCREENSHOT\nSAVE_STATE s.bin\nLOAD_STATE l.bin\nDUMP_RAM r.bin\nDUMP_VRAM v.bin\n"
        "RESTART_GAME 200\nEXIT 7\nHOLD A\n"));
    input_script_after_frame(0);
    input_script_after_frame(1);
    // Taken before the tick and read after it, so the requests must be filled into this same
    // record.
    InputScriptRequests *r = input_script_requests();
    EXPECT_EQ(r->exit_requested, 0);
    testing::internal::CaptureStderr();
    input_script_after_frame(2);
    std::string log = testing::internal::GetCapturedStderr();
    // SCREENSHOT without a path uses this name.
    EXPECT_STREQ(r->screenshot, "screenshot.png");
    EXPECT_STREQ(r->save_state, "s.bin");
    EXPECT_STREQ(r->load_state, "l.bin");
    EXPECT_STREQ(r->dump_ram, "r.bin");
    EXPECT_STREQ(r->dump_vram, "v.bin");
    // The directive's number is hexadecimal: 200 is 0x200.
    EXPECT_EQ(r->restart_pc, 0x200u);
    EXPECT_EQ(r->exit_requested, 1);
    EXPECT_EQ(r->exit_code, 7);
    EXPECT_EQ(input_script_held_mask(0), 0) << "EXIT returns before the next directive";
    EXPECT_NE(log.find("[input_script] EXIT 7 at frame 2"), std::string::npos) << log;
    EXPECT_NE(log.find("[input_script] RESTART_GAME requested at frame 2 (pc=$000200)"),
              std::string::npos);
    EXPECT_NE(log.find("[input_script] SCREENSHOT requested at frame 2 (path=screenshot.png)"),
              std::string::npos);
}

}  // namespace

// What a line cannot hold whole is refused with its line number and the
// limit, never cut or masked into something else: a path longer than 259
// characters (it would name another file), an address above 24 bits (another
// address) and an exit code outside 0..255 (EXIT 256 would report success).
TEST_F(ScriptTest, ValuesThatDoNotFitAreRefusedWithTheLimit) {
    // One character over the limit of 259.
    const std::string long_path(260, 'p');
    struct Case {
        std::string line, reason;
    };
    const Case cases[] = {
        {"SAVE_STATE " + long_path,
         "input_script: line 2: a word of 260 characters is longer than the limit of 259\n"},
        {"DUMP_RAM " + long_path,
         "input_script: line 2: a word of 260 characters is longer than the limit of 259\n"},
        {"SCREENSHOT " + long_path + "x",
         "input_script: line 2: a word of 261 characters is longer than the limit of 259\n"},
        {"EXIT 256", "input_script: line 2: EXIT 256 is outside 0..255\n"},
        {"EXIT -1", "input_script: line 2: EXIT -1 is outside 0..255\n"},
        {"EXIT 0x100", "input_script: line 2: EXIT 0x100 is outside 0..255\n"},
        {"WRITE_RAM8 1FF0000 1", "input_script: line 2: address 1FF0000 is above $FFFFFF\n"},
        {"ASSERT_RAM16 FFFFFFFF 1", "input_script: line 2: address FFFFFFFF is above $FFFFFF\n"},
        {"WAIT_RAM8 0x1000000 1", "input_script: line 2: address 0x1000000 is above $FFFFFF\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        // The WAIT in front puts the bad line at 2, so a line number that stayed at 1 would be
        // noticed.
        EXPECT_FALSE(load("WAIT 1\n" + c.line + "\n"));
        // The message with the limit must come first in the log, ahead of the general parse error,
        // and it quotes the number as the script wrote it, with 0x where that was used.
        EXPECT_EQ(log_.find(c.reason), 0u) << log_;
        EXPECT_NE(log_.find("input_script: parse error at line 2: "), std::string::npos) << log_;
        EXPECT_FALSE(input_script_active());
    }
    // The limits themselves are taken.
    for (const std::string &line : {"SAVE_STATE " + std::string(259, 'p'), std::string("EXIT 255"),
                                    std::string("EXIT 0"), std::string("WRITE_RAM8 FFFFFF 1")}) {
        SCOPED_TRACE(line.substr(0, 40));
        // These scripts are parsed and not ticked, so the memory write and the requests do not
        // take place.
        EXPECT_TRUE(load(line + "\n")) << log_;
    }
}
