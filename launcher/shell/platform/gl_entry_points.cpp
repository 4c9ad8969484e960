// The OpenGL entry points the launcher calls (ImGui's OpenGL 3 back end,
// the shell's textures and frame loop). They come from SDL's own OpenGL
// library, the one the launcher's context is made with and the one the game's
// picture takes its functions from (video/hd_gpu.cpp): no GL library is
// linked, so a game run never loads libOpenGL, libGLX and libGLdispatch before
// main, and nothing else opens one beside SDL. Once the context is current,
// gl_entry_points_load() asks SDL_GL_GetProcAddress for every function into
// one table; each function here forwards to its entry, whose declaration in
// the system's headers checks the signature. An entry that is not loaded does
// nothing (and returns zero), so no call can reach a library SDL has let go.
// The functions are listed once, below, as X(return type, name, parameters,
// arguments).
#include "launcher/shell/platform/gl_entry_points.h"

#include <SDL.h>

#include <type_traits>

#include "launcher/shell/platform/gl_core.h"

// Each row feeds three expansions below: the index, the name string and the forwarder. A new
// function therefore needs one row and nothing else. Parameters and arguments carry their own
// parentheses so that their commas do not split the macro's arguments, and the arguments must
// repeat the parameter names in the same order.
#define GL_ENTRY_POINTS(X)                                                                         \
    X(void, glActiveTexture, (GLenum texture), (texture))                                          \
    X(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))                    \
    X(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))                        \
    X(void, glBindSampler, (GLuint unit, GLuint sampler), (unit, sampler))                         \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                     \
    X(void, glBindVertexArray, (GLuint array), (array))                                            \
    X(void, glBlendEquation, (GLenum mode), (mode))                                                \
    X(void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha), (modeRGB, modeAlpha))     \
    X(void, glBlendFuncSeparate,                                                                   \
      (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha),            \
      (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha))                                        \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage),        \
      (target, size, data, usage))                                                                 \
    X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data),  \
      (target, offset, size, data))                                                                \
    X(void, glClear, (GLbitfield mask), (mask))                                                    \
    X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha),           \
      (red, green, blue, alpha))                                                                   \
    X(void, glCompileShader, (GLuint shader), (shader))                                            \
    X(GLuint, glCreateProgram, (void), ())                                                         \
    X(GLuint, glCreateShader, (GLenum type), (type))                                               \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers))                     \
    X(void, glDeleteProgram, (GLuint program), (program))                                          \
    X(void, glDeleteShader, (GLuint shader), (shader))                                             \
    X(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures))                  \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint *arrays), (n, arrays))                  \
    X(void, glDetachShader, (GLuint program, GLuint shader), (program, shader))                    \
    X(void, glDisable, (GLenum cap), (cap))                                                        \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid *indices),      \
      (mode, count, type, indices))                                                                \
    X(void, glDrawElementsBaseVertex,                                                              \
      (GLenum mode, GLsizei count, GLenum type, const void *indices, GLint basevertex),            \
      (mode, count, type, indices, basevertex))                                                    \
    X(void, glEnable, (GLenum cap), (cap))                                                         \
    X(void, glEnableVertexAttribArray, (GLuint index), (index))                                    \
    X(void, glGenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                             \
    X(void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))                          \
    X(void, glGenVertexArrays, (GLsizei n, GLuint * arrays), (n, arrays))                          \
    X(GLint, glGetAttribLocation, (GLuint program, const GLchar *name), (program, name))           \
    X(void, glGetIntegerv, (GLenum pname, GLint * params), (pname, params))                        \
    X(void, glGetProgramInfoLog,                                                                   \
      (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog),                       \
      (program, bufSize, length, infoLog))                                                         \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params),                        \
      (program, pname, params))                                                                    \
    X(void, glGetShaderInfoLog,                                                                    \
      (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog),                        \
      (shader, bufSize, length, infoLog))                                                          \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params)) \
    X(const GLubyte *, glGetString, (GLenum name), (name))                                         \
    X(const GLubyte *, glGetStringi, (GLenum name, GLuint index), (name, index))                   \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar *name), (program, name))          \
    X(GLboolean, glIsEnabled, (GLenum cap), (cap))                                                 \
    X(void, glLinkProgram, (GLuint program), (program))                                            \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                            \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))                               \
    X(void, glReadBuffer, (GLenum mode), (mode))                                                   \
    X(void, glReadPixels,                                                                          \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,                \
       GLvoid * pixels),                                                                           \
      (x, y, width, height, format, type, pixels))                                                 \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))   \
    X(void, glShaderSource,                                                                        \
      (GLuint shader, GLsizei count, const GLchar *const *string, const GLint *length),            \
      (shader, count, string, length))                                                             \
    X(void, glTexImage2D,                                                                          \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,            \
       GLint border, GLenum format, GLenum type, const GLvoid *pixels),                            \
      (target, level, internalFormat, width, height, border, format, type, pixels))                \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))   \
    X(void, glUniform1i, (GLint location, GLint v0), (location, v0))                               \
    X(void, glUniformMatrix4fv,                                                                    \
      (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value),                  \
      (location, count, transpose, value))                                                         \
    X(void, glUseProgram, (GLuint program), (program))                                             \
    X(void, glVertexAttribPointer,                                                                 \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                \
       const void *pointer),                                                                       \
      (index, size, type, normalized, stride, pointer))                                            \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

