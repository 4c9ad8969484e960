/*
 * Holds the same guest routines in two forms: install_programs assembles their 68000 text into an
 * image, and the func_ units replay those instructions in C++ on g_cpu and guest memory. all_units
 * ties entry addresses to units. Control passes between units through the call and tail helpers,
 * and the longword at A7, which several callees rewrite or drop, decides where a caller resumes.
 * When a call helper returns nonzero, the calling unit has to return at once, because control does
 * not go on behind that call. Text and units mirror each other, so a change to one needs the same
 * change in the other.
 */
#include "tests/contract/contract_units.h"

#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/asm68k.h"
#include "tests/support/synthetic_rom.h"

namespace contract_test {

using tvxq_test::Asm68k;

// Instruction lengths matter here: the units pass call sites and return addresses as constants, so
// adding or resizing an instruction ahead of a JSR shifts the numbers its unit must use.
void install_programs() {
    tvxq_test::SyntheticRom rom;
    Asm68k(0x001000, R"(
            MOVE.L  (SP),D0
            RTS
    )")
        .put(rom);
    Asm68k(0x001100, R"(
            MOVE.W  #5,-(SP)
            JSR     $001200
            MOVEQ   #1,D1
            RTS
    )")
        .put(rom);
    Asm68k(0x001200, R"(
            MOVE.W  4(SP),D0
            MOVE.L  (SP),2(SP)
            ADDQ.L  #2,SP
            RTS
    )")
        .put(rom);
    Asm68k(0x001300, R"(
            JSR     $001400
            DC.W    7                       ; the word the callee steps over
            MOVEQ   #7,D2
            RTS
    )")
        .put(rom);
    Asm68k(0x001400, R"(
            MOVEA.L (SP),A0
            MOVE.W  (A0)+,D3
            MOVE.L  A0,(SP)
            RTS
    )")
        .put(rom);
    Asm68k(0x001500, R"(
            JSR     $001600
            MOVEQ   #9,D4
            RTS
    )")
        .put(rom);
    Asm68k(0x001600, R"(
            ADDQ.L  #1,(SP)
            RTS
    )")
        .put(rom);
    Asm68k(0x001800, R"(
            JSR     $001700
            MOVEQ   #9,D4
            RTS
    )")
        .put(rom);
    Asm68k(0x001700, R"(
            MOVE.L  #$100,(SP)
            RTS
    )")
        .put(rom);
    Asm68k(0x001A00, R"(
            JSR     $001900
            MOVEQ   #9,D4
            RTS
    )")
        .put(rom);
    Asm68k(0x001900, R"(
            MOVE.L  #$200000,(SP)
            RTS
    )")
        .put(rom);
    Asm68k(0x001B00, R"(
            JSR     $001C00
            MOVEQ   #1,D5
            RTS
    )")
        .put(rom);
    Asm68k(0x001C00, R"(
            JSR     $001D00
            MOVEQ   #2,D6
            RTS
    )")
        .put(rom);
    Asm68k(0x001D00, R"(
            ADDQ.L  #4,SP
            RTS
    )")
        .put(rom);
    Asm68k(0x001E00, R"(
            LEA     $001F00,A2
            JSR     (A2)
            MOVEQ   #3,D1
            RTS
    )")
        .put(rom);
    Asm68k(0x001F00, R"(
            MOVE.W  #$1234,D6
            RTS
    )")
        .put(rom);
    Asm68k(0x002000, R"(
            MOVEQ   #1,D7
            BRA.W   $002100
    )")
        .put(rom);
    Asm68k(0x002100, R"(
            ADDQ.W  #1,D7
            RTS
    )")
        .put(rom);
    rom.install();
}

tvxq_test::GuestTable all_units() {
    tvxq_test::GuestTable t;
    t.add(0x001000, func_001000).add(0x001100, func_001100).add(0x001200, func_001200);
    // $001308 has a row although no program starts there: it lies inside the program at $001300,
    // and the row lets control enter behind the data word.
    t.add(0x001300, func_001300).add(0x001308, func_001308).add(0x001400, func_001400);
    t.add(0x001500, func_001500).add(0x001600, func_001600);
    t.add(0x001800, func_001800).add(0x001700, func_001700);
    t.add(0x001A00, func_001A00).add(0x001900, func_001900);
    t.add(0x001B00, func_001B00).add(0x001C00, func_001C00).add(0x001D00, func_001D00);
    t.add(0x001E00, func_001E00).add(0x001F00, func_001F00);
    t.add(0x002000, func_002000).add(0x002100, func_002100);
    return t;
}

}  // namespace contract_test

namespace {

// MOVEQ #v,Dn
inline void moveq(int dn, int8_t v) {
    // The byte is sign-extended to fill all 32 bits, so -1 gives $FFFFFFFF, and the flags are then
    // taken from the whole long.
    g_cpu.D[dn] = recomp_sext(static_cast<uint8_t>(v), kSizeB);
    recomp_flags_logic(g_cpu.D[dn], kSizeL);
    recomp_step(4);
}

// The tail of the three ignored-rewrite callers: MOVEQ #9,D4; RTS.
void moveq9_rts() {
    moveq(4, 9);
    recomp_rts();
}

}  // namespace

