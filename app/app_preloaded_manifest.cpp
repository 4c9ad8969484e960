// Preloaded package manifests: one TOML file per package, checked whole
// before the package joins the store.
#include <SDL.h>

#include <toml++/toml.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "app/app_preloaded.h"
#include "base/file_open.h"

using namespace genesis_preloaded_mod;

namespace {

std::string text(const toml::table *t, const char *key, const std::string &fallback) {
    if (!t) return fallback;
    const toml::node *n = t->get(key);
    if (!n || !n->is_string()) return fallback;
    return n->as_string()->get();
}

bool boolean(const toml::table *t, const char *key, bool fallback) {
    const toml::node *n = t ? t->get(key) : nullptr;
    return n && n->is_boolean() ? n->as_boolean()->get() : fallback;
}

bool integer(const toml::table *t, const char *key, int64_t *out) {
    const toml::node *n = t ? t->get(key) : nullptr;
    if (!n || !n->is_integer()) return false;
    *out = n->as_integer()->get();
    return true;
}

// The entries of an array of tables; false when one entry is not a table.
// A missing key, or one of another kind, is an empty list.
bool tables(const toml::table *t, const char *key, std::vector<const toml::table *> *out) {
    out->clear();
    const toml::node *n = t ? t->get(key) : nullptr;
    if (!n || !n->is_array()) return true;
    for (const toml::node &e : *n->as_array()) {
        if (!e.is_table()) return false;
        out->push_back(e.as_table());
    }
    return true;
}

bool id_ok(const std::string &s) {
    if (s.empty() || s.size() > 95) return false;
    for (unsigned char c : s) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '.' && c != '-') return false;
    }
    return true;
}

bool digest_ok(const std::string &s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool file_ok(const std::string &s) {
    return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\:\r\n") == std::string::npos;
}

Feature *find_feature(Package &p, const std::string &id) {
    for (Feature &f : p.features)
        if (f.id == id) return &f;
    return nullptr;
}

// One numeric component of a version from pos; moves past it and one dot.
uint64_t component(const std::string &v, size_t *pos) {
    uint64_t n = 0;
    while (*pos < v.size() && v[*pos] >= '0' && v[*pos] <= '9')
        n = n * 10 + (uint64_t)(v[(*pos)++] - '0');
    if (*pos < v.size() && v[*pos] == '.') (*pos)++;
    return n;
}

bool read_package(const toml::table &root, const char *game_id, Package *out, bool *adds) {
    Package &p = *out;
    *adds = false;
    int64_t format = 0;
    if (!integer(&root, "format_version", &format) || format != 1) return false;
    if (text(&root, "resolver", "declarative") != "declarative") return false;
    p.id = text(&root, "id", "");
    p.version = text(&root, "version", "");
    p.name = text(&root, "name", "");
    p.author = text(&root, "author", "");
    p.description = text(&root, "description", "");
    p.license = text(&root, "license", "");
    p.source_name = text(&root, "source_name", "");
    p.source_url = text(&root, "source_url", "");
    if (!id_ok(p.id) || p.version.empty() || p.version.size() > 64 || p.name.empty()) return false;

    std::vector<const toml::table *> entries;
    if (!tables(&root, "target", &entries)) return false;
    for (const toml::table *t : entries) {
        const std::string digest = text(t, "rom_sha256", "");
        if (text(t, "game_id", "") == (game_id ? game_id : "") && digest_ok(digest))
            p.targets.push_back(digest);
    }
    if (p.targets.empty()) return true;

    if (!tables(&root, "feature", &entries)) return false;
    for (const toml::table *t : entries) {
        Feature f;
        f.id = text(t, "id", "");
        f.name = text(t, "name", "");
        f.description = text(t, "description", "");
        f.group = text(t, "group", "General");
        f.enabled = boolean(t, "default_enabled", false);
        f.hidden = boolean(t, "hidden", false);
        const std::string channel = text(t, "channel", "stable");
        f.channel = channel == "experimental" ? 1 : channel == "developer" ? 2 : 0;
        if (!id_ok(f.id) || find_feature(p, f.id) || f.name.empty()) return false;
        p.features.push_back(std::move(f));
    }

    if (!tables(&root, "option", &entries)) return false;
    for (const toml::table *t : entries) {
        Feature *f = find_feature(p, text(t, "feature", ""));
        if (!f) return false;
        Option o;
        o.id = text(t, "id", "");
        o.label = text(t, "label", "");
        o.description = text(t, "description", "");
        o.group = text(t, "group", f->group);
        o.type = text(t, "type", "");
        if (!id_ok(o.id) || o.id == "enabled" || o.label.empty()) return false;
        for (const Option &other : f->options)
            if (other.id == o.id) return false;
        o.minimum = 0;
        o.maximum = 1;
        o.step = 1;
        if (o.type == "boolean") {
            o.default_value = boolean(t, "default", false) ? "true" : "false";
        } else if (o.type == "integer") {
            integer(t, "min", &o.minimum);
            integer(t, "max", &o.maximum);
            integer(t, "step", &o.step);
            if (o.maximum < o.minimum || o.step < 1) return false;
            int64_t d = o.minimum;
            integer(t, "default", &d);
            o.default_value = std::to_string(d);
        } else {
            o.default_value = text(t, "default", "");
        }
        std::vector<const toml::table *> choices;
        const toml::node *cn = t->get("choice");
        if (cn && cn->is_array()) {
            if (!tables(t, "choice", &choices)) return false;
            std::set<std::string> values;
            for (const toml::table *c : choices) {
                Choice ch{text(c, "value", ""), text(c, "label", "")};
                if (ch.value.empty() || ch.label.empty() || !values.insert(ch.value).second)
                    return false;
                o.choices.push_back(std::move(ch));
            }
        }
        if (!valid_value(o, o.default_value)) return false;
        o.value = o.default_value;
        f->options.push_back(std::move(o));
    }

    if (!tables(&root, "legacy_settings", &entries)) return false;
    for (const toml::table *t : entries) {
        Migration m;
        m.feature = text(t, "feature", "");
        m.file = text(t, "file", "");
        m.enabled_key = text(t, "enabled_key", "enabled");
        m.section = text(t, "section", "");
        Feature *f = find_feature(p, m.feature);
        if (!f || !file_ok(m.file)) return false;
        const toml::node *keys = t->get("option_keys");
        if (keys && keys->is_table()) {
            for (const auto &[k, v] : *keys->as_table()) {
                const std::string option_id(k.str());
                bool known = false;
                for (const Option &o : f->options) known = known || o.id == option_id;
                if (!known || !v.is_string() || v.as_string()->get().empty()) return false;
                m.option_keys[option_id] = v.as_string()->get();
            }
        }
        p.migrations.push_back(std::move(m));
    }
    *adds = true;
    return true;
}

bool key_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '"' || c == '\'';
}

