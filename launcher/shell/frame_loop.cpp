/*
 * Runs the launcher window from set-up to tear-down, one pass of a loop per frame, and returns the
 * action to take next. A pass collects finished jobs, routes SDL events, rebuilds the fonts if the
 * scale changed, draws with ImGui, then starts or queues the work that drawing asked for. The
 * launch commit and the save import live on the stack of launcher_backend_run and are reached
 * through global pointers that it clears on return. While one of them is pending, a close request
 * is kept in a flag beside the job and acted on when the job is collected.
 */
#include "launcher/shell/frame_loop.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "base/file_open.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/emoji/font_forms.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/mods/mod_jobs.h"
#include "launcher/shell/platform/assets.h"
#include "launcher/shell/platform/boot_timing.h"
#include "launcher/shell/platform/platform.h"
#include "launcher/shell/script_run.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"
#include "launcher/shell/wizard/wizard.h"

// The launcher's gamepad list (input/binds/launcher_input.h, whose pad
// record is not the model's LauncherPad, so it is not included here).
int launcher_input_poll(int want_gyro);
void launcher_input_shutdown(void);

bool s_pad_nav_armed = false;

// ImGui reads glyph ranges as pairs of first and last code point ended by a zero, and needs the
// array to last until the atlas is built, which static storage gives.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0};
const ImWchar kSymbolRanges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2300, 0x23FF,
                                 0x2460, 0x24FF, 0x25A0, 0x25FF, 0x2600, 0x26FF,
                                 0x2700, 0x27BF, 0x2B00, 0x2BFF, 0};

