#include "tests/support/asm68k.h"

#include "runtime/cpu.h"
#include "runtime/dispatch_state.h"
#include "runtime/guest_time.h"
#include "runtime/m68k_interp.h"
#include "runtime/m68k_model.h"
#include "tests/support/guest_call.h"

namespace tvxq_test {

Asm68k &Asm68k::w(std::initializer_list<uint16_t> words) {
    for (uint16_t x : words) words_.push_back(x);
    return *this;
}

Asm68k &Asm68k::label(const std::string &name) {
    labels_[name] = pc();
    return *this;
}

Asm68k &Asm68k::b_short(uint8_t op, const std::string &target) {
    fixes_.push_back({words_.size(), pc() + 2, target, op});
    return w({0});
}

Asm68k &Asm68k::dbcc(int cc, int dn, const std::string &target) {
    w({static_cast<uint16_t>(0x50C8 | (cc & 15) << 8 | (dn & 7))});
    fixes_.push_back({words_.size(), pc(), target, 0});
    return w({0});
}

Asm68k &Asm68k::b_word(uint8_t op, uint32_t target) {
    const uint32_t base = pc() + 2;
    return w({static_cast<uint16_t>(op << 8), static_cast<uint16_t>(target - base)});
}

std::vector<uint16_t> Asm68k::words() const {
    std::vector<uint16_t> out = words_;
    for (const Fix &f : fixes_) {
        const int32_t d = static_cast<int32_t>(labels_.at(f.target)) - static_cast<int32_t>(f.base);
        out[f.index] =
            f.op ? static_cast<uint16_t>(f.op << 8 | (d & 0xFF)) : static_cast<uint16_t>(d);
    }
    return out;
}

bool native_cost_of_floor_path(uint32_t entry, uint64_t *cycles, uint64_t max_instructions) {
    m68k_interp_install_runtime_bus();
    const uint32_t done_sp = recomp_push_return(kGuestSentinel) + 4;
    uint64_t total = 0;
    uint32_t pc = entry;
    // The bus charges time of its own (a DMA holds the 68000): it counts as
    // it does natively.
    const uint32_t bus_before = g_audio_cycle_counter;
    for (uint64_t n = 0; n < max_instructions; ++n) {
        DecodedInsn d;
        m68k_decode(pc, &d);
        uint32_t next = 0;
        if (exec_one(&d, &next) != 0) return false;
        total += m68k_native_cycles(m68k_form_of(d));
        pc = next & 0xFFFFFF;
        if (pc == kGuestSentinel && g_cpu.A[7] == done_sp) {
            *cycles = total + (g_audio_cycle_counter - bus_before);
            return true;
        }
    }
    return false;
}

}  // namespace tvxq_test
