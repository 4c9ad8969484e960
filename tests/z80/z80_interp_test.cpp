// Interpreter edge cases: R counting, prefix chains, DD CB, block repeats,
// block I/O flags, undefined ED opcodes, HALT, EI, bus access order and the
// MEMPTR particulars of this core.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/z80_interp.h"
#include "runtime/bus/z80_state.h"

namespace {

// One bus access as the callbacks below record it. Equality covers kind, address and value, so a
// whole log can be compared with an expected vector, order included.
struct Access {
    char kind;  // 'r' 'w' memory, 'i' 'o' port
    uint16_t addr;
    uint8_t value;
    bool operator==(const Access &o) const {
        return kind == o.kind && addr == o.addr && value == o.value;
    }
};

// The array covers the full 16-bit address range, so a uint16_t address can index it without a
// bounds check. Port reads return port_value whatever the port, and the log keeps accesses in the
// order the core makes them.
struct TestBus {
    uint8_t mem[0x10000];
    std::vector<Access> log;
    uint8_t port_value = 0;
};

// Opcode fetches and operand reads arrive here just like data reads, so they too appear in the log
// and expected sequences have to include them.
uint8_t tb_read(void *u, uint16_t a) {
    auto *b = static_cast<TestBus *>(u);
    b->log.push_back({'r', a, b->mem[a]});
    return b->mem[a];
}
void tb_write(void *u, uint16_t a, uint8_t v) {
    auto *b = static_cast<TestBus *>(u);
    b->log.push_back({'w', a, v});
    b->mem[a] = v;
}
// Port accesses log the full address the Genesis bus would form: B high.
uint8_t tb_in(Z80Core *z, uint8_t port) {
    // Port callbacks are handed the core instead of the user pointer. Reading z->b at the moment
    // of the call makes the logged address show whether B had been decremented yet: B = 2 with
    // port 7Fh logs 027Fh, B = 1 logs 017Fh.
    auto *b = static_cast<TestBus *>(z->user);
    b->log.push_back({'i', uint16_t(z->b << 8 | port), b->port_value});
    return b->port_value;
}
void tb_out(Z80Core *z, uint8_t port, uint8_t v) {
    auto *b = static_cast<TestBus *>(z->user);
    b->log.push_back({'o', uint16_t(z->b << 8 | port), v});
}

// Bits of F in the order z80_interp_get_f and z80_interp_set_f use, S in bit 7 down to C in bit 0.
// z.flags is stored in another order with its own Z80F_ masks, so compare these with f() or with
// the shadow z.f_, not with z.flags.
constexpr uint8_t kFC = 0x01, kFN = 0x02, kFP = 0x04, kFX = 0x08, kFH = 0x10, kFY = 0x20,
                  kFZ = 0x40, kFS = 0x80;

// Gives each test a core at 1000h over zeroed memory, which decodes as NOPs. Tests that loop over
// a table call SetUp() again for each case, so that no register, flag, memory byte or log entry
// leaks from one case into the next.
class Z80Interp : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(bus.mem, 0, sizeof bus.mem);
        bus.log.clear();
        bus.port_value = 0;
        // The wipe must precede the callback assignments, which it would otherwise erase. It also
        // clears state bits 5-7, which z80_interp_reset keeps. PC is set last because the reset
        // puts it at 0.
        std::memset(&z, 0, sizeof z);
        z.read = tb_read;
        z.write = tb_write;
        z.port_in = tb_in;
        z.port_out = tb_out;
        z.user = &bus;
        z80_interp_reset(&z);
        z.pc = 0x1000;
    }
    // Writes memory directly, bypassing tb_write, so the log holds only what the core itself did.
    void load(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes) bus.mem[at++] = v;
    }
    // One step; returns the cycles it took.
    uint64_t step() {
        // z.cycles is a running total, so the cost is a difference. One step covers a whole prefix
        // chain but only a single iteration of a repeating block instruction.
        uint64_t c = z.cycles;
        last_ei = z80_interp_step(&z);
        return z.cycles - c;
    }
    uint8_t f() const { return z80_interp_get_f(&z); }
    uint16_t bc() const { return uint16_t(z.b << 8 | z.c); }
    uint16_t hl() const { return uint16_t(z.h << 8 | z.l); }
    void set_bc(uint16_t v) {
        z.b = uint8_t(v >> 8);
        z.c = uint8_t(v);
    }
    void set_hl(uint16_t v) {
        z.h = uint8_t(v >> 8);
        z.l = uint8_t(v);
    }

    TestBus bus;
    Z80Core z;
    int last_ei = 0;
};

