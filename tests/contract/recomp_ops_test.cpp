// The native instruction layer one instruction at a time against the
// interpreter floor running the same instruction word: registers, flags and
// work RAM must come out the same, the cycles charged must be the native
// table's figure for the decoded form, and every instruction counts once.
#include "runtime/recomp_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/m68k/m68k_interp.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using namespace ops;

// Where the words of the instruction under test are written in g_rom, and the address both
// decoders' inputs refer to.
constexpr uint32_t kCode = 0x001000;

struct OpCase {
    const char *what;
    std::vector<uint16_t> words;
    // The same instruction as words, written by hand as a call into the ops layer. A new row must
    // keep the two in agreement, operands and size included.
    std::function<void()> native;
};

// A snapshot of the registers and the whole of work RAM. The cycle and instruction counters are
// not part of it, so restoring a snapshot does not wind them back.
struct Machine {
    CpuContext cpu;
    std::vector<uint8_t> ram;
    static Machine capture() { return {g_cpu, std::vector<uint8_t>(g_ram, g_ram + kRamSize)}; }
    // The members are const and copied out, so one snapshot can be restored more than once.
    void restore() const {
        g_cpu = cpu;
        std::memcpy(g_ram, ram.data(), kRamSize);
    }
};

class RecompOps : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::SyntheticRom().install();
        tvxq_test::guest_reset();
    }
    void TearDown() override { tvxq_test::guest_reset(); }

    // Registers that point into work RAM and carry mixed bit patterns, and
    // RAM full of a byte pattern, with the flags given.
    static void seed(uint16_t ccr) {
        for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
        // D0 is a small value because rows use it as shift count, bit number, divisor and index.
        g_cpu.D[0] = 0x00000003;
        // As a word this is -32767 and as a long it is the same number, so signed rows work on a
        // negative operand: DIVS D0,D1 gives -10922 remainder -1.
        g_cpu.D[1] = 0xFFFF8001;
        // The low word is zero and the long is not, which separates word from long behaviour.
        // Divided by 1 the quotient is 0x10000, too wide for 16 bits, as the DIVU overflow row
        // needs.
        g_cpu.D[2] = 0x00010000;
        // A0 to A6 lie 0x400 apart, from 0xFFFF8000 to 0xFFFF9800, so a row with two pointers does
        // not have its operands overlap. On the 24-bit bus these are 0xFF8000 and up.
        for (int i = 0; i < 7; ++i) g_cpu.A[i] = 0xFFFF8000u + 0x400u * static_cast<uint32_t>(i);
        g_cpu.A[7] = 0x00FFF000;
        g_cpu.SR = static_cast<uint16_t>(0x2700 | ccr);
        // The multiplier is odd, so any 256 bytes in a row all differ. A load from a neighbouring
        // address or with its bytes swapped therefore gives another value.
        for (uint32_t i = 0; i < kRamSize; ++i) g_ram[i] = static_cast<uint8_t>(i * 37 + 11);
    }

    // Runs one row twice from the same state, first on the floor and then natively, and compares
    // what is left behind. A failed ASSERT leaves only this function, so the caller's loop goes on
    // with the next row.
    void check(const OpCase &c, uint16_t ccr) {
        SCOPED_TRACE(std::string(c.what) + " ccr " + std::to_string(ccr));
        for (size_t i = 0; i < c.words.size(); ++i) {
            // The 68000 is big-endian, so the high byte of each word goes to the lower address.
            g_rom[kCode + 2 * i] = static_cast<uint8_t>(c.words[i] >> 8);
            g_rom[kCode + 2 * i + 1] = static_cast<uint8_t>(c.words[i]);
        }
        seed(ccr);
        // Taken after seeding and before the floor runs, since the floor changes the live
        // registers and RAM.
        const Machine before = Machine::capture();

        DecodedInsn d;
        ASSERT_TRUE(m68k_decode(kCode, &d));
        // The length is in bytes. This catches a row that has an extension word too many or too
        // few.
        ASSERT_EQ(d.length, static_cast<int32_t>(2 * c.words.size()));
        uint32_t next = 0;
        ASSERT_EQ(exec_one(&d, &next), 0);
        const Machine floor = Machine::capture();

        // The native call must start from what the floor started from, not from what the floor
        // left.
        before.restore();
        // The counters are read only after the floor has run, so that the differences below belong
        // to the native call alone.
        const uint64_t insns = g_native_insn_count;
        const uint32_t cycles = g_audio_cycle_counter;
        c.native();
        const Machine native = Machine::capture();

        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(native.cpu.D[i], floor.cpu.D[i]) << "D" << i;
            EXPECT_EQ(native.cpu.A[i], floor.cpu.A[i]) << "A" << i;
        }
        // The whole register is compared, so the system byte counts too; the rows that write SR
        // rely on that.
        EXPECT_EQ(native.cpu.SR, floor.cpu.SR);
        for (uint32_t i = 0; i < kRamSize; ++i)
            if (native.ram[i] != floor.ram[i]) {
                ADD_FAILURE() << std::hex << "RAM $" << (0xFF0000 + i) << " native "
                              << int(native.ram[i]) << " floor " << int(floor.ram[i]);
                // One report is enough, because a single wrong store can differ in several bytes.
                break;
            }
        EXPECT_EQ(g_native_insn_count - insns, 1u);
        // The expected cycles are looked up from the form the decoder found, so the rows carry no
        // figures of their own.
        EXPECT_EQ(g_audio_cycle_counter - cycles, m68k_native_cycles(m68k_form_of(d)));
    }
};

