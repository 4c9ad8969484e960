// Differential check against libz80ex (test-only oracle): every opcode form,
// unprefixed, CB, ED, DD, FD, DD CB and FD CB, from many random register and
// memory states (fixed seed), compared on registers, flags, R, interrupt
// state, cycles, memory writes and port writes.
//
// Left out, because this core differs from the oracle on purpose or the
// oracle cannot be set up the same way:
//  - MEMPTR: the oracle has no way to set it, so BIT n,(HL) X/Y is left out;
//    the reference cases cover MEMPTR.
//  - write order: the oracle pushes the high byte first; this core writes
//    the lower address first (its own access-order tests cover that), so
//    writes are compared as a set.
//  - HALT: the oracle keeps PC on the HALT; this core leaves it after it.
//  - the same deliberate differences the reference-case runner lists: block
//    I/O flags but Z, X/Y of IN r,(C), LD A,I/R and repeating block steps,
//    the interrupt mode of ED 4E/6E, IFF1 after RETI, and port high bytes
//    (only the low byte and value of a port write are compared).
#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/z80_interp.h"
#include "runtime/bus/z80_state.h"

namespace {

// 64 KiB of random bytes shared by both cores; each keeps its own writes.
uint8_t s_base[0x10000];

struct Side {
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<std::pair<uint8_t, uint8_t>> port_writes;
    uint8_t read(uint16_t a) const {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it)
            if (it->first == a) return it->second;
        return s_base[a];
    }
};
Side s_ours, s_oracle;

uint8_t port_value(uint8_t low) { return uint8_t(low * 37 + 11); }

uint8_t our_read(void *, uint16_t a) { return s_ours.read(a); }
void our_write(void *, uint16_t a, uint8_t v) { s_ours.writes.push_back({a, v}); }
uint8_t our_in(Z80Core *, uint8_t p) { return port_value(p); }
void our_out(Z80Core *, uint8_t p, uint8_t v) { s_ours.port_writes.push_back({p, v}); }

Z80EX_BYTE ox_read(Z80EX_CONTEXT *, Z80EX_WORD a, int, void *) { return s_oracle.read(a); }
void ox_write(Z80EX_CONTEXT *, Z80EX_WORD a, Z80EX_BYTE v, void *) {
    s_oracle.writes.push_back({a, v});
}
Z80EX_BYTE ox_in(Z80EX_CONTEXT *, Z80EX_WORD p, void *) { return port_value(uint8_t(p)); }
void ox_out(Z80EX_CONTEXT *, Z80EX_WORD p, Z80EX_BYTE v, void *) {
    s_oracle.port_writes.push_back({uint8_t(p), v});
}
Z80EX_BYTE ox_int(Z80EX_CONTEXT *, void *) { return 0xFF; }

bool is_block_io(uint8_t op) {
    return op == 0xA2 || op == 0xA3 || op == 0xAA || op == 0xAB || op == 0xB2 || op == 0xB3 ||
           op == 0xBA || op == 0xBB;
}

