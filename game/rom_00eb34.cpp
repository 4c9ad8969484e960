// Main flow of a match: the restart point, the game and kick-off set-ups, the
// frame-paced main loop, the frame step with the game clocks, the crowd noise
// and the wind indicator, the pause and menu screen, the list-menu service
// every menu of the game runs on, and the pause menu's backdrop.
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

constexpr uint32_t kGameStackTop = 0xFFFFFDC0;
constexpr uint32_t kPsg = 0xC00011;
constexpr uint32_t kVdpData = 0xC00000;

// Work RAM (absolute short addresses).
constexpr uint16_t kFrameCounter = 0xB016, kFrameCopy = 0xB018;
constexpr uint16_t kFadeCounter = 0xD92A;        // palette_fade_counter
constexpr uint16_t kGameState = 0xDC58;          // game_state_block flags
constexpr uint16_t kFlags5A = 0xDC5A, kFlags5E = 0xDC5E, kMenuFlags = 0xDC60;
constexpr uint16_t kFlags62 = 0xDC62, kFlags66 = 0xDC66, kFlags68 = 0xDC68;
constexpr uint16_t kDisplayFlags = 0xDC5C;
constexpr uint16_t kMenuPad = 0xDC42;
constexpr uint16_t kPlayFrames = 0xDC6A, kTickTimer = 0xDC6E, kPlayClock = 0xDC70;
constexpr uint16_t kGameClock = 0xDC74;
constexpr uint16_t kSeconds = 0xE366;
constexpr uint16_t kWind = 0xE6B0, kWindFrame = 0xDA5A;
constexpr uint16_t kCrowdVolume = 0xE6BC, kCrowdLevel = 0xE6BE, kCrowdPhase = 0xE6C0;
constexpr uint16_t kCrowdTimer = 0xE6C2;
constexpr uint16_t kSides = 0xE6CA;              // controller_sides
constexpr uint16_t kTeamA = 0xE6D6;              // team_record of side 1
constexpr uint16_t kSetupMode = 0xE8C8;
constexpr uint16_t kRound = 0xEB9A;
// list_menu_state
constexpr uint16_t kSelected = 0xE8AC, kTop = 0xE8AE, kHidden = 0xE8B0, kBody = 0xE8B2;
constexpr uint16_t kBackdrop = 0xE8B6, kWidth = 0xE8BA, kRows = 0xE8BC;
constexpr uint16_t kCursorColumn = 0xB068, kCursorRow = 0xB06A;

constexpr uint32_t kTextInterpreter = 0x01480E;
constexpr uint32_t kInlineText = 0x01CCD4;
constexpr uint32_t kInlineLoad = 0x01C820;
constexpr uint32_t kLoadToVram = 0x01C82C;
constexpr uint32_t kSound = 0x01C128;
constexpr uint32_t kSoundOrInit = 0x01C154;
constexpr uint32_t kPaletteBlack = 0x01BF9A;
constexpr uint32_t kFieldGraphics = 0x014126;

inline uint32_t ram(uint16_t w) { return recomp_abs_w(w); }

void moveq(int dn, int8_t v) {
    g_cpu.D[dn] = recomp_sext(static_cast<uint8_t>(v), kSizeB);
    recomp_flags_logic(g_cpu.D[dn], kSizeL);
    recomp_step(4);
}

void move_w_d(int dn, uint16_t v, uint32_t cycles) {
    recomp_set_d(dn, v, kSizeW);
    recomp_flags_logic(v, kSizeW);
    recomp_step(cycles);
}

uint16_t rw(uint16_t a) { return m68k_read16(ram(a)); }

void write_w(uint16_t a, uint16_t v, uint32_t cycles) {  // MOVE.W #v,a / MOVE.W Dn,a
    m68k_write16(ram(a), v);
    recomp_flags_logic(v, kSizeW);
    recomp_step(cycles);
}
void clr_w(uint16_t a) {  // CLR.W a.w
    (void)m68k_read16(ram(a));
    m68k_write16(ram(a), 0);
    recomp_flags_logic(0, kSizeW);
    recomp_step(16);
}
void write_b(uint32_t address, uint8_t v, uint32_t cycles) {
    m68k_write8(address, v);
    recomp_flags_logic(v, kSizeB);
    recomp_step(cycles);
}
bool btst(uint16_t a, int bit) {  // BTST #bit,a.w
    bool set = m68k_read8(ram(a)) & (1u << bit);
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), set ? 0 : kSrZ);
    recomp_step(16);
    return set;
}
// BSET/BCLR/BCHG #bit,a.w; 0 clear, 1 set, 2 change.
bool bit_op(uint16_t a, int bit, int op) {
    uint8_t v = m68k_read8(ram(a));
    const uint8_t m = static_cast<uint8_t>(1u << bit);
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), v & m ? 0 : kSrZ);
    bool was = v & m;
    v = op == 0 ? (v & ~m) : op == 1 ? (v | m) : (v ^ m);
    m68k_write8(ram(a), v);
    recomp_step(20);
    return was;
}
// ADD/SUB/ADDQ/SUBQ on a work-RAM word.
uint16_t add_w(uint16_t a, uint16_t v, uint32_t cycles) {
    uint16_t r = static_cast<uint16_t>(recomp_add(v, rw(a), kSizeW));
    m68k_write16(ram(a), r);
    recomp_step(cycles);
    return r;
}
uint16_t sub_w(uint16_t a, uint16_t v, uint32_t cycles) {
    uint16_t r = static_cast<uint16_t>(recomp_sub(v, rw(a), kSizeW));
    m68k_write16(ram(a), r);
    recomp_step(cycles);
    return r;
}
void branch() { recomp_step(kCyclesBcc); }

// MOVE.W #n,-(SP) then the call: the callee removes the word.
bool sound_call(uint32_t site, uint32_t target, uint16_t n) {
    recomp_push16(n);
    recomp_flags_logic(n, kSizeW);
    recomp_step(12);
    return recomp_jsr(site, site + 6, target, nullptr);
}

// The list-menu body pointer: A1 = list + 4.
void body_to_a1() {
    g_cpu.A[1] = m68k_read32(ram(kBody));  // MOVEA.L $E8B2.w,A1
    recomp_step(16);
}

// JSR $01480E: one string_record at A1 through the text interpreter.
bool print_record(uint32_t site) { return recomp_jsr(site, site + 6, kTextInterpreter, nullptr); }

// The two lead strings of the list body, A1 running on.
bool print_leads(uint32_t site) {
    body_to_a1();
    if (print_record(site)) return true;
    return print_record(site + 6);
}

// The entry lookup, BSR from site; N set after it = not found.
bool lookup(uint32_t site) { return recomp_bsr(site, site + 4, 0x00F486, func_00F486); }

