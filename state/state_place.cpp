#include "state/state_place.h"

#include <dirent.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/build_id.h"
#include "base/byte_order.h"
#include "base/durable_file.h"
#include "base/file_open.h"
#include "base/sha256.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state_vars.h"
#include "state/place_key.h"
#include "state/rb_state.h"

// The linker's bounds of the program image: code, read-only data, data, bss.
extern "C" char __executable_start[];
extern "C" char _end[];

namespace {

constexpr char kPlaceMagic[8] = {'G', 'P', 'L', 'A', 'C', 'E', '2', 0};
// What a state file does not hold, in the order it goes back: the stack
// last, as the load that can still refuse once the others are in.
constexpr const char *kKept[] = {"sched", "machine", "fm", "psg", "evq", "exec"};
constexpr size_t kKeptCount = sizeof kKept / sizeof kKept[0];
constexpr size_t kNameSize = 8;
// The game fiber's mapping begins with the header page that holds the
// switch's record of both sides.
constexpr uintptr_t kPlaceHeaderPage = 4096;
// Hexadecimal digits of the state's SHA-256 in its place's file name.
constexpr size_t kPlaceNameDigits = 16;
// The exec section's layout (RbExecHeader, state/rb_state.h): the stack copy
// follows its header.
constexpr size_t kExecStack = sizeof(RbExecHeader);
constexpr size_t kExecStart = offsetof(RbExecHeader, copy_start);
constexpr size_t kExecCopy = offsetof(RbExecHeader, copy_length);
constexpr size_t kExecSp = kRbExecSavedSp;

using le::get32;
using le::get64;
using le::put32;
using le::put64;

const rb_section *section(const char *name) {
    for (const rb_section &r : k_sections)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

bool take(const rb_section &r, std::vector<uint8_t> &out) {
    const size_t n = r.save(nullptr, 0);
    out.resize(n);
    return r.save(out.data(), n) == n;
}

// The value of the stack guard the compiler's stack protector compares
// with; a stack of another process carries that process's value.
uint64_t stack_guard() {
#if defined(__x86_64__) && defined(__linux__)
    uint64_t v;
    asm volatile("mov %%fs:0x28, %0" : "=r"(v));
    return v;
#else
    return 0;
#endif
}

uintptr_t image_start() { return reinterpret_cast<uintptr_t>(__executable_start); }
uintptr_t image_end() { return reinterpret_cast<uintptr_t>(_end); }

struct Range {
    uintptr_t low, high;
    bool library_code;  // executable and backed by a file: a shared library's code
    char what[48];
    std::string path;  // the file behind it, or empty
};

// The process's mappings, from /proc/self/maps.
bool read_mappings(std::vector<Range> *out, std::string *why) {
    std::FILE *f = base_fopen_regular("/proc/self/maps", "r", why);
    if (!f) return false;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        Range r{};
        unsigned long lo = 0, hi = 0;
        int name_at = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &lo, &hi, perms, &name_at) < 3)
            continue;
        r.low = lo;
        r.high = hi;
        const char *name = name_at > 0 && name_at < int(sizeof line) ? line + name_at : "";
        r.library_code = perms[2] == 'x' && name[0] == '/';
        if (name[0] == '/') r.path.assign(name, std::strcspn(name, "\n"));
        const char *slash = std::strrchr(name, '/');
        std::snprintf(r.what, sizeof r.what, "%s", slash ? slash + 1 : name);
        r.what[std::strcspn(r.what, "\n")] = 0;
        if (!r.what[0]) std::snprintf(r.what, sizeof r.what, "an anonymous mapping");
        out->push_back(r);
    }
    std::fclose(f);
    return true;
}

