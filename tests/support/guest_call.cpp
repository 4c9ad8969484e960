/*
 * Runs one guest routine against a prepared machine and reports what it changed. A GuestCall
 * collects registers and RAM bytes, writes them into the global machine, takes a snapshot, pushes
 * the sentinel, runs the routine inside its own dispatch frame and takes a second snapshot.
 * guest_diff turns two snapshots into text lines, and GuestTable supplies the routines that calls
 * by address can find. All of it works on shared global state, so a reset and a table install
 * belong before the run that relies on them.
 */
#include "tests/support/guest_call.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/state/runtime_state.h"

namespace tvxq_test {

namespace {

std::string hex(const char *fmt, uint32_t a, uint32_t b, uint32_t c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}
std::string hex2(const char *fmt, uint32_t a, uint32_t b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// Both ends of a range count, so {$FF1000, $FF1000} leaves out a single byte.
bool ignored(const GuestDiffOptions &o, uint32_t address) {
    for (const auto &r : o.ignore_ram)
        if (address >= r.first && address <= r.second) return true;
    return false;
}

}  // namespace

// Copies the memories rather than pointing at them, so a snapshot stays as it was while the guest
// runs on.
GuestState guest_capture() {
    GuestState s;
    s.cpu = g_cpu;
    s.ram.assign(g_ram, g_ram + kRamSize);
    const GvdpState &v = g_machine.vdp;
    s.vram.assign(v.vram, v.vram + sizeof v.vram);
    s.cram.assign(v.cram, v.cram + 64);
    s.vsram.assign(v.vsram, v.vsram + 40);
    return s;
}

// With 50 differences and a limit of 48, prints 48 lines and then "... 2 more".
std::string GuestDiff::text(size_t max_lines) const {
    std::string out;
    for (size_t i = 0; i < lines.size() && i < max_lines; ++i) out += lines[i] + "\n";
    if (lines.size() > max_lines)
        out += "... " + std::to_string(lines.size() - max_lines) + " more\n";
    return out;
}

// Memories are compared up to the shorter of the two snapshots, so a default GuestState with empty
// vectors yields no memory lines.
GuestDiff guest_diff(const GuestState &from, const GuestState &to, const GuestDiffOptions &o) {
    GuestDiff d;
    for (int i = 0; i < 16; ++i) {
        if (!(o.register_mask & (1u << i))) continue;
        uint32_t x = i < 8 ? from.cpu.D[i] : from.cpu.A[i - 8];
        uint32_t y = i < 8 ? to.cpu.D[i] : to.cpu.A[i - 8];
        if (x != y)
            d.lines.push_back(
                hex(i < 8 ? "D%u $%08X -> $%08X" : "A%u $%08X -> $%08X", uint32_t(i & 7), x, y));
    }
    if (o.compare_sr && from.cpu.SR != to.cpu.SR)
        d.lines.push_back(hex2("SR $%04X -> $%04X", from.cpu.SR, to.cpu.SR));
    if (o.compare_pc && from.cpu.PC != to.cpu.PC)
        d.lines.push_back(hex2("PC $%08X -> $%08X", from.cpu.PC, to.cpu.PC));
    if (from.cpu.USP != to.cpu.USP)
        d.lines.push_back(hex2("USP $%08X -> $%08X", from.cpu.USP, to.cpu.USP));
    for (uint32_t i = 0; i < from.ram.size() && i < to.ram.size(); ++i) {
        // The index is an offset into 64 KB of work RAM: $1000 becomes $FF1000, the 24-bit form
        // that ignore_ram and the stack bounds use.
        uint32_t a = 0xFF0000 | i;
        if (from.ram[i] == to.ram[i] || ignored(o, a)) continue;
        bool stack = a >= o.stack_low && a < o.stack_high;
        d.lines.push_back(hex(stack ? "stack $%06X $%02X -> $%02X" : "RAM $%06X $%02X -> $%02X", a,
                              from.ram[i], to.ram[i]));
    }
    for (uint32_t i = 0; i < from.vram.size() && i < to.vram.size(); ++i)
        if (from.vram[i] != to.vram[i])
            d.lines.push_back(hex("VRAM $%04X $%02X -> $%02X", i, from.vram[i], to.vram[i]));
    for (uint32_t i = 0; i < from.cram.size() && i < to.cram.size(); ++i)
        if (from.cram[i] != to.cram[i])
            d.lines.push_back(hex("CRAM[%u] $%04X -> $%04X", i, from.cram[i], to.cram[i]));
    for (uint32_t i = 0; i < from.vsram.size() && i < to.vsram.size(); ++i)
        if (from.vsram[i] != to.vsram[i])
            d.lines.push_back(hex("VSRAM[%u] $%04X -> $%04X", i, from.vsram[i], to.vsram[i]));
    return d;
}

GuestDiffOptions GuestCallResult::stack_options() const {
    GuestDiffOptions o;
    // What the call pushed lies below the caller's A7: the slot and, within
    // 256 bytes below the lowest A7 seen, whatever the routine pushed.
    const uint32_t top = before.cpu.A[7] & 0xFFFFFF;
    // With A7 at $FFFF00 before, and the slot and final A7 at $FFFEFC, low is $FFFEFC and the
    // range runs from $FFFDFC up to, but not including, $FFFF00.
    const uint32_t low = std::min({top, after.cpu.A[7] & 0xFFFFFF, slot});
    // Clamped so that the margin never reaches below the start of work RAM.
    o.stack_low = low >= 0xFF0100 ? low - 0x100 : 0xFF0000;
    o.stack_high = std::max(top, slot + 4);
    return o;
}

GuestCall::GuestCall() {
    // Supervisor mode with the interrupt mask at 7.
    cpu_.SR = 0x2700;
    cpu_.A[7] = 0xFFFF00;
}

GuestCall &GuestCall::d(int n, uint32_t v) {
    cpu_.D[n] = v;
    return *this;
}
GuestCall &GuestCall::a(int n, uint32_t v) {
    cpu_.A[n] = v;
    return *this;
}
GuestCall &GuestCall::sr(uint16_t v) {
    cpu_.SR = v;
    return *this;
}
// Keeps the low 16 bits as the work RAM offset. Bytes are applied in the order given, so a later
// write to the same address wins.
GuestCall &GuestCall::ram8(uint32_t address, uint8_t v) {
    ram_.push_back({address & 0xFFFF, v});
    return *this;
}
// Big-endian, as the 68000 stores it: $1234 at $FF1000 puts $12 there and $34 at $FF1001.
GuestCall &GuestCall::ram16(uint32_t address, uint16_t v) {
    ram8(address, static_cast<uint8_t>(v >> 8));
    return ram8(address + 1, static_cast<uint8_t>(v));
}
GuestCall &GuestCall::ram32(uint32_t address, uint32_t v) {
    ram16(address, static_cast<uint16_t>(v >> 16));
    return ram16(address + 2, static_cast<uint16_t>(v));
}

// Replaces the whole register file, so registers the test did not set get this object's defaults,
// not what an earlier call left.
void GuestCall::apply() const {
    g_cpu = cpu_;
    for (const auto &b : ram_) g_ram[b.first] = b.second;
}

// A given routine is called directly and address goes unused; otherwise the frame starts out
// pending on address and the drain runs it. The snapshot comes before the push, so the sentinel's
// bytes can appear among the stack changes.
GuestCallResult GuestCall::run(uint32_t address, RecompRoutine routine) const {
    GuestCallResult r;
    apply();
    r.before = guest_capture();
    r.slot = recomp_push_return(kGuestSentinel);
    // Saved and cleared so the routine starts from zero, then put back for whatever was running
    // outside this call.
    const int32_t saved_split = g_split_sp_popped;
    g_split_sp_popped = 0;
    DispatchFrame frame{routine ? 0 : 1, routine ? 0u : address & 0xFFFFFF, g_recomp_native_frame,
                        nullptr};
    g_recomp_native_frame = &frame;
    if (routine) routine();
    // A directly called routine can also leave a tail call pending in the frame; it has to finish
    // before the second snapshot.
    if (frame.pending) recomp_drain_tailcalls(&frame);
    // The frame is a local variable, so it must be unlinked before this function returns.
    g_recomp_native_frame = frame.link;
    g_split_sp_popped = saved_split;
    r.unwind = *g_rte_pending_ptr;
    r.after = guest_capture();
    return r;
}

void guest_reset(const DispatchTableRow *rows, uint32_t count) {
    machine_links_reset_defaults();
    runtime_reset_all();
    // Static, so the pointer stays valid after the return; a count of 0 leaves no rows to search.
    static const DispatchTableRow kEmpty[1] = {{0, 0, nullptr}};
    if (rows) recomp_dispatch_set_table(rows, count);
    else recomp_dispatch_set_table(kEmpty, 0);
}

GuestTable &GuestTable::add(uint32_t address, RecompRoutine routine) {
    // Keeps one row per address: adding an address again replaces its routine.
    remove(address);
    rows_.push_back({address, 0, routine});
    return *this;
}

// Like add, it changes just the list; the installed table stays as it was until the next install.
GuestTable &GuestTable::remove(uint32_t address) {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const DispatchTableRow &r) { return r.address == address; }),
                rows_.end());
    return *this;
}

void GuestTable::install() {
    std::sort(rows_.begin(), rows_.end(), [](const DispatchTableRow &x, const DispatchTableRow &y) {
        return x.address < y.address;
    });
    // Searched over the n rows; the terminating row follows as in the generated table.
    terminated_ = rows_;
    terminated_.push_back({0, 0, nullptr});
    // The count leaves out the terminating row: three routines make four entries but pass 3. The
    // table points into this object, which must outlive its use.
    recomp_dispatch_set_table(terminated_.data(), static_cast<uint32_t>(rows_.size()));
}

}  // namespace tvxq_test