// The main loop, entered at the wait ($00ECCE) or at the pad check ($00ECEC).
void main_loop(bool at_wait) {
    for (;;) {
        if (at_wait) {
            uint16_t elapsed;
            for (;;) {
                move_w_d(7, rw(kFrameCounter), 12);  // MOVE.W $B016.w,D7
                elapsed = static_cast<uint16_t>(recomp_sub(rw(kFrameCopy), g_cpu.D[7], kSizeW));
                recomp_set_d(7, elapsed, kSizeW);  // SUB.W $B018.w,D7
                recomp_step(12);
                branch();  // BEQ
                if (elapsed != 0) break;
            }
            recomp_cmp(4, elapsed, kSizeW);  // CMPI.W #4,D7
            recomp_step(8);
            branch();  // BLS
            if (elapsed > 4) moveq(7, 4);
            write_w(kFrameCopy, rw(kFrameCounter), 20);  // MOVE.W $B016.w,$B018.w
            if (recomp_bsr(0x00ECE8, 0x00ECEC, 0x00ECFE, func_00ECFE)) return;
        }
        at_wait = true;
        if (recomp_bsr(0x00ECEC, 0x00ECF0, 0x00EEE8, func_00EEE8)) return;
        bool menu = btst(kMenuFlags, 3);  // BTST #3,$DC60.w
        branch();  // BEQ
        if (menu && recomp_bsr(0x00ECF8, 0x00ECFC, 0x00EF46, func_00EF46)) return;
        recomp_step(kCyclesBra);  // BRA $00ECCE
    }
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Main cycle and main loop.

// Restart point: interrupts masked, the stack reset, the restart sequence.
void func_00EB34(void) {
    recomp_move_sr(0x2700);
    g_cpu.A[7] = kGameStackTop;  // LEA $FDC0.w,A7
    recomp_step(8);
    return recomp_tail(0x019F9E, func_019F9E, kCyclesJmpAbsL);
}

// Game set-up: cleared team records, the season round's scores, the field start.
void func_00EB42(void) {
    clr_w(0xBBC4);
    g_cpu.A[0] = ram(kTeamA);  // LEA $E6D6.w,A0
    recomp_step(8);
    moveq(0, 103);
    do {
        (void)m68k_read16(g_cpu.A[0]);  // CLR.W (A0)+
        m68k_write16(g_cpu.A[0], 0);
        g_cpu.A[0] += 2;
        recomp_flags_logic(0, kSizeW);
        recomp_step(12);
    } while (recomp_dbf(0));
    if (recomp_jsr(0x00EB52, 0x00EB58, 0x023484, nullptr)) return;
    if (recomp_jsr(0x00EB58, 0x00EB5E, 0x010A82, nullptr)) return;
    clr_w(0xE6D2);
    uint16_t mode = rw(kSetupMode);  // TST.W $E8C8.w
    recomp_flags_logic(mode, kSizeW);
    recomp_step(12);
    branch();  // BEQ
    if (mode != 0) {
        uint16_t round = rw(kRound);  // CMPI.W #22,$EB9A.w
        recomp_cmp(22, round, kSizeW);
        recomp_step(16);
        branch();  // BCC
        if (round < 22) {
            move_w_d(0, rw(kRound), 12);  // MOVE.W $EB9A.w,D0
            if (recomp_jsr(0x00EB76, 0x00EB7C, 0x0115B8, nullptr)) return;
            g_cpu.A[0] = ram(0xEBB2);  // LEA $EBB2.w,A0
            recomp_step(8);
            moveq(1, 27);
            do {
                uint8_t b = m68k_read8(g_cpu.A[1]);  // MOVE.B (A1),(A0)+
                m68k_write8(g_cpu.A[0], b);
                g_cpu.A[0] += 1;
                recomp_flags_logic(b, kSizeB);
                recomp_step(12);
                g_cpu.A[1] += 2;  // ADDQ.L #2,A1
                recomp_step(8);
            } while (recomp_dbf(1));
        }
    }
    if (recomp_jsr(0x00EB8C, 0x00EB92, 0x01975A, nullptr)) return;
    return recomp_fallthrough(0x00EB92, func_00EB92);
}

// Kick-off set-up, then the main loop.
void func_00EB92(void) {
    if (recomp_jsr(0x00EB92, 0x00EB98, 0x01390A, nullptr)) return;
    if (sound_call(0x00EB9C, kSoundOrInit, 0xFFFF)) return;
    write_b(kPsg, 0xE7, 20);  // noise: white, rate from tone 2
    write_b(kPsg, 0xDF, 20);  // tone 2 silent
    const uint16_t ball_state = rw(0xBBC4);  // MOVE.W $BBC4.w,-(SP): kept across the set-up
    recomp_push16(ball_state);
    recomp_flags_logic(ball_state, kSizeW);
    recomp_step(16);
    if (recomp_jsr(0x00EBB6, 0x00EBBC, 0x010BE8, nullptr)) return;
    write_w(0xBBC4, recomp_pop16(), 16);  // MOVE.W (SP)+,$BBC4.w
    recomp_move_sr(0x2500);
    uint8_t state = m68k_read8(ram(kGameState)) & 0x02;  // ANDI.B #2,$DC58.w
    write_b(ram(kGameState), state, 20);
    bool no_kickoff = btst(kFlags62, 1);
    branch();  // BNE
    if (!no_kickoff) {
        write_w(kGameClock, rw(0xE6AE), 20);  // MOVE.W $E6AE.w,$DC74.w
        write_w(0xE734, 3, 16);  // word +94 of both team records
        write_w(0xE79C, 3, 16);
        bit_op(kFlags5E, 1, 0);
        write_b(ram(kGameState), m68k_read8(ram(kFlags5A)), 20);  // MOVE.B $DC5A.w,$DC58.w
        uint16_t period = rw(0xE6D2);  // CMPI.W #2,$E6D2.w
        recomp_cmp(2, period, kSizeW);
        recomp_step(16);
        branch();  // BNE
        if (period == 2) write_b(ram(kGameState), m68k_read8(ram(kGameState)) ^ 0x42, 20);
        if (recomp_jsr(0x00EC02, 0x00EC08, 0x01B562, nullptr)) return;
        m68k_write16(g_cpu.A[0] + 74, 0xD9FD);  // MOVE.W #$D9FD,74(A0)
        recomp_flags_logic(0xD9FD, kSizeW);
        recomp_step(16);
        if (recomp_jsr(0x00EC0E, 0x00EC14, 0x01B576, nullptr)) return;
        m68k_write16(g_cpu.A[0] + 74, 0xDAC3);  // MOVE.W #$DAC3,74(A0)
        recomp_flags_logic(0xDAC3, kSizeW);
        recomp_step(16);
        write_w(0xBB7E, 8, 16);       // the ball
        write_w(0xBBA2, 0xFE20, 16);
        clr_w(0xDC7E);                // down
        write_w(0xDC82, 120, 16);     // ball spot
        clr_w(0xDC84);
        bit_op(kGameState, 4, 1);
        write_w(0xBBC4, 0xFFF7, 16);  // ball state
        bit_op(0xBBC0, 2, 1);
        if (sound_call(0x00EC4C, kSound, 0)) return;
        write_w(kCrowdLevel, 600, 16);
    }
    write_w(0xBC3E, 0xFFDB, 16);
    g_cpu.A[3] = ram(0xBB7E);  // LEA $BB7E.w,A3
    recomp_step(8);
    if (recomp_jsr(0x00EC64, 0x00EC6A, 0x0176F6, nullptr)) return;
    clr_w(0xB072);
    clr_w(kSeconds);
    clr_w(0xE3CC);
    bit_op(kGameState, 5, 1);
    bit_op(kFlags5E, 3, 0);
    write_b(ram(kFlags68), m68k_read8(ram(kFlags68)) & 0xBE, 20);  // ANDI.B #$BE,$DC68.w
    for (uint16_t a = 0xDC50; a <= 0xDC56; a += 2) write_b(ram(a), 0xFF, 16);
    clr_w(0xE35A);
    clr_w(0xE356);
    write_b(ram(0xE294), 0xFF, 16);
    if (recomp_jsr(0x00ECAA, 0x00ECB0, 0x00F7D8, nullptr)) return;
    write_w(kFrameCopy, rw(kFrameCounter), 20);  // the loop waits for the next frame
    write_w(kFadeCounter, 32, 16);
    if (recomp_jsr(0x00ECBC, 0x00ECC2, 0x0175DC, nullptr)) return;
    write_w(0xE6B4, 1, 16);
    return recomp_fallthrough(0x00ECCE, func_00ECCE);
}

// Main loop: waits for the next frame and runs one frame step for up to
// four elapsed frames.
void func_00ECCE(void) { main_loop(true); }

// Main loop: the pad check and, on request, the pause and menu screen.
void func_00ECEC(void) { main_loop(false); }

// ---------------------------------------------------------------------------
// Frame step.

// The frame step: eight calls in fixed order, then the field display build.
void func_00ECFE(void) {
    if (recomp_jsr(0x00ECFE, 0x00ED04, 0x01D990, nullptr)) return;
    if (recomp_bsr(0x00ED04, 0x00ED08, 0x00ED30, func_00ED30)) return;
    if (recomp_jsr(0x00ED08, 0x00ED0E, 0x010EA4, nullptr)) return;
    if (recomp_bsr(0x00ED0E, 0x00ED12, 0x00EDC0, func_00EDC0)) return;
    if (recomp_jsr(0x00ED12, 0x00ED18, 0x00FFC0, nullptr)) return;
    if (recomp_jsr(0x00ED18, 0x00ED1E, 0x01D696, nullptr)) return;
    if (recomp_jsr(0x00ED1E, 0x00ED24, 0x0176E0, nullptr)) return;
    if (recomp_jsr(0x00ED24, 0x00ED2A, 0x017620, nullptr)) return;
    return recomp_tail(0x0216F8, nullptr, kCyclesJmpAbsL);
}

// Banner step and the game clocks: one clock second per reload of the tick
// timer (45 frames in a play, 60 between plays).
void func_00ED30(void) {
    if (recomp_jsr(0x00ED30, 0x00ED36, 0x0224EA, nullptr)) return;
    add_w(kPlayFrames, lo16(g_cpu.D[7]), 16);  // ADD.W D7,$DC6A.w
    uint16_t tick = sub_w(kTickTimer, lo16(g_cpu.D[7]), 16);  // SUB.W D7,$DC6E.w
    branch();  // BPL
    if (!(tick & 0x8000)) return recomp_rts();
    add_w(kTickTimer, 45, 20);
    bool between = btst(kGameState, 2);
    branch();  // BEQ
    if (between) add_w(kTickTimer, 15, 20);
    bool menu = btst(kMenuFlags, 3);
    branch();  // BNE
    if (menu) return recomp_rts();
    bool stopped = btst(kGameState, 7);
    branch();  // BNE
    if (stopped) return recomp_rts();
    uint16_t play = rw(kPlayClock);  // TST.W $DC70.w
    recomp_flags_logic(play, kSizeW);
    recomp_step(12);
    branch();  // BMI
    if (!(play & 0x8000)) {
        play = sub_w(kPlayClock, 1, 16);  // SUBQ.W #1,$DC70.w
        branch();  // BPL
        if (play & 0x8000) bit_op(kFlags5E, 7, 1);
    }
    bool held = btst(kGameState, 5);
    branch();  // BNE
    if (held) return recomp_rts();
    uint16_t clock = rw(kGameClock);  // TST.W $DC74.w
    recomp_flags_logic(clock, kSizeW);
    recomp_step(12);
    branch();  // BEQ
    if (clock == 0) return recomp_rts();
    bool no_possession = btst(kFlags62, 1);
    branch();  // BNE
    if (!no_possession) {
        moveq(0, 1);
        moveq(1, 68);
        if (recomp_jsr(0x00ED90, 0x00ED96, 0x01B19E, nullptr)) return;
        add_w(kSeconds, 1, 16);  // ADDQ.W #1,$E366.w
    }
    clock = sub_w(kGameClock, 1, 16);  // SUBQ.W #1,$DC74.w
    branch();  // BNE
    if (clock == 0 && sound_call(0x00EDA4, kSound, 4)) return;
    return recomp_rts();
}

// Crowd noise, game-state machine step, wind indicator.
void func_00EDC0(void) {
    if (recomp_bsr(0x00EDC0, 0x00EDC4, 0x00EE46, func_00EE46)) return;
    if (recomp_jsr(0x00EDC4, 0x00EDCA, 0x01BBCE, nullptr)) return;
    if (recomp_bsr(0x00EDCA, 0x00EDCE, 0x00EDD0, func_00EDD0)) return;
    return recomp_rts();
}

// Wind indicator frame, switched off once a play runs.
void func_00EDD0(void) {
    bool shown = btst(kMenuFlags, 2);
    branch();  // BEQ
    if (!shown) return recomp_rts();
    move_w_d(0, 0x046B, 8);  // MOVE.W #$046B,D0
    uint16_t d = rw(kWind);  // MOVE.W $E6B0.w,D1
    move_w_d(1, d, 12);
    branch();  // BMI
    if (!(d & 0x8000)) {
        bool turned = btst(kGameState, 6);
        branch();  // BEQ
        if (turned) {
            d ^= 4;  // EORI.W #4,D1
            move_w_d(1, d, 8);
        }
        g_cpu.A[0] = 0x00EE3D;  // LEA $00EE3D(PC),A0: the table at $00EE3E, indexed by d - 1
        recomp_step(8);
        // An even d reads the word at an odd address; the bus takes it as is.
        uint16_t offset = m68k_read16(g_cpu.A[0] + recomp_sext(d, kSizeW));
        recomp_set_d(0, recomp_add(offset, g_cpu.D[0], kSizeW), kSizeW);  // ADD.W 0(A0,D1.W),D0
        recomp_step(14);
        bool phase = m68k_read8(ram(0xB017)) & 0x08;  // BTST #3,$B017.w
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), phase ? 0 : kSrZ);
        recomp_step(16);
        branch();  // BNE
        if (!phase) recomp_set_d(0, recomp_add(1, g_cpu.D[0], kSizeW), kSizeW), recomp_step(4);
    }
    write_w(kWindFrame, lo16(g_cpu.D[0]), 12);  // MOVE.W D0,$DA5A.w
    bool between = btst(kGameState, 2);
    branch();  // BEQ
    if (between) {
        int16_t play = static_cast<int16_t>(rw(kPlayClock));  // CMPI.W #996,$DC70.w
        recomp_cmp(996, static_cast<uint16_t>(play), kSizeW);
        recomp_step(16);
        branch();  // BGT
        if (play > 996) return recomp_rts();
        bool keep = btst(kGameState, 3);
        branch();  // BNE
        if (keep) return recomp_rts();
        keep = btst(kMenuFlags, 1);
        branch();  // BNE
        if (keep) return recomp_rts();
    }
    bit_op(kMenuFlags, 2, 0);  // BCLR #2,$DC60.w
    return recomp_rts();
}