// True when every word of the parked stack from its saved stack pointer up
// to the game body's first frame points nowhere, into the program image or
// into the fiber's own mapping; else why not. The frames above the body's
// first frame are the fiber's entry (the switch library's start record and
// trampoline): the body never returns into them, so what they still hold
// (in an unoptimised build, the first caller's context on the main stack)
// is never read again.
bool stack_is_portable(const std::vector<uint8_t> &exec, std::string *why) {
    const uintptr_t start = get64(exec.data() + kExecStart);
    const uint64_t copy = get64(exec.data() + kExecCopy);
    const uintptr_t sp = get64(exec.data() + kExecSp);
    const uintptr_t body = reinterpret_cast<uintptr_t>(s_game_stack_top);
    const uintptr_t end = body > sp && body < start + copy ? body : start + copy;
    uintptr_t map_base = 0;
    size_t map_len = 0;
    if (!game_fiber_mapping(&map_base, &map_len)) {
        *why = "the game fiber has no stack";
        return false;
    }
    std::vector<Range> maps;
    std::string maps_why;
    if (!read_mappings(&maps, &maps_why)) {
        *why = "the process's mappings cannot be read (" + maps_why + ")";
        return false;
    }
    const uintptr_t lo = image_start(), hi = image_end();
    // The program's own file lies at the same addresses in every run, the
    // one-page segment the heap starts above (see the top CMakeLists.txt)
    // as well as its image.
    std::string program;
    for (const Range &r : maps)
        if (lo >= r.low && lo < r.high) program = r.path;
    for (uintptr_t at = (sp + 7) & ~uintptr_t(7); at + 8 <= end; at += 8) {
        const uint64_t w = get64(exec.data() + kExecStack + (at - start));
        if ((w >= lo && w < hi) || (w >= map_base && w - map_base < map_len)) continue;
        for (const Range &r : maps) {
            if (w < r.low || w >= r.high) continue;
            if (!program.empty() && r.path == program) break;
            // A word into a library's code is a return address left in a
            // slot the live frames have not written again (getenv's, from a
            // sound call's stack check, say): the fiber parks only through
            // the runtime's own switch, called from the program's code, so
            // no live frame of the parked stack lies in a library and the
            // word is never read again.
            if (r.library_code) break;
            char text[160];
            std::snprintf(text, sizeof text,
                          "a word of the parked stack (at 0x%" PRIxPTR
                          ") points into %s, which another run has elsewhere",
                          at, r.what);
            *why = text;
            return false;
        }
    }
    return true;
}

// The program's executable segment and the search table of its unwind
// records (one a function, sorted by the function's start), from its own
// program headers.
struct CodeBounds {
    uintptr_t low = 0, high = 0;
    const uint8_t *starts = nullptr;  // pairs of 32-bit offsets from `base`
    uintptr_t base = 0;
    uint32_t count = 0;
};

int find_code(struct dl_phdr_info *info, size_t, void *data) {
    // The first object is the program itself.
    auto *out = static_cast<CodeBounds *>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        const uintptr_t at = info->dlpi_addr + ph.p_vaddr;
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X) && !out->high) {
            out->low = at;
            out->high = at + ph.p_memsz;
        }
        // The unwind search table as the linker writes it: version 1, the
        // record count as a 32-bit number, the table as pairs of signed
        // 32-bit offsets from the table's header.
        const auto *h = reinterpret_cast<const uint8_t *>(at);
        if (ph.p_type == PT_GNU_EH_FRAME && ph.p_memsz >= 12 && h[0] == 1 && h[2] == 0x03 &&
            h[3] == 0x3B) {
            uint32_t n;
            std::memcpy(&n, h + 8, 4);
            if ((ph.p_memsz - 12) / 8 >= n) {
                out->starts = h + 12;
                out->base = at;
                out->count = n;
            }
        }
    }
    return 1;
}

const CodeBounds &code_bounds() {
    static const CodeBounds bounds = [] {
        CodeBounds b;
        dl_iterate_phdr(find_code, &b);
        return b;
    }();
    return bounds;
}

// True when w is the first instruction of one of the program's functions
// (one with an unwind record): a function's address a routine keeps in a
// saved register to call it again.
bool function_start(uintptr_t w) {
    const CodeBounds &code = code_bounds();
    uint32_t lo = 0, hi = code.count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        int32_t off;
        std::memcpy(&off, code.starts + size_t(8) * mid, 4);
        const uintptr_t start = code.base + static_cast<intptr_t>(off);
        if (start == w) return true;
        if (start < w) lo = mid + 1;
        else hi = mid;
    }
    return false;
}

