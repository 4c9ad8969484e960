// settings.ini: reading it into the program's settings and writing them back
// over the player's file.
//
// Over 900 lines because the reader and the writer that keeps the player's own
// lines share one table of sections and keys and one way of reading a value;
// apart, the two would drift.
#include "app/app_config.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app_preloaded.h"
#include "base/durable_file.h"
#include "base/ini.h"
#include "base/parse_number.h"

extern "C" {
AppConfig g_app_config;
}

namespace {

const char *const k_button_names[kAppButtons] = {"Up", "Down",  "Left", "Right", "A", "B",
                                                 "C",  "Start", "X",    "Y",     "Z", "Mode"};
const char *const k_state_button_names[17] = {
    "original",       "none",  "south", "east",       "west",        "north",
    "back",           "guide", "start", "left-stick", "right-stick", "left-shoulder",
    "right-shoulder", "up",    "down",  "left",       "right"};
const char *const k_aspect_names[4] = {"fit", "16:9", "21:9", "32:9"};

// Built-in stand-in for the input layer's map.
AppPlayerInput s_players[kAppPlayers];
AppStateShortcuts s_states;
bool s_store_ready = false;

void store_get_player(int p, AppPlayerInput *out) { *out = s_players[p]; }
void store_set_player(int p, const AppPlayerInput *in) { s_players[p] = *in; }
void store_get_states(AppStateShortcuts *out) { *out = s_states; }
void store_set_states(const AppStateShortcuts *in) { s_states = *in; }

const AppConfigInputHooks k_store_hooks = {store_get_player, store_set_player, store_get_states,
                                           store_set_states};
AppConfigInputHooks s_hooks = k_store_hooks;
AppConfigModWriter s_mod_writer = nullptr;

// Preloaded-mod sections ("[mods.preloaded/...]") as the last load read them,
// header first, then their entry lines. While no mod settings service is
// installed they are written back unchanged, so a save never drops them.
std::vector<std::vector<std::string>> s_kept_sections;

// The settings file that exists but could not be read by the last load: a
// save to it would replace settings nobody saw with the defaults, so it is
// refused until a load of that path succeeds.
std::string s_unread_path;

void ensure_store() {
    if (s_store_ready) return;
    s_store_ready = true;
    for (int p = 0; p < kAppPlayers; p++) app_input_default_player(p, &s_players[p]);
    s_states = {1, -2, -2, -2, 0};
}

// Spaces and tabs off the front, spaces, tabs, CR and LF off the end.
std::string trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        e--;
    return s.substr(b, e - b);
}