// The 5Ah fill makes each zero checked below proof of a write. In state, 5Ah splits into 1Ah in
// the low five bits, which must become 0, and 40h in the top three, which must survive.
TEST_F(Z80Interp, ResetValues) {
    Z80Core r;
    std::memset(&r, 0x5A, sizeof r);
    z80_interp_reset(&r);
    EXPECT_EQ(r.sp, 0xFFFF);
    EXPECT_EQ(r.a, 0xFF);
    EXPECT_EQ(r.flags, 0xFF);
    EXPECT_EQ(r.int_data, 0xFF);
    EXPECT_EQ(r.pc, 0);
    EXPECT_EQ(r.b, 0);
    EXPECT_EQ(r.f_, 0);
    EXPECT_EQ(r.cycles, 0u);
    EXPECT_EQ(r.state & 0x1F, 0);     // IFF1, IFF2, halted, INT and bit 4 clear
    EXPECT_EQ(r.state & 0xE0, 0x40);  // bits 5-7 kept
}

TEST_F(Z80Interp, FlagByteIsStoredReversed) {
    z80_interp_set_f(&z, kFS);
    EXPECT_EQ(z.flags, Z80F_S);
    z80_interp_set_f(&z, kFC | kFN);
    EXPECT_EQ(z.flags, Z80F_C | Z80F_N);
    z80_interp_set_f(&z, kFY | kFX);
    EXPECT_EQ(z.flags, Z80F_Y | Z80F_X);
}

// Bit 7 of R is carried over unchanged while the low seven bits wrap on their own: FFh keeps 80h
// and its 7Fh wraps to 0, giving 80h.
TEST_F(Z80Interp, NopCountsRInLowSevenBitsOnly) {
    struct {
        uint8_t r_in, r_out;
    } cases[] = {{0x00, 0x01}, {0x7F, 0x00}, {0xFF, 0x80}, {0x80, 0x81}};
    for (auto c : cases) {
        SetUp();
        z.r = c.r_in;
        EXPECT_EQ(step(), 4u);
        EXPECT_EQ(z.r, c.r_out) << "R in " << int(c.r_in);
        EXPECT_EQ(z.pc, 0x1001);
    }
}

// R is counted for the ED byte and again for 5Fh before it is copied, so A receives 2 from a
// starting R of 0.
TEST_F(Z80Interp, LdARSeesBothIncrementsOfThePrefixedInstruction) {
    load(0x1000, {0xED, 0x5F});
    z.r = 0;
    z.state |= Z80S_IFF2;
    EXPECT_EQ(step(), 9u);
    EXPECT_EQ(z.a, 2);
    EXPECT_TRUE(f() & kFP);  // P/V = IFF2
}

TEST_F(Z80Interp, PrefixChains) {
    struct Case {
        const char *name;
        std::vector<uint8_t> code;
        uint64_t cycles;
        uint8_t r_steps;
        uint16_t pc_after;
    };
    // A superseded prefix costs 4 cycles and one R count: DD DD 21 is 4 + 14 cycles and three
    // counts. DD CB counts R only twice, since the displacement and the final opcode byte are not
    // counted.
    const Case cases[] = {
        {"DD 00", {0xDD, 0x00}, 8, 2, 0x1002},
        {"DD DD 21 34 12", {0xDD, 0xDD, 0x21, 0x34, 0x12}, 18, 3, 0x1005},
        {"FD DD 21 34 12", {0xFD, 0xDD, 0x21, 0x34, 0x12}, 18, 3, 0x1005},
        {"DD ED B0 (BC=1)", {0xDD, 0xED, 0xB0}, 20, 3, 0x1003},
        {"DD CB 05 16", {0xDD, 0xCB, 0x05, 0x16}, 23, 2, 0x1004},
        {"DD 76", {0xDD, 0x76}, 8, 2, 0x1002},
    };
    for (const Case &c : cases) {
        SetUp();
        for (size_t i = 0; i < c.code.size(); ++i) bus.mem[0x1000 + i] = c.code[i];
        z.ix = 0x4000;
        z.iy = 0x5000;
        // With BC = 1 the LDIR case finishes in its first step, 4 + 16 cycles; a larger BC would
        // make it repeat and leave PC elsewhere.
        set_bc(1);
        z.r = 0x10;
        EXPECT_EQ(step(), c.cycles) << c.name;
        // Starting at 10h keeps R well clear of its seven-bit wrap, so plain addition gives the
        // expected value.
        EXPECT_EQ(z.r, 0x10 + c.r_steps) << c.name;
        EXPECT_EQ(z.pc, c.pc_after) << c.name;
    }
    // Both chains ending in DD 21 load IX, not IY.
    SetUp();
    load(0x1000, {0xFD, 0xDD, 0x21, 0x34, 0x12});
    step();
    EXPECT_EQ(z.ix, 0x1234);
    EXPECT_EQ(z.iy, 0);
}