// Runs every form `cases` times; returns a description of the first
// mismatch of each failing form.
std::vector<std::string> run_forms(const std::vector<std::vector<uint8_t>> &forms, int cases) {
    std::mt19937 rng(0x5A80u);
    Z80EX_CONTEXT *cpu = z80ex_create(ox_read, nullptr, ox_write, nullptr, ox_in, nullptr, ox_out,
                                      nullptr, ox_int, nullptr);
    std::vector<std::string> failures;
    for (const auto &form : forms) {
        for (auto &b : s_base) b = uint8_t(rng());
        const bool cb = form[0] == 0xCB, ed = form[0] == 0xED, ddcb = form.size() == 4;
        const uint8_t op = form.back();
        std::string failure;
        for (int t = 0; t < cases && failure.empty(); ++t) {
            for (int k = 0; k < 64; ++k) s_base[uint16_t(rng())] = uint8_t(rng());
            const uint16_t pc = uint16_t(rng());
            uint8_t saved[4];
            for (size_t k = 0; k < form.size(); ++k) {
                saved[k] = s_base[uint16_t(pc + k)];
                if (!(ddcb && k == 2)) s_base[uint16_t(pc + k)] = form[k];  // keep d random
            }
            s_ours = Side{};
            s_oracle = Side{};
            uint16_t rr[11];
            for (auto &x : rr) x = uint16_t(rng());
            const uint8_t i = uint8_t(rng()), r = uint8_t(rng()), im = uint8_t(rng() % 3);
            const bool iff1 = rng() & 1, iff2 = rng() & 1;

            Z80Core z{};
            z.read = our_read;
            z.write = our_write;
            z.port_in = our_in;
            z.port_out = our_out;
            z.a = uint8_t(rr[0] >> 8);
            z80_interp_set_f(&z, uint8_t(rr[0]));
            z.b = uint8_t(rr[1] >> 8);
            z.c = uint8_t(rr[1]);
            z.d = uint8_t(rr[2] >> 8);
            z.e = uint8_t(rr[2]);
            z.h = uint8_t(rr[3] >> 8);
            z.l = uint8_t(rr[3]);
            z.a_ = uint8_t(rr[4] >> 8);
            z.f_ = uint8_t(rr[4]);
            z.b_ = uint8_t(rr[5] >> 8);
            z.c_ = uint8_t(rr[5]);
            z.d_ = uint8_t(rr[6] >> 8);
            z.e_ = uint8_t(rr[6]);
            z.h_ = uint8_t(rr[7] >> 8);
            z.l_ = uint8_t(rr[7]);
            z.ix = rr[8];
            z.iy = rr[9];
            z.sp = rr[10];
            z.pc = pc;
            z.i = i;
            z.r = r;
            z.im = im;
            z.state = uint8_t((iff1 ? Z80S_IFF1 : 0) | (iff2 ? Z80S_IFF2 : 0));

            z80ex_reset(cpu);
            for (int k = 0; k < 8; ++k) z80ex_set_reg(cpu, Z80_REG_T(regAF + k), rr[k]);
            z80ex_set_reg(cpu, regIX, rr[8]);
            z80ex_set_reg(cpu, regIY, rr[9]);
            z80ex_set_reg(cpu, regSP, rr[10]);
            z80ex_set_reg(cpu, regPC, pc);
            z80ex_set_reg(cpu, regI, i);
            z80ex_set_reg(cpu, regR, r & 0x7F);
            z80ex_set_reg(cpu, regR7, r & 0x80);
            z80ex_set_reg(cpu, regIM, im);
            z80ex_set_reg(cpu, regIFF1, iff1);
            z80ex_set_reg(cpu, regIFF2, iff2);

            int oracle_cycles = 0;
            do oracle_cycles += z80ex_step(cpu);
            while (z80ex_last_op_type(cpu) != 0);
            const uint64_t c0 = z.cycles;
            z80_interp_step(&z);
            const unsigned our_cycles = unsigned(z.cycles - c0);

            uint8_t fmask = 0xFF;
            if (cb && (op & 0xC7) == 0x46) fmask &= uint8_t(~0x28);
            if (ed && is_block_io(op)) fmask = 0x40;
            if (ed && (op & 0xC7) == 0x40) fmask &= uint8_t(~0x28);
            if (ed && (op == 0x57 || op == 0x5F)) fmask &= uint8_t(~0x28);
            if (ed && (op == 0xB0 || op == 0xB8 || op == 0xB1 || op == 0xB9))
                fmask &= uint8_t(~0x28);

            auto check = [&](const char *name, unsigned ours, unsigned theirs) {
                if (ours == theirs || !failure.empty()) return;
                char buf[160];
                std::string bytes;
                for (uint8_t b : form) {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%02X ", b);
                    bytes += hex;
                }
                std::snprintf(buf, sizeof buf, "%scase %d: %s ours %04X oracle %04X", bytes.c_str(),
                              t, name, ours, theirs);
                failure = buf;
            };
            check("AF", unsigned(z.a << 8 | (z80_interp_get_f(&z) & fmask)),
                  z80ex_get_reg(cpu, regAF) & (0xFF00u | fmask));
            check("BC", unsigned(z.b << 8 | z.c), z80ex_get_reg(cpu, regBC));
            check("DE", unsigned(z.d << 8 | z.e), z80ex_get_reg(cpu, regDE));
            check("HL", unsigned(z.h << 8 | z.l), z80ex_get_reg(cpu, regHL));
            check("AF'", unsigned(z.a_ << 8 | z.f_), z80ex_get_reg(cpu, regAF_));
            check("BC'", unsigned(z.b_ << 8 | z.c_), z80ex_get_reg(cpu, regBC_));
            check("DE'", unsigned(z.d_ << 8 | z.e_), z80ex_get_reg(cpu, regDE_));
            check("HL'", unsigned(z.h_ << 8 | z.l_), z80ex_get_reg(cpu, regHL_));
            check("IX", z.ix, z80ex_get_reg(cpu, regIX));
            check("IY", z.iy, z80ex_get_reg(cpu, regIY));
            check("SP", z.sp, z80ex_get_reg(cpu, regSP));
            if (op != 0x76 || cb || ed || ddcb) check("PC", z.pc, z80ex_get_reg(cpu, regPC));
            check("I", z.i, z80ex_get_reg(cpu, regI));
            check("R", z.r, (z80ex_get_reg(cpu, regR) & 0x7F) | (z80ex_get_reg(cpu, regR7) & 0x80));
            if (!(ed && (op == 0x4E || op == 0x6E))) check("IM", z.im, z80ex_get_reg(cpu, regIM));
            if (!(ed && op == 0x4D))
                check("IFF1", z.state & Z80S_IFF1 ? 1 : 0, z80ex_get_reg(cpu, regIFF1));
            check("IFF2", z.state & Z80S_IFF2 ? 1 : 0, z80ex_get_reg(cpu, regIFF2));
            check("cycles", our_cycles, unsigned(oracle_cycles));
            std::sort(s_ours.writes.begin(), s_ours.writes.end());
            std::sort(s_oracle.writes.begin(), s_oracle.writes.end());
            check("writes", unsigned(s_ours.writes.size()), unsigned(s_oracle.writes.size()));
            if (s_ours.writes.size() == s_oracle.writes.size())
                for (size_t k = 0; k < s_ours.writes.size(); ++k) {
                    check("write addr", s_ours.writes[k].first, s_oracle.writes[k].first);
                    check("write value", s_ours.writes[k].second, s_oracle.writes[k].second);
                }
            check("port writes", unsigned(s_ours.port_writes.size()),
                  unsigned(s_oracle.port_writes.size()));
            if (s_ours.port_writes.size() == s_oracle.port_writes.size())
                for (size_t k = 0; k < s_ours.port_writes.size(); ++k) {
                    check("port low", s_ours.port_writes[k].first, s_oracle.port_writes[k].first);
                    check("port value", s_ours.port_writes[k].second,
                          s_oracle.port_writes[k].second);
                }
            for (size_t k = 0; k < form.size(); ++k) s_base[uint16_t(pc + k)] = saved[k];
        }
        if (!failure.empty()) failures.push_back(failure);
    }
    z80ex_destroy(cpu);
    return failures;
}

