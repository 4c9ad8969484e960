// The mod pages' shared rules: listing, order, search, feature changes and
// the resource pickers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/mods/mod_pages.h"

namespace {

// Shown when there is no provider, or when its last_error is missing or gives null or an empty
// text.
constexpr const char *kFailed = "The mod operation failed.";

void set_message(LauncherModel *m, const char *text) {
    copy_str(m->mod_message, sizeof m->mod_message, text);
}

bool same(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

int bytes_cmp(const char *a, const char *b) {
    // strcmp compares as unsigned char, which is the byte order.
    return std::strcmp(a, b);
}

// Folds ASCII letters only, independent of the locale; the bytes of multi-byte characters pass
// through unchanged, so accented letters match only in the same case.
std::string lowered(const std::string &s) {
    std::string out = s;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return out;
}

// Both sides are folded, so the case of the typed text does not matter. A null or empty search
// matches everything.
bool contains_lowered(const char *search, const std::string &haystack) {
    if (!search || !*search) return true;
    return lowered(haystack).find(lowered(search)) != std::string::npos;
}

// A hidden feature passes only while it is enabled and the provider's hide_hidden is 0; without a
// provider hide_hidden counts as 0. So a hidden feature drops out of the lists as soon as it is
// switched off.
bool hidden_passes(const RecompLauncherCModProvider *p, const RecompLauncherCModFeature &f) {
    if (!f.hidden) return true;
    return f.enabled && (!p || p->hide_hidden == 0);
}

}  // namespace

bool mod_settings_page_package(const char *package_id) {
    for (const char *id : kSettingsPagePackageIds)
        if (same(id, package_id)) return true;
    return false;
}

// Excludes just the one settings package, while mod_feature_shown excludes every package in
// kSettingsPagePackageIds. A null feature is not listed.
bool launcher_mod_feature_listed(const RecompLauncherCModProvider *p,
                                 const RecompLauncherCModFeature *f) {
    if (!f || same(f->package_id, "psx.runtime.settings")) return false;
    return hidden_passes(p, *f);
}

// Gives 0 only when hide_hidden is set and the package has readable features that are all hidden.
// A package without features stays listed, as does every package when the provider cannot
// enumerate.
int launcher_mod_package_listed(const RecompLauncherCModProvider *p, const char *package_id) {
    if (!p || !p->features || !p->feature_get || p->hide_hidden == 0) return 1;
    const int n = p->features(p->user);
    if (n <= 0) return 1;
    bool found = false;
    for (int i = 0; i < n; i++) {
        RecompLauncherCModFeature f{};
        if (!p->feature_get(p->user, i, &f) || !same(f.package_id, package_id)) continue;
        if (!f.hidden) return 1;
        found = true;
    }
    return found ? 0 : 1;
}

bool mod_feature_less(const ModFeatureListItem &a, const ModFeatureListItem &b) {
    const RecompLauncherCModFeature &x = a.feature, &y = b.feature;
    const bool ax = same(x.group, "Advanced"), ay = same(y.group, "Advanced");
    // Reached when exactly one side is "Advanced": a sorts first only if b is that one. With a in
    // "Advanced" and b in "Video" ay is false, so "Video" comes first.
    if (ax != ay) return ay;
    if (int c = bytes_cmp(x.group, y.group)) return c < 0;
    const bool dx = same(x.id, "debug-server"), dy = same(y.id, "debug-server");
    if (dx != dy) return dy;
    if (int c = bytes_cmp(x.name, y.name)) return c < 0;
    if (int c = bytes_cmp(x.package_id, y.package_id)) return c < 0;
    // The id settles the last tie, so two features of one package with the same name still get a
    // fixed order, whatever the enumeration order was.
    return bytes_cmp(x.id, y.id) < 0;
}

bool mod_text_matches(const char *search, const RecompLauncherCModPackage &p) {
    if (!search || !*search) return true;
    // The fields are joined with single spaces, so a search can span two neighbours: name "Foo"
    // and id "bar" are found by "foo bar".
    std::string h = p.name;
    for (const char *part : {p.id, p.author, p.description}) {
        h += ' ';
        h += part;
    }
    return contains_lowered(search, h);
}

bool mod_feature_text_matches(const char *search, const RecompLauncherCModFeature &f) {
    if (!search || !*search) return true;
    std::string h = f.name;
    for (const char *part :
         {f.id, f.group, f.author, f.description, f.package_name, f.package_id, f.status}) {
        h += ' ';
        h += part;
    }
    // Makes the channel searchable as a word. Upper case is harmless here because contains_lowered
    // folds it; other channel values add nothing.
    if (f.channel == 1) h += " EXPERIMENTAL";
    else if (f.channel == 2) h += " DEVELOPER";
    return contains_lowered(search, h);
}

// Scans the enumeration and takes the first match; unreadable entries are skipped, and out is
// written only when the result is true.
bool diagnostic_sibling(const RecompLauncherCModProvider *p, const RecompLauncherCModFeature &f,
                        const char *id, RecompLauncherCModFeature *out) {
    if (!p || !p->features || !p->feature_get) return false;
    const int n = p->features(p->user);
    for (int i = 0; i < n; i++) {
        RecompLauncherCModFeature s{};
        if (!p->feature_get(p->user, i, &s)) continue;
        if (!same(s.package_id, f.package_id) || !same(s.id, id)) continue;
        if (out) *out = s;
        return true;
    }
    return false;
}

bool mod_feature_shown(const RecompLauncherCModProvider *p, const RecompLauncherCModFeature &f,
                       bool with_osd_rule) {
    if (mod_settings_page_package(f.package_id)) return false;
    if (!hidden_passes(p, f)) return false;
    // The "osd" feature gives way when its package also has an "inputs" feature. The sibling
    // counts even when it is itself hidden or disabled.
    if (with_osd_rule && same(f.id, "osd") && diagnostic_sibling(p, f, "inputs", nullptr))
        return false;
    return true;
}

void mod_note_error(LauncherModel *m) {
    if (!m) return;
    const RecompLauncherCModProvider *p = m->mod_provider;
    const char *text = p && p->last_error ? p->last_error(p->user) : nullptr;
    set_message(m, text && *text ? text : kFailed);
}

void mod_refresh_bios(LauncherModel *m) {
    if (m && m->uses_bios && m->bios_check) launcher_model_refresh_bios_status(m);
}

void change_mod_feature(LauncherModel *m, const RecompLauncherCModFeature &f, bool on) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (!p) {
        set_message(m, kFailed);
        mod_refresh_bios(m);
        return;
    }
    // The hidden part mirrors hidden_passes: a hidden feature can be changed only while it is
    // enabled and hide_hidden is 0. The provider's enable is not called for a refused change.
    const bool refused = !p->enable || !launcher_model_can_open_mods(m) ||
                         same(f.package_id, "psx.runtime.settings") ||
                         (f.hidden && (p->hide_hidden != 0 || !f.enabled));
    if (refused) {
        mod_note_error(m);
        mod_refresh_bios(m);
        return;
    }
    // Own copies, so the steps after enable do not depend on the caller's feature record staying
    // unchanged.
    const std::string package_id = f.package_id, feature_id = f.id;
    const int rc = p->enable(p->user, package_id.c_str(), feature_id.c_str(), on ? 1 : 0);
    if (rc && on) prompt_missing_mod_resources(m, package_id.c_str(), feature_id.c_str(), 0);
    if (!rc) mod_note_error(m);
    mod_refresh_bios(m);
}

