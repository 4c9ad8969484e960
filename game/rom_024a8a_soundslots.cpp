// The 68000-side sound sequencer: the slot step that plays each slot's 4-byte
// events once per frame, and the event handlers (note off, note on,
// controller, program change, pitch bend) with the level and pitch routines.
// FM changes go into sound_command_block for the Z80 driver; the sample
// channel is written straight into the driver's RAM with the bus held.
#include "game/routines.h"
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

namespace {

using game_ops::lo16;
using game_ops::ShiftKind;
using game_ops::kLsl;
using game_ops::kLsr;
using game_ops::kAsl;
using game_ops::kAsr;
using game_ops::shift_d;
using game_ops::bus_hold;
using game_ops::bus_free;

constexpr uint32_t kZ80Ram = 0xA00000;
constexpr uint32_t kEventTable = 0x024DC0;     // sound_event_table
constexpr uint32_t kSemitoneTable = 0x025048;
constexpr uint32_t kBendFactorTable = 0x025060;
constexpr uint32_t kVelocityLevelTable = 0x0253CA;
constexpr uint32_t kAlgorithmLevelTable = 0x0253DA;
constexpr uint32_t kInstrumentTable = 0x09C260;
constexpr uint32_t kSampleAddressTable = 0x02581E;
constexpr uint32_t kSendFlag = 0xFFE8E6;
constexpr uint32_t kReleaseMask = 0xFFE8E8;
constexpr uint32_t kKeyOnMask = 0xFFE8E9;
constexpr uint32_t kLevelMask = 0xFFE8EA;
constexpr uint32_t kPitchMask = 0xFFE8EB;
constexpr uint32_t kInstrumentMask = 0xFFE8EC;
constexpr uint16_t kTrackTable = 0xE90A;       // sound_track_table (abs.W)
constexpr uint16_t kChannelRecords = 0xEB0A;   // sound_channel_records (abs.W)
constexpr uint16_t kChannelsEnd = 0xEB3A;      // one past record 5
constexpr uint16_t kSampleRecord = 0xEB32;     // record 5, the sample channel
constexpr uint32_t kBareReturn = 0x024AC8;     // shared RTS of the sound code
constexpr uint32_t kChannelRelease = 0x024E02;

inline uint32_t sx16(uint32_t v) { return recomp_sext(v, kSizeW); }

// MOVE.B src,D<n> with its flags.
void move_b_to_d(int dn, uint8_t v, uint32_t cycles) {
    recomp_set_d(dn, v, kSizeB);
    recomp_flags_logic(v, kSizeB);
    recomp_step(cycles);
}

// MOVE.B v,address.
void move_b_to_mem(uint32_t address, uint8_t v, uint32_t cycles) {
    m68k_write8(address, v);
    recomp_flags_logic(v, kSizeB);
    recomp_step(cycles);
}

// BSET Dn/#n on a byte in memory (bit number modulo 8).
void bset_mem(uint32_t address, uint32_t bit, uint32_t cycles) {
    uint8_t v = m68k_read8(address);
    uint8_t m = static_cast<uint8_t>(1u << (bit & 7));
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), v & m ? 0 : kSrZ);
    m68k_write8(address, v | m);
    recomp_step(cycles);
}

// CLR.W Dn; MOVE.B src,Dn, the source d16(An) unless its figure is given
// ((An): 8).
void clear_then_byte(int dn, uint8_t v, uint32_t move_cycles = 12) {
    recomp_set_d(dn, 0, kSizeW);
    recomp_flags_logic(0, kSizeW);
    recomp_step(4);
    move_b_to_d(dn, v, move_cycles);
}

// D0.w = (status AND $F) x 8 OR D7: the track number of the event at A0.
void track_number() {
    move_b_to_d(0, m68k_read8(g_cpu.A[0] + 1), 12);  // MOVE.B 1(A0),D0
    uint16_t t = lo16(g_cpu.D[0]) & 0x000F;  // ANDI.W #$F,D0
    recomp_set_d(0, t, kSizeW);
    recomp_flags_logic(t, kSizeW);
    recomp_step(8);
    t = static_cast<uint16_t>(shift_d(0, kSizeW, kAsl, 3));  // ASL.W #3,D0
    recomp_step(12);
    t |= lo16(g_cpu.D[7]);  // OR.W D7,D0
    recomp_set_d(0, t, kSizeW);
    recomp_flags_logic(t, kSizeW);
    recomp_step(4);
}

// ASL.W #3,Dn: track x 8.
void times8(int dn) {
    shift_d(dn, kSizeW, kAsl, 3);
    recomp_step(12);
}

