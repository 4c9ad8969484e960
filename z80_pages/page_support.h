// What the generated Z80 code pages share: the guard reads, the common step
// (cycles, next PC, R), the no-operation variant, the register pairs, the
// run functions' bookkeeping and the NOP page template.
//
// A page touches only A, F, B, C, D, E, H, L, IX, IY, SP, PC, MEMPTR, R,
// IFF1, IFF2, the interrupt mode and the cycle counter of g_z80; never the
// alternate set, I, the halted flag or the EI delay. Pairs are stored high
// byte first (A before F, B before C, ...), so a pair's value is
// high << 8 | low.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "audio/z80_flags.h"
#include "audio/z80_runtime.h"
#include "runtime/bus/gbus_ym.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"

namespace z80p {

// Guard read of a byte of $0000-$3FFF: exactly what sms_read8 returns there
// (the 8 KiB RAM, mirrored, no side effect), read without the call.
inline uint8_t ram(uint16_t address) { return g_machine.bus.z80_ram[address & 0x1FFF]; }

// A read of the running code, the same as sms_read8: the RAM ($0000-$3FFF)
// and the cartridge through the bank window where no battery RAM window
// reaches the address are read in place; everything else (the chip ports,
// the RAM and battery RAM through the window, the 68000's other devices) goes
// through the Z80-side bus decode.
[[gnu::always_inline]] inline uint8_t read8(uint16_t address) {
    if (address < 0x4000) return ram(address);
    if (address >= 0x8000) {
        const GbusState &b = g_machine.bus;
        // The decode reads the byte's word, so a window at either byte counts.
        const uint32_t m = (b.z80_bank * 0x8000u + (address - 0x8000u)) & 0xFFFFFF;
        if (m < 0x400000 &&
            !(b.sram_present && (m | 1u) >= b.sram_start && (m & ~1u) <= b.sram_end))
            return g_rom[m];
    }
    return sms_read8(address);
}
// The same as sms_read16: the low byte first.
inline uint16_t read16(uint16_t address) {
    const uint8_t lo = read8(address);
    const uint8_t hi = read8(uint16_t(address + 1));
    return uint16_t(hi << 8 | lo);
}

// Guard read of eight bytes at once: the bytes from address (which must lie
// at least eight bytes before the end of the RAM) as one value, the first
// byte lowest, compared under mask with want.
inline bool ram_is(uint16_t address, uint64_t mask, uint64_t want) {
    const uint8_t *p = &g_machine.bus.z80_ram[address & 0x1FFF];
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
    }
    return (v & mask) == want;
}

// The common part of every variant, before its operation: the cycles, the
// fall-through PC and the R step (bit 7 kept).
inline void step(uint32_t cycles, uint16_t next, unsigned r_step) {
    g_z80.cycles += cycles;
    g_z80.pc = next;
    // Bit 7 kept, the low seven bits stepped: r ^ ((r ^ (r + k)) & $7F).
    const unsigned r = g_z80.r;
    g_z80.r = uint8_t(r ^ ((r ^ (r + r_step)) & 0x7F));
}

// The common part without the R step, for a block that steps R once for
// all of its instructions (step_r, with their steps added up: R's low seven
// bits count, bit 7 stays).
inline void step_pc(uint32_t cycles, uint16_t next) {
    g_z80.cycles += cycles;
    g_z80.pc = next;
}
inline void step_r(unsigned r_steps) {
    const unsigned r = g_z80.r;
    g_z80.r = uint8_t(r ^ ((r ^ (r + r_steps)) & 0x7F));
}

// The no-operation variant: 4 cycles, PC + 1, R + 1.
inline void nop(uint16_t next) { step(4, next, 1); }
inline bool nop_step(uint16_t next) {
    nop(next);
    return true;
}

// After an instruction: the span runner accepts an interrupt now (the line
// is asserted and IFF1 set; a page never leaves the EI delay pending).
// The line is raised only between spans and no page instruction sets IFF1,
// so an interrupt not due when a run starts never becomes due in it: a run
// checks once at its start, and one that is due ends the run after its first
// instruction (the span runner then accepts it or, after a DI, goes on).
inline bool interrupt_due() { return (g_machine.z80.state & Z80S_INT) && g_z80.iff1; }