TEST_F(Z80Interp, IndexHalvesAndDisplacedOperands) {
    // LD IXH,n; LD L,(IX+2) keeps L itself; LD IXL,IXL changes nothing.
    load(0x1000, {0xDD, 0x26, 0x20, 0xDD, 0x6E, 0x02, 0xDD, 0x6D});
    // The three instructions run in sequence: the first turns IX into 2011h, so the second reads
    // from 2011h + 2 = 2013h, and that address is also what MEMPTR holds afterwards.
    z.ix = 0x0011;
    bus.mem[0x2013] = 0x77;
    EXPECT_EQ(step(), 11u);
    EXPECT_EQ(z.ix, 0x2011);
    EXPECT_EQ(step(), 19u);
    EXPECT_EQ(z.l, 0x77);
    EXPECT_EQ(z.ix, 0x2011);
    EXPECT_EQ(z.memptr, 0x2013);
    EXPECT_EQ(step(), 8u);
    EXPECT_EQ(z.ix, 0x2011);
    // LD (IY-1),n: displacement before the immediate byte.
    load(0x1008, {0xFD, 0x36, 0xFF, 0x99});
    // FFh is the signed displacement -1, giving 3000h - 1 = 2FFFh. Taking the two operand bytes in
    // the other order would store FFh at 2F99h instead.
    z.iy = 0x3000;
    EXPECT_EQ(step(), 19u);
    EXPECT_EQ(bus.mem[0x2FFF], 0x99);
    EXPECT_EQ(z.memptr, 0x2FFF);
}

TEST_F(Z80Interp, DdCbWritesBackAndCopiesIntoRegister) {
    // RL (IX+5) with z = 0 also loads B; with z = 6 B stays.
    load(0x1000, {0xDD, 0xCB, 0x05, 0x10, 0xDD, 0xCB, 0x05, 0x16});
    // The second rotate depends on the first. 81h with carry clear becomes 02h and sets carry; 02h
    // with that carry shifted in becomes 05h.
    z.ix = 0x2000;
    bus.mem[0x2005] = 0x81;
    z80_interp_set_f(&z, 0);
    z.b = 0x55;
    EXPECT_EQ(step(), 23u);
    EXPECT_EQ(bus.mem[0x2005], 0x02);
    EXPECT_EQ(z.b, 0x02);
    EXPECT_TRUE(f() & kFC);
    EXPECT_EQ(z.memptr, 0x2005);
    z.b = 0x55;
    EXPECT_EQ(step(), 23u);
    EXPECT_EQ(bus.mem[0x2005], 0x05);
    EXPECT_EQ(z.b, 0x55);
}

