// Reading the automation script: splitting and every command's arguments.
#include "launcher/shell/platform/script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pieces are cut at semicolons. Blank pieces vanish and leading spaces are stripped, but a
// trailing space stays part of the command, so " view:settings " is stored as "view:settings ".
// The first string therefore gives three commands from five pieces, with cmd_index at the first of
// them.
TEST(ShellScript, SplittingDropsEmptyAndSpaceLedPieces) {
    ScriptState s;
    EXPECT_TRUE(launcher_script_load(&s, "  wait:2;;; view:settings ;shot:/tmp/a.png"));
    ASSERT_EQ(s.cmd_count, 3);
    EXPECT_STREQ(s.cmds[0], "wait:2");
    EXPECT_STREQ(s.cmds[1], "view:settings ");
    EXPECT_STREQ(s.cmds[2], "shot:/tmp/a.png");
    EXPECT_EQ(s.cmd_index, 0);

    // The same state still holds three commands from the load above, so this also shows that a
    // script with nothing in it leaves the state inactive. A null script is refused in the same
    // way.
    EXPECT_FALSE(launcher_script_load(&s, " ;; ; ;"));
    EXPECT_FALSE(s.active);
    EXPECT_FALSE(launcher_script_load(&s, nullptr));

    // Seventy commands against room for 64: the load still succeeds, the first 64 are kept in
    // order and wait:64 to wait:69 are dropped.
    std::string many;
    for (int i = 0; i < 70; ++i) many += "wait:" + std::to_string(i) + ";";
    EXPECT_TRUE(launcher_script_load(&s, many.c_str()));
    EXPECT_EQ(s.cmd_count, 64);
    EXPECT_STREQ(s.cmds[63], "wait:63");

    // An overlong command is cut, not refused. Of the 5 + 3000 characters, 2047 remain: the prefix
    // and 2042 letters.
    const std::string long_text = "text:" + std::string(3000, 'a');
    launcher_script_load(&s, long_text.c_str());
    EXPECT_EQ(std::string(s.cmds[0]).size(), 2047u);
}

