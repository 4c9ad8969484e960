// Keeps one fixed-size block stored in one file without stalling its owner:
// the owner submits the content, a one-job worker runs the store, and the
// owner collects the outcome later on its own thread (the completion
// callback runs there, after successful stores only). The job remembers the
// content last stored and can skip a submit equal to it. A failed store
// sticks: the owner destroys the job and creates a new one.
#pragma once

#include <cstddef>

struct recomp_persist;

extern "C" {
typedef int (*RecompPersistStoreFn)(const char *path, const void *data, size_t length);
typedef void (*RecompPersistCompletedFn)(const char *path, const void *data, size_t length,
                                         void *user);

// Null for a null or empty path, a length of 0, null content or no store.
recomp_persist *recomp_persist_create(const char *path, const void *initial, size_t length,
                                      RecompPersistStoreFn store);
void recomp_persist_on_completed(recomp_persist *p, RecompPersistCompletedFn fn, void *user);
// 1 while no store has failed.
int recomp_persist_poll(recomp_persist *p);
// 1 started (or, for submit, equal to the stored content), 0 the previous
// store still runs (the content is not taken), -1 failed.
int recomp_persist_submit(recomp_persist *p, const void *content);
int recomp_persist_submit_force(recomp_persist *p, const void *content);
// Waits for the store in flight; 1 while no store has failed.
int recomp_persist_wait(recomp_persist *p);
// Stores synchronously; 1 on success or when equal to the stored content.
int recomp_persist_flush(recomp_persist *p, const void *content);
// 1 unless a store failed (1 for null).
int recomp_persist_destroy(recomp_persist *p);
}
