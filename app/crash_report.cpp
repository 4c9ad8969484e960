/*
 * Keeps a table of guest symbols sorted by address and uses it to name the addresses found in a
 * crash report. Loading fills and sorts the table, format_addr searches it, and crash_report_dump
 * prints the registers and a scan of the guest stack through it. The persistent variant writes the
 * same report twice, to stderr and to the log, and runs the pre-exit hook in between.
 */
#include "app/crash_report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/file_open.h"
#include "runtime/cpu.h"

extern "C" {
void crash_report_no_pre_exit(void) {}
void (*crash_report_pre_exit_hook)(void) = crash_report_no_pre_exit;
}

namespace {

// The table owns name, a strdup copy that free_symbols releases.
struct Symbol {
    uint32_t address;
    char *name;
};

Symbol *s_symbols = nullptr;
int s_symbol_count = 0;
int s_symbol_capacity = 0;
std::string s_log_path = "last_error.log";

// Compares instead of subtracting, because the difference of two 32-bit unsigned addresses need
// not fit an int.
int symbol_cmp(const void *a, const void *b) {
    uint32_t x = ((const Symbol *)a)->address, y = ((const Symbol *)b)->address;
    return x < y ? -1 : x > y ? 1 : 0;
}

void free_symbols() {
    for (int i = 0; i < s_symbol_count; i++) std::free(s_symbols[i].name);
    std::free(s_symbols);
    s_symbols = nullptr;
    s_symbol_count = s_symbol_capacity = 0;
}

const char *rule() {
    return "=========================================================================\n";
}

}  // namespace

extern "C" {

void crash_report_clear_symbols(void) { free_symbols(); }
int crash_report_symbol_count(void) { return s_symbol_count; }
void crash_report_set_log_path(const char *path) { s_log_path = path ? path : "last_error.log"; }

// Takes a hexadecimal address and a name from each line and ignores further columns:
// "0x000200,Start ,code" gives $000200 and "Start". Blank lines, "#" comments, header lines and
// lines without a comma or a name are skipped.
int crash_report_load_symbol_file(const char *csv) {
    FILE *f = base_fopen_regular(csv, "rb");
    if (!f) return s_symbol_count;
    free_symbols();
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        char *p = buf;
        while (*p == ' ' || *p == '\t') p++;
        if (!*p || *p == '\n' || *p == '\r' || *p == '#') continue;
        if (!std::strncmp(p, "addr,", 5) || !std::strncmp(p, "address,", 8)) continue;
        char *comma = std::strchr(p, ',');
        if (!comma) continue;
        *comma = 0;
        uint32_t addr = (uint32_t)std::strtoul(p, nullptr, 16);  // accepts a 0x prefix
        // strtoul also returns 0 for text that is not a number, so a zero counts only when the
        // field starts with the digit 0.
        if (addr == 0 && p[0] != '0') continue;
        char *name = comma + 1;
        char *end = std::strchr(name, ',');
        if (end) *end = 0;
        size_t n = std::strlen(name);
        while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t' || name[n - 1] == '\r' ||
                         name[n - 1] == '\n'))
            name[--n] = 0;
        if (!n) continue;
        if (s_symbol_count == s_symbol_capacity) {
            int cap = s_symbol_capacity ? s_symbol_capacity * 2 : 1024;
            // The result goes to a separate pointer so that the old table survives a failed
            // realloc. The entries read up to then are still sorted and kept.
            void *grown = std::realloc(s_symbols, sizeof(Symbol) * (size_t)cap);
            if (!grown) break;
            s_symbols = (Symbol *)grown;
            s_symbol_capacity = cap;
        }
        char *copy = strdup(name);
        if (!copy) break;
        s_symbols[s_symbol_count++] = {addr, copy};
    }
    std::fclose(f);
    // format_addr's binary search depends on this order.
    if (s_symbol_count) std::qsort(s_symbols, (size_t)s_symbol_count, sizeof(Symbol), symbol_cmp);
    if (s_symbol_count)
        std::fprintf(stderr, "[crash_report] loaded %d symbols from %s\n", s_symbol_count, csv);
    return s_symbol_count;
}

void crash_report_load_symbols(const char *rom_path) {
    const char *sep = nullptr;
    for (const char *p = rom_path ? rom_path : ""; *p; p++)
        if (*p == '/' || *p == '\\') sep = p;
    std::string path;
    // Keeps the separator: "roms/game.bin" leads to "roms/annotations_from_disasm.csv".
    if (sep) path.assign(rom_path, (size_t)(sep - rom_path + 1));
    path += "annotations_from_disasm.csv";
    if (path.size() > 639) return;
    crash_report_load_symbol_file(path.c_str());
}

