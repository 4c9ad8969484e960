// The tests' 68000 assembler: two passes over the source, every instruction
// form the tests write.
//
// Over 900 lines because encode() is the instruction set in one place.
#include "tests/support/asm68k.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k_model.h"
#include "runtime/schedule/guest_time.h"
#include "tests/support/guest_call.h"

namespace tvxq_test {

namespace {

// The effective address modes, one bit each, for the sets an instruction
// takes.
enum ModeBit : unsigned {
    kMDn = 1u << 0,
    kMAn = 1u << 1,
    kMInd = 1u << 2,
    kMPost = 1u << 3,
    kMPre = 1u << 4,
    kMDisp = 1u << 5,
    kMIndex = 1u << 6,
    kMAbsW = 1u << 7,
    kMAbsL = 1u << 8,
    kMPcDisp = 1u << 9,
    kMPcIndex = 1u << 10,
    kMImm = 1u << 11,
};
// Twelve modes, twelve bits. The sets below are formed by removing modes from it, so a new mode
// needs a bit here too.
constexpr unsigned kAll = 0xFFF;
constexpr unsigned kData = kAll & ~kMAn;
// Modes that only name a memory address: no registers, no immediate and nothing that steps an
// address register.
constexpr unsigned kControl = kMInd | kMDisp | kMIndex | kMAbsW | kMAbsL | kMPcDisp | kMPcIndex;
// Modes that can be written to, so neither the PC relative ones nor an immediate.
constexpr unsigned kAlterable =
    kMDn | kMAn | kMInd | kMPost | kMPre | kMDisp | kMIndex | kMAbsW | kMAbsL;
constexpr unsigned kDataAlterable = kAlterable & ~kMAn;
constexpr unsigned kMemoryAlterable = kDataAlterable & ~kMDn;

// What an operand looks like in the source. This goes beyond the mode bits: CCR, SR, USP and
// register lists have no mode field, so ea() refuses them and encode() has to deal with them
// before it gets there.
enum class Kind {
    kDn,
    kAn,
    kInd,
    kPost,
    kPre,
    kDisp,
    kIndex,
    kAbsW,
    kAbsL,
    kAbs,  // unsized: .L as an operand, the target of a branch
    kPcDisp,
    kPcIndex,
    kImm,
    kCcr,
    kSr,
    kUsp,
    kList,
};

// Which fields count depends on the kind. reg is always 0 to 7, with the kind telling data from
// address registers. expr stays text because a label in it may be defined further down, and its
// value is worked out afresh in each pass.
struct Operand {
    Kind kind = Kind::kAbs;
    int reg = 0;
    int xreg = 0;  // index register: 0-7 D0-D7, 8-15 A0-A7
    bool xlong = false;
    std::string expr;   // displacement, address or immediate
    uint16_t list = 0;  // bit 0 D0 ... bit 15 A7
};

// Byte, word and long are numbered as in the usual two bit size field, which size_bits() relies
// on, and they also index the MOVE size table. Short exists for branches only.
constexpr int kNoSize = -1, kByte = 0, kWord = 1, kLong = 2, kShort = 3;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// D0-D7 as 0-7, A0-A7 and SP as 8-15, else -1.
int register_number(std::string_view s) {
    // Address registers come out 8 higher, so A2 is 10 and SP, like A7, is 15. Callers test for 8
    // or more to demand an address register and mask with 7 to get its field.
    const std::string u = upper(trim(s));
    if (u == "SP") return 15;
    if (u.size() == 2 && (u[0] == 'D' || u[0] == 'A') && u[1] >= '0' && u[1] <= '7')
        return (u[0] == 'A' ? 8 : 0) + (u[1] - '0');
    return -1;
}

// A message without its place in the source. The constructor catches it and throws the public
// error instead, with the line's number and text added.
struct Fault {
    std::string what;
};

[[noreturn]] void fail(const std::string &what) { throw Fault{what}; }

std::string hex(int64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s$%llX", v < 0 ? "-" : "",
                  static_cast<unsigned long long>(v < 0 ? -v : v));
    return buf;
}

// Splits at the commas outside parentheses.
std::vector<std::string> split_operands(std::string_view s) {
    // The depth keeps the comma in 4(A0,D1.W),D2 from splitting the first operand. Blank text
    // gives no operands at all, whereas a trailing comma gives an empty last one, which
    // parse_operand then reports as missing.
    std::vector<std::string> out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')') --depth;
        if (s[i] == ',' && depth == 0) {
            out.push_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    const std::string last = trim(s.substr(start));
    if (!last.empty() || !out.empty()) out.push_back(last);
    return out;
}

// D0-D3/A0-A2; nullopt when the text is not a register list.
std::optional<uint16_t> parse_list(const std::string &s) {
    // D0-D3/A0 gives 0x000F | 0x0100 = 0x010F. A range must ascend and stay within the data or the
    // address registers. An empty item, as after a trailing slash, is no register, so the whole
    // text is then not a list.
    uint16_t mask = 0;
    size_t start = 0;
    while (start <= s.size()) {
        size_t slash = s.find('/', start);
        if (slash == std::string::npos) slash = s.size();
        const std::string item = s.substr(start, slash - start);
        const size_t dash = item.find('-');
        if (dash == std::string::npos) {
            const int r = register_number(item);
            if (r < 0) return std::nullopt;
            mask |= static_cast<uint16_t>(1u << r);
        } else {
            const int a = register_number(item.substr(0, dash));
            const int b = register_number(item.substr(dash + 1));
            if (a < 0 || b < 0 || b < a || (a < 8) != (b < 8)) return std::nullopt;
            for (int r = a; r <= b; ++r) mask |= static_cast<uint16_t>(1u << r);
        }
        start = slash + 1;
    }
    return mask;
}

// "A2,D0.W" inside parentheses after the base register: the index register.
void parse_index(const std::string &s, Operand *op) {
    std::string r = trim(s);
    op->xlong = false;
    const std::string u = upper(r);
    if (u.size() > 2 && u[u.size() - 2] == '.') {
        // Without a suffix the index is a word, the same as with .W.
        if (u.back() == 'L') op->xlong = true;
        else if (u.back() != 'W') fail("bad index register size in '" + s + "'");
        r = r.substr(0, r.size() - 2);
    }
    const int x = register_number(r);
    if (x < 0) fail("bad index register '" + s + "'");
    op->xreg = x;
}

// The forms are tried from the most specific to the least: registers, named status registers,
// immediates, lists, bracketed forms, and finally a plain expression taken as an address.
// Registers come first, so a label spelled like D0 or SP could not be reached as an operand.
Operand parse_operand(const std::string &text) {
    Operand op;
    const std::string s = trim(text);
    const std::string u = upper(s);
    if (s.empty()) fail("missing operand");
    const int r = register_number(s);
    if (r >= 0) {
        op.kind = r < 8 ? Kind::kDn : Kind::kAn;
        op.reg = r & 7;
        return op;
    }
    if (u == "CCR") return {Kind::kCcr};
    if (u == "SR") return {Kind::kSr};
    if (u == "USP") return {Kind::kUsp};
    if (s[0] == '#') {
        op.kind = Kind::kImm;
        op.expr = trim(s.substr(1));
        if (op.expr.empty()) fail("missing immediate value");
        return op;
    }
    if ((s.find('/') != std::string::npos || s.find('-') != std::string::npos) &&
        s.find('(') == std::string::npos) {
        // A slash or a minus only suggests a list. Text that does not parse as one, such as
        // table-2, falls through and ends up as an address expression.
        if (auto m = parse_list(s)) {
            op.kind = Kind::kList;
            op.list = *m;
            return op;
        }
    }
    // -(An)
    if (u.size() >= 5 && u[0] == '-' && u[1] == '(' && u.back() == ')') {
        const int a = register_number(s.substr(2, s.size() - 3));
        // With something other than an address register in the brackets this falls through to the
        // general bracket form, which reports the bad base.
        if (a >= 8) {
            op.kind = Kind::kPre;
            op.reg = a & 7;
            return op;
        }
    }
    // (An)+
    if (u.size() >= 5 && u[0] == '(' && u.substr(u.size() - 2) == ")+") {
        const int a = register_number(s.substr(1, s.size() - 3));
        if (a < 8) fail("bad operand '" + s + "'");
        op.kind = Kind::kPost;
        op.reg = a & 7;
        return op;
    }
    const size_t open = s.find('(');
    if (open != std::string::npos) {
        if (s.back() != ')') fail("bad operand '" + s + "'");
        // The displacement may stand before the bracket or be the first item inside it: 4(A0,D1.W)
        // and (4,A0,D1.W) give the same operand. An item that is neither a register nor PC is
        // taken as the displacement.
        std::string disp = trim(s.substr(0, open));
        std::vector<std::string> parts = split_operands(s.substr(open + 1, s.size() - open - 2));
        // (d,An...) puts the displacement inside.
        if (disp.empty() && !parts.empty() && register_number(parts[0]) < 0 &&
            upper(parts[0]) != "PC") {
            disp = parts[0];
            parts.erase(parts.begin());
        }
        if (parts.empty() || parts.size() > 2) fail("bad operand '" + s + "'");
        const bool pc = upper(parts[0]) == "PC";
        const int base = register_number(parts[0]);
        if (!pc && base < 8) fail("bad base register in '" + s + "'");
        // For PC the base is -1 and the register left here has no meaning; ea() uses a fixed field
        // for the PC forms.
        op.reg = base & 7;
        op.expr = disp.empty() ? "0" : disp;
        if (parts.size() == 2) {
            parse_index(parts[1], &op);
            op.kind = pc ? Kind::kPcIndex : Kind::kIndex;
        } else if (pc) {
            op.kind = Kind::kPcDisp;
        } else {
            // 0(A0) keeps its written displacement and takes an extension word, while (A0) takes
            // none. The length of an instruction thus follows from how it is written and not from
            // the value.
            op.kind = disp.empty() ? Kind::kInd : Kind::kDisp;
        }
        return op;
    }
    // An absolute address, sized or not.
    if (u.size() > 2 && u[u.size() - 2] == '.' && (u.back() == 'W' || u.back() == 'L')) {
        op.kind = u.back() == 'W' ? Kind::kAbsW : Kind::kAbsL;
        op.expr = trim(s.substr(0, s.size() - 2));
        return op;
    }
    // Whatever is left is taken as an expression. It is evaluated later, so a misspelt operand can
    // show up only as an undefined label in the second pass.
    op.kind = Kind::kAbs;
    op.expr = s;
    return op;
}

struct Condition {
    const char *name;
    int code;
};
// The codes are the condition field of Bcc, DBcc and Scc. HS and LO are second names for CC and
// CS.
constexpr Condition kConditions[] = {
    {"T", 0},   {"F", 1},   {"HI", 2},  {"LS", 3},  {"CC", 4},  {"HS", 4},
    {"CS", 5},  {"LO", 5},  {"NE", 6},  {"EQ", 7},  {"VC", 8},  {"VS", 9},
    {"PL", 10}, {"MI", 11}, {"GE", 12}, {"LT", 13}, {"GT", 14}, {"LE", 15},
};

int condition(const std::string &s) {
    for (const Condition &c : kConditions)
        if (s == c.name) return c.code;
    return -1;
}

// One line being encoded at pc. In the first pass labels may be unknown
// (they read as the origin) and nothing is range-checked: only the length
// counts, and it never depends on a value.
class Line {
public:
    Line(uint32_t pc, const std::map<std::string, uint32_t> &labels, const Asm68kSymbols &symbols,
         bool final)
        : pc_(pc), labels_(labels), symbols_(symbols), final_(final) {}

