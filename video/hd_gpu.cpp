// The HD picture on the GPU: the GL program that draws the frame's spans, the
// uploads of their tables, and the CPU sampler that follows the shader's rules
// to check its output.
//
// Over 900 lines because the shader sources and the CPU sampler that checks
// them must read the same way, and are kept side by side.
#include "video/hd_gpu.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_open.h"
#include "video/hd_capture.h"
#include "video/png_writer.h"

namespace {

// GL entry points, all loaded through SDL's loader.
typedef const GLubyte *(APIENTRY *FnGetString)(GLenum);
typedef void(APIENTRY *FnGetIntegerv)(GLenum, GLint *);
typedef void(APIENTRY *FnGetBooleanv)(GLenum, GLboolean *);
typedef GLboolean(APIENTRY *FnIsEnabled)(GLenum);
typedef GLenum(APIENTRY *FnGetError)(void);
typedef void(APIENTRY *FnEnable)(GLenum);
typedef void(APIENTRY *FnViewport)(GLint, GLint, GLsizei, GLsizei);
typedef void(APIENTRY *FnColorMask)(GLboolean, GLboolean, GLboolean, GLboolean);
typedef void(APIENTRY *FnPixelStorei)(GLenum, GLint);
typedef void(APIENTRY *FnActiveTexture)(GLenum);
typedef void(APIENTRY *FnGenTextures)(GLsizei, GLuint *);
typedef void(APIENTRY *FnDeleteTextures)(GLsizei, const GLuint *);
typedef void(APIENTRY *FnBindTexture)(GLenum, GLuint);
typedef void(APIENTRY *FnTexParameteri)(GLenum, GLenum, GLint);
typedef void(APIENTRY *FnTexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                     const void *);
typedef void(APIENTRY *FnTexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum,
                                        GLenum, const void *);
typedef GLuint(APIENTRY *FnCreateShader)(GLenum);
typedef void(APIENTRY *FnShaderSource)(GLuint, GLsizei, const GLchar *const *, const GLint *);
typedef void(APIENTRY *FnCompileShader)(GLuint);
typedef void(APIENTRY *FnGetShaderiv)(GLuint, GLenum, GLint *);
typedef void(APIENTRY *FnGetShaderInfoLog)(GLuint, GLsizei, GLsizei *, GLchar *);
typedef void(APIENTRY *FnDeleteShader)(GLuint);
typedef GLuint(APIENTRY *FnCreateProgram)(void);
typedef void(APIENTRY *FnAttachShader)(GLuint, GLuint);
typedef void(APIENTRY *FnLinkProgram)(GLuint);
typedef void(APIENTRY *FnBindFragDataLocation)(GLuint, GLuint, const GLchar *);
typedef void(APIENTRY *FnGetProgramiv)(GLuint, GLenum, GLint *);
typedef void(APIENTRY *FnGetProgramInfoLog)(GLuint, GLsizei, GLsizei *, GLchar *);
typedef void(APIENTRY *FnUseProgram)(GLuint);
typedef void(APIENTRY *FnDeleteProgram)(GLuint);
typedef GLint(APIENTRY *FnGetUniformLocation)(GLuint, const GLchar *);
typedef void(APIENTRY *FnUniform1i)(GLint, GLint);
typedef void(APIENTRY *FnUniform2i)(GLint, GLint, GLint);
typedef void(APIENTRY *FnGenVertexArrays)(GLsizei, GLuint *);
typedef void(APIENTRY *FnDeleteVertexArrays)(GLsizei, const GLuint *);
typedef void(APIENTRY *FnBindVertexArray)(GLuint);
typedef void(APIENTRY *FnBindBuffer)(GLenum, GLuint);
typedef void(APIENTRY *FnDrawArrays)(GLenum, GLint, GLsizei);
typedef void(APIENTRY *FnGenQueries)(GLsizei, GLuint *);
typedef void(APIENTRY *FnDeleteQueries)(GLsizei, const GLuint *);
typedef void(APIENTRY *FnQueryCounter)(GLuint, GLenum);
typedef void(APIENTRY *FnGetQueryObjectiv)(GLuint, GLenum, GLint *);
typedef void(APIENTRY *FnGetQueryObjectui64v)(GLuint, GLenum, GLuint64 *);

// Entry points filled in by load_api. The pointers down to DrawArrays are required, so code after
// a successful load calls them without a null test. The five query pointers at the end may stay
// null, and timer_queries says whether they can be used.
struct GlApi {
    FnGetString GetString;
    FnGetIntegerv GetIntegerv;
    FnGetBooleanv GetBooleanv;
    FnIsEnabled IsEnabled;
    FnGetError GetError;
    FnEnable Enable;
    FnEnable Disable;
    FnViewport Viewport;
    FnViewport Scissor;
    FnColorMask ColorMask;
    FnPixelStorei PixelStorei;
    FnActiveTexture ActiveTexture;
    FnGenTextures GenTextures;
    FnDeleteTextures DeleteTextures;
    FnBindTexture BindTexture;
    FnTexParameteri TexParameteri;
    FnTexImage2D TexImage2D;
    FnTexSubImage2D TexSubImage2D;
    FnCreateShader CreateShader;
    FnShaderSource ShaderSource;
    FnCompileShader CompileShader;
    FnGetShaderiv GetShaderiv;
    FnGetShaderInfoLog GetShaderInfoLog;
    FnDeleteShader DeleteShader;
    FnCreateProgram CreateProgram;
    FnAttachShader AttachShader;
    FnLinkProgram LinkProgram;
    FnBindFragDataLocation BindFragDataLocation;
    FnGetProgramiv GetProgramiv;
    FnGetProgramInfoLog GetProgramInfoLog;
    FnUseProgram UseProgram;
    FnDeleteProgram DeleteProgram;
    FnGetUniformLocation GetUniformLocation;
    FnUniform1i Uniform1i;
    FnUniform2i Uniform2i;
    FnGenVertexArrays GenVertexArrays;
    FnDeleteVertexArrays DeleteVertexArrays;
    FnBindVertexArray BindVertexArray;
    FnBindBuffer BindBuffer;
    FnDrawArrays DrawArrays;
    // Optional: timer queries.
    FnGenQueries GenQueries;
    FnDeleteQueries DeleteQueries;
    FnQueryCounter QueryCounter;
    FnGetQueryObjectiv GetQueryObjectiv;
    FnGetQueryObjectui64v GetQueryObjectui64v;
};

#ifndef GL_TIMESTAMP
#define GL_TIMESTAMP 0x8E28
#endif

// Each index serves as the slot in HdGpu::tex, the GL texture unit and the position in
// kSamplerNames, so the constants and the name table must keep the same order.
constexpr int kTexRows = 0, kTexSpans = 1, kTexPatterns = 2, kTexPalettes = 3, kTexOperators = 4;
constexpr const char *kSamplerNames[5] = {"rows_tex", "spans_tex", "patterns_tex", "palettes_tex",
                                          "operators_tex"};
// Limit for the render target at 4 bytes a pixel, 512 MiB. ensure_target halves the requested size
// until it fits.
constexpr uint64_t kMaxTargetBytes = 536870912ull;
// Limit for one data texture, counted in 32-bit words over width, rows and components together,
// which comes to 64 MiB.
constexpr uint64_t kMaxTextureWords = 16777216ull;
// Number of timing records kept for the CSV. Once that many are stored, later samples still add to
// the totals but get no record of their own.
constexpr uint32_t kTimingRing = 4096;

// One integer texture used as a plain array. Element n sits at column n % width, row n / width,
// and rows grows in powers of two through texture_storage.
struct DataTexture {
    GLuint id;
    int width;
    int comps;  // 4 (RGBA32UI) or 1 (R32UI)
    int rows;   // 0 until allocated
    // CPU copy of what the GL texture holds, width * rows * comps words. Uploads read from it and
    // comparisons run against it, so it must change together with the texture.
    std::vector<uint32_t> shadow;
};

// Bookkeeping for one group of three timestamp queries. The values describe the frame that issued
// them and wait here until the GPU results arrive some frames later.
struct TimerSlot {
    bool pending;
    uint64_t serial, ticks, bytes;
    uint32_t scale, w, h;
};

struct TimingRecord {
    uint64_t serial, upload_ns, draw_ns, bytes, ticks;
    uint32_t scale, w, h;
};

// The GL state that SDL's renderer had when our drawing began. state_begin fills it and state_end
// puts it back, so SDL's own idea of the current state stays true.
struct GlSaved {
    GLint program, active_texture, vao, unpack_buffer;
    GLint viewport[4], scissor[4];
    GLboolean colour_mask[4];
    GLint textures[5];
    GLint unpack[6];
    GLboolean enables[8];
};

// Switches turned off while we draw, in the same order as GlSaved::enables. Blending, scissoring,
// dithering or sRGB conversion would alter palette values on their way to the target.
constexpr GLenum kEnables[8] = {GL_BLEND,
                                GL_SCISSOR_TEST,
                                GL_DEPTH_TEST,
                                GL_STENCIL_TEST,
                                GL_CULL_FACE,
                                GL_DITHER,
                                0x8DB9 /* GL_FRAMEBUFFER_SRGB */,
                                0x8C89 /* GL_RASTERIZER_DISCARD */};
// Unpack settings in the order of GlSaved::unpack. Alignment must stay at index 0, because
// state_begin sets it to 1 and resets the others to 0 in a loop that starts at index 1.
constexpr GLenum kUnpack[6] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                               GL_UNPACK_SKIP_ROWS, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST};

