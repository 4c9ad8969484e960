// Strict readers of the feedback replay's lines. Each accepts exactly the
// form the recorder writes: single blanks, lower-case hexadecimal, decimal
// without sign or leading zeros, no trailing bytes after the line feed.
// Anything else (a sign that would wrap, a second value glued on, a line cut
// short or too long) is refused, so a damaged or hand-edited log fails with
// a reason instead of playing something else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace feedback_replay_parse {

enum LineResult { kLineOk, kLineEof, kLineError, kLineTooLong };
// Reads one line with its "\n" (the last line of a file may lack it). A line
// of limit bytes or more is consumed whole and reported as too long.
int read_line(std::FILE *f, size_t limit, std::string &out);

struct AttachmentLine {
    uint64_t offset = 0, size = 0;
    uint32_t hash = 0;
};
bool parse_attachment(const std::string &l, AttachmentLine &out);
bool parse_build(const std::string &l, uint32_t &fingerprint);
bool parse_rom(const std::string &l, uint32_t &crc, uint64_t &size);
bool parse_sram(const std::string &l, int &flag);
bool parse_id_line(const std::string &l, char kind, uint64_t &id);
bool parse_end(const std::string &l, uint64_t &count);

struct InputLine {
    uint32_t execution = 0;
    uint32_t pad[6] = {};
    uint32_t six[2] = {};
    uint32_t connected = 0;
    int32_t view[7] = {};
};
enum InputResult { kInputOk, kInputBad, kInputBadPad };
int parse_input(const std::string &l, InputLine &out);

struct HashLine {
    uint32_t execution = 0;
    uint32_t hash[4] = {};
};
bool parse_hashes(const std::string &l, HashLine &out);

struct ModLine {
    bool skip = false;  // the "(none)" marker
    char kind = 0;
    std::vector<std::string> fields;  // after the kind
};
bool parse_mod_line(const std::string &l, ModLine &out);

// A resource path from a mods text names a file inside the mods folder: it is
// relative, has no "..", no empty or drive component and is no plugin.
bool resource_path_safe(const std::string &path);

}  // namespace feedback_replay_parse