// Works in two passes: it reads every feature first, then switches them off one by one. A failed
// read therefore ends the operation before anything has changed.
void disable_all_mod_features(LauncherModel *m) {
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    if (!p || !p->features || !p->feature_get || !p->enable) return;
    const int n = p->features(p->user);
    std::vector<RecompLauncherCModFeature> all;
    for (int i = 0; i < n; i++) {
        RecompLauncherCModFeature f{};
        if (!p->feature_get(p->user, i, &f)) {
            mod_note_error(m);
            return;
        }
        all.push_back(f);
    }
    // Indices into all of the features this call has switched off, needed to undo them if a later
    // one is refused.
    std::vector<size_t> switched;
    for (size_t i = 0; i < all.size(); i++) {
        const RecompLauncherCModFeature &f = all[i];
        // Features that are already off are skipped, so the undo below never enables one that was
        // off before.
        if (mod_settings_page_package(f.package_id) || (f.hidden && p->hide_hidden) || !f.enabled)
            continue;
        if (p->enable(p->user, f.package_id, f.id, 0)) {
            switched.push_back(i);
            continue;
        }
        const char *why = p->last_error ? p->last_error(p->user) : nullptr;
        // Copied before the undo, because the text belongs to the provider and the enable calls
        // below may replace it.
        const std::string reason = why ? why : "";
        // Undoes in reverse order: if A and B went off and C is refused, B is enabled again first,
        // then A.
        for (auto it = switched.rbegin(); it != switched.rend(); ++it)
            p->enable(p->user, all[*it].package_id, all[*it].id, 1);
        if (!reason.empty()) set_message(m, reason.c_str());
        else mod_note_error(m);
        return;
    }
    mod_refresh_bios(m);
    set_message(m, "All mod features disabled. Changes apply on PLAY.");
}

// ---- Resources ----------------------------------------------------------------

namespace {

// The terminator is handled like a comma, so the last piece is stored too. Empty pieces are
// dropped and spaces are kept: "*.bin,,*.iso" gives two patterns. The text must not be null.
std::vector<std::string> split_patterns(const char *text) {
    std::vector<std::string> out;
    std::string piece;
    for (const char *c = text;; c++) {
        if (*c == ',' || *c == 0) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
            if (!*c) break;
        } else {
            piece.push_back(*c);
        }
    }
    return out;
}

