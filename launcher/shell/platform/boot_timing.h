// Start-up timing marks on stderr, switched on by PSX_LAUNCHER_BOOT_TIMING
// or VKT_BOOT_TIMING (a non-empty value not starting with '0').
#pragma once

void launcher_boot_timing_mark(const char *label);

// Whether a switch value turns the marks on (exposed for tests).
bool launcher_boot_timing_value_on(const char *value);
