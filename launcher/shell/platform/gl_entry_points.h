// The OpenGL entry points the launcher calls, taken from SDL's OpenGL
// library (gl_entry_points.cpp).
#pragma once

// Loads every entry point through SDL_GL_GetProcAddress; call it with the
// launcher's context current. Returns how many SDL could not find (0 when all
// are there; every one when SDL has no OpenGL library loaded).
extern "C" int gl_entry_points_load(void);
// Forgets every entry point: until the next load, each call does nothing.
extern "C" void gl_entry_points_clear(void);