// The file's numbers are read as strtol does (a value may carry a comment
// after the number), saturated to the 32-bit range instead of wrapping.
int32_t num(const char *v) {
    errno = 0;
    long n = std::strtol(v, nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return (int32_t)n;
}

bool is_kept_section(const std::string &name) { return name.rfind("mods.preloaded/", 0) == 0; }

enum Section {
    kNone,
    kVideo,
    kAudio,
    kLauncher,
    kModWidescreen,
    kRewind,
    kModDiag,
    kModOnline,
    kStates,
    kPlayer1  // kPlayer1 + 0..5
};

Section section_of(const char *name) {
    static const struct {
        const char *name;
        Section s;
    } table[] = {{"video", kVideo},
                 {"audio", kAudio},
                 {"launcher", kLauncher},
                 {"mods.widescreen", kModWidescreen},
                 {"rewind", kRewind},
                 {"mods.diagnostics", kModDiag},
                 {"mods.online_diagnostics", kModOnline},
                 {"controller.states", kStates}};
    for (const auto &e : table)
        if (std::strcmp(name, e.name) == 0) return e.s;
    if (std::strncmp(name, "input.p", 7) == 0 && name[7] >= '1' && name[7] <= '6' && name[8] == 0)
        return (Section)(kPlayer1 + (name[7] - '1'));
    return kNone;
}

const char *const k_section_names[] = {"",
                                       "video",
                                       "audio",
                                       "launcher",
                                       "mods.widescreen",
                                       "rewind",
                                       "mods.diagnostics",
                                       "mods.online_diagnostics",
                                       "controller.states"};

// A value the reader does not take as written, named once with what is used
// instead; quiet while a save only checks how a line reads.
void say_ignored(bool say, Section sec, const char *key, const char *value, const char *why,
                 const char *used) {
    if (!say) return;
    std::fprintf(stderr, "[settings] [%s] %s = %s %s; %s\n", k_section_names[sec], key, value, why,
                 used);
}

// "0" or "1" written as such (a comment may follow the number).
bool is_switch(const char *v, int32_t *out) {
    const int32_t n = num(v);
    char *end = nullptr;
    std::strtol(v, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (!end || end == v || (*end && *end != ';' && *end != '#') || (n != 0 && n != 1))
        return false;
    *out = n;
    return true;
}

void apply_key(AppConfig &c, AppPlayerInput *players, AppStateShortcuts &st, Section sec,
               const char *key, const char *v, bool say = false) {
    switch (sec) {
        case kVideo:
            if (!std::strcmp(key, "window_scale")) c.window_scale = num(v);
            else if (!std::strcmp(key, "fullscreen")) {
                int32_t n = num(v);
                c.fullscreen = n < 0 ? 0 : n > 2 ? 2 : n;
            } else if (!std::strcmp(key, "linear_filter")) c.linear_filter = num(v);
            else if (!std::strcmp(key, "internal_scale")) {
                int32_t n = num(v);
                c.internal_scale = (n >= 1 && n <= 64) ? n : 1;
            } else if (!std::strcmp(key, "integer_scale")) c.integer_scale = num(v);
            else if (!std::strcmp(key, "widescreen")) c.widescreen = num(v);
            else if (!std::strcmp(key, "widescreen_cells")) c.widescreen_cells = num(v);
            else if (!std::strcmp(key, "presentation_rate")) {
                int32_t n = num(v);
                c.presentation_rate = (n == 120 || n == 144 || n == -1) ? n : 0;
            }
            break;
        case kAudio:
            if (!std::strcmp(key, "volume")) c.volume = num(v);
            else if (!std::strcmp(key, "bypass_filter")) c.bypass_filter = num(v) == 1 ? 1 : 0;
            else if (!std::strcmp(key, "frequency")) {
                int32_t n = num(v);
                c.frequency = (n == 32000 || n == 32040 || n == 44100) ? n : 48000;
            }
            break;
        case kLauncher:
            if (!std::strcmp(key, "skip_launcher")) c.skip_launcher = num(v);
            break;
        case kModWidescreen:
            if (!std::strcmp(key, "enabled")) {
                int32_t n = 0;
                if (!is_switch(v, &n))
                    say_ignored(say, sec, key, v, "is neither 0 nor 1",
                                num(v) == 1 ? "1 (on) is used" : "0 (off) is used");
                c.widescreen_mod_enabled = num(v) == 1 ? 1 : 0;
            } else if (!std::strcmp(key, "aspect")) {
                int a = app_config_aspect_index(v);
                if (a < 0)
                    say_ignored(say, sec, key, v, "is not fit, adaptive, 16:9, 21:9 or 32:9",
                                "fit is used");
                c.aspect = a < 0 ? 0 : a;
            }
            break;
        case kRewind:
            if (!std::strcmp(key, "enabled")) c.rewind_enabled = num(v) != 0;
            else if (!std::strcmp(key, "depth")) c.rewind_depth = num(v);
            else if (!std::strcmp(key, "interval")) c.rewind_interval = num(v);
            break;
        case kModDiag:
            if (!std::strcmp(key, "enabled")) {
                int32_t n = 0;
                if (!is_switch(v, &n))
                    say_ignored(
                        say, sec, key, v, "is neither 0 nor 1",
                        num(v) != 0 ? "1 (recording on) is used" : "0 (recording off) is used");
                c.diagnostics_enabled = num(v) != 0;
            }
            break;
        case kModOnline:
            if (!std::strcmp(key, "enabled")) c.online_diagnostics_enabled = num(v) != 0;
            break;
        case kStates:
            if (!std::strcmp(key, "enabled")) {
                int32_t n = 0;
                if (!is_switch(v, &n))
                    say_ignored(
                        say, sec, key, v, "is neither 0 nor 1",
                        num(v) == 1 ? "1 (shortcuts on) is used" : "0 (shortcuts off) is used");
                st.enabled = num(v) == 1 ? 1 : 0;
            } else if (!std::strcmp(key, "activation")) {
                if (std::strcmp(v, "selector") && std::strcmp(v, "direct"))
                    say_ignored(say, sec, key, v, "is neither direct nor selector",
                                "direct is used");
                st.activation = !std::strcmp(v, "selector") ? 1 : 0;
            } else {
                int32_t *field = !std::strcmp(key, "save")     ? &st.save
                                 : !std::strcmp(key, "load")   ? &st.load
                                 : !std::strcmp(key, "rewind") ? &st.rewind
                                                               : nullptr;
                if (field && !app_config_parse_state_button(v, field)) {
                    std::string used =
                        std::string(app_config_state_button_name(*field)) + " (as before) is used";
                    say_ignored(say, sec, key, v, "is not a button name", used.c_str());
                }
            }
            break;
        case kNone: break;
        default: {
            AppPlayerInput &p = players[sec - kPlayer1];
            if (!std::strcmp(key, "device")) p.device = num(v);
            else if (!std::strcmp(key, "pad_type")) p.pad_type = num(v);
            else if (!std::strcmp(key, "deadzone")) p.deadzone = num(v);
            else if (!std::strcmp(key, "gamepad_guid")) {
                p.gamepad_guid[0] = 0;
                if (app_config_is_gamepad_guid(v)) std::memcpy(p.gamepad_guid, v, 33);
            } else if (!std::strcmp(key, "gamepad_order")) {
                int32_t n = num(v);
                p.gamepad_order = (n >= 1 && n <= 255) ? n : 0;
            } else if (!std::strncmp(key, "key.", 4) || !std::strncmp(key, "pad.", 4)) {
                for (int b = 0; b < kAppButtons; b++) {
                    if (std::strcmp(key + 4, k_button_names[b]) != 0) continue;
                    if (key[0] == 'k') p.keys[b] = num(v);
                    else app_config_parse_pad(v, &p.pads[b]);
                    break;
                }
            }
            break;
        }
    }
}

// Two shortcuts on one button: a press raises the first of save, load and
// rewind that uses it, so the later ones never fire.
void say_shared_shortcut_buttons(const AppStateShortcuts &st) {
    const struct {
        const char *name;
        int32_t button;
    } k[3] = {{"save", st.save}, {"load", st.load}, {"rewind", st.rewind}};
    for (int later = 1; later < 3; ++later)
        for (int first = 0; first < later; ++first)
            if (k[later].button >= 0 && k[later].button == k[first].button) {
                std::fprintf(stderr,
                             "[settings] [controller.states] %s = %s is the button %s uses; "
                             "the button does %s, %s never fires\n",
                             k[later].name, app_config_state_button_name(k[later].button),
                             k[first].name, k[first].name, k[later].name);
                break;
            }
}

struct SaveCtx {
    const AppConfig *c;
    AppPlayerInput players[kAppPlayers];
    AppStateShortcuts st;
};

// The sections the program owns, in their written order and spelling.
void write_app_sections(FILE *f, const SaveCtx &x) {
    const AppConfig &c = *x.c;
    std::fprintf(f,
                 "[video]\nwindow_scale = %d\nfullscreen = %d\nlinear_filter = %d\n"
                 "internal_scale = %d\ninteger_scale = %d\nwidescreen = %d\n"
                 "widescreen_cells = %d\npresentation_rate = %d\n\n",
                 c.window_scale, c.fullscreen, c.linear_filter, c.internal_scale, c.integer_scale,
                 c.widescreen, c.widescreen_cells, c.presentation_rate);
    std::fprintf(f, "[audio]\nvolume = %d\nfrequency = %d\nbypass_filter = %d\n\n", c.volume,
                 c.frequency, c.bypass_filter);
    std::fprintf(f, "[launcher]\nskip_launcher = %d\n\n", c.skip_launcher);
    std::fprintf(f, "[rewind]\nenabled = %d\ndepth = %d\ninterval = %d\n\n", c.rewind_enabled,
                 c.rewind_depth, c.rewind_interval);
    std::fprintf(f, "[mods.widescreen]\nenabled = %d\naspect = %s\n\n", c.widescreen_mod_enabled,
                 app_config_aspect_name(c.aspect));
    std::fprintf(f, "[mods.diagnostics]\nenabled = %d\n\n", c.diagnostics_enabled);
    std::fprintf(f, "[mods.online_diagnostics]\nenabled = %d\n\n", c.online_diagnostics_enabled);
    std::fprintf(
        f,
        "[controller.states]\nenabled = %d\nsave = %s\nload = %s\nrewind = %s\nactivation = %s\n\n",
        x.st.enabled, app_config_state_button_name(x.st.save),
        app_config_state_button_name(x.st.load), app_config_state_button_name(x.st.rewind),
        x.st.activation == 1 ? "selector" : "direct");
    for (int i = 0; i < kAppPlayers; i++) {
        const AppPlayerInput &p = x.players[i];
        std::fprintf(f, "[input.p%d]\n", i + 1);
        std::fprintf(f, "device = %d        ; 0 none, 1 keyboard, 2 gamepad, 3 both\n", p.device);
        std::fprintf(f, "pad_type = %d      ; 0 = 3-button, 1 = 6-button\n", p.pad_type);
        std::fprintf(f, "deadzone = %d\n", p.deadzone);
        // The order is written whenever one is stored: a pad remembered by
        // its place alone keeps that place over a save.
        if (p.gamepad_guid[0]) std::fprintf(f, "gamepad_guid = %s\n", p.gamepad_guid);
        if (p.gamepad_guid[0] || p.gamepad_order)
            std::fprintf(f, "gamepad_order = %u\n", (unsigned)p.gamepad_order);
        for (int b = 0; b < kAppButtons; b++)
            std::fprintf(f, "key.%s = %d\n", k_button_names[b], p.keys[b]);
        for (int b = 0; b < kAppButtons; b++) {
            const AppPadBinding &pb = p.pads[b];
            char text[32];
            if (pb.kind == 1) std::snprintf(text, sizeof text, "button:%d", pb.index);
            else if (pb.kind == 2)
                std::snprintf(text, sizeof text, "axis:%d:%c", pb.index, pb.sign < 0 ? '-' : '+');
            else std::snprintf(text, sizeof text, "none");
            std::fprintf(f, "pad.%s = %s\n", k_button_names[b], text);
        }
        std::fputs("\n", f);
    }
}

// The preloaded-mod sections: the mod settings service's, or those the last
// load kept while no service is installed.
int write_mod_sections(FILE *f) {
    if (s_mod_writer) return s_mod_writer(f) ? 1 : 0;
    for (const auto &sec : s_kept_sections) {
        // Byte for byte, so a kept line reads back as it was read.
        for (const std::string &line : sec) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fputc('\n', f);
        }
        std::fputs("\n", f);
    }
    return 1;
}

const char kFileHeader[] =
    "# korvane launcher settings. Edited by the launcher;\n"
    "# hand-editable. SDL scancodes are numeric (see SDL_scancode.h).\n\n";

// What a writer prints into a stream, as text; false when the writer fails.
template <typename Writer>
bool render(std::string *out, Writer &&write) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buffer, &size);
    if (!f) return false;
    const bool wrote = write(f);
    const bool closed = std::fclose(f) == 0;
    if (buffer) out->assign(buffer, size);
    std::free(buffer);
    return wrote && closed;
}