// True when the instruction that ends just before `at` can be a call: a
// direct call (E8 and a 32-bit displacement) or an indirect one (FF /2,
// with its register or memory operand, an optional REX prefix and the
// branch-tracking "notrack" prefix). Only such a place is one a native
// call returns to.
bool after_call(const uint8_t *at) {
    if (at[-5] == 0xE8) return true;
    for (size_t len = 2; len <= 9; ++len) {
        const uint8_t *p = at - len;
        size_t i = 0;
        if (p[i] == 0x3E) ++i;
        if ((p[i] & 0xF0) == 0x40) ++i;
        if (p[i++] != 0xFF) continue;
        const uint8_t modrm = p[i++];
        if ((modrm >> 3 & 7) != 2) continue;
        const unsigned mod = modrm >> 6, rm = modrm & 7;
        if (mod != 3 && rm == 4) {
            const uint8_t sib = p[i++];
            if (mod == 0 && (sib & 7) == 5) i += 4;
        } else if (mod == 0 && rm == 5) {
            i += 4;
        }
        if (mod == 1) i += 1;
        else if (mod == 2) i += 4;
        if (i == len) return true;
    }
    return false;
}

bool return_site(uintptr_t w) {
    const CodeBounds &code = code_bounds();
    return w >= code.low + 16 && w < code.high && after_call(reinterpret_cast<const uint8_t *>(w));
}

// The fiber's first frames, at the top of its stack: what the fiber library
// lays there when it makes the fiber, its entry's record and frame. Their
// saved registers hold two code addresses no call returns to: the entry
// function's own, and the exit stub the entry would return to (which ends
// the process). A routine that saves such a register before using it
// copies the value further down the stack.
constexpr size_t kFirstFrames = 512;

// A word of the parked fiber's own stack, read as the switch left it (an
// address sanitizer would take the frames' red zones for the reader's).
__attribute__((no_sanitize("address"))) uint64_t parked_word(uintptr_t a) {
    return *reinterpret_cast<const volatile uint64_t *>(a);
}

// Those words as this process's own parked fiber holds them, read once, at
// the first save or load (before any place is put back): the first frames
// are the same in every fiber this build makes.
const std::vector<uint64_t> &fiber_library_words(uintptr_t high) {
    static std::vector<uint64_t> words;
    static bool read;
    if (read) return words;
    read = true;
    const CodeBounds &code = code_bounds();
    for (uintptr_t a = high - kFirstFrames; a < high; a += 8) {
        const uint64_t w = parked_word(a);
        if (w >= code.low && w < code.high && !return_site(w) && !function_start(w) &&
            std::find(words.begin(), words.end(), w) == words.end())
            words.push_back(w);
    }
    return words;
}

// The second wall behind the seal, on a stack copy [start, start + n) of
// bytes: every word that points into the program's code is a place a
// native call returns to or the start of one of its functions (or one of
// the fiber library's first-frame words), every word that points into the game fiber's
// stack (or its guard) stays inside the copy, its top included. Else why
// not.
bool stack_words_allowed(const uint8_t *copy, uintptr_t start, size_t n, std::string *why) {
    const CodeBounds &code = code_bounds();
    uintptr_t map_base = 0;
    size_t map_len = 0;
    FiberParked parked{};
    if (!game_fiber_mapping(&map_base, &map_len) || !game_fiber_parked(&parked)) {
        *why = "the game fiber is not parked";
        return false;
    }
    if (code.low == code.high) {
        *why = "the program's code cannot be found";
        return false;
    }
    const std::vector<uint64_t> &library = fiber_library_words(parked.stack_high);
    for (uintptr_t a = (start + 7) & ~uintptr_t(7); a + 8 <= start + n; a += 8) {
        const uint64_t w = get64(copy + (a - start));
        char text[160];
        if (w >= code.low && w < code.high && !return_site(w) && !function_start(w) &&
            std::find(library.begin(), library.end(), w) == library.end()) {
            std::snprintf(text, sizeof text,
                          "a word of its stack (at 0x%" PRIxPTR
                          ") points into the program's code "
                          "at 0x%" PRIx64 ", where no call returns and no function starts",
                          a, w);
            *why = text;
            return false;
        }
        // The guard and the stack below the copy hold nothing a frame may
        // point to; the header page (the switch's records) lies at the same
        // address in every run and is left to the switch.
        if (w >= map_base + kPlaceHeaderPage && w < start) {
            std::snprintf(text, sizeof text,
                          "a word of its stack (at 0x%" PRIxPTR ") points to 0x%" PRIx64
                          " of the game stack, outside what it holds",
                          a, w);
            *why = text;
            return false;
        }
    }
    return true;
}