// Finds the last symbol at or below the address. With symbols at $1000 and $1200, address $1210
// ends with lo = 2 and prints the second name with "+16", the offset being decimal.
void format_addr(char *buf, uint32_t a) {
    int lo = 0, hi = s_symbol_count;
    while (lo < hi) {  // number of entries with address <= a
        int mid = (lo + hi) / 2;
        if (s_symbols[mid].address <= a) lo = mid + 1;
        else hi = mid;
    }
    if (lo > 0) {
        const Symbol &s = s_symbols[lo - 1];
        if (s.address == a) {
            std::snprintf(buf, 128, "$%06X %s", a, s.name);
            return;
        }
        // The subtraction cannot wrap, since the entry found is not above a. Beyond 512 bytes the
        // symbol is taken as unrelated and the bare address is printed.
        if (a - s.address <= 512) {
            std::snprintf(buf, 128, "$%06X %s+%u", a, s.name, a - s.address);
            return;
        }
    }
    std::snprintf(buf, 128, "$%06X", a);
}

void crash_report_dump(FILE *o, const char *reason, uint32_t address, int is_write,
                       uint64_t frame) {
    std::fprintf(o, "\n%s", rule());
    std::fprintf(o, "  CRASH REPORT  frame=%llu  reason: %s\n", (unsigned long long)frame,
                 reason ? reason : "");
    std::fputs(rule(), o);
    std::fprintf(o, "  Last access: %s $%06X\n", is_write ? "WRITE" : "READ", address);
    const CpuContext &c = g_cpu;
    std::fprintf(o, "\n  Registers:\n");
    std::fprintf(o, "    D0=$%08X D1=$%08X D2=$%08X D3=$%08X\n", c.D[0], c.D[1], c.D[2], c.D[3]);
    std::fprintf(o, "    D4=$%08X D5=$%08X D6=$%08X D7=$%08X\n", c.D[4], c.D[5], c.D[6], c.D[7]);
    std::fprintf(o, "    A0=$%08X A1=$%08X A2=$%08X A3=$%08X\n", c.A[0], c.A[1], c.A[2], c.A[3]);
    std::fprintf(o, "    A4=$%08X A5=$%08X A6=$%08X A7=$%08X (SP)\n", c.A[4], c.A[5], c.A[6],
                 c.A[7]);
    std::fprintf(o, "    SR=$%04X\n", c.SR);
    std::fprintf(o, "\n  Stack walk (A7=$%06X, scanning for return addresses):\n",
                 c.A[7] & 0xFFFFFF);
    int printed = 0;
    // The low 16 bits of A7 index g_ram directly: $FFFFFE00 gives $FE00.
    uint32_t base = c.A[7] & 0xFFFF;
    // Moves in words, not longwords, because a return address may lie at any even offset. The scan
    // ends after 256 bytes or 12 printed entries.
    for (uint32_t i = 0; i < 256 && printed < 12; i += 2) {
        uint32_t off = (base + i) & ~1u;
        // Stops where a whole longword no longer fits in RAM, so the read below stays in bounds.
        if (off + 4 > kRamSize) break;
        uint32_t v = (uint32_t)g_ram[off] << 24 | (uint32_t)g_ram[off + 1] << 16 |
                     (uint32_t)g_ram[off + 2] << 8 | g_ram[off + 3];
        uint32_t a = v & 0xFFFFFF;
        // Filters values that cannot be code addresses here, odd ones included, since 68000
        // instructions start at even addresses. $00001234 passes; $00FF8000 is above the upper
        // bound and is skipped. What passes is only plausible, as data on the stack can look the
        // same.
        if (v == 0 || v == 0xFFFFFFFFu || (a & 1) || a < 0x200 || a > 0x3FFFFF) continue;
        char name[128];
        format_addr(name, a);
        std::fprintf(o, "    [SP+$%03X] %s\n", i, name);
        printed++;
    }
    if (!printed) std::fputs("    (no plausible return addresses found in top 256 bytes)\n", o);
    // No execution trail is kept, and there is no option that would keep
    // one: the line says so rather than send the reader to a rebuild with a
    // --reverse-debug option the program does not have.
    std::fputs("\n  Recent execution trail: not recorded by this build.\n", o);
    std::fprintf(o, "\n  Symbol table: %d entries loaded%s\n", s_symbol_count,
                 s_symbol_count ? "" : "  (call crash_report_load_symbols at startup)");
    std::fputs(rule(), o);
}

int crash_report_dump_persistent(const char *reason, uint32_t address, int is_write,
                                 uint64_t frame) {
    crash_report_dump(stderr, reason, address, is_write, frame);
    // The report must leave the stdio buffer before the hook runs, because console capture's hook
    // takes the pipe away and waits for the readers to drain it.
    std::fflush(stderr);
    crash_report_pre_exit_hook();
    // Append mode keeps earlier reports. The function returns 0 when the log cannot be opened, and
    // otherwise fclose's result.
    FILE *f = base_fopen_regular(s_log_path.c_str(), "a");
    if (!f) return 0;
    char stamp[64] = "(no time)";
    time_t t = time(nullptr);
    struct tm tmv;
    if (localtime_r(&t, &tmv)) strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmv);
    std::fprintf(f, "\n\n========== crash @ %s ==========\n", stamp);
    crash_report_dump(f, reason, address, is_write, frame);
    return std::fclose(f);
}

}  // extern "C"
