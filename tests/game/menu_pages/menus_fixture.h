// Shared set-up of the menu-page, camera and frame-helper tests: a synthetic
// cartridge, a reset machine, the routine table of these routines with
// stand-ins at the neighbours they call, and readers of work RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_menus {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;
using tvxq_test::peek32;
using tvxq_test::peek8;
using tvxq_test::poke16;
using tvxq_test::poke8;
using tvxq_test::library_stand_in::kTextInterpreter;

// What a call changed besides the flags, the stack it used and A7, and the
// registers in ignored (bit i: D0-D7, A0-A7).
inline tvxq_test::GuestDiff changes_besides_stack(const GuestCallResult &r, uint32_t ignored = 0) {
    tvxq_test::GuestDiffOptions opt = r.stack_options();
    opt.compare_sr = false;
    opt.register_mask = 0xFFFF & ~(ignored | 1u << 15);
    opt.ignore_ram.push_back({opt.stack_low, opt.stack_high});
    return tvxq_test::guest_diff(r.before, r.after, opt);
}

// The pad-state read stand-in at $01C250: answers D1 = $0000AA00 | pad,
// D2 = $0000BB00, D3 = $0000CC00, and sets D4 and A0 to junk that the
// callers must not see (A0 is restored by the real routine, so the stand-in
// restores it too).
constexpr uint32_t kPadAnswer1 = 0x0000AA00, kPadAnswer2 = 0x0000BB00, kPadAnswer3 = 0x0000CC00;
// The pads read, by the D4.w each call received.
std::vector<uint16_t> pads_read();
// The neighbours called, in order (noted in tvxq_test::stand_ins()).
std::vector<uint32_t> stand_in_calls();

// What the text and drawing stand-ins were given: the box (D0.w, D1.w), the
// inline texts (the record), the printers (A1 and the cursor column), the
// team name (D0.w), the number format (D0.w, D1.w).
struct Drawn {
    uint32_t at;
    uint32_t a, b;
    bool operator==(const Drawn &) const = default;
};
std::vector<Drawn> drawn();
// The length word of the team name the name stand-ins put at $FFE324.
void set_name_length(uint16_t length);

// A routine run as the game itself runs: on the game fiber, frame by frame,
// with a vertical-blank handler that only counts frame_counter up.
struct FrameRun {
    bool returned = false;       // the routine came back within the frames allowed
    int frames = 0;              // vertical blanks until it came back
    CpuContext cpu{};            // the registers it came back with
    uint32_t stack_moved = 0;    // A7 on entry minus A7 on return
    uint16_t frame_counter = 0;  // frame_counter when it came back
};
// setup sets the registers (A7 aside) and RAM at the start of the run.
FrameRun run_through_frames(uint32_t address, void (*setup)(), int max_frames);

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom_ as the cartridge and resets the machine and the log.
    void install_rom();
    // Puts a routine of the test's own at address (after install_rom).
    void add_routine(uint32_t address, void (*routine)(void)) {
        table_.add(address, routine).install();
    }

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

}  // namespace game_menus
