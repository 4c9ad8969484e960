// Validation: whether the current choices can be played on the verified
// image, the findings that say why not, and the plugin plan.
#include "mods/digest.h"
#include "mods/runtime.h"

namespace fs = std::filesystem;

namespace RevazeRov {

namespace {

const char kConflict[] = "Two enabled features claim the same plugin or exclusive resource.";

// At most one finding for the chosen path of a resource; empty when fine.
std::string check_resource(const Resource &r, const std::string &path) {
    if (path.empty()) {
        if (!r.required) return {};
        return resource_is_directory(r) ? "Required: select a folder" : "Required: select a file";
    }
    std::error_code ec;
    fs::file_status s = fs::status(path, ec);
    if (resource_is_directory(r)) return !ec && fs::is_directory(s) ? "" : "Folder not found";
    if (ec || !fs::is_regular_file(s)) return "File not found";
    // A size of 0 in the manifest means that no size is declared, so the check is skipped. It runs
    // before the hash, which spares reading a whole file whose length is already wrong.
    if (r.size != 0) {
        std::uintmax_t n = fs::file_size(path, ec);
        if (ec || n != std::uintmax_t(r.size)) return "File size does not match";
    }
    if (!r.sha256.empty()) {
        std::string hex;
        // The digests are compared as text, so the manifest's string must match the form
        // sha256_file produces exactly.
        if (!sha256_file(path, hex, nullptr) || hex != r.sha256)
            return "Resource SHA-256 does not match";
    }
    return {};
}

}  // namespace

// Game id and ROM hash must match within the same target; a package without targets matches
// nothing.
bool target_matches(const Package &pkg, const Runtime &rt) {
    for (const Target &t : pkg.targets)
        if (t.game_id == rt.game_id && t.rom_sha256 == rt.rom_sha256) return true;
    return false;
}

// Findings are collected rather than stopping at the first, and ok means that there are none. The
// runtime is not const because the feature lookups add missing selections and copy defaults into
// them. The catalog is left alone, so the package pointers stay valid throughout.
ValidationResult validate(Runtime &rt) {
    ValidationResult result;
    std::map<std::string, ResolvedPlugin> claims;
    auto add = [&](Diagnostic d) { result.diagnostics.push_back(std::move(d)); };
    // Copy the ids first: the lookups below only read packages, but the ids
    // keep the walk independent of the map it reads.
    std::vector<std::string> ids;
    for (const auto &entry : rt.packages) ids.push_back(entry.first);
    for (const std::string &id : ids) {
        const Package *pkg = selected_package(rt, id);
        if (!pkg) continue;
        for (const Feature &f : pkg->features) {
            // Disabled features produce no findings, so an installed package for another game does
            // no harm while its features are off.
            if (!feature_enabled(rt, *pkg, f)) continue;
            if (!target_matches(*pkg, rt)) {
                add({pkg->id, f.id, "", "", "target:" + rt.game_id,
                     "This feature does not support the selected stock ROM."});
                // With the wrong target, the remaining checks would only add noise, so this
                // feature gets one finding and claims no plugin.
                continue;
            }
            for (const std::string &item : f.requires_) {
                size_t slash = item.find('/');
                // An item without a slash names a package and a feature of the same id: "a/b" asks
                // for feature b of package a, while "a" asks for feature a of package a.
                std::string pkg_part = slash == std::string::npos ? item : item.substr(0, slash);
                std::string feat_part = slash == std::string::npos ? item : item.substr(slash + 1);
                const Package *other = selected_package(rt, pkg_part);
                const Feature *of = other ? find_feature(*other, feat_part) : nullptr;
                // A null of also covers a missing package, so other is dereferenced only when it
                // was found. A feature that is on by default satisfies the requirement without a
                // stored choice.
                if (!of || !feature_enabled(rt, *other, *of))
                    add({pkg->id, f.id, "", "", "requires:" + item,
                         "Required feature is not enabled."});
            }
            for (const Resource &r : pkg->resources) {
                if (r.feature != f.id) continue;
                std::string finding = check_resource(r, resource_path(rt, *pkg, f, r));
                if (!finding.empty()) add({pkg->id, f.id, "", "", "resource:" + r.id, finding});
            }
            for (const std::string &plugin_id : f.plugins) {
                auto reg = rt.registered_plugins.find(plugin_id);
                if (reg == rt.registered_plugins.end() || !reg->second.activate) {
                    add({pkg->id, f.id, "", "", "plugin:" + plugin_id,
                         "The executable does not provide this trusted plugin."});
                    continue;
                }
                ResolvedPlugin rp;
                rp.plugin = plugin_id;
                rp.package = pkg->id;
                rp.feature = f.id;
                rp.activate = reg->second.activate;
                rp.folder = pkg->folder;
                FeatureSelection &sel = feature_selection(rt, *pkg, f.id);
                for (const Resource &r : pkg->resources) {
                    if (r.feature != f.id) continue;
                    auto it = sel.resources.find(r.id);
                    // Each resource of the feature gets an entry, with an empty string where no
                    // path is chosen. Using find avoids adding entries to the selection.
                    rp.resources[r.id] = it == sel.resources.end() ? std::string() : it->second;
                }
                for (const Option &o : pkg->options) {
                    if (o.feature != f.id) continue;
                    auto it = sel.values.find(o.id);
                    rp.options[o.id] = it == sel.values.end() ? o.default_ : it->second;
                }
                // Plugins that share an exclusive name share one key and so exclude each other,
                // even with different ids. Without such a name, a plugin conflicts only with a
                // second claim on its own id.
                std::string key = reg->second.exclusive.empty()
                                      ? "plugin:" + plugin_id
                                      : "exclusive:" + reg->second.exclusive;
                auto held = claims.find(key);
                if (held != claims.end()) {
                    // The first claimant keeps the key, and the conflict is reported once from
                    // each side. With three claimants A, B and C, the pairs are A with B and A
                    // with C, four findings in all.
                    add({pkg->id, f.id, held->second.package, held->second.feature, key,
                         kConflict});
                    add({held->second.package, held->second.feature, pkg->id, f.id, key,
                         kConflict});
                    continue;
                }
                claims.emplace(key, std::move(rp));
            }
        }
    }
    // The plan comes out in order of claim key, not of package, so keys starting with "exclusive:"
    // precede those starting with "plugin:".
    for (auto &entry : claims) result.plugins.push_back(std::move(entry.second));
    result.ok = result.diagnostics.empty();
    return result;
}

// The plan is stored even when the verdict is negative, so rt.plugins has to be read together with
// rt.valid. The active_ fields are not touched here.
void revalidate(Runtime &rt) {
    ValidationResult r = validate(rt);
    rt.valid = r.ok;
    rt.diagnostics = std::move(r.diagnostics);
    rt.plugins = std::move(r.plugins);
}

}  // namespace RevazeRov
