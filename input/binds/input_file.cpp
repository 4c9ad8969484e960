/*
 * Gives the binding stores their way to read a file, take it apart into lines and put it back. A
 * rewriter reads with input_file_read_for_rewrite, edits the list from input_split_lines, joins it
 * and hands the text to input_file_write_atomic. The remaining functions are pure text helpers
 * that decide what counts as a blank, a header name, an entry or a key pair.
 */
#include "input/binds/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/durable_file.h"
#include "base/ini.h"

int g_input_file_fail_writes = 0;

// Both readers go through the shared INI loader: lines are never cut, and a
// FIFO, device or folder given as a binding file is refused at once instead
// of blocking the launcher.
int input_file_read_whole(const char *path, std::string *out) {
    out->clear();
    if (!path || !*path) return 0;
    // A missing file and an unreadable one both give 0 here; callers that must tell them apart use
    // the rewrite reader.
    return ini_load_text(path, out, nullptr) == kIniRead ? 1 : 0;
}

int input_file_read_for_rewrite(const char *path, std::string *out) {
    out->clear();
    if (!path || !*path) return 0;
    std::string why;
    IniReadResult got = ini_load_text(path, out, &why);
    if (got == kIniMissing) return 0;
    if (got == kIniUnreadable) {
        fprintf(stderr, "[Keybinds] %s; not rewritten\n", why.c_str());
        // Whatever was read before the failure is dropped, so no caller can mistake a part for the
        // whole file.
        out->clear();
        return -1;
    }
    return 1;
}

int input_file_exists(const char *path) {
    std::string text;
    // Only a missing file counts as absent; one that is there but unreadable still gives 1.
    return path && *path && ini_load_text(path, &text, nullptr) != kIniMissing;
}

int input_file_write_atomic(const char *path, const char *data, size_t len) {
    if (!path || !*path) return 0;
    // With the test hook set, the store is not called at all, so the target cannot change.
    int ok = g_input_file_fail_writes ? 0 : recomp_atomic_file_store(path, data, len);
    if (!ok) {
        const char *why =
            g_input_file_fail_writes ? "short write" : recomp_atomic_file_last_error();
        fprintf(stderr, "[Keybinds] could not write %s (%s); previous file retained\n", path, why);
        return 0;
    }
    return 1;
}

std::vector<std::string> input_split_lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final LF leaves `start` at the end and stops the loop: "a\r\r\nb\n" gives "a" and "b",
    // while "a\n\n" gives "a" and an empty line.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        // Every carriage return before the line end goes: a line kept with one
        // would lose it when the lines are written back with "\n", and a key
        // or header a rewrite did not touch would read differently after it.
        size_t e = end;
        while (e > start && text[e - 1] == '\r') --e;
        lines.emplace_back(text, start, e - start);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The last line gets an LF too, so splitting and joining "a\r\nb" yields "a\nb\n".
std::string input_join_lines(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

std::string input_section_name(const std::string &line, size_t open) {
    // For "[input.p1] x" with `open` 0 the bracket closes at 9, and the 8 characters between give
    // "input.p1".
    size_t close = line.find(']', open + 1);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

size_t input_skip_blanks(const std::string &s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

std::string input_strip_blanks(const std::string &s) {
    size_t b = input_skip_blanks(s), e = s.size();
    // Stopping at b keeps an all-blank string from running past its start; it comes out empty.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

bool input_is_entry_line(const std::string &line, const std::string &key) {
    size_t i = input_skip_blanks(line);
    if (line.compare(i, key.size(), key) != 0) return false;
    // A match guarantees that the key fits in the line, so this index is within it. For the key
    // "key.A", the line "key.AB = 4" stops at 'B' and is refused.
    i = input_skip_blanks(line, i + key.size());
    return i < line.size() && line[i] == '=';
}

std::string input_trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n' || s[b] == '\v' ||
                     s[b] == '\f'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n' ||
                     s[e - 1] == '\v' || s[e - 1] == '\f'))
        --e;
    return s.substr(b, e - b);
}

// Changes only ASCII letters, so the result does not depend on the locale and the bytes of UTF-8
// characters stay as they are.
std::string input_lower(const std::string &s) {
    std::string r = s;
    for (char &c : r)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return r;
}

int input_split_key_pair(const std::string &value, std::string *first, std::string *second) {
    std::string v = input_trim(value);
    // Searching from 1 keeps a leading comma as a key: ",, a" splits at index 1 into "," and "a",
    // while "," alone has no separator and leaves the second part empty.
    size_t comma = v.find(',', v.empty() ? 0 : 1);
    if (comma == std::string::npos) {
        *first = v;
        second->clear();
        return 0;
    }
    *first = input_trim(v.substr(0, comma));
    *second = input_trim(v.substr(comma + 1));
    return 1;
}