// Crowd noise: decay, smoothing toward the target, the PSG noise volume.
void func_00EE46(void) {
    if (recomp_bsr(0x00EE46, 0x00EE4A, 0x00EEBE, func_00EEBE)) return;
    uint16_t level = sub_w(kCrowdLevel, lo16(g_cpu.D[7]), 16);  // SUB.W D7,$E6BE.w
    branch();  // BPL
    if (level & 0x8000) clr_w(kCrowdLevel);
    level = rw(kCrowdLevel);  // CMPI.W #300,$E6BE.w
    recomp_cmp(300, level, kSizeW);
    recomp_step(16);
    branch();  // BLT
    if (static_cast<int16_t>(level) >= 300) sub_w(kCrowdLevel, 6, 16);
    move_w_d(0, rw(kCrowdLevel), 12);  // MOVE.W $E6BE.w,D0
    uint16_t target = static_cast<uint16_t>(shift_d(0, kSizeW, kLsl, 3));  // LSL.W #3,D0
    recomp_step(12);
    recomp_set_d(0, recomp_add(768, g_cpu.D[0], kSizeW), kSizeW);  // ADDI.W #768,D0
    recomp_step(8);
    target = lo16(g_cpu.D[0]);
    recomp_cmp(3327, target, kSizeW);  // CMPI.W #3327,D0
    recomp_step(8);
    branch();  // BLS
    if (target > 3327) move_w_d(0, 3327, 8);
    move_w_d(2, lo16(g_cpu.D[0]), 4);  // MOVE.W D0,D2
    int16_t e = static_cast<int16_t>(recomp_sub(rw(kCrowdVolume), g_cpu.D[2], kSizeW));
    recomp_set_d(2, static_cast<uint16_t>(e), kSizeW);  // SUB.W $E6BC.w,D2
    recomp_step(12);
    recomp_cmp(40, static_cast<uint16_t>(e), kSizeW);  // CMPI.W #40,D2
    recomp_step(8);
    branch();  // BGT
    if (e > 40) {
        add_w(kCrowdVolume, 40, 20);
    } else {
        recomp_cmp(static_cast<uint16_t>(-40), static_cast<uint16_t>(e), kSizeW);  // CMPI.W #-40,D2
        recomp_step(8);
        branch();  // BGE
        if (e < -40) {
            uint16_t v = sub_w(kCrowdVolume, 40, 20);
            branch();  // BPL
            if (v & 0x8000) clr_w(kCrowdVolume);
        }
    }
    write_b(kPsg, 0xC8, 20);  // tone 2, period low bits 8
    write_b(kPsg, 0x01, 20);  // period bits 4-9: 1
    uint8_t h = m68k_read8(ram(kCrowdVolume));  // MOVE.B $E6BC.w,D0
    recomp_set_d(0, h, kSizeB);
    recomp_flags_logic(h, kSizeB);
    recomp_step(12);
    h ^= 0x0F;  // EORI.B #$F,D0
    recomp_set_d(0, h, kSizeB);
    recomp_step(8);
    h &= 0x0F;  // ANDI.B #$F,D0
    recomp_set_d(0, h, kSizeB);
    recomp_step(8);
    h |= 0xF0;  // ORI.B #$F0,D0: channel 3 attenuation
    recomp_set_d(0, h, kSizeB);
    recomp_flags_logic(h, kSizeB);
    recomp_step(8);
    write_b(kPsg, h, 16);  // MOVE.B D0,$C00011
    return recomp_rts();
}

