/*
 * Runs the loaded script from the frame loop, at most one command per call of
 * launcher_debug_step_impl. The step parses the piece at g_script.cmd_index, moves the index on
 * and hands the command to an input or window runner or to run_model_command; a command that is
 * not ready steps the index back to be tried again next frame. Scripted clicks and keys go out as
 * SDL events and are also kept in g_synthetic, from which launcher_script_feed_imgui fills ImGui's
 * input. launcher_script_arm has to come first, as it installs the handlers and loads the script
 * or resumes one interrupted by a launch.
 */
#include "launcher/shell/script_run.h"

#include <SDL_opengl.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/file_open.h"
#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_patch.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/platform/platform.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"

#include <stb_image_write.h>

// The header declares the in-memory PNG writer only in its implementation
// part (base/stb_images.cpp).
extern "C" unsigned char *stbi_write_png_to_mem(const unsigned char *pixels, int stride_bytes,
                                                int x, int y, int n, int *out_len);

// Set when play starts and used up by the next launcher_script_arm, which then keeps g_script and
// its command index instead of loading the script from the beginning.
bool g_resume_after_launch = false;
// launcher_script_arm fills this only while it is null, so a handler installed earlier stays in
// place. Returning false means the launch was refused.
bool (*g_play_handler)(LauncherModel *) = nullptr;
// Returns 0 for "not yet", a negative number for a refusal and a positive one when the script may
// go on.
int (*g_netplay_handler)(LauncherModel *, const char *) = nullptr;

