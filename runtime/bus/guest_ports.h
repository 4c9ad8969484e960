// The console's 68000-side port addresses the game's routines touch.
#pragma once

#include <cstdint>

namespace port {

// VDP
constexpr uint32_t kVdpData = 0xC00000;
constexpr uint32_t kVdpControl = 0xC00004;  // control writes, status reads
constexpr uint32_t kVdpHvCounter = 0xC00008;
// PSG: one byte per write
constexpr uint32_t kPsg = 0xC00011;

// Z80 side
constexpr uint32_t kZ80Ram = 0xA00000;
constexpr uint32_t kZ80BusRequest = 0xA11100;  // word bit 8: 1 requests, 0 releases
constexpr uint32_t kZ80Reset = 0xA11200;       // word bit 8: 0 holds in reset

// I/O
constexpr uint32_t kIoVersion = 0xA10001;
constexpr uint32_t kPort1Data = 0xA10003;
constexpr uint32_t kPort2Data = 0xA10005;
constexpr uint32_t kPort1Control = 0xA10009;
constexpr uint32_t kPort2Control = 0xA1000B;
constexpr uint32_t kPortControls = 0xA10008;      // the control words of ports 1 and 2
constexpr uint32_t kExpansionControl = 0xA1000C;  // the control word of the expansion port

}  // namespace port
