// Game fiber on Boost.Context. The coroutine's context lives in the header
// page of one anonymous mapping [header | guard | stack]; the stack above the
// inaccessible guard is handed to Boost through an allocator that never
// allocates, so the runtime owns the memory, the guard and their lifetime.
// The mapping is asked for at one fixed address and the fiber records are
// static, so a parked stack of one run holds the same addresses in the next
// run of the same (position-dependent) program: what lets a state file's
// place in the game's code come back in a later run.
#include "runtime/schedule/fiber.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/context/fiber.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/cpu.h"
#include "runtime/dispatch_frame.h"
#include "runtime/idle/idle_skip.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber_vars.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"

// AddressSanitizer is told about every stack switch (gcc and clang name it
// differently).
#if defined(__SANITIZE_ADDRESS__)
#define TVXQ_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVXQ_FIBER_ASAN 1
#endif
#endif
#if defined(TVXQ_FIBER_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace ctx = boost::context;

extern "C" {
uint32_t g_budget_quiet_until;
Fiber *s_thread;
Fiber *s_main_fiber;
Fiber *s_game_fiber;
Fiber *s_current;
}

namespace {

// The two fiber records live in static storage: the game fiber's own stack
// holds a pointer to its record (Boost's entry record captures it).
Fiber s_thread_record;
Fiber s_game_record;

constexpr size_t kMinCoroStack = 32 * 1024;
constexpr uint64_t kInsnWatchdog = 19999999;
constexpr uint32_t kBudgetChecksFrom = 255711;  // two frames of 262 x 488 cycles, minus one

// Laid at the start of the fiber's header page.
struct CoroHeader {
    alignas(16) ctx::fiber game;  // the suspended game side
    ctx::fiber caller;            // the suspended main side, while the game runs
    void *asan_fake_stack;        // the game side's fake stack across a switch
    const void *main_bottom;      // the main side's stack, as the sanitizer saw it
    size_t main_size;
};
static_assert(sizeof(CoroHeader) + 128 <= 4096, "context fits the header page");

struct FiberStackAllocator {
    Fiber *fiber;
    ctx::stack_context allocate() {
        ctx::stack_context sc;
        sc.size = fiber->stack_high - fiber->stack_low;
        sc.sp = reinterpret_cast<void *>(fiber->stack_high);
        return sc;
    }
    void deallocate(ctx::stack_context &) noexcept {}  // the mapping belongs to the Fiber
};

inline CoroHeader *header_of(Fiber *f) { return static_cast<CoroHeader *>(f->coroutine); }

inline size_t round_up(size_t n, size_t page) { return (n + page - 1) / page * page; }

[[noreturn]] void fiber_mco_entry(Fiber *f) {
    f->entry(f->entry_arg);
    fiber_fatal("fiber entry returned (it is contracted to loop forever)");
}

void minicoro_error(const char *text) { std::fprintf(stderr, "[fiber] minicoro: %s\n", text); }

void release_mapping(Fiber *f) {
    if (f->map_base) munmap(f->map_base, f->map_len);
    f->map_base = nullptr;
    f->coroutine = nullptr;
}

// The heap floor: one byte in a section of its own, which the program's link
// places at 4 GiB (see the top CMakeLists.txt), so the heap begins above every
// 32-bit value. Nothing reads it.
__attribute__((section(".heap_floor"), used)) const volatile char heap_floor[1] = {1};

// The game fiber's mapping, at kFiberFixedBase when that range is free (an
// older kernel that takes the address as a hint may place it elsewhere).
void *map_fiber(size_t len) {
#if defined(MAP_FIXED_NOREPLACE)
    void *want = reinterpret_cast<void *>(kFiberFixedBase);
    void *at = mmap(want, len, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (at != MAP_FAILED) return at;
#endif
    return mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

}  // namespace

void fiber_fatal(const char *message) {
    std::fprintf(stderr, "[fiber] FATAL: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

void as_created(const char *name) {
    char text[128];
    std::snprintf(text, sizeof text, "%s on the currently running fiber", name);
    fiber_fatal(text);
}

void fiber_refuse_shadow_stacks() {
#if defined(__x86_64__) && defined(SYS_arch_prctl)
    constexpr int kArchShstkStatus = 0x5005;
    constexpr unsigned long kArchShstkShstk = 1ul;
    unsigned long features = 0;
    if (syscall(SYS_arch_prctl, kArchShstkStatus, &features) == 0 && (features & kArchShstkShstk))
        fiber_fatal(
            "user shadow stacks (CET SHSTK) are enabled for this process; the game "
            "fiber's context switch is incompatible with them. Build the runner with "
            "-fcf-protection=none or disable glibc.cpu.x86_shstk.");
#endif
}

int fiber_init_coro(Fiber *f) {
    if (!f || !f->map_base) {
        minicoro_error("attempt to initialize an invalid coroutine");
        return -1;
    }
    uintptr_t header_end = reinterpret_cast<uintptr_t>(f->map_base) + f->header_size;
    if (f->stack_high - header_end < kMinCoroStack || f->stack_high <= f->stack_low) {
        minicoro_error("coroutine stack size is too small");
        return -1;
    }
    if (f->header_size < sizeof(CoroHeader) + 128) {
        minicoro_error("coroutine size is invalid");
        return -1;
    }
    // A previous context in the header is abandoned, never unwound: the old
    // native frames on the stack are simply overwritten by the new start.
    auto *hdr = static_cast<CoroHeader *>(f->map_base);
    std::memset(static_cast<void *>(hdr), 0, sizeof(CoroHeader));
    new (&hdr->caller) ctx::fiber();
    new (&hdr->game) ctx::fiber(
        std::allocator_arg, FiberStackAllocator{f}, [f](ctx::fiber &&caller) -> ctx::fiber {
            CoroHeader *h = header_of(f);
            h->caller = std::move(caller);
#if defined(TVXQ_FIBER_ASAN)
            __sanitizer_finish_switch_fiber(nullptr, &h->main_bottom, &h->main_size);
#endif
            fiber_mco_entry(f);
        });
    f->coroutine = hdr;
    f->state = kFiberSuspended;
    return 0;
}

// Game fibers created in this process: a position kept from one fiber is
// never put onto another that happens to get the same mapping.
static uint64_t s_fiber_generation;

int create_game_fiber(uint32_t address) {
    s_game_fiber_resume_pc = address & 0xFFFFFF;
    long pg = sysconf(_SC_PAGESIZE);
    size_t page = pg > 0 ? static_cast<size_t>(pg) : 4096;
    Fiber *f = &s_game_record;
    // A fiber made again over one that still exists abandons the old one
    // (never the one running): its mapping goes, its context is not unwound.
    if (f->map_base && s_current != f) release_mapping(f);
    *f = Fiber{};
    {
        f->magic = kFiberMagic;
        f->page_size = page;
        f->entry = game_fiber_func;
        f->entry_arg = nullptr;
        f->guard_size = round_up(kFiberGuardBytes > page ? kFiberGuardBytes : page, page);
        f->header_size = round_up(kFiberHeaderBytes, page);
        size_t stack = round_up(kFiberStackBytes, page);
        f->map_len = f->header_size + f->guard_size + stack;
        void *base = map_fiber(f->map_len);
        if (base != MAP_FAILED) {
            f->map_base = base;
            uintptr_t b = reinterpret_cast<uintptr_t>(base);
            if (mprotect(static_cast<char *>(base) + f->header_size, f->guard_size, PROT_NONE) ==
                0) {
                f->stack_low = b + f->header_size + f->guard_size;
                f->stack_high = b + f->map_len;
                if (fiber_init_coro(f) == 0) {
                    s_game_fiber = f;
                    s_game_running = 1;
                    s_game_stack_top = nullptr;  // the body has not run on this fiber
                    ++s_fiber_generation;
                    return 1;
                }
            }
            release_mapping(f);
        }
        *f = Fiber{};
    }
    s_game_fiber = nullptr;
    std::fputs("glue: fiber_create failed\n", stderr);
    s_game_fiber_resume_pc = 0;
    s_game_running = 0;
    return 0;
}

void fiber_convert_thread() {
    fiber_refuse_shadow_stacks();
    // The thread's record is static storage, not an allocation: the
    // conversion cannot fail, so it has no failure message.
    if (!s_thread) {
        Fiber *t = &s_thread_record;
        *t = Fiber{};
        t->magic = kFiberMagic;
        t->kind = 1;
        t->state = kFiberRunning;
        s_thread = t;
        s_current = t;
    }
    s_main_fiber = s_thread;
    if (create_game_fiber(0))
        std::fprintf(stderr, "[fiber] game stack %zu bytes (engine-owned, committed, guard page)\n",
                     static_cast<size_t>(s_game_fiber->stack_high - s_game_fiber->stack_low));
}

namespace {

// Until the budget runs out every check of this run of the game fiber
// would find what a check at `now` found, as long as nothing is recorded
// and no interrupt is latched (both change only where the gate is shut),
// every check is one the scheduler's chunk makes, cycles are charged one
// to one and neither the instruction watchdog nor the accumulator can be
// reached in between (every instruction charges at least one cycle). A
// batched run that ends below the gate fits the budget too.
void open_quiet_gate(uint32_t now) {
    const NativeRegisterBudget &b = g_native_register_budget;
    const uint32_t left = static_cast<uint32_t>(b.remaining);
    if (b.chunk_mode && b.divisor < 2 && !b.interrupt_service && !g_idle_recording &&
        !scheduler_vint_latched() && s_game_fiber && s_current == s_game_fiber &&
        g_cycle_accumulator > kBudgetChecksFrom && left <= ~g_cycle_accumulator && left <= ~now &&
        g_native_insn_count - b.insn_base + left <= kInsnWatchdog)
        g_budget_quiet_until = now + left;
}

// A fiber that gave up its line at a budget check goes on from that check's
// return, and the next check it makes is the first of its new chunk: with
// the budget just granted (stamp now, cycles left) and no interrupt latched
// that check would only open the gate, so the gate opens here.
void open_quiet_gate_at_resume() {
    const NativeRegisterBudget &b = g_native_register_budget;
    const uint32_t now = g_audio_cycle_counter;
    if (s_yield_site == kYieldBudget && b.remaining > 0 && b.stamp == now) open_quiet_gate(now);
}

// open_quiet_gate_at_resume where scheduler_next_line_here has just granted
// the next line's chunk in place, with what its tests find there left out:
// the grant set the chunk (chunk mode, divisor 1, a whole line left, stamp
// now, the instruction run restarted) outside interrupt service, on the
// game fiber, and the fiber goes on only with nothing recorded and no
// interrupt latched. Only the tests on the counters remain.
void open_quiet_gate_granted() {
    const uint32_t now = g_audio_cycle_counter;
    const uint32_t left = static_cast<uint32_t>(g_native_register_budget.remaining);
    if (g_cycle_accumulator > kBudgetChecksFrom && left <= ~g_cycle_accumulator && left <= ~now)
        g_budget_quiet_until = now + left;
}

}  // namespace

void fiber_switch(Fiber *target) {
    if (!target || target == s_current) return;
    budget_settle();
    if (!s_current || target->magic != kFiberMagic)
        fiber_fatal("fiber_switch with an unconverted thread or invalid target");
    Fiber *from = s_current;
    if (from->kind == 1 && target->kind == 0) {
        s_current = target;
        if (!target->coroutine) {
            minicoro_error("attempt to resume an invalid coroutine");
            fiber_fatal("Invalid coroutine");
        }
        if (target->state != kFiberSuspended) {
            minicoro_error("attempt to resume a coroutine that is not suspended");
            fiber_fatal("Coroutine not suspended");
        }
        target->state = kFiberRunning;
        open_quiet_gate_at_resume();
        CoroHeader *h = header_of(target);
#if defined(TVXQ_FIBER_ASAN)
        void *main_fake = nullptr;
        __sanitizer_start_switch_fiber(&main_fake, reinterpret_cast<void *>(target->stack_low),
                                       target->stack_high - target->stack_low);
#endif
        h->game = std::move(h->game).resume();
#if defined(TVXQ_FIBER_ASAN)
        __sanitizer_finish_switch_fiber(main_fake, nullptr, nullptr);
#endif
        s_current = from;
        return;
    }
    if (from->kind == 0 && target->kind == 1) {
        if (!from->coroutine) {
            minicoro_error("attempt to yield an invalid coroutine");
            fiber_fatal("Invalid coroutine");
        }
        char probe;
        uintptr_t sp = reinterpret_cast<uintptr_t>(&probe);
        if (sp < from->stack_low || sp >= from->stack_high) {
            minicoro_error("coroutine stack overflow, try increasing the stack size");
            fiber_fatal("Stack overflow");
        }
        if (from->state != kFiberRunning) {
            minicoro_error("attempt to yield a coroutine that is not running");
            fiber_fatal("Coroutine not running");
        }
        from->state = kFiberSuspended;
        CoroHeader *h = header_of(from);
#if defined(TVXQ_FIBER_ASAN)
        __sanitizer_start_switch_fiber(&h->asan_fake_stack, h->main_bottom, h->main_size);
#endif
        h->caller = std::move(h->caller).resume();
        // Resumed: the resumer set s_current and the running state.
#if defined(TVXQ_FIBER_ASAN)
        h = header_of(from);
        __sanitizer_finish_switch_fiber(h->asan_fake_stack, &h->main_bottom, &h->main_size);
#endif
        return;
    }
    fiber_fatal("unsupported switch (only thread <-> created fiber)");
}

void game_fiber_func(void *) {
    volatile char probe = 0;
    s_game_stack_last_report = 0;
    s_game_stack_top = const_cast<char *>(&probe);
    if (s_game_fiber_resume_pc != 0) {
        uint32_t address = s_game_fiber_resume_pc;
        s_game_fiber_resume_pc = 0;
        g_machine_links.recomp_call_addr(address);
        std::fprintf(stderr, "[GAME] %s resume/dispatch returned unexpectedly!\n", "TVXQ77");
    } else {
        g_cpu.SR = 0x2700;
        g_cpu.A[7] = uint32_t(g_rom[0]) << 24 | uint32_t(g_rom[1]) << 16 | uint32_t(g_rom[2]) << 8 |
                     g_rom[3];
        g_machine_links.tvxq77_call_entry_point();
        std::fprintf(stderr, "[GAME] %s entry point returned unexpectedly!\n", "TVXQ77");
    }
    for (;;) {
        s_yield_site = kYieldEntryReturned;
        fiber_switch(s_main_fiber);
    }
}

void glue_restart_game_fiber(uint32_t address) {
    if (!s_main_fiber) return;
    if (s_current != s_main_fiber) {
        std::fputs("glue: glue_restart_game_fiber called off the scheduler fiber\n", stderr);
        std::abort();
    }
    s_game_running = 0;
    idle_skip_forget();
    NativeRegisterBudget &b = g_native_register_budget;
    b.chunk_mode = 0;
    b.divisor = 1;
    b.remaining = 0;
    scheduler_clear_irq_debt();
    s_watchdog_counter = 0;
    fiber_clear_vblank_marks();
    g_cycle_accumulator = 0;
    g_audio_cycle_counter = 0;
    s_game_stack_top = nullptr;
    s_game_stack_last_report = 0;
    if (g_rte_pending_ptr) *g_rte_pending_ptr = 0;
    s_yield_site = kYieldNone;
    if (!s_game_fiber) {
        if (create_game_fiber(address)) {
            g_recomp_native_frame = nullptr;
            std::fprintf(stderr, "[fiber] restarted game fiber at $%06X\n", address & 0xFFFFFF);
        }
        return;
    }
    Fiber *f = s_game_fiber;
    if (f->state != kFiberSuspended && f->state != kFiberDead) {
        minicoro_error("attempt to uninitialize a coroutine that is not dead or suspended");
        std::fputs("glue: game fiber reset failed\n", stderr);
        return;
    }
    f->state = kFiberDead;
    f->entry = game_fiber_func;
    f->entry_arg = nullptr;
    if (fiber_init_coro(f) != 0)
        fiber_fatal("fiber_reset could not re-initialise the coroutine in place");
    s_game_running = 1;
    s_game_fiber_resume_pc = address & 0xFFFFFF;
    g_recomp_native_frame = nullptr;
    std::fprintf(stderr, "[fiber] restarted game fiber at $%06X\n", address & 0xFFFFFF);
}

// Boost keeps a suspended context as the one stack pointer at which the
// switch saved its registers; that pointer is the whole context.
static_assert(sizeof(ctx::fiber) == sizeof(uintptr_t),
              "a suspended fiber is its saved stack pointer");

bool game_fiber_parked(FiberParked *out) {
    Fiber *f = s_game_fiber;
    if (!f || f->magic != kFiberMagic || !f->coroutine) return false;
    if (s_current == f) as_created("fiber_snapshot_bound");
    if (f->state != kFiberSuspended) return false;
    uintptr_t sp;
    std::memcpy(&sp, static_cast<const void *>(&header_of(f)->game), sizeof sp);
    if (sp < f->stack_low || sp >= f->stack_high) return false;
    out->stack_low = f->stack_low;
    out->stack_high = f->stack_high;
    out->saved_sp = sp;
    return true;
}

bool game_fiber_repark(uintptr_t saved_sp) {
    idle_skip_forget();
    Fiber *f = s_game_fiber;
    if (!f || f->magic != kFiberMagic || !f->coroutine) return false;
    if (s_current == f) as_created("fiber_snapshot_load");
    if (f->state != kFiberSuspended || saved_sp < f->stack_low || saved_sp >= f->stack_high)
        return false;
    std::memcpy(static_cast<void *>(&header_of(f)->game), &saved_sp, sizeof saved_sp);
    return true;
}

void fiber_destroy() {
    Fiber *f = s_game_fiber;
    if (f && f->magic == kFiberMagic) {
        if (s_current == f) as_created("fiber_destroy");
        if (f->state != kFiberSuspended && f->state != kFiberDead)
            minicoro_error("attempt to uninitialize a coroutine that is not dead or suspended");
        else f->state = kFiberDead;
        // The suspended context is abandoned with its mapping, not unwound.
        release_mapping(f);
        *f = Fiber{};
        s_game_fiber = nullptr;
    }
    if (s_thread && s_current == s_thread) {
        *s_thread = Fiber{};
        s_thread = nullptr;
        s_current = nullptr;
    }
    s_main_fiber = nullptr;
    s_game_running = 0;
}

bool game_fiber_exists() { return s_game_fiber != nullptr; }

bool game_fiber_mapping(uintptr_t *base, size_t *length) {
    const Fiber *f = s_game_fiber;
    if (!f || f->magic != kFiberMagic || !f->map_base) return false;
    *base = reinterpret_cast<uintptr_t>(f->map_base);
    *length = f->map_len;
    return true;
}

bool game_fiber_at_fixed_address() {
    uintptr_t base = 0;
    size_t length = 0;
    return game_fiber_mapping(&base, &length) && base == kFiberFixedBase;
}

uint64_t game_fiber_generation() { return s_fiber_generation; }

void fiber_yield_poll(const char *reason) {
    if (g_native_register_budget.interrupt_service || !s_main_fiber) return;
    s_watchdog_counter = 0;
    game_stack_note(reason);
    s_yield_site = kYieldInterrupt;
    fiber_switch(s_main_fiber);
}

void game_stack_note_at(const char *reason, const void *address) {
    uintptr_t top = reinterpret_cast<uintptr_t>(s_game_stack_top);
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    size_t used = top > at ? top - at : at - top;
    if (used >= s_game_stack_last_report + (1u << 20) || used > kFiberStackRunaway) {
        std::fprintf(stderr, "[STACK] reason=%s used=%zu frame=%lu a7=%06X vblank_service=%d\n",
                     reason, used, static_cast<unsigned long>(g_frame_count), g_cpu.A[7] & 0xFFFFFF,
                     int(g_native_register_budget.interrupt_service));
        s_game_stack_last_report = used;
        if (used > kFiberStackRunaway) {
            char text[128];
            std::snprintf(text, sizeof text, "game fiber stack runaway: %zu bytes used at %s", used,
                          reason);
            g_machine_links.crash_report_dump_persistent(text, 0, 0, g_frame_count);
            std::fflush(stderr);
            std::exit(2);
        }
    }
}

void game_stack_note(const char *reason) {
    if (!s_game_stack_top || !s_game_fiber || s_current != s_game_fiber) return;
    volatile char probe = 0;
    game_stack_note_at(reason, const_cast<const char *>(&probe));
}

namespace {

// game_stack_note at the budget check that ends a chunk, with the test that
// nearly always finds nothing to report in line: the report itself (and the
// stop of a runaway) is game_stack_note_at's.
[[gnu::always_inline]] inline void budget_stack_note() {
    if (!s_game_fiber || s_current != s_game_fiber) return;
    volatile char probe = 0;
    const uintptr_t top = reinterpret_cast<uintptr_t>(s_game_stack_top);
    const uintptr_t at = reinterpret_cast<uintptr_t>(const_cast<const char *>(&probe));
    const size_t used = top > at ? top - at : at - top;
    if (used >= s_game_stack_last_report + (1u << 20) || used > kFiberStackRunaway)
        game_stack_note_at("cycle-budget", const_cast<const char *>(&probe));
}

}  // namespace

extern "C" void check_cycle_budget(void) {
    if (g_idle_recording) idle_note_check();
    NativeRegisterBudget &b = g_native_register_budget;
    uint32_t now = g_audio_cycle_counter;
    if (b.stamp < now) b.remaining -= static_cast<int32_t>(now - b.stamp);
    b.stamp = now;
    g_budget_quiet_until = 0;
    if (b.remaining <= 0) {
        s_watchdog_counter = 0;
        if (g_idle_recording) idle_note_budget_yield();
        if (s_game_stack_top && s_game_running) budget_stack_note();
        s_yield_site = kYieldBudget;
        if (scheduler_next_line_here()) {
            open_quiet_gate_granted();  // as the resume would
            return;
        }
        fiber_switch(s_main_fiber);
        return;
    }
    if (scheduler_vint_latched() && !scheduler_irq_in_progress() && sr_mask() <= 5) {
        s_watchdog_counter = 0;
        s_yield_site = kYieldInterrupt;
        fiber_switch(s_main_fiber);
        return;
    }
    open_quiet_gate(now);
}

extern "C" void budget_settle(void) {
    if (g_budget_quiet_until == 0) return;
    g_budget_quiet_until = 0;
    NativeRegisterBudget &b = g_native_register_budget;
    if (b.interrupt_service) {
        // A handler's gate left out no budget check, and its checks test
        // the instruction watchdog alone: it opens again from here.
        budget_open_for_service();
        return;
    }
    const uint32_t now = g_audio_cycle_counter;
    if (b.stamp < now) b.remaining -= static_cast<int32_t>(now - b.stamp);
    b.stamp = now;
}

namespace {

[[noreturn]] void instruction_watchdog(uint64_t insns) {
    char reason[128];
    std::snprintf(reason, sizeof reason, "instruction watchdog: %llu native insns without yielding",
                  static_cast<unsigned long long>(insns));
    const GbusState &bus = g_machine.bus;
    int nonzero = 0;
    for (uint8_t byte : bus.z80_ram) nonzero += byte != 0;
    uint16_t pc = g_machine.z80.pc;
    std::fprintf(stderr,
                 "[OWN-DIAG] cpuPC=$%06X z80pc=$%04X z80_run=%d busreq=%d reset_off=%d bank=$%03X "
                 "nz_z80ram=%d ram_F00D=$%02X ram_F00A=$%02X%02X\n",
                 g_cpu.PC & 0xFFFFFF, pc, bus.reset_released == 1 && bus.busreq_held == 0,
                 bus.busreq_held, bus.reset_released, bus.z80_bank, nonzero, g_ram[0xF00D],
                 g_ram[0xF00A], g_ram[0xF00B]);
    std::fputs("[OWN-DIAG] z80_ram[0..0x1F]:", stderr);
    for (int i = 0; i < 32; ++i) std::fprintf(stderr, " %02X", bus.z80_ram[i]);
    std::fprintf(stderr, "  | around z80pc[$%04X-8..+8]:", pc);
    for (int i = int(pc) - 8; i <= int(pc) + 8; ++i)
        if (i >= 0 && i < 8192) std::fprintf(stderr, " %02X", bus.z80_ram[i]);
    std::fputc('\n', stderr);
    g_machine_links.crash_report_dump_persistent(reason, 0, 0, g_frame_count);
    std::fputs("\n  Bus access history is absent from this build.\n", stderr);
    std::fflush(stderr);
    std::exit(2);
}

}  // namespace

void budget_close_for_service() { g_budget_quiet_until = 0; }

void fiber_clear_vblank_marks() {
    s_vblank_fired_this_frame = 0;
    s_vblank_executed_this_frame = 0;
}

void budget_open_for_service() {
    // A handler's checks test the instruction watchdog and nothing else:
    // the gate stays below the point where it could fire, and below the
    // counters' wrap.
    const NativeRegisterBudget &b = g_native_register_budget;
    const uint32_t now = g_audio_cycle_counter;
    const uint64_t run = g_native_insn_count - b.insn_base;
    if (!b.interrupt_service || g_idle_recording || run >= kInsnWatchdog) return;
    uint64_t room = kInsnWatchdog - run;
    if (room > ~g_cycle_accumulator) room = ~g_cycle_accumulator;
    if (room > ~now) room = ~now;
    g_budget_quiet_until = room ? now + static_cast<uint32_t>(room) : 0;
}

extern "C" void glue_check_vblank(void) {
    NativeRegisterBudget &b = g_native_register_budget;
    uint64_t insns = g_native_insn_count - b.insn_base;
    if (insns > kInsnWatchdog) instruction_watchdog(insns);
    if (b.chunk_mode && !b.interrupt_service && g_cycle_accumulator > kBudgetChecksFrom)
        check_cycle_budget();
}

extern "C" int genesis_native_register_span_ready(uint32_t s) {
    const NativeRegisterBudget &b = g_native_register_budget;
    constexpr uint32_t kEarly = 255712;
    if (g_vblank_threshold <= kEarly && g_cycle_accumulator < g_vblank_threshold &&
        s < g_vblank_threshold - g_cycle_accumulator)
        return 1;
    if (g_native_insn_count - b.insn_base >= 19999998) return 0;
    if (s >= ~g_cycle_accumulator || s >= ~g_audio_cycle_counter) return 0;
    if (!b.chunk_mode || b.interrupt_service) return 1;
    if (g_cycle_accumulator < kEarly) return s < kEarly - g_cycle_accumulator ? 1 : 0;
    if (b.divisor < 2 && b.remaining > 0 && g_audio_cycle_counter >= b.stamp) {
        uint32_t spent = g_audio_cycle_counter - b.stamp;
        uint32_t left = static_cast<uint32_t>(b.remaining);
        return spent < left && s < left - spent ? 1 : 0;
    }
    return 0;
}
