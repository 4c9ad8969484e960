// Corpus replay of the state loaders' fuzz entry points: valid seeds and
// deterministic mutations of them (bit flips, cuts, growth, splices).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime_fixture.h"
#include "state/local_states.h"
#include "state/rb_state.h"
#include "state_files.h"
#include "state_fixture.h"
#include "state_fuzz.h"

using namespace state_test;

namespace {

// Returns count + 2 inputs: the untouched seed, an empty one, then four kinds of damage in turn.
// The fixed engine seed starts every call from the same random sequence.
std::vector<std::vector<uint8_t>> mutations(const std::vector<uint8_t> &seed, int count) {
    std::mt19937 rng(1234);
    std::vector<std::vector<uint8_t>> out{seed, {}};
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> m = seed;
        switch (i % 4) {
        case 0:
            // Flips one to five bits: i = 0 flips one, i = 4 flips five.
            for (int k = 0; k < 1 + i % 5 && !m.empty(); ++k)
                m[rng() % m.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:
            // The new length is below the old one, so a cut always removes something.
            m.resize(m.empty() ? 0 : rng() % m.size());
            break;
        case 2:
            m.insert(m.end(), 1 + rng() % 64, uint8_t(rng()));
            break;
        default:
            // The size check keeps size - 8 from wrapping or reaching zero as a divisor. The eight
            // bytes end before the last byte: with size 17, at is at most 8 and the run ends at
            // 15.
            if (m.size() > 16) {
                const size_t at = rng() % (m.size() - 8);
                for (size_t k = 0; k < 8; ++k) m[at + k] = uint8_t(0xFF);
            }
        }
        out.push_back(std::move(m));
    }
    return out;
}

// Starts each replay from a game five frames in, with states kept in a folder that outlives
// TearDown.
class StateFuzzReplay : public StateMachineTest {
protected:
    TempDir dir;
    void SetUp() override {
        StateMachineTest::SetUp();
        genesis_local_states_configure(dir.path.c_str(), 0, 60, 6);
        start_game(5);
    }
};

TEST_F(StateFuzzReplay, RollbackBlobs) {
    const std::vector<uint8_t> seed = snapshot();
    int accepted = 0;
    for (const auto &m : mutations(seed, 200)) {
        accepted += fuzz_rollback_blob(m.data(), m.size());
        // Both an accepted blob and one refused midway can leave the machine changed, so the seed
        // goes back before the next input.
        ASSERT_EQ(genesis_rb_load(seed.data(), seed.size()), 1);
    }
    EXPECT_GE(accepted, 1);
}

TEST_F(StateFuzzReplay, StateFiles) {
    ASSERT_EQ(runner_save_state_file("seed.bin"), 1);
    const std::vector<uint8_t> seed = read_file(dir.path + "/seed.bin");
    int accepted = 0;
    testing::internal::CaptureStderr();
    // Needs no restore between inputs, because each call takes its own digest first.
    for (const auto &m : mutations(seed, 120)) accepted += fuzz_state_file(m.data(), m.size());
    testing::internal::GetCapturedStderr();
    // The untouched seed is among the inputs, so at least one must load.
    EXPECT_GE(accepted, 1);
}

TEST_F(StateFuzzReplay, BatteryFiles) {
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_size = 512;
    std::vector<uint8_t> seed(512, 0x11);
    int accepted = 0;
    testing::internal::CaptureStderr();
    for (const auto &m : mutations(seed, 60)) accepted += fuzz_battery_file(m.data(), m.size());
    testing::internal::GetCapturedStderr();
    EXPECT_GE(accepted, 1);
}

}  // namespace
