// The generator and the pad translation checked against the 68000 itself:
// their ROM code, placed in the image, runs in the interpreter floor from the
// same harness call as the native routine, and registers, flags, work RAM
// and stack must agree.
//
// Over 900 lines because every case runs on the one harness fixture that puts
// ROM code in the interpreter beside the native routine.
#include <functional>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/sim_input.h"
#include "runtime/state_vars.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/support/asm68k.h"

namespace flow_test {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

// Keeps two implementations of one routine side by side: the native function registered in the
// table and its 68000 code in the image. SetUp() lays out the code and the tables it reads, a test
// describes a start state as a GuestCall, and compare() runs both from that state and compares
// what they leave. A callee has to be laid out here or by the test, because the interpreter run
// follows the branches into ROM.
class FlowFloorCompareTest : public FlowTest {
protected:
    // Runs before a test and up to three more times inside each compare(), so it must give the
    // same ROM each time. Code a test places before compare() has to outlast these repeats, so
    // keep new listings here clear of the addresses the tests use themselves, such as $01CF22,
    // $024E02 and $024F90.
    void SetUp() override {
        // The base set-up comes first; the listings, their tables and the install at the end build
        // on its image.
        FlowTest::SetUp();
        // $01C09C: the random draw.
        Asm68k(0x01C09C, R"(
                MOVEM.L D0-D2,-(SP)
                MOVE.W  $E292.w,D0
                MOVE.W  D0,D1
                MOVE.W  $E290.w,D2
                MULU    #$E62D,D0
                MULU    #$BB40,D1
                MULU    #$E62D,D2
                ADD.W   D2,D1
                SWAP    D0
                ADD.W   D1,D0
                SWAP    D0
                ADDQ.L  #1,D0
                MOVE.L  D0,$E290.w
                ASR.L   #8,D0
                MULU    2(SP),D0
                SWAP    D0
                ADDQ.L  #4,SP
                MOVEM.L (SP)+,D1-D2
                RTS
        )")
            .put(rom());
        // $01C2A6: the translation, with its table at $01C2C8 right behind it.
        Asm68k(0x01C2A6, R"(
                CLR.W   D1
                MOVE.B  D0,D1
                MOVEM.L D1/A0,-(SP)
                ANDI.W  #$F0,D0
                ANDI.W  #$F,D1
                LEA     $01C2C8,A0
                MOVE.B  0(A0,D1.W),D1
                OR.W    D1,D0
                MOVEM.L (SP)+,D1/A0
                RTS
        )")
            .put(rom());
        // The product binds before the XOR, so entry 1 is $11 ^ 5 = $14 and entry 10 is $AA ^ 5 =
        // $AF. All sixteen entries differ, so a wrong index shows in D0. The entries also carry
        // high bits, which the OR adds to the pad's own high nibble: raw $81 gives $80 | $14 =
        // $94.
        for (uint32_t i = 0; i < 16; ++i)
            rom().put8(0x01C2C8 + i, static_cast<uint8_t>(i * 0x11 ^ 5));
        // $01C0D4: the square root, leaving through the bare RTS at $01B672
        // for an argument of 0.
        Asm68k(0x01C0D4, R"(
                TST.L   D0
                BEQ.W   $01B672
                CMPI.L  #$640,D0
                BLS.S   L01C114
                MOVEM.L D1-D3,-(SP)
                MOVEQ   #9,D3
                MOVE.W  #$8000,D1
                CMPI.L  #$F00000,D0
                BHI.S   L01C0FA
                MOVE.L  D0,D1
                LSR.L   #8,D1
                ADDQ.W  #2,D1
        L01C0FA:
                MOVE.W  D1,D2
                MOVE.L  D0,D1
                DIVU    D2,D1
                ADD.W   D2,D1
                LSR.W   #1,D1
                CMP.W   D2,D1
                BEQ.S   L01C10C
                DBRA    D3,L01C0FA
        L01C10C:
                MOVE.W  D1,D0
                MOVEM.L (SP)+,D1-D3
                RTS
        L01C114:
                MOVE.L  D1,-(SP)
                MOVEQ   #-1,D1
        L01C118:
                ADDQ.W  #2,D1
                SUB.W   D1,D0
                BCC.S   L01C118
                LSR.W   #1,D1
                MOVE.W  D1,D0
                MOVE.L  (SP)+,D1
                RTS
        )")
            .put(rom());
        // Shared exit: the square root branches here for 0, and both auto-repeat routines do so
        // when D3 is 0. They get here before pushing anything, so a plain RTS finds the caller's
        // return address on top of the stack.
        Asm68k(0x01B672, "RTS").put(rom());
        // $01CFA8: the weighted choice, drawing through $01C09C.
        Asm68k(0x01CFA8, R"(
                MOVEM.L D1/A1,-(SP)
                LEA     $FFDE9C,A1
                CLR.W   D1
                BRA.S   L01CFB8
        L01CFB6:
                ADD.W   (A1)+,D1
        L01CFB8:
                DBRA    D0,L01CFB6
                MOVE.W  D1,D0
                BEQ.W   L01CFD2
                BSR.W   $01C09C
        L01CFC6:
                SUB.W   -(A1),D0
                BPL.S   L01CFC6
                SUBA.W  #$DE9C,A1
                MOVE.W  A1,D0
                LSR.W   #1,D0
        L01CFD2:
                MOVEM.L (SP)+,D1/A1
                RTS
        )")
            .put(rom());
        // The pad-state reads and the auto-repeat.
        Asm68k(0x01C250, R"(
                MOVE.L  A0,-(SP)
                LEA     $FFDC44,A0
                MOVE.B  0(A0,D4.W),D0
                BSR.W   $01C2A6
                CLR.W   D2
                MOVE.B  4(A0,D4.W),D2
                MOVE.B  D1,4(A0,D4.W)
                MOVE.W  D1,D3
                EOR.W   D1,D2
                AND.W   D2,D1
                MOVEA.L (SP)+,A0
                RTS
        )")
            .put(rom());
        // Pad 0 by fixed address. Unlike the indexed read it does not clear D2 first, so bits 8-15
        // of the caller's D2 survive the byte move and the EOR. D1 is a zero-extended byte, so the
        // final AND keeps them out of the newly pressed bits, but D2 itself returns with them. The
        // pad test passes $FF there to make that visible.
        Asm68k(0x01C276, R"(
                MOVE.B  $DC44.w,D0
                BSR.W   $01C2A6
                MOVE.B  $DC48.w,D2
                MOVE.B  D1,$DC48.w
                MOVE.W  D1,D3
                EOR.W   D1,D2
                AND.W   D2,D1
                RTS
        )")
            .put(rom());
        // D3 holds the buttons that are down and D2 those that changed. A change loads the delay
        // with 15; the next 15 unchanged calls count it to 0 and the 16th takes it below 0, which
        // reloads 4 and reports the low four bits of D3 in D1 as if newly pressed. From then on
        // that happens on each fifth call. The sign test is on the byte, so a delay of $80 steps
        // to $7F and does not repeat.
        Asm68k(0x01C1C4, R"(
                TST.W   D3
                BEQ.W   $01B672
                TST.W   D2
                BEQ.S   L01C1D8
                MOVE.B  #15,$FFDC4C
                RTS
        L01C1D8:
                SUBQ.B  #1,$DC4C.w
                BPL.S   L01C1EC
                MOVE.B  #4,$FFDC4C
                MOVE.W  D3,D1
                ANDI.W  #$F,D1
        L01C1EC:
                RTS
        )")
            .put(rom());
        // The same countdown for the pad in D4, with one delay byte per pad from $DC4C. D3 is
        // tested before A0 is pushed; after the push the bare RTS would take the saved A0 for a
        // return address.
        Asm68k(0x01C218, R"(
                TST.W   D3
                BEQ.W   $01B672
                MOVE.L  A0,-(SP)
                LEA     $FFDC4C,A0
                TST.W   D2
                BEQ.S   L01C232
                MOVE.B  #15,0(A0,D4.W)
                BRA.S   L01C244
        L01C232:
                SUBQ.B  #1,0(A0,D4.W)
                BPL.S   L01C244
                MOVE.B  #4,0(A0,D4.W)
                MOVE.W  D3,D1
                ANDI.W  #$F,D1
        L01C244:
                MOVEA.L (SP)+,A0
                RTS
        )")
            .put(rom());
        // The per-frame service and the per-frame pad read, laid out between
        // their call sites ($024C34 ... $024C90, $024CD6, $024D00): each pad
        // read ends in its own bus release, the BEQ skips a BRA to the
        // four-pad read, and the extra pass branches back to the pass, which
        // runs on into the bit test.
        Asm68k(0x024C12, R"(
                MOVE.W  #$100,$A11100
        L024C1A:
                BTST    #0,$A11100
                BNE.S   L024C1A
                BTST    #1,$E8D8.w
                BEQ.S   L024C2E
                BRA.S   L024C52
        L024C2E:
                LEA     $A10003,A0
                BSR.W   $024CA0
                MOVE.B  D0,$DC44.w
                LEA     $A10005,A0
                BSR.W   $024CA0
                MOVE.B  D0,$DC45.w
                CLR.W   $A11100
                RTS
        L024C52:
                LEA     $A10003,A0
                MOVE.B  #12,$A10005
                BSR.W   $024CA0
                MOVE.B  D0,$DC44.w
                MOVE.B  #28,$A10005
                BSR.W   $024CA0
                MOVE.B  D0,$DC45.w
                MOVE.B  #44,$A10005
                BSR.W   $024CA0
                MOVE.B  D0,$DC46.w
                MOVE.B  #60,$A10005
                BSR.W   $024CA0
                MOVE.B  D0,$DC47.w
                CLR.W   $A11100
                RTS
        )")
            .put(rom());
        // The pass counter at $E8DA buys one extra slot pass in five calls: from 4 it goes 3, 2,
        // 1, 0, then to -1, where adding 6 gives 5, the pass is repeated and the repeat counts it
        // down to 4. The send flag and five command bytes are cleared before the slots run, since
        // the slot handlers set them. The loop at the end ages six records of 8 bytes; a byte that
        // wraps to 0 is stepped back, so the age stays at $FF.
        Asm68k(0x024CC0, R"(
                BSR.W   $024C12
                CLR.B   $E8E6.w
                CLR.L   $E8E8.w
                CLR.B   $E8EC.w
        L024CD0:
                MOVEQ   #7,D7
                LEA     $EB3A.w,A5
        L024CD6:
                BSR.W   $024D76
                ADDQ.W  #6,A5
                DBRA    D7,L024CD6
                BTST    #0,$E8D8.w
                BEQ.W   L024CF8
                SUBQ.W  #1,$E8DA.w
                BPL.W   L024CF8
                ADDQ.W  #6,$E8DA.w
                BRA.S   L024CD0
        L024CF8:
                TST.B   $E8E6.w
                BEQ.W   L024D04
                BSR.W   $024D2A
        L024D04:
                MOVEQ   #5,D0
                LEA     $EB0A.w,A0
        L024D0A:
                ADDQ.B  #1,5(A0)
                BNE.W   L024D16
                SUBQ.B  #1,5(A0)
        L024D16:
                ADDQ.W  #8,A0
                DBRA    D0,L024D0A
                RTS
        )")
            .put(rom());
        // The TH read of one pad, the mailbox write with its retry, and the
        // sample-step clear.
        Asm68k(0x024CA0, R"(
                MOVE.B  #0,(A0)
                NOP
                NOP
                MOVE.B  (A0),D0
                MOVE.B  #64,(A0)
                ASL.B   #2,D0
                ANDI.B  #$C0,D0
                MOVE.B  (A0),D1
                ANDI.B  #$3F,D1
                OR.B    D1,D0
                NOT.B   D0
                RTS
        )")
            .put(rom());
        // Two entries share this code. $024D2A, which the service calls, requests the Z80 bus at
        // once; $024D1E first releases it and idles 101 rounds, and is also where a failed check
        // goes, so the Z80 can run between tries. The hand-over needs byte 151 at 0 and byte 150
        // at 125; then 150 becomes 209 and 33 bytes from $E8E8 are copied to $A00002 before the
        // bus is released.
        Asm68k(0x024D1E, R"(
        L024D1E:
                CLR.W   $A11100
                MOVEQ   #100,D0
        L024D26:
                DBRA    D0,L024D26
                MOVE.W  #$100,$A11100
        L024D32:
                BTST    #0,$A11100
                BNE.S   L024D32
                LEA     $A00000,A0
                TST.B   151(A0)
                BNE.S   L024D1E
                CMPI.B  #125,150(A0)
                BNE.S   L024D1E
                MOVE.B  #209,150(A0)
                MOVE.B  #0,151(A0)
                LEA     $A00002,A0
                LEA     $E8E8.w,A1
                MOVEQ   #32,D0
        L024D68:
                MOVE.B  (A1)+,(A0)+
                DBRA    D0,L024D68
                CLR.W   $A11100
                RTS
        )")
            .put(rom());
        // The byte lies in Z80 RAM, so the write waits until the bus request is granted and the
        // bus is released afterwards.
        Asm68k(0x024E24, R"(
                MOVE.W  #$100,$A11100
        L024E2C:
                BTST    #0,$A11100
                BNE.S   L024E2C
                CLR.B   $A0008E
                CLR.W   $A11100
                RTS
        )")
            .put(rom());
        // The slot step, the note off and the program change, with the bare
        // returns of the sound code.
        Asm68k(0x024D76, R"(
        L024D76:
                SUBQ.W  #1,4(A5)
                BPL.W   $024AC8
        L024D7E:
                TST.W   (A5)
                BMI.W   $024AC8
                MOVEA.L (A5),A0
                ADDQ.L  #4,(A5)
                CLR.W   4(A5)
                MOVE.B  4(A0),5(A5)
                MOVE.B  1(A0),D0
                BNE.S   L024DAA
                MOVE.B  #255,(A5)
                TST.W   2(A0)
                BMI.W   $024AC8
                MOVE.L  2(A0),(A5)
                BRA.S   L024D7E
        L024DAA:
                MOVE.B  1(A0),D0
                ANDI.W  #$70,D0
                LSR.W   #3,D0
                LEA     $024DC0(PC),A2
                ADDA.W  0(A2,D0.W),A2
                JSR     (A2)
                BRA.S   L024D76
        )")
            .put(rom());
        // Indexed by bits 4-6 of an event's second byte; bit 7 is masked off, so $D0 selects entry
        // 5 just as $50 would. $0254A2 is a bare return for types that do nothing. The test
        // sequence uses entries 0, 2, 4, 5 and 7, whose targets are laid out here; an event of
        // another type needs its handler placed first.
        const uint32_t handlers[8] = {0x024DD0, 0x024E44, 0x0254A2, 0x025464,
                                      0x025412, 0x0254A2, 0x02542C, 0x0254A2};
        // The table holds word offsets from its own start, not addresses. The slot step shifts the
        // type bits right by 3 to get a byte offset: event $47 gives $40 >> 3 = 8, the fifth word,
        // $025412 - $024DC0 = $652, which is added back to $024DC0.
        for (int k = 0; k < 8; ++k)
            rom().put16(0x024DC0 + 2 * k, static_cast<uint16_t>(handlers[k] - 0x024DC0));
        // Builds the word a channel record starts with: track in the high byte, note in the low
        // one. With D7 = 7, event $05 $3C gives track 5 * 8 + 7 = 47 and note 60, $2F3C. The
        // search runs down from the last record. A match whose sounding bit is clear does not end
        // it, since a lower record may hold the same note and still sound. A sounding match
        // branches to $024E02, directly behind this routine's RTS.
        Asm68k(0x024DD0, R"(
                MOVE.B  1(A0),D0
                ANDI.W  #$F,D0
                ASL.W   #3,D0
                OR.W    D7,D0
                ASL.W   #8,D0
                MOVE.B  2(A0),D0
                LEA     $EB3A.w,A2
                MOVEQ   #5,D1
        L024DE8:
                SUBQ.W  #8,A2
                CMP.W   (A2),D0
                DBEQ    D1,L024DE8
                BNE.W   $024AC8
                BTST    #0,6(A2)
                BNE.S   $024E02
                DBRA    D1,L024DE8
                RTS
        )")
            .put(rom());
        // Stores the event's third byte as byte 3 of an 8-byte track entry from $E90A. The track
        // number is the event's channel times 8 plus D7, so $47 from the slot with D7 = 7 writes
        // entry 63.
        Asm68k(0x025412, R"(
                LEA     $E90A.w,A3
                MOVE.B  1(A0),D0
                ANDI.W  #$F,D0
                ASL.W   #3,D0
                OR.W    D7,D0
                ASL.W   #3,D0
                MOVE.B  2(A0),3(A3,D0.W)
                RTS
        )")
            .put(rom());
        // Target of the long conditional branches in the slot step, the note off and the note on
        // when there is nothing more to do.
        Asm68k(0x024AC8, "RTS").put(rom());
        // Reached through the handler table for event types 2, 5 and 7; the slot step then goes on
        // to the next event.
        Asm68k(0x0254A2, "RTS").put(rom());
        // A sequence: program change, a note off that finds nothing sounding,
        // two events without a handler, a jump, a program change on
        // sequence channel 7, an event three steps on, the end.
        // Note events: four notes, the last with velocity 0.
        rom().put_bytes(0x041200,
                        {0, 0x10, 69, 100, 0, 0x13, 12, 127, 0, 0x17, 108, 10, 0, 0x12, 60, 0});
        // Four bytes to an event: steps to wait before it, type and channel, two data bytes. A
        // type byte of 0 is followed by a long: the one at $041010 jumps to $041018, the last one
        // is negative and ends the sequence. From $041000 everything up to $041018 runs in one
        // step; the 3 at $04101C then becomes the delay, is counted to 2 at once, and the slot
        // waits there.
        rom().put_bytes(0x041000,
                        {0, 0x40, 0x21, 0,    0,    0x05, 0x3C, 0, 0, 0x20, 1,    2, 0, 0xD0, 9, 9,
                         0, 0x00, 0x00, 0x04, 0x10, 0x18, 0,    0, 0, 0x47, 0x33, 0, 3, 0xF1, 0, 0,
                         0, 0,    0xFF, 0xFF, 0xFF, 0xFF});
        // The clocks, the wind indicator and the crowd phase of the frame
        // step, with bare returns for the banner step and the statistic, and
        // a sound call that removes its word.
        Asm68k(0x00ED30, R"(
                JSR     $0224EA
                ADD.W   D7,$DC6A.w
                SUB.W   D7,$DC6E.w
                BPL.S   L00EDAA
                ADDI.W  #45,$DC6E.w
                BTST    #2,$DC58.w
                BEQ.S   L00ED54
                ADDI.W  #15,$DC6E.w
        L00ED54:
                BTST    #3,$DC60.w
                BNE.S   L00EDAA
                BTST    #7,$DC58.w
                BNE.S   L00EDAA
                TST.W   $DC70.w
                BMI.S   L00ED76
                SUBQ.W  #1,$DC70.w
                BPL.S   L00ED76
                BSET    #7,$DC5E.w
        L00ED76:
                BTST    #5,$DC58.w
                BNE.S   L00EDAA
                TST.W   $DC74.w
                BEQ.S   L00EDAA
                BTST    #1,$DC62.w
                BNE.S   L00ED9A
                MOVEQ   #1,D0
                MOVEQ   #68,D1
                JSR     $01B19E
                ADDQ.W  #1,$E366.w
        L00ED9A:
                SUBQ.W  #1,$DC74.w
                BNE.S   L00EDAA
                MOVE.W  #4,-(SP)
                JSR     $01C128
        L00EDAA:
                RTS
        )")
            .put(rom());
        // The interpreter follows the JSR in the clocks into ROM, so the address needs code even
        // though the call does nothing here.
        Asm68k(0x0224EA, "RTS").put(rom());
        // Called with D0 and D1 loaded when the game clock steps; a bare return leaves both
        // registers as the clocks set them.
        Asm68k(0x01B19E, "RTS").put(rom());
        // The caller pushes a word and does not remove it. Copying the return address two bytes
        // up, over that word, and moving SP by 2 lets the RTS return with the stack balanced.
        Asm68k(0x01C128, R"(
                MOVE.L  (SP),2(SP)
                ADDQ.L  #2,SP
                RTS
        )")
            .put(rom());
        // Runs while bit 2 of $DC60 is set. A negative wind keeps the base value $46B; otherwise a
        // table word is added, and 1 more while bit 3 of $B017 is clear, so the value alternates
        // with the frame count. Bit 6 of $DC58 flips bit 2 of the index, turning 1 into 5. The
        // request bit is then cleared, unless bit 2 of $DC58 is set and the play clock is above
        // 996, or bit 3 of $DC58 or bit 1 of $DC60 is set.
        Asm68k(0x00EDD0, R"(
                BTST    #2,$DC60.w
                BEQ.S   L00EE2A
                MOVE.W  #$46B,D0
                MOVE.W  $E6B0.w,D1
                BMI.S   L00EE00
                BTST    #6,$DC58.w
                BEQ.S   L00EDEE
                EORI.W  #$4,D1
        L00EDEE:
                LEA     $00EE3D(PC),A0
                ADD.W   0(A0,D1.W),D0
                BTST    #3,$B017.w
                BNE.S   L00EE00
                ADDQ.W  #1,D0
        L00EE00:
                MOVE.W  D0,$DA5A.w
                BTST    #2,$DC58.w
                BEQ.S   L00EE24
                CMPI.W  #996,$DC70.w
                BGT.S   L00EE2A
                BTST    #3,$DC58.w
                BNE.S   L00EE2A
                BTST    #1,$DC60.w
                BNE.S   L00EE2A
        L00EE24:
                BCLR    #2,$DC60.w
        L00EE2A:
                RTS
        )")
            .put(rom());
        // Read as words at an odd base plus an odd wind, so neighbouring bytes pair up: wind 1
        // adds $1020, wind 5 adds $5060. Wind 7 reads the eighth and ninth bytes, which is why
        // there are nine.
        rom().put_bytes(0x00EE3D, {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80});
        // When the timer drops below 0 it gets (512 - level) / 32 + 4 added, with a negative
        // difference taken as 0: level 0 adds 20, level 300 adds 212 / 32 + 4 = 10, level 512 and
        // above add 4. The sum goes onto the negative remainder, so overshoot is not lost. The
        // phase then steps and wraps from 7 to 0.
        Asm68k(0x00EEBE, R"(
                SUB.W   D7,$E6C2.w
                BPL.S   L00EEE2
                MOVE.W  #$200,D0
                SUB.W   $E6BE.w,D0
                BPL.S   L00EED0
                MOVEQ   #0,D0
        L00EED0:
                LSR.W   #5,D0
                ADDQ.W  #4,D0
                ADD.W   D0,$E6C2.w
                ADDQ.W  #1,$E6C0.w
                ANDI.W  #$7,$E6C0.w
        L00EEE2:
                RTS
        )")
            .put(rom());
        // The list menu's entry lookup and the menu pad's side, with a list
        // of five items at $030000.
        Asm68k(0x00F486, R"(
                MOVEM.L D2-D3,-(SP)
                MOVEA.L $E8B2.w,A1
                ADDA.W  (A1),A1
                ADDA.W  (A1),A1
                ADDA.W  (A1),A1
                MOVEQ   #0,D2
                MOVE.W  $E8B0.w,D3
        L00F49A:
                BTST    D2,D3
                BNE.S   L00F4A8
                DBRA    D0,L00F4A8
                MOVEM.L (SP)+,D2-D3
                RTS
        L00F4A8:
                ADDQ.W  #1,D2
                ADDA.W  (A1),A1
                ADDQ.W  #4,A1
                TST.W   (A1)
                BPL.S   L00F49A
                MOVEM.L (SP)+,D2-D3
                RTS
        )")
            .put(rom());
        // Looks up the side word of the pad in $DC42. A side of 2 moves A2 on by 104 bytes; 0, 1
        // and 3 keep the first block. D0 and A0 are restored, so A2 is the result.
        Asm68k(0x00F28A, R"(
                MOVEM.L D0/A0,-(SP)
                LEA     $E6D6.w,A2
                MOVE.W  $DC42.w,D0
                ADD.W   D0,D0
                LEA     $E6CA.w,A0
                CMPI.W  #2,0(A0,D0.W)
                BNE.S   L00F2A8
                LEA     104(A2),A2
        L00F2A8:
                MOVEM.L (SP)+,D0/A0
                RTS
        )")
            .put(rom());
        // Three lead records of 4, 6 and 4 bytes. The first word of a record is its length
        // including that word, and the lookup steps over them by adding it to A1 three times:
        // $030004 + 14 = $030012, where the items must begin.
        rom().put_words(0x030004, {0x0004, 0x2020, 0x0006, 0x2020, 0x2020, 0x0004, 0x3E3E});
        // Has to match the end of the lead records above; the lookup finds this place by their
        // lengths alone.
        uint32_t at = 0x030012;
        // Lengths grow from 4 to 12, so a lookup that assumed a fixed item size would land on the
        // wrong address. The items start at $030012, $03001A, $030024, $030030 and $03003E.
        for (uint32_t i = 0; i < 5; ++i) {
            // The stored length does not cover the handler long behind the record; the lookup adds
            // 4 for that separately, and so does the step at the end of this loop.
            const uint32_t length = 4 + 2 * i;  // a record of 2 + 2i text bytes
            rom().put16(at, static_cast<uint16_t>(length));
            rom().put32(at + length, 0x001100 + i);
            at += length + 4;
        }
        // A negative word in place of a length ends the list. A position beyond the last visible
        // item leaves A1 here.
        rom().put16(at, 0x8000);
        // After the last put, so that the image the runs use contains all of the code and tables
        // above.
        rom().install();
    }
    // Bus accesses are compared for routines whose calls are all direct
    // (a call by address reads its slot back without counting as direct).
    bool compare_accesses = true;
    // Cycles are compared where the floor runs the routine's own code at its
    // own address and every routine it calls is the real one: a stand-in
    // charges nothing where the floor runs the ROM behind it, and a routine
    // laid out elsewhere for the floor calls with other instruction forms.
    bool compare_cycles = true;
    // Runs the native routine and the ROM code from equal starts, then optionally works out the
    // cycles of the same path. prepare sets state that c does not carry, such as Z80 RAM or the
    // pads, and is run again after each SetUp(). floor_address 0 means the ROM code sits at the
    // routine's own address. ignore is an inclusive range of RAM left out of the comparison; its
    // default, first above last, is an empty one.
    void compare(
        const GuestCall &c, uint32_t address, RecompRoutine unit,
        const std::function<void()> &prepare = [] {}, uint32_t floor_address = 0,
        std::pair<uint32_t, uint32_t> ignore = {1, 0}) {
        // A fresh start, because one test calls compare() many times and an earlier run's RAM
        // would otherwise leak into this one.
        SetUp();
        prepare();
        // Kept for the other two runs, so that routines that draw begin with the same random state
        // there. A seed given in c still wins, as the call's own RAM values go in after this one.
        const uint32_t seed = r32(ram::kRandomSeed);
        // Zeroed, so the value after the call is the access count itself; the calls and cycles
        // below are running totals and need a difference.
        s_watchdog_counter = 0;
        const uint64_t calls_before = g_native_direct_calls;
        const uint32_t cycles_before = g_audio_cycle_counter;
        GuestCallResult native = call(c, address, unit);
        const uint32_t native_cycles = g_audio_cycle_counter - cycles_before;
        const int32_t native_accesses = s_watchdog_counter;
        const int32_t native_calls = static_cast<int32_t>(g_native_direct_calls - calls_before);
        // Copied now, because the second run uses the same Z80 RAM and would overwrite the result.
        const std::vector<uint8_t> z80_native(g_machine.bus.z80_ram,
                                              g_machine.bus.z80_ram + 0x2000);
        // The second run starts over: same set-up, then the native entry is taken out of the
        // table, so that the call has no native routine to find at this address and falls to the
        // interpreter.
        SetUp();
        table.remove(address);
        install();
        prepare();
        // Goes after prepare, as in the first run, where the seed was read at this point.
        w32(ram::kRandomSeed, seed);
        // The interpreter alone runs the routine's 68000 code, callees and
        // all, without handing back to their native routines.
        floor_capsule_set_handback(false);
        s_watchdog_counter = 0;
        // No unit is passed: the address decides what runs, and with the entry removed that is the
        // ROM code.
        GuestCallResult floor = call(c, floor_address ? floor_address : address, nullptr);
        const int32_t floor_accesses = s_watchdog_counter;
        // Every memory operand read and written as the 68000 does it (CLR
        // reads first, a second MOVE from memory reads again), apart from the
        // harnesses' own: the floor run reads the return address at A7 once
        // when it begins, and each native call site reads its slot back.
        if (compare_accesses) {
            // Worked through: if the floor counts 30 accesses and the native routine makes two
            // direct calls, the native count has to be 30 - 1 + 2 = 31.
            EXPECT_EQ(native_accesses, floor_accesses - 1 + native_calls)
                << std::hex << address << std::dec << ": bus accesses native " << native_accesses
                << ", floor " << floor_accesses << ", native calls " << native_calls;
        }
        const std::vector<uint8_t> z80_floor(g_machine.bus.z80_ram, g_machine.bus.z80_ram + 0x2000);
        // Checked apart from the work RAM comparison below, since the mailbox, the sample clear
        // and the note on write into the Z80's memory.
        EXPECT_TRUE(z80_native == z80_floor) << std::hex << address << ": Z80 RAM differs";
        // Guards the comparison itself. No miss would mean a native routine answered the second
        // call and was compared with itself; more than one would mean a callee left the
        // interpreter and came back.
        EXPECT_EQ(g_miss_count_any, 1u) << "the ROM code ran as one floor capsule";
        EXPECT_EQ(floor_unsafe_count(), 0u);
        tvxq_test::GuestDiffOptions o = native.stack_options();
        // An inverted range such as the default {1, 0} is not passed on.
        if (ignore.first <= ignore.second) o.ignore_ram.push_back(ignore);
        tvxq_test::GuestDiff d = tvxq_test::guest_diff(native.after, floor.after, o);
        EXPECT_TRUE(d.empty()) << std::hex << address << " native -> floor:\n" << d.text();
        // Tests that replace callees stop here; their registers and memory have been compared by
        // now.
        if (!compare_cycles) return;
        // The cycles: what the routine charged is the native table's cost of
        // the instructions the floor runs on the same path.
        SetUp();
        // Third start from the same state. The cost depends on the branches taken, and those
        // depend on RAM and registers, so everything the first run began with is restored; c is
        // applied by hand because no call does it here.
        table.remove(address);
        install();
        prepare();
        w32(ram::kRandomSeed, seed);
        c.apply();
        uint64_t path_cycles = 0;
        // An assertion, not an expectation: without a complete path the cycle sum means nothing
        // and the comparison below would only add a misleading failure.
        ASSERT_TRUE(tvxq_test::native_cost_of_floor_path(floor_address ? floor_address : address,
                                                         &path_cycles))
            << std::hex << address;
        EXPECT_EQ(native_cycles, path_cycles)
            << std::hex << address << ": charged vs the floor's path";
    }
};

// The draw computes seed * $BB40E62D + 1 in 32 bits from three word products, stores it, and
// scales bits 8-23 by the bound. From seed 1 with bound 100 the new seed is $BB40E62E, bits 8-23
// are $40E6 = 16614, and 1661400 / 65536 gives 25.
TEST_F(FlowFloorCompareTest, RandomDrawAgreesWithTheFloor) {
    // $BB40E62E is the seed that follows 1. $80000000 and $FFFFFFFF have the top bit set, which
    // the arithmetic shift by 8 carries down without reaching the word that is scaled.
    const uint32_t seeds[] = {0, 1, 0xBB40E62E, 0x80000000, 0xFFFFFFFF, 0x12345678};
    // A bound of 0 yields 0. $8000 and $FFFF show that the bound is taken as unsigned.
    const uint16_t bounds[] = {0, 1, 100, 0x8000, 0xFFFF};
    for (uint32_t seed : seeds) {
        for (uint16_t n : bounds) {
            GuestCall c;
            // The upper word of D0 is marked because the bound is only the low word; the routine
            // reads it back from the saved D0 on the stack.
            c.d(0, 0xABCD0000u | n)
                .d(1, 0x11112222)
                .d(2, 0x33334444)
                .sr(0x2710)
                .ram32(ram::kRandomSeed, seed);
            compare(c, 0x01C09C, func_01C09C);
        }
    }
}

TEST_F(FlowFloorCompareTest, SquareRootAgreesWithTheFloor) {
    // Up to 1600 the root is found by subtracting 1, 3, 5 and so on; above that by at most ten
    // averaging passes. 1600 and 1601 sit on either side of that switch, 15728640 and 15728641 on
    // either side of the fixed first guess $8000. 1680 and 2024 are one below a square and do not
    // settle: 1680 alternates between 41 and 40 until the tenth pass leaves 41, so the pass limit
    // is part of the result.
    for (uint32_t n : {0u, 1u, 2u, 1600u, 1601u, 1680u, 2024u, 65535u, 65536u, 1000000u, 15728640u,
                       15728641u, 0x3FFFFFFEu}) {
        GuestCall c;
        c.d(0, n).d(1, 0x1111).d(2, 0x2222).d(3, 0x3333).sr(0x2700);
        compare(c, 0x01C0D4, func_01C0D4);
    }
}

TEST_F(FlowFloorCompareTest, WeightedChoiceAgreesWithTheFloor) {
    for (uint32_t seed : {3u, 77u, 0xDEADBEEFu}) {
        // Count 0 enters the loop at its DBRA and reads no weight; the sum stays 0 and the routine
        // returns 0 without drawing, so the seed must stay as it was.
        for (uint16_t count : {0, 1, 3, 5}) {
            GuestCall c;
            c.d(0, count).d(1, 0x0BAD).a(1, 0x00C0FFEE).sr(0x2704).ram32(ram::kRandomSeed, seed);
            // With all five the sum is 76 and the draw is 0-75. The routine subtracts from the
            // last weight backwards until the value goes negative: 0-8 picks entry 4, 9 entry 3,
            // 10-69 entry 2, 70-75 entry 0. Entry 1 has weight 0 and cannot turn the value
            // negative, so it is not picked. A draw below the sum also guarantees that the walk
            // stops inside the table.
            const uint16_t weights[5] = {6, 0, 60, 1, 9};
            for (int i = 0; i < 5; ++i) c.ram16(ram::kWeightTable + 2 * i, weights[i]);
            compare(c, 0x01CFA8, func_01CFA8);
        }
    }
}

// The unpacking and the scaling of the weight table, as this implementation
// reads them (LEA $DE9C.w; the BRA into the DBF).
TEST_F(FlowFloorCompareTest, UnpackAndScaleAgreeWithTheFloor) {
    // Spreads packed nibbles into words, high nibble first. Bit 0 of D2 tells the halves apart: on
    // the first of a pair A0 is stepped back, so that the same byte is read again for its low
    // nibble. $3A becomes 3, then 10.
    Asm68k(0x01CF22, R"(
            MOVEM.L D0-D2/A0-A1,-(SP)
            LEA     $DE9C.w,A1
            CLR.W   D2
            BRA.S   L01CF40
    L01CF2E:
            MOVE.B  (A0)+,D1
            BCHG    #0,D2
            BNE.S   L01CF3A
            SUBQ.L  #1,A0
            LSR.W   #4,D1
    L01CF3A:
            ANDI.W  #$F,D1
            MOVE.W  D1,(A1)+
    L01CF40:
            DBRA    D0,L01CF2E
            MOVEM.L (SP)+,D0-D2/A0-A1
            RTS
    )")
        .put(rom());
    // The same walk, but each nibble multiplies the word already in the table and the low 16 bits
    // of the product are kept. With the values set below, nibble 3 turns entry 0 from 7 into 21,
    // and nibble 10 turns entry 1 from $1118 into $AAF0.
    Asm68k(0x01CF4E, R"(
            MOVEM.L D0-D2/A0-A1,-(SP)
            LEA     $DE9C.w,A1
            CLR.W   D2
            BRA.S   L01CF6E
    L01CF5A:
            MOVE.B  (A0)+,D1
            BCHG    #0,D2
            BNE.S   L01CF66
            SUBQ.L  #1,A0
            LSR.W   #4,D1
    L01CF66:
            ANDI.W  #$F,D1
            MULU    (A1),D1
            MOVE.W  D1,(A1)+
    L01CF6E:
            DBRA    D0,L01CF5A
            MOVEM.L (SP)+,D0-D2/A0-A1
            RTS
    )")
        .put(rom());
    // Seven bytes make fourteen nibbles, enough for the largest count from the first address. The
    // zeros among them give weights that scale to 0.
    rom().put_bytes(0x070000, {0x3A, 0xF1, 0x21, 0x40, 0x0F, 0xF0, 0x9C});
    rom().install();
    // Odd counts stop after the high half of a byte, even ones after the low half; 0 must leave
    // the table untouched.
    for (uint16_t count : {0, 1, 2, 3, 7, 14}) {
        // The second start is odd, which is allowed since the source is read by bytes.
        for (uint32_t a0 : {0x070000u, 0x070003u}) {
            GuestCall c;
            c.d(0, 0xABCD0000u | count)
                .d(1, 0x11111111)
                .d(2, 0x22222223)
                .a(0, a0)
                .a(1, 0x00C0FFEE)
                .sr(0x2715);
            // Different non-zero values in sixteen words, so that the scaling has something to
            // multiply and a write beyond the count shows.
            for (int i = 0; i < 16; ++i)
                c.ram16(ram::kWeightTable + 2 * i, static_cast<uint16_t>(0x1111 * i + 7));
            // Each compare starts again from c, so the scaling works on the weights set above and
            // not on what the unpacking left.
            compare(c, 0x01CF22, func_01CF22);
            compare(c, 0x01CF4E, func_01CF4E);
        }
    }
}

TEST_F(FlowFloorCompareTest, PadReadsAndRepeatAgreeWithTheFloor) {
    // raw, kept and delay go into RAM for the reads and the repeat; d2 and d3 are what the repeat
    // routines take in registers. The reads overwrite D2 and the low word of D3, so one case can
    // serve both.
    struct Case {
        uint8_t raw, kept, delay;
        uint16_t d2, d3;
    };
    // In order: a button just pressed; the same one held with the delay run out, which repeats;
    // another button added, which reloads the delay with 15; everything released, where the repeat
    // returns at once; and a delay of $80, which steps to $7F and stays quiet.
    const Case kCases[] = {{0x08, 0x00, 0, 0x0000, 0x0008},
                           {0x08, 0x08, 0, 0x0000, 0x0008},
                           {0x48, 0x08, 3, 0x0040, 0x0048},
                           {0x00, 0x81, 1, 0x0081, 0x0000},
                           {0xFF, 0xFF, 0x80, 0x0000, 0x00FF}};
    for (const Case &c : kCases) {
        // Pad 2 checks the indexing by D4. The fixed-address routines know only the first pad and
        // are compared for pad 0 alone.
        for (uint16_t pad : {0, 2}) {
            GuestCall g;
            g.d(0, 0x11110000)
                .d(1, 0x22220000 | c.raw)
                .d(2, 0x3333FF00 | c.d2)
                .d(3, c.d3)
                .d(4, pad);
            g.a(0, 0x00FF8000).sr(0x2700);
            g.ram8(ram::kPadBytes + pad, c.raw)
                .ram8(ram::kPadKeptBytes + pad, c.kept)
                .ram8(ram::kPadDelay + pad, c.delay);
            compare(g, 0x01C250, func_01C250);
            compare(g, 0x01C218, func_01C218);
            if (pad == 0) {
                compare(g, 0x01C276, func_01C276);
                compare(g, 0x01C1C4, func_01C1C4);
            }
        }
    }
}

// The port routine reads a pad twice, with its select line low and then high. Bits 4-5 of the
// first read move up to 6-7, bits 0-5 come from the second, and the NOT turns the lines, which are
// low when pressed, into ones. All steps are byte-sized, so the upper 24 bits of D0 and D1 have to
// come back unchanged.
TEST_F(FlowFloorCompareTest, PadPortReadAgreesWithTheFloor) {
    for (uint16_t pad : {0, kPadUp | kPadA, kPadStart | kPadC | kPadRight, 0xFF}) {
        // The address picks the controller, so both ports go through the same code with different
        // buttons behind them.
        for (uint32_t port : {0xA10003u, 0xA10005u}) {
            GuestCall c;
            c.a(0, port).d(0, 0x12345600).d(1, 0xABCDEF00).sr(0x2700);
            // The two control writes make the select line an output, which the routine relies on
            // but does not set up. Pad 1 gets the complement of pad 0, so reading the wrong port
            // cannot give the right byte, whatever the case.
            compare(c, 0x024CA0, func_024CA0, [pad] {
                m68k_write8(0xA10009, 0x40);
                m68k_write8(0xA1000B, 0x40);
                g_machine.bus.pad[0] = pad;
                g_machine.bus.pad[1] = static_cast<uint16_t>(~pad & 0xFF);
            });
        }
    }
}

TEST_F(FlowFloorCompareTest, PerFrameReadAgreesWithTheFloor) {
    // Bit 1 alone decides: $00 and $FD both take the two-pad path, the second with all other bits
    // set, and $02 takes the four-pad one.
    for (uint8_t io : {0x00, 0x02, 0xFD}) {  // two pads, four through the adapter
        GuestCall c;
        // The four pad bytes start with different values because the two-pad path writes two of
        // them; $33 and $44 must then still be there.
        c.ram8(ram::kIoFlags, io)
            .ram32(ram::kPadBytes, 0x11223344)
            .d(0, 0x12345600)
            .d(1, 0xABCDEF00);
        c.a(0, 0x5555).sr(0x2700);
        compare(c, 0x024C12, func_024C12, [] {
            m68k_write8(0xA10009, 0x40);
            m68k_write8(0xA1000B, 0x40);
            g_machine.bus.pad[0] = kPadLeft | kPadC | kPadA;
            g_machine.bus.pad[1] = kPadDown | kPadStart;
        });
    }
}

// The same start state serves all three entries: the hand-over, the hand-over with its pause
// first, and the clear of one Z80 byte.
TEST_F(FlowFloorCompareTest, MailboxAndSampleClearAgreeWithTheFloor) {
    GuestCall c;
    c.d(0, 0x55555555).a(0, 0x1234).a(1, 0x5678).sr(0x2700);
    // 33 different bytes, the length of the copy, so a shifted or short copy shows in Z80 RAM.
    for (uint32_t i = 0; i < 33; ++i)
        c.ram8(ram::kSoundCommandBlock + i, static_cast<uint8_t>(0xC0 + i));
    // Bytes $96 and $97 are the 150 and 151 that the hand-over polls. It retries until they read
    // 125 and 0, so they must be set before each run. $8E gets a non-zero value so that its clear
    // can be seen.
    auto ready = [] {
        z80(0x96) = 0x7D;
        z80(0x97) = 0x00;
        z80(0x8E) = 0x44;
    };
    compare(c, 0x024D2A, func_024D2A, ready);
    compare(c, 0x024D1E, func_024D1E, ready);
    compare(c, 0x024E24, func_024E24, ready);
}

// The service end to end: pads, the eight slot passes (and the extra ones),
// the block hand-over when a step set the send flag, the channel ages.
TEST_F(FlowFloorCompareTest, PerFrameServiceAgreesWithTheFloor) {
    // Registers, RAM and bus accesses are still compared.
    compare_cycles = false;  // the channel release and the pad read are stand-ins
    // The channel release, as the stand-in does it.
    Asm68k(0x024E02, R"(
            BCLR    #0,6(A2)
            MOVE.B  4(A2),D0
            BSET    D0,$E8E8.w
            MOVE.B  #255,$E8E6.w
            RTS
    )")
        .put(rom());
    rom().install();
    // name is there for the failure message; io, counter and next select the service's branches,
    // and sounding decides whether the note off finds a channel to release.
    struct Case {
        const char *name;
        uint8_t io;
        uint16_t counter;
        uint32_t next;
        bool sounding;
    };
    // The first five vary whether anything is sent and whether the pass repeats. Counter 1 goes to
    // 0 and counter $8000 to $7FFF, neither negative, so both skip the extra pass. In the cases
    // with sounding set, the note off releases record 3, which sets the send flag and makes the
    // service hand the block over.
    const Case kCases[] = {
        {"quiet", 0x00, 0, 0xFFFFFFFF, false},
        {"events, nothing to send", 0x00, 0, 0x041000, false},
        {"a release sends the block", 0x00, 0, 0x041000, true},
        {"extra pass from 0", 0x01, 0, 0x041000, true},
        {"extra pass from 0, quiet", 0x01, 0, 0xFFFFFFFF, false},
        {"counter 1: no extra pass", 0x01, 1, 0x041000, false},
        {"counter $8000", 0x01, 0x8000, 0x041000, false},
        {"four pads", 0x02, 0, 0x041000, true},
    };
    for (const Case &k : kCases) {
        GuestCall c;
        c.d(0, 0x12340000).d(1, 0x56780000).d(4, 0x9ABC0000).a(5, 0x1111).sr(0x2700);
        // The flag starts non-zero on purpose: if the service did not clear it, the quiet case
        // would send a block.
        c.ram8(ram::kIoFlags, k.io)
            .ram16(ram::kPassCounter, k.counter)
            .ram8(ram::kSoundSendFlag, 0x77);
        // Non-zero throughout, so the five bytes the service clears stand out against the 28 it
        // must leave.
        for (uint32_t i = 0; i < 33; ++i)
            c.ram8(ram::kSoundCommandBlock + i, static_cast<uint8_t>(0x90 + i));
        // Slot 0 is stepped first, with D7 = 7, and carries the sequence. The other pointers are
        // negative and so idle, but their delays are still counted down by the pass.
        for (uint32_t i = 0; i < 8; ++i) {
            c.ram32(ram::kSoundRequestList + 6 * i, i == 0 ? k.next : 0xFFFFFFFF);
            c.ram16(ram::kSoundRequestList + 4 + 6 * i, static_cast<uint16_t>(i == 0 ? 0 : 3 * i));
        }
        // Record 3 holds track 47's note 60, the note off's; the ages cover
        // the stop at $FF.
        static const uint8_t kCodes[6] = {0, 1, 2, 4, 5, 6};
        // An age of $FF wraps to 0 and is stepped back to $FF, $FE reaches $FF normally, and $7F
        // and $80 show that the sign of the byte plays no part.
        static const uint8_t kAges[6] = {0, 0xFE, 0xFF, 5, 0x7F, 0x80};
        // A track byte of $FF matches no note off: the track number built from an event is at most
        // 15 * 8 + 7 = 127.
        for (uint32_t r = 0; r < 6; ++r) {
            const uint32_t rec = ram::kSoundChannelRecords + 8 * r;
            c.ram8(rec, 0xFF).ram8(rec + 4, kCodes[r]).ram8(rec + 5, kAges[r]);
        }
        // Offset 24 is record 3. 47 and 60 are what the sequence's event $05 $3C produces with D7
        // = 7, and bit 0 of byte 6 is the sounding bit.
        c.ram8(ram::kSoundChannelRecords + 24, 47)
            .ram8(ram::kSoundChannelRecords + 25, 60)
            .ram8(ram::kSoundChannelRecords + 30, k.sounding ? 1 : 0);
        // Here prepare readies both the mailbox bytes for the hand-over and the controller ports
        // for the pad read, since the service does both in one call.
        compare(c, 0x024CC0, func_024CC0, [] {
            z80(0x96) = 0x7D;
            z80(0x97) = 0x00;
            m68k_write8(0xA10009, 0x40);
            m68k_write8(0xA1000B, 0x40);
            g_machine.bus.pad[0] = kPadUp | kPadB | kPadStart;
            g_machine.bus.pad[1] = kPadRight | kPadA;
        });
        // Names the case and stops at the first failure, because the failure state of a test stays
        // set and later cases would be blamed as well.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << k.name;
            break;
        }
    }
}

