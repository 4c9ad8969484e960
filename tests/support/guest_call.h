// Guest-call harness for tests of recompiled routines: set registers and
// work RAM, push a sentinel return address as a call site does, open a
// dispatch frame, run one routine (natively, or by address through the
// drain, which reaches the interpreter floor for a target without a routine)
// and compare what changed: registers, work RAM, VRAM, CRAM, VSRAM and the
// guest stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"

namespace tvxq_test {

// Return address the harness pushes: even, below every routine, so it is
// never taken for a rewritten return address and a floor capsule that
// returns to it is kept.
constexpr uint32_t kGuestSentinel = 0x0001FE;

// Everything a routine can change that the harness compares.
struct GuestState {
    CpuContext cpu{};
    std::vector<uint8_t> ram;
    std::vector<uint8_t> vram;
    std::vector<uint16_t> cram;
    std::vector<uint16_t> vsram;
};
GuestState guest_capture();

struct GuestDiffOptions {
    bool compare_pc = false;  // PC is stale in recompiled code unless a rule writes it
    bool compare_sr = true;
    uint32_t register_mask = 0xFFFF;  // bit i: D0-D7 (0-7), A0-A7 (8-15)
    // Work RAM from stack_low to stack_high (24-bit) is reported as "stack".
    uint32_t stack_low = 0;
    uint32_t stack_high = 0;
    // Addresses (24-bit, work RAM) whose bytes are not compared.
    std::vector<std::pair<uint32_t, uint32_t>> ignore_ram;  // [first, last]
};

// One line per difference ("D0 $00000000 -> $00000005", "RAM $FF1000 $00 -> $12",
// "stack $FFFFF2 ...", "VRAM $0010 ...", "CRAM[3] ...", "VSRAM[1] ...").
struct GuestDiff {
    std::vector<std::string> lines;
    bool empty() const { return lines.empty(); }
    std::string text(size_t max_lines = 48) const;
};
GuestDiff guest_diff(const GuestState &from, const GuestState &to,
                     const GuestDiffOptions &opt = {});

struct GuestCallResult {
    GuestState before;   // after the registers and RAM were set, before the push
    GuestState after;    // when the routine's frame was drained and closed
    uint32_t slot = 0;   // where the sentinel was pushed
    int32_t unwind = 0;  // the unwind counter after the call
    // A normal return leaves A7 at the slot (the call site pops).
    bool returned_to_slot() const { return (after.cpu.A[7] & 0xFFFFFF) == slot; }
    GuestDiffOptions stack_options() const;
    GuestDiff changes() const { return guest_diff(before, after, stack_options()); }
};

class GuestCall {
public:
    GuestCall();
    GuestCall &d(int n, uint32_t v);
    GuestCall &a(int n, uint32_t v);
    GuestCall &sr(uint16_t v);
    GuestCall &ram8(uint32_t address, uint8_t v);
    GuestCall &ram16(uint32_t address, uint16_t v);
    GuestCall &ram32(uint32_t address, uint32_t v);
    // Sets the registers and work RAM only.
    void apply() const;
    // Runs the routine at address. With routine null it is found by address
    // (the routine table, else the interpreter floor).
    GuestCallResult run(uint32_t address, RecompRoutine routine = nullptr) const;

private:
    CpuContext cpu_{};
    std::vector<std::pair<uint32_t, uint8_t>> ram_;
};

// Clears work RAM, the register file, the guest-time counters, the frame
// chain, the unwind counters, the floor's miss state and the VDP memories;
// keeps the cartridge image. The routine table is set to rows.
void guest_reset(const DispatchTableRow *rows = nullptr, uint32_t count = 0);

// A routine table built by a test; rows need not be given in order.
class GuestTable {
public:
    GuestTable &add(uint32_t address, RecompRoutine routine);
    GuestTable &remove(uint32_t address);
    // Installs the rows as the dispatch table (kept alive by this object).
    void install();

private:
    std::vector<DispatchTableRow> rows_;
    std::vector<DispatchTableRow> terminated_;
};

}  // namespace tvxq_test
