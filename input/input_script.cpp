#include "input/input_script.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_open.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"

namespace {

enum Op : uint8_t {
    kOpWait = 0,
    kOpTimelineFrame,
    kOpTimelineSet,
    kOpHold,
    kOpRelease,
    kOpPress,
    kOpAssert8,
    kOpWaitRam8,
    kOpAssert16,
    kOpWaitRam16,
    kOpWrite8,
    kOpWrite16,
    kOpWrite32,
    kOpWriteA7,
    kOpRestart,
    kOpScreenshot,
    kOpSaveState,
    kOpLoadState,
    kOpDumpRam,
    kOpDumpVram,
    kOpExit,
    kOpIf8,
    kOpIf16,
    kOpElse,
    kOpEndIf,
    kOpRepeat,
    kOpUntil8,
    kOpUntil16,
    kOpBreak,
};

struct Directive {
    uint8_t op;
    uint8_t mask;
    uint16_t bits;  // the bits of a RAM compare that count
    uint32_t a;
    uint32_t b;
    // IF, ELSE, UNTIL, BREAK: where the script goes on when it does not go
    // on in order. While a loop is parsed, its REPEAT's and its BREAKs'
    // chain the BREAKs still to be pointed behind its UNTIL (0: none).
    int jump;
    int line;
    char text[kScriptPathMax];
};

// A block of the script still open while it is parsed: its opening
// directive (IF, ELSE or REPEAT).
struct OpenBlock {
    int at;
    int line;
};

}  // namespace

static Directive s_dirs[kScriptMaxDirectives];
static int s_count;
static int s_pc;
static uint64_t s_wait_until_frame;
static uint8_t s_held_mask[6];
static uint8_t s_players_used[6];
static uint64_t s_press_until[6][8];
static int s_active;
static int s_current_player;
static InputScriptRequests s_req;
static OpenBlock s_open[kScriptMaxDepth];
static int s_depth;

static uint8_t default_peek8(uint32_t a) {
    a &= 0xFFFFFF;
    if (a >= 0xFF0000) return g_ram[a & 0xFFFF];
    if (a >= 0xA00000 && a < 0xA02000) return g_machine.bus.z80_ram[a & 0x1FFF];
    if (a < kRomBufferSize) return g_rom[a];
    return 0xFF;
}
static uint16_t default_peek16(uint32_t a) {
    return (uint16_t)(default_peek8(a) << 8 | default_peek8((a + 1) & 0xFFFFFF));
}
static void default_crash(const char *reason, uint32_t addr) { fprintf(stderr, "%s\n", reason); }
static void default_exit(int status) { exit(status); }

static InputScriptHost s_host;
static const InputScriptHost k_default_host = {default_peek8, default_peek16, nullptr,
                                               nullptr,       default_crash,  default_exit};

void input_script_set_host(const InputScriptHost *host) {
    s_host = host ? *host : k_default_host;
    if (!s_host.peek8) s_host.peek8 = default_peek8;
    if (!s_host.peek16) s_host.peek16 = default_peek16;
    if (!s_host.crash_report) s_host.crash_report = default_crash;
    if (!s_host.exit_process) s_host.exit_process = default_exit;
}

static struct HostInit {
    HostInit() { input_script_set_host(nullptr); }
} s_host_init;

InputScriptRequests *input_script_requests(void) { return &s_req; }

void input_script_reset(void) {
    s_count = 0;
    s_pc = 0;
    s_wait_until_frame = 0;
    memset(s_held_mask, 0, sizeof s_held_mask);
    memset(s_players_used, 0, sizeof s_players_used);
    memset(s_press_until, 0, sizeof s_press_until);
    s_active = 0;
    s_current_player = 0;
    memset(&s_req, 0, sizeof s_req);
    s_depth = 0;
}

