#include "tests/game/text/screen_doubles.h"
#include "game/ram_map.h"

#include <algorithm>
#include <string>

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/text/interpreter_fixture.h"

namespace interpreter_test {

std::deque<SidePad> g_side_pads;
std::deque<uint16_t> g_any_pads;
std::deque<uint16_t> g_randoms;
uint16_t g_team_colour = 0x0ABC;
uint32_t g_field_picture = 0;

namespace {

// The library routines whose doubles only note their calls, then the
// pieces of other subsystems the chains go on in.
constexpr uint32_t kNoted[] = {0x01C650, 0x01CB30, 0x01C672, 0x01C690, 0x021784, 0x021750,
                               0x014A42, 0x01C218, 0x00F2B0, 0x01B672, 0x00F79C, 0x0175DC,
                               0x013996, 0x013A6E, 0x013B88, 0x013DBE, 0x014028};

// Must come first in a double: the log then holds the registers and return address as the caller
// left them, before D4 is advanced or an inline block skipped.
void note(uint32_t routine) { tvxq_test::stand_ins().note(routine); }
// Replaces the low word and keeps the high one, like a 68000 word move; a sum passed in wraps at
// 16 bits.
void set_w(int n, uint32_t v) { g_cpu.D[n] = (g_cpu.D[n] & 0xFFFF0000u) | (v & 0xFFFF); }
// The return address moved behind an inline block of n bytes.
void skip_block(uint32_t n) { m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + n); }
// Bit 15 of the count word is a flag and not part of the number: 0x8060 gives 96 tiles.
uint16_t tile_count(uint32_t descriptor) { return m68k_read16(descriptor) & 0x7FFF; }

void inline_text() {
    note(0x01CCD4);
    // The pushed return address points at the inline record, whose first word is its length
    // counted from that word itself, so adding it lands right behind the record.
    const uint32_t record = m68k_read32(g_cpu.A[7]);
    skip_block(m68k_read16(record));
    recomp_rts();
}
void layout() {
    note(0x01C50E);
    // This block has a fixed size and no length word to read.
    skip_block(18);
    recomp_rts();
}
void block_load() {
    note(0x01C820);
    set_w(4, g_cpu.D[4] + tile_count(g_cpu.A[2]));
    skip_block(8);
    recomp_rts();
}
void straight_load() {
    note(0x01C82C);
    set_w(4, g_cpu.D[4] + tile_count(g_cpu.A[2]));
    recomp_rts();
}
void window() {
    note(0x01C79C);
    set_w(4, g_cpu.D[4] + tile_count(g_cpu.A[2]));
    recomp_rts();
}
void fill() {
    note(0x01CAF2);
    m68k_write16(ram::kCursorRow, static_cast<uint16_t>(m68k_read16(ram::kCursorRow) + g_cpu.D[1]));
    recomp_rts();
}
// The number text: D0.w signed, right-aligned in D1.w positions, in the
// record at $FFE2CC padded to an even length; A1 = the record.
void number_text() {
    note(0x01CE5A);
    // Only the low word counts, taken as signed: 0xFFFF prints as -1.
    const int16_t v = static_cast<int16_t>(g_cpu.D[0]);
    std::string digits = std::to_string(v);
    const size_t width = static_cast<uint16_t>(g_cpu.D[1]);
    // Pads on the left and never cuts: -5 in 4 positions gives two spaces and -5, while 1234 in 2
    // positions stays four characters long.
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    if (digits.size() % 2) digits.push_back('\0');
    // The length includes its own two bytes. For 7 in 3 positions the text is three characters, a
    // zero byte makes it four, and the word is 6.
    m68k_write16(ram::kNumberTextBuffer, static_cast<uint16_t>(digits.size() + 2));
    for (size_t i = 0; i < digits.size(); ++i)
        m68k_write8(ram::kNumberText + static_cast<uint32_t>(i), static_cast<uint8_t>(digits[i]));
    g_cpu.A[1] = ram::kNumberTextBuffer;
    recomp_rts();
}
void remapped_upload() {
    note(0x01C71A);
    set_w(4, g_cpu.D[4] + kRemappedTiles);
    recomp_rts();
}
void frame_wait() {
    note(0x01715A);
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
    recomp_rts();
}
void side_pad() {
    note(0x01B52E);
    SidePad p{0, 8};
    if (!g_side_pads.empty()) {
        p = g_side_pads.front();
        g_side_pads.pop_front();
    }
    set_w(1, p.pressed);
    set_w(2, p.pressed);
    set_w(3, 0);
    set_w(4, p.pad);
    recomp_rts();
}
void any_pad() {
    note(0x01C17E);
    // Once the script runs out every read reports this press, so code waiting for one goes on.
    uint16_t bits = 0x80;
    if (!g_any_pads.empty()) {
        bits = g_any_pads.front();
        g_any_pads.pop_front();
    }
    set_w(1, bits);
    recomp_rts();
}
void random_number() {
    note(0x01C09C);
    uint16_t r = 0;
    if (!g_randoms.empty()) {
        r = g_randoms.front();
        g_randoms.pop_front();
    }
    set_w(0, r);
    recomp_rts();
}
void team_colour() {
    note(0x0222F8);
    set_w(0, g_team_colour);
    recomp_rts();
}
void field_picture() {
    note(0x014126);
    g_cpu.A[0] = g_cpu.A[1] = g_cpu.A[2] = g_field_picture;
    recomp_rts();
}
void exit_with_z_clear() {
    note(0x017142);
    // Clears Z, bit 2 of the status register, and leaves the other flags, so a not-equal branch in
    // the caller is taken.
    g_cpu.SR &= ~0x0004u;
    recomp_rts();
}

}  // namespace

