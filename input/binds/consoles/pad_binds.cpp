/*
 * Keeps gamepad mappings in memory, one PadStore per PadSpec, and mirrors them in an ini file. A
 * store has a shared mapping and overrides keyed by GUID, and an override wins for its pad. The
 * public functions first call ensure_init, which finds the store, loads the file when needed and
 * rewrites it if it is absent or out of date. The setters then find or claim an override, change
 * it and write the whole store back to s->path. Sections that do not belong to the store survive
 * such a rewrite. The stores are file-scope state without locking, so calls must not overlap
 * between threads.
 */
#include "input/binds/consoles/pad_binds.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/input_file.h"

namespace {
// Pairs index by index with k_psx_defaults, and the index is the input number callers pass. The
// names are also the keys in the file, so renaming one orphans saved lines.
const char *const k_psx_keys[24] = {
    "up",    "down",    "left",    "right",    "triangle", "circle",  "cross",   "square",
    "l1",    "l2",      "r1",      "r2",       "l3",       "r3",      "start",   "select",
    "ls_up", "ls_down", "ls_left", "ls_right", "rs_up",    "rs_down", "rs_left", "rs_right"};
const char *const k_psx_defaults[24] = {"dpup",
                                        "dpdown",
                                        "dpleft",
                                        "dpright",
                                        "y",
                                        "b",
                                        "a",
                                        "x",
                                        "leftshoulder",
                                        "lefttrigger",
                                        "rightshoulder",
                                        "righttrigger",
                                        "leftstick",
                                        "rightstick",
                                        "start",
                                        "back",
                                        "lefty-",
                                        "lefty+",
                                        "leftx-",
                                        "leftx+",
                                        "righty-",
                                        "righty+",
                                        "rightx-",
                                        "rightx+"};
// Null-terminated list. ensure_init rewrites an existing file in which no line starts with one of
// these prefixes, which adds the stick inputs with their defaults.
const char *const k_psx_probes[] = {"ls_", "rs_", nullptr};
// Used only when write_ini finds no text to keep. [controller] is not a store section, so later
// rewrites carry it over with whatever values it then has.
const char k_psx_header[] =
    "; Quillon input mapping. PSX buttons are active when any listed\n"
    "; source is pressed. Per-device overrides live in [mapping.<guid>].\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "\n"
    "[controller]\n"
    "enabled = true\n"
    "device = 0\n"
    "deadzone = 3277\n"
    "\n";
}  // namespace
const PadSpec kPsxPadSpec = {k_psx_keys, k_psx_defaults, 24,           4, 10,
                             9,          k_psx_header,   k_psx_probes, 0};

namespace {
const char *const k_n64_keys[18] = {"a",          "b",          "z",          "start",   "dpad_up",
                                    "dpad_down",  "dpad_left",  "dpad_right", "l",       "r",
                                    "c_up",       "c_down",     "c_left",     "c_right", "stick_up",
                                    "stick_down", "stick_left", "stick_right"};
const char *const k_n64_defaults[18] = {
    "a",       "b",       "lefttrigger+", "start",         "dpup",    "dpdown",
    "dpleft",  "dpright", "leftshoulder", "rightshoulder", "righty-", "righty+",
    "rightx-", "rightx+", "lefty-",       "lefty+",        "leftx-",  "leftx+"};
const char k_n64_header[] =
    "; orvell input mapping. An N64 input is active when its listed source is\n"
    "; pressed. Per-device overrides live in [mapping.<guid>], keyed by SDL\n"
    "; joystick GUID so each controller keeps its own layout.\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "; Keyboard binds are NOT here \xE2\x80\x94 they stay in the runners' own input.cfg.\n"
    "\n";
}  // namespace
const PadSpec kN64PadSpec = {k_n64_keys, k_n64_defaults, 18, 4, 15, 0, k_n64_header, nullptr, 4};

namespace {
const char *const k_gba_keys[20] = {"up",     "down",     "left",     "right",     "a",
                                    "b",      "l",        "r",        "start",     "select",
                                    "up_alt", "down_alt", "left_alt", "right_alt", "a_alt",
                                    "b_alt",  "l_alt",    "r_alt",    "start_alt", "select_alt"};
// The ten alternates start empty, which means unbound, and are written as "none".
const char *const k_gba_defaults[20] = {"dpup",
                                        "dpdown",
                                        "dpleft",
                                        "dpright",
                                        "a",
                                        "b",
                                        "leftshoulder",
                                        "rightshoulder",
                                        "start",
                                        "back",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        ""};
}  // namespace
const PadSpec kVuiGbaPadSpec = {k_gba_keys, k_gba_defaults, 20, 4, 20, 0, nullptr, nullptr, 0};