constexpr int kCasesPerForm = 300;

void expect_no_failures(const std::vector<std::vector<uint8_t>> &forms) {
    testing::internal::CaptureStderr();  // undefined ED opcodes print a line each time
    std::vector<std::string> failures = run_forms(forms, kCasesPerForm);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failures.empty()) << failures.size() << " forms differ, first: " << failures[0];
}

bool is_prefix(int op) { return op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD; }

TEST(Z80Oracle, Unprefixed) {
    std::vector<std::vector<uint8_t>> forms;
    for (int op = 0; op < 256; ++op)
        if (!is_prefix(op)) forms.push_back({uint8_t(op)});
    expect_no_failures(forms);
}

TEST(Z80Oracle, CbPrefixed) {
    std::vector<std::vector<uint8_t>> forms;
    for (int op = 0; op < 256; ++op) forms.push_back({0xCB, uint8_t(op)});
    expect_no_failures(forms);
}

TEST(Z80Oracle, EdPrefixed) {
    std::vector<std::vector<uint8_t>> forms;
    for (int op = 0; op < 256; ++op) forms.push_back({0xED, uint8_t(op)});
    expect_no_failures(forms);
}

TEST(Z80Oracle, IndexPrefixed) {
    std::vector<std::vector<uint8_t>> forms;
    for (uint8_t prefix : {uint8_t(0xDD), uint8_t(0xFD)})
        for (int op = 0; op < 256; ++op)
            if (!is_prefix(op)) forms.push_back({prefix, uint8_t(op)});
    expect_no_failures(forms);
}

TEST(Z80Oracle, IndexBitOperations) {
    std::vector<std::vector<uint8_t>> forms;
    for (uint8_t prefix : {uint8_t(0xDD), uint8_t(0xFD)})
        for (int op = 0; op < 256; ++op) forms.push_back({prefix, 0xCB, 0x00, uint8_t(op)});
    expect_no_failures(forms);
}

}  // namespace