// For each of the six channel records owned by track D4.b, call routine at
// site; used by the controller and the bend events.
bool for_owned_channels(uint32_t site, uint32_t target, RecompRoutine routine) {
    g_cpu.A[2] = recomp_abs_w(kChannelRecords);  // LEA $EB0A.w,A2
    recomp_step(8);
    g_cpu.D[0] = 5;  // MOVEQ #5,D0
    recomp_flags_logic(5, kSizeL);
    recomp_step(4);
    for (;;) {
        uint8_t owner = m68k_read8(g_cpu.A[2]);  // CMP.B (A2),D4
        recomp_cmp(owner, g_cpu.D[4], kSizeB);
        recomp_step(8);
        recomp_step(kCyclesBcc);  // BNE
        if (owner == static_cast<uint8_t>(g_cpu.D[4])) {
            if (recomp_bsr(site, site + 4, target, routine)) return true;
        }
        g_cpu.A[2] += 8;  // ADDQ.W #8,A2
        recomp_step(8);
        uint16_t c = lo16(g_cpu.D[0]) - 1;  // DBF D0
        recomp_set_d(0, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) return false;
    }
}

// Steps 1 and the track lookup shared by the controller and the bend events:
// A3 = the track table, D0.w = track x 8, D4.w = track.
void track_entry() {
    g_cpu.A[3] = recomp_abs_w(kTrackTable);  // LEA $E90A.w,A3
    recomp_step(8);
    track_number();
    recomp_set_d(4, g_cpu.D[0], kSizeW);  // MOVE.W D0,D4
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(4);
    times8(0);
}

}  // namespace

extern "C" {

// Slot step of the slot at A5 (column D7): plays every event that is due.
void func_024D76(void) {
    for (;;) {
        const uint32_t delay_at = g_cpu.A[5] + 4;
        uint16_t delay = recomp_sub(1, m68k_read16(delay_at), kSizeW);  // SUBQ.W #1,4(A5)
        m68k_write16(delay_at, delay);
        recomp_step(16);
        if (!(delay & 0x8000)) return recomp_tail(kBareReturn, nullptr, kCyclesBcc);  // BPL
        recomp_step(kCyclesBcc);
        for (;;) {
            uint16_t head = m68k_read16(g_cpu.A[5]);  // TST.W (A5)
            recomp_flags_logic(head, kSizeW);
            recomp_step(8);
            if (head & 0x8000) return recomp_tail(kBareReturn, nullptr, kCyclesBcc);  // BMI: free
            recomp_step(kCyclesBcc);
            g_cpu.A[0] = m68k_read32(g_cpu.A[5]);  // MOVEA.L (A5),A0
            recomp_step(12);
            uint32_t next = recomp_add(4, m68k_read32(g_cpu.A[5]), kSizeL);  // ADDQ.L #4,(A5)
            m68k_write32(g_cpu.A[5], next);
            recomp_step(20);
            (void)m68k_read16(delay_at);  // CLR.W 4(A5)
            m68k_write16(delay_at, 0);
            recomp_flags_logic(0, kSizeW);
            recomp_step(16);
            move_b_to_mem(g_cpu.A[5] + 5, m68k_read8(g_cpu.A[0] + 4), 20);  // MOVE.B 4(A0),5(A5)
            move_b_to_d(0, m68k_read8(g_cpu.A[0] + 1), 12);  // MOVE.B 1(A0),D0
            recomp_step(kCyclesBcc);  // BNE
            if ((g_cpu.D[0] & 0xFF) != 0) break;
            // Control entry: a jump (played at once) or the end of the sequence.
            move_b_to_mem(g_cpu.A[5], 0xFF, 12);  // MOVE.B #$FF,(A5)
            uint16_t jump_high = m68k_read16(g_cpu.A[0] + 2);  // TST.W 2(A0)
            recomp_flags_logic(jump_high, kSizeW);
            recomp_step(12);
            if (jump_high & 0x8000) return recomp_tail(kBareReturn, nullptr, kCyclesBcc);  // BMI
            recomp_step(kCyclesBcc);
            uint32_t jump = m68k_read32(g_cpu.A[0] + 2);  // MOVE.L 2(A0),(A5)
            m68k_write32(g_cpu.A[5], jump);
            recomp_flags_logic(jump, kSizeL);
            recomp_step(24);
            recomp_step(kCyclesBra);  // BRA to the loop head
        }
        move_b_to_d(0, m68k_read8(g_cpu.A[0] + 1), 12);  // MOVE.B 1(A0),D0
        uint16_t cls = lo16(g_cpu.D[0]) & 0x0070;  // ANDI.W #$70,D0
        recomp_set_d(0, cls, kSizeW);
        recomp_flags_logic(cls, kSizeW);
        recomp_step(8);
        cls = static_cast<uint16_t>(shift_d(0, kSizeW, kLsr, 3));  // LSR.W #3,D0: class x 2
        recomp_step(12);
        g_cpu.A[2] = kEventTable;  // LEA $024DC0(PC),A2
        recomp_step(8);
        g_cpu.A[2] += sx16(m68k_read16(g_cpu.A[2] + cls));  // ADDA.W 0(A2,D0.W),A2
        recomp_step(18);
        if (recomp_call_dynamic(0x024DBC, 0x024DBE, g_cpu.A[2])) return;  // JSR (A2)
        recomp_step(kCyclesBra);  // BRA to step 1
    }
}

// Note off: releases the highest-numbered sounding record holding the note.
void func_024DD0(void) {
    track_number();
    shift_d(0, kSizeW, kAsl, 8);  // ASL.W #8,D0
    recomp_step(22);
    move_b_to_d(0, m68k_read8(g_cpu.A[0] + 2), 12);  // MOVE.B 2(A0),D0
    g_cpu.A[2] = recomp_abs_w(kChannelsEnd);  // LEA $EB3A.w,A2
    recomp_step(8);
    g_cpu.D[1] = 5;  // MOVEQ #5,D1
    recomp_flags_logic(5, kSizeL);
    recomp_step(4);
    for (;;) {
        g_cpu.A[2] -= 8;  // SUBQ.W #8,A2
        recomp_step(8);
        uint16_t word = m68k_read16(g_cpu.A[2]);  // CMP.W (A2),D0
        recomp_cmp(word, g_cpu.D[0], kSizeW);
        recomp_step(8);
        bool match = word == lo16(g_cpu.D[0]);
        if (!match) {  // DBEQ D1
            uint16_t c = lo16(g_cpu.D[1]) - 1;
            recomp_set_d(1, c, kSizeW);
            recomp_step(kCyclesDbf);
            if (c != 0xFFFF) continue;
            return recomp_tail(kBareReturn, nullptr, kCyclesBcc);  // BNE: none matched
        }
        recomp_step(kCyclesDbf);
        recomp_step(kCyclesBcc);  // BNE not taken
        bool sounding = m68k_read8(g_cpu.A[2] + 6) & 1;  // BTST #0,6(A2)
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), sounding ? 0 : kSrZ);
        recomp_step(16);
        if (sounding) return recomp_tail(kChannelRelease, nullptr, kCyclesBcc);  // BNE
        recomp_step(kCyclesBcc);
        uint16_t c = lo16(g_cpu.D[1]) - 1;  // DBF D1
        recomp_set_d(1, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) return recomp_rts();  // the RTS in front of the channel release
    }
}

