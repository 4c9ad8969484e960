// Whole-file replacement that survives a crash: the new text goes to
// "<path>.tmp", is flushed and fsync'ed, and is then renamed over <path>.
// On any failure the temporary file is removed and <path> is left as it was.
#pragma once

#include <cstdio>

typedef int (*AppFileWriter)(FILE *f, void *user);  // nonzero = wrote everything

extern "C" int app_atomic_write(const char *path, AppFileWriter writer, void *user);
