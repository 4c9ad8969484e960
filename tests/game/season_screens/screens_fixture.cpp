#include "tests/game/season_screens/screens_fixture.h"
#include "game/ram_map.h"

#include "game/rom_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/recomp_ops.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace screens_test {

Neighbours g_seen;

namespace {

constexpr int kColumns = 64, kRows = 32;
char s_grid[kRows][kColumns];
uint32_t s_lcg;
int s_defaults;

uint16_t word(uint32_t r) { return static_cast<uint16_t>(g_cpu.D[r]); }
// Keeps the upper half of the register, as a word move on the 68000 does.
void set_word(int r, uint16_t v) { g_cpu.D[r] = (g_cpu.D[r] & 0xFFFF0000u) | v; }
uint16_t column() { return m68k_read16(ram::kCursorColumn); }
uint16_t row() { return m68k_read16(ram::kCursorRow); }

using namespace tvxq_test::library_stand_in;

void note(uint32_t address) { stand_ins().note(address); }

// The neighbours whose stand-ins only note their calls.
constexpr uint32_t kNoted[] = {0x01C650, 0x013776, 0x0131C2, 0x019FB6,
                               0x01280E, 0x011C7E, 0x0121BE};

// The record at a: its text bytes above 0 go to the grid from the cursor;
// the call's text is what it put there.
void print_record(uint32_t, uint32_t a) {
    // The length word counts itself, which is why the text starts at offset 2 and ends before
    // length.
    const uint16_t length = m68k_read16(a);
    std::string text;
    uint16_t c = column();
    for (uint32_t i = 2; i < length; ++i) {
        const auto ch = static_cast<int8_t>(m68k_read8(a + i));
        // The byte $80 is -128 when signed, and a column and a row follow it. The row goes to RAM
        // at once because row() reads it back for each letter, while the column stays in c until
        // the end.
        if (ch == -128 && i + 2 < length) {  // the test records' cursor command
            c = m68k_read8(a + i + 1);
            m68k_write16(ram::kCursorRow, m68k_read8(a + i + 2));
            i += 2;
            continue;
        }
        if (ch <= 0) continue;
        text += static_cast<char>(ch);
        const uint16_t r = row();
        // Letters outside the grid are not stored, but they still move the column and count in the
        // call's text.
        if (c < kColumns && r < kRows) s_grid[r][c] = static_cast<char>(ch);
        ++c;
    }
    m68k_write16(ram::kCursorColumn, c);
    // Relies on the call having been noted before the printer runs, so that the last entry is this
    // one.
    stand_ins().calls.back().text = text;
}
// func_01CE5A: D0.w signed in D1.w places, blanks in front, at $FFE2CC.
void number() {
    note(0x01CE5A);
    const auto v = static_cast<int16_t>(word(0));
    std::string digits = std::to_string(v);
    while (digits.size() < word(1)) digits.insert(digits.begin(), ' ');
    // The buffer is a record like those in ROM, so its length stays even: 7 in one place becomes
    // the digit and a zero, length 4. print_record skips the zero.
    if (digits.size() % 2) digits.push_back('\0');
    m68k_write16(ram::kNumberTextBuffer, static_cast<uint16_t>(digits.size() + 2));
    for (size_t i = 0; i < digits.size(); ++i)
        m68k_write8(ram::kNumberText + static_cast<uint32_t>(i), static_cast<uint8_t>(digits[i]));
    g_cpu.A[1] = ram::kNumberTextBuffer;
    recomp_rts();
}
// func_01CAF2: D0 cells by D1 rows of D2 at the cursor.
void fill() {
    note(0x01CAF2);
    for (int r = row(); r < row() + word(1) && r < kRows; ++r)
        for (int c = column(); c < column() + word(0) && c < kColumns; ++c) s_grid[r][c] = ' ';
    recomp_rts();
}
// An inline-argument call: returns behind its block of n bytes.
template <uint32_t A, uint32_t N>
void block() {
    note(A);
    // The return address on the stack points at the inline block, so adding N before the return
    // resumes the caller behind it.
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + N);
    if (A == 0x01C820) g_cpu.D[4] += 16;  // every tile set is 16 tiles here
    recomp_rts();
}
// func_01C79C: the picture draw; D4 past 8 tiles when it loads some.
void picture() {
    note(0x01C79C);
    if ((g_cpu.A[2] & 0xFFFFFF) != 0x000074) g_cpu.D[4] += 8;
    recomp_rts();
}
void vdp_address() {
    note(0x01CAD8);
    const uint16_t a = word(0);
    // Builds the VRAM write command: the low 14 address bits go into the first word, the top two
    // into the second. $C000 gives $40000003.
    m68k_write32(0xC00004, (uint32_t((a & 0x3FFF) | 0x4000) << 16) | (a >> 14));
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}
void random() {
    const uint16_t n = word(0);
    g_seen.bounds.push_back(n);
    uint16_t v;
    // Scripted draws are handed out as they are, without being reduced to the bound.
    if (!g_seen.draws.empty()) {
        v = g_seen.draws.front();
        g_seen.draws.pop_front();
    } else {
        s_lcg = s_lcg * 1103515245u + 12345u;
        // A bound of 0 gives 0, which avoids a division by zero. From the start value 1, the first
        // draw below 14 is 16838 % 14 = 10.
        v = n ? static_cast<uint16_t>((s_lcg >> 16) % n) : 0;
    }
    set_word(0, v);
    recomp_rts();
}
void bare_return() { recomp_rts(); }
// The pads: the script, then B and Start by turns, which leave every loop.
void pads() {
    note(0x01C17E);
    uint8_t bits;
    if (!g_seen.pads.empty()) {
        bits = g_seen.pads.front();
        g_seen.pads.pop_front();
    } else {
        bits = (s_defaults++ & 1) ? 0x80 : 0x10;
    }
    g_cpu.D[1] = bits;
    recomp_rts();
}
void one_bit() {
    int n = 0;
    for (int b = 0; b < 8; ++b) n += (g_cpu.D[1] >> b) & 1;
    // Two or more buttons at once count as none: $03 becomes 0, while $02 stays.
    if (n >= 2) g_cpu.D[1] = 0;
    recomp_rts();
}
void clear_z() {
    g_cpu.SR = static_cast<uint16_t>(g_cpu.SR & ~0x4);
    recomp_rts();
}
// func_0115B8 as the season code gives it.
void locate() {
    note(0x0115B8);
    const uint16_t round = word(0);
    if (round >= 18 && round <= 21) {
        // A fixture takes 2 bytes of slots and 4 bytes of results, so the offsets follow from the
        // counts: the last round starts at (4 + 4 + 2) * 2 = 20 and at 40.
        static const uint16_t counts[4] = {4, 4, 2, 1};
        static const uint32_t slots[4] = {ram::kBracket, ram::kBracket + 8, ram::kBracket + 16,
                                          ram::kBracket + 20};
        static const uint32_t results[4] = {
            ram::kBatteryBracketResults, ram::kBatteryBracketResults + 16,
            ram::kBatteryBracketResults + 32, ram::kBatteryBracketResults + 40};
        set_word(0, counts[round - 18]);
        g_cpu.A[0] = slots[round - 18];
        g_cpu.A[1] = results[round - 18];
    } else {
        const uint32_t set = m68k_read8(ram::kBatterySchedule);
        // A round is 14 fixtures of 2 bytes, 28 in all, and a set is 18 rounds, 504 bytes.
        const uint32_t a0 = rom::kScheduleSets + 504 * set + 28 * round;
        // Counts up to the first word with its top bit set, or to 14 when the round is full.
        uint16_t n = 0;
        while (n < 14 && !(m68k_read16(a0 + 2 * n) & 0x8000)) ++n;
        set_word(0, n);
        g_cpu.A[0] = a0;
        g_cpu.A[1] = ram::kBatteryResults + 56 * round;
    }
    recomp_rts();
}
void advance() {
    note(0x0110DE);
    // The round moves on before the hook runs, so on_advance sees the new one.
    m68k_write16(ram::kCurrentRound, static_cast<uint16_t>(m68k_read16(ram::kCurrentRound) + 1));
    if (g_seen.on_advance) g_seen.on_advance();
    recomp_rts();
}
void complete() {
    note(0x01373C);
    if (g_seen.on_complete) g_seen.on_complete();
    recomp_rts();
}
void points_first() {
    set_word(0, g_seen.points_first);
    recomp_rts();
}
void points_second() {
    set_word(0, g_seen.points_second);
    recomp_rts();
}

