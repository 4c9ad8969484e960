// The runtime's ways into the game's code: the reset routine, the vertical
// blank through the handler address the game keeps in RAM, and the
// horizontal blank. The machine core reaches them through the entry slots of
// g_machine_links, where tvxq77_install_game() puts them.
#include <cstdio>
#include <cstdlib>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/schedule/guest_time.h"

namespace {

constexpr uint64_t kTraceCalls = 420;

uint64_t s_vb_calls;       // every call, traced or not: the trace numbers them from 1
uint64_t s_vb_last_insns;  // g_native_insn_count at the previous call

}  // namespace

extern "C" {

void tvxq77_call_entry_point(void) { recomp_call_addr(rom::kResetRoutine); }

void tvxq77_call_vblank(void) {
    const uint64_t n = ++s_vb_calls;
    // Looked up at every call: a debugger may switch the trace on mid-run,
    // and the numbers and instruction differences still count from the start.
    if (n <= kTraceCalls && std::getenv("TVXQ_TRACE_VB"))
        std::fprintf(stderr,
                     "[VB] n=%llu PC=%06X A7=%06X D0=%08X D4=%08X D6=%04X SR=%04X ins=%llu "
                     "trail=\n",
                     static_cast<unsigned long long>(n), g_cpu.PC & 0xFFFFFF, g_cpu.A[7] & 0xFFFFFF,
                     g_cpu.D[0], g_cpu.D[4], g_cpu.D[6] & 0xFFFF, g_cpu.SR,
                     static_cast<unsigned long long>(g_native_insn_count - s_vb_last_insns));
    s_vb_last_insns = g_native_insn_count;
    m68k_write32(ram::kVblankCount, m68k_read32(ram::kVblankCount) + 1);
    const uint32_t handler = m68k_read32(ram::kVblankVector) & 0xFFFFFF;
    if (handler < 0x000200 || handler > 0x1FFFFF) return;
    recomp_call_addr(handler);
}

void tvxq77_call_hblank(void) { recomp_call_addr(rom::kHblankHandler); }

}  // extern "C"