TEST_F(Z80Interp, BitTakesXYFromItsAddressSource) {
    // BIT 0,(IX+d): X and Y from the high byte of IX + d (28h here).
    load(0x1000, {0xDD, 0xCB, 0x10, 0x46});
    // The high byte 28h has bits 5 and 3 set, so both Y and X are expected. The low byte 08h would
    // give X alone and the memory value 00h neither, so the flags reveal which source was used.
    z.ix = 0x27F8;  // + 10h = 2808h
    bus.mem[0x2808] = 0x00;
    z80_interp_set_f(&z, kFC);
    EXPECT_EQ(step(), 20u);
    EXPECT_EQ(f(), kFZ | kFP | kFH | kFC | kFY | kFX);
    // BIT 7,(HL): X and Y from MEMPTR's high byte, S from the set bit 7.
    load(0x1004, {0xCB, 0x7E});
    set_hl(0x3000);
    bus.mem[0x3000] = 0x80;
    // MEMPTR's high byte 08h gives X only. The high byte of HL, 30h, would have given Y instead,
    // and the operand 80h neither.
    z.memptr = 0x0800;
    z80_interp_set_f(&z, 0);
    EXPECT_EQ(step(), 12u);
    EXPECT_EQ(f(), kFS | kFH | kFX);
    // BIT on a register: from the register.
    load(0x1006, {0xCB, 0x48});
    z.b = 0x28;
    z80_interp_set_f(&z, 0);
    EXPECT_EQ(step(), 8u);
    EXPECT_EQ(f(), kFZ | kFP | kFH | kFY | kFX);
}

TEST_F(Z80Interp, LdirRepeatsUntilBcRunsOut) {
    // Each step copies one byte. While BC is still nonzero it takes 21 cycles and puts PC back on
    // the ED byte; the final copy takes 16 and moves on.
    load(0x1000, {0xED, 0xB0});
    set_hl(0x2000);
    z.d = 0x30;
    z.e = 0x00;
    bus.mem[0x2000] = 0x11;
    bus.mem[0x2001] = 0x22;
    set_bc(2);
    EXPECT_EQ(step(), 21u);
    EXPECT_EQ(z.pc, 0x1000);
    EXPECT_EQ(z.memptr, 0x1001);
    EXPECT_EQ(bc(), 1);
    // A marker value, so that a last step leaving MEMPTR alone can be told from one writing 1001h
    // again.
    z.memptr = 0xBEEF;
    EXPECT_EQ(step(), 16u);
    EXPECT_EQ(z.pc, 0x1002);
    EXPECT_EQ(z.memptr, 0xBEEF);  // the last step leaves MEMPTR
    EXPECT_EQ(bc(), 0);
    EXPECT_EQ(bus.mem[0x3000], 0x11);
    EXPECT_EQ(bus.mem[0x3001], 0x22);
    EXPECT_FALSE(f() & kFP);
}

TEST_F(Z80Interp, OtdrRepeatsAndCallsThePortBeforeDecrementingB) {
    load(0x1000, {0xED, 0xBB});
    z.b = 2;
    z.c = 0x7F;
    set_hl(0x2001);
    bus.mem[0x2001] = 0xA1;
    bus.mem[0x2000] = 0xA0;
    EXPECT_EQ(step(), 21u);
    EXPECT_EQ(z.pc, 0x1000);
    EXPECT_EQ(z.b, 1);
    EXPECT_EQ(step(), 16u);
    EXPECT_EQ(z.pc, 0x1002);
    EXPECT_EQ(z.b, 0);
    EXPECT_EQ(hl(), 0x1FFF);
    // The log also contains opcode fetches and the reads from HL, so the port writes are picked
    // out before comparing.
    std::vector<Access> outs;
    for (const Access &a : bus.log)
        if (a.kind == 'o') outs.push_back(a);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0], (Access{'o', 0x027F, 0xA1}));
    EXPECT_EQ(outs[1], (Access{'o', 0x017F, 0xA0}));
    EXPECT_EQ(z.memptr, uint16_t(0x007F - 2));  // (B after) x 256 + C - 2
}

