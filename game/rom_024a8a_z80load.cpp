// The Z80 sound-driver load: the driver image copied to Z80 $0000, the 29
// sample-scaling tables computed into the top of Z80 RAM, then a held reset
// and a release so that the Z80 starts the new program.
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

namespace {

using game_ops::lo16;

constexpr uint32_t kBusReq = 0xA11100;
constexpr uint32_t kZ80Reset = 0xA11200;
constexpr uint32_t kZ80Ram = 0xA00000;
constexpr uint32_t kDriverImage = 0x025576;  // sound_driver_image, 689 bytes
constexpr uint32_t kSendFlag = 0xFFE8E6;

constexpr uint16_t kD0 = 1u << 0, kD1 = 1u << 1, kD2 = 1u << 2;
constexpr uint16_t kA0 = 1u << 8, kA1 = 1u << 9, kA2 = 1u << 10;
constexpr uint16_t kSaved = kD0 | kD1 | kD2 | kA0 | kA1 | kA2;

void write_port(uint32_t address, uint16_t v) {  // MOVE.W #v,address
    m68k_write16(address, v);
    recomp_flags_logic(v, kSizeW);
    recomp_step(20);
}

}  // namespace

extern "C" {

// The bare RTS that follows the last sequence-event handler; reached only by
// address, through the event table.
void func_0254A2(void) { recomp_rts(); }

// Driver load.
void func_0254A4(void) {
    recomp_movem_predec(7, kSaved, true);  // MOVEM.L D0-D2/A0-A2,-(SP)
    recomp_step(recomp_movem_cycles(6, true, true));
    if (recomp_bsr(0x0254A8, 0x0254AC, 0x02553A, nullptr)) return;
    write_port(kZ80Reset, 0x0100);  // reset released
    write_port(kBusReq, 0x0100);
    for (;;) {
        bool busy = m68k_read8(kBusReq) & 1;  // BTST #0,$A11100
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), busy ? 0 : kSrZ);
        recomp_step(20);
        recomp_step(kCyclesBcc);  // BNE
        if (!busy) break;
    }
    g_cpu.A[1] = kDriverImage;  // LEA $025576,A1
    recomp_step(12);
    g_cpu.A[2] = kZ80Ram;  // LEA $A00000,A2
    recomp_step(12);
    recomp_set_d(0, 688, kSizeW);  // MOVE.W #688,D0
    recomp_flags_logic(688, kSizeW);
    recomp_step(8);
    do {
        uint8_t b = m68k_read8(g_cpu.A[1]);  // MOVE.B (A1)+,(A2)+
        m68k_write8(g_cpu.A[2], b);
        g_cpu.A[1] += 1;
        g_cpu.A[2] += 1;
        recomp_flags_logic(b, kSizeB);
        recomp_step(12);
    } while (recomp_dbf(0));
    g_cpu.A[2] = kZ80Ram + 0x2000;  // LEA $A02000,A2
    recomp_step(12);
    g_cpu.D[2] = 50;  // MOVEQ #50,D2
    recomp_flags_logic(50, kSizeL);
    recomp_step(4);
    g_cpu.D[3] = 28;  // MOVE.L #28,D3
    recomp_flags_logic(28, kSizeL);
    recomp_step(12);
    do {
        recomp_set_d(0, 0x00FF, kSizeW);  // MOVE.W #$FF,D0
        recomp_flags_logic(0xFF, kSizeW);
        recomp_step(8);
        do {
            recomp_set_d(1, g_cpu.D[0], kSizeW);  // MOVE.W D0,D1
            recomp_step(4);
            recomp_set_d(1, recomp_sub(128, g_cpu.D[1], kSizeW), kSizeW);  // SUBI.W #128,D1
            recomp_step(8);
            int32_t p = static_cast<int16_t>(lo16(g_cpu.D[1])) * 50;  // MULS #50,D1
            g_cpu.D[1] = static_cast<uint32_t>(p);
            recomp_flags_logic(g_cpu.D[1], kSizeL);
            recomp_step(recomp_mul_cycles(kEaImm));
            recomp_divs(0x0254F8, 1, lo16(g_cpu.D[2]));  // DIVS D2,D1
            recomp_step(recomp_divs_cycles(kEaDn));
            recomp_set_d(1, recomp_add(128, g_cpu.D[1], kSizeW), kSizeW);  // ADDI.W #128,D1
            recomp_step(8);
            g_cpu.A[2] -= 1;  // MOVE.B D1,-(A2)
            m68k_write8(g_cpu.A[2], static_cast<uint8_t>(g_cpu.D[1]));
            recomp_flags_logic(g_cpu.D[1], kSizeB);
            recomp_step(8);
        } while (recomp_dbf(0));
        (void)m68k_read8(g_cpu.A[2]);  // CLR.B (A2): byte 0 of the table
        m68k_write8(g_cpu.A[2], 0);
        recomp_flags_logic(0, kSizeB);
        recomp_step(12);
        recomp_set_d(2, recomp_add(29, g_cpu.D[2], kSizeW), kSizeW);  // ADDI.W #29,D2
        recomp_step(8);
        recomp_set_d(2, recomp_sub(g_cpu.D[3], g_cpu.D[2], kSizeW), kSizeW);  // SUB.W D3,D2
        recomp_step(4);
    } while (recomp_dbf(3));
    write_port(kZ80Reset, 0x0000);  // Z80 held in reset
    write_port(kBusReq, 0x0000);    // bus given back (a write only)
    recomp_set_d(0, 500, kSizeW);  // MOVE.W #500,D0
    recomp_flags_logic(500, kSizeW);
    recomp_step(8);
    while (recomp_dbf(0)) {
    }
    write_port(kZ80Reset, 0x0100);  // the Z80 starts at $0000
    (void)m68k_read8(kSendFlag);  // CLR.B $E8E6.w
    m68k_write8(kSendFlag, 0);
    recomp_flags_logic(0, kSizeB);
    recomp_step(16);
    recomp_movem_postinc(7, kSaved, true);  // MOVEM.L (SP)+,D0-D2/A0-A2
    recomp_step(recomp_movem_cycles(6, true, false));
    recomp_rts();
}

}  // extern "C"
