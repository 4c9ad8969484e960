// The OpenGL entry points the launcher calls (ImGui's OpenGL 3 back end,
// the shell's textures and frame loop), taken from the system's libOpenGL on
// first use instead of linking it: only the launcher draws with OpenGL, and
// a game run would otherwise load libOpenGL, libGLX and libGLdispatch before
// main for nothing. SDL opens the system's GL itself when the launcher makes
// its context; each function here opens libOpenGL.so.0 (libGL.so.1 when that
// is missing) at the first call and forwards to the library's function of the
// same name, whose declaration in the system's headers checks the signature.
// A function the library lacks does nothing (and returns zero).
#include "launcher/shell/platform/gl_entry_points.h"

#include <dlfcn.h>

#include "launcher/shell/platform/gl_core.h"

namespace {

void *gl_library() {
    static void *const handle = [] {
        void *h = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
        return h ? h : dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    }();
    return handle;
}

template <typename F>
F entry(const char *name) {
    void *h = gl_library();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

// One function's pointer, looked up once.
#define GL_ENTRY(name) static const auto f = entry<decltype(&::name)>(#name)

}  // namespace

extern "C" {

void glActiveTexture(GLenum texture) {
    GL_ENTRY(glActiveTexture);
    if (f) f(texture);
}
void glAttachShader(GLuint program, GLuint shader) {
    GL_ENTRY(glAttachShader);
    if (f) f(program, shader);
}
void glBindBuffer(GLenum target, GLuint buffer) {
    GL_ENTRY(glBindBuffer);
    if (f) f(target, buffer);
}
void glBindSampler(GLuint unit, GLuint sampler) {
    GL_ENTRY(glBindSampler);
    if (f) f(unit, sampler);
}
void glBindTexture(GLenum target, GLuint texture) {
    GL_ENTRY(glBindTexture);
    if (f) f(target, texture);
}
void glBindVertexArray(GLuint array) {
    GL_ENTRY(glBindVertexArray);
    if (f) f(array);
}
void glBlendEquation(GLenum mode) {
    GL_ENTRY(glBlendEquation);
    if (f) f(mode);
}
void glBlendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    GL_ENTRY(glBlendEquationSeparate);
    if (f) f(modeRGB, modeAlpha);
}
void glBlendFuncSeparate(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                         GLenum dfactorAlpha) {
    GL_ENTRY(glBlendFuncSeparate);
    if (f) f(sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha);
}
void glBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage) {
    GL_ENTRY(glBufferData);
    if (f) f(target, size, data, usage);
}
void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void *data) {
    GL_ENTRY(glBufferSubData);
    if (f) f(target, offset, size, data);
}
void glClear(GLbitfield mask) {
    GL_ENTRY(glClear);
    if (f) f(mask);
}
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    GL_ENTRY(glClearColor);
    if (f) f(red, green, blue, alpha);
}
void glCompileShader(GLuint shader) {
    GL_ENTRY(glCompileShader);
    if (f) f(shader);
}
GLuint glCreateProgram(void) {
    GL_ENTRY(glCreateProgram);
    return f ? f() : GLuint{};
}
GLuint glCreateShader(GLenum type) {
    GL_ENTRY(glCreateShader);
    return f ? f(type) : GLuint{};
}
void glDeleteBuffers(GLsizei n, const GLuint *buffers) {
    GL_ENTRY(glDeleteBuffers);
    if (f) f(n, buffers);
}
void glDeleteProgram(GLuint program) {
    GL_ENTRY(glDeleteProgram);
    if (f) f(program);
}
void glDeleteShader(GLuint shader) {
    GL_ENTRY(glDeleteShader);
    if (f) f(shader);
}
void glDeleteTextures(GLsizei n, const GLuint *textures) {
    GL_ENTRY(glDeleteTextures);
    if (f) f(n, textures);
}
void glDeleteVertexArrays(GLsizei n, const GLuint *arrays) {
    GL_ENTRY(glDeleteVertexArrays);
    if (f) f(n, arrays);
}
void glDetachShader(GLuint program, GLuint shader) {
    GL_ENTRY(glDetachShader);
    if (f) f(program, shader);
}
void glDisable(GLenum cap) {
    GL_ENTRY(glDisable);
    if (f) f(cap);
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid *indices) {
    GL_ENTRY(glDrawElements);
    if (f) f(mode, count, type, indices);
}
void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void *indices,
                              GLint basevertex) {
    GL_ENTRY(glDrawElementsBaseVertex);
    if (f) f(mode, count, type, indices, basevertex);
}
void glEnable(GLenum cap) {
    GL_ENTRY(glEnable);
    if (f) f(cap);
}
void glEnableVertexAttribArray(GLuint index) {
    GL_ENTRY(glEnableVertexAttribArray);
    if (f) f(index);
}
void glGenBuffers(GLsizei n, GLuint *buffers) {
    GL_ENTRY(glGenBuffers);
    if (f) f(n, buffers);
}
void glGenTextures(GLsizei n, GLuint *textures) {
    GL_ENTRY(glGenTextures);
    if (f) f(n, textures);
}
void glGenVertexArrays(GLsizei n, GLuint *arrays) {
    GL_ENTRY(glGenVertexArrays);
    if (f) f(n, arrays);
}
GLint glGetAttribLocation(GLuint program, const GLchar *name) {
    GL_ENTRY(glGetAttribLocation);
    return f ? f(program, name) : GLint{};
}
void glGetIntegerv(GLenum pname, GLint *params) {
    GL_ENTRY(glGetIntegerv);
    if (f) f(pname, params);
}
void glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog) {
    GL_ENTRY(glGetProgramInfoLog);
    if (f) f(program, bufSize, length, infoLog);
}
void glGetProgramiv(GLuint program, GLenum pname, GLint *params) {
    GL_ENTRY(glGetProgramiv);
    if (f) f(program, pname, params);
}
void glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog) {
    GL_ENTRY(glGetShaderInfoLog);
    if (f) f(shader, bufSize, length, infoLog);
}
void glGetShaderiv(GLuint shader, GLenum pname, GLint *params) {
    GL_ENTRY(glGetShaderiv);
    if (f) f(shader, pname, params);
}
const GLubyte *glGetString(GLenum name) {
    GL_ENTRY(glGetString);
    return f ? f(name) : nullptr;
}
const GLubyte *glGetStringi(GLenum name, GLuint index) {
    GL_ENTRY(glGetStringi);
    return f ? f(name, index) : nullptr;
}
GLint glGetUniformLocation(GLuint program, const GLchar *name) {
    GL_ENTRY(glGetUniformLocation);
    return f ? f(program, name) : GLint{};
}
GLboolean glIsEnabled(GLenum cap) {
    GL_ENTRY(glIsEnabled);
    return f ? f(cap) : GLboolean{};
}
void glLinkProgram(GLuint program) {
    GL_ENTRY(glLinkProgram);
    if (f) f(program);
}
void glPixelStorei(GLenum pname, GLint param) {
    GL_ENTRY(glPixelStorei);
    if (f) f(pname, param);
}
void glPolygonMode(GLenum face, GLenum mode) {
    GL_ENTRY(glPolygonMode);
    if (f) f(face, mode);
}
void glReadBuffer(GLenum mode) {
    GL_ENTRY(glReadBuffer);
    if (f) f(mode);
}
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid *pixels) {
    GL_ENTRY(glReadPixels);
    if (f) f(x, y, width, height, format, type, pixels);
}
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    GL_ENTRY(glScissor);
    if (f) f(x, y, width, height);
}
void glShaderSource(GLuint shader, GLsizei count, const GLchar *const *string,
                    const GLint *length) {
    GL_ENTRY(glShaderSource);
    if (f) f(shader, count, string, length);
}
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid *pixels) {
    GL_ENTRY(glTexImage2D);
    if (f) f(target, level, internalFormat, width, height, border, format, type, pixels);
}
void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    GL_ENTRY(glTexParameteri);
    if (f) f(target, pname, param);
}
void glUniform1i(GLint location, GLint v0) {
    GL_ENTRY(glUniform1i);
    if (f) f(location, v0);
}
void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value) {
    GL_ENTRY(glUniformMatrix4fv);
    if (f) f(location, count, transpose, value);
}
void glUseProgram(GLuint program) {
    GL_ENTRY(glUseProgram);
    if (f) f(program);
}
void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                           GLsizei stride, const void *pointer) {
    GL_ENTRY(glVertexAttribPointer);
    if (f) f(index, size, type, normalized, stride, pointer);
}
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    GL_ENTRY(glViewport);
    if (f) f(x, y, width, height);
}

