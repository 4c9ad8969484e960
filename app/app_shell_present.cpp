// Presentation of a frame: the picture composed with the menu, the upload,
// the pacer's wait, PNG capture and the presentation trace.

#include "app/app_shell_run.h"

#include "app/app_present.h"
#include "app/runtime_ui_bridge.h"
#include "video/color_lut.h"
#include "video/line_sinks.h"
#include "video/png_writer.h"
#include "video/stage_profiler.h"

namespace app_shell {

// --- presentation ---------------------------------------------------------------

bool capture_png(Run &r) {
    int ow = 0, oh = 0;
    SDL_RenderSetLogicalSize(r.renderer, 0, 0);
    SDL_GetRendererOutputSize(r.renderer, &ow, &oh);
    bool ok = ow > 0 && oh > 0;
    char name[1024];
    int n =
        std::snprintf(name, sizeof name, "%s/frame_%06u.png", r.o.capture_out, r.capture_written);
    if (n < 0 || n >= 900) ok = false;
    std::vector<uint32_t> px;
    if (ok) {
        try {
            px.resize(size_t(ow) * size_t(oh));
        } catch (...) {
            ok = false;
        }
    }
    if (ok)
        ok = SDL_RenderReadPixels(r.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(),
                                  ow * 4) == 0;
    if (ok) ok = rp_png_write_argb(name, px.data(), ow, oh, ow) == 0;
    update_logical(r);
    if (!ok) {
        std::fprintf(stderr, "[capture] failed to write frame %u in %s\n", r.frame,
                     r.o.capture_out);
        return false;
    }
    r.capture_written++;
    return true;
}

// Window-fitted widescreen: the output's aspect decides the widened columns.
void fit_widescreen_to_window(Run &r) {
    if (s_runtime_ui.view_mode != 2 || !r.renderer) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r.renderer, &ow, &oh);
    if (oh <= 0) return;
    int cols = (ow * 224 + oh / 2) / oh;
    s_ws_user_cells = cols < 321 ? 1 : cols > 512 ? 12 : (cols - 305) / 16;
    s_ws_user_on = 1;
}

// The pixels to upload: the frame buffer, or a private copy when the colour
// model maps it or the menu is drawn over it (a 256-wide picture is then
// stretched to 320 from the right end).
const uint32_t *compose_picture(Run &r, bool menu_open, int stride, int *w, int h) {
    framebuf_resolve();
    const uint32_t *src = s_framebuf;
    bool colour = s_color_lut_on != 0;
    if (!colour && !menu_open) return src;
    if (colour) {
        r.present_buf.assign(size_t(stride) * 480, 0xFF000000u);
        color_lut_map_frame(src, r.present_buf.data(), *w, h, stride);
    } else {
        r.present_buf.assign(src, src + size_t(stride) * 480);
    }
    uint32_t *px = r.present_buf.data();
    if (menu_open) {
        if (*w == 256) {
            for (int y = 0; y < h; y++) {
                uint32_t *row = px + size_t(y) * stride;
                for (int x = 319; x >= 0; x--) row[x] = row[x * 256 / 320];
            }
            *w = 320;
        }
        recomp_runtime_ui_render_argb8888(r.menu, px, *w, h, stride * 4);
    }
    return px;
}

void present(Run &r) {
    fit_widescreen_to_window(r);
    int stride, w, h;
    app_frame_layout(&stride, &w, &h);
    bool menu_open = recomp_runtime_ui_is_open(r.menu);
    const uint32_t *upload = compose_picture(r, menu_open, stride, &w, h);
    update_logical(r);
    SDL_Rect srcr = {0, 0, w, h};
    SDL_Texture *hd = nullptr;
    if (s_hd_requested && !menu_open) {
        hd = app_hd_present(r.renderer, r.texture, w, h);
        if (hd) {
            SDL_SetTextureScaleMode(
                hd, s_frame_texture_filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_QueryTexture(hd, nullptr, nullptr, &srcr.w, &srcr.h);
        }
    }
    // Fast-forward (--turbo, Tab, the pad's Back) neither paces nor waits
    // for the display's refresh: with vsync on, presenting every frame
    // would hold it to the refresh rate. A change that fails is tried
    // again on the next frame.
    const int vsync = r.fast_forward ? 0 : r.vsync_read;
    if (r.vsync_applied != vsync && SDL_RenderSetVSync(r.renderer, vsync) == 0)
        r.vsync_applied = vsync;
    bool paced = !r.fast_forward && !(r.measure && r.o.runtime_uncapped);
    uint64_t deadline = paced ? retro_frame_pacer_deadline(&r.pacer, perf_now()) : 0;
    SDL_RenderClear(r.renderer);
    if (hd) {
        SDL_RenderCopy(r.renderer, hd, &srcr, nullptr);
    } else {
        if (s_frame_texture_filtered) SDL_UpdateTexture(r.texture, nullptr, upload, stride * 4);
        else SDL_UpdateTexture(r.texture, &srcr, upload, stride * 4);
        SDL_RenderCopy(r.renderer, r.texture, &srcr, nullptr);
    }
    if (paced && perf_now() < deadline) {
        int prev = gstage_enter(kGstagePacer);
        genesis_host_wait_until(deadline, r.freq);
        gstage_enter(prev);
    }
}

// The presentation trace ends, and the presentation summary is written when a
// presentation rate is configured.
void close_present_trace(Run &r, uint32_t frames) {
    if (r.present_trace) std::fclose(r.present_trace);
    r.present_trace = nullptr;
    if (g_app_config.presentation_rate != 0)
        std::fprintf(stderr,
                     "[presentation] guest_ticks=%u presents=%llu interpolated=%llu "
                     "counter_frequency=%llu\n",
                     frames, (unsigned long long)r.presents, 0ull, (unsigned long long)r.freq);
}

}  // namespace app_shell
