// The machine rollback section and the machine part of a save state: round
// trips, refusals that change nothing, staged stream loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/bus/z80_state.h"
#include "runtime/state/machine_state.h"
#include "runtime_fixture.h"

using namespace rt_test;

namespace {

// The hooks below capture nothing, so they report through these file-level counters. SetUp zeroes
// them before a test, and they keep counting across any reset the test makes itself.
int s_cram_calls;
int s_rebuilds;
int s_hd_resets;
void counting_cram(void *, int, uint16_t) { s_cram_calls++; }

class SnapshotTest : public RuntimeTest {
protected:
    // The base fixture runs first, then the counting hooks are linked, and only then is the
    // machine reset, so the reset already runs with them in place.
    void SetUp() override {
        RuntimeTest::SetUp();
        s_cram_calls = s_rebuilds = s_hd_resets = 0;
        g_machine_links.colour_cb = counting_cram;
        g_machine_links.colour_cache_rebuild = [] { s_rebuilds++; };
        g_machine_links.gvdp_hd_reset = [] { s_hd_resets++; };
        machine_reset();
        // Zeroed a second time so that an HD reset made by machine_reset above does not count
        // against the test.
        s_hd_resets = 0;
    }
};

// A machine that differs from reset in every block.
void scribble() {
    GvdpState &v = g_machine.vdp;
    // The cast keeps the low byte, so the pattern repeats every 256 addresses: vram[1] is 7 and
    // vram[0x25] is 259 - 256 = 3.
    for (int i = 0; i < 0x10000; ++i) v.vram[i] = static_cast<uint8_t>(i * 7);
    v.cram[5] = 0x0ACE;
    v.vsram[39] = 0x0123;
    v.regs[1] = 0x74;
    v.code = 0x21;
    v.addr = 0xBEEF;
    v.line = 200;
    v.hint_counter = 17;
    GbusState &b = g_machine.bus;
    b.z80_ram[0x1FFF] = 0x99;
    // All nine bits are set, so the value needs two bytes in the section: 0xFF at 74024 and 0x01
    // at 74025.
    b.z80_bank = 0x1FF;
    b.reset_released = 1;
    // Larger than 32 bits can hold, so a save or load that cut the expiry to 32 bits would show.
    b.ym_timer_a_expiry = 123456789012ull;
    b.ym_timer_b_period = 16128;
    b.pad[1] = kPadStart;
    b.th_level[0] = 0x40;
    b.sram[100] = 0x42;
    b.sram_enabled = 1;
    // Only the INT bit is set by hand. The IFF1 bit expected in later checks comes from
    // g_z80.iff1.
    g_machine.z80.state = Z80S_INT;
    g_machine.z80_line_carry = 5;
    g_machine.line_clock = 3420 * 1000;
    g_snd_frame = 12345;
    g_snd_line = 77;
    g_z80.pc = 0x0234;
    g_z80.a = 0x12;
    g_z80.f = 0x81;
    g_z80.iff1 = 1;
    g_z80.cycles = 999;
    z80_regs_to_core(g_z80, g_machine.z80);  // the span runner keeps both in step
    g_machine_links.unlimited_sprites_set(1);
}

// The bytes double as a snapshot of the whole machine: tests compare two results to prove that
// nothing changed. The check is EXPECT because gtest's ASSERT macros need a function that returns
// void.
std::vector<uint8_t> save_section() {
    std::vector<uint8_t> buf(kMachineSectionSize);
    EXPECT_EQ(machine_rb_save(buf.data(), buf.size()), kMachineSectionSize);
    return buf;
}

TEST_F(SnapshotTest, SectionSizeQueriesAndCapacity) {
    // A null buffer with capacity 0 asks for the size. The 90656 bytes are the 90584-byte image, 8
    // for the frame, 8 for line and stall, 8 for the sprite switch and 48 for g_z80.
    EXPECT_EQ(machine_rb_save(nullptr, 0), 90656u);
    // One byte too few must give 0, not a cut-off section.
    std::vector<uint8_t> small(kMachineSectionSize - 1);
    EXPECT_EQ(machine_rb_save(small.data(), small.size()), 0u);
}

TEST_F(SnapshotTest, SectionLayoutHasNoPointersAndTheTrailer) {
    scribble();
    std::vector<uint8_t> s = save_section();
    // These two 40-byte ranges hold the host pointers. They must be zero, or equal machines in two
    // processes would save different bytes.
    for (size_t off = 65792; off < 65832; ++off) ASSERT_EQ(s[off], 0) << off;
    for (size_t off = 90496; off < 90536; ++off) ASSERT_EQ(s[off], 0) << off;
    uint64_t frame;
    // Copied out rather than read through a cast pointer, which would break the aliasing rules.
    std::memcpy(&frame, &s[90584], 8);
    EXPECT_EQ(frame, 12345u);
    EXPECT_EQ(s[90592], 77);
    EXPECT_EQ(s[90600], 1) << "unlimited sprites";
    // PC sits at offset 22 of g_z80 with its low byte first, so 0x0234 puts 0x34 at 22 and 0x02 at
    // 23.
    EXPECT_EQ(s[90608 + 23], 0x02) << "g_z80 PC high byte";
    EXPECT_EQ(s[65536 + 10], 0xCE) << "CRAM word 5, little-endian";
    EXPECT_EQ(s[74024], 0xFF);
    EXPECT_EQ(s[74025], 0x01);
    EXPECT_EQ(s[90575], Z80S_INT | Z80S_IFF1);
}

TEST_F(SnapshotTest, RoundTripRestoresEverythingAndReinstallsHostPointers) {
    scribble();
    std::vector<uint8_t> saved = save_section();
    // A full copy to compare with after the load, kept on the heap because the state takes about
    // 90 KB.
    auto expected = std::make_unique<MachineState>(g_machine);
    Z80Regs z80 = g_z80;

    // Everything is put back to a fresh state before the load, so a value found below can only
    // have come from the section. The hooks are linked again because the counts below depend on
    // them.
    reset_runtime();
    g_machine_links.colour_cb = counting_cram;
    g_machine_links.colour_cache_rebuild = [] { s_rebuilds++; };
    machine_reset();
    ASSERT_EQ(machine_rb_load(saved.data(), saved.size()), 1);
    EXPECT_EQ(std::memcmp(g_machine.vdp.vram, expected->vdp.vram, sizeof expected->vdp.vram), 0);
    EXPECT_EQ(
        std::memcmp(&g_machine.bus.z80_ram, &expected->bus.z80_ram, sizeof expected->bus.z80_ram),
        0);
    EXPECT_EQ(g_machine.vdp.cram[5], 0x0ACE);
    EXPECT_EQ(g_machine.bus.ym_timer_a_expiry, 123456789012ull);
    EXPECT_EQ(g_machine.bus.sram[100], 0x42);
    EXPECT_EQ(g_machine.line_clock, 3420u * 1000);
    EXPECT_EQ(g_snd_frame, 12345u);
    EXPECT_EQ(g_snd_line, 77u);
    EXPECT_EQ(std::memcmp(&g_z80, &z80, sizeof z80), 0);
    EXPECT_EQ(g_machine.z80.pc, 0x0234);
    EXPECT_EQ(g_machine.z80.flags, z80_flags_reverse(0x81));
    EXPECT_EQ(g_machine.z80.state, Z80S_INT | Z80S_IFF1) << "INT from the image, IFF1 from g_z80";
    EXPECT_EQ(g_machine.z80.cycles, 999u);
    // The section holds zeros where the pointers were, so the load has to set these itself. A zero
    // left here would crash the first bus or DMA access.
    EXPECT_EQ(g_machine.bus.vdp, &g_machine.vdp);
    EXPECT_EQ(g_machine.z80.read, z80_read);
    EXPECT_EQ(g_machine.z80.user, &g_machine.bus);
    EXPECT_EQ(g_machine.vdp.dma_read, vdp_bus_read);
    EXPECT_EQ(g_machine_links.unlimited_sprites_get(), 1u);
    // The counter has run since SetUp, so 1 also shows that neither machine_reset asks for a
    // rebuild.
    EXPECT_EQ(s_rebuilds, 1) << "the colour cache is rebuilt from CRAM";
    // Saving again gives the same bytes.
    EXPECT_EQ(save_section(), saved);
    // A CRAM write after the load reaches the colour callback.
    vdp_command(0x03, 0x0000);
    gbus_write16(&g_machine.bus, 0xC00000, 0x0EEE);
    // Exactly one call: scribble stores into CRAM directly, and the load refreshes colours through
    // the rebuild hook instead of calling this one for each word.
    EXPECT_EQ(s_cram_calls, 1);
}

// The window addresses belong to the cartridge that is running, not to the saved state. A load
// that took them would move battery RAM to where this cartridge does not have it.
TEST_F(SnapshotTest, RunningCartridgeWindowIsKeptButStoredBytesAndEnableAreTaken) {
    scribble();
    g_machine.bus.sram_start = 0x300000;
    g_machine.bus.sram_end = 0x300FFF;
    g_machine.bus.sram_size = 0x1000;
    g_machine.bus.sram_present = 1;
    std::vector<uint8_t> saved = save_section();
    machine_reset();
    // This window differs from the saved one in start, end and size, so any field taken from the
    // section shows.
    g_machine.bus.sram_start = 0x200001;
    g_machine.bus.sram_end = 0x203FFF;
    g_machine.bus.sram_size = 0x3FFF;
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_beyond_rom = 1;
    ASSERT_EQ(machine_rb_load(saved.data(), saved.size()), 1);
    EXPECT_EQ(g_machine.bus.sram_start, 0x200001u);
    EXPECT_EQ(g_machine.bus.sram_end, 0x203FFFu);
    EXPECT_EQ(g_machine.bus.sram_size, 0x3FFFu);
    EXPECT_EQ(g_machine.bus.sram_beyond_rom, 1);
    EXPECT_EQ(g_machine.bus.sram_enabled, 1);
    EXPECT_EQ(g_machine.bus.sram[100], 0x42);
}

// Sets one field of a saved section to a value no running machine holds.
struct BadField {
    // Printed on failure and also compared in the loop: the entry called "line low" gets a second
    // byte patched.
    const char *name;
    // Counted from the start of the section. For a field of several bytes it picks the one byte to
    // overwrite; the others keep their saved value.
    size_t offset;
    uint8_t value;
};

TEST_F(SnapshotTest, WrongSizesAndOutOfRangeFieldsChangeNothing) {
    scribble();
    std::vector<uint8_t> good = save_section();
    machine_reset();
    // Makes the running machine differ from the saved one at both ends of the section, so a load
    // that copied a part before refusing would be seen.
    g_machine.vdp.vram[0] = 0x5A;
    g_snd_frame = 1;
    std::vector<uint8_t> before = save_section();
    s_hd_resets = 0;

    EXPECT_EQ(machine_rb_load(nullptr, kMachineSectionSize), 0);
    EXPECT_EQ(machine_rb_load(good.data(), kMachineSectionSize - 1), 0);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(machine_rb_load(longer.data(), longer.size()), 0);
    EXPECT_EQ(save_section(), before);

    // Some entries hit only the high byte of a field. The bank becomes 0x02FF, one bit too wide;
    // the section line becomes 0x014D, or 333; and 0x80 in the top byte of the stall makes it
    // negative.
    const BadField cases[] = {
        {"control pending", 65768, 2},
        {"code", 65769, 0x40},
        {"vblank", 65773, 2},
        {"F", 65778, 7},
        {"line low", 65782, 0x06},  // with the high byte below: 262
        {"fill armed", 65784, 3},
        {"CRAM bits", 65536 + 1, 0xF0},
        {"VSRAM bits", 65664 + 1, 0x04},
        {"bank", 74025, 0x02},
        {"BUSREQ", 74032, 2},
        {"RESET", 74033, 9},
        {"YM status", 74041, 4},
        {"six-button", 74076, 2},
        {"TH level", 74080, 0x41},
        {"Z80 mode", 90573, 3},
        {"Z80 state", 90575, 0x10},
        {"section line", 90593, 0x01},
        {"stall sign", 90599, 0x80},
        {"g_z80 IFF1", 90608 + 28, 2},
        {"g_z80 mode", 90608 + 30, 5},
    };
    testing::internal::CaptureStderr();
    for (const BadField &c : cases) {
        // A fresh copy each time, so a refusal is owed to this one field and not to an earlier
        // patch.
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        if (std::string(c.name) == "line low") bad[65783] = 0x01;
        EXPECT_EQ(machine_rb_load(bad.data(), bad.size()), 0) << c.name;
        // ASSERT ends the test at the first change, since the later cases compare with the same
        // bytes.
        ASSERT_EQ(save_section(), before) << c.name;
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[rb_state] machine section refused: VDP access code out of range"),
              std::string::npos);
    EXPECT_EQ(s_hd_resets, 0) << "a refused section does not even drop the HD frame";
    // The unpatched section still loads, which shows that the refusals came from the patched bytes
    // alone.
    EXPECT_EQ(machine_rb_load(good.data(), good.size()), 1);
}

TEST_F(SnapshotTest, DigestFollowsTheState) {
    uint64_t d0 = machine_rb_digest();
    EXPECT_EQ(machine_rb_digest(), d0);
    // Flipping one bit must change the digest, and flipping it back must restore it, so the digest
    // depends on the present state and not on how it was reached.
    g_machine.vdp.vram[0x8000] ^= 1;
    EXPECT_NE(machine_rb_digest(), d0);
    g_machine.vdp.vram[0x8000] ^= 1;
    EXPECT_EQ(machine_rb_digest(), d0);
    g_machine.vdp.dma_read_user = &g_machine;  // host pointers do not count
    EXPECT_EQ(machine_rb_digest(), d0);
}

// The caller closes the stream. The rewind is needed twice over: it moves to the start, and C
// requires a reposition between writing and reading the same stream.
std::FILE *memory_stream(const std::vector<uint8_t> &bytes) {
    std::FILE *f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

std::vector<uint8_t> stream_bytes(std::FILE *f) {
    std::vector<uint8_t> out;
    std::rewind(f);
    // An int, because EOF must stay distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    return out;
}

TEST_F(SnapshotTest, SaveStateMachinePartRoundTrip) {
    scribble();
    g_cpu.D[3] = 0x33333333;
    g_cpu.SR = 0x2514;
    g_frame_count = 4321;
    g_cycle_accumulator = 777;
    s_own_vint_latched = 1;
    g_ram[0x1234] = 0x56;
    std::FILE *f = std::tmpfile();
    HostMachineHeader h = {};
    ASSERT_EQ(host_machine_write(f, &h), 1);
    EXPECT_EQ(h.cpu_bytes, 94u);
    EXPECT_EQ(h.ram_bytes, 65536u);
    EXPECT_EQ(h.machine_bytes, 90640u);
    EXPECT_EQ(h.fm_bytes, 0u);
    EXPECT_EQ(h.psg_bytes, 0u);
    std::vector<uint8_t> bytes = stream_bytes(f);
    std::fclose(f);
    // The stream holds just the three parts, 156270 bytes together; the header is filled in for
    // the caller and not written here.
    ASSERT_EQ(bytes.size(), 94u + 65536u + 90640u);

    reset_runtime();
    g_machine_links.colour_cache_rebuild = [] { s_rebuilds++; };
    f = memory_stream(bytes);
    ASSERT_EQ(host_machine_read(f), 1);
    std::fclose(f);
    EXPECT_EQ(g_cpu.D[3], 0x33333333u);
    EXPECT_EQ(g_cpu.SR, 0x2514);
    EXPECT_EQ(g_frame_count, 4321u);
    EXPECT_EQ(g_cycle_accumulator, 777u);
    EXPECT_EQ(s_own_vint_latched, 1u);
    EXPECT_EQ(g_ram[0x1234], 0x56);
    EXPECT_EQ(g_machine.vdp.addr, 0xBEEF);
    EXPECT_EQ(g_snd_frame, 12345u);
    EXPECT_EQ(g_z80.pc, 0x0234);
    EXPECT_EQ(g_machine.vdp.dma_read, vdp_bus_read);
    EXPECT_EQ(g_machine.vdp.cram_write, gvdp_colour_cb);
    EXPECT_EQ(g_machine.z80.user, &g_machine.bus);
    EXPECT_EQ(g_snd_line, 0u) << "the stream form leaves the line alone";
    EXPECT_EQ(s_rebuilds, 1);
}

// The machine block of a state file as the state file writer spelled it out
// before the block had a save beside its load: the stored image, then
// g_snd_frame and g_z80 as they sit in memory on this little-endian host.
std::vector<uint8_t> block_as_spelled_out() {
    std::vector<uint8_t> out(kMachineBlockSize);
    // Layout: the image first, the frame counter at kMachineImageSize, and g_z80 eight bytes
    // later.
    machine_store_image(out.data());
    std::memcpy(out.data() + kMachineImageSize, &g_snd_frame, 8);
    std::memcpy(out.data() + kMachineImageSize + 8, &g_z80, sizeof g_z80);
    return out;
}

std::vector<uint8_t> saved_block() {
    std::FILE *f = std::tmpfile();
    EXPECT_EQ(machine_save_state(f), 1);
    std::vector<uint8_t> bytes = stream_bytes(f);
    std::fclose(f);
    return bytes;
}

// scribble() with every wide field of the block's tail holding distinct bytes.
void scribble_block() {
    scribble();
    g_snd_frame = 0x0102030405060708ull;
    g_z80.ix = 0xA1B2;
    g_z80.iy = 0xC3D4;
    g_z80.sp = 0xFFF0;
    g_z80.memptr = 0x3344;
    g_z80.cycles = 0x1122334455667788ull;
    g_z80.spare[3] = 0x5A;
    // scribble already copied g_z80 to the core, but the fields above changed after that, so the
    // copy is made again.
    z80_regs_to_core(g_z80, g_machine.z80);
}

TEST_F(SnapshotTest, StateBlockIsWhatTheFileWriterSpelledOut) {
    scribble_block();
    const std::vector<uint8_t> block = saved_block();
    ASSERT_EQ(block.size(), kMachineBlockSize);
    EXPECT_EQ(block, block_as_spelled_out());
    // The tail's wide fields are little-endian whatever the host.
    const size_t z80 = kMachineImageSize + 8;
    struct Field {
        size_t at;
        std::vector<uint8_t> bytes;
    } fields[] = {
        {kMachineImageSize, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {z80 + 16, {0xB2, 0xA1}},  // ix
        {z80 + 18, {0xD4, 0xC3}},  // iy
        {z80 + 20, {0xF0, 0xFF}},  // sp
        {z80 + 22, {0x34, 0x02}},  // pc
        {z80 + 24, {0x44, 0x33}},  // memptr
        {z80 + 36, {0x5A}},        // spare byte 3, kept as it is
        {z80 + 40, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
    };
    for (const Field &f : fields)
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + long(f.at),
                                       block.begin() + long(f.at + f.bytes.size())),
                  f.bytes)
            << f.at;
    // Host pointers are stored as zero.
    for (size_t off : {65792u, 65831u, 90496u, 90535u}) EXPECT_EQ(block[off], 0) << off;
}

TEST_F(SnapshotTest, StateBlockRoundTripIsByteExact) {
    scribble_block();
    const std::vector<uint8_t> first = saved_block();
    // The image, the frame counter and g_z80 are all cleared, so each must be brought back by the
    // stream.
    machine_reset();
    g_snd_frame = 0;
    g_z80 = Z80Regs{};
    std::FILE *f = memory_stream(first);
    ASSERT_EQ(machine_load_state(f), 1);
    std::fclose(f);
    EXPECT_EQ(g_snd_frame, 0x0102030405060708ull);
    EXPECT_EQ(g_z80.sp, 0xFFF0);
    EXPECT_EQ(g_z80.cycles, 0x1122334455667788ull);
    EXPECT_EQ(g_machine.vdp.addr, 0xBEEF);
    EXPECT_EQ(saved_block(), first);
    EXPECT_EQ(machine_save_state(nullptr), 0);
}

TEST_F(SnapshotTest, ShortOrInvalidStreamLeavesTheMachineAsItWas) {
    scribble();
    std::FILE *f = std::tmpfile();
    // Written straight from memory, so unlike a real save this block carries live host pointers.
    // The load at the end must still accept it.
    ASSERT_TRUE(std::fwrite(&g_machine, sizeof g_machine, 1, f) == 1);
    ASSERT_TRUE(std::fwrite(&g_snd_frame, 8, 1, f) == 1);
    ASSERT_TRUE(std::fwrite(&g_z80, sizeof g_z80, 1, f) == 1);
    std::vector<uint8_t> block = stream_bytes(f);
    std::fclose(f);
    ASSERT_EQ(block.size(), kMachineBlockSize);

    machine_reset();
    g_machine.vdp.vram[7] = 0x77;
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_start = 0x200001;
    g_snd_frame = 3;
    std::vector<uint8_t> before = save_section();
    // The cuts fall at nothing, one byte, inside VRAM, after the image with no tail, one byte
    // short of the frame counter and one byte short of the end. A load that wrote as it read would
    // fail at the later ones.
    const size_t cuts[] = {
        0, 1, 40000, kMachineImageSize, kMachineImageSize + 7, kMachineBlockSize - 1};
    for (size_t cut : cuts) {
        std::vector<uint8_t> part(block.begin(), block.begin() + static_cast<long>(cut));
        f = memory_stream(part);
        EXPECT_EQ(machine_load_state(f), 0) << cut;
        std::fclose(f);
        ASSERT_EQ(save_section(), before) << "short read at " << cut;
        EXPECT_EQ(g_machine.bus.sram_start, 0x200001u);
    }
    std::vector<uint8_t> bad = block;
    // The block is complete here and only one field is bad, so this reaches the range check rather
    // than the short-read path.
    bad[offsetof(MachineState, bus) + offsetof(GbusState, busreq_held)] = 5;
    f = memory_stream(bad);
    testing::internal::CaptureStderr();
    EXPECT_EQ(machine_load_state(f), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "[LOAD] machine image refused: Z80 bus line out of range"),
              std::string::npos);
    std::fclose(f);
    EXPECT_EQ(save_section(), before);
    EXPECT_EQ(machine_load_state(nullptr), 0);

    f = memory_stream(block);
    EXPECT_EQ(machine_load_state(f), 1);
    std::fclose(f);
    EXPECT_EQ(g_machine.vdp.addr, 0xBEEF);
    EXPECT_EQ(g_machine.bus.sram_start, 0x200001u) << "the running window is kept";
}

}  // namespace