TEST_F(FlowFloorCompareTest, SlotStepAndHandlersAgreeWithTheFloor) {
    struct Case {
        uint32_t next;
        uint16_t delay;
    };
    // In order: events due now; a delay of 2, which only counts down to 1; the last event and the
    // end behind it; an idle slot with a delay left; and a slot as the end leaves it, with the
    // pointer's top byte set to $FF and the rest still pointing at $041024.
    for (const Case &s : {Case{0x041000, 0}, Case{0x041000, 2}, Case{0x04101C, 0},
                          Case{0xFFFFFFFF, 5}, Case{0xFF041024, 0}}) {
        GuestCall c;
        // D7 = 7 is the number the service gives slot 0, so events on channel 5 and channel 7 land
        // on tracks 47 and 63.
        c.a(5, (0xFF000000u | ram::kSoundRequestList))
            .d(7, 7)
            .d(0, 0xAAAA0000)
            .d(1, 0xBBBB0000)
            .sr(0x2700);
        c.ram32(ram::kSoundRequestList, s.next).ram16(ram::kSoundRequestList + 4, s.delay);
        // Channel records: record 3 holds track 47's note 60, not sounding.
        for (uint32_t k = 0; k < 6; ++k) c.ram8(ram::kSoundChannelRecords + 8 * k, 0xFF);
        c.ram8(ram::kSoundChannelRecords + 24, 47)
            .ram8(ram::kSoundChannelRecords + 25, 60)
            .ram8(ram::kSoundChannelRecords + 30, 0);
        compare(c, 0x024D76, func_024D76);
        // Agreement alone would also hold if both runs returned early. These checks pin the result
        // for the case that runs the whole chain: entry 7 has the first program, entry 63 the one
        // behind the jump, and the slot waits at $04101C with the 3 already counted down once.
        if (s.next == 0x041000 && s.delay == 0) {
            EXPECT_EQ(r8(ram::kSoundTrackTable + 8 * 7 + 3), 0x21) << "the events of one step ran";
            EXPECT_EQ(r8(ram::kSoundTrackTable + 8 * 63 + 3), 0x33);
            EXPECT_EQ(r32(ram::kSoundRequestList), 0x04101Cu);
            EXPECT_EQ(r16(ram::kSoundRequestList + 4), 2);
        }
    }
}