// Crowd animation phase: faster with a livelier crowd.
void func_00EEBE(void) {
    uint16_t timer = sub_w(kCrowdTimer, lo16(g_cpu.D[7]), 16);  // SUB.W D7,$E6C2.w
    branch();  // BPL
    if (!(timer & 0x8000)) return recomp_rts();
    move_w_d(0, 512, 8);  // MOVE.W #512,D0
    uint16_t d = static_cast<uint16_t>(recomp_sub(rw(kCrowdLevel), g_cpu.D[0], kSizeW));
    recomp_set_d(0, d, kSizeW);  // SUB.W $E6BE.w,D0
    recomp_step(12);
    branch();  // BPL
    if (d & 0x8000) moveq(0, 0);
    shift_d(0, kSizeW, kLsr, 5);  // LSR.W #5,D0
    recomp_step(16);
    recomp_set_d(0, recomp_add(4, g_cpu.D[0], kSizeW), kSizeW);  // ADDQ.W #4,D0
    recomp_step(4);
    add_w(kCrowdTimer, lo16(g_cpu.D[0]), 16);  // ADD.W D0,$E6C2.w
    add_w(kCrowdPhase, 1, 16);  // ADDQ.W #1,$E6C0.w
    write_w(kCrowdPhase, rw(kCrowdPhase) & 7, 20);  // ANDI.W #7,$E6C0.w
    return recomp_rts();
}

// Pad check while no controller plays: Start asks for the menu, any other
// new press restarts the main cycle.
void func_00EEE8(void) {
    uint16_t mode = rw(kSetupMode);  // TST.W $E8C8.w
    recomp_flags_logic(mode, kSizeW);
    recomp_step(12);
    branch();  // BNE
    if (mode != 0) return recomp_rts();
    g_cpu.D[0] = m68k_read32(ram(kSides));  // MOVE.L $E6CA.w,D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(16);
    g_cpu.D[0] |= m68k_read32(ram(kSides + 4));  // OR.L $E6CE.w,D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(18);
    branch();  // BNE
    if (g_cpu.D[0] != 0) return recomp_rts();
    if (recomp_jsr(0x00EF00, 0x00EF06, 0x01C276, func_01C276)) return;
    uint16_t pad = 0;
    bool start = g_cpu.D[1] & 0x80;  // BTST #7,D1
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), start ? 0 : kSrZ);
    recomp_step(10);
    branch();  // BEQ
    if (!start) {
        recomp_push16(lo16(g_cpu.D[1]));  // MOVE.W D1,-(SP)
        recomp_flags_logic(g_cpu.D[1], kSizeW);
        recomp_step(8);
        if (recomp_jsr(0x00EF1A, 0x00EF20, 0x01C28E, func_01C28E)) return;
        uint16_t both = lo16(g_cpu.D[1]) | recomp_pop16();  // OR.W (SP)+,D1
        recomp_set_d(1, both, kSizeW);
        recomp_flags_logic(both, kSizeW);
        recomp_step(8);
        start = both & 0x80;  // BTST #7,D1
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), start ? 0 : kSrZ);
        recomp_step(10);
        branch();  // BEQ
        if (!start) {
            recomp_flags_logic(both, kSizeW);  // TST.W D1
            recomp_step(4);
            branch();  // BEQ
            if (both == 0) return recomp_rts();
            return recomp_tail(0x00EB34, func_00EB34, kCyclesJmpAbsL);
        }
        pad = 1;
    }
    uint16_t fade = rw(kFadeCounter);  // TST.W $D92A.w
    recomp_flags_logic(fade, kSizeW);
    recomp_step(12);
    branch();  // BPL: a running fade swallows the press
    if (!(fade & 0x8000)) return recomp_rts();
    if (pad == 0) clr_w(kMenuPad);
    else write_w(kMenuPad, 1, 16);
    return recomp_tail(0x00EF3E, func_00EF3E, kCyclesBra);
}

// The menu request: the main loop runs the pause and menu screen.
void func_00EF3E(void) {
    bit_op(kMenuFlags, 3, 1);  // BSET #3,$DC60.w
    return recomp_rts();
}

// ---------------------------------------------------------------------------
// Pause and menu screen.