// Makes one triangle from the vertex number alone, with no vertex buffer. Vertices 0, 1 and 2 land
// at (-1,-1), (3,-1) and (-1,3), which covers the whole viewport without a diagonal seam.
const char *const kVertexShader = R"(#version 130
void main() {
    int id = gl_VertexID;
    vec2 p = vec2(float((id << 1) & 2), float(id & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Finds the native pixel under each output pixel and works out its palette index from the tables.
// A table element n is read at texel (n & 1023, n >> 10), so these textures must be 1024 wide. A
// line record's 20 words are five RGBA texels, r0 to r4, in the order of the kHdLr enum: r2.z and
// r2.w are words 10 and 11, plane A's first span and count. The 20 search steps are enough for
// kHdMaxSpans, which is below 2^19. Any change to the rules here must also be made in sample and
// hd_frame_render_cpu.
const char *const kFragmentShader = R"(#version 130
uniform usampler2D rows_tex;
uniform usampler2D spans_tex;
uniform usampler2D patterns_tex;
uniform usampler2D palettes_tex;
uniform usampler2D operators_tex;
uniform ivec2 native_size;
uniform ivec2 output_size;
out vec4 result;

uvec4 tex4(usampler2D t, uint n) { return texelFetch(t, ivec2(int(n & 1023u), int(n >> 10u)), 0); }
uint tex1(usampler2D t, uint n) { return texelFetch(t, ivec2(int(n & 1023u), int(n >> 10u)), 0).r; }

// Last span of [first, first + count) whose x <= px, or -1.
int find_span(uint first, uint count, uint px) {
    int lo = 0;
    int hi = int(count) - 1;
    int found = -1;
    for (int step = 0; step < 20 && lo <= hi; step++) {
        int mid = (lo + hi) / 2;
        if (tex4(spans_tex, first + uint(mid)).x <= px) { found = mid; lo = mid + 1; } else { hi = mid - 1; }
    }
    return found < 0 ? -1 : int(first) + found;
}

uint span_nibble(uvec4 s, uint px) {
    uint q = ((s.z >> 8u) & 255u) + (px - s.x);
    if (((s.z >> 16u) & 1u) != 0u) q = q ^ 7u;
    uint row = tex1(patterns_tex, s.y);
    return (row >> (28u - 4u * q)) & 15u;
}

// (colour, opaque, priority); the priority bit also for a transparent pixel.
uvec3 plane_sample(uint first, uint count, uint px) {
    int i = find_span(first, count, px);
    if (i < 0) return uvec3(0u);
    uvec4 s = tex4(spans_tex, uint(i));
    if (px >= s.x + (s.z & 255u)) return uvec3(0u);
    uint n = span_nibble(s, px);
    return uvec3((s.w & 255u) + n, n != 0u ? 1u : 0u, (s.w >> 8u) & 1u);
}

uvec3 sprite_sample(uint first, uint count, uint px) {
    int i = find_span(first, count, px);
    for (int k = 0; k < 16 && i >= int(first); k++) {
        uvec4 s = tex4(spans_tex, uint(i));
        if (px - s.x > 7u) break;
        if (px < s.x + (s.z & 255u)) {
            uint bit = px - s.x;
            if (((s.w >> (16u + bit)) & 1u) != 0u) {
                uint n = span_nibble(s, px);
                if (n != 0u) return uvec3((s.w & 255u) + n, 1u, (s.w >> 8u) & 1u);
            }
        }
        i--;
    }
    return uvec3(0u);
}

void main() {
    uint px = uint(int(gl_FragCoord.x) * native_size.x / output_size.x);
    uint py = uint(int(gl_FragCoord.y) * native_size.y / output_size.y);
    uint base = py * 5u;
    uvec4 r0 = tex4(rows_tex, base);
    uvec4 r1 = tex4(rows_tex, base + 1u);
    uvec4 r2 = tex4(rows_tex, base + 2u);
    uvec4 r3 = tex4(rows_tex, base + 3u);
    uvec4 r4 = tex4(rows_tex, base + 4u);
    uint c = r1.x;
    if (px >= r0.y && px < r0.y + r0.z) {
        c = r0.w;
        if (r4.y != 0u) {
            uvec3 a = plane_sample(r2.z, r2.w, px);
            uvec3 b = plane_sample(r3.x, r3.y, px);
            uvec3 s = sprite_sample(r3.z, r3.w, px);
            if (s.y == 1u && s.z == 1u) c = s.x;
            else if (a.y == 1u && a.z == 1u) c = a.x;
            else if (b.y == 1u && b.z == 1u) c = b.x;
            else if (s.y == 1u) c = s.x;
            else if (a.y == 1u) c = a.x;
            else if (b.y == 1u) c = b.x;
            if (r1.y != 0u && c < 64u) {
                uint op = tex1(operators_tex, r4.x + (px >> 3u));
                uint bit = px & 7u;
                bool dark = ((op >> bit) & 1u) != 0u;
                bool light = ((op >> (8u + bit)) & 1u) != 0u;
                bool high = s.z == 1u || ((op >> (16u + bit)) & 1u) != 0u;
                bool normal = a.z == 1u || b.z == 1u;
                bool plane_high = (a.y == 1u && a.z == 1u) || (b.y == 1u && b.z == 1u);
                bool wins = (s.y == 1u || dark || light) && (high || !plane_high);
                uint level = normal ? 1u : 0u;
                if (wins) {
                    if (dark) level = 0u;
                    else if (light) level = normal ? 2u : 1u;
                    else level = (high || normal || (s.x & 15u) == 14u) ? 1u : 0u;
                }
                if (level == 2u) c += 128u;
                else if (level == 0u) c += 64u;
            }
        }
    }
    if (r1.z != 0u && c < 193u && ((px - r1.w) & r2.x) == 0u) c = (c & 63u) + 64u;
    uint argb = texelFetch(palettes_tex, ivec2(int(c), int(r2.y)), 0).r;
    result = vec4(float((argb >> 16u) & 255u), float((argb >> 8u) & 255u), float(argb & 255u), float(argb >> 24u)) / 255.0;
}
)";

}  // namespace

// Everything one GPU renderer owns: GL objects, the SDL target, the key of the picture the target
// holds, and the statistics printed on destruction. The GL names are valid in the stored context
// alone.
struct HdGpu {
    SDL_Renderer *renderer;
    SDL_GLContext context;
    SDL_Texture *target;
    GlApi gl;
    GLuint program;
    GLuint vao;
    DataTexture tex[5];
    // The five sampler locations in texture unit order, then native_size at 5 and output_size at
    // 6.
    GLint uniforms[7];
    // Largest texture side to use. It starts as the driver's limit and
    // genesis_hd_gpu_limit_texture_size can lower it.
    int max_texture;
    bool timer_queries;
    // Three timestamps for each of the 8 slots: before the uploads, between uploads and draw, and
    // after the draw. Slot s uses queries 3s to 3s + 2.
    GLuint queries[24];
    TimerSlot slots[8];
    // Counts draws that were started, including failed ones, and its low three bits choose the
    // timer slot. The frames counter below moves on successful draws alone.
    uint64_t attempts;
    uint64_t frames;
    // job_bytes covers line records, spans and operators, source_bytes covers patterns and
    // palettes, and upload_bytes is their sum.
    uint64_t upload_bytes, source_bytes, job_bytes;
    uint64_t gpu_samples, gpu_upload_ns, gpu_draw_ns, cpu_ticks;
    // With last_active and last_lut this identifies the picture now in the target, so that an
    // unchanged frame needs no GL work. last_lut has meaning only while last_active is 1.
    uint64_t last_serial;
    int last_active;
    ColorLut last_lut;
    bool drawn;
    // Set when the context changes or a draw fails, and not cleared afterwards. From then on
    // genesis_hd_gpu_render returns null and the caller has to show the native picture.
    bool fallback;
    // The requested size is kept next to the allocated one because the target may have been
    // reduced. ensure_target compares requests with requests, so a reduced target is not rebuilt
    // on every frame.
    uint32_t req_w, req_h, alloc_w, alloc_h;
    uint64_t alloc_bytes;
    std::vector<TimingRecord> ring;
    bool timings_on;
    std::string timings_path;
    // Value of the frames counter at which verify runs, or -1 for no check. The counter is raised
    // before the comparison, so 1 means the first frame drawn.
    int64_t verify_at;
    std::string capture_path;
    // One flag per id, set once that entry has been queued for upload. The shadow starts as zeros,
    // so without the flag an all-zero entry could not be told from one that has not arrived yet.
    std::vector<uint8_t> pattern_present;
    std::vector<uint8_t> palette_present;
};

namespace {

// Looks up one GL function by name and casts it to the pointer type of the field. A null result is
// stored too, so optional entries can be tested later.
template <typename T>
bool load(T &fn, const char *name) {
    fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return fn != nullptr;
}

bool load_api(GlApi &g) {
    bool ok = true;
// load stands before && so that it runs even after an earlier failure. Every field then gets a
// definite value, and ok stays false once one required name is missing.
#define REQ(field, name) ok = load(g.field, name) && ok
    REQ(GetString, "glGetString");
    REQ(GetIntegerv, "glGetIntegerv");
    REQ(GetBooleanv, "glGetBooleanv");
    REQ(IsEnabled, "glIsEnabled");
    REQ(GetError, "glGetError");
    REQ(Enable, "glEnable");
    REQ(Disable, "glDisable");
    REQ(Viewport, "glViewport");
    REQ(Scissor, "glScissor");
    REQ(ColorMask, "glColorMask");
    REQ(PixelStorei, "glPixelStorei");
    REQ(ActiveTexture, "glActiveTexture");
    REQ(GenTextures, "glGenTextures");
    REQ(DeleteTextures, "glDeleteTextures");
    REQ(BindTexture, "glBindTexture");
    REQ(TexParameteri, "glTexParameteri");
    REQ(TexImage2D, "glTexImage2D");
    REQ(TexSubImage2D, "glTexSubImage2D");
    REQ(CreateShader, "glCreateShader");
    REQ(ShaderSource, "glShaderSource");
    REQ(CompileShader, "glCompileShader");
    REQ(GetShaderiv, "glGetShaderiv");
    REQ(GetShaderInfoLog, "glGetShaderInfoLog");
    REQ(DeleteShader, "glDeleteShader");
    REQ(CreateProgram, "glCreateProgram");
    REQ(AttachShader, "glAttachShader");
    REQ(LinkProgram, "glLinkProgram");
    REQ(BindFragDataLocation, "glBindFragDataLocation");
    REQ(GetProgramiv, "glGetProgramiv");
    REQ(GetProgramInfoLog, "glGetProgramInfoLog");
    REQ(UseProgram, "glUseProgram");
    REQ(DeleteProgram, "glDeleteProgram");
    REQ(GetUniformLocation, "glGetUniformLocation");
    REQ(Uniform1i, "glUniform1i");
    REQ(Uniform2i, "glUniform2i");
    REQ(GenVertexArrays, "glGenVertexArrays");
    REQ(DeleteVertexArrays, "glDeleteVertexArrays");
    REQ(BindVertexArray, "glBindVertexArray");
    REQ(BindBuffer, "glBindBuffer");
    REQ(DrawArrays, "glDrawArrays");
#undef REQ
    // Results are ignored here because timing is optional. genesis_hd_gpu_create tests the
    // pointers before it turns timer queries on.
    load(g.GenQueries, "glGenQueries");
    load(g.DeleteQueries, "glDeleteQueries");
    load(g.QueryCounter, "glQueryCounter");
    load(g.GetQueryObjectiv, "glGetQueryObjectiv");
    load(g.GetQueryObjectui64v, "glGetQueryObjectui64v");
    return ok;
}

// Saves the GL state we are about to change and sets neutral values for uploads and drawing. It
// also empties the GL error queue, so that later GetError calls report errors from our own calls.
// Each call must be paired with state_end.
void state_begin(HdGpu *gpu, GlSaved &s) {
    const GlApi &g = gpu->gl;
    g.GetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    g.GetIntegerv(GL_ACTIVE_TEXTURE, &s.active_texture);
    g.GetIntegerv(0x85B5 /* GL_VERTEX_ARRAY_BINDING */, &s.vao);
    g.GetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s.unpack_buffer);
    g.GetIntegerv(GL_VIEWPORT, s.viewport);
    g.GetIntegerv(GL_SCISSOR_BOX, s.scissor);
    g.GetBooleanv(GL_COLOR_WRITEMASK, s.colour_mask);
    // The 2D binding belongs to a texture unit, so each of the five units must be made active
    // before its binding can be read.
    for (int u = 0; u < 5; u++) {
        g.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        g.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.textures[u]);
    }
    g.ActiveTexture(GLenum(s.active_texture));
    for (int i = 0; i < 6; i++) g.GetIntegerv(kUnpack[i], &s.unpack[i]);
    for (int i = 0; i < 8; i++) {
        s.enables[i] = g.IsEnabled(kEnables[i]);
        g.Disable(kEnables[i]);
    }
    // Querying an enable this context does not know only sets an error flag.
    while (g.GetError() != GL_NO_ERROR) {}
    // While an unpack buffer is bound, GL takes the data pointer of a texture upload as an offset
    // into that buffer. Unbinding it makes the shadow pointers work as ordinary memory.
    g.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    g.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length, skips and byte swapping go to 0 so that the shadow arrays are read as tightly
    // packed words.
    for (int i = 1; i < 6; i++) g.PixelStorei(kUnpack[i], 0);
    g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Puts back what state_begin saved. Switches that were off need no call, since state_begin left
// all of them disabled.
void state_end(HdGpu *gpu, const GlSaved &s) {
    const GlApi &g = gpu->gl;
    for (int i = 0; i < 8; i++)
        if (s.enables[i]) g.Enable(kEnables[i]);
    for (int i = 0; i < 6; i++) g.PixelStorei(kUnpack[i], s.unpack[i]);
    g.BindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(s.unpack_buffer));
    for (int u = 0; u < 5; u++) {
        g.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        g.BindTexture(GL_TEXTURE_2D, GLuint(s.textures[u]));
    }
    // Must follow the loop above, which leaves unit 4 active.
    g.ActiveTexture(GLenum(s.active_texture));
    g.ColorMask(s.colour_mask[0], s.colour_mask[1], s.colour_mask[2], s.colour_mask[3]);
    g.Scissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    g.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    g.BindVertexArray(GLuint(s.vao));
    g.UseProgram(GLuint(s.program));
}

