// Durable file writes: after an operation the target holds either the whole
// new content or what it held before.
//   replace   - temporary beside the target, fsync, rename over the target,
//               fsync of the folder
//   create    - temporary, fsync, hard link to the target (fails if it
//               exists), fsync of the folder
//   exclusive - the target itself is created exclusively and written in
//               place; a write that fails removes the partly written target
// Temporary names are unique per handle ("<target>.tmp-<pid>-<handle>-<n>")
// and each is locked while its handle lives, so two writers of one target
// never share or tear a file. A temporary left by a writer that was killed
// is unlocked; the next write of the same target removes it.
// The module prints nothing: a failed call leaves a message naming the path
// and the system's reason in recomp_atomic_file_last_error(), and callers
// report it in their own words.
#pragma once

#include <cstddef>
#include <cstdio>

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

// Replace through a writer that prints into a stream; the writer returns
// nonzero when it wrote everything. The text is collected in memory and
// stored as recomp_atomic_file_store does.
typedef int (*RecompAtomicWriter)(std::FILE *stream, void *user);
int recomp_atomic_file_store_with(const char *path, RecompAtomicWriter writer, void *user);

// Why the calling thread's last failed operation failed ("" after a success):
// the path and the system's reason, e.g. "cannot rename /a/b.tmp-... to
// /a/b: No space left on device". Valid until the thread's next operation.
const char *recomp_atomic_file_last_error(void);

// Test hook: while positive, each fsync of a commit reports failure and
// counts it down.
extern int g_atomic_file_fail_fsync;
}
