// Palette buffer, CRAM upload and the fade: the vertical-blank step frame by
// frame, uploads, and the fade to black through the game fiber with the
// vertical blank doing the steps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/sim_step.h"
#include "tests/game/library/video_fixture.h"

namespace game_video {
namespace {

using Colours = std::array<uint16_t, 64>;

void set_buffer(const Colours &c) {
    for (int i = 0; i < 64; ++i) poke16(ram::kPaletteBuffer + 2 * i, c[i]);
}
void set_cram(const Colours &c) {
    // The mask leaves three bits per component, the ones a CRAM colour has, so the starting state
    // is one the VDP could hold.
    for (int i = 0; i < 64; ++i) g_machine.vdp.cram[i] = c[i] & 0x0EEE;
}
Colours cram_now() {
    Colours c{};
    for (int i = 0; i < 64; ++i) c[i] = g_machine.vdp.cram[i];
    return c;
}
uint16_t counter_now() {
    // Guest RAM is big-endian, so the high byte comes first; the mask turns the guest address into
    // an index into the 64 KB array.
    return static_cast<uint16_t>(g_ram[ram::kPaletteFadeCounter & 0xFFFF] << 8 |
                                 g_ram[(ram::kPaletteFadeCounter + 1) & 0xFFFF]);
}

// Colours with junk in the bits the fade never looks at (0, 4, 8, 12-15).
Colours mixed_colours(uint32_t seed) {
    Colours c{};
    for (int i = 0; i < 64; ++i) {
        // A fixed generator in wrapping 32-bit arithmetic: the same seed gives the same colours on
        // each run, so a failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        c[i] = static_cast<uint16_t>(seed >> 12);
    }
    return c;
}
// The expected CRAM content for a given buffer, as the unused bits do not survive an upload.
Colours masked(const Colours &c) {
    Colours m{};
    for (int i = 0; i < 64; ++i) m[i] = c[i] & 0x0EEE;
    return m;
}

class Palette : public VideoTest {};

struct StepCase {
    const char *name;
    uint16_t counter;
    uint16_t counter_after;
    uint16_t cram0, buffer0, cram0_after;  // colour 0 before and after
};

// From 25 down the counter picks the component: 25 moves red, 24 blue, 23 green, and 22 red again.
// A step changes it by 2, the smallest difference in a colour nibble, towards the buffer.
TEST_F(Palette, OneVerticalBlankStep) {
    const StepCase cases[] = {
        {"idle", 0xFFFF, 0xFFFF, 0x0000, 0x0EEE, 0x0000},
        {"upload", 100, 0xFF64, 0x0000, 0x0ACE, 0x0ACE},
        {"zero ends at once", 0, 0xFFFF, 0x0000, 0x0EEE, 0x0000},
        {"25 steps red first", 25, 24, 0x0000, 0x0EEE, 0x0002},
        {"red down", 25, 24, 0x000E, 0x0000, 0x000C},
        {"26 only waits", 26, 25, 0x0000, 0x0EEE, 0x0000},
        {"24 steps blue", 24, 23, 0x0000, 0x0EEE, 0x0200},
        {"23 steps green", 23, 22, 0x0444, 0x0000, 0x0424},
        {"equal component untouched", 22, 21, 0x0086, 0x0EE6, 0x0086},
        {"ignored bits never compared", 22, 21, 0x0000, 0x0111, 0x0000},
        {"32 waits", 32, 31, 0x0000, 0x0EEE, 0x0000},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        install_rom();
        // The other 63 colours hold mixed values while colour 0 carries the case, so the step
        // works on a full palette.
        Colours cram = mixed_colours(7), buffer = mixed_colours(9);
        cram[0] = c.cram0;
        buffer[0] = c.buffer0;
        set_cram(cram);
        set_buffer(buffer);
        poke16(ram::kPaletteFadeCounter, c.counter);
        GuestCallResult r = GuestCall().run(0x01C006, func_01C006);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(counter_now(), c.counter_after);
        EXPECT_EQ(g_machine.vdp.cram[0], c.cram0_after);
        if (c.counter == 100) {
            EXPECT_EQ(cram_now(), masked(buffer));
        }
        // The step reads the buffer as its target and must leave it alone, junk bits included.
        for (uint32_t i = 0; i < 64; ++i)
            EXPECT_EQ(ram16(r.after.ram, ram::kPaletteBuffer + 2 * i), buffer[i]);
    }
}

// A fade started with 24 gives every component 8 steps, blue first, and ends
// with CRAM equal to the buffer in every colour bit; 28 waits 3 frames first.
TEST_F(Palette, FullFadeReachesTheBufferExactly) {
    // 24 steps shared by three components give 8 each, and the largest distance, from 0 to 0xE in
    // steps of 2, needs 7. The higher starts add waiting frames.
    for (uint16_t start : {uint16_t(24), uint16_t(28), uint16_t(32)}) {
        SCOPED_TRACE(start);
        // Runs both ways: from black up to the colours, then from the colours down to black.
        for (bool in : {true, false}) {
            install_rom();
            const Colours lit = mixed_colours(start * 3 + in);
            const Colours black{};
            set_cram(in ? black : lit);
            set_buffer(in ? lit : black);
            poke16(ram::kPaletteFadeCounter, start);
            int frames = 0;
            // The sign bit marks the end of the fade; the limit of 100 keeps a counter that never
            // gets there from hanging the test.
            while (!(counter_now() & 0x8000) && frames < 100) {
                GuestCall().run(0x01C006, func_01C006);
                ++frames;
                if (start == 24 && frames == 1) {
                    // Only blue has moved after the first step.
                    for (int i = 0; i < 64; ++i)
                        EXPECT_EQ(g_machine.vdp.cram[i] & 0x00EE, (in ? black : lit)[i] & 0x00EE);
                }
            }
            // The counter runs from start down to 1, and one more call finds 0 and sets it to
            // 0xFFFF, hence the extra frame.
            EXPECT_EQ(frames, start + 1);
            EXPECT_EQ(cram_now(), masked(in ? lit : black));
        }
    }
}

// The upload stops a running fade through the sign of the counter, and the flag word must come
// back whole.
TEST_F(Palette, UploadKeepsRegistersAndTheFlagWord) {
    const Colours c = mixed_colours(3);
    set_buffer(c);
    poke16(ram::kPaletteFadeCounter, 0x1234);
    poke16(ram::kDisplayFlags, 0x2A81);
    GuestCallResult r =
        GuestCall().d(0, 0x11111111).a(0, 0x22222222).a(1, 0x33333333).run(0x01BFD0, func_01BFD0);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.D[0], 0x11111111u);
    EXPECT_EQ(r.after.cpu.A[0], 0x22222222u);
    EXPECT_EQ(r.after.cpu.A[1], 0x33333333u);
    EXPECT_EQ(cram_now(), masked(c));
    EXPECT_EQ(counter_now(), 0xFF34) << "only the high byte goes negative";
    EXPECT_EQ(ram16(r.after.ram, ram::kDisplayFlags), 0x2A81);
}

TEST_F(Palette, ClearTurnsBufferAndScreenBlack) {
    set_buffer(mixed_colours(5));
    set_cram(mixed_colours(6));
    // A fade is left running at 12 here; the clear has to end it as well, or later steps would go
    // on.
    poke16(ram::kPaletteFadeCounter, 12);
    GuestCallResult r = GuestCall().a(0, 0x00ABCDEF).run(0x01BF9A, func_01BF9A);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.A[0], 0x00ABCDEFu);
    EXPECT_EQ(cram_now(), Colours{});
    for (uint32_t i = 0; i < 128; ++i)
        EXPECT_EQ(r.after.ram[(ram::kPaletteBuffer + i) & 0xFFFF], 0) << i;
    EXPECT_EQ(r.after.ram[0xD9AC], 0) << "the byte behind the buffer is not touched";
    EXPECT_TRUE(counter_now() & 0x8000);
}