namespace {

// Lies above SDL_LASTEVENT (0xFFFF), so no type handed out by SDL_RegisterEvents can equal it.
// route_events treats it as SDL_QUIT.
constexpr Uint32 kHostCloseEvent = 0x7FFFFFF0u;
constexpr const char *kCartFiles[5] = {"cart_empty.tga", "cart_red.tga", "cart_blue.tga",
                                       "cart_yellow.tga", "cart_green.tga"};

// Tests by opening the file, so one that exists but cannot be read counts as absent.
bool file_opens(const std::string &path) {
    if (path.empty()) return false;
    std::FILE *f = base_fopen_regular(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string asset_path(const std::string &name) { return asset(name.c_str()).string(); }

// A picture or font the launcher wanted and could not load is named once per
// process on stderr; the launcher draws on without it.
void note_missing(const std::string &path) {
    static std::set<std::string> noted;
    if (noted.insert(path).second)
        std::fprintf(stderr, "[vui] could not load %s; drawing without it\n", path.c_str());
}

LauncherTexture load_noted(const std::string &path) {
    LauncherTexture t = launcher_texture_load(path.c_str());
    if (!t.id) note_missing(path);
    return t;
}

std::string img(const char *name) { return asset_path(std::string("assets/img/") + name); }

bool job_pending(const LauncherModCommitJob *job) { return job && job->pending; }

bool commit_running() { return s_launch_commit && job_pending(&s_launch_commit->job); }

// Covers the two host jobs but not the disc preparation, which m->job_busy reports. Code that
// needs the launcher idle has to test both.
bool any_job() { return commit_running() || provider_job_pending(); }

// A PNG, or a TGA with 32 bits per pixel, carries its own transparency.
bool has_own_alpha(const std::string &path) {
    std::FILE *f = base_fopen_regular(path.c_str(), "rb");
    if (!f) return false;
    unsigned char h[18];
    const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    if (!read) return false;
    // In a TGA header of 18 bytes, byte 2 is the image type (2 is plain true colour, 10 the
    // run-length form) and byte 16 the bits per pixel. A 24-bit TGA therefore gives false, as does
    // a file shorter than the header.
    if (h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') return true;
    return (h[2] == 2 || h[2] == 10) && h[16] == 32;
}

// A null or empty name means no picture was asked for and gives an empty texture with no message.
// A file that cannot be opened also fails has_own_alpha, so it is tried through load_impl; a
// failure by either route is noted.
LauncherTexture load_pad_picture(const char *name) {
    if (!name || !*name) return LauncherTexture{};
    const std::string path = img(name);
    const LauncherTexture t =
        has_own_alpha(path) ? launcher_texture_load(path.c_str()) : load_impl(path.c_str(), 24);
    if (!t.id) note_missing(path);
    return t;
}

void load_textures(LauncherModel *m) {
    const LauncherSystemProfile *p = m->profile;
    g_boxart = load_noted(m->boxart_path ? asset_path(m->boxart_path) : img("boxart.tga"));
    const RecompLauncherCFixedController *fixed = m->fixed_controller;
    if (fixed && fixed->image_path && *fixed->image_path)
        g_fixed_controller = launcher_texture_load(asset_path(fixed->image_path).c_str());
    // Port types past the twelfth get no art, however many the model lists: with 15 of them,
    // indexes 0 to 11 are tried. A failed load stays silent here, unlike those made through
    // load_noted.
    for (int i = 0; i < m->port_type_count && i < 12; ++i) {
        const char *art = m->port_types[i].image_path;
        if (art && *art) g_type_art[i] = launcher_texture_load(asset_path(art).c_str());
    }
    g_pad = load_pad_picture(p && p->pad_image && *p->pad_image ? p->pad_image : "pad.tga");
    if (p && p->pad_image_analog) g_pad_analog = load_pad_picture(p->pad_image_analog);
    if (p && p->pad_image_digital) g_pad_digital = load_pad_picture(p->pad_image_digital);
    // The game's own brand picture is optional, so its absence is not reported. The profile's
    // picture, or brand_mark.tga when it names none, is tried next and is noted if missing;
    // without a profile there is no second try.
    g_brand = launcher_texture_load(img("brand_game.tga").c_str());
    if (!g_brand.id && p)
        g_brand =
            load_noted(img(p->brand_image && *p->brand_image ? p->brand_image : "brand_mark.tga"));
    if (p && p->wordmark_image && *p->wordmark_image)
        g_wordmark = load_noted(img(p->wordmark_image));
    if (launcher_model_pak_ports(m) > 0)
        for (int i = 0; i < 5; ++i) g_cart[i] = load_noted(img(kCartFiles[i]));
    g_verdict_ok = load_noted(img("verdict_ok.tga"));
    g_verdict_warn = load_noted(img("verdict_warn.tga"));
    g_verdict_bad = load_noted(img("verdict_bad.tga"));
    g_verdict_none = load_noted(img("verdict_none.tga"));
    g_memcard = load_noted(img("memcard.tga"));
    emoji_flag_sheet_load();
    if (cover_applies(m)) cover_show(m);
}

// Releases the textures that load_textures stores in these globals. The source box art is not
// among them: launcher_backend_run frees it separately, just before this call.
void free_textures() {
    for (LauncherTexture *t :
         {&g_boxart, &g_fixed_controller, &g_pad, &g_pad_analog, &g_pad_digital, &g_brand,
          &g_wordmark, &g_verdict_ok, &g_verdict_warn, &g_verdict_bad, &g_verdict_none, &g_memcard})
        launcher_texture_free(t);
    for (LauncherTexture &t : g_type_art) launcher_texture_free(&t);
    for (LauncherTexture &t : g_cart) launcher_texture_free(&t);
}

struct FontPaths {
    std::string base, japanese, symbols;
};

ImFontConfig font_config() {
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 2;
    cfg.GlyphMaxAdvanceX = FLT_MAX;
    cfg.RasterizerMultiply = 1.0f;
    return cfg;
}

// Folds the letters of the path alone, so the suffix must be given in lower case. "GAME.SAV" with
// ".sav" compares from index 8 - 4 = 4 onward and matches.
bool suffix_is(const char *path, const char *suffix) {
    const size_t n = std::strlen(path);
    const size_t s = std::strlen(suffix);
    if (n < s) return false;
    for (size_t i = 0; i < s; ++i) {
        const char a = path[n - s + i];
        const char b = suffix[i];
        if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != b) return false;
    }
    return true;
}

}  // namespace

// True means the event belongs to the capture and must go no further. A usable input is written as
// text, such as "key:4" or "mouse:1", and ends the capture; an unusable key, button or wheel event
// is swallowed while the capture goes on waiting. Escape ends it with an empty text, so Escape
// itself cannot be bound.
bool launcher_mod_capture_event(const SDL_Event &e) {
    ModBindingCapture &c = s_mod_binding_capture;
    if (!c.active) return false;
    switch (e.type) {
        case SDL_KEYDOWN:
            // Swallowing repeats keeps a key that was already held when the capture began from
            // being taken as the choice.
            if (e.key.repeat) return true;
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                c.active = false;
                c.captured[0] = '\0';
                return true;
            }
            // Scancode 0 is SDL's unknown key, and 511 is the last index below SDL_NUM_SCANCODES
            // (512).
            if (e.key.keysym.scancode >= 1 && e.key.keysym.scancode <= 511) {
                std::snprintf(c.captured, sizeof c.captured, "key:%d",
                              static_cast<int>(e.key.keysym.scancode));
                c.active = false;
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button >= 1 && e.button.button <= 5) {
                std::snprintf(c.captured, sizeof c.captured, "mouse:%d", e.button.button);
                c.active = false;
            }
            return true;
        case SDL_MOUSEWHEEL: {
            if (!c.wheel_allowed) return true;
            // A flipped wheel reports the opposite sign: y = -1 becomes 1 and is stored as
            // "wheel:up". A purely sideways scroll has y = 0 and leaves the capture waiting.
            int y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y == 0) return true;
            std::snprintf(c.captured, sizeof c.captured, "%s", y > 0 ? "wheel:up" : "wheel:down");
            c.active = false;
            return true;
        }
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONUP: return true;
        default: return false;
    }
}