// Compiles one shader stage and returns its name, or 0 after printing the driver's log. The failed
// shader object is deleted here, so the caller has nothing to clean up.
GLuint compile_shader(HdGpu *gpu, GLenum kind, const char *source) {
    const GlApi &g = gpu->gl;
    GLuint sh = g.CreateShader(kind);
    g.ShaderSource(sh, 1, &source, nullptr);
    g.CompileShader(sh);
    GLint ok = 0;
    g.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        g.GetShaderInfoLog(sh, sizeof log, nullptr, log);
        fprintf(stderr, "[HD_GPU] shader failed: %s\n", log);
        g.DeleteShader(sh);
        return 0;
    }
    return sh;
}

// Makes sure t can hold the given number of texels at this width. One row is used if they fit,
// otherwise a power of two: 480 line records of 5 texels are 2400 texels, which at width 1024 need
// 4 rows. Returns false when a limit is exceeded or GL reports an error.
bool texture_storage(HdGpu *gpu, DataTexture &t, int width, int comps, uint64_t texels) {
    uint64_t rows = 1;
    if (texels > uint64_t(width)) {
        rows = 2;
        while (rows * uint64_t(width) < texels) rows *= 2;
    }
    // Larger storage is kept as it is, so the texture does not shrink and a table whose size
    // varies from frame to frame does not cause repeated allocations.
    if (t.rows > 0 && t.width == width && t.comps == comps && uint64_t(t.rows) >= rows) return true;
    if (width > gpu->max_texture || rows > uint64_t(gpu->max_texture) ||
        uint64_t(width) * rows * uint64_t(comps) > kMaxTextureWords)
        return false;
    const GlApi &g = gpu->gl;
    t.width = width;
    t.comps = comps;
    t.rows = int(rows);
    // Growing discards the old contents. Shadow and texture both restart as zeros, so the row
    // comparison in upload_jobs will find and resend whatever is not zero.
    t.shadow.assign(size_t(width) * rows * size_t(comps), 0);
    g.BindTexture(GL_TEXTURE_2D, t.id);
    // Integer textures cannot be filtered, and GL's default minification filter expects mipmaps.
    // Without GL_NEAREST the texture would be incomplete and texelFetch would not return the table
    // data.
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (comps == 4)
        g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32UI, width, GLsizei(rows), 0, GL_RGBA_INTEGER,
                     GL_UNSIGNED_INT, t.shadow.data());
    else
        g.TexImage2D(GL_TEXTURE_2D, 0, GL_R32UI, width, GLsizei(rows), 0, GL_RED_INTEGER,
                     GL_UNSIGNED_INT, t.shadow.data());
    return g.GetError() == GL_NO_ERROR;
}

