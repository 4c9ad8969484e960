/*
 * Writes through a callback into a ".tmp" sibling and renames it over the target only after every
 * step succeeded.
 */
#include "app/atomic_write.h"

#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int app_atomic_write(const char *path, AppFileWriter writer, void *user) {
    if (!path || !*path || !writer) return 0;
    std::string tmp = std::string(path) + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) return 0;
    int ok = writer(f, user) != 0;
    if (std::ferror(f)) ok = 0;
    if (std::fflush(f) != 0) ok = 0;
    // Needs the fflush before it: fsync cannot see bytes still in stdio's buffer.
    if (ok && fsync(fileno(f)) != 0) ok = 0;
    if (std::fclose(f) != 0) ok = 0;
    if (ok && std::rename(tmp.c_str(), path) != 0) ok = 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}
