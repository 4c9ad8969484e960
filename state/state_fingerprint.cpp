// The whole-state fingerprint: the machine's meaningful fields folded one by
// one, so that two runs (two processes, two builds) compare by one number.
// Neither the 68000 PC nor the YM2612 timers take part: the first differs
// between equivalent native positions, the second is recomputed from time.
#include <cstring>
#include <vector>

#include "audio/sega_psg.h"
#include "audio/ym2612.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/state_vars.h"
#include "state/rb_state.h"

namespace {

constexpr uint64_t kPrime = 0x100000001B3ull;

// Each byte is xored in before the multiplication, which wraps modulo 2^64, so byte order matters.
// No lengths or separators are added between fields.
struct Fnv {
    uint64_t h = kRbSeed;
    void bytes(const void *data, size_t n) {
        const auto *p = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kPrime;
    }
    // Hashes the value as it lies in memory, so its width and the host's byte order affect the
    // result. A type with padding or pointers would make equal states differ.
    template <class T>
    void field(const T &v) {
        bytes(&v, sizeof v);
    }
};

// Mirrors the low width bits and drops the rest: 0x01 becomes 0x80 at width 8 and 0x10 at width 5.
uint8_t reverse_bits(uint8_t v, int width) {
    uint8_t r = 0;
    for (int i = 0; i < width; ++i)
        if (v & (1u << i)) r = static_cast<uint8_t>(r | 1u << (width - 1 - i));
    return r;
}

}  // namespace

// Takes the lowest byte first by shifting, whatever the host's byte order: 0x0102 feeds 02, 01 and
// six zeros.
uint64_t cosim_fnv_u64(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * kPrime;
    return h;
}

// Each part is computed separately, so comparing the parts of two runs narrows down where they
// differ. Adding, removing or reordering a field changes the number, so both runs must use the
// same sequence.
uint64_t cosim_state_hash(uint64_t parts[10]) {
    uint64_t p[10];
    {
        Fnv f;
        f.bytes(g_cpu.D, sizeof g_cpu.D);
        f.bytes(g_cpu.A, sizeof g_cpu.A);
        f.field(g_cpu.SR);
        f.field(g_cpu.USP);
        p[0] = f.h;
    }
    {
        Fnv f;
        f.field(g_audio_cycle_counter);
        f.field(g_68k_stamp_rebase);
        f.field(s_own_vint_latched);
        f.field(s_own_hint_latched);
        f.field(g_machine.line_clock);
        f.field(g_machine.z80_line_carry);
        p[1] = f.h;
    }
    {
        Fnv f;
        f.bytes(g_ram, kRamSize);
        p[2] = f.h;
    }
    {
        const Z80Core &z = g_machine.z80;
        Fnv f;
        f.h = cosim_fnv_u64(f.h, z.cycles);
        for (uint16_t w : {z.pc, z.sp, z.ix, z.iy, z.memptr}) f.field(w);
        // Covers everything from a up to, but not including, flags. This depends on the member
        // order of Z80Core: a member placed between them joins the hash.
        f.bytes(&z.a, offsetof(Z80Core, flags) - offsetof(Z80Core, a));
        f.field(reverse_bits(z.flags, 8));
        f.field(z.ei_delay);
        f.field(z.im);
        f.field(z.int_data);
        // Only the low five bits count, so states 0x21 and 0x01 both give 0x10.
        f.field(reverse_bits(static_cast<uint8_t>(z.state & 0x1F), 5));
        p[3] = f.h;
    }
    const GbusState &b = g_machine.bus;
    {
        Fnv f;
        f.bytes(b.z80_ram, sizeof b.z80_ram);
        p[4] = f.h;
    }
    {
        Fnv f;
        f.field(b.z80_bank);
        f.field(b.reserved0);
        f.field(b.busreq_held);
        f.field(b.reset_released);
        f.field(b.z80_reset_armed);
        f.bytes(b.pad, sizeof b.pad);
        // The thirteen I/O bytes lie together in the record.
        f.bytes(b.six_button, offsetof(GbusState, sram) - offsetof(GbusState, six_button));
        f.field(b.sram_start);
        f.field(b.sram_end);
        f.field(b.sram_size);
        f.field(b.sram_present);
        f.field(b.sram_enabled);
        f.field(b.sram_beyond_rom);
        // Only the part in use is hashed. A size of zero or beyond the array adds no bytes, which
        // also keeps the read in bounds; the size itself is already folded in above.
        if (b.sram_size >= 1 && b.sram_size <= sizeof b.sram) f.bytes(b.sram, b.sram_size);
        p[5] = f.h;
    }
    {
        const GvdpState &v = g_machine.vdp;
        Fnv f;
        f.bytes(v.vram, sizeof v.vram);
        f.bytes(v.cram, sizeof v.cram);
        f.bytes(v.vsram, sizeof v.vsram);
        f.bytes(v.regs, sizeof v.regs);
        f.field(v.ctrl_pending);
        f.field(v.code);
        f.field(v.addr);
        for (uint8_t s : {v.vblank, v.hblank_toggle, v.dma_busy, v.sprite_overflow,
                          v.sprite_collision, v.vint_pending, v.reserved1})
            f.field(s);
        f.field(v.hint_counter);
        f.field(v.line);
        f.field(v.dma_fill_armed);
        p[6] = f.h;
    }
    {
        std::vector<uint8_t> fm;
        ym2612_fingerprint_bytes(fm);
        Fnv f;
        f.bytes(fm.data(), fm.size());
        p[7] = f.h;
    }
    p[8] = sega_psg_state_hash(g_rb_audio_links.shared_psg());
    {
        // The first call only asks for the length and the second fills the buffer, so the queue
        // must not change in between.
        const size_t n = g_rb_audio_links.evq_save(nullptr, 0);
        std::vector<uint8_t> q(n);
        g_rb_audio_links.evq_save(q.data(), n);
        uint32_t count;
        std::memcpy(&count, q.data(), 4);
        Fnv f;
        f.h = cosim_fnv_u64(f.h, count);
        // The buffer is a four-byte count followed by eight-byte records, of which the first six
        // bytes count. Record 2 starts at 4 + 16 = 20, so bytes 20 to 25 are hashed and 26 and 27
        // are skipped.
        for (uint32_t i = 0; i < count; ++i) f.bytes(q.data() + 4 + 8 * size_t(i), 6);
        p[9] = f.h;
    }
    uint64_t h = kRbSeed;
    // The total folds in the part hashes in index order, not the state again.
    for (uint64_t v : p) h = cosim_fnv_u64(h, v);
    // The size must come from the local array, as parts is really a pointer here; null means the
    // caller wants only the total.
    if (parts) std::memcpy(parts, p, sizeof p);
    return h;
}