int gl_entry_points_missing(void) {
    static const char *const k_names[] = {
        "glActiveTexture",
        "glAttachShader",
        "glBindBuffer",
        "glBindSampler",
        "glBindTexture",
        "glBindVertexArray",
        "glBlendEquation",
        "glBlendEquationSeparate",
        "glBlendFuncSeparate",
        "glBufferData",
        "glBufferSubData",
        "glClear",
        "glClearColor",
        "glCompileShader",
        "glCreateProgram",
        "glCreateShader",
        "glDeleteBuffers",
        "glDeleteProgram",
        "glDeleteShader",
        "glDeleteTextures",
        "glDeleteVertexArrays",
        "glDetachShader",
        "glDisable",
        "glDrawElements",
        "glDrawElementsBaseVertex",
        "glEnable",
        "glEnableVertexAttribArray",
        "glGenBuffers",
        "glGenTextures",
        "glGenVertexArrays",
        "glGetAttribLocation",
        "glGetIntegerv",
        "glGetProgramInfoLog",
        "glGetProgramiv",
        "glGetShaderInfoLog",
        "glGetShaderiv",
        "glGetString",
        "glGetStringi",
        "glGetUniformLocation",
        "glIsEnabled",
        "glLinkProgram",
        "glPixelStorei",
        "glPolygonMode",
        "glReadBuffer",
        "glReadPixels",
        "glScissor",
        "glShaderSource",
        "glTexImage2D",
        "glTexParameteri",
        "glUniform1i",
        "glUniformMatrix4fv",
        "glUseProgram",
        "glVertexAttribPointer",
        "glViewport",
    };
    void *h = gl_library();
    int missing = 0;
    for (const char *name : k_names) missing += !h || !dlsym(h, name);
    return missing;
}

}  // extern "C"