int parse_button(const char *name, unsigned char *bit) {
    static const struct {
        const char *name;
        unsigned char bit;
    } k_names[] = {
        {"UP", 1}, {"DOWN", 2}, {"LEFT", 4}, {"RIGHT", 8},
        {"B", 16}, {"C", 32},   {"A", 64},   {"START", 128},
    };
    if (!name) return 0;
    for (const auto &n : k_names)
        if (strcasecmp(name, n.name) == 0) {
            *bit = n.bit;
            return 1;
        }
    return 0;
}

// Whole text as an unsigned number of the given base (0 = C notation); the
// whole argument must be consumed and fit 32 bits.
static int parse_u32(const char *text, int base, uint32_t *out) {
    if (!text || !*text || *text == '-' || *text == '+') return 0;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = strtoull(text, &end, base);
    if (errno || end == text || *end || v > 0xFFFFFFFFull) return 0;
    *out = (uint32_t)v;
    return 1;
}

int parse_u24_hex(const char *text, int allow_zero, uint32_t *out) {
    uint32_t v;
    if (!parse_u32(text, 16, &v) || v > 0xFFFFFF) return 0;
    if (v == 0 && !allow_zero) return 0;
    *out = v;
    return 1;
}

static int bit_index(uint8_t bit) {
    for (int i = 0; i < 8; ++i)
        if (bit == (1u << i)) return i;
    return -1;
}

// Set when a line that parsed could not be stored for want of room.
static bool s_list_full;

static Directive *add(uint8_t op, uint32_t a, uint32_t b, uint8_t mask, int line,
                      const char *text = nullptr) {
    if (s_count >= kScriptMaxDirectives) {
        s_list_full = true;
        return nullptr;
    }
    Directive *d = &s_dirs[s_count++];
    memset(d, 0, sizeof *d);
    d->op = op;
    d->a = a;
    d->b = b;
    d->mask = mask;
    d->line = line;
    if (text) snprintf(d->text, sizeof d->text, "%s", text);
    return d;
}

// Why the line being parsed is refused, said with its number and text.
static std::string s_why;

