// The 84-byte 68000 loop the floor's speed is measured on, with the setup it
// runs under (loaded at $001000, A7 = $00F00000, a 128-byte source buffer at
// $2000 holding byte i = (i * 37 + 11) & $FF) and what a 68000 ends with when
// it reaches the STOP at $00104C, which the floor refuses and so ends the run.
//
// $1000 MOVE.L #640000,D6 / MOVEQ #1,D1 / MOVEQ #0,D2 / MOVEQ #5,D4 /
//       MOVEQ #0,D0 / MOVEQ #0,D5
// $1010 outer: LEA $2000,A0 / LEA $3000,A1 / MOVEQ #15,D7
// $101E inner: MOVE.L (A0)+,(A1)+ (twice) / ADD.W D1,D2 / MOVE.W D2,D3 /
//       LSL.W #3,D3 / ADD.W D3,D0 / MULU D4,D3 / CMP.W D0,D3 / BCS.S +2 /
//       ADDQ.W #1,D5 / JSR sub(PC) / EOR.W D3,D0 / LSR.L #1,D0 / SWAP D0 /
//       CMPI.W #$1234,D0 / BEQ.S +2 / SUB.W D1,D5 / DBF D7,inner
// $1048 SUBQ.L #1,D6 / BNE.S outer / STOP #$2700
// $1050 sub: ADD.L D3,D5 / RTS
#pragma once

#include <cstdint>

namespace m68k_test {

constexpr uint32_t kLoop84Start = 0x001000;
constexpr uint32_t kLoop84Stop = 0x00104C;
constexpr uint32_t kLoop84Stack = 0x00F00000;
constexpr uint32_t kLoop84Source = 0x002000;
constexpr uint32_t kLoop84SourceBytes = 0x80;
// Offset of the outer count (the long immediate of the first MOVE.L).
constexpr uint32_t kLoop84CountOffset = 2;
constexpr uint32_t kLoop84FullCount = 640000;

constexpr uint8_t kLoop84[84] = {
    0x2C, 0x3C, 0x00, 0x09, 0xC4, 0x00, 0x72, 0x01, 0x74, 0x00, 0x78, 0x05, 0x70, 0x00,
    0x7A, 0x00, 0x41, 0xF9, 0x00, 0x00, 0x20, 0x00, 0x43, 0xF9, 0x00, 0x00, 0x30, 0x00,
    0x7E, 0x0F, 0x22, 0xD8, 0x22, 0xD8, 0xD4, 0x41, 0x36, 0x02, 0xE7, 0x4B, 0xD0, 0x43,
    0xC6, 0xC4, 0xB6, 0x40, 0x65, 0x02, 0x52, 0x45, 0x4E, 0xBA, 0x00, 0x1C, 0xB7, 0x40,
    0xE2, 0x88, 0x48, 0x40, 0x0C, 0x40, 0x12, 0x34, 0x67, 0x02, 0x9A, 0x41, 0x51, 0xCF,
    0xFF, 0xD8, 0x53, 0x86, 0x66, 0xC4, 0x4E, 0x72, 0x27, 0x00, 0xDA, 0x83, 0x4E, 0x75,
};

// What the full run (640,000 outer passes) ends with; the instruction count
// includes the STOP that ends it.
constexpr uint64_t kLoop84FullInsns = 203353770;
constexpr uint32_t kLoop84FullD0 = 0x91043631;
constexpr uint32_t kLoop84FullD2 = 0x00004000;
constexpr uint32_t kLoop84FullD5 = 0x93D81AA3;

// Writes the program (with the given outer count) and the source buffer
// through poke, a byte writer into the memory the floor runs over.
template <typename Poke>
void loop84_load(Poke poke, uint32_t outer_count) {
    for (uint32_t i = 0; i < sizeof kLoop84; ++i) poke(kLoop84Start + i, kLoop84[i]);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint8_t byte = static_cast<uint8_t>(outer_count >> (24 - 8 * i));
        poke(kLoop84Start + kLoop84CountOffset + i, byte);
    }
    for (uint32_t i = 0; i < kLoop84SourceBytes; ++i)
        poke(kLoop84Source + i, static_cast<uint8_t>((i * 37 + 11) & 0xFF));
}

}  // namespace m68k_test