TEST_F(Z80Interp, BlockIoChangesOnlyZAndN) {
    struct Case {
        uint8_t op;
        uint8_t b;
        uint8_t f_in;
        uint8_t f_out;
        uint16_t memptr;
    };
    // Z follows B after the decrement and N ends up set even though the byte moved has bit 7
    // clear; the other bits pass through, which the inputs A5h and FFh make visible. MEMPTR is (B
    // after) x 256 + C, plus 1 for INI and OUTI, minus 2 for IND: B = 3 and C = 10h give 0210h - 2
    // = 020Eh.
    const Case cases[] = {
        {0xAA, 1, 0xA5, uint8_t(0xA5 | kFZ | kFN), uint16_t(0x0010 - 2)},  // IND, B reaches 0
        {0xAA, 3, uint8_t(0xFF), uint8_t(0xFF & ~kFZ), uint16_t(0x0210 - 2)},
        {0xA2, 1, 0x00, uint8_t(kFZ | kFN), 0x0011},  // INI
        {0xA3, 2, kFC, uint8_t(kFC | kFN), 0x0111},   // OUTI
    };
    for (const Case &c : cases) {
        SetUp();
        load(0x1000, {0xED, c.op});
        z.b = c.b;
        z.c = 0x10;
        set_hl(0x2000);
        bus.port_value = 0x5C;
        z80_interp_set_f(&z, c.f_in);
        EXPECT_EQ(step(), 16u);
        EXPECT_EQ(f(), c.f_out) << "op " << int(c.op) << " B " << int(c.b);
        EXPECT_EQ(z.memptr, c.memptr) << "op " << int(c.op);
    }
    // IND: the port sees B before the decrement and the byte lands at HL.
    SetUp();
    load(0x1000, {0xED, 0xAA});
    z.b = 1;
    z.c = 0x10;
    set_hl(0x2000);
    bus.port_value = 0x5C;
    step();
    EXPECT_EQ(bus.mem[0x2000], 0x5C);
    EXPECT_EQ(hl(), 0x1FFF);
    // Without this flag the loop would pass without checking anything if the port were never read.
    bool saw_port = false;
    for (const Access &a : bus.log)
        if (a.kind == 'i') {
            saw_port = true;
            EXPECT_EQ(a.addr, 0x0110);
        }
    EXPECT_TRUE(saw_port);
}

TEST_F(Z80Interp, CompareBlockMemptr) {
    // CPI +1, CPD -1; CPIR's last step +2, CPDR's last step unchanged;
    // a repeating step: the instruction's address + 1.
    struct Case {
        uint8_t op;
        uint16_t bc_in;
        uint16_t memptr_out;
        uint16_t pc_out;
        uint64_t cyc;
    };
    // Starting from 0100h, CPI gives 0101h and CPD 00FFh. The final CPIR and CPDR steps each end
    // one higher than those, at 0102h and 0100h. BC = 1 makes a step the last one; BC = 5 without
    // a match makes B1h and B9h repeat.
    const Case cases[] = {
        {0xA1, 5, 0x0101, 0x1002, 16}, {0xA9, 5, 0x00FF, 0x1002, 16}, {0xB1, 1, 0x0102, 0x1002, 16},
        {0xB9, 1, 0x0100, 0x1002, 16}, {0xB1, 5, 0x1001, 0x1000, 21}, {0xB9, 5, 0x1001, 0x1000, 21},
    };
    for (const Case &c : cases) {
        SetUp();
        load(0x1000, {0xED, c.op});
        set_hl(0x2000);
        bus.mem[0x2000] = 0x10;
        z.a = 0x20;  // no match
        set_bc(c.bc_in);
        z.memptr = 0x0100;
        EXPECT_EQ(step(), c.cyc) << "op " << int(c.op);
        EXPECT_EQ(z.memptr, c.memptr_out) << "op " << int(c.op) << " BC " << c.bc_in;
        EXPECT_EQ(z.pc, c.pc_out) << "op " << int(c.op);
    }
    // A match ends CPIR without repeating.
    SetUp();
    load(0x1000, {0xED, 0xB1});
    set_hl(0x2000);
    bus.mem[0x2000] = 0x20;
    z.a = 0x20;
    // BC is far from running out, so only the match can explain the 16-cycle ending.
    set_bc(5);
    EXPECT_EQ(step(), 16u);
    EXPECT_TRUE(f() & kFZ);
    EXPECT_EQ(z.pc, 0x1002);
}

