// The overlay table: the preloaded packages first, then everything of the
// built-in table, reached through the same slots.
#include <cstdio>
#include <cstring>

#include "app/app_config.h"
#include "app/app_preloaded.h"

using namespace genesis_preloaded_mod;

namespace {

// Fills the fixed-size fields of the C records. snprintf cuts longer text at size - 1 bytes and
// still ends it with a zero, and the %s format keeps percent signs in mod text literal. size must
// be that of the array itself, so callers pass sizeof of the field.
void put(char *dst, size_t size, const std::string &text) {
    std::snprintf(dst, size, "%s", text.c_str());
}

// Picks the route of the calls that name a package by id: true means the preloaded store answers,
// while false, also for a null id, hands the call to the built-in table. An id that both tables
// carry therefore reaches the preloaded package.
bool is_own(const char *package_id) {
    if (!package_id) return false;
    for (const Package &p : packages)
        if (p.id == package_id) return true;
    return false;
}

// The pointer leads into packages itself, not to a copy, so edits made through it last. Callers
// take the mutex before they look up and keep it while they use the result.
Package *own(const char *package_id) {
    for (Package &p : packages)
        if (p.id == package_id) return &p;
    return nullptr;
}

// A null package gives null, as a null feature does in option_of, so callers can chain the lookups
// and test only the last result.
Feature *feature_of(Package *p, const char *feature_id) {
    if (!p || !feature_id) return nullptr;
    for (Feature &f : p->features)
        if (f.id == feature_id) return &f;
    return nullptr;
}

Option *option_of(Feature *f, const char *option_id) {
    if (!f || !option_id) return nullptr;
    for (Option &o : f->options)
        if (o.id == option_id) return &o;
    return nullptr;
}

// Hidden features count too. The total has to agree with the walk in overlay_feature_get, because
// it is also the index at which the built-in features begin.
int own_features() {
    int n = 0;
    for (const Package &p : packages) n += (int)p.features.size();
    return n;
}

// The feature's note: its status, else the mismatch note of an enabled
// feature whose package was not made for the selected image.
std::string shown(const Package &p, const Feature &f) {
    // A disabled feature is silent only while it has no status; with one, the next line still
    // shows it.
    if (!f.enabled && f.status.empty()) return "";
    if (!f.status.empty()) return f.status;
    // Without an image hash there is nothing to compare, so no mismatch is reported. Once a hash
    // is set, one matching target is enough, and a package that lists no targets counts as a
    // mismatch.
    if (!image_hash.empty()) {
        for (const std::string &t : p.targets)
            if (t == image_hash) return "";
        return kMismatchNote;
    }
    return "";
}

// Shared last step of the edits, run with the mutex held. Dropping the status matters because
// shown prefers it: after an edit the note depends only on the enabled flag and the image targets.
void changed(Feature &f) {
    f.touched = true;
    f.status.clear();
    edit_error.clear();
}

int overlay_package_count(void *user) {
    // A missing built-in table or an empty slot counts as zero entries, so the preloaded packages
    // are still listed.
    const int rest = base && base->package_count ? base->package_count(user) : 0;
    return (int)packages.size() + rest;
}

int overlay_features(void *user) {
    const int rest = base && base->features ? base->features(user) : 0;
    return own_features() + rest;
}

int overlay_package_get(void *user, int index, RecompLauncherCModPackage *out) {
    const int n = (int)packages.size();
    // Indexes past the preloaded packages belong to the built-in table, which counts from 0: with
    // 2 preloaded packages, index 3 becomes its index 1. A negative index is never passed on,
    // since n is at least 0.
    if (index >= n) return base && base->package_get ? base->package_get(user, index - n, out) : 0;
    if (index < 0 || !out) return 0;
    std::lock_guard<std::mutex> g(mutex);
    const Package &p = packages[(size_t)index];
    *out = RecompLauncherCModPackage{};
    put(out->id, sizeof out->id, p.id);
    put(out->version, sizeof out->version, p.version);
    put(out->name, sizeof out->name, p.name);
    put(out->author, sizeof out->author, p.author);
    put(out->description, sizeof out->description, p.description);
    put(out->license, sizeof out->license, p.license);
    put(out->source_name, sizeof out->source_name, p.source_name);
    put(out->source_url, sizeof out->source_url, p.source_url);
    // One enabled feature marks the whole package enabled. Each note overwrites the one before, so
    // with several noted features the package shows the last one's note.
    for (const Feature &f : p.features) {
        if (f.enabled) out->enabled = 1;
        const std::string note = shown(p, f);
        if (note.empty()) continue;
        out->has_note = 1;
        put(out->note, sizeof out->note, note);
    }
    return 1;
}

int overlay_feature_get(void *user, int index, RecompLauncherCModFeature *out) {
    const int n = own_features();
    if (index >= n) return base && base->feature_get ? base->feature_get(user, index - n, out) : 0;
    if (index < 0 || !out) return 0;
    std::lock_guard<std::mutex> g(mutex);
    for (const Package &p : packages) {
        // Turns the flat index into a package and a position in it. With packages of 2 and 3
        // features, index 3 skips the first package, becomes 1 and selects the second feature of
        // the second package. A package without features is passed over, as index >= 0 holds.
        if (index >= (int)p.features.size()) {
            index -= (int)p.features.size();
            continue;
        }
        const Feature &f = p.features[(size_t)index];
        *out = RecompLauncherCModFeature{};
        put(out->id, sizeof out->id, f.id);
        put(out->package_id, sizeof out->package_id, p.id);
        put(out->package_name, sizeof out->package_name, p.name);
        put(out->package_version, sizeof out->package_version, p.version);
        put(out->name, sizeof out->name, f.name);
        put(out->author, sizeof out->author, p.author);
        put(out->description, sizeof out->description, f.description);
        put(out->group, sizeof out->group, f.group);
        put(out->source_name, sizeof out->source_name, p.source_name);
        put(out->source_url, sizeof out->source_url, p.source_url);
        out->enabled = f.enabled ? 1 : 0;
        out->option_count = (int)f.options.size();
        out->hidden = f.hidden ? 1 : 0;
        out->channel = f.channel;
        const std::string note = shown(p, f);
        out->has_note = note.empty() ? 0 : 1;
        // A note takes the place of the plain on/off text, so a feature with a mismatch reads as
        // the mismatch and not as enabled.
        put(out->status, sizeof out->status,
            !note.empty() ? note
            : f.enabled   ? "Enabled at next game start"
                          : "Off");
        return 1;
    }
    return 0;
}

int overlay_option_get(void *user, const char *package_id, const char *feature_id, int index,
                       RecompLauncherCModOption *out) {
    if (!is_own(package_id))
        return base && base->option_get ? base->option_get(user, package_id, feature_id, index, out)
                                        : 0;
    std::lock_guard<std::mutex> g(mutex);
    Feature *f = feature_of(own(package_id), feature_id);
    // The lookup gives null for an unknown feature, and the range test also rejects every index of
    // a feature without options. On a refusal *out stays as it was.
    if (!f || !out || index < 0 || index >= (int)f->options.size()) return 0;
    const Option &o = f->options[(size_t)index];
    *out = RecompLauncherCModOption{};
    put(out->id, sizeof out->id, o.id);
    put(out->label, sizeof out->label, o.label);
    put(out->description, sizeof out->description, o.description);
    put(out->group, sizeof out->group, o.group);
    put(out->value, sizeof out->value, o.value);
    put(out->default_value, sizeof out->default_value, o.default_value);
    // Any type text other than "choice" and "integer" is presented as a boolean.
    out->type = o.type == "choice"    ? kModOptionChoice
                : o.type == "integer" ? kModOptionInteger
                                      : kModOptionBoolean;
    out->minimum = o.minimum;
    out->maximum = o.maximum;
    out->step = o.step;
    out->choice_count = (int)o.choices.size();
    return 1;
}

int overlay_choice_get(void *user, const char *package_id, const char *feature_id,
                       const char *option_id, int index, RecompLauncherCModChoice *out) {
    if (!is_own(package_id))
        return base && base->choice_get
                   ? base->choice_get(user, package_id, feature_id, option_id, index, out)
                   : 0;
    std::lock_guard<std::mutex> g(mutex);
    Option *o = option_of(feature_of(own(package_id), feature_id), option_id);
    if (!o || !out || index < 0 || index >= (int)o->choices.size()) return 0;
    *out = RecompLauncherCModChoice{};
    put(out->value, sizeof out->value, o->choices[(size_t)index].value);
    put(out->label, sizeof out->label, o->choices[(size_t)index].label);
    return 1;
}

// Returns 1 for any known feature, even if it was already in the requested state; it is then still
// marked touched and loses its status.
int overlay_enable(void *user, const char *package_id, const char *feature_id, int on) {
    if (!is_own(package_id))
        return base && base->enable ? base->enable(user, package_id, feature_id, on) : 0;
    std::lock_guard<std::mutex> g(mutex);
    Feature *f = feature_of(own(package_id), feature_id);
    if (!f) return 0;
    f->enabled = on != 0;
    changed(*f);
    return 1;
}

int overlay_set_enabled(void *user, const char *package_id, int on) {
    if (!is_own(package_id))
        return base && base->set_enabled ? base->set_enabled(user, package_id, on) : 0;
    std::lock_guard<std::mutex> g(mutex);
    // is_own has just found this id, which is why the result of own is used without a null test.
    for (Feature &f : own(package_id)->features) {
        f.enabled = on != 0;
        changed(f);
    }
    // The loop clears the error through changed only if the package has features; this covers a
    // package with none.
    edit_error.clear();
    return 1;
}

int overlay_set_option(void *user, const char *package_id, const char *feature_id,
                       const char *option_id, const char *value) {
    if (!is_own(package_id))
        return base && base->set_option
                   ? base->set_option(user, package_id, feature_id, option_id, value)
                   : 0;
    std::lock_guard<std::mutex> g(mutex);
    Feature *f = feature_of(own(package_id), feature_id);
    Option *o = option_of(f, option_id);
    // An unknown feature or option, a null value and a value that valid_value rejects all end here
    // with the same message, and the stored value stays. A null feature needs no test of its own
    // because option_of then returns null.
    if (!o || !value || !valid_value(*o, value)) {
        edit_error = "Choose a value offered by this mod.";
        return 0;
    }
    o->value = value;
    changed(*f);
    return 1;
}

int overlay_diagnostics(void *user, const char *package_id, const char *feature_id) {
    if (!is_own(package_id))
        return base && base->diagnostics ? base->diagnostics(user, package_id, feature_id) : 0;
    std::lock_guard<std::mutex> g(mutex);
    Package *p = own(package_id);
    Feature *f = feature_of(p, feature_id);
    // A feature has at most one diagnostic, its note, so the count is 0 or 1 and
    // overlay_diagnostic_get accepts index 0 alone.
    return f && !shown(*p, *f).empty() ? 1 : 0;
}

int overlay_diagnostic_get(void *user, const char *package_id, const char *feature_id, int index,
                           RecompLauncherCModDiagnostic *out) {
    if (!is_own(package_id))
        return base && base->diagnostic_get
                   ? base->diagnostic_get(user, package_id, feature_id, index, out)
                   : 0;
    std::lock_guard<std::mutex> g(mutex);
    Package *p = own(package_id);
    Feature *f = feature_of(p, feature_id);
    if (!f || !out || index != 0) return 0;
    const std::string note = shown(*p, *f);
    if (note.empty()) return 0;
    *out = RecompLauncherCModDiagnostic{};
    out->severity = 2;
    put(out->title, sizeof out->title, f->name);
    put(out->message, sizeof out->message, note);
    put(out->package_id, sizeof out->package_id, p->id);
    put(out->feature_id, sizeof out->feature_id, f->id);
    return 1;
}

const char *overlay_last_error(void *user) {
    // A refused edit of a preloaded option hides the built-in table's error until a later
    // preloaded edit clears it. The pointer leads into edit_error, so it holds only until that
    // string next changes.
    if (!edit_error.empty()) return edit_error.c_str();
    if (base && base->last_error) return base->last_error(user);
    return "";
}

int overlay_commit(void *user, const char *image_path) {
    // A built-in commit decides the result alone; the settings file is written from here only when
    // that slot is empty.
    if (base && base->commit) return base->commit(user, image_path);
    return app_config_save(settings_path.c_str());
}

int overlay_catalog_count(void *user) {
    const int rest = base && base->catalog_count ? base->catalog_count(user) : 0;
    // A catalog error of the preloaded mods adds one row to the built-in rows; overlay_catalog_get
    // must place it under the same condition.
    return rest + (catalog_error.empty() ? 0 : 1);
}

int overlay_catalog_get(void *user, int index, RecompLauncherCModDiagnostic *out) {
    if (index < 0 || !out) return 0;
    // The preloaded error takes row 0 and moves the built-in rows down by one, so index 2 asks the
    // built-in table for its row 1. Without an error the indexes pass through unchanged.
    if (!catalog_error.empty()) {
        if (index == 0) {
            *out = RecompLauncherCModDiagnostic{};
            out->severity = 2;
            put(out->title, sizeof out->title, "Bundled mods");
            put(out->message, sizeof out->message, catalog_error);
            return 1;
        }
        index--;
    }
    return base && base->catalog_get ? base->catalog_get(user, index, out) : 0;
}

}  // namespace

// With neither packages nor a catalog error the built-in table is returned as it is. Otherwise
// builtin must not be null and must outlive the overlay, which keeps the pointer in base and calls
// through it. Passing the returned table in again would make base point at the overlay itself, and
// its forwarded calls would never end.
const RecompLauncherCModProvider *preloaded_mod_wrap(const RecompLauncherCModProvider *builtin) {
    if (packages.empty() && catalog_error.empty()) return builtin;
    // The copy comes first so that slots not replaced below keep their built-in functions.
    provider = *builtin;
    base = builtin;
    provider.package_count = overlay_package_count;
    provider.package_get = overlay_package_get;
    provider.set_enabled = overlay_set_enabled;
    provider.commit = overlay_commit;
    provider.last_error = overlay_last_error;
    provider.features = overlay_features;
    provider.feature_get = overlay_feature_get;
    provider.option_get = overlay_option_get;
    provider.choice_get = overlay_choice_get;
    provider.enable = overlay_enable;
    provider.set_option = overlay_set_option;
    provider.diagnostics = overlay_diagnostics;
    provider.diagnostic_get = overlay_diagnostic_get;
    provider.catalog_count = overlay_catalog_count;
    provider.catalog_get = overlay_catalog_get;
    return &provider;
}
