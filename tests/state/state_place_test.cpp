// The place beside a state file: refused whole, with its reason, whenever it
// cannot stand for this build, this state and this fiber; never kept when
// the parked stack points into the heap.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/build_id.h"
#include "base/sha256.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/machine_links.h"
#include "runtime/recomp_ops.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state_vars.h"
#include "runtime_fixture.h"
#include "state/file_positions.h"
#include "state/local_states.h"
#include "state/place_key.h"
#include "state/rb_state.h"
#include "state/state_place.h"
#include "state_files.h"
#include "state_fixture.h"

extern "C" char __executable_start[];
extern "C" char etext[];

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
// The seal made again after a change, as a run of this data folder would
// have made it for a place of another build or fiber.
void redigest(std::vector<uint8_t> &b) {
    std::string why;
    ASSERT_TRUE(state_place_seal(b.data(), b.size(), &why)) << why;
}
// The trailing digest made again as anyone can: plain SHA-256, or keyed
// with a key that is not this folder's.
void plain_digest(std::vector<uint8_t> &b) {
    base_sha256(b.data(), b.size() - kSha256Size, b.data() + b.size() - kSha256Size);
}
void foreign_seal(std::vector<uint8_t> &b) {
    const uint8_t other[kPlaceKeySize] = {1, 2, 3};
    base_hmac_sha256(other, sizeof other, b.data(), b.size() - kSha256Size,
                     b.data() + b.size() - kSha256Size);
}

// Where the exec section's stack copy lies in a place: its offset in the
// file, its first address and its length.
struct StackCopy {
    size_t at;
    uint64_t start, length;
};
StackCopy stack_copy(const std::vector<uint8_t> &b) {
    size_t at = kPlaceHeaderSize;
    for (int i = 0; i < 5; ++i) {
        uint32_t n;
        std::memcpy(&n, b.data() + at + 8, 4);
        at += 12 + n;
    }
    // Behind the section's name and length: the exec header (12 bytes),
    // the payload's header (112 bytes), the copy.
    return {at + 12 + 124, get64(b, at + 12 + 12 + 24), get64(b, at + 12 + 12 + 32)};
}

// The program's code, up to the end of its text as the linker marks it.
bool in_code(uint64_t w) {
    return w >= reinterpret_cast<uintptr_t>(__executable_start) &&
           w < reinterpret_cast<uintptr_t>(etext);
}