TEST_F(RecompOps, EachInstructionAgreesWithTheFloorAndChargesTheNativeTable) {
    // A short absolute address is sign-extended, so LEA $D92C.w must leave 0xFFFFD92C in A0. MOVEM
    // masks in the words depend on the mode: for -(A7) they run backwards, so 0xC080 is D0, D1 and
    // A0, while for (A7)+ bit 0 is D0 and 0x0201 is D0 and A1. The native calls name the registers
    // the same way in both directions.
    const OpCase cases[] = {
        {"MOVEQ #-3,D0", {0x70FD}, [] { moveq(-3, Dn(0)); }},
        {"MOVE.W D1,D3", {0x3601}, [] { move<W>(Dn(1), Dn(3)); }},
        {"MOVE.B (A0)+,(A1)+", {0x12D8}, [] { move<B>(PostInc(0), PostInc(1)); }},
        {"MOVE.L -(A0),-(A1)", {0x2320}, [] { move<L>(PreDec(0), PreDec(1)); }},
        {"MOVE.B D0,-(A7)", {0x1F00}, [] { move<B>(Dn(0), PreDec(7)); }},
        {"MOVE.W 4(A2),$D92A.w",
         {0x31EA, 0x0004, 0xD92A},
         [] { move<W>(Disp(2, 4), AbsW(0xFFD92A)); }},
        {"MOVE.L #imm,$FF0100",
         {0x23FC, 0x1234, 0x5678, 0x00FF, 0x0100},
         [] { move<L>(Imm(0x12345678), AbsL(0xFF0100)); }},
        {"MOVE.W 2(A3,D0.W),D4", {0x3833, 0x0002}, [] { move<W>(Idx(3, 2, Dn(0)), Dn(4)); }},
        {"MOVE.B -1(A3,A1.L),D4", {0x1833, 0x98FF}, [] { move<B>(Idx(3, -1, An(1), L), Dn(4)); }},
        {"MOVEA.W D1,A4", {0x3841}, [] { movea<W>(Dn(1), An(4)); }},
        {"MOVEA.L (A7)+,A0", {0x205F}, [] { movea<L>(PostInc(7), An(0)); }},
        {"LEA $D92C.w,A0", {0x41F8, 0xD92C}, [] { lea(AbsW(0xD92C), An(0)); }},
        {"LEA 8(A7),A7", {0x4FEF, 0x0008}, [] { lea(Disp(7, 8), An(7)); }},
        {"PEA (A1)", {0x4851}, [] { pea(Ind(1)); }},
        {"CLR.W (A0)+", {0x4258}, [] { clr<W>(PostInc(0)); }},
        {"CLR.L D5", {0x4285}, [] { clr<L>(Dn(5)); }},
        {"TST.B 3(A1)", {0x4A29, 0x0003}, [] { tst<B>(Disp(1, 3)); }},
        {"ADD.W D1,D0", {0xD041}, [] { add<W>(Dn(1), Dn(0)); }},
        {"ADD.L (A0)+,D2", {0xD498}, [] { add<L>(PostInc(0), Dn(2)); }},
        {"ADD.W D0,(A1)", {0xD151}, [] { add<W>(Dn(0), Ind(1)); }},
        {"SUB.B D1,-(A2)", {0x9322}, [] { sub<B>(Dn(1), PreDec(2)); }},
        {"AND.W #$00FF,D1", {0xC27C, 0x00FF}, [] { and_<W>(Imm(0xFF), Dn(1)); }},
        {"OR.L D0,4(A0)", {0x81A8, 0x0004}, [] { or_<L>(Dn(0), Disp(0, 4)); }},
        {"EOR.W D1,D2", {0xB342}, [] { eor<W>(Dn(1), Dn(2)); }},
        {"ADDI.W #$100,$D92A.w", {0x0678, 0x0100, 0xD92A}, [] { addi<W>(0x100, AbsW(0xFFD92A)); }},
        {"SUBI.L #1,D1", {0x0481, 0x0000, 0x0001}, [] { subi<L>(1, Dn(1)); }},
        {"ANDI.B #$0F,(A0)", {0x0210, 0x000F}, [] { andi<B>(0x0F, Ind(0)); }},
        {"ORI.W #$8000,D3", {0x0043, 0x8000}, [] { ori<W>(0x8000, Dn(3)); }},
        {"EORI.B #$FF,D0", {0x0A00, 0x00FF}, [] { eori<B>(0xFF, Dn(0)); }},
        {"ADDQ.W #1,D0", {0x5240}, [] { addq<W>(1, Dn(0)); }},
        {"ADDQ.L #2,A0", {0x5488}, [] { addq<L>(2, An(0)); }},
        {"SUBQ.W #8,A7", {0x514F}, [] { subq<W>(8, An(7)); }},
        {"SUBQ.B #1,2(A1)", {0x5329, 0x0002}, [] { subq<B>(1, Disp(1, 2)); }},
        {"ADDA.W D1,A0", {0xD0C1}, [] { adda<W>(Dn(1), An(0)); }},
        {"SUBA.L #4,A1", {0x93FC, 0x0000, 0x0004}, [] { suba<L>(Imm(4), An(1)); }},
        {"CMP.W (A0),D1", {0xB250}, [] { cmp<W>(Ind(0), Dn(1)); }},
        {"CMPA.W #$8000,A0", {0xB0FC, 0x8000}, [] { cmpa<W>(Imm(0x8000), An(0)); }},
        {"CMPI.B #3,(A1)+", {0x0C19, 0x0003}, [] { cmpi<B>(3, PostInc(1)); }},
        {"CMPM.W (A0)+,(A1)+", {0xB348}, [] { cmpm<W>(PostInc(0), PostInc(1)); }},
        {"NEG.W D1", {0x4441}, [] { neg<W>(Dn(1)); }},
        {"NEGX.B (A0)", {0x4010}, [] { negx<B>(Ind(0)); }},
        {"NOT.L D2", {0x4682}, [] { not_<L>(Dn(2)); }},
        {"EXT.W D1", {0x4881}, [] { ext<W>(Dn(1)); }},
        {"EXT.L D1", {0x48C1}, [] { ext<L>(Dn(1)); }},
        {"SWAP D2", {0x4842}, [] { swap(Dn(2)); }},
        {"EXG D0,A1", {0xC189}, [] { exg(Dn(0), An(1)); }},
        {"ADDX.W D1,D0", {0xD141}, [] { addx<W>(Dn(1), Dn(0)); }},
        {"SUBX.L -(A1),-(A0)", {0x9189}, [] { subx<L>(PreDec(1), PreDec(0)); }},
        {"ABCD D1,D0", {0xC101}, [] { abcd(Dn(1), Dn(0)); }},
        {"SBCD -(A1),-(A0)", {0x8109}, [] { sbcd(PreDec(1), PreDec(0)); }},
        {"NBCD D0", {0x4800}, [] { nbcd(Dn(0)); }},
        {"MULU #40,D0", {0xC0FC, 0x0028}, [] { mulu(Imm(40), Dn(0)); }},
        {"MULS D1,D2", {0xC5C1}, [] { muls(Dn(1), Dn(2)); }},
        {"DIVU #7,D2", {0x84FC, 0x0007}, [] { divu(Imm(7), Dn(2), kCode); }},
        {"DIVU #1,D2 overflows", {0x84FC, 0x0001}, [] { divu(Imm(1), Dn(2), kCode); }},
        {"DIVS D0,D1", {0x83C0}, [] { divs(Dn(0), Dn(1), kCode); }},
        {"LSL.W #4,D0", {0xE948}, [] { lsl<W>(Imm(4), Dn(0)); }},
        {"LSR.L #8,D1", {0xE089}, [] { lsr<L>(Imm(8), Dn(1)); }},
        {"ASL.W D0,D1", {0xE161}, [] { asl<W>(Dn(0), Dn(1)); }},
        {"ASR.B #8,D1", {0xE001}, [] { asr<B>(Imm(8), Dn(1)); }},
        {"ROL.B #1,D2", {0xE31A}, [] { rol<B>(Imm(1), Dn(2)); }},
        {"ROR.W D0,D3", {0xE07B}, [] { ror<W>(Dn(0), Dn(3)); }},
        {"ROXL.L #2,D1", {0xE591}, [] { roxl<L>(Imm(2), Dn(1)); }},
        {"ROXR.W #1,D1", {0xE251}, [] { roxr<W>(Imm(1), Dn(1)); }},
        {"LSR.W (A0)", {0xE2D0}, [] { lsr(Ind(0)); }},
        {"BTST #3,D1", {0x0801, 0x0003}, [] { btst(Imm(3), Dn(1)); }},
        {"BTST D0,(A1)", {0x0111}, [] { btst(Dn(0), Ind(1)); }},
        {"BSET #4,$DC5C.w", {0x08F8, 0x0004, 0xDC5C}, [] { bset(Imm(4), AbsW(0xDC5C)); }},
        {"BCLR #4,$DC5C.w", {0x08B8, 0x0004, 0xDC5C}, [] { bclr(Imm(4), AbsW(0xDC5C)); }},
        {"BCHG D0,D1", {0x0141}, [] { bchg(Dn(0), Dn(1)); }},
        {"BCLR D2,D3", {0x0583}, [] { bclr(Dn(2), Dn(3)); }},
        {"SEQ D0", {0x57C0}, [] { scc(kEq, Dn(0)); }},
        {"SCS (A0)", {0x55D0}, [] { scc(kCs, Ind(0)); }},
        {"ST $D92A.w", {0x50F8, 0xD92A}, [] { scc(kT, AbsW(0xD92A)); }},
        {"TAS (A1)", {0x4AD1}, [] { tas(Ind(1)); }},
        {"MOVEM.L D0-D1/A0,-(A7)",
         {0x48E7, 0xC080},
         [] { movem_to<L>(kD0 | kD1 | kA0, PreDec(7)); }},
        {"MOVEM.W (A7)+,D0/A1", {0x4C9F, 0x0201}, [] { movem_from<W>(PostInc(7), kD0 | kA1); }},
        {"MOVEM.L D2/D3,4(A0)",
         {0x48E8, 0x000C, 0x0004},
         [] { movem_to<L>(kD2 | kD3, Disp(0, 4)); }},
        {"MOVEM.W (A1),D4-D5", {0x4C91, 0x0030}, [] { movem_from<W>(Ind(1), kD4 | kD5); }},
        {"MOVE SR,-(A7)", {0x40E7}, [] { move_from_sr(PreDec(7)); }},
        {"MOVE #$2700,SR", {0x46FC, 0x2700}, [] { move_to_sr(Imm(0x2700)); }},
        {"MOVE D0,CCR", {0x44C0}, [] { move_to_ccr(Dn(0)); }},
        {"ORI #$0700,SR", {0x007C, 0x0700}, [] { ori_sr(0x0700); }},
        {"ANDI #$F8FF,SR", {0x027C, 0xF8FF}, [] { andi_sr(0xF8FF); }},
        {"ANDI #$FE,CCR", {0x023C, 0x00FE}, [] { andi_ccr(0xFE); }},
        {"NOP", {0x4E71}, [] { nop(); }},
    };
    // Across the three settings each of the five flags is once set and at least once clear. ADDX,
    // SUBX, NEGX, the BCD rows and ROXL need that for X and Z, and Scc for its condition.
    for (const OpCase &c : cases)
        for (uint16_t ccr : {uint16_t{0}, uint16_t{kSrX | kSrZ}, uint16_t{kSrN | kSrV | kSrC}})
            check(c, ccr);
}

