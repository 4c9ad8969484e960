#include "tests/game/setup_menu/setup_fixture.h"
#include "game/ram_map.h"

#include <cstring>

#include "game/rom_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "tests/support/stand_ins.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_setup {
namespace {

Log s_log;
Script s_script;

// Inline records: address and length (the length word counts itself).
struct Record {
    uint32_t address;
    uint16_t length;
};
// install() fills each record with 'x' after the length word, so printing one of length 8 moves
// the cursor six columns and one of length 4 moves it two.
constexpr Record kRecords[] = {
    {0x014C08, 8},  {0x014C2E, 6},  {0x014C9E, 6},  {0x0159B4, 8},  {0x0159E8, 8},  {0x015A16, 8},
    {0x015A36, 8},  {0x01507A, 8},  {0x01509A, 8},  {0x015156, 8},  {0x01516A, 8},  {0x0151BE, 8},
    {0x0151D4, 4},  {0x0151FA, 8},  {0x01521A, 8},  {0x0152D6, 8},  {0x0152EA, 8},  {0x01533A, 10},
    {0x01534E, 10}, {0x015364, 8},  {0x01537A, 4},  {0x01539C, 10}, {0x0153CA, 8},  {0x01544C, 8},
    {0x015570, 12}, {0x0155A8, 8},  {0x015612, 14}, {0x015626, 16}, {0x0156BE, 14}, {0x015700, 22},
    {0x01571E, 6},  {0x015760, 16}, {0x015792, 16}, {0x015860, 16}, {0x015902, 18},
};
// Blocks behind the VDP set-up and the graphics loads.
constexpr uint32_t kVdpWords = 0x015936;
constexpr uint32_t kGraphicsBlocks[] = {0x015972, 0x01598A, 0x0159A2};
constexpr uint32_t kPageRecord = 0x0154F4;  // puts the cursor on column 0, row 12

// The neighbours whose stand-ins only note their calls.
constexpr uint32_t kNoted[] = {0x01C650, 0x021784, 0x021750, 0x02328A, 0x0131C2, 0x01BF9A,
                               0x0121BE, 0x012DF2, 0x012E56, 0x012FEA, 0x012FDE};

void note(uint32_t address) { tvxq_test::stand_ins().note(address); }

// Prints the record at a: bytes above 0 advance the column; $FF c r puts
// the cursor at column c, row r.
void print(uint32_t a) {
    // Logged before any byte is handled, so the entry holds the position where the text starts.
    s_log.prints.push_back({a, m68k_read16(ram::kCursorColumn), m68k_read16(ram::kCursorRow)});
    const uint16_t length = m68k_read16(a);
    for (uint32_t i = 2; i < length; ++i) {
        const uint8_t c = m68k_read8(a + i);
        // A $FF needs both of its operands inside the record; otherwise it falls through and moves
        // nothing, as do 0 and the other bytes from $80 up. The page record 00 08 FF 00 0C x x x
        // sets column 0, row 12, and its three letters then leave the cursor at column 3.
        if (c == 0xFF && i + 2 < length) {
            m68k_write16(ram::kCursorColumn, m68k_read8(a + i + 1));
            m68k_write16(ram::kCursorRow, m68k_read8(a + i + 2));
            i += 2;
        } else if (c < 0x80 && c != 0) {
            m68k_write16(ram::kCursorColumn,
                         static_cast<uint16_t>(m68k_read16(ram::kCursorColumn) + 1));
        }
    }
}

// Replaces the low word alone, as a 68000 word write does. The upper half of the register keeps
// the caller's bits, so tests compare such results as 16-bit values.
void set_d_word(int n, uint16_t v) { g_cpu.D[n] = (g_cpu.D[n] & 0xFFFF0000u) | v; }

// The pads: each read lets a frame pass, so the idle poll finds the next
// frame at once.
void pads() {
    note(0x01C17E);
    s_log.pad_reads += 1;
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
    uint16_t bits = 0;
    // Scripted words are used up first. After them a read gives 0 if idle_after_pads is set and
    // otherwise ends the run. The read that ends it has already been counted and has already moved
    // the frame counter.
    if (!s_script.pads.empty()) {
        bits = s_script.pads.front();
        s_script.pads.pop_front();
    } else if (!s_script.idle_after_pads) {
        // Leaves the guest code in the middle of the call, without recomp_rts(). SetupTest::run()
        // catches it and returns false.
        throw Stopped{};
    }
    set_d_word(1, bits);
    recomp_rts();
}
void random_draw() {
    note(0x01C09C);
    uint16_t v = 0;
    // An exhausted queue keeps answering 0, so a test that doesn't care about the draw need not
    // script one.
    if (!s_script.random.empty()) {
        v = s_script.random.front();
        s_script.random.pop_front();
    }
    set_d_word(0, v);
    recomp_rts();
}
// Two or more of the bits 7..0 clear D1.
void single_input() {
    note(0x015A9C);
    // Clears the full 32 bits, unlike set_d_word(). Bits above 7 don't count: $0003 becomes 0,
    // while $0101 has one bit in its low byte and stays as it is.
    if (__builtin_popcount(g_cpu.D[1] & 0xFF) >= 2) g_cpu.D[1] = 0;
    recomp_rts();
}
void window() {
    note(0x01C79C);
    s_log.windows.push_back({g_cpu.A[1], g_cpu.A[0], g_cpu.A[2], uint16_t(g_cpu.D[0]),
                             uint16_t(g_cpu.D[1]), uint16_t(g_cpu.D[2]), uint16_t(g_cpu.D[3]),
                             uint16_t(g_cpu.D[4]), uint16_t(g_cpu.D[5]),
                             m68k_read16(ram::kCursorColumn), m68k_read16(ram::kCursorRow)});
    // The word at A2 is the resource's tile count. Adding it to D4 gives the next resource its
    // first free tile: the bar's 12 tiles move a base of 197 to 209.
    set_d_word(4, static_cast<uint16_t>(g_cpu.D[4] + m68k_read16(g_cpu.A[2])));
    recomp_rts();
}
void tile_load() {
    // Advances D4 by the same count as window(), but the cursor plays no part in a plain tile load
    // and isn't logged.
    note(0x01C82C);
    s_log.loads.push_back({g_cpu.A[2], uint16_t(g_cpu.D[4])});
    set_d_word(4, static_cast<uint16_t>(g_cpu.D[4] + m68k_read16(g_cpu.A[2])));
    recomp_rts();
}
void graphics_load() {
    note(0x01C820);
    s_log.loads.push_back({g_cpu.A[2], uint16_t(g_cpu.D[4])});
    set_d_word(4, static_cast<uint16_t>(g_cpu.D[4] + m68k_read16(g_cpu.A[2])));
    // The long at A7 is the return address. Moving it 8 bytes on makes the return skip the data
    // block behind the call, which would otherwise be executed as code.
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + 8);
    recomp_rts();
}
void vdp_setup() {
    note(0x01C50E);
    // Same step as in graphics_load(), here over an 18-byte block behind the call.
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + 18);
    recomp_rts();
}
void fill() {
    note(0x01CAF2);
    const uint16_t row = m68k_read16(ram::kCursorRow);
    s_log.fills.push_back({uint16_t(g_cpu.D[0]), uint16_t(g_cpu.D[1]), uint16_t(g_cpu.D[2]),
                           m68k_read16(ram::kCursorColumn), row});
    // Leaves the cursor below the filled rows, with the column unchanged. The log entry uses the
    // row read before this, so it names the top of the area.
    m68k_write16(ram::kCursorRow, static_cast<uint16_t>(row + g_cpu.D[1]));
    recomp_rts();
}
void box() {
    note(0x01CB30);
    // Packs the low byte of each register into one word, so D0 = 23 and D1 = 14 are logged as 23
    // << 8 | 14.
    s_log.boxes.push_back(static_cast<uint16_t>((g_cpu.D[0] & 0xFF) << 8 | (g_cpu.D[1] & 0xFF)));
    recomp_rts();
}
// The decimal format: D0 in D1 positions into the record at $FFE2CC.
void decimal() {
    note(0x01CE5A);
    // The low word of D0 is read as signed. The text is padded on the left but never cut: 5 in two
    // positions gives " 5", while 123 in two positions keeps its three digits.
    std::string text = std::to_string(static_cast<int16_t>(g_cpu.D[0]));
    while (text.size() < (g_cpu.D[1] & 0xFFFF)) text = " " + text;
    // The length word counts its own two bytes, as in the inline records, so print() can take this
    // buffer like any other text.
    m68k_write16(ram::kNumberTextBuffer, static_cast<uint16_t>(text.size() + 2));
    for (size_t i = 0; i < text.size(); ++i)
        m68k_write8(ram::kNumberText + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
    g_cpu.A[1] = ram::kNumberTextBuffer;
    recomp_rts();
}
// The team-record set-up: the two team numbers into the records.
void team_records() {
    note(0x023484);
    m68k_write16(ram::kTeamNumberSide1, m68k_read16(ram::kSetupTeam1));
    m68k_write16(ram::kTeamNumberSide2, m68k_read16(ram::kSetupTeam2));
    // Overwrites all of D0, so a caller that still needs its old value has to save it or load it
    // again.
    g_cpu.D[0] = 0x0BAD0BAD;
    recomp_rts();
}
// The round's fixtures at $FF8000, its score area at $FF8100.
void locate_round() {
    note(0x0115B8);
    for (size_t i = 0; i < s_script.round.size(); ++i) {
        const Fixture &f = s_script.round[i];
        const uint32_t k = static_cast<uint32_t>(i);
        // Fixtures take two bytes each and scores four, of which just the first is written.
        // Fixture 1 has its teams at $FF8002 and $FF8003 and its score byte at $FF8104. The two
        // areas are $100 apart, which leaves room for 128 fixtures.
        m68k_write8(0xFF8000 + 2 * k, f.first);
        m68k_write8(0xFF8001 + 2 * k, f.second);
        m68k_write8(0xFF8100 + 4 * k, f.played ? 7 : 0xFF);
    }
    // Hands back the fixture count in D0 and the two areas in A0 and A1. An empty script gives a
    // count of 0 and writes no fixture.
    set_d_word(0, static_cast<uint16_t>(s_script.round.size()));
    g_cpu.A[0] = 0xFF8000;
    g_cpu.A[1] = 0xFF8100;
    recomp_rts();
}

}  // namespace