// A run function's bookkeeping around one instruction: before it, the
// offset in the line published (offset: scheduler_z80_offset_slot()) and the
// cycle count taken; after it, the count, the position advanced, and
// whether the run goes on.
inline void run_begin(uint32_t *offset, uint32_t h, uint64_t &cycles_before) {
    *offset = h * kMclkPerZ80Cycle;
    cycles_before = g_z80.cycles;
}
inline bool run_on(uint32_t &h, uint32_t end, uint64_t cycles_before, uint32_t &n) {
    ++n;
    h += uint32_t(g_z80.cycles - cycles_before);
    return h < end;
}

// A pair read byte by byte: the two halves are often stored one at a time
// just before, and a single 16-bit read of them would wait for both stores
// to retire (the empty asm keeps the compiler from merging the reads).
inline uint16_t pair(const uint8_t &high, const uint8_t &low) {
    uint32_t h = high;
    __asm__("" : "+r"(h));
    return uint16_t(h << 8 | low);
}
inline uint16_t af() { return pair(g_z80.a, g_z80.f); }
inline uint16_t bc() { return pair(g_z80.b, g_z80.c); }
inline uint16_t de() { return pair(g_z80.d, g_z80.e); }
inline uint16_t hl() { return pair(g_z80.h, g_z80.l); }
inline void set_af(uint16_t v) {
    g_z80.a = uint8_t(v >> 8);
    g_z80.f = uint8_t(v);
}
inline void set_bc(uint16_t v) {
    g_z80.b = uint8_t(v >> 8);
    g_z80.c = uint8_t(v);
}
inline void set_de(uint16_t v) {
    g_z80.d = uint8_t(v >> 8);
    g_z80.e = uint8_t(v);
}
inline void set_hl(uint16_t v) {
    g_z80.h = uint8_t(v >> 8);
    g_z80.l = uint8_t(v);
}

// F after XOR and OR: S, Z, Y, X from the result, P/V = even parity,
// H, N, C cleared.
inline uint8_t szp(uint8_t v) { return z80f::k.sz53p[v]; }

// The flag functions of audio/z80_runtime.h, inline: the same operations
// on g_z80.f (and MEMPTR for the 16-bit additions).
inline uint8_t add8(uint8_t a, uint8_t operand, uint8_t carry) {
    return z80f::add8(a, operand, carry & 1u, g_z80.f);
}
inline void cp8(uint8_t a, uint8_t operand) { z80f::cp8(a, operand, g_z80.f); }
inline uint8_t and8(uint8_t a, uint8_t operand) { return z80f::and8(a, operand, g_z80.f); }
inline uint8_t inc8(uint8_t value) { return z80f::inc8(value, g_z80.f); }
inline uint8_t dec8(uint8_t value) { return z80f::dec8(value, g_z80.f); }
inline uint8_t cb_szp(uint8_t result, uint8_t carry) {
    g_z80.f = z80f::cb_szp(result, carry);
    return result;
}
inline uint16_t add16(uint16_t a, uint16_t operand) {
    g_z80.memptr = uint16_t(a + 1);
    return z80f::add16(a, operand, g_z80.f);
}
[[gnu::always_inline]] inline uint16_t adc16(uint16_t a, uint16_t operand) {
    g_z80.memptr = uint16_t(a + 1);
    return z80f::adc16(a, operand, g_z80.f);
}
inline void daa() { g_z80.a = z80f::daa(g_z80.a, g_z80.f); }
inline void scf() { z80f::scf(g_z80.a, g_z80.f); }
inline void ccf() { z80f::ccf(g_z80.a, g_z80.f); }

// The streaming loop's chip write: the instruction at by, starting at
// position at in the line, writes value to the chip port address.
[[gnu::always_inline]] inline void stream_chip(GbusState *bus, uint16_t address, uint8_t value,
                                               uint32_t at, uint16_t by) {
    gbus_z80_ym_write_stamped(bus, address, value, scheduler_line_base() + at * kMclkPerZ80Cycle,
                              by);
}