// One run of texture rows from the shadow copy.
void upload_range(HdGpu *gpu, DataTexture &t, int row0, int nrows, uint64_t &bytes) {
    const GlApi &g = gpu->gl;
    g.BindTexture(GL_TEXTURE_2D, t.id);
    const size_t row_words = size_t(t.width) * size_t(t.comps);
    // Whole texture rows are sent, even if a single word in them changed. The source pointer skips
    // row0 rows of the shadow, so the shadow must be updated before this call.
    g.TexSubImage2D(GL_TEXTURE_2D, 0, 0, row0, t.width, nrows,
                    t.comps == 4 ? GL_RGBA_INTEGER : GL_RED_INTEGER, GL_UNSIGNED_INT,
                    t.shadow.data() + size_t(row0) * row_words);
    bytes += uint64_t(nrows) * row_words * 4;
}

// A table whose texture rows are compared with the shadow copy; changed
// consecutive rows go up in one call each.
bool upload_jobs(HdGpu *gpu, DataTexture &t, int width, int comps, const uint32_t *words,
                 uint64_t nwords, uint64_t &bytes) {
    const uint64_t texels = (nwords + uint64_t(comps) - 1) / uint64_t(comps);
    // An empty table still asks for one texel, so that a frame without spans has a valid texture
    // to bind.
    if (!texture_storage(gpu, t, width, comps, texels ? texels : 1)) return false;
    const uint64_t row_words = uint64_t(t.width) * uint64_t(t.comps);
    const int used_rows = int((nwords + row_words - 1) / row_words);
    int run_start = -1;
    // Runs one step past the last used row. That extra step counts as unchanged and so sends a run
    // that reaches the end of the table.
    for (int r = 0; r <= used_rows; r++) {
        bool changed = false;
        if (r < used_rows) {
            const uint64_t off = uint64_t(r) * row_words;
            // The last row may be partly filled, and then just its used words are compared. Older
            // words behind them may stay, because the line records' first and count values do not
            // point beyond the current table.
            const uint64_t n = nwords - off < row_words ? nwords - off : row_words;
            if (memcmp(t.shadow.data() + off, words + off, n * 4) != 0) {
                memcpy(t.shadow.data() + off, words + off, n * 4);
                changed = true;
            }
        }
        if (changed && run_start < 0) run_start = r;
        if (!changed && run_start >= 0) {
            upload_range(gpu, t, run_start, r - run_start, bytes);
            run_start = -1;
        }
    }
    return true;
}

// Sends each run of neighbouring marked rows in one call. Marks 0,1,1,0,1 give one upload of rows
// 1 and 2 and another of row 4; the extra pass at r == n closes a run at the end.
void send_marked(HdGpu *gpu, DataTexture &t, const std::vector<uint8_t> &marked, uint64_t &bytes) {
    int run = -1;
    const int n = int(marked.size());
    for (int r = 0; r <= n; r++) {
        const bool m = r < n && marked[size_t(r)];
        if (m && run < 0) run = r;
        if (!m && run >= 0) {
            upload_range(gpu, t, run, r - run, bytes);
            run = -1;
        }
    }
}

// Brings the pattern and palette textures up to date from the frame's lists of new ids. Changes go
// into the shadows first and mark their rows, and the marked rows are sent after both lists have
// been read. Palettes are stored with the colour table already applied, so the shader needs no
// knowledge of it.
bool upload_sources(HdGpu *gpu, const uint32_t *f, const ColorLut *active, uint64_t &bytes) {
    DataTexture &pt = gpu->tex[kTexPatterns];
    DataTexture &qt = gpu->tex[kTexPalettes];
    if (!texture_storage(gpu, pt, 1024, 1, kHdPatternIds) ||
        !texture_storage(gpu, qt, 256, 1, uint64_t(kHdPaletteIds) * 256))
        return false;
    std::vector<uint8_t> pat_rows(size_t(pt.rows), 0), pal_rows(size_t(qt.rows), 0);
    const uint32_t np = f[kHdNewPatternCount];
    for (uint32_t i = 0; i < np; i++) {
        const uint32_t id = f[kHdNewPatterns + i];
        // hd_frame_check limits the length of the id lists but not the ids in them, so each id is
        // tested here before it is used as an index.
        if (id >= kHdPatternIds) return false;
        const uint32_t v = f[kHdPatternTable + id];
        if (!gpu->pattern_present[id] || pt.shadow[id] != v) {
            pt.shadow[id] = v;
            gpu->pattern_present[id] = 1;
            // A pattern row is one word and a texture row holds 1024 of them, so id 2050 marks
            // texture row 2. Palettes have 256 words in a texture 256 wide, which makes the
            // palette id the row number.
            pat_rows[id >> 10] = 1;
        }
    }
    const uint32_t nq = f[kHdNewPaletteCount];
    uint32_t mapped[256];
    for (uint32_t i = 0; i < nq; i++) {
        const uint32_t id = f[kHdNewPalettes + i];
        if (id >= kHdPaletteIds) return false;
        const uint32_t *src = f + kHdPaletteTable + id * 256;
        for (int k = 0; k < 256; k++)
            mapped[k] = active ? color_lut_map_pixel(active, src[k]) : src[k];
        uint32_t *row = qt.shadow.data() + size_t(id) * 256;
        // Compares the mapped colours rather than the source, so a palette listed again under a
        // different colour table is sent again.
        if (!gpu->palette_present[id] || memcmp(row, mapped, sizeof mapped) != 0) {
            memcpy(row, mapped, sizeof mapped);
            gpu->palette_present[id] = 1;
            pal_rows[id] = 1;
        }
    }
    send_marked(gpu, pt, pat_rows, bytes);
    send_marked(gpu, qt, pal_rows, bytes);
    return true;
}

// Takes over a slot's timestamps if they have arrived and otherwise returns at once, leaving the
// slot pending. Waiting here would stall the CPU on the GPU.
void collect_query(HdGpu *gpu, int slot) {
    TimerSlot &s = gpu->slots[slot];
    if (!gpu->timer_queries || !s.pending) return;
    const GlApi &g = gpu->gl;
    GLint available = 0;
    // The third timestamp is the last one issued, so the two before it are ready once it is.
    g.GetQueryObjectiv(gpu->queries[slot * 3 + 2], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) return;
    GLuint64 t[3] = {};
    for (int k = 0; k < 3; k++)
        g.GetQueryObjectui64v(gpu->queries[slot * 3 + k], GL_QUERY_RESULT, &t[k]);
    s.pending = false;
    // The differences are unsigned, so timestamps out of order would give huge durations. Such a
    // sample is dropped, but the slot is free again.
    if (t[0] <= t[1] && t[1] <= t[2]) {
        gpu->gpu_upload_ns += t[1] - t[0];
        gpu->gpu_draw_ns += t[2] - t[1];
        gpu->gpu_samples++;
        if (gpu->timings_on && gpu->ring.size() < kTimingRing)
            gpu->ring.push_back(
                {s.serial, t[1] - t[0], t[2] - t[1], s.bytes, s.ticks, s.scale, s.w, s.h});
    }
}