    // The first word is kept free for the opcode, so extension words can be pushed before the
    // opcode is known. Its place also counts in the address that ea() works out for PC relative
    // operands.
    std::vector<uint16_t> words{0};

    uint32_t pc() const { return pc_; }
    bool final() const { return final_; }

    // Adds up signed terms from left to right: $10-4+%11 is 16 - 4 + 3 = 15. There are no other
    // operators and no brackets. A term is a hexadecimal, binary or decimal number, a quoted
    // character, the star or a name.
    int64_t eval(const std::string &expr) const {
        const std::string s = trim(expr);
        if (s.empty()) fail("missing value");
        int64_t total = 0;
        size_t i = 0;
        bool first = true;
        while (i < s.size()) {
            int sign = 1;
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            // The sign is optional before the first term and required before every later one,
            // which is also what catches stray characters after a number.
            if (!first || s[i] == '-' || s[i] == '+') {
                if (s[i] == '-') sign = -1;
                else if (s[i] != '+') fail("bad expression '" + s + "'");
                ++i;
                while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            }
            first = false;
            if (i >= s.size()) fail("bad expression '" + s + "'");
            int64_t v = 0;
            size_t j = i;
            if (s[i] == '$' || s[i] == '%') {
                const int radix = s[i] == '$' ? 16 : 2;
                ++j;
                const size_t digits = j;
                // Binary numbers are scanned with the same hexadecimal test, so %102 is reported
                // as a bad number at the 2 and does not end quietly after %10.
                while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) {
                    const int d = std::isdigit(static_cast<unsigned char>(s[j]))
                                      ? s[j] - '0'
                                      : std::toupper(static_cast<unsigned char>(s[j])) - 'A' + 10;
                    if (d >= radix) fail("bad number in '" + s + "'");
                    v = v * radix + d;
                    // Tested after every digit, so the 64 bit value cannot overflow however long
                    // the number is.
                    if (v > 0xFFFFFFFFll) fail("number too large in '" + s + "'");
                    ++j;
                }
                if (j == digits) fail("bad number in '" + s + "'");
            } else if (std::isdigit(static_cast<unsigned char>(s[i]))) {
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                    v = v * 10 + (s[j] - '0');
                    if (v > 0xFFFFFFFFll) fail("number too large in '" + s + "'");
                    ++j;
                }
                if (j < s.size() && ident_char(s[j])) fail("bad number in '" + s + "'");
            } else if (s[i] == '\'' && i + 2 < s.size() && s[i + 2] == '\'') {
                v = static_cast<unsigned char>(s[i + 1]);
                j = i + 3;
            } else if (s[i] == '*') {
                // The star is the address of the instruction's first word, even when it is used in
                // a later extension word.
                v = pc_;
                ++j;
            } else if (ident_start(s[i])) {
                while (j < s.size() && ident_char(s[j])) ++j;
                const std::string name = s.substr(i, j - i);
                // Labels are looked up before the caller's symbols. A name in neither is an error
                // only in the second pass; in the first it takes this line's own address, since it
                // may be a label further down.
                auto it = labels_.find(name);
                auto sym = symbols_.find(name);
                if (it != labels_.end()) v = it->second;
                else if (sym != symbols_.end()) v = sym->second;
                else if (final_) fail("undefined label '" + name + "'");
                else v = pc_;
            } else {
                fail("bad expression '" + s + "'");
            }
            total += sign * v;
            i = j;
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        }
        return total;
    }

    void push(uint16_t w) { words.push_back(w); }

    // An immediate of the size, range-checked.
    void immediate(const std::string &expr, int size) {
        // Signed and unsigned spellings are both accepted: #-1 and #$FFFF give the same word. A
        // byte still takes a whole extension word, in its low half, and a long goes high word
        // first. The number of words pushed depends on the size alone, as the first pass needs.
        const int64_t v = eval(expr);
        if (size == kLong) {
            check(v >= -0x80000000ll && v <= 0xFFFFFFFFll, "immediate " + hex(v) + " out of range");
            push(static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16));
            push(static_cast<uint16_t>(v));
        } else if (size == kWord) {
            check(v >= -0x8000 && v <= 0xFFFF, "immediate " + hex(v) + " out of range for .W");
            push(static_cast<uint16_t>(v));
        } else {
            check(v >= -0x80 && v <= 0xFF, "immediate " + hex(v) + " out of range for .B");
            push(static_cast<uint16_t>(v & 0xFF));
        }
    }

    // A value the instruction word holds, range-checked.
    int64_t value_in(const std::string &expr, int64_t low, int64_t high, const char *what) {
        // In the first pass a value out of range comes back as it is. The opcode made from it does
        // no harm, because that pass's words are thrown away.
        const int64_t v = eval(expr);
        check(v >= low && v <= high, std::string(what) + " " + std::to_string(v) +
                                         " out of range " + std::to_string(low) + ".." +
                                         std::to_string(high));
        return v;
    }

    void check(bool ok, const std::string &what) const {
        // Silent in the first pass, where label values are provisional. Faults that do not depend
        // on a value go through need() or fail() instead and are reported at once.
        if (final_ && !ok) fail(what);
    }

    // The 6-bit mode/register field of an operand, its extension words
    // pushed; size is the operand's (immediates, the byte rule for An).
    uint16_t ea(const Operand &op, int size, unsigned allowed) {
        // Works in three steps: the kind gives a mode bit and a field, the bit is tested against
        // the allowed set, and only then are extension words pushed. The field is the mode times 8
        // plus the register, so d(A2) is 40 + 2 = 42; fields from 56 up use the register bits to
        // tell further modes apart.
        unsigned bit = 0;
        uint16_t field = 0;
        switch (op.kind) {
            case Kind::kDn: bit = kMDn, field = static_cast<uint16_t>(op.reg); break;
            case Kind::kAn: bit = kMAn, field = static_cast<uint16_t>(8 | op.reg); break;
            case Kind::kInd: bit = kMInd, field = static_cast<uint16_t>(16 | op.reg); break;
            case Kind::kPost: bit = kMPost, field = static_cast<uint16_t>(24 | op.reg); break;
            case Kind::kPre: bit = kMPre, field = static_cast<uint16_t>(32 | op.reg); break;
            case Kind::kDisp: bit = kMDisp, field = static_cast<uint16_t>(40 | op.reg); break;
            case Kind::kIndex: bit = kMIndex, field = static_cast<uint16_t>(48 | op.reg); break;
            case Kind::kAbsW: bit = kMAbsW, field = 56; break;
            case Kind::kAbs:
            case Kind::kAbsL: bit = kMAbsL, field = 57; break;
            case Kind::kPcDisp: bit = kMPcDisp, field = 58; break;
            case Kind::kPcIndex: bit = kMPcIndex, field = 59; break;
            case Kind::kImm: bit = kMImm, field = 60; break;
            default: fail("operand not taken here");
        }
        if (!(allowed & bit)) fail("addressing mode not taken here");
        if (op.kind == Kind::kAn && size == kByte) fail("address register as a byte operand");
        // The address of the next word to be pushed, which the 68000 uses as the base of a PC
        // relative operand. Anything that precedes it in the instruction must therefore be pushed
        // already. For BTST #3,x(PC) at $1000 the bit number is at $1002, so the base is $1004.
        const uint32_t ext = pc_ + 2 * static_cast<uint32_t>(words.size());
        switch (op.kind) {
            case Kind::kDisp: {
                const int64_t d = eval(op.expr);
                check(d >= -0x8000 && d <= 0x7FFF,
                      "displacement " + std::to_string(d) + " out of range");
                push(static_cast<uint16_t>(d));
                break;
            }
            case Kind::kIndex: brief(eval(op.expr), op); break;
            case Kind::kPcDisp: {
                // The expression names the target and not the distance: with the extension word at
                // $1002, a label at $1010 gives $E.
                const int64_t d = eval(op.expr) - static_cast<int64_t>(ext);
                check(d >= -0x8000 && d <= 0x7FFF,
                      "PC displacement " + std::to_string(d) + " out of range");
                push(static_cast<uint16_t>(d));
                break;
            }
            case Kind::kPcIndex: brief(eval(op.expr) - static_cast<int64_t>(ext), op); break;
            case Kind::kAbsW: {
                const int64_t a = eval(op.expr);
                // The processor extends the word's sign and uses 24 address bits, so the top 32 KB
                // can be reached too: $FFC000 is stored as $C000.
                check(a <= 0xFFFF || (a >= 0xFF8000 && a <= 0xFFFFFF) || (a >= -0x8000 && a < 0),
                      "address " + hex(a) + " out of range for .W");
                push(static_cast<uint16_t>(a));
                break;
            }
            case Kind::kAbs:
            case Kind::kAbsL: {
                const int64_t a = eval(op.expr);
                check(a >= -0x80000000ll && a <= 0xFFFFFFFFll,
                      "address " + hex(a) + " out of range");
                push(static_cast<uint16_t>(static_cast<uint32_t>(a) >> 16));
                push(static_cast<uint16_t>(a));
                break;
            }
            case Kind::kImm: immediate(op.expr, size); break;
            default: break;
        }
        return field;
    }

