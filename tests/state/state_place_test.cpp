// The place beside a state file: refused whole, with its reason, whenever it
// cannot stand for this build, this state and this fiber; never kept when
// the parked stack points into the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/build_id.h"
#include "base/sha256.h"
#include "runtime/machine_links.h"
#include "runtime/recomp_ops.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state_vars.h"
#include "runtime_fixture.h"
#include "state/file_positions.h"
#include "state/local_states.h"
#include "state/rb_state.h"
#include "state/state_place.h"
#include "state_files.h"
#include "state_fixture.h"

namespace fs = std::filesystem;
using namespace state_test;

namespace {

rb_digest digest() {
    rb_digest d;
    genesis_rb_digest(&d);
    return d;
}

void put64(std::vector<uint8_t> &b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }
uint64_t get64(const std::vector<uint8_t> &b, size_t at) {
    uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
// The file's own digest made again after a change, as a writer of another
// build or fiber would have made it.
void redigest(std::vector<uint8_t> &b) {
    base_sha256(b.data(), b.size() - kSha256Size, b.data() + b.size() - kSha256Size);
}

// Sanitizer builds keep the game's frames apart from its stack, so no place
// is written beside a state there.
#if defined(TVXQ77_SANITIZE)
#define SKIP_WITHOUT_PLACES() \
    GTEST_SKIP() << "a sanitizer build writes no place beside a state (its frames move)"
#else
#define SKIP_WITHOUT_PLACES() (void)0
#endif

class StatePlaceTest : public StateMachineTest {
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
    std::string load_saying(const std::string &path, int *ok) {
        testing::internal::CaptureStderr();
        *ok = runner_load_state_file(path.c_str());
        return testing::internal::GetCapturedStderr();
    }
};

// Each damaged place is refused with its reason while the console loads, and
// the machine is then exactly as after a load of the state without a place
// (nothing of the place was put back); the intact place then still loads.
TEST_F(StatePlaceTest, ADamagedPlaceIsRefusedWithItsReasonAndNothingOfItTaken) {
    SKIP_WITHOUT_PLACES();
    start_game(12);
    ASSERT_EQ(runner_save_state_file("s.bin"), 1);
    const std::string state = in_dir("s.bin"), place = state + ".place";
    const std::vector<uint8_t> good = read_file(place);
    ASSERT_GT(good.size(), kPlaceHeaderSize + kSha256Size);
    for (int i = 0; i < 50; ++i) step();
    // The machine as a load without a place leaves it, from this point.
    const std::vector<uint8_t> here = snapshot();
    fs::remove(place);
    file_positions_clear();
    int ok = 0;
    load_saying(state, &ok);
    ASSERT_EQ(ok, 1);
    const rb_digest console_only = digest();

    struct Row {
        const char *what;
        void (*damage)(std::vector<uint8_t> &);
        const char *reason;
    } rows[] = {
        {"cut short", [](std::vector<uint8_t> &b) { b.resize(b.size() - 100); },
         "its bytes do not match its digest"},
        {"cut inside its header", [](std::vector<uint8_t> &b) { b.resize(100); },
         "it is cut short"},
        {"a byte of the stack flipped", [](std::vector<uint8_t> &b) { b[b.size() - 200] ^= 4; },
         "its bytes do not match its digest"},
        {"not a place file", [](std::vector<uint8_t> &b) { b[3] = 'X'; }, "it is not a place file"},
        {"another build",
         [](std::vector<uint8_t> &b) {
             b[49] ^= 0xFF;
             redigest(b);
         },
         "it was written by build "},
        {"another state",
         [](std::vector<uint8_t> &b) {
             b[8] ^= 1;
             redigest(b);
         },
         "it belongs to another state file"},
        {"a stack of another size",
         [](std::vector<uint8_t> &b) {
             put64(b, 88, get64(b, 88) + 4096);
             redigest(b);
         },
         "its game stack lay at another address"},
        {"the program elsewhere",
         [](std::vector<uint8_t> &b) {
             put64(b, 104, get64(b, 104) + 0x100000);
             redigest(b);
         },
         "the program lay at another address"},
        {"a frame outside the stack",
         [](std::vector<uint8_t> &b) {
             put64(b, 144, get64(b, 96) + 64);
             redigest(b);
         },
         "a frame it names lies outside the game stack"},
        {"a byte after its sections",
         [](std::vector<uint8_t> &b) {
             b.insert(b.end() - kSha256Size, 0);
             redigest(b);
         },
         "bytes follow its last section"},
        {"a stack pointer outside the stack",
         [](std::vector<uint8_t> &b) {
             // The exec section is the last: its saved stack pointer lies
             // 56 bytes into it, behind the section's 12-byte name and length.
             size_t at = kPlaceHeaderSize;
             for (int i = 0; i < 5; ++i) {
                 uint32_t n;
                 std::memcpy(&n, b.data() + at + 8, 4);
                 at += 12 + n;
             }
             put64(b, at + 12 + 12 + 56, get64(b, 96) + 8);
             redigest(b);
         },
         "its exec section is refused"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bad = good;
        row.damage(bad);
        write_file(place, bad);
        ASSERT_EQ(genesis_rb_load(here.data(), here.size()), 1);
        const std::string err = load_saying(state, &ok);
        ASSERT_EQ(ok, 1) << err;
        EXPECT_NE(err.find(std::string("s.bin.place is not used: ") + row.reason),
                  std::string::npos)
            << err;
        const rb_digest d = digest();
        EXPECT_EQ(std::memcmp(&d, &console_only, sizeof d), 0) << "the place was half taken";
    }
    write_file(place, good);
    ASSERT_EQ(genesis_rb_load(here.data(), here.size()), 1);
    const std::string err = load_saying(state, &ok);
    EXPECT_NE(err.find("(its place came with the file)"), std::string::npos) << err;
}

// The other build's message names both builds by their identities.
TEST_F(StatePlaceTest, AnotherBuildsPlaceNamesBothBuilds) {
    SKIP_WITHOUT_PLACES();
    start_game(3);
    ASSERT_EQ(runner_save_state_file("b.bin"), 1);
    std::vector<uint8_t> b = read_file(in_dir("b.bin.place"));
    const BaseBuildId &id = base_build_id();
    ASSERT_GT(id.size, 0u) << "the test program carries a build-id note";
    b[49] ^= 0xFF;
    redigest(b);
    write_file(in_dir("b.bin.place"), b);
    file_positions_clear();
    char ours[65], theirs[65];
    base_build_id_text(id.bytes, id.size, 8, ours, sizeof ours);
    base_build_id_text(b.data() + 49, id.size, 8, theirs, sizeof theirs);
    int ok = 0;
    const std::string err = load_saying(in_dir("b.bin"), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(
        err.find(std::string("it was written by build ") + theirs + ", and this is build " + ours),
        std::string::npos)
        << err;
}

// A game that keeps a pointer to the heap on its stack across its yields:
// the state is saved, its place is not (the message says why), and an old
// place at that name goes with the old state.
int *volatile s_heap_word;
void heap_game() {
    g_cpu.SR = 0x2000;
    int *volatile on_stack = new int(7);
    s_heap_word = on_stack;
    for (uint32_t k = 0;; ++k) {
        m68k_write8(0xFF0300 + k % 0x100, static_cast<uint8_t>(*on_stack + k));
        rt_test::charge(40);
    }
}

TEST_F(StatePlaceTest, AStackThatPointsIntoTheHeapKeepsNoPlace) {
    SKIP_WITHOUT_PLACES();
    start_game(3);
    ASSERT_EQ(runner_save_state_file("h.bin"), 1);
    ASSERT_TRUE(fs::exists(in_dir("h.bin.place")));
    fiber_destroy();
    g_machine_links.tvxq77_call_entry_point = heap_game;
    fiber_convert_thread();
    for (int i = 0; i < 3; ++i) step();
    testing::internal::CaptureStderr();
    ASSERT_EQ(runner_save_state_file("h.bin"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("its place in the game's code could not be kept beside it (a word of the "
                       "parked stack"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(in_dir("h.bin.place"))) << "the old place went with the old state";
    int ok = 0;
    const std::string loaded = load_saying(in_dir("h.bin"), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(loaded.find("(its place was kept by this run)"), std::string::npos) << loaded;
    delete s_heap_word;
}

// The place reader on bytes alone: anything shorter than a header, or not
// starting with the magic, is refused without touching the machine.
TEST_F(StatePlaceTest, TheReaderRefusesBytesThatAreNoPlace) {
    start_game(2);
    const rb_digest before = digest();
    const StateFileKey key{};
    for (size_t n : {size_t(0), size_t(7), size_t(8), kPlaceHeaderSize + kSha256Size}) {
        std::vector<uint8_t> b(n, 0);
        if (n >= 8) std::memcpy(b.data(), "GPLACE1", 8);
        std::string why;
        EXPECT_EQ(state_place_apply(b.data(), b.size(), key, &why), PlaceLoad::Refused) << n;
        EXPECT_FALSE(why.empty());
    }
    const rb_digest after = digest();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