// Turns window coordinates into the logical ones the interface is laid out in, changing the event
// in place. At scale 2 an x of 301 becomes 150, since the cast drops the fraction. A scale that is
// zero, negative or NaN fails the second test and leaves the event alone.
void launcher_scale_mouse_event(SDL_Event *e, float scale) {
    if (scale == 1.0f || !(scale > 0.0f)) return;
    if (e->type == SDL_MOUSEMOTION) {
        e->motion.x = static_cast<Sint32>(static_cast<float>(e->motion.x) / scale);
        e->motion.y = static_cast<Sint32>(static_cast<float>(e->motion.y) / scale);
        e->motion.xrel = static_cast<Sint32>(static_cast<float>(e->motion.xrel) / scale);
        e->motion.yrel = static_cast<Sint32>(static_cast<float>(e->motion.yrel) / scale);
    } else if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) {
        e->button.x = static_cast<Sint32>(static_cast<float>(e->button.x) / scale);
        e->button.y = static_cast<Sint32>(static_cast<float>(e->button.y) / scale);
    }
}

namespace {

struct LoopState {
    // Remembers a close asked for while the launch commit runs. The save import keeps its own
    // flag, close_after, in SaveImportState.
    bool close_after_commit = false;
    SaveImportState *save_import = nullptr;
    int frames = 0;
    int smoke_limit = 0;
    // Zero stands for "no fonts built yet": any real scale differs from it, so the first pass
    // builds them and marks the boot time.
    float last_scale = 0.0f;
    LauncherFontsBuilt fonts;
    bool first_swap = false;
};

// Clearing play_request breaks off the press-then-launch sequence in the main loop, so a failed
// preparation is not followed by a launch from the same press.
void show_mod_failure(LauncherModel *m, const char *message) {
    copy_str(m->mod_message, sizeof m->mod_message, message);
    m->play_request = 0;
    launcher_model_set_view(m, kViewMods);
}

// The launch-commit job has finished; true when the loop should leave.
bool collect_launch_commit(LauncherPlatform *platform, LauncherModel *m, const LoopState &st) {
    const bool closing = st.close_after_commit || platform->quit_requested;
    switch (s_launch_commit->finish_job(m, closing)) {
        case kModJobClosing:
        case kModJobPlay: return true;
        // A failed commit normally keeps the launcher open; the loop ends just when a quit was
        // requested or an action has already been set.
        case kModJobFailed: return platform->quit_requested || m->action != kActionNone;
        default: return false;
    }
}

// The save-import job has finished; true when the loop should leave.
bool collect_save_import(LauncherPlatform *platform, LauncherModel *m, LoopState &st) {
    SaveImportState &save = *st.save_import;
    LauncherModCommitJob &job = save.job;
    // The job is collected before its result and error text are read, and the model's waiting
    // state is cleared whether or not it succeeded.
    job.collect();
    const bool succeeded = job.succeeded;
    // The host has answered: the model may take the next choice.
    m->save_import_state = 0;
    const int player = save.source;
    RecompLauncherCSaveImport info;
    if (succeeded && launcher_model_save_import_get(m, player, &info)) {
        // With a single slot there is nothing to choose, so it is selected at once. This comes
        // before the confirmation test below, which asks for a file to be selected.
        if (info.slot_count == 1)
            launcher_model_save_import_select_file(m, player, info.slots[0].id);
        // A previewed file waits for the player's confirmation; an import
        // that has been carried out does not ask again.
        if (!save.use_slot && m->save_import_source == player && m->save_import_has_file)
            launcher_model_save_import_request_confirm(m, player);
    }
    copy_str(m->save_import_note, sizeof m->save_import_note, succeeded ? "" : job.error);
    if (launcher_script_active())
        std::fprintf(stderr, "[dbg] Save %s %s%s%s\n", save.use_slot ? "import" : "preview",
                     succeeded ? "completed" : "failed", succeeded ? "" : ": ",
                     succeeded ? "" : job.error);
    // A close requested during the import was held back for this moment; it takes effect once the
    // model has its result.
    return save.close_after || platform->quit_requested;
}

// Waits up to 16 ms for a first event, then drains the queue without waiting. An idle launcher
// thus draws about 60 frames a second instead of spinning, and input is handled as soon as it
// arrives.
void route_events(LauncherPlatform *platform, LauncherModel *m, LoopState &st) {
    SDL_Event e;
    bool have = SDL_WaitEventTimeout(&e, 16) != 0;
    while (have) {
        // Scaling comes before anything reads the event, so the captures and ImGui see the same
        // logical coordinates.
        launcher_scale_mouse_event(&e, platform->window_scale);
        const bool jobs = any_job();
        if (e.type == SDL_QUIT || e.type == kHostCloseEvent) {
            // A pending job is not abandoned: the close is stored with it, and its collect
            // function then makes the loop leave. Otherwise quit_requested is set, which the loop
            // may still withdraw for unsaved cards.
            if (commit_running()) st.close_after_commit = true;
            else if (provider_job_pending()) st.save_import->close_after = true;
            else platform->quit_requested = true;
        }
        bool consumed = false;
        // During a host job neither capture may take input, and a controller button does not arm
        // gamepad navigation. ImGui still gets the event so that the progress dialog can respond;
        // marking it consumed prevents a second delivery below.
        if (jobs) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            consumed = true;
        } else if (launcher_mod_capture_event(e)) {
            consumed = true;
        } else if (e.type == SDL_DROPFILE && e.drop.file && m->view == kViewLobby && m->netplay &&
                   (suffix_is(e.drop.file, ".sav") || suffix_is(e.drop.file, ".srm"))) {
            // The lobby's save transfer belongs to a netplay host, which
            // this build does not carry: the drop goes to ImGui below.
        } else if (try_capture(m, e)) {
            consumed = true;
        }
        if (!consumed) {
            // A button press that a capture consumed does not reach this line, so binding a
            // controller button does not switch on gamepad navigation by itself.
            if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONDOWN)
                s_pad_nav_armed = true;
            ImGui_ImplSDL2_ProcessEvent(&e);
        }
        // SDL 2 hands the dropped file name to the application, which must release it with
        // SDL_free. This stays last because the branches above still read the name.
        if (e.type == SDL_DROPFILE && e.drop.file) SDL_free(e.drop.file);
        have = SDL_PollEvent(&e) != 0;
    }
}

