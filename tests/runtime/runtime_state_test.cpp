// The enumeration of the runtime's state and the one reset built from it.
#include "runtime/state/runtime_state.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/z80_runtime.h"
#include "runtime/state/machine_state.h"
#include "runtime_fixture.h"

namespace rt_test {
namespace {

// A copy rather than a view: the bytes have to outlive the scribbling and resets that change the
// live variable.
struct Captured {
    StateSection section;
    std::vector<uint8_t> bytes;
};

// Snapshots every enumerated variable by name. The visitor callback captures nothing, so the map
// reaches it through the user pointer.
std::map<std::string, Captured> capture_all() {
    std::map<std::string, Captured> out;
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            auto &m = *static_cast<std::map<std::string, Captured> *>(user);
            const auto *p = static_cast<const uint8_t *>(v.address);
            // A repeated name would overwrite the first entry in the map, so the clash has to be
            // reported before the assignment below.
            EXPECT_TRUE(m.find(v.name) == m.end()) << v.name << " is enumerated twice";
            EXPECT_GT(v.size, 0u) << v.name;
            m[v.name] = {v.section, std::vector<uint8_t>(p, p + v.size)};
        },
        &out);
    return out;
}

// Every byte of every enumerated variable changed.
void scribble_all() {
    runtime_state_visit(
        [](const StateVar &v, void *) {
            auto *p = static_cast<uint8_t *>(v.address);
            // The mask varies with the offset, and the first byte is flipped by 0x5A, so even a
            // one-byte variable differs. Enumerated pointers such as g_rte_pending_ptr hold
            // garbage afterwards: reset before running anything that follows them.
            for (size_t i = 0; i < v.size; ++i) p[i] = static_cast<uint8_t>(p[i] ^ (0x5A + i));
        },
        nullptr);
}

class RuntimeState : public RuntimeTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it puts the links back to their defaults, which
        // would undo the install below.
        RuntimeTest::SetUp();
        // The sound runtime lists its statistics with the runtime's state.
        z80_runtime_install_links();
        // The first reset ran before the install, so a second one covers what the sound runtime
        // lists.
        runtime_reset_all();
    }
};

TEST_F(RuntimeState, EnumerationCoversTheRecordsTheListsAndRegisteredModules) {
    const auto all = capture_all();
    // A sample with names from each of several sections, not the full list; a new variable need
    // not be added here.
    const std::pair<const char *, StateSection> kExpected[] = {
        {"g_cpu", kStateCpu},           {"g_ram", kStateRam},
        {"g_machine", kStateMachine},   {"g_z80", kStateMachine},
        {"g_snd_frame", kStateMachine}, {"s_pending_68k_stall", kStateMachine},
        {"s_yield_site", kStateSched},  {"g_rte_pending_ptr", kStateSched},
        {"s_in_floor", kStateSched},    {"s_in", kStateInput},
        {"s_ticks", kStateInput},       {"g_recomp_native_frame", kStateExec},
        {"s_line_base", kStateRun},     {"s_z80_progress", kStateRun},
    };
    for (const auto &[name, section] : kExpected) {
        auto it = all.find(name);
        ASSERT_NE(it, all.end()) << name;
        EXPECT_EQ(it->second.section, section) << name;
    }
    // Host objects are neither reset nor saved.
    for (const char *host : {"g_rom", "s_game_fiber", "s_main_fiber", "g_machine_links"})
        EXPECT_EQ(all.count(host), 0u) << host;
}

TEST_F(RuntimeState, ResetAllPutsEveryEnumeratedVariableBack) {
    const auto reset = capture_all();
    scribble_all();
    const auto scribbled = capture_all();
    // Without this check a variable the scribbling missed would pass the comparison after the
    // reset even if the reset never touched it.
    for (const auto &[name, c] : reset) EXPECT_NE(scribbled.at(name).bytes, c.bytes) << name;

    runtime_reset_all();
    const auto again = capture_all();
    // The loop below walks only the names in the first snapshot, so a variable that newly appeared
    // would show up only in the count.
    ASSERT_EQ(again.size(), reset.size());
    for (const auto &[name, c] : reset) EXPECT_EQ(again.at(name).bytes, c.bytes) << name;

    // The reset values the machine starts from.
    EXPECT_EQ(g_vblank_threshold, kVblankThresholdStart);
    // Comparing snapshots proves only that the reset is repeatable; these fixed values catch one
    // that is repeatable but wrong.
    EXPECT_EQ(g_rte_pending_ptr, &s_rte_real);
    EXPECT_EQ(g_native_register_budget.divisor, 1u);
    EXPECT_EQ(g_snd_pcz, 0xFFFF);
    EXPECT_EQ(g_machine.vdp.regs[15], 2);
    EXPECT_EQ(g_z80.sp, 0xFFFF);
}

// A machine away from reset in every saved class.
void run_into_a_state() {
    vdp_reg(1, 0x64);
    vdp_reg(15, 2);
    // Code 3 with address 0 goes out as the words 0xC000 and 0x0000, so the data write below lands
    // in the first colour entry.
    vdp_command(0x03, 0x0000);  // CRAM write
    gbus_write16(&g_machine.bus, 0xC00000, 0x0E2A);
    // The odd step touches both even and odd addresses; i = 97 stores 1261 cut to a byte, 0xED.
    for (uint32_t i = 0; i < kRamSize; i += 97) g_ram[i] = static_cast<uint8_t>(i * 13);
    g_cpu.D[3] = 0x12345678;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.SR = 0x2500;
    g_z80.a = 0x42;
    g_z80.pc = 0x0123;
    // The Z80 registers exist in two records. Without this copy, a and pc would be set in g_z80
    // alone, a mismatch that no span leaves behind.
    z80_regs_to_core(g_z80, g_machine.z80);  // as every Z80 span leaves them
    g_snd_frame = 9;
    g_snd_line = 200;
    s_pending_68k_stall = 17;
    g_frame_count = 8;
    g_cycle_accumulator = 123456;
    s_yield_site = kYieldInterrupt;
    s_irq_cycle_debt = 300;
    s_irq_cycle_debt_level = 6;
    s_own_hint_latched = 1;
    g_rte_pending_ptr = &s_rte_dummy;
    s_in.pad[0] = kPadStart;
    s_in.connected = 1;
    s_ticks = 8;
}

