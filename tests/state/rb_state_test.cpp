// State sections, rollback blobs, digests, partition hashes and the
// fingerprint: determinism of restore and re-run, refusals that change
// nothing, and coverage of every listed variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_events.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/m68k/m68k_interp_bus.h"
#include "runtime/machine.h"
#include "runtime/state/runtime_state.h"
#include "runtime_fixture.h"
#include "state/rb_state.h"
#include "state_fixture.h"

using namespace state_test;

namespace {

bool same(const rb_digest &a, const rb_digest &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

rb_digest digest() {
    rb_digest d;
    genesis_rb_digest(&d);
    return d;
}

// Flips bits of a work-RAM byte through the bus, as a writer of the machine.
void flip_ram(uint32_t offset, uint8_t bits) {
    gbus_write8(&g_machine.bus, 0xFF0000 | offset, uint8_t(g_ram[offset & 0xFFFF] ^ bits));
}

// Offset of section i's bytes in a blob.
size_t section_offset(const std::vector<uint8_t> &blob, uint32_t index) {
    size_t at = kRbHeaderSize;
    for (uint32_t i = 0; i < index; ++i) {
        uint32_t len;
        std::memcpy(&len, &blob[at], 4);
        at += 4 + len;
    }
    return at + 4;
}

class RbStateTest : public StateMachineTest {
protected:
    // The partition hashes of the machine as it is equal those of a blob of
    // it, saved into blob.
    static bool hashes_match_a_blob(std::vector<uint8_t> &blob) {
        blob.resize(genesis_rb_bound());
        const size_t n = genesis_rb_save(blob.data(), blob.size());
        return n && replay_hash_matches_blob(blob.data(), n, n) == 1;
    }
};

// Save, run, load, run again: every frame of the second run matches the
// first, in the digest, the partition hashes and the fingerprint.
TEST_F(RbStateTest, RestoreAndRerunIsIdenticalFrameByFrame) {
    start_game(25);
    const std::vector<uint8_t> blob = snapshot();
    const rb_digest d0 = digest();
    const uint32_t tick0 = s_ticks;
    struct Seen {
        rb_digest d;
        uint32_t parts[4];
        uint64_t fingerprint;
    };
    std::vector<Seen> first;
    for (int i = 0; i < 40; ++i) {
        step();
        Seen s{};
        s.d = digest();
        ASSERT_EQ(genesis_rb_replay_hashes(s.parts, 1 << 23), 1);
        s.fingerprint = cosim_state_hash(nullptr);
        first.push_back(s);
    }
    ASSERT_FALSE(same(first.back().d, d0)) << "the game changes the machine";
    ASSERT_EQ(genesis_rb_load(blob.data(), blob.size()), 1);
    EXPECT_EQ(s_ticks, tick0);
    EXPECT_TRUE(same(digest(), d0));
    for (int i = 0; i < 40; ++i) {
        step();
        rb_digest d = digest();
        uint32_t parts[4];
        ASSERT_EQ(genesis_rb_replay_hashes(parts, 1 << 23), 1);
        ASSERT_TRUE(same(d, first[i].d)) << "frame " << i;
        ASSERT_EQ(std::memcmp(parts, first[i].parts, sizeof parts), 0) << "frame " << i;
        ASSERT_EQ(cosim_state_hash(nullptr), first[i].fingerprint) << "frame " << i;
    }
}

// The parked stack is part of the position: restoring everything but the
// exec section (the generator's local variable) makes the runs part.
TEST_F(RbStateTest, TheParkedStackIsPartOfTheSnapshot) {
    start_game(10);
    const std::vector<uint8_t> blob = snapshot();
    for (int i = 0; i < 5; ++i) step();
    const rb_digest after = digest();
    ASSERT_EQ(genesis_rb_load(blob.data(), blob.size()), 1);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_TRUE(same(digest(), after));

    ASSERT_EQ(genesis_rb_load(blob.data(), blob.size()), 1);
    for (int i = 0; i < 3; ++i) step();
    // Put back all sections but exec: the fiber resumes from its newer stack.
    std::vector<uint8_t> no_exec = blob;
    const size_t exec_at = section_offset(no_exec, 0);
    uint32_t exec_len;
    std::memcpy(&exec_len, &no_exec[exec_at - 4], 4);
    std::vector<uint8_t> rebuilt(no_exec.begin(), no_exec.begin() + static_cast<long>(exec_at - 4));
    const uint32_t live_len = static_cast<uint32_t>(glue_rb_exec_save(nullptr, 0));
    rebuilt.resize(rebuilt.size() + 4 + live_len);
    std::memcpy(&rebuilt[exec_at - 4], &live_len, 4);
    ASSERT_EQ(glue_rb_exec_save(&rebuilt[exec_at], live_len), live_len);
    rebuilt.insert(rebuilt.end(), no_exec.begin() + static_cast<long>(exec_at + exec_len),
                   no_exec.end());
    ASSERT_EQ(genesis_rb_load(rebuilt.data(), rebuilt.size()), 1);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_FALSE(same(digest(), after));
}

TEST_F(RbStateTest, SizeQueriesAndShortCapacities) {
    start_game(3);
    struct Row {
        const char *name;
        size_t size;  // 0: depends on the state
    } rows[] = {{"exec", 0}, {"cpu", 76}, {"sched", 152}, {"ram", 65536}, {"machine", 90656},
                {"fm", 0},   {"psg", 0},  {"evq", 0},     {"input", 24},  {"game", 0}};
    for (uint32_t i = 0; i < kRbSectionCount; ++i) {
        const rb_section &s = k_sections[i];
        SCOPED_TRACE(s.name);
        EXPECT_STREQ(s.name, rows[i].name);
        const size_t need = s.save(nullptr, 0);
        if (rows[i].size) {
            EXPECT_EQ(need, rows[i].size);
        }
        if (!need) continue;
        std::vector<uint8_t> buf(need);
        EXPECT_EQ(s.save(buf.data(), need - 1), 0u);
        EXPECT_EQ(s.save(buf.data(), need), need);
    }
    EXPECT_EQ(sec_game_save(nullptr, 0), 0u);
    EXPECT_EQ(sec_game_load(nullptr, 0), 1);
    EXPECT_EQ(sec_game_load("x", 1), 0);

    std::vector<uint8_t> blob(genesis_rb_bound());
    EXPECT_EQ(genesis_rb_save_untracked(blob.data(), blob.size() - 1), 0u);
    EXPECT_EQ(genesis_rb_save_untracked(blob.data(), blob.size()), blob.size());
    EXPECT_EQ(genesis_rb_bound(), blob.size());
}

// A malformed blob, or one with any section out of range (the first or a
// later one), changes nothing.
TEST_F(RbStateTest, RefusedBlobsChangeNothing) {
    start_game(8);
    const std::vector<uint8_t> good = snapshot();
    // The machine moves on, so a half-restored blob would show.
    for (int i = 0; i < 3; ++i) step();
    const rb_digest before = digest();
    struct Case {
        const char *what;
        uint32_t section;  // kRbSectionCount: the header
        size_t offset;     // within the section (or the blob)
        uint8_t value;
        int resize;  // bytes added (or removed) at the end
    } cases[] = {
        {"one byte short", kRbSectionCount, 0, 0x47, -1},
        {"one trailing byte", kRbSectionCount, 0, 0x47, 1},
        {"magic", kRbSectionCount, 3, 0x33, 0},
        {"section count 9", kRbSectionCount, 4, 9, 0},
        {"pad word out of range", 8, 1, 0x10, 0},
        {"connected mask", 8, 16, 0x40, 0},
        {"VDP line", 4, offsetof(GvdpState, line) + 1, 0x7F, 0},
        {"Z80 bank", 4, sizeof(GvdpState) + offsetof(GbusState, z80_bank) + 1, 0x02, 0},
        {"Z80 line carry", 4, offsetof(MachineState, z80_line_carry) + 3, 0x40, 0},
        {"YM2612 timer field", 4, sizeof(GvdpState) + offsetof(GbusState, ym_timer_a_lo), 9, 0},
        {"FM channel mask", 5, 0xFFFFFF, 0x80, 0},
        {"evq port", 7, 8, 5, 0},
        {"exec magic", 0, 12, 0, 0},
        {"exec stack bound", 0, 12 + 8, 0x10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        size_t at = c.offset;
        if (c.section < kRbSectionCount) at += section_offset(bad, c.section);
        if (c.section == 5) {
            // The mask word follows the chip image: 4 + n + 20.
            uint32_t n;
            std::memcpy(&n, &bad[section_offset(bad, 5)], 4);
            at = section_offset(bad, 5) + 4 + n + 20;
        }
        if (c.resize < 0) bad.pop_back();
        else if (c.resize > 0) bad.push_back(0);
        else bad[at] = c.value;
        EXPECT_EQ(genesis_rb_load(bad.data(), bad.size()), 0);
        EXPECT_TRUE(same(digest(), before));
    }
    EXPECT_EQ(genesis_rb_load(good.data(), good.size()), 1);
}

// The sched section's layout, field by field: 152 bytes, where the table the
// runtime was laid out from has 184 (the fields this runtime carries
// elsewhere or never holds at a frame boundary are named beside
// glue_rb_sched_save). The replay's "cpu/scheduler" hash is over these bytes,
// so a change of layout changes every recorded replay.
TEST_F(RbStateTest, SchedSectionLayout) {
    struct Field {
        const char *name;
        size_t offset, size;
    } fields[] = {
        {"g_frame_count", 0, 8},
        {"g_cycle_accumulator", 8, 4},
        {"g_vblank_threshold", 12, 4},
        {"g_audio_cycle_counter", 16, 4},
        {"g_68k_stamp_rebase", 20, 4},
        {"g_hybrid_cycle_counter", 24, 8},
        {"s_vblank_fired_this_frame", 32, 4},
        {"s_vblank_executed_this_frame", 36, 4},
        {"s_rte_real", 40, 4},
        {"s_rte_dummy", 44, 4},
        {"g_rte_pending_ptr", 48, 8},
        {"g_native_register_budget", 56, 32},
        {"s_game_running", 88, 4},
        {"s_game_fiber_resume_pc", 92, 4},
        {"s_yield_site", 96, 4},
        {"s_irq_in_progress", 100, 4},
        {"s_irq_cycle_debt", 104, 4},
        {"s_irq_cycle_debt_level", 108, 4},
        {"s_chunk_cycles", 112, 4},
        {"s_own_vint_latched", 116, 4},
        {"s_own_hint_latched", 120, 4},
        {"s_spin_addr", 124, 4},
        {"s_spin_count", 128, 4},
        {"s_z80poll_last_addr", 132, 4},
        {"s_z80poll_streak", 136, 4},
        {"s_watchdog_counter", 140, 4},
        {"g_split_sp_popped", 144, 4},
        {"s_in_floor", 148, 4},
    };
    struct Seen {
        std::vector<std::string> names;
        std::vector<size_t> sizes;
    } seen;
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            if (v.section != kStateSched) return;
            auto &s = *static_cast<Seen *>(user);
            s.names.push_back(v.name);
            s.sizes.push_back(v.size);
        },
        &seen);
    ASSERT_EQ(seen.names.size(), std::size(fields));
    size_t at = 0;
    for (size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(seen.names[i], fields[i].name) << i;
        EXPECT_EQ(at, fields[i].offset) << fields[i].name;
        EXPECT_EQ(seen.sizes[i], fields[i].size) << fields[i].name;
        at += seen.sizes[i];
    }
    EXPECT_EQ(at, 152u);
    EXPECT_EQ(glue_rb_sched_save(nullptr, 0), 152u);

    // A flag beyond 1 or a yield site of no kind is refused, changing nothing.
    start_game(5);
    std::vector<uint8_t> good(152);
    ASSERT_EQ(glue_rb_sched_save(good.data(), good.size()), 152u);
    const rb_digest before = digest();
    struct Bad {
        size_t offset;
        uint8_t value;
    } bad[] = {{88, 2}, {96, 1}, {96, 6}, {96, 9}, {100, 2}, {116, 2}, {120, 2}, {148, 2}};
    for (const Bad &b : bad) {
        std::vector<uint8_t> sched = good;
        sched[b.offset] = b.value;
        testing::internal::CaptureStderr();
        EXPECT_EQ(glue_rb_sched_load(sched.data(), sched.size()), 0) << b.offset;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[rb_state] sched section refused: "), std::string::npos) << err;
        EXPECT_TRUE(same(digest(), before)) << b.offset;
    }
    // The values the runtime does write are taken.
    struct Good {
        size_t offset;
        uint8_t value;
    } ok[] = {{96, 0}, {96, 2}, {96, 3}, {96, 4}, {96, 5}, {96, 7}, {96, 8}, {116, 1}, {148, 1}};
    for (const Good &g : ok) {
        std::vector<uint8_t> sched = good;
        sched[g.offset] = g.value;
        EXPECT_EQ(glue_rb_sched_load(sched.data(), sched.size()), 1) << g.offset;
    }
    EXPECT_EQ(glue_rb_sched_load(good.data(), good.size()), 1);
}

// The exec section's context holds only the saved stack pointer (the other
// registers are on the copied stack), and its load refuses a frame pointer
// that no copied stack backs.
TEST_F(RbStateTest, ExecContextAndFramePointerChecks) {
    start_game(5);
    std::vector<uint8_t> good(glue_rb_exec_save(nullptr, 0));
    ASSERT_GT(good.size(), 12u + 112u);
    ASSERT_EQ(glue_rb_exec_save(good.data(), good.size()), good.size());
    auto u64 = [](const uint8_t *p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    const uint8_t *ctx = good.data() + 12 + 48;
    const uint64_t start = u64(good.data() + 12 + 24), high = u64(good.data() + 12 + 16);
    for (size_t i = 0; i < 64; ++i)
        if (i < 8 || i >= 16) {
            EXPECT_EQ(ctx[i], 0) << i;
        }
    EXPECT_GE(u64(ctx + 8), start);
    EXPECT_LT(u64(ctx + 8), high);
    const rb_digest before = digest();
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int accepted;
    } cases[] = {
        {"no stack, no frame", std::vector<uint8_t>(12, 0), 1},
        {"no stack, a frame pointer", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"a frame pointer below the copy", good, 0},
        {"a frame pointer past the copy", good, 0},
    };
    const uint64_t below = start - 64, past = high;
    std::memcpy(cases[2].bytes.data(), &below, 8);
    std::memcpy(cases[3].bytes.data(), &past, 8);
    for (const Case &c : cases) {
        EXPECT_EQ(glue_rb_exec_load(c.bytes.data(), c.bytes.size()), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_TRUE(same(digest(), before)) << c.what;
        }
        ASSERT_EQ(glue_rb_exec_load(good.data(), good.size()), 1) << c.what;
    }
    EXPECT_TRUE(same(digest(), before));
}

// Section loaders take only their own exact framing.
TEST_F(RbStateTest, SectionFramingIsExact) {
    start_game(4);
    for (const rb_section &s : k_sections) {
        SCOPED_TRACE(s.name);
        const size_t need = s.save(nullptr, 0);
        std::vector<uint8_t> buf(need + 1);
        ASSERT_EQ(s.save(buf.data(), need), need);
        if (need) {
            EXPECT_EQ(s.load(buf.data(), need - 1), 0);
        }
        EXPECT_EQ(s.load(buf.data(), need + 1), 0);
        EXPECT_EQ(s.load(buf.data(), need), 1);
    }
    // The FM chip image is taken only at its exact size.
    std::vector<uint8_t> fm(sec_fm_save(nullptr, 0));
    ASSERT_EQ(sec_fm_save(fm.data(), fm.size()), fm.size());
    uint32_t n;
    std::memcpy(&n, fm.data(), 4);
    std::vector<uint8_t> shorter(fm.begin(), fm.begin() + 4 + n - 1);
    shorter.insert(shorter.end(), fm.begin() + 4 + n, fm.end());
    const uint32_t n1 = n - 1;
    std::memcpy(shorter.data(), &n1, 4);
    EXPECT_EQ(sec_fm_load(shorter.data(), shorter.size()), 0);
    // The unwind counter is stored as which counter it designates.
    std::vector<uint8_t> sched(glue_rb_sched_save(nullptr, 0));
    glue_rb_sched_save(sched.data(), sched.size());
    bool found = false;
    for (size_t at = 0; at + 8 <= sched.size(); at += 4) {
        uint64_t v;
        std::memcpy(&v, &sched[at], 8);
        EXPECT_FALSE(v == reinterpret_cast<uintptr_t>(&s_rte_real)) << "a host pointer stored";
        found = found || v == reinterpret_cast<uintptr_t>(&s_rte_dummy);
    }
    EXPECT_FALSE(found);
}

// Every saved variable of the runtime's lists reaches the digest, and a
// restore puts it back: a variable added to a list is covered by itself.
TEST_F(RbStateTest, EveryListedVariableIsSavedAndRestored) {
    start_game(6);
    const std::vector<uint8_t> blob = snapshot();
    const rb_digest d0 = digest();
    struct Ctx {
        const rb_digest *d0;
        const std::vector<uint8_t> *blob;
        int checked;
    } ctx{&d0, &blob, 0};
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            auto &c = *static_cast<Ctx *>(user);
            if (!state_var_saved(v) || v.section == kStateExec) return;
            // Host pointers are stored by what they designate.
            if (v.address == static_cast<void *>(&g_rte_pending_ptr)) return;
            SCOPED_TRACE(v.name);
            auto *p = static_cast<uint8_t *>(v.address) + v.size - 1;
            const uint8_t old = *p;
            *p = static_cast<uint8_t>(old ^ 0x01);
            rb_digest d;
            genesis_rb_digest(&d);
            EXPECT_NE(d.w[0], c.d0->w[0]);
            ASSERT_EQ(genesis_rb_load(c.blob->data(), c.blob->size()), 1);
            EXPECT_EQ(*p, old);
            c.checked++;
        },
        &ctx);
    EXPECT_GT(ctx.checked, 30);
    EXPECT_TRUE(same(digest(), d0));
}

