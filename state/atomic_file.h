// Durable file writes: after an operation the target holds either the whole
// new content or what it held before.
//   replace   - temporary beside the target, fsync, rename over the target
//   create    - temporary, fsync, hard link to the target (fails if it exists)
//   exclusive - the target itself is created exclusively and written in place
// The module prints nothing; callers report failures in their own words.
#pragma once

#include <cstddef>

struct recomp_atomic_file;

extern "C" {
recomp_atomic_file *recomp_atomic_file_begin(const char *path, size_t declared_size);
recomp_atomic_file *recomp_atomic_file_begin_create(const char *path, size_t declared_size);
int recomp_atomic_file_write(recomp_atomic_file *f, const void *data, size_t length);
int recomp_atomic_file_flush(recomp_atomic_file *f);
// Always releases the handle.
int recomp_atomic_file_commit(recomp_atomic_file *f);
void recomp_atomic_file_abort(recomp_atomic_file *f);

int recomp_atomic_file_store(const char *path, const void *data, size_t length);
int recomp_atomic_file_create(const char *path, const void *data, size_t length);
int recomp_file_create_exclusive(const char *path, const void *data, size_t length);

// Test hook: when nonzero, the next fsync of a commit reports failure.
extern int g_atomic_file_fail_fsync;
}
