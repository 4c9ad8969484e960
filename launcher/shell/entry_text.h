// Small text helpers the launcher entry's files share (the bridge, config.ini
// and the window-size file).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace launcher_text {
// ASCII case-insensitive equality of two whole strings (null equals nothing).
bool equal(const char *a, const char *b);
// Skips leading white space and cuts trailing white space in place.
char *trim(char *text);
// One line of at most `limit` characters; false at the end of the file.
// A longer line is read whole and reported through *too_long.
bool read_line(std::FILE *f, std::string *line, size_t limit, bool *too_long);
}  // namespace launcher_text
