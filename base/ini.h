// Reading of the key-and-value text files (settings.ini, debug.ini, the
// binding stores). Lines are read whole, whatever their length, and CR LF
// and LF endings both end a line.
//   - leading spaces and tabs are skipped; trailing spaces, tabs and CRs go;
//   - empty lines and lines beginning with '#' or ';' are comments;
//   - a line beginning with '[' that contains ']' is a section header: the
//     text between them (exact) names the section; a '[' line without ']'
//     changes nothing;
//   - any other line is a key and a value: the text before the first '=' and
//     the rest, both trimmed of spaces and tabs; a line without '=' is skipped.
// What a section or key means, and what is kept of unknown ones, is the
// caller's business.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct IniItem {
    const char *section;  // the current section; null before the first header
    const char *key;      // null on a section header line
    const char *value;    // null on a section header line
    unsigned line;        // 1-based line number
};

// Called for every section header and every key line in file order; returns
// false to stop reading.
using IniVisitor = std::function<bool(const IniItem &item)>;

void ini_parse(const char *text, size_t length, const IniVisitor &visit);

enum IniReadResult : int { kIniUnreadable = -1, kIniMissing = 0, kIniRead = 1 };

// Reads the whole file at path into text. A missing file is kIniMissing
// (text empty, no message); a file that exists but cannot be read, is not a
// regular file (a folder, FIFO or device is never opened for blocking reads)
// or is larger than 16 MiB is kIniUnreadable with a message naming the path
// and the reason in error (when given).
IniReadResult ini_load_text(const char *path, std::string *text, std::string *error);

// ini_load_text, then ini_parse over what was read.
IniReadResult ini_read_file(const char *path, const IniVisitor &visit, std::string *error);