static bool refuse(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static bool refuse(const char *fmt, ...) {
    char text[400];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (s_why.empty()) s_why = text;
    return false;
}

static const char kButtons[] = "UP, DOWN, LEFT, RIGHT, A, B, C or START";

static bool parse_timeline(const char *s, int line) {
    char *end = nullptr;
    errno = 0;
    unsigned long long frame = strtoull(s, &end, 10);
    if (errno || frame > 0xFFFFFFFFull) return refuse("the frame is above 4294967295");
    if (!*end) return refuse("a frame needs its buttons after it (or - for none)");
    if (!isspace((unsigned char)*end)) return refuse("the frame is not a decimal number");
    while (isspace((unsigned char)*end)) ++end;
    int player = 0;
    if ((end[0] == 'P' || end[0] == 'p') && end[1] >= '1' && end[1] <= '9' && end[2] == ':') {
        if (end[1] > '6') return refuse("player %c is not one of P1..P6", end[1]);
        player = end[1] - '1';
        end += 3;
    }
    std::string list = end;
    for (char c : list)
        if (isspace((unsigned char)c)) return refuse("words after the button list");
    uint8_t mask = 0;
    if (list.empty()) return refuse("a frame needs its buttons after it (or - for none)");
    if (list != "-") {
        size_t start = 0;
        for (;;) {
            size_t plus = list.find('+', start);
            std::string name =
                list.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            unsigned char bit;
            if (!parse_button(name.c_str(), &bit))
                return refuse("unknown button '%s' (%s)", name.c_str(), kButtons);
            mask |= bit;
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
    }
    add(kOpTimelineFrame, (uint32_t)frame, 0, 0, line);
    add(kOpTimelineSet, (uint32_t)player, 0, mask, line);
    s_players_used[player] = 1;
    return true;
}

// ELSE, END_IF, REPEAT and BREAK: the blocks of the script. An IF's block
// is closed by its ELSE or END_IF, an ELSE's by its END_IF, a REPEAT's by
// its UNTIL; END_IF and ELSE close only an IF's block, so blocks nest.
// BREAK leaves the innermost loop around it, whatever IF blocks lie
// between: the script goes on behind that loop's UNTIL.
static bool parse_block(const char *word, int line) {
    const bool repeat = strcasecmp(word, "REPEAT") == 0;
    const bool other = strcasecmp(word, "ELSE") == 0;
    if (strcasecmp(word, "BREAK") == 0) {
        int loop = s_depth - 1;
        while (loop >= 0 && s_dirs[s_open[loop].at].op != kOpRepeat) --loop;
        if (loop < 0) return refuse("BREAK outside a REPEAT block");
        Directive *d = add(kOpBreak, 0, 0, 0, line);
        if (!d) return false;
        d->jump = s_dirs[s_open[loop].at].jump;
        s_dirs[s_open[loop].at].jump = s_count - 1;
        return true;
    }
    if (repeat) {
        if (s_depth == kScriptMaxDepth)
            return refuse("blocks nest at most %d deep", (int)kScriptMaxDepth);
        if (!add(kOpRepeat, 0, 0, 0, line)) return false;
        s_open[s_depth++] = {s_count - 1, line};
        return true;
    }
    const char *name = other ? "ELSE" : "END_IF";
    if (s_depth == 0) return refuse("%s without an IF_RAM8 or IF_RAM16", name);
    OpenBlock &open = s_open[s_depth - 1];
    const uint8_t opened = s_dirs[open.at].op;
    if (opened == kOpRepeat)
        return refuse(
            "%s inside the REPEAT opened at line %d, which UNTIL_RAM8 or UNTIL_RAM16 "
            "closes",
            name, open.line);
    if (other && opened == kOpElse)
        return refuse("a second ELSE for the IF block (its ELSE is at line %d)", open.line);
    if (!add(other ? kOpElse : kOpEndIf, 0, 0, 0, line)) return false;
    // The IF (or the ELSE) goes on behind this directive when its block is
    // not run (or has been run).
    s_dirs[open.at].jump = s_count;
    if (other) open = {s_count - 1, line};
    else --s_depth;
    return true;
}

// A directive's words: its name and up to kMaxArgs arguments. Every
// directive names how many it takes; a word more is refused, never dropped
// ("WAIT 2 EXIT 4" would otherwise run as WAIT 2).
static bool parse_directive(const char *s, int line) {
    constexpr int kMaxArgs = 3;
    char word[64] = {0};
    char args[kMaxArgs][kScriptPathMax] = {{0}, {0}, {0}};
    int nargs = 0;
    const char *p = s;
    size_t longest = 0;  // the longest word, whole
    auto next = [&](char *out, size_t cap) -> bool {
        while (isspace((unsigned char)*p)) ++p;
        if (!*p) return false;
        size_t n = 0, whole = 0;
        while (*p && !isspace((unsigned char)*p)) {
            if (n + 1 < cap) out[n++] = *p;
            ++p;
            ++whole;
        }
        out[n] = 0;
        if (whole > longest) longest = whole;
        return true;
    };
    if (!next(word, sizeof word)) return refuse("no directive");
    while (nargs < kMaxArgs && next(args[nargs], sizeof args[nargs])) ++nargs;
    // A path or number cut to fit would name another file or value.
    if (longest > kScriptPathMax - 1) {
        fprintf(stderr,
                "input_script: line %d: a word of %zu characters is longer than the limit of %d\n",
                line, longest, kScriptPathMax - 1);
        return refuse("a word longer than %d characters", kScriptPathMax - 1);
    }
    char extra[8];
    const bool more = next(extra, sizeof extra);
    // The number of words after the directive's name it takes.
    auto takes = [&](int least, int most) -> bool {
        if (nargs < least)
            return refuse("%s needs %d word%s after it", word, least, least == 1 ? "" : "s");
        if (nargs > most || more) {
            if (most == 0) return refuse("%s takes no words after it", word);
            return refuse("%s takes at most %d word%s after it", word, most, most == 1 ? "" : "s");
        }
        return true;
    };
    const int pl = s_current_player;
    unsigned char bit = 0;
    uint32_t a = 0, b = 0;
    auto button = [&](const char *name) -> bool {
        if (parse_button(name, &bit)) return true;
        return refuse("unknown button '%s' (%s)", name, kButtons);
    };

    if (strcasecmp(word, "PLAYER") == 0) {
        if (!takes(1, 1)) return false;
        if (strlen(args[0]) != 1 || args[0][0] < '1' || args[0][0] > '6')
            return refuse("player %s is not one of 1..6", args[0]);
        s_current_player = args[0][0] - '1';
        s_players_used[s_current_player] = 1;
        return true;
    }
    if (strcasecmp(word, "WAIT") == 0) {
        if (!takes(1, 1)) return false;
        if (!parse_u32(args[0], 0, &a))
            return refuse("%s is not a frame count 0..4294967295", args[0]);
        return add(kOpWait, a, 0, 0, line) != nullptr;
    }
    if (strcasecmp(word, "HOLD") == 0) {
        if (!takes(1, 1) || !button(args[0])) return false;
        if (!add(kOpHold, (uint32_t)pl, 0, bit, line)) return false;
        s_players_used[pl] = 1;
        return true;
    }
    if (strcasecmp(word, "RELEASE") == 0) {
        if (!takes(0, 1)) return false;
        if (nargs == 0) {
            bit = 255;
        } else if (!button(args[0])) {
            return false;
        }
        return add(kOpRelease, (uint32_t)pl, 0, bit, line) != nullptr;
    }
    if (strcasecmp(word, "PRESS") == 0) {
        if (!takes(2, 2) || !button(args[0])) return false;
        if (!parse_u32(args[1], 0, &b))
            return refuse("%s is not a frame count 0..4294967295", args[1]);
        if (!add(kOpPress, (uint32_t)pl, b, bit, line)) return false;
        s_players_used[pl] = 1;
        return true;
    }
    // The block words take no words after them: "ELSE IF_RAM8 ..." or
    // "REPEAT 3" would otherwise run as a plain ELSE or REPEAT.
    if (strcasecmp(word, "ELSE") == 0 || strcasecmp(word, "END_IF") == 0 ||
        strcasecmp(word, "REPEAT") == 0 || strcasecmp(word, "BREAK") == 0)
        return takes(0, 0) && parse_block(word, line);
    static const struct {
        const char *name;
        uint8_t op;
        uint32_t max;
        bool compare;  // reads memory: an optional third argument masks the bits that count
    } k_ram[] = {
        {"ASSERT_RAM8", kOpAssert8, 0xFF, true},
        {"WAIT_RAM8", kOpWaitRam8, 0xFF, true},
        {"ASSERT_RAM16", kOpAssert16, 0xFFFF, true},
        {"WAIT_RAM16", kOpWaitRam16, 0xFFFF, true},
        {"IF_RAM8", kOpIf8, 0xFF, true},
        {"IF_RAM16", kOpIf16, 0xFFFF, true},
        {"UNTIL_RAM8", kOpUntil8, 0xFF, true},
        {"UNTIL_RAM16", kOpUntil16, 0xFFFF, true},
        {"WRITE_RAM8", kOpWrite8, 0xFF, false},
        {"WRITE_RAM16", kOpWrite16, 0xFFFF, false},
        {"WRITE_RAM32", kOpWrite32, 0xFFFFFFFF, false},
    };
    for (const auto &r : k_ram) {
        if (strcasecmp(word, r.name) != 0) continue;
        // A compare takes an optional mask of the bits that count; a write
        // takes its address and value alone.
        if (!takes(2, r.compare ? 3 : 2)) return false;
        // Guest addresses are 24 bits: a wider one would be masked to
        // another address.
        if (!parse_u32(args[0], 16, &a))
            return refuse("%s is not a hexadecimal address (written without $)", args[0]);
        if (a > 0xFFFFFF) {
            fprintf(stderr, "input_script: line %d: address %s is above $FFFFFF\n", line, args[0]);
            return refuse("address %s is above FFFFFF", args[0]);
        }
        // A value wider than the access could never match or be stored.
        if (!parse_u32(args[1], 16, &b) || b > r.max)
            return refuse("%s is not a hexadecimal value 0..%X (written without $)", args[1],
                          r.max);
        const bool opens_if = r.op == kOpIf8 || r.op == kOpIf16;
        const bool closes_loop = r.op == kOpUntil8 || r.op == kOpUntil16;
        uint32_t bits = r.max;
        // A value with a bit outside the mask could never match; a mask
        // of no bits would always match.
        if (nargs == 3) {
            if (!parse_u32(args[2], 16, &bits) || bits == 0 || bits > r.max)
                return refuse("the mask %s is not a hexadecimal value 1..%X", args[2], r.max);
            if (b & ~bits)
                return refuse("the value %s has bits outside the mask %s; it could never match",
                              args[1], args[2]);
        }
        if (closes_loop) {
            if (s_depth == 0 || s_dirs[s_open[s_depth - 1].at].op != kOpRepeat)
                return refuse("%s without a REPEAT block open", r.name);
        } else if (opens_if && s_depth == kScriptMaxDepth) {
            return refuse("blocks nest at most %d deep", (int)kScriptMaxDepth);
        }
        Directive *d = add(r.op, a, b, 0, line);
        if (!d) return false;
        if (r.compare) d->bits = (uint16_t)bits;
        if (opens_if) {
            s_open[s_depth++] = {s_count - 1, line};
        } else if (closes_loop) {
            const int loop = s_open[--s_depth].at;
            d->jump = loop + 1;  // the loop's first directive
            for (int brk = s_dirs[loop].jump; brk;) {
                const int next = s_dirs[brk].jump;
                s_dirs[brk].jump = s_count;  // behind the UNTIL
                brk = next;
            }
            s_dirs[loop].jump = 0;
        }
        return true;
    }
    if (strcasecmp(word, "WRITE_CPU_A7") == 0 || strcasecmp(word, "RESTART_GAME") == 0) {
        bool a7 = strcasecmp(word, "WRITE_CPU_A7") == 0;
        if (!takes(1, 1)) return false;
        if (!parse_u24_hex(args[0], a7 ? 1 : 0, &a))
            return refuse("%s is not a hexadecimal address %s..FFFFFF (written without $)", args[0],
                          a7 ? "0" : "1");
        return add(a7 ? kOpWriteA7 : kOpRestart, a, 0, 0, line) != nullptr;
    }
    if (strcasecmp(word, "SCREENSHOT") == 0) {
        if (!takes(0, 1)) return false;
        return add(kOpScreenshot, 0, 0, 0, line, nargs ? args[0] : "screenshot.png") != nullptr;
    }
    static const struct {
        const char *name;
        uint8_t op;
    } k_path[] = {
        {"SAVE_STATE", kOpSaveState},
        {"LOAD_STATE", kOpLoadState},
        {"DUMP_RAM", kOpDumpRam},
        {"DUMP_VRAM", kOpDumpVram},
    };
    for (const auto &r : k_path) {
        if (strcasecmp(word, r.name) != 0) continue;
        if (!takes(1, 1)) return false;
        return add(r.op, 0, 0, 0, line, args[0]) != nullptr;
    }
    if (strcasecmp(word, "EXIT") == 0) {
        if (!takes(0, 1)) return false;
        long code = 0;
        if (nargs) {
            char *end = nullptr;
            errno = 0;
            code = strtol(args[0], &end, 0);
            if (errno || end == args[0] || *end)
                return refuse("%s is not an exit status 0..255", args[0]);
            // An exit status is one byte: a wider code would end the run
            // with another (EXIT 256 would report success).
            if (code < 0 || code > 255) {
                fprintf(stderr, "input_script: line %d: EXIT %s is outside 0..255\n", line,
                        args[0]);
                return refuse("EXIT %s is outside 0..255", args[0]);
            }
        }
        return add(kOpExit, (uint32_t)(int32_t)code, 0, 0, line) != nullptr;
    }
    return refuse("unknown directive '%s'", word);
}

int parse_line(char *line, int line_number) {
    char *hash = strchr(line, '#');
    if (hash) *hash = 0;
    size_t n = strlen(line);
    while (n > 0 && isspace((unsigned char)line[n - 1])) line[--n] = 0;
    char *s = line;
    while (isspace((unsigned char)*s)) ++s;
    if (!*s) return 1;
    bool ok;
    s_why.clear();
    if (isdigit((unsigned char)*s)) {
        if (s_count > kScriptMaxDirectives - 2) {
            fprintf(stderr, "input_script: too many directives (>%d)\n", kScriptMaxDirectives);
            return 0;
        }
        ok = parse_timeline(s, line_number);
    } else {
        // Room is checked when a directive is stored, so a PLAYER line, which
        // stores none, still fits behind a full list.
        s_list_full = false;
        ok = parse_directive(s, line_number);
        if (s_list_full) {
            fprintf(stderr, "input_script: too many directives (>%d)\n", kScriptMaxDirectives);
            return 0;
        }
    }
    if (!ok)
        fprintf(stderr, "input_script: parse error at line %d: %s (%s)\n", line_number, s,
                s_why.empty() ? "not a directive" : s_why.c_str());
    return ok ? 1 : 0;
}

// The script's lines end at LF, CR LF or a lone CR, so a script saved on
// any system reads as the lines it shows; a UTF-8 byte-order mark before the
// first line is no part of it. A NUL byte would hide the rest of its line
// from the parser: such a line is refused.
int input_script_load(const char *path) {
    input_script_reset();
    std::string why;
    std::string text;
    const int got = path ? base_read_regular_file(path, &text, &why, kScriptFileLimit) : 0;
    if (got != 1) {
        // A FIFO or device would block the start-up; it is refused as unreadable.
        fprintf(stderr, "input_script: cannot open '%s'\n", path ? path : "");
        if (got == 0) fprintf(stderr, "input_script: %s\n", strerror(ENOENT));
        else if (!why.empty()) fprintf(stderr, "input_script: %s\n", why.c_str());
        return 0;
    }
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 0;
    std::string one;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        one.assign(text, at, stop - at);
        at = stop;
        if (at < text.size())
            at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
        ++line;
        if (one.find('\0') != std::string::npos) {
            fprintf(stderr, "input_script: parse error at line %d: a NUL byte in the line\n", line);
            s_active = 0;
            return 0;
        }
        if (!parse_line(one.data(), line)) {
            s_active = 0;
            return 0;
        }
    }
    if (s_depth > 0) {
        const OpenBlock &open = s_open[s_depth - 1];
        fprintf(stderr, "input_script: the block opened at line %d is not closed (%s)\n", open.line,
                s_dirs[open.at].op == kOpRepeat ? "UNTIL_RAM8 or UNTIL_RAM16" : "END_IF");
        return 0;
    }
    s_active = 1;
    fprintf(stderr, "input_script: loaded %d directives from %s\n", s_count, path);
    return 1;
}

static void release_bits(int player, uint8_t mask) {
    s_held_mask[player] &= (uint8_t)~mask;
    for (int i = 0; i < 8; ++i)
        if (mask & (1u << i)) s_press_until[player][i] = 0;
}

static void write_ram(const Directive *d, uint64_t frame) {
    uint32_t a = d->a & 0xFFFFFF, v = d->b;
    int width = d->op == kOpWrite8 ? 1 : d->op == kOpWrite16 ? 2 : 4;
    if (a >= 0xFF0000) {
        for (int i = 0; i < width; ++i) {
            ram_mark(a + i);
            g_ram[(a + i) & 0xFFFF] = (uint8_t)(v >> (8 * (width - 1 - i)));
        }
    } else if (a >= 0xA00000 && a < 0xA02000) {
        // Z80 RAM sits on the 8-bit side: a word write leaves only its high
        // byte, a long one the high byte of each half.
        uint8_t *z = g_machine.bus.z80_ram;
        if (width == 1) z[a & 0x1FFF] = (uint8_t)v;
        else if (width == 2) z[a & 0x1FFF] = (uint8_t)(v >> 8);
        else {
            z[a & 0x1FFF] = (uint8_t)(v >> 24);
            z[(a + 2) & 0x1FFF] = (uint8_t)(v >> 8);
        }
    } else if (width == 1) {
        if (s_host.bus_write8) s_host.bus_write8(a, (uint8_t)v);
    } else if (s_host.bus_write16) {
        if (width == 2) s_host.bus_write16(a, (uint16_t)v);
        else {
            s_host.bus_write16(a, (uint16_t)(v >> 16));
            s_host.bus_write16((a + 2) & 0xFFFFFF, (uint16_t)v);
        }
    }
    unsigned long long fr = (unsigned long long)frame;
    if (width == 1)
        fprintf(stderr, "[input_script] WRITE_RAM8 at frame %llu ($%06X=$%02X)\n", fr, a, v);
    else if (width == 2)
        fprintf(stderr, "[input_script] WRITE_RAM16 at frame %llu ($%06X=$%04X)\n", fr, a, v);
    else fprintf(stderr, "[input_script] WRITE_RAM32 at frame %llu ($%06X=$%08X)\n", fr, a, v);
}

// The bits of memory a compare directive reads: a byte or a word, its mask
// applied.
static uint32_t compared(const Directive *d, bool byte) {
    uint32_t got = byte ? s_host.peek8(d->a) : s_host.peek16(d->a & 0xFFFFFF);
    return got & d->bits;
}

static void request(char *slot, const char *what, const Directive *d, uint64_t frame) {
    snprintf(slot, kScriptPathMax, "%s", d->text);
    fprintf(stderr, "[input_script] %s requested at frame %llu (path=%s)\n", what,
            (unsigned long long)frame, d->text);
}

void input_script_tick(uint64_t frame) {
    while (s_active && s_pc < s_count) {
        const Directive *d = &s_dirs[s_pc];
        int pl = (int)d->a;
        switch (d->op) {
            case kOpWait:
                s_wait_until_frame = frame + d->a;
                ++s_pc;
                if (d->a > 0) return;
                break;
            case kOpTimelineFrame:
                if (frame < d->a) return;
                ++s_pc;
                break;
            case kOpTimelineSet:
                s_held_mask[pl] = d->mask;
                memset(s_press_until[pl], 0, sizeof s_press_until[pl]);
                ++s_pc;
                break;
            case kOpHold:
                s_held_mask[pl] |= d->mask;
                for (int i = 0; i < 8; ++i)
                    if (d->mask & (1u << i)) s_press_until[pl][i] = 0;
                ++s_pc;
                break;
            case kOpRelease:
                release_bits(pl, d->mask);
                ++s_pc;
                break;
            case kOpPress: {
                int i = bit_index(d->mask);
                if (d->b > 0) {
                    s_held_mask[pl] |= d->mask;
                    if (i >= 0) s_press_until[pl][i] = frame + d->b;
                } else {
                    release_bits(pl, d->mask);
                }
                ++s_pc;
                break;
            }
            case kOpAssert8:
            case kOpAssert16: {
                bool byte = d->op == kOpAssert8;
                uint32_t got = compared(d, byte);
                if (got != d->b) {
                    // The directive is quoted as a script writes it, so the
                    // report's line can go back into a script as it is.
                    char mask[16] = "";
                    const int width = byte ? 2 : 4;
                    const bool masked = d->bits != (byte ? 0xFFu : 0xFFFFu);
                    if (masked) snprintf(mask, sizeof mask, " %0*X", width, d->bits);
                    char reason[160];
                    snprintf(reason, sizeof reason,
                             "input_script line %d: ASSERT_RAM%d %06X %0*X%s failed: read %0*X%s",
                             d->line, byte ? 8 : 16, d->a, width, d->b, mask, width, got,
                             masked ? " in those bits" : "");
                    s_host.crash_report(reason, d->a);
                    s_host.exit_process(3);
                    s_active = 0;  // only reached when the host's exit returns (tests)
                    return;
                }
                ++s_pc;
                break;
            }
            case kOpWaitRam8:
            case kOpWaitRam16:
                if (compared(d, d->op == kOpWaitRam8) != d->b) return;
                ++s_pc;
                break;
            case kOpIf8:
            case kOpIf16: s_pc = compared(d, d->op == kOpIf8) == d->b ? s_pc + 1 : d->jump; break;
            case kOpElse:
            case kOpBreak: s_pc = d->jump; break;
            case kOpEndIf:
            case kOpRepeat: ++s_pc; break;
            case kOpUntil8:
            case kOpUntil16:
                if (compared(d, d->op == kOpUntil8) == d->b) {
                    ++s_pc;
                    break;
                }
                // Once more from the loop's first directive, from the next
                // frame on: a loop without a wait of its own cannot hold
                // the frame.
                s_pc = d->jump;
                return;
            case kOpWrite8:
            case kOpWrite16:
            case kOpWrite32:
                write_ram(d, frame);
                ++s_pc;
                break;
            case kOpWriteA7:
                g_cpu.A[7] = d->a;
                fprintf(stderr, "[input_script] WRITE_CPU_A7 at frame %llu ($%06X)\n",
                        (unsigned long long)frame, d->a);
                ++s_pc;
                break;
            case kOpRestart:
                s_req.restart_pc = d->a;
                fprintf(stderr, "[input_script] RESTART_GAME requested at frame %llu (pc=$%06X)\n",
                        (unsigned long long)frame, d->a);
                ++s_pc;
                break;
            case kOpScreenshot:
                request(s_req.screenshot, "SCREENSHOT", d, frame);
                ++s_pc;
                break;
            case kOpSaveState:
            case kOpLoadState: {
                // The shell serves one save and then one load per frame. A
                // second save, a second load, or a save after a load in the
                // same frame would be lost or served out of order: refused.
                const bool save = d->op == kOpSaveState;
                const char *what = save ? "SAVE_STATE" : "LOAD_STATE";
                const char *taken = s_req.load_state[0]           ? "LOAD_STATE"
                                    : save && s_req.save_state[0] ? "SAVE_STATE"
                                                                  : nullptr;
                if (taken) {
                    fprintf(stderr,
                            "[input_script] %s at frame %llu refused (path=%s): this frame "
                            "already asks for %s; one save, then one load, per frame\n",
                            what, (unsigned long long)frame, d->text, taken);
                } else {
                    request(save ? s_req.save_state : s_req.load_state, what, d, frame);
                }
                ++s_pc;
                break;
            }
            case kOpDumpRam:
                request(s_req.dump_ram, "DUMP_RAM", d, frame);
                ++s_pc;
                break;
            case kOpDumpVram:
                request(s_req.dump_vram, "DUMP_VRAM", d, frame);
                ++s_pc;
                break;
            case kOpExit:
                s_req.exit_requested = 1;
                s_req.exit_code = (int)(int32_t)d->a;
                fprintf(stderr, "[input_script] EXIT %d at frame %llu\n", s_req.exit_code,
                        (unsigned long long)frame);
                ++s_pc;
                return;
            default: ++s_pc; break;
        }
    }
}

void input_script_end_presses(uint64_t frame_count) {
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 8; ++i)
            if (s_press_until[p][i] && s_press_until[p][i] <= frame_count) {
                s_press_until[p][i] = 0;
                s_held_mask[p] &= (uint8_t) ~(1u << i);
            }
}

void input_script_after_frame(uint64_t frame_count) {
    if (!s_active) return;
    input_script_end_presses(frame_count);
    if (frame_count >= s_wait_until_frame) input_script_tick(frame_count);
}

int input_script_active(void) { return s_active; }
uint8_t input_script_held_mask(int p) { return p >= 0 && p < 6 ? s_held_mask[p] : 0; }
int input_script_player_used(int p) { return p >= 0 && p < 6 ? s_players_used[p] : 0; }
int input_script_directive_count(void) { return s_count; }
