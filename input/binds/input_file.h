// Small file helpers shared by the binding stores: whole-file reads, line
// lists and the durable write every store goes through.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads the whole file (binary). Returns 1 and fills out, or 0 when the file
// cannot be opened (out is cleared).
int input_file_read_whole(const char *path, std::string *out);

// For the in-place rewriters: 1 read, 0 missing (out empty), -1 the file is
// there but could not be read whole. A rewrite must not go on after -1, or it
// would replace a file it never saw with its own few lines; a "[Keybinds]"
// line on stderr says so.
int input_file_read_for_rewrite(const char *path, std::string *out);

// 1 when something is at the path (readable or not), 0 when nothing is.
int input_file_exists(const char *path);

// Replaces the file durably (base/durable_file: a unique temporary beside the
// target, synced, renamed over it). On any failure the previous file stays as
// it was, a "[Keybinds]" line naming the path and the reason says so on
// stderr, and 0 is returned; 1 on success.
int input_file_write_atomic(const char *path, const char *data, size_t len);
inline int input_file_write_atomic(const char *path, const std::string &text) {
    return input_file_write_atomic(path, text.data(), text.size());
}

// Splits text at LF, dropping one CR before each LF and a final CR; a final LF
// does not make an extra empty line. Empty text gives no lines.
std::vector<std::string> input_split_lines(const std::string &text);
// Joins lines, each followed by LF.
std::string input_join_lines(const std::vector<std::string> &lines);

// Test hook: when set, every durable write fails as a short write would
// (nothing reaches the target). Lets tests prove that a failed write keeps the
// previous file and is reported.
extern int g_input_file_fail_writes;

// Splits a "first, second" key pair of a binding file. A key name is never
// empty, so a comma in the first position is the key "," itself and does not
// separate; the separator is the first comma after that. Both parts trimmed.
// Returns 1 when a separator was found.
int input_split_key_pair(const std::string &value, std::string *first, std::string *second);

// The name in a "[section]" header whose '[' stands at `open`: the text up to
// the first ']' after it, or to the end of the line when the header is not
// closed.
std::string input_section_name(const std::string &line, size_t open = 0);

// Index of the first character at or after i that is neither a space nor a
// tab (the size of s when there is none).
size_t input_skip_blanks(const std::string &s, size_t i = 0);

// s without leading spaces and tabs and without trailing spaces, tabs, CRs
// and LFs: the trim the binding files' own readers use.
std::string input_strip_blanks(const std::string &s);

// A "<key> = value" line for exactly that key: leading blanks, the key, optional
// blanks and then '='. A longer key with the same start is another key.
bool input_is_entry_line(const std::string &line, const std::string &key);

std::string input_trim(const std::string &s);
std::string input_lower(const std::string &s);