void func_00EF46(void) {
    if (sound_call(0x00EF4A, kSoundOrInit, 82)) return;
    if (recomp_jsr(0x00EF50, 0x00EF56, kPaletteBlack, nullptr)) return;
    if (recomp_bsr(0x00EF56, 0x00EF5A, 0x00F28A, func_00F28A)) return;
    g_cpu.A[0] = 0x00F4B8;  // LEA $00F4B8(PC),A0: the pause menu's list
    recomp_step(8);
    g_cpu.A[1] = 0x00F0CA;  // LEA $00F0CA(PC),A1: its backdrop
    recomp_step(8);
    moveq(0, 0);
    moveq(1, 0);
    uint16_t mode = rw(kSetupMode);  // TST.W $E8C8.w
    recomp_flags_logic(mode, kSizeW);
    recomp_step(12);
    branch();  // BNE
    if (mode == 0) g_cpu.D[1] |= 0x0080, recomp_step(12);  // BSET #7,D1
    bool between = btst(kGameState, 2);
    branch();  // BNE
    if (!between) {
        recomp_set_d(1, (g_cpu.D[1] | 0x1810), kSizeW);  // ORI.W #$1810,D1
        recomp_flags_logic(g_cpu.D[1], kSizeW);
        recomp_step(8);
    }
    recomp_movem_predec(7, 1u << 0 | 1u << 8, true);  // MOVEM.L D0/A0,-(SP)
    recomp_step(recomp_movem_cycles(2, true, true));
    bool bit11 = g_cpu.D[1] & 0x0800;  // BTST #11,D1
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), bit11 ? 0 : kSrZ);
    recomp_step(10);
    branch();  // BNE
    if (!bit11) {
        // A0 = $FFE6CA + 2 x menu_pad: four instructions, the last adding
        // the doubled pad number.
        move_w_d(0, rw(kMenuPad), 12);  // MOVE.W $DC42.w,D0
        recomp_set_d(0, recomp_add(g_cpu.D[0], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D0,D0
        recomp_step(4);
        g_cpu.A[0] = ram(kSides);  // LEA $E6CA.w,A0
        recomp_step(8);
        g_cpu.A[0] += recomp_sext(lo16(g_cpu.D[0]), kSizeW);  // ADDA.W D0,A0
        recomp_step(8);
        recomp_set_d(0, m68k_read8(ram(kGameState)), kSizeB);  // MOVE.B $DC58.w,D0
        recomp_flags_logic(g_cpu.D[0], kSizeB);
        recomp_step(12);
        uint16_t side = m68k_read16(g_cpu.A[0]);  // TST.W (A0)
        recomp_flags_logic(side, kSizeW);
        recomp_step(8);
        branch();  // BEQ
        bool hide = side == 0;
        if (!hide) {
            side = m68k_read16(g_cpu.A[0]);
            recomp_cmp(1, side, kSizeW);  // CMPI.W #1,(A0)
            recomp_step(12);
            branch();  // BEQ
            if (side != 1) g_cpu.D[0] ^= 0x02, recomp_step(12);  // BCHG #1,D0
            hide = g_cpu.D[0] & 0x02;  // BTST #1,D0
            recomp_step(10);
            branch();  // BEQ
        }
        if (hide) {
            recomp_set_d(1, g_cpu.D[1] | 0x1800, kSizeW);  // ORI.W #$1800,D1
            recomp_flags_logic(g_cpu.D[1], kSizeW);
            recomp_step(8);
        }
    }
    recomp_movem_postinc(7, 1u << 0 | 1u << 8, true);  // MOVEM.L (SP)+,D0/A0
    recomp_step(recomp_movem_cycles(2, true, false));
    if (recomp_jsr(0x00EFE4, 0x00EFEA, 0x01760C, nullptr)) return;
    bool no_recording = g_cpu.SR & kSrZ;
    branch();  // BNE
    if (no_recording) {
        recomp_set_d(1, g_cpu.D[1] | 0x0006, kSizeW);  // ORI.W #6,D1
        recomp_flags_logic(g_cpu.D[1], kSizeW);
        recomp_step(8);
    }
    // Entry 3.
    bool set3 = false;
    uint16_t count = m68k_read16(g_cpu.A[2] + 94);  // TST.W 94(A2)
    recomp_flags_logic(count, kSizeW);
    recomp_step(12);
    branch();
    if (count == 0) {
        set3 = true;
    } else if (btst(kGameState, 4) || (branch(), btst(kMenuFlags, 7))) {
        branch();
        set3 = true;
    } else {
        branch();
        bool keep = btst(kGameState, 2);
        branch();
        if (!keep) {
            keep = btst(kGameState, 3);
            branch();
        }
        if (!keep) {
            uint16_t timer = rw(0xE294);  // TST.W $E294.w
            recomp_flags_logic(timer, kSizeW);
            recomp_step(12);
            branch();
            keep = timer != 0;
        }
        set3 = !keep;
    }
    if (set3) g_cpu.D[1] |= 0x0008, recomp_step(12);  // BSET #3,D1
    if (recomp_bsr(0x00F01C, 0x00F020, 0x00F2B0, func_00F2B0)) return;
    for (;;) {
        if (recomp_jsr(0x00F020, 0x00F026, 0x01715A, nullptr)) return;
        if (recomp_bsr(0x00F026, 0x00F02A, 0x00F25E, func_00F25E)) return;
        if (recomp_jsr(0x00F02A, 0x00F030, 0x017148, nullptr)) return;
        if (recomp_jsr(0x00F030, 0x00F036, 0x01C1C4, func_01C1C4)) return;
        if (recomp_bsr(0x00F036, 0x00F03A, 0x00F30E, func_00F30E)) return;
        bool leave = g_cpu.SR & kSrZ;
        branch();  // BNE
        if (!leave) continue;
        uint16_t fade = rw(kFadeCounter);  // TST.W $D92A.w
        recomp_flags_logic(fade, kSizeW);
        recomp_step(12);
        branch();  // BPL: the fade still runs
        if (fade & 0x8000) break;
    }
    clr_w(kDisplayFlags);
    if (recomp_jsr(0x00F046, 0x00F04C, kPaletteBlack, nullptr)) return;
    add_w(0xDC72, 1, 16);  // the clock display is rebuilt
    add_w(0xDC76, 1, 16);
    moveq(4, 28);
    write_w(0xB02C, lo16(g_cpu.D[4]), 12);
    g_cpu.A[2] = 0x168D4E;
    recomp_step(12);
    if (recomp_jsr(0x00F060, 0x00F066, kLoadToVram, nullptr)) return;
    write_w(0xB030, lo16(g_cpu.D[4]), 12);
    g_cpu.A[2] = 0x0AA3E2;
    recomp_step(12);
    if (recomp_jsr(0x00F070, 0x00F076, kLoadToVram, nullptr)) return;
    write_w(0xB038, lo16(g_cpu.D[4]), 12);
    write_w(0xB04A, lo16(g_cpu.D[4]), 12);
    g_cpu.A[2] = 0x0BE818;
    recomp_step(12);
    // The queued load returns behind its block at $00F08A, to $00F092, whose
    // code has no routine of its own and runs by address.
    if (recomp_jsr(0x00F084, 0x00F08A, kInlineLoad, nullptr)) return;
    recomp_illegal(0x00F08A, m68k_read16(0x00F08A));
}

// ---------------------------------------------------------------------------
// Pause-menu backdrop: one routine in nine pieces, each behind the inline
// block of the call that ends the piece before it.

void func_00F0CA(void) {
    if (recomp_jsr(0x00F0CA, 0x00F0D0, 0x01C50E, nullptr)) return;  // VDP set-up block
    recomp_illegal(0x00F0D0, m68k_read16(0x00F0D0));
}

void func_00F0E2(void) {
    if (recomp_jsr(0x00F0E2, 0x00F0E8, 0x02225A, nullptr)) return;
    if (recomp_bsr(0x00F0E8, 0x00F0EC, 0x00F28A, func_00F28A)) return;
    recomp_cmp(ram(kTeamA), g_cpu.A[2], kSizeL);  // CMPA.W #$E6D6,A2
    recomp_step(10);
    branch();  // BEQ
    if (g_cpu.A[2] != ram(kTeamA)) {
        // The menu side plays the second team: line 2 takes line 3's colours.
        g_cpu.A[0] = ram(0xD98C);
        recomp_step(8);
        g_cpu.A[1] = ram(0xD96C);
        recomp_step(8);
        moveq(0, 7);
        do {
            uint32_t v = m68k_read32(g_cpu.A[0]);  // MOVE.L (A0)+,(A1)+
            m68k_write32(g_cpu.A[1], v);
            g_cpu.A[0] += 4;
            g_cpu.A[1] += 4;
            recomp_flags_logic(v, kSizeL);
            recomp_step(20);
        } while (recomp_dbf(0));
    }
    if (recomp_jsr(0x00F102, 0x00F108, 0x01B4B8, nullptr)) return;
    bit_op(kDisplayFlags, 4, 1);
    move_w_d(0, rw(0xB01A), 12);  // MOVE.W $B01A.w,D0
    recomp_set_d(0, recomp_add(2, g_cpu.D[0], kSizeW), kSizeW);  // ADDQ.W #2,D0
    recomp_step(4);
    if (recomp_jsr(0x00F114, 0x00F11A, 0x01CAD8, nullptr)) return;
    m68k_write16(g_cpu.A[0], 0xFEC0);  // MOVE.W #$FEC0,(A0): plane B scroll -320
    recomp_flags_logic(0xFEC0, kSizeW);
    recomp_step(12);
    bit_op(kDisplayFlags, 4, 0);
    if (recomp_jsr(0x00F124, 0x00F12A, kInlineText, nullptr)) return;
    recomp_illegal(0x00F12A, m68k_read16(0x00F12A));
}

void func_00F132(void) {
    moveq(0, 40);
    moveq(1, 28);
    move_w_d(2, 0x07FF, 8);
    if (recomp_jsr(0x00F13A, 0x00F140, 0x01CAF2, nullptr)) return;
    moveq(4, 1);
    if (recomp_jsr(0x00F142, 0x00F148, kFieldGraphics, nullptr)) return;
    g_cpu.A[1] = g_cpu.A[0];  // MOVEA.L A0,A1
    recomp_step(4);
    if (recomp_jsr(0x00F14A, 0x00F150, kInlineText, nullptr)) return;
    recomp_illegal(0x00F150, m68k_read16(0x00F150));
}

void func_00F158(void) {
    g_cpu.A[0] += m68k_read32(g_cpu.A[0]);  // ADDA.L (A0),A0: palette data
    recomp_step(14);
    g_cpu.A[1] += m68k_read32(g_cpu.A[1] + 4);  // ADDA.L 4(A1),A1: tile map
    recomp_step(18);
    g_cpu.A[2] = 0x000074;  // LEA $0074.w,A2
    recomp_step(8);
    moveq(0, 0);
    moveq(1, 0);
    moveq(2, 1);
    moveq(3, 1);
    moveq(5, 3);
    if (recomp_jsr(0x00F16C, 0x00F172, 0x01C79C, nullptr)) return;
    if (recomp_jsr(0x00F172, 0x00F178, 0x0222F8, nullptr)) return;
    write_w(0xD93A, lo16(g_cpu.D[0]), 12);  // colour 7 of line 0
    if (recomp_jsr(0x00F17C, 0x00F182, kFieldGraphics, nullptr)) return;
    g_cpu.A[1] = g_cpu.A[0];
    recomp_step(4);
    g_cpu.A[2] = g_cpu.A[0];
    recomp_step(4);
    if (recomp_jsr(0x00F18A, 0x00F190, kInlineText, nullptr)) return;
    recomp_illegal(0x00F190, m68k_read16(0x00F190));
}

void func_00F198(void) {
    if (recomp_jsr(0x00F198, 0x00F19E, 0x01C672, nullptr)) return;
    g_cpu.A[0] = g_cpu.A[1] + 10;  // LEA 10(A1),A0: tile data
    recomp_step(8);
    g_cpu.A[1] += m68k_read32(g_cpu.A[1] + 4);  // ADDA.L 4(A1),A1: tile map
    recomp_step(18);
    moveq(0, 0);
    moveq(1, 0);
    moveq(2, 40);
    move_w_d(3, m68k_read16(g_cpu.A[1] + 2), 12);  // MOVE.W 2(A1),D3: the map's height
    if (recomp_jsr(0x00F1B0, 0x00F1B6, 0x01C690, nullptr)) return;
    if (recomp_jsr(0x00F1B6, 0x00F1BC, 0x01C71A, nullptr)) return;
    write_w(0xB052, lo16(g_cpu.D[4]), 12);
    g_cpu.A[2] = 0x1486AC;
    recomp_step(12);
    if (recomp_jsr(0x00F1C6, 0x00F1CC, kLoadToVram, nullptr)) return;
    write_w(0xB03E, lo16(g_cpu.D[4]), 12);
    g_cpu.A[2] = 0x17CCA4;
    recomp_step(12);
    if (recomp_jsr(0x00F1D6, 0x00F1DC, kLoadToVram, nullptr)) return;
    if (recomp_jsr(0x00F1DE, 0x00F1E4, kInlineText, nullptr)) return;
    recomp_illegal(0x00F1E4, m68k_read16(0x00F1E4));
}

void func_00F1EC(void) {
    g_cpu.A[1] = 0x1743D0;
    recomp_step(12);
    g_cpu.A[1] += m68k_read32(0x1743D4);  // ADDA.L $1743D4,A1
    recomp_step(22);
    g_cpu.A[2] = 0x1743D8;
    recomp_step(12);
    moveq(0, 0);
    moveq(1, 0);
    move_w_d(2, m68k_read16(g_cpu.A[1]), 8);      // the map's width
    move_w_d(3, m68k_read16(g_cpu.A[1] + 2), 12);  // and height
    moveq(5, 0);
    if (recomp_jsr(0x00F208, 0x00F20E, 0x01C79C, nullptr)) return;
    g_cpu.A[2] = 0x0A8D10;
    recomp_step(12);
    write_w(0xB04E, lo16(g_cpu.D[4]), 12);
    if (recomp_jsr(0x00F218, 0x00F21E, kInlineLoad, nullptr)) return;
    recomp_illegal(0x00F21E, m68k_read16(0x00F21E));
}

void func_00F226(void) {
    g_cpu.A[2] = 0x146E88;
    recomp_step(12);
    write_w(0xB046, lo16(g_cpu.D[4]), 12);
    if (recomp_jsr(0x00F230, 0x00F236, kInlineLoad, nullptr)) return;
    recomp_illegal(0x00F236, m68k_read16(0x00F236));
}

void func_00F23E(void) {
    g_cpu.A[2] = 0x146E88;
    recomp_step(12);
    write_w(0xB048, lo16(g_cpu.D[4]), 12);
    if (recomp_jsr(0x00F248, 0x00F24E, kInlineLoad, nullptr)) return;
    recomp_illegal(0x00F24E, m68k_read16(0x00F24E));
}

void func_00F256(void) {
    write_w(0xDEE6, 1, 16);
    return recomp_rts();
}

// The pause screen's frame step: the crowd sound and the wind panel.
void func_00F25E(void) {
    bool script = btst(kFlags66, 5);
    branch();  // BEQ
    if (script) return recomp_tail(0x023570, nullptr, kCyclesJmpAbsL);
    moveq(7, 2);
    if (recomp_bsr(0x00F26E, 0x00F272, 0x00EE46, func_00EE46)) return;
    if (recomp_jsr(0x00F272, 0x00F278, 0x021784, nullptr)) return;
    moveq(0, 0);
    if (recomp_jsr(0x00F27A, 0x00F280, 0x014A42, nullptr)) return;
    return recomp_tail(0x021750, nullptr, kCyclesJmpAbsL);
}

// ---------------------------------------------------------------------------
// List-menu service.

// A2 = the team_record of the side menu_pad plays.
void func_00F28A(void) {
    recomp_movem_predec(7, 1u << 0 | 1u << 8, true);  // MOVEM.L D0/A0,-(SP)
    recomp_step(recomp_movem_cycles(2, true, true));
    g_cpu.A[2] = ram(kTeamA);  // LEA $E6D6.w,A2
    recomp_step(8);
    move_w_d(0, rw(kMenuPad), 12);  // MOVE.W $DC42.w,D0
    recomp_set_d(0, recomp_add(g_cpu.D[0], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D0,D0
    recomp_step(4);
    g_cpu.A[0] = ram(kSides);  // LEA $E6CA.w,A0
    recomp_step(8);
    uint16_t side = m68k_read16(g_cpu.A[0] + recomp_sext(g_cpu.D[0], kSizeW));
    recomp_cmp(2, side, kSizeW);  // CMPI.W #2,0(A0,D0.W)
    recomp_step(18);
    branch();  // BNE
    if (side == 2) {
        g_cpu.A[2] += 104;  // LEA 104(A2),A2
        recomp_step(8);
    }
    recomp_movem_postinc(7, 1u << 0 | 1u << 8, true);  // MOVEM.L (SP)+,D0/A0
    recomp_step(recomp_movem_cycles(2, true, false));
    return recomp_rts();
}

// Start a menu: list A0, backdrop A1, selected D0.w, hidden mask D1.w.
void func_00F2B0(void) {
    write_w(kWidth, m68k_read16(g_cpu.A[0]), 16);  // MOVE.W (A0)+,$E8BA.w
    g_cpu.A[0] += 2;
    write_w(kRows, m68k_read16(g_cpu.A[0]), 16);  // MOVE.W (A0)+,$E8BC.w
    g_cpu.A[0] += 2;
    m68k_write32(ram(kBody), g_cpu.A[0]);  // MOVE.L A0,$E8B2.w
    recomp_flags_logic(g_cpu.A[0], kSizeL);
    recomp_step(16);
    m68k_write32(ram(kBackdrop), g_cpu.A[1]);  // MOVE.L A1,$E8B6.w
    recomp_flags_logic(g_cpu.A[1], kSizeL);
    recomp_step(16);
    write_w(kSelected, lo16(g_cpu.D[0]), 12);
    write_w(kHidden, lo16(g_cpu.D[1]), 12);
    clr_w(kTop);
    return recomp_fallthrough(0x00F2CC, func_00F2CC);
}

// Full draw: backdrop, box, list, a new fade-in; every register kept.
void func_00F2CC(void) {
    recomp_movem_predec(7, 0x7FFF, true);  // MOVEM.L D0-D7/A0-A6,-(SP)
    recomp_step(recomp_movem_cycles(15, true, true));
    g_cpu.A[0] = m68k_read32(ram(kBackdrop));  // MOVEA.L $E8B6.w,A0
    recomp_step(16);
    if (recomp_call_dynamic(0x00F2D4, 0x00F2D6, g_cpu.A[0])) return;  // JSR (A0)
    body_to_a1();
    if (print_record(0x00F2DA)) return;
    if (recomp_jsr(0x00F2E0, 0x00F2E6, kInlineText, nullptr)) return;
    recomp_illegal(0x00F2E6, m68k_read16(0x00F2E6));
}

void func_00F2EC(void) {
    move_w_d(0, rw(kWidth), 12);
    recomp_set_d(0, recomp_add(2, g_cpu.D[0], kSizeW), kSizeW);  // ADDQ.W #2,D0
    recomp_step(4);
    move_w_d(1, rw(kRows), 12);
    recomp_set_d(1, recomp_add(2, g_cpu.D[1], kSizeW), kSizeW);  // ADDQ.W #2,D1
    recomp_step(4);
    if (recomp_jsr(0x00F2F8, 0x00F2FE, 0x01CB30, nullptr)) return;  // the bordered box
    if (recomp_bsr(0x00F2FE, 0x00F302, 0x00F380, func_00F380)) return;
    write_w(kFadeCounter, 24, 16);  // MOVE.W #24,$D92A.w
    recomp_movem_postinc(7, 0x7FFF, true);  // MOVEM.L (SP)+,D0-D7/A0-A6
    recomp_step(recomp_movem_cycles(15, true, false));
    return recomp_rts();
}

// Input step with the pad bits in D1: Z set when the menu ends.
void func_00F30E(void) {
    auto test = [](int bit) {  // BTST #bit,D1
        bool set = g_cpu.D[1] & (1u << bit);
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), set ? 0 : kSrZ);
        recomp_step(10);
        branch();
        return set;
    };
    if (test(7)) {
        recomp_set_ccr(0xFFFF, kSrZ);  // ORI #4,CCR
        recomp_step(20);
        return recomp_rts();
    }
    if (test(1)) {
        moveq(0, 100);
        if (lookup(0x00F31C)) return;
        recomp_set_d(0, recomp_sub(g_cpu.D[0], 0, kSizeW), kSizeW);  // NEG.W D0
        recomp_step(4);
        recomp_set_d(0, recomp_add(99, g_cpu.D[0], kSizeW), kSizeW);  // ADDI.W #99,D0
        recomp_step(8);
        const int16_t last = static_cast<int16_t>(lo16(g_cpu.D[0]));
        const int16_t selected = static_cast<int16_t>(rw(kSelected));
        recomp_cmp(static_cast<uint16_t>(selected), static_cast<uint16_t>(last), kSizeW);
        recomp_step(12);  // CMP.W $E8AC.w,D0
        branch();  // BLE
        if (last > selected) {
            add_w(kSelected, 1, 16);
            if (recomp_bsr(0x00F332, 0x00F336, 0x00F380, func_00F380)) return;
            return recomp_rts();
        }
    }
    if (test(0)) {
        uint16_t selected = rw(kSelected);  // TST.W $E8AC.w
        recomp_flags_logic(selected, kSizeW);
        recomp_step(12);
        branch();  // BEQ
        if (selected != 0) {
            sub_w(kSelected, 1, 16);
            if (recomp_bsr(0x00F34A, 0x00F34E, 0x00F380, func_00F380)) return;
            return recomp_rts();
        }
    }
    if (test(5)) {
        if (recomp_bsr(0x00F356, 0x00F35A, 0x00F28A, func_00F28A)) return;
        move_w_d(0, rw(kSelected), 12);
        if (lookup(0x00F35E)) return;
        g_cpu.A[1] += recomp_sext(m68k_read16(g_cpu.A[1]), kSizeW);  // ADDA.W (A1),A1
        recomp_step(12);
        g_cpu.A[1] = m68k_read32(g_cpu.A[1]);  // MOVEA.L (A1),A1: the handler
        recomp_step(12);
        if (recomp_call_dynamic(0x00F366, 0x00F368, g_cpu.A[1])) return;  // JSR (A1)
        bool close = g_cpu.SR & kSrZ;
        branch();  // BEQ
        if (close) return recomp_rts();
        if (recomp_bsr(0x00F36A, 0x00F36E, 0x00F2CC, func_00F2CC)) return;
        return recomp_rts();
    }
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), 0);  // ANDI #$FB,CCR
    recomp_step(20);
    return recomp_rts();
}

