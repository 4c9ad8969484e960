/*
 * Turns the package folders on disk into an in-memory catalog and answers which package version,
 * feature state and resource path currently count. A scan fills rt.packages, keyed by id and then
 * version; selected_package then picks one version per id by combining that catalog with
 * rt.selections. The feature lookups take a package and create missing entries in rt.selections,
 * so even a query can change the choices. A separate per-thread pointer, set by ActiveRuntime, is
 * what state() hands out.
 */
#include "mods/runtime.h"

#include <stdexcept>

#include "mods/archive.h"

namespace fs = std::filesystem;

namespace RevazeRov {

namespace {
thread_local Runtime *active_runtime = nullptr;

bool fail(std::string *error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}
}  // namespace

Runtime &state() {
    if (!active_runtime) throw std::logic_error("no active mod context");
    return *active_runtime;
}

// Scopes nest because each object keeps the pointer it replaced, so they must end in reverse order
// on the same thread. A null runtime is accepted and makes state() throw inside the scope.
ActiveRuntime::ActiveRuntime(Runtime *runtime) : saved_(active_runtime) {
    active_runtime = runtime;
}
ActiveRuntime::~ActiveRuntime() { active_runtime = saved_; }

bool scan(Runtime &rt, std::string *error) {
    using recomp::mods::inside;
    using recomp::mods::is_link;
    // Pointers obtained from selected_package point into this map and dangle from here on, even if
    // the scan then fails.
    rt.packages.clear();
    ++rt.generation;
    const fs::path catalog = rt.root / "packages";
    std::error_code ec;
    fs::create_directories(rt.root, ec);
    if (ec) return fail(error, "cannot create mods root: " + ec.message());
    // Checked before the catalog folder is created, so that nothing is made through a link.
    if (is_link(catalog) || !inside(rt.root, catalog))
        return fail(error, "package catalog must be inside the mods directory");
    fs::create_directories(catalog, ec);
    if (ec) return fail(error, "cannot create mods directory: " + ec.message());
    fs::directory_iterator outer(catalog, ec);
    if (ec) return fail(error, "cannot scan mods directory: " + ec.message());
    for (const fs::directory_entry &pkg_dir : outer) {
        fs::file_status s = pkg_dir.symlink_status();
        if (fs::is_symlink(s)) return fail(error, "package directories cannot be links");
        if (!fs::is_directory(s)) continue;
        fs::directory_iterator inner(pkg_dir.path(), ec);
        if (ec) return fail(error, "cannot scan mods directory: " + ec.message());
        for (const fs::directory_entry &ver_dir : inner) {
            fs::file_status vs = ver_dir.symlink_status();
            if (fs::is_symlink(vs)) return fail(error, "package versions cannot be links");
            if (!fs::is_directory(vs)) continue;
            const fs::path manifest = ver_dir.path() / "manifest.toml";
            fs::file_status ms = fs::symlink_status(manifest, ec);
            // A missing manifest is no error: the folder is skipped below as having no regular
            // file.
            if (ec && ec != std::errc::no_such_file_or_directory)
                throw fs::filesystem_error("cannot inspect manifest", manifest, ec);
            if (fs::is_symlink(ms)) return fail(error, "manifest cannot be a link");
            if (!fs::is_regular_file(ms)) continue;
            Package pkg;
            if (!read_manifest(manifest, pkg, error)) return false;
            if (pkg_dir.path().filename().string() != pkg.id ||
                ver_dir.path().filename().string() != pkg.version)
                return fail(error,
                            "package directory does not match manifest: " + manifest.native());
            pkg.folder = ver_dir.path();
            // The map keys are copies, because pkg itself is moved from in the same call.
            std::string id = pkg.id, version = pkg.version;
            rt.packages[id].insert_or_assign(version, std::move(pkg));
        }
    }
    return true;
}

const Package *selected_package(const Runtime &rt, const std::string &id) {
    auto it = rt.packages.find(id);
    if (it == rt.packages.end() || it->second.empty()) return nullptr;
    auto sel = rt.selections.find(id);
    if (sel != rt.selections.end() && !sel->second.version.empty()) {
        // A chosen version that is not installed falls through: with 1.2 chosen and 1.0 and 1.1
        // present, the result is 1.1, the last key in string order.
        auto v = it->second.find(sel->second.version);
        if (v != it->second.end()) return &v->second;
    }
    return &it->second.rbegin()->second;
}

FeatureSelection &feature_selection(Runtime &rt, const Package &pkg,
                                    const std::string &feature_id) {
    PackageSelection &ps = rt.selections[pkg.id];
    if (ps.version.empty()) ps.version = pkg.version;
    return ps.features[feature_id];
}

bool feature_enabled(Runtime &rt, const Package &pkg, const Feature &feature) {
    FeatureSelection &fs_ = feature_selection(rt, pkg, feature.id);
    // enabled_set stays false here, so the next call copies the default again.
    if (!fs_.enabled_set) fs_.enabled = feature.default_enabled;
    return fs_.enabled;
}

std::string resource_path(Runtime &rt, const Package &pkg, const Feature &feature,
                          const Resource &resource) {
    FeatureSelection &fs_ = feature_selection(rt, pkg, feature.id);
    auto it = fs_.resources.find(resource.id);
    return it == fs_.resources.end() ? std::string() : it->second;
}

}  // namespace RevazeRov
