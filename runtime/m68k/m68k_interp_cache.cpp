// 68000 interpreter floor: the decoded-instruction cache. Each instruction is
// decoded and prepared once and kept in a slot chosen by its address. Before a
// kept instruction is reused its words are compared with the bytes in memory
// (the bus table's code_bytes says where they are), so code that anything
// rewrites (interpreted code, native code, a state load, a reset, a test) is
// decoded again the next time it runs, without any hook in the write paths.
// A flush forgets everything at once; the cache also starts over when the bus
// table's code_bytes changes.
#include "runtime/m68k/m68k_interp_internal.h"
#include "runtime/m68k/m68k_interp_run.h"

extern "C" {
M68kDecoded g_m68ki_decoded[kM68kDecodedSlots];
}

namespace {

const uint8_t *(*s_code_bytes)(uint32_t, uint32_t);  // the table entry the slots were filled by
uint64_t s_decodes;
uint64_t s_flushes;
// Whether a slot may hold an instruction: false from a forget until the next
// slot is kept, so forgetting an empty cache writes nothing (the slots of a
// fresh process stay untouched memory).
bool s_any_kept;

void forget_all() {
    if (!s_any_kept) return;
    for (M68kDecoded &d : g_m68ki_decoded) d.code = nullptr;
    s_any_kept = false;
}

}  // namespace

extern "C" void m68k_interp_cache_sync(void) {
    if (g_m68k_interp_bus.code_bytes == s_code_bytes) return;
    forget_all();
    s_code_bytes = g_m68k_interp_bus.code_bytes;
}

extern "C" const M68kDecoded *m68k_decode_cached(uint32_t pc) {
    m68k_interp_cache_sync();
    M68kDecoded *e = &g_m68ki_decoded[m68k_decoded_slot(pc)];
    if (e->code && e->pc == pc && m68k_decoded_current(e)) return e;

    DecodedInsn in;
    m68k_decode(pc, &in);
    m68k_prepare_decoded(&in, e);
    s_decodes++;
    // Kept only where the bytes can be checked again before the next use,
    // and only when they are the bytes just decoded.
    if (s_code_bytes && m68k_interp_view_is_default()) {
        s_any_kept = true;
        e->code = s_code_bytes(pc, static_cast<uint32_t>(in.length));
        if (e->code && !m68k_decoded_current(e)) e->code = nullptr;
    }
    return e;
}

extern "C" void m68k_interp_flush_decoded(void) {
    forget_all();
    s_flushes++;
}

extern "C" M68kDecodedStats m68k_interp_decoded_stats(void) {
    M68kDecodedStats st{s_decodes, s_flushes, 0};
    for (const M68kDecoded &d : g_m68ki_decoded) st.held += d.code != nullptr;
    return st;
}
