// The OpenGL entry points the launcher calls, opened on first use
// (gl_entry_points.cpp).
#pragma once

// How many of them the system's library lacks (0 when all are there); every
// one is missing when no library opens.
extern "C" int gl_entry_points_missing(void);