TEST_F(Z80Interp, UndefinedEdOpcodeIsAnEightCycleNoOp) {
    load(0x1000, {0xED, 0x4E, 0xED, 0x00});
    // IM starts at 1 so that treating ED 4E as an alias of IM 0 would show up as a change.
    z.im = 1;
    z.r = 0;
    // Both steps have to run between starting and reading the capture. The checks in between use
    // EXPECT, which carries on after a failure, so the capture is still ended.
    testing::internal::CaptureStderr();
    EXPECT_EQ(step(), 8u);
    EXPECT_EQ(step(), 8u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "unknown ED opcode: 4E\nunknown ED opcode: 00\n");
    EXPECT_EQ(z.im, 1);
    EXPECT_EQ(z.r, 4);
    EXPECT_EQ(z.pc, 0x1004);
}

TEST_F(Z80Interp, InterruptModeOpcodes) {
    struct Case {
        uint8_t op;
        uint8_t im;
    };
    const Case cases[] = {{0x46, 0}, {0x66, 0}, {0x56, 1}, {0x76, 1}, {0x5E, 2}, {0x7E, 2}};
    for (const Case &c : cases) {
        SetUp();
        // No opcode in the table selects 3, so even the IM 0 cases prove that the field was
        // written.
        z.im = 3;
        load(0x1000, {0xED, c.op});
        EXPECT_EQ(step(), 8u);
        EXPECT_EQ(z.im, c.im) << "ED " << int(c.op);
    }
}

// PC already points past the HALT and stays there. Later steps fetch nothing new but still cost 4
// cycles and count R, so one HALT step and three idle ones bring R to 4.
TEST_F(Z80Interp, HaltStaysPutAndBurnsFourCycles) {
    load(0x1000, {0x76, 0x3C});
    z.r = 0;
    EXPECT_EQ(step(), 4u);
    EXPECT_EQ(z.pc, 0x1001);
    EXPECT_TRUE(z.state & Z80S_HALTED);
    uint8_t a = z.a;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(step(), 4u);
        EXPECT_EQ(z.pc, 0x1001);
    }
    EXPECT_EQ(z.a, a);  // the INC A after the HALT never ran
    EXPECT_EQ(z.r, 4);
}

TEST_F(Z80Interp, EiTakesEffectAtTheEndOfItsStepAndDiClears) {
    load(0x1000, {0xFB, 0x00, 0xF3});
    EXPECT_EQ(step(), 4u);
    // The flip-flops are already set and ei_delay is back at 0 when the step returns, so the
    // return value is what tells the caller that an EI has just run.
    EXPECT_EQ(last_ei, 1);
    EXPECT_EQ(z.state & (Z80S_IFF1 | Z80S_IFF2), Z80S_IFF1 | Z80S_IFF2);
    EXPECT_EQ(z.ei_delay, 0);
    step();
    EXPECT_EQ(last_ei, 0);
    step();
    EXPECT_EQ(z.state & (Z80S_IFF1 | Z80S_IFF2), 0);
}

TEST_F(Z80Interp, RetnCopiesIff2AndRetiOnlyPops) {
    for (uint8_t op : {uint8_t(0x45), uint8_t(0x55), uint8_t(0x7D), uint8_t(0x4D)}) {
        SetUp();
        load(0x1000, {0xED, op});
        z.sp = 0x8000;
        bus.mem[0x8000] = 0x34;
        bus.mem[0x8001] = 0x12;
        // Only IFF2 is set, so IFF1 can be set afterwards only if the instruction copied it. Of
        // the four opcodes, 4Dh is the one that must leave it clear.
        z.state = Z80S_IFF2;
        EXPECT_EQ(step(), 14u);
        EXPECT_EQ(z.pc, 0x1234);
        EXPECT_EQ(z.memptr, 0x1234);
        EXPECT_EQ(z.sp, 0x8002);
        EXPECT_EQ((z.state & Z80S_IFF1) != 0, op != 0x4D) << "ED " << int(op);
    }
}