// Branches and loops: the taken/not-taken answers follow the floor's
// next address, and both are charged the fixed figures.
TEST_F(RecompOps, BranchesAnswerAsTheFloorAndChargeFixedFigures) {
    struct Case {
        const char *what;
        std::vector<uint16_t> words;
        // Answers whether the branch is taken; the caller in translated code acts on that answer.
        std::function<bool()> native;
        // Written out by hand and compared both with the cycles charged and with the native table,
        // so the three must agree.
        uint32_t cycles;
    } const cases[] = {
        {"BNE.S", {0x6610}, [] { return bne(); }, 10},
        {"BEQ.W", {0x6700, 0x0010}, [] { return beq(); }, 10},
        {"BGT.S", {0x6E10}, [] { return bgt(); }, 10},
        {"BLS.S", {0x6310}, [] { return bls(); }, 10},
        {"DBF D0", {0x51C8, 0xFFFE}, [] { return dbf(Dn(0)); }, 10},
        {"DBEQ D2", {0x57CA, 0xFFFE}, [] { return dbcc(kEq, Dn(2)); }, 10},
    };
    for (const Case &c : cases) {
        for (uint16_t ccr : {uint16_t{0}, uint16_t{kSrZ}, uint16_t{kSrN | kSrC}}) {
            // DBcc counts in the low word only. From 0 it wraps to 0xFFFF and falls through, from
            // 1 it reaches 0 and branches, and 0x00050000 must become 0x0005FFFF and fall through
            // with the upper half untouched. DBEQ with Z set stops without counting.
            for (uint32_t d : {0u, 1u, 0x00050000u}) {
                SCOPED_TRACE(std::string(c.what) + " ccr " + std::to_string(ccr));
                for (size_t i = 0; i < c.words.size(); ++i) {
                    g_rom[kCode + 2 * i] = static_cast<uint8_t>(c.words[i] >> 8);
                    g_rom[kCode + 2 * i + 1] = static_cast<uint8_t>(c.words[i]);
                }
                // The two loop rows count in different registers, so both get the value.
                g_cpu.D[0] = g_cpu.D[2] = d;
                g_cpu.SR = ccr;
                // Registers are enough here, because none of these instructions writes memory.
                const CpuContext before = g_cpu;
                DecodedInsn ins;
                m68k_decode(kCode, &ins);
                uint32_t next = 0;
                ASSERT_EQ(exec_one(&ins, &next), 0);
                const CpuContext floor = g_cpu;
                g_cpu = before;
                const uint32_t cycles = g_audio_cycle_counter;
                const bool taken = c.native();
                // The floor gives an address and the native call a bool. They can be compared
                // because no target in the table equals its own fall-through address.
                EXPECT_EQ(taken, next == ins.target);
                EXPECT_EQ(g_cpu.D[0], floor.D[0]);
                EXPECT_EQ(g_cpu.D[2], floor.D[2]);
                EXPECT_EQ(g_audio_cycle_counter - cycles, c.cycles);
                EXPECT_EQ(c.cycles, m68k_native_cycles(m68k_form_of(ins)));
            }
        }
    }
}