// The streaming loop's read, as read8 makes it, by the instruction that
// starts at position at and goes on to next: the bus decode, when it is
// reached, finds the offset in the line and PC published as a step leaves
// them.
[[gnu::always_inline]] inline uint8_t stream_fetch(uint16_t address, uint32_t at, uint16_t next) {
    if (address < 0x4000) return ram(address);
    if (address >= 0x8000) {
        const GbusState &b = g_machine.bus;
        const uint32_t m = (b.z80_bank * 0x8000u + (address - 0x8000u)) & 0xFFFFFF;
        if (m < 0x400000 &&
            !(b.sram_present && (m | 1u) >= b.sram_start && (m & ~1u) <= b.sram_end)) [[likely]]
            return g_rom[m];
    }
    scheduler_set_z80_offset(at * kMclkPerZ80Cycle);
    g_z80.pc = next;
    return sms_read8(address);
}

// The driver's streaming loop at Base (117 cycles, 13 instructions and
// R + 15 a pass), run from any of its instructions:
//   +$00 LD (IX+0),$2A  19    +$0C LD ($4001),A  13    +$13 LD DE,nn  10
//   +$04 LD E,(HL)       7    +$0F LD A,C         4    +$16 ADC HL,DE 15
//   +$05 LD D,n          7    +$10 ADD A,n        7    +$18 JP NC,Base 10
//   +$07 LD A,(DE)       7    +$12 LD C,A         4
//   +$08 OR A            4
//   +$09 JP Z,nn        10
// The run function comes here with PC on one of them, the loop's bytes in
// place (the operands n and nn read here; nothing the loop writes can
// change them) and IX on the chip ports: the two chip writes then land on
// no code, so the bytes hold all the way. It runs the instructions one
// after another while each starts before end, as the blocks and steps of
// the run function do, with the registers held here between them: the same
// chip writes and bus reads stamped with the same offsets in the line, each
// chip write by its own PC; where it stops (before an instruction the span
// has no room for, after the end byte's JP Z or JP NC falling through) the
// same registers, F, MEMPTR, R, cycles, step count, position and published
// offset (the last instruction's start).
//
// Only A, C, D, E, HL and the carry are kept while it runs. What the last
// instructions left in F, MEMPTR and R follows at the end from where the
// run stopped and how many instructions it ran: F from the latest of OR A,
// ADD A,n and ADC HL,DE that ran (OR A's operand is A until LD A,C, which
// keeps it; ADD's is A less n; ADC's HL is the one kept at its start and
// its carry what its sum tells), MEMPTR from the latest ADC.
//
// Where the run's chip writes and sample reads are plain (stream_plain), it
// takes a copy of the loop that makes them without the bus decode's tests.
//
// The offset in the line is published in its slot (scheduler_z80_offset_slot());
// a loop run gives back the position it reached and the instructions it ran.
inline bool stream_plain(uint16_t hl);
struct StreamEnd {
    uint32_t h, ran;
};
template <uint16_t Base, bool Plain>
[[gnu::noinline]] StreamEnd stream_loop(uint32_t h_run, uint32_t end, unsigned entry);

template <uint16_t Base>
[[gnu::always_inline]] inline void stream_run(uint32_t &h_run, uint32_t end, uint32_t &n) {
    // The index of the instruction at each offset from Base (13: none).
    static constexpr uint8_t kIndexAt[0x19] = {0,  13, 13, 13, 1,  2, 13, 3,  4,  5,  13, 13, 6,
                                               13, 13, 7,  8,  13, 9, 10, 13, 13, 11, 13, 12};
    const unsigned from = unsigned(g_z80.pc - Base);
    if (from > 0x18 || kIndexAt[from] == 13) return;  // not an instruction of the loop
    const StreamEnd e = stream_plain(hl()) ? stream_loop<Base, true>(h_run, end, kIndexAt[from])
                                           : stream_loop<Base, false>(h_run, end, kIndexAt[from]);
    h_run = e.h;
    n += e.ran;
}