TEST_F(FlowFloorCompareTest, ClocksWindAndCrowdPhaseAgreeWithTheFloor) {
    // Stays off for the wind and the crowd phase further down as well; the cycle comparison is
    // switched back on for those.
    compare_accesses = false;  // the clocks call the banner step by address
    compare_cycles = false;    // and its stand-in charges nothing, the floor an RTS
    struct Clock {
        uint16_t d7, tick, play, game;
        uint8_t state, menu, f62;
    };
    // The first row takes the tick from 2 to -2 and reloads it to 43; bit 2 of the state in the
    // second adds 15 more, for 58. The third does not run out. Then follow a play clock of 0
    // passing below zero, one already negative that stays while the game clock reaches 0, a game
    // clock already at 0, and the bits that hold the game clock, skip the statistic or stop both
    // clocks.
    const Clock kClocks[] = {{4, 2, 500, 100, 0x00, 0, 0}, {4, 2, 40, 100, 0x04, 0, 0},
                             {1, 5, 500, 100, 0, 0, 0},    {1, 0, 0, 100, 0, 0, 0},
                             {1, 0, 0xFFFF, 1, 0, 0, 0},   {1, 0, 500, 0, 0, 0, 0},
                             {1, 0, 500, 50, 0x20, 0, 0},  {1, 0, 500, 50, 0, 0, 2},
                             {1, 0, 500, 50, 0, 0x08, 0},  {1, 0, 500, 50, 0x80, 0, 0}};
    for (const Clock &k : kClocks) {
        GuestCall c;
        c.d(7, k.d7).d(0, 0x00AA0000).d(1, 0x00BB0000).sr(0x2700);
        c.ram16(ram::kTickTimer, k.tick)
            .ram16(ram::kPlayClock, k.play)
            .ram16(ram::kGameClock, k.game);
        c.ram8(ram::kGameState, k.state)
            .ram8(ram::kMenuFlags, k.menu)
            .ram8(ram::kOutcomeFlags, k.f62)
            .ram16(ram::kPlayFrames, 7);
        compare(c, 0x00ED30, func_00ED30);
    }
    // The wind and the crowd phase call nothing, so their charges can be held against the ROM
    // path.
    compare_cycles = true;
    struct Wind {
        uint16_t wind;
        uint8_t state, menu, frame;
        uint16_t play;
    };
    // The rows cover no wind, the frame bit set and clear, and the index flip by state $40. 997
    // and 996 lie on either side of the play clock limit: the first keeps the request bit, the
    // second clears it. The last three are the two bits that also keep the request, and no request
    // at all.
    const Wind kWinds[] = {{0xFFFF, 0, 0x04, 0, 0}, {1, 0, 0x04, 8, 0},     {2, 0, 0x04, 0, 0},
                           {1, 0x40, 0x04, 8, 0},   {0xFFFF, 4, 4, 0, 997}, {0xFFFF, 4, 4, 0, 996},
                           {7, 0x0C, 0x04, 0, 5},   {3, 0x04, 0x06, 0, 5},  {3, 0, 0, 0, 0}};
    for (const Wind &w : kWinds) {
        GuestCall c;
        c.d(0, 0x12340000).d(1, 0x56780000).a(0, 0x9999).sr(0x2700);
        c.ram16(ram::kWind, w.wind).ram8(ram::kGameState, w.state).ram8(ram::kMenuFlags, w.menu);
        // The low byte of the frame counter, whose bit 3 decides the extra 1.
        c.ram8(ram::kFrameCounter + 1, w.frame).ram16(ram::kPlayClock, w.play);
        compare(c, 0x00EDD0, func_00EDD0);
    }
    // 511 and 512 both add 4, the one by rounding down and the other from a difference of 0. 900
    // and $8000 give a negative difference, which counts as 0.
    for (uint16_t level : {0, 300, 511, 512, 900, 0x8000}) {
        // With D7 = 2, timers 0 and 1 run out and 3 does not, so the phase must move from 7 to 0
        // in the first two and stay at 7 in the third.
        for (uint16_t timer : {0, 1, 3}) {
            GuestCall c;
            c.d(7, 2).d(0, 0x77770000).sr(0x2700);
            c.ram16(ram::kCrowdLevel, level)
                .ram16(ram::kCrowdTimer, timer)
                .ram16(ram::kCrowdPhase, 7);
            compare(c, 0x00EEBE, func_00EEBE);
        }
    }
}

