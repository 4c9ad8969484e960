// "state.toml", the user's mod choices. Written as a whole through the
// durable replace of base/ (temporary file synced, renamed over the old
// file, folder synced), so a power cut leaves the old or the new choices.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "base/durable_file.h"
#include "mods/archive.h"
#include "mods/runtime.h"

namespace fs = std::filesystem;

namespace RevazeRov {

// The newline escape matters most, because read_state_text cuts the file at raw newlines before it
// looks at quotes. The three characters a, newline, b come out as six: quote, a, backslash, n, b,
// quote. Bytes without a case of their own pass through unchanged.
std::string quote_toml(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// The maps are walked in key order, so equal selections give identical text. Packages come first
// as a group: when the reader reaches a resource without a feature id, it looks up the selected
// package, and that needs the version to be known already.
std::string write_state_text(const Selections &selections) {
    std::string s = "format_version = 1\n";
    for (const auto &[id, ps] : selections)
        s += "\n[[package]]\nid = " + quote_toml(id) + "\nversion = " + quote_toml(ps.version) +
             "\n";
    for (const auto &[id, ps] : selections) {
        for (const auto &[fid, fsel] : ps.features) {
            s += "\n[[feature]]\npackage_id = " + quote_toml(id) + "\nid = " + quote_toml(fid) +
                 "\nenabled = " + (fsel.enabled ? "true" : "false") + "\n";
            if (!fsel.values.empty()) {
                // This table names no owner; the reader files its keys under the feature table
                // read last. It therefore has to follow its own feature and precede the resource
                // tables, whose headers clear the current ids.
                s += "\n[feature.values]\n";
                for (const auto &[key, value] : fsel.values)
                    s += key + " = " + quote_toml(value) + "\n";
            }
            for (const auto &[rid, path] : fsel.resources) {
                // An empty path means nothing is chosen, and resource_path returns an empty string
                // for an absent entry too, so leaving it out loses nothing.
                if (path.empty()) continue;
                s += "\n[[resource]]\npackage_id = " + quote_toml(id) +
                     "\nfeature_id = " + quote_toml(fid) + "\nid = " + quote_toml(rid) +
                     "\npath = " + quote_toml(path) + "\n";
            }
        }
    }
    return s;
}

// A line-by-line state machine: sec holds the current table, and pkg, feat and res hold the ids
// read in it so far. Lines that do not fit are skipped without an error. Entries are merged into
// rt.selections, so the caller clears it first if it wants only the file's choices.
void read_state_text(Runtime &rt, const std::string &text) {
    enum class Sec { None, Package, Feature, Values, Resource } sec = Sec::None;
    std::string pkg, feat, res;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string_view raw =
            std::string_view(text).substr(at, nl == std::string::npos ? nl : nl - at);
        // A last line without a newline is still read: in "a\nb" the second pass starts at 2,
        // finds no newline, takes "b" and sets at to 3, which ends the loop.
        at = nl == std::string::npos ? text.size() : nl + 1;
        std::string line = trim(strip_comment(raw));
        if (line.empty()) continue;
        if (line == "[[package]]" || line == "[[feature]]" || line == "[[resource]]") {
            sec = line == "[[package]]"   ? Sec::Package
                  : line == "[[feature]]" ? Sec::Feature
                                          : Sec::Resource;
            // Ids must not leak from one table into the next, or a resource without a feature id
            // would be filed under the previous table's feature.
            pkg.clear();
            feat.clear();
            res.clear();
            continue;
        }
        if (line == "[feature.values]") {
            // The ids are kept here on purpose, as they say which feature the values belong to.
            sec = Sec::Values;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(std::string_view(line).substr(0, eq));
        std::string value = trim(std::string_view(line).substr(eq + 1));
        std::string v;
        bool b = false;
        // Keys that set a current id directly keep what parse_string left,
        // as an older reader did; no entry is created from a bad value.
        auto set_id = [&](std::string &target) {
            bool ok = parse_string(value, v);
            target = v;
            return ok;
        };
        switch (sec) {
            case Sec::None: break;
            case Sec::Package:
                if (key == "id") {
                    if (set_id(pkg)) rt.selections[pkg];
                } else if (key == "version" && !pkg.empty() && parse_string(value, v)) {
                    rt.selections[pkg].version = v;
                }
                break;
            case Sec::Feature:
                if (key == "package_id") {
                    if (set_id(pkg)) rt.selections[pkg];
                } else if (key == "id") {
                    // The entry is created as soon as both ids are known, so a feature table
                    // without an enabled line still leaves a selection, with enabled_set false.
                    if (set_id(feat) && !pkg.empty()) rt.selections[pkg].features[feat];
                } else if (key == "enabled" && !pkg.empty() && !feat.empty() &&
                           parse_bool(value, b)) {
                    FeatureSelection &f = rt.selections[pkg].features[feat];
                    f.enabled = b;
                    // Marks an explicit choice, which stops feature_enabled from overwriting it
                    // with the manifest's default.
                    f.enabled_set = true;
                }
                break;
            case Sec::Values:
                if (!pkg.empty() && !feat.empty() && parse_string(value, v))
                    rt.selections[pkg].features[feat].values[key] = v;
                break;
            case Sec::Resource:
                if (key == "package_id") {
                    if (set_id(pkg)) rt.selections[pkg];
                } else if (key == "feature_id") {
                    if (set_id(feat) && !pkg.empty()) rt.selections[pkg].features[feat];
                } else if (key == "id") {
                    if (!set_id(res) || pkg.empty()) break;
                    if (feat.empty()) {
                        // An older file: the first feature owning a resource of this id.
                        const Package *p = selected_package(rt, pkg);
                        // This search needs a filled catalog, so scan has to run before the state
                        // is read. Without a matching package or resource, feat stays empty and
                        // the entry is dropped. A match stays in feat, so the path line that
                        // follows reaches the same feature.
                        if (p)
                            for (const Feature &f : p->features)
                                for (const Resource &r : p->resources)
                                    if (feat.empty() && r.feature == f.id && r.id == res)
                                        feat = f.id;
                        if (feat.empty()) break;
                    }
                    rt.selections[pkg].features[feat].resources[res];
                } else if (key == "path" && !pkg.empty() && !feat.empty() && !res.empty() &&
                           parse_string(value, v)) {
                    rt.selections[pkg].features[feat].resources[res] = v;
                }
                break;
        }
    }
}

bool read_state(Runtime &rt) {
    rt.selections.clear();
    const fs::path path = rt.root / "state.toml";
    // No file is the normal first start and yields empty choices. The link itself is examined, so
    // a dangling link counts as present and fails at the open below instead of passing for a first
    // start.
    if (!fs::exists(fs::symlink_status(path))) return true;
    // Not larger than a manifest may be; non-blocking so a FIFO never hangs.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    // The type is checked on the open descriptor, not on the path, so the object checked is the
    // one that is read. The order of the tests keeps fstat away from a failed open.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        rt.error = "cannot read mod state";
        return false;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    read_state_text(rt, text);
    return true;
}

bool write_state(Runtime &rt) {
    std::string text = write_state_text(rt.selections);
    std::error_code ec;
    fs::create_directories(rt.root, ec);
    const fs::path tmp = rt.root / "state.toml.tmp", path = rt.root / "state.toml";
    if (recomp::mods::is_link(tmp) || recomp::mods::is_link(path)) {
        rt.error = "Mod state paths cannot be links";
        return false;
    }
    recomp_atomic_file *f = recomp_atomic_file_begin(path.c_str(), text.size());
    if (!f) {
        rt.error = "cannot write mod state";
        return false;
    }
    // A failed write is aborted before commit is reached, so incomplete text is not published as
    // the new state.
    if (!recomp_atomic_file_write(f, text.data(), text.size())) {
        recomp_atomic_file_abort(f);
        rt.error = "cannot finish writing mod state";
        return false;
    }
    if (!recomp_atomic_file_commit(f)) {
        rt.error = std::string("cannot publish mod state: ") + recomp_atomic_file_last_error();
        return false;
    }
    return true;
}

}  // namespace RevazeRov