// What the state sections would carry: the machine section through its own
// save, everything else as the enumeration lists it.
struct Saved {
    std::vector<uint8_t> machine;
    std::map<std::string, std::vector<uint8_t>> vars;
};

Saved save_state() {
    Saved s;
    // A call with a null buffer returns the size needed, which sizes the real save.
    s.machine.resize(machine_rb_save(nullptr, 0));
    // EXPECT, since a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(machine_rb_save(s.machine.data(), s.machine.size()), s.machine.size());
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            // g_z80 and the other machine variables are left out here because machine_rb_save
            // stands for their whole section.
            if (!state_var_saved(v) || v.section == kStateMachine) return;
            const auto *p = static_cast<const uint8_t *>(v.address);
            static_cast<Saved *>(user)->vars[v.name].assign(p, p + v.size);
        },
        &s);
    return s;
}

void load_state(const Saved &s) {
    // A failure here returns from load_state only; the calling test goes on and its digest
    // comparison runs too.
    ASSERT_EQ(machine_rb_load(s.machine.data(), s.machine.size()), 1);
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            // Must stay the same filter as in save_state, or the lookup below throws for a name
            // that was not stored.
            if (!state_var_saved(v) || v.section == kStateMachine) return;
            const auto &bytes = static_cast<const Saved *>(user)->vars.at(v.name);
            std::memcpy(v.address, bytes.data(), v.size);
        },
        const_cast<Saved *>(&s));
}

TEST_F(RuntimeState, SavedResetLoadedGivesTheSameDigest) {
    const uint64_t at_reset = runtime_state_digest();
    run_into_a_state();
    const uint64_t before = runtime_state_digest();
    // If the digest did not move, the comparisons after the load would prove nothing.
    EXPECT_NE(before, at_reset);
    EXPECT_EQ(runtime_state_digest(), before) << "digest of an unchanged machine";

    const Saved s = save_state();
    runtime_reset_all();
    // Shows the state is really gone, so the match after loading comes from load_state.
    EXPECT_EQ(runtime_state_digest(), at_reset);
    load_state(s);
    EXPECT_EQ(runtime_state_digest(), before);
    const Saved again = save_state();
    EXPECT_EQ(again.machine, s.machine);
    // Comparing each variable names the one that differs, which a digest cannot.
    for (const auto &[name, bytes] : s.vars) EXPECT_EQ(again.vars.at(name), bytes) << name;
}

// The visitor hands out exactly the bytes of the saved section, the host
// pointers and reserved fields as zeros, whatever the live record holds.
TEST_F(RuntimeState, MachineSectionVisitGivesTheSavedBytes) {
    run_into_a_state();
    // Static so that the callback, which captures nothing, can reach it.
    static std::vector<uint8_t> visited;
    auto visit = [] {
        visited.clear();
        machine_rb_visit(
            [](const void *data, size_t size, void *) {
                const auto *p = static_cast<const uint8_t *>(data);
                // The pieces are joined in visiting order, so the visitor must hand them out in
                // the order of the saved layout.
                visited.insert(visited.end(), p, p + size);
            },
            nullptr);
        return visited;
    };
    std::vector<uint8_t> saved(machine_rb_save(nullptr, 0));
    ASSERT_EQ(machine_rb_save(saved.data(), saved.size()), saved.size());
    EXPECT_EQ(visit(), saved);
    // Reserved bytes and host pointers scribbled: still stored as zeros.
    g_machine.vdp.reserved2[3] = 0x77;
    g_machine.bus.reserved1[0] = 0x55;
    // Real memory changes as well, so the second comparison also shows that both paths read the
    // live record.
    g_machine.vdp.vram[0x1234] ^= 0xFF;
    g_machine.bus.z80_ram[0x10] ^= 0xFF;
    ASSERT_EQ(machine_rb_save(saved.data(), saved.size()), saved.size());
    EXPECT_EQ(visit(), saved);
    // The saved bytes follow the layout of MachineState from offset 0, so the scribbled 0x77 would
    // appear at this position.
    EXPECT_EQ(saved[offsetof(MachineState, vdp) + offsetof(GvdpState, reserved2) + 3], 0);
}

TEST_F(RuntimeState, DigestCoversEverySavedVariableAndNoRunBookkeeping) {
    run_into_a_state();
    const uint64_t before = runtime_state_digest();
    struct Probe {
        uint64_t before;
    } probe{before};
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            const uint64_t base = static_cast<Probe *>(user)->before;
            auto *p = static_cast<uint8_t *>(v.address);
            // One bit of the first byte is enough to show whether the variable counts. It is
            // flipped back before the next variable, so the same base digest serves for all of
            // them.
            p[0] ^= 0x80;
            const uint64_t flipped = runtime_state_digest();
            p[0] ^= 0x80;
            if (state_var_saved(v)) EXPECT_NE(flipped, base) << v.name << " is not in the digest";
            else EXPECT_EQ(flipped, base) << v.name << " is bookkeeping, not state";
        },
        &probe);
    // Confirms that every probe was undone.
    EXPECT_EQ(runtime_state_digest(), before);
}

}  // namespace
}  // namespace rt_test