private:
    void brief(int64_t d, const Operand &op) {
        check(d >= -0x80 && d <= 0x7F, "index displacement " + std::to_string(d) + " out of range");
        // The index register's number fills the top four bits, where 8 and above mean an address
        // register. For 4(A0,D1.L) the word is 0x1000 | 0x800 | 4 = 0x1804.
        push(static_cast<uint16_t>((op.xreg & 15) << 12 | (op.xlong ? 0x800 : 0) | (d & 0xFF)));
    }

    uint32_t pc_;
    // References to the assembler's own tables: a Line lives for one source line within one pass,
    // and the label table is still growing during the first.
    const std::map<std::string, uint32_t> &labels_;
    const Asm68kSymbols &symbols_;
    bool final_;
};

// Gives 0 for a byte, 0x40 for a word and 0x80 for a long.
uint16_t size_bits(int size) { return static_cast<uint16_t>(size << 6); }

// The MOVE destination field: register above mode.
uint16_t move_destination(uint16_t f) {
    // MOVE stores its destination with the two halves exchanged. Field 42, d(A2), is mode 5 and
    // register 2 and becomes 2 << 9 | 5 << 6 = 0x540.
    return static_cast<uint16_t>((f & 7) << 9 | (f >> 3) << 6);
}

bool is(const Operand &op, Kind k) { return op.kind == k; }

