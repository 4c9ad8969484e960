/*
 * Reads a package manifest, a small TOML-like text, into a Package and checks it. read_manifest
 * loads the file up to a size cap, and parse_manifest_text feeds its lines in order to a
 * ManifestReader and then calls finish. The reader remembers the current section and writes each
 * field into the newest element of that section. Rules that span several fields or sections wait
 * for finish, because the parts may come in different orders. On failure the Package can be partly
 * filled and must not be used.
 */
#include "mods/manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace RevazeRov {

// These values stay when the manifest leaves the fields out.
Feature::Feature() : group("General"), default_enabled(false), channel("stable") {}
// An option without a type is a boolean that is off. An integer option has to bring its own
// default, since "false" is no number and finish would refuse it; without min and max it accepts 0
// and 1.
Option::Option() : type(kOptionBoolean), default_("false"), min(0), max(1), step(1) {}
Resource::~Resource() = default;

namespace {

// Spelled out so that the result depends neither on the locale nor on the sign of char, as isspace
// would.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Device names that Windows reserves whatever extension follows. The comparison expects lower
// case, which valid_id has ensured before it calls this.
bool device_stem(std::string_view stem) {
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
    return stem.size() == 4 && (stem.substr(0, 3) == "com" || stem.substr(0, 3) == "lpt") &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

// Ids and versions become folder names in the catalog, so the character set leaves out separators,
// and a dot at either end is refused, which also rules out "..". "1.2.0" passes; "nul.txt" fails
// because the part before its first dot is a device name, while "com10" passes because its stem
// has five characters.
bool valid_id(std::string_view text) {
    if (text.empty() || text.size() > 96) return false;
    for (char c : text) {
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    if (text.front() == '.' || text.back() == '.') return false;
    return !device_stem(text.substr(0, text.find('.')));
}

// Upper-case digits are refused because commit compares the digests as text and sha256_file writes
// lower case.
bool valid_sha256(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool resource_is_directory(const Resource &resource) {
    return resource.format == "directory" || resource.format == "folder";
}

std::string trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// Clears out before it checks anything, so a failed call leaves it empty or partly filled; callers
// that must keep the old value parse into a temporary.
bool parse_string(std::string_view raw, std::string &out) {
    out.clear();
    std::string text = trim(raw);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    const size_t end = text.size() - 1;
    for (size_t i = 1; i < end; ++i) {
        char c = text[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= end) return false;  // the backslash would escape the closing quote
        switch (text[++i]) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            default: return false;
        }
    }
    return true;
}

// Decimal only, with an optional sign; out is unchanged on failure. The digits are checked by hand
// because strtoll would stop quietly at the first other character, so "12x" is refused here and
// not read as 12.
bool parse_int(std::string_view raw, int64_t &out) {
    std::string text = trim(raw);
    if (text.empty()) return false;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    errno = 0;
    char *endp = nullptr;
    long long v = std::strtoll(text.c_str(), &endp, 10);
    // strtoll clamps a number that does not fit and reports it through errno, which is why errno
    // is cleared before the call.
    if (errno == ERANGE || endp != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

// Accepts just the two lower-case words; "True" or "1" fails and leaves out unchanged.
bool parse_bool(std::string_view raw, bool &out) {
    std::string text = trim(raw);
    if (text == "true") out = true;
    else if (text == "false") out = false;
    else return false;
    return true;
}

// A # starts a comment only outside quotes: name = "a#b" # note keeps everything before the second
// #. The result is a view into line and lives no longer than its text.
std::string_view strip_comment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == '\\') {
            // Skips the escaped character, so \" does not end the quoted part. A backslash at the
            // very end just ends the loop.
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '#') {
            return line.substr(0, i);
        }
    }
    return line;
}

// Values are kept as text for every option type and checked here against the option's rules. The
// message starts with the option's label.
bool validate_option_value(const Option &option, const std::string &value, std::string *error) {
    auto fail = [&](const char *tail) {
        if (error) *error = option.label + tail;
        return false;
    };
    switch (option.type) {
        case kOptionBoolean:
            if (value != "true" && value != "false") return fail(" must be true or false");
            return true;
        case kOptionChoice:
            // The comparison is exact, with no trimming or change of case.
            for (const OptionChoice &c : option.choices)
                if (c.value == value) return true;
            return fail(" has an unknown choice");
        case kOptionInteger: {
            int64_t v = 0;
            // The step is tested before the modulo, so it cannot divide by zero. v is at least min
            // by then, and the unsigned difference stays right even where a signed one would
            // overflow. With min 10, max 50 and step 15, the values 10, 25 and 40 pass, while 50
            // fails because 40 % 15 is 10.
            if (!parse_int(value, v) || v < option.min || v > option.max || option.step <= 0 ||
                (uint64_t(v) - uint64_t(option.min)) % uint64_t(option.step) != 0)
                return fail(" is outside its allowed range");
            return true;
        }
        default: return fail(" is outside its allowed range");
    }
}

// Returns a pointer into package.features, which adding or removing features can invalidate; null
// when no id matches.
const Feature *find_feature(const Package &package, std::string_view id) {
    for (const Feature &f : package.features)
        if (f.id == id) return &f;
    return nullptr;
}

// Option ids are unique within a feature only, so both names are needed to find one.
const Option *find_option(const Package &package, std::string_view feature, std::string_view id) {
    for (const Option &o : package.options)
        if (o.feature == feature && o.id == id) return &o;
    return nullptr;
}

namespace {

// Package is the state before the first header, and no header leads back to it, so the package
// fields have to stand at the top of the manifest.
enum class Section { Package, Target, Feature, Option, Choice, Plugin, Resource };

// Splits a comma-separated list whose items have exactly one slash with text on both sides. "a/b,
// c/d" gives two items; an empty text or "a/b," fails because of an empty item. out is replaced
// only after the whole list has passed.
bool parse_requires(std::string_view text, std::vector<std::string> &out) {
    std::vector<std::string> items;
    size_t at = 0;
    while (true) {
        size_t comma = text.find(',', at);
        std::string_view item =
            text.substr(at, comma == std::string_view::npos ? comma : comma - at);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        size_t slash = item.find('/');
        if (slash == std::string_view::npos || slash == 0 || slash + 1 == item.size() ||
            item.find('/', slash + 1) != std::string_view::npos)
            return false;
        items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    out = std::move(items);
    return true;
}

// Takes the lines in file order through line and then one call of finish. It keeps references to
// the caller's package and error, so both must outlive it.
class ManifestReader {
public:
    ManifestReader(Package &package, std::string *error) : pkg_(package), error_(error) {}

    bool line(std::string_view raw, uint64_t number) {
        std::string text = trim(strip_comment(raw));
        if (text.empty()) return true;
        // At least four characters are needed so that the opening and closing brackets cannot
        // share one. "[[]]" gets through with an empty name, which header then refuses.
        if (text.size() > 3 && text.compare(0, 2, "[[") == 0 &&
            text.compare(text.size() - 2, 2, "]]") == 0)
            return header(trim(std::string_view(text).substr(2, text.size() - 4)));
        // The first = splits the line, so a value may contain more of them.
        size_t eq = text.find('=');
        if (eq == std::string::npos) return fail("invalid manifest line " + std::to_string(number));
        std::string key = trim(std::string_view(text).substr(0, eq));
        std::string value = trim(std::string_view(text).substr(eq + 1));
        if (!field(key, value))
            return fail("invalid or unsupported manifest field '" + key + "' on line " +
                        std::to_string(number));
        return true;
    }

    bool finish() {
        // A plugin is stored when the next header arrives; the last one has no such header and is
        // stored here.
        if (section_ == Section::Plugin && !complete_plugin()) return false;
        // The version obeys the same rules as an id because it names a folder too.
        if (pkg_.format_version != 1 || !valid_id(pkg_.id) || !valid_id(pkg_.version) ||
            pkg_.name.empty() || pkg_.targets.empty() || pkg_.features.empty())
            return fail("manifest is missing required package fields");
        for (const Target &t : pkg_.targets)
            if (t.game_id.empty() || !valid_sha256(t.rom_sha256))
                return fail("manifest has an invalid target");
        std::set<std::string> seen;
        // The insertion comes last in the condition, so it runs for well-formed features, and a
        // false second means that the id was there already.
        for (const Feature &f : pkg_.features)
            if (!valid_id(f.id) || f.name.empty() || !seen.insert(f.id).second)
                return fail("manifest has an invalid or duplicate feature");
        std::set<std::pair<std::string, std::string>> pairs;
        for (const Option &o : pkg_.options) {
            if (!find_feature(pkg_, o.feature) || !valid_id(o.id) || o.label.empty() ||
                !pairs.emplace(o.feature, o.id).second)
                return fail("manifest has an invalid option");
            std::string message;
            // The default can be checked only now, because type, min, max, step and the choices
            // may follow it in the file. An integer option with min above max is refused here as
            // well, since no default can satisfy it.
            if (!validate_option_value(o, o.default_, &message)) return fail(message);
            if (o.type == kOptionChoice) {
                bool ok = !o.choices.empty();
                for (const OptionChoice &c : o.choices)
                    ok = ok && !c.value.empty() && !c.label.empty();
                if (!ok) return fail("choice option has no valid choices");
            }
        }
        // Emptied so that an option and a resource of the same feature may share an id.
        pairs.clear();
        for (Resource &r : pkg_.resources) {
            if (!find_feature(pkg_, r.feature) || !valid_id(r.id) || r.label.empty() ||
                !pairs.emplace(r.feature, r.id).second)
                return fail("manifest has an invalid resource");
            if (!r.sha256.empty() && !valid_sha256(r.sha256))
                return fail("manifest has an invalid resource sha256");
            if (!r.format.empty() && r.format != "file" && !resource_is_directory(r))
                return fail("resource format must be file or directory");
            // A folder has no single file digest to compare with. Any other accepted format, the
            // empty one included, counts as a file and gets the defaults below.
            if (resource_is_directory(r)) {
                if (!r.sha256.empty())
                    return fail("directory resources cannot declare a file hash");
            } else {
                if (r.file_patterns.empty()) r.file_patterns = "*";
                if (r.file_description.empty()) r.file_description = "Owner resource";
            }
        }
        return true;
    }

private:
    bool fail(std::string message) {
        if (error_) *error_ = std::move(message);
        return false;
    }

    // Moves the pending plugin into its feature. The feature must already have been declared, so a
    // [[plugin]] section cannot come before the [[feature]] it names. A section that sets neither
    // field is ignored.
    bool complete_plugin() {
        if (plugin_feature_.empty() && plugin_id_.empty()) return true;
        for (Feature &f : pkg_.features) {
            if (f.id != plugin_feature_) continue;
            // Leaves the loop for the common error below; a matching feature does not help when
            // the plugin id is bad.
            if (!valid_id(plugin_id_)) break;
            f.plugins.push_back(plugin_id_);
            // Without the reset the next [[plugin]] section would inherit these values.
            plugin_feature_.clear();
            plugin_id_.clear();
            return true;
        }
        return fail("plugin has an invalid feature or id");
    }

    // Stores a pending plugin before the section changes, then adds the empty element that the
    // following fields fill in.
    bool header(const std::string &name) {
        if (section_ == Section::Plugin && !complete_plugin()) return false;
        if (name == "target") {
            pkg_.targets.emplace_back();
            section_ = Section::Target;
        } else if (name == "feature") {
            pkg_.features.emplace_back();
            section_ = Section::Feature;
        } else if (name == "option") {
            pkg_.options.emplace_back();
            section_ = Section::Option;
        } else if (name == "option.choice") {
            // A choice belongs to the option declared last, so without one there is nothing to
            // attach it to.
            if (pkg_.options.empty()) return fail("option.choice appears before option");
            pkg_.options.back().choices.emplace_back();
            section_ = Section::Choice;
        } else if (name == "plugin") {
            // Adds no element: feature and id may come in either order, so they wait in two
            // strings until complete_plugin runs.
            section_ = Section::Plugin;
        } else if (name == "resource" || name == "external_rom") {
            pkg_.resources.emplace_back();
            section_ = Section::Resource;
        } else {
            return fail("unsupported manifest section [[" + name + "]]");
        }
        return true;
    }

    // Sets *out from a string value; false when the value is no string.
    static bool str(const std::string &value, std::string &out) {
        // parse_string clears its output even when it fails; the temporary keeps the field as it
        // was.
        std::string tmp;
        if (!parse_string(value, tmp)) return false;
        out = std::move(tmp);
        return true;
    }

    // The back() calls are valid because header adds an element before it switches to its section.
    // An unknown key returns false, which line reports with the line number, and a repeated string
    // key overwrites the earlier value.
    bool field(const std::string &key, const std::string &value) {
        switch (section_) {
            case Section::Package: return package_field(key, value);
            case Section::Target: {
                Target &t = pkg_.targets.back();
                if (key == "game_id") return str(value, t.game_id);
                if (key == "rom_sha256") return str(value, t.rom_sha256);
                return false;
            }
            case Section::Feature: return feature_field(pkg_.features.back(), key, value);
            case Section::Option: return option_field(pkg_.options.back(), key, value);
            case Section::Choice: {
                OptionChoice &c = pkg_.options.back().choices.back();
                if (key == "value") return str(value, c.value);
                if (key == "label") return str(value, c.label);
                return false;
            }
            case Section::Plugin:
                if (key == "feature") return str(value, plugin_feature_);
                if (key == "id") return str(value, plugin_id_);
                return false;
            case Section::Resource: return resource_field(pkg_.resources.back(), key, value);
        }
        return false;
    }

    bool package_field(const std::string &key, const std::string &value) {
        if (key == "format_version") {
            int64_t v = 0;
            if (!parse_int(value, v) || v != 1) return false;
            pkg_.format_version = 1;
            return true;
        }
        if (key == "id") return str(value, pkg_.id);
        if (key == "version") return str(value, pkg_.version);
        if (key == "name") return str(value, pkg_.name);
        if (key == "author") return str(value, pkg_.author);
        if (key == "description") return str(value, pkg_.description);
        if (key == "license") return str(value, pkg_.license);
        std::string tmp;
        // These two keys are checked but not stored: resolver must be "declarative", and
        // save_compatibility may be any string.
        if (key == "resolver") return parse_string(value, tmp) && tmp == "declarative";
        if (key == "save_compatibility") return parse_string(value, tmp);
        return false;
    }

    static bool feature_field(Feature &f, const std::string &key, const std::string &value) {
        if (key == "id") return str(value, f.id);
        if (key == "name") return str(value, f.name);
        if (key == "description") return str(value, f.description);
        if (key == "group") return str(value, f.group);
        std::string tmp;
        // The value is one quoted string that holds the whole list, not a TOML array.
        if (key == "requires") return parse_string(value, tmp) && parse_requires(tmp, f.requires_);
        if (key == "channel") {
            if (!parse_string(value, tmp) ||
                (tmp != "stable" && tmp != "experimental" && tmp != "developer"))
                return false;
            f.channel = tmp;
            return true;
        }
        if (key == "default_enabled") return parse_bool(value, f.default_enabled);
        return false;
    }

    static bool option_field(Option &o, const std::string &key, const std::string &value) {
        if (key == "feature") return str(value, o.feature);
        if (key == "id") return str(value, o.id);
        if (key == "label") return str(value, o.label);
        if (key == "description") return str(value, o.description);
        if (key == "group") return str(value, o.group);
        std::string tmp;
        if (key == "type") {
            if (!parse_string(value, tmp)) return false;
            if (tmp == "boolean") o.type = kOptionBoolean;
            else if (tmp == "choice") o.type = kOptionChoice;
            else if (tmp == "integer") o.type = kOptionInteger;
            else return false;
            return true;
        }
        if (key == "default") {
            // Quoted text, a bare boolean and a bare integer all become text. A bare +5 is stored
            // as "5", while a quoted "+5" keeps its sign.
            bool b = false;
            int64_t n = 0;
            if (parse_string(value, tmp)) o.default_ = tmp;
            else if (parse_bool(value, b)) o.default_ = b ? "true" : "false";
            else if (parse_int(value, n)) o.default_ = std::to_string(n);
            else return false;
            return true;
        }
        if (key == "min") return parse_int(value, o.min);
        if (key == "max") return parse_int(value, o.max);
        if (key == "step") return parse_int(value, o.step);
        return false;
    }

    static bool resource_field(Resource &r, const std::string &key, const std::string &value) {
        if (key == "feature") return str(value, r.feature);
        if (key == "id") return str(value, r.id);
        if (key == "label") return str(value, r.label);
        if (key == "description") return str(value, r.description);
        if (key == "format") return str(value, r.format);
        if (key == "sha256") return str(value, r.sha256);
        if (key == "file_patterns") return str(value, r.file_patterns);
        if (key == "file_description") return str(value, r.file_description);
        if (key == "size") {
            int64_t n = 0;
            // Zero and negative sizes are refused, so a stored size that came from the manifest is
            // positive.
            if (!parse_int(value, n) || n <= 0) return false;
            r.size = n;
            return true;
        }
        if (key == "required") return parse_bool(value, r.required);
        return false;
    }

    Package &pkg_;
    std::string *error_;
    Section section_ = Section::Package;
    std::string plugin_feature_, plugin_id_;
};

}  // namespace

// Numbers lines from 1 for the messages. A last line without a newline is still read, a final
// newline adds no extra line, and the \r of a Windows line end is trimmed by the reader. An empty
// text reaches finish and fails there for its missing fields.
bool parse_manifest_text(std::string_view text, Package &package, std::string *error) {
    ManifestReader reader(package, error);
    uint64_t number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? nl : nl - at);
        if (!reader.line(line, ++number)) return false;
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return reader.finish();
}

bool read_manifest(const std::filesystem::path &path, Package &package, std::string *error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    // Non-blocking so that a FIFO placed where the manifest belongs never hangs.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail("cannot open manifest: " + path.string());
    struct stat st;
    // Tests the opened descriptor and not the path, so the file checked is the file read. Folders,
    // FIFOs and devices stop here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("cannot open manifest: " + path.string());
    }
    // Read at most one byte past the cap, whatever the file claims its size is.
    std::string text;
    char buf[65536];
    bool ok = true;
    // The loop goes on while the text is within the cap, so a longer file is noticed without being
    // loaded whole, and the text never exceeds the cap by more than one buffer.
    while (text.size() <= kManifestMaxBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    if (!ok) return fail("cannot open manifest: " + path.string());
    // A text of exactly the cap is accepted; one more byte is refused before any parsing.
    if (text.size() > kManifestMaxBytes)
        return fail("manifest is larger than 1 MiB: " + path.string());
    return parse_manifest_text(text, package, error);
}

}  // namespace RevazeRov