TEST_F(FlowFloorCompareTest, EntryLookupAndMenuSideAgreeWithTheFloor) {
    // A set bit hides the item of that number. $0011 hides the first and the last, $001F all five,
    // and bit 15 in $8000 and $801F belongs to no item, since the list ends before it is tested.
    for (uint16_t mask : {0x0000, 0x0002, 0x0011, 0x8000, 0x801F, 0x001F}) {
        // The position counts visible items, so 5 and 100 run to the end mark with any mask, and
        // smaller ones do so once enough items are hidden.
        for (uint16_t position : {0, 1, 2, 4, 5, 100}) {
            GuestCall c;
            c.d(0, 0xAB000000u | position)
                .d(2, 0x22222222)
                .d(3, 0xFFFF0000)
                .a(1, 0x4321)
                .sr(0x2700);
            c.ram32(ram::kMenuBody, 0x030004).ram16(ram::kMenuHidden, mask);
            compare(c, 0x00F486, func_00F486);
            // Item 0 uses up position 0, item 1 is hidden and does not count, and item 2 at
            // $030024 answers position 1. The fixed address also proves that the list itself was
            // read as laid out.
            if (mask == 0x0002 && position == 1) {
                EXPECT_EQ(g_cpu.A[1], 0x030024u) << "visible position 1 is item 2";
            }
        }
    }
    // Pads 2 and 3 read the side words beyond the first two, which checks that the pad number is
    // doubled into a word index.
    for (uint16_t pad : {0, 1, 2, 3}) {
        for (uint16_t side : {0, 1, 2, 3}) {
            GuestCall c;
            c.d(0, 0x5555).a(0, 0x6666).a(2, 0x7777).sr(0x2700);
            c.ram16(ram::kMenuPad, pad).ram16(ram::kControllerSides + 2 * pad, side);
            compare(c, 0x00F28A, func_00F28A);
        }
    }
}