ops::Target s_saved_target;
void saved_entry() {
    // Pushes fifteen registers, 60 bytes, and then jumps without a return address of its own. The
    // target has to pop them before its return, or it would take a saved register for the address.
    ops::movem_to<ops::L>(0x7FFF, ops::PreDec(7));
    ops::jmp_l(s_saved_target);
}

}  // namespace

uint8_t ram8(uint32_t a) { return m68k_read8(a); }
uint16_t ram16(uint32_t a) { return m68k_read16(a); }
void put8(uint32_t a, uint8_t v) { m68k_write8(a, v); }
void put16(uint32_t a, uint16_t v) { m68k_write16(a, v); }

std::string screen_text(int column, int row, int length) {
    return std::string(&s_grid[row][column], static_cast<size_t>(length));
}
std::string screen_row(int row) {
    std::string s(s_grid[row], kColumns);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void ScreensTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    for (int n = 0; n < 100; ++n) team(n, "T" + std::to_string(n), 0, static_cast<uint16_t>(n));
    // Every schedule round: 14 fixtures of teams 2f and 2f + 1.
    for (int s = 0; s < 10; ++s)
        for (int r = 0; r < 18; ++r)
            for (int f = 0; f < 14; ++f)
                schedule(s, r, f, static_cast<uint8_t>(2 * f), static_cast<uint8_t>(2 * f + 1));
    install();
}

