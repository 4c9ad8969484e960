/*
 * Writes small ini files, has the binding store read them, and compares what the store holds with
 * what goes back to disk. The usual path is spit(), then gen_binds_ready() to read the file, the
 * set calls to change the store in memory, and gen_write_player() to put one player's lines into
 * the file. The store outlives these calls, so a test that wants the file's contents back calls
 * gen_binds_forget() first. Players count from 0 in the calls and from 1 in section names: player
 * 1 is [input.p2].
 */
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "input/binds/gen_binds.h"
#include "input_test_util.h"

namespace {
using input_test::slurp;
using input_test::spit;

// The 24 lines the writer produces for a player holding the defaults.
std::string default_lines(int p) {
    // Key lines come first, then pad lines, both in button order, and the writer is held to that
    // order. For p = 0 and b = 4 the line is "key.A = 29". Players past the second get 0 for their
    // keys but share the pad defaults.
    std::string s;
    for (int b = 0; b < kGenButtons; ++b)
        s += std::string("key.") + kGenKeyName[b] + " = " +
             std::to_string(p == 0   ? kGenDefaultKeyP1[b]
                            : p == 1 ? kGenDefaultKeyP2[b]
                                     : 0) +
             "\n";
    for (int b = 0; b < kGenButtons; ++b)
        s += std::string("pad.") + kGenKeyName[b] +
             " = button:" + std::to_string(kGenDefaultPad[b].index) + "\n";
    return s;
}
// Takes one line out of the expected text: a key the file already names is rewritten where it
// stands, so it is not added again with the rest. Text without the line comes back unchanged.
std::string without_line(std::string s, const std::string &line) {
    size_t at = s.find(line + "\n");
    if (at != std::string::npos) s.erase(at, line.size() + 1);
    return s;
}

class GenBinds : public input_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        use_bindings("settings.ini");
    }
};

