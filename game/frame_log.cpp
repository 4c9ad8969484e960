/*
 * Formats one text line of diagnostics per call from bytes of the guest's work RAM. The fields are
 * read straight from g_ram through two small readers, except the interrupt count, which goes
 * through glue_peek32. The RAM hash is supplied by the caller and only printed here.
 */
#include "game/frame_log.h"

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"

namespace {

// The mask keeps the low 16 bits, so a full address such as $FFFFB000 reads index $B000.
uint8_t rd8(uint32_t a) { return g_ram[a & 0xFFFF]; }
// High byte first, as the 68000 stores words: bytes $12, $34 give $1234.
uint16_t rd16(uint32_t a) { return uint16_t(rd8(a) << 8 | rd8(a + 1)); }

}  // namespace

uint32_t game_vblank_count(void) { return glue_peek32(ram::kVblankCount); }

void game_write_frame_log_line(std::FILE *out, uint32_t frame, uint64_t ram_hash) {
    // Arguments pair with the format by position, so change both together. %03u is a minimum
    // width: frame 7 prints F007, frame 1000 prints F1000.
    std::fprintf(
        out,
        "F%03u wh=%016llX mode=%02X vbl=%02X cnt=%04X scrl=%04X plc=%04X fcnt=%08X obj0=%02X/%02X "
        "xpos=%04X ypos=%04X xvel=%04X yvel=%04X inrt=%04X rtn=%02X log=%02X/%02X phys=%02X/%02X "
        "st=%02X lk=%02X pc=%06X tc=%02X/%02X x=%04X tgt=%04X dur=%02X bg=%02X/%02X left=%02X/%02X "
        "bottom=%02X/%02X tf=%02X\n",
        frame, (unsigned long long)ram_hash, rd8(ram::kLogModeByte), rd8(ram::kLogModeByte),
        rd16(ram::kLogFrameCountdown), rd16(ram::kLogScrollWord), rd16(ram::kLogPlcWord),
        (unsigned)game_vblank_count(), rd8(ram::kLogObject0), rd8(ram::kLogObject0 + 1),
        rd16(ram::kLogObject0XPos), rd16(ram::kLogObject0YPos), rd16(ram::kLogObject0XVel),
        rd16(ram::kLogObject0YVel), rd16(ram::kLogObject0Inertia), rd8(ram::kLogObject0Routine),
        rd8(ram::kLogLogicalPads), rd8(ram::kLogLogicalPads + 1), rd8(ram::kLogPhysicalPads),
        rd8(ram::kLogPhysicalPads + 1), rd8(ram::kLogObject0Status), rd8(ram::kLogModeByte), 0u,
        rd8(ram::kLogTeamBase), rd8(ram::kLogTeamCounterB), rd16(ram::kLogTeamX),
        rd16(ram::kLogTeamTarget), rd8(ram::kLogTeamDuration), rd8(ram::kLogBackgroundA),
        rd8(ram::kLogBackgroundB), rd8(ram::kLogLeftA), rd8(ram::kLogLeftB), rd8(ram::kLogBottomA),
        rd8(ram::kLogBottomB), rd8(ram::kLogTimerFlag));
}
