// Wait loops without running every pass. A guest loop that only reads work
// RAM and ROM, writes nothing that changes memory and comes back to the same
// call site with the same registers does the same thing on every pass until
// an interrupt or the Z80 changes what it reads. Such a loop is recognised at
// its call sites; one pass is recorded (the time of every budget check in
// it), and from then on the game fiber sleeps at the call site while the
// scheduler spends each line's budget on the recorded passes. Before anything
// can see or change the loop's state (an interrupt, the Z80 writing through
// its bank window, the end of the frame) the fiber is woken: the passes slept
// are charged in whole, and the pass in progress runs for real through the
// same line budgets, so that it stops where it would have stopped.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/cpu.h"

struct IdleSkipStats {
    uint64_t sleeps;       // times the fiber went to sleep at a loop's call site
    uint64_t passes;       // loop passes charged without running them
    uint64_t chunks;       // line budgets spent on recorded passes
    uint64_t divergences;  // wakes that did not end where the record said (skip then off)
};

// On unless GENESIS_IDLE_SKIP=0 at start-up.
bool idle_skip_enabled();
IdleSkipStats idle_skip_stats();
// Forgets every candidate loop (a state load, a restart, a poke).
void idle_skip_forget();

extern "C" {
extern uint32_t g_idle_epoch;     // moves whenever a watched loop may have changed
extern uint8_t g_idle_on;         // the skip is enabled
extern uint8_t g_idle_recording;  // a pass is being recorded
extern uint8_t g_idle_sleeping;   // the game fiber sleeps at a loop's call site
extern uint8_t g_idle_logging;    // the RAM a pass writes is being logged
}

// What the last visit to a call site found, by a hash of the site: the
// epoch and the data and address registers folded into one word.
struct IdleCallSeen {
    uint64_t fold;
    uint32_t epoch;
    uint32_t unused;
};
extern IdleCallSeen g_idle_calls[256];

// Something a waiting loop could notice happened (a write that changed
// memory, an I/O access, an interrupt, a yield of another kind).
inline void idle_disturb() { ++g_idle_epoch; }

// A static call site on the game fiber (before its call does anything).
void idle_visit(uint32_t site);
// The same from a subroutine call. Most calls of code that never waits
// find their site with other registers than its last visit left, or after
// something moved the epoch: neither can be the next pass of a wait loop
// through that visit. Those only note what they found in the site's entry
// and go on; a visit that finds the entry as it stands goes in. A loop with
// a call in it is found a pass later than its visits alone would find it.
// Visiting less only sleeps less, so the skip stays exact; while a pass is
// recorded or watched every visit goes in.
inline void idle_visit_call(uint32_t site) {
    IdleCallSeen &seen = g_idle_calls[(site * 0x9E3779B1u) >> 24];
    const auto *regs = reinterpret_cast<const unsigned char *>(&g_cpu);
    uint64_t fold = 0;
    for (int i = 0; i < 64; i += 8) {
        uint64_t word;
        std::memcpy(&word, regs + i, 8);
        fold ^= word;
    }
    const uint32_t now = g_idle_epoch;
    const bool other = seen.epoch != now || seen.fold != fold;
    seen.fold = fold;
    seen.epoch = now;
    if (other && !(g_idle_recording | g_idle_logging)) return;
    idle_visit(site);
}
// The head of a loop whose passes also add one constant to a counter of
// size bytes (2 or 4) at counter in work RAM, where the add is the loop's
// only access to the counter and its flags are overwritten before anything
// reads them: a pass that leaves everything else as it found it is slept
// like any other, the counter moved on by the passes slept when woken.
void idle_visit_counting(uint32_t site, uint32_t counter, int size);
// A budget check on the game fiber while a pass is recorded.
void idle_note_check();
// Recording hooks: a budget yield reset the watchdog count; the read
// before the next check went on a spin-read streak (step) or began one.
void idle_note_budget_yield();
void idle_note_spin(bool step);
// Accessor hooks: a read or a write of size bytes (1, 2, 4) at a (24 bits).
inline void idle_note_read(uint32_t a) {
    if (a >= 0x400000 && a < 0xFF0000) idle_disturb();
}
// Out of line: the bytes of a work-RAM write while a pass is watched.
void idle_log_write(uint32_t a, uint32_t value, int size);
inline void idle_note_write(uint32_t a, uint32_t value, int size) {
    if (a < 0xFF0000) idle_disturb();
    else if (g_idle_logging) idle_log_write(a, value, size);
}

// Scheduler side. idle_chunk_virtual spends the chunk just granted on the
// recorded passes (true when the fiber sleeps, so nothing was resumed);
// idle_after_resume finishes the chunk the fiber went to sleep in. Both
// test the sleep in line (the scheduler asks at every line).
void idle_spend_granted_chunk();
void idle_finish_chunk_asleep();
inline bool idle_chunk_virtual() {
    if (!g_idle_sleeping) return false;
    idle_spend_granted_chunk();
    return true;
}
inline void idle_after_resume() {
    if (g_idle_sleeping) idle_finish_chunk_asleep();
}
// Brackets a chunk the frame scheduler grants: a loop sleeps only in one.
extern "C" uint8_t g_idle_scheduler_chunk;
inline void idle_scheduler_chunk(bool granted) { g_idle_scheduler_chunk = granted ? 1 : 0; }
// Wakes the sleeping fiber where the passes would have left it.
void idle_wake();