void expect_count(const std::vector<Operand> &ops, size_t n) {
    if (ops.size() != n)
        fail("expects " + std::to_string(n) + " operand" + (n == 1 ? "" : "s") + ", has " +
             std::to_string(ops.size()));
}

void need(bool ok, const char *what) {
    // Applies in both passes, unlike Line::check(), because the shape of the operands is known
    // from the start.
    if (!ok) fail(what);
}

// Sized instructions: the size written, .W when none; sizes lists what the
// instruction takes.
int sized(int size, std::initializer_list<int> sizes) {
    // The set is tested after the default is filled in, so an instruction that does not take words
    // would refuse a missing size as well.
    const int s = size == kNoSize ? kWord : size;
    for (int t : sizes)
        if (t == s) return s;
    fail("size not taken by this instruction");
}

void unsized(int size, int only) {
    // Accepts no size, or the one named in only. Many callers turn the permitted size into none
    // first and pass none as the second argument, which comes to the same.
    if (size != kNoSize && size != only) fail("size not taken by this instruction");
}

void branch(Line &l, uint16_t opcode, int size, const Operand &target) {
    need(is(target, Kind::kAbs) || is(target, Kind::kAbsL) || is(target, Kind::kAbsW),
         "branch target must be a label or an address");
    // The distance is counted from the word after the opcode, for short and word branches alike.
    // BRA.S at $1000 to $1010 gives $E and the opcode 0x600E.
    const int64_t d = l.eval(target.expr) - static_cast<int64_t>(l.pc() + 2);
    l.check(((l.eval(target.expr)) & 1) == 0, "branch to an odd address");
    if (size == kShort || size == kByte) {
        // A short distance of 0 cannot be encoded, because a zero low byte in the opcode means
        // that a word distance follows.
        l.check(d >= -0x80 && d <= 0x7F && d != 0,
                "short branch displacement " + std::to_string(d) + " out of range");
        l.words[0] = static_cast<uint16_t>(opcode | (d & 0xFF));
    } else {
        // Without a suffix the branch takes the word form. It is never shortened to suit the
        // distance, because its length would then depend on a label's value and the two passes
        // could disagree.
        unsized(size == kWord ? kNoSize : size, kNoSize);
        l.check(d >= -0x8000 && d <= 0x7FFF,
                "branch displacement " + std::to_string(d) + " out of range");
        l.words[0] = opcode;
        l.push(static_cast<uint16_t>(d));
    }
}