std::string render_app(const SaveCtx &x) {
    std::string text;
    render(&text, [&](FILE *f) {
        write_app_sections(f, x);
        return true;
    });
    return text;
}

// ---- Writing over the player's file -----------------------------------------
// settings.ini is the player's file as well: a save changes only the lines the
// program owns (its keys in its own sections, and the preloaded-mod sections)
// and keeps every other line (comments, blank lines, unknown sections and
// keys) byte for byte where it stands. An owned line is kept as written when
// reading it gives what the program would write, so a value spelled the
// player's way, or one the reader maps or clamps, stays until that setting is
// changed. Owned keys the file lacks go behind the last key of their section,
// and missing sections at the end.

struct RawLine {
    enum Kind { kOther, kHeader, kKey };
    std::string text;    // without its line ending
    std::string ending;  // "\n", "\r\n", or "" for a last line without one
    Kind kind = kOther;
    bool in_section = false;
    std::string section;  // a header's name, or the section a key stands in
    std::string key, value;
    // The same line as the mod settings service's reader sees it, when that
    // reader owns the preloaded-mod sections: the section it stands in (or
    // names), and whether that is a preloaded-mod section.
    genesis_preloaded_mod::IniLine mod;
    std::string mod_section;
    bool mod_owned = false;
};

bool blank_char(char c) { return c == ' ' || c == '\t'; }