// The fade to black through the game fiber: the wait lets the vertical blank
// in, whose handler runs the palette step while bit 4 of the flag word is
// clear; the caller's flag word, SR and buffer come back.
struct FadeRun {
    static inline int done_frame = -1;
    static inline uint16_t sr_after = 0;
    static inline uint32_t a7_after = 0;
    static inline uint32_t d0_after = 0, a0_after = 0;
};

void fade_entry() {
    // Interrupt level 7 holds off the vertical blank, so the fade itself has to let it in while it
    // waits and bring the level back before returning.
    g_cpu.SR = 0x2700;
    g_cpu.D[0] = 0xD0D0D0D0;
    g_cpu.A[0] = 0xA0A0A0A0;
    m68k_write8(ram::kDisplayFlags, 0x10);  // the caller holds the VDP
    // Taken before the call, so the difference afterwards is zero exactly when the stack is
    // balanced.
    const uint32_t a7 = g_cpu.A[7];
    recomp_call_addr(0x01BF70);
    FadeRun::done_frame = static_cast<int>(g_frame_count);
    FadeRun::sr_after = g_cpu.SR;
    FadeRun::a7_after = a7 - g_cpu.A[7];
    FadeRun::d0_after = g_cpu.D[0];
    FadeRun::a0_after = g_cpu.A[0];
    // The entry point must not return. It goes on spending cycles so that the running frame can
    // finish and the test's loop gets control back.
    for (;;) recomp_step(40);
}