// A7 moved by a routine's own instructions counts toward the net stack
// movement an RTS unwinds; MOVEM over foreign data may opt out.
TEST_F(RecompOps, StackMovesCountTowardTheNetMovement) {
    g_cpu.A[7] = 0xFFF000;
    // Counts bytes popped as positive and bytes pushed as negative, starting from zero for this
    // routine.
    g_split_sp_popped = 0;
    move<L>(Dn(0), PreDec(7));
    EXPECT_EQ(g_split_sp_popped, -4);
    // The running total is -4 + 8 = 4; the LEA below then takes 2 off again.
    addq<L>(8, An(7));
    EXPECT_EQ(g_split_sp_popped, 4);
    lea(Disp(7, -2), An(7));
    EXPECT_EQ(g_split_sp_popped, 2);
    move<B>(PostInc(7), Dn(1));
    EXPECT_EQ(g_split_sp_popped, 4) << "a byte moves A7 by 2";
    // With false as the last argument A7 still advances by 8, but the count stays at 4.
    movem_from<L>(PostInc(7), kD0 | kD1, false);
    EXPECT_EQ(g_split_sp_popped, 4);
    // The real movement is -4 + 8 - 2 + 2 + 8 = 12 bytes, 8 more than the count shows.
    EXPECT_EQ(g_cpu.A[7], 0xFFF00Cu);
}