// List pass: the selection clamped and scrolled into view, then the rows.
void func_00F380(void) {
    uint16_t selected = rw(kSelected);  // TST.W $E8AC.w
    recomp_flags_logic(selected, kSizeW);
    recomp_step(12);
    branch();  // BPL
    if (selected & 0x8000) clr_w(kSelected);
    move_w_d(0, rw(kSelected), 12);
    if (lookup(0x00F38E)) return;
    recomp_flags_logic(g_cpu.D[0], kSizeW);  // TST.W D0
    recomp_step(4);
    branch();  // BMI: found
    if (!(g_cpu.D[0] & 0x8000)) {
        recomp_set_d(0, recomp_add(1, g_cpu.D[0], kSizeW), kSizeW);  // ADDQ.W #1,D0
        recomp_step(4);
        sub_w(kSelected, lo16(g_cpu.D[0]), 16);  // SUB.W D0,$E8AC.w
    }
    move_w_d(0, rw(kSelected), 12);
    // Each CMP reads the top index once; the branch tests that same value.
    const int16_t sel = static_cast<int16_t>(lo16(g_cpu.D[0]));
    int16_t top = static_cast<int16_t>(rw(kTop));
    recomp_cmp(static_cast<uint16_t>(top), g_cpu.D[0], kSizeW);  // CMP.W $E8AE.w,D0
    recomp_step(12);
    branch();  // BGE
    if (sel < top) write_w(kTop, lo16(g_cpu.D[0]), 12);
    recomp_set_d(0, recomp_sub(rw(kRows), g_cpu.D[0], kSizeW), kSizeW);  // SUB.W $E8BC.w,D0
    recomp_step(12);
    recomp_set_d(0, recomp_add(1, g_cpu.D[0], kSizeW), kSizeW);  // ADDQ.W #1,D0
    recomp_step(4);
    top = static_cast<int16_t>(rw(kTop));
    recomp_cmp(static_cast<uint16_t>(top), g_cpu.D[0], kSizeW);  // CMP.W $E8AE.w,D0
    recomp_step(12);
    branch();  // BLE
    if (static_cast<int16_t>(lo16(g_cpu.D[0])) > top) write_w(kTop, lo16(g_cpu.D[0]), 12);
    if (print_leads(0x00F3BE)) return;
    if (recomp_jsr(0x00F3CA, 0x00F3D0, kInlineText, nullptr)) return;
    recomp_illegal(0x00F3D0, m68k_read16(0x00F3D0));
}