// Encodes one instruction (or data directive) into l.words.
void encode(Line &l, const std::string &mnemonic, int size, const std::vector<Operand> &ops) {
    // Writes the opcode only. In the branches below, extension words are pushed in the order they
    // have in the instruction, usually by calls to ea(), and the opcode is put together from the
    // fields afterwards. A mnemonic that is recognised either returns or fails, so the end of the
    // function is reached by unknown ones alone.
    auto set = [&l](uint32_t w) { l.words[0] = static_cast<uint16_t>(w); };
    const std::string &m = mnemonic;

    // Data.
    if (m == "DC") {
        if (ops.empty()) fail("expects values");
        // Data has no opcode, so the word reserved for one is dropped.
        l.words.clear();
        if (size == kByte) {
            // Bytes are packed two to a word, the first in the high half: DC.B 1,2 gives 0x0102.
            // Output is kept in whole words, so an odd count has no place.
            if (ops.size() % 2) fail("DC.B takes an even number of bytes");
            for (size_t i = 0; i < ops.size(); i += 2) {
                const int64_t a = l.value_in(ops[i].expr, -0x80, 0xFF, "byte");
                const int64_t b = l.value_in(ops[i + 1].expr, -0x80, 0xFF, "byte");
                l.push(static_cast<uint16_t>((a & 0xFF) << 8 | (b & 0xFF)));
            }
            return;
        }
        const int s = sized(size, {kWord, kLong});
        for (const Operand &o : ops) {
            // A plain value parses as an unsized address, and that is the kind expected here; an
            // immediate with its # is refused.
            need(is(o, Kind::kAbs), "DC takes values");
            l.immediate(o.expr, s);
        }
        return;
    }

    // No operands.
    struct Fixed {
        const char *name;
        uint16_t word;
    };
    static constexpr Fixed kFixed[] = {{"RTS", 0x4E75},    {"RTE", 0x4E73},   {"RTR", 0x4E77},
                                       {"NOP", 0x4E71},    {"RESET", 0x4E70}, {"TRAPV", 0x4E76},
                                       {"ILLEGAL", 0x4AFC}};
    for (const Fixed &f : kFixed) {
        if (m == f.name) {
            unsized(size, kNoSize);
            expect_count(ops, 0);
            set(f.word);
            return;
        }
    }

    if (m == "MOVE" || m == "MOVEA") {
        // The status register and USP forms are picked out first, because the general path hands
        // both operands to ea(), which knows no such kinds.
        expect_count(ops, 2);
        const Operand &s = ops[0], &d = ops[1];
        if (m == "MOVE" && is(d, Kind::kCcr)) {
            unsized(size == kWord ? kNoSize : size, kNoSize);
            // The source is encoded as a word operand even for CCR, so an immediate here is
            // range-checked as a word.
            const uint16_t f = l.ea(s, kWord, kData);
            set(0x44C0u | f);
            return;
        }
        if (m == "MOVE" && is(d, Kind::kSr)) {
            unsized(size == kWord ? kNoSize : size, kNoSize);
            const uint16_t f = l.ea(s, kWord, kData);
            set(0x46C0u | f);
            return;
        }
        if (m == "MOVE" && is(s, Kind::kSr)) {
            unsized(size == kWord ? kNoSize : size, kNoSize);
            const uint16_t f = l.ea(d, kWord, kDataAlterable);
            set(0x40C0u | f);
            return;
        }
        if (m == "MOVE" && (is(s, Kind::kUsp) || is(d, Kind::kUsp))) {
            unsized(size == kLong ? kNoSize : size, kNoSize);
            if (is(s, Kind::kUsp)) {
                need(is(d, Kind::kAn), "MOVE USP takes an address register");
                set(0x4E68u | d.reg);
            } else {
                need(is(s, Kind::kAn), "MOVE USP takes an address register");
                set(0x4E60u | s.reg);
            }
            return;
        }
        // MOVE into an address register is encoded as MOVEA, which has no byte size.
        if (is(d, Kind::kAn) || m == "MOVEA") {
            need(is(d, Kind::kAn), "MOVEA needs an address register destination");
            const int z = sized(size, {kWord, kLong});
            const uint16_t f = l.ea(s, z, kAll);
            set((z == kLong ? 0x2040u : 0x3040u) | d.reg << 9 | f);
            return;
        }
        const int z = sized(size, {kByte, kWord, kLong});
        // The source must go first: its extension words precede the destination's, and its PC base
        // is worked out from the words pushed so far.
        const uint16_t fs = l.ea(s, z, kAll);
        const uint16_t fd = l.ea(d, z, kDataAlterable);
        // MOVE has a size code of its own, in which word is 3 and long is 2, so size_bits() cannot
        // be used. MOVE.W D1,D2 is 0x3000 | 2 << 9 | 1 = 0x3401.
        static constexpr uint16_t kMoveSize[] = {0x1000, 0x3000, 0x2000};
        set(kMoveSize[z] | move_destination(fd) | fs);
        return;
    }
    if (m == "MOVEQ") {
        unsized(size == kLong ? kNoSize : size, kNoSize);
        expect_count(ops, 2);
        need(is(ops[0], Kind::kImm) && is(ops[1], Kind::kDn), "MOVEQ takes #imm,Dn");
        // The value is held in the opcode's low byte: MOVEQ #-1,D3 is 0x7000 | 0x600 | 0xFF =
        // 0x76FF.
        const int64_t v = l.value_in(ops[0].expr, -128, 127, "MOVEQ value");
        set(0x7000u | ops[1].reg << 9 | (v & 0xFF));
        return;
    }
    if (m == "MOVEM") {
        expect_count(ops, 2);
        const int z = sized(size, {kWord, kLong});
        // A single register counts as a list of one. Both operands are tried, and the direction is
        // to memory when the first is a list and the second is not a plain register.
        auto list_of = [](const Operand &o) -> std::optional<uint16_t> {
            if (is(o, Kind::kList)) return o.list;
            if (is(o, Kind::kDn)) return static_cast<uint16_t>(1u << o.reg);
            if (is(o, Kind::kAn)) return static_cast<uint16_t>(1u << (8 + o.reg));
            return std::nullopt;
        };
        const auto to_memory = list_of(ops[0]);
        const auto from_memory = list_of(ops[1]);
        const uint16_t long_bit = z == kLong ? 0x40 : 0;
        if (to_memory && !is(ops[1], Kind::kDn) && !is(ops[1], Kind::kAn)) {
            uint16_t mask = *to_memory;
            if (is(ops[1], Kind::kPre)) {
                // With predecrement the processor reads the mask the other way round, bit 0 being
                // A7. D0-D1, normally 0x0003, becomes 0xC000.
                uint16_t r = 0;
                for (int i = 0; i < 16; ++i)
                    if (mask & (1u << i)) r |= static_cast<uint16_t>(1u << (15 - i));
                mask = r;
            }
            // The mask directly follows the opcode, so it is pushed ahead of any extension words
            // of the address.
            l.push(mask);
            const uint16_t f = l.ea(ops[1], z, (kControl & ~(kMPcDisp | kMPcIndex)) | kMPre);
            set(0x4880u | long_bit | f);
            return;
        }
        need(from_memory.has_value(), "MOVEM takes a register list and a memory operand");
        // No reversal in this direction: postincrement uses the normal order. PC relative sources
        // are accepted here though they are not as destinations.
        l.push(*from_memory);
        const uint16_t f = l.ea(ops[0], z, kControl | kMPost);
        set(0x4C80u | long_bit | f);
        return;
    }
    if (m == "MOVEP") {
        expect_count(ops, 2);
        const int z = sized(size, {kWord, kLong});
        // MOVEP has only a displacement form, so (An) is taken as 0(An) and a displacement word is
        // pushed in both cases.
        auto memory = [](const Operand &o) { return is(o, Kind::kDisp) || is(o, Kind::kInd); };
        auto disp = [&l](const Operand &o) {
            return is(o, Kind::kInd) ? 0 : l.value_in(o.expr, -0x8000, 0x7FFF, "displacement");
        };
        if (is(ops[0], Kind::kDn) && memory(ops[1])) {
            set((z == kLong ? 0x01C8u : 0x0188u) | ops[0].reg << 9 | ops[1].reg);
            l.push(static_cast<uint16_t>(disp(ops[1])));
            return;
        }
        need(memory(ops[0]) && is(ops[1], Kind::kDn), "MOVEP takes Dn and d(An)");
        set((z == kLong ? 0x0148u : 0x0108u) | ops[1].reg << 9 | ops[0].reg);
        l.push(static_cast<uint16_t>(disp(ops[0])));
        return;
    }
    if (m == "LEA") {
        unsized(size == kLong ? kNoSize : size, kNoSize);
        expect_count(ops, 2);
        need(is(ops[1], Kind::kAn), "LEA needs an address register destination");
        const uint16_t f = l.ea(ops[0], kLong, kControl);
        set(0x41C0u | ops[1].reg << 9 | f);
        return;
    }
    if (m == "PEA" || m == "JMP" || m == "JSR") {
        // PEA may be written with .L; the two jumps take no size at all.
        unsized(size == kLong && m == "PEA" ? kNoSize : size, kNoSize);
        expect_count(ops, 1);
        const uint16_t f = l.ea(ops[0], kLong, kControl);
        set((m == "PEA" ? 0x4840u : m == "JMP" ? 0x4EC0u : 0x4E80u) | f);
        return;
    }
    struct Single {
        const char *name;
        uint16_t base;
    };
    static constexpr Single kSingle[] = {
        {"CLR", 0x4200}, {"NEG", 0x4400}, {"NEGX", 0x4000}, {"NOT", 0x4600}, {"TST", 0x4A00}};
    for (const Single &s : kSingle) {
        if (m == s.name) {
            expect_count(ops, 1);
            const int z = sized(size, {kByte, kWord, kLong});
            const uint16_t f = l.ea(ops[0], z, kDataAlterable);
            set(s.base | size_bits(z) | f);
            return;
        }
    }
    if (m == "TAS" || m == "NBCD") {
        unsized(size == kByte ? kNoSize : size, kNoSize);
        expect_count(ops, 1);
        const uint16_t f = l.ea(ops[0], kByte, kDataAlterable);
        set((m == "TAS" ? 0x4AC0u : 0x4800u) | f);
        return;
    }
    if (m == "EXT") {
        expect_count(ops, 1);
        const int z = sized(size, {kWord, kLong});
        need(is(ops[0], Kind::kDn), "EXT takes a data register");
        set((z == kLong ? 0x48C0u : 0x4880u) | ops[0].reg);
        return;
    }
    if (m == "SWAP") {
        unsized(size == kWord ? kNoSize : size, kNoSize);
        expect_count(ops, 1);
        need(is(ops[0], Kind::kDn), "SWAP takes a data register");
        set(0x4840u | ops[0].reg);
        return;
    }
    if (m == "EXG") {
        unsized(size == kLong ? kNoSize : size, kNoSize);
        expect_count(ops, 2);
        const Operand &x = ops[0], &y = ops[1];
        // Two data registers, two address registers and a mixed pair have different opcodes. In a
        // mixed pair the data register always takes the upper field, so EXG D2,A1 and EXG A1,D2
        // both give 0xC589.
        need((is(x, Kind::kDn) || is(x, Kind::kAn)) && (is(y, Kind::kDn) || is(y, Kind::kAn)),
             "EXG takes two registers");
        if (is(x, Kind::kDn) && is(y, Kind::kDn)) set(0xC140u | x.reg << 9 | y.reg);
        else if (is(x, Kind::kAn) && is(y, Kind::kAn)) set(0xC148u | x.reg << 9 | y.reg);
        else if (is(x, Kind::kDn)) set(0xC188u | x.reg << 9 | y.reg);
        else set(0xC188u | y.reg << 9 | x.reg);
        return;
    }
    if (m == "SUB" || m == "ADD" || m == "AND" || m == "OR" || m == "CMP" || m == "SUBA" ||
        m == "ADDA" || m == "CMPA") {
        expect_count(ops, 2);
        // ADD, SUB and CMP take an address register source (and their A
        // forms); AND and OR do not.
        const std::string stem = m.substr(0, 3);
        // The first three letters join ADDA with ADD and so on. OR matches none of the tests below
        // and keeps the base it starts with.
        const bool arith = stem == "ADD" || stem == "SUB" || stem == "CMP";
        uint16_t base = 0x8000;  // OR
        if (stem == "ADD") base = 0xD000;
        if (stem == "SUB") base = 0x9000;
        if (stem == "CMP") base = 0xB000;
        if (stem == "AND") base = 0xC000;
        // A mnemonic of four letters here is one of the A forms, and a plain ADD, SUB or CMP into
        // an address register is treated the same way. ADD.L D0,A1 gives 0xD000 | 0x200 | 0x1C0 =
        // 0xD3C0.
        if (m.size() == 4 || (arith && is(ops[1], Kind::kAn))) {
            need(is(ops[1], Kind::kAn), "needs an address register destination");
            const int z = sized(size, {kWord, kLong});
            const uint16_t f = l.ea(ops[0], z, kAll);
            set(base | ops[1].reg << 9 | (z == kLong ? 0x1C0u : 0xC0u) | f);
            return;
        }
        const int z = sized(size, {kByte, kWord, kLong});
        const unsigned source = arith ? kAll : kData;
        // A data register destination is tried first, so ADD D0,D1 uses this form. The other
        // direction, marked by bit 8, is left for memory destinations, and its source has to be a
        // data register: an immediate into memory must be written as ADDI and the like.
        if (is(ops[1], Kind::kDn)) {
            const uint16_t f = l.ea(ops[0], z, source);
            set(base | ops[1].reg << 9 | size_bits(z) | f);
            return;
        }
        need(m != "CMP", "CMP needs a register destination");
        need(is(ops[0], Kind::kDn), "needs a data register on one side (or the immediate form)");
        const uint16_t f = l.ea(ops[1], z, kMemoryAlterable);
        set(base | ops[0].reg << 9 | 0x100u | size_bits(z) | f);
        return;
    }
    if (m == "EOR") {
        expect_count(ops, 2);
        const int z = sized(size, {kByte, kWord, kLong});
        // EOR exists only from a data register, which is why it is kept out of the group above;
        // here the destination may itself be a data register.
        need(is(ops[0], Kind::kDn), "EOR takes a data register source");
        const uint16_t f = l.ea(ops[1], z, kDataAlterable);
        set(0xB100u | ops[0].reg << 9 | size_bits(z) | f);
        return;
    }
    struct Imm {
        const char *name;
        uint16_t base;
        bool status;  // to CCR and SR
    };
    static constexpr Imm kImmediate[] = {{"ORI", 0x0000, true},   {"ANDI", 0x0200, true},
                                         {"SUBI", 0x0400, false}, {"ADDI", 0x0600, false},
                                         {"EORI", 0x0A00, true},  {"CMPI", 0x0C00, false}};
    for (const Imm &i : kImmediate) {
        if (m != i.name) continue;
        expect_count(ops, 2);
        need(is(ops[0], Kind::kImm), "needs an immediate source");
        // Only the three logical operations have forms for CCR and SR. They share the field of an
        // immediate operand, 0x3C, with the size bits telling a byte to CCR from a word to SR.
        if (i.status && is(ops[1], Kind::kCcr)) {
            unsized(size == kByte ? kNoSize : size, kNoSize);
            set(i.base | 0x3Cu);
            l.immediate(ops[0].expr, kByte);
            return;
        }
        if (i.status && is(ops[1], Kind::kSr)) {
            unsized(size == kWord ? kNoSize : size, kNoSize);
            set(i.base | 0x7Cu);
            l.immediate(ops[0].expr, kWord);
            return;
        }
        const int z = sized(size, {kByte, kWord, kLong});
        // The immediate comes before the destination's extension words in the instruction, so it
        // is pushed before ea() is called.
        l.immediate(ops[0].expr, z);
        const uint16_t f = l.ea(ops[1], z, kDataAlterable);
        set(i.base | size_bits(z) | f);
        return;
    }
    if (m == "ADDQ" || m == "SUBQ") {
        expect_count(ops, 2);
        const int z = sized(size, {kByte, kWord, kLong});
        need(is(ops[0], Kind::kImm), "needs an immediate source");
        // The count has three bits, with 8 stored as 0: ADDQ.W #8,D0 is 0x5040. A count of 0 is
        // refused, since its bits would mean 8.
        const int64_t v = l.value_in(ops[0].expr, 1, 8, "quick value");
        const uint16_t f = l.ea(ops[1], z, kAlterable);
        set((m == "ADDQ" ? 0x5000u : 0x5100u) | (v & 7) << 9 | size_bits(z) | f);
        return;
    }
    if (m == "ADDX" || m == "SUBX" || m == "ABCD" || m == "SBCD" || m == "CMPM") {
        expect_count(ops, 2);
        const bool bcd = m == "ABCD" || m == "SBCD";
        // The decimal instructions exist for bytes only; the comma expression checks the written
        // size and then yields byte.
        const int z = bcd ? (unsized(size == kByte ? kNoSize : size, kNoSize), kByte)
                          : sized(size, {kByte, kWord, kLong});
        const Operand &y = ops[0], &x = ops[1];
        if (m == "CMPM") {
            need(is(y, Kind::kPost) && is(x, Kind::kPost), "CMPM takes (Ay)+,(Ax)+");
            set(0xB108u | x.reg << 9 | size_bits(z) | y.reg);
            return;
        }
        // Both operands must be of the same sort, two data registers or two predecrements. The
        // source goes into the low field and the destination into the upper one.
        const bool memory = is(y, Kind::kPre) && is(x, Kind::kPre);
        need(memory || (is(y, Kind::kDn) && is(x, Kind::kDn)), "takes Dy,Dx or -(Ay),-(Ax)");
        uint16_t base = 0x8100;  // SBCD
        if (m == "ADDX") base = 0xD100;
        if (m == "SUBX") base = 0x9100;
        if (m == "ABCD") base = 0xC100;
        set(base | x.reg << 9 | size_bits(z) | (memory ? 8u : 0u) | y.reg);
        return;
    }
    if (m == "MULU" || m == "MULS" || m == "DIVU" || m == "DIVS" || m == "CHK") {
        unsized(size == kWord ? kNoSize : size, kNoSize);
        expect_count(ops, 2);
        need(is(ops[1], Kind::kDn), "needs a data register destination");
        const uint16_t f = l.ea(ops[0], kWord, kData);
        uint16_t base = 0x4180;  // CHK
        if (m == "MULU") base = 0xC0C0;
        if (m == "MULS") base = 0xC1C0;
        if (m == "DIVU") base = 0x80C0;
        if (m == "DIVS") base = 0x81C0;
        set(base | ops[1].reg << 9 | f);
        return;
    }
    struct Shift {
        const char *name;
        uint16_t type;
        uint16_t left;
    };
    static constexpr Shift kShifts[] = {{"ASR", 0, 0}, {"ASL", 0, 1},  {"LSR", 1, 0},
                                        {"LSL", 1, 1}, {"ROXR", 2, 0}, {"ROXL", 2, 1},
                                        {"ROR", 3, 0}, {"ROL", 3, 1}};
    for (const Shift &s : kShifts) {
        if (m != s.name) continue;
        // With one operand the shift works on a word in memory by one place, and its type sits at
        // bit 9 instead of bit 3.
        if (ops.size() == 1) {
            unsized(size == kWord ? kNoSize : size, kNoSize);
            const uint16_t f = l.ea(ops[0], kWord, kMemoryAlterable);
            set(0xE0C0u | s.type << 9 | s.left << 8 | f);
            return;
        }
        expect_count(ops, 2);
        const int z = sized(size, {kByte, kWord, kLong});
        need(is(ops[1], Kind::kDn), "shifts a data register (or a memory word by one)");
        // Bit 5, included in 0xE020, says that the count comes from a register.
        if (is(ops[0], Kind::kDn)) {
            set(0xE020u | ops[0].reg << 9 | s.left << 8 | size_bits(z) | s.type << 3 | ops[1].reg);
            return;
        }
        need(is(ops[0], Kind::kImm), "shift count must be #1-#8 or a data register");
        // As with ADDQ, a count of 8 is stored as 0. LSL.W #2,D3 is 0xE000 | 0x400 | 0x100 | 0x40
        // | 8 | 3 = 0xE54B.
        const int64_t n = l.value_in(ops[0].expr, 1, 8, "shift count");
        set(0xE000u | (n & 7) << 9 | s.left << 8 | size_bits(z) | s.type << 3 | ops[1].reg);
        return;
    }
    static constexpr const char *kBits[] = {"BTST", "BCHG", "BCLR", "BSET"};
    for (uint16_t t = 0; t < 4; ++t) {
        if (m != kBits[t]) continue;
        expect_count(ops, 2);
        // The destination decides the size: 32 bits in a data register, 8 in memory. The range of
        // a written bit number follows from it, 0 to 31 or 0 to 7.
        const bool reg = is(ops[1], Kind::kDn);
        if (size != kNoSize && size != (reg ? kLong : kByte))
            fail(reg ? "a bit of a data register is .L" : "a bit in memory is .B");
        // BTST only reads, so it may test a PC relative operand, and an immediate too when the bit
        // number is in a register. The other three write back and need a destination that can be
        // written.
        unsigned dest = t == 0 ? kData : kDataAlterable;
        if (is(ops[0], Kind::kDn)) {
            const uint16_t f = l.ea(ops[1], kByte, dest);
            set(0x0100u | ops[0].reg << 9 | t << 6 | f);
            return;
        }
        need(is(ops[0], Kind::kImm), "bit number must be #n or a data register");
        // The bit number's word precedes the address's extension words, so it is pushed first.
        l.push(static_cast<uint16_t>(l.value_in(ops[0].expr, 0, reg ? 31 : 7, "bit number")));
        const uint16_t f = l.ea(ops[1], kByte, dest & ~kMImm);
        set(0x0800u | t << 6 | f);
        return;
    }
    if (m == "LINK") {
        unsized(size == kWord ? kNoSize : size, kNoSize);
        expect_count(ops, 2);
        need(is(ops[0], Kind::kAn) && is(ops[1], Kind::kImm), "LINK takes An,#d");
        set(0x4E50u | ops[0].reg);
        l.push(
            static_cast<uint16_t>(l.value_in(ops[1].expr, -0x8000, 0x7FFF, "LINK displacement")));
        return;
    }
    if (m == "UNLK") {
        unsized(size, kNoSize);
        expect_count(ops, 1);
        need(is(ops[0], Kind::kAn), "UNLK takes an address register");
        set(0x4E58u | ops[0].reg);
        return;
    }
    if (m == "TRAP") {
        unsized(size, kNoSize);
        expect_count(ops, 1);
        need(is(ops[0], Kind::kImm), "TRAP takes #vector");
        set(0x4E40u | l.value_in(ops[0].expr, 0, 15, "trap vector"));
        return;
    }
    if (m == "STOP") {
        unsized(size, kNoSize);
        expect_count(ops, 1);
        need(is(ops[0], Kind::kImm), "STOP takes #imm");
        set(0x4E72u);
        l.immediate(ops[0].expr, kWord);
        return;
    }
    if (m == "BRA" || m == "BSR") {
        expect_count(ops, 1);
        branch(l, m == "BRA" ? 0x6000 : 0x6100, size, ops[0]);
        return;
    }
    if (m == "DBRA" ||
        (m.size() >= 3 && m[0] == 'D' && m[1] == 'B' && condition(m.substr(2)) >= 0)) {
        unsized(size == kWord ? kNoSize : size, kNoSize);
        expect_count(ops, 2);
        need(is(ops[0], Kind::kDn), "DBcc counts in a data register");
        need(is(ops[1], Kind::kAbs), "DBcc target must be a label or an address");
        // DBRA is another name for DBF, whose condition is never true, so the loop ends on the
        // count alone.
        const int cc = m == "DBRA" ? 1 : condition(m.substr(2));
        set(0x50C8u | cc << 8 | ops[0].reg);
        const int64_t target = l.eval(ops[1].expr);
        // Measured from the displacement word, as in a word branch. There is no short form.
        const int64_t d = target - static_cast<int64_t>(l.pc() + 2);
        l.check((target & 1) == 0, "branch to an odd address");
        l.check(d >= -0x8000 && d <= 0x7FFF,
                "branch displacement " + std::to_string(d) + " out of range");
        l.push(static_cast<uint16_t>(d));
        return;
    }
    // Codes 0 and 1 are excluded because in this opcode group they are BRA and BSR, handled above.
    // BEQ has code 7 and so the base 0x6700.
    if (m.size() >= 2 && m[0] == 'B' && condition(m.substr(1)) >= 2) {
        expect_count(ops, 1);
        branch(l, static_cast<uint16_t>(0x6000 | condition(m.substr(1)) << 8), size, ops[0]);
        return;
    }
    // SUB, SWAP and the others that begin with S have returned by now, and their remaining letters
    // name no condition in any case. All sixteen codes are valid here, ST and SF included: SNE D0
    // is 0x50C0 | 0x600 = 0x56C0.
    if (m.size() >= 2 && m[0] == 'S' && condition(m.substr(1)) >= 0) {
        unsized(size == kByte ? kNoSize : size, kNoSize);
        expect_count(ops, 1);
        const uint16_t f = l.ea(ops[0], kByte, kDataAlterable);
        set(0x50C0u | condition(m.substr(1)) << 8 | f);
        return;
    }
    fail("unknown mnemonic '" + m + "'");
}