// A name or value as the reader hands it on: up to its first NUL byte.
std::string as_read(const char *begin, const char *end) {
    const void *nul = std::memchr(begin, 0, size_t(end - begin));
    return std::string(begin, nul ? static_cast<const char *>(nul) : end);
}

// Lines as the reader of base/ini.h sees them.
std::vector<RawLine> split_lines(const std::string &text) {
    std::vector<RawLine> out;
    std::string section;
    bool have_section = false;
    for (size_t p = 0; p < text.size();) {
        const size_t nl = text.find('\n', p);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        RawLine l;
        size_t body = end;
        if (nl != std::string::npos && body > p && text[body - 1] == '\r') {
            --body;
            l.ending = "\r\n";
        } else if (nl != std::string::npos) {
            l.ending = "\n";
        }
        l.text = text.substr(p, body - p);
        p = nl == std::string::npos ? text.size() : nl + 1;
        const char *b = l.text.data(), *e = b + l.text.size();
        while (b < e && blank_char(*b)) ++b;
        while (e > b && (blank_char(e[-1]) || e[-1] == '\r')) --e;
        if (b == e || *b == '#' || *b == ';') {
        } else if (*b == '[') {
            const char *close = static_cast<const char *>(std::memchr(b, ']', size_t(e - b)));
            if (close) {
                section = as_read(b + 1, close);
                have_section = true;
                l.kind = RawLine::kHeader;
                l.in_section = true;
                l.section = section;
            }
        } else if (const char *eq = static_cast<const char *>(std::memchr(b, '=', size_t(e - b)))) {
            const char *kb = b, *ke = eq, *vb = eq + 1, *ve = e;
            while (ke > kb && blank_char(ke[-1])) --ke;
            while (vb < ve && blank_char(*vb)) ++vb;
            while (ve > vb && blank_char(ve[-1])) --ve;
            l.kind = RawLine::kKey;
            l.in_section = have_section;
            l.section = section;
            l.key = as_read(kb, ke);
            l.value = as_read(vb, ve);
        }
        out.push_back(std::move(l));
    }
    return out;
}

