// Shared set-up of the game-flow tests: a synthetic image with the ROM data
// the routines read, the routine table of the library and main-flow routines
// under test, and test doubles (native stand-ins) for the routines of other
// parts of the game that these routines call by address.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch_state.h"
#include "runtime/machine.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

extern "C" {
// Library: random numbers, pads, Z80 mailbox, driver load, sound slots.
void func_01C090(void);
void func_01C09C(void);
void func_01C0D4(void);
void func_01CF22(void);
void func_01CF4E(void);
void func_01CFA8(void);
void func_01C17E(void);
void func_01C19C(void);
void func_01C1C4(void);
void func_01C1EE(void);
void func_01C218(void);
void func_01C250(void);
void func_01C276(void);
void func_01C28E(void);
void func_01C2A6(void);
void func_024BA6(void);
void func_024C12(void);
void func_024CA0(void);
void func_024CC0(void);
void func_024D1E(void);
void func_024D2A(void);
void func_024E24(void);
void func_0254A2(void);
void func_0254A4(void);
void func_024D76(void);
void func_024DD0(void);
void func_024E44(void);
void func_024F90(void);
void func_025362(void);
void func_025412(void);
void func_02542C(void);
void func_025464(void);
// Main flow.
void func_000200(void);
void func_019F9E(void);
void func_019FB6(void);
void func_019FCC(void);
void func_00EB34(void);
void func_00EB42(void);
void func_00EB92(void);
void func_00ECCE(void);
void func_00ECEC(void);
void func_00ECFE(void);
void func_00ED30(void);
void func_00EDC0(void);
void func_00EDD0(void);
void func_00EE46(void);
void func_00EEBE(void);
void func_00EEE8(void);
void func_00EF3E(void);
void func_00EF46(void);
void func_00F0CA(void);
void func_00F0E2(void);
void func_00F132(void);
void func_00F158(void);
void func_00F198(void);
void func_00F1EC(void);
void func_00F226(void);
void func_00F23E(void);
void func_00F256(void);
void func_00F25E(void);
void func_00F28A(void);
void func_00F2B0(void);
void func_00F2CC(void);
void func_00F2EC(void);
void func_00F30E(void);
void func_00F380(void);
void func_00F3DC(void);
void func_00F3F4(void);
void func_00F424(void);
void func_00F42E(void);
void func_00F484(void);
void func_00F486(void);
}

namespace flow_test {

// Every routine under test, by address.
tvxq_test::GuestTable routines_under_test();

// What the stand-ins saw.
struct StandInLog {
    std::vector<uint32_t> printed;       // string_record addresses given to the text interpreter
    std::vector<uint32_t> inline_texts;  // inline blocks skipped by the inline-text call
    std::vector<uint16_t> sounds;        // words pushed for the two sound calls
    std::vector<uint32_t> by_address;    // other stand-ins, by address, in call order
    int backdrops = 0;
    int handler_calls = 0;
    uint32_t handler_a1 = 0, handler_a2 = 0, handler_d0 = 0, handler_d1 = 0;
    bool handler_closes = false;
};
StandInLog &log();

// The image (kept between tests of one program; the fixture reinstalls it).
tvxq_test::SyntheticRom &rom();

// Big-endian work-RAM access for checks.
uint8_t r8(uint32_t a);
uint16_t r16(uint32_t a);
uint32_t r32(uint32_t a);
void w8(uint32_t a, uint8_t v);
void w16(uint32_t a, uint16_t v);
void w32(uint32_t a, uint32_t v);
inline uint8_t &z80(uint32_t a) { return g_machine.bus.z80_ram[a & 0x1FFF]; }

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The rows of the table with the stand-ins; tests may add or remove rows
    // and reinstall.
    tvxq_test::GuestTable table;
    void install() { table.install(); }
    // Runs the routine at address natively through the harness.
    tvxq_test::GuestCallResult call(const tvxq_test::GuestCall &c, uint32_t address,
                                    RecompRoutine unit) {
        return c.run(address, unit);
    }
};

}  // namespace flow_test
