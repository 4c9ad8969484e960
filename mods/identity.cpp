// The active mod identity: one SHA-256 over a length-prefixed stream that
// names the target image, every package with an enabled feature (with the
// digest of every file of its folder), every enabled feature, its option
// values and the content of its chosen resources.
#include <new>

#include "base/sha256.h"
#include "mods/archive.h"
#include "mods/digest.h"
#include "mods/runtime.h"

namespace fs = std::filesystem;

namespace RevazeRov {

namespace {

// The shared text for each refusal decided in identity_content itself; a failed digest keeps the
// message sha256_file gave instead.
const char kContentError[] =
    "Active mod contents are linked, unsupported, unreadable or exceed package limits";
// Limits for walking one folder: entries count subfolders as well as files, depth 0 is a direct
// child, and the byte sum covers the regular files.
constexpr size_t kMaxEntries = 4096;
constexpr int kMaxDepth = 16;
constexpr std::uintmax_t kMaxBytes = 0x10000000;

bool fail(std::string *error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

// Writes the length as eight bytes, lowest first, then the text without a terminator. The length
// marks where a string ends, so "ab" followed by "c" gives other bytes than "a" followed by "bc".
void identity_text(std::vector<uint8_t> &stream, const std::string &text) {
    uint64_t n = text.size();
    for (int i = 0; i < 8; ++i) stream.push_back(uint8_t(n >> (8 * i)));
    stream.insert(stream.end(), text.begin(), text.end());
}

// Appends "file" and a digest, or "directory", a file count and name and digest pairs. A failure
// can leave part of this in stream, so the caller has to drop the stream.
bool identity_content(const fs::path &path, std::vector<uint8_t> &stream, std::string *error) {
    if (path.empty()) return fail(error, kContentError);
    std::error_code ec;
    fs::file_status s = fs::symlink_status(path, ec);
    if (ec || fs::is_symlink(s)) return fail(error, kContentError);
    std::string hex;
    if (fs::is_regular_file(s)) {
        if (!sha256_file(path, hex, error)) return false;
        identity_text(stream, "file");
        identity_text(stream, hex);
        return true;
    }
    if (!fs::is_directory(s)) return fail(error, kContentError);
    // Normalizing first means that a path such as "/tmp/.." is recognized as the root folder too
    // and refused before a walk of the whole file system starts.
    fs::path absolute = fs::absolute(path).lexically_normal();
    if (absolute == absolute.root_path()) return fail(error, kContentError);
    // The map orders files by relative name, so the order in which the file system lists them
    // cannot change the identity.
    std::map<std::string, fs::path> files;
    size_t count = 0;
    std::uintmax_t total = 0;
    fs::recursive_directory_iterator it(path, fs::directory_options::none, ec), end;
    if (ec) return fail(error, kContentError);
    for (; it != end; it.increment(ec)) {
        if (ec) return fail(error, kContentError);
        if (++count > kMaxEntries) return fail(error, kContentError);
        if (it.depth() > kMaxDepth) return fail(error, kContentError);
        fs::file_status es = it->symlink_status(ec);
        if (ec || fs::is_symlink(es)) return fail(error, kContentError);
        if (!recomp::mods::inside(path, it->path())) return fail(error, kContentError);
        if (fs::is_directory(es)) continue;
        if (!fs::is_regular_file(es)) return fail(error, kContentError);
        std::uintmax_t size = it->file_size(ec);
        // total never exceeds kMaxBytes, so the subtraction cannot wrap, while total + size could
        // for a huge size.
        if (ec || size > kMaxBytes - total) return fail(error, kContentError);
        total += size;
        files.emplace(it->path().lexically_relative(path).generic_string(), it->path());
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop before
    // its own check runs. Without this test a half-read folder would get an identity.
    if (ec) return fail(error, kContentError);
    identity_text(stream, "directory");
    identity_text(stream, std::to_string(files.size()));
    for (const auto &[rel, full] : files) {
        if (!sha256_file(full, hex, error)) return false;
        identity_text(stream, rel);
        identity_text(stream, hex);
    }
    return true;
}

// The digest is written as the last step, so it is unchanged on failure. Exceptions from
// allocation or path handling end in the catch below.
bool active_identity(Runtime &rt, std::array<uint8_t, 32> &digest, std::string *error) {
    try {
        std::vector<uint8_t> s;
        identity_text(s, "vb-active-mods-v1");
        identity_text(s, rt.game_id);
        identity_text(s, rt.rom_sha256);
        // The ids are copied first, so no iterator into rt.packages is held while the calls below
        // receive rt by mutable reference.
        std::vector<std::string> ids;
        for (const auto &entry : rt.packages) ids.push_back(entry.first);
        for (const std::string &id : ids) {
            const Package *pkg = selected_package(rt, id);
            if (!pkg) continue;
            std::vector<const Feature *> on;
            for (const Feature &f : pkg->features)
                if (feature_enabled(rt, *pkg, f)) on.push_back(&f);
            if (on.empty()) continue;
            identity_text(s, "package");
            identity_text(s, pkg->id);
            identity_text(s, pkg->version);
            if (!identity_content(pkg->folder, s, error)) return false;
            for (const Feature *f : on) {
                identity_text(s, "feature");
                identity_text(s, f->id);
                FeatureSelection &sel = feature_selection(rt, *pkg, f->id);
                for (const Option &o : pkg->options) {
                    if (o.feature != f->id) continue;
                    auto v = sel.values.find(o.id);
                    identity_text(s, "option");
                    identity_text(s, o.id);
                    // An option without a stored value enters with its default, so leaving it
                    // alone and storing that same default give one identity.
                    identity_text(s, v == sel.values.end() ? o.default_ : v->second);
                }
                for (const Resource &r : pkg->resources) {
                    if (r.feature != f->id) continue;
                    identity_text(s, "resource");
                    identity_text(s, r.id);
                    std::string chosen = resource_path(rt, *pkg, *f, r);
                    if (chosen.empty()) {
                        // The marker takes the place of the content, so a resource without a
                        // choice still differs from a chosen file or folder.
                        identity_text(s, "unselected");
                    } else if (!identity_content(chosen, s, error)) {
                        return false;
                    }
                }
            }
        }
        base_sha256(s.data(), s.size(), digest.data());
        return true;
    } catch (const std::exception &) {
        return fail(error, "Cannot allocate or inspect active mod identity");
    }
}

}  // namespace RevazeRov