void new_frame(LauncherPlatform *platform) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO &io = ImGui::GetIO();
    const float scale = platform->window_scale;
    // The SDL back end has just filled in sizes taken from the window, so the logical size must
    // replace them after its NewFrame and before ImGui::NewFrame uses them. A minimised window
    // gets size zero, which leaves ImGui nothing to draw. At scale 1 the back end's values stand.
    if (scale != 1.0f && scale > 0.0f && platform->logical_w > 0 && platform->logical_h > 0) {
        const bool minimised = (SDL_GetWindowFlags(platform->window) & SDL_WINDOW_MINIMIZED) != 0;
        io.DisplaySize = minimised ? ImVec2(0.0f, 0.0f)
                                   : ImVec2(static_cast<float>(platform->logical_w),
                                            static_cast<float>(platform->logical_h));
        io.DisplayFramebufferScale = ImVec2(platform->ui_scale, platform->ui_scale);
        // SDL_GetMouseState answers in window coordinates, so the position is converted as the
        // events were: at scale 1.5 an x of 300 becomes 200. Without keyboard focus the position
        // from the back end is kept.
        if (SDL_GetKeyboardFocus() == platform->window) {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            io.MousePos = ImVec2(static_cast<float>(x) / scale, static_cast<float>(y) / scale);
        }
    }
    // Scripted pointer and keys the SDL back end cannot see.
    launcher_script_feed_imgui(platform);
    ImGui::NewFrame();
}

