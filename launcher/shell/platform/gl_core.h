// OpenGL 3.3 core declarations for ImGui's OpenGL 3 back end. Its calls
// reach the forwarders of gl_entry_points.cpp, the one way the launcher
// takes OpenGL functions, like every other OpenGL call of the launcher. The
// back end's bundled loader is not used: in the installed version it stores
// 54 entry points into a table of 53.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
