// The rmod_ entries: each makes its handle's runtime the calling thread's
// active runtime for the call, restores the previous one afterwards and
// turns exceptions into result 0 with their text in the runtime's error.
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>

#include "mods/archive.h"
#include "mods/handle.h"
#include "mods/rmod.h"
#include "mods/runtime.h"

using namespace RevazeRov;
namespace fs = std::filesystem;

namespace {

// Capacity must exceed the text length, because the copy takes the terminating zero too: a 5-byte
// text needs capacity 6, and with capacity 5 the result is 0 and the buffer keeps its old bytes.
// The getters below reject a null buffer before they come here.
int32_t copy_out(const std::string &text, char *buffer, uint32_t capacity) {
    if (text.size() >= capacity) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

}  // namespace

extern "C" {

// Gives null when there is no memory for the handle. The host owns the result and gives it back
// through rmod_destroy.
rmod_context rmod_create(void) { return new (std::nothrow) rmod_handle(); }

void rmod_destroy(rmod_context h) {
    // A second destroy from the same callback finds the handle already doomed and does nothing, so
    // it cannot be freed twice.
    if (!h || h->doomed) return;
    if (h->depth > 0) {
        // A callback destroys the handle whose call is running: the runtime
        // stays until that call returns, and every walk in it stops here.
        h->doomed = true;
        // A loop that runs callbacks remembers the generation it started with, as the frame tick
        // below does; the new number makes it stop before the next callback.
        ++h->rt.generation;
        return;
    }
    delete h;
}

int32_t rmod_initialize(rmod_context h, const char *mods_folder, const char *game_id,
                        const char *rom_sha256) {
    // The guard makes this handle's runtime the active one, which is how the handle-less function
    // finds it through state(). Most entries below only forward in this way, so argument checks
    // and error texts belong in the handle-less functions.
    return rmod_guarded(h, [&](Runtime &) {
        return internal_mod_runtime_initialize_c(mods_folder, game_id, rom_sha256);
    });
}

int32_t rmod_install(rmod_context h, const char *archive_path) {
    return rmod_guarded(h, [&](Runtime &) { return internal_mod_install_archive(archive_path); });
}

int32_t rmod_enable(rmod_context h, const char *package_id, const char *feature_id,
                    int32_t enabled) {
    return rmod_guarded(
        h, [&](Runtime &) { return internal_mod_enable(package_id, feature_id, enabled); });
}

int32_t rmod_option_set(rmod_context h, const char *package_id, const char *feature_id,
                        const char *option_id, const char *value) {
    return rmod_guarded(h, [&](Runtime &) {
        return internal_mod_set_option(package_id, feature_id, option_id, value);
    });
}

int32_t rmod_resource_set(rmod_context h, const char *package_id, const char *feature_id,
                          const char *resource_id, const char *path) {
    return rmod_guarded(h, [&](Runtime &rt) -> int32_t {
        if (!package_id || !feature_id || !resource_id || !path) return 0;
        const Package *pkg = selected_package(rt, package_id);
        if (!pkg) return 0;
        const Resource *res = nullptr;
        // Feature and id must both match, since two features may use the same resource id. The
        // first match in file order wins.
        for (const Resource &r : pkg->resources)
            if (!res && r.feature == feature_id && r.id == resource_id) res = &r;
        if (!res) {
            rt.error = "Unknown feature resource";
            return 0;
        }
        // Only the path text is stored here; this function neither opens nor hashes the file. A
        // later call for the same resource replaces the path.
        feature_selection(rt, *pkg, feature_id).resources[resource_id] = path;
        rt.error.clear();
        return 1;
    });
}

int32_t rmod_commit(rmod_context h, const char *rom_path) {
    return rmod_guarded(h, [&](Runtime &) { return internal_mod_runtime_commit_c(rom_path); });
}

namespace {
// Walks the feature list (packages by id, the version that counts, features
// in file order) to entry index.
bool feature_entry(Runtime &rt, uint64_t index, const Package *&pkg, const Feature *&feature) {
    // n counts the features of the packages already passed. It grows only when index - n is at
    // least the package's size, so it never exceeds index and the unsigned subtraction cannot
    // wrap. With packages of 2 and 3 features, index 3 fails 3 < 2, n becomes 2, and 3 - 2 = 1
    // picks the second feature of the second package.
    uint64_t n = 0;
    for (const auto &entry : rt.packages) {
        const Package *p = selected_package(rt, entry.first);
        if (!p) continue;
        if (index - n < p->features.size()) {
            pkg = p;
            feature = &p->features[size_t(index - n)];
            return true;
        }
        n += p->features.size();
    }
    return false;
}
}  // namespace

uint64_t rmod_feature_count(rmod_context h) {
    if (!h) return 0;
    // This entry does not go through rmod_guarded, so it makes the runtime active itself until the
    // scope ends. It must skip and count packages exactly as feature_entry does, or indexes below
    // the count would not all resolve.
    ActiveRuntime scope(&h->rt);
    uint64_t n = 0;
    for (const auto &entry : h->rt.packages)
        if (const Package *p = selected_package(h->rt, entry.first)) n += p->features.size();
    return n;
}

int32_t rmod_feature_at(rmod_context h, uint64_t index, rmod_feature_info *info) {
    return rmod_guarded(h, [&](Runtime &rt) -> int32_t {
        const Package *pkg = nullptr;
        const Feature *f = nullptr;
        if (!info || !feature_entry(rt, index, pkg, f)) return 0;
        // The info receives pointers into the package's own strings, not copies. A host that keeps
        // the texts must copy them before a call that may change the packages or destroy the
        // handle.
        info->package_id = pkg->id.c_str();
        info->feature_id = f->id.c_str();
        info->name = f->name.c_str();
        info->description = f->description.c_str();
        info->enabled = feature_enabled(rt, *pkg, *f) ? 1 : 0;
        return 1;
    });
}

uint64_t rmod_diagnostic_count(rmod_context h) { return h ? h->rt.diagnostics.size() : 0; }

int32_t rmod_diagnostic_at(rmod_context h, uint64_t index, rmod_diagnostic_info *info) {
    // Valid indexes run from 0 to the count minus 1; on failure info is left unchanged. The
    // pointers set below belong to the diagnostic's strings and last only as long as that entry.
    if (!h || !info || index >= h->rt.diagnostics.size()) return 0;
    const Diagnostic &d = h->rt.diagnostics[size_t(index)];
    info->package = d.package.c_str();
    info->feature = d.feature.c_str();
    info->other_package = d.other_package.c_str();
    info->other_feature = d.other_feature.c_str();
    info->key = d.key.c_str();
    info->message = d.message.c_str();
    return 1;
}

void rmod_identity(rmod_context h, uint8_t identity[32]) {
    if (h && identity) std::memcpy(identity, h->rt.identity.data(), 32);
}

// The text belongs to the runtime, and later calls may change or clear it, so copy it if it must
// last. A null handle has no runtime to ask and gets a fixed text.
const char *rmod_error(rmod_context h) { return h ? h->rt.error.c_str() : "Null mod context"; }

int32_t rmod_register_plugin(rmod_context h, const char *plugin_id, const char *exclusive,
                             rmod_callback activate) {
    return rmod_guarded(h, [&](Runtime &) {
        // A null or empty exclusive name means an ordinary plugin without one.
        if (exclusive && *exclusive)
            return internal_mod_register_exclusive_plugin(plugin_id, exclusive, activate);
        return internal_mod_register_activation_plugin(plugin_id, activate);
    });
}

int32_t rmod_activate(rmod_context h) {
    return rmod_guarded(h, [&](Runtime &rt) -> int32_t {
        // Nothing is activated while the runtime has no identity. Past this check the result is 1
        // unless activation throws, so it does not report on single plugins.
        if (!rt.has_identity) return 0;
        mod_runtime_activate_plugins();
        return 1;
    });
}

int32_t rmod_option_get(rmod_context h, const char *option_id, char *buffer, uint32_t capacity) {
    return rmod_guarded(
        h, [&](Runtime &) { return internal_mod_option(option_id, buffer, capacity); });
}

int32_t rmod_resource_get(rmod_context h, const char *resource_id, char *buffer,
                          uint32_t capacity) {
    return rmod_guarded(
        h, [&](Runtime &) { return internal_mod_resource(resource_id, buffer, capacity); });
}

int32_t rmod_asset_get(rmod_context h, const char *name, char *buffer, uint32_t capacity) {
    return rmod_guarded(h, [&](Runtime &) { return internal_mod_asset(name, buffer, capacity); });
}

int32_t rmod_frame_tick(rmod_context h) {
    return rmod_guarded(h, [&](Runtime &) {
        internal_mod_runtime_frame_tick_c();
        return 1;
    });
}

// --- the handle-less family ---

int32_t internal_mod_runtime_initialize_c(const char *mods_folder, const char *game_id,
                                          const char *rom_sha256) {
    std::string error;
    // Null arguments are replaced before they can become strings: the folder falls back to "mods",
    // relative to the working directory, and the two game values to empty text.
    return mod_runtime_initialize(mods_folder ? mods_folder : "mods", game_id ? game_id : "",
                                  rom_sha256 ? rom_sha256 : "", &error)
               ? 1
               : 0;
}

int32_t internal_mod_install_archive(const char *archive_path) {
    Runtime &rt = state();
    if (!rt.initialized || !archive_path) return 0;
    std::string id, version;
    if (!install_archive(rt, archive_path, &id, &version, &rt.error)) return 0;
    // The order matters: the scan picks up the installed package, then its version becomes the
    // selected one in place of any earlier choice, and only then does revalidate see the new
    // state. If the scan fails, the earlier version choice stays.
    if (!scan(rt, &rt.error)) return 0;
    rt.selections[id].version = version;
    revalidate(rt);
    rt.error.clear();
    return 1;
}

int32_t internal_mod_enable(const char *package_id, const char *feature_id, int32_t enabled) {
    Runtime &rt = state();
    if (!package_id || !feature_id) return 0;
    const Package *pkg = selected_package(rt, package_id);
    const Feature *f = pkg ? find_feature(*pkg, feature_id) : nullptr;
    if (!f) {
        rt.error = "Unknown package feature.";
        return 0;
    }
    FeatureSelection &sel = feature_selection(rt, *pkg, feature_id);
    // Records that a choice was made, so that an explicit "off" differs from a feature nobody has
    // touched.
    sel.enabled_set = true;
    sel.enabled = enabled != 0;
    revalidate(rt);
    rt.error.clear();
    return 1;
}

int32_t internal_mod_set_option(const char *package_id, const char *feature_id,
                                const char *option_id, const char *value) {
    Runtime &rt = state();
    if (!package_id || !feature_id || !option_id || !value) return 0;
    const Package *pkg = selected_package(rt, package_id);
    const Option *o = pkg ? find_option(*pkg, feature_id, option_id) : nullptr;
    if (!o) {
        rt.error = "Unknown feature option.";
        return 0;
    }
    // Checked before anything is stored, so a refused value leaves the previous one in place and
    // the reason in the runtime's error.
    if (!validate_option_value(*o, value, &rt.error)) return 0;
    feature_selection(rt, *pkg, feature_id).values[option_id] = value;
    revalidate(rt);
    rt.error.clear();
    return 1;
}

int32_t internal_mod_runtime_commit_c(const char *rom_path) {
    std::string error;
    return mod_runtime_commit(rom_path ? rom_path : "", &error) ? 1 : 0;
}

void internal_mod_runtime_identity_c(uint8_t identity[32]) {
    if (!identity) return;
    std::memcpy(identity, state().identity.data(), 32);
}

const char *internal_mod_runtime_last_error_c(void) { return state().error.c_str(); }

int32_t internal_mod_register_activation_plugin(const char *plugin_id, rmod_callback activate) {
    if (!plugin_id || !activate || !valid_id(plugin_id)) return 0;
    Runtime &rt = state();
    // Registering the same id with the same function again succeeds and changes nothing. A
    // different function under a known id is refused, and the first one stays.
    auto it = rt.registered_plugins.find(plugin_id);
    if (it != rt.registered_plugins.end()) {
        if (it->second.activate != activate) return 0;
        return 1;
    }
    rt.registered_plugins[plugin_id].activate = activate;
    return 1;
}

int32_t internal_mod_register_exclusive_plugin(const char *plugin_id, const char *exclusive,
                                               rmod_callback activate) {
    if (!exclusive || !valid_id(exclusive)) return 0;
    // The plain registration applies its id and callback rules first and ensures that the entry
    // looked up next exists.
    if (!internal_mod_register_activation_plugin(plugin_id, activate)) return 0;
    RegisteredPlugin &reg = state().registered_plugins[plugin_id];
    // A new entry has no exclusive name, so this refusal can only meet a plugin registered
    // earlier, which keeps its name. Repeating the same name succeeds, and a plugin registered
    // without one gains it here.
    if (!reg.exclusive.empty() && reg.exclusive != exclusive) return 0;
    reg.exclusive = exclusive;
    return 1;
}

namespace {
// Keeps each function once, in order of first registration, which is also the order the frame tick
// calls them in. A repeat counts as success; null is refused.
int32_t add_callback(std::vector<Callback> &list, rmod_callback cb) {
    if (!cb) return 0;
    for (Callback c : list)
        if (c == cb) return 1;
    list.push_back(cb);
    return 1;
}
}  // namespace

int32_t internal_mod_register_frame_callback(rmod_callback callback) {
    return add_callback(state().frame_callbacks, callback);
}

int32_t internal_mod_register_reset_callback(rmod_callback callback) {
    return add_callback(state().reset_callbacks, callback);
}

void internal_mod_runtime_activate_plugins_c(void) { mod_runtime_activate_plugins(); }

void internal_mod_runtime_deactivate(void) { mod_runtime_deactivate(state()); }

void internal_mod_runtime_frame_tick_c(void) {
    Runtime &rt = state();
    // The loop runs over a copy because a callback may register another one, and growing the live
    // list would invalidate the iteration. A callback added during a tick first runs in the next
    // tick.
    const std::vector<Callback> copy = rt.frame_callbacks;
    const uint64_t generation = rt.generation;
    for (Callback cb : copy) {
        // Tested before each callback, so when one of them destroys the handle, the rest are
        // skipped.
        if (rt.generation != generation) break;
        if (cb) cb();
    }
}

int32_t internal_mod_option(const char *option_id, char *buffer, uint32_t capacity) {
    const ResolvedPlugin *p = state().current_plugin;
    // Options are served only while a plugin is current, and only that plugin's own. Result 0 also
    // covers an unknown id and a buffer that is too small.
    if (!p || !option_id || !buffer || capacity == 0) return 0;
    auto it = p->options.find(option_id);
    if (it == p->options.end()) return 0;
    return copy_out(it->second, buffer, capacity);
}

int32_t internal_mod_resource(const char *resource_id, char *buffer, uint32_t capacity) {
    const ResolvedPlugin *p = state().current_plugin;
    if (!p || !resource_id || !buffer || capacity == 0) return 0;
    auto it = p->resources.find(resource_id);
    // An empty path counts as no resource, so a result of 1 always comes with a non-empty path.
    if (it == p->resources.end() || it->second.empty()) return 0;
    return copy_out(it->second, buffer, capacity);
}

int32_t internal_mod_asset(const char *name, char *buffer, uint32_t capacity) {
    const ResolvedPlugin *p = state().current_plugin;
    if (!p || !name || !buffer || capacity == 0) return 0;
    if (!recomp::mods::safe_archive_name(name)) return 0;
    std::error_code ec;
    // Both paths are made canonical, with symbolic links resolved, so that the comparison below
    // works on real locations. This also requires both to exist; a missing asset gives 0.
    fs::path folder = fs::canonical(p->folder, ec);
    if (ec) return 0;
    fs::path file = fs::canonical(folder / name, ec);
    if (ec || !fs::is_regular_file(file, ec) || ec) return 0;
    // The resolved file must still lie inside the plugin's folder, since a link in it could lead
    // elsewhere. For folder /m/p, the file /m/p/a/b.png gives a/b.png and passes, while /m/x gives
    // ../x and is refused.
    fs::path rel = file.lexically_relative(folder);
    if (rel.empty() || *rel.begin() == "..") return 0;
    return copy_out(file.native(), buffer, capacity);
}
}