namespace {
// Zeroed at start; a null spec marks a free entry.
PadStore s_stores[VUI_PAD_MAX_STORES];

// Caps the count at the array size, so a spec listing more inputs cannot push a loop beyond the
// source arrays.
int inputs_of(const PadSpec *s) {
    return s->input_count < kPadMaxInputs ? s->input_count : kPadMaxInputs;
}

void copy_source(char dst[kPadSourceLen], const char *src) {
    snprintf(dst, kPadSourceLen, "%.47s", src ? src : "");
}
}  // namespace

// Frees the entries by zeroing their spec, so the next use of a spec claims one anew and loads
// again. Files are not touched, and a PadStore pointer obtained earlier no longer refers to a
// loaded store.
void vui_pad_binds_forget_all(void) { memset(s_stores, 0, sizeof s_stores); }

namespace {
PadStore *slot_for(const PadSpec *spec) {
    // Specs are told apart by address, not content. All entries are searched before a free one is
    // claimed, or one spec could end up with two stores.
    for (PadStore &s : s_stores)
        if (s.spec == spec) return &s;
    for (PadStore &s : s_stores)
        if (!s.spec) {
            memset(&s, 0, sizeof s);
            s.spec = spec;
            return &s;
        }
    fprintf(stderr, "[pad_binds] no free store for spec %p \xE2\x80\x94 raise VUI_PAD_MAX_STORES\n",
            (const void *)spec);
    return nullptr;
}

// The file holds a GUID as a section name "[mapping.<guid>]" and as a
// [gamepads] key, both read back in lower case and cut to 39 characters. Every
// GUID is kept in that form, so whatever a setter stores the loader finds
// again under the same name.
std::string guid_key(const char *guid) { return input_lower(std::string(guid).substr(0, 39)); }

// A GUID the file cannot carry as a section name and a key: empty, or with a
// blank, a control character or one of the characters that end or split a
// header, key or value.
bool guid_storable(const char *guid) {
    if (!guid || !*guid) return false;
    for (const char *c = guid; *c; ++c)
        if ((unsigned char)*c <= ' ' || *c == 0x7F || strchr("[]=;#,", *c)) return false;
    return true;
}

// A pad name as a reload gives it back: one line, at most 63 characters, no
// surrounding blanks (also after the cut).
void store_name(PadOverride *o, const char *name) {
    std::string n = name;
    for (char &c : n)
        if ((unsigned char)c < ' ' || c == 0x7F) c = ' ';
    snprintf(o->name, sizeof o->name, "%.63s", input_trim(n).c_str());
    // The cut at 63 can end just after a word gap and leave a trailing blank, hence the second
    // trim. It goes through a separate string because snprintf may not read from the buffer it
    // writes.
    std::string cut = input_trim(o->name);
    snprintf(o->name, sizeof o->name, "%s", cut.c_str());
}
}  // namespace

// Returns the pad's override, or claims a free entry for it. A new one starts with the shared
// sources and the spec's deadzone, so binding a single input leaves the others as they were in
// use. Returns null when the table is full.
PadOverride *alloc_map(PadStore *store, const char *guid_text) {
    if (!store || !guid_text) return nullptr;
    std::string key = guid_key(guid_text);
    const char *guid = key.c_str();
    for (PadOverride &o : store->overrides)
        if (o.in_use && strcmp(o.guid, guid) == 0) return &o;
    // Runs only after the full search for the GUID: a deleted pad leaves a gap, and taking that
    // gap first could create a second entry for a known pad.
    for (PadOverride &o : store->overrides) {
        if (o.in_use) continue;
        memset(&o, 0, sizeof o);
        o.in_use = 1;
        o.deadzone = store->spec->default_deadzone;
        snprintf(o.guid, sizeof o.guid, "%.39s", guid);
        memcpy(o.sources, store->shared, sizeof o.sources);
        return &o;
    }
    return nullptr;
}