// Whether a streaming run from HL makes only plain chip writes and sample
// reads: IX on the address port of part I and both timers stopped, with no
// timer register in that port's address latch, so that every write of the
// run (the DAC register's address, then the data port with that address
// latched) only sets the latch and queues its events, which leaves the
// timers stopped and the latch off the timer registers; and HL in the bank
// window, every address from it to the window's end mapping to the
// cartridge with no battery RAM window reaching it. HL only grows while the
// loop goes round: ADC HL,DE carrying out of $FFFF ends it. The 68000 side
// does not run during a run, and queueing an event changes none of this.
inline bool stream_plain(uint16_t hl) {
    const GbusState &b = g_machine.bus;
    if ((g_z80.ix & 3) != 0 || b.ym_timer_a_running || b.ym_timer_b_running ||
        (b.ym_addr_latch[0] & 0xFC) == 0x24)
        return false;
    if (hl < 0x8000 || b.z80_bank >= 0x80) return false;  // the window reaches past the ROM
    const uint32_t lo = b.z80_bank * 0x8000u + (hl - 0x8000u);
    const uint32_t hi = b.z80_bank * 0x8000u + 0x7FFFu;
    // The decode reads the byte's word, so a window at either byte counts.
    return !b.sram_present || (hi | 1u) < b.sram_start || (lo & ~1u) > b.sram_end;
}

