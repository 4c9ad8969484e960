/*
 * Loads and saves the launcher settings as keys in the sections of an INI file. A table built at
 * compile time ties each section and key to a byte offset in LauncherSettings, a value type, a
 * range and the console feature it depends on. The reader looks up each line in that table,
 * converts the text and stores it through the offset; the writer walks the same table and emits
 * rows that differ from a baseline copy. Both directions share the availability and range checks,
 * so a value outside its row's range is neither loaded nor saved.
 */
#include "launcher/shell/config_ini.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/durable_file.h"
#include "base/file_open.h"
#include "input/binds/launcher_ini.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/entry_text.h"

namespace {

bool empty(const char *s) { return !s || !*s; }

}  // namespace

using launcher_text::equal;

// ---- kSettings -------------------------------------------------------------------

namespace {

// Rows hold a byte offset instead of a member pointer, so int fields and char arrays fit in one
// table.
#define LS_OFF(field) offsetof(LauncherSettings, field)

// The index is the zero-based player, while the names in the file count from one: index 0 is
// "BindingsP1".
constexpr const char *kBindSections[kLauncherMaxPlayers] = {
    "BindingsP1", "BindingsP2", "BindingsP3", "BindingsP4",
    "BindingsP5", "BindingsP6", "BindingsP7", "BindingsP8"};
// Binding names count from zero, unlike the player names. These strings are the file format, so
// changing one orphans the values already saved under it.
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
// The first player's key has no suffix, so this list does not follow the P1 to P8 pattern of the
// other per-player keys.
constexpr const char *kDeadzoneKeys[kLauncherMaxPlayers] = {
    "Deadzone",   "DeadzoneP2", "DeadzoneP3", "DeadzoneP4",
    "DeadzoneP5", "DeadzoneP6", "DeadzoneP7", "DeadzoneP8"};

constexpr int kIntMax = INT_MAX;

// Fills the rows in order during constant evaluation. Eight players with 24 keys and 24 pad
// buttons give 384 rows, and the 66 that follow bring the total to 450, which must equal
// kSettingsCount.
constexpr std::array<LauncherSettingDef, kSettingsCount> make_settings() {
    std::array<LauncherSettingDef, kSettingsCount> t{};
    int n = 0;
    auto add = [&](const char *section, const char *key, size_t offset, size_t size, int avail,
                   int type, int min, int max) {
        t[n++] = LauncherSettingDef{section, key, offset, size, avail, type, min, max};
    };
    constexpr size_t kInt = sizeof(int);
    for (int p = 0; p < kLauncherMaxPlayers; ++p) {
        // BindingsKey is addressed as one flat run of ints, player by player. For p = 1 and i = 3
        // the index is 1 * 24 + 3 = 27, which is byte 108 past the start of the field with a
        // 4-byte int.
        for (int i = 0; i < kLauncherBindings; ++i)
            add(kBindSections[p], kKeyNames[i],
                LS_OFF(BindingsKey) + (static_cast<size_t>(p) * kLauncherBindings + i) * kInt, kInt,
                kAvailArrayBindings, kSettingInt, 0, 517);
        for (int i = 0; i < kLauncherBindings; ++i)
            add(kBindSections[p], kPadNames[i],
                LS_OFF(BindingsPad) + (static_cast<size_t>(p) * kLauncherBindings + i) * kInt, kInt,
                kAvailArrayBindings, kSettingInt, 0, kIntMax);
    }
    // The shortcuts reuse the names Key0, Key1, Pad0 and Pad1 from the binding sections, so a key
    // identifies a row only together with its section.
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
    // The field holds an index from 0 to 2, but the file holds a name; convert and value_text
    // translate between them and must list the names in the same order.
    add("Graphics", "OutputMethod", LS_OFF(OutputMethod), kInt, kAvailAlways, kSettingRendererName,
        0, 2);
    add("Graphics", "Shader", LS_OFF(Shader), sizeof(LauncherSettings::Shader), kAvailShader,
        kSettingString, 0, 0);
    add("Graphics", "DisplayAspect", LS_OFF(DisplayAspect), kInt, kAvailDisplayAspect,
        kSettingAspectName, 0, 2);
    // ViewMode and DisplayAspect store into the same field. Their availability tests exclude each
    // other, since ViewMode requires that display_aspect_supported is zero, so one file can never
    // set the field through both keys.
    add("Graphics", "ViewMode", LS_OFF(DisplayAspect), kInt, kAvailViewMode, kSettingAspectIndex, 0,
        kIntMax);
    // The limits given here are not consulted for this type; value_in_range accepts just the
    // values the config lists. The same holds for ViewMode, which is bounded by the number of
    // aspect names.
    add("Graphics", "InternalResolution", LS_OFF(InternalResolution), kInt,
        kAvailInternalResolution, kSettingInternalResolution, -1, kIntMax);
    add("Graphics", "FrameBlend", LS_OFF(FrameBlend), kInt, kAvailFrameBlend, kSettingBool, 0, 1);
    // The range starts at 1 because the field uses 1 for on, 2 for off and 3 for adaptive; a zero
    // in the field is out of range and is not written.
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
    // The first two players' sources, GUIDs and deadzones exist on both consoles; players three to
    // eight have them on the Wii only.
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
    // One row too many already fails above as an out-of-bounds index. This catches too few, which
    // would leave zeroed rows whose section and key are null.
    if (n != kSettingsCount) throw "kSettings row count";  // fails the constant evaluation
    return t;
}

#undef LS_OFF

constexpr std::array<LauncherSettingDef, kSettingsCount> kSettingsTable = make_settings();

}  // namespace

