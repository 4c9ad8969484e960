/*
 * Takes one launcher run from the host's callbacks to the choices written back.
 * run_recomp_launcher fills a configuration record and a LauncherSettings, then either follows a
 * netplay launch record or opens a window, builds a model and runs the frame loop on it. Two
 * comparisons decide what is saved: the before and after pair drives settings.ini through the
 * host, while a separate baseline drives config.ini. The resulting path and relaunch program sit
 * in globals that the next run clears, so the caller has to use them before calling again.
 */
#include "launcher/shell/entry.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/durable_file.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"
#include "launcher/shell/config_ini.h"
#include "launcher/shell/entry_text.h"
#include "launcher/shell/frame_loop.h"
#include "launcher/shell/kit/pictures/textures.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/netplay_handoff.h"
#include "launcher/shell/platform/assets.h"
#include "launcher/shell/platform/boot_timing.h"
#include "launcher/shell/platform/pickers.h"
#include "launcher/shell/platform/platform.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/window_size.h"

// Backs the pointer handed out through image_path_slot, so that pointer's text changes as soon as
// another run starts. The longest path that fits is 599 characters plus the terminator.
char picked[600];
// Emptied during each run's start-up and filled only for a restart whose job left a rebuilt
// program path; a caller must expect an empty string even after kLauncherRestart.
char g_last_relaunch_exe[512];
bool g_launcher_selftest_ran = false;

namespace {

// Null selects launcher_backend_run at the point where the loop is started.
LauncherLoopFn s_loop = nullptr;

// The number of entries is repeated as rom_pattern_count in launcher_fill_config; change both
// together, or the list is cut short or read past its end.
constexpr const char *kRomPatterns[] = {"*.bin", "*.md", "*.gen", "*.smd", "*.68k"};

bool empty(const char *s) { return !s || !*s; }

}  // namespace

using launcher_text::equal;

void launcher_entry_set_loop(LauncherLoopFn fn) { s_loop = fn; }

// Both conditions are needed to refuse the store: a Saturn profile without either flag still uses
// it, and so does any other profile with a flag set.
bool launcher_uses_binding_store(const char *profile_id, const RecompLauncherCConfig &config) {
    // The Saturn frames keep their bindings in the host's arrays or on one
    // port of their own.
    return !(launcher_text::equal(profile_id, "saturn") &&
             (config.array_bindings_enabled || config.single_port_view));
}

// ---- Configuration and settings ----------------------------------------------------------

void launcher_fill_config(RecompLauncherCConfig *c, const char *title, const char *settings_path,
                          const LauncherHost *host) {
    *c = RecompLauncherCConfig{};
    // The image sidecar lives in the data folder, beside settings.ini, not
    // in whatever folder the program was started from nor beside the
    // program (those are read once, when the data folder has none yet).
    static char s_rom_sidecar[1100];
    // The precision keeps everything up to and including the last slash: for "/data/settings.ini"
    // the slash is at index 5, so 6 characters are copied and the result is "/data/rom.cfg". A
    // path without a slash gives -1 and leaves the sidecar name unset.
    const char *slash = settings_path ? std::strrchr(settings_path, '/') : nullptr;
    const int n = slash ? std::snprintf(s_rom_sidecar, sizeof s_rom_sidecar, "%.*srom.cfg",
                                        static_cast<int>(slash - settings_path + 1), settings_path)
                        : -1;
    // snprintf returns the length it wanted to write, so a value at or above the buffer size means
    // a truncated name, which is not used. The record points into the static buffer, which the
    // next call may rewrite.
    if (n > 0 && n < static_cast<int>(sizeof s_rom_sidecar)) c->rom_sidecar_name = s_rom_sidecar;
    c->title = title;
    c->region = "NTSC-U (USA)";
    // Without a host there is no expected checksum, and the has_expected_crc32 flag stays zero
    // from the reset above.
    if (host) {
        c->expected_crc32 = host->expected_crc32;
        c->has_expected_crc32 = 1;
        // The size start-up checks: the verdict and start-up agree on
        // what is the game.
        c->expected.size = host->expected_size;
        c->verified_rom_changed = host->verified_rom_changed;
        if (host->mod_provider)
            c->mod_provider = host->mod_provider(host->user, nullptr, settings_path);
    }
    c->player_count = 2;
    c->console_name = "SEGA GENESIS";
    c->theme_name = "genesis";
    c->keybinds_path = settings_path;
    c->port_types_supported = 1;
    c->pad_modes_supported = 1;
    c->keyboard_pad_supported = 1;
    c->media_label = "ROM";
    c->rewind_supported = 1;
    c->rom_patterns = kRomPatterns;
    c->rom_pattern_count = 5;
    c->rom_type_text = "Sega Genesis ROM (.bin/.md/.gen/.smd/.68k)";
}