TEST_F(Z80Interp, SixteenBitAccessOrder) {
    // LD HL,(nn): operand high byte first, then data high byte first.
    load(0x1000, {0x2A, 0x00, 0x30});
    bus.mem[0x3000] = 0xCD;
    bus.mem[0x3001] = 0xAB;
    step();
    EXPECT_EQ(hl(), 0xABCD);
    // Registers would end up the same in either order, so only the log can show which byte was
    // read first.
    const std::vector<Access> want_read = {{'r', 0x1000, 0x2A},
                                           {'r', 0x1002, 0x30},
                                           {'r', 0x1001, 0x00},
                                           {'r', 0x3001, 0xAB},
                                           {'r', 0x3000, 0xCD}};
    EXPECT_EQ(bus.log, want_read);
    // PUSH BC: SP - 2 (low byte) before SP - 1 (high byte).
    SetUp();
    // The SetUp() just before also empties the log; otherwise the accesses of the previous
    // instruction would still be in the comparison.
    load(0x1000, {0xC5});
    set_bc(0x1234);
    z.sp = 0x8000;
    step();
    const std::vector<Access> want_push = {
        {'r', 0x1000, 0xC5}, {'w', 0x7FFE, 0x34}, {'w', 0x7FFF, 0x12}};
    EXPECT_EQ(bus.log, want_push);
    // EX (SP),HL reads high first, writes low first.
    SetUp();
    load(0x1000, {0xE3});
    z.sp = 0x8000;
    bus.mem[0x8000] = 0x78;
    bus.mem[0x8001] = 0x56;
    set_hl(0x1234);
    EXPECT_EQ(step(), 19u);
    // Both stack bytes must be read before either is written, because HL goes back to the same two
    // addresses.
    const std::vector<Access> want_ex = {{'r', 0x1000, 0xE3},
                                         {'r', 0x8001, 0x56},
                                         {'r', 0x8000, 0x78},
                                         {'w', 0x8000, 0x34},
                                         {'w', 0x8001, 0x12}};
    EXPECT_EQ(bus.log, want_ex);
    EXPECT_EQ(hl(), 0x5678);
    EXPECT_EQ(z.memptr, 0x5678);
}

TEST_F(Z80Interp, ConditionalTimingAndMemptr) {
    struct Case {
        const char *name;
        std::vector<uint8_t> code;
        uint8_t f_in;
        uint64_t cycles;
        uint16_t pc;
        uint16_t memptr;  // MEMPTR starts at 0xEEEE
    };
    // JP and CALL load MEMPTR with their operand even when the condition fails, while JR and RET
    // touch it only when taken. JR counts from the following instruction, 1002h + 10h = 1012h, and
    // RST takes its target from the opcode: EFh & 38h = 28h.
    const Case cases[] = {
        {"JR NZ taken", {0x20, 0x10}, 0, 12, 0x1012, 0x1012},
        {"JR NZ not taken", {0x20, 0x10}, kFZ, 7, 0x1002, 0xEEEE},
        {"JP Z not taken", {0xCA, 0x00, 0x40}, 0, 10, 0x1003, 0x4000},
        {"JP Z taken", {0xCA, 0x00, 0x40}, kFZ, 10, 0x4000, 0x4000},
        {"CALL C not taken", {0xDC, 0x00, 0x40}, 0, 10, 0x1003, 0x4000},
        {"CALL C taken", {0xDC, 0x00, 0x40}, kFC, 17, 0x4000, 0x4000},
        {"RET PE not taken", {0xE8}, 0, 5, 0x1001, 0xEEEE},
        {"RET PE taken", {0xE8}, kFP, 11, 0x2211, 0x2211},
        {"RST 28h", {0xEF}, 0, 11, 0x0028, 0x0028},
        {"JP (HL) leaves MEMPTR", {0xE9}, 0, 4, 0x5566, 0xEEEE},
        {"JP (IX) sets MEMPTR", {0xDD, 0xE9}, 0, 8, 0x7788, 0x7788},
    };
    for (const Case &c : cases) {
        SetUp();
        for (size_t i = 0; i < c.code.size(); ++i) bus.mem[0x1000 + i] = c.code[i];
        z80_interp_set_f(&z, c.f_in);
        z.memptr = 0xEEEE;
        z.sp = 0x8000;
        bus.mem[0x8000] = 0x11;
        bus.mem[0x8001] = 0x22;
        set_hl(0x5566);
        z.ix = 0x7788;
        EXPECT_EQ(step(), c.cycles) << c.name;
        EXPECT_EQ(z.pc, c.pc) << c.name;
        EXPECT_EQ(z.memptr, c.memptr) << c.name;
    }
    // DJNZ: 13 when it jumps, 8 when B reaches 0.
    SetUp();
    load(0x1000, {0x10, 0xFE});
    // The displacement FEh is -2, so DJNZ jumps to itself. B goes from 2 to 1 and jumps, then to 0
    // and falls through.
    z.b = 2;
    EXPECT_EQ(step(), 13u);
    EXPECT_EQ(z.pc, 0x1000);
    EXPECT_EQ(step(), 8u);
    EXPECT_EQ(z.pc, 0x1002);
}