namespace {

// The rows become consecutive indices from 0, so glActiveTexture is 0 and glAttachShader is 1.
// kGlEntryCount comes after the last row and thus equals the number of rows, which sizes both
// tables.
enum GlEntry : int {
#define GL_ENTRY_INDEX(ret, name, params, args) k_##name,
    GL_ENTRY_POINTS(GL_ENTRY_INDEX)
#undef GL_ENTRY_INDEX
        kGlEntryCount
};

// Built from the same list in the same order as the enum, so kGlNames[k_glAttachShader] is
// "glAttachShader". The loader relies on this match: a name out of step would put one function's
// address into another's slot.
constexpr const char *kGlNames[kGlEntryCount] = {
#define GL_ENTRY_NAME(ret, name, params, args) #name,
    GL_ENTRY_POINTS(GL_ENTRY_NAME)
#undef GL_ENTRY_NAME
};

// Static storage starts out null, so before the first load every forwarder takes the path that
// does nothing. The table is plain shared state without a lock.
void *s_entries[kGlEntryCount];

// Calls the loaded function when there is one; zero otherwise.
template <typename R, typename... P>
struct Forward {
    // The address from the table, or null while the function is not loaded.
    void *f;
    // The parameter types P come from the header's declaration, not from the call, so the
    // arguments are converted here exactly as a direct call would convert them.
    R operator()(P... a) const {
        // SDL hands out untyped addresses, and the cast gives this one the declared signature
        // back. A wrong type would not be noticed at run time, which is why R and P are deduced
        // and not written by hand. Returning the call's result is also valid when R is void.
        if (f) return reinterpret_cast<R (*)(P...)>(f)(a...);
        // The test is made at compile time because a void function has no value to return. For the
        // others R{} is zero: glCreateShader gives 0, glGetString a null pointer and glIsEnabled
        // 0, so callers have to cope with these values while nothing is loaded.
        if constexpr (!std::is_void_v<R>) return R{};
    }
};
// The second parameter has no name because only its type matters: it lets the compiler deduce R
// and P from a function's address. The function behind it is not called through this pointer.
template <typename R, typename... P>
Forward<R, P...> forward(void *f, R (*)(P...)) {
    return {f};
}

}  // namespace

extern "C" {

// For glClear this expands to a function that returns forward(s_entries[k_glClear], &::glClear)
// (mask): the row's own parentheses make the call. &::glClear is the very function being defined,
// but it serves only for its type, so there is no recursion. The entry is read at each call, so
// loading or clearing the table takes effect at once.
#define GL_FORWARDER(ret, name, params, args) \
    ret name params { return forward(s_entries[k_##name], &::name) args; }
// These definitions have C linkage and the standard OpenGL names, so calls compiled against the
// system's headers link to them directly.
GL_ENTRY_POINTS(GL_FORWARDER)
#undef GL_FORWARDER

int gl_entry_points_load(void) {
    // Counts the functions SDL could not find; 0 means that each entry has an address. Calls to a
    // missing one are still allowed and do nothing, so it is for the caller to decide whether the
    // launcher can go on.
    int missing = 0;
    for (int i = 0; i < kGlEntryCount; ++i) {
        // On some platforms a lookup returns an address even for a function the current context
        // does not support, so a non-null result is no proof that the function works.
        void *f = SDL_GL_GetProcAddress(kGlNames[i]);
        missing += f == nullptr;
        // Null is stored too, so loading again for a new context leaves no address from the
        // previous one behind.
        s_entries[i] = f;
    }
    return missing;
}

void gl_entry_points_clear(void) {
    // The loop variable must be a reference to the pointer; a copy would leave the table
    // unchanged. Afterwards all forwarders do nothing or return zero until gl_entry_points_load()
    // runs again, so late clean-up calls such as glDeleteTextures have no effect and belong before
    // this point.
    for (void *&entry : s_entries) entry = nullptr;
}

}  // extern "C"