bool place_seal_digest(const uint8_t *bytes, size_t size, bool make, uint8_t out[kSha256Size],
                       std::string *why) {
    uint8_t key[kPlaceKeySize];
    if (!place_key_get(make, key, why)) return false;
    base_hmac_sha256(key, sizeof key, bytes, size, out);
    return true;
}

bool same_digest(const uint8_t *a, const uint8_t *b) {
    uint8_t d = 0;
    for (size_t i = 0; i < kSha256Size; ++i) d |= a[i] ^ b[i];
    return d == 0;
}

void id_text(const uint8_t *bytes, size_t size, char *out, size_t out_size) {
    base_build_id_text(bytes, size, kBuildIdMax, out, out_size);
}

bool same_key(const uint8_t *p, const StateFileKey &key) {
    return std::memcmp(p + 8, key.sha256, 32) == 0 && get64(p + 40) == key.size;
}

bool within(uint64_t v, uint64_t low, uint64_t high) { return v == 0 || (v >= low && v < high); }

}  // namespace

std::string state_place_path(const char *state_path, const StateFileKey &key) {
    char hex[2 * kSha256Size + 1];
    base_hex_lower(key.sha256, kSha256Size, hex);
    hex[kPlaceNameDigits] = 0;
    return std::string(state_path ? state_path : "") + "." + hex + ".place";
}

bool state_place_seal(uint8_t *bytes, size_t size, std::string *why) {
    if (size < kPlaceHeaderSize + kSha256Size) {
        *why = "it is cut short";
        return false;
    }
    return place_seal_digest(bytes, size - kSha256Size, true, bytes + size - kSha256Size, why);
}