// One byte flipped per section changes that section's own part words only,
// digesting changes nothing, and the snapshot restores the machine.
TEST_F(RbStateTest, FlippedSectionChangesOnlyItsParts) {
    start_game(12);
    const std::vector<uint8_t> blob = snapshot();
    const rb_digest d0 = digest();
    ASSERT_EQ(replay_hash_matches_blob(blob.data(), blob.size(), blob.size()), 1);
    struct Flip {
        uint32_t section;
        size_t offset;
        std::vector<int> words;
    } flips[] = {{1, 38, {2}},    {2, 0, {3}}, {3, 32768, {4}}, {4, 256, {5}},
                 {4, 70000, {6}}, {6, 0, {9}}, {8, 0, {11}}};
    for (const Flip &f : flips) {
        SCOPED_TRACE(k_sections[f.section].name);
        std::vector<uint8_t> copy = blob;
        copy[section_offset(copy, f.section) + f.offset] ^= 0x01;
        ASSERT_EQ(genesis_rb_load(copy.data(), copy.size()), 1);
        const rb_digest d1 = digest();
        EXPECT_TRUE(same(digest(), d1)) << "digesting changes nothing";
        for (int w = 1; w < kRbDigestWords; ++w) {
            bool own = std::find(f.words.begin(), f.words.end(), w) != f.words.end();
            EXPECT_EQ(d1.w[w] != d0.w[w], own) << k_part_names[w - 1];
        }
        std::vector<uint8_t> live(genesis_rb_bound());
        const size_t n = genesis_rb_save(live.data(), live.size());
        EXPECT_EQ(replay_hash_matches_blob(live.data(), n, n), 1);
        ASSERT_EQ(genesis_rb_load(blob.data(), blob.size()), 1);
        EXPECT_TRUE(same(digest(), d0));
    }
}

