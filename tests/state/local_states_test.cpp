// Save-state files, quick slots and thumbnails, and the rewind history.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sega_psg.h"
#include "audio/ym2612.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"
#include "runtime/machine_links.h"
#include "runtime/recomp_ops.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/sim_step.h"
#include "runtime/state/machine_state.h"
#include "runtime/state_vars.h"
#include "runtime_fixture.h"
#include "state/file_positions.h"
#include "state/local_states.h"
#include "state/rb_state.h"
#include "state_files.h"
#include "state_fixture.h"

namespace fs = std::filesystem;
using namespace state_test;

namespace {

constexpr size_t kOffRam = 102;
constexpr size_t kOffMachine = kOffRam + 65536;
constexpr size_t kOffFm = kOffMachine + 90584 + 8 + 48;

bool same(const rb_digest &a, const rb_digest &b) { return std::memcmp(&a, &b, sizeof a) == 0; }
rb_digest digest() {
    rb_digest d;
    genesis_rb_digest(&d);
    return d;
}

class LocalStatesTest : public StateMachineTest {
protected:
    TempDir dir;
    void SetUp() override {
        StateMachineTest::SetUp();
        local_states_links_reset_defaults();
        genesis_local_states_configure(dir.path.c_str(), 1, 60, 6);
    }
    void TearDown() override {
        genesis_local_states_shutdown();
        StateMachineTest::TearDown();
    }
    std::string in_dir(const char *name) const { return dir.path + "/" + name; }
    // The game's place in its own code, frame by frame: the fiber's logical
    // position, the 68000, the scheduler and work RAM after each of n frames
    // played with the inputs of the stretch that follows a save.
    static std::vector<std::vector<uint64_t>> play_stretch(int n) {
        std::vector<std::vector<uint64_t>> out;
        for (int k = 0; k < n; ++k) {
            const SimInput in = input_at(1000 + k);
            EXPECT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
            const rb_digest d = digest();
            out.push_back({d.w[1], d.w[2], d.w[3], d.w[4]});
        }
        return out;
    }
    // A frame step followed by noting a presented frame of 320 x 224.
    void present() {
        step();
        std::vector<uint32_t> px(320 * 224, 0x00336699u + s_ticks);
        genesis_local_states_note_frame(px.data(), 320, 320, 224);
    }
};

TEST_F(LocalStatesTest, StateFileRoundTripRestoresTheMachine) {
    start_game(10);
    ASSERT_EQ(runner_save_state_file("one.bin"), 1);
    const std::vector<uint8_t> file = read_file(in_dir("one.bin"));
    ASSERT_GT(file.size(), kOffFm);
    EXPECT_EQ(std::memcmp(file.data(), "GROWNS4", 8), 0);
    // Host pointers are stored as zero.
    for (size_t off = 65792; off < 65832; ++off) ASSERT_EQ(file[kOffMachine + off], 0) << off;
    const std::vector<uint8_t> ram(g_ram, g_ram + kRamSize);
    const uint64_t frames = g_frame_count;
    for (int i = 0; i < 5; ++i) step();
    static std::string s_loaded;
    g_local_states_links.file_loaded = [](const char *p) { s_loaded = p; };
    ASSERT_EQ(runner_load_state_file(in_dir("one.bin").c_str()), 1);
    EXPECT_EQ(s_loaded, in_dir("one.bin"));
    EXPECT_EQ(std::memcmp(g_ram, ram.data(), kRamSize), 0);
    EXPECT_EQ(g_frame_count, frames);
    EXPECT_NE(g_machine.bus.vdp, nullptr) << "host pointers reinstalled";
}

std::string load_saying(const std::string &path, int *ok) {
    testing::internal::CaptureStderr();
    *ok = runner_load_state_file(path.c_str());
    return testing::internal::GetCapturedStderr();
}

// Sanitizer builds move the game's frames off its stack (and keep their
// stack's shadow apart), so a place beside the file is neither written nor
// taken there; the place this run keeps in memory still holds.
#if defined(TVXQ77_SANITIZE)
constexpr bool kPlacesCross = false;
#else
constexpr bool kPlacesCross = true;
#endif

void forget_place(const std::string &state) { fs::remove(place_of(state)); }

// The game keeps its generator on the fiber's stack: a file loaded many
// frames after its save goes on from where the game stood at the save,
// through the place beside it (as any later run of this build finds it) or
// through what this run kept at the save; without either (a file of an older
// save) it goes on from where the game stands, and the frames after it differ.
TEST_F(LocalStatesTest, AStateSavedInThisRunGoesOnFromWhereTheGameStoodAtTheSave) {
    start_game(10);
    ASSERT_EQ(runner_save_state_file("here.bin"), 1);
    EXPECT_EQ(file_positions_count(), 1u);
    const std::string here_place = place_of(in_dir("here.bin"));
    EXPECT_EQ(fs::exists(here_place), kPlacesCross);
    const std::vector<uint8_t> place = read_file(here_place);
    const auto after_save = play_stretch(20);
    struct Row {
        const char *what;
        bool forget_kept;   // as in a later run
        bool forget_place;  // as a file without its place
        bool same;
        const char *note;
    } rows[] = {
        {"saved in this run", false, false, true, "(its place came with the file)"},
        {"this run without the place file", false, true, true, "(its place was kept by this run)"},
        {"a later run", true, false, true, "(its place came with the file)"},
        {"a later run without the place file", true, true, false,
         "no place in the game's code was saved with it: the game's own code goes on"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (!kPlacesCross && !row.forget_place) continue;
        for (int i = 0; i < 137; ++i) step();
        if (row.forget_kept) file_positions_clear();
        if (row.forget_place) forget_place(in_dir("here.bin"));
        else write_file(here_place, place);
        int ok = 0;
        const std::string err = load_saying(in_dir("here.bin"), &ok);
        ASSERT_EQ(ok, 1) << err;
        EXPECT_NE(err.find(row.note), std::string::npos) << err;
        EXPECT_EQ(play_stretch(20) == after_save, row.same);
    }
}

// A game made of register-only runs of different lengths: a run that does
// not fit the chunk's budget is charged one instruction at a time, and the
// chunk ends inside it, so the fiber parks halfway through charging a run.
// Its vertical blank handler charges a run of its own while the game is
// parked. The run being charged is noted: its length, and the instruction
// count before it plus what the handler has charged since.
uint32_t s_run_length;
uint64_t s_run_mark;

void span_game() {
    g_cpu.SR = 0x2000;
    for (uint32_t k = 0;; ++k) {
        s_run_length = 3 + k % 29;
        s_run_mark = g_native_insn_count;
        {
            ops::Span span;
            for (uint32_t i = 0; i < s_run_length; ++i) ops::detail::charge(4 + 2 * ((k + i) % 4));
        }
        s_run_length = 0;
        m68k_write8(0xFF0200 + k % 0x100, static_cast<uint8_t>(k));
    }
}

void span_vblank() {
    const uint64_t before = g_native_insn_count;
    {
        ops::Span span;
        for (int i = 0; i < 30; ++i) ops::detail::charge(2);
    }
    s_run_mark += g_native_insn_count - before;
}

bool parked_inside_a_run() {
    const uint64_t charged = g_native_insn_count - s_run_mark;
    return s_run_length && charged > 0 && charged < s_run_length;
}

// Restored while parked in the middle of such a run, by a rewind or by a
// state file saved in this run, the game charges that run's own figures for
// the rest of it, whatever ran through the shared record since: the frames
// after the load are those after the save.
TEST_F(LocalStatesTest, AGameParkedInsideARunOfChargesGoesOnWithThatRun) {
    g_machine_links.tvxq77_call_entry_point = span_game;
    g_machine_links.tvxq77_call_vblank = span_vblank;
    rt_test::vdp_reg(1, 0x60);
    fiber_convert_thread();
    for (int i = 0; i < 10; ++i) step();
    for (int i = 0; i < 40 && !parked_inside_a_run(); ++i) step();
    ASSERT_TRUE(parked_inside_a_run());
    const std::vector<uint8_t> blob = snapshot();
    ASSERT_EQ(runner_save_state_file("runs.bin"), 1);
    const auto after_save = play_stretch(12);
    struct Row {
        const char *what;
        bool file;
    } rows[] = {{"rewind", false}, {"state file saved in this run", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < 23; ++i) step();
        if (row.file) {
            int ok = 0;
            const std::string err = load_saying(in_dir("runs.bin"), &ok);
            ASSERT_EQ(ok, 1) << err;
        } else {
            ASSERT_EQ(genesis_rb_load(blob.data(), blob.size()), 1);
        }
        EXPECT_EQ(play_stretch(12), after_save);
    }
}

// A file that differs in one byte from the saved one finds no place to go
// back to; of the saves this run keeps in memory, one pushed out by newer
// ones and those of a fiber made anew since find no place there, but still
// find the place beside the file; the load itself always succeeds.
TEST_F(LocalStatesTest, OnlyTheExactBytesOfAKeptSaveBringThePlaceBack) {
    start_game(4);
    ASSERT_EQ(runner_save_state_file("first.bin"), 1);
    std::vector<uint8_t> changed = read_file(in_dir("first.bin"));
    changed[kOffRam + 0x7000] ^= 1;
    write_file(in_dir("changed.bin"), changed);
    if (kPlacesCross)
        write_file(place_of(in_dir("changed.bin")), read_file(place_of(in_dir("first.bin"))));
    ASSERT_EQ(runner_save_state_file("again.bin"), 1);
    EXPECT_EQ(file_positions_count(), 1u) << "the same bytes saved twice are kept once";
    for (size_t i = 0; i < kFilePositionsMax; ++i) {
        step();
        ASSERT_EQ(runner_save_state_file(("later" + std::to_string(i) + ".bin").c_str()), 1);
    }
    EXPECT_EQ(file_positions_count(), kFilePositionsMax);
    EXPECT_LE(file_positions_bytes(), kFilePositionsBudget);
    int ok = 0;
    std::string err = load_saying(in_dir("changed.bin"), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(err.find(kPlacesCross ? ".place is not used: it belongs to another state"
                                    : "no place in the game's code was saved with it"),
              std::string::npos)
        << err;
    EXPECT_EQ(g_ram[0x7000], changed[kOffRam + 0x7000]);
    if (kPlacesCross) {
        err = load_saying(in_dir("first.bin"), &ok);
        EXPECT_NE(err.find("(its place came with the file)"), std::string::npos) << err;
    }
    forget_place(in_dir("first.bin"));
    err = load_saying(in_dir("first.bin"), &ok);
    EXPECT_NE(err.find("no place in the game's code was saved with it"), std::string::npos)
        << "the oldest went: " << err;
    forget_place(in_dir("later0.bin"));
    err = load_saying(in_dir("later0.bin"), &ok);
    EXPECT_NE(err.find("(its place was kept by this run)"), std::string::npos) << err;
    fiber_destroy();
    fiber_convert_thread();
    forget_place(in_dir("later1.bin"));
    err = load_saying(in_dir("later1.bin"), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(err.find("saved in this run, but the game fiber has been made anew since: the game "
                       "starts from its reset routine"),
              std::string::npos)
        << err;
    if (kPlacesCross) {
        err = load_saying(in_dir("later2.bin"), &ok);
        EXPECT_NE(err.find("(its place came with the file)"), std::string::npos)
            << "the place beside the file goes onto the new fiber: " << err;
    }
    step();
}

// A "GROWNS4" file as the writer spelled its fields out before each block had
// a save beside its load: magic, 68000 block, work RAM, the stored image,
// g_snd_frame and g_z80 as they sit in memory, FM block, PSG block.
std::vector<uint8_t> state_file_as_spelled_out() {
    std::FILE *f = std::tmpfile();
    std::vector<uint8_t> image(kMachineImageSize);
    machine_store_image(image.data());
    EXPECT_EQ(std::fwrite("GROWNS4", 1, 8, f), 8u);
    EXPECT_EQ(machine_cpu_block_save(f), 1);
    EXPECT_EQ(std::fwrite(g_ram, 1, kRamSize, f), kRamSize);
    EXPECT_EQ(std::fwrite(image.data(), 1, image.size(), f), image.size());
    EXPECT_EQ(std::fwrite(&g_snd_frame, 1, 8, f), 8u);
    EXPECT_EQ(std::fwrite(&g_z80, 1, sizeof g_z80, f), sizeof g_z80);
    EXPECT_EQ(ym2612_save_state(f), 1);
    EXPECT_EQ(sega_psg_save(g_rb_audio_links.shared_psg(), f), 1);
    std::vector<uint8_t> out(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

TEST_F(LocalStatesTest, StateFileIsWhatTheWriterSpelledOut) {
    start_game(10);
    g_snd_frame = 0x0102030405060708ull;
    g_z80.cycles = 0x1122334455667788ull;
    g_z80.sp = 0xFFF0;
    ASSERT_EQ(runner_save_state_file("fixed.bin"), 1);
    const std::vector<uint8_t> file = read_file(in_dir("fixed.bin"));
    EXPECT_EQ(file, state_file_as_spelled_out());
}

TEST_F(LocalStatesTest, StateFileRoundTripIsByteExact) {
    start_game(10);
    ASSERT_EQ(runner_save_state_file("first.bin"), 1);
    for (int i = 0; i < 5; ++i) step();
    ASSERT_EQ(runner_load_state_file("first.bin"), 1);
    ASSERT_EQ(runner_save_state_file("again.bin"), 1);
    EXPECT_EQ(read_file(in_dir("again.bin")), read_file(in_dir("first.bin")));
}

// Every refused file names itself and the reason, and changes nothing.
TEST_F(LocalStatesTest, BadStateFilesChangeNothing) {
    start_game(6);
    ASSERT_EQ(runner_save_state_file("good.bin"), 1);
    const std::vector<uint8_t> good = read_file(in_dir("good.bin"));
    uint32_t n;
    std::memcpy(&n, &good[kOffFm], 4);
    const size_t psg = kOffFm + 44 + n;
    for (int i = 0; i < 3; ++i) step();
    const rb_digest before = digest();
    struct Case {
        const char *what;
        size_t cut;  // keep this many bytes (0: all)
        size_t at;   // patch offset (0: none)
        uint8_t value;
        bool append;
        const char *message;
    } cases[] = {
        {"seven bytes", 7, 0, 0, false, "is not an own-backend save"},
        {"future format", 0, 6, '5', false, "is not an own-backend save"},
        {"cut after the magic", 50, 0, 0, false, "failed/truncated"},
        {"cut in work RAM", kOffRam + 1000, 0, 0, false, "work RAM is cut short"},
        {"cut in the machine", kOffMachine + 5, 0, 0, false, "machine block"},
        {"one byte appended", 0, 0, 0, true, "bytes follow the PSG block"},
        {"VDP line", 0, kOffMachine + 65783, 0x7F, false, "machine block"},
        {"Z80 bank", 0, kOffMachine + 65824 + 8 + 8192 + 1, 0x02, false, "machine block"},
        {"FM count 1,048,577", 0, kOffFm + 2, 0x10, false, "FM block"},
        {"FM remainder", 0, kOffFm + 4 + n + 1, 0x04, false, "FM block"},
        {"FM mask 128", 0, kOffFm + 24 + n, 0x80, false, "FM block"},
        {"PSG remainder 240", 0, psg + 48, 240, false, "PSG block"},
        {"PSG mask 16", 0, psg + 52, 16, false, "PSG block"},
        {"tone counter 0", 0, psg + 8, 0, false, "PSG block"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        if (c.cut) bad.resize(c.cut);
        if (c.at) {
            bad[c.at] = c.value;
            if (c.at == psg + 8) bad[psg + 9] = 0;
        }
        if (c.append) bad.push_back(0);
        write_file(in_dir("bad.bin"), bad);
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner_load_state_file("bad.bin"), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(in_dir("bad.bin")), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(err.find("[LOAD] loaded"), std::string::npos);
        EXPECT_TRUE(same(digest(), before));
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_load_state_file("missing.bin"), 0);
    const std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("[LOAD] empty/missing " + in_dir("missing.bin")), std::string::npos);
    EXPECT_EQ(missing.find("[LOAD]   "), std::string::npos) << "no such file needs no reason";
}

TEST_F(LocalStatesTest, PathsResolveAgainstTheDataFolder) {
    char out[512];
    struct Row {
        const char *in;
        std::string out;
    } rows[] = {{"/abs/x.bin", "/abs/x.bin"},
                {"C:\\x.bin", "C:\\x.bin"},
                {"\\share\\x", "\\share\\x"},
                {"x.bin", dir.path + "/x.bin"},
                {"", dir.path + "/"}};
    for (const Row &row : rows) {
        ASSERT_GT(local_states_resolve_path(row.in, out, sizeof out), 0u) << row.in;
        EXPECT_EQ(std::string(out), row.out);
    }
    const std::string too_long = "/" + std::string(511, 'x');
    EXPECT_EQ(local_states_resolve_path(too_long.c_str(), out, sizeof out), 0u);
}

TEST_F(LocalStatesTest, SlotsAndThumbnails) {
    start_game(2);
    present();
    genesis_local_states_open_slots();
    local_states_select(3);
    genesis_local_states_save();
    EXPECT_STREQ(local_states_status(), "SLOT 4 SAVED");
    EXPECT_TRUE(fs::exists(in_dir("native_save_4.bin")));
    EXPECT_EQ(fs::file_size(in_dir("native_save_4.bin.thumb")), kThumbFileSize);
    EXPECT_EQ(slot_exists(4), 1);
    ASSERT_NE(slot_thumb(4), nullptr);
    EXPECT_EQ(slot_thumb(4)[0], 0xFF000000u | ((0x00336699u + s_ticks) & 0xFFFFFF));
    // The pixels after the magic are the picture; what follows them is
    // ignored unless it is exactly the 8-byte digest of another state. Files
    // of the previous form ("GTHUMB2") always carry the digest.
    const std::vector<uint8_t> thumb = read_file(in_dir("native_save_4.bin.thumb"));
    ASSERT_EQ(thumb.size(), kThumbFileSize);
    EXPECT_EQ(std::memcmp(thumb.data(), "GTHUMB1", 8), 0);
    const std::vector<uint8_t> part(thumb.begin(), thumb.begin() + kThumbPartSize);
    auto with = [](std::vector<uint8_t> t, size_t at, uint8_t value) {
        t[at] = value;
        return t;
    };
    auto grown = [](std::vector<uint8_t> t, int extra) {
        t.resize(t.size() + extra, 0xA5);
        return t;
    };
    struct Row {
        const char *what;
        std::vector<uint8_t> file;
        bool shown;
    } rows[] = {
        {"as written, the digest of its state", thumb, true},
        {"one byte short of the pixels", grown(part, -1), false},
        {"46,088 bytes, no tail", part, true},
        {"46,100 bytes, 12 bytes after the pixels", grown(part, 12), true},
        {"the digest and 12 bytes more", grown(thumb, 12), true},
        {"a tail naming another state",
         with(thumb, kThumbPartSize + 3, thumb[kThumbPartSize + 3] ^ 1), false},
        {"other magic", with(thumb, 6, '3'), false},
        {"previous form with its digest", with(thumb, 6, '2'), true},
        {"previous form without the digest", with(part, 6, '2'), false},
    };
    for (const Row &row : rows) {
        write_file(in_dir("native_save_4.bin.thumb"), row.file);
        refresh_slots();
        EXPECT_EQ(slot_thumb(4) != nullptr, row.shown) << row.what;
    }
    EXPECT_EQ(slot_exists(5), 0);
    local_states_select(4);
    EXPECT_EQ(genesis_local_states_accept(), 0) << "an empty slot";
    local_states_select(3);
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(genesis_local_states_accept(), 1);
    EXPECT_EQ(local_states_mode(), 0);
}

// A FIFO, a folder or a device at a state, slot or thumbnail name is never
// opened as a file: a load says what is there, the grid and a quick save do
// not block, and such a slot counts as empty.
TEST_F(LocalStatesTest, NonRegularFilesAtStateNamesAreRefusedWithTheReason) {
    start_game(2);
    present();
    ASSERT_EQ(mkfifo(in_dir("pipe.bin").c_str(), 0600), 0);
    fs::create_directory(in_dir("folder.bin"));
    const struct {
        const char *path;
        const char *reason;
    } rows[] = {{"pipe.bin", "is a FIFO, not a regular file"},
                {"folder.bin", "is a folder, not a regular file"},
                {"/dev/zero", "is a device, not a regular file"}};
    alarm(20);  // a blocking open ends the test instead of hanging it
    for (const auto &row : rows) {
        const rb_digest before = digest();
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner_load_state_file(row.path), 0) << row.path;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[LOAD] empty/missing "), std::string::npos) << err;
        EXPECT_NE(err.find(row.path), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("[LOAD]   ") + row.reason), std::string::npos) << err;
        EXPECT_TRUE(same(digest(), before));
    }
    // A save to such a name cannot open its target and leaves it as it is.
    for (const auto &row : rows) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner_save_state_file(row.path), 0) << row.path;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[SAVE] failed to open "), std::string::npos) << err;
        EXPECT_NE(err.find(row.reason), std::string::npos) << err;
        EXPECT_EQ(err.find("failed while writing"), std::string::npos) << err;
    }
    EXPECT_TRUE(fs::is_fifo(in_dir("pipe.bin")));
    EXPECT_TRUE(fs::is_directory(in_dir("folder.bin")));
    ASSERT_EQ(mkfifo(in_dir("native_save_3.bin").c_str(), 0600), 0);
    ASSERT_EQ(runner_save_state_file("native_save_5.bin"), 1);
    ASSERT_EQ(mkfifo(in_dir("native_save_5.bin.thumb").c_str(), 0600), 0);
    refresh_slots();
    EXPECT_EQ(slot_exists(3), 0);
    EXPECT_EQ(slot_exists(5), 1);
    EXPECT_EQ(slot_thumb(5), nullptr);
    genesis_local_states_open_slots();
    local_states_select(5);
    genesis_local_states_save();  // slot 6: its own files, the FIFOs beside untouched
    alarm(0);
    EXPECT_EQ(slot_exists(6), 1);
    EXPECT_NE(slot_thumb(6), nullptr);
    EXPECT_TRUE(fs::is_fifo(in_dir("native_save_3.bin")));
}

// A state saved without its thumbnail (the process ended between the two
// replaces, or the thumbnail failed) never shows the earlier picture.
TEST_F(LocalStatesTest, AThumbnailIsShownOnlyWithTheStateItWasMadeFor) {
    start_game(2);
    present();
    genesis_local_states_open_slots();
    local_states_select(1);
    genesis_local_states_save();
    genesis_local_states_close();
    ASSERT_NE(slot_thumb(2), nullptr);
    const std::vector<uint8_t> thumb = read_file(in_dir("native_save_2.bin.thumb"));
    for (int i = 0; i < 5; ++i) present();
    ASSERT_EQ(runner_save_state_file("native_save_2.bin"), 1);  // the state alone
    refresh_slots();
    EXPECT_EQ(slot_exists(2), 1);
    EXPECT_EQ(slot_thumb(2), nullptr) << "the picture of the earlier state";
    // Its own thumbnail makes the pair whole again; the old one put back is
    // still the wrong one.
    EXPECT_EQ(save_slot_thumb(2, local_states_live_thumb()), 1);
    EXPECT_NE(slot_thumb(2), nullptr);
    write_file(in_dir("native_save_2.bin.thumb"), thumb);
    refresh_slots();
    EXPECT_EQ(slot_thumb(2), nullptr);
}

TEST_F(LocalStatesTest, ThumbnailsKeepTheFrameShape) {
    struct Row {
        int w, h, x0, y0, pw, ph;
    } rows[] = {{320, 224, 0, 0, 128, 89}, {256, 224, 13, 0, 102, 90}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.w);
        std::vector<uint32_t> px(size_t(row.w) * row.h, 0x00FFFFFFu);
        genesis_local_states_note_frame(px.data(), row.w, row.w, row.h);
        const uint32_t *t = local_states_live_thumb();
        auto at = [&](int x, int y) { return t[size_t(y) * kThumbWidth + x]; };
        EXPECT_EQ(at(row.x0, row.y0), 0xFFFFFFFFu);
        EXPECT_EQ(at(row.x0 + row.pw - 1, row.y0 + row.ph - 1), 0xFFFFFFFFu);
        if (row.ph < kThumbHeight) {
            EXPECT_EQ(at(0, row.ph), 0xFF000000u);
        }
        if (row.x0 > 0) {
            EXPECT_EQ(at(row.x0 - 1, 0), 0xFF000000u);
        }
    }
}

TEST_F(LocalStatesTest, RewindHistoryCapturesTrimsAndRewinds) {
    start_game(1);
    EXPECT_EQ(genesis_local_states_open_rewind(), 0) << "no history yet";
    std::vector<rb_digest> at_capture;
    const uint64_t captures = local_states_captures();
    for (int i = 0; i < 6 * 8; ++i) {
        const uint32_t tick = local_states_tick();
        present();
        if (local_states_tick() != tick) at_capture.push_back(digest());
    }
    ASSERT_EQ(local_states_history_count(), 8);
    ASSERT_EQ(at_capture.size(), 8u);
    EXPECT_EQ(local_states_captures() - captures, 8u);
    ASSERT_EQ(genesis_local_states_open_rewind(), 1);
    local_states_select(3);
    ASSERT_EQ(genesis_local_states_accept(), 1);
    EXPECT_EQ(local_states_history_count(), 5);
    EXPECT_EQ(local_states_tick(), 5u);
    EXPECT_TRUE(same(digest(), at_capture[4]));
    for (int i = 0; i < 6; ++i) present();
    EXPECT_EQ(local_states_tick(), 6u) << "the next capture follows the restored tick";
    EXPECT_EQ(local_states_captures() - captures, 9u) << "a rewind takes no capture back";
    // A state-file load starts a new stretch of history.
    ASSERT_EQ(runner_save_state_file("s.bin"), 1);
    ASSERT_EQ(runner_load_state_file("s.bin"), 1);
    EXPECT_EQ(local_states_history_count(), 0);
    EXPECT_EQ(genesis_local_states_open_rewind(), 0);
}

TEST_F(LocalStatesTest, SettingsAreClamped) {
    struct Row {
        int depth, interval, want_depth, want_interval;
    } rows[] = {{2, 0, 4, 1}, {1000, 100, 240, 60}, {60, 6, 60, 6}};
    for (const Row &row : rows) {
        genesis_local_states_configure(dir.path.c_str(), 1, row.depth, row.interval);
        EXPECT_EQ(local_states_depth(), row.want_depth);
        EXPECT_EQ(local_states_interval(), row.want_interval);
    }
    setenv("KORVANE_REWIND", "0", 1);
    genesis_local_states_configure(dir.path.c_str(), 1, 60, 1);
    unsetenv("KORVANE_REWIND");
    start_game(1);
    for (int i = 0; i < 5; ++i) present();
    EXPECT_EQ(local_states_history_count(), 0);
    EXPECT_EQ(genesis_local_states_open_rewind(), 0);
}

// The environment switches are read strictly: text that is not a whole
// number keeps the setting, and every value not used as given is named with
// what is used instead.
TEST_F(LocalStatesTest, RewindSwitchesAreParsedStrictlyAndSayWhatIsUsed) {
    const struct {
        const char *depth, *interval;
        int want_depth, want_interval;
        const char *message;  // null: nothing said
    } rows[] = {
        {"abc", nullptr, 60, 6,
         "[rewind] KORVANE_REWIND_DEPTH=abc is not a whole number; using 60"},
        {"12x", nullptr, 60, 6,
         "[rewind] KORVANE_REWIND_DEPTH=12x is not a whole number; using 60"},
        {nullptr, "fast", 60, 6,
         "[rewind] KORVANE_REWIND_INTERVAL=fast is not a whole number; using 6"},
        {nullptr, " 3", 60, 6,
         "[rewind] KORVANE_REWIND_INTERVAL= 3 is not a whole number; using 6"},
        {"1000", nullptr, 240, 6,
         "[rewind] KORVANE_REWIND_DEPTH=1000 is outside 4..240; using 240"},
        {nullptr, "0", 60, 1, "[rewind] KORVANE_REWIND_INTERVAL=0 is outside 1..60; using 1"},
        {"8", "2", 8, 2, nullptr},
    };
    for (const auto &row : rows) {
        if (row.depth) setenv("KORVANE_REWIND_DEPTH", row.depth, 1);
        if (row.interval) setenv("KORVANE_REWIND_INTERVAL", row.interval, 1);
        testing::internal::CaptureStderr();
        genesis_local_states_configure(dir.path.c_str(), 1, 60, 6);
        const std::string err = testing::internal::GetCapturedStderr();
        unsetenv("KORVANE_REWIND_DEPTH");
        unsetenv("KORVANE_REWIND_INTERVAL");
        EXPECT_EQ(local_states_depth(), row.want_depth) << err;
        EXPECT_EQ(local_states_interval(), row.want_interval) << err;
        if (row.message) {
            EXPECT_NE(err.find(row.message), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("KORVANE_REWIND"), std::string::npos) << err;
        }
    }
}

}  // namespace