// Every field not set here keeps the zero of the fresh record. Together with
// launcher_settings_to_host this forms a round trip, so a change to one mapping needs the matching
// change in the other.
void launcher_settings_from_host(const LauncherHostValues &v, LauncherSettings *s) {
    *s = LauncherSettings{};
    s->OutputMethod = 2;
    s->WindowScale = v.window_scale;
    s->Fullscreen = v.fullscreen;
    s->LinearFiltering = v.linear_filter;
    s->Widescreen = v.widescreen;
    s->EnableAudio = 1;
    s->AudioFreq = v.frequency;
    s->Volume = v.volume;
    s->SkipLauncher = v.skip_launcher;
    s->RewindEnabled = v.rewind_enabled;
    s->RewindDepth = v.rewind_depth;
    s->RewindInterval = v.rewind_interval;
    s->WidescreenCells = v.widescreen_cells;
    for (int p = 0; p < kLauncherHostPlayers; ++p) {
        const LauncherHostPlayer &in = v.players[p];
        // The host's single device number is split into two fields: 3 (both) becomes source 1 with
        // KeyboardPadP set, 1 becomes source 1 with it clear, 2 stays 2 and anything else becomes
        // 0.
        s->SourceP[p] = in.device == 2 ? 2 : (in.device == 1 || in.device == 3) ? 1 : 0;
        s->KeyboardPadP[p] = in.device == 3;
        s->PortTypeP[p] = in.pad_type == 1 ? 1 : 0;
        s->DeadzoneP[p] = in.deadzone;
        copy_str(s->GuidP[p], sizeof s->GuidP[p], in.guid);
    }
}

void launcher_settings_to_host(const LauncherSettings &a, const LauncherSettings &b,
                               int player_count, bool pad_modes, LauncherHostValues *v) {
    // Each value is copied only when its bit says it differs between a and b, so whatever v
    // already holds survives for the rest.
    const uint32_t f = launcher_settings_changed_fields(&a, &b);
    if (f & kLsfWindowScale) v->window_scale = b.WindowScale;
    if (f & kLsfFullscreen) v->fullscreen = b.Fullscreen;
    if (f & kLsfLinearFiltering) v->linear_filter = b.LinearFiltering;
    if (f & kLsfWidescreen) v->widescreen = b.Widescreen;
    if (f & kLsfWidescreenCells) v->widescreen_cells = b.WidescreenCells;
    if (f & kLsfVolume) v->volume = b.Volume;
    if (f & kLsfAudioFreq) v->frequency = b.AudioFreq;
    if (f & kLsfSkipLauncher) v->skip_launcher = b.SkipLauncher;
    if (f & kLsfRewindEnabled) v->rewind_enabled = b.RewindEnabled ? 1 : 0;
    if (f & kLsfRewindDepth) v->rewind_depth = b.RewindDepth;
    if (f & kLsfRewindInterval) v->rewind_interval = b.RewindInterval;
    // One bit covers all the player fields; the loop below then compares them one by one, so
    // changing one player's deadzone leaves the other players' values alone.
    if (!(f & kLsfPlayers)) return;
    // The host record has room for six players, so a larger count is cut to that; a count of zero
    // or less copies nothing.
    const int players = player_count < kLauncherHostPlayers ? player_count : kLauncherHostPlayers;
    for (int p = 0; p < players; ++p) {
        LauncherHostPlayer &out = v->players[p];
        // Device depends on both fields, so a change in either one rebuilds it from both. With
        // source 1 kept and KeyboardPadP going from 0 to 1, device goes from 1 to 3.
        if (a.SourceP[p] != b.SourceP[p] || a.KeyboardPadP[p] != b.KeyboardPadP[p]) {
            if (b.SourceP[p] == 1) out.device = b.KeyboardPadP[p] ? 3 : 1;
            else out.device = b.SourceP[p] == 2 ? 2 : 0;
        }
        if (a.DeadzoneP[p] != b.DeadzoneP[p]) out.deadzone = b.DeadzoneP[p];
        if (std::strcmp(a.GuidP[p], b.GuidP[p]) != 0)
            std::snprintf(out.guid, sizeof out.guid, "%s", b.GuidP[p]);
        // When the console has no pad modes the host's pad_type is left as it was, whatever the
        // launcher holds.
        if (pad_modes && a.PortTypeP[p] != b.PortTypeP[p])
            out.pad_type = b.PortTypeP[p] == 1 ? 1 : 0;
    }
}