// A stack reload that drops call levels: a routine two calls deep continues
// at a handler that reloads A7 from where the outer routine stored it; the
// two native levels unwind and the outer routine's call answers true, so it
// goes on at its own level; reached there by a branch, the same reload drops
// nothing and the handler goes on itself.
constexpr uint32_t kSavedStack = 0xFF0100;
// s_handled counts runs that got past the reload in the handler, and s_resumed counts the times
// the call in outer answered true. They are globals because the routines are plain functions
// without arguments.
int s_handled, s_resumed;

void reloading_handler() {
    // True means that call levels were dropped. The native function must then return at once,
    // without an rts, so that its callers can unwind.
    if (movea_stack_reload(AbsL(kSavedStack))) return;
    ++s_handled;
    rts();
}
void level_two() { bra_to(to(0x002000, reloading_handler)); }
void level_one() {
    // A true answer says this level is dropped as well, so it returns without running its own rts.
    if (bsr_w(0x001100, to(0x001200, level_two))) return;
    rts();
}
void outer() {
    // The store has to come before the call: it records A7 at outer's own level, which the handler
    // reloads two calls further down.
    move<L>(An(7), AbsL(kSavedStack));
    // Each of the two calls pushed 4 bytes, so the reload moves A7 up by 8 and drops both. Outer
    // does not return here, since the saved stack is its own.
    if (bsr_w(0x001000, to(0x001100, level_one))) ++s_resumed;
    // The second visit to the handler. A7 already equals the saved value, so the reload answers
    // false, and the handler's rts returns for outer.
    bra_to(to(0x002000, reloading_handler));
}