bool folder_format(const char *format) {
    return same(format, "directory") || same(format, "folder");
}

}  // namespace

// Opens a picker and handles the answer in done, either by setting the path directly or by
// starting an import job. The early returns, for a managed resource or a provider that can do
// neither, never call follow_up.
void pick_mod_feature_resource(LauncherModel *m, const char *package_id, const char *feature_id,
                               const RecompLauncherCModResource &r, ModResourceFollowUp follow_up) {
    if (!m || !m->mod_provider || same(r.format, "managed")) return;
    const RecompLauncherCModProvider *p = m->mod_provider;
    // A resource marked for import falls back to resource_set when the provider has no
    // import_resource.
    const bool import = r.import && p->import_resource;
    if (!import && !p->resource_set) return;
    const std::string pkg = package_id ? package_id : "", feat = feature_id ? feature_id : "";
    const std::string id = r.id, label = r.label;
    // Captures strings by value because the answer may come after r and the id pointers are gone.
    // The model and provider are captured as plain pointers and must outlive the pick.
    auto done = [m, p, pkg, feat, id, label, import, follow_up](const char *path) {
        auto follow = [&](const char *at, bool ok) {
            if (follow_up) follow_up(at, ok);
        };
        if (!path) {
            follow(nullptr, false);
            return;
        }
        if (!import) {
            if (p->resource_set(p->user, pkg.c_str(), feat.c_str(), id.c_str(), path)) {
                char text[256];
                std::snprintf(text, sizeof text, "%s verified. Changes apply on PLAY.",
                              label.c_str());
                set_message(m, text);
                follow(path, true);
            } else {
                mod_note_error(m);
                follow(path, false);
            }
            return;
        }
        // Checked again at answer time, since a job may have started or the provider may have
        // changed while the picker was open.
        if (m->job_busy || !m->mod_provider || !m->mod_provider->import_resource) {
            follow(path, false);
            return;
        }
        const char *image = launcher_model_effective_rom_path(m);
        if (!image || !*image) {
            set_message(m, "Select your game image before importing content.");
            follow(path, false);
            return;
        }
        // Ids of 1 to 95 bytes pass and 96 is refused; the picked path must have 1 to 1023 bytes.
        auto bad_id = [](const std::string &s) { return s.empty() || s.size() > 95; };
        const size_t plen = std::strlen(path);
        if (bad_id(pkg) || bad_id(feat) || bad_id(id) || plen == 0 || plen > 1023 ||
            std::strlen(image) > 1023) {
            set_message(m, "The selected resource path is too long or invalid.");
            follow(path, false);
            return;
        }
        launcher_model_start_mod_import(m, pkg.c_str(), feat.c_str(), id.c_str(), path);
        // The import has only been started, so its result is unknown and ok stays false. For
        // prompt_missing_mod_resources this ends the chain of prompts without a "not selected"
        // message, because the path is not null.
        follow(path, false);
    };
    if (folder_format(r.format)) {
        ui_pick_folder(m, r.label, done);
    } else {
        ui_pick_file(m, r.label, split_patterns(r.file_patterns),
                     r.file_description[0] ? r.file_description : nullptr, done);
    }
}

// Asks for one missing resource at a time: it finds the first from start on and lets the follow-up
// continue behind it. If 0 is selected and 1 and 2 are missing, it asks for 1, and once that is
// accepted calls itself with start 2. Both ids must be non-null.
void prompt_missing_mod_resources(LauncherModel *m, const char *package_id, const char *feature_id,
                                  int start) {
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    if (!p || !p->resource_count || !p->resource_get) return;
    if (!p->resource_set && !p->import_resource) return;
    const int n = p->resource_count(p->user, package_id, feature_id);
    for (int i = start; i < n; i++) {
        RecompLauncherCModResource r{};
        if (!p->resource_get(p->user, package_id, feature_id, i, &r)) continue;
        // Optional, already selected and managed resources need no question.
        if (!r.required || r.selected_path[0] || same(r.format, "managed")) continue;
        const std::string pkg = package_id, feat = feature_id, label = r.label;
        pick_mod_feature_resource(
            m, package_id, feature_id, r, [m, pkg, feat, label, i](const char *path, bool ok) {
                if (ok) {
                    prompt_missing_mod_resources(m, pkg.c_str(), feat.c_str(), i + 1);
                } else if (!path) {
                    // Only a pick without a path gets this text. A path that was refused leaves
                    // the message alone, so the reason written by the pick handler stays visible.
                    char text[256];
                    std::snprintf(text, sizeof text,
                                  "%s not selected. Select it under Files before PLAY.",
                                  label.c_str());
                    set_message(m, text);
                }
            });
        // Stops after one request; going on would open further pickers before the first is
        // answered.
        return;
    }
}