// Skips the string that opens at t[i] (one or three quotes, basic or literal)
// and returns the index behind it; an unclosed string runs to its line's end
// (one quote) or to the end of the text (three quotes).
size_t past_string(const std::string &t, size_t i) {
    const char q = t[i];
    const bool triple = t.compare(i, 3, std::string(3, q)) == 0;
    i += triple ? 3 : 1;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '\\' && q == '"') {
            i += 2;
        } else if (triple && t.compare(i, 3, std::string(3, q)) == 0) {
            i += 3;
            for (int extra = 0; extra < 2 && i < t.size() && t[i] == q; ++extra) ++i;
            return i;
        } else if (!triple && (c == q || c == '\n')) {
            return c == q ? i + 1 : i;
        } else {
            ++i;
        }
    }
    return t.size();
}

bool value_end(char c) {
    return c == ' ' || c == '\t' || (c >= '\n' && c <= '\r') || c == ']' || c == '}' || c == ',' ||
           c == '#';
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Whether the value that starts at t[i] reads without harm. The TOML reader
// takes ten characters shaped like a date ("1979-05-27") followed by a space
// and a digit for a date and a time, and then takes for granted that the time
// goes on behind that digit; "1979-05-27 7" ending there is no valid value.
// It also takes a date followed by 'T' or 't' for a date and a time when a
// ':' follows anywhere in the value, and then takes for granted that the
// character behind the 'T' is the hour's first digit, as in
// "9223-02-20target9:22". Neither is valid TOML, so such text is refused.
// For the first shape underscores are passed over as the reader does while it
// looks ahead (at most 127 characters); the second is matched on the text as
// written, as the reader then reads the date character by character.
bool value_safe(const std::string &t, size_t i) {
    if (!digit(t[i])) return true;
    const char *date = "0000-00-00";
    size_t k = 0;
    while (k < 10 && i + k < t.size() && (date[k] == '-' ? t[i + k] == '-' : digit(t[i + k]))) ++k;
    const size_t after = i + 10;
    if (k == 10 && after < t.size() && (t[after] == 'T' || t[after] == 't') &&
        (after + 1 == t.size() || !digit(t[after + 1])))
        return false;
    char shape[10];
    size_t count = 0, j = i;
    do {
        if (t[j] != '_' && count++ < sizeof shape) shape[count - 1] = t[j];
        ++j;
    } while (j - i < 127 && j < t.size() && !value_end(t[j]));
    const bool date_like = count == sizeof shape && shape[4] == '-' && shape[7] == '-';
    return !(date_like && j + 2 < t.size() && t[j] == ' ' && digit(t[j + 1]) &&
             value_end(t[j + 2]));
}

// The TOML reader takes for granted that a table header's first key character
// is a bare key character or a quote, and that an array's element never
// starts with '}'; a header such as "[=x]", "[[#]]" or a lone "[" at a line's
// end, or an array such as "[}]", breaks that, and in a release build the
// reader's behaviour on it is undefined. A header is a '[' that opens a line
// outside any string or value, so the text is walked with its strings,
// comments and open arrays and inline tables followed; every header's opening
// and every value's start (behind a '=', or an array's '[' or ',') is
// checked, and a '}' inside an array (never valid TOML) refuses the text.
// Returns where the text is refused, or npos.
size_t brackets_safe(const std::string &t) {
    size_t i = 0;
    std::string open;  // the arrays ('[') and inline tables ('{') open at i
    bool line_start = true;
    char last = '\n';  // the last character outside whitespace and comments
    while (i < t.size()) {
        const char c = t[i];
        if (c == '\n') {
            line_start = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < t.size() && t[i] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            i = past_string(t, i);
            line_start = false;
            last = c;
        } else if (c == '[' && line_start && open.empty()) {
            // "[ [" is refused by the reader before it looks for a key.
            size_t j = i + 1;
            while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
            const bool spaced = j > i + 1;
            if (j < t.size() && t[j] == '[' && !spaced) {
                ++j;
                while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
            }
            const bool refused_anyway = j < t.size() && t[j] == '[' && spaced;
            if (j < t.size() && t[j] != ']' && !refused_anyway && !key_start(t[j])) return j;
            i = j;
            line_start = false;
            last = '[';
        } else {
            const bool in_array = !open.empty() && open.back() == '[';
            const bool starts = last == '=' || (in_array && (last == '[' || last == ','));
            if (starts && !value_safe(t, i)) return i;
            if (c == '}' && in_array) return i;
            if (c == '[' || c == '{') open.push_back(c);
            if ((c == ']' || c == '}') && !open.empty()) open.pop_back();
            line_start = false;
            last = c;
            ++i;
        }
    }
    return std::string::npos;
}

}  // namespace