// Note on: a sample note on record 5, or an FM note on the channel the
// preference order picks; then level and pitch of that channel.
void func_024E44(void) {
    uint8_t velocity = m68k_read8(g_cpu.A[0] + 3);  // TST.B 3(A0)
    recomp_flags_logic(velocity, kSizeB);
    recomp_step(12);
    if (velocity == 0) return recomp_tail(0x024DD0, func_024DD0, kCyclesBcc);  // BEQ
    recomp_step(kCyclesBcc);
    g_cpu.A[2] = recomp_abs_w(kSampleRecord);  // LEA $EB32.w,A2
    recomp_step(8);
    g_cpu.A[3] = recomp_abs_w(kTrackTable);  // LEA $E90A.w,A3
    recomp_step(8);
    track_number();
    recomp_set_d(6, g_cpu.D[0], kSizeW);  // MOVE.W D0,D6
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(4);
    times8(0);
    uint8_t program = m68k_read8(g_cpu.A[3] + sx16(g_cpu.D[0]) + 3);  // MOVE.B 3(A3,D0.W),D0
    move_b_to_d(0, program, 14);
    recomp_cmp(0x5F, program, kSizeB);  // CMPI.B #$5F,D0
    recomp_step(8);
    recomp_step(kCyclesBcc);  // BLS to the FM path
    if (program > 0x5F) {
        // Sample channel.
        const uint32_t rec = g_cpu.A[2];
        uint8_t flags = m68k_read8(rec + 6);  // BSET #0,6(A2)
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), flags & 1 ? 0 : kSrZ);
        m68k_write8(rec + 6, flags | 1);
        recomp_step(20);
        recomp_step(kCyclesBcc);  // BEQ
        if (flags & 1) {
            uint8_t playing = m68k_read8(rec + 3);  // CMP.B 3(A2),D0
            recomp_cmp(playing, program, kSizeB);
            recomp_step(12);
            if (program <= playing) return recomp_tail(kBareReturn, nullptr, kCyclesBcc);  // BLS
            recomp_step(kCyclesBcc);
        }
        move_b_to_mem(rec + 3, program, 12);  // MOVE.B D0,3(A2)
        (void)m68k_read8(rec + 5);  // CLR.B 5(A2)
        move_b_to_mem(rec + 5, 0, 16);
        move_b_to_mem(rec, static_cast<uint8_t>(g_cpu.D[6]), 8);  // MOVE.B D6,(A2)
        move_b_to_mem(rec + 1, m68k_read8(g_cpu.A[0] + 2), 20);  // MOVE.B 2(A0),1(A2)
        move_b_to_mem(rec + 2, m68k_read8(g_cpu.A[0] + 3), 20);  // MOVE.B 3(A0),2(A2)
        uint16_t index = lo16(g_cpu.D[0]) & 0x00FF;  // ANDI.W #$FF,D0
        recomp_set_d(0, index, kSizeW);
        recomp_flags_logic(index, kSizeW);
        recomp_step(8);
        recomp_set_d(0, recomp_sub(0x60, g_cpu.D[0], kSizeW), kSizeW);  // SUBI.W #$60,D0
        recomp_step(8);
        times8(0);
        g_cpu.A[1] = kSampleAddressTable;  // LEA $02581E,A1
        recomp_step(12);
        const uint32_t entry = g_cpu.A[1] + sx16(g_cpu.D[0]);
        g_cpu.D[1] = m68k_read32(entry + 4);  // MOVE.L 4(A1,D0.W),D1
        recomp_flags_logic(g_cpu.D[1], kSizeL);
        recomp_step(18);
        g_cpu.D[0] = m68k_read32(entry);  // MOVE.L 0(A1,D0.W),D0
        recomp_flags_logic(g_cpu.D[0], kSizeL);
        recomp_step(18);
        bus_hold();
        g_cpu.A[1] = kZ80Ram;  // LEA $A00000,A1
        recomp_step(12);
        for (int reg = 0; reg <= 1; ++reg) {
            const uint32_t at = kZ80Ram + (reg == 0 ? 0x23 : 0x26);
            move_b_to_mem(at + 2, static_cast<uint8_t>(g_cpu.D[reg]), 12);  // MOVE.B Dn,$25(A1)
            shift_d(reg, kSizeW, kLsr, 8);  // LSR.W #8,Dn
            recomp_step(22);
            move_b_to_mem(at + 1, static_cast<uint8_t>(g_cpu.D[reg]), 12);
            g_cpu.D[reg] = g_cpu.D[reg] << 16 | g_cpu.D[reg] >> 16;  // SWAP Dn
            recomp_flags_logic(g_cpu.D[reg], kSizeL);
            recomp_step(4);
            move_b_to_mem(at, static_cast<uint8_t>(g_cpu.D[reg]), 12);
        }
        move_b_to_mem(kZ80Ram + 0x96, 0x29, 16);  // the driver restarts at $0029
        move_b_to_mem(kZ80Ram + 0x97, 0x00, 16);
        bus_free();
        if (recomp_bsr(0x024F8C, 0x024F90, 0x025362, func_025362)) return;
        return recomp_fallthrough(0x024F90, func_024F90);  // the pitch routine follows
    }
    // FM: the oldest of records 4..0 (greatest age, lowest number on ties).
    g_cpu.A[2] -= 8;  // SUBQ.W #8,A2: record 4
    recomp_step(8);
    g_cpu.D[1] = 4;  // MOVEQ #4,D1
    recomp_flags_logic(4, kSizeL);
    recomp_step(4);
    g_cpu.A[4] = g_cpu.A[2];  // MOVEA.L A2,A4
    recomp_step(4);
    move_b_to_d(2, m68k_read8(g_cpu.A[2] + 5), 12);  // MOVE.B 5(A2),D2
    for (;;) {
        uint8_t age = m68k_read8(g_cpu.A[2] + 5);  // CMP.B 5(A2),D2
        recomp_cmp(age, g_cpu.D[2], kSizeB);
        recomp_step(12);
        recomp_step(kCyclesBcc);  // BHI
        if (static_cast<uint8_t>(g_cpu.D[2]) <= age) {
            g_cpu.A[4] = g_cpu.A[2];  // MOVEA.L A2,A4
            recomp_step(4);
            move_b_to_d(2, m68k_read8(g_cpu.A[2] + 5), 12);  // MOVE.B 5(A2),D2
        }
        g_cpu.A[2] -= 8;  // SUBQ.W #8,A2
        recomp_step(8);
        uint16_t c = lo16(g_cpu.D[1]) - 1;  // DBF D1
        recomp_set_d(1, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) break;
    }
    // FM: the first silent record (4..0) that has the program, else the
    // lowest silent one, else the oldest.
    g_cpu.D[1] = 4;  // MOVEQ #4,D1
    recomp_flags_logic(4, kSizeL);
    recomp_step(4);
    g_cpu.A[2] = recomp_abs_w(kSampleRecord);  // LEA $EB32.w,A2
    recomp_step(8);
    bool found_same = false;
    for (;;) {
        g_cpu.A[2] -= 8;  // SUBQ.W #8,A2
        recomp_step(8);
        bool sounding = m68k_read8(g_cpu.A[2] + 6) & 1;  // BTST #0,6(A2)
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), sounding ? 0 : kSrZ);
        recomp_step(16);
        if (sounding) {  // DBEQ D1
            uint16_t c = lo16(g_cpu.D[1]) - 1;
            recomp_set_d(1, c, kSizeW);
            recomp_step(kCyclesDbf);
            if (c != 0xFFFF) continue;
            recomp_step(kCyclesBcc);  // BNE: every record sounds
            break;
        }
        recomp_step(kCyclesDbf);
        recomp_step(kCyclesBcc);  // BNE not taken
        g_cpu.A[4] = sx16(g_cpu.A[2]);  // MOVEA.W A2,A4
        recomp_step(4);
        uint8_t has = m68k_read8(g_cpu.A[4] + 3);  // CMP.B 3(A4),D0
        recomp_cmp(has, g_cpu.D[0], kSizeB);
        recomp_step(12);
        if (has == static_cast<uint8_t>(g_cpu.D[0])) {  // DBEQ falls through
            recomp_step(kCyclesDbf);
            recomp_step(kCyclesBcc);  // BEQ to the note
            found_same = true;
            break;
        }
        uint16_t c = lo16(g_cpu.D[1]) - 1;  // DBEQ D1
        recomp_set_d(1, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c != 0xFFFF) continue;
        recomp_step(kCyclesBcc);  // BEQ not taken
        break;
    }
    if (!found_same) {
        uint8_t has = m68k_read8(g_cpu.A[4] + 3);  // CMP.B 3(A4),D0
        recomp_cmp(has, g_cpu.D[0], kSizeB);
        recomp_step(12);
        recomp_step(kCyclesBcc);  // BEQ to the note (A2 as the loop left it)
        if (has != static_cast<uint8_t>(g_cpu.D[0])) {
            // Instrument change on A4.
            g_cpu.A[2] = g_cpu.A[4];  // MOVEA.L A4,A2
            recomp_step(4);
            move_b_to_mem(g_cpu.A[2] + 3, static_cast<uint8_t>(g_cpu.D[0]), 12);  // MOVE.B D0,3(A2)
            clear_then_byte(1, m68k_read8(g_cpu.A[2] + 4));  // D1.w = channel code
            bset_mem(kInstrumentMask, g_cpu.D[1], 16);  // BSET D1,$E8EC.w
            g_cpu.A[4] = recomp_abs_w(0xE902);  // LEA $E902.w,A4
            recomp_step(8);
            move_b_to_mem(g_cpu.A[4] + sx16(g_cpu.D[1]), static_cast<uint8_t>(g_cpu.D[0]), 14);
            move_b_to_mem(kSendFlag, 0xFF, 16);  // MOVE.B #$FF,$E8E6.w
        }
    }
    // The note on A2.
    const uint32_t rec = g_cpu.A[2];
    (void)m68k_read8(rec + 5);  // CLR.B 5(A2)
    move_b_to_mem(rec + 5, 0, 16);
    bset_mem(rec + 6, 0, 20);  // BSET #0,6(A2)
    move_b_to_mem(rec, static_cast<uint8_t>(g_cpu.D[6]), 8);  // MOVE.B D6,(A2)
    move_b_to_mem(rec + 1, m68k_read8(g_cpu.A[0] + 2), 20);  // MOVE.B 2(A0),1(A2)
    move_b_to_mem(rec + 2, m68k_read8(g_cpu.A[0] + 3), 20);  // MOVE.B 3(A0),2(A2)
    clear_then_byte(1, m68k_read8(rec + 4));  // D1.w = channel code
    bset_mem(kReleaseMask, g_cpu.D[1], 16);  // BSET D1,$E8E8.w
    bset_mem(kKeyOnMask, g_cpu.D[1], 16);    // BSET D1,$E8E9.w
    if (recomp_bsr(0x024EFC, 0x024F00, 0x025362, func_025362)) return;
    return recomp_tail(0x024F90, func_024F90, kCyclesBra);  // BRA to the pitch routine
}