// Digits only: strtoll alone would also take leading blanks and a sign.
bool parse_decimal(const char *v, int64_t *out) {
    if (!v || !*v) return false;
    for (const char *c = v; *c; c++)
        if (*c < '0' || *c > '9') return false;
    char *end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success. Twenty nines, for
    // example, pass the digit test but set ERANGE and are rejected below.
    errno = 0;
    long long n = strtoll(v, &end, 10);
    if (errno || *end || n < 0) return false;
    *out = n;
    return true;
}

// Result of sampling one layer. colour is the palette base plus the pixel's nibble, and opaque is
// 0 when the nibble is 0. A transparent plane pixel still carries its priority, which the shadow
// and highlight rules need.
struct CpuSample {
    uint32_t colour, opaque, priority;
};

inline const uint32_t *span_at(const uint32_t *f, uint32_t i) {
    return f + kHdSpans + size_t(i) * 4;
}

// Picks the 4-bit pixel of span s at output x px, which must lie inside the span. With s[0] = 16,
// first pixel 2 and px = 18, q is 4 and the shift is 12, so the row 0x12345678 gives 5. When
// flipped, q becomes 3, the shift 16 and the result 4.
uint32_t nibble_of(const uint32_t *f, const uint32_t *s, uint32_t px) {
    uint32_t q = ((s[2] >> 8) & 255) + (px - s[0]);
    if ((s[2] >> 16) & 1) q ^= 7;
    return (f[kHdPatternTable + s[1]] >> (28 - 4 * q)) & 15;
}

// Binary search for the last span that starts at or before px, returned as an absolute span index.
// The range must be sorted by ascending x. With starts 0, 8 and 16 and px = 10 it settles on the
// second span; an empty range or a px left of every span gives -1.
int find_span_cpu(const uint32_t *f, uint32_t first, uint32_t count, uint32_t px) {
    int lo = 0, hi = int(count) - 1, found = -1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (span_at(f, first + uint32_t(mid))[0] <= px) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found < 0 ? -1 : int(first) + found;
}

// CPU sampling of one layer with the shader's rules (sprite walk-back
// without the 15-span cap).
CpuSample sample(const uint32_t *f, uint32_t first, uint32_t count, uint32_t px, bool sprite) {
    int i = find_span_cpu(f, first, count, px);
    if (!sprite) {
        if (i < 0) return {0, 0, 0};
        const uint32_t *s = span_at(f, uint32_t(i));
        // The span found may end before px, which means a gap in the plane: transparent and
        // without priority.
        if (px >= s[0] + (s[2] & 255)) return {0, 0, 0};
        const uint32_t n = nibble_of(f, s, px);
        return {(s[3] & 255) + n, n != 0 ? 1u : 0u, (s[3] >> 8) & 1};
    }
    for (; i >= int(first); i--) {
        const uint32_t *s = span_at(f, uint32_t(i));
        // Spans are at most 8 pixels wide and sorted by x, so once one starts more than 7 pixels
        // to the left, no earlier one can reach px. The subtraction cannot wrap, as the search
        // returned spans with x <= px.
        if (px - s[0] > 7) break;
        // Bits 16 to 23 of the last word say which of the span's pixels may show, counted from its
        // left edge. A masked or zero pixel does not end the walk, so an earlier overlapping span
        // can still supply the colour.
        if (px < s[0] + (s[2] & 255) && ((s[3] >> (16 + (px - s[0]))) & 1)) {
            const uint32_t n = nibble_of(f, s, px);
            if (n) return {(s[3] & 255) + n, 1, (s[3] >> 8) & 1};
        }
    }
    return {0, 0, 0};
}

}  // namespace