bool state_place_make(const StateFileKey &key, std::vector<uint8_t> *out, std::string *why) {
#if defined(TVXQ77_SANITIZE)
    // The address sanitizer keeps frames of the game's routines apart from
    // its stack (and their shadow beside it): no place of such a build means
    // the same in another run.
    *why = "a sanitizer build keeps the game's frames apart from its stack";
    return false;
#endif
    const BaseBuildId &id = base_build_id();
    if (id.size == 0) {
        *why = "this program carries no build identity";
        return false;
    }
    FiberParked parked{};
    if (!game_fiber_parked(&parked)) {
        *why = "the game fiber is not parked";
        return false;
    }
    if (!game_fiber_at_fixed_address()) {
        *why = "the game fiber's stack is not at its fixed address";
        return false;
    }
    std::vector<uint8_t> bytes[kKeptCount];
    try {
        for (size_t i = 0; i < kKeptCount; ++i) {
            const rb_section *r = section(kKept[i]);
            if (!r || !take(*r, bytes[i])) {
                *why = std::string("the ") + kKept[i] + " section could not be taken";
                return false;
            }
        }
    } catch (const std::bad_alloc &) {
        *why = "no memory for the place";
        return false;
    }
    std::vector<uint8_t> &exec = bytes[kKeptCount - 1];
    if (exec.size() < kExecStack) {
        *why = "the game fiber's stack could not be copied";
        return false;
    }
    if (exec_in_interpreter(exec.data(), exec.size())) {
        *why = kInInterpreter;
        return false;
    }
    if (!stack_is_portable(exec, why)) return false;
    const uintptr_t start = get64(exec.data() + kExecStart);
    const size_t copy = exec.size() - kExecStack;
    // Words that point into the game fiber's mapping below what the copy
    // holds (more than 256 bytes under the saved stack pointer, or into the
    // guard) point where no live frame is: what a frame's slot still holds
    // from an earlier call. Nothing reads them again; they are written as
    // zero, so the place holds no pointer a load would have to take on trust.
    uintptr_t map_base = 0;
    size_t map_len = 0;
    if (game_fiber_mapping(&map_base, &map_len))
        for (uintptr_t a = (start + 7) & ~uintptr_t(7); a + 8 <= start + copy; a += 8) {
            uint8_t *w = exec.data() + kExecStack + (a - start);
            const uint64_t v = get64(w);
            if (v >= map_base + kPlaceHeaderPage && v < start) put64(w, 0);
        }
    std::string words_why;
    if (!stack_words_allowed(exec.data() + kExecStack, start, copy, &words_why)) {
        *why = "a load would refuse it: " + words_why;
        return false;
    }
    // The stack guard's slots: written as zero, listed for the loading
    // process to fill with its own.
    std::vector<uint32_t> guards;
    const uint64_t guard = stack_guard();
    try {
        for (uintptr_t a = (start + 7) & ~uintptr_t(7); guard && a + 8 <= start + copy; a += 8) {
            uint8_t *w = exec.data() + kExecStack + (a - start);
            if (get64(w) != guard) continue;
            put64(w, 0);
            guards.push_back(static_cast<uint32_t>(a - start));
        }
    } catch (const std::bad_alloc &) {
        *why = "no memory for the place";
        return false;
    }
    size_t total = kPlaceHeaderSize + 4 * guards.size() + kSha256Size;
    for (const auto &b : bytes) total += kNameSize + 4 + b.size();
    if (total > kPlaceFileLimit) {
        *why = "the place is larger than a place file may be";
        return false;
    }
    uint8_t seal_key[kPlaceKeySize];
    if (!place_key_get(true, seal_key, why)) return false;
    try {
        out->assign(total, 0);
    } catch (const std::bad_alloc &) {
        *why = "no memory for the place";
        return false;
    }
    uint8_t *p = out->data();
    std::memcpy(p, kPlaceMagic, 8);
    std::memcpy(p + 8, key.sha256, 32);
    put64(p + 40, key.size);
    p[48] = static_cast<uint8_t>(id.size);
    std::memcpy(p + 49, id.bytes, id.size);
    put64(p + 88, parked.stack_low);
    put64(p + 96, parked.stack_high);
    put64(p + 104, image_start());
    put64(p + 112, image_end());
    put32(p + 120, static_cast<uint32_t>(guards.size()));
    put64(p + 128, reinterpret_cast<uintptr_t>(s_game_stack_top));
    put64(p + 136, s_game_stack_last_report);
    put64(p + 144, reinterpret_cast<uintptr_t>(s_root_frame));
    put64(p + 152, reinterpret_cast<uintptr_t>(g_recomp_restart_frame));
    put32(p + 160, static_cast<uint32_t>(s_restart_split));
    put32(p + 164, static_cast<uint32_t>(kKeptCount));
    size_t at = kPlaceHeaderSize;
    for (size_t i = 0; i < kKeptCount; ++i) {
        std::memcpy(p + at, kKept[i], std::strlen(kKept[i]));
        put32(p + at + kNameSize, static_cast<uint32_t>(bytes[i].size()));
        if (!bytes[i].empty())
            std::memcpy(p + at + kNameSize + 4, bytes[i].data(), bytes[i].size());
        at += kNameSize + 4 + bytes[i].size();
    }
    for (uint32_t g : guards) {
        put32(p + at, g);
        at += 4;
    }
    base_hmac_sha256(seal_key, sizeof seal_key, p, at, p + at);
    return true;
}

int state_place_write(const char *state_path, const StateFileKey &key, std::string *why) {
    const std::string path = state_place_path(state_path, key);
    std::vector<uint8_t> bytes;
    if (!state_place_make(key, &bytes, why)) return 0;
    if (!recomp_atomic_file_store(path.c_str(), bytes.data(), bytes.size())) {
        *why = recomp_atomic_file_last_error();
        return 0;
    }
    return 1;
}