// The preloaded-mod sections are read back by the mod settings service's own
// reader when one is installed, and that reader splits a file into sections
// otherwise than base/ini.h ("[a]b]" names "a]b" there, a "[x" line can be a
// key): its lines are then told apart by that reader, so a save keeps the
// sections it reads.
void mark_mod_lines(std::vector<RawLine> *lines) {
    const bool service = s_mod_writer != nullptr;
    std::string section;
    for (RawLine &l : *lines) {
        if (!service) {
            l.mod_owned = l.in_section && is_kept_section(l.section);
            if (l.mod_owned) {
                l.mod_section = l.section;
                l.mod.kind = l.kind == RawLine::kHeader ? genesis_preloaded_mod::IniLine::kHeader
                             : l.kind == RawLine::kKey  ? genesis_preloaded_mod::IniLine::kKey
                                                        : genesis_preloaded_mod::IniLine::kNothing;
                l.mod.name = l.kind == RawLine::kHeader ? l.section : trim(l.key);
                l.mod.value = trim(l.value);
            }
            continue;
        }
        l.mod = genesis_preloaded_mod::read_ini_line(l.text);
        if (l.mod.kind == genesis_preloaded_mod::IniLine::kHeader) section = l.mod.name;
        l.mod_section = section;
        l.mod_owned = is_kept_section(section);
    }
}

// The keys of the program's own sections.
bool app_owns_key(Section sec, const char *key) {
    static const char *const k_video[] = {"window_scale",     "fullscreen",       "linear_filter",
                                          "internal_scale",   "integer_scale",    "widescreen",
                                          "widescreen_cells", "presentation_rate"};
    static const char *const k_audio[] = {"volume", "bypass_filter", "frequency"};
    static const char *const k_rewind[] = {"enabled", "depth", "interval"};
    static const char *const k_states[] = {"enabled", "save", "load", "rewind", "activation"};
    static const char *const k_player[] = {"device", "pad_type", "deadzone", "gamepad_guid",
                                           "gamepad_order"};
    auto in = [key](const auto &names) {
        for (const char *n : names)
            if (!std::strcmp(key, n)) return true;
        return false;
    };
    switch (sec) {
        case kVideo: return in(k_video);
        case kAudio: return in(k_audio);
        case kLauncher: return !std::strcmp(key, "skip_launcher");
        case kModWidescreen: return !std::strcmp(key, "enabled") || !std::strcmp(key, "aspect");
        case kRewind: return in(k_rewind);
        case kModDiag:
        case kModOnline: return !std::strcmp(key, "enabled");
        case kStates: return in(k_states);
        case kNone: return false;
        default:
            if (in(k_player)) return true;
            if (std::strncmp(key, "key.", 4) && std::strncmp(key, "pad.", 4)) return false;
            for (const char *b : k_button_names)
                if (!std::strcmp(key + 4, b)) return true;
            return false;
    }
}

