#include "tests/game/menu_pages/menus_fixture.h"
#include "game/ram_map.h"

#include "runtime/dispatch_state.h"
#include "runtime/fiber.h"
#include "runtime/guest_access.h"
#include "runtime/guest_time.h"
#include "runtime/machine_links.h"
#include "runtime/recomp_contract.h"
#include "runtime/sim_step.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_menus {
namespace {

std::vector<uint32_t> s_calls;
std::vector<uint16_t> s_pads;
std::vector<Drawn> s_drawn;
uint16_t s_name_length = 8;

uint16_t word_of(int n) { return static_cast<uint16_t>(g_cpu.D[n]); }
void draw(uint32_t at, uint32_t a, uint32_t b = 0) {
    s_calls.push_back(at);
    s_drawn.push_back({at, a, b});
}
void box() {
    draw(0x01CB30, word_of(0), word_of(1));
    recomp_rts();
}
// The inline text calls: the record behind the call, resumed behind it.
template <uint32_t At>
void inline_text() {
    const uint32_t record = m68k_read32(g_cpu.A[7]);
    draw(At, record);
    m68k_write32(g_cpu.A[7], record + m68k_read16(record));
    recomp_rts();
}
template <uint32_t At>
void printer() {
    draw(At, g_cpu.A[1] & 0xFFFFFF, m68k_read16(ram::kCursorColumn));
    g_cpu.A[1] += m68k_read16(g_cpu.A[1]);
    recomp_rts();
}
void team_name() {
    draw(0x0136CC, word_of(0));
    m68k_write16(ram::kTeamTextLength, s_name_length);
    g_cpu.A[1] = ram::kTeamTextLength;
    recomp_rts();
}
void team_name_clearing() {
    draw(0x1EC18C, word_of(0));
    m68k_write8(ram::kFirstSelectionInput, m68k_read8(ram::kFirstSelectionInput) & 0xF4);
    m68k_write16(ram::kTeamTextLength, s_name_length);
    g_cpu.A[1] = ram::kTeamTextLength;
    recomp_rts();
}
void number() {
    draw(0x01CE5A, word_of(0), word_of(1));
    m68k_write16(ram::kNumberTextBuffer, 4);
    g_cpu.A[1] = ram::kNumberTextBuffer;
    recomp_rts();
}

void pad_state() {
    s_calls.push_back(0x01C250);
    const uint16_t pad = static_cast<uint16_t>(g_cpu.D[4]);
    s_pads.push_back(pad);
    g_cpu.D[1] = kPadAnswer1 | pad;
    g_cpu.D[2] = kPadAnswer2;
    g_cpu.D[3] = kPadAnswer3;
    g_cpu.D[4] = 0xDEADBEEF;
    recomp_rts();
}
void bare_return() {
    s_calls.push_back(0x01B672);
    recomp_rts();
}

struct Running {
    uint32_t address = 0;
    void (*setup)() = nullptr;
    FrameRun result;
    uint64_t first_frame = 0;
};
Running s_run;

void count_frame() {
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
}

void run_entry() {
    m68k_write16(0xC00004, 0x8164);  // display and vertical-blank interrupt on
    s_run.setup();
    GuestCall call;
    call.sr(0x2000);
    for (int n = 0; n < 8; ++n) call.d(n, g_cpu.D[n]);
    for (int n = 0; n < 7; ++n) call.a(n, g_cpu.A[n]);
    const GuestCallResult r = call.run(s_run.address);
    s_run.result.returned = true;
    s_run.result.frames = static_cast<int>(g_frame_count - s_run.first_frame);
    s_run.result.cpu = r.after.cpu;
    s_run.result.stack_moved = r.slot - (r.after.cpu.A[7] & 0xFFFFFF);
    s_run.result.frame_counter = m68k_read16(ram::kFrameCounter);
    for (;;) recomp_step(40);
}

}  // namespace

FrameRun run_through_frames(uint32_t address, void (*setup)(), int max_frames) {
    s_run = Running{address, setup, FrameRun{}, g_frame_count};
    g_machine_links.tvxq77_call_entry_point = run_entry;
    g_machine_links.tvxq77_call_vblank = count_frame;
    fiber_convert_thread();
    SimInput in = {};
    for (int f = 0; f < max_frames && !s_run.result.returned; ++f)
        if (genesis_sim_step(&in, nullptr, nullptr) != 1) break;
    fiber_destroy();
    return s_run.result;
}

const std::vector<uint16_t> &pads_read() { return s_pads; }
const std::vector<uint32_t> &stand_in_calls() { return s_calls; }
const std::vector<Drawn> &drawn() { return s_drawn; }
void set_name_length(uint16_t length) { s_name_length = length; }

void MenusTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    rom_.put32(0, 0x00FFFE00);  // the game fiber's stack
    install_rom();
}

void MenusTest::TearDown() { tvxq_test::guest_reset(); }

void MenusTest::install_rom() {
    rom_.install();
    tvxq_test::guest_reset();
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    table_.add(0x01C250, pad_state).add(0x01B672, bare_return);
    table_.add(0x01CB30, box)
        .add(0x01CCD4, inline_text<0x01CCD4>)
        .add(0x01CCE8, inline_text<0x01CCE8>)
        .add(0x01CCFA, printer<0x01CCFA>)
        .add(0x01480E, printer<0x01480E>)
        .add(0x0136CC, team_name)
        .add(0x1EC18C, team_name_clearing)
        .add(0x01CE5A, number);
    table_.install();
    s_calls.clear();
    s_pads.clear();
    s_drawn.clear();
    s_name_length = 8;
}

}  // namespace game_menus
