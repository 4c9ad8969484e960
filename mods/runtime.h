// The mod runtime record of one game's mods, the per-thread active runtime,
// the catalog scan and the lookups that validation, the state file, commit
// and the C interface share.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mods/manifest.h"

namespace RevazeRov {

using Callback = void (*)();

struct RegisteredPlugin {
    Callback activate = nullptr;
    std::string exclusive;
};

struct FeatureSelection {
    bool enabled = false;
    bool enabled_set = false;
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> resources;
    bool operator==(const FeatureSelection &) const = default;
};

struct PackageSelection {
    std::string version;
    std::map<std::string, FeatureSelection> features;
    bool operator==(const PackageSelection &) const = default;
};

using Selections = std::map<std::string, PackageSelection>;

struct Diagnostic {
    std::string package;
    std::string feature;
    std::string other_package;
    std::string other_feature;
    std::string key;
    std::string message;
};

struct ResolvedPlugin {
    std::string plugin;
    std::string package;
    std::string feature;
    Callback activate = nullptr;
    std::map<std::string, std::string> options;
    std::filesystem::path folder;
    std::map<std::string, std::string> resources;
};

struct ValidationResult {
    bool ok = true;
    std::vector<Diagnostic> diagnostics;
    std::vector<ResolvedPlugin> plugins;
};

struct Runtime {
    std::map<std::string, RegisteredPlugin> registered_plugins;
    std::vector<Callback> reset_callbacks;
    std::vector<Callback> frame_callbacks;
    std::filesystem::path root;
    std::string game_id;
    std::string rom_sha256;
    std::map<std::string, std::map<std::string, Package>> packages;
    Selections selections;
    bool valid = true;
    std::vector<Diagnostic> diagnostics;
    std::vector<ResolvedPlugin> plugins;
    bool active_valid = true;
    std::vector<Diagnostic> active_diagnostics;
    std::vector<ResolvedPlugin> active_plugins;
    std::string error;
    bool initialized = false;
    bool has_identity = false;
    std::array<uint8_t, 32> identity{};
    const ResolvedPlugin *current_plugin = nullptr;
    // Counts every change that replaces the catalog, the choices or the
    // active plan, so that a walk over plugins or callbacks can tell that a
    // callback changed the runtime under it.
    uint64_t generation = 0;
};

// The calling thread's active runtime; throws std::logic_error
// "no active mod context" when none is set.
Runtime &state();

// Makes a runtime active for one scope and restores the previous one.
class ActiveRuntime {
public:
    explicit ActiveRuntime(Runtime *runtime);
    ~ActiveRuntime();
    ActiveRuntime(const ActiveRuntime &) = delete;
    ActiveRuntime &operator=(const ActiveRuntime &) = delete;

private:
    Runtime *saved_;
};

bool scan(Runtime &runtime, std::string *error);
const Package *selected_package(const Runtime &runtime, const std::string &id);
std::string resource_path(Runtime &runtime, const Package &package, const Feature &feature,
                          const Resource &resource);
// The package selection (created, its empty version filled with the
// package's) and the feature selection in it (created).
FeatureSelection &feature_selection(Runtime &runtime, const Package &package,
                                    const std::string &feature_id);
// Effective enabled state: copies default_enabled while enabled_set is false.
bool feature_enabled(Runtime &runtime, const Package &package, const Feature &feature);

// Package install (".rmod" archive into root/packages/id/version).
bool install_archive(Runtime &runtime, const std::filesystem::path &archive,
                     std::string *installed_id, std::string *installed_version, std::string *error);

bool target_matches(const Package &package, const Runtime &runtime);
ValidationResult validate(Runtime &runtime);
// Runs validation and stores verdict, diagnostics and plugins.
void revalidate(Runtime &runtime);

// The state file ("state.toml" in root).
std::string quote_toml(const std::string &text);
std::string write_state_text(const Selections &selections);
void read_state_text(Runtime &runtime, const std::string &text);
bool read_state(Runtime &runtime);
bool write_state(Runtime &runtime);

// The active identity.
void identity_text(std::vector<uint8_t> &stream, const std::string &text);
bool identity_content(const std::filesystem::path &path, std::vector<uint8_t> &stream,
                      std::string *error);
bool active_identity(Runtime &runtime, std::array<uint8_t, 32> &digest, std::string *error);

bool mod_runtime_initialize(const std::filesystem::path &root, const std::string &game_id,
                            const std::string &rom_sha256, std::string *error);
bool mod_runtime_commit(const std::filesystem::path &rom_path, std::string *error);

// Plugins and callbacks of the active runtime.
void mod_runtime_activate_plugins();
void mod_runtime_deactivate(Runtime &runtime);

}  // namespace RevazeRov
