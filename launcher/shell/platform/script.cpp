/*
 * Turns the text of an automation script into commands in two stages. Loading cuts the text in
 * place into pieces held by a ScriptState, and parsing turns one piece into a ScriptCommand with
 * its operation, its arguments and a validity flag. Parsing keeps no state, so the frame loop can
 * parse the same piece again when a command has to be retried. Limits that depend on the model are
 * left to the code that runs the command.
 */
#include "launcher/shell/platform/script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Null or non-numeric text reads as 0 and trailing text is ignored, so "12abc" gives 12. Cases
// that need a second number look at strtol's end pointer themselves.
long number(const char *s) { return std::strtol(s ? s : "", nullptr, 10); }

int clamp_int(long v, int lo, int hi) { return static_cast<int>(std::clamp<long>(v, lo, hi)); }

struct Prefix {
    const char *text;
    ScriptOp op;
};

// Commands with an argument end in ':'; the others must match whole.
const Prefix kPrefixes[] = {
    {"size:", ScriptOp::Size},
    {"click:", ScriptOp::Click},
    {"key:", ScriptOp::Key},
    {"text:", ScriptOp::Text},
    {"wait:", ScriptOp::Wait},
    {"shot:", ScriptOp::Shot},
    {"view:", ScriptOp::View},
    {"netplay:", ScriptOp::Netplay},
    {"media-key:", ScriptOp::MediaKey},
    {"media-options:", ScriptOp::MediaOptions},
    {"media:", ScriptOp::Media},
    {"disc:", ScriptOp::Disc},
    {"dlc:", ScriptOp::Dlc},
    {"dlcs:", ScriptOp::Dlcs},
    {"peripheral:", ScriptOp::Peripheral},
    {"system-file:", ScriptOp::SystemFile},
    {"start:", ScriptOp::Start},
    {"player:", ScriptOp::Player},
    {"tab:", ScriptOp::Tab},
    {"cardtab:", ScriptOp::CardTab},
    {"capbtn:", ScriptOp::CapButton},
    {"cappad:", ScriptOp::CapPad},
    {"caphk:", ScriptOp::CapHotkey},
    {"capassist:", ScriptOp::CapAssist},
    {"padbutton:", ScriptOp::PadButton},
    {"padaxis:", ScriptOp::PadAxis},
    {"mod-select:", ScriptOp::ModSelect},
    {"mod-option:", ScriptOp::ModOption},
    {"resource-import:", ScriptOp::ResourceImport},
    {"import-save-source:", ScriptOp::ImportSaveSource},
    {"import-save-file:", ScriptOp::ImportSaveFile},
    {"import-save:", ScriptOp::ImportSave},
    {"content-import:", ScriptOp::ContentImport},
};

// Compared with strcmp, while the loader strips leading spaces only: "quit ;" arrives as "quit "
// and matches nothing here.
const Prefix kWords[] = {
    {"quit", ScriptOp::Quit},
    {"play", ScriptOp::Play},
    {"wait-ready", ScriptOp::WaitReady},
    {"import-save-review", ScriptOp::ImportSaveReview},
    {"import-save-confirm", ScriptOp::ImportSaveConfirm},
    {"import-save-cancel", ScriptOp::ImportSaveCancel},
    {"content-submit", ScriptOp::ContentSubmit},
    {"content-cancel", ScriptOp::ContentCancel},
};

// "<a><sep><rest>": false when the separator is missing.
bool split_once(const std::string &s, char sep, std::string *a, std::string *rest) {
    // Cuts at the first separator, so "a:b:c" gives "a" and "b:c". `a` must be a different string
    // from `s`, because it is written before the rest is cut from `s`.
    const size_t at = s.find(sep);
    if (at == std::string::npos) return false;
    *a = s.substr(0, at);
    *rest = s.substr(at + 1);
    return true;
}

