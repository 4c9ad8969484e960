/*
 * Compares, trims and reads plain C text. The trimmer edits the caller's buffer and returns a
 * pointer into it; the line reader bounds what it stores, not what it consumes.
 */
#include "launcher/shell/entry_text.h"

#include <cctype>
#include <cstring>

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

namespace launcher_text {

bool equal(const char *a, const char *b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // One string has ended here: "ab" against "abc" compares '\0' with 'c' and gives false.
    return *a == *b;
}

char *trim(char *text) {
    while (is_space(*text)) ++text;
    size_t n = std::strlen(text);
    while (n > 0 && is_space(text[n - 1])) text[--n] = '\0';
    return text;
}

bool read_line(std::FILE *f, std::string *line, size_t limit, bool *too_long) {
    line->clear();
    *too_long = false;
    int ch = 0;
    bool any = false;
    while ((ch = std::fgetc(f)) != EOF) {
        // Set before the newline test, so an empty line still returns true.
        any = true;
        if (ch == '\n') break;
        if (line->size() < limit) line->push_back(static_cast<char>(ch));
        else *too_long = true;
    }
    return any;
}

}  // namespace launcher_text