// ---- The launcher run -----------------------------------------------------------------------

namespace {

// settings.ini after the run: reread, only the changed values replaced.
void write_back(const LauncherHost *host, const char *settings_path, const LauncherSettings &before,
                const LauncherSettings &after, int player_count, bool pad_modes) {
    // All four callbacks are required, since a partial set could not complete the reload, get,
    // set, save sequence.
    if (!host || !host->reload || !host->get || !host->set || !host->save || empty(settings_path))
        return;
    // The reload has to precede get: the changes are then laid over the current values, not over
    // those read before the window opened.
    host->reload(host->user, settings_path);
    LauncherHostValues v{};
    host->get(host->user, &v);
    launcher_settings_to_host(before, after, player_count, pad_modes, &v);
    host->set(host->user, &v);
    if (!host->save(host->user, settings_path))
        std::fprintf(stderr, "[launcher] Could not save %s\n", settings_path);
}

void set_window_icon(SDL_Window *window, const char *path) {
    if (!window || empty(path)) return;
    LauncherImage image;
    if (!launcher_image_decode(path, -1, 4096, &image) || image.width <= 0 || image.height <= 0)
        return;
    // The surface borrows the image's pixels instead of copying them, so image must outlive it.
    // The masks put red in the lowest byte, which on a little-endian machine matches R, G, B, A
    // order in memory.
    SDL_Surface *s =
        SDL_CreateRGBSurfaceFrom(image.rgba.data(), image.width, image.height, 32, 4 * image.width,
                                 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u);
    if (!s) return;
    SDL_SetWindowIcon(window, s);
    // Only the temporary surface is released; SDL keeps its own copy of the icon for the window.
    SDL_FreeSurface(s);
}

// Step 22's sidecar: the chosen image's real path, when there is one worth
// remembering.
void write_rom_sidecar(const LauncherModel *m, const RecompLauncherCConfig &c) {
    if (c.sidecars_disabled || c.setup_wizard_enabled || c.disc_entry_count > 1) return;
    if (m->profile && m->profile->disc) return;
    if (!m->has_image || !lm_path_readable(m->image_path)) return;
    // When the model has a reference to compare with, only an accepted image is remembered;
    // without a reference any readable image qualifies.
    if (lm_has_reference(m) && m->verdict != kVerdictAccepted) return;
    char real[PATH_MAX];
    // realpath makes the path absolute and resolves symbolic links, so the stored text does not
    // depend on the working folder. It fails when the file is gone, and then nothing is written.
    if (!realpath(m->image_path, real) || std::strlen(real) >= 1024) return;
    const char *name = empty(c.rom_sidecar_name) ? "rom.cfg" : c.rom_sidecar_name;
    // A name containing a slash, as launcher_fill_config builds it, is a full destination and is
    // the only place written. A bare name goes on to the two candidates below.
    if (std::strchr(name, '/')) {  // the data folder's
        lm_write_sidecar_in_dir(nullptr, name, real);
        return;
    }
    // The first candidate is built with an empty folder, the second with the program's folder;
    // either is skipped if its path cannot be formed.
    char candidate[1100];
    if (lm_cache_candidate_path("", name, candidate, sizeof candidate))
        lm_write_sidecar_in_dir(nullptr, candidate, real);
    char exe[1024];
    lm_running_exe_dir(exe);
    const size_t n = std::strlen(exe);
    // Drops the trailing slash, but the length test keeps a root folder "/" from turning into an
    // empty string.
    if (n > 1 && exe[n - 1] == '/') exe[n - 1] = '\0';
    if (exe[0] && lm_cache_candidate_path(exe, name, candidate, sizeof candidate))
        lm_write_sidecar_in_dir(nullptr, candidate, real);
}

// Copies `path` into picked whole; a path that does not fit is refused.
bool pick_path(const char *path) {
    // Refuses instead of truncating, because a shortened path could name a different file. A
    // length of 599 passes and 600 is refused, and picked is emptied so that no earlier path
    // remains in it.
    const size_t n = std::strlen(path);
    if (n >= sizeof picked) {
        std::fprintf(stderr,
                     "[launcher] The chosen image path is too long (%zu characters, at most %zu): "
                     "%s\n",
                     n, sizeof picked - 1, path);
        picked[0] = '\0';
        return false;
    }
    // The extra byte copies the terminator.
    std::memcpy(picked, path, n + 1);
    return true;
}

}  // namespace