void func_00F3DC(void) {
    move_w_d(1, rw(kRows), 12);
    recomp_set_d(1, recomp_sub(1, g_cpu.D[1], kSizeW), kSizeW);  // SUBQ.W #1,D1
    recomp_step(4);
    move_w_d(3, rw(kTop), 12);  // MOVE.W $E8AE.w,D3
    if (lo16(g_cpu.D[3]) == 0) return recomp_tail(0x00F3F4, func_00F3F4, kCyclesBcc);  // BEQ
    branch();
    // The mark that more items lie above.
    if (recomp_jsr(0x00F3EA, 0x00F3F0, kInlineText, nullptr)) return;
    recomp_illegal(0x00F3F0, m68k_read16(0x00F3F0));
}

// Row loop head: lead strings, the row's position, the mark on the selection.
void func_00F3F4(void) {
    if (print_leads(0x00F3F8)) return;
    moveq(0, 3);
    recomp_set_d(0, recomp_sub(g_cpu.D[1], g_cpu.D[0], kSizeW), kSizeW);  // SUB.W D1,D0
    recomp_step(4);
    add_w(kCursorRow, lo16(g_cpu.D[0]), 16);  // ADD.W D0,$B06A.w
    add_w(kCursorColumn, 1, 16);  // ADDQ.W #1,$B068.w
    const uint16_t selected = rw(kSelected);
    recomp_cmp(selected, g_cpu.D[3], kSizeW);  // CMP.W $E8AC.w,D3
    recomp_step(12);
    branch();  // BNE
    if (lo16(g_cpu.D[3]) == selected && print_record(0x00F416)) return;
    move_w_d(2, rw(kWidth), 12);
    recomp_set_d(2, recomp_sub(2, g_cpu.D[2], kSizeW), kSizeW);  // SUBQ.W #2,D2
    recomp_step(4);
    return recomp_fallthrough(0x00F424, func_00F424);
}

