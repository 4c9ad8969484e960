// The game fiber: a coroutine with the runtime's own mapped stack and guard,
// given a cycle budget for each scanline's chunk (resumed for it, or going
// on to it from the previous line's budget check where nothing needs the
// main fiber in between); the yield sites, the budget check and the
// watchdogs that stop a run that no longer yields.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kFiberMagic = 0x46494252;  // 'FIBR'
constexpr size_t kFiberHeaderBytes = 288;
constexpr size_t kFiberGuardBytes = 64 * 1024;
constexpr size_t kFiberStackBytes = 32u * 1024 * 1024;
constexpr size_t kFiberStackRunaway = 0x1BFFFFF;
// Where the game fiber's mapping is asked for: far above a position-dependent
// program, its heap and below the shared libraries and the main stack. Its
// upper 32 bits (0x5A7C) are a value guest data seldom holds (the status
// register's 0x2000 was one it often does): a stack word that packs two
// 32-bit guest values seldom looks like a pointer into the game stack,
// which a place's stack words must not point into outside what it holds.
constexpr uintptr_t kFiberFixedBase = 0x5A7C00000000;

enum FiberState : uint32_t { kFiberSuspended = 0, kFiberRunning = 1, kFiberDead = 2 };

struct Fiber {
    uint32_t magic;
    uint32_t kind;    // 1 converted main thread, 0 created fiber
    void *coroutine;  // context storage (created fibers only)
    void (*entry)(void *);
    void *entry_arg;
    void *map_base;
    size_t map_len;
    size_t header_size, page_size, guard_size;
    uintptr_t stack_low, stack_high;
    uint32_t state;  // FiberState of the coroutine
};

enum YieldSite : int {
    kYieldNone = 0,
    kYieldBudget = 2,
    kYieldSpinRead = 3,
    kYieldZ80Poll = 4,
    kYieldInterrupt = 5,
    kYieldEntryReturned = 7,
    kYieldIdle = 8,  // asleep in a wait loop (runtime/idle/idle_skip.h)
};

// Stops start-up when user shadow stacks are enabled for the process.
void fiber_refuse_shadow_stacks();
void fiber_convert_thread();
int create_game_fiber(uint32_t address);
int fiber_init_coro(Fiber *fiber);
void fiber_switch(Fiber *target);
void game_fiber_func(void *arg);
void glue_restart_game_fiber(uint32_t address);
void fiber_destroy();
// True while the game fiber exists (created and not destroyed).
bool game_fiber_exists();
// The game fiber's whole mapping [header | guard | stack]; false without one.
bool game_fiber_mapping(uintptr_t *base, size_t *length);
// True while the game fiber's mapping lies at kFiberFixedBase.
bool game_fiber_at_fixed_address();
// Counts the game fibers created so far; a restart in place keeps the count.
uint64_t game_fiber_generation();

// The parked game fiber as a snapshot of the running process sees it: its
// stack bounds and the coroutine's saved context (the stack pointer at which
// its registers were saved). False unless the game fiber exists with its
// magic and a coroutine and is suspended. Called from the game fiber itself
// it is a programming error and ends the program.
struct FiberParked {
    uintptr_t stack_low, stack_high;
    uintptr_t saved_sp;
};
bool game_fiber_parked(FiberParked *out);
// Makes the parked game fiber resume from a context game_fiber_parked gave,
// after its stack bytes have been put back. False (nothing changed) unless the
// fiber is parked and saved_sp lies within its stack.
bool game_fiber_repark(uintptr_t saved_sp);
[[noreturn]] void fiber_fatal(const char *message);
[[noreturn]] void as_created(const char *name);

// The yield of an idle loop polling memory that an interrupt handler changes
// (site 5); reason names the loop in the stack report. Nothing while a
// handler runs or before the fibers exist.
void fiber_yield_poll(const char *reason);
// The accessors' form: nothing unless the game fiber runs and its stack top is known.
void game_stack_note(const char *reason);
void game_stack_note_at(const char *reason, const void *address);

extern "C" {
void check_cycle_budget(void);
void glue_check_vblank(void);
// Brings the budget to where the checks g_budget_quiet_until let the game
// fiber leave out would have left it, and shuts that gate (guest_time.h).
// Under a handler's gate it moves no budget and opens that gate again.
void budget_settle(void);
int genesis_native_register_span_ready(uint32_t cycles);
}
// Opens the quiet gate over a handler that runs natively (interrupt
// service set): none of its checks could do anything below it but stop a
// run that no longer yields. The handler's end shuts it
// (budget_close_for_service); a settle within the handler (a transfer's
// stall) opens it again from there.
void budget_open_for_service();
void budget_close_for_service();

// What other modules read and set of the fiber's own state (fiber_vars.h).
// The variables are declared here only for the inline accessors below, which
// the bus reaches on every guest access and the scheduler on every line;
// other modules use the functions, never the names.
extern "C" {
extern int32_t s_game_running;
extern int32_t s_yield_site;
extern int32_t s_watchdog_counter;
extern Fiber *s_main_fiber;
extern Fiber *s_game_fiber;
}
// True while the game fiber runs the game.
inline bool fiber_game_running() { return s_game_running != 0; }
// The fiber every yield returns to, and the game fiber (null before they exist).
inline Fiber *fiber_main() { return s_main_fiber; }
inline Fiber *fiber_game() { return s_game_fiber; }
// Why the game fiber last yielded (a YieldSite), and its setting before a yield.
inline int fiber_yield_site() { return s_yield_site; }
inline void fiber_set_yield_site(int site) { s_yield_site = site; }
// The bus watchdog's count of accesses since the last yield: read, cleared,
// and moved by n accesses (returning the count before them).
inline int32_t fiber_watchdog_count() { return s_watchdog_counter; }
inline void fiber_watchdog_clear() { s_watchdog_counter = 0; }
inline int32_t fiber_watchdog_add(int32_t n) {
    const int32_t before = s_watchdog_counter;
    s_watchdog_counter = before + n;
    return before;
}
// Forgets this frame's vertical interrupt, fired and run (the frame's end,
// a restart of the game fiber).
void fiber_clear_vblank_marks();
