// The 68000 side of the sound driver's mailbox: the per-frame controller and
// sound service of the vertical-blank handler, the command-block hand-over
// with its retry, and the sample-step clear. The driver is ready for a block
// while the operand of its JP NC at Z80 $0095 reads $007D; the 68000 sends it
// to $00D1 and copies the block, all with the bus held.
#include "game/routines.h"
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

namespace {

using game_ops::lo16;
using game_ops::bus_hold;
using game_ops::bus_free;

constexpr uint32_t kZ80Ram = 0xA00000;
constexpr uint32_t kSendFlag = 0xFFE8E6;     // sound_send_flag
constexpr uint32_t kCommandBlock = 0xFFE8E8; // sound_command_block, 33 bytes
constexpr uint32_t kIoFlags = 0xFFE8D8;
constexpr uint32_t kPassCounter = 0xFFE8DA;

// Attempts until the driver shows the ready operand, then sends the block.
// Entered at the attempt (the mailbox write) or at the retry in front of it.
void mailbox_write(bool retry_first) {
    bool retry = retry_first;
    for (;;) {
        if (retry) {
            bus_free();  // CLR.W $A11100: the driver may run
            recomp_set_d(0, 100, kSizeL);  // MOVEQ #100,D0
            recomp_flags_logic(100, kSizeL);
            recomp_step(4);
            for (;;) {  // DBF D0,* : 101 executions
                uint16_t c = lo16(g_cpu.D[0]) - 1;
                recomp_set_d(0, c, kSizeW);
                recomp_step(kCyclesDbf);
                if (c == 0xFFFF) break;
            }
        }
        retry = true;
        bus_hold();
        g_cpu.A[0] = kZ80Ram;  // LEA $A00000,A0
        recomp_step(12);
        uint8_t high = m68k_read8(kZ80Ram + 0x97);  // TST.B $97(A0)
        recomp_flags_logic(high, kSizeB);
        recomp_step(12);
        recomp_step(kCyclesBcc);  // BNE
        if (high != 0) continue;
        uint8_t low = m68k_read8(kZ80Ram + 0x96);  // CMPI.B #$7D,$96(A0)
        recomp_cmp(0x7D, low, kSizeB);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BNE
        if (low != 0x7D) continue;
        break;
    }
    m68k_write8(kZ80Ram + 0x96, 0xD1);  // MOVE.B #$D1,$96(A0)
    recomp_flags_logic(0xD1, kSizeB);
    recomp_step(16);
    m68k_write8(kZ80Ram + 0x97, 0x00);  // MOVE.B #0,$97(A0)
    recomp_flags_logic(0, kSizeB);
    recomp_step(16);
    g_cpu.A[0] = kZ80Ram + 2;  // LEA $A00002,A0
    recomp_step(12);
    g_cpu.A[1] = recomp_abs_w(0xE8E8);  // LEA $E8E8.w,A1
    recomp_step(8);
    g_cpu.D[0] = 32;  // MOVEQ #32,D0
    recomp_flags_logic(32, kSizeL);
    recomp_step(4);
    for (;;) {
        uint8_t b = m68k_read8(g_cpu.A[1]);  // MOVE.B (A1)+,(A0)+
        m68k_write8(g_cpu.A[0], b);
        g_cpu.A[0] += 1;
        g_cpu.A[1] += 1;
        recomp_flags_logic(b, kSizeB);
        recomp_step(12);
        uint16_t c = lo16(g_cpu.D[0]) - 1;  // DBF D0
        recomp_set_d(0, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) break;
    }
    bus_free();
    recomp_rts();
}

// One pass over the eight slots, slot 0 (column 7) first.
bool slot_pass() {
    g_cpu.D[7] = 7;  // MOVEQ #7,D7
    recomp_flags_logic(7, kSizeL);
    recomp_step(4);
    g_cpu.A[5] = recomp_abs_w(0xEB3A);  // LEA $EB3A.w,A5
    recomp_step(8);
    for (;;) {
        if (recomp_bsr(0x024CD6, 0x024CDA, 0x024D76, func_024D76)) return true;
        g_cpu.A[5] += 6;  // ADDQ.W #6,A5
        recomp_step(8);
        uint16_t c = lo16(g_cpu.D[7]) - 1;  // DBF D7
        recomp_set_d(7, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) return false;
    }
}

}  // namespace