// Fields may be filled even when `valid` ends up false, so a runner has to test `valid` before it
// relies on a range checked here.
void parse_args(ScriptCommand &c) {
    const char *arg = c.arg.c_str();
    switch (c.op) {
        case ScriptOp::Size:
            c.valid = std::sscanf(arg, "%dx%d", &c.n[0], &c.n[1]) == 2 && c.n[0] > 0 && c.n[1] > 0;
            break;
        case ScriptOp::Click: {
            // The button is optional: "10,20" reads two values and keeps button 1, "10,20,3" reads
            // three. 1 to 5 are SDL's mouse button numbers.
            int button = 1;
            const int got = std::sscanf(arg, "%f,%f,%d", &c.x, &c.y, &button);
            c.n[0] = button;
            c.valid = got >= 2 && button >= 1 && button <= 5;
            break;
        }
        case ScriptOp::Key:
        case ScriptOp::Shot:
        case ScriptOp::Netplay:
        case ScriptOp::MediaKey:
        case ScriptOp::Media:
        case ScriptOp::Dlc:
        case ScriptOp::ImportSave:
        case ScriptOp::ImportSaveFile:
            c.a = c.arg;
            c.valid = true;
            break;
        case ScriptOp::Text:
            // 255 bytes plus the terminator fill ScriptState::s_text, where run_text puts the
            // text.
            c.a = c.arg.substr(0, 255);
            c.valid = true;
            break;
        case ScriptOp::Wait:
        case ScriptOp::Disc:
        case ScriptOp::Start:
        case ScriptOp::CapButton:
        case ScriptOp::ModSelect:
        case ScriptOp::ImportSaveSource:
            // No range is checked, since the limits belong to the model; run_start and
            // run_cap_button compare the index themselves. A "wait:" of 0 or less adds no idle
            // frame.
            c.n[0] = static_cast<int>(number(arg));
            c.valid = true;
            break;
        case ScriptOp::MediaOptions:
            c.n[0] = number(arg) != 0 ? 1 : 0;
            c.valid = true;
            break;
        case ScriptOp::View:
            c.n[0] = launcher_script_view_id(arg);
            c.valid = c.n[0] >= 0;
            break;
        case ScriptOp::Dlcs: {
            // Empty pieces are kept: "a||b" gives three entries and an empty argument gives one
            // empty entry.
            std::string rest = c.arg;
            for (;;) {
                const size_t bar = rest.find('|');
                c.list.push_back(rest.substr(0, bar));
                if (bar == std::string::npos) break;
                rest = rest.substr(bar + 1);
            }
            c.valid = true;
            break;
        }
        case ScriptOp::Peripheral: {
            // %n stores the offset of the file text and is not counted in `got`; it stays -1 when
            // the third comma is missing. "0,2,1,x" gives 6, so the file text is "x" and may
            // itself contain commas.
            int consumed = -1;
            const int got = std::sscanf(arg, "%d,%d,%d,%n", &c.n[0], &c.n[1], &c.n[2], &consumed);
            c.valid = got == 3 && consumed >= 0 && (c.n[2] == 0 || c.n[2] == 1);
            if (c.valid) {
                c.a = c.arg.substr(static_cast<size_t>(consumed));
                c.valid = c.a.size() <= 1023;
            }
            break;
        }
        case ScriptOp::SystemFile:
            c.valid = split_once(c.arg, '|', &c.a, &c.b) && !c.a.empty() && c.a.size() <= 63;
            break;
        case ScriptOp::Player:
        case ScriptOp::Tab:
            c.n[0] = clamp_int(number(arg), 0, 7);
            c.valid = true;
            break;
        case ScriptOp::CardTab:
            c.n[0] = clamp_int(number(arg), 0, 1);
            c.valid = true;
            break;
        case ScriptOp::CapPad: {
            // Slot 1 needs exactly ",1": "3,1" gives slot 1, while "3" and "3,2" give slot 0. A
            // button out of range is still valid, because run_cap_pad uses it to change a capture
            // that is already active.
            char *end = nullptr;
            c.n[0] = static_cast<int>(std::strtol(arg, &end, 10));
            c.n[1] = (end && *end == ',') ? (number(end + 1) == 1 ? 1 : 0) : 0;
            c.valid = true;
            break;
        }
        case ScriptOp::CapHotkey:
            c.n[0] = static_cast<int>(number(arg));
            c.valid = c.n[0] >= 0 && c.n[0] <= 20;
            break;
        case ScriptOp::CapAssist: {
            char *end = nullptr;
            c.n[0] = static_cast<int>(std::strtol(arg, &end, 10));
            // Unlike "cappad:", the comma is required here, and any non-zero second number selects
            // the pad.
            c.valid = end && *end == ',';
            c.n[1] = c.valid && number(end + 1) != 0 ? 1 : 0;
            break;
        }
        case ScriptOp::PadButton:
            c.n[0] = static_cast<int>(number(arg));
            c.valid = c.n[0] >= 0 && c.n[0] <= 31;
            break;
        case ScriptOp::PadAxis: {
            char *end = nullptr;
            const long axis = std::strtol(arg, &end, 10);
            const bool comma = end && *end == ',';
            const long value = comma ? number(end + 1) : 0;
            c.n[0] = static_cast<int>(axis);
            c.n[1] = static_cast<int>(std::clamp<long>(value, -32769, 32768));
            // Judged on the unclamped value: 40000 is stored as 32768 but the command is invalid.
            // What passes fits the Sint16 that run_pad_axis casts to, and 0 to 5 are SDL's six
            // controller axes.
            c.valid = comma && axis >= 0 && axis <= 5 && value >= -32768 && value <= 32767;
            break;
        }
        case ScriptOp::ModOption:
            c.valid = split_once(c.arg, ':', &c.a, &c.b) && c.a.size() <= 95;
            break;
        case ScriptOp::ResourceImport:
            // Only the first ':' separates, so a path with a drive letter survives: "res:C:/x"
            // gives "res" and "C:/x".
            c.valid = split_once(c.arg, ':', &c.a, &c.b) && c.a.size() <= 95;
            break;
        case ScriptOp::ContentImport: {
            std::string rest;
            // The third part takes everything after the second '|', further bars included. When it
            // is too long it is shortened, not rejected.
            c.valid = split_once(c.arg, '|', &c.a, &rest) && split_once(rest, '|', &c.b, &c.c);
            if (c.valid && c.c.size() > 1399) c.c.resize(1399);
            break;
        }
        default: c.valid = true; break;
    }
}

}  // namespace

