/*
 * Keeps the saved choices of bundled mod packages and carries them between settings.ini and the
 * package records. genesis_preloaded_mod_initialize does its work once: it parses the file,
 * applies saved sections to the packages, takes over older settings files for features still
 * without a choice, and normally registers genesis_preloaded_mod_write for later saves. The writer
 * puts out touched features first, then the sections that matched no installed feature. The
 * package list has to be filled before initialization, because sections are matched against it
 * there. The entry points share one mutex.
 */
#include "app/app_preloaded.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/app_config.h"
#include "base/file_open.h"

namespace genesis_preloaded_mod {

// Not recursive: code that holds it must not call anything that leads back into a function taking
// it, such as genesis_preloaded_mod_write.
std::mutex mutex;
std::vector<Package> packages;
// Preloaded sections of settings.ini that match no feature in packages, held in their raw,
// undecoded form so that a save can write them back and the choices survive while a package is
// absent.
IniSections kept;
std::string catalog_error;
std::string edit_error;
std::string settings_path;
std::string image_hash;
RecompLauncherCModProvider provider{};
const RecompLauncherCModProvider *base = nullptr;

namespace {

bool s_initialized = false;

// Bounds on what is carried over for absent packages: 256 sections, 64 keys in each, and 1024
// bytes for a name, key or value.
constexpr size_t kKeptSections = 256;
constexpr size_t kKeptKeys = 64;
constexpr size_t kKeptText = 1024;

bool starts_with(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The line up to an inline comment; "#" and ";" inside double quotes (with
// backslash escapes) belong to the value.
std::string cut_comment(const std::string &line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (quoted) {
            // Steps over the character after a backslash, so that an escaped quote does not end
            // the quoted part.
            if (c == '\\') i++;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' || c == ';') {
            return trim(line.substr(0, i));
        }
    }
    return line;
}

// Expects a code point that decode_basic_string has already checked against surrogates and the
// upper limit. For example 0xE9 takes the two-byte branch and becomes C3 A9.
void append_utf8(std::string *out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back((char)cp);
    } else if (cp < 0x800) {
        out->push_back((char)(0xC0 | (cp >> 6)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back((char)(0xE0 | (cp >> 12)));
        out->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    } else {
        out->push_back((char)(0xF0 | (cp >> 18)));
        out->push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    }
}

// The value a saved "enabled" word stands for: 1 on, 0 off, -1 unusable.
int enabled_word(const std::string &v) {
    if (v == "true" || v == "1") return 1;
    if (v == "false" || v == "0") return 0;
    return -1;
}

// Applies one saved section (settings.ini or a legacy file) to a feature;
// keys maps option id -> key in the section.
void apply_saved(Feature &f, const std::map<std::string, std::string> &values,
                 const std::string &enabled_key, const std::map<std::string, std::string> *keys) {
    // One unusable word is enough to switch the whole feature off at the end, whatever its enabled
    // key said. Options with valid values still take them, and an option missing from the section
    // keeps the value it had.
    bool unusable = false;
    auto e = values.find(enabled_key);
    if (e != values.end()) {
        const int on = enabled_word(e->second);
        if (on < 0) unusable = true;
        else f.enabled = on == 1;
    }
    for (Option &o : f.options) {
        std::string key = o.id;
        if (keys) {
            auto k = keys->find(o.id);
            // With a key map, an option that has no entry in it is left alone; its own id is not
            // tried instead.
            if (k == keys->end()) continue;
            key = k->second;
        }
        auto v = values.find(key);
        if (v == values.end()) continue;
        if (valid_value(o, v->second)) o.value = v->second;
        else unusable = true;
    }
    if (unusable) {
        f.enabled = false;
        f.status = kSavedChoiceUnavailable;
    }
    // Marks the feature as having a saved choice: the writer then puts it out, and later
    // migrations pass it by.
    f.touched = true;
}

// Keeps the trailing separator, so a file name can be appended directly. A path without a
// separator gives an empty folder, and the name then resolves against the working directory.
std::string folder_of(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Compares raw sections with the installed features, so packages has to be in its final state when
// this runs.
void rebuild_kept(const IniSections &raw) {
    kept.clear();
    try {
        for (const auto &[name, keys] : raw) {
            if (kept.size() >= kKeptSections) break;
            // A NUL byte cannot be written back as text: such a section or
            // key would come back changed, so it is not kept.
            if (name.size() > kKeptText || name.find('\0') != std::string::npos) continue;
            bool installed = false;
            for (const Package &p : packages)
                for (const Feature &f : p.features)
                    if (section(p, f) == name) installed = true;
            // The writer produces these sections from packages; keeping them here too would put
            // them in the file twice.
            if (installed) continue;
            auto &out = kept[name];
            for (const auto &[key, value] : keys) {
                if (out.size() >= kKeptKeys) break;
                if (key.empty() || key.size() > kKeptText || value.size() > kKeptText) continue;
                if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
                    continue;
                out[key] = value;
            }
            // Drops a section whose keys were all skipped, or which had none, so that no bare
            // header is written back.
            if (out.empty()) kept.erase(name);
        }
    } catch (const std::bad_alloc &) {
        // Running out of memory empties the store instead of leaving a partial copy in it.
        kept.clear();
    }
}

// Escapes the backslash and the double quote, the two characters that would otherwise be misread
// by decode_basic_string: a"b becomes "a\"b". Line breaks in saved values never get this far,
// because valid_value refuses them.
std::string quoted(const std::string &v) {
    std::string out = "\"";
    for (char c : v) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace

std::string trim(const std::string &text) {
    size_t b = 0, e = text.size();
    while (b < e && is_blank(text[b])) b++;
    while (e > b && is_blank(text[e - 1])) e--;
    return text.substr(b, e - b);
}

std::string section(const Package &package, const Feature &feature) {
    return std::string(preloaded_prefix) + package.id + "/" + feature.id;
}

// Accepts a double-quoted string with backslash escapes and nothing after the closing quote. On
// false, out may hold the part decoded so far, so callers must not use it then.
bool decode_basic_string(const std::string &text, std::string *out) {
    out->clear();
    if (text.size() < 2 || text[0] != '"') return false;
    size_t i = 1;
    while (i < text.size()) {
        const char c = text[i];
        // The closing quote has to be the last character; "a"b is refused.
        if (c == '"') return i + 1 == text.size();
        if ((unsigned char)c < 0x20 && c != '\t') return false;
        if (c != '\\') {
            out->push_back(c);
            i++;
            continue;
        }
        if (++i >= text.size()) return false;
        const char e = text[i++];
        switch (e) {
            case 'b': out->push_back('\b'); break;
            case 't': out->push_back('\t'); break;
            case 'n': out->push_back('\n'); break;
            case 'f': out->push_back('\f'); break;
            case 'r': out->push_back('\r'); break;
            case '"': out->push_back('"'); break;
            case '\\': out->push_back('\\'); break;
            case 'u':
            case 'U': {
                const size_t digits = e == 'u' ? 4 : 8;
                // Checks that the 4 or 8 digits are all there before the loop reads them. Eight
                // hex digits fit into 32 bits, so cp cannot overflow.
                if (i + digits > text.size()) return false;
                uint32_t cp = 0;
                for (size_t k = 0; k < digits; k++) {
                    const char h = text[i + k];
                    int d;
                    if (h >= '0' && h <= '9') d = h - '0';
                    else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
                    else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
                    else return false;
                    cp = cp * 16 + (uint32_t)d;
                }
                // Surrogates and values above 0x10FFFF are not characters and have no valid UTF-8
                // form.
                if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
                append_utf8(out, cp);
                i += digits;
                break;
            }
            default: return false;
        }
    }
    return false;  // no closing quote
}

IniLine read_ini_line(const std::string &text) {
    IniLine out;
    std::string line = trim(text);
    if (line.empty() || line[0] == '#' || line[0] == ';') return out;
    // The comment goes before the bracket test, so a header followed by a comment, such as [a] ;
    // note, is still recognised as a header.
    line = cut_comment(line);
    if (line.empty()) return out;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
        out.kind = IniLine::kHeader;
        out.name = trim(line.substr(1, line.size() - 2));
        return out;
    }
    // Splits at the first equals sign; later ones stay in the value, so a = b=c gives the value
    // b=c.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return out;
    out.kind = IniLine::kKey;
    out.name = trim(line.substr(0, eq));
    out.value = trim(line.substr(eq + 1));
    return out;
}

// Fills all with decoded values and, if raw is given, the preloaded sections with their text as
// written. A section that appears twice is merged, and for a repeated key the last value wins.
void parse_ini(const std::string &text, IniSections *all, IniSections *raw) {
    std::string current;
    size_t pos = 0;
    // pos runs one past the end after the last line, which ends the loop; at pos equal to the size
    // a final empty line is read and ignored.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        IniLine line = read_ini_line(text.substr(pos, nl - pos));
        pos = nl + 1;
        if (line.kind == IniLine::kHeader) {
            // The entry is created even if no key follows, so a bare header still counts as a
            // saved section when the caller looks it up.
            current = line.name;
            (*all)[current];
            continue;
        }
        if (line.kind != IniLine::kKey) continue;
        std::string value = line.value;
        // Stored before the decoding below, because the writer puts kept values back without
        // quoting them again.
        if (raw && starts_with(current, preloaded_prefix)) (*raw)[current][line.name] = value;
        if (!value.empty() && value[0] == '"') {
            std::string decoded;
            // A quoted value that does not decode becomes empty, which valid_value then refuses
            // for booleans and integers.
            value = decode_basic_string(value, &decoded) ? decoded : std::string();
        }
        (*all)[current][line.name] = value;
    }
}

bool read_ini(const char *path, IniSections *all, IniSections *raw) {
    if (!path || !*path) return false;
    // Through the regular-file open: a FIFO named settings.ini would block
    // the start-up.
    std::string text;
    if (base_read_regular_file(path, &text, nullptr, kIniReadLimit) != 1) return false;
    parse_ini(text, all, raw);
    return true;
}

// The length and line break limits apply to each option type; a type other than choice, boolean or
// integer is refused.
bool valid_value(const Option &option, const std::string &text) {
    if (text.size() >= 256 || text.find_first_of("\r\n") != std::string::npos) return false;
    if (option.type == "choice") {
        for (const Choice &c : option.choices)
            if (c.value == text) return true;
        return false;
    }
    if (option.type == "boolean")
        return text == "true" || text == "1" || text == "false" || text == "0";
    if (option.type != "integer") return false;
    // strtoll stops at the first NUL, so without this test text after an embedded NUL would go
    // unnoticed.
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    // strtoll sets errno only when it fails, so an older ERANGE has to be cleared first.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || end == text.c_str() || *end) return false;
    if (v < option.minimum || v > option.maximum) return false;
    // The distance from the minimum in unsigned arithmetic: it always fits,
    // also across the whole 64-bit range, where v - minimum would overflow.
    const uint64_t distance = (uint64_t)v - (uint64_t)option.minimum;
    // A step below 1 is treated as 1. With minimum -10 and step 5, the value 0 has distance 10 and
    // passes, while 3 has distance 13 and is refused.
    const uint64_t step = option.step < 1 ? 1 : (uint64_t)option.step;
    return distance % step == 0;
}

void reset_for_tests() {
    std::lock_guard<std::mutex> g(mutex);
    packages.clear();
    kept.clear();
    catalog_error.clear();
    edit_error.clear();
    settings_path.clear();
    image_hash.clear();
    // Lets genesis_preloaded_mod_initialize do its work again.
    s_initialized = false;
    base = nullptr;
}

}  // namespace genesis_preloaded_mod

using namespace genesis_preloaded_mod;

void genesis_preloaded_mod_initialize(const char *path, const char *) {
    bool migrated = false;
    bool install_writer = false;
    {
        std::lock_guard<std::mutex> g(mutex);
        // A later call changes nothing, even with another path.
        if (s_initialized) return;
        s_initialized = true;
        settings_path = path ? path : "";
        IniSections all, raw;
        const bool read = read_ini(path, &all, &raw);
        try {
            for (Package &p : packages) {
                for (Feature &f : p.features) {
                    // Sections from settings.ini go first and mark their features as touched, so
                    // the older files below cannot override a newer choice.
                    auto s = all.find(section(p, f));
                    if (s != all.end()) apply_saved(f, s->second, "enabled", nullptr);
                }
                for (const Migration &m : p.migrations) {
                    Feature *f = nullptr;
                    for (Feature &candidate : p.features)
                        if (candidate.id == m.feature) f = &candidate;
                    if (!f || f->touched) continue;
                    IniSections legacy;
                    // Older files are looked up in the folder that holds settings.ini.
                    const std::string file = folder_of(settings_path) + m.file;
                    if (!read_ini(file.c_str(), &legacy, nullptr)) continue;
                    auto s = legacy.find(m.section);
                    // Without its enabled key the older section is not taken over at all, and a
                    // later migration for the same feature may still apply.
                    if (s == legacy.end() || !s->second.count(m.enabled_key)) continue;
                    apply_saved(*f, s->second, m.enabled_key, &m.option_keys);
                    migrated = true;
                }
            }
        } catch (const std::bad_alloc &) {
            // Some features may already have been changed when memory ran out, so all packages are
            // dropped. rebuild_kept then finds none installed and keeps their raw sections for the
            // next save, within its limits.
            packages.clear();
            catalog_error = "Bundled mod settings are unavailable. The original game is selected.";
            migrated = false;
        }
        if (read) rebuild_kept(raw);
        // A settings.ini that is there but could not be read keeps the
        // shell's own copy of its preloaded sections: writing the empty
        // store instead would drop choices nobody saw.
        struct stat there;
        install_writer = read || !path || ::stat(path, &there) != 0;
    }
    // Both this and the save below run after the lock's scope has ended: a save that calls the
    // writer would otherwise wait for a mutex this thread already holds. Registering comes first
    // so that the save can include the migrated choices.
    if (install_writer) app_config_set_mod_writer(genesis_preloaded_mod_write);
    if (migrated && !app_config_save(settings_path.c_str())) {
        std::lock_guard<std::mutex> g(mutex);
        catalog_error =
            "Your previous mod choice could not be saved. It will be tried again next time.";
    }
}

// Returns 1 only if each write succeeded. Untouched features are left out, so a package the user
// has not decided on keeps following its own defaults.
int genesis_preloaded_mod_write(FILE *f) {
    std::lock_guard<std::mutex> g(mutex);
    bool ok = true;
    for (const Package &p : packages) {
        for (const Feature &feature : p.features) {
            if (!feature.touched) continue;
            // The call stands to the left of ok, so a failed write is remembered but does not stop
            // the remaining output from being attempted.
            ok = std::fprintf(f, "[%s]\nenabled = %d\n", section(p, feature).c_str(),
                              feature.enabled ? 1 : 0) > 0 &&
                 ok;
            for (const Option &o : feature.options)
                ok = std::fprintf(f, "%s = %s\n", o.id.c_str(), quoted(o.value).c_str()) > 0 && ok;
            ok = std::fputs("\n", f) >= 0 && ok;
        }
    }
    for (const auto &[name, keys] : kept) {
        ok = std::fprintf(f, "[%s]\n", name.c_str()) > 0 && ok;
        // Values go out exactly as they were read, with their quotes if they had them, unlike the
        // option values above, which are quoted here.
        for (const auto &[key, value] : keys)
            ok = std::fprintf(f, "%s = %s\n", key.c_str(), value.c_str()) > 0 && ok;
        ok = std::fputs("\n", f) >= 0 && ok;
    }
    return ok ? 1 : 0;
}

void genesis_preloaded_mod_set_image_hash(const char *hex) {
    std::lock_guard<std::mutex> g(mutex);
    // Null clears the stored hash.
    image_hash = hex ? hex : "";
}
