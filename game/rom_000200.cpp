// The reset routine: the console start-up on a cold start (VDP registers,
// the Z80 stub program, the work-RAM, CRAM and VSRAM clears, the PSG), then
// on every start the clear of the game's work RAM, the initialisation calls,
// and the season restored from battery RAM or created anew. It ends in the
// main cycle at $00EB34 and never returns.
#include "game/routines.h"
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

namespace {

using game_ops::lo16;

constexpr uint32_t kStartupTable = 0x00028E;
constexpr uint32_t kGameStackTop = 0xFFFFFDC0;
constexpr uint32_t kVdpCtrl = 0xC00004;
constexpr uint32_t kSignature = 0x000E33A6;
constexpr uint32_t kBatteryBase = 0x200001;
constexpr uint32_t kBracketSave = 0x200457;   // playoff_bracket copy, odd bytes
constexpr uint32_t kTeamSaves = 0x200483;     // 80 records, 12 address units apart
constexpr uint32_t kRoundScores = 0x20000B;   // rounds 0-17
constexpr uint32_t kPlayoffScores = 0x2003FB; // rounds 18-21
constexpr uint32_t kScheduleSet = 0x200009;
constexpr uint16_t kCurrentRound = 0xEB9A;    // season_image: round word (abs.W)
constexpr uint16_t kFixtureStatus = 0xEB7C;
constexpr uint16_t kBracket = 0xEB9C;
constexpr uint32_t kRoundCount = 22;
constexpr uint32_t kLocateRound = 0x0115B8;

void moveq(int dn, int8_t v) {
    g_cpu.D[dn] = recomp_sext(static_cast<uint8_t>(v), kSizeB);
    recomp_flags_logic(g_cpu.D[dn], kSizeL);
    recomp_step(4);
}

void move_b(uint32_t address, uint8_t v, uint32_t cycles) {
    m68k_write8(address, v);
    recomp_flags_logic(v, kSizeB);
    recomp_step(cycles);
}

uint8_t next_table_byte() {  // (A5)+
    uint8_t b = m68k_read8(g_cpu.A[5]);
    g_cpu.A[5] += 1;
    return b;
}
uint32_t next_table_long() {
    uint32_t v = m68k_read32(g_cpu.A[5]);
    g_cpu.A[5] += 4;
    return v;
}

// B: the console start-up of a cold start.
void console_startup() {
    g_cpu.A[5] = kStartupTable;  // LEA $00028E(PC),A5
    recomp_step(8);
    for (int r = 5; r <= 7; ++r) {  // MOVEM.W (A5)+,D5-D7
        g_cpu.D[r] = recomp_sext(m68k_read16(g_cpu.A[5]), kSizeW);
        g_cpu.A[5] += 2;
    }
    recomp_step(recomp_movem_cycles(3, false, false));
    for (int r = 0; r <= 4; ++r) g_cpu.A[r] = next_table_long();  // MOVEM.L (A5)+,A0-A4
    recomp_step(recomp_movem_cycles(5, true, false));
    uint16_t status = m68k_read16(g_cpu.A[4]);  // MOVE.W (A4),D0
    recomp_set_d(0, status, kSizeW);
    recomp_flags_logic(status, kSizeW);
    recomp_step(8);
    moveq(0, 0);
    g_cpu.A[6] = 0;  // MOVEA.L D0,A6
    recomp_step(4);
    g_cpu.USP = 0;  // MOVE A6,USP
    recomp_step(4);
    moveq(1, 23);
    do {
        recomp_set_d(5, next_table_byte(), kSizeB);  // MOVE.B (A5)+,D5
        recomp_flags_logic(g_cpu.D[5], kSizeB);
        recomp_step(8);
        m68k_write16(g_cpu.A[4], lo16(g_cpu.D[5]));  // MOVE.W D5,(A4)
        recomp_flags_logic(g_cpu.D[5], kSizeW);
        recomp_step(8);
        recomp_set_d(5, recomp_add(g_cpu.D[7], g_cpu.D[5], kSizeW), kSizeW);  // ADD.W D7,D5
        recomp_step(4);
    } while (recomp_dbf(1));
    uint32_t command = next_table_long();  // MOVE.L (A5)+,(A4)
    m68k_write32(g_cpu.A[4], command);
    recomp_flags_logic(command, kSizeL);
    recomp_step(20);
    m68k_write16(g_cpu.A[3], lo16(g_cpu.D[0]));  // MOVE.W D0,(A3)
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(8);
    m68k_write16(g_cpu.A[1], lo16(g_cpu.D[7]));  // MOVE.W D7,(A1): bus request
    recomp_step(8);
    m68k_write16(g_cpu.A[2], lo16(g_cpu.D[7]));  // MOVE.W D7,(A2): reset released
    recomp_step(8);
    for (;;) {
        bool busy = m68k_read8(g_cpu.A[1]) & 1;  // BTST D0,(A1)
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), busy ? 0 : kSrZ);
        recomp_step(8);
        recomp_step(kCyclesBcc);  // BNE
        if (!busy) break;
    }
    moveq(2, 37);
    do {
        uint8_t b = next_table_byte();  // MOVE.B (A5)+,(A0)+
        m68k_write8(g_cpu.A[0], b);
        g_cpu.A[0] += 1;
        recomp_flags_logic(b, kSizeB);
        recomp_step(12);
    } while (recomp_dbf(2));
    m68k_write16(g_cpu.A[2], lo16(g_cpu.D[0]));  // MOVE.W D0,(A2): Z80 held
    recomp_step(8);
    m68k_write16(g_cpu.A[1], lo16(g_cpu.D[0]));  // MOVE.W D0,(A1): bus released
    recomp_step(8);
    m68k_write16(g_cpu.A[2], lo16(g_cpu.D[7]));  // MOVE.W D7,(A2): the stub runs
    recomp_step(8);
    do {
        g_cpu.A[6] -= 4;  // MOVE.L D0,-(A6)
        m68k_write32(g_cpu.A[6], g_cpu.D[0]);
        recomp_flags_logic(g_cpu.D[0], kSizeL);
        recomp_step(12);
    } while (recomp_dbf(6));
    for (int i = 0; i < 2; ++i) {  // MOVE.L (A5)+,(A4), twice
        command = next_table_long();
        m68k_write32(g_cpu.A[4], command);
        recomp_flags_logic(command, kSizeL);
        recomp_step(20);
    }
    moveq(3, 31);
    do {
        m68k_write32(g_cpu.A[3], g_cpu.D[0]);  // MOVE.L D0,(A3): CRAM
        recomp_flags_logic(g_cpu.D[0], kSizeL);
        recomp_step(12);
    } while (recomp_dbf(3));
    command = next_table_long();  // MOVE.L (A5)+,(A4)
    m68k_write32(g_cpu.A[4], command);
    recomp_flags_logic(command, kSizeL);
    recomp_step(20);
    moveq(4, 19);
    do {
        m68k_write32(g_cpu.A[3], g_cpu.D[0]);  // MOVE.L D0,(A3): VSRAM
        recomp_flags_logic(g_cpu.D[0], kSizeL);
        recomp_step(12);
    } while (recomp_dbf(4));
    moveq(5, 3);
    do {
        move_b(g_cpu.A[3] + 0x11, next_table_byte(), 16);  // MOVE.B (A5)+,$11(A3): PSG
    } while (recomp_dbf(5));
    m68k_write16(g_cpu.A[2], lo16(g_cpu.D[0]));  // MOVE.W D0,(A2): Z80 held again
    recomp_step(8);
    const uint32_t from = g_cpu.A[6];  // MOVEM.L (A6),D0-D7/A0-A6
    for (int r = 0; r < 15; ++r) {
        uint32_t v = m68k_read32(from + 4u * static_cast<uint32_t>(r));
        if (r < 8) g_cpu.D[r] = v;
        else g_cpu.A[r - 8] = v;
    }
    recomp_step(recomp_movem_cycles(15, true, false, kEaInd));
    recomp_move_sr(0x2700);  // MOVE #$2700,SR
}

