// Palette buffer, CRAM upload and fades: ROM $01BF70-$01C08F.
//
// The game keeps all 64 colours in palette_buffer and either uploads the copy
// at once or lets the vertical-blank handler walk CRAM towards it, one colour
// component per frame, driven by palette_fade_counter.
#include "game/rom_01bf1e_ops.h"

using namespace rom01bf1e;

namespace {

constexpr uint16_t kUploadNow = 100;  // counter value: upload at the next vertical blank
constexpr uint16_t kFadeSteps = 24;   // highest counter value that steps

}  // namespace

extern "C" {

void func_01BFD0(void);
void func_01BFB2(void);

// Fade to black with the colours kept: the buffer is emptied on the guest
// stack, faded to, and put back long by long.
void func_01BF70(void) {
    recomp_movem_predec(7, kD0 | kA0, true);  // MOVEM.L D0/A0,-(SP)
    recomp_step(recomp_movem_cycles(2, true, true));
    g_cpu.A[0] = lea_w(kPaletteBuffer);  // LEA $D92C.w,A0
    recomp_step(8);
    moveq(0, 31);
    recomp_step(4);
    do {
        const uint32_t v = m68k_read32(g_cpu.A[0]);  // MOVE.L (A0),-(SP)
        recomp_push32(v);
        recomp_flags_logic(v, kSizeL);
        recomp_step(20);
        clr_mem32(g_cpu.A[0]);  // CLR.L (A0)+
        g_cpu.A[0] += 4;
        recomp_step(20);
    } while (recomp_dbf(0));
    m68k_write16(kFadeCounter, kFadeSteps);  // MOVE.W #24,$D92A.w
    recomp_flags_logic(kFadeSteps, kSizeW);
    recomp_step(16);
    if (recomp_bsr(0x01BF88, 0x01BF8C, 0x01BFB2, func_01BFB2)) return;
    moveq(0, 31);
    recomp_step(4);
    do {
        const uint32_t v = recomp_pop32();  // MOVE.L (SP)+,-(A0)
        g_cpu.A[0] -= 4;
        m68k_write32(g_cpu.A[0], v);
        recomp_flags_logic(v, kSizeL);
        recomp_step(20);
    } while (recomp_dbf(0));
    recomp_movem_postinc(7, kD0 | kA0, true);
    recomp_step(recomp_movem_cycles(2, true, false));
    recomp_rts();
}

// Black palette at once: clears the buffer and uploads it.
void func_01BF9A(void) {
    recomp_push32(g_cpu.A[0]);  // MOVE.L A0,-(SP)
    recomp_flags_logic(g_cpu.A[0], kSizeL);
    recomp_step(12);
    g_cpu.A[0] = lea_w(kPaletteBuffer);  // LEA $D92C.w,A0
    recomp_step(8);
    for (;;) {
        clr_mem32(g_cpu.A[0]);  // CLR.L (A0)+
        g_cpu.A[0] += 4;
        recomp_step(20);
        recomp_cmp(lea_w(kPaletteBuffer + 128), g_cpu.A[0], kSizeL);  // CMPA.L #$FFFFD9AC,A0
        recomp_step(14);
        const bool again = !(g_cpu.SR & kSrZ);  // BNE.S
        recomp_step(kCyclesBcc);
        if (!again) break;
    }
    if (recomp_bsr(0x01BFAA, 0x01BFAE, 0x01BFD0, func_01BFD0)) return;
    g_cpu.A[0] = recomp_pop32();  // MOVEA.L (SP)+,A0
    recomp_step(12);
    recomp_rts();
}

// Waits with the vertical blank let in until the fade has ended.
void func_01BFB2(void) {
    recomp_push16(g_cpu.SR);  // MOVE SR,-(SP)
    recomp_step(14);
    const uint16_t flags = m68k_read16(kDisplayFlags);  // MOVE.W $DC5C.w,-(SP)
    recomp_push16(flags);
    recomp_flags_logic(flags, kSizeW);
    recomp_step(16);
    bclr_mem(kDisplayFlags, 4);  // the handler may use the VDP while we wait
    recomp_step(20);
    recomp_move_sr(0x2500);
    for (;;) {
        const uint16_t n = m68k_read16(kFadeCounter);  // TST.W $D92A.w
        recomp_flags_logic(n, kSizeW);
        recomp_step(12);
        recomp_step(kCyclesBcc);  // BPL.S back
        if (n & 0x8000) break;
        // Only the vertical-blank handler moves the counter: give it the frame.
        recomp_irq_poll_yield();
    }
    const uint16_t saved = recomp_pop16();  // MOVE.W (SP)+,$DC5C.w
    m68k_write16(kDisplayFlags, saved);
    recomp_flags_logic(saved, kSizeW);
    recomp_step(16);
    recomp_move_sr(recomp_pop16());  // MOVE (SP)+,SR
    recomp_rts();
}

// Uploads the whole buffer to CRAM and ends any fade.
void func_01BFD0(void) {
    recomp_movem_predec(7, kD0 | kA0 | kA1, true);
    recomp_step(recomp_movem_cycles(3, true, true));
    hold_vdp();
    g_cpu.A[1] = lea_w(kPaletteBuffer);  // LEA $D92C.w,A1
    g_cpu.A[0] = kVdpData;        // LEA $C00000,A0
    recomp_span<8, 12>();
    m68k_write32(g_cpu.A[0] + 4, 0xC0000000u);  // MOVE.L #$C0000000,4(A0): CRAM write at 0
    recomp_flags_logic(0xC0000000u, kSizeL);
    recomp_step(24);
    moveq(0, 31);
    recomp_step(4);
    do {
        const uint32_t v = m68k_read32(g_cpu.A[1]);  // MOVE.L (A1)+,(A0)
        g_cpu.A[1] += 4;
        m68k_write32(g_cpu.A[0], v);
        recomp_flags_logic(v, kSizeL);
        recomp_step(20);
    } while (recomp_dbf(0));
    // ST $D92A.w: only the high byte goes negative, the low byte stays.
    m68k_write8(kFadeCounter, 0xFF);
    recomp_step(16);
    release_vdp();
    recomp_movem_postinc(7, kD0 | kA0 | kA1, true);
    recomp_step(recomp_movem_cycles(3, true, false));
    recomp_rts();
}

// The vertical-blank palette step: one component of every colour moves one
// step towards the buffer (blue, green, red in turn as the counter falls).
void func_01C006(void) {
    uint16_t n = m68k_read16(kFadeCounter);  // TST.W $D92A.w
    recomp_flags_logic(n, kSizeW);
    recomp_step(12);
    recomp_step(kCyclesBcc);  // BMI.S .ret
    if (n & 0x8000) return recomp_rts();
    n = m68k_read16(kFadeCounter);  // CMPI.W #100,$D92A.w
    recomp_cmp(kUploadNow, n, kSizeW);
    recomp_step(16);
    if (n == kUploadNow) return recomp_tail(0x01BFD0, func_01BFD0, kCyclesBcc);  // BEQ.S
    recomp_step(kCyclesBcc);
    n = m68k_read16(kFadeCounter);  // SUBQ.W #1,$D92A.w
    n = static_cast<uint16_t>(recomp_sub(1, n, kSizeW));
    m68k_write16(kFadeCounter, n);
    recomp_step(16);
    recomp_step(kCyclesBcc);  // BMI.S .ret
    if (n & 0x8000) return recomp_rts();
    moveq(0, 0);
    recomp_step(4);
    move_d(0, m68k_read16(kFadeCounter), kSizeW);  // MOVE.W $D92A.w,D0
    recomp_step(12);
    recomp_cmp(kFadeSteps, g_cpu.D[0], kSizeW);  // CMPI.W #24,D0
    if ((g_cpu.D[0] & 0xFFFF) > kFadeSteps) {
        recomp_span<8, kCyclesBcc>();  // BHI.S .ret
        return recomp_rts();
    }
    recomp_span<8, kCyclesBcc>();
    recomp_divu(0x01C026, 0, 3);  // DIVU #3,D0
    recomp_step(recomp_divu_cycles(kEaImm));
    g_cpu.D[0] = g_cpu.D[0] >> 16 | g_cpu.D[0] << 16;  // SWAP D0: the remainder
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(4);
    lsl_d(0, 2, kSizeW);  // LSL.W #2,D0: 4 x component
    recomp_step(shift_cycles(2, kSizeW));
    const uint32_t k = g_cpu.D[0] & 63;
    moveq(1, 2);
    recomp_step(4);
    lsl_d(1, k, kSizeW);  // LSL.W D0,D1: the step
    recomp_step(shift_cycles(k, kSizeW));
    moveq(2, 14);
    recomp_step(4);
    lsl_d(2, k, kSizeW);  // LSL.W D0,D2: the component mask
    recomp_step(shift_cycles(k, kSizeW));
    move_d(3, g_cpu.D[2], kSizeW);  // MOVE.W D2,D3
    recomp_step(4);
    recomp_set_d(3, ~g_cpu.D[3], kSizeW);  // NOT.W D3
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(4);
    g_cpu.A[1] = lea_w(kPaletteBuffer);  // LEA $D92C.w,A1
    recomp_step(8);
    g_cpu.A[0] = kVdpData;  // LEA $C00000,A0
    recomp_step(12);
    moveq(4, 0x20);  // MOVEQ #$20,D4: CRAM read of address 0
    recomp_step(4);
    moveq(7, 63);
    recomp_step(4);
    const uint16_t step = static_cast<uint16_t>(g_cpu.D[1]);
    const uint16_t mask = static_cast<uint16_t>(g_cpu.D[2]);
    const uint16_t keep = static_cast<uint16_t>(g_cpu.D[3]);
    do {
        m68k_write32(g_cpu.A[0] + 4, g_cpu.D[4]);  // MOVE.L D4,4(A0): CRAM read at a
        recomp_flags_logic(g_cpu.D[4], kSizeL);
        recomp_step(16);
        move_d(5, m68k_read16(g_cpu.A[0]), kSizeW);  // MOVE.W (A0),D5: the colour in CRAM
        recomp_step(8);
        move_d(6, m68k_read16(g_cpu.A[1]), kSizeW);  // MOVE.W (A1)+,D6: the buffer's colour
        g_cpu.A[1] += 2;
        recomp_step(8);
        const uint16_t target = static_cast<uint16_t>(g_cpu.D[6] & mask);  // AND.W D2,D6
        recomp_set_d(6, target, kSizeW);
        const uint16_t now = static_cast<uint16_t>(g_cpu.D[5] & mask);  // MOVE.W D5,D0; AND.W D2,D0
        recomp_set_d(0, now, kSizeW);
        recomp_cmp(target, now, kSizeW);  // CMP.W D6,D0
        if (now == target) {
            // BEQ.S .next
            g_cpu.D[4] = recomp_add(0x20000, g_cpu.D[4], kSizeL);  // ADDI.L #$20000,D4
            recomp_span<4, 4, 4, 4, kCyclesBcc, 16>();
        } else {
            uint16_t moved;
            if (static_cast<int16_t>(now) < static_cast<int16_t>(target)) {
                moved = static_cast<uint16_t>(recomp_add(step, now, kSizeW));  // BLT.S .up; ADD.W D1,D0
                recomp_set_d(0, moved, kSizeW);
                recomp_set_d(5, g_cpu.D[5] & keep, kSizeW);  // AND.W D3,D5
                recomp_set_d(5, g_cpu.D[5] | moved, kSizeW);  // OR.W D0,D5
                g_cpu.D[6] = g_cpu.D[4] ^ 0xC0000020u;  // MOVE.L D4,D6; EORI.L #$C0000020,D6
                recomp_flags_logic(g_cpu.D[6], kSizeL);
                recomp_span<4, 4, 4, 4, kCyclesBcc, kCyclesBcc, 4, 4, 4, 4, 16>();
            } else {
                moved = static_cast<uint16_t>(recomp_sub(step, now, kSizeW));  // SUB.W D1,D0; BRA.S .put
                recomp_set_d(0, moved, kSizeW);
                recomp_set_d(5, g_cpu.D[5] & keep, kSizeW);
                recomp_set_d(5, g_cpu.D[5] | moved, kSizeW);
                g_cpu.D[6] = g_cpu.D[4] ^ 0xC0000020u;
                recomp_flags_logic(g_cpu.D[6], kSizeL);
                recomp_span<4, 4, 4, 4, kCyclesBcc, kCyclesBcc, 4, kCyclesBra, 4, 4, 4, 16>();
            }
            m68k_write32(g_cpu.A[0] + 4, g_cpu.D[6]);  // MOVE.L D6,4(A0): CRAM write at a
            recomp_flags_logic(g_cpu.D[6], kSizeL);
            recomp_step(16);
            m68k_write16(g_cpu.A[0], static_cast<uint16_t>(g_cpu.D[5]));  // MOVE.W D5,(A0)
            recomp_flags_logic(g_cpu.D[5], kSizeW);
            recomp_step(8);
            g_cpu.D[4] = recomp_add(0x20000, g_cpu.D[4], kSizeL);  // .next: ADDI.L #$20000,D4
            recomp_step(16);
        }
    } while (recomp_dbf(7));
    recomp_rts();
}

}  // extern "C"
