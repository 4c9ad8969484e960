// The one way a routine says that it did the sound thing where the 68000
// would have gone wrong (written past a table, waited for ever, drawn for
// ever): a line on stderr tagged with the guest address it concerns,
//     [mend] $XXXXXX: <what>; <n> time(s)
// at the first time and then once in every 1024, as the runtime's other
// repeated diagnostics are, so a mend met every frame does not flood the
// log. Each mend keeps its own count.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace mend {

struct Count {
    uint64_t times = 0;
};

constexpr uint64_t kEvery = 1024;

// Counts one more time and prints the line when the count calls for it.
// address is the routine's address (or, for a bound many routines share,
// the address the bound guards); format and the rest are printf's.
__attribute__((format(printf, 3, 4))) inline void report(Count &count, uint32_t address,
                                                         const char *format, ...) {
    if (count.times++ % kEvery != 0) return;
    char what[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    std::fprintf(stderr, "[mend] $%06X: %s; %llu time(s)\n", address & 0xFFFFFF, what,
                 static_cast<unsigned long long>(count.times));
}

}  // namespace mend