// Pitch of the channel record at A2: FM pitch word into the command block,
// or the sample step at Z80 $008E while the sample channel sounds.
void func_024F90(void) {
    const uint32_t rec = g_cpu.A[2];
    g_cpu.D[3] = 0;  // MOVEQ #0,D3
    recomp_flags_logic(0, kSizeL);
    recomp_step(4);
    move_b_to_d(3, m68k_read8(rec + 1), 12);  // MOVE.B 1(A2),D3
    recomp_divu(0x024F96, 3, 12);  // DIVU #12,D3
    recomp_step(recomp_divu_cycles(kEaImm));
    recomp_push16(lo16(g_cpu.D[3]));  // MOVE.W D3,-(SP): the octave
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(8);
    g_cpu.D[3] = g_cpu.D[3] << 16 | g_cpu.D[3] >> 16;  // SWAP D3
    recomp_flags_logic(g_cpu.D[3], kSizeL);
    recomp_step(4);
    recomp_set_d(3, recomp_add(g_cpu.D[3], g_cpu.D[3], kSizeW), kSizeW);  // ADD.W D3,D3
    recomp_step(4);
    g_cpu.A[4] = kSemitoneTable;  // LEA $025048,A4
    recomp_step(12);
    uint16_t fnum = m68k_read16(g_cpu.A[4] + sx16(g_cpu.D[3]));  // MOVE.W 0(A4,D3.W),D2
    recomp_set_d(2, fnum, kSizeW);
    recomp_flags_logic(fnum, kSizeW);
    recomp_step(14);
    clear_then_byte(1, m68k_read8(rec), 8);  // CLR.W D1; MOVE.B (A2),D1: the owner
    times8(1);
    uint16_t bend = m68k_read16(g_cpu.A[3] + sx16(g_cpu.D[1]));  // MOVE.W 0(A3,D1.W),D3
    recomp_set_d(3, bend, kSizeW);
    recomp_flags_logic(bend, kSizeW);
    recomp_step(14);
    recomp_step(kCyclesBcc);  // BEQ
    if (bend != 0) {
        g_cpu.D[1] = 12;  // MOVEQ #12,D1
        recomp_flags_logic(12, kSizeL);
        recomp_step(4);
        uint8_t program = m68k_read8(rec + 3);  // CMPI.B #$5F,3(A2)
        recomp_cmp(0x5F, program, kSizeB);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BHI
        if (program <= 0x5F) {
            move_b_to_d(1, m68k_read8(rec + 3), 12);  // MOVE.B 3(A2),D1
            shift_d(1, kSizeW, kAsl, 5);  // ASL.W #5,D1
            recomp_step(16);
            g_cpu.A[4] = kInstrumentTable;  // LEA $09C260,A4
            recomp_step(12);
            move_b_to_d(1, m68k_read8(g_cpu.A[4] + sx16(g_cpu.D[1]) + 30), 14);
            uint16_t range = static_cast<uint16_t>(recomp_sext(g_cpu.D[1], kSizeB));  // EXT.W D1
            recomp_set_d(1, range, kSizeW);
            recomp_flags_logic(range, kSizeW);
            recomp_step(4);
        }
        int32_t scaled = static_cast<int16_t>(lo16(g_cpu.D[3])) *
                         static_cast<int16_t>(lo16(g_cpu.D[1]));  // MULS D1,D3
        g_cpu.D[3] = static_cast<uint32_t>(scaled);
        recomp_flags_logic(g_cpu.D[3], kSizeL);
        recomp_step(recomp_mul_cycles(kEaDn));
        shift_d(3, kSizeL, kAsr, 2);  // ASR.L #2,D3
        recomp_step(12);
        shift_d(3, kSizeW, kAsr, 7);  // ASR.W #7,D3
        recomp_step(20);
        recomp_set_d(3, recomp_add(0xC0, g_cpu.D[3], kSizeW), kSizeW);  // ADDI.W #$C0,D3
        recomp_step(8);
        recomp_set_d(3, recomp_add(g_cpu.D[3], g_cpu.D[3], kSizeW), kSizeW);  // ADD.W D3,D3
        recomp_step(4);
        g_cpu.A[4] = kBendFactorTable;  // LEA $025060,A4
        recomp_step(12);
        uint16_t factor = m68k_read16(g_cpu.A[4] + sx16(g_cpu.D[3]));  // MULU 0(A4,D3.W),D2
        g_cpu.D[2] = static_cast<uint32_t>(lo16(g_cpu.D[2])) * factor;
        recomp_flags_logic(g_cpu.D[2], kSizeL);
        recomp_step(recomp_mul_cycles(kEaIndex));
        shift_d(2, kSizeL, kAsl, 1);  // ASL.L #1,D2
        recomp_step(10);
        g_cpu.D[2] = g_cpu.D[2] << 16 | g_cpu.D[2] >> 16;  // SWAP D2
        recomp_flags_logic(g_cpu.D[2], kSizeL);
        recomp_step(4);
    }
    uint16_t octave = recomp_pop16();  // MOVE.W (SP)+,D3
    recomp_set_d(3, octave, kSizeW);
    recomp_flags_logic(octave, kSizeW);
    recomp_step(8);
    uint8_t program = m68k_read8(rec + 3);  // CMPI.B #$5F,3(A2)
    recomp_cmp(0x5F, program, kSizeB);
    recomp_step(16);
    recomp_step(kCyclesBcc);  // BHI
    if (program <= 0x5F) {
        shift_d(3, kSizeW, kAsl, 3);  // ASL.W #3,D3
        recomp_step(12);
        const uint16_t block = static_cast<uint16_t>(shift_d(3, kSizeW, kLsl, 8));  // LSL.W #8,D3
        recomp_step(22);
        uint16_t word = lo16(g_cpu.D[2]) | block;  // OR.W D3,D2
        recomp_set_d(2, word, kSizeW);
        recomp_flags_logic(word, kSizeW);
        recomp_step(4);
        clear_then_byte(3, m68k_read8(rec + 4));  // D3.w = channel code
        bset_mem(kPitchMask, g_cpu.D[3], 16);  // BSET D3,$E8EB.w
        recomp_set_d(3, recomp_add(g_cpu.D[3], g_cpu.D[3], kSizeW), kSizeW);  // ADD.W D3,D3
        recomp_step(4);
        g_cpu.A[4] = recomp_abs_w(0xE8F4);  // LEA $E8F4.w,A4
        recomp_step(8);
        m68k_write16(g_cpu.A[4] + sx16(g_cpu.D[3]), word);  // MOVE.W D2,0(A4,D3.W)
        recomp_flags_logic(word, kSizeW);
        recomp_step(14);
        move_b_to_mem(kSendFlag, 0xFF, 16);  // MOVE.B #$FF,$E8E6.w
        return recomp_rts();
    }
    bool sounding = m68k_read8(rec + 6) & 1;  // BTST #0,6(A2)
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), sounding ? 0 : kSrZ);
    recomp_step(16);
    recomp_step(kCyclesBcc);  // BEQ to the RTS
    if (!sounding) return recomp_rts();
    bus_hold();
    recomp_set_d(3, recomp_sub(octave, 0, kSizeW), kSizeW);  // NEG.W D3
    recomp_step(4);
    recomp_set_d(3, recomp_add(8, g_cpu.D[3], kSizeW), kSizeW);  // ADDQ.W #8,D3
    recomp_step(4);
    const uint32_t count = g_cpu.D[3] & 63;  // LSR.W D3,D2: a count of 16 or more gives 0
    const uint16_t step = static_cast<uint16_t>(shift_d(2, kSizeW, kLsr, count));
    recomp_step(6 + 2 * count);
    move_b_to_mem(kZ80Ram + 0x8E, static_cast<uint8_t>(step), 16);  // MOVE.B D2,$A0008E
    bus_free();
    recomp_rts();
}

