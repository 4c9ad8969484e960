// The game fiber's own state (defined with the other listed variables by
// runtime/state/runtime_state.cpp from these lists, X(section, type, name,
// reset value)) and the fibers themselves (defined by fiber.cpp: host
// objects that the reset destroys and no section saves).
#pragma once

#include <cstddef>
#include <cstdint>

// Scheduler section: the vertical interrupt of this frame, fired and run.
#define TVXQ_STATE_FIBER_VBLANK(X)                   \
    X(Sched, uint32_t, s_vblank_fired_this_frame, 0) \
    X(Sched, uint32_t, s_vblank_executed_this_frame, 0)

// Scheduler section: whether the game runs, where it resumes, why it yielded.
#define TVXQ_STATE_FIBER_RUN(X)                   \
    X(Sched, int32_t, s_game_running, 0)          \
    X(Sched, uint32_t, s_game_fiber_resume_pc, 0) \
    X(Sched, int32_t, s_yield_site, 0)

// Scheduler section: the bus watchdog's count of accesses since the last
// yield (kBusWatchdogLimit, guest_access.h).
#define TVXQ_STATE_FIBER_WATCHDOG(X) X(Sched, int32_t, s_watchdog_counter, 0)

// Reset, not saved: the game stack's top and its last report.
#define TVXQ_STATE_FIBER_STACK(X)             \
    X(Run, void *, s_game_stack_top, nullptr) \
    X(Run, size_t, s_game_stack_last_report, 0)

struct Fiber;
extern "C" {
extern uint32_t s_vblank_fired_this_frame;
extern uint32_t s_vblank_executed_this_frame;
extern int32_t s_game_running;
extern uint32_t s_game_fiber_resume_pc;
extern int32_t s_yield_site;
extern int32_t s_watchdog_counter;
extern void *s_game_stack_top;
extern size_t s_game_stack_last_report;

extern Fiber *s_thread;
extern Fiber *s_main_fiber;  // the fiber every yield returns to
extern Fiber *s_game_fiber;
extern Fiber *s_current;  // the fiber running now
}