extern "C" {

// Tests every count, range and index that the samplers use, so that they can read the tables
// without bounds checks of their own. Both render paths call it first, and new uses of frame
// fields should get their limits here.
bool hd_frame_check(const uint32_t *f) {
    if (!f || f[kHdValid] != 1) return false;
    const uint32_t width = f[kHdWidth], lines = f[kHdExpectedLines], total = f[kHdSpanTotal];
    // Expected and stored line counts must agree, so a frame with missing lines is refused.
    if (width < 1 || width > 512 || lines < 1 || lines > kHdMaxLines || lines != f[kHdStoredLines])
        return false;
    if (total > kHdMaxSpans || f[kHdNewPatternCount] > kHdPatternIds ||
        f[kHdNewPaletteCount] > kHdPaletteIds)
        return false;
    for (uint32_t y = 0; y < lines; y++) {
        const uint32_t *lr = f + kHdLineRecords + y * kHdLineRecordWords;
        // The sum is formed in 64 bits because two large 32-bit values could wrap round to a small
        // one and pass.
        if (lr[kHdLrWidth] != width || uint64_t(lr[kHdLrLeftBar]) + lr[kHdLrRendered] > width)
            return false;
        if (lr[kHdLrPaletteId] > 1023 || lr[kHdLrBackdrop] > 255 || lr[kHdLrBarFill] > 255)
            return false;
        // Walks the first/count pairs of planes A and B and the sprites. This relies on the six
        // enum entries being adjacent and in that order.
        for (int k = 0; k < 3; k++)
            if (uint64_t(lr[kHdLrAFirst + 2 * k]) + lr[kHdLrACount + 2 * k] > total) return false;
        // One operator word covers 8 pixels, so a width of 320 needs 40 words from the line's base
        // and the maximum width of 512 needs 64.
        if (uint64_t(lr[kHdLrOpBase]) + (width + 7) / 8 > kHdOperatorWords) return false;
    }
    for (uint32_t i = 0; i < total; i++) {
        const uint32_t *s = span_at(f, i);
        const uint32_t count = s[2] & 255, first = (s[2] >> 8) & 255;
        // first + count <= 8 keeps the nibble index within 0 to 7 and so the shift within 0 to 28.
        // A palette base of at most 240 plus a nibble of 15 stays inside the 256 palette entries.
        if (count < 1 || count > 8 || first + count > 8 || s[1] > 65535 ||
            uint64_t(s[0]) + count > width || (s[3] & 255) > 240)
            return false;
    }
    return true;
}

// Draws the frame at native size into out, with stride counted in pixels rather than bytes. A null
// lut, or one marked as identity, leaves the palette colours unchanged. Returns false without
// writing anything if the frame fails its check or out is null.
bool hd_frame_render_cpu(const uint32_t *f, const ColorLut *lut, uint32_t *out, int stride) {
    if (!hd_frame_check(f) || !out) return false;
    const bool active = lut && lut->identity == 0;
    const uint32_t width = f[kHdWidth], lines = f[kHdExpectedLines];
    for (uint32_t y = 0; y < lines; y++) {
        const uint32_t *lr = f + kHdLineRecords + y * kHdLineRecordWords;
        const uint32_t *pal = f + kHdPaletteTable + lr[kHdLrPaletteId] * 256;
        for (uint32_t x = 0; x < width; x++) {
            uint32_t c = lr[kHdLrBarFill];
            if (x >= lr[kHdLrLeftBar] && x < lr[kHdLrLeftBar] + lr[kHdLrRendered]) {
                c = lr[kHdLrBackdrop];
                if (lr[kHdLrDisplay]) {
                    const CpuSample a = sample(f, lr[kHdLrAFirst], lr[kHdLrACount], x, false);
                    const CpuSample b = sample(f, lr[kHdLrBFirst], lr[kHdLrBCount], x, false);
                    const CpuSample s = sample(f, lr[kHdLrSFirst], lr[kHdLrSCount], x, true);
                    // High-priority pixels are tried first and then the rest, in the order sprite,
                    // plane A, plane B both times. If no layer is opaque, the backdrop remains.
                    if (s.opaque && s.priority) c = s.colour;
                    else if (a.opaque && a.priority) c = a.colour;
                    else if (b.opaque && b.priority) c = b.colour;
                    else if (s.opaque) c = s.colour;
                    else if (a.opaque) c = a.colour;
                    else if (b.opaque) c = b.colour;
                    // Shadow and highlight apply to base colours 0 to 63. The result moves to
                    // 64-127 for shadow or 128-191 for highlight, so index 5 becomes 69 or 133.
                    if (lr[kHdLrShadowHl] && c < 64) {
                        // Each word holds three groups of 8 bits: shadow operators, highlight
                        // operators and operator priority. For x = 19 the word is the third one
                        // and the bit is 3, so bits 3, 11 and 19 are read.
                        const uint32_t op = f[kHdOperators + lr[kHdLrOpBase] + (x >> 3)];
                        const uint32_t bit = x & 7;
                        const bool dark = (op >> bit) & 1, light = (op >> (8 + bit)) & 1;
                        const bool high = s.priority || ((op >> (16 + bit)) & 1);
                        // Plane priority counts even where the plane's pixel is transparent,
                        // unlike plane_high below, which also asks for an opaque pixel.
                        const bool normal = a.priority || b.priority;
                        const bool plane_high =
                            (a.opaque && a.priority) || (b.opaque && b.priority);
                        // A sprite or operator pixel decides the brightness unless a high-priority
                        // opaque plane pixel covers it and it has no high priority itself.
                        const bool wins = (s.opaque || dark || light) && (high || !plane_high);
                        // Levels are 0 for shadow, 1 for normal and 2 for highlight. With no
                        // sprite or operator in effect, the planes' priority alone chooses between
                        // shadow and normal.
                        uint32_t level = normal ? 1 : 0;
                        if (wins) {
                            // A shadow operator is tested before a highlight one, so it decides
                            // when both bits are set. Highlight raises the level by one step: from
                            // shadow to normal, or from normal to highlight.
                            if (dark) level = 0;
                            else if (light) level = normal ? 2 : 1;
                            else level = (high || normal || (s.colour & 15) == 14) ? 1 : 0;
                        }
                        if (level == 2) c += 128;
                        else if (level == 0) c += 64;
                    }
                }
            }
            // Stands outside the window test, so it also applies to the side bars. The unsigned
            // difference may wrap, and the mask keeps just its low bits. With origin 4 and mask
            // 511, x = 4 matches, and index 130 becomes (130 & 63) + 64 = 66.
            if (lr[kHdLrDiag] && c < 193 && ((x - lr[kHdLrBOrigin]) & lr[kHdLrPlaneMask]) == 0)
                c = (c & 63) + 64;
            const uint32_t argb = pal[c];
            out[size_t(y) * size_t(stride) + x] = active ? color_lut_map_pixel(lut, argb) : argb;
        }
    }
    return true;
}

// Sets up the GL program, textures and timers on SDL's own context. Returns null if the renderer
// is not SDL's OpenGL one, cannot draw to textures, or lacks the GL features needed. The texture
// argument serves for a binding test and is not kept.
HdGpu *genesis_hd_gpu_create(SDL_Renderer *renderer, SDL_Texture *texture) {
    if (!renderer || !texture) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        strcmp(info.name, "opengl") != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return nullptr;
    // Proves that the texture can be reached through GL, and also makes the renderer's context
    // current before SDL_GL_GetCurrentContext is asked for it below.
    if (SDL_GL_BindTexture(texture, nullptr, nullptr) != 0) return nullptr;
    SDL_GL_UnbindTexture(texture);

    // The parentheses zero the structure, so the ids, counters, target pointer and flags have
    // defined values on every early exit.
    HdGpu *gpu = new HdGpu();
    gpu->renderer = renderer;
    gpu->context = SDL_GL_GetCurrentContext();
    GlApi &g = gpu->gl;
    if (!gpu->context || !load_api(g)) {
        delete gpu;
        return nullptr;
    }
    const char *version = reinterpret_cast<const char *>(g.GetString(GL_VERSION));
    int major = 0, minor = 0;
    GLint max_tex = 0, units = 0;
    g.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_tex);
    g.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // The shaders use GLSL 1.30, which came with OpenGL 3.0. The 1024 limit is the fixed width of
    // the data textures, and each of the five tables needs its own unit.
    if (!version || sscanf(version, "%d.%d", &major, &minor) != 2 || major < 3 || max_tex < 1024 ||
        units < 5) {
        delete gpu;
        return nullptr;
    }
    gpu->max_texture = max_tex;

    GlSaved saved;
    state_begin(gpu, saved);
    GLuint vs = compile_shader(gpu, GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = vs ? compile_shader(gpu, GL_FRAGMENT_SHADER, kFragmentShader) : 0;
    bool ok = vs && fs;
    if (ok) {
        gpu->program = g.CreateProgram();
        g.AttachShader(gpu->program, vs);
        g.AttachShader(gpu->program, fs);
        // Output bindings take effect at link time, so this call must come before LinkProgram.
        g.BindFragDataLocation(gpu->program, 0, "result");
        g.LinkProgram(gpu->program);
        GLint linked = 0;
        g.GetProgramiv(gpu->program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            g.GetProgramInfoLog(gpu->program, sizeof log, nullptr, log);
            fprintf(stderr, "[HD_GPU] link failed: %s\n", log);
            g.DeleteProgram(gpu->program);
            gpu->program = 0;
            ok = false;
        }
    }
    // Once attached, a shader lives until its program is deleted, so these names can be released
    // whether or not the link succeeded.
    if (vs) g.DeleteShader(vs);
    if (fs) g.DeleteShader(fs);
    if (ok) {
        GLuint ids[5];
        // Only names are created here. texture_storage gives each texture its size when the first
        // frame is uploaded.
        g.GenTextures(5, ids);
        for (int i = 0; i < 5; i++) gpu->tex[i].id = ids[i];
        // The draw reads no vertex attributes, but a core profile context refuses to draw without
        // a bound vertex array object.
        g.GenVertexArrays(1, &gpu->vao);
        for (int i = 0; i < 5; i++)
            gpu->uniforms[i] = g.GetUniformLocation(gpu->program, kSamplerNames[i]);
        gpu->uniforms[5] = g.GetUniformLocation(gpu->program, "native_size");
        gpu->uniforms[6] = g.GetUniformLocation(gpu->program, "output_size");
    }
    state_end(gpu, saved);
    if (!ok) {
        delete gpu;
        return nullptr;
    }

    const char *ext = reinterpret_cast<const char *>(g.GetString(GL_EXTENSIONS));
    // In a core profile the GL_EXTENSIONS query above returns null and raises an error. It is
    // cleared here so that SDL does not meet it later, and the version test decides alone.
    while (g.GetError() != GL_NO_ERROR) {}
    const bool timer_ext =
        (major > 3 || (major == 3 && minor >= 3)) || (ext && strstr(ext, "GL_ARB_timer_query"));
    // The pointers alone prove nothing, since a loader may return an address for a function the
    // driver does not support. Version or extension and all five pointers are therefore required.
    gpu->timer_queries = timer_ext && g.GenQueries && g.DeleteQueries && g.QueryCounter &&
                         g.GetQueryObjectiv && g.GetQueryObjectui64v;
    if (gpu->timer_queries) g.GenQueries(24, gpu->queries);

    const char *timings = getenv("GENESIS_HD_TIMINGS");
    if (timings) {
        gpu->timings_on = true;
        gpu->timings_path = timings;
        gpu->ring.reserve(kTimingRing);
    }
    gpu->verify_at = -1;
    int64_t n = 0;
    // An unset, empty, non-numeric or overflowing value leaves verify_at at -1, so no check is
    // made.
    if (parse_decimal(getenv("GENESIS_HD_VERIFY_AT"), &n)) gpu->verify_at = n;
    const char *capture = getenv("GENESIS_HD_CAPTURE");
    if (capture && *capture) gpu->capture_path = capture;
    gpu->pattern_present.assign(kHdPatternIds, 0);
    gpu->palette_present.assign(kHdPaletteIds, 0);

    fprintf(stderr, "[HD_GPU] backend=opengl version=%s max_texture=%u timestamps=%d\n", version,
            unsigned(max_tex), gpu->timer_queries ? 1 : 0);
    return gpu;
}

}  // extern "C"