// A fixed controller the dashboard does not show this frame is kept
// informed by its host callback.
void tell_fixed_controller(const LauncherModel *m) {
    const RecompLauncherCFixedController *fixed = m->fixed_controller;
    // The host is not called back while one of its own jobs is pending.
    if (!fixed || !fixed->callback || any_job()) return;
    if (m->view == kViewDashboard && launcher_model_player_tab(m) == fixed->port) return;
    // The callback gets a zeroed scratch buffer whose contents are dropped afterwards; a missing
    // state pointer is passed as 0.
    uint8_t buffer[kFixedControllerBufferSize] = {};
    fixed->callback(fixed->user, 2, fixed->state ? *fixed->state : 0, buffer, sizeof buffer);
}

// A save-import request waiting in the model becomes the save-import job.
void queue_save_import(LauncherModel *m, LoopState &st) {
    // Takes one request out of the model, copying its fields into the job's state before clearing
    // them so that the next pass does not queue it again. It runs after start_queued_jobs in a
    // pass, so a job queued here is first drawn as a progress dialog in the next pass, before it
    // can start.
    if (m->save_import_request == 0 || any_job() || m->job_busy) return;
    SaveImportState &save = *st.save_import;
    const RecompLauncherCSaveImportOps *ops = m->save_import_ops;
    save.ops = ops;
    save.source = m->save_import_request_player;
    save.slot_id = m->save_import_request_slot;
    // Request 2 carries out the import from a chosen slot; other non-zero values preview the file.
    // The dialog text and the confirmation in collect_save_import depend on this flag.
    save.use_slot = m->save_import_request == 2;
    m->save_import_request = 0;
    m->save_import_request_player = 0;
    m->save_import_request_slot = 0;
    if (!ops || !ops->import_file || !ops->import_slot ||
        !save.job.queue(&SaveImportState::run, &SaveImportState::error, &save, m->save_import_file,
                        nullptr)) {
        // Nobody will answer: the model must not wait for the host.
        m->save_import_state = 0;
        copy_str(m->save_import_note, sizeof m->save_import_note,
                 "The save operation could not start.");
    }
}

void draw_face(LauncherPlatform *platform, LauncherModel *m, const LauncherTheme &theme,
               const LoopState &st) {
    if (commit_running()) {
        // ImGui shows the part of a title before "##" and uses the whole string as the window's
        // identity, so the visible words can repeat elsewhere without a clash.
        draw_provider_job_progress(theme, "Preparing game##launch_commit", "Preparing your game...",
                                   &s_launch_commit->job, st.close_after_commit);
    } else if (provider_job_pending()) {
        draw_provider_job_progress(
            theme, "Native save##save_import",
            st.save_import->use_slot ? "Importing your save..." : "Checking your save...",
            &st.save_import->job, st.save_import->close_after);
    } else if (m->job_busy) {
        draw_setup_wizard_modal(m, theme);
    } else {
        draw_ui(m, theme, static_cast<float>(platform->logical_w));
    }
    // Tested again rather than reusing the branch above, because drawing the interface may itself
    // have started a job.
    if (!any_job() && !m->job_busy) card_manager_ui::draw(m);
    ImGui::Render();
}

// The mod selection may have changed under the chosen image: prepare it
// before Play is pressed.
void watch_mod_selection(LauncherPlatform *platform, LauncherModel *m, LoopState &st) {
    // Runs each frame but acts just when the launcher is idle: no job, no waiting save request, no
    // chosen action and no quit. The tests after it add that an image is chosen, no netplay view
    // is showing and no popup is open; otherwise the check is put off to a later frame.
    if (any_job() || m->save_import_request != 0 || m->action != kActionNone ||
        platform->quit_requested)
        return;
    if (!m->has_image || m->job_busy) return;
    if (m->view == kViewNetplayBrowser || m->view == kViewLobby || m->view == kViewNetplayMode ||
        m->view == kViewNetplaySignIn)
        return;
    if (ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    const int r = s_launch_commit->prepare_if_changed(m->mod_provider, m->in_game,
                                                      launcher_model_effective_rom_path(m));
    // Result 3 is a failure, explained by the preparation's own error or, if that is empty, by its
    // job's. Result 1 clears an earlier message; any other result leaves the screen as it is.
    if (r == 3)
        show_mod_failure(
            m, s_launch_commit->error[0] ? s_launch_commit->error : s_launch_commit->job.error);
    else if (r == 1) m->mod_message[0] = '\0';
}

void start_queued_jobs(LauncherPlatform *platform, LoopState &st) {
    LauncherModCommitJob &job = s_launch_commit->job;
    // A job is queued first and started when start_requested is set, so the two flags together
    // mean "queued and allowed to begin". Starting comes after draw_face, outside the building of
    // the frame.
    if (job.pending && job.start_requested) {
        job.start();
        if (platform->quit_requested) st.close_after_commit = true;
    }
    if (s_save_import->pending && s_save_import->start_requested) s_save_import->start();
}

// Runs one automation step and, when it asks to close, records that in the place suited to the
// current work: the job's flag, quit_requested during a disc preparation, or kActionQuit when
// idle. The model is passed in the idle case alone.
void automation_step(LauncherPlatform *platform, LauncherModel *m, LoopState &st) {
    // A request still waiting in the model counts as a running import, because queue_save_import
    // follows directly after this step and a close must not slip in between.
    if (provider_job_pending() || m->save_import_request != 0) {
        if (launcher_debug_step_impl(platform, nullptr)) st.save_import->close_after = true;
    } else if (commit_running()) {
        if (launcher_debug_step_impl(platform, nullptr)) st.close_after_commit = true;
    } else if (m->job_busy) {
        if (launcher_debug_step_impl(platform, nullptr)) platform->quit_requested = true;
    } else if (launcher_debug_step_impl(platform, m)) {
        m->action = kActionQuit;
    } else if (launcher_script_active() && m->action == kActionPlay) {
        launcher_script_play_started();
    }
}

}  // namespace

