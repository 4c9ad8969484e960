/*
 * Keeps one fixed-length block of bytes stored under a path, with the store callback run through a
 * worker so that a submit need not wait for it. Content is copied to in_flight_copy, handed to the
 * job, and becomes committed once a later call collects a successful result. One store is in
 * flight at a time. A failed store sets failed, which nothing clears, so later submits and flushes
 * are refused.
 */
#include "state/recomp_persist.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "state/recomp_worker.h"

struct recomp_persist {
    recomp_worker *worker = nullptr;
    RecompPersistStoreFn store = nullptr;
    RecompPersistCompletedFn completed = nullptr;
    void *user = nullptr;
    std::string path;
    size_t length = 0;
    std::vector<uint8_t> committed;
    std::vector<uint8_t> in_flight_copy;
    bool in_flight = false;
    int last_result = 0;  // written by the store's thread, read after the collect
    bool failed = false;
    bool worker_made = false;
};

namespace {

void persist_job(void *arg) {
    auto *p = static_cast<recomp_persist *>(arg);
    p->last_result = p->store(p->path.c_str(), p->in_flight_copy.data(), p->length) ? 1 : 0;
}

// Runs in the caller that collects the job, so the completed callback fires there and not in the
// job.
void settle(recomp_persist *p) {
    p->in_flight = false;
    if (!p->last_result) {
        p->failed = true;
        return;
    }
    p->committed = p->in_flight_copy;
    if (p->completed) p->completed(p->path.c_str(), p->committed.data(), p->length, p->user);
}

void harvest(recomp_persist *p) {
    // The busy check comes first so that polling does not wait in the join for a running store.
    if (!p->in_flight || recomp_worker_busy(p->worker)) return;
    if (!recomp_worker_join(p->worker)) p->last_result = 0;
    settle(p);
}

void harvest_waiting(recomp_persist *p) {
    if (!p->in_flight) return;
    if (!recomp_worker_join(p->worker)) p->last_result = 0;
    settle(p);
}

// Starts a store of content; the in-flight state is set before the worker
// sees it. A start that ran the job here has already finished.
void start(recomp_persist *p, const void *content) {
    if (!p->worker_made) {
        p->worker = recomp_worker_create();
        p->worker_made = true;
    }
    std::memcpy(p->in_flight_copy.data(), content, p->length);
    p->in_flight = true;
    p->last_result = 0;
    // A refused start leaves in_flight set with a zero result, so the next harvest settles it as a
    // failed store.
    if (!recomp_worker_start(p->worker, persist_job, p)) p->last_result = 0;
}

// Returns -1 after a failure, 0 when an earlier store is still running and content was not taken,
// 1 when it was started or already matches. With A committed and B in flight, submitting C gives
// 0, and the caller must offer C again.
int submit(recomp_persist *p, const void *content, bool compare) {
    if (!p || !content) return -1;
    harvest(p);
    if (p->failed) return -1;
    if (p->in_flight) return 0;
    if (compare && std::memcmp(content, p->committed.data(), p->length) == 0) return 1;
    start(p, content);
    harvest(p);
    return p->failed ? -1 : 1;
}

}  // namespace

extern "C" {

recomp_persist *recomp_persist_create(const char *path, const void *initial, size_t length,
                                      RecompPersistStoreFn store) {
    if (!path || !*path || length == 0 || !initial || !store) return nullptr;
    try {
        auto *p = new recomp_persist;
        p->store = store;
        p->path = path;
        p->length = length;
        const auto *b = static_cast<const uint8_t *>(initial);
        // The initial bytes count as already stored, so submitting the same bytes first returns 1
        // without calling store.
        p->committed.assign(b, b + length);
        p->in_flight_copy.resize(length);
        return p;
    } catch (...) {
        return nullptr;
    }
}

void recomp_persist_on_completed(recomp_persist *p, RecompPersistCompletedFn fn, void *user) {
    if (!p) return;
    p->completed = fn;
    p->user = user;
}

int recomp_persist_poll(recomp_persist *p) {
    if (!p) return 0;
    harvest(p);
    return p->failed ? 0 : 1;
}

int recomp_persist_submit(recomp_persist *p, const void *content) {
    return submit(p, content, true);
}

int recomp_persist_submit_force(recomp_persist *p, const void *content) {
    return submit(p, content, false);
}

int recomp_persist_wait(recomp_persist *p) {
    if (!p) return 0;
    harvest_waiting(p);
    return p->failed ? 0 : 1;
}

int recomp_persist_flush(recomp_persist *p, const void *content) {
    if (!p || !content) return 0;
    // Waiting first makes the comparison below run against the newest stored bytes.
    harvest_waiting(p);
    if (p->failed) return 0;
    if (std::memcmp(content, p->committed.data(), p->length) == 0) return 1;
    start(p, content);
    harvest_waiting(p);
    return p->failed ? 0 : 1;
}

int recomp_persist_destroy(recomp_persist *p) {
    if (!p) return 1;
    // The job reads p's path and copy, so it must end before p is deleted.
    harvest_waiting(p);
    const int ok = p->failed ? 0 : 1;
    recomp_worker_destroy(p->worker);
    delete p;
    return ok;
}

}  // extern "C"