// The sound driver's level and pitch routines as this implementation reads
// them; the tests assemble them at the addresses they need.
constexpr const char *kLevelListing = R"(
            MOVE.L  D0,-(SP)
            CLR.W   D0
            MOVE.B  2(A2),D0
            CLR.W   D1
            MOVE.B  (A2),D1
            ASL.W   #3,D1
            MULU    4(A3,D1.W),D0
            LSR.W   #7,D0
            CMPI.B  #95,3(A2)
            BHI.S   to_chip
            LSR.W   #3,D0
            LEA     $0253CA,A4
            MOVE.B  0(A4,D0.W),D0
            CLR.W   D3
            MOVE.B  3(A2),D3
            ASL.W   #5,D3
            LEA     $09C260,A4
            MOVE.B  28(A4,D3.W),D3
            ANDI.W  #$7,D3
            LEA     $0253DA,A4
            ADD.B   0(A4,D3.W),D0
            CLR.W   D3
            MOVE.B  4(A2),D3
            LEA     $E8ED.w,A4
            MOVE.B  D0,0(A4,D3.W)
            BSET    D3,$E8EA.w
            MOVE.B  #255,$E8E6.w
            BRA.S   level_return
    to_chip:
            MOVE.W  #$100,$A11100
    wait_level_bus:
            BTST    #0,$A11100
            BNE.S   wait_level_bus
            LSR.B   #2,D0
            CMPI.W  #3,D0
            BGT.S   level_done
            MOVEQ   #3,D0
    level_done:
            MOVE.B  D0,$A00083
            CLR.W   $A11100
    level_return:
            MOVE.L  (SP)+,D0
            RTS
)";