// Looks up without creating. Null tells the caller that the pad follows the shared mapping.
PadOverride *find_map(PadStore *store, const char *guid_text) {
    if (!store || !guid_text || !*guid_text) return nullptr;
    std::string key = guid_key(guid_text);
    const char *guid = key.c_str();
    for (PadOverride &o : store->overrides)
        if (o.in_use && strcmp(o.guid, guid) == 0) return &o;
    return nullptr;
}

namespace {
void parse_mapping_line(const PadSpec *spec, char sources[kPadMaxInputs][kPadSourceLen],
                        const std::string &key, const std::string &value) {
    std::string k = input_lower(key.substr(0, 31));
    int idx = -1;
    for (int i = 0; i < inputs_of(spec); ++i)
        if (k == spec->key_names[i]) idx = i;
    // Unknown keys are dropped here, and since write_ini builds the mapping sections from the
    // spec, the next write leaves them out.
    if (idx < 0) return;
    std::string v = value.substr(0, 47);
    // The source ends at the first comma, or at a NUL byte, which no write
    // could give back; the blanks before either go.
    size_t comma = v.find_first_of(std::string(",\0", 2));
    if (comma != std::string::npos) v.resize(comma);
    v = input_lower(input_trim(v));
    // An empty string is the unbound form in memory, and write_ini turns it back into "none".
    if (v == "none" || v == "disabled") v.clear();
    copy_source(sources[idx], v.c_str());
}
}  // namespace

// Resets the store before reading, so an unreadable file yields plain defaults and a reload keeps
// no pads from before. It leaves the loaded flag to ensure_init.
void load_ini(PadStore *store, const char *path) {
    const PadSpec *spec = store->spec;
    for (int i = 0; i < kPadMaxInputs; ++i)
        copy_source(store->shared[i], i < inputs_of(spec) ? spec->default_sources[i] : "");
    memset(store->overrides, 0, sizeof store->overrides);
    std::string text;
    if (!input_file_read_whole(path, &text)) return;
    std::string section;
    bool have_section = false;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            section = input_lower(input_section_name(line).substr(0, 95));
            have_section = true;
            // Claims the override at the header, so a pad whose section has no lines still exists.
            // The size test rules out "[mapping.]" with no GUID.
            if (section.size() > 8 && section.compare(0, 8, "mapping.") == 0 &&
                guid_storable(section.c_str() + 8))
                alloc_map(store, section.c_str() + 8);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !have_section) continue;
        std::string key = input_trim(line.substr(0, eq));
        std::string value = input_trim(line.substr(eq + 1));
        if (section == "mapping") {
            parse_mapping_line(spec, store->shared, key, value);
        } else if (section.size() > 8 && section.compare(0, 8, "mapping.") == 0) {
            PadOverride *o = find_map(store, section.c_str() + 8);
            if (!o) continue;
            std::string k = input_lower(key.substr(0, 31));
            if (k == "deadzone") {
                long d = strtol(value.c_str(), nullptr, 10);
                // Kept within 0 to 100: 250 becomes 100, -5 becomes 0, and text without a number
                // also gives 0.
                o->deadzone = d < 0 ? 0 : d > 100 ? 100 : (int)d;
            } else if (k == "name_custom") {
                o->name_custom = strtol(value.c_str(), nullptr, 10) != 0;
            } else if (k == "name") {
                // [gamepads] has the last word on names: this fills only an empty name, and a
                // [gamepads] line that comes later overwrites it.
                if (!o->name[0]) store_name(o, value.c_str());
            } else {
                parse_mapping_line(spec, o->sources, key, value);
            }
        } else if (section == "gamepads") {
            // A key the file could not name again as a [mapping.<guid>]
            // section (empty, say) is no pad.
            std::string guid = input_lower(key.substr(0, 39));
            PadOverride *o = guid_storable(guid.c_str()) ? alloc_map(store, guid.c_str()) : nullptr;
            if (o) store_name(o, value.c_str());
        }
    }
}

