// The mod package manifest ("manifest.toml"): the records it fills, the
// line reader for its TOML subset and the value and identifier rules that
// the rest of the mod runtime shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace RevazeRov {

// A manifest larger than this is refused before it is parsed.
constexpr std::uintmax_t kManifestMaxBytes = 1u << 20;

struct Target {
    std::string game_id;
    std::string rom_sha256;
};

struct Feature {
    Feature();
    std::string id;
    std::string name;
    std::string description;
    std::string group;
    bool default_enabled;
    std::string channel;
    std::vector<std::string> plugins;
    std::vector<std::string> requires_;  // "package/feature" items
};

struct OptionChoice {
    std::string value;
    std::string label;
};

enum OptionType : int32_t { kOptionBoolean = 0, kOptionChoice = 1, kOptionInteger = 2 };

struct Option {
    Option();
    std::string feature;
    std::string id;
    std::string label;
    std::string description;
    std::string group;
    int32_t type;
    std::string default_;
    int64_t min;
    int64_t max;
    int64_t step;
    std::vector<OptionChoice> choices;
};

struct Resource {
    Resource() = default;
    ~Resource();
    std::string feature;
    std::string id;
    std::string label;
    std::string description;
    std::string format;
    std::string sha256;
    std::string file_patterns;
    std::string file_description;
    int64_t size = 0;
    bool required = true;
};

struct Package {
    int32_t format_version = 0;
    std::string id;
    std::string version;
    std::string name;
    std::string author;
    std::string description;
    std::string license;
    std::filesystem::path folder;
    std::vector<Target> targets;
    std::vector<Feature> features;
    std::vector<Option> options;
    std::vector<Resource> resources;
};

// Identifier of packages, versions, features, options, resources, plugins,
// patch regions and hooks: 1-96 bytes of [a-z0-9._-], no leading or trailing
// ".", and no device stem (con, prn, aux, nul, com1-9, lpt1-9).
bool valid_id(std::string_view text);
// Exactly 64 lower-case hexadecimal digits.
bool valid_sha256(std::string_view text);
bool resource_is_directory(const Resource &resource);
bool validate_option_value(const Option &option, const std::string &value, std::string *error);

// Value parsers of the TOML subset (each trims its input). parse_string
// empties out first and may leave a partial text on failure; the others
// leave out unchanged on failure.
std::string trim(std::string_view text);
bool parse_string(std::string_view text, std::string &out);
bool parse_int(std::string_view text, int64_t &out);
bool parse_bool(std::string_view text, bool &out);
// Cuts a line at the first "#" outside a quoted string.
std::string_view strip_comment(std::string_view line);

// Parses manifest text (the contents of "manifest.toml").
bool parse_manifest_text(std::string_view text, Package &package, std::string *error);
// Reads and parses the file at path (at most kManifestMaxBytes).
bool read_manifest(const std::filesystem::path &path, Package &package, std::string *error);

const Feature *find_feature(const Package &package, std::string_view id);
const Option *find_option(const Package &package, std::string_view feature, std::string_view id);

}  // namespace RevazeRov
