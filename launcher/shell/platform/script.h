// The automation script of VKT_SCRIPT: ';'-separated commands, one run per
// frame by the frame loop. This is the pure half: splitting the script and
// reading each command and its arguments; running them needs the window and
// the model.
#pragma once

#include <string>
#include <vector>

struct ScriptState {
    char text[2048];
    const char *cmds[64];
    int cmd_count;
    int cmd_index;
    bool active;
    int wait_frames;
    bool wait_play;
    char s_text[256];
};

// Copies `text` (at most 2,047 characters), splits it at ';' (no empty
// pieces, leading spaces skipped) and keeps the first 64 commands. Returns
// whether the script is active (at least one command).
bool launcher_script_load(ScriptState *state, const char *text);

enum class ScriptOp {
    Size,
    Click,
    Key,
    Text,
    Wait,
    Shot,
    Quit,
    View,
    Play,
    Netplay,
    WaitReady,
    MediaKey,
    MediaOptions,
    Media,
    Disc,
    Dlc,
    Dlcs,
    Peripheral,
    SystemFile,
    Start,
    Player,
    Tab,
    CardTab,
    CapButton,
    CapPad,
    CapHotkey,
    CapAssist,
    PadButton,
    PadAxis,
    ModSelect,
    ModOption,
    ResourceImport,
    ImportSave,
    ImportSaveSource,
    ImportSaveFile,
    ImportSaveReview,
    ImportSaveConfirm,
    ImportSaveCancel,
    ContentImport,
    ContentSubmit,
    ContentCancel,
    Unknown,
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Unknown;
    // Whether the arguments are well formed for the command (a malformed
    // command does nothing; "peripheral:" and "system-file:" print why).
    bool valid = false;
    std::string arg;                // the raw argument (text after the prefix)
    int n[3] = {0, 0, 0};           // numbers: size w,h; click button; view id; ...
    float x = 0.0f, y = 0.0f;       // click position
    std::string a, b, c;            // text parts: ids, paths, values, names
    std::vector<std::string> list;  // "dlcs:" paths
};

ScriptCommand launcher_script_parse(const char *command);

// Only these may run while the frame loop has no model to hand (a job runs).
bool launcher_script_runs_without_model(ScriptOp op);

// View name to view number; -1 for an unknown name.
int launcher_script_view_id(const char *name);

// The script of this launcher run, loaded by launcher_script_arm and run by
// the frame loop (script_run.h); inactive when VKT_SCRIPT names none.
extern ScriptState g_script;
bool launcher_script_active();
// The script's state (read by tests and by the frame loop's close path).
const ScriptState &launcher_script_state();
