// Opening files named from outside (the command line, settings, environment
// variables, scripts) without hanging on a FIFO or a device and without
// reading a folder as if it were a file.
#pragma once

#include <cstdio>
#include <string>

enum class FileUse {
    Read,    // read only
    Write,   // created when missing, emptied after the type check
    Append,  // created when missing, written at the end
};

// Opens `path` as a regular file. The open itself is non-blocking, so a FIFO
// without a peer or a device cannot stall the caller, and the type check is
// made on the opened descriptor, so the file that was checked is the file
// that is used. Returns the descriptor (blocking mode restored, close-on-exec
// set) or -1 with errno set and, when `why` is given, a short reason such as
// "is a FIFO, not a regular file" or the system's error text.
int base_open_regular(const char *path, FileUse use, std::string *why = nullptr);

// The same as a stdio stream. `mode` is an fopen mode: "r"/"rb" read,
// "w"/"wb" write, "a"/"ab" append ("+" is not accepted).
FILE *base_fopen_regular(const char *path, const char *mode, std::string *why = nullptr);

// base_fopen_regular that, on failure, prints
// "<who> cannot open '<path>': <reason>\n" to stderr.
FILE *base_fopen_regular_or_say(const char *who, const char *path, const char *mode);

// Why a file of this st_mode is not taken as a file of the program: "is a
// FIFO, not a regular file", "is a folder, ...", "is a device, ...", "is a
// socket, ...", "is a link, ..." (an lstat mode); null for a regular file.
const char *base_not_regular_reason(unsigned mode);

// Reads a whole regular file into `out`. 1 read, 0 the file does not exist
// (out empty), -1 anything else (not a regular file, unreadable, larger than
// `limit` bytes, read error); `why` then holds the reason.
int base_read_regular_file(const char *path, std::string *out, std::string *why = nullptr,
                           size_t limit = (size_t)1 << 30);

// Reads a whole file that only this user can have written or read: a
// regular file reached without a symbolic link at the last name, owned by
// the process's user, with no permission for the group or others. 1 read,
// 0 the file does not exist, -1 anything else with the reason in `why`
// ("is a symbolic link, not a regular file", "belongs to another user
// (uid 1001)", "can be read or written by others (mode 0644, 0600 is
// needed)", a FIFO, a size other than `size`, ...). Exactly `size` bytes.
int base_read_private_file(const char *path, std::string *out, size_t size,
                           std::string *why = nullptr);