// Splits the note into octave and semitone by dividing by 12, and scales the semitone's value only
// if the track's bend is not 0. Bend $1000 with range 12 gives 4096 * 12 / 4 / 128 = 96, so entry
// 96 + 192 = 288 of the scale table. Programs up to 95 get the octave packed above the value and a
// bit in $E8EB; higher ones write a byte to Z80 RAM, shifted right by 8 minus the octave, while
// the channel sounds.
constexpr const char *kPitchListing = R"(
            MOVEQ   #0,D3
            MOVE.B  1(A2),D3
            DIVU    #12,D3
            MOVE.W  D3,-(SP)
            SWAP    D3
            ADD.W   D3,D3
            LEA     $025048,A4
            MOVE.W  0(A4,D3.W),D2
            CLR.W   D1
            MOVE.B  (A2),D1
            ASL.W   #3,D1
            MOVE.W  0(A3,D1.W),D3
            BEQ.S   pitch_ready
            MOVEQ   #12,D1
            CMPI.B  #95,3(A2)
            BHI.S   scaled
            MOVE.B  3(A2),D1
            ASL.W   #5,D1
            LEA     $09C260,A4
            MOVE.B  30(A4,D1.W),D1
            EXT.W   D1
    scaled:
            MULS    D1,D3
            ASR.L   #2,D3
            ASR.W   #7,D3
            ADDI.W  #192,D3
            ADD.W   D3,D3
            LEA     $025060,A4
            MULU    0(A4,D3.W),D2
            ASL.L   #1,D2
            SWAP    D2
    pitch_ready:
            MOVE.W  (SP)+,D3
            CMPI.B  #95,3(A2)
            BHI.S   to_chip
            ASL.W   #3,D3
            LSL.W   #8,D3
            OR.W    D3,D2
            CLR.W   D3
            MOVE.B  4(A2),D3
            BSET    D3,$E8EB.w
            ADD.W   D3,D3
            LEA     $E8F4.w,A4
            MOVE.W  D2,0(A4,D3.W)
            MOVE.B  #255,$E8E6.w
            RTS
    to_chip:
            BTST    #0,6(A2)
            BEQ.S   pitch_done
            MOVE.W  #$100,$A11100
    wait_pitch_bus:
            BTST    #0,$A11100
            BNE.S   wait_pitch_bus
            NEG.W   D3
            ADDQ.W  #8,D3
            LSR.W   D3,D2
            MOVE.B  D2,$A0008E
            CLR.W   $A11100
    pitch_done:
            RTS
)";

