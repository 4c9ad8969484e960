// What the scheduler and the frame step ask of the bus as they run a frame:
// the Z80 reset when the Z80 is about to run with it armed, and the clears of
// the accessors' runs at a chunk grant, an interrupt entry and a frame's
// start. The bus's own functions, named by the runtime's wiring
// (runtime/inner_links.cpp), so that the scheduler stands below the bus.
#pragma once

struct SchedulerBus {
    void (*z80_reset_now)();
    void (*clear_noprogress_run)();  // glue_clear_noprogress_run
    void (*clear_poll_runs)();       // glue_clear_poll_runs
};

extern const SchedulerBus g_scheduler_bus;