namespace {

// Provides a target for the requested size, reduced if needed. Width 20480 by 14336 on a 16384
// limit is halved once to 10240 by 7168, about 294 MB and within kMaxTargetBytes. Returns false if
// not even a 1 by 1 texture can be made.
bool ensure_target(HdGpu *gpu, uint32_t req_w, uint32_t req_h, uint32_t scale) {
    if (gpu->target && req_w == gpu->req_w && req_h == gpu->req_h) return true;
    uint32_t w = req_w, h = req_h;
    bool reduced = false;
    // Rounds up, so a side of 1 stays 1 and neither side can reach 0.
    auto halve = [&] {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        reduced = true;
    };
    while (w > uint32_t(gpu->max_texture) || h > uint32_t(gpu->max_texture) ||
           uint64_t(w) * h * 4 > kMaxTargetBytes)
        halve();
    SDL_Texture *t = nullptr;
    // The size limits do not guarantee that memory is available, so a failed creation is tried
    // again at half the size.
    for (;;) {
        t = SDL_CreateTexture(gpu->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              int(w), int(h));
        if (t || (w == 1 && h == 1)) break;
        halve();
    }
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    // The old target is released after the new one exists. If creation fails, the previous target
    // and its sizes stay consistent.
    if (gpu->target) SDL_DestroyTexture(gpu->target);
    gpu->target = t;
    gpu->req_w = req_w;
    gpu->req_h = req_h;
    gpu->alloc_w = w;
    gpu->alloc_h = h;
    gpu->alloc_bytes = uint64_t(w) * h * 4;
    // The new texture has no picture yet. Without this, a frame with the same serial would be
    // taken as already drawn.
    gpu->drawn = false;
    fprintf(stderr,
            "[HD_GPU] target requested=%ux%u allocated=%ux%u scale=%u bytes=%llu admitted=%s\n",
            req_w, req_h, w, h, scale, (unsigned long long)gpu->alloc_bytes,
            reduced ? "reduced" : "full");
    return true;
}

// Source for png_row: tightly packed ARGB pixels with a row length of w. It borrows the buffer,
// which must outlive the PNG write.
struct PngRows {
    const uint32_t *px;
    uint32_t w;
};

// Callback that turns one ARGB row into the RGB bytes of the PNG. Alpha is dropped.
void png_row(void *user, int y, uint8_t *rgb) {
    const PngRows *r = static_cast<const PngRows *>(user);
    const uint32_t *row = r->px + size_t(y) * r->w;
    for (uint32_t x = 0; x < r->w; x++) {
        rgb[3 * x] = uint8_t(row[x] >> 16);
        rgb[3 * x + 1] = uint8_t(row[x] >> 8);
        rgb[3 * x + 2] = uint8_t(row[x]);
    }
}

// Compares the GPU picture with the CPU sampler pixel by pixel and reports the number of
// differences and the first one. It changes nothing in the drawing state, so a mismatch is logged
// but does not cause fallback.
void verify(HdGpu *gpu, const uint32_t *f, const ColorLut *active) {
    const uint32_t width = f[kHdWidth], lines = f[kHdExpectedLines];
    const uint32_t tw = gpu->alloc_w, th = gpu->alloc_h;
    std::vector<uint32_t> ref, back;
    bool ok = true;
    // The readback buffer can be very large, so a failed allocation ends the check with a message
    // instead of throwing through the C interface.
    try {
        ref.resize(size_t(width) * lines);
        back.resize(size_t(tw) * th);
    } catch (...) {
        ok = false;
    }
    if (ok) ok = hd_frame_render_cpu(f, active, ref.data(), int(width));
    if (ok) {
        // Reading pixels works on the current render target, so ours is selected for the read and
        // the caller's is put back even if the read fails.
        SDL_Texture *old = SDL_GetRenderTarget(gpu->renderer);
        ok = SDL_SetRenderTarget(gpu->renderer, gpu->target) == 0 &&
             SDL_RenderReadPixels(gpu->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, back.data(),
                                  int(tw * 4)) == 0;
        SDL_SetRenderTarget(gpu->renderer, old);
    }
    if (!ok) {
        fprintf(stderr, "[HD_VERIFY] failed to obtain qualification readback\n");
        return;
    }
    uint64_t mismatches = 0;
    uint32_t fx = 0, fy = 0, expected = 0, actual = 0;
    for (uint32_t y = 0; y < th; y++)
        for (uint32_t x = 0; x < tw; x++) {
            // Same integer mapping as in the shader: with 224 lines on a target 448 high, rows 2
            // and 3 both take reference row 1. The row is divided down before it is multiplied by
            // width, so the index stays on a row start.
            const uint32_t e =
                ref[size_t(uint64_t(y) * lines / th) * width + uint64_t(x) * width / tw];
            const uint32_t a = back[size_t(y) * tw + x];
            if (e != a) {
                if (!mismatches) fx = x, fy = y, expected = e, actual = a;
                mismatches++;
            }
        }
    fprintf(stderr,
            "[HD_VERIFY] frame=%llu serial=%llu output=%ux%u pixels=%llu mismatches=%llu "
            "first=%u,%u expected=%08x actual=%08x\n",
            (unsigned long long)gpu->frames, (unsigned long long)hd_frame_serial(f), tw, th,
            (unsigned long long)(uint64_t(tw) * th), (unsigned long long)mismatches, fx, fy,
            expected, actual);
    if (!gpu->capture_path.empty()) {
        FILE *file =
            base_fopen_regular_or_say("[HD] GENESIS_HD_CAPTURE", gpu->capture_path.c_str(), "wb");
        PngRows rows{back.data(), tw};
        bool written =
            file && rp_png_write_stream(rp_png_file_sink, file, int(tw), int(th), png_row, &rows);
        // Buffered data may reach the disk only on closing, so a failing fclose counts as a failed
        // write.
        if (file && fclose(file) != 0) written = false;
        if (!written)
            fprintf(stderr, "[HD_VERIFY] failed to write %s\n", gpu->capture_path.c_str());
    }
}

}  // namespace