// The level and pitch routines as this implementation reads them, assembled
// away from their own addresses (the tables sit in between there); neither
// calls anything, so only the entry address differs.
TEST_F(FlowFloorCompareTest, LevelAndPitchAgreeWithTheFloor) {
    // The two listings are 512 bytes apart, which leaves room for the first; a longer level
    // listing would run into the second.
    Asm68k(0x060000, kLevelListing).put(rom());
    Asm68k(0x060200, kPitchListing).put(rom());
    // One word for each semitone, evenly spaced so that a wrong remainder gives a different pitch.
    for (int i = 0; i < 12; ++i)
        rom().put16(0x025048 + 2 * i, static_cast<uint16_t>(0x269 + 23 * i));
    // 385 entries because the index runs from 0 to 384: bend $E000 with range 12 reaches 0, and
    // with range -12 it reaches 384. The largest value, 43424, still fits the unsigned multiply.
    for (int i = 0; i < 385; ++i)
        rom().put16(0x025060 + 2 * i, static_cast<uint16_t>(20000 + 61 * i));
    // Sixteen level bytes, followed directly by the eight below that are added by program.
    // Velocity 100 at volume $7F gives 12700 >> 7 = 99 and 99 >> 3 = 12, so $7F - 60 = $43.
    for (int i = 0; i < 16; ++i) rom().put8(0x0253CA + i, static_cast<uint8_t>(0x7F - 5 * i));
    for (int i = 0; i < 8; ++i) rom().put8(0x0253DA + i, static_cast<uint8_t>(0x10 * i + 3));
    // Program records are 32 bytes; byte 28 picks the added level by its low three bits and byte
    // 30 is the signed bend range. Program 5 has 15 & 7 = 7 there, adding $73, and a range of 2.
    // Even programs get -12, which covers the sign extension.
    for (int p = 0; p < 32; ++p) {
        rom().put8(0x09C260 + 32 * p + 28, static_cast<uint8_t>(p * 3));
        rom().put8(0x09C260 + 32 * p + 30, static_cast<uint8_t>(p % 2 ? 2 : -12));
    }
    rom().install();
    // A fixed start value, so the sixty cases are the same in each run and a failure can be
    // repeated.
    uint32_t lcg = 12345;
    auto next = [&lcg](uint32_t n) {
        lcg = lcg * 1103515245u + 12345u;
        return (lcg >> 16) % n;
    };
    // $5F and $60 lie on either side of the split at 95, where both routines change from the
    // command block to Z80 RAM.
    const uint8_t programs[] = {0x00, 0x05, 0x1F, 0x5F, 0x60, 0x61, 0x7F};
    // 11 and 12 straddle an octave. 107 is in octave 8, where the shift for the Z80 byte is 0;
    // from 108 on it would be negative, and the 68000 uses the count modulo 64, which shifts
    // everything out.
    const uint8_t notes[] = {0, 11, 12, 69, 95, 96, 107, 108, 127, 255};
    // Velocity 0 reaches the lower limit of 3 that the level routine keeps for the high programs.
    const uint8_t velocities[] = {0, 10, 11, 100, 127, 255};
    // 0 skips the scaling altogether; 1 and $FFFF are the smallest bends up and down, and $1FFF
    // and $E000 the largest used here.
    const uint16_t bends[] = {0, 0x1000, 0xE000, 0x1FFF, 0x0001, 0xFFFF};
    const uint16_t volumes[] = {0x007F, 0x00FF, 0x0040, 0x0100};
    for (int n = 0; n < 60; ++n) {
        const uint8_t track = static_cast<uint8_t>(next(64));
        // The record is drawn independently of the chip channel code stored in its byte 4, so the
        // routines must take the code and not the record's position.
        const uint32_t rec = ram::kSoundChannelRecords + 8 * next(6);
        GuestCall c;
        c.a(2, rec)
            .a(3, (0xFF000000u | ram::kSoundTrackTable))
            .d(0, 0x11110000)
            .d(1, 0x22220000)
            .d(2, 0x33330000)
            .d(3, 0x44440000)
            .a(4, 0x5555)
            .sr(0x2700);
        c.ram8(rec, track).ram8(rec + 1, notes[next(10)]).ram8(rec + 2, velocities[next(6)]);
        c.ram8(rec + 3, programs[next(7)]).ram8(rec + 4, static_cast<uint8_t>(next(7)));
        c.ram8(rec + 6, static_cast<uint8_t>(next(2)));
        // Words 0 and 4 of the track's entry: the bend for the pitch routine and the volume that
        // the level routine multiplies with the velocity.
        c.ram16(ram::kSoundTrackTable + 8 * track, bends[next(6)])
            .ram16(ram::kSoundTrackTable + 8 * track + 4, volumes[next(4)]);
        // The native unit runs under its own address while the floor enters the copy at $060000;
        // both start from the same registers and RAM.
        compare(
            c, 0x025362, func_025362, [] {}, 0x060000);
        compare(
            c, 0x024F90, func_024F90, [] {}, 0x060200);
    }
}