// E5: marks every fixture of the current round that has a result.
bool mark_round() {
    recomp_set_d(0, m68k_read16(recomp_abs_w(kCurrentRound)), kSizeW);  // MOVE.W $EB9A.w,D0
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(12);
    if (recomp_jsr(0x00EB16, 0x00EB1C, kLocateRound, nullptr)) return true;
    g_cpu.A[2] = recomp_abs_w(kFixtureStatus);  // LEA $EB7C.w,A2
    recomp_step(8);
    for (;;) {
        uint8_t score = m68k_read8(g_cpu.A[1]);  // CMPI.B #$FF,(A1)
        recomp_cmp(0xFF, score, kSizeB);
        recomp_step(12);
        recomp_step(kCyclesBcc);  // BEQ
        if (score != 0xFF) move_b(g_cpu.A[2], 2, 12);  // MOVE.B #2,(A2)
        g_cpu.A[1] += 4;  // ADDQ.L #4,A1
        recomp_step(8);
        g_cpu.A[2] += 1;  // ADDQ.L #1,A2
        recomp_step(8);
        recomp_set_d(0, recomp_sub(1, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #1,D0
        recomp_step(4);
        recomp_step(kCyclesBcc);  // BNE
        if (lo16(g_cpu.D[0]) == 0) return false;
    }
}

// E: the season restore; the round scan finds the first round with an
// unplayed fixture.
bool restore_season() {
    g_cpu.A[0] = kBracketSave;  // LEA $200457,A0
    recomp_step(12);
    g_cpu.A[1] = recomp_abs_w(kBracket);  // LEA $EB9C.w,A1
    recomp_step(8);
    moveq(0, 21);
    do {
        uint8_t b = m68k_read8(g_cpu.A[0]);  // MOVE.B (A0),(A1)+
        m68k_write8(g_cpu.A[1], b);
        g_cpu.A[1] += 1;
        recomp_flags_logic(b, kSizeB);
        recomp_step(12);
        g_cpu.A[0] += 2;  // ADDQ.L #2,A0
        recomp_step(8);
    } while (recomp_dbf(0));
    // CLR reads its operand before it writes the zero, as the 68000 does.
    const uint32_t round = recomp_abs_w(kCurrentRound);
    (void)m68k_read16(round);  // CLR.W $EB9A.w
    m68k_write16(round, 0);
    recomp_flags_logic(0, kSizeW);
    recomp_step(16);
    const uint32_t status = recomp_abs_w(kFixtureStatus);
    for (uint32_t off = 0; off < 12; off += 4) {  // CLR.L $EB7C/$EB80/$EB84.w
        (void)m68k_read32(status + off);
        m68k_write32(status + off, 0);
        recomp_flags_logic(0, kSizeL);
        recomp_step(24);
    }
    (void)m68k_read16(status + 12);  // CLR.W $EB88.w
    m68k_write16(status + 12, 0);
    recomp_flags_logic(0, kSizeW);
    recomp_step(16);
    for (;;) {
        recomp_set_d(0, m68k_read16(round), kSizeW);  // MOVE.W $EB9A.w,D0
        recomp_flags_logic(g_cpu.D[0], kSizeW);
        recomp_step(12);
        if (recomp_jsr(0x00EAEE, 0x00EAF4, kLocateRound, nullptr)) return true;
        for (;;) {
            uint8_t score = m68k_read8(g_cpu.A[1]);  // CMPI.B #$FF,(A1)
            recomp_cmp(0xFF, score, kSizeB);
            recomp_step(12);
            recomp_step(kCyclesBcc);  // BEQ
            if (score == 0xFF) return mark_round();
            g_cpu.A[1] += 4;  // ADDQ.L #4,A1
            recomp_step(8);
            recomp_set_d(0, recomp_sub(1, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #1,D0
            recomp_step(4);
            recomp_step(kCyclesBcc);  // BNE
            if (lo16(g_cpu.D[0]) == 0) break;
        }
        uint16_t next = recomp_add(1, m68k_read16(round), kSizeW);  // ADDQ.W #1,$EB9A.w
        m68k_write16(round, next);
        recomp_step(16);
        const uint16_t scanned = m68k_read16(round);  // CMPI.W #22,$EB9A.w
        recomp_cmp(kRoundCount, scanned, kSizeW);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BNE
        if (scanned == kRoundCount) return false;
    }
}

// F: a new season in battery RAM.
void create_season() {
    g_cpu.A[0] = kTeamSaves;  // LEA $200483,A0
    recomp_step(12);
    moveq(0, 79);
    static constexpr uint8_t kTeamBytes[6] = {6, 21, 38, 100, 117, 130};
    do {
        for (uint32_t i = 0; i < 6; ++i)  // MOVE.B #v,2i(A0)
            move_b(g_cpu.A[0] + 2 * i, kTeamBytes[i], i == 0 ? 12 : 16);
        g_cpu.A[0] += 12;  // LEA 12(A0),A0
        recomp_step(8);
    } while (recomp_dbf(0));
    m68k_write16(recomp_abs_w(kCurrentRound), 0xFFFF);  // MOVE.W #$FFFF,$EB9A.w
    recomp_flags_logic(0xFFFF, kSizeW);
    recomp_step(16);
    move_b(kScheduleSet, 0xFF, 20);  // MOVE.B #$FF,$200009
    g_cpu.A[0] = kRoundScores;  // LEA $20000B,A0
    recomp_step(12);
    recomp_set_d(0, 503, kSizeW);  // MOVE.W #503,D0
    recomp_flags_logic(503, kSizeW);
    recomp_step(8);
    do {
        move_b(g_cpu.A[0], 0xFF, 12);  // MOVE.B #$FF,(A0)
        g_cpu.A[0] += 2;  // ADDQ.L #2,A0
        recomp_step(8);
    } while (recomp_dbf(0));
    g_cpu.A[0] = kPlayoffScores;  // LEA $2003FB,A0
    recomp_step(12);
    g_cpu.A[1] = recomp_abs_w(kBracket);  // LEA $EB9C.w,A1
    recomp_step(8);
    g_cpu.A[2] = kBracketSave;  // LEA $200457,A2
    recomp_step(12);
    moveq(0, 21);
    do {
        move_b(g_cpu.A[0], 0xFF, 12);  // MOVE.B #$FF,(A0)
        move_b(g_cpu.A[1], 0xFE, 12);  // MOVE.B #$FE,(A1)+
        g_cpu.A[1] += 1;
        move_b(g_cpu.A[2], 0xFE, 12);  // MOVE.B #$FE,(A2)
        g_cpu.A[0] += 2;  // ADDQ.L #2,A0
        recomp_step(8);
        g_cpu.A[2] += 2;  // ADDQ.L #2,A2
        recomp_step(8);
    } while (recomp_dbf(0));
    g_cpu.D[0] = kSignature;  // MOVE.L #$000E33A6,D0
    recomp_flags_logic(kSignature, kSizeL);
    recomp_step(12);
    g_cpu.A[0] = kBatteryBase;  // LEA $200001,A0
    recomp_step(12);
    for (uint32_t i = 0; i < 4; ++i)  // MOVEP.L D0,0(A0)
        m68k_write8(g_cpu.A[0] + 2 * i, static_cast<uint8_t>(kSignature >> (24 - 8 * i)));
    recomp_step(24);
}

}  // namespace

extern "C" {

void func_000200(void) {
    // A: a cold start finds every port control byte still 0.
    uint32_t ports12 = m68k_read32(0xA10008);  // TST.L $A10008
    recomp_flags_logic(ports12, kSizeL);
    recomp_step(20);
    recomp_step(kCyclesBcc);  // BNE
    if (ports12 == 0) {
        uint16_t port3 = m68k_read16(0xA1000C);  // TST.W $A1000C
        recomp_flags_logic(port3, kSizeW);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BNE
        if (port3 == 0) console_startup();
    }
    // C: the join of both starts.
    uint16_t status = m68k_read16(kVdpCtrl);  // TST.W $C00004
    recomp_flags_logic(status, kSizeW);
    recomp_step(16);
    recomp_move_sr(0x2700);  // MOVE #$2700,SR
    g_cpu.A[7] = kGameStackTop;  // MOVEA.L #$FFFFFDC0,A7
    recomp_step(12);
    g_cpu.A[0] = recomp_abs_w(0xB000);  // LEA $B000.w,A0
    recomp_step(8);
    game_ops::clear_words_below(0xEBCE);  // CLR.W (A0)+ until $EBCE
    m68k_write16(kVdpCtrl, 0x8164);  // MOVE.W #$8164,$C00004
    recomp_flags_logic(0x8164, kSizeW);
    recomp_step(20);
    // PSG, driver load, pad ports, sound system, one service, set-up
    // defaults, start-up screens (SR = $2500 from there on).
    static constexpr struct {
        uint32_t target;
        RecompRoutine unit;
    } kInit[7] = {{0x0216B6, nullptr}, {0x0254A4, func_0254A4}, {0x024BA6, func_024BA6},
                  {0x024A8A, nullptr}, {0x024CC0, func_024CC0}, {0x023546, nullptr},
                  {0x024014, nullptr}};
    for (uint32_t i = 0; i < 7; ++i) {
        const uint32_t site = 0x00E9F0 + 6 * i;
        if (recomp_jsr(site, site + 6, kInit[i].target, kInit[i].unit)) return;
    }
    // D: the signature decides between restore and creation.
    g_cpu.A[0] = kBatteryBase;  // LEA $200001,A0
    recomp_step(12);
    uint32_t sig = 0;  // MOVEP.L 0(A0),D0
    for (uint32_t i = 0; i < 4; ++i) sig = sig << 8 | m68k_read8(g_cpu.A[0] + 2 * i);
    g_cpu.D[0] = sig;
    recomp_step(24);
    recomp_cmp(kSignature, sig, kSizeL);  // CMPI.L #$000E33A6,D0
    recomp_step(14);
    recomp_step(kCyclesBcc);  // BEQ
    if (sig == kSignature) {
        if (restore_season()) return;
    } else {
        create_season();
    }
    // G.
    return recomp_tail(0x00EB34, func_00EB34, kCyclesJmpAbsL);
}

}  // extern "C"