Log &log() { return s_log; }
// Leaves the script, RAM, cartridge and printer alone, so a test can run a second step from the
// state the first one left and look at that step by itself.
void forget() {
    s_log = Log();
    tvxq_test::stand_ins().calls.clear();
    tvxq_test::stand_ins().sounds.clear();
}
Script &script() { return s_script; }

std::vector<uint32_t> printed() {
    std::vector<uint32_t> out;
    for (const Print &p : s_log.prints) out.push_back(p.record);
    return out;
}

void SetupTest::SetUp() {
    // The numbers cycle through 0, 1 and 2, which covers a team with no number line, one with the
    // text for 1 and one with a printed number. All teams start with picture 0 and a width of 8.
    for (uint32_t t = 0; t < 80; ++t) teams_[t] = {static_cast<uint16_t>(t % 3), 0, 8};
    for (auto &c : class_byte_) c = 0;
    for (auto &c : field_category_) c = 0;
    install();
}

void SetupTest::TearDown() { tvxq_test::guest_reset(); }

// Starts again from nothing: the script, battery RAM and menu words are reset too, and direct
// changes to rom_ are lost. Change teams_ or class_byte_ before calling this; poke RAM, call
// season_data() and fill script() after it.
void SetupTest::install() {
    rom_ = tvxq_test::SyntheticRom();
    for (const Record &r : kRecords) {
        rom_.put16(r.address, r.length);
        for (uint32_t i = 2; i < r.length; ++i) rom_.put8(r.address + i, 'x');
    }
    // The page's record puts the cursor on column 0, row 12.
    rom_.put_bytes(kPageRecord, {0x00, 0x08, 0xFF, 0x00, 0x0C, 'x', 'x', 'x'});
    for (uint32_t i = 0; i < 6; ++i) {
        // The spacing equals the length word, so the texts lie end to end: mode 2's is at +16,
        // condition 2's at +12.
        rom_.put_bytes(rom::kModeTexts + 8 * i,
                       {0x00, 0x08, 'm', 'o', 'd', 'e', ' ', uint8_t('0' + i)});
        rom_.put_bytes(rom::kConditionTexts + 6 * i, {0x00, 0x06, 'c', 'o', 'n', uint8_t('0' + i)});
    }
    for (uint32_t i = 0; i < 4; ++i)
        rom_.put_bytes(rom::kClockTexts + 8 * i,
                       {0x00, 0x08, 'c', 'l', 'o', 'c', 'k', uint8_t('0' + i)});
    for (uint32_t i = 0; i < 8; ++i) rom_.put16(0x01591A + 2 * i, kLimits[i]);
    for (uint32_t i = 0; i < 4; ++i) rom_.put16(0x014DF6 + 2 * i, kClockWords[i]);
    // Teams: data at kTeamData + $40 T: +2 the offset of the text block
    // ($20: a 4-byte record, then the name), +6 the number, +8 the picture.
    for (uint32_t t = 0; t < 80; ++t) {
        // For team 3 the data is at $1800C0, the text block at $1800E0 and the name record,
        // reading "n03", at $1800E4.
        const uint32_t data = kTeamData + 0x40 * t;
        rom_.put32(0x0024D8 + 4 * t, data);
        rom_.put16(data + 2, 0x20).put16(data + 6, teams_[t].number);
        rom_.put16(data + 8, teams_[t].picture);
        rom_.put_bytes(data + 0x20, {0x00, 0x04, 'a', 'b'});
        rom_.put_bytes(data + 0x24,
                       {0x00, 0x05, 'n', uint8_t('0' + t / 10), uint8_t('0' + t % 10)});
    }
    for (uint32_t i = 0; i < 64; ++i) {
        rom_.put8(0x01423C + i, field_category_[i]);
        rom_.put8(0x157916 + i, class_byte_[i]);
    }
    // Pictures: palette at +$40, map at +$80 (width from the team using
    // the picture, height 8), 10 tiles.
    for (uint32_t p = 0; p < 40; ++p) {
        // Writing these pointers has to follow the byte tables above: they begin 28 bytes after
        // the first class byte, inside that table's 64 entries. Picture 7 lies at $190700, with
        // its tile count at $190708, palette at $190740 and map at $190780.
        const uint32_t r = kPictures + 0x100 * p;
        rom_.put32(0x157932 + 4 * p, r);
        rom_.put32(r, 0x40).put32(r + 4, 0x80).put16(r + 8, 10);
        rom_.put16(r + 0x80, 8).put16(r + 0x82, 8);
    }
    // Runs after the default width of 8 is in place. When several teams share a picture, the one
    // with the highest team number decides its width.
    for (uint32_t t = 0; t < 80; ++t)
        rom_.put16(kPictures + 0x100 * teams_[t].picture + 0x80, teams_[t].name_width);
    // Background, bar and band resources; the fonts' tile counts.
    rom_.put32(0x1973B8, 0x40).put32(0x1973BC, 0x100).put16(0x1973C0, 100);
    rom_.put16(0x1973B8 + 0x100, 40).put16(0x1973B8 + 0x102, 28);
    // The bar and the band use the pictures' header form, with the map offset at +4 and the tile
    // count at +8. The map itself opens with its width and height.
    rom_.put32(0x1A5EFE, 0x20).put16(0x1A5F02, 12);
    rom_.put16(0x1A5EFA + 0x20, 20).put16(0x1A5EFA + 0x22, 2);
    rom_.put32(0x1937C0, 0x20).put16(0x1937C4, 30);
    rom_.put16(0x1937BC + 0x20, 40).put16(0x1937BC + 0x22, 24);
    // With the screen's first tile at 28, these counts put the number tiles at 28 + 96 + 64 + 9 =
    // 197.
    rom_.put16(0x146E88, 96).put16(0x1A6428, 64).put16(0x0A8D10, 9);
    // The code behind the two season notices: MOVE.W #n,$FFF000; RTS.
    rom_.put_words(kFloorAfterLeague, {0x33FC, 0x1717, 0x00FF, 0xF000, 0x4E75});
    // Writes a different mark from the league code, so the word at $FFF000 tells which notice was
    // shown.
    rom_.put_words(kFloorAfterPlayoff, {0x33FC, 0x1818, 0x00FF, 0xF000, 0x4E75});
    (void)kVdpWords;
    (void)kGraphicsBlocks;

    rom_.install();
    tvxq_test::guest_reset();
    table_ = tvxq_test::GuestTable();
    // The program's own routines go in by address, so run() executes the real menu code; the
    // neighbours added below are substitutes.
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    tvxq_test::add_library_stand_ins(table_);
    table_.add(0x01C17E, pads).add(0x01C09C, random_draw);
    table_.add(0x015A9C, single_input).add(0x01C79C, window).add(0x01C82C, tile_load);
    table_.add(0x01C820, graphics_load).add(0x01C50E, vdp_setup).add(0x01CAF2, fill);
    table_.add(0x01CB30, box).add(0x01CE5A, decimal).add(0x023484, team_records);
    table_.add(0x0115B8, locate_round);
    tvxq_test::add_noted<kNoted>(table_);
    table_.install();
    GbusState &bus = g_machine.bus;
    // Zeroed battery RAM holds no season signature. The mapped range includes its end address,
    // which makes $4000 bytes.
    std::memset(bus.sram, 0, sizeof bus.sram);
    bus.sram_present = 1;
    bus.sram_enabled = 1;
    bus.sram_start = 0x200000;
    bus.sram_end = 0x203FFF;
    bus.sram_size = 0x4000;
    s_log = Log();
    tvxq_test::stand_ins().clear();
    // Set after clear(), so that the clearing can't undo it.
    tvxq_test::stand_ins().printer = [](uint32_t, uint32_t record) { print(record); };
    s_script = Script();
    plain_menu();
}