// Row-fill loop head.
void func_00F424(void) {
    if (recomp_jsr(0x00F424, 0x00F42A, kInlineText, nullptr)) return;
    recomp_illegal(0x00F42A, m68k_read16(0x00F42A));
}

// End of a row: the item text centred, then the next row or the mark below.
void func_00F42E(void) {
    if (recomp_dbf(2)) return recomp_fallthrough(0x00F424, func_00F424);
    move_w_d(0, lo16(g_cpu.D[3]), 4);  // MOVE.W D3,D0
    if (lookup(0x00F434)) return;
    if (g_cpu.SR & kSrN) return recomp_tail(0x00F484, func_00F484, kCyclesBcc);  // BMI
    branch();
    move_w_d(0, m68k_read16(g_cpu.A[1]), 8);  // MOVE.W (A1),D0: L
    recomp_set_d(0, recomp_sub(4, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #4,D0
    recomp_step(4);
    recomp_set_d(0, recomp_add(rw(kWidth), g_cpu.D[0], kSizeW), kSizeW);  // ADD.W $E8BA.w,D0
    recomp_step(12);
    const uint16_t half = static_cast<uint16_t>(shift_d(0, kSizeW, kLsr, 1));  // LSR.W #1,D0
    recomp_step(8);
    sub_w(kCursorColumn, half, 16);  // SUB.W D0,$B068.w
    if (print_record(0x00F44A)) return;
    recomp_set_d(3, recomp_add(1, g_cpu.D[3], kSizeW), kSizeW);  // ADDQ.W #1,D3
    recomp_step(4);
    if (recomp_dbf(1)) return recomp_fallthrough(0x00F3F4, func_00F3F4);
    move_w_d(0, lo16(g_cpu.D[3]), 4);
    if (lookup(0x00F458)) return;
    if (g_cpu.SR & kSrN) return recomp_tail(0x00F484, func_00F484, kCyclesBcc);  // BMI
    branch();
    if (print_leads(0x00F464)) return;
    move_w_d(0, rw(kRows), 12);
    recomp_set_d(0, recomp_sub(1, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #1,D0
    recomp_step(4);
    add_w(kCursorRow, lo16(g_cpu.D[0]), 16);
    // The mark that more items lie below.
    if (recomp_jsr(0x00F47A, 0x00F480, kInlineText, nullptr)) return;
    recomp_illegal(0x00F480, m68k_read16(0x00F480));
}

// The list pass's final return.
void func_00F484(void) { return recomp_rts(); }

// Entry lookup of visible position D0.w: found, A1 = the item, D0.w = $FFFF,
// Z set; not found, N set, D0.w = position minus the visible items.
void func_00F486(void) {
    recomp_movem_predec(7, 1u << 2 | 1u << 3, true);  // MOVEM.L D2-D3,-(SP)
    recomp_step(recomp_movem_cycles(2, true, true));
    body_to_a1();
    for (int i = 0; i < 3; ++i) {  // ADDA.W (A1),A1, three times
        g_cpu.A[1] += recomp_sext(m68k_read16(g_cpu.A[1]), kSizeW);
        recomp_step(12);
    }
    moveq(2, 0);
    move_w_d(3, rw(kHidden), 12);  // MOVE.W $E8B0.w,D3
    for (;;) {
        bool hidden = g_cpu.D[3] & (1u << (g_cpu.D[2] & 31));  // BTST D2,D3
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), hidden ? 0 : kSrZ);
        recomp_step(6);
        branch();  // BNE
        if (!hidden && !recomp_dbf(0)) break;  // DBF D0 falls through on the item found
        recomp_set_d(2, recomp_add(1, g_cpu.D[2], kSizeW), kSizeW);  // ADDQ.W #1,D2
        recomp_step(4);
        g_cpu.A[1] += recomp_sext(m68k_read16(g_cpu.A[1]), kSizeW);  // ADDA.W (A1),A1
        recomp_step(12);
        g_cpu.A[1] += 4;  // ADDQ.W #4,A1: the handler long
        recomp_step(8);
        uint16_t next = m68k_read16(g_cpu.A[1]);  // TST.W (A1)
        recomp_flags_logic(next, kSizeW);
        recomp_step(8);
        branch();  // BPL
        if (next & 0x8000) break;
    }
    recomp_movem_postinc(7, 1u << 2 | 1u << 3, true);  // MOVEM.L (SP)+,D2-D3
    recomp_step(recomp_movem_cycles(2, true, false));
    return recomp_rts();
}

}  // extern "C"