// One source line, parsed once and encoded in both passes. A line with only a label or a comment
// has an empty mnemonic.
struct Parsed {
    int number;
    std::string text;
    std::string label;
    std::string mnemonic;
    int size = kNoSize;
    std::vector<Operand> ops;
};

Asm68kError error_at(const Parsed &p, const std::string &what) {
    return Asm68kError("asm68k line " + std::to_string(p.number) + " \"" + p.text + "\": " + what);
}

Parsed parse_line(int number, const std::string &raw) {
    Parsed p;
    p.number = number;
    // The untouched line, with its label and comment, is kept for error messages.
    p.text = trim(raw);
    std::string s = raw;
    const size_t semi = s.find(';');
    if (semi != std::string::npos) s = s.substr(0, semi);
    s = trim(s);
    // A label ends in a colon before any blank.
    size_t i = 0;
    while (i < s.size() && ident_char(s[i])) ++i;
    // The colon must follow the name directly, and the name may not begin with a digit. What comes
    // after it on the same line is parsed as an instruction.
    if (i > 0 && i < s.size() && s[i] == ':' && ident_start(s[0])) {
        p.label = s.substr(0, i);
        s = trim(s.substr(i + 1));
    }
    if (s.empty()) return p;
    size_t e = 0;
    while (e < s.size() && !std::isspace(static_cast<unsigned char>(s[e]))) ++e;
    std::string word = upper(s.substr(0, e));
    const size_t dot = word.find('.');
    if (dot != std::string::npos) {
        const std::string z = word.substr(dot + 1);
        // -2 marks a suffix that is not known, apart from the -1 that stands for no suffix.
        p.size = z == "B" ? kByte : z == "W" ? kWord : z == "L" ? kLong : z == "S" ? kShort : -2;
        if (p.size == -2) throw Fault{"unknown size '." + z + "'"};
        word = word.substr(0, dot);
    }
    p.mnemonic = word;
    for (const std::string &o : split_operands(s.substr(e))) p.ops.push_back(parse_operand(o));
    return p;
}

}  // namespace