// launcher_backend_run points s_save_import at its local job and sets it to null on leaving, so
// after the run this gives false.
bool provider_job_pending() { return job_pending(s_save_import); }

// ImWchar is 16 bits in this ImGui, so the emoji outline font (all above
// U+FFFF) has no ranges to add; colour emoji come in as sprites instead.
void launcher_build_fonts(const LauncherTheme &theme, float scale, LauncherFontsBuilt *built) {
    const FontPaths paths{asset_path("assets/fonts/LatoLatin-Regular.ttf"),
                          asset_path("assets/fonts/NotoSansJP-Subset.ttf"),
                          asset_path("assets/fonts/NotoSansSymbols2-Regular.ttf")};
    ImGuiIO &io = ImGui::GetIO();
    const float density = scale > 0.0f ? scale : 1.0f;
    const float size = theme.font_size > 0.0f ? theme.font_size : 16.0f;
    // Everything is added afresh at the new density. The base font has to go in first, because
    // merge mode adds glyphs to the font added before it.
    io.Fonts->Clear();
    ImFont *base = nullptr;
    if (file_opens(paths.base)) {
        ImFontConfig cfg = font_config();
        base =
            vui::add_font_with_density(io.Fonts, paths.base.c_str(), size, density, &cfg, kRanges);
    }
    // Without the Lato file ImGui's built-in font becomes the base, with further glyphs supplied
    // by font_forms_add. That call receives null when the symbol font cannot be opened either.
    if (!base) {
        note_missing(paths.base);
        ImFontConfig cfg;
        cfg.SizePixels = size * density;
        base = io.Fonts->AddFontDefault(&cfg);
        font_forms_add(io.Fonts, base, cfg.SizePixels,
                       file_opens(paths.symbols) ? paths.symbols.c_str() : nullptr);
    }
    if (!file_opens(paths.japanese)) note_missing(paths.japanese);
    if (file_opens(paths.japanese)) {
        ImFontConfig cfg = font_config();
        cfg.MergeMode = true;
        vui::add_font_with_density(io.Fonts, paths.japanese.c_str(), size, density, &cfg,
                                   io.Fonts->GetGlyphRangesJapanese());
    }
    if (!file_opens(paths.symbols)) note_missing(paths.symbols);
    merge_font_if_present(paths.symbols.c_str(), size, density, kSymbolRanges);
    // Adding 0.5 before the cast rounds to whole pixels: size 16 at density 1.1 is 17.6 and gives
    // 18.
    emoji_atlas_add_glyphs(io.Fonts, base, static_cast<int>(size * density + 0.5f));
    // Build packs the atlas and makes its pixels. The emoji glyphs must therefore be registered
    // before it, and the two fill steps, which draw into the atlas, must follow it.
    io.Fonts->Build();
    font_forms_fill(io.Fonts);
    emoji_atlas_fill(io.Fonts);
    if (!built->announced) {
        std::fprintf(stderr, "[vui] color emoji backend: %s; flags: %s\n", emoji_backend_name(),
                     emoji_flag_sheet_loaded() ? "bundled sheet" : "provider");
        built->announced = true;
    }
    // Only the font texture is made again. The back end keeps the sizes of
    // its vertex and index buffers apart from the buffers: buffers made anew
    // would have no bytes while it takes them for the old sizes, and every
    // later draw would be lost (GL_INVALID_VALUE in glBufferSubData).
    if (built->device_objects) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    } else {
        // The flag keeps the result of the call, so a failed creation is tried again at the next
        // font build.
        built->device_objects = ImGui_ImplOpenGL3_CreateDeviceObjects();
    }
    vui::apply_font_density(density);
    launcher_theme_apply_style(theme);
}