namespace {

// What the SDL back end cannot see of scripted input (see the header).
struct SyntheticInput {
    // Once a click has set it, it stays true until the next launcher_script_arm, so the position
    // remains available on later frames.
    bool pointer;
    float x, y;     // window coordinates of the last scripted click
    int key;        // scancode held for ImGui, 0 for none
    int key_stage;  // 1: press on the next frame, 2: release on the next frame
};
SyntheticInput g_synthetic{};

Uint32 window_id(const LauncherPlatform *p) {
    return (p && p->window) ? SDL_GetWindowID(p->window) : 0;
}

void push(SDL_Event *e) { SDL_PushEvent(e); }

void set_text(char *dst, size_t size, const char *src) { copy_str(dst, size, src); }

// ---- Commands that run with or without a model ----------------------------

void run_size(LauncherPlatform *p, const ScriptCommand &c) {
    if (!c.valid || !p || !p->window) return;
    SDL_SetWindowSize(p->window, c.n[0], c.n[1]);
    // Refreshed at once because run_shot takes its picture size from the platform's drawable size.
    launcher_platform_refresh_metrics(p);
}

void run_click(LauncherPlatform *p, const ScriptCommand &c) {
    if (!c.valid) return;
    // Fractions are dropped here, so the warp, the events and g_synthetic all use the same whole
    // coordinates.
    const int x = static_cast<int>(c.x);
    const int y = static_cast<int>(c.y);
    if (p && p->window && !(SDL_GetWindowFlags(p->window) & SDL_WINDOW_HIDDEN))
        SDL_WarpMouseInWindow(p->window, x, y);
    const Uint32 id = window_id(p);
    SDL_Event e{};
    // The motion goes into the queue ahead of the press, so code that follows the pointer by
    // motion events is at the right spot when the button goes down.
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    push(&e);
    for (const bool down : {true, false}) {
        // SDL_Event is a union, so it is cleared before each use to keep fields of the previous
        // event out of the next one.
        e = SDL_Event{};
        e.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = static_cast<Uint8>(c.n[0]);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(&e);
    }
    g_synthetic.pointer = true;
    g_synthetic.x = static_cast<float>(x);
    g_synthetic.y = static_cast<float>(y);
}

void run_key(LauncherPlatform *p, const ScriptCommand &c) {
    if (c.a == "escape") {
        synth_key(p, SDLK_ESCAPE);
        return;
    }
    // Takes SDL's key names, such as "Return" or "F1". An unknown name is reported and the script
    // carries on.
    const SDL_Keycode key = SDL_GetKeyFromName(c.a.c_str());
    if (key == SDLK_UNKNOWN) {
        std::fprintf(stderr, "[dbg] unknown key: %s\n", c.a.c_str());
        return;
    }
    synth_key(p, key);
}

void run_text(LauncherPlatform *p, const ScriptCommand &c) {
    // s_text can hold 255 bytes, but SDL's text event has room for only 32 with the terminator, so
    // a long text reaches the event shortened.
    set_text(g_script.s_text, sizeof g_script.s_text, c.a.c_str());
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    e.text.windowID = window_id(p);
    copy_str(e.text.text, sizeof e.text.text, g_script.s_text);
    // A character the cut splits is left out rather than sent broken.
    size_t n = std::strlen(e.text.text);
    // A shorter event text means it was cut. The loop steps back over UTF-8 continuation bytes
    // (10xxxxxx) until `lead` is one past the byte that starts the last character.
    if (n < std::strlen(g_script.s_text)) {
        size_t lead = n;
        while (lead > 0 && (static_cast<unsigned char>(e.text.text[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const auto c = static_cast<unsigned char>(e.text.text[lead - 1]);
            // The first byte tells how long the character should be. If a 31-byte cut ends in E2
            // 82, `lead` stops at 30, the character needs 3 bytes and only 31 - 29 = 2 are there,
            // so the text is ended at index 29.
            const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (n - (lead - 1) < need) e.text.text[lead - 1] = 0;
        }
    }
    push(&e);
}

// The back buffer as a top-down PNG at the drawable size.
void run_shot(LauncherPlatform *p, const ScriptCommand &c) {
    const int w = p ? p->drawable_w : 0;
    const int h = p ? p->drawable_h : 0;
    // Without a platform or with an empty drawable, no file is written and no message is printed.
    if (w <= 0 || h <= 0) return;
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::vector<unsigned char> rgb(row * static_cast<size_t>(h));
    // Makes rows follow each other without padding, which the index arithmetic below counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL leaves the back buffer undefined after a swap, so the point in the frame at which
    // this runs decides what the shot shows.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < h; ++y) {
        // OpenGL delivers the bottom row first. At a height of 720, output row 0 is taken from
        // source row 719; the alpha byte is dropped on the way.
        const unsigned char *src =
            &rgba[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4];
        unsigned char *dst = &rgb[static_cast<size_t>(y) * row];
        for (int x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    int len = 0;
    unsigned char *png = stbi_write_png_to_mem(rgb.data(), static_cast<int>(row), w, h, 3, &len);
    bool ok = false;
    if (png && len > 0) {
        if (FILE *f = base_fopen_regular(c.a.c_str(), "wb")) {
            ok = std::fwrite(png, 1, static_cast<size_t>(len), f) == static_cast<size_t>(len);
            // fclose can fail while flushing, so its result counts too. It stands first in the
            // condition so that the file is closed even after a short write.
            ok = std::fclose(f) == 0 && ok;
        }
    }
    // The encoder's buffer belongs to this function and is released whether or not the file could
    // be written; free accepts null.
    std::free(png);
    if (ok) std::fprintf(stderr, "[dbg] shot -> %s (%dx%d)\n", c.a.c_str(), w, h);
    else std::fprintf(stderr, "[dbg] shot FAILED -> %s\n", c.a.c_str());
}

// ---- Model commands --------------------------------------------------------

void run_play(LauncherModel *m, bool *quit) {
    // A missing handler counts as a refusal. Either one ends the launcher, so the rest of the
    // script does not run as if play had begun.
    if (!g_play_handler || !g_play_handler(m)) {
        std::fprintf(stderr, "[dbg] Play refused by the normal launch gate\n");
        *quit = true;
        return;
    }
    // When the handler has already set the play action there is nothing to wait for. Otherwise the
    // step function holds the script until the request is settled.
    g_script.wait_play = m->action != kActionPlay;
    std::fprintf(stderr, "[dbg] Play requested through the normal button action\n");
}

void run_netplay(LauncherModel *m, const ScriptCommand &c, bool *quit) {
    // Without a handler the result is -1, which ends the launcher like a refusal.
    const int r = g_netplay_handler ? g_netplay_handler(m, c.a.c_str()) : -1;
    if (r == 0) {
        --g_script.cmd_index;  // not yet: the same command runs again next frame
    } else if (r < 0) {
        std::fprintf(stderr, "[dbg] netplay command refused: %s\n", c.a.c_str());
        *quit = true;
    }
}

void run_media_key(LauncherModel *m, const ScriptCommand &c) {
    const RecompLauncherCSystemMedia *sm = m->system_media;
    if (!sm || !sm->key_path_buffer || sm->key_path_buffer_size == 0) return;
    m->system_media_key_error[0] = 0;
    bool ok = false;
    // With no host callback, the path is taken only if it fits together with its terminator, so a
    // long path is refused rather than cut. With a callback, the host decides and can write its
    // reason into the error buffer.
    if (!sm->set_key_path) {
        ok = c.a.size() < sm->key_path_buffer_size;
        if (ok) copy_str(sm->key_path_buffer, sm->key_path_buffer_size, c.a.c_str());
    } else {
        ok = sm->set_key_path(c.a.c_str(), m->system_media_key_error,
                              sizeof m->system_media_key_error) != 0;
        // Ends the text even if the callback filled the whole buffer.
        m->system_media_key_error[sizeof m->system_media_key_error - 1] = 0;
    }
    if (ok) launcher_model_set_system_media_key_path(m);
}

void run_peripheral(LauncherModel *m, const ScriptCommand &c) {
    // The index is checked against the current count before it is used, as it also selects the
    // peripheral_note entry printed on failure.
    if (!c.valid || c.n[0] < 0 || c.n[0] >= m->peripheral_count) return;
    LauncherPeripheralValue v{};
    v.option = c.n[1];
    v.mode = c.n[2];
    copy_str(v.file, sizeof v.file, c.a.c_str());
    if (!launcher_model_set_peripheral(m, c.n[0], &v))
        std::fprintf(stderr, "[dbg] peripheral: %s\n", m->peripheral_note[c.n[0]]);
}

void run_system_file(LauncherModel *m, const ScriptCommand &c) {
    if (!c.valid) {
        std::fprintf(stderr, "[dbg] Invalid system-file selection\n");
        return;
    }
    if (!launcher_model_set_system_file(m, c.a.c_str(), c.b.c_str()))
        std::fprintf(stderr, "[dbg] System file refused: %s\n", m->system_file_note);
}

// An index out of range, or a choice whose kind is neither 1 nor 2, clears the selection to -1.
// With no choices at all, the model is left as it is.
void run_start(LauncherModel *m, const ScriptCommand &c) {
    if (!m->start_choices || m->start_choice_count <= 0) return;
    const int index = c.n[0];
    if (index >= 0 && index < m->start_choice_count) {
        const RecompLauncherCStartChoice &choice = m->start_choices[index];
        if (choice.kind == 1 || choice.kind == 2) {
            if (choice.kind == 1 && choice.disc_number > 0 && m->discs) {
                for (int i = 0; i < m->disc_count; ++i) {
                    // A disc without a number of its own counts by position: the entry at i = 1
                    // with number 0 answers to disc number 2.
                    const int number = m->discs[i].number > 0 ? m->discs[i].number : i + 1;
                    if (number == choice.disc_number) {
                        launcher_model_select_disc(m, i);
                        break;
                    }
                }
            }
            m->start_choice = index;
            m->settings.RecordReplay = 0;
            return;
        }
    }
    m->start_choice = -1;
}

// Buttons a capture may target: the profile's pad buttons (12 without a
// profile) and the extra rows, at most 24.
int capture_button_limit(const LauncherModel *m) {
    // Without a profile and with 4 extra buttons the limit is 16; a profile with 20 buttons and 8
    // extra ones would reach 28 and is held to 24.
    const int n = (m->profile ? m->profile->pad_button_count : 12) + m->extra_buttons;
    return n < 24 ? n : 24;
}

void run_cap_button(LauncherModel *m, const ScriptCommand &c) {
    if (c.n[0] < 0 || c.n[0] >= capture_button_limit(m)) return;
    launcher_model_start_capture(m, m->capture_player, c.n[0], false);
}

void run_cap_pad(LauncherModel *m, const ScriptCommand &c) {
    // A button in range starts a new pad capture. Any other number, as in "cappad:-1,1", only
    // turns an active capture into a pad capture. The slot is written last, so starting a capture
    // cannot overwrite it.
    if (c.n[0] >= 0 && c.n[0] < capture_button_limit(m))
        launcher_model_start_capture(m, m->capture_player, c.n[0], true);
    else if (m->capture.active) m->capture.for_pad = true;
    m->capture.slot = c.n[1];
}

void run_cap_hotkey(LauncherModel *m, const ScriptCommand &c) {
    if (!c.valid) return;
    // The cancel comes before the fields are set; in the opposite order it would end the new
    // capture.
    launcher_model_cancel_capture(m);
    m->capture.active = true;
    m->capture.hotkey = true;
    m->capture.hotkey_index = c.n[0];
    m->capture.index = c.n[0];
    m->capture.slot = 0;
    m->capture.for_pad = false;
}

void run_cap_assist(LauncherModel *m, const ScriptCommand &c) {
    const int row = c.n[0];
    const bool pad = c.n[1] != 0;
    if (!c.valid || row < 0 || row >= m->assist_count) return;
    // Locks apply to keyboard captures only, so a pad capture passes. The mask has one bit per
    // row: bit 2 set blocks row 2. Testing row < 32 first keeps the shift in range, and later rows
    // depend on assist_keys_locked alone.
    if (!pad && (m->assist_keys_locked || (row < 32 && (m->assist_key_lock_mask >> row) & 1u)))
        return;
    launcher_model_cancel_capture(m);
    m->capture.active = true;
    m->capture.index = row;
    m->capture.slot = 0;
    m->capture.for_pad = pad;
    m->capture.assist_target = true;
    m->capture.mouse_buttons = true;
}

void run_pad_button(LauncherPlatform *, const ScriptCommand &c) {
    if (!c.valid) return;
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.cbutton.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        // Button and axis events carry the same id, so a reader of the queue sees them as coming
        // from one controller.
        e.cbutton.which = 42;
        e.cbutton.button = static_cast<Uint8>(c.n[0]);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        push(&e);
    }
}

void run_pad_axis(const ScriptCommand &c) {
    if (!c.valid) return;
    SDL_Event e{};
    e.caxis.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 42;
    e.caxis.axis = static_cast<Uint8>(c.n[0]);
    e.caxis.value = static_cast<Sint16>(c.n[1]);
    push(&e);
}

// The feature selected on the Mods page, through the provider's getter.
bool selected_feature(const LauncherModel *m, RecompLauncherCModFeature *f) {
    // Without a provider or a getter the result is false and `f` is left empty.
    const RecompLauncherCModProvider *mp = m->mod_provider;
    *f = RecompLauncherCModFeature{};
    return mp && mp->feature_get && mp->feature_get(mp->user, m->mod_feature_index, f) != 0;
}

// The option belongs to the feature at mod_feature_index, so a "mod-select:" for the wanted
// feature has to run earlier in the script.
void run_mod_option(LauncherModel *m, const ScriptCommand &c) {
    if (!c.valid) return;
    const RecompLauncherCModProvider *mp = m->mod_provider;
    RecompLauncherCModFeature f;
    if (!mp || !mp->set_option || !selected_feature(m, &f)) return;
    if (!mp->set_option(mp->user, f.package_id, f.id, c.a.c_str(), c.b.c_str()))
        std::fprintf(stderr, "Launcher script: mod option rejected: %s\n", c.a.c_str());
}

// Bounded by the array size, so a fixed field that is full and has no terminator is not read past
// its end.
size_t text_len(const char *s, size_t cap) { return strnlen(s, cap); }

void run_resource_import(LauncherModel *m, const ScriptCommand &c) {
    if (!c.valid) return;
    const RecompLauncherCModProvider *mp = m->mod_provider;
    RecompLauncherCModFeature f;
    // Nothing is started while another job is busy, and in that case no message is set.
    if (!mp || !selected_feature(m, &f) || m->job_busy || !mp->import_resource) return;
    const char *image = launcher_model_effective_rom_path(m);
    if (!image[0]) {
        copy_str(m->mod_message, sizeof m->mod_message,
                 "Select your game image before importing content.");
        return;
    }
    // Every text is measured before the import starts, so one that is too long is refused with a
    // message instead of being shortened into a different id or path.
    const bool fits = text_len(f.package_id, sizeof f.package_id) <= 95 &&
                      text_len(f.id, sizeof f.id) <= 95 && c.a.size() <= 95 &&
                      std::strlen(image) <= 1023 && !c.b.empty() && c.b.size() <= 1023;
    if (!fits) {
        copy_str(m->mod_message, sizeof m->mod_message,
                 "The selected resource path is too long or invalid.");
        return;
    }
    launcher_model_start_mod_import(m, f.package_id, f.id, c.a.c_str(), c.b.c_str());
}

// "import-save:" without a ROM-source host: the file replaces the native
// save directly, when it has the size a native save has.
void direct_save_import(LauncherModel *m, const std::string &source) {
    char target[1024] = {0};
    // The host's callback has first say on where the save lives. If it is missing, fails or
    // returns an empty path, the model's own save_path is used.
    if (!(m->save_path_callback &&
          m->save_path_callback(m->save_path_user, target, sizeof target) && target[0]))
        copy_str(target, sizeof target, m->save_path);
    target[sizeof target - 1] = 0;
    if (!target[0] || source.empty()) return;
    char *note = m->save_import_note;
    const size_t note_size = sizeof m->save_import_note;
    const char *src = source.c_str();
    if (source == target) {
        copy_str(note, note_size, "That file is already the current save.");
        return;
    }
    // Stays -1 when the file cannot be opened or measured, so unreadable and empty files both end
    // in the rejection below.
    long size = -1;
    if (FILE *f = base_fopen_regular(src, "rb")) {
        if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
        std::fclose(f);
    }
    const size_t expected = m->native_save_size;
    // With an expected size of 2048, a file of 4096 bytes is rejected. An expected size of 0 means
    // the size is not known, and any non-empty file passes.
    if (size <= 0 || (expected > 0 && static_cast<size_t>(size) != expected)) {
        if (expected > 0)
            std::snprintf(note, note_size,
                          "Save import rejected: %ld bytes; expected %zu native save bytes.", size,
                          expected);
        else copy_str(note, note_size, "Save import rejected: the file is empty or unreadable.");
        std::fprintf(stderr,
                     "[launcher:save-import] rejected source=\"%s\" target=\"%s\" bytes=%ld "
                     "expected=%zu\n",
                     src, target, size, expected);
        return;
    }
    // Reached only after the path and size checks, so a rejected file never touches the current
    // save.
    if (lm_import_file_atomic(src, target)) {
        std::snprintf(note, note_size, "Imported %ld native save bytes.", size);
        std::fprintf(stderr,
                     "[launcher:save-import] imported source=\"%s\" target=\"%s\" bytes=%ld\n", src,
                     target, size);
    } else {
        copy_str(note, note_size, "Could not import the save; the existing save was kept.");
        std::fprintf(stderr, "[launcher:save-import] failed source=\"%s\" target=\"%s\"\n", src,
                     target);
    }
}

void run_import_save(LauncherModel *m, const ScriptCommand &c) {
    if (!m->rom_source_ops) {
        direct_save_import(m, c.a);
        return;
    }
    // With a ROM-source host this only prepares a preview. The import itself needs a later
    // "import-save-confirm".
    launcher_model_save_import_preview(m, m->rom_source_index, c.a.c_str());
    if (m->save_import_state == 0) std::fprintf(stderr, "[dbg] Save preview refused\n");
}

void run_import_save_source(LauncherModel *m, const ScriptCommand &c) {
    const RecompLauncherCRomSourceOps *ops = m->rom_source_ops;
    const int count = (ops && ops->count) ? ops->count(ops->user) : 0;
    // The source cannot be changed while an import is armed; "import-save-cancel" disarms it and
    // makes the choice possible again.
    if (count >= 1 && count <= 8 && c.n[0] >= 0 && c.n[0] < count && !m->save_import_armed)
        m->rom_source_index = c.n[0];
    else std::fprintf(stderr, "[dbg] Save source selection refused\n");
}

// Runs one command with a model; true ends the launcher.
bool run_model_command(LauncherModel *m, const ScriptCommand &c) {
    bool quit = false;
    switch (c.op) {
        case ScriptOp::View:
            if (!c.valid) break;
            if (c.n[0] == kViewNetplayBrowser) m->lists_requested = false;
            launcher_model_set_view(m, c.n[0]);
            break;
        case ScriptOp::Play: run_play(m, &quit); break;
        case ScriptOp::Netplay: run_netplay(m, c, &quit); break;
        case ScriptOp::WaitReady:
            // The step function has already moved past this command, so stepping back repeats it
            // each frame until both the job and the custom content work are done.
            if (m->job_busy || launcher_model_custom_content_busy(m)) --g_script.cmd_index;
            break;
        case ScriptOp::MediaKey: run_media_key(m, c); break;
        case ScriptOp::MediaOptions:
            if (m->media_options) m->media_options(c.n[0]);
            break;
        case ScriptOp::Media:
            if (m->system_media) launcher_model_start_prepare_disc(m, c.a.c_str());
            break;
        case ScriptOp::Disc: launcher_model_select_disc(m, c.n[0]); break;
        case ScriptOp::Dlc: {
            const char *paths[] = {c.a.c_str()};
            launcher_model_import_dlcs(m, paths, 1);
            break;
        }
        case ScriptOp::Dlcs: {
            // The pointers refer to the strings in c.list, which has to outlive the call.
            std::vector<const char *> paths;
            for (const std::string &p : c.list) paths.push_back(p.c_str());
            launcher_model_import_dlcs(m, paths.data(), paths.size());
            break;
        }
        case ScriptOp::Peripheral: run_peripheral(m, c); break;
        case ScriptOp::SystemFile: run_system_file(m, c); break;
        case ScriptOp::Start: run_start(m, c); break;
        case ScriptOp::Player: m->capture_player = c.n[0]; break;
        case ScriptOp::Tab: m->player_tab = c.n[0]; break;
        case ScriptOp::CardTab: m->card_tab = c.n[0]; break;
        case ScriptOp::CapButton: run_cap_button(m, c); break;
        case ScriptOp::CapPad: run_cap_pad(m, c); break;
        case ScriptOp::CapHotkey: run_cap_hotkey(m, c); break;
        case ScriptOp::CapAssist: run_cap_assist(m, c); break;
        case ScriptOp::ModSelect: m->mod_feature_index = c.n[0]; break;
        case ScriptOp::ModOption: run_mod_option(m, c); break;
        case ScriptOp::ResourceImport: run_resource_import(m, c); break;
        case ScriptOp::ImportSave: run_import_save(m, c); break;
        case ScriptOp::ImportSaveSource: run_import_save_source(m, c); break;
        case ScriptOp::ImportSaveFile:
            if (!launcher_model_save_import_select_file(
                    m, m->rom_source_index,
                    static_cast<int>(std::strtol(c.a.c_str(), nullptr, 10))))
                std::fprintf(stderr, "[dbg] Save file selection refused\n");
            break;
        case ScriptOp::ImportSaveReview:
            if (!launcher_model_save_import_request_confirm(m, m->rom_source_index))
                std::fprintf(stderr, "[dbg] Save import review refused\n");
            break;
        case ScriptOp::ImportSaveConfirm:
            // Requests the confirmation itself, so no "import-save-review" is needed beforehand.
            // The && keeps the import from being confirmed when the request is refused.
            if (!(launcher_model_save_import_request_confirm(m, m->rom_source_index) &&
                  launcher_model_save_import_confirm(m, m->rom_source_index)))
                std::fprintf(stderr, "[dbg] Save import confirmation refused\n");
            break;
        case ScriptOp::ImportSaveCancel: m->save_import_armed = false; break;
        case ScriptOp::ContentImport:
            if (!c.valid) break;
            launcher_model_set_view(m, kViewCustomContent);
            launcher_model_custom_content_import(m, c.a.c_str(), c.b.c_str(), c.c.c_str());
            break;
        case ScriptOp::ContentSubmit: launcher_model_custom_content_review_submit(m); break;
        case ScriptOp::ContentCancel: launcher_model_custom_content_review_cancel(m); break;
        default: std::fprintf(stderr, "[dbg] unknown command: %s\n", c.arg.c_str()); break;
    }
    return quit;
}

}  // namespace

void launcher_script_arm() {
    if (!g_play_handler) g_play_handler = press_play;
    if (!g_netplay_handler) g_netplay_handler = np_debug_lan_command;
    // Drops a click position or half-finished key press left from an earlier run.
    g_synthetic = SyntheticInput{};
    // Resuming keeps the command index and clears both waits, so the script goes straight on with
    // the command after the one that launched.
    if (g_resume_after_launch && g_script.active) {
        g_resume_after_launch = false;
        g_script.wait_play = false;
        g_script.wait_frames = 0;
        return;
    }
    // Also cleared when the script is inactive, so an old flag cannot turn a later load into a
    // resume.
    g_resume_after_launch = false;
    // An unset variable gives null, which resets g_script to an inactive script.
    if (launcher_script_load(&g_script, std::getenv("VKT_SCRIPT")))
        std::fprintf(stderr, "[dbg] script: %d commands\n", g_script.cmd_count);
}

void launcher_script_play_started() {
    if (!g_script.active) return;
    // "netplay:wait-start" repeats by stepping the index back, so the index can still point at it
    // when the game starts. Moving past it keeps the resumed script from waiting for that same
    // start again.
    if (g_script.cmd_index < g_script.cmd_count &&
        std::strcmp(g_script.cmds[g_script.cmd_index], "netplay:wait-start") == 0)
        ++g_script.cmd_index;
    g_script.wait_play = false;
    g_resume_after_launch = true;
}

// True ends the launcher, false lets the frame loop go on. The waits are tested before the command
// index, so a script ending in "wait:60" stays open for those frames before it counts as finished.
bool launcher_debug_step_impl(LauncherPlatform *platform, LauncherModel *model) {
    ScriptState &s = g_script;
    if (!s.active) return false;
    if (model) {
        // An action has been chosen, so the script holds still until that is dealt with.
        if (model->action != kActionNone) return false;
        if (s.wait_play) {
            // A non-zero request is still being prepared. If it drops to 0 while no action was
            // set, the launch was refused, and the script ends with the model's message.
            if (model->play_request != 0) return false;
            s.wait_play = false;
            std::fprintf(stderr, "[dbg] Play preparation refused: %s\n", model->mod_message);
            return true;
        }
    } else if (s.wait_play) {
        // The outcome of a play request is read from the model, so without one the script can only
        // keep waiting.
        return false;
    }
    if (s.wait_frames > 0) {
        // After "wait:3" the next three calls only count down and the fourth runs the following
        // command.
        --s.wait_frames;
        return false;
    }
    if (s.cmd_index >= s.cmd_count) return true;
    const ScriptCommand c = launcher_script_parse(s.cmds[s.cmd_index]);
    // Returns before the index moves, so the command is kept for the first frame that has a model.
    // This also means the model is not null when run_model_command is reached.
    if (!model && !launcher_script_runs_without_model(c.op)) return false;
    ++s.cmd_index;
    switch (c.op) {
        case ScriptOp::Size: run_size(platform, c); return false;
        case ScriptOp::Click: run_click(platform, c); return false;
        case ScriptOp::Key: run_key(platform, c); return false;
        case ScriptOp::Text: run_text(platform, c); return false;
        case ScriptOp::Wait: s.wait_frames = c.n[0]; return false;
        case ScriptOp::Shot: run_shot(platform, c); return false;
        case ScriptOp::Quit: return true;
        case ScriptOp::PadButton: run_pad_button(platform, c); return false;
        case ScriptOp::PadAxis: run_pad_axis(c); return false;
        default: return run_model_command(model, c);
    }
}

// Has to run after the SDL back end has filled ImGui's input and before ImGui::NewFrame reads it,
// because it tests and overrides what the back end left there.
void launcher_script_feed_imgui(const LauncherPlatform *platform) {
    if (!ImGui::GetCurrentContext()) return;
    ImGuiIO &io = ImGui::GetIO();
    // A valid position from the back end wins. Otherwise the click is converted from window to
    // logical coordinates: 300,150 at a window scale of 1.5 becomes 200,100.
    if (g_synthetic.pointer && !ImGui::IsMousePosValid(&io.MousePos)) {
        const float scale =
            (platform && platform->window_scale > 0.0f) ? platform->window_scale : 1.0f;
        io.MousePos = ImVec2(static_cast<float>(static_cast<int>(g_synthetic.x / scale)),
                             static_cast<float>(static_cast<int>(g_synthetic.y / scale)));
    }
    const int key = g_synthetic.key;
    if (key > 0 && key < IM_ARRAYSIZE(io.KeysDown)) {
        // Press and release fall on two successive calls. Within a single frame ImGui would see
        // only the final state and miss the key.
        if (g_synthetic.key_stage == 1) {
            io.KeysDown[key] = true;
            g_synthetic.key_stage = 2;
        } else {
            io.KeysDown[key] = false;
            g_synthetic.key = 0;
            g_synthetic.key_stage = 0;
        }
    }
}

// Queues press and release together for readers of SDL events, then arms the slower press in
// g_synthetic for ImGui, whose KeysDown is indexed by scancode here.
void synth_key(LauncherPlatform *platform, SDL_Keycode key) {
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_id(platform);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = 0;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = key;
        e.key.keysym.mod = KMOD_NONE;
        push(&e);
    }
    // There is one slot, so a second key sent before the first has been released replaces it.
    g_synthetic.key = static_cast<int>(scancode);
    g_synthetic.key_stage = 1;
}