TEST_F(RbStateTest, PartitionHashesRespectTheLimitAndTheirPartitions) {
    start_game(5);
    const size_t bound = genesis_rb_bound();
    uint32_t out[4] = {1, 2, 3, 4};
    EXPECT_EQ(genesis_rb_replay_hashes(out, 55), 0);
    EXPECT_EQ(genesis_rb_replay_hashes(out, bound - 1), 0);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[3], 4u);
    ASSERT_EQ(genesis_rb_replay_hashes(out, bound), 1);
    EXPECT_EQ(out[3], 0xBE9E32AEu) << "an empty game partition";
    uint32_t again[4];
    ASSERT_EQ(genesis_rb_replay_hashes(again, bound), 1);
    EXPECT_EQ(std::memcmp(out, again, sizeof out), 0);
    flip_ram(0x1234, 0xFF);
    ASSERT_EQ(genesis_rb_replay_hashes(again, bound), 1);
    EXPECT_EQ(again[0], out[0]);
    EXPECT_NE(again[1], out[1]);
    EXPECT_EQ(again[2], out[2]);
}

// The partition hashes take up the streams of work RAM and VRAM from the
// previous call before the first change: after each change, wherever it
// lies, they must equal the hashes of a blob of the machine as it is.
TEST_F(RbStateTest, PartitionHashesFollowEveryChangeAfterTheFirstCall) {
    start_game(5);
    std::vector<uint8_t> blob(genesis_rb_bound());
    auto matches = [&] { return hashes_match_a_blob(blob); };
    auto vram_word = [](uint32_t addr, uint16_t value) {
        gbus_write16(&g_machine.bus, 0xC00004, uint16_t(0x4000 | (addr & 0x3FFF)));
        gbus_write16(&g_machine.bus, 0xC00004, uint16_t((addr >> 14) & 3));
        gbus_write16(&g_machine.bus, 0xC00000, value);
    };
    ASSERT_TRUE(matches());
    ASSERT_TRUE(matches()) << "nothing changed";
    struct Change {
        const char *what;
        void (*make)(decltype(vram_word) &);
    };
    const Change changes[] = {
        {"work RAM, last byte", [](auto &) { flip_ram(0xFFFF, 0x5A); }},
        {"work RAM, first byte", [](auto &) { flip_ram(0, 0x5A); }},
        {"work RAM, a 1 KiB edge", [](auto &) { flip_ram(0x3FF, 1), flip_ram(0x400, 1); }},
        {"VRAM, last word", [](auto &w) { w(0xFFFE, 0x1234); }},
        {"VRAM, first word", [](auto &w) { w(0x0000, 0xBEEF); }},
        {"VRAM, a 1 KiB edge", [](auto &w) { w(0x7FE, 0x4321), w(0x800, 0x8765); }},
        {"VRAM written back as it was", [](auto &w) { w(0x2000, 0), w(0x2000, 0); }},
        {"both", [](auto &w) { flip_ram(0x8000, 3), w(0x9000, 0x0F0F); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.make(vram_word);
        EXPECT_TRUE(matches());
        EXPECT_TRUE(matches()) << "and again unchanged";
    }
    // A loaded blob brings other VRAM and work RAM back at once.
    const size_t n = genesis_rb_save(blob.data(), blob.size());
    std::vector<uint8_t> earlier(blob.begin(), blob.begin() + ptrdiff_t(n));
    flip_ram(0x1234, 0xFF);
    vram_word(0x4000, 0x7777);
    ASSERT_TRUE(matches());
    ASSERT_EQ(genesis_rb_load(earlier.data(), earlier.size()), 1);
    EXPECT_TRUE(matches());
}

// The bytes after the machine image (the trailer and the sound and input
// sections with their lengths) are gathered anew at every call, whatever
// their sizes: the audio event queue grows and empties between calls. A
// call whose save fails gives no hashes and leaves the kept prefixes of
// work RAM and VRAM as they were, so the next call still sees what changed
// before it.
TEST_F(RbStateTest, PartitionHashesFollowSectionsOfChangingSize) {
    start_game(5);
    std::vector<uint8_t> blob(genesis_rb_bound());
    auto matches = [&] { return hashes_match_a_blob(blob); };
    ASSERT_TRUE(matches());
    for (int events : {1, 0, 40, 3, 2000, 0}) {
        SCOPED_TRACE(testing::Message() << events << " queued events");
        audio_event_queue_clear();
        for (int i = 0; i < events; ++i)
            audio_event_push(uint32_t(i * 97), uint8_t(i % 4), uint8_t(i));
        flip_ram(uint32_t(events * 131), 0x11);
        EXPECT_TRUE(matches());
    }
    static bool s_refuse = false;
    g_rb_audio_links.evq_save = [](uint8_t *buffer, size_t capacity) -> size_t {
        return buffer && s_refuse ? 0 : audio_event_queue_save(buffer, capacity);
    };
    s_refuse = true;
    flip_ram(0x0010, 0x80);
    flip_ram(0xF000, 0x80);
    gbus_write16(&g_machine.bus, 0xC00004, 0x4000);
    gbus_write16(&g_machine.bus, 0xC00004, 0x0000);
    gbus_write16(&g_machine.bus, 0xC00000, 0x5AA5);
    uint32_t out[4] = {1, 2, 3, 4};
    EXPECT_EQ(genesis_rb_replay_hashes(out, 1 << 23), 0);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[2], 3u);
    s_refuse = false;
    EXPECT_TRUE(matches()) << "the changes made before the refused save";
}

// Work RAM's writers mark the 1 KiB steps they write and the partition hash
// takes its kept stream up to the first marked step, so a writer that left
// its step unmarked gives a hash no blob of the machine has. Each writer at
// the steps' edges and at the ends of work RAM (a word at $FFFFFF wraps to
// $FF0000), then a run of the game with writes of every kind between its
// frames, each frame's hashes held to a blob's.
TEST_F(RbStateTest, EveryWorkRamWriterMarksTheStepsItWrites) {
    start_game(5);
    std::vector<uint8_t> blob(genesis_rb_bound());
    auto matches = [&] { return hashes_match_a_blob(blob); };
    ASSERT_TRUE(matches());
    g_ram[0x2345] ^= 1;
    EXPECT_FALSE(matches()) << "a write left unmarked is seen only by the blob";
    ram_mark(0x2345);
    ASSERT_TRUE(matches());

    const M68kInterpBus installed = g_m68k_interp_bus;
    m68k_interp_bus_reset_defaults();
    const M68kInterpBus bare = g_m68k_interp_bus;
    g_m68k_interp_bus = installed;
    static M68kInterpBus s_bare, s_installed;
    s_bare = bare, s_installed = installed;
    struct Writer {
        const char *what;
        int size;
        void (*write)(uint32_t address, uint32_t value);
    };
    static const Writer kWriters[] = {
        {"68000 byte", 1, [](uint32_t a, uint32_t v) { m68k_write8(a, uint8_t(v)); }},
        {"68000 word", 2, [](uint32_t a, uint32_t v) { m68k_write16(a, uint16_t(v)); }},
        {"68000 long", 4, [](uint32_t a, uint32_t v) { m68k_write32(a, v); }},
        {"bus byte", 1, [](uint32_t a, uint32_t v) { gbus_write8(&g_machine.bus, a, uint8_t(v)); }},
        {"bus word", 2,
         [](uint32_t a, uint32_t v) { gbus_write16(&g_machine.bus, a, uint16_t(v)); }},
        {"interpreter byte", 1, [](uint32_t a, uint32_t v) { s_installed.write8(a, uint8_t(v)); }},
        {"interpreter word", 2,
         [](uint32_t a, uint32_t v) { s_installed.write16(a, uint16_t(v)); }},
        {"interpreter long", 4, [](uint32_t a, uint32_t v) { s_installed.write32(a, v); }},
        {"bare interpreter byte", 1, [](uint32_t a, uint32_t v) { s_bare.write8(a, uint8_t(v)); }},
        {"bare interpreter word", 2,
         [](uint32_t a, uint32_t v) { s_bare.write16(a, uint16_t(v)); }},
        {"bare interpreter long", 4, [](uint32_t a, uint32_t v) { s_bare.write32(a, v); }},
        {"Z80 bank window", 1,
         [](uint32_t a, uint32_t v) {
             g_machine.bus.z80_bank = (a >> 15) & 0x1FF;
             gbus_z80_write(&g_machine.bus, uint16_t(0x8000 | (a & 0x7FFF)), uint8_t(v));
         }},
    };
    const uint32_t places[] = {0xFF0000, 0xFF03FC, 0xFF03FE, 0xFF03FF, 0xFF0400,
                               0xFF7FFE, 0xFFFFFC, 0xFFFFFE, 0xFFFFFF};
    uint32_t seed = 0x2468ACE1;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const Writer &w : kWriters) {
        for (uint32_t a : places) {
            if (w.size > 1 && (a & 1)) continue;
            SCOPED_TRACE(testing::Message() << w.what << " at $" << std::hex << a);
            const uint32_t old = uint32_t(g_ram[a & 0xFFFF]) << 24;
            w.write(a, ~old ^ next());
            EXPECT_TRUE(matches());
        }
        // A word at an odd address goes through the 68000's and the bus's
        // general paths; across $FFFFFF it wraps.
        if (w.size == 2 && std::strstr(w.what, "68000")) {
            for (uint32_t a : {0xFF03FFu, 0xFFFFFFu}) {
                SCOPED_TRACE(testing::Message() << w.what << " at $" << std::hex << a);
                w.write(a, ~uint32_t(g_ram[0]) << 8 ^ next());
                EXPECT_TRUE(matches());
            }
        }
    }
    for (int frame = 0; frame < 60; ++frame) {
        step();
        for (int k = next() % 6; k > 0; --k) {
            const Writer &w = kWriters[next() % std::size(kWriters)];
            uint32_t a = 0xFF0000 | (next() >> 8 & 0xFFFF);
            if (w.size > 1) a &= ~1u;
            w.write(a, next());
        }
        ASSERT_TRUE(matches()) << "frame " << frame;
    }
    // Whole work RAM put back: a state load and the reset.
    const size_t n = genesis_rb_save(blob.data(), blob.size());
    const std::vector<uint8_t> earlier(blob.begin(), blob.begin() + ptrdiff_t(n));
    for (int i = 0; i < 3; ++i) step();
    ASSERT_TRUE(matches());
    ASSERT_EQ(genesis_rb_load(earlier.data(), earlier.size()), 1);
    EXPECT_TRUE(matches()) << "after a state load";
    runtime_reset_all();
    EXPECT_TRUE(matches()) << "after the reset";
}

