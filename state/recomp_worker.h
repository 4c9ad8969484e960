// One job at a time in the background: each job runs on a thread started for
// it alone, and the handle keeps its outcome until the owner collects it.
// Starting a job first collects the previous one; when no thread can be had
// the job runs on the caller's thread, so every started job runs.
//
// A plain interface: no exception leaves it. A job that throws is caught on
// its own thread and reported as 0 by the collect that follows (the next
// start, join or destroy).
#pragma once

struct recomp_worker;

extern "C" {
typedef void (*RecompWorkerJob)(void *arg);

// Null when memory is exhausted.
recomp_worker *recomp_worker_create(void);
// 1 while a started job has not finished (0 for null or empty handles and
// for a finished job not yet collected).
int recomp_worker_busy(recomp_worker *w);
// Collects the previous job; when it had thrown, returns 0 without starting
// the new one (the handle is empty afterwards). Otherwise starts the job on
// a new thread (or runs it here, also for a null handle) and returns 1; a
// job that throws while it runs here gives 0.
int recomp_worker_start(recomp_worker *w, RecompWorkerJob job, void *arg);
// Waits for the job in flight and collects it: 1, or 0 when it threw.
int recomp_worker_join(recomp_worker *w);
// Collects the job in flight and frees the handle: 1, or 0 when it threw.
int recomp_worker_destroy(recomp_worker *w);
}