// Every word of the copy that points into the code replaced by `with`.
void replace_code_words(std::vector<uint8_t> &b, uint64_t with) {
    const StackCopy c = stack_copy(b);
    int replaced = 0;
    for (uint64_t a = (c.start + 7) & ~uint64_t(7); a + 8 <= c.start + c.length; a += 8) {
        const size_t at = c.at + (a - c.start);
        if (in_code(get64(b, at))) {
            put64(b, at, with);
            ++replaced;
        }
    }
    ASSERT_GT(replaced, 0) << "the parked stack holds return addresses";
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
    const std::string state = in_dir("s.bin"), place = place_of(state);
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
         "its seal does not match this data folder's place key"},
        {"cut inside its header", [](std::vector<uint8_t> &b) { b.resize(100); },
         "it is cut short"},
        {"a byte of the stack flipped", [](std::vector<uint8_t> &b) { b[b.size() - 200] ^= 4; },
         "its seal does not match"},
        {"not a place file", [](std::vector<uint8_t> &b) { b[3] = 'X'; }, "it is not a place file"},
        {"an older build's unsealed place",
         [](std::vector<uint8_t> &b) {
             b[6] = '1';
             plain_digest(b);
         },
         "it was written by an older build, whose places are not sealed"},
        // What anyone can do to a shared place: its code words pointed
        // elsewhere and its digest made again, unkeyed or under another key.
        {"code words replaced, plain digest made again",
         [](std::vector<uint8_t> &b) {
             replace_code_words(b, 0x414141414140);
             plain_digest(b);
         },
         "its seal does not match this data folder's place key"},
        {"sealed under another key",
         [](std::vector<uint8_t> &b) {
             replace_code_words(b, 0x414141414140);
             foreign_seal(b);
         },
         "its seal does not match this data folder's place key"},
        // Behind the seal, a return address turned into the second byte of
        // a function: no call returns there and no function starts there.
        {"a code word at a place no call returns to",
         [](std::vector<uint8_t> &b) {
             replace_code_words(b, reinterpret_cast<uintptr_t>(&in_code) + 1);
             redigest(b);
         },
         "where no call returns and no function starts"},
        {"a stack word below what it holds",
         [](std::vector<uint8_t> &b) {
             const StackCopy c = stack_copy(b);
             put64(b, c.at + 8, c.start - 4096);
             redigest(b);
         },
         "of the game stack, outside what it holds"},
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
        {"a reserved word set",
         [](std::vector<uint8_t> &b) {
             b[124] = 1;
             redigest(b);
         },
         "a reserved word of its header is not zero"},
        {"a guard slot that holds a value",
         [](std::vector<uint8_t> &b) {
             // One more slot listed, at the copy's first word (not zero).
             const StackCopy c = stack_copy(b);
             uint32_t g;
             std::memcpy(&g, b.data() + 120, 4);
             const uint32_t first = static_cast<uint32_t>(((c.start + 7) & ~uint64_t(7)) - c.start);
             put64(b, c.at + first, 0x1234);
             std::vector<uint8_t> slots(b.end() - kSha256Size - 4 * g, b.end() - kSha256Size);
             b.erase(b.end() - kSha256Size - 4 * g, b.end() - kSha256Size);
             uint8_t w[4];
             std::memcpy(w, &first, 4);
             slots.insert(slots.begin(), w, w + 4);
             b.insert(b.end() - kSha256Size, slots.begin(), slots.end());
             ++g;
             std::memcpy(b.data() + 120, &g, 4);
             redigest(b);
         },
         "a stack guard slot it names is not one"},
        {"a stack pointer outside the stack",
         [](std::vector<uint8_t> &b) {
             // The exec section's saved stack pointer lies 56 bytes into
             // its payload.
             const StackCopy c = stack_copy(b);
             put64(b, c.at - 124 + 12 + 56, get64(b, 96) + 8);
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
        const size_t refused = err.find(".place is not used: ");
        EXPECT_NE(refused, std::string::npos) << err;
        EXPECT_NE(err.find(row.reason, refused), std::string::npos) << err;
        const rb_digest d = digest();
        EXPECT_EQ(std::memcmp(&d, &console_only, sizeof d), 0) << "the place was half taken";
    }
    write_file(place, good);
    ASSERT_EQ(genesis_rb_load(here.data(), here.size()), 1);
    const std::string err = load_saying(state, &ok);
    EXPECT_NE(err.find("(its place came with the file)"), std::string::npos) << err;
}