TEST_F(RbStateTest, FingerprintFollowsMeaningfulFieldsOnly) {
    start_game(3);
    audio_event_queue_clear();
    uint64_t parts[10];
    const uint64_t h0 = cosim_state_hash(parts);
    EXPECT_EQ(parts[9], cosim_fnv_u64(kRbSeed, 0)) << "an empty event queue";
    g_cpu.PC ^= 0x100;
    EXPECT_EQ(cosim_state_hash(nullptr), h0) << "the PC takes no part";
    g_machine.bus.ym_timer_a_expiry ^= 0x55;
    g_machine.bus.ym_addr_latch[0] ^= 1;
    EXPECT_EQ(cosim_state_hash(nullptr), h0) << "nor the YM2612 timers and latches";
    struct Field {
        const char *name;
        uint8_t *byte;
        int part;
    } fields[] = {{"D3", reinterpret_cast<uint8_t *>(&g_cpu.D[3]), 0},
                  {"line clock", reinterpret_cast<uint8_t *>(&g_machine.line_clock), 1},
                  {"work RAM", &g_ram[77], 2},
                  {"Z80 flags", &g_machine.z80.flags, 3},
                  {"Z80 RAM", &g_machine.bus.z80_ram[9], 4},
                  {"bank", reinterpret_cast<uint8_t *>(&g_machine.bus.z80_bank), 5},
                  {"VRAM", &g_machine.vdp.vram[100], 6}};
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        *f.byte ^= 1;
        uint64_t p[10];
        EXPECT_NE(cosim_state_hash(p), h0);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i] != parts[i], i == f.part) << i;
        *f.byte ^= 1;
    }
    // Battery RAM counts only inside a declared window.
    g_machine.bus.sram_size = 0;
    const uint64_t no_window = cosim_state_hash(nullptr);
    g_machine.bus.sram[5] ^= 1;
    EXPECT_EQ(cosim_state_hash(nullptr), no_window);
    g_machine.bus.sram_size = 16;
    const uint64_t window = cosim_state_hash(nullptr);
    g_machine.bus.sram[5] ^= 1;
    EXPECT_NE(cosim_state_hash(nullptr), window);
}

TEST_F(RbStateTest, CheckpointIdsComeFromTheReplay) {
    static uint64_t s_next, s_restored;
    g_rb_replay_links.checkpoint = [] { return ++s_next; };
    g_rb_replay_links.restored = [](uint64_t id) { s_restored = id; };
    s_next = 0;
    start_game(2);
    uint8_t *buf = nullptr;
    size_t cap = 0, len = 0;
    ASSERT_EQ(genesis_rb_capture(nullptr, 0, &buf, &cap, &len), 1);
    ASSERT_EQ(genesis_rb_capture(nullptr, 0, &buf, &cap, &len), 1);
    EXPECT_EQ(cap, genesis_rb_bound());
    uint64_t id;
    std::memcpy(&id, buf + 8, 8);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(genesis_rb_load(buf, len), 1);
    EXPECT_EQ(s_restored, 2u);
    std::free(buf);
    rb_replay_links_reset_defaults();
}

}  // namespace