// The existing text rewritten to say what `wanted` (the file the program
// would write afresh) says, as the comment above describes.
std::string merge_into(const std::string &existing, const std::string &wanted, const SaveCtx &x) {
    std::vector<RawLine> have = split_lines(existing);
    std::vector<RawLine> want = split_lines(wanted);
    mark_mod_lines(&have);
    mark_mod_lines(&want);
    struct WantedSection {
        std::vector<size_t> lines;           // its key lines in `want`
        std::map<std::string, size_t> keys;  // key -> its first line in `want`
        std::set<std::string> present;       // keys the existing file holds
        bool seen = false;
        size_t insert_after = 0;  // the last header or key line of it in `have`
        size_t header = 0;        // its header line in `want`
    };
    // The program's sections by base/ini.h's reading, the preloaded-mod
    // sections by their reader's; `order` as `want` gives them.
    std::vector<std::pair<bool, std::string>> order;
    std::map<std::string, WantedSection> sections, mod_sections;
    for (size_t i = 0; i < want.size(); ++i) {
        const RawLine &w = want[i];
        if (w.mod_owned) {
            if (w.mod.kind == genesis_preloaded_mod::IniLine::kHeader) {
                if (!mod_sections.count(w.mod.name)) {
                    order.emplace_back(true, w.mod.name);
                    mod_sections[w.mod.name].header = i;
                }
            } else if (w.mod.kind == genesis_preloaded_mod::IniLine::kKey) {
                WantedSection &s = mod_sections[w.mod_section];
                s.lines.push_back(i);
                s.keys.emplace(w.mod.name, i);
            }
            continue;
        }
        if (w.in_section && is_kept_section(w.section)) continue;
        if (w.kind == RawLine::kHeader && !sections.count(w.section)) {
            order.emplace_back(false, w.section);
            sections[w.section].header = i;
        } else if (w.kind == RawLine::kKey && w.in_section) {
            WantedSection &s = sections[w.section];
            s.lines.push_back(i);
            s.keys.emplace(w.key, i);
        }
    }
    const std::string current = render_app(x);
    // Reading the line would leave every record as it is.
    auto reads_as_now = [&](const RawLine &l) {
        SaveCtx scratch = x;
        AppConfig c = *x.c;
        scratch.c = &c;
        apply_key(c, scratch.players, scratch.st, section_of(l.section.c_str()), l.key.c_str(),
                  l.value.c_str());
        return render_app(scratch) == current;
    };
    std::vector<const std::string *> replacement(have.size(), nullptr);
    std::vector<bool> dropped(have.size(), false);
    for (size_t i = 0; i < have.size(); ++i) {
        const RawLine &l = have[i];
        if (l.mod_owned) {
            // A line of a preloaded-mod section: the section goes when it is
            // no longer written, a key is kept while it reads as written.
            auto found = mod_sections.find(l.mod_section);
            WantedSection *s = found == mod_sections.end() ? nullptr : &found->second;
            if (l.mod.kind == genesis_preloaded_mod::IniLine::kHeader) {
                if (s) {
                    s->seen = true;
                    s->insert_after = i;
                } else {
                    dropped[i] = true;
                }
                continue;
            }
            if (s) s->insert_after = i;
            if (l.mod.kind != genesis_preloaded_mod::IniLine::kKey) continue;
            const RawLine *w = nullptr;
            if (s) {
                auto k = s->keys.find(l.mod.name);
                if (k != s->keys.end()) {
                    w = &want[k->second];
                    s->present.insert(l.mod.name);
                }
            }
            if (w && w->mod.value == l.mod.value) continue;
            if (w) replacement[i] = &w->text;
            else dropped[i] = true;
            continue;
        }
        if (!l.in_section || is_kept_section(l.section)) continue;
        auto found = sections.find(l.section);
        WantedSection *s = found == sections.end() ? nullptr : &found->second;
        if (l.kind == RawLine::kHeader) {
            if (s) {
                s->seen = true;
                s->insert_after = i;
            }
            continue;
        }
        if (s) s->insert_after = i;
        if (!app_owns_key(section_of(l.section.c_str()), l.key.c_str())) continue;
        const RawLine *w = nullptr;
        if (s) {
            auto k = s->keys.find(l.key);
            if (k != s->keys.end()) {
                w = &want[k->second];
                s->present.insert(l.key);
            }
        }
        if (reads_as_now(l)) continue;
        if (w) replacement[i] = &w->text;
        else dropped[i] = true;
    }
    std::map<size_t, std::vector<const RawLine *>> inserts;
    for (const auto &[mods, name] : order) {
        WantedSection &s = (mods ? mod_sections : sections)[name];
        if (!s.seen) continue;
        for (size_t li : s.lines) {
            const RawLine &w = want[li];
            if (!s.present.count(mods ? w.mod.name : w.key)) inserts[s.insert_after].push_back(&w);
        }
    }
    std::string out;
    for (size_t i = 0; i < have.size(); ++i) {
        const RawLine &l = have[i];
        const std::string ending = l.ending.empty() ? "\n" : l.ending;
        if (!dropped[i]) out += (replacement[i] ? *replacement[i] : l.text) + l.ending;
        auto add = inserts.find(i);
        if (add == inserts.end()) continue;
        if (!dropped[i] && l.ending.empty()) out += "\n";
        for (const RawLine *w : add->second) out += w->text + ending;
    }
    bool first_new = true;
    for (const auto &[mods, name] : order) {
        const WantedSection &s = (mods ? mod_sections : sections).at(name);
        if (s.seen) continue;
        if (first_new) {
            if (!out.empty() && out.back() != '\n') out += '\n';
            if (!out.empty() && out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") != 0)
                out += '\n';
            first_new = false;
        }
        out += want[s.header].text + "\n";
        for (size_t li : s.lines) out += want[li].text + "\n";
        out += "\n";
    }
    return out;
}

}  // namespace