extern "C" {

void func_001000(void) {
    g_cpu.D[0] = m68k_read32(g_cpu.A[7]);  // MOVE.L (A7),D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(12);
    return recomp_rts();
}

void func_001100(void) {
    recomp_push16(0x0005);  // MOVE.W #5,-(A7)
    recomp_flags_logic(5, kSizeW);
    recomp_step(12);
    // The pushed-word move takes 4 bytes, so the JSR sits at $001104; it is 6 bytes long, which
    // makes the return address $00110A.
    if (recomp_jsr(0x001104, 0x00110A, 0x001200, func_001200)) return;
    moveq(1, 1);
    return recomp_rts();
}

// With S as A7 before the caller's push, A7 is now S-6: the return address fills S-6 to S-3 and
// the word S-2 to S-1. The word must be read first, since copying the return address to S-4
// overwrites it. A7 then becomes S-4, and RTS leaves it at S, with the argument gone.
void func_001200(void) {
    recomp_set_d(0, m68k_read16(g_cpu.A[7] + 4), kSizeW);  // MOVE.W 4(A7),D0
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(12);
    uint32_t ret = m68k_read32(g_cpu.A[7]);  // MOVE.L (A7),2(A7)
    m68k_write32(g_cpu.A[7] + 2, ret);
    recomp_flags_logic(ret, kSizeL);
    recomp_step(24);
    recomp_sp_add(2);  // ADDQ.L #2,A7
    recomp_step(8);
    return recomp_rts();
}

void func_001300(void) {
    // The pushed return address $001306 points at data. The callee moves it on to $001308, so the
    // rest of the routine lives in func_001308 instead of below this call.
    if (recomp_jsr(0x001300, 0x001306, 0x001400, func_001400)) return;
    // The word at $001306 is the callee's argument; it never runs.
    recomp_illegal(0x001306, 0x0007);
}

void func_001308(void) {
    moveq(2, 7);
    return recomp_rts();
}

void func_001400(void) {
    g_cpu.A[0] = m68k_read32(g_cpu.A[7]);  // MOVEA.L (A7),A0
    // No flag update here: MOVEA leaves the condition codes alone, unlike the two MOVEs that
    // follow.
    recomp_step(12);
    recomp_set_d(3, m68k_read16(g_cpu.A[0]), kSizeW);  // MOVE.W (A0)+,D3
    g_cpu.A[0] += 2;
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(8);
    m68k_write32(g_cpu.A[7], g_cpu.A[0]);  // MOVE.L A0,(A7)
    recomp_flags_logic(g_cpu.A[0], kSizeL);
    recomp_step(12);
    return recomp_rts();
}

void func_001500(void) {
    if (recomp_jsr(0x001500, 0x001506, 0x001600, func_001600)) return;
    return moveq9_rts();
}

// The caller's $001506 becomes $001507, an odd address no 68000 instruction can start at. The call
// site ignores it, so func_001500 still sets D4 to 9.
void func_001600(void) {
    uint32_t v = m68k_read32(g_cpu.A[7]);  // ADDQ.L #1,(A7)
    m68k_write32(g_cpu.A[7], recomp_add(1, v, kSizeL));
    recomp_step(20);
    return recomp_rts();
}

void func_001800(void) {
    if (recomp_jsr(0x001800, 0x001806, 0x001700, func_001700)) return;
    return moveq9_rts();
}

void func_001700(void) {
    m68k_write32(g_cpu.A[7], 0x00000100);  // MOVE.L #$00000100,(A7)
    recomp_flags_logic(0x100, kSizeL);
    recomp_step(20);
    return recomp_rts();
}

void func_001A00(void) {
    if (recomp_jsr(0x001A00, 0x001A06, 0x001900, func_001900)) return;
    return moveq9_rts();
}

void func_001900(void) {
    m68k_write32(g_cpu.A[7], 0x00200000);  // MOVE.L #$00200000,(A7)
    recomp_flags_logic(0x200000, kSizeL);
    recomp_step(20);
    return recomp_rts();
}

void func_001B00(void) {
    if (recomp_jsr(0x001B00, 0x001B06, 0x001C00, func_001C00)) return;
    moveq(5, 1);
    return recomp_rts();
}

void func_001C00(void) {
    // The nonzero result matters here: func_001D00 has returned past this routine, so D6 must not
    // become 2.
    if (recomp_jsr(0x001C00, 0x001C06, 0x001D00, func_001D00)) return;
    moveq(6, 2);
    return recomp_rts();
}

// On entry the stack holds $001C06 with $001B06 above it. Dropping four bytes makes RTS take
// $001B06, so D5 is set in func_001B00.
void func_001D00(void) {
    recomp_sp_add(4);  // ADDQ.L #4,A7: drops the caller's return address
    recomp_step(8);
    return recomp_rts();
}

void func_001E00(void) {
    g_cpu.A[2] = 0x001F00;  // LEA $001F00,A2
    recomp_step(12);
    // Only the address in A2 is handed over, with no routine pointer as in recomp_jsr, so the
    // target depends on the register's value at run time.
    if (recomp_call_dynamic(0x001E06, 0x001E08, g_cpu.A[2])) return;  // JSR (A2)
    moveq(1, 3);
    return recomp_rts();
}

void func_001F00(void) {
    // A word move keeps the upper half of D6, so this is no plain assignment to the register.
    recomp_set_d(6, 0x1234, kSizeW);  // MOVE.W #$1234,D6
    recomp_flags_logic(0x1234, kSizeW);
    recomp_step(8);
    return recomp_rts();
}

void func_002000(void) {
    moveq(7, 1);
    // A branch pushes nothing, so the RTS in func_002100 returns to the caller of this routine,
    // with the low word of D7 at 2.
    return recomp_tail(0x002100, func_002100, kCyclesBra);  // BRA.W $002100
}

void func_002100(void) {
    recomp_set_d(7, recomp_add(1, g_cpu.D[7], kSizeW), kSizeW);  // ADDQ.W #1,D7
    recomp_step(4);
    return recomp_rts();
}

}  // extern "C"