// Parses the whole listing, then encodes it twice. The first pass is there to place the labels and
// its words are discarded; the second has every address and does the range checks. This works only
// because a line has the same length in both passes.
Asm68k::Asm68k(uint32_t origin, std::string_view listing, const Asm68kSymbols &symbols)
    : origin_(origin) {
    std::vector<Parsed> lines;
    int number = 0;
    size_t start = 0;
    while (start <= listing.size()) {
        size_t nl = listing.find('\n', start);
        if (nl == std::string_view::npos) nl = listing.size();
        const std::string raw(listing.substr(start, nl - start));
        ++number;
        try {
            lines.push_back(parse_line(number, raw));
        } catch (const Fault &f) {
            // parse_line() threw before it could return its result, so a line record is made here
            // just to carry the number and text into the message.
            Parsed p;
            p.number = number;
            p.text = trim(raw);
            throw error_at(p, f.what);
        }
        start = nl + 1;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool final = pass == 1;
        uint32_t pc = origin_;
        // Empties what the first pass produced, so only words made with the final label values
        // remain.
        words_.clear();
        for (const Parsed &p : lines) {
            if (!p.label.empty()) {
                // Tested in the first pass only, since in the second every label is already in the
                // table. A label may not share a name with one of the caller's symbols either.
                if (!final && (symbols.count(p.label) || !labels_.emplace(p.label, pc).second))
                    throw error_at(p, "label '" + p.label + "' defined twice");
            }
            // The label has been recorded by now, so one on a line of its own gets the address of
            // whatever comes next.
            if (p.mnemonic.empty()) continue;
            Line l(pc, labels_, symbols, final);
            try {
                encode(l, p.mnemonic, p.size, p.ops);
            } catch (const Fault &f) {
                throw error_at(p, f.what);
            }
            words_.insert(words_.end(), l.words.begin(), l.words.end());
            pc += 2 * static_cast<uint32_t>(l.words.size());
        }
    }
}