// Adds the glyphs to the font added last, so a base font must already be in the atlas. An absent
// file is passed over silently; launcher_build_fonts reports it beforehand.
void merge_font_if_present(const char *path, float size, float scale, const ImWchar *ranges) {
    if (!path || !file_opens(path)) return;
    ImFontConfig cfg = font_config();
    cfg.MergeMode = true;
    cfg.PixelSnapH = true;
    vui::add_font_with_density(ImGui::GetIO().Fonts, path, size, scale, &cfg, ranges);
}

int launcher_backend_run(LauncherPlatform *platform, LauncherModel *m, const LauncherTheme &theme) {
    // Set-up.
    LauncherModPreparation launch_commit;
    SaveImportState save_import;
    // The views and helpers reach the jobs through these globals. Both objects are locals, so the
    // pointers must be cleared before this function returns.
    s_launch_commit = &launch_commit;
    s_save_import = &save_import.job;
    launcher_boot_timing_mark("vui:backend_run:begin");

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // This state is global and outlives a run, so a binding capture or an armed gamepad left from
    // an earlier one is dropped here.
    s_mod_binding_capture = ModBindingCapture{};
    ImGuiIO &io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // A null name stops ImGui from reading or writing its imgui.ini layout file.
    io.IniFilename = nullptr;
    s_pad_nav_armed = false;
    vui::pad_reset();
    const char *nav_always = std::getenv("VKT_NAV_ALWAYS");
    const bool keep_nav_cursor = nav_always && nav_always[0] == '1';

    g_th = &theme;
    ImGui_ImplSDL2_InitForOpenGL(platform->window, platform->gl_context);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    ImGui_ImplOpenGL3_Init("#version 330 core");
    launcher_boot_timing_mark("vui:imgui_gl_ready");

    load_textures(m);
    launcher_boot_timing_mark("vui:textures_loaded");

    launcher_script_arm();
    g_netplay_handler = np_debug_lan_command;
    g_play_handler = press_play;

    {
        // The empty name gives the asset folder itself. If that is empty, "." is used, since
        // "/moderation.ini" would otherwise point at the root of the file system.
        const std::string folder = asset_path("");
        const std::string dir = folder.empty() ? std::string(".") : folder;
        recomp_moderation_load((dir + "/moderation.ini").c_str());
    }

    LoopState st;
    st.save_import = &save_import;
    // Text that is not a number gives 0, which leaves the smoke test off.
    if (const char *smoke = std::getenv("VKT_SMOKE_FRAMES")) st.smoke_limit = std::atoi(smoke);

    // Running: one iteration per frame.
    for (;;) {
        // 1. Leave once decided, unless a job has to finish first.
        if ((m->action != kActionNone || platform->quit_requested) && !any_job() && !m->job_busy)
            break;

        // 2. A report-mode image choice waiting for its job.
        if (!any_job() && m->pending_prepare && !m->job_busy) {
            m->pending_prepare = false;
            launcher_model_start_prepare_disc(m, m->pending_prepare_path);
        }

        // 3-4. Finished jobs.
        if (save_import.job.pending && save_import.job.done.load() &&
            collect_save_import(platform, m, st))
            break;
        if (launch_commit.job.pending && launch_commit.job.done.load() &&
            collect_launch_commit(platform, m, st))
            break;

        // 5. Smoke test: N frames, then close.
        if (st.smoke_limit > 0 && ++st.frames > st.smoke_limit) {
            if (commit_running()) st.close_after_commit = true;
            else if (provider_job_pending()) st.save_import->close_after = true;
            else if (m->job_busy) platform->quit_requested = true;
            else break;
        }

        // 6. Events.
        route_events(platform, m, st);

        // 7-8. A close request cancels the preparation; unsaved cards ask.
        if (platform->quit_requested) {
            launcher_model_cancel_prepare(m);
            if (!any_job() && !m->job_busy &&
                (card_manager_ui::unsaved(0) || card_manager_ui::unsaved(1))) {
                // The quit is withdrawn so that the loop keeps drawing while the card manager asks
                // about the unsaved cards. Its exit_ready flag raises the quit again after the
                // frame is presented.
                platform->quit_requested = false;
                card_manager_ui::request_close(true);
            }
        }

        // 9. Metrics and, when the scale changed, the fonts.
        launcher_platform_refresh_metrics(platform);
        // The rebuild has to happen before new_frame, as ImGui locks the atlas while a frame is
        // being built. A changed emoji atlas forces it even at an unchanged scale.
        if (platform->ui_scale != st.last_scale || g_emoji_atlas_dirty) {
            launcher_build_fonts(theme, platform->ui_scale, &st.fonts);
            if (st.last_scale == 0.0f) launcher_boot_timing_mark("vui:fonts_built");
            st.last_scale = platform->ui_scale;
        }

        // 10. Game controllers.
        if (!any_job()) g_pad_count = launcher_input_poll(m->cap_motion ? 1 : 0);

        // 12. Gamepad navigation only after a controller button.
        const bool capturing = m->capture.active || s_mod_binding_capture.active;
        // Navigation is suspended during a capture so that the button being bound does not also
        // move the focus. The armed flag is kept, so navigation returns on the first pass after
        // the capture.
        if (s_pad_nav_armed && !any_job() && !capturing)
            io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
        else io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;

        // 13. Play: one frame shows the pressed state, then the launch.
        if (!provider_job_pending()) {
            // Request 1 becomes 2 and the frame is drawn; the next pass turns 2 into 3 and
            // launches. Staying at 3 prevents a second launch from the same press, while a refused
            // launch returns to 0 so that Play can be pressed again.
            if (m->play_request == 1) {
                m->play_request = 2;
            } else if (m->play_request == 2 && m->action == kActionNone) {
                m->play_request = 3;
                if (!launch_play_now(m)) m->play_request = 0;
            }
        }

        // 14-16. The frame.
        new_frame(platform);
        if (keep_nav_cursor) vui::set_nav_cursor_visible(true);
        tell_fixed_controller(m);
        draw_face(platform, m, theme, st);

        // 17. The mod selection under the chosen image.
        watch_mod_selection(platform, m, st);
        start_queued_jobs(platform, st);

        // 18. Render.
        glViewport(0, 0, platform->drawable_w, platform->drawable_h);
        glClearColor(theme.background.r, theme.background.g, theme.background.b,
                     theme.background.a);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        // 19. One automation command.
        automation_step(platform, m, st);

        // 20. A save-import request becomes the save-import job.
        queue_save_import(m, st);

        // 21. A preparation job its starter only prepared; the running one.
        if (m->job_busy) {
            launcher_model_spawn_pending_job(m);
            launcher_model_poll_prepare_disc(m);
        }

        // 22-23. Present.
        SDL_GL_SwapWindow(platform->window);
        if (!any_job()) card_manager_ui::serve_picker(m);
        if (card_manager_ui::exit_ready) platform->quit_requested = true;
        if (!st.first_swap) {
            st.first_swap = true;
            launcher_boot_timing_mark("vui:first_swap");
        }
    }

    // Leaving.
    platform->quit_requested = true;
    launcher_boot_timing_mark("vui:action_requested");
    card_manager_ui::shutdown();
    g_artwork.clear();
    if (g_source_boxart.id != 0) launcher_texture_free(&g_source_boxart);
    g_source_boxart_path.clear();
    launcher_input_shutdown();
    launcher_boot_timing_mark("vui:input_closed");
    free_textures();
    // The back ends keep their data in the ImGui context, so both are shut down before it is
    // destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    launcher_boot_timing_mark("vui:backend_closed");

    int action = m->action;
    // Closing without a choice while in_game is set commits the mods and returns Play; otherwise
    // it means Quit.
    if (action == kActionNone) {
        if (m->in_game) {
            mod_commit_launch(m);
            action = kActionPlay;
        } else {
            action = m->job_busy ? kActionNone : kActionQuit;
        }
    }
    // The breaks after a collected job do not test job_busy, so a disc preparation may still be
    // running here. It overrides whatever action was chosen.
    if (m->job_busy) action = kActionNone;
    if (action == kActionPlay && launcher_script_active()) launcher_script_play_started();
    s_launch_commit = nullptr;
    s_save_import = nullptr;
    g_th = nullptr;
    return action;
}