// The note on as this implementation reads it, at $023000, calling the level
// routine above by JSR (its return address on the stack is not compared) and
// continuing in the pitch routine, placed at its own address.
TEST_F(FlowFloorCompareTest, NoteOnAgreesWithTheFloor) {
    // Off for the whole test, so compare() ends with the RAM of the floor's run still in place;
    // the counters at the end of the loop read it.
    compare_cycles = false;  // the floor runs a copy at $023000 that calls by JSR
    Asm68k(0x060000, kLevelListing).put(rom());
    // At its own address this time, since the note on below ends in a branch to $024F90.
    Asm68k(0x024F90, kPitchListing).put(rom());
    // Velocity 0 goes on as a note off. Programs above 95 use the last record and give way when it
    // sounds with an equal or higher program. Others look through the remaining five: a free
    // record that already holds the program is taken without an instrument change; otherwise a
    // free one, or with none free the one of the greatest age, gets the new program if its own
    // differs, with its bit set in $E8EC. Equal ages go to the lower record.
    Asm68k(0x023000, R"(
            TST.B   3(A0)
            BEQ.W   $024DD0
            LEA     $EB32.w,A2
            LEA     $E90A.w,A3
            MOVE.B  1(A0),D0
            ANDI.W  #$F,D0
            ASL.W   #3,D0
            OR.W    D7,D0
            MOVE.W  D0,D6
            ASL.W   #3,D0
            MOVE.B  3(A3,D0.W),D0
            CMPI.B  #95,D0
            BLS.W   L0230BE
            BSET    #0,6(A2)
            BEQ.S   L02303C
            CMP.B   3(A2),D0
            BLS.W   $024AC8
    L02303C:
            MOVE.B  D0,3(A2)
            CLR.B   5(A2)
            MOVE.B  D6,(A2)
            MOVE.B  2(A0),1(A2)
            MOVE.B  3(A0),2(A2)
            ANDI.W  #$FF,D0
            SUBI.W  #96,D0
            ASL.W   #3,D0
            LEA     $02581E,A1
            MOVE.L  4(A1,D0.W),D1
            MOVE.L  0(A1,D0.W),D0
            MOVE.W  #$100,$A11100
    L023072:
            BTST    #0,$A11100
            BNE.S   L023072
            LEA     $A00000,A1
            MOVE.B  D0,37(A1)
            LSR.W   #8,D0
            MOVE.B  D0,36(A1)
            SWAP    D0
            MOVE.B  D0,35(A1)
            MOVE.B  D1,40(A1)
            LSR.W   #8,D1
            MOVE.B  D1,39(A1)
            SWAP    D1
            MOVE.B  D1,38(A1)
            MOVE.B  #41,150(A1)
            MOVE.B  #0,151(A1)
            CLR.W   $A11100
            JSR     $060000
            BRA.W   $024F90
    L0230BE:
            SUBQ.W  #8,A2
            MOVEQ   #4,D1
            MOVEA.L A2,A4
            MOVE.B  5(A2),D2
    L0230C8:
            CMP.B   5(A2),D2
            BHI.S   L0230D4
            MOVEA.L A2,A4
            MOVE.B  5(A2),D2
    L0230D4:
            SUBQ.W  #8,A2
            DBRA    D1,L0230C8
            MOVEQ   #4,D1
            LEA     $EB32.w,A2
    L0230E0:
            SUBQ.W  #8,A2
            BTST    #0,6(A2)
            DBEQ    D1,L0230E0
            BNE.S   L0230FA
            MOVEA.W A2,A4
            CMP.B   3(A4),D0
            DBEQ    D1,L0230E0
            BEQ.S   L02311E
    L0230FA:
            CMP.B   3(A4),D0
            BEQ.S   L02311E
            MOVEA.L A4,A2
            MOVE.B  D0,3(A2)
            CLR.W   D1
            MOVE.B  4(A2),D1
            BSET    D1,$E8EC.w
            LEA     $E902.w,A4
            MOVE.B  D0,0(A4,D1.W)
            MOVE.B  #255,$E8E6.w
    L02311E:
            CLR.B   5(A2)
            BSET    #0,6(A2)
            MOVE.B  D6,(A2)
            MOVE.B  2(A0),1(A2)
            MOVE.B  3(A0),2(A2)
            CLR.W   D1
            MOVE.B  4(A2),D1
            BSET    D1,$E8E8.w
            BSET    D1,$E8E9.w
            JSR     $060000
            BRA.W   $024F90
    )")
        .put(rom());
    // The pitch routine runs here without a bend scale table: no bend is set for any track.
    for (int i = 0; i < 12; ++i)
        rom().put16(0x025048 + 2 * i, static_cast<uint16_t>(0x269 + 23 * i));
    for (int i = 0; i < 16; ++i) rom().put8(0x0253CA + i, static_cast<uint8_t>(0x7F - 5 * i));
    // Two entries of 8 bytes, for programs 96 and 97. The three low bytes of a long differ, so the
    // order in which they are written to the Z80 can be told.
    for (int i = 0; i < 4; ++i) rom().put32(0x02581E + 4 * i, 0x00123456u * (i + 1));
    rom().install();
    uint32_t lcg = 777;
    auto next = [&lcg](uint32_t n) {
        lcg = lcg * 1103515245u + 12345u;
        return (lcg >> 16) % n;
    };
    // The note off branches here for a sounding match, so the velocity-0 cases need it. It clears
    // the sounding bit, sets the channel's bit in the first command byte and raises the send flag.
    Asm68k(0x024E02, R"(
            BCLR    #0,6(A2)
            MOVE.B  4(A2),D0
            BSET    D0,$E8E8.w
            MOVE.B  #255,$E8E6.w
            RTS
    )")
        .put(rom());
    rom().install();
    // Three programs below the split and two above, few enough that a channel often holds the
    // wanted program already.
    const uint8_t programs[] = {0x05, 0x07, 0x09, 0x61, 0x62};
    // Count how often the drawn cases reached the three outcomes, so that the loop cannot pass
    // without having tried them.
    int samples = 0, instrument_changes = 0, releases = 0;
    for (int n = 0; n < 80; ++n) {
        const uint32_t d7 = next(8);
        GuestCall c;
        // Cycles through the four note events at $041200; the fourth has velocity 0 and turns into
        // a note off.
        c.a(0, 0x041200 + 4 * (n % 4))
            .d(7, d7)
            .d(0, 0xAA000000)
            .d(1, 0xBB000000)
            .d(2, 0xCC000000)
            .d(3, 0xDD000000)
            .d(6, 0xEE000000)
            .a(4, 0x4444)
            .sr(0x2700);
        static const uint8_t kCodes[6] = {0, 1, 2, 4, 5, 6};
        // Ages are 0, 60, 120 or 180, so ties are frequent and the choice between equal ages is
        // tested. Two records in three sound on average, which gives both free channels and full
        // sets.
        for (uint32_t k = 0; k < 6; ++k) {
            const uint32_t r = ram::kSoundChannelRecords + 8 * k;
            c.ram8(r, static_cast<uint8_t>(next(64))).ram8(r + 1, static_cast<uint8_t>(next(128)));
            c.ram8(r + 3, programs[next(5)]).ram8(r + 4, kCodes[k]);
            c.ram8(r + 5, static_cast<uint8_t>(next(4) * 60))
                .ram8(r + 6, static_cast<uint8_t>(next(3) ? 1 : 0));
        }
        // All 64 tracks get a program, because the track follows from the event's channel and the
        // drawn D7.
        for (uint32_t t = 0; t < 64; ++t) {
            c.ram8(ram::kSoundTrackTable + 8 * t + 3, programs[next(5)]);
            c.ram16(ram::kSoundTrackTable + 8 * t + 4, 0x007F);
        }
        // The fourth event is on channel 2, so its track is 2 * 8 + D7. A matching sounding record
        // is put into each of the six places in turn; left to the draw, a match would be rare.
        if (n % 4 == 3) {  // the velocity-0 note finds a sounding channel with it
            const uint32_t r = ram::kSoundChannelRecords + 8 * ((n / 4) % 6);
            c.ram8(r, static_cast<uint8_t>(16 + d7)).ram8(r + 1, 60).ram8(r + 6, 1);
        }
        // The four ignored bytes are where the JSR to the level routine leaves its return address;
        // the copy at $023000 pushes a different one than the native routine.
        compare(c, 0x024E44, func_024E44, [] {}, 0x023000, {0xFFFEF8, 0xFFFEFB});
        // $29 is the 41 that the high-program branch writes into the mailbox byte when it starts a
        // sample.
        samples += z80(0x96) == 0x29;
        instrument_changes += r8(ram::kSoundInstrumentMask) != 0;
        // Restricted to the velocity-0 event, since an ordinary note on also sets a bit in this
        // command byte.
        releases += n % 4 == 3 && r8(ram::kSoundCommandBlock) != 0;
    }
    // Without these a change to the draw or to the programs could leave a branch untested while
    // all comparisons still agree.
    EXPECT_GT(samples, 0);
    EXPECT_GT(instrument_changes, 0);
    EXPECT_GT(releases, 0);
}

// The table is indexed by the low nibble and its whole byte is merged in: raw $5A gives $50 | $AF
// = $FF. D1 must come back with the raw byte zero-extended in its low word, since the pad reads go
// on from it, and A0 as it was.
TEST_F(FlowFloorCompareTest, TranslationAgreesWithTheFloor) {
    for (uint32_t raw : {0x00u, 0x0Fu, 0xF0u, 0x5Au, 0xFFu, 0x81u}) {
        GuestCall c;
        // All condition codes are set on entry, so any that the routine clears or leaves alone can
        // be told apart. The upper bytes of D0 are filled because the masking must drop bits 8-15
        // and keep the upper word.
        c.d(0, 0x76543200u | raw).d(1, 0x89ABCDEF).a(0, 0x00FF1234).sr(0x271F);
        compare(c, 0x01C2A6, func_01C2A6);
    }
}

}  // namespace
}  // namespace flow_test