// Puts a direction back on its default when its source is the default of another direction that
// still uses it. With up and down both on "dpdown", up returns to "dpup". A deliberate swap, up on
// "dpdown" and down on "dpup", stays, because neither holds its default. Returns 1 if anything
// changed, so the caller knows to write.
int heal_cardinals(const PadSpec *spec, char sources[kPadMaxInputs][kPadSourceLen]) {
    int start = spec->cardinal_start;
    int end = start + spec->cardinal_count;
    if (end > spec->input_count) end = spec->input_count;
    if (end > kPadMaxInputs) end = kPadMaxInputs;
    int changed = 0;
    for (int i = start; i < end; ++i) {
        const char *def_i = spec->default_sources[i];
        // Unbound directions are left unbound.
        if (!sources[i][0] || strcmp(sources[i], def_i) == 0) continue;
        for (int j = start; j < end; ++j) {
            if (j == i) continue;
            const char *def_j = spec->default_sources[j];
            if (strcmp(sources[j], def_j) == 0 && strcmp(def_j, sources[i]) == 0) {
                copy_source(sources[i], def_i);
                changed = 1;
                break;
            }
        }
    }
    return changed;
}

namespace {
// Names the sections write_ini drops from the old text and builds afresh. A section the loader
// learns to read must be added here too, or it would be written twice.
bool is_store_section(const std::string &name) {
    return name == "mapping" || name == "gamepads" || name.compare(0, 8, "mapping.") == 0;
}
}  // namespace

int write_ini(PadStore *store, const char *path) {
    const PadSpec *spec = store->spec;
    int width = spec->key_width;
    if (width <= 0) {
        // 11 is the length of "name_custom", the longest key written besides the input names, so
        // the equal signs line up.
        width = 11;
        for (int i = 0; i < inputs_of(spec); ++i)
            width = std::max(width, (int)strlen(spec->key_names[i]));
    }
    std::string o;
    std::string text;
    bool kept_any = false;
    int got = input_file_read_for_rewrite(path, &text);
    // Stops before writing, so a file that could not be read is not replaced by one lacking its
    // other sections.
    if (got < 0) return 0;
    if (got > 0 && !text.empty()) {
        bool skipping = false;
        for (const std::string &line : input_split_lines(text)) {
            size_t i = input_skip_blanks(line);
            if (i < line.size() && line[i] == '[') {
                std::string name = input_lower(input_section_name(line, i));
                skipping = is_store_section(name);
            }
            // Skipping lasts until the next header, so comments inside store sections go as well.
            // Blank lines are dropped everywhere; comments above the first header stay, which is
            // how the header text survives without being added again.
            if (skipping || line.empty()) continue;
            o += line + "\n";
            kept_any = true;
        }
    }
    if (!kept_any && spec->header) o = spec->header;
    else if (!kept_any) o.clear();
    bool any_named = false;
    // Avoids a bare [gamepads] header when no pad has a name.
    for (const PadOverride &ov : store->overrides) any_named |= ov.in_use && ov.name[0];
    if (any_named) {
        o += "[gamepads]\n";
        for (const PadOverride &ov : store->overrides)
            if (ov.in_use && ov.name[0]) o += std::string(ov.guid) + " = " + ov.name + "\n";
        o += "\n";
    }
    auto inputs = [&](const char(*src)[kPadSourceLen]) {
        for (int i = 0; i < inputs_of(spec); ++i) {
            char line[160];
            snprintf(line, sizeof line, "%-*s = %s\n", width, spec->key_names[i],
                     src[i][0] ? src[i] : "none");
            o += line;
        }
    };
    o += "[mapping]\n";
    inputs(store->shared);
    o += "\n";
    for (const PadOverride &ov : store->overrides) {
        if (!ov.in_use) continue;
        char line[160];
        o += std::string("[mapping.") + ov.guid + "]\n";
        int dz = ov.deadzone < 0 ? 0 : ov.deadzone > 100 ? 100 : ov.deadzone;
        snprintf(line, sizeof line, "%-*s = %d\n", width, "deadzone", dz);
        o += line;
        snprintf(line, sizeof line, "%-*s = %d\n", width, "name_custom", ov.name_custom ? 1 : 0);
        o += line;
        // All inputs are written, even those equal to the shared ones. On reload a named pad is
        // claimed at [gamepads], before [mapping] is read, so it starts from the spec's defaults
        // and depends on these lines for its sources.
        inputs(ov.sources);
        o += "\n";
    }
    return input_file_write_atomic(path, o);
}

