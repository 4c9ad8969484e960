/*
 * Turns single lines of a replay log and of its mod settings text into typed values, or refuses
 * them. read_line takes one line from the stream; the parsers built on Cursor then chain literal,
 * decimal and hexadecimal reads with &&, so the first mismatch ends the parse. parse_sram compares
 * whole strings instead, and parse_mod_line splits at tabs. No state outlives a call. An output
 * counts only after success, since some parsers write it while still reading.
 */
#include "state/feedback_replay_parse.h"

#include <cctype>

namespace feedback_replay_parse {

namespace {

// Moves forward only. A failed read can leave the position part way into the text, so callers give
// up after a failure instead of trying another form. It holds a reference: the string must outlive
// the cursor.
class Cursor {
public:
    explicit Cursor(const std::string &s) : s_(s) {}

    bool lit(const char *text) {
        for (; *text; ++text, ++at_)
            if (at_ >= s_.size() || s_[at_] != *text) return false;
        return true;
    }

    // Decimal without sign or leading zeros, at most max.
    bool dec(uint64_t &v, uint64_t max) {
        const size_t start = at_;
        v = 0;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
            const uint64_t d = uint64_t(s_[at_] - '0');
            if (v > (max - d) / 10) return false;
            v = v * 10 + d;
            ++at_;
        }
        const size_t n = at_ - start;
        return n > 0 && (n == 1 || s_[start] != '0');
    }

    // Lower-case hexadecimal: exactly `digits` digits, or (digits 0) one to
    // eight without leading zeros.
    bool hex(uint32_t &v, int digits) {
        const size_t start = at_;
        // Wider than the result, so that the ninth digit, added before the length check refuses
        // it, does not overflow.
        uint64_t acc = 0;
        // isxdigit also takes A to F, hence the second test. The casts matter because a negative
        // char is undefined input for these functions.
        while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_])) &&
               !std::isupper(static_cast<unsigned char>(s_[at_]))) {
            const char c = s_[at_];
            acc = acc * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
            ++at_;
            if (at_ - start > 8) return false;
        }
        const size_t n = at_ - start;
        v = static_cast<uint32_t>(acc);
        // A fixed width keeps leading zeros: 0000001f passes with digits 8, while with digits 0
        // the same value must be written 1f.
        if (digits) return n == size_t(digits);
        return n > 0 && (n == 1 || s_[start] != '0');
    }

    bool end() { return at_ == s_.size(); }
    size_t at() const { return at_; }

private:
    const std::string &s_;
    size_t at_ = 0;
};

}  // namespace

int read_line(std::FILE *f, size_t limit, std::string &out) {
    out.clear();
    for (;;) {
        const int c = std::fgetc(f);
        if (c == EOF) {
            if (std::ferror(f)) return kLineError;
            // A last line without a line feed is still delivered. Parsers that match "\n" then
            // refuse it, while parse_mod_line accepts it.
            return out.empty() ? kLineEof : kLineOk;
        }
        // At most limit - 1 bytes are kept, line feed included: with limit 4, "ab\n" passes and
        // "abc\n" is too long.
        if (out.size() + 1 >= limit) {
            // Starts from the byte already read. If that is the line feed itself, nothing more is
            // consumed and the next line stays whole.
            int d = c;
            while (d != '\n' && d != EOF) d = std::fgetc(f);
            if (d == EOF && std::ferror(f)) return kLineError;
            return kLineTooLong;
        }
        out.push_back(static_cast<char>(c));
        if (c == '\n') return kLineOk;
    }
}

bool parse_attachment(const std::string &l, AttachmentLine &out) {
    Cursor c(l);
    uint64_t off, size;
    uint32_t hash;
    if (!(c.lit("S ") && c.dec(off, UINT64_MAX) && c.lit(" ") && c.dec(size, UINT64_MAX) &&
          c.lit(" ") && c.hex(hash, 8) && c.lit("\n") && c.end()))
        return false;
    out = {off, size, hash};
    return true;
}

bool parse_build(const std::string &l, uint32_t &fingerprint) {
    Cursor c(l);
    if (!(c.lit("BUILD ") && c.hex(fingerprint, 8))) return false;
    // This one-character literal does not advance on a mismatch, so at() below still names the
    // byte right after the fingerprint.
    if (c.lit("\n")) return c.end();
    // The build description follows one blank and runs to the line's end.
    return l.size() > c.at() && l[c.at()] == ' ' && l.back() == '\n' &&
           l.find('\n') == l.size() - 1;
}

bool parse_rom(const std::string &l, uint32_t &crc, uint64_t &size) {
    Cursor c(l);
    return c.lit("ROM ") && c.hex(crc, 8) && c.lit(" ") && c.dec(size, UINT64_MAX) && c.lit("\n") &&
           c.end();
}

