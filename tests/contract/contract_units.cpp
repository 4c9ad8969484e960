#include "tests/contract/contract_units.h"

#include "runtime/recomp_contract.h"
#include "tests/support/synthetic_rom.h"

namespace contract_test {

void install_programs() {
    tvxq_test::SyntheticRom rom;
    rom.put_words(0x001000, {0x2017, 0x4E75});
    rom.put_words(0x001100, {0x3F3C, 0x0005, 0x4EB9, 0x0000, 0x1200, 0x7201, 0x4E75});
    rom.put_words(0x001200, {0x302F, 0x0004, 0x2F57, 0x0002, 0x548F, 0x4E75});
    rom.put_words(0x001300, {0x4EB9, 0x0000, 0x1400, 0x0007, 0x7407, 0x4E75});
    rom.put_words(0x001400, {0x2057, 0x3618, 0x2E88, 0x4E75});
    rom.put_words(0x001500, {0x4EB9, 0x0000, 0x1600, 0x7809, 0x4E75});
    rom.put_words(0x001600, {0x5297, 0x4E75});
    rom.put_words(0x001800, {0x4EB9, 0x0000, 0x1700, 0x7809, 0x4E75});
    rom.put_words(0x001700, {0x2EBC, 0x0000, 0x0100, 0x4E75});
    rom.put_words(0x001A00, {0x4EB9, 0x0000, 0x1900, 0x7809, 0x4E75});
    rom.put_words(0x001900, {0x2EBC, 0x0020, 0x0000, 0x4E75});
    rom.put_words(0x001B00, {0x4EB9, 0x0000, 0x1C00, 0x7A01, 0x4E75});
    rom.put_words(0x001C00, {0x4EB9, 0x0000, 0x1D00, 0x7C02, 0x4E75});
    rom.put_words(0x001D00, {0x588F, 0x4E75});
    rom.put_words(0x001E00, {0x45F9, 0x0000, 0x1F00, 0x4E92, 0x7203, 0x4E75});
    rom.put_words(0x001F00, {0x3C3C, 0x1234, 0x4E75});
    rom.put_words(0x002000, {0x7E01, 0x6000, 0x00FC});
    rom.put_words(0x002100, {0x5247, 0x4E75});
    rom.install();
}

tvxq_test::GuestTable all_units() {
    tvxq_test::GuestTable t;
    t.add(0x001000, func_001000).add(0x001100, func_001100).add(0x001200, func_001200);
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
    if (recomp_jsr(0x001104, 0x00110A, 0x001200, func_001200)) return;
    moveq(1, 1);
    return recomp_rts();
}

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
    if (recomp_jsr(0x001C00, 0x001C06, 0x001D00, func_001D00)) return;
    moveq(6, 2);
    return recomp_rts();
}

void func_001D00(void) {
    recomp_sp_add(4);  // ADDQ.L #4,A7: drops the caller's return address
    recomp_step(8);
    return recomp_rts();
}

void func_001E00(void) {
    g_cpu.A[2] = 0x001F00;  // LEA $001F00,A2
    recomp_step(12);
    if (recomp_call_dynamic(0x001E06, 0x001E08, g_cpu.A[2])) return;  // JSR (A2)
    moveq(1, 3);
    return recomp_rts();
}

void func_001F00(void) {
    recomp_set_d(6, 0x1234, kSizeW);  // MOVE.W #$1234,D6
    recomp_flags_logic(0x1234, kSizeW);
    recomp_step(8);
    return recomp_rts();
}

void func_002000(void) {
    moveq(7, 1);
    return recomp_tail(0x002100, func_002100, kCyclesBra);  // BRA.W $002100
}

void func_002100(void) {
    recomp_set_d(7, recomp_add(1, g_cpu.D[7], kSizeW), kSizeW);  // ADDQ.W #1,D7
    recomp_step(4);
    return recomp_rts();
}

}  // extern "C"
