// The runtime's own check that restoring a snapshot and re-running the same
// input gives the same machine, armed by environment switches and reporting
// on stderr ("rb_probe: ", "[rb_selftest] "):
//   GENESIS_RB_PROBE=period[:depth]  every period frames a window of depth
//       frames is recorded, restored and re-simulated, digest by digest;
//   GENESIS_RB_SELFTEST=frame        the one-byte-per-section self-test;
//   GENESIS_RB_REWIND_TEST=frame     from that frame, three restores through
//       the rewind strip 1,600 frames apart (only while the probe is armed);
//   GENESIS_RB_PROBE_STATICS=1       after each restore, list the writable
//       static data the restore did not put back;
//   GENESIS_RB_PROBE_STACKSCAN=1     after each restore, list the parked
//       game stack's words that look like heap addresses.
// The shell calls rb_probe_pre_tick before and rb_probe_post_tick after
// each frame step while rb_probe_armed() is 1, and rb_probe_report at exit.
#pragma once

#include <cstdint>

struct SimHooks;

int rb_probe_armed();
void rb_probe_pre_tick();
// hooks: what the re-simulated frames run with (the shell's pre-tick hook
// only, so nothing is presented); may be null.
void rb_probe_post_tick(const SimHooks *resim_hooks);
void rb_probe_report();
// Returns the number of failed checks (0: PASS).
int genesis_rb_selftest();
// Settings read again on the next call (tests).
void rb_probe_reset();

// A set of millisecond samples (later samples beyond the capacity are
// dropped) and its cost line "rb_probe: cost <label> n= p50= p99= max=",
// sorted in place; an empty set prints nothing.
struct RbTimingSet {
    static constexpr uint32_t kCapacity = 8192;
    double ms[kCapacity];
    uint32_t n;
};
void rb_timing_add(RbTimingSet *set, double ms);
void tset_print(const char *label, RbTimingSet *set);

struct RbProbeCounts {
    uint32_t passes, divergences, asymmetric;
    int period, depth;
};
RbProbeCounts rb_probe_counts();
