// The runtime's own check that restoring a snapshot and re-running the same
// input gives the same machine, armed by environment switches and reporting
// on stderr ("rb_probe: ", "[rb_selftest] "):
//   GENESIS_RB_PROBE=period[:depth]  every period frames a window of depth
//       frames is recorded, restored and re-simulated, digest by digest;
//   GENESIS_RB_SELFTEST=frame        the one-byte-per-section self-test.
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

struct RbProbeCounts {
    uint32_t passes, divergences, asymmetric;
    int period, depth;
};
RbProbeCounts rb_probe_counts();
