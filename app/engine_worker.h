// Engine worker: one background thread with a single job slot. Each user of
// background work owns one; none exists on a single-CPU machine, and the
// user then does the work itself.
#pragma once

#include <cstdint>

#include <SDL.h>

extern "C" {

typedef void (*EngineJob)(uintptr_t argument);

struct EngineWorker {
    SDL_Thread *thread;
    SDL_mutex *mutex;
    SDL_cond *cond;
    EngineJob job;
    uintptr_t argument;
    uint32_t stop;
    uint64_t completed;
};

EngineWorker *genesis_worker_create(void);
// Posts a job, waiting first for the slot to empty (single submitter).
void genesis_worker_post(EngineWorker *w, EngineJob job, uintptr_t argument);
void genesis_worker_wait_idle(EngineWorker *w);
int genesis_worker_idle(EngineWorker *w);
// Stops and joins the thread, frees the record; a running job finishes first.
void genesis_worker_destroy(EngineWorker *w);

void execute_shadow_jobs(EngineJob job1, uintptr_t argument1, EngineJob job2, uintptr_t argument2,
                         EngineWorker *worker);

// The FM-shadow worker and the executor the mixer calls through.
typedef void (*ShadowExecutor)(EngineJob, uintptr_t, EngineJob, uintptr_t, EngineWorker *);
extern EngineWorker *s_shadow_worker;
extern ShadowExecutor s_executor;
extern EngineWorker *s_executor_context;
// Creates the FM-shadow worker and installs the executor, in the mixer too
// (clean-up takes it out of the mixer again, so the mixer's copy never
// outlives the worker); 1 when a worker exists.
int shadow_worker_install(void);
void shadow_worker_cleanup(void);

// Test seam: the CPU count genesis_worker_create sees (0 = ask SDL).
void genesis_worker_set_cpu_count_for_test(int count);
}