extern "C" {

// Per-frame controller and sound service, run by the vertical-blank handler.
void func_024CC0(void) {
    if (recomp_bsr(0x024CC0, 0x024CC4, 0x024C12, func_024C12)) return;
    (void)m68k_read8(kSendFlag);  // CLR.B $E8E6.w
    m68k_write8(kSendFlag, 0);
    recomp_flags_logic(0, kSizeB);
    recomp_step(16);
    (void)m68k_read32(kCommandBlock);  // CLR.L $E8E8.w
    m68k_write32(kCommandBlock, 0);
    recomp_step(24);
    (void)m68k_read8(kCommandBlock + 4);  // CLR.B $E8EC.w
    m68k_write8(kCommandBlock + 4, 0);
    recomp_step(16);
    // Extra passes (no routine of the game sets the bit): an exhausted
    // counter is raised by 6 and the branch goes back to the pass, whose loop
    // runs on into the bit test and the decrement again - the only call site
    // of the slot step is the one inside the pass. From a counter of 0,
    // services 1, 6, 11, ... make two passes: six passes for five services.
    for (;;) {
        if (slot_pass()) return;
        bool extra = m68k_read8(kIoFlags) & 1;  // BTST #0,$E8D8.w
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), extra ? 0 : kSrZ);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BEQ
        if (!extra) break;
        uint16_t n = recomp_sub(1, m68k_read16(kPassCounter), kSizeW);  // SUBQ.W #1,$E8DA.w
        m68k_write16(kPassCounter, n);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BPL
        if (!(n & 0x8000)) break;
        n = recomp_add(6, m68k_read16(kPassCounter), kSizeW);  // ADDQ.W #6,$E8DA.w
        m68k_write16(kPassCounter, n);
        recomp_step(16);
        recomp_step(kCyclesBra);  // BRA back to the pass
    }
    uint8_t send = m68k_read8(kSendFlag);  // TST.B $E8E6.w
    recomp_flags_logic(send, kSizeB);
    recomp_step(12);
    recomp_step(kCyclesBcc);  // BEQ
    if (send != 0) {
        if (recomp_bsr(0x024D00, 0x024D04, 0x024D2A, func_024D2A)) return;
    }
    g_cpu.D[0] = 5;  // MOVEQ #5,D0
    recomp_flags_logic(5, kSizeL);
    recomp_step(4);
    g_cpu.A[0] = recomp_abs_w(0xEB0A);  // LEA $EB0A.w,A0
    recomp_step(8);
    for (;;) {
        const uint32_t age_at = g_cpu.A[0] + 5;
        uint8_t age = static_cast<uint8_t>(recomp_add(1, m68k_read8(age_at), kSizeB));
        m68k_write8(age_at, age);  // ADDQ.B #1,5(A0)
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BNE
        if (age == 0) {
            uint8_t back = m68k_read8(age_at);  // SUBQ.B #1,5(A0)
            age = static_cast<uint8_t>(recomp_sub(1, back, kSizeB));
            m68k_write8(age_at, age);
            recomp_step(16);
        }
        g_cpu.A[0] += 8;  // ADDQ.W #8,A0
        recomp_step(8);
        uint16_t c = lo16(g_cpu.D[0]) - 1;  // DBF D0
        recomp_set_d(0, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) break;
    }
    recomp_rts();
}

// The retry in front of the mailbox write: bus free, a short wait, again.
void func_024D1E(void) { mailbox_write(true); }

// Mailbox write: sends sound_command_block once the driver is ready.
void func_024D2A(void) { mailbox_write(false); }

// Sample-step clear: Z80 $008E = 0 with the bus held.
void func_024E24(void) {
    bus_hold();
    (void)m68k_read8(kZ80Ram + 0x8E);  // CLR.B $A0008E
    m68k_write8(kZ80Ram + 0x8E, 0);
    recomp_flags_logic(0, kSizeB);
    recomp_step(20);
    bus_free();
    recomp_rts();
}

}  // extern "C"