// Each row gives a command and what the parser must make of it. A refused command still reports
// its op and the numbers it read, so the rows check n even where valid is false.
TEST(ShellScript, CommandsAndTheirArguments) {
    struct Case {
        const char *cmd;
        ScriptOp op;
        bool valid;
        // The expected n[0] to n[2]. For a click n[0] is the button, 1 when none is given, while
        // the position goes to x and y. For a view it is the view's number, or -1 for an unknown
        // name. Some arguments are pulled into range and stay valid: player:12 gives 7, tab:-3
        // gives 0, cardtab:5 gives 1. In contrast, padaxis:1,40000 stops at 32768, one past the
        // largest axis value, and so remains invalid.
        int n0, n1, n2;
    } const cases[] = {
        {"size:1280x720", ScriptOp::Size, true, 1280, 720, 0},
        {"size:0x720", ScriptOp::Size, false, 0, 720, 0},
        {"click:10.7,20", ScriptOp::Click, true, 1, 0, 0},
        {"click:10,20,3", ScriptOp::Click, true, 3, 0, 0},
        {"click:10", ScriptOp::Click, false, 1, 0, 0},
        {"click:1,2,6", ScriptOp::Click, false, 6, 0, 0},
        {"wait:", ScriptOp::Wait, true, 0, 0, 0},
        {"wait:30", ScriptOp::Wait, true, 30, 0, 0},
        {"view:settings", ScriptOp::View, true, 1, 0, 0},
        {"view:custom_content", ScriptOp::View, true, 10, 0, 0},
        {"view:lobby", ScriptOp::View, true, 7, 0, 0},
        {"view:nowhere", ScriptOp::View, false, -1, 0, 0},
        {"player:12", ScriptOp::Player, true, 7, 0, 0},
        {"tab:-3", ScriptOp::Tab, true, 0, 0, 0},
        {"cardtab:5", ScriptOp::CardTab, true, 1, 0, 0},
        {"cappad:4,1", ScriptOp::CapPad, true, 4, 1, 0},
        {"cappad:4", ScriptOp::CapPad, true, 4, 0, 0},
        {"caphk:20", ScriptOp::CapHotkey, true, 20, 0, 0},
        {"caphk:21", ScriptOp::CapHotkey, false, 21, 0, 0},
        {"capassist:2,1", ScriptOp::CapAssist, true, 2, 1, 0},
        {"capassist:2", ScriptOp::CapAssist, false, 2, 0, 0},
        {"padbutton:31", ScriptOp::PadButton, true, 31, 0, 0},
        {"padbutton:32", ScriptOp::PadButton, false, 32, 0, 0},
        {"padaxis:5,-32768", ScriptOp::PadAxis, true, 5, -32768, 0},
        {"padaxis:6,0", ScriptOp::PadAxis, false, 6, 0, 0},
        {"padaxis:1,40000", ScriptOp::PadAxis, false, 1, 32768, 0},
        {"peripheral:1,2,0,on", ScriptOp::Peripheral, true, 1, 2, 0},
        {"peripheral:1,2,2,on", ScriptOp::Peripheral, false, 1, 2, 2},
        {"peripheral:1,2,1", ScriptOp::Peripheral, false, 1, 2, 1},
        {"media-options:7", ScriptOp::MediaOptions, true, 1, 0, 0},
        {"disc:2", ScriptOp::Disc, true, 2, 0, 0},
        {"start:1", ScriptOp::Start, true, 1, 0, 0},
        {"capbtn:3", ScriptOp::CapButton, true, 3, 0, 0},
        {"mod-select:4", ScriptOp::ModSelect, true, 4, 0, 0},
        {"import-save-source:2", ScriptOp::ImportSaveSource, true, 2, 0, 0},
        {"quit", ScriptOp::Quit, true, 0, 0, 0},
        {"play", ScriptOp::Play, true, 0, 0, 0},
        {"wait-ready", ScriptOp::WaitReady, true, 0, 0, 0},
        {"import-save-review", ScriptOp::ImportSaveReview, true, 0, 0, 0},
        {"import-save-confirm", ScriptOp::ImportSaveConfirm, true, 0, 0, 0},
        {"import-save-cancel", ScriptOp::ImportSaveCancel, true, 0, 0, 0},
        {"content-submit", ScriptOp::ContentSubmit, true, 0, 0, 0},
        {"content-cancel", ScriptOp::ContentCancel, true, 0, 0, 0},
        {"quitnow", ScriptOp::Unknown, false, 0, 0, 0},
        {"jump:3", ScriptOp::Unknown, false, 0, 0, 0},
    };
    // The command is added to each message because the rows share these five checks and a bare
    // mismatch would not tell which row failed.
    for (const Case &c : cases) {
        const ScriptCommand got = launcher_script_parse(c.cmd);
        EXPECT_EQ(got.op, c.op) << c.cmd;
        EXPECT_EQ(got.valid, c.valid) << c.cmd;
        EXPECT_EQ(got.n[0], c.n0) << c.cmd;
        EXPECT_EQ(got.n[1], c.n1) << c.cmd;
        EXPECT_EQ(got.n[2], c.n2) << c.cmd;
    }
    // The table holds whole numbers, so the fractions of a click position are checked here.
    const ScriptCommand click = launcher_script_parse("click:10.7,20.2");
    EXPECT_FLOAT_EQ(click.x, 10.7f);
    EXPECT_FLOAT_EQ(click.y, 20.2f);
}