// Finds labels of the listing only; the symbols passed in by the caller are not searched.
uint32_t Asm68k::address(const std::string &label) const {
    auto it = labels_.find(label);
    if (it == labels_.end()) throw Asm68kError("asm68k: no label '" + label + "'");
    return it->second;
}

// Really executes the routine on the interpreter, so the caller must have the machine and the
// registers in place and must expect both to change. Each instruction is charged from the native
// table by its decoded form. False means that an instruction could not be executed or that the
// limit was reached, and then the cycles are not written.
bool native_cost_of_floor_path(uint32_t entry, uint64_t *cycles, uint64_t max_instructions) {
    m68k_interp_install_runtime_bus();
    const uint32_t done_sp = recomp_push_return(kGuestSentinel) + 4;
    uint64_t total = 0;
    uint32_t pc = entry;
    // The bus charges time of its own (a DMA holds the 68000): it counts as
    // it does natively.
    const uint32_t bus_before = g_audio_cycle_counter;
    for (uint64_t n = 0; n < max_instructions; ++n) {
        DecodedInsn d;
        m68k_decode(pc, &d);
        uint32_t next = 0;
        if (exec_one(&d, &next) != 0) return false;
        total += m68k_native_cycles(m68k_form_of(d));
        pc = next & 0xFFFFFF;
        // Both conditions are needed: the sentinel as the next address, and A7 just above the
        // return address pushed at the start.
        if (pc == kGuestSentinel && g_cpu.A[7] == done_sp) {
            *cycles = total + (g_audio_cycle_counter - bus_before);
            return true;
        }
    }
    return false;
}

}  // namespace tvxq_test