int run_recomp_launcher(const char *title, const char *initial_image_path,
                        const char **image_path_slot, const char *settings_path,
                        const char *last_image_path, const LauncherHost *host) {
    g_launcher_selftest_ran = false;
    picked[0] = '\0';
    // 1. The configuration (the mod provider first of all) and the settings.
    RecompLauncherCConfig config;
    launcher_fill_config(&config, title, settings_path, host);
    LauncherHostValues host_values{};
    if (host && host->get) host->get(host->user, &host_values);
    LauncherSettings settings;
    launcher_settings_from_host(host_values, &settings);

    // 2. The assets beside the executable.
    char exe[1024];
    lm_running_exe_dir(exe);
    char assets[600];
    // No separator is inserted, so the folder must end in a slash: "/opt/game/" gives
    // "/opt/game/assets". On truncation the text is emptied, which also skips the colour overrides
    // later.
    const int an = std::snprintf(assets, sizeof assets, "%sassets", exe);
    if (an < 0 || an >= static_cast<int>(sizeof assets)) assets[0] = '\0';
    g_last_relaunch_exe[0] = '\0';

    // 3. The picker self-test ends the process without a window.
    if (launcher_picker_selftest_requested()) {
        launcher_picker_selftest_run();
        // The same result code also means that no window could be opened; this flag lets the
        // caller tell the two apart.
        g_launcher_selftest_ran = true;
        return kLauncherAbsent;
    }

    const bool pad_modes = config.pad_modes_supported != 0;
    int player_count = config.player_count;
    // Starting out equal, the pair makes write_back change no value unless a branch below replaces
    // one of them.
    LauncherSettings before = settings;
    LauncherSettings after = settings;
    int result = kLauncherQuit;
    std::string remember;

    const char *record = std::getenv("RECOMP_NETPLAY_LAUNCH");
    if (!empty(record)) {
        // 4. A match negotiated elsewhere.
        const std::string record_path = record;
        // The path was copied into a string first because text returned by getenv can be
        // invalidated by later changes to the environment.
        result =
            launcher_netplay_handoff(record_path.c_str(), &config, initial_image_path, &settings);
        if (result == kLauncherPlay) {
            remember = picked;
            if (image_path_slot && picked[0]) *image_path_slot = picked;
        }
        // Setting both sides to the same values hides whatever the handoff put into settings, so a
        // match's settings do not become the user's own in settings.ini.
        before = after = settings;
    } else {
        launcher_boot_timing_mark("vui:run_window:enter");
        // 6. The window size (only with a config.ini, never in this build).
        int width = 1100;
        int height = 880;
        char window_file[1024] = "";
        const bool window_file_set =
            !empty(config.config_path) &&
            launcher_window_file_path(config.config_path, window_file, sizeof window_file);
        if (window_file_set) launcher_window_size_read(window_file, &width, &height);

        // 7-8. The window.
        LauncherPlatform platform{};
        // This return comes before anything has been saved, so a failed window leaves the files
        // untouched.
        if (!launcher_platform_open(&platform, title, width, height)) return kLauncherAbsent;
        set_window_icon(platform.window, config.window_icon_path);

        // 9. config.ini for the consoles that keep their settings there.
        const bool supported = launcher_settings_supported(&config);
        if (!config.in_game && supported)
            launcher_config_ini_read(config.config_path, &config, &settings);

        // 10-11. The model, and the paths the binding stores read.
        auto model = std::make_unique<LauncherModel>();
        LauncherModel *m = model.get();
        launcher_model_init(m, &settings, &config, initial_image_path);
        // The stores keep these after the run: copies outlive the caller's texts.
        static std::string s_keybinds_path;
        static std::string s_config_path;
        s_keybinds_path = config.keybinds_path ? config.keybinds_path : "";
        s_config_path = config.config_path ? config.config_path : "";
        // A missing path stays null instead of becoming an empty string, so the two cases remain
        // distinguishable to readers of these globals.
        g_launcher_keybinds_path = config.keybinds_path ? s_keybinds_path.c_str() : nullptr;
        g_launcher_config_path = config.config_path ? s_config_path.c_str() : nullptr;
        m->settings_supported = supported;
        player_count = m->player_count;

        // 12. The binding store of the console.
        const char *profile_id = m->profile ? m->profile->id : nullptr;
        if (launcher_uses_binding_store(profile_id, config)) {
            LauncherBindsModel &binds = launcher_entry_binds();
            launcher_binds_model_init(&binds, profile_id);
            // These two are set between init and load, so the load already sees them in the model.
            binds.host_array_enabled = config.array_bindings_enabled;
            binds.assist_key_count = m->assist_count;
            launcher_binds_load_current(&binds);
            launcher_entry_show_bind_labels(m);
            // The memcpy below copies raw bytes, so a size change in either array must stop the
            // build instead of overrunning the other.
            static_assert(sizeof m->hotkey_labels == sizeof binds.hotkey_labels);
            std::memcpy(m->hotkey_labels, binds.hotkey_labels, sizeof m->hotkey_labels);
        }

        // 13. What config.ini held, so that only changed keys are written.
        const LauncherSettings baseline = m->settings;
        launcher_boot_timing_mark("vui:model+binds_ready");

        // 14-15. The theme with the game's colour overrides.
        char resolved[4096];
        if (!g_game_overrides_loaded && assets[0] &&
            launcher_assets_dir_resolve(assets, resolved, sizeof resolved) > 0)
            theme_game_overrides_load(resolved);
        LauncherTheme theme{};
        // The named theme comes first and the overrides go on top; in the other order the base
        // theme would replace them.
        launcher_theme_by_name(theme, config.theme_name);
        theme_apply_overrides(theme, g_game_overrides);

        // 16-17. The frame loop, then any preparation job still running.
        launcher_set_assets_directory(assets);
        const int action = (s_loop ? s_loop : launcher_backend_run)(&platform, m, theme);
        launcher_set_assets_directory("");
        // Has to come before the release below, so that a job still running does not lose the
        // model's data.
        launcher_model_wait_for_job(m);

        // 18-20. Heap data, the window size, the window.
        launcher_model_release(m);
        // Read while the platform is still open. Both sides must lie within 200 to 16384: 1100 x
        // 880 is stored, while 1100 x 150 leaves the earlier file as it is.
        if (window_file_set && platform.logical_w >= 200 && platform.logical_w <= 16384 &&
            platform.logical_h >= 200 && platform.logical_h <= 16384)
            launcher_window_size_write(window_file, platform.logical_w, platform.logical_h);
        launcher_platform_close(&platform);
        launcher_boot_timing_mark("vui:platform_closed");

        // 21. A verification lock leaves everything as it was.
        if (m->settings_locked) return kLauncherLocked;

        // 22. Sidecar, config.ini and the decision.
        before = m->settings_at_start;
        after = m->settings;
        write_rom_sidecar(m, config);
        if (supported) launcher_config_ini_write(config.config_path, &config, &after, &baseline);
        // Any other action counts as quitting. The path is the prepared file if there is one, then
        // the model's image, then the caller's initial path, and finally an empty string.
        if (action == kActionPlay || action == kActionRestart) {
            const char *path = m->prepared_path[0]  ? m->prepared_path
                               : m->image_path[0]   ? m->image_path
                               : initial_image_path ? initial_image_path
                                                    : "";
            const bool fits = pick_path(path);
            if (action == kActionRestart) {
                if (m->rebuilt_program_path[0])
                    copy_str(g_last_relaunch_exe, sizeof g_last_relaunch_exe,
                             m->rebuilt_program_path);
                return kLauncherRestart;
            }
            if (fits) {
                // An empty path also fits, in which case the caller's slot keeps its earlier value
                // although the result is still kLauncherPlay.
                if (image_path_slot && picked[0]) *image_path_slot = picked;
                // Prefers the image the model holds over picked, which may name a prepared file,
                // so the next run offers the image and not the product of a job.
                remember = m->image_path[0] ? m->image_path : picked;
                result = kLauncherPlay;
            } else {
                after.NetplayLaunch = LaunchRecord{};
                result = kLauncherQuit;
            }
        } else {
            after.NetplayLaunch = LaunchRecord{};
            result = kLauncherQuit;
        }
    }

    // 23. settings.ini: only what the user changed.
    write_back(host, settings_path, before, after, player_count, pad_modes);

    // 24. The image to offer next time, as an absolute path: the same data
    // folder is used from other working folders too.
    if (result == kLauncherPlay && !remember.empty() && !empty(last_image_path)) {
        // From "/home/u", "roms/./a.bin" becomes "/home/u/roms/a.bin". Normalising works on the
        // text alone and does not resolve links; if the absolute path cannot be formed, the
        // original text is stored.
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(remember, ec);
        if (!ec) remember = whole.lexically_normal().string();
        lm_write_sidecar_in_dir(nullptr, last_image_path, remember.c_str());
    }
    return result;
}
