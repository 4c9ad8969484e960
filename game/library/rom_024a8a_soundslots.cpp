// The 68000-side sound sequencer: the slot step that plays each slot's 4-byte
// events once per frame, and the event handlers (note off, note on,
// controller, program change, pitch bend) with the level and pitch routines.
// FM changes go into sound_command_block for the Z80 driver; the sample
// channel is written straight into the driver's RAM with the bus held.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// CLR.W Dn; MOVE.B src,Dn.
template <class Src>
void clear_then_byte(int dn, const Src &src) {
    clr<W>(Dn(dn));
    move<B>(src, Dn(dn));
}

// D0.w = (status AND $F) x 8 OR D7: the track number of the event at A0.
void track_number() {
    move<B>(Disp(0, 1), Dn(0));
    andi<W>(0x000F, Dn(0));
    asl<W>(Imm(3), Dn(0));
    or_<W>(Dn(7), Dn(0));
}

// For each of the six channel records owned by track D4.b, call the routine
// at site; used by the controller and the bend events.
bool for_owned_channels(uint32_t site, Target routine) {
    lea(AbsW(ram::kSoundChannelRecords), An(2));
    moveq(5, Dn(0));
    do {
        cmp<B>(Ind(2), Dn(4));
        if (!bne()) {
            if (bsr_w(site, routine)) return true;
        }
        addq<W>(8, An(2));
    } while (dbf(Dn(0)));
    return false;
}

// The track lookup shared by the controller and the bend events: A3 = the
// track table, D0.w = track x 8, D4.w = track.
void track_entry() {
    lea(AbsW(ram::kSoundTrackTable), An(3));
    track_number();
    move<W>(Dn(0), Dn(4));
    asl<W>(Imm(3), Dn(0));
}

}  // namespace

