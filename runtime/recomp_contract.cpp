// Out-of-line paths of the routine contract: stack mismatches after a call
// and the continuation at a rewritten return address.
#include "runtime/recomp_contract.h"

#include <cstdio>
#include <cstdlib>

void recomp_stack_mismatch(int kind, uint32_t site, uint32_t target, uint32_t pre, uint32_t slot,
                           uint32_t post) {
    // Looked up at each event: a test or a debugging session may set it late.
    if (!std::getenv("GENESIS_STRICT_JSR_STACK")) return;
    if (kind == kSiteDynamic)
        std::fprintf(stderr,
                     "dynamic JSR stack mismatch at $%06X: pre=$%08X slot=$%08X post=$%08X\n",
                     site & 0xFFFFFF, pre, slot, post);
    else
        std::fprintf(stderr, "JSR stack mismatch at $%06X -> $%06X: pre=$%08X slot=$%08X post=$%08X\n",
                     site & 0xFFFFFF, target & 0xFFFFFF, pre, slot, post);
    std::fflush(stderr);
    std::exit(3);
}

void recomp_retw_continue(uint32_t site, uint32_t address) {
    if (std::getenv("GENESIS_RETW_DEBUG"))
        std::fprintf(stderr, "[RETW] caller=$%06X ret=$%06X\n", site & 0xFFFFFF, address);
    g_cpu.PC = address;
    DispatchFrame frame{1, address, g_recomp_native_frame, nullptr};
    g_recomp_native_frame = &frame;
    recomp_drain_tailcalls(&frame);
    g_recomp_native_frame = frame.link;
}
