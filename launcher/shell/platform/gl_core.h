// OpenGL 3.3 core entry points, straight from the system's libGL (which
// exports them all), for ImGui's OpenGL 3 back end. The back end's bundled
// loader is not used: in the installed version it stores 54 entry points
// into a table of 53.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