template <uint16_t Base, bool Plain>
[[gnu::noinline]] StreamEnd stream_loop(uint32_t h_run, uint32_t end, unsigned entry) {
    // Per instruction of the loop (index 0-12): its cycles; then its
    // offset from Base and R's steps before each index (13: a whole pass).
    static constexpr uint8_t kCycles[13] = {19, 7, 7, 7, 4, 10, 13, 4, 7, 4, 10, 15, 10};
    static constexpr uint8_t kOffset[14] = {0x00, 0x04, 0x05, 0x07, 0x08, 0x09, 0x0C,
                                            0x0F, 0x10, 0x12, 0x13, 0x16, 0x18, 0x1B};
    static constexpr uint8_t kRBefore[14] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
    GbusState *const bus = &g_machine.bus;
    // The loop's operands, read where they run (nothing the run does writes
    // Z80 RAM).
    const auto n_d = [] { return ram(Base + 0x06); };
    const auto n_add = [] { return ram(Base + 0x11); };
    const auto n_e = [] { return ram(Base + 0x14); };
    const auto n_dd = [] { return ram(Base + 0x15); };
    // The plain run's chip writes and sample reads (see stream_plain), with
    // the bank window's cartridge address less $8000 (none of its writes
    // changes the bank).
    const uint32_t window = bus->z80_bank * 0x8000u - 0x8000u;
    // LD (IX+0),$2A at position at: the DAC register's address.
    const auto dac_address = [&](uint32_t at) {
        if constexpr (Plain) {
            bus->ym_addr_latch[0] = 0x2A;
            g_snd_pcz = Base + 0x04;
            g_machine_links.audio_event_push(scheduler_line_base() + at * kMclkPerZ80Cycle, 0,
                                             0x2A);
        } else {
            stream_chip(bus, g_z80.ix, 0x2A, at, Base + 0x04);
        }
    };
    // LD ($4001),A at position at: the data port, its address first.
    const auto dac_data = [&](uint32_t at, uint8_t value) {
        if constexpr (Plain) {
            g_snd_pcz = Base + 0x0F;
            g_machine_links.audio_event_push_pair(scheduler_line_base() + at * kMclkPerZ80Cycle, 0,
                                                  bus->ym_addr_latch[0], value);
        } else {
            stream_chip(bus, 0x4001, value, at, Base + 0x0F);
        }
    };
    // LD E,(HL) at position at: the sample byte.
    const auto sample = [&](uint16_t address, uint32_t at) {
        if constexpr (Plain) {
            (void)at;
            return g_rom[uint32_t(window + address)];
        } else {
            return stream_fetch(address, at, Base + 0x05);
        }
    };
    uint32_t h = h_run;
    uint8_t a = g_z80.a, c = g_z80.c, d = g_z80.d, e = g_z80.e;
    uint8_t or_a = 0;  // OR A's operand, once LD A,C has replaced it
    uint16_t hl_now = hl();
    uint16_t adc_hl = 0;  // HL at the start of the latest ADC HL,DE
    unsigned carry = g_z80.f & z80f::C;
    bool zero = g_z80.f & z80f::Z;
    unsigned k = 0;      // the index not run
    uint32_t wraps = 0;  // passes gone round from JP NC to the top
    uint16_t pc = 0;
    // Cycles from each instruction's start to JP NC's: from an entry with
    // room for the rest of its pass, that rest runs without a check.
    static constexpr uint8_t kToJpNc[13] = {107, 88, 81, 74, 67, 63, 53, 40, 36, 29, 25, 15, 0};
    if (entry == 0) goto i0;
    if (h + kToJpNc[entry] < end) {
        switch (entry) {
            case 1: goto u1;
            case 2: goto u2;
            case 3: goto u3;
            case 4: goto u4;
            case 5: goto u5;
            case 6: goto u6;
            case 7: goto u7;
            case 8: goto u8;
            case 9: goto u9;
            case 10: goto u10;
            case 11: goto u11;
            default: goto u12;
        }
    }
    switch (entry) {
        case 1: goto i1;
        case 2: goto i2;
        case 3: goto i3;
        case 4: goto i4;
        case 5: goto i5;
        case 6: goto i6;
        case 7: goto i7;
        case 8: goto i8;
        case 9: goto i9;
        case 10: goto i10;
        case 11: goto i11;
        default: goto i12;
    }
// Stops before instruction i when the span has no room for it.
#define TVXQ_STREAM_ROOM(i) \
    if (h >= end) {         \
        k = i;              \
        goto stopped;       \
    }
#define TVXQ_STREAM_NO_ROOM_CHECK(i)
// The loop's instructions after the first, labelled P1 ... P12, each
// after room(i).
#define TVXQ_STREAM_REST(P, room)                                             \
    P##1 : /* LD E,(HL) */                                                    \
           room(1) e = sample(hl_now, h);                                     \
    h += 7;                                                                   \
    P##2 : /* LD D,n */                                                       \
           room(2) h += 7;                                                    \
    d = n_d();                                                                \
    P##3 : /* LD A,(DE) */                                                    \
           room(3) a = stream_fetch(uint16_t(d << 8 | e), h, Base + 0x08);    \
    h += 7;                                                                   \
    P##4 : /* OR A */                                                         \
           room(4) h += 4;                                                    \
    zero = a == 0;                                                            \
    carry = 0;                                                                \
    P##5 : /* JP Z,nn */                                                      \
           room(5) h += 10;                                                   \
    if (zero) {                                                               \
        k = 6;                                                                \
        pc = uint16_t(ram(Base + 0x0A) | ram(Base + 0x0B) << 8);              \
        goto ended;                                                           \
    }                                                                         \
    P##6 : /* LD ($4001),A */                                                 \
           room(6) dac_data(h, a);                                            \
    h += 13;                                                                  \
    P##7 : /* LD A,C */                                                       \
           room(7) h += 4;                                                    \
    or_a = a;                                                                 \
    a = c;                                                                    \
    P##8 : /* ADD A,n */                                                      \
           room(8) h += 7;                                                    \
    {                                                                         \
        const unsigned sum = unsigned(a) + n_add();                           \
        a = uint8_t(sum);                                                     \
        carry = sum >> 8;                                                     \
    }                                                                         \
    P##9 : /* LD C,A */                                                       \
           room(9) h += 4;                                                    \
    c = a;                                                                    \
    P##10 : /* LD DE,nn */                                                    \
            room(10) h += 10;                                                 \
    d = n_dd();                                                               \
    e = n_e();                                                                \
    P##11 : /* ADC HL,DE */                                                   \
            room(11) h += 15;                                                 \
    {                                                                         \
        adc_hl = hl_now;                                                      \
        const unsigned sum = unsigned(hl_now) + unsigned(d << 8 | e) + carry; \
        hl_now = uint16_t(sum);                                               \
        carry = sum >> 16;                                                    \
    }                                                                         \
    P##12 : /* JP NC,Base */                                                  \
            room(12) h += 10;                                                 \
    if (carry) {                                                              \
        k = 13;                                                               \
        pc = uint16_t(Base + 0x1B);                                           \
        goto ended;                                                           \
    }                                                                         \
    ++wraps;
    for (;;) {
    i0:  // LD (IX+0),$2A
        if (h + 107 < end) {
            // A whole pass fits the span: no room to check between its
            // instructions.
            dac_address(h);
            e = sample(hl_now, h + 19);
            d = n_d();
            a = stream_fetch(uint16_t(d << 8 | e), h + 33, Base + 0x08);
            if (a == 0) {  // OR A, then JP Z taken
                h += 54;
                k = 6;
                pc = uint16_t(ram(Base + 0x0A) | ram(Base + 0x0B) << 8);
                goto ended;
            }
            dac_data(h + 54, a);
            const unsigned add = unsigned(c) + n_add();
            a = c = uint8_t(add);
            d = n_dd();
            e = n_e();
            adc_hl = hl_now;
            const unsigned sum = unsigned(hl_now) + unsigned(d << 8 | e) + (add >> 8);
            hl_now = uint16_t(sum);
            h += 117;
            if (sum >> 16) {  // JP NC falls through
                k = 13;
                pc = uint16_t(Base + 0x1B);
                goto ended;
            }
            ++wraps;
            continue;
        }
        TVXQ_STREAM_ROOM(0)
        dac_address(h);
        h += 19;
        TVXQ_STREAM_REST(i, TVXQ_STREAM_ROOM)
    }
    // The rest of the entry's pass, with room for all of it.
    TVXQ_STREAM_REST(u, TVXQ_STREAM_NO_ROOM_CHECK)
    goto i0;
#undef TVXQ_STREAM_REST
#undef TVXQ_STREAM_NO_ROOM_CHECK
#undef TVXQ_STREAM_ROOM
stopped:
    pc = uint16_t(Base + kOffset[k]);
    if (k == 0) {  // stopped at the top after a whole pass
        k = 13;
        --wraps;
    }
ended : {
    // Instructions run, the last one's index and how many instructions back
    // the latest ADC ran.
    const uint32_t cycles = h - h_run;
    const uint32_t ran = wraps * 13 + k - entry;
    const unsigned last = k - 1;
    const unsigned since_adc = (last + 2) % 13;
    const uint8_t f_in = g_z80.f;
    uint8_t f = f_in;
    uint16_t memptr = g_z80.memptr;
    if (ran > since_adc) {
        // The latest ADC ran here: its DE is the loop's unless it was the
        // first instruction run, its carry what its sum leaves over.
        const uint16_t de = ran > since_adc + 1 ? uint16_t(ram(Base + 0x15) << 8 | ram(Base + 0x14))
                                                : uint16_t(g_z80.d << 8 | g_z80.e);
        const uint8_t adc_carry = uint8_t(uint16_t(hl_now - adc_hl - de) & 1);
        memptr = uint16_t(adc_hl + 1);
        if (last >= 11 || last <= 3) {
            f = adc_carry;
            z80f::adc16(adc_hl, de, f);
        }
    }
    if (last >= 4 && last <= 7) {
        if (ran > last - 4) f = szp(last == 7 ? or_a : a);
    } else if (last >= 8 && last <= 10) {
        const uint8_t add_n = ram(Base + 0x11);
        if (ran > last - 8) z80f::add8(uint8_t(a - add_n), add_n, 0, f);
    }
    scheduler_set_z80_offset((h - kCycles[last]) * kMclkPerZ80Cycle);
    g_z80.a = a;
    g_z80.f = f;
    g_z80.c = c;
    g_z80.d = d;
    g_z80.e = e;
    set_hl(hl_now);
    g_z80.memptr = memptr;
    g_z80.pc = pc;
    g_z80.cycles += cycles;
    step_r(wraps * 15 + kRBefore[k] - kRBefore[entry]);
    return {h, ran};
}
}

// A page without driver code at base: the byte at PC, read on every call,
// runs as a native NOP while it is $00; anything else, and a PC outside the
// page, goes to the interpreter with nothing changed.
template <uint16_t Base>
inline void nop_page() {
    const uint16_t pc = g_z80.pc;
    if (uint16_t(pc - Base) > 0x3FF || ram(pc) != 0x00) {
        sms_dispatch_miss(pc);
        return;
    }
    nop(uint16_t(pc + 1));
}

}  // namespace z80p
