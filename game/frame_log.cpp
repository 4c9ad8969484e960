#include "game/frame_log.h"

#include "game/ram_map.h"
#include "runtime/cpu.h"
#include "runtime/guest_access.h"

namespace {

// Work-RAM fields only the frame log shows, by what the game keeps there.
constexpr uint32_t kGameMode = 0xFF0000;  // mode byte (also the first object's first byte)
constexpr uint32_t kObject0 = 0xFF0000;   // first object record
constexpr uint32_t kObject0XPos = 0xFF0008;
constexpr uint32_t kObject0YPos = 0xFF000C;
constexpr uint32_t kObject0XVel = 0xFF0010;
constexpr uint32_t kObject0YVel = 0xFF0012;
constexpr uint32_t kObject0Inertia = 0xFF0014;
constexpr uint32_t kObject0Status = 0xFF0022;
constexpr uint32_t kObject0Routine = 0xFF0024;
constexpr uint32_t kFrameCountdown = 0xFFF628;
constexpr uint32_t kScrollWord = 0xFFF700;
constexpr uint32_t kPlcWord = 0xFFF680;
constexpr uint32_t kLogicalPads = 0xFFF602;   // held and pressed bytes
constexpr uint32_t kPhysicalPads = 0xFFF604;  // held and pressed bytes
constexpr uint32_t kTimerFlag = 0xFFF623;
constexpr uint32_t kTeamBase = 0xFFB080;  // per-team display records
constexpr uint32_t kTeamCounterA = kTeamBase;
constexpr uint32_t kTeamCounterB = 0xFFB0A4;
constexpr uint32_t kTeamX = 0xFFB088;
constexpr uint32_t kTeamTarget = 0xFFB0B0;
constexpr uint32_t kTeamDuration = 0xFFB09E;
constexpr uint32_t kBackgroundA = 0xFFB140, kBackgroundB = 0xFFB164;
constexpr uint32_t kLeftA = 0xFFB1C0, kLeftB = 0xFFB1E4;
constexpr uint32_t kBottomA = 0xFFB180, kBottomB = 0xFFB1A4;

uint8_t rd8(uint32_t a) { return g_ram[a & 0xFFFF]; }
uint16_t rd16(uint32_t a) { return uint16_t(rd8(a) << 8 | rd8(a + 1)); }

}  // namespace

uint32_t game_vblank_count(void) { return glue_peek32(ram::kVblankCount); }

void game_write_frame_log_line(std::FILE *out, uint32_t frame, uint64_t ram_hash) {
    std::fprintf(
        out,
        "F%03u wh=%016llX mode=%02X vbl=%02X cnt=%04X scrl=%04X plc=%04X fcnt=%08X obj0=%02X/%02X "
        "xpos=%04X ypos=%04X xvel=%04X yvel=%04X inrt=%04X rtn=%02X log=%02X/%02X phys=%02X/%02X "
        "st=%02X lk=%02X pc=%06X tc=%02X/%02X x=%04X tgt=%04X dur=%02X bg=%02X/%02X left=%02X/%02X "
        "bottom=%02X/%02X tf=%02X\n",
        frame, (unsigned long long)ram_hash, rd8(kGameMode), rd8(kGameMode), rd16(kFrameCountdown),
        rd16(kScrollWord), rd16(kPlcWord), (unsigned)game_vblank_count(), rd8(kObject0),
        rd8(kObject0 + 1), rd16(kObject0XPos), rd16(kObject0YPos), rd16(kObject0XVel),
        rd16(kObject0YVel), rd16(kObject0Inertia), rd8(kObject0Routine), rd8(kLogicalPads),
        rd8(kLogicalPads + 1), rd8(kPhysicalPads), rd8(kPhysicalPads + 1), rd8(kObject0Status),
        rd8(kGameMode), 0u, rd8(kTeamCounterA), rd8(kTeamCounterB), rd16(kTeamX), rd16(kTeamTarget),
        rd8(kTeamDuration), rd8(kBackgroundA), rd8(kBackgroundB), rd8(kLeftA), rd8(kLeftB),
        rd8(kBottomA), rd8(kBottomB), rd8(kTimerFlag));
}