void clear_screen_doubles() {
    tvxq_test::stand_ins().clear();
    g_side_pads.clear();
    g_any_pads.clear();
    g_randoms.clear();
    // Same value as the initialiser above; the two have to change together.
    g_team_colour = 0x0ABC;
    g_field_picture = 0;
}

void add_screen_doubles(tvxq_test::GuestTable &table) {
    table.add(0x01CCD4, inline_text)
        .add(0x01C50E, layout)
        .add(0x01C820, block_load)
        .add(0x01C82C, straight_load)
        .add(0x01C79C, window)
        .add(0x01CAF2, fill)
        .add(0x01CE5A, number_text)
        .add(0x01C71A, remapped_upload)
        .add(0x01715A, frame_wait)
        .add(0x01B52E, side_pad)
        .add(0x01C17E, any_pad)
        .add(0x01C09C, random_number)
        .add(0x0222F8, team_colour)
        .add(0x014126, field_picture)
        .add(0x017142, exit_with_z_clear);
    // These addresses come from kNoted, which shares none with the list above.
    tvxq_test::add_noted<kNoted>(table);
}

std::vector<Call> calls() {
    std::vector<Call> out;
    for (const tvxq_test::StandInCall &s : tvxq_test::stand_ins().calls) {
        if (s.address == kCursorCell || s.address == kPadCommand) continue;
        Call c{s.address, s.ret, {}, {}, s.column, s.row};
        for (int i = 0; i < 8; ++i) c.d[i] = s.cpu.D[i], c.a[i] = s.cpu.A[i];
        out.push_back(c);
    }
    return out;
}

std::vector<Call> calls_of(uint32_t routine) {
    std::vector<Call> out;
    for (const Call &c : calls())
        if (c.routine == routine) out.push_back(c);
    return out;
}

std::vector<uint32_t> routines_called(std::initializer_list<uint32_t> leaving_out) {
    std::vector<uint32_t> out;
    for (const Call &c : calls())
        if (std::find(leaving_out.begin(), leaving_out.end(), c.routine) == leaving_out.end())
            out.push_back(c.routine);
    return out;
}

}  // namespace interpreter_test