// A plain array cannot be initialised from a std::array, so the macros spell out every element:
// nine blocks of 50 make 450. When kSettingsCount grows, this list has to grow with make_settings,
// or the last rows stay zeroed.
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

// A config that is null or has no console name counts as unsupported, as does any console other
// than these two.
bool launcher_settings_supported(const RecompLauncherCConfig *config) {
    if (!config || empty(config->console_name)) return false;
    return equal(config->console_name, "SUPER NINTENDO") ||
           equal(config->console_name, "NINTENDO WII");
}

// Decides whether a row exists for this console and config. Reader and writer both ask it, so the
// key of a switched-off feature is ignored on load and left alone on save.
bool launcher_setting_available(const LauncherSettingDef &row, const RecompLauncherCConfig *c) {
    if (!c) return false;
    const bool wii = equal(c->console_name, "NINTENDO WII");
    // These rows need the Wii in addition to their own feature flag, so this test comes before the
    // switch: a Super Nintendo config with assist shortcuts still gets no HostShortcuts rows.
    if ((row.type == kSettingAspectIndex || std::strcmp(row.section, "HostShortcuts") == 0) && !wii)
        return false;
    switch (row.availability) {
        case kAvailAlways: return true;
        case kAvailWii: return wii;
        case kAvailArrayBindings: return c->array_bindings_enabled != 0;
        case kAvailAssistShortcuts: return c->assist_shortcut_count != 0;
        case kAvailShader: return c->shader_supported != 0;
        case kAvailDisplayAspect: return c->display_aspect_supported != 0;
        // Requires a non-empty name list because the stored value is an index into it.
        case kAvailViewMode:
            return wii && !c->display_aspect_supported && c->aspect_name_count > 0 &&
                   c->aspect_names;
        // The flag alone is not enough: labels and values must both be present, since the value
        // list is what later decides which numbers are valid.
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
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // end == text means no digits were found, and a character left at end means trailing text, so
    // "12x" fails. The int limits matter where long long is wider than int.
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

// Takes the field's value, not the file's text, so the same test serves loading and saving. The
// two list-based types depend on the config and ignore the row's min and max.
bool value_in_range(const LauncherSettingDef &row, const RecompLauncherCConfig *c, int v) {
    switch (row.type) {
        case kSettingAspectIndex: return v >= 0 && v < c->aspect_name_count;
        case kSettingInternalResolution: return internal_resolution_listed(c, v);
        default: return v >= row.min && v <= row.max;
    }
}

// Turns file text into the field's int. On failure it returns false and leaves out untouched, so
// the caller keeps the earlier value.
bool convert(const LauncherSettingDef &row, const RecompLauncherCConfig *c, const char *v,
             int *out) {
    int n = 0;
    switch (row.type) {
        case kSettingBool:
            // A bool may also be a number; "2" parses here but is refused by the range check
            // below, whose maximum is 1.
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
            // The file's digits differ from the field's codes: "0" becomes 2 and "1" stays 1.
            // value_text reverses this mapping.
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

// The inverse of convert. The value must already have passed value_in_range, because the name
// arrays are indexed without a check. Bools come out as 0 or 1, which convert reads back.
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

// Availability is part of the match, so a known key whose feature is off looks just like an
// unknown one. Returns null when no row fits.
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

}  // namespace

// Overlays the file on the settings passed in: fields without a valid line keep their values, so
// the caller must fill in defaults first. Bad lines are skipped without failing the load; false
// means the file could not be opened. If a key appears twice, the last valid line wins.
bool launcher_config_ini_read(const char *path, const RecompLauncherCConfig *config,
                              LauncherSettings *settings) {
    std::FILE *f = base_fopen_regular(empty(path) ? "config.ini" : path, "rb");
    if (!f) return false;
    std::string raw;
    bool too_long = false;
    char section[64] = "";
    while (launcher_text::read_line(f, &raw, 2047, &too_long)) {
        if (too_long) continue;
        char *line = launcher_text::trim(raw.data());
        if (!*line || *line == '#' || *line == ';') continue;
        if (*line == '[') {
            char *close = std::strchr(line, ']');
            if (!close) {
                // After a header with no closing bracket the section is empty, which no row has,
                // so the keys below it are ignored instead of landing in the previous section.
                section[0] = '\0';
                continue;
            }
            *close = '\0';
            copy_str(section, sizeof section, launcher_text::trim(line + 1));
            continue;
        }
        // Splits at the first equals sign, so a string value may itself contain one.
        char *eq = std::strchr(line, '=');
        if (!eq) continue;
        *eq = '\0';
        const char *key = launcher_text::trim(line);
        char *value = launcher_text::trim(eq + 1);
        const LauncherSettingDef *row = find_row(section, key, config);
        if (!row) continue;
        char *field = field_bytes(settings, *row);
        // Strings are taken whole, before the comment stripping below, so a path containing '#' or
        // ';' survives.
        if (row->type == kSettingString) {
            const size_t n = std::strlen(value);
            // The strict comparison leaves room for the terminator. A longer value is dropped, not
            // truncated, and the field keeps its old text.
            if (n < row->size) std::memcpy(field, value, n + 1);
            continue;
        }
        // Cuts a trailing comment and then trims again: "60 ; percent" becomes "60 " and then
        // "60", which parse_int needs because it refuses trailing characters.
        value[std::strcspn(value, "#;")] = '\0';
        value = launcher_text::trim(value);
        int v = 0;
        if (convert(*row, config, value, &v)) std::memcpy(field, &v, sizeof v);
    }
    std::fclose(f);
    return true;
}

// Writes only what changed against baseline, normally the settings as they were loaded, leaving
// other keys out of the update. Returns the sum of the results of the single key writes, which is
// 0 when nothing differed.
int launcher_config_ini_write(const char *path, const RecompLauncherCConfig *config,
                              const LauncherSettings *settings, const LauncherSettings *baseline) {
    const char *file = empty(path) ? "config.ini" : path;
    int written = 0;
    for (const LauncherSettingDef &row : kSettings) {
        if (!launcher_setting_available(row, config)) continue;
        const char *now = field_bytes(settings, row);
        const char *before = field_bytes(baseline, row);
        if (row.type == kSettingString) {
            // Both buffers must hold a terminator within the field's size before strcmp and
            // strpbrk may run over them.
            if (!std::memchr(now, '\0', row.size) || !std::memchr(before, '\0', row.size)) continue;
            // A line break inside the value would split the entry and let its tail be read as a
            // separate line, so such a string is not written.
            if (std::strcmp(now, before) == 0 || std::strpbrk(now, "\r\n")) continue;
            written += launcher_ini_kv_write(file, row.section, row.key, now);
            continue;
        }
        int v = 0;
        int old = 0;
        std::memcpy(&v, now, sizeof v);
        std::memcpy(&old, before, sizeof old);
        // The range test also protects value_text, which indexes its name tables with v.
        if (v == old || !value_in_range(row, config, v)) continue;
        char text[32];
        value_text(row, v, text, sizeof text);
        written += launcher_ini_kv_write(file, row.section, row.key, text);
    }
    // The first two players' sources are also written as an on/off key in GamepadMap, where only
    // source 2 counts as on. Changing SourceP[0] from 0 to 2 thus writes SourceP1 as 2 in the loop
    // above and EnableGamepad1 as true here. The table has no row for these keys, so the reader
    // skips them.
    for (int p = 0; p < 2; ++p) {
        if (settings->SourceP[p] == baseline->SourceP[p]) continue;
        written +=
            launcher_ini_kv_write(file, "GamepadMap", p == 0 ? "EnableGamepad1" : "EnableGamepad2",
                                  settings->SourceP[p] == 2 ? "true" : "false");
    }
    return written;
}