void state_place_retire(const char *state_path, const StateFileKey &key, bool keep) {
    // The places of this path are "<name>.place" (an older build's) and
    // "<name>.<16 hex digits>.place"; only regular files go, and only those
    // names (nothing else of the folder is touched).
    const std::string path = state_path ? state_path : "";
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string own = state_place_path(name.c_str(), key);
    DIR *d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> gone;
    while (const dirent *e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() <= name.size() || n.compare(0, name.size(), name) != 0) continue;
        const std::string rest = n.substr(name.size());
        bool ours = rest == ".place";
        if (!ours && rest.size() == 1 + kPlaceNameDigits + 6 && rest[0] == '.' &&
            rest.compare(1 + kPlaceNameDigits, 6, ".place") == 0) {
            ours = true;
            for (size_t i = 1; i <= kPlaceNameDigits; ++i)
                ours = ours && std::strchr("0123456789abcdef", rest[i]) && rest[i];
        }
        if (ours && !(keep && n == own)) gone.push_back(n);
    }
    ::closedir(d);
    for (const std::string &n : gone) {
        const std::string full = (slash == std::string::npos ? "" : folder) + n;
        struct stat st;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
    }
}

PlaceLoad state_place_apply(const uint8_t *in, size_t size, const StateFileKey &key,
                            std::string *why) {
    if (size < kPlaceHeaderSize + kSha256Size || std::memcmp(in, kPlaceMagic, 8) != 0) {
        if (size >= 8 && std::memcmp(in, "GPLACE1", 8) == 0)
            *why = "it was written by an older build, whose places are not sealed";
        else
            *why = size < 8 || std::memcmp(in, kPlaceMagic, 8) != 0 ? "it is not a place file"
                                                                    : "it is cut short";
        return PlaceLoad::Refused;
    }
    uint8_t digest[kSha256Size];
    std::string key_why;
    if (!place_seal_digest(in, size - kSha256Size, false, digest, &key_why)) {
        *why = key_why;
        return PlaceLoad::Refused;
    }
    if (!same_digest(digest, in + size - kSha256Size)) {
        *why =
            "its seal does not match this data folder's place key (it was written in another "
            "folder, cut short or changed)";
        return PlaceLoad::Refused;
    }
    const BaseBuildId &id = base_build_id();
    const size_t id_size = in[48];
    if (id_size == 0 || id_size > kBuildIdMax || id.size != id_size ||
        std::memcmp(in + 49, id.bytes, id_size) != 0) {
        char theirs[2 * kBuildIdMax + 1], ours[2 * kBuildIdMax + 1];
        id_text(in + 49, id_size <= kBuildIdMax ? id_size : 0, theirs, sizeof theirs);
        id_text(id.bytes, id.size, ours, sizeof ours);
        *why = std::string("it was written by build ") + theirs + ", and this is build " + ours;
        return PlaceLoad::Refused;
    }
    if (!same_key(in, key)) {
        *why = "it belongs to another state file (the state was saved again without it)";
        return PlaceLoad::Refused;
    }
    FiberParked parked{};
    if (!game_fiber_parked(&parked)) {
        *why = "the game fiber is not parked";
        return PlaceLoad::Refused;
    }
    const uint64_t low = get64(in + 88), high = get64(in + 96);
    if (low != parked.stack_low || high != parked.stack_high) {
        *why = "its game stack lay at another address than this run's";
        return PlaceLoad::Refused;
    }
    if (get64(in + 104) != image_start() || get64(in + 112) != image_end()) {
        *why = "the program lay at another address in the run that wrote it";
        return PlaceLoad::Refused;
    }
    const uint64_t top = get64(in + 128), root = get64(in + 144), restart = get64(in + 152);
    if (!within(top, low, high + 1) || !within(root, low, high) || !within(restart, low, high)) {
        *why = "a frame it names lies outside the game stack";
        return PlaceLoad::Refused;
    }
    if (get32(in + 164) != kKeptCount) {
        *why = "it holds another set of sections";
        return PlaceLoad::Refused;
    }
    // The framing of the sections, then the guard slots, exactly up to the
    // digest.
    const uint8_t *frames[kKeptCount];
    size_t lengths[kKeptCount];
    size_t at = kPlaceHeaderSize;
    const size_t end = size - kSha256Size;
    for (size_t i = 0; i < kKeptCount; ++i) {
        char name[kNameSize + 1] = {};
        if (end - at < kNameSize + 4) {
            *why = "it is cut short";
            return PlaceLoad::Refused;
        }
        std::memcpy(name, in + at, kNameSize);
        if (std::strcmp(name, kKept[i]) != 0) {
            *why = "it holds another set of sections";
            return PlaceLoad::Refused;
        }
        lengths[i] = get32(in + at + kNameSize);
        at += kNameSize + 4;
        if (end - at < lengths[i]) {
            *why = "it is cut short";
            return PlaceLoad::Refused;
        }
        frames[i] = in + at;
        at += lengths[i];
    }
    const uint32_t guard_count = get32(in + 120);
    if (get32(in + 124) != 0) {
        *why = "a reserved word of its header is not zero";
        return PlaceLoad::Refused;
    }
    if ((end - at) / 4 < guard_count) {
        *why = "it is cut short";
        return PlaceLoad::Refused;
    }
    const uint8_t *guard_at = in + at;
    at += size_t(4) * guard_count;
    if (at != end) {
        *why = "bytes follow its last section";
        return PlaceLoad::Refused;
    }
    // The stack as this process needs it: this process's stack guard in the
    // slots the saving process had its own in.
    std::vector<uint8_t> exec;
    try {
        exec.assign(frames[kKeptCount - 1], frames[kKeptCount - 1] + lengths[kKeptCount - 1]);
    } catch (const std::bad_alloc &) {
        *why = "no memory for the place";
        return PlaceLoad::Refused;
    }
    if (exec.size() < kExecStack ||
        get32(exec.data() + offsetof(RbExecHeader, payload)) + kRbExecFrameSize != exec.size() ||
        get64(exec.data() + kExecCopy) != exec.size() - kExecStack) {
        *why = "it holds no parked game stack";
        return PlaceLoad::Refused;
    }
    const uintptr_t start = get64(exec.data() + kExecStart);
    const size_t copy = exec.size() - kExecStack;
    if (start < low || start > high || high - start != copy) {
        *why = "its exec section is refused";
        return PlaceLoad::Refused;
    }
    std::string words_why;
    if (!stack_words_allowed(exec.data() + kExecStack, start, copy, &words_why)) {
        *why = words_why;
        return PlaceLoad::Refused;
    }
    const uint64_t ours = stack_guard();
    uint32_t last = 0;
    for (uint32_t i = 0; i < guard_count; ++i) {
        const uint32_t g = get32(guard_at + 4 * i);
        if ((start + g) % 8 != 0 || copy < 8 || g > copy - 8 || (i && g <= last) ||
            get64(exec.data() + kExecStack + g) != 0) {
            *why = "a stack guard slot it names is not one";
            return PlaceLoad::Refused;
        }
        last = g;
        put64(exec.data() + kExecStack + g, ours);
    }
    frames[kKeptCount - 1] = exec.data();
    // What stands now, to go back to when a section refuses.
    std::vector<uint8_t> now[kKeptCount];
    try {
        for (size_t i = 0; i < kKeptCount; ++i)
            if (!take(*section(kKept[i]), now[i])) {
                *why = "the live machine could not be kept";
                return PlaceLoad::Refused;
            }
    } catch (const std::bad_alloc &) {
        *why = "no memory for the place";
        return PlaceLoad::Refused;
    }
    for (size_t i = 0; i < kKeptCount; ++i) {
        if (section(kKept[i])->load(frames[i], lengths[i])) continue;
        for (size_t j = 0; j < i; ++j) section(kKept[j])->load(now[j].data(), now[j].size());
        *why = std::string("its ") + kKept[i] + " section is refused";
        return PlaceLoad::Refused;
    }
    s_game_stack_top = reinterpret_cast<void *>(top);
    s_game_stack_last_report = get64(in + 136);
    s_root_frame = reinterpret_cast<DispatchFrame *>(root);
    g_recomp_restart_frame = reinterpret_cast<DispatchFrame *>(restart);
    s_restart_split = static_cast<int32_t>(get32(in + 160));
    return PlaceLoad::Restored;
}

PlaceLoad state_place_load(const char *state_path, const StateFileKey &key, std::string *why) {
    const std::string path = state_place_path(state_path, key);
    std::string bytes, read_why;
    const int rc = base_read_regular_file(path.c_str(), &bytes, &read_why, kPlaceFileLimit);
    if (rc == 0) return PlaceLoad::Missing;
    if (rc < 0) {
        *why = "it cannot be read (" + read_why + ")";
        return PlaceLoad::Refused;
    }
    return state_place_apply(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), key,
                             why);
}