void fade_vblank() {
    // The caller set bit 4, so no step runs until the fade clears it; if it stayed set, the
    // counter would not move and the fade would not end.
    if (!(m68k_read8(ram::kDisplayFlags) & 0x10)) recomp_call_addr(0x01C006);
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
}

TEST_F(Palette, FadeToBlackKeepsTheColoursInTheBuffer) {
    // The long word at address 0 is the 68000's initial stack pointer.
    rom_.put32(0, 0x00FFFE00);  // the game fiber's stack
    install_rom();
    const Colours lit = masked(mixed_colours(11));
    set_cram(lit);
    set_buffer(lit);
    poke16(ram::kPaletteFadeCounter, 0xFFFF);
    FadeRun::done_frame = -1;
    // Both hooks have to be in place before the first simulation step, which runs the game fiber.
    g_machine_links.tvxq77_call_entry_point = fade_entry;
    g_machine_links.tvxq77_call_vblank = fade_vblank;
    fiber_convert_thread();
    ASSERT_TRUE(game_fiber_exists());
    SimInput in = {};
    // Stops as soon as the fade has returned; 40 frames leave room beyond the 24 it needs.
    for (int f = 0; f < 40 && FadeRun::done_frame < 0; ++f)
        ASSERT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
    // The entry loops forever, so the fiber is ended from outside before the checks.
    fiber_destroy();
    ASSERT_GE(FadeRun::done_frame, 24) << "the fade takes 24 vertical blanks";
    EXPECT_EQ(cram_now(), Colours{});
    // A step moves CRAM towards the buffer, so the buffer has to be black during the fade and get
    // its 64 colours, 128 bytes, back afterwards.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(ram16(std::vector<uint8_t>(g_ram, g_ram + 0x10000), ram::kPaletteBuffer + 2 * i),
                  lit[i]);
    EXPECT_EQ(counter_now(), 0xFFFF);
    EXPECT_EQ(g_ram[ram::kDisplayFlags & 0xFFFF], 0x10) << "bit 4 set again on return";
    EXPECT_EQ(FadeRun::sr_after & 0x0700, 0x0700);
    EXPECT_EQ(FadeRun::a7_after, 0u) << "128 bytes of stack given back";
    EXPECT_EQ(FadeRun::d0_after, 0xD0D0D0D0u);
    EXPECT_EQ(FadeRun::a0_after, 0xA0A0A0A0u);
}

}  // namespace
}  // namespace game_video