extern "C" {

// Slot step of the slot at A5 (column D7): plays every event that is due.
void func_024D76(void) {
    for (;;) {
        subq<W>(1, Disp(5, 4));
        if (b_to(kPl, at_024AC8)) return;
        for (;;) {
            tst<W>(Ind(5));
            if (b_to(kMi, at_024AC8)) return;  // a free slot
            movea<L>(Ind(5), An(0));
            addq<L>(4, Ind(5));
            clr<W>(Disp(5, 4));
            move<B>(Disp(0, 4), Disp(5, 5));
            move<B>(Disp(0, 1), Dn(0));
            if (bne()) break;
            // Control entry: a jump (played at once) or the end of the sequence.
            move<B>(Imm(0xFF), Ind(5));
            tst<W>(Disp(0, 2));
            if (b_to(kMi, at_024AC8)) return;
            move<L>(Disp(0, 2), Ind(5));
            bra();  // to the loop head
        }
        move<B>(Disp(0, 1), Dn(0));
        andi<W>(0x0070, Dn(0));
        lsr<W>(Imm(3), Dn(0));  // class x 2
        lea(PcDisp(rom::kSoundEventTable), An(2));
        adda<W>(Idx(2, 0, Dn(0)), An(2));
        if (jsr(0x024DBC, Ind(2))) return;
        bra();  // back to the slot's countdown
    }
}

// Note off: releases the highest-numbered sounding record holding the note.
void func_024DD0(void) {
    track_number();
    asl<W>(Imm(8), Dn(0));
    move<B>(Disp(0, 2), Dn(0));
    lea(AbsW(ram::kSoundChannelsEnd), An(2));
    moveq(5, Dn(1));
    for (;;) {
        subq<W>(8, An(2));
        cmp<W>(Ind(2), Dn(0));
        if (dbcc(kEq, Dn(1))) continue;
        if (b_to(kNe, at_024AC8)) return;  // none matched
        btst(Imm(0), Disp(2, 6));
        if (b_to(kNe, at_024E02)) return;
        if (!dbf(Dn(1))) return rts();  // the RTS in front of the channel release
    }
}

// Note on: a sample note on record 5, or an FM note on the channel the
// preference order picks; then level and pitch of that channel.
void func_024E44(void) {
    tst<B>(Disp(0, 3));
    if (b_to(kEq, at_024DD0)) return;
    lea(AbsW(ram::kSoundSampleRecord), An(2));
    lea(AbsW(ram::kSoundTrackTable), An(3));
    track_number();
    move<W>(Dn(0), Dn(6));
    asl<W>(Imm(3), Dn(0));
    move<B>(Idx(3, 3, Dn(0)), Dn(0));  // the track's program
    cmpi<B>(0x5F, Dn(0));
    if (!bls()) {
        // Sample channel.
        bset(Imm(0), Disp(2, 6));
        if (!beq()) {
            cmp<B>(Disp(2, 3), Dn(0));
            if (b_to(kLs, at_024AC8)) return;
        }
        move<B>(Dn(0), Disp(2, 3));
        clr<B>(Disp(2, 5));
        move<B>(Dn(6), Ind(2));
        move<B>(Disp(0, 2), Disp(2, 1));
        move<B>(Disp(0, 3), Disp(2, 2));
        andi<W>(0x00FF, Dn(0));
        subi<W>(0x60, Dn(0));
        asl<W>(Imm(3), Dn(0));
        lea(AbsL(rom::kSampleAddressTable), An(1));
        move<L>(Idx(1, 4, Dn(0)), Dn(1));
        move<L>(Idx(1, 0, Dn(0)), Dn(0));
        seq::bus_hold();
        lea(AbsL(port::kZ80Ram), An(1));
        for (int reg = 0; reg <= 1; ++reg) {
            const int32_t at = reg == 0 ? 0x23 : 0x26;
            move<B>(Dn(reg), Disp(1, at + 2));
            lsr<W>(Imm(8), Dn(reg));
            move<B>(Dn(reg), Disp(1, at + 1));
            swap(Dn(reg));
            move<B>(Dn(reg), Disp(1, at));
        }
        move<B>(Imm(0x29), Disp(1, 0x96));  // the driver restarts at $0029
        move<B>(Imm(0x00), Disp(1, 0x97));
        seq::bus_free();
        if (bsr_w(0x024F8C, at_025362)) return;
        return fall_to(at_024F90);  // the pitch routine follows
    }
    // FM: the oldest of records 4..0 (greatest age, lowest number on ties).
    subq<W>(8, An(2));  // record 4
    moveq(4, Dn(1));
    movea<L>(An(2), An(4));
    move<B>(Disp(2, 5), Dn(2));
    do {
        cmp<B>(Disp(2, 5), Dn(2));
        if (!bhi()) {
            movea<L>(An(2), An(4));
            move<B>(Disp(2, 5), Dn(2));
        }
        subq<W>(8, An(2));
    } while (dbf(Dn(1)));
    // FM: the first silent record (4..0) that has the program, else the
    // lowest silent one, else the oldest.
    moveq(4, Dn(1));
    lea(AbsW(ram::kSoundSampleRecord), An(2));
    bool found_same = false;
    for (;;) {
        subq<W>(8, An(2));
        btst(Imm(0), Disp(2, 6));
        if (dbcc(kEq, Dn(1))) continue;
        if (bne()) break;  // every record sounds
        movea<W>(An(2), An(4));
        cmp<B>(Disp(4, 3), Dn(0));
        if (dbcc(kEq, Dn(1))) continue;
        found_same = beq();  // to the note
        break;
    }
    if (!found_same) {
        cmp<B>(Disp(4, 3), Dn(0));
        if (!beq()) {  // to the note, with A2 as the loop left it
            // Instrument change on A4.
            movea<L>(An(4), An(2));
            move<B>(Dn(0), Disp(2, 3));
            clear_then_byte(1, Disp(2, 4));  // the channel code
            bset(Dn(1), AbsW(ram::kSoundInstrumentMask));
            lea(AbsW(ram::kSoundInstrumentBytes), An(4));
            move<B>(Dn(0), Idx(4, 0, Dn(1)));
            move<B>(Imm(0xFF), AbsW(ram::kSoundSendFlag));
        }
    }
    // The note on A2.
    clr<B>(Disp(2, 5));
    bset(Imm(0), Disp(2, 6));
    move<B>(Dn(6), Ind(2));
    move<B>(Disp(0, 2), Disp(2, 1));
    move<B>(Disp(0, 3), Disp(2, 2));
    clear_then_byte(1, Disp(2, 4));  // the channel code
    bset(Dn(1), AbsW(ram::kSoundReleaseMask));
    bset(Dn(1), AbsW(ram::kSoundKeyOnMask));
    if (bsr_w(0x024EFC, at_025362)) return;
    return bra_to(at_024F90);  // to the pitch routine
}

// Pitch of the channel record at A2: FM pitch word into the command block,
// or the sample step at Z80 $008E while the sample channel sounds.
void func_024F90(void) {
    moveq(0, Dn(3));
    move<B>(Disp(2, 1), Dn(3));
    divu(Imm(12), Dn(3), 0x024F96);
    move<W>(Dn(3), PreDec(7));  // the octave
    swap(Dn(3));
    add<W>(Dn(3), Dn(3));
    lea(AbsL(rom::kSemitoneTable), An(4));
    move<W>(Idx(4, 0, Dn(3)), Dn(2));
    clear_then_byte(1, Ind(2));  // the owner
    asl<W>(Imm(3), Dn(1));
    move<W>(Idx(3, 0, Dn(1)), Dn(3));  // the track's bend
    if (!beq()) {
        moveq(12, Dn(1));
        cmpi<B>(0x5F, Disp(2, 3));
        if (!bhi()) {
            move<B>(Disp(2, 3), Dn(1));
            asl<W>(Imm(5), Dn(1));
            lea(AbsL(rom::kInstrumentTable), An(4));
            move<B>(Idx(4, 30, Dn(1)), Dn(1));  // the instrument's bend range
            ext<W>(Dn(1));
        }
        muls(Dn(1), Dn(3));
        asr<L>(Imm(2), Dn(3));
        asr<W>(Imm(7), Dn(3));
        addi<W>(0xC0, Dn(3));
        add<W>(Dn(3), Dn(3));
        lea(AbsL(rom::kBendFactorTable), An(4));
        mulu(Idx(4, 0, Dn(3)), Dn(2));
        asl<L>(Imm(1), Dn(2));
        swap(Dn(2));
    }
    move<W>(PostInc(7), Dn(3));  // the octave
    cmpi<B>(0x5F, Disp(2, 3));
    if (!bhi()) {
        asl<W>(Imm(3), Dn(3));
        lsl<W>(Imm(8), Dn(3));
        or_<W>(Dn(3), Dn(2));
        clear_then_byte(3, Disp(2, 4));  // the channel code
        bset(Dn(3), AbsW(ram::kSoundPitchMask));
        add<W>(Dn(3), Dn(3));
        lea(AbsW(ram::kSoundPitchWords), An(4));
        move<W>(Dn(2), Idx(4, 0, Dn(3)));
        move<B>(Imm(0xFF), AbsW(ram::kSoundSendFlag));
        return rts();
    }
    btst(Imm(0), Disp(2, 6));
    if (beq()) return rts();
    seq::bus_hold();
    neg<W>(Dn(3));
    addq<W>(8, Dn(3));
    lsr<W>(Dn(3), Dn(2));  // a count of 16 or more gives 0
    move<B>(Dn(2), AbsL(port::kZ80Ram + 0x8E));
    seq::bus_free();
    rts();
}

// Level of the channel record at A2: FM level byte into the command block,
// or the sample output's scaling page at Z80 $0083.
void func_025362(void) {
    move<L>(Dn(0), PreDec(7));
    clear_then_byte(0, Disp(2, 2));  // the velocity
    clear_then_byte(1, Ind(2));      // the owner
    asl<W>(Imm(3), Dn(1));
    mulu(Idx(3, 4, Dn(1)), Dn(0));  // by the track's volume
    lsr<W>(Imm(7), Dn(0));
    cmpi<B>(0x5F, Disp(2, 3));
    if (!bhi()) {
        lsr<W>(Imm(3), Dn(0));
        lea(AbsL(rom::kVelocityLevelTable), An(4));
        move<B>(Idx(4, 0, Dn(0)), Dn(0));
        clear_then_byte(3, Disp(2, 3));
        asl<W>(Imm(5), Dn(3));
        lea(AbsL(rom::kInstrumentTable), An(4));
        move<B>(Idx(4, 28, Dn(3)), Dn(3));
        andi<W>(7, Dn(3));  // the algorithm
        lea(AbsL(rom::kAlgorithmLevelTable), An(4));
        add<B>(Idx(4, 0, Dn(3)), Dn(0));
        clear_then_byte(3, Disp(2, 4));  // the channel code
        lea(AbsW(ram::kSoundLevelBytes), An(4));
        move<B>(Dn(0), Idx(4, 0, Dn(3)));
        bset(Dn(3), AbsW(ram::kSoundLevelMask));
        move<B>(Imm(0xFF), AbsW(ram::kSoundSendFlag));
        bra();  // to the end
    } else {
        seq::bus_hold();
        lsr<B>(Imm(2), Dn(0));
        cmpi<W>(3, Dn(0));
        if (!bgt()) moveq(3, Dn(0));
        move<B>(Dn(0), AbsL(port::kZ80Ram + 0x83));
        seq::bus_free();
    }
    move<L>(PostInc(7), Dn(0));
    rts();
}

// Program change: the track's program for its next note-ons.
void func_025412(void) {
    lea(AbsW(ram::kSoundTrackTable), An(3));
    track_number();
    asl<W>(Imm(3), Dn(0));
    move<B>(Disp(0, 2), Idx(3, 3, Dn(0)));
    rts();
}

// Pitch bend: the track's bend word, then the pitch of every channel it owns.
void func_02542C(void) {
    track_entry();
    move<W>(Disp(0, 2), Idx(3, 0, Dn(0)));
    subi<W>(0x2000, Idx(3, 0, Dn(0)));
    if (for_owned_channels(0x025458, at_024F90)) return;
    rts();
}

// Controller: only controller 7 (volume) has an effect.
void func_025464(void) {
    cmpi<B>(7, Disp(0, 2));
    if (bne()) return rts();
    track_entry();
    move<B>(Disp(0, 3), Idx(3, 5, Dn(0)));
    if (for_owned_channels(0x025496, at_025362)) return;
    rts();
}

}  // extern "C"