// Level of the channel record at A2: FM level byte into the command block,
// or the sample output's scaling page at Z80 $0083.
void func_025362(void) {
    const uint32_t rec = g_cpu.A[2];
    recomp_push32(g_cpu.D[0]);  // MOVE.L D0,-(SP)
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(12);
    clear_then_byte(0, m68k_read8(rec + 2));  // D0.w = velocity
    clear_then_byte(1, m68k_read8(rec), 8);   // CLR.W D1; MOVE.B (A2),D1: the owner
    times8(1);
    uint16_t volume = m68k_read16(g_cpu.A[3] + sx16(g_cpu.D[1]) + 4);  // MULU 4(A3,D1.W),D0
    g_cpu.D[0] = static_cast<uint32_t>(lo16(g_cpu.D[0])) * volume;
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(recomp_mul_cycles(kEaIndex));
    shift_d(0, kSizeW, kLsr, 7);  // LSR.W #7,D0
    recomp_step(20);
    uint8_t program = m68k_read8(rec + 3);  // CMPI.B #$5F,3(A2)
    recomp_cmp(0x5F, program, kSizeB);
    recomp_step(16);
    recomp_step(kCyclesBcc);  // BHI
    if (program <= 0x5F) {
        const uint16_t index = static_cast<uint16_t>(shift_d(0, kSizeW, kLsr, 3));  // LSR.W #3,D0
        recomp_step(12);
        g_cpu.A[4] = kVelocityLevelTable;  // LEA $0253CA,A4
        recomp_step(12);
        move_b_to_d(0, m68k_read8(g_cpu.A[4] + index), 14);  // MOVE.B 0(A4,D0.W),D0
        clear_then_byte(3, m68k_read8(rec + 3));  // CLR.W D3; MOVE.B 3(A2),D3
        const uint16_t off = static_cast<uint16_t>(shift_d(3, kSizeW, kAsl, 5));  // ASL.W #5,D3
        recomp_step(16);
        g_cpu.A[4] = kInstrumentTable;  // LEA $09C260,A4
        recomp_step(12);
        move_b_to_d(3, m68k_read8(g_cpu.A[4] + sx16(off) + 28), 14);  // MOVE.B 28(A4,D3.W),D3
        uint16_t algorithm = lo16(g_cpu.D[3]) & 7;  // ANDI.W #7,D3
        recomp_set_d(3, algorithm, kSizeW);
        recomp_flags_logic(algorithm, kSizeW);
        recomp_step(8);
        g_cpu.A[4] = kAlgorithmLevelTable;  // LEA $0253DA,A4
        recomp_step(12);
        uint8_t add = m68k_read8(g_cpu.A[4] + algorithm);  // ADD.B 0(A4,D3.W),D0
        recomp_set_d(0, recomp_add(add, g_cpu.D[0], kSizeB), kSizeB);
        recomp_step(14);
        clear_then_byte(3, m68k_read8(rec + 4));  // D3.w = channel code
        g_cpu.A[4] = recomp_abs_w(0xE8ED);  // LEA $E8ED.w,A4
        recomp_step(8);
        move_b_to_mem(g_cpu.A[4] + sx16(g_cpu.D[3]), static_cast<uint8_t>(g_cpu.D[0]), 14);
        bset_mem(kLevelMask, g_cpu.D[3], 16);  // BSET D3,$E8EA.w
        move_b_to_mem(kSendFlag, 0xFF, 16);    // MOVE.B #$FF,$E8E6.w
        recomp_step(kCyclesBra);                // BRA to the end
    } else {
        bus_hold();
        shift_d(0, kSizeB, kLsr, 2);  // LSR.B #2,D0
        recomp_step(10);
        recomp_cmp(3, g_cpu.D[0], kSizeW);  // CMPI.W #3,D0
        recomp_step(8);
        recomp_step(kCyclesBcc);  // BGT
        if (static_cast<int16_t>(lo16(g_cpu.D[0])) <= 3) {
            g_cpu.D[0] = 3;  // MOVEQ #3,D0
            recomp_flags_logic(3, kSizeL);
            recomp_step(4);
        }
        move_b_to_mem(kZ80Ram + 0x83, static_cast<uint8_t>(g_cpu.D[0]), 16);  // MOVE.B D0,$A00083
        bus_free();
    }
    g_cpu.D[0] = recomp_pop32();  // MOVE.L (SP)+,D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(12);
    recomp_rts();
}