extern "C" {

void app_config_defaults(AppConfig *o) {
    *o = AppConfig{2, 0, 0, 1, 0, 0, 8, 0, 0, 0, 100, 48000, 0, 0, 1, 60, 6, 1, 0};
}

void app_input_default_player(int player, AppPlayerInput *o) {
    static const int32_t k_keys[2][kAppButtons] = {
        {82, 81, 80, 79, 29, 27, 6, 40, 4, 22, 7, 42},
        {12, 14, 13, 15, 17, 16, 54, 229, 24, 18, 19, 56}};
    static const int32_t k_pad_buttons[kAppButtons] = {11, 12, 13, 14, 1, 0, 2, 6, 3, 9, 10, 4};
    std::memset(o, 0, sizeof *o);
    o->device = player == 0 ? 3 : player == 1 ? 0 : 2;
    o->deadzone = 25;
    for (int b = 0; b < kAppButtons; b++) {
        o->keys[b] = player < 2 ? k_keys[player][b] : 0;
        o->pads[b] = {1, k_pad_buttons[b], 0};
    }
}

void app_input_defaults(void) {
    ensure_store();
    for (int p = 0; p < kAppPlayers; p++) {
        AppPlayerInput d;
        app_input_default_player(p, &d);
        s_hooks.set_player(p, &d);
    }
    AppStateShortcuts st = {1, -2, -2, -2, 0};
    s_hooks.set_states(&st);
}

void app_config_set_input_hooks(const AppConfigInputHooks *hooks) {
    ensure_store();
    s_hooks =
        (hooks && hooks->get_player && hooks->set_player && hooks->get_states && hooks->set_states)
            ? *hooks
            : k_store_hooks;
}
const AppConfigInputHooks *app_config_input_hooks(void) {
    ensure_store();
    return &s_hooks;
}

void app_config_set_mod_writer(AppConfigModWriter writer) { s_mod_writer = writer; }

const char *app_config_state_button_name(int v) {
    return (v >= -2 && v <= 14) ? k_state_button_names[v + 2] : "none";
}

int app_config_parse_state_button(const char *text, int32_t *out) {
    for (int i = 0; i < 17; i++)
        if (!std::strcmp(text, k_state_button_names[i])) {
            *out = i - 2;
            return 1;
        }
    return 0;
}

void app_config_parse_pad(const char *v, AppPadBinding *out) {
    if (!std::strncmp(v, "button:", 7)) {
        *out = {1, (int32_t)std::strtol(v + 7, nullptr, 10), 0};
    } else if (!std::strncmp(v, "axis:", 5)) {
        const char *colon = std::strrchr(v, ':');
        *out = {2, (int32_t)std::strtol(v + 5, nullptr, 10), colon[1] == '-' ? -1 : 1};
    } else {
        *out = {0, 0, 0};
    }
}

int app_config_is_gamepad_guid(const char *text) {
    if (std::strlen(text) != 32) return 0;
    for (int i = 0; i < 32; i++)
        if (!std::isxdigit((unsigned char)text[i])) return 0;
    return 1;
}

int app_config_aspect_index(const char *t) {
    if (!t) return -1;
    if (!std::strcmp(t, "adaptive") || !std::strcmp(t, "fit")) return 0;
    if (!std::strcmp(t, "16:9")) return 1;
    if (!std::strcmp(t, "21:9")) return 2;
    if (!std::strcmp(t, "32:9")) return 3;
    return -1;
}

const char *app_config_aspect_name(int i) { return (i >= 0 && i <= 3) ? k_aspect_names[i] : "fit"; }

void app_config_apply_video(const AppVideoCallbacks *cb, int a, int b, int c, int d, int e) {
    if (!cb) return;
    if (cb->apply) cb->apply(g_app_config.presentation_rate != 0, a, b, c, d, e);
    if (cb->aspect)
        cb->aspect(g_app_config.widescreen_mod_enabled ? app_config_aspect_name(g_app_config.aspect)
                                                       : "off");
}

int app_config_load(const char *path) {
    ensure_store();
    std::string text, why;
    IniReadResult got = path ? ini_load_text(path, &text, &why) : kIniMissing;
    if (got == kIniMissing) return 0;  // nothing changes
    if (got == kIniUnreadable) {
        std::fprintf(stderr,
                     "[settings] %s; settings left as they were, and the file will not be "
                     "overwritten\n",
                     why.c_str());
        s_unread_path = path;
        return 0;
    }
    if (s_unread_path == path) s_unread_path.clear();
    AppConfig c = g_app_config;
    AppPlayerInput players[kAppPlayers];
    AppStateShortcuts st;
    for (int p = 0; p < kAppPlayers; p++) s_hooks.get_player(p, &players[p]);
    s_hooks.get_states(&st);
    std::vector<std::vector<std::string>> kept;
    bool keeping = false;
    Section sec = kNone;
    ini_parse(text.data(), text.size(), [&](const IniItem &item) {
        if (!item.key) {
            sec = section_of(item.section);
            keeping = is_kept_section(item.section);
            if (keeping) kept.push_back({std::string("[") + item.section + "]"});
        } else if (keeping) {
            // Trimmed again: a NUL byte ends the texts the reader hands over,
            // and blanks before it would not read back.
            kept.back().push_back(trim(item.key) + " = " + trim(item.value));
        } else if (item.section) {
            apply_key(c, players, st, sec, item.key, item.value, true);
        }
        return true;
    });
    say_shared_shortcut_buttons(st);
    g_app_config = c;
    for (int p = 0; p < kAppPlayers; p++) s_hooks.set_player(p, &players[p]);
    s_hooks.set_states(&st);
    s_kept_sections = std::move(kept);
    return 1;
}

int app_config_load_keeping_mods(const char *path) {
    const AppConfig kept = g_app_config;
    AppStateShortcuts shortcuts{};
    ensure_store();
    s_hooks.get_states(&shortcuts);
    const int read = app_config_load(path);
    AppConfig &c = g_app_config;
    c.widescreen_mod_enabled = kept.widescreen_mod_enabled;
    c.aspect = kept.aspect;
    c.presentation_rate = kept.presentation_rate;
    c.bypass_filter = kept.bypass_filter;
    c.diagnostics_enabled = kept.diagnostics_enabled;
    c.online_diagnostics_enabled = kept.online_diagnostics_enabled;
    s_hooks.set_states(&shortcuts);
    return read;
}

// Written through a temporary file and renamed into place, so an interrupted
// save never leaves a truncated settings.ini behind. A file that is there but
// could not be read is never replaced: the settings in memory would be the
// defaults, not what the file holds.
int app_config_save(const char *path) {
    ensure_store();
    if (!path || !*path) return 0;
    std::string text, why;
    if (s_unread_path == path) {
        std::fprintf(stderr, "[settings] %s could not be read; not overwritten\n", path);
        return 0;
    }
    if (ini_load_text(path, &text, &why) == kIniUnreadable) {
        std::fprintf(stderr, "[settings] %s; not overwritten\n", why.c_str());
        return 0;
    }
    SaveCtx ctx;
    ctx.c = &g_app_config;
    for (int p = 0; p < kAppPlayers; p++) s_hooks.get_player(p, &ctx.players[p]);
    s_hooks.get_states(&ctx.st);
    std::string wanted;
    if (!render(&wanted, [&](FILE *f) {
            std::fputs(kFileHeader, f);
            write_app_sections(f, ctx);
            return write_mod_sections(f) != 0;
        })) {
        std::fprintf(stderr,
                     "[settings] could not write %s (the mod settings could not be "
                     "written out); previous file kept\n",
                     path);
        return 0;
    }
    const std::string text_out = text.empty() ? wanted : merge_into(text, wanted, ctx);
    if (recomp_atomic_file_store(path, text_out.data(), text_out.size())) return 1;
    std::fprintf(stderr, "[settings] could not write %s (%s); previous file kept\n", path,
                 recomp_atomic_file_last_error());
    return 0;
}

int app_debug_ini_read(const char *path, AppDebugIni *out) {
    std::memset(out, 0, sizeof *out);
    std::string text, why;
    IniReadResult got = path ? ini_load_text(path, &text, &why) : kIniMissing;
    if (got == kIniMissing) return 0;
    if (got == kIniUnreadable) {
        std::fprintf(stderr, "[debug.ini] %s\n", why.c_str());
        return 0;
    }
    out->present = 1;
    ini_parse(text.data(), text.size(), [out](const IniItem &item) {
        if (!item.key) return true;
        const char *key = item.key, *value = item.value;
        if (!std::strcmp(key, "port")) {
            int64_t n = 0;
            if (base_parse_i64(value, 0, 65535, &n)) out->port = (int)n;
            else
                std::fprintf(stderr,
                             "[debug.ini] port = %s is not a port number 0..65535; ignored\n",
                             value);
        } else if (!std::strcmp(key, "target_fps")) {
            double v = 0;
            if (base_parse_double(value, 0.0, 1000.0, &v)) out->target_fps = v;
            else
                std::fprintf(stderr,
                             "[debug.ini] target_fps = %s is not a frame rate 0..1000; ignored\n",
                             value);
        } else if (!std::strcmp(key, "pacing")) {
            std::snprintf(out->pacing, sizeof out->pacing, "%s", value);
        } else if (!std::strcmp(key, "interlace_display")) {
            std::snprintf(out->interlace_display, sizeof out->interlace_display, "%s", value);
        }
        return true;
    });
    return 1;
}

int rom_cfg_read(const char *path, char *buffer) {
    buffer[0] = 0;
    std::string text, why;
    IniReadResult got = path ? ini_load_text(path, &text, &why) : kIniMissing;
    if (got == kIniUnreadable) std::fprintf(stderr, "[rom] %s\n", why.c_str());
    if (got != kIniRead) return 0;
    size_t nl = text.find('\n');
    std::string line = trim(text.substr(0, nl == std::string::npos ? text.size() : nl + 1));
    if (line.find('\0') != std::string::npos) {
        std::fprintf(stderr, "[rom] %s: the path holds a NUL byte; ignored\n", path);
        return 0;
    }
    if (line.size() > 599) {
        std::fprintf(stderr, "[rom] %s: the path is longer than 599 characters; ignored\n", path);
        return 0;
    }
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return buffer[0] != 0;
}

}  // extern "C"
