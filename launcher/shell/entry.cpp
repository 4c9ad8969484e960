#include "launcher/shell/entry.h"

#include <SDL.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/durable_file.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/assets.h"
#include "launcher/shell/boot_timing.h"
#include "launcher/shell/frame_loop.h"
#include "launcher/shell/pickers.h"
#include "launcher/shell/platform.h"
#include "launcher/shell/textures.h"
#include "launcher/shell/theme.h"

char picked[600];
char g_last_relaunch_exe[512];
bool g_launcher_selftest_ran = false;

namespace {

LauncherLoopFn s_loop = nullptr;

// The binding store's view of the launcher run (labels of the binding rows).
LauncherBindsModel s_binds;

constexpr const char *kRomPatterns[] = {"*.bin", "*.md", "*.gen", "*.smd", "*.68k"};

constexpr const char *kNetplayUnsupported =
    "this build of the game cannot start a match it did not negotiate itself; update the game";

bool empty(const char *s) { return !s || !*s; }

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

namespace launcher_text {

bool equal(const char *a, const char *b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

char *trim(char *text) {
    while (is_space(*text)) ++text;
    size_t n = std::strlen(text);
    while (n > 0 && is_space(text[n - 1])) text[--n] = '\0';
    return text;
}

}  // namespace launcher_text

using launcher_text::equal;

void launcher_entry_set_loop(LauncherLoopFn fn) { s_loop = fn; }

LauncherBindsModel &launcher_entry_binds() { return s_binds; }

void launcher_entry_show_bind_labels(LauncherModel *m) {
    if (!m || !s_binds.profile_id) return;
    for (int p = 0; p < kLbPlayers; ++p)
        for (int r = 0; r < kLbRows; ++r)
            if (s_binds.key_labels[p][r][0])
                copy_str(m->bind_labels[p * kLbRows + r], sizeof m->bind_labels[0],
                         s_binds.key_labels[p][r]);
}

namespace {

// The store reads the players' sources and pads from its own copy.
void sync_sources(const LauncherModel *m) {
    for (int p = 0; p < kLbPlayers && p < kLauncherMaxPlayers; ++p) {
        s_binds.source[p] = m->settings.SourceP[p];
        copy_str(s_binds.guid[p], sizeof s_binds.guid[p], m->settings.GuidP[p]);
        copy_str(s_binds.gamepad_display_name[p], sizeof s_binds.gamepad_display_name[p],
                 m->pad_display_names[p]);
        s_binds.gamepad_instance[p] = m->pad_instance[p];
        s_binds.deadzone[p] = m->settings.DeadzoneP[p];
    }
}

bool store_player(const LauncherModel *m, int player) {
    return m && s_binds.profile_id && player >= 0 && player < kLbPlayers;
}

}  // namespace

bool launcher_entry_bind_key(LauncherModel *m, int player, int row, int scancode) {
    if (!store_player(m, player)) return false;
    const bool ok = launcher_binds_set_button(&s_binds, player + 1, row, scancode) != 0;
    launcher_entry_show_bind_labels(m);
    return ok;
}

bool launcher_entry_bind_key_slot(LauncherModel *m, int player, int row, int slot, int scancode) {
    if (!store_player(m, player)) return false;
    const bool ok = launcher_binds_set_button_slot(&s_binds, player + 1, row, slot, scancode) != 0;
    launcher_entry_show_bind_labels(m);
    return ok;
}

bool launcher_entry_bind_pad(LauncherModel *m, int player, int row, int slot, int kind, int index,
                             int sign) {
    if (!store_player(m, player)) return false;
    sync_sources(m);
    const bool ok =
        launcher_binds_set_pad_button_slot(&s_binds, player + 1, row, slot, kind, index, sign) != 0;
    launcher_entry_show_bind_labels(m);
    return ok;
}

bool launcher_entry_reset_player(LauncherModel *m, int player) {
    if (!store_player(m, player)) return false;
    sync_sources(m);
    const bool ok = launcher_binds_reset_player(&s_binds, player + 1) != 0;
    launcher_entry_show_bind_labels(m);
    return ok;
}

void launcher_entry_reload_labels(LauncherModel *m) {
    if (!m || !s_binds.profile_id) return;
    sync_sources(m);
    for (int p = 1; p <= kLbPlayers; ++p) reload_player_display(&s_binds, p);
    launcher_entry_show_bind_labels(m);
}

// ---- kSettings -------------------------------------------------------------------

namespace {

#define LS_OFF(field) offsetof(LauncherSettings, field)

constexpr const char *kBindSections[kLauncherMaxPlayers] = {
    "BindingsP1", "BindingsP2", "BindingsP3", "BindingsP4",
    "BindingsP5", "BindingsP6", "BindingsP7", "BindingsP8"};
constexpr const char *kKeyNames[kLauncherBindings] = {
    "Key0",  "Key1",  "Key2",  "Key3",  "Key4",  "Key5",  "Key6",  "Key7",
    "Key8",  "Key9",  "Key10", "Key11", "Key12", "Key13", "Key14", "Key15",
    "Key16", "Key17", "Key18", "Key19", "Key20", "Key21", "Key22", "Key23"};
constexpr const char *kPadNames[kLauncherBindings] = {
    "Pad0",  "Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",  "Pad7",
    "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12", "Pad13", "Pad14", "Pad15",
    "Pad16", "Pad17", "Pad18", "Pad19", "Pad20", "Pad21", "Pad22", "Pad23"};
constexpr const char *kSourceKeys[kLauncherMaxPlayers] = {
    "SourceP1", "SourceP2", "SourceP3", "SourceP4", "SourceP5", "SourceP6", "SourceP7", "SourceP8"};
constexpr const char *kGuidKeys[kLauncherMaxPlayers] = {"GuidP1", "GuidP2", "GuidP3", "GuidP4",
                                                        "GuidP5", "GuidP6", "GuidP7", "GuidP8"};
constexpr const char *kIdentityKeys[kLauncherMaxPlayers] = {
    "IdentityP1", "IdentityP2", "IdentityP3", "IdentityP4",
    "IdentityP5", "IdentityP6", "IdentityP7", "IdentityP8"};
constexpr const char *kNameKeys[kLauncherMaxPlayers] = {"NameP1", "NameP2", "NameP3", "NameP4",
                                                        "NameP5", "NameP6", "NameP7", "NameP8"};
constexpr const char *kDeadzoneKeys[kLauncherMaxPlayers] = {
    "Deadzone",   "DeadzoneP2", "DeadzoneP3", "DeadzoneP4",
    "DeadzoneP5", "DeadzoneP6", "DeadzoneP7", "DeadzoneP8"};

constexpr int kIntMax = INT_MAX;

constexpr std::array<LauncherSettingDef, kSettingsCount> make_settings() {
    std::array<LauncherSettingDef, kSettingsCount> t{};
    int n = 0;
    auto add = [&](const char *section, const char *key, size_t offset, size_t size, int avail,
                   int type, int min, int max) {
        t[n++] = LauncherSettingDef{section, key, offset, size, avail, type, min, max};
    };
    constexpr size_t kInt = sizeof(int);
    for (int p = 0; p < kLauncherMaxPlayers; ++p) {
        for (int i = 0; i < kLauncherBindings; ++i)
            add(kBindSections[p], kKeyNames[i],
                LS_OFF(BindingsKey) + (static_cast<size_t>(p) * kLauncherBindings + i) * kInt, kInt,
                kAvailArrayBindings, kSettingInt, 0, 517);
        for (int i = 0; i < kLauncherBindings; ++i)
            add(kBindSections[p], kPadNames[i],
                LS_OFF(BindingsPad) + (static_cast<size_t>(p) * kLauncherBindings + i) * kInt, kInt,
                kAvailArrayBindings, kSettingInt, 0, kIntMax);
    }
    for (int i = 0; i < 2; ++i) {
        add("HostShortcuts", kKeyNames[i], LS_OFF(HostShortcutsKey) + i * kInt, kInt,
            kAvailAssistShortcuts, kSettingInt, 0, 517);
        add("HostShortcuts", kPadNames[i], LS_OFF(HostShortcutsPad) + i * kInt, kInt,
            kAvailAssistShortcuts, kSettingInt, 0, kIntMax);
    }
    add("Graphics", "WindowScale", LS_OFF(WindowScale), kInt, kAvailAlways, kSettingInt, 1, 8);
    add("Graphics", "Fullscreen", LS_OFF(Fullscreen), kInt, kAvailAlways, kSettingInt, 0, 2);
    add("Graphics", "IgnoreAspectRatio", LS_OFF(IgnoreAspectRatio), kInt, kAvailAlways,
        kSettingBool, 0, 1);
    add("Graphics", "LinearFiltering", LS_OFF(LinearFiltering), kInt, kAvailAlways, kSettingBool, 0,
        1);
    add("Graphics", "OutputMethod", LS_OFF(OutputMethod), kInt, kAvailAlways, kSettingRendererName,
        0, 2);
    add("Graphics", "Shader", LS_OFF(Shader), sizeof(LauncherSettings::Shader), kAvailShader,
        kSettingString, 0, 0);
    add("Graphics", "DisplayAspect", LS_OFF(DisplayAspect), kInt, kAvailDisplayAspect,
        kSettingAspectName, 0, 2);
    add("Graphics", "ViewMode", LS_OFF(DisplayAspect), kInt, kAvailViewMode, kSettingAspectIndex, 0,
        kIntMax);
    add("Graphics", "InternalResolution", LS_OFF(InternalResolution), kInt,
        kAvailInternalResolution, kSettingInternalResolution, -1, kIntMax);
    add("Graphics", "FrameBlend", LS_OFF(FrameBlend), kInt, kAvailFrameBlend, kSettingBool, 0, 1);
    add("Graphics", "VSync", LS_OFF(VSync), kInt, kAvailVsync, kSettingVsyncMode, 1, 3);
    add("Graphics", "Renderer", LS_OFF(Renderer), sizeof(LauncherSettings::Renderer),
        kAvailRenderer, kSettingString, 0, 0);
    add("Sound", "EnableAudio", LS_OFF(EnableAudio), kInt, kAvailAlways, kSettingBool, 0, 1);
    add("Sound", "AudioFreq", LS_OFF(AudioFreq), kInt, kAvailAlways, kSettingInt, 8000, 96000);
    add("Sound", "Volume", LS_OFF(Volume), kInt, kAvailAlways, kSettingInt, 0, 100);
    add("Sound", "Msu1Enabled", LS_OFF(Msu1Enabled), kInt, kAvailMsu1, kSettingBool, 0, 1);
    add("Sound", "Msu1Dir", LS_OFF(Msu1Dir), sizeof(LauncherSettings::Msu1Dir), kAvailMsu1,
        kSettingString, 0, 0);
    add("General", "SkipLauncher", LS_OFF(SkipLauncher), kInt, kAvailAlways, kSettingBool, 0, 1);
    add("General", "RunAhead", LS_OFF(RunAhead), kInt, kAvailRunAhead, kSettingInt, 0, 4);
    add("Rewind", "Enabled", LS_OFF(RewindEnabled), kInt, kAvailRewind, kSettingBool, 0, 1);
    add("Rewind", "Depth", LS_OFF(RewindDepth), kInt, kAvailRewind, kSettingInt, 1, 600);
    add("Rewind", "Interval", LS_OFF(RewindInterval), kInt, kAvailRewind, kSettingInt, 1, 60);
    const auto player_avail = [](int p) { return p < 2 ? kAvailAlways : kAvailWii; };
    for (int p = 0; p < kLauncherMaxPlayers; ++p)
        add("Controller", kSourceKeys[p], LS_OFF(SourceP) + p * kInt, kInt, player_avail(p),
            kSettingInt, 0, 2);
    for (int p = 0; p < kLauncherMaxPlayers; ++p)
        add("Controller", kGuidKeys[p], LS_OFF(GuidP) + p * sizeof(LauncherSettings::GuidP[0]),
            sizeof(LauncherSettings::GuidP[0]), player_avail(p), kSettingString, 0, 0);
    for (int p = 0; p < kLauncherMaxPlayers; ++p)
        add("Controller", kIdentityKeys[p],
            LS_OFF(IdentityP) + p * sizeof(LauncherSettings::IdentityP[0]),
            sizeof(LauncherSettings::IdentityP[0]), kAvailWii, kSettingString, 0, 0);
    for (int p = 0; p < kLauncherMaxPlayers; ++p)
        add("Controller", kNameKeys[p], LS_OFF(NameP) + p * sizeof(LauncherSettings::NameP[0]),
            sizeof(LauncherSettings::NameP[0]), kAvailWii, kSettingString, 0, 0);
    for (int p = 0; p < kLauncherMaxPlayers; ++p)
        add("GamepadMap", kDeadzoneKeys[p], LS_OFF(DeadzoneP) + p * kInt, kInt, player_avail(p),
            kSettingInt, 0, 100);
    if (n != kSettingsCount) throw "kSettings row count";  // fails the constant evaluation
    return t;
}

#undef LS_OFF

constexpr std::array<LauncherSettingDef, kSettingsCount> kSettingsTable = make_settings();

}  // namespace

const LauncherSettingDef kSettings[kSettingsCount] = {
#define ROW(i) kSettingsTable[i]
#define ROW10(i)                                                                                \
    ROW(i), ROW(i + 1), ROW(i + 2), ROW(i + 3), ROW(i + 4), ROW(i + 5), ROW(i + 6), ROW(i + 7), \
        ROW(i + 8), ROW(i + 9)
#define ROW50(i) ROW10(i), ROW10(i + 10), ROW10(i + 20), ROW10(i + 30), ROW10(i + 40)
    ROW50(0),   ROW50(50),  ROW50(100), ROW50(150), ROW50(200),
    ROW50(250), ROW50(300), ROW50(350), ROW50(400),
#undef ROW50
#undef ROW10
#undef ROW
};

bool launcher_settings_supported(const RecompLauncherCConfig *config) {
    if (!config || empty(config->console_name)) return false;
    return equal(config->console_name, "SUPER NINTENDO") ||
           equal(config->console_name, "NINTENDO WII");
}

bool launcher_setting_available(const LauncherSettingDef &row, const RecompLauncherCConfig *c) {
    if (!c) return false;
    const bool wii = equal(c->console_name, "NINTENDO WII");
    if ((row.type == kSettingAspectIndex || std::strcmp(row.section, "HostShortcuts") == 0) && !wii)
        return false;
    switch (row.availability) {
        case kAvailAlways: return true;
        case kAvailWii: return wii;
        case kAvailArrayBindings: return c->array_bindings_enabled != 0;
        case kAvailAssistShortcuts: return c->assist_shortcut_count != 0;
        case kAvailShader: return c->shader_supported != 0;
        case kAvailDisplayAspect: return c->display_aspect_supported != 0;
        case kAvailViewMode:
            return wii && !c->display_aspect_supported && c->aspect_name_count > 0 &&
                   c->aspect_names;
        case kAvailInternalResolution:
            return c->internal_resolution_supported && c->internal_resolutions.count > 0 &&
                   c->internal_resolutions.labels && c->internal_resolutions.values;
        case kAvailFrameBlend: return c->frame_blend_supported != 0;
        case kAvailVsync: return c->vsync_supported != 0;
        case kAvailRenderer: return c->renderer_supported != 0;
        case kAvailMsu1: return c->msu1_supported != 0;
        case kAvailRunAhead: return c->run_ahead_supported != 0;
        case kAvailRewind: return c->rewind_supported != 0;
        default: return false;
    }
}

namespace {

// A whole decimal number, no trailing characters, no overflow.
bool parse_int(const char *text, int *out) {
    if (empty(text)) return false;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool internal_resolution_listed(const RecompLauncherCConfig *c, int v) {
    const RecompLauncherCValueList &l = c->internal_resolutions;
    if (!l.values) return false;
    for (int i = 0; i < l.count; ++i)
        if (l.values[i] == v) return true;
    return false;
}

bool value_in_range(const LauncherSettingDef &row, const RecompLauncherCConfig *c, int v) {
    switch (row.type) {
        case kSettingAspectIndex: return v >= 0 && v < c->aspect_name_count;
        case kSettingInternalResolution: return internal_resolution_listed(c, v);
        default: return v >= row.min && v <= row.max;
    }
}

bool convert(const LauncherSettingDef &row, const RecompLauncherCConfig *c, const char *v,
             int *out) {
    int n = 0;
    switch (row.type) {
        case kSettingBool:
            if (equal(v, "true")) n = 1;
            else if (equal(v, "false")) n = 0;
            else if (!parse_int(v, &n)) return false;
            break;
        case kSettingRendererName:
            if (equal(v, "SDL")) n = 0;
            else if (equal(v, "SDL-Software")) n = 1;
            else if (equal(v, "OpenGL")) n = 2;
            else return false;
            break;
        case kSettingVsyncMode:
            if (equal(v, "adaptive")) n = 3;
            else if (equal(v, "0") || equal(v, "false")) n = 2;
            else if (equal(v, "1") || equal(v, "true")) n = 1;
            else return false;
            break;
        case kSettingAspectName:
            if (equal(v, "4:3") || equal(v, "CRT") || equal(v, "0")) n = 0;
            else if (equal(v, "8:7") || equal(v, "SquarePixels") || equal(v, "1")) n = 1;
            else if (equal(v, "1:1") || equal(v, "SquareFrame") || equal(v, "2")) n = 2;
            else return false;
            break;
        default:
            if (!parse_int(v, &n)) return false;
            break;
    }
    if (!value_in_range(row, c, n)) return false;
    *out = n;
    return true;
}

void value_text(const LauncherSettingDef &row, int v, char *out, size_t size) {
    switch (row.type) {
        case kSettingRendererName: {
            static const char *const kNames[] = {"SDL", "SDL-Software", "OpenGL"};
            std::snprintf(out, size, "%s", kNames[v]);
            return;
        }
        case kSettingVsyncMode:
            std::snprintf(out, size, "%s", v == 2 ? "0" : v == 3 ? "adaptive" : "1");
            return;
        case kSettingAspectName: {
            static const char *const kNames[] = {"4:3", "8:7", "1:1"};
            std::snprintf(out, size, "%s", kNames[v]);
            return;
        }
        default: std::snprintf(out, size, "%d", v); return;
    }
}

const LauncherSettingDef *find_row(const char *section, const char *key,
                                   const RecompLauncherCConfig *c) {
    for (const LauncherSettingDef &row : kSettings)
        if (equal(row.section, section) && equal(row.key, key) &&
            launcher_setting_available(row, c))
            return &row;
    return nullptr;
}

char *field_bytes(LauncherSettings *s, const LauncherSettingDef &row) {
    return reinterpret_cast<char *>(s) + row.offset;
}
const char *field_bytes(const LauncherSettings *s, const LauncherSettingDef &row) {
    return reinterpret_cast<const char *>(s) + row.offset;
}

// One line of at most `limit` characters; false at the end of the file.
// A longer line is read whole and reported through *too_long.
bool read_line(std::FILE *f, std::string *line, size_t limit, bool *too_long) {
    line->clear();
    *too_long = false;
    int ch = 0;
    bool any = false;
    while ((ch = std::fgetc(f)) != EOF) {
        any = true;
        if (ch == '\n') break;
        if (line->size() < limit) line->push_back(static_cast<char>(ch));
        else *too_long = true;
    }
    return any;
}

}  // namespace

bool launcher_config_ini_read(const char *path, const RecompLauncherCConfig *config,
                              LauncherSettings *settings) {
    std::FILE *f = std::fopen(empty(path) ? "config.ini" : path, "rb");
    if (!f) return false;
    std::string raw;
    bool too_long = false;
    char section[64] = "";
    while (read_line(f, &raw, 2047, &too_long)) {
        if (too_long) continue;
        char *line = launcher_text::trim(raw.data());
        if (!*line || *line == '#' || *line == ';') continue;
        if (*line == '[') {
            char *close = std::strchr(line, ']');
            if (!close) {
                section[0] = '\0';
                continue;
            }
            *close = '\0';
            copy_str(section, sizeof section, launcher_text::trim(line + 1));
            continue;
        }
        char *eq = std::strchr(line, '=');
        if (!eq) continue;
        *eq = '\0';
        const char *key = launcher_text::trim(line);
        char *value = launcher_text::trim(eq + 1);
        const LauncherSettingDef *row = find_row(section, key, config);
        if (!row) continue;
        char *field = field_bytes(settings, *row);
        if (row->type == kSettingString) {
            const size_t n = std::strlen(value);
            if (n < row->size) std::memcpy(field, value, n + 1);
            continue;
        }
        value[std::strcspn(value, "#;")] = '\0';
        value = launcher_text::trim(value);
        int v = 0;
        if (convert(*row, config, value, &v)) std::memcpy(field, &v, sizeof v);
    }
    std::fclose(f);
    return true;
}

int launcher_config_ini_write(const char *path, const RecompLauncherCConfig *config,
                              const LauncherSettings *settings, const LauncherSettings *baseline) {
    const char *file = empty(path) ? "config.ini" : path;
    int written = 0;
    for (const LauncherSettingDef &row : kSettings) {
        if (!launcher_setting_available(row, config)) continue;
        const char *now = field_bytes(settings, row);
        const char *before = field_bytes(baseline, row);
        if (row.type == kSettingString) {
            if (!std::memchr(now, '\0', row.size) || !std::memchr(before, '\0', row.size)) continue;
            if (std::strcmp(now, before) == 0 || std::strpbrk(now, "\r\n")) continue;
            written += launcher_ini_kv_write(file, row.section, row.key, now);
            continue;
        }
        int v = 0;
        int old = 0;
        std::memcpy(&v, now, sizeof v);
        std::memcpy(&old, before, sizeof old);
        if (v == old || !value_in_range(row, config, v)) continue;
        char text[32];
        value_text(row, v, text, sizeof text);
        written += launcher_ini_kv_write(file, row.section, row.key, text);
    }
    for (int p = 0; p < 2; ++p) {
        if (settings->SourceP[p] == baseline->SourceP[p]) continue;
        written +=
            launcher_ini_kv_write(file, "GamepadMap", p == 0 ? "EnableGamepad1" : "EnableGamepad2",
                                  settings->SourceP[p] == 2 ? "true" : "false");
    }
    return written;
}

// ---- launcher-window.ini -----------------------------------------------------------

int launcher_window_dimension(const char *text) {
    if (empty(text)) return 0;
    const char *p = text;
    long long v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > 16384) return 0;
        ++p;
        ++digits;
    }
    if (digits == 0) return 0;
    for (; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return 0;
    return v >= 200 ? static_cast<int>(v) : 0;
}

bool launcher_window_file_path(const char *config_path, char *out, size_t out_size) {
    if (out_size) out[0] = '\0';
    if (empty(config_path)) return false;
    const char *slash = std::strrchr(config_path, '/');
    const char *back = std::strrchr(config_path, '\\');
    if (back && (!slash || back > slash)) slash = back;
    const size_t folder = slash ? static_cast<size_t>(slash - config_path) + 1 : 0;
    const std::string path = std::string(config_path, folder) + "launcher-window.ini";
    if (path.size() > 1023 || path.size() >= out_size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool launcher_window_size_read(const char *path, int *width, int *height) {
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    int w = 0;
    int h = 0;
    std::string line;
    bool too_long = false;
    while (read_line(f, &line, 255, &too_long)) {
        if (too_long) continue;
        if (line.rfind("logical_width=", 0) == 0) w = launcher_window_dimension(line.c_str() + 14);
        else if (line.rfind("logical_height=", 0) == 0)
            h = launcher_window_dimension(line.c_str() + 15);
    }
    std::fclose(f);
    if (w == 0 || h == 0) return false;
    *width = w;
    *height = h;
    return true;
}

bool launcher_window_size_write(const char *path, int width, int height) {
    char text[160];
    const int n = std::snprintf(
        text, sizeof text,
        "# Launcher dimensions in logical UI units.\nlogical_width=%d\nlogical_height=%d\n", width,
        height);
    if (!recomp_atomic_file_store(path, text, static_cast<size_t>(n))) {
        std::fprintf(stderr, "[launcher] Could not save %s: %s\n", path,
                     recomp_atomic_file_last_error());
        return false;
    }
    return true;
}

// ---- The netplay hand-off ------------------------------------------------------------

void launcher_netplay_status_text(bool ok, const char *why, char *out, size_t out_size) {
    if (ok) {
        std::snprintf(out, out_size, "{\"ok\":true}\n");
        return;
    }
    std::string s = "{\"ok\":false,\"why\":\"";
    for (const char *p = why ? why : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20) {
            s += ' ';
            continue;
        }
        if (c == '"' || c == '\\') s += '\\';
        s += static_cast<char>(c);
    }
    s += "\"}\n";
    std::snprintf(out, out_size, "%s", s.c_str());
}

bool launcher_netplay_status_write(const char *record_path, bool ok, const char *why) {
    char path[1100];
    const int n = std::snprintf(path, sizeof path, "%s.status", record_path);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return false;
    char text[1200];
    launcher_netplay_status_text(ok, why, text, sizeof text);
    if (!recomp_atomic_file_store(path, text, std::strlen(text))) {
        std::fprintf(stderr, "netplay handoff: cannot write %s: %s\n", path,
                     recomp_atomic_file_last_error());
        return false;
    }
    return true;
}

namespace {

// The record file whole, NUL-terminated; an empty text with the reason set
// on failure.
bool read_launch_record(const char *path, std::string *text, char *why, size_t why_size) {
    std::FILE *f = std::fopen(path, "rb");
    if (!f) {
        copy_str(why, why_size, (std::string("cannot read the launch record ") + path).c_str());
        return false;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        copy_str(why, why_size, (std::string("cannot read the launch record ") + path).c_str());
        return false;
    }
    if (size == 0 || size > 4194304) {
        std::fclose(f);
        copy_str(why, why_size,
                 (std::string("the launch record ") + path + " is empty or too large").c_str());
        return false;
    }
    text->assign(static_cast<size_t>(size), '\0');
    const size_t got = std::fread(text->data(), 1, text->size(), f);
    std::fclose(f);
    if (got != text->size()) {
        copy_str(why, why_size, (std::string("cannot read the launch record ") + path).c_str());
        return false;
    }
    return true;
}

}  // namespace

int launcher_netplay_handoff(const char *record_path, const RecompLauncherCConfig *config,
                             const char *initial_image_path, LauncherSettings *settings) {
    char path[1024];
    copy_str(path, sizeof path, record_path);
    unsetenv("RECOMP_NETPLAY_LAUNCH");
    char why[512] = "";
    const RecompLauncherCNetplayCallbacks *np = config ? config->netplay : nullptr;
    LaunchRecord info{};
    bool ok = false;
    do {
        if (!np || !np->apply_launch_record || !np->launch_info) {
            copy_str(why, sizeof why, kNetplayUnsupported);
            break;
        }
        std::string record;
        if (!read_launch_record(path, &record, why, sizeof why)) break;
        char error[512] = "";
        if (np->apply_launch_record(np->user, record.c_str(), error,
                                    static_cast<int>(sizeof error)) != 0) {
            copy_str(why, sizeof why, error[0] ? error : "the game refused the launch record");
            break;
        }
        if (!np->launch_info(np->user, &info) || !info.enabled) {
            const char *code = np->last_error_code ? np->last_error_code(np->user) : nullptr;
            std::snprintf(why, sizeof why, "the game could not settle the match%s%s",
                          empty(code) ? "" : ": ", empty(code) ? "" : code);
            break;
        }
        const RecompLauncherCModProvider *mods = config->mod_provider;
        if (mods && mods->apply_netplay_mods &&
            !mods->apply_netplay_mods(mods->user, initial_image_path)) {
            copy_str(why, sizeof why, "the game's mods could not be cleared for the match");
            break;
        }
        const char *image = initial_image_path ? initial_image_path : "";
        if (std::strlen(image) >= sizeof picked) {
            copy_str(why, sizeof why, "the game image path is too long");
            break;
        }
        ok = true;
    } while (false);
    if (!ok) {
        std::fprintf(stderr, "netplay handoff: %s\n", why);
        launcher_netplay_status_write(path, false, why);
        return kLauncherQuit;
    }
    if (np->launch_ack) np->launch_ack(np->user);
    settings->NetplayLaunch = info;
    copy_str(picked, sizeof picked, initial_image_path ? initial_image_path : "");
    std::fprintf(stderr, "netplay handoff: %s -> session %u, slot %d\n", path, info.session,
                 info.slot);
    launcher_netplay_status_write(path, true, nullptr);
    return kLauncherPlay;
}

int launcher_udp_prepare_guest_bind(char out[64]) {
    out[0] = '\0';
    for (int port = 7778; port <= 7809; ++port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) continue;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        const bool bound = bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
        close(fd);
        if (bound) {
            std::snprintf(out, 64, "0.0.0.0:%d", port);
            return 0;
        }
    }
    return -1;
}

bool launcher_uses_binding_store(const char *profile_id, const RecompLauncherCConfig &config) {
    // The Saturn frames keep their bindings in the host's arrays or on one
    // port of their own.
    return !(launcher_text::equal(profile_id, "saturn") &&
             (config.array_bindings_enabled || config.single_port_view));
}

// ---- Configuration and settings ----------------------------------------------------------

void launcher_fill_config(RecompLauncherCConfig *c, const char *title, const char *settings_path,
                          const LauncherHost *host) {
    *c = RecompLauncherCConfig{};
    c->title = title;
    c->region = "NTSC-U (USA)";
    if (host) {
        c->expected_crc32 = host->expected_crc32;
        c->has_expected_crc32 = 1;
        // The size start-up checks: the verdict and start-up agree on
        // what is the game.
        c->expected.size = host->expected_size;
        c->verified_rom_changed = host->verified_rom_changed;
        if (host->mod_provider)
            c->mod_provider = host->mod_provider(host->user, nullptr, settings_path);
    }
    c->player_count = 2;
    c->console_name = "SEGA GENESIS";
    c->theme_name = "genesis";
    c->keybinds_path = settings_path;
    c->port_types_supported = 1;
    c->pad_modes_supported = 1;
    c->media_label = "ROM";
    c->rewind_supported = 1;
    c->rom_patterns = kRomPatterns;
    c->rom_pattern_count = 5;
    c->rom_type_text = "Sega Genesis ROM (.bin/.md/.gen/.smd/.68k)";
}

void launcher_settings_from_host(const LauncherHostValues &v, LauncherSettings *s) {
    *s = LauncherSettings{};
    s->OutputMethod = 2;
    s->WindowScale = v.window_scale;
    s->Fullscreen = v.fullscreen;
    s->LinearFiltering = v.linear_filter;
    s->Widescreen = v.widescreen;
    s->EnableAudio = 1;
    s->AudioFreq = v.frequency;
    s->Volume = v.volume;
    s->SkipLauncher = v.skip_launcher;
    s->RewindEnabled = v.rewind_enabled;
    s->RewindDepth = v.rewind_depth;
    s->RewindInterval = v.rewind_interval;
    s->WidescreenCells = v.widescreen_cells;
    for (int p = 0; p < kLauncherHostPlayers; ++p) {
        const LauncherHostPlayer &in = v.players[p];
        s->SourceP[p] = in.device == 2 ? 2 : (in.device == 1 || in.device == 3) ? 1 : 0;
        s->PortTypeP[p] = in.pad_type == 1 ? 1 : 0;
        s->DeadzoneP[p] = in.deadzone;
    }
}

void launcher_settings_to_host(const LauncherSettings &a, const LauncherSettings &b,
                               int player_count, bool pad_modes, LauncherHostValues *v) {
    const uint32_t f = launcher_settings_changed_fields(&a, &b);
    if (f & kLsfWindowScale) v->window_scale = b.WindowScale;
    if (f & kLsfFullscreen) v->fullscreen = b.Fullscreen;
    if (f & kLsfLinearFiltering) v->linear_filter = b.LinearFiltering;
    if (f & kLsfWidescreen) v->widescreen = b.Widescreen;
    if (f & kLsfWidescreenCells) v->widescreen_cells = b.WidescreenCells;
    if (f & kLsfVolume) v->volume = b.Volume;
    if (f & kLsfAudioFreq) v->frequency = b.AudioFreq;
    if (f & kLsfSkipLauncher) v->skip_launcher = b.SkipLauncher;
    if (f & kLsfRewindEnabled) v->rewind_enabled = b.RewindEnabled ? 1 : 0;
    if (f & kLsfRewindDepth) v->rewind_depth = b.RewindDepth;
    if (f & kLsfRewindInterval) v->rewind_interval = b.RewindInterval;
    if (!(f & kLsfPlayers)) return;
    const int players = player_count < kLauncherHostPlayers ? player_count : kLauncherHostPlayers;
    for (int p = 0; p < players; ++p) {
        LauncherHostPlayer &out = v->players[p];
        if (a.SourceP[p] != b.SourceP[p]) {
            if (b.SourceP[p] == 1) out.device = out.device == 3 ? 3 : 1;
            else out.device = b.SourceP[p] == 2 ? 2 : 0;
        }
        if (a.DeadzoneP[p] != b.DeadzoneP[p]) out.deadzone = b.DeadzoneP[p];
        if (pad_modes && a.PortTypeP[p] != b.PortTypeP[p])
            out.pad_type = b.PortTypeP[p] == 1 ? 1 : 0;
    }
}

// ---- The launcher run -----------------------------------------------------------------------

namespace {

// settings.ini after the run: reread, only the changed values replaced.
void write_back(const LauncherHost *host, const char *settings_path, const LauncherSettings &before,
                const LauncherSettings &after, int player_count, bool pad_modes) {
    if (!host || !host->reload || !host->get || !host->set || !host->save || empty(settings_path))
        return;
    host->reload(host->user, settings_path);
    LauncherHostValues v{};
    host->get(host->user, &v);
    launcher_settings_to_host(before, after, player_count, pad_modes, &v);
    host->set(host->user, &v);
    if (!host->save(host->user, settings_path))
        std::fprintf(stderr, "[launcher] Could not save %s\n", settings_path);
}

void set_window_icon(SDL_Window *window, const char *path) {
    if (!window || empty(path)) return;
    LauncherImage image;
    if (!launcher_image_decode(path, -1, 4096, &image) || image.width <= 0 || image.height <= 0)
        return;
    SDL_Surface *s =
        SDL_CreateRGBSurfaceFrom(image.rgba.data(), image.width, image.height, 32, 4 * image.width,
                                 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u);
    if (!s) return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}

// Step 22's sidecar: the chosen image's real path, when there is one worth
// remembering.
void write_rom_sidecar(const LauncherModel *m, const RecompLauncherCConfig &c) {
    if (c.sidecars_disabled || c.setup_wizard_enabled || c.disc_entry_count > 1) return;
    if (m->profile && m->profile->disc) return;
    if (!m->has_image || !lm_path_readable(m->image_path)) return;
    if (lm_has_reference(m) && m->verdict != kVerdictAccepted) return;
    char real[PATH_MAX];
    if (!realpath(m->image_path, real) || std::strlen(real) >= 1024) return;
    const char *name = empty(c.rom_sidecar_name) ? "rom.cfg" : c.rom_sidecar_name;
    char candidate[1100];
    if (lm_cache_candidate_path("", name, candidate, sizeof candidate))
        lm_write_sidecar_in_dir(nullptr, candidate, real);
    char exe[1024];
    lm_running_exe_dir(exe);
    const size_t n = std::strlen(exe);
    if (n > 1 && exe[n - 1] == '/') exe[n - 1] = '\0';
    if (exe[0] && lm_cache_candidate_path(exe, name, candidate, sizeof candidate))
        lm_write_sidecar_in_dir(nullptr, candidate, real);
}

// Copies `path` into picked whole; a path that does not fit is refused.
bool pick_path(const char *path) {
    const size_t n = std::strlen(path);
    if (n >= sizeof picked) {
        std::fprintf(stderr,
                     "[launcher] The chosen image path is too long (%zu characters, at most %zu): "
                     "%s\n",
                     n, sizeof picked - 1, path);
        picked[0] = '\0';
        return false;
    }
    std::memcpy(picked, path, n + 1);
    return true;
}

}  // namespace

int run_recomp_launcher(const char *title, const char *initial_image_path,
                        const char **image_path_slot, const char *settings_path,
                        const char *last_image_path, const LauncherHost *host) {
    g_launcher_selftest_ran = false;
    picked[0] = '\0';
    // 1. The configuration (the mod provider first of all) and the settings.
    RecompLauncherCConfig config;
    launcher_fill_config(&config, title, settings_path, host);
    LauncherHostValues host_values{};
    if (host && host->get) host->get(host->user, &host_values);
    LauncherSettings settings;
    launcher_settings_from_host(host_values, &settings);

    // 2. The assets beside the executable.
    char exe[1024];
    lm_running_exe_dir(exe);
    char assets[600];
    const int an = std::snprintf(assets, sizeof assets, "%sassets", exe);
    if (an < 0 || an >= static_cast<int>(sizeof assets)) assets[0] = '\0';
    g_last_relaunch_exe[0] = '\0';

    // 3. The picker self-test ends the process without a window.
    if (launcher_picker_selftest_requested()) {
        launcher_picker_selftest_run();
        g_launcher_selftest_ran = true;
        return kLauncherAbsent;
    }

    const bool pad_modes = config.pad_modes_supported != 0;
    int player_count = config.player_count;
    LauncherSettings before = settings;
    LauncherSettings after = settings;
    int result = kLauncherQuit;
    std::string remember;

    const char *record = std::getenv("RECOMP_NETPLAY_LAUNCH");
    if (!empty(record)) {
        // 4. A match negotiated elsewhere.
        const std::string record_path = record;
        result =
            launcher_netplay_handoff(record_path.c_str(), &config, initial_image_path, &settings);
        if (result == kLauncherPlay) {
            remember = picked;
            if (image_path_slot && picked[0]) *image_path_slot = picked;
        }
        before = after = settings;
    } else {
        launcher_boot_timing_mark("vui:run_window:enter");
        // 6. The window size (only with a config.ini, never in this build).
        int width = 1100;
        int height = 880;
        char window_file[1024] = "";
        const bool window_file_set =
            !empty(config.config_path) &&
            launcher_window_file_path(config.config_path, window_file, sizeof window_file);
        if (window_file_set) launcher_window_size_read(window_file, &width, &height);

        // 7-8. The window.
        LauncherPlatform platform{};
        if (!launcher_platform_open(&platform, title, width, height)) return kLauncherAbsent;
        set_window_icon(platform.window, config.window_icon_path);

        // 9. config.ini for the consoles that keep their settings there.
        const bool supported = launcher_settings_supported(&config);
        if (!config.in_game && supported)
            launcher_config_ini_read(config.config_path, &config, &settings);

        // 10-11. The model, and the paths the binding stores read.
        auto model = std::make_unique<LauncherModel>();
        LauncherModel *m = model.get();
        launcher_model_init(m, &settings, &config, initial_image_path);
        // The stores keep these after the run: copies outlive the caller's texts.
        static std::string s_keybinds_path;
        static std::string s_config_path;
        s_keybinds_path = config.keybinds_path ? config.keybinds_path : "";
        s_config_path = config.config_path ? config.config_path : "";
        g_launcher_keybinds_path = config.keybinds_path ? s_keybinds_path.c_str() : nullptr;
        g_launcher_config_path = config.config_path ? s_config_path.c_str() : nullptr;
        m->settings_supported = supported;
        player_count = m->player_count;

        // 12. The binding store of the console.
        const char *profile_id = m->profile ? m->profile->id : nullptr;
        if (launcher_uses_binding_store(profile_id, config)) {
            launcher_binds_model_init(&s_binds, profile_id);
            s_binds.host_array_enabled = config.array_bindings_enabled;
            s_binds.assist_key_count = m->assist_count;
            launcher_binds_load_current(&s_binds);
            launcher_entry_show_bind_labels(m);
            static_assert(sizeof m->hotkey_labels == sizeof s_binds.hotkey_labels);
            std::memcpy(m->hotkey_labels, s_binds.hotkey_labels, sizeof m->hotkey_labels);
        }

        // 13. What config.ini held, so that only changed keys are written.
        const LauncherSettings baseline = m->settings;
        launcher_boot_timing_mark("vui:model+binds_ready");

        // 14-15. The theme with the game's colour overrides.
        char resolved[4096];
        if (!g_game_overrides_loaded && assets[0] &&
            launcher_assets_dir_resolve(assets, resolved, sizeof resolved) > 0)
            theme_game_overrides_load(resolved);
        LauncherTheme theme{};
        launcher_theme_by_name(theme, config.theme_name);
        theme_apply_overrides(theme, g_game_overrides);

        // 16-17. The frame loop, then any preparation job still running.
        launcher_set_assets_directory(assets);
        const int action = (s_loop ? s_loop : launcher_backend_run)(&platform, m, theme);
        launcher_set_assets_directory("");
        launcher_model_wait_for_job(m);

        // 18-20. Heap data, the window size, the window.
        launcher_model_release(m);
        if (window_file_set && platform.logical_w >= 200 && platform.logical_w <= 16384 &&
            platform.logical_h >= 200 && platform.logical_h <= 16384)
            launcher_window_size_write(window_file, platform.logical_w, platform.logical_h);
        launcher_platform_close(&platform);
        launcher_boot_timing_mark("vui:platform_closed");

        // 21. A verification lock leaves everything as it was.
        if (m->settings_locked) return kLauncherLocked;

        // 22. Sidecar, config.ini and the decision.
        before = m->settings_at_start;
        after = m->settings;
        write_rom_sidecar(m, config);
        if (supported) launcher_config_ini_write(config.config_path, &config, &after, &baseline);
        if (action == kActionPlay || action == kActionRestart) {
            const char *path = m->prepared_path[0]  ? m->prepared_path
                               : m->image_path[0]   ? m->image_path
                               : initial_image_path ? initial_image_path
                                                    : "";
            const bool fits = pick_path(path);
            if (action == kActionRestart) {
                if (m->rebuilt_program_path[0])
                    copy_str(g_last_relaunch_exe, sizeof g_last_relaunch_exe,
                             m->rebuilt_program_path);
                return kLauncherRestart;
            }
            if (fits) {
                if (image_path_slot && picked[0]) *image_path_slot = picked;
                remember = m->image_path[0] ? m->image_path : picked;
                result = kLauncherPlay;
            } else {
                after.NetplayLaunch = LaunchRecord{};
                result = kLauncherQuit;
            }
        } else {
            after.NetplayLaunch = LaunchRecord{};
            result = kLauncherQuit;
        }
    }

    // 23. settings.ini: only what the user changed.
    write_back(host, settings_path, before, after, player_count, pad_modes);

    // 24. The image to offer next time.
    if (result == kLauncherPlay && !remember.empty() && !empty(last_image_path))
        lm_write_sidecar_in_dir(nullptr, last_image_path, remember.c_str());
    return result;
}
