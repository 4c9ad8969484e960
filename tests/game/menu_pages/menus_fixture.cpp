#include "tests/game/menu_pages/menus_fixture.h"
#include "game/ram_map.h"

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/sim_step.h"
#include "tests/support/stand_ins.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_menus {
namespace {

using tvxq_test::stand_ins;
using namespace tvxq_test::library_stand_in;

uint16_t s_name_length = 8;

void draw(uint32_t at) { stand_ins().note(at); }
// The second inline text call: the record behind the call, resumed behind it.
void inline_text_second() {
    // The return address on the stack is the address of the record. Its first word is its full
    // length, so adding that makes the return land on the code behind it: a record of 8 bytes at
    // 0x1000 resumes at 0x1008.
    const uint32_t record = m68k_read32(g_cpu.A[7]);
    stand_ins().note_text(0x01CCE8, record);
    m68k_write32(g_cpu.A[7], record + m68k_read16(record));
    recomp_rts();
}
// The printer of the record at A1 at the cursor.
void print_at_cursor() {
    // Noted before A1 moves on, since the note needs the record's start. A1 is then left just
    // behind the record.
    stand_ins().note_text(0x01CCFA, g_cpu.A[1]);
    g_cpu.A[1] += m68k_read16(g_cpu.A[1]);
    recomp_rts();
}
// Only the length word is written; the characters behind it stay as they were.
void team_name() {
    draw(0x0136CC);
    m68k_write16(ram::kTeamTextLength, s_name_length);
    g_cpu.A[1] = ram::kTeamTextLength;
    recomp_rts();
}
void team_name_clearing() {
    draw(0x1EC18C);
    // The mask clears bits 0, 1 and 3 of the input byte and keeps the rest, a side effect that
    // callers of this routine have to cope with.
    m68k_write8(ram::kFirstSelectionInput, m68k_read8(ram::kFirstSelectionInput) & 0xF4);
    m68k_write16(ram::kTeamTextLength, s_name_length);
    g_cpu.A[1] = ram::kTeamTextLength;
    recomp_rts();
}
void number() {
    draw(0x01CE5A);
    m68k_write16(ram::kNumberTextBuffer, 4);
    g_cpu.A[1] = ram::kNumberTextBuffer;
    recomp_rts();
}

void pad_state() {
    // The note keeps the registers as they are now, so it must come before D4 is overwritten;
    // pads_read takes the pad from it.
    stand_ins().note(0x01C250);
    const uint16_t pad = static_cast<uint16_t>(g_cpu.D[4]);
    g_cpu.D[1] = kPadAnswer1 | pad;
    g_cpu.D[2] = kPadAnswer2;
    g_cpu.D[3] = kPadAnswer3;
    g_cpu.D[4] = 0xDEADBEEF;
    recomp_rts();
}

// The entry point hook is a plain function without arguments, so the request and the result travel
// through this static.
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

// Runs on the game fiber as the guest's entry point: prepares the display, lets the test set
// memory and registers, makes the call and stores the outcome.
void run_entry() {
    m68k_write16(0xC00004, 0x8164);  // display and vertical-blank interrupt on
    s_run.setup();
    GuestCall call;
    // Supervisor mode with interrupt mask 0, so the vertical blank can interrupt the routine while
    // it waits.
    call.sr(0x2000);
    for (int n = 0; n < 8; ++n) call.d(n, g_cpu.D[n]);
    // A7 is left out, as the call sets up its own stack.
    for (int n = 0; n < 7; ++n) call.a(n, g_cpu.A[n]);
    const GuestCallResult r = call.run(s_run.address);
    s_run.result.returned = true;
    s_run.result.frames = static_cast<int>(g_frame_count - s_run.first_frame);
    s_run.result.cpu = r.after.cpu;
    s_run.result.stack_moved = r.slot - (r.after.cpu.A[7] & 0xFFFFFF);
    // Copied at once, because the vertical blank can go on counting in the loop below.
    s_run.result.frame_counter = m68k_read16(ram::kFrameCounter);
    // The entry point never returns. It keeps stepping the guest so that the frame in progress can
    // finish and run_through_frames can see that returned is set.
    for (;;) recomp_step(40);
}

}  // namespace

FrameRun run_through_frames(uint32_t address, void (*setup)(), int max_frames) {
    // A fresh state with the current frame count as the base, so frames is counted from this run
    // alone.
    s_run = Running{address, setup, FrameRun{}, g_frame_count};
    g_machine_links.tvxq77_call_entry_point = run_entry;
    g_machine_links.tvxq77_call_vblank = count_frame;
    fiber_convert_thread();
    SimInput in = {};
    // Stops on the routine's return, on the frame limit or on a step that does not answer 1. In
    // the last two cases returned may still be false, so callers check it first.
    for (int f = 0; f < max_frames && !s_run.result.returned; ++f)
        if (genesis_sim_step(&in, nullptr, nullptr) != 1) break;
    fiber_destroy();
    return s_run.result;
}

std::vector<uint16_t> pads_read() {
    std::vector<uint16_t> out;
    for (const tvxq_test::StandInCall &c : stand_ins().at(0x01C250))
        out.push_back(static_cast<uint16_t>(c.cpu.D[4]));
    return out;
}
std::vector<uint32_t> stand_in_calls() { return stand_ins().addresses(); }
std::vector<Drawn> drawn() {
    std::vector<Drawn> out;
    for (const tvxq_test::StandInCall &c : stand_ins().calls) {
        const uint16_t d0 = static_cast<uint16_t>(c.cpu.D[0]);
        const uint16_t d1 = static_cast<uint16_t>(c.cpu.D[1]);
        switch (c.address) {
            case 0x01CB30:
            case 0x01CE5A: out.push_back({c.address, d0, d1}); break;
            case kInlineText:
            case 0x01CCE8: out.push_back({c.address, c.record, 0}); break;
            case kTextInterpreter:
            case 0x01CCFA: out.push_back({c.address, c.record, c.column}); break;
            case 0x0136CC:
            case 0x1EC18C: out.push_back({c.address, d0, 0}); break;
            default: break;
        }
    }
    return out;
}
void set_name_length(uint16_t length) { s_name_length = length; }

void MenusTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    // The 68000 takes its initial stack pointer from the long at address 0.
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
    table_.add(0x01C250, pad_state).add(0x01B672, noted<0x01B672>);
    table_.add(0x01CB30, noted<0x01CB30>)
        .add(kInlineText, inline_text)
        .add(0x01CCE8, inline_text_second)
        .add(0x01CCFA, print_at_cursor)
        .add(kTextInterpreter, text_interpreter)
        .add(0x0136CC, team_name)
        .add(0x1EC18C, team_name_clearing)
        .add(0x01CE5A, number);
    table_.install();
    stand_ins().clear();
    s_name_length = 8;
}

}  // namespace game_menus
