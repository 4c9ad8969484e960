/*
 * The joinable state of the thread member marks a job that has not been collected: start sets it,
 * and collect clears it by joining. Start, join and destroy go through collect, so threw and done
 * are reset before the handle is used again. run_guarded turns an exception of the job into a bool
 * on whichever thread runs it.
 */
#include "state/recomp_worker.h"

#include <cxxabi.h>

#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

struct recomp_worker {
    std::thread thread;
    std::atomic<bool> done{false};
    bool threw = false;  // written by the job's thread before done
};

namespace {

bool run_guarded(RecompWorkerJob job, void *arg) {
    try {
        job(arg);
        return true;
    } catch (abi::__forced_unwind &) {
        throw;  // a cancelled thread must finish unwinding
    } catch (...) {
        return false;
    }
}

// 1 unless the collected job threw.
int collect(recomp_worker *w) {
    if (!w->thread.joinable()) return 1;
    w->thread.join();
    // The join above orders this read after the job thread's write, so threw needs no atomic.
    const bool threw = w->threw;
    w->threw = false;
    w->done.store(false);
    return threw ? 0 : 1;
}

}  // namespace

extern "C" {

recomp_worker *recomp_worker_create(void) { return new (std::nothrow) recomp_worker; }

int recomp_worker_busy(recomp_worker *w) {
    return w && w->thread.joinable() && !w->done.load(std::memory_order_acquire) ? 1 : 0;
}

int recomp_worker_start(recomp_worker *w, RecompWorkerJob job, void *arg) {
    if (!job) return 0;
    if (!w) return run_guarded(job, arg) ? 1 : 0;
    if (!collect(w)) return 0;
    try {
        w->thread = std::thread([w, job, arg] {
            w->threw = !run_guarded(job, arg);
            // Set last: busy turns 0 once this is visible, though the thread stays joinable until
            // collected.
            w->done.store(true, std::memory_order_release);
        });
        return 1;
    } catch (const std::system_error &) {
        // No thread to be had: the job runs here.
    } catch (const std::bad_alloc &) {}
    return run_guarded(job, arg) ? 1 : 0;
}

int recomp_worker_join(recomp_worker *w) { return w ? collect(w) : 1; }

int recomp_worker_destroy(recomp_worker *w) {
    if (!w) return 1;
    const int ok = collect(w);
    delete w;
    return ok;
}

}  // extern "C"