// The place key: made on the first save that keeps a place (32 bytes, this
// user's alone); a key file that is not this user's alone keeps no place and
// takes none, and says why; a place of another data folder (another key)
// is refused, as is a hand-changed quick slot's place.
TEST_F(StatePlaceTest, PlacesAreTakenOnlyUnderThisFoldersOwnKey) {
    SKIP_WITHOUT_PLACES();
    start_game(5);
    const std::string key = in_dir(kPlaceKeyName);
    ASSERT_FALSE(fs::exists(key));
    ASSERT_EQ(runner_save_state_file("native_save_1.bin"), 1);
    struct stat st;
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, off_t(kPlaceKeySize));
    const std::string slot = in_dir("native_save_1.bin"), place = place_of(slot);
    const std::vector<uint8_t> good = read_file(place);
    int ok = 0;
    for (int i = 0; i < 20; ++i) step();
    std::string err = load_saying("native_save_1.bin", &ok);
    EXPECT_NE(err.find("(its place came with the file)"), std::string::npos) << err;

    // The quick slot's place with its code words changed and its digest
    // made again as anyone can.
    std::vector<uint8_t> changed = good;
    replace_code_words(changed, 0x414141414140);
    plain_digest(changed);
    write_file(place, changed);
    file_positions_clear();
    err = load_saying("native_save_1.bin", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(err.find("is not used: its seal does not match this data folder's place key"),
              std::string::npos)
        << err;
    write_file(place, good);

    // Another data folder: its own key, made on its first save.
    TempDir other;
    fs::copy_file(slot, other.path + "/moved.bin");
    fs::copy_file(place, place_of(other.path + "/moved.bin"));
    local_states_set_dir(other.path.c_str());
    ASSERT_EQ(runner_save_state_file("own.bin"), 1);
    file_positions_clear();
    err = load_saying("moved.bin", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(err.find("is not used: its seal does not match this data folder's place key (it was "
                       "written in another folder"),
              std::string::npos)
        << err;
    local_states_set_dir(dir.path.c_str());

    // Key files that are not this user's alone.
    const std::vector<uint8_t> key_bytes = read_file(key);
    struct Row {
        const char *what;
        void (*make)(const std::string &key, const std::vector<uint8_t> &bytes);
        const char *reason;
    } rows[] = {
        {"open to others",
         [](const std::string &k, const std::vector<uint8_t> &) {
             fs::permissions(
                 k, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
         },
         "can be read or written by others (mode 0604, 0600 is needed)"},
        {"a link",
         [](const std::string &k, const std::vector<uint8_t> &b) {
             write_file(k + ".real", b);
             fs::permissions(k + ".real", fs::perms::owner_read | fs::perms::owner_write);
             fs::remove(k);
             fs::create_symlink(k + ".real", k);
         },
         "is a symbolic link, not a regular file"},
        {"a FIFO",
         [](const std::string &k, const std::vector<uint8_t> &) {
             fs::remove(k);
             ASSERT_EQ(mkfifo(k.c_str(), 0600), 0);
         },
         "is a FIFO, not a regular file"},
        {"cut short",
         [](const std::string &k, const std::vector<uint8_t> &b) {
             fs::remove(k);
             write_file(k, std::vector<uint8_t>(b.begin(), b.begin() + 8));
             fs::permissions(k, fs::perms::owner_read | fs::perms::owner_write);
         },
         "holds 8 bytes, not 32"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove(key);
        write_file(key, key_bytes);
        fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
        row.make(key, key_bytes);
        local_states_set_dir(other.path.c_str());  // the key is read again
        local_states_set_dir(dir.path.c_str());
        file_positions_clear();
        err = load_saying("native_save_1.bin", &ok);
        EXPECT_EQ(ok, 1);
        EXPECT_NE(err.find("is not used: the place key " + key + " " + row.reason),
                  std::string::npos)
            << err;
        testing::internal::CaptureStderr();
        ASSERT_EQ(runner_save_state_file("native_save_2.bin"), 1);
        err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("could not be kept beside it (the place key " + key + " " + row.reason),
                  std::string::npos)
            << err;
        EXPECT_FALSE(fs::exists(place_of(in_dir("native_save_2.bin"))));
        fs::remove(key + ".real");
    }
}

// The other build's message names both builds by their identities.
TEST_F(StatePlaceTest, AnotherBuildsPlaceNamesBothBuilds) {
    SKIP_WITHOUT_PLACES();
    start_game(3);
    ASSERT_EQ(runner_save_state_file("b.bin"), 1);
    const std::string place = place_of(in_dir("b.bin"));
    std::vector<uint8_t> b = read_file(place);
    const BaseBuildId &id = base_build_id();
    ASSERT_GT(id.size, 0u) << "the test program carries a build-id note";
    // Two builds whose identities differ only past their first 8 bytes.
    b[49 + id.size - 1] ^= 0xFF;
    redigest(b);
    write_file(place, b);
    file_positions_clear();
    char ours[65], theirs[65];
    base_build_id_text(id.bytes, id.size, kBuildIdMax, ours, sizeof ours);
    base_build_id_text(b.data() + 49, id.size, kBuildIdMax, theirs, sizeof theirs);
    ASSERT_EQ(std::strlen(ours), 2 * id.size);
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

void heap_free_game() {
    g_cpu.SR = 0x2000;
    for (uint32_t k = 0;; ++k) {
        m68k_write8(0xFF0300 + k % 0x100, static_cast<uint8_t>(k));
        rt_test::charge(40);
    }
}

TEST_F(StatePlaceTest, AStackThatPointsIntoTheHeapKeepsNoPlace) {
    SKIP_WITHOUT_PLACES();
    start_game(3);
    ASSERT_EQ(runner_save_state_file("h.bin"), 1);
    const std::string old_place = place_of(in_dir("h.bin"));
    ASSERT_TRUE(fs::exists(old_place));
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
    EXPECT_FALSE(fs::exists(old_place)) << "the old place went with the old state";
    EXPECT_FALSE(fs::exists(place_of(in_dir("h.bin"))));
    int ok = 0;
    const std::string loaded = load_saying(in_dir("h.bin"), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(loaded.find("(its place was kept by this run)"), std::string::npos) << loaded;
    delete s_heap_word;
}

// A game that runs code it placed in work RAM in the interpreter, a loop
// that never returns: the fiber parks inside that run at every budget. Its
// saves keep no place, in the file or in this run, and say why; a load then
// says no place came with it.
void ram_loop_game() {
    g_cpu.SR = 0x2000;
    // $FF0400: ADDQ.L #1,D0; BRA.S *-2.
    const uint8_t loop[] = {0x52, 0x80, 0x60, 0xFC};
    for (size_t i = 0; i < sizeof loop; ++i) m68k_write8(0xFF0400 + uint32_t(i), loop[i]);
    floor_run_ram_capsule(0xFF0400);
    for (;;) rt_test::charge(40);
}

TEST_F(StatePlaceTest, ASaveInTheInterpreterKeepsNoPlaceAndSaysWhy) {
    start_game(3);
    fiber_destroy();
    g_machine_links.tvxq77_call_entry_point = ram_loop_game;
    fiber_convert_thread();
    for (int i = 0; i < 4; ++i) step();
    ASSERT_NE(g_cpu.D[0], 0u) << "the loop runs";
    file_positions_clear();
    testing::internal::CaptureStderr();
    ASSERT_EQ(runner_save_state_file("i.bin"), 1);
    std::string err = testing::internal::GetCapturedStderr();
#if !defined(TVXQ77_SANITIZE)
    EXPECT_NE(err.find(std::string("could not be kept beside it (") + kInInterpreter + ")"),
              std::string::npos)
        << err;
#endif
    EXPECT_FALSE(fs::exists(place_of(in_dir("i.bin"))));
    EXPECT_EQ(file_positions_count(), 0u) << "no position kept in this run either";
    step();
    int ok = 0;
    err = load_saying(in_dir("i.bin"), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(err.find("its place"), std::string::npos) << err;
    EXPECT_NE(err.find("no place in the game's code was saved with it"), std::string::npos) << err;
    // Out of the interpreter again, the same game keeps its place.
    fiber_destroy();
    g_machine_links.tvxq77_call_entry_point = heap_free_game;
    fiber_convert_thread();
    for (int i = 0; i < 3; ++i) step();
    ASSERT_EQ(runner_save_state_file("i.bin"), 1);
    EXPECT_EQ(file_positions_count(), 1u);
}

// The place reader on bytes alone: anything shorter than a header, or not
// starting with the magic, is refused without touching the machine.
TEST_F(StatePlaceTest, TheReaderRefusesBytesThatAreNoPlace) {
    start_game(2);
    const rb_digest before = digest();
    const StateFileKey key{};
    for (size_t n : {size_t(0), size_t(7), size_t(8), kPlaceHeaderSize + kSha256Size}) {
        std::vector<uint8_t> b(n, 0);
        if (n >= 8) std::memcpy(b.data(), "GPLACE2", 8);
        std::string why;
        EXPECT_EQ(state_place_apply(b.data(), b.size(), key, &why), PlaceLoad::Refused) << n;
        EXPECT_FALSE(why.empty());
    }
    const rb_digest after = digest();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