TEST_F(Z80Interp, PortFormsAndTheirFlags) {
    // IN A,(n): no flag changes, MEMPTR = A before x 256 + n + 1; the port
    // callback gets n and forms its address from B.
    load(0x1000, {0xDB, 0x40, 0xED, 0x50, 0xED, 0x70, 0xED, 0x71, 0xD3, 0xFF});
    // The five instructions run in order and share state. B = 77h gives the high byte of each
    // logged port address, while A = 12h only enters MEMPTR: 1200h + 40h + 1 = 1241h.
    z.a = 0x12;
    z.b = 0x77;
    z.c = 0x05;
    z80_interp_set_f(&z, 0xFF);
    bus.port_value = 0x80;
    EXPECT_EQ(step(), 11u);
    EXPECT_EQ(z.a, 0x80);
    EXPECT_EQ(f(), 0xFF);
    EXPECT_EQ(z.memptr, 0x1241);
    EXPECT_EQ(bus.log.back(), (Access{'i', 0x7740, 0x80}));
    // IN D,(C): S Z P from the value, H = N = 0, C kept, X and Y kept; MEMPTR left.
    z80_interp_set_f(&z, kFX | kFY | kFC | kFH | kFN);
    bus.port_value = 0x00;
    z.memptr = 0x1111;
    EXPECT_EQ(step(), 12u);
    EXPECT_EQ(z.d, 0x00);
    EXPECT_EQ(f(), kFZ | kFP | kFX | kFY | kFC);
    EXPECT_EQ(z.memptr, 0x1111);
    // ED 70: flags only.
    bus.port_value = 0x81;
    z.d = 0x44;
    EXPECT_EQ(step(), 12u);
    EXPECT_EQ(z.d, 0x44);
    EXPECT_EQ(f(), kFS | kFP | kFX | kFY | kFC);
    // ED 71 outputs 0.
    EXPECT_EQ(step(), 12u);
    EXPECT_EQ(bus.log.back(), (Access{'o', 0x7705, 0x00}));
    // OUT (n),A: MEMPTR = A x 256 + (n + 1) & FFh.
    EXPECT_EQ(step(), 11u);
    // A still holds the 80h read by the first IN. FFh + 1 wraps within the low byte, so the result
    // is 8000h and not 8100h.
    EXPECT_EQ(z.memptr, 0x8000);
}

TEST_F(Z80Interp, ScfCcfTakeXYFromA) {
    load(0x1000, {0x37, 0x3F, 0x3F});
    // 28h has bits 5 and 3 set, so SCF sets Y and X. A is then cleared, and CCF has to drop both
    // again, which shows they are taken afresh from A and not merged with the old flags.
    z.a = 0x28;
    z80_interp_set_f(&z, kFS | kFN | kFH);
    step();
    EXPECT_EQ(f(), kFS | kFC | kFX | kFY);
    z.a = 0x00;
    step();  // CCF: H = old C, C inverted
    EXPECT_EQ(f(), kFS | kFH);
    step();
    EXPECT_EQ(f(), kFS | kFC);
}

TEST_F(Z80Interp, ExAfSwapsWithStandardOrderShadow) {
    load(0x1000, {0x08});
    z.a = 0x11;
    z80_interp_set_f(&z, kFS | kFC);
    z.a_ = 0x22;
    // The shadow f_ uses the standard bit order while z.flags does not, so the exchange has to
    // convert in both directions.
    z.f_ = kFZ | kFN;
    step();
    EXPECT_EQ(z.a, 0x22);
    EXPECT_EQ(f(), kFZ | kFN);
    EXPECT_EQ(z.a_, 0x11);
    EXPECT_EQ(z.f_, kFS | kFC);
}

}  // namespace