extern "C" {

// Draws frame f at the given scale and returns the target texture, which stays owned by gpu and
// may be replaced by a later call with another size. Null means there is no HD picture for this
// call. The frame must stay unchanged until the function returns, since uploads and verification
// read it directly.
SDL_Texture *genesis_hd_gpu_render(HdGpu *gpu, const uint32_t *f, int scale,
                                   const ColorLut *colour_table) {
    if (!gpu || !gpu->renderer || gpu->fallback || scale < 1 || scale > 64) return nullptr;
    if (!hd_frame_check(f)) return nullptr;
    // GL object names belong to the context that created them, so none of ours can be used in
    // another one.
    if (SDL_GL_GetCurrentContext() != gpu->context) {
        gpu->fallback = true;
        fprintf(stderr, "[HD_GPU] context changed; native fallback\n");
        return nullptr;
    }
    const uint32_t width = f[kHdWidth], lines = f[kHdExpectedLines];
    if (!ensure_target(gpu, uint32_t(scale) * width, uint32_t(scale) * lines, uint32_t(scale)))
        return nullptr;

    const ColorLut *active = (colour_table && colour_table->identity == 0) ? colour_table : nullptr;
    const uint64_t serial = hd_frame_serial(f);
    // The same serial with the same colour table would give the same picture, so the target is
    // returned as it is. Such calls do not count in frames.
    if (gpu->drawn && gpu->last_serial == serial && gpu->last_active == (active ? 1 : 0) &&
        (!active || memcmp(&gpu->last_lut, active, sizeof *active) == 0))
        return gpu->target;

    SDL_Texture *old_target = SDL_GetRenderTarget(gpu->renderer);
    // SDL collects its drawing commands. They have to be sent before raw GL calls start, or they
    // would run later, on top of our picture or with our state.
    if (SDL_SetRenderTarget(gpu->renderer, gpu->target) != 0 ||
        SDL_RenderFlush(gpu->renderer) != 0) {
        SDL_SetRenderTarget(gpu->renderer, old_target);
        return nullptr;
    }
    const uint64_t t0 = SDL_GetPerformanceCounter();
    const GlApi &g = gpu->gl;
    // Cycles through the 8 slots, which gives a slot's timestamps seven further attempts to arrive
    // before it is needed again.
    const int slot = int(gpu->attempts++ & 7);
    bool timed = false;
    GlSaved saved;
    if (gpu->timer_queries) {
        collect_query(gpu, slot);
        state_begin(gpu, saved);
        // A slot whose results are still outstanding is left alone and this frame goes untimed,
        // because new timestamps would overwrite the old ones.
        if (!gpu->slots[slot].pending) {
            g.QueryCounter(gpu->queries[slot * 3], GL_TIMESTAMP);
            timed = true;
        }
    } else {
        state_begin(gpu, saved);
    }

    uint64_t job_bytes = 0, source_bytes = 0;
    // The chain stops at the first failure and then nothing is drawn. Line records, spans and
    // operators are compared in full each time, while patterns and palettes go by the frame's
    // lists of new ids.
    bool ok = upload_jobs(gpu, gpu->tex[kTexRows], 1024, 4, f + kHdLineRecords,
                          uint64_t(lines) * kHdLineRecordWords, job_bytes) &&
              upload_jobs(gpu, gpu->tex[kTexSpans], 1024, 4, f + kHdSpans,
                          uint64_t(f[kHdSpanTotal]) * 4, job_bytes) &&
              upload_jobs(gpu, gpu->tex[kTexOperators], 1024, 1, f + kHdOperators,
                          uint64_t(lines) * 64, job_bytes) &&
              upload_sources(gpu, f, active, source_bytes);
    GLenum err = GL_NO_ERROR;
    if (ok) {
        g.UseProgram(gpu->program);
        g.BindVertexArray(gpu->vao);
        // The uploads bound textures on whichever unit was active, so every table is now bound to
        // the unit its sampler expects.
        for (int u = 0; u < 5; u++) {
            g.ActiveTexture(GLenum(GL_TEXTURE0 + u));
            g.BindTexture(GL_TEXTURE_2D, gpu->tex[u].id);
            g.Uniform1i(gpu->uniforms[u], u);
        }
        g.Uniform2i(gpu->uniforms[5], GLint(width), GLint(lines));
        // Uses the allocated size, not the requested one, so a reduced target still shows the
        // whole picture.
        g.Uniform2i(gpu->uniforms[6], GLint(gpu->alloc_w), GLint(gpu->alloc_h));
        g.Viewport(0, 0, GLsizei(gpu->alloc_w), GLsizei(gpu->alloc_h));
        if (timed) g.QueryCounter(gpu->queries[slot * 3 + 1], GL_TIMESTAMP);
        g.DrawArrays(GL_TRIANGLES, 0, 3);
        if (timed) g.QueryCounter(gpu->queries[slot * 3 + 2], GL_TIMESTAMP);
        err = g.GetError();
        if (err != GL_NO_ERROR)
            fprintf(stderr, "[HD_GPU] draw error=0x%x; native fallback\n", unsigned(err));
    }
    // Our GL state must be undone before SDL is called again, as SDL skips changes it believes are
    // already in effect.
    state_end(gpu, saved);
    const bool restored = SDL_SetRenderTarget(gpu->renderer, old_target) == 0;
    const uint64_t ticks = SDL_GetPerformanceCounter() - t0;
    gpu->cpu_ticks += ticks;
    // After a failure the shadows may no longer match the textures, so GPU drawing ends for good
    // instead of trying again with the next frame.
    if (!ok || err != GL_NO_ERROR || !restored) {
        if (timed) gpu->slots[slot].pending = false;
        gpu->fallback = true;
        return nullptr;
    }
    gpu->job_bytes += job_bytes;
    gpu->source_bytes += source_bytes;
    gpu->upload_bytes += job_bytes + source_bytes;
    gpu->last_serial = serial;
    gpu->last_active = active ? 1 : 0;
    if (active) memcpy(&gpu->last_lut, active, sizeof *active);
    gpu->drawn = true;
    gpu->frames++;
    // The slot becomes pending after the draw has succeeded, so a pending slot has all three
    // timestamps issued.
    if (timed)
        gpu->slots[slot] = {
            true,         serial,      ticks, job_bytes + source_bytes, uint32_t(scale),
            gpu->alloc_w, gpu->alloc_h};
    // Runs after the counters and the cache key are updated, so the report shows the number of the
    // frame just drawn.
    if (gpu->verify_at >= 0 && uint64_t(gpu->verify_at) == gpu->frames) verify(gpu, f, active);
    return gpu->target;
}

// Collects the timings that are ready, deletes the GL objects, writes the optional CSV and prints
// the totals. It must be called while the SDL renderer still exists, since SDL_DestroyRenderer
// also frees its textures and the target is destroyed here. Null is ignored.
void genesis_hd_gpu_destroy(HdGpu *gpu) {
    if (!gpu) return;
    const GlApi &g = gpu->gl;
    // In a different context the same names could belong to someone else's objects, so nothing is
    // deleted there.
    if (SDL_GL_GetCurrentContext() == gpu->context) {
        for (int s = 0; s < 8; s++) collect_query(gpu, s);
        if (gpu->timer_queries) g.DeleteQueries(24, gpu->queries);
        GLuint ids[5];
        for (int i = 0; i < 5; i++) ids[i] = gpu->tex[i].id;
        g.DeleteTextures(5, ids);
        g.DeleteVertexArrays(1, &gpu->vao);
        g.DeleteProgram(gpu->program);
    }
    // Written even when the context is gone, as the records are in CPU memory. The CPU column is
    // in performance counter ticks, while the GPU columns are in nanoseconds.
    if (gpu->timings_on && !gpu->timings_path.empty()) {
        FILE *f =
            base_fopen_regular_or_say("[HD] GENESIS_HD_TIMINGS", gpu->timings_path.c_str(), "w");
        if (f) {
            fprintf(f,
                    "frame,scale,width,height,gpu_upload_ns,gpu_draw_ns,upload_bytes,cpu_prepare_"
                    "ticks\n");
            for (const TimingRecord &r : gpu->ring)
                fprintf(f, "%llu,%u,%u,%u,%llu,%llu,%llu,%llu\n", (unsigned long long)r.serial,
                        r.scale, r.w, r.h, (unsigned long long)r.upload_ns,
                        (unsigned long long)r.draw_ns, (unsigned long long)r.bytes,
                        (unsigned long long)r.ticks);
            fclose(f);
        }
    }
    fprintf(
        stderr,
        "[HD_GPU] frames=%llu upload_bytes=%llu source_bytes=%llu job_bytes=%llu gpu_samples=%llu "
        "gpu_upload_ns=%llu gpu_draw_ns=%llu cpu_ticks=%llu target=%ux%u bytes=%llu\n",
        (unsigned long long)gpu->frames, (unsigned long long)gpu->upload_bytes,
        (unsigned long long)gpu->source_bytes, (unsigned long long)gpu->job_bytes,
        (unsigned long long)gpu->gpu_samples, (unsigned long long)gpu->gpu_upload_ns,
        (unsigned long long)gpu->gpu_draw_ns, (unsigned long long)gpu->cpu_ticks, gpu->alloc_w,
        gpu->alloc_h, (unsigned long long)gpu->alloc_bytes);
    if (gpu->target) SDL_DestroyTexture(gpu->target);
    delete gpu;
}

uint64_t genesis_hd_gpu_frames(const HdGpu *gpu) { return gpu ? gpu->frames : 0; }
int genesis_hd_gpu_fallen_back(const HdGpu *gpu) { return gpu && gpu->fallback ? 1 : 0; }
// Reports the allocated size, which can be smaller than scale times the native size. A null gpu
// gives 0 by 0, and either output pointer may be null.
void genesis_hd_gpu_target_size(const HdGpu *gpu, uint32_t *w, uint32_t *h) {
    if (w) *w = gpu ? gpu->alloc_w : 0;
    if (h) *h = gpu ? gpu->alloc_h : 0;
}
int genesis_hd_gpu_has_timer_queries(const HdGpu *gpu) { return gpu && gpu->timer_queries ? 1 : 0; }
// Can lower the limit but not raise it. An existing target stays until a different size is
// requested. With a limit below 1024, tables not yet allocated cannot be created, and the next
// draw that needs them ends in fallback.
void genesis_hd_gpu_limit_texture_size(HdGpu *gpu, int max_texture) {
    if (gpu && max_texture >= 1 && max_texture < gpu->max_texture) gpu->max_texture = max_texture;
}

}  // extern "C"