bool parse_sram(const std::string &l, int &flag) {
    if (l == "SRAM 0\n") flag = 0;
    else if (l == "SRAM 1\n") flag = 1;
    else return false;
    return true;
}

bool parse_id_line(const std::string &l, char kind, uint64_t &id) {
    const char prefix[3] = {kind, ' ', 0};
    Cursor c(l);
    return c.lit(prefix) && c.dec(id, UINT64_MAX) && c.lit("\n") && c.end();
}

bool parse_end(const std::string &l, uint64_t &count) {
    Cursor c(l);
    return c.lit("E ") && c.dec(count, UINT32_MAX) && c.lit("\n") && c.end();
}

int parse_input(const std::string &l, InputLine &out) {
    Cursor c(l);
    // Filled locally and copied out at the end, so a refused line leaves the caller's record
    // untouched.
    InputLine in;
    uint64_t v;
    if (!(c.lit("I ") && c.dec(v, UINT32_MAX))) return kInputBad;
    in.execution = static_cast<uint32_t>(v);
    for (uint32_t &p : in.pad)
        if (!(c.lit(" ") && c.hex(p, 0))) return kInputBad;
    for (uint32_t &s : in.six) {
        if (!(c.lit(" ") && c.dec(v, 1))) return kInputBad;
        s = static_cast<uint32_t>(v);
    }
    // Only the low six bits may be set: 3f passes, 40 does not.
    if (!(c.lit(" ") && c.hex(in.connected, 0)) || in.connected > 0x3F) return kInputBad;
    static const uint64_t kMax[7] = {65535, 65535, 1, 3, 1, 4096, 1};
    for (int i = 0; i < 7; ++i) {
        if (!(c.lit(" ") && c.dec(v, kMax[i]))) return kInputBad;
        in.view[i] = static_cast<int32_t>(v);
    }
    if (!(c.lit("\n") && c.end())) return kInputBad;
    // Checked after the whole line has parsed, so kInputBadPad means a well-formed line with a pad
    // value above twelve bits, such as 1000.
    for (uint32_t p : in.pad)
        if (p > 0xFFF) return kInputBadPad;
    out = in;
    return kInputOk;
}

bool parse_hashes(const std::string &l, HashLine &out) {
    Cursor c(l);
    HashLine h;
    uint64_t v;
    if (!(c.lit("H ") && c.dec(v, UINT32_MAX))) return false;
    h.execution = static_cast<uint32_t>(v);
    for (uint32_t &x : h.hash)
        if (!(c.lit(" ") && c.hex(x, 8))) return false;
    if (!(c.lit("\n") && c.end())) return false;
    out = h;
    return true;
}

bool resource_path_safe(const std::string &path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return false;
    size_t start = 0;
    for (;;) {
        // Both separators split on every platform. "a//b" and a trailing separator as in "a/"
        // produce an empty part, which is refused like "." and "..".
        const size_t stop = path.find_first_of("/\\", start);
        const std::string part =
            path.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (stop == std::string::npos) break;
        start = stop + 1;
    }
    for (unsigned char ch : path)
        if (ch < 0x20 || ch == 0x7F) return false;
    std::string lower;
    for (unsigned char ch : path) lower.push_back(static_cast<char>(std::tolower(ch)));
    for (const char *ext : {".so", ".dll", ".dylib"}) {
        const std::string e = ext;
        if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0)
            return false;
        // Catches versioned library names such as "libx.so.1", which the suffix test misses. It
        // searches the whole path, so a folder named "x.so.d" is refused too.
        if (lower.find(e + ".") != std::string::npos) return false;
    }
    return true;
}

bool parse_mod_line(const std::string &raw, ModLine &out) {
    const std::string l = raw.substr(0, raw.find_first_of("\r\n"));
    out = ModLine{};
    if (l == "(none)") {
        out.skip = true;
        return true;
    }
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < l.size()) {
        const size_t tab = l.find('\t', at);
        const size_t stop = tab == std::string::npos ? l.size() : tab;
        // Runs of tabs make no empty token, so an O line with one of its four fields empty yields
        // three and fails the count below.
        if (stop > at) tokens.push_back(l.substr(at, stop - at));
        at = stop + 1;
    }
    // A one-letter kind plus three or four fields. The count is tested first, so a blank line is
    // refused before tokens[0] is read.
    if (tokens.size() < 4 || tokens.size() > 5 || tokens[0].size() != 1) return false;
    out.kind = tokens[0][0];
    out.fields.assign(tokens.begin() + 1, tokens.end());
    switch (out.kind) {
        case 'F': return out.fields.size() == 3 && out.fields[2] == "1";
        case 'O': return out.fields.size() == 4;
        case 'P': return out.fields.size() == 4 && resource_path_safe(out.fields[3]);
        default: return false;
    }
}

}  // namespace feedback_replay_parse