void ScreensTest::TearDown() { tvxq_test::guest_reset(); }

void ScreensTest::install() {
    rom_.install();
    tvxq_test::guest_reset();
    // Battery RAM starts at an odd address; the helpers below write its bytes two apart.
    g_machine.bus.sram_start = 0x200001;
    g_machine.bus.sram_end = 0x203FFF;
    g_machine.bus.sram_size = 0x3FFF;
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_enabled = 1;
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    table_.add(kTextInterpreter, text_interpreter)
        .add(kInlineText, inline_text)
        .add(0x01CE5A, number)
        .add(0x01CAF2, fill)
        .add(0x01C79C, picture)
        .add(0x01C820, block<0x01C820, 8>)
        .add(0x01C50E, block<0x01C50E, 18>)
        .add(0x01CAD8, vdp_address)
        .add(0x01C09C, random)
        .add(0x01C17E, pads)
        .add(0x01715A, bare_return)
        .add(0x015A9C, one_bit)
        .add(0x017142, clear_z)
        .add(0x0115B8, locate)
        .add(0x0110DE, advance)
        .add(0x01373C, complete)
        .add(0x011002, points_second)
        .add(0x010FF2, points_first);
    tvxq_test::add_noted<kNoted>(table_);
    table_.install();
    m68k_write16(0xC00004, 0x8F02);  // auto-increment 2
    g_seen = Neighbours();
    stand_ins().clear();
    stand_ins().printer = print_record;
    s_lcg = 1;
    s_defaults = 0;
    // Blanks the grid so that unwritten cells compare as spaces.
    for (auto &r : s_grid)
        for (char &c : r) c = ' ';
}

void ScreensTest::text_record(uint32_t at, const std::string &text) {
    std::string t = text;
    if (t.size() % 2) t.push_back('\0');
    // T10 gets a zero to make it even and so has length 6, the length word included.
    rom_.put16(at, static_cast<uint16_t>(t.size() + 2));
    for (size_t i = 0; i < t.size(); ++i)
        rom_.put8(at + 2 + static_cast<uint32_t>(i), static_cast<uint8_t>(t[i]));
}

void ScreensTest::record(uint32_t at, uint16_t length, const std::string &text, int column,
                         int row) {
    std::vector<uint8_t> bytes;
    if (column >= 0) {
        bytes.push_back(0x80);
        bytes.push_back(static_cast<uint8_t>(column));
        bytes.push_back(static_cast<uint8_t>(row));
    }
    for (char ch : text) bytes.push_back(static_cast<uint8_t>(ch));
    // Fills up with zeros or cuts to the given length, which must be at least 2. Length 8 with
    // column 0 and row 5 gives 00 08 80 00 05 00 00 00.
    bytes.resize(length - 2u, 0);
    rom_.put16(at, length);
    rom_.put_bytes(at + 2, bytes);
}

void ScreensTest::team(int n, const std::string &name, uint16_t suffix, uint16_t identity) {
    const uint32_t d = kTeamData + 64u * static_cast<uint32_t>(n);
    rom_.put32(0x0024D8 + 4u * static_cast<uint32_t>(n), d);
    // The word at +2 is the offset of the name record. Teams are 64 bytes apart, which leaves a
    // name 46 characters before it runs into the next team.
    rom_.put16(d + 2, 16).put16(d + 6, suffix).put16(d + 8, identity);
    text_record(d + 16, name);
}

void ScreensTest::schedule(int set, int round, int fixture, uint8_t first, uint8_t second) {
    const uint32_t a = rom::kScheduleSets + 504u * set + 28u * round + 2u * fixture;
    rom_.put8(a, first).put8(a + 1, second);
}

void ScreensTest::end_round(int set, int round, int fixtures) {
    // $FFFF has the top bit that stops the count in locate. A full round needs no mark, and one at
    // index 14 would overwrite the first fixture of the next round.
    if (fixtures < 14)
        rom_.put16(rom::kScheduleSets + 504u * set + 28u * round + 2u * fixtures, 0xFFFF);
}

void ScreensTest::league_result(int round, int fixture, uint8_t first, uint8_t second) {
    const uint32_t a = ram::kBatteryResults + 56u * round + 4u * fixture;
    // Writes guest memory, not rom_, so it belongs after install.
    m68k_write8(a, first);
    m68k_write8(a + 2, second);
}

void ScreensTest::signature(uint32_t value) {
    // The high byte goes first, to every second address: +0, +2, +4 and +6.
    for (int i = 0; i < 4; ++i)
        m68k_write8(ram::kBatterySignature + 2 * i, static_cast<uint8_t>(value >> (24 - 8 * i)));
}

GuestCallResult ScreensTest::run_saved(const GuestCall &call, uint32_t address,
                                       RecompRoutine routine) {
    s_saved_target = ops::to(address, routine);
    // The extra entry lasts until the next install, which builds a new table.
    table_.add(0x1F0000, saved_entry).install();
    return call.run(0x1F0000, saved_entry);
}

}  // namespace screens_test
