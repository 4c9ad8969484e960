/*
 * Runs jobs on a background thread through a single slot, where a non-null job means busy. The
 * worker, the submitter and idle waiters share one mutex and one condition variable.
 * execute_shadow_jobs builds on this to run two jobs side by side, and the install and clean-up
 * pair connects it to the audio mixer.
 */
#include "app/engine_worker.h"

#include <cstdio>
#include <cstdlib>

#include "audio/audio_mixer.h"

extern "C" {
EngineWorker *s_shadow_worker = nullptr;
ShadowExecutor s_executor = nullptr;
EngineWorker *s_executor_context = nullptr;
}

namespace {

int s_cpu_override = 0;

// The mixer's executor signature over the worker's.
void mixer_executor(AudioJobFn job1, uintptr_t a1, AudioJobFn job2, uintptr_t a2, void *context) {
    execute_shadow_jobs(job1, a1, job2, a2, static_cast<EngineWorker *>(context));
}

int worker_main(void *arg) {
    EngineWorker *w = (EngineWorker *)arg;
    SDL_LockMutex(w->mutex);
    for (;;) {
        if (!w->job) {
            if (w->stop) break;
            SDL_CondWait(w->cond, w->mutex);
            continue;
        }
        if (w->stop) break;  // a posted job is dropped at stop
        EngineJob job = w->job;
        uintptr_t argument = w->argument;
        // The job runs unlocked, so genesis_worker_idle can answer meanwhile.
        SDL_UnlockMutex(w->mutex);
        job(argument);
        SDL_LockMutex(w->mutex);
        w->completed++;
        // The slot is cleared only after the job has returned, so an empty slot also means the
        // work is done.
        w->job = nullptr;
        w->argument = 0;
        SDL_CondBroadcast(w->cond);
    }
    SDL_UnlockMutex(w->mutex);
    return 0;
}

// Accepts a half-built record, as calloc left unset parts null. The thread must have been joined
// or never started.
void destroy_parts(EngineWorker *w) {
    if (w->cond) SDL_DestroyCond(w->cond);
    if (w->mutex) SDL_DestroyMutex(w->mutex);
    std::free(w);
}

}  // namespace

extern "C" {

void genesis_worker_set_cpu_count_for_test(int count) { s_cpu_override = count; }

EngineWorker *genesis_worker_create(void) {
    int cpus = s_cpu_override > 0 ? s_cpu_override : SDL_GetCPUCount();
    if (cpus <= 1) return nullptr;
    EngineWorker *w = (EngineWorker *)std::calloc(1, sizeof(EngineWorker));
    if (!w) return nullptr;
    w->mutex = SDL_CreateMutex();
    w->cond = SDL_CreateCond();
    if (!w->mutex || !w->cond) {
        destroy_parts(w);
        return nullptr;
    }
    w->thread = SDL_CreateThread(worker_main, "Genesis engine work", w);
    if (!w->thread) {
        destroy_parts(w);
        return nullptr;
    }
    return w;
}

// Must not be called from inside a job: the slot stays occupied until that job returns.
void genesis_worker_wait_idle(EngineWorker *w) {
    if (!w) return;
    SDL_LockMutex(w->mutex);
    while (w->job) SDL_CondWait(w->cond, w->mutex);
    SDL_UnlockMutex(w->mutex);
}

int genesis_worker_idle(EngineWorker *w) {
    if (!w) return 1;
    SDL_LockMutex(w->mutex);
    int idle = w->job == nullptr;
    SDL_UnlockMutex(w->mutex);
    return idle;
}

// Needs a non-null worker and job; a null job would look like an empty slot.
void genesis_worker_post(EngineWorker *w, EngineJob job, uintptr_t argument) {
    genesis_worker_wait_idle(w);
    SDL_LockMutex(w->mutex);
    w->argument = argument;
    w->job = job;
    // One signal is enough: with a single submitter and an empty slot, only the worker is waiting.
    SDL_CondSignal(w->cond);
    SDL_UnlockMutex(w->mutex);
}

void genesis_worker_destroy(EngineWorker *w) {
    if (!w) return;
    genesis_worker_wait_idle(w);
    SDL_LockMutex(w->mutex);
    w->stop = 1;
    SDL_CondBroadcast(w->cond);
    SDL_UnlockMutex(w->mutex);
    // The join comes before the mutex and condition are freed, because the thread uses both until
    // it exits.
    SDL_WaitThread(w->thread, nullptr);
    destroy_parts(w);
}

// Returns once both jobs are done. With a worker, job2 runs there while job1 runs on the calling
// thread; without one, job2 runs first, then job1. Neither may rely on the other's progress.
void execute_shadow_jobs(EngineJob job1, uintptr_t a1, EngineJob job2, uintptr_t a2,
                         EngineWorker *w) {
    if (!job2) {
        if (job1) job1(a1);
        if (w) genesis_worker_wait_idle(w);
        return;
    }
    if (!w) {
        job2(a2);
        if (job1) job1(a1);
        return;
    }
    genesis_worker_post(w, job2, a2);
    if (job1) job1(a1);
    genesis_worker_wait_idle(w);
}

int shadow_worker_install(void) {
    if (!s_shadow_worker) s_shadow_worker = genesis_worker_create();
    if (!s_shadow_worker) return 0;
    s_executor = execute_shadow_jobs;
    s_executor_context = s_shadow_worker;
    audio_mixer_set_executor(mixer_executor, s_executor_context);
    return 1;
}

void shadow_worker_cleanup(void) {
    // The mixer lets go of the executor before the worker it points to is destroyed.
    if (s_executor) audio_mixer_set_executor(nullptr, nullptr);
    s_executor = nullptr;
    s_executor_context = nullptr;
    EngineWorker *w = s_shadow_worker;
    if (!w) return;
    SDL_LockMutex(w->mutex);
    unsigned long long done = w->completed;
    SDL_UnlockMutex(w->mutex);
    std::fprintf(stderr, "[Engine work] mode=shadow completed=%llu\n", done);
    genesis_worker_destroy(w);
    s_shadow_worker = nullptr;
}

}  // extern "C"