TEST_F(RecompOps, StackReloadUnwindsTheLevelsItDrops) {
    // The counters outlive a test run, so they are cleared before the call.
    s_handled = 0;
    s_resumed = 0;
    const tvxq_test::GuestCallResult r = tvxq_test::GuestCall().a(7, 0xFFF000).run(0x003000, outer);
    EXPECT_EQ(s_resumed, 1);
    EXPECT_EQ(s_handled, 1) << "only the reload that dropped nothing goes on in the handler";
    // No unwinding may be left over once outer has returned to its caller.
    EXPECT_EQ(r.unwind, 0);
    EXPECT_TRUE(r.returned_to_slot());
    // Outer stored A7 before pushing anything, so the saved value is the address of the stack slot
    // that holds its return address.
    EXPECT_EQ(m68k_read32(kSavedStack), r.slot);
}

// A routine that sets up a fresh stack moves A7 without it counting; MOVE
// to USP and MOVEP, which the floor refuses, against their 68000 results.
TEST_F(RecompOps, StackResetUspAndMovep) {
    g_cpu.A[7] = 0xFFF000;
    g_split_sp_popped = 0;
    // Without the last argument a LEA into A7 adds its distance to the count, as the test of net
    // movement shows.
    lea(AbsW(0xFFFDC0), An(7), kStackReset);
    movea<L>(Imm(0xFFFFFDC0), An(7), kStackReset);
    EXPECT_EQ(g_cpu.A[7], 0xFFFFFDC0u);
    EXPECT_EQ(g_split_sp_popped, 0);
    // 8 for LEA with a short absolute address and 12 for MOVEA.L with an immediate. The counter is
    // compared with no baseline, so these must be the first instructions charged in the test.
    EXPECT_EQ(g_audio_cycle_counter, 8u + 12u);

    g_cpu.A[6] = 0x1234;
    move_to_usp(An(6));
    EXPECT_EQ(g_cpu.USP, 0x1234u);

    g_cpu.D[0] = 0x000E33A6;
    // An odd address is allowed for MOVEP, because it moves single bytes.
    g_cpu.A[0] = 0xFF2001;
    // Z is set beforehand, so a MOVEP that touched the flags would show up at the end.
    g_cpu.SR = 0x2704;
    const uint32_t before = g_audio_cycle_counter;
    movep_to<L>(Dn(0), Disp(0, 0));
    // The four bytes go to every other address, highest first; the bytes between them must still
    // be zero.
    const uint8_t want[8] = {0x00, 0, 0x0E, 0, 0x33, 0, 0xA6, 0};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(g_ram[0x2001 + i], want[i]) << i;
    g_cpu.D[1] = 0xFFFFFFFF;
    // Reads the bytes at offsets 4 and 6, which are 0x33 and 0xA6, into the low word. The upper
    // half of D1 must stay 0xFFFF.
    movep_from<W>(Disp(0, 4), Dn(1));
    EXPECT_EQ(g_cpu.D[1], 0xFFFF33A6u);
    EXPECT_EQ(g_cpu.SR, 0x2704) << "MOVEP leaves the flags";
    // 24 cycles for the long form and 16 for the word form.
    EXPECT_EQ(g_audio_cycle_counter - before, 24u + 16u);
}