// Text arguments land in a, b and c by position, or in list for a command that takes several
// paths. Since c is reassigned for each command, nothing carries over from the one before.
TEST(ShellScript, TextArguments) {
    ScriptCommand c = launcher_script_parse("key:escape");
    EXPECT_EQ(c.op, ScriptOp::Key);
    EXPECT_EQ(c.a, "escape");
    // Free text is shortened to 255 characters and not refused, unlike the overlong names further
    // down.
    c = launcher_script_parse(("text:" + std::string(300, 'x')).c_str());
    EXPECT_EQ(c.a.size(), 255u);
    c = launcher_script_parse("shot:/tmp/dash board.png");
    EXPECT_EQ(c.op, ScriptOp::Shot);
    EXPECT_EQ(c.a, "/tmp/dash board.png");
    c = launcher_script_parse("peripheral:0,1,1,left stick");
    EXPECT_EQ(c.a, "left stick");
    c = launcher_script_parse("system-file:bios|/x/b.bin");
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.a, "bios");
    EXPECT_EQ(c.b, "/x/b.bin");
    // The id must be present, must be followed by a bar and must be shorter than 64 characters. A
    // longer id is refused outright, because a shortened one would name a different file.
    EXPECT_FALSE(launcher_script_parse("system-file:|/x").valid);
    EXPECT_FALSE(launcher_script_parse("system-file:bios").valid);
    EXPECT_FALSE(
        launcher_script_parse(("system-file:" + std::string(64, 'i') + "|/x").c_str()).valid);
    // The empty piece between two bars keeps its place in the list, so four entries come back, the
    // third of them empty.
    c = launcher_script_parse("dlcs:/a.pkg|/b.pkg||/c.pkg");
    EXPECT_EQ(c.list, (std::vector<std::string>{"/a.pkg", "/b.pkg", "", "/c.pkg"}));
    c = launcher_script_parse("dlcs:/only.pkg");
    EXPECT_EQ(c.list, std::vector<std::string>{"/only.pkg"});
    c = launcher_script_parse("dlc:/one.pkg");
    EXPECT_EQ(c.op, ScriptOp::Dlc);
    // The split is at the first colon after the option's name, so a value may contain colons
    // itself: "16:9" arrives whole.
    c = launcher_script_parse("mod-option:widescreen.aspect:16:9");
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.a, "widescreen.aspect");
    EXPECT_EQ(c.b, "16:9");
    EXPECT_FALSE(
        launcher_script_parse(("mod-option:" + std::string(96, 'o') + ":1").c_str()).valid);
    c = launcher_script_parse("resource-import:movies:/media/m.bin");
    EXPECT_EQ(c.op, ScriptOp::ResourceImport);
    EXPECT_EQ(c.b, "/media/m.bin");
    // All three fields are needed here; the same command with two is refused below.
    c = launcher_script_parse("content-import:tracks|/music/a.zip|My tracks");
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.a, "tracks");
    EXPECT_EQ(c.b, "/music/a.zip");
    EXPECT_EQ(c.c, "My tracks");
    EXPECT_FALSE(launcher_script_parse("content-import:tracks|/music/a.zip").valid);
    // Several command names begin with another one, such as import-save-source and import-save, or
    // media-key and media. Checking both of a pair shows that the shorter name does not swallow
    // the longer.
    c = launcher_script_parse("import-save-source:1");
    EXPECT_EQ(c.op, ScriptOp::ImportSaveSource);
    c = launcher_script_parse("import-save:/saves/a.srm");
    EXPECT_EQ(c.op, ScriptOp::ImportSave);
    EXPECT_EQ(c.a, "/saves/a.srm");
    c = launcher_script_parse("media-key:/keys/k.bin");
    EXPECT_EQ(c.op, ScriptOp::MediaKey);
    c = launcher_script_parse("media:/discs/a.cue");
    EXPECT_EQ(c.op, ScriptOp::Media);
    c = launcher_script_parse("netplay:host=4");
    EXPECT_EQ(c.a, "host=4");
}

// These commands need just the window. The parsed op is what gets asked about, so a command that
// failed to parse would show up here as well.
TEST(ShellScript, OnlyWindowCommandsRunWithoutAModel) {
    for (const char *cmd :
         {"size:10x10", "click:1,1", "key:a", "text:x", "wait:1", "shot:/a", "quit"})
        EXPECT_TRUE(launcher_script_runs_without_model(launcher_script_parse(cmd).op)) << cmd;
    for (const char *cmd : {"view:settings", "play", "netplay:x", "dlc:/a", "tab:1"})
        EXPECT_FALSE(launcher_script_runs_without_model(launcher_script_parse(cmd).op)) << cmd;
}

}  // namespace