// Returns the store loaded for this path, or null without a spec or a free entry. Repeated calls
// with the same path cost no file access; a different path reloads the store and drops what it
// held.
PadStore *ensure_init(const PadSpec *spec, const char *path) {
    // Must come before slot_for, where a null spec would match a free entry.
    if (!spec) return nullptr;
    PadStore *s = slot_for(spec);
    if (!s) return nullptr;
    // A null or empty path does not match here and loads "input.ini" again.
    if (s->loaded && s->path[0] && path && strcmp(s->path, path) == 0) return s;
    snprintf(s->path, sizeof s->path, "%.1023s", path && *path ? path : "input.ini");
    std::string text;
    bool exists = input_file_read_whole(s->path, &text);
    load_ini(s, s->path);
    bool changed = heal_cardinals(spec, s->shared);
    // The pads are checked as well as the shared mapping, since they hold their own copies of the
    // sources.
    for (PadOverride &o : s->overrides)
        if (o.in_use) changed |= heal_cardinals(spec, o.sources) != 0;
    bool outdated = false;
    if (exists && spec->probe_prefixes) {
        outdated = true;
        for (const std::string &line : input_split_lines(text)) {
            size_t i = 0;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            for (const char *const *p = spec->probe_prefixes; *p; ++p)
                if (line.compare(i, strlen(*p), *p) == 0) outdated = false;
        }
    }
    // One write covers all three reasons. Its result is not passed on, and the store counts as
    // loaded either way.
    if (!exists || changed || outdated) write_ini(s, s->path);
    s->loaded = 1;
    return s;
}

void vui_pad_binds_init(const PadSpec *spec, const char *path) {
    PadStore *s = slot_for(spec);
    if (!s) return;
    // Clearing the flag defeats the shortcut in ensure_init, so this call reads the file again
    // even for the same path.
    s->loaded = 0;
    ensure_init(spec, path && *path ? path : "input.ini");
}

// Binds one input of one pad and saves. Kind 1 takes index as an SDL button, kind 2 as an SDL axis
// with a sign; any other kind leaves the source empty, which unbinds the input. Returns 0 on bad
// arguments, a full table or a failed write.
int vui_pad_binds_set(const PadSpec *spec, const char *path, const char *guid, int input, int kind,
                      int index, int sign) {
    PadStore *s = ensure_init(spec, path);
    if (!s || !guid_storable(guid) || input < 0 || input >= inputs_of(spec)) return 0;
    PadOverride *o = alloc_map(s, guid);
    if (!o) return 0;
    char src[kPadSourceLen] = "";
    if (kind == 1) {
        const char *n = SDL_GameControllerGetStringForButton((SDL_GameControllerButton)index);
        copy_source(src, n ? n : "");
    } else if (kind == 2) {
        const char *n = SDL_GameControllerGetStringForAxis((SDL_GameControllerAxis)index);
        // Axis 1 with sign -1 gives "lefty-", the same form the defaults use. The name is cut at
        // 46 so that the sign still fits in the 47 characters copy_source keeps.
        snprintf(src, sizeof src, "%.46s%c", n ? n : "axis", sign == -1 ? '-' : '+');
    }
    copy_source(o->sources[input], src);
    // Writes to s->path, not path, because path may be null or empty while the store holds the
    // resolved name.
    return write_ini(s, s->path);
}

// Goes back to the spec's defaults, not to the shared mapping. Name and deadzone stay, and a pad
// without an override gets one.
int vui_pad_binds_reset(const PadSpec *spec, const char *path, const char *guid) {
    PadStore *s = ensure_init(spec, path);
    if (!s || !guid_storable(guid)) return 0;
    PadOverride *o = alloc_map(s, guid);
    if (!o) return 0;
    for (int i = 0; i < kPadMaxInputs; ++i)
        copy_source(o->sources[i], i < inputs_of(spec) ? spec->default_sources[i] : "");
    return write_ini(s, s->path);
}

int vui_pad_binds_save_profile(const PadSpec *spec, const char *path, const char *guid,
                               const char *name, int name_custom, int deadzone) {
    PadStore *s = ensure_init(spec, path);
    if (!s || !guid_storable(guid)) return 0;
    PadOverride *o = alloc_map(s, guid);
    if (!o) return 0;
    // An empty name keeps the stored one, while the deadzone and the custom flag are always
    // replaced.
    if (name && *name) store_name(o, name);
    o->deadzone = deadzone < 0 ? 0 : deadzone > 100 ? 100 : deadzone;
    o->name_custom = name_custom ? 1 : 0;
    return write_ini(s, s->path);
}