void SetupTest::plain_menu() {
    // Clears the eight setting words that kLimits describes. The team words are among them, so
    // teams 3 and 5 must be written afterwards.
    for (uint32_t i = 0; i < 8; ++i) poke16(ram::kSetupMode + 2 * i, 0);
    poke16(ram::kSetupTeam1, 3);
    poke16(ram::kSetupTeam2, 5);
    // $FFFF stands for no round in progress; with it the start check shows no notice.
    poke16(ram::kCurrentRound, 0xFFFF);
    poke16(ram::kFrameCounter, 1);
    poke16(ram::kFrameCounterCopy, 0);
}

void SetupTest::season_data(bool present) {
    const uint32_t value = present ? ram::kValidSignature : 0x00112233;
    GbusState &bus = g_machine.bus;
    // The signature occupies the odd bytes, highest byte first: $00112233 puts 00, 11, 22 and 33
    // at offsets 1, 3, 5 and 7. install() clears these bytes, so call this after it.
    for (uint32_t i = 0; i < 4; ++i)
        bus.sram[1 + 2 * i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

bool SetupTest::run(uint32_t address, GuestCall call) {
    // Set last, so it overrides an A7 that the caller put into the call.
    call.a(7, kStackTop);
    try {
        last_ = call.run(address);
    } catch (const Stopped &) {
        // last_ still holds the result of the previous completed run here, so it says nothing
        // about a stopped one.
        return false;
    }
    return true;
}

}  // namespace game_setup