// Program change: the track's program for its next note-ons.
void func_025412(void) {
    g_cpu.A[3] = recomp_abs_w(kTrackTable);  // LEA $E90A.w,A3
    recomp_step(8);
    track_number();
    times8(0);
    move_b_to_mem(g_cpu.A[3] + sx16(g_cpu.D[0]) + 3, m68k_read8(g_cpu.A[0] + 2), 22);
    recomp_rts();
}

// Pitch bend: the track's bend word, then the pitch of every channel it owns.
void func_02542C(void) {
    track_entry();
    const uint32_t entry = g_cpu.A[3] + sx16(g_cpu.D[0]);
    uint16_t word = m68k_read16(g_cpu.A[0] + 2);  // MOVE.W 2(A0),0(A3,D0.W)
    m68k_write16(entry, word);
    recomp_flags_logic(word, kSizeW);
    recomp_step(22);
    uint16_t bend = recomp_sub(0x2000, m68k_read16(entry), kSizeW);  // SUBI.W #$2000,0(A3,D0.W)
    m68k_write16(entry, bend);
    recomp_step(22);
    if (for_owned_channels(0x025458, 0x024F90, func_024F90)) return;
    recomp_rts();
}

// Controller: only controller 7 (volume) has an effect.
void func_025464(void) {
    uint8_t controller = m68k_read8(g_cpu.A[0] + 2);  // CMPI.B #7,2(A0)
    recomp_cmp(7, controller, kSizeB);
    recomp_step(16);
    recomp_step(kCyclesBcc);  // BNE to the RTS
    if (controller != 7) return recomp_rts();
    track_entry();
    move_b_to_mem(g_cpu.A[3] + sx16(g_cpu.D[0]) + 5, m68k_read8(g_cpu.A[0] + 3), 22);
    if (for_owned_channels(0x025496, 0x025362, func_025362)) return;
    recomp_rts();
}

}  // extern "C"