int vui_pad_binds_delete(const PadSpec *spec, const char *path, const char *guid) {
    PadStore *s = ensure_init(spec, path);
    // find_map accepts a null store or GUID, so both end in the return below.
    PadOverride *o = find_map(s, guid);
    if (!o) return 0;
    // Zeroing clears in_use, which frees the entry; the pad then follows the shared mapping.
    memset(o, 0, sizeof *o);
    return write_ini(s, s->path);
}

int vui_pad_binds_remember(const PadSpec *spec, const char *path, const char *guid,
                           const char *name) {
    PadStore *s = ensure_init(spec, path);
    if (!s || !guid_storable(guid)) return 0;
    PadOverride *o = alloc_map(s, guid);
    if (!o) return 0;
    // A name the user chose is kept, unless it was trimmed to nothing. "Gamepad" is treated as a
    // placeholder and not stored.
    if (name && *name && strcmp(name, "Gamepad") != 0 && (!o->name_custom || !o->name[0]))
        store_name(o, name);
    return write_ini(s, s->path);
}

int vui_pad_binds_rename(const PadSpec *spec, const char *path, const char *guid, const char *name,
                         char *stored) {
    // Filled before the checks so the caller has text to show even on failure; on success it is
    // replaced by the trimmed form that was stored.
    if (stored) snprintf(stored, 64, "%.63s", name ? name : "");
    PadStore *s = ensure_init(spec, path);
    if (!s || !guid_storable(guid) || !name || !*name) return 0;
    PadOverride *o = alloc_map(s, guid);
    if (!o) return 0;
    store_name(o, name);
    o->name_custom = 1;
    if (stored) snprintf(stored, 64, "%s", o->name);
    return write_ini(s, s->path);
}

// Uses the last eight characters to tell unnamed pads apart: "abcdef1234" ends in "cdef1234".
// Shorter GUIDs appear whole.
void vui_pad_binds_fallback_name(const char *guid, char out[64]) {
    size_t n = guid ? strlen(guid) : 0;
    if (n == 0) snprintf(out, 64, "Controller");
    else if (n >= 8) snprintf(out, 64, "Controller \xE2\x80\xA6%s", guid + n - 8);
    else snprintf(out, 64, "Controller %s", guid);
}

int vui_pad_binds_save_shown(const PadSpec *spec, const char *path, const char *guid,
                             const char *shown, int deadzone, char stored[64]) {
    if (shown && shown[0] && strcmp(shown, "Gamepad") != 0) snprintf(stored, 64, "%.63s", shown);
    else vui_pad_binds_fallback_name(guid, stored);
    PadStore *s = ensure_init(spec, path);
    const PadOverride *o = s ? find_map(s, guid) : nullptr;
    // save_profile overwrites the custom flag, so the current one is looked up and passed back in;
    // saving a deadzone must not turn a chosen name into an automatic one.
    return vui_pad_binds_save_profile(spec, path, guid, stored, o ? o->name_custom : 0, deadzone);
}

void vui_pad_binds_label(const PadSpec *spec, const char *path, const char *guid, int input,
                         char out[32]) {
    // Set first, so a failed load, a bad input number and an empty source all show the same text.
    snprintf(out, 32, "(unbound)");
    PadStore *s = ensure_init(spec, path);
    if (!s || input < 0 || input >= inputs_of(spec)) return;
    PadOverride *o = find_map(s, guid);
    // A pad with an override does not fall back input by input: an empty source there means
    // unbound, even if the shared mapping has one.
    const char *src = o ? o->sources[input] : s->shared[input];
    if (src[0]) snprintf(out, 32, "%.31s", src);
}

void vui_pad_binds_sibling_path(const char *bindings_path, char out[1024]) {
    const char *slash = bindings_path ? strrchr(bindings_path, '/') : nullptr;
    if (!slash) {
        snprintf(out, 1024, "input.ini");
        return;
    }
    // Counts the slash itself, so "cfg/keys.ini" has length 4 and gives "cfg/input.ini".
    int dir_len = (int)(slash - bindings_path + 1);
    if (dir_len > 1023) dir_len = 1023;
    snprintf(out, 1024, "%.*sinput.ini", dir_len, bindings_path);
}