// Missing lines go behind the section's last line that is not blank, so blank lines before the
// next section stay there. A new section gets a blank line before it unless the text already ends
// in one or there is no text.
TEST_F(GenBinds, WriterKeepsEveryOtherLine) {
    struct Case {
        const char *name;
        std::string before;
        int player;
        std::string after;
    } cases[] = {
        {"missing file", "<none>", 1, "[input.p2]\n" + default_lines(1)},
        {"no section, last line not empty", "[video]\nscale = 3", 3,
         "[video]\nscale = 3\n\n[input.p4]\n" + default_lines(3)},
        {"no section, last line empty", "[video]\n\n", 3,
         "[video]\n\n[input.p4]\n" + default_lines(3)},
        {"lone key line then blanks", "[input.p1]\nkey.Up = 82\n\n\n[video]\nscale = 3\n", 0,
         "[input.p1]\n" + default_lines(0) + "\n\n[video]\nscale = 3\n"},
        {"no spaces around =", "[input.p1]\nkey.A=29\n", 0,
         "[input.p1]\nkey.A = 29\n" + without_line(default_lines(0), "key.A = 29")},
        {"wrong case lines stay", "[input.p1]\nKEY.A = 3\nkey.a = 4\n", 0,
         "[input.p1]\nKEY.A = 3\nkey.a = 4\n" + default_lines(0)},
        {"comment stays", "[input.p1]\n#key.A = 5\nkey.A = 9\n", 0,
         "[input.p1]\n#key.A = 5\nkey.A = 29\n" + without_line(default_lines(0), "key.A = 29")},
        {"crlf comes back as lf", "[input.p1]\r\nkey.Up = 82\r\n[video]\r\nscale = 3\r\n", 0,
         "[input.p1]\n" + default_lines(0) + "[video]\nscale = 3\n"},
        {"other player sections untouched", "[input.p7]\nkey.Up = 5\n[input.p2]\nkey.Up = 12\n", 1,
         "[input.p7]\nkey.Up = 5\n[input.p2]\n" + default_lines(1)},
        {"unknown keys stay", "[input.p1]\nkey.Foo = 3\nkey.Up = 82\n", 0,
         "[input.p1]\nkey.Foo = 3\n" + default_lines(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gen_binds_forget();
        std::string p = path(std::string(c.name) + ".ini");
        if (c.before != "<none>") spit(p, c.before);
        gen_binds_ready(p.c_str());
        // Setting each button makes the result independent of the values in the file: key.A = 9 in
        // the comment case would otherwise be written back as 9, not 29.
        for (int b = 0; b < kGenButtons; ++b) {
            gen_binds_set_key(c.player, b,
                              c.player == 0   ? kGenDefaultKeyP1[b]
                              : c.player == 1 ? kGenDefaultKeyP2[b]
                                              : 0);
            gen_binds_set_pad(c.player, b, kGenDefaultPad[b]);
        }
        ASSERT_EQ(gen_write_player(p.c_str(), c.player), 1);
        EXPECT_EQ(slurp(p), c.after);
    }
}

// Reader and rewriter agree on one line of a key: the last, over every
// section of the player, so a change is never hidden behind a later line.
TEST_F(GenBinds, DuplicateKeyReadAndWrittenOnTheLastLine) {
    // Button 5 is key.B. In the first case the missing lines follow it, so the file ends with the
    // last pad line. In the second they go into the first [input.p1], so the file still ends with
    // the later section and its changed key.B.
    struct Case {
        const char *before, *tail;  // tail: how the file ends after the write
    } cases[] = {
        {"[input.p1]\nkey.B = 10\nkey.B = 11\n", "pad.Mode = button:4\n"},
        {"[input.p1]\nkey.B = 10\n[video]\nx = 1\n[input.p1]\nkey.B = 11\n",
         "[video]\nx = 1\n[input.p1]\nkey.B = 12\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        spit(bindings_, c.before);
        gen_binds_forget();
        gen_binds_ready(bindings_.c_str());
        EXPECT_EQ(gen_binds_key(0, 5), 11);
        gen_binds_set_key(0, 5, 12);
        ASSERT_EQ(gen_write_player(bindings_.c_str(), 0), 1);
        std::string out = slurp(bindings_);
        EXPECT_EQ(out.rfind("[input.p1]\nkey.B = 10\n", 0), 0u) << out;
        EXPECT_EQ(out.substr(out.size() - std::strlen(c.tail)), c.tail) << out;
        EXPECT_EQ(out.find("key.B = 11"), std::string::npos) << out;
        gen_binds_forget();
        gen_binds_ready(bindings_.c_str());
        EXPECT_EQ(gen_binds_key(0, 5), 12);
    }
}

// Text, a number that is too large and a negative one read as 0, and so does 512 while 515 is
// kept. Player 3 stays at its default of 0 because key.Up = 7 stands before the first complete
// header.
TEST_F(GenBinds, ReaderValuesTable) {
    spit(
        bindings_,
        "; comment\n[input.p3\nkey.Up = 7\n"  // a "[" line without "]" keeps the section (none yet)
        "[input.p2]\n  key.Up =  44  \nkey.Down = abc\nkey.Left = 99999999999\nkey.Right = "
        "-4\nkey.A = 515\n"
        "key.B = 512\npad.Up = axis:5\npad.Down = axis:1:-\npad.Left = stick\npad.Start = "
        "button:99\n"
        "[Input.P2]\nkey.C = 1\n[input.p6]\nkey.Mode = 9\n");
    gen_binds_ready(bindings_.c_str());
    struct Case {
        int p, b, key;
    } keys[] = {
        {1, 0, 44},
        {1, 1, 0},
        {1, 2, 0},
        {1, 3, 0},
        {1, 4, 515},
        {1, 5, 0},
        {1, 6, 54} /* [Input.P2] is another section */,
        {5, 11, 9},
        {0, 0, 82},
        {2, 0, 0},
    };
    for (const Case &c : keys) EXPECT_EQ(gen_binds_key(c.p, c.b), c.key) << c.p << "/" << c.b;
    PadBinding up = gen_binds_pad(1, 0), down = gen_binds_pad(1, 1), left = gen_binds_pad(1, 2);
    EXPECT_EQ(up.kind, 2);
    EXPECT_EQ(up.index, 5);
    EXPECT_EQ(up.sign, 1);
    EXPECT_EQ(down.sign, -1);
    EXPECT_EQ(left.kind, 0);
    ASSERT_EQ(gen_write_player(bindings_.c_str(), 1), 1);
    std::string out = slurp(bindings_);
    // The writer spells out what the reader filled in: the unreadable "stick" has become kind 0
    // and is written as none, and axis:5 gains its plus sign.
    EXPECT_NE(out.find("pad.Left = none\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pad.Up = axis:5:+\n"), std::string::npos);
    EXPECT_NE(out.find("pad.Down = axis:1:-\n"), std::string::npos);
    EXPECT_NE(out.find("key.Down = 0\n"), std::string::npos);
    // Reload gives the same store.
    int before[kGenButtons];
    for (int b = 0; b < kGenButtons; ++b) before[b] = gen_binds_key(1, b);
    gen_binds_forget();
    gen_binds_ready(bindings_.c_str());
    for (int b = 0; b < kGenButtons; ++b) EXPECT_EQ(gen_binds_key(1, b), before[b]);
}

TEST_F(GenBinds, FailedWriteKeepsFileAndIsReported) {
    spit(bindings_, "[input.p1]\nkey.Up = 82\n[video]\nscale = 3\n");
    gen_binds_ready(bindings_.c_str());
    gen_binds_set_key(0, 0, 4);
    // Set after the file has been read, so it is the write that fails; afterwards the file says 82
    // and the store 4.
    g_input_file_fail_writes = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(gen_write_player(bindings_.c_str(), 0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(slurp(bindings_), "[input.p1]\nkey.Up = 82\n[video]\nscale = 3\n");
    EXPECT_EQ(gen_binds_key(0, 0), 4) << "memory keeps the change";
}

TEST_F(GenBinds, AdapterFunctions) {
    EXPECT_EQ(kbg_def(&kKbGenesis, 0, 4, 0), 29);
    EXPECT_EQ(kbg_def(&kKbGenesis, 1, 7, 1), 229);
    EXPECT_EQ(kbg_def(&kKbGenesis, 2, 0, 0), 0);
    EXPECT_EQ(kbg_def(&kKbGenesis, 0, 12, 0), 0);
    EXPECT_EQ(kbg_get(&kKbGenesis, bindings_.c_str(), 0, 0, 0), 82);
    EXPECT_EQ(kbg_get(&kKbGenesis, bindings_.c_str(), 6, 0, 0), 0);
    int keys[12] = {1, 2, 3, 4, 5, 6, 54, 8, 9, 10, 11, 12};
    ASSERT_EQ(kbg_apply(&kKbGenesis, bindings_.c_str(), 1, keys), 1);
    // Dropping the store makes the values below come from the file kbg_apply() wrote; kbg_get()
    // loads it without a gen_binds_ready() call.
    gen_binds_forget();
    for (int b = 0; b < 12; ++b)
        EXPECT_EQ(kbg_get(&kKbGenesis, bindings_.c_str(), 1, b, 0), keys[b]);
    EXPECT_EQ(kbg_apply(&kKbGenesis, bindings_.c_str(), 6, keys), 0);
}

// The arguments are kind, index, sign and buffer. A sign of 0 counts as plus, and an axis without
// a name of its own is called "axis", while an unknown button is "(unbound)". The buffer's size is
// not passed, so the caller must provide the room.
TEST(GenesisPadLabel, Forms) {
    char out[32];
    genesis_pad_label(1, 0, 0, out);
    EXPECT_STREQ(out, "a");
    genesis_pad_label(2, 1, -1, out);
    EXPECT_STREQ(out, "lefty-");
    genesis_pad_label(2, 4, 0, out);
    EXPECT_STREQ(out, "lefttrigger+");
    genesis_pad_label(2, 9, 1, out);
    EXPECT_STREQ(out, "axis+");
    genesis_pad_label(1, 99, 0, out);
    EXPECT_STREQ(out, "(unbound)");
    genesis_pad_label(0, 0, 0, out);
    EXPECT_STREQ(out, "(unbound)");
}

}  // namespace