// A span charges its instructions in one step when ready, one by one when
// not, and counts every instruction either way.
TEST_F(RecompOps, SpanBatchesRegisterRuns) {
    // Far above the 16 cycles of this run, so that the span can be charged in one step.
    g_vblank_threshold = 100000;
    {
        // The span closes at the end of this block, so the counters are read after it.
        Span span;
        moveq(1, Dn(0));
        lea(AbsW(0xD92C), An(1));
        add<W>(Dn(0), Dn(1));
    }
    EXPECT_EQ(g_native_span_count, 1u);
    EXPECT_EQ(g_native_insn_count, 3u);
    EXPECT_EQ(g_audio_cycle_counter, 4u + 8u + 4u);
    EXPECT_EQ(g_cpu.A[1], 0xFFFFD92Cu);
}

// Runs longer than the span record: every instruction is charged once and
// in order, whether the run is charged in steps of the record or one by one.
// After each instruction the cycles charged so far are those of the first
// instructions charged, and once it closes the run is charged whole.
TEST_F(RecompOps, LongRunsAreChargedInOrderAndWhole) {
    struct Case {
        uint32_t length;
        bool ready;
    } cases[] = {{2, true},   {31, true},  {32, true},  {33, true},  {64, true},
                 {65, true},  {200, true}, {2, false},  {32, false}, {33, false},
                 {40, false}, {64, false}, {97, false}, {200, false}};
    // A reference to shared state, so the settings made in the loop outlast it and are put back at
    // the end.
    NativeRegisterBudget &b = g_native_register_budget;
    for (const Case &c : cases) {
        tvxq_test::guest_reset();
        g_vblank_threshold = 0xF0000000u;  // no check inside these runs
        g_cycle_accumulator = 300000;
        // 0 lets the span charge in steps, 1 makes it charge the instructions one by one.
        b.chunk_mode = c.ready ? 0 : 1;
        b.divisor = 2;  // a budget the span-ready test cannot take a run from
        // Entry k is the cost of the first k instructions, so it has one entry more than the run.
        // The costs begin 4, 11, 5, 12, which makes the entries 0, 4, 15, 20, 32; neighbouring
        // costs differ, so charging out of order gives a sum that does not match.
        std::vector<uint32_t> prefix{0};
        for (uint32_t i = 0; i < c.length; ++i) prefix.push_back(prefix.back() + 4 + (i * 7) % 13);
        const uint32_t c0 = g_audio_cycle_counter;
        const uint64_t n0 = g_native_insn_count;
        bool in_order = true, held = true;
        {
            Span span;
            for (uint32_t i = 0; i < c.length; ++i) {
                detail::charge(prefix[i + 1] - prefix[i]);
                // How many instructions have been charged so far, which can lag behind the number
                // taken while the span holds some back.
                const uint64_t done = g_native_insn_count - n0;
                // The bound is tested first, which keeps the index inside the table: i + 1 is at
                // most the run length, the last entry.
                in_order &= done <= i + 1 && g_audio_cycle_counter - c0 == prefix[done];
                held &= done <= i;  // the instruction just taken waits in the record
            }
        }
        EXPECT_TRUE(in_order) << c.length << (c.ready ? " ready" : " one by one");
        EXPECT_TRUE(held) << c.length << ": charged as it was taken, inside the open run";
        // Read after the span has closed, when whatever it still held must have been charged too.
        EXPECT_EQ(g_audio_cycle_counter - c0, prefix.back()) << c.length;
        EXPECT_EQ(g_native_insn_count - n0, c.length) << c.length;
        EXPECT_FALSE(detail::g_span.open);
    }
    // Puts back the shared budget settings that the cases changed, for the tests that run later.
    b.chunk_mode = 0;
    b.divisor = 1;
}

}  // namespace