namespace genesis_preloaded_mod {

// The TOML reader's test for Unicode whitespace is undefined for most code
// points from U+00A1 on, and it runs wherever whitespace may stand, on the
// character behind a backslash and while it recovers from errors. A manifest
// is therefore read only when it is plain ASCII (a byte order mark allowed)
// and its brackets and values stand as the reader expects.
size_t toml_unsafe_line(const std::string &t) {
    const size_t from = t.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t at = std::string::npos;
    for (size_t i = from; i < t.size() && at == std::string::npos; ++i)
        if (static_cast<unsigned char>(t[i]) >= 0x80) at = i;
    if (at == std::string::npos) {
        at = brackets_safe(t.substr(from));
        if (at != std::string::npos) at += from;
    }
    if (at == std::string::npos) return 0;
    return 1 + (size_t)std::count(t.begin(), t.begin() + (std::ptrdiff_t)at, '\n');
}

bool newer(const std::string &a, const std::string &b) {
    size_t pa = 0, pb = 0;
    for (int i = 0; i < 3; i++) {
        const uint64_t x = component(a, &pa), y = component(b, &pb);
        if (x != y) return x > y;
    }
    const std::string sa = a.substr(pa < a.size() ? pa : a.size());
    const std::string sb = b.substr(pb < b.size() ? pb : b.size());
    if (sa.empty()) return !sb.empty();
    if (sb.empty()) return false;
    return sa > sb;
}

bool manifest_text(const std::string &source, const char *game_id) {
    Package p;
    bool adds = false;
    if (toml_unsafe_line(source) != 0) return false;
    try {
        const toml::table root = toml::parse(source);
        if (!read_package(root, game_id, &p, &adds)) return false;
    } catch (const toml::parse_error &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!adds) return true;
    for (Package &old : packages) {
        if (old.id != p.id) continue;
        if (newer(p.version, old.version)) old = std::move(p);
        return true;
    }
    packages.push_back(std::move(p));
    return true;
}

bool manifest(const char *path, const char *game_id) {
    if (!path || !*path) return false;
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else {
        char *folder = SDL_GetBasePath();
        full = folder ? folder : "./";
        SDL_free(folder);
        full += path;
    }
    FILE *f = base_fopen_regular(full.c_str(), "rb");
    if (!f) return false;
    std::string source;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && (unsigned long)size <= kIniReadLimit && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        source.resize((size_t)size);
        ok = std::fread(source.data(), 1, source.size(), f) == source.size();
    }
    std::fclose(f);
    return ok && manifest_text(source, game_id);
}

}  // namespace genesis_preloaded_mod
