// Preloaded mod packages: the store of packages read from their manifests,
// the choices settings.ini keeps for them ("[mods.preloaded/<package>/
// <feature>]"), the sections kept for packages that are not installed, and
// the overlay table that shows them beside the built-in packages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/model/launcher_config.h"

namespace genesis_preloaded_mod {

struct Choice {
    std::string value, label;
};

struct Option {
    std::string id, label, description, group;
    std::string type;  // "boolean", "choice" or "integer"
    std::string value, default_value;
    int64_t minimum = 0, maximum = 0, step = 1;
    std::vector<Choice> choices;
};

struct Feature {
    std::string id, name, description, group;
    std::string status;  // why a saved choice was dropped, or empty
    bool enabled = false;
    bool touched = false;  // written to settings.ini
    bool hidden = false;
    int32_t channel = 0;  // 0 stable, 1 experimental, 2 developer
    std::vector<Option> options;
};

// A legacy settings file a feature's choices may be taken over from.
struct Migration {
    std::string feature, file;
    std::string enabled_key = "enabled";
    std::string section;                             // empty: before the first header
    std::map<std::string, std::string> option_keys;  // option id -> legacy key
};

struct Package {
    std::string id, version, name, author, description, license, source_name, source_url;
    std::vector<std::string> targets;  // image SHA-256s, lower-case hex
    std::vector<Feature> features;
    std::vector<Migration> migrations;
};

using IniSections = std::map<std::string, std::map<std::string, std::string>>;

inline constexpr const char *preloaded_prefix = "mods.preloaded/";
inline constexpr size_t kIniReadLimit = 1048576;
inline constexpr const char *kSavedChoiceUnavailable =
    "The saved mod choice is unavailable. Choose an option again.";
inline constexpr const char *kMismatchNote = "This mod does not match the selected cartridge.";

// The store, all of it guarded by `mutex` (non-recursive; the settings
// writer takes it itself).
extern std::mutex mutex;
extern std::vector<Package> packages;
extern IniSections kept;
extern std::string catalog_error;
extern std::string edit_error;
extern std::string settings_path;
extern std::string image_hash;

// Reads an INI file of at most 1 MiB into sections; raw, when given, gets
// the unquoted-as-written values of the "mods.preloaded/" sections.
bool read_ini(const char *path, IniSections *all, IniSections *raw);
// One line as the INI reader reads it: a section header (its name), a key
// and its raw value (trimmed, an inline comment cut off, not unquoted), or
// nothing (blank, a comment, no "=").
struct IniLine {
    enum Kind { kNothing, kHeader, kKey } kind = kNothing;
    std::string name, value;
};
IniLine read_ini_line(const std::string &line);
// The INI reader's text form, for a file already in memory.
void parse_ini(const std::string &text, IniSections *all, IniSections *raw);
std::string trim(const std::string &text);
std::string section(const Package &package, const Feature &feature);
bool valid_value(const Option &option, const std::string &text);
// Decodes a TOML basic string (quotes included); false when malformed.
bool decode_basic_string(const std::string &text, std::string *out);

// Reads one package manifest (path relative to the executable's folder, or
// absolute) for the game; false when it is malformed.
bool manifest(const char *path, const char *game_id);
// The same rules over a manifest already in memory.
bool manifest_text(const std::string &text, const char *game_id);
// The line (from 1) of the first text in a manifest that the TOML reader is
// not given, because it would take for granted what the text breaks; 0 when
// the reader may read the whole text. A manifest with such text is refused.
size_t toml_unsafe_line(const std::string &text);
bool newer(const std::string &a, const std::string &b);

// The overlay table (a copy of the built-in one with its own slots).
extern RecompLauncherCModProvider provider;
extern const RecompLauncherCModProvider *base;

// Empties the store and clears the once flag (tests).
void reset_for_tests();

}  // namespace genesis_preloaded_mod

// Start-up, once, right after settings.ini was loaded.
void genesis_preloaded_mod_initialize(const char *settings_path, const char *game_id);
// The settings writer's mod sections: the touched features and the kept
// sections; 1 when every write went through.
int genesis_preloaded_mod_write(FILE *f);
// Stores the selected image's digest (64 lower-case hex digits, or empty).
void genesis_preloaded_mod_set_image_hash(const char *hex);
// The built-in table, or the overlay around it when it has packages or a
// catalog error to show.
const RecompLauncherCModProvider *preloaded_mod_wrap(const RecompLauncherCModProvider *builtin);