// The state is reset before the text is checked, so a null or empty text leaves an inactive
// script. `cmds` points into `text` of the same object, so a copied ScriptState would still refer
// to the original's buffer.
bool launcher_script_load(ScriptState *s, const char *text) {
    *s = ScriptState{};
    if (!text || !*text) return false;
    std::snprintf(s->text, sizeof s->text, "%s", text);
    char *p = s->text;
    while (*p && s->cmd_count < 64) {
        // The ';' is overwritten before the piece is looked at, which makes a piece of only spaces
        // end at its terminator and be skipped without using one of the 64 places.
        char *end = std::strchr(p, ';');
        if (end) *end = '\0';
        while (*p == ' ') ++p;
        if (*p) s->cmds[s->cmd_count++] = p;
        if (!end) break;
        p = end + 1;
    }
    s->active = s->cmd_count > 0;
    return s->active;
}

int launcher_script_view_id(const char *name) {
    static const struct {
        const char *name;
        int id;
    } kViews[] = {{"dashboard", 0},  {"settings", 1},     {"mods", 4},    {"custom_content", 10},
                  {"controller", 2}, {"assist_tools", 5}, {"credits", 6}, {"netplay_mode", 8},
                  {"netplay", 3},    {"lobby", 7}};
    for (const auto &v : kViews)
        if (name && std::strcmp(name, v.name) == 0) return v.id;
    return -1;
}

// Null reads as empty text and comes back as Unknown. For Unknown, `arg` holds the whole command
// so that the runner can print it.
ScriptCommand launcher_script_parse(const char *command) {
    ScriptCommand c;
    const char *cmd = command ? command : "";
    for (const Prefix &w : kWords) {
        if (std::strcmp(cmd, w.text) == 0) {
            c.op = w.op;
            c.valid = true;
            return c;
        }
    }
    // Each prefix includes its ':', so "media:" cannot match "media-key:x" and the order of the
    // table does not matter.
    for (const Prefix &p : kPrefixes) {
        const size_t n = std::strlen(p.text);
        if (std::strncmp(cmd, p.text, n) == 0) {
            c.op = p.op;
            c.arg = cmd + n;
            parse_args(c);
            return c;
        }
    }
    c.op = ScriptOp::Unknown;
    c.arg = cmd;
    c.valid = false;
    return c;
}

// Pad button and axis commands are not listed, so they wait for a model although their runners
// take none.
bool launcher_script_runs_without_model(ScriptOp op) {
    switch (op) {
        case ScriptOp::Size:
        case ScriptOp::Click:
        case ScriptOp::Key:
        case ScriptOp::Text:
        case ScriptOp::Wait:
        case ScriptOp::Shot:
        case ScriptOp::Quit: return true;
        default: return false;
    }
}

ScriptState g_script{};

bool launcher_script_active() { return g_script.active; }

const ScriptState &launcher_script_state() { return g_script; }
