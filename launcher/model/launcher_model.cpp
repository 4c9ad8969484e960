// The model record's initialisation from the build's configuration and the
// working settings.
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/model/launcher_values.h"

#include <string>

#include "base/file_open.h"

namespace {

// Labels for player 1's first twelve buttons, in button order. init_labels writes them into row 0
// and labels any further button "(unbound)", so the order here has to match the profile's button
// order.
const char *const kP1Defaults[12] = {"Up", "Down", "Left", "Right", "X",     "Z",
                                     "S",  "A",    "D",    "C",     "Enter", "RShift"};

// Treats null and "" alike as "not given", which lets the configuration's optional texts share one
// test before a fallback is chosen.
bool nonempty(const char *s) { return s && *s; }

// Needs lo <= hi. With an empty range such as clampi(0, 0, -1) the result is -1, so callers that
// pass count - 1 as the upper bound must know the count is at least 1.
int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A list counts as present when it has both a pointer and at least one entry. The count is taken
// as long long so that callers can pass the configuration's differing count types through one
// test.
template <typename T>
bool list_present(const T *p, long long count) {
    return p != nullptr && count >= 1;
}

// Labels and values are parallel arrays, so both must be there. Once a list passes this test, its
// values[0] can be read, which normalise_display relies on for its fallback.
bool value_list_present(const RecompLauncherCValueList &l) {
    return list_present(l.labels, l.count) && l.values;
}

// Fills config_dir with the folder of the configuration file, including the trailing separator, so
// a file name can be appended directly. A bare file name takes the working folder instead. A null
// path, a failed lookup or a folder too long for the buffer leaves the field empty.
void set_config_dir(LauncherModel *m, const char *config_path) {
    m->config_dir[0] = 0;
    if (!config_path) return;
    const char *slash = std::strrchr(config_path, '/');
    const char *back = std::strrchr(config_path, '\\');
    // Both separators are accepted and the one furthest right wins: "a/b\c.ini" yields the folder
    // "a/b\".
    if (back && (!slash || back > slash)) slash = back;
    if (slash) {
        // The + 1 keeps the separator in the copy. For "cfg/app.ini" the slash is at offset 3, so
        // n is 4 and the result is "cfg/".
        size_t n = static_cast<size_t>(slash - config_path) + 1;
        // One byte is held back for the terminator. A folder that doesn't fit is dropped whole,
        // because a shortened path would name a different folder.
        if (n <= sizeof m->config_dir - 1) {
            std::memcpy(m->config_dir, config_path, n);
            m->config_dir[n] = 0;
        }
        // Returns even when the folder did not fit, so a path that names a folder is not replaced
        // by the working folder.
        return;
    }
    char cwd[512];
    // getcwd also fails when the working folder's path is longer than the buffer, and config_dir
    // then stays empty.
    if (!getcwd(cwd, sizeof cwd)) return;
    size_t n = std::strlen(cwd);
    // A working folder that already ends in a separator, such as the root "/", must not gain a
    // second one.
    bool has_sep = n > 0 && (cwd[n - 1] == '/' || cwd[n - 1] == '\\');
    // Counts the separator still to be added, if there is one, and leaves room for the terminator.
    // This has to be checked before the copy, since the lines after it write without a further
    // test.
    if (n + (has_sep ? 0 : 1) > sizeof m->config_dir - 1) return;
    std::memcpy(m->config_dir, cwd, n);
    if (!has_sep) m->config_dir[n++] = '/';
    m->config_dir[n] = 0;
}

// Configuration flags the model keeps as bytes (1 when the flag is nonzero).
struct FlagCopy {
    // Pointers to members let one loop copy every row. The source is an int and the target a bool,
    // so the loop compares with zero and a configuration value of 2 also becomes true.
    bool LauncherModel::*to;
    int RecompLauncherCConfig::*from;
};
// Rows are independent of each other, so their order is free. The two names in a row don't always
// match: cap_keyboard_mouse is fed by mouse_supported and msu1_offered by msu1_supported. A flag
// that needs more than a nonzero test is set in copy_config itself.
constexpr FlagCopy kFlagCopies[] = {
    {&LauncherModel::has_expected_crc32, &RecompLauncherCConfig::has_expected_crc32},
    {&LauncherModel::cap_port_types, &RecompLauncherCConfig::port_types_supported},
    {&LauncherModel::cap_pad_modes, &RecompLauncherCConfig::pad_modes_supported},
    {&LauncherModel::cap_window_size, &RecompLauncherCConfig::window_size_supported},
    {&LauncherModel::cap_renderer, &RecompLauncherCConfig::renderer_supported},
    {&LauncherModel::cap_internal_resolution,
     &RecompLauncherCConfig::internal_resolution_supported},
    {&LauncherModel::cap_texture_filter, &RecompLauncherCConfig::texture_filter_supported},
    {&LauncherModel::cap_screen_kind, &RecompLauncherCConfig::screen_kind_supported},
    {&LauncherModel::cap_interpolation, &RecompLauncherCConfig::interpolation_supported},
    {&LauncherModel::cap_rewind, &RecompLauncherCConfig::rewind_supported},
    {&LauncherModel::cap_vsync, &RecompLauncherCConfig::vsync_supported},
    {&LauncherModel::cap_vrr, &RecompLauncherCConfig::vrr_supported},
    {&LauncherModel::cap_scaling_filter, &RecompLauncherCConfig::scaling_filter_supported},
    {&LauncherModel::cap_frame_blend, &RecompLauncherCConfig::frame_blend_supported},
    {&LauncherModel::cap_run_ahead, &RecompLauncherCConfig::run_ahead_supported},
    {&LauncherModel::cap_keyboard_mouse, &RecompLauncherCConfig::mouse_supported},
    {&LauncherModel::cap_keyboard_pad, &RecompLauncherCConfig::keyboard_pad_supported},
    {&LauncherModel::quick_mods, &RecompLauncherCConfig::quick_mods},
    {&LauncherModel::cap_virtual_stylus, &RecompLauncherCConfig::virtual_stylus_supported},
    {&LauncherModel::cap_motion, &RecompLauncherCConfig::motion_supported},
    {&LauncherModel::cap_zapper, &RecompLauncherCConfig::zapper_supported},
    {&LauncherModel::cap_shader, &RecompLauncherCConfig::shader_supported},
    {&LauncherModel::cap_fmv_filter, &RecompLauncherCConfig::fmv_filter_supported},
    {&LauncherModel::cap_aspect_lock, &RecompLauncherCConfig::aspect_lock_supported},
    {&LauncherModel::cap_deadzone_steps, &RecompLauncherCConfig::deadzone_steps_supported},
    {&LauncherModel::cap_ps1_mouse, &RecompLauncherCConfig::ps1_mouse_supported},
    {&LauncherModel::cap_guncon, &RecompLauncherCConfig::guncon_supported},
    {&LauncherModel::cap_negcon, &RecompLauncherCConfig::negcon_supported},
    {&LauncherModel::cap_dualshock, &RecompLauncherCConfig::dualshock_supported},
    {&LauncherModel::cap_record_replay, &RecompLauncherCConfig::record_replay_supported},
    {&LauncherModel::uses_bios, &RecompLauncherCConfig::uses_bios},
    {&LauncherModel::in_game, &RecompLauncherCConfig::in_game},
    {&LauncherModel::setup_wizard_enabled, &RecompLauncherCConfig::setup_wizard_enabled},
    {&LauncherModel::sidecars_disabled, &RecompLauncherCConfig::sidecars_disabled},
    {&LauncherModel::rom_patch_offered, &RecompLauncherCConfig::rom_patch_offered},
    {&LauncherModel::msu1_offered, &RecompLauncherCConfig::msu1_supported},
    {&LauncherModel::tpak_supported, &RecompLauncherCConfig::tpak_supported},
    {&LauncherModel::single_port_view, &RecompLauncherCConfig::single_port_view},
    {&LauncherModel::cap_antialiasing, &RecompLauncherCConfig::antialiasing_supported},
    {&LauncherModel::cap_integer_scaling, &RecompLauncherCConfig::integer_scaling_supported},
    {&LauncherModel::cap_hd_textures, &RecompLauncherCConfig::hd_textures_supported},
    {&LauncherModel::cap_hq_spu, &RecompLauncherCConfig::hq_spu_supported},
    {&LauncherModel::cap_skip_fmv, &RecompLauncherCConfig::skip_fmv_supported},
    {&LauncherModel::cap_affine_smoothing, &RecompLauncherCConfig::affine_smoothing_supported},
    {&LauncherModel::cap_automatic_quality, &RecompLauncherCConfig::automatic_quality_supported},
    {&LauncherModel::linear_filtering_hidden, &RecompLauncherCConfig::linear_filtering_hidden},
    {&LauncherModel::cap_scanlines, &RecompLauncherCConfig::scanlines_supported},
    {&LauncherModel::cap_screenshot, &RecompLauncherCConfig::screenshot_supported},
    {&LauncherModel::cap_launcher_hotkey, &RecompLauncherCConfig::launcher_hotkey_supported},
    {&LauncherModel::cap_solar_sensor, &RecompLauncherCConfig::solar_sensor_supported},
    {&LauncherModel::cap_input_panel, &RecompLauncherCConfig::input_panel_supported},
    {&LauncherModel::cap_cards, &RecompLauncherCConfig::cards_supported},
    {&LauncherModel::cap_identity, &RecompLauncherCConfig::identity_supported},
    {&LauncherModel::cap_assist_shortcuts, &RecompLauncherCConfig::assist_shortcuts_supported},
    {&LauncherModel::msu1_pack_list_hidden, &RecompLauncherCConfig::msu1_pack_list_hidden},
    {&LauncherModel::aspect_row_flag, &RecompLauncherCConfig::aspect_row_flag},
    {&LauncherModel::controller_view_flag, &RecompLauncherCConfig::controller_view_flag},
    {&LauncherModel::assist_capture_flag, &RecompLauncherCConfig::assist_capture_flag},
    {&LauncherModel::capture_flag, &RecompLauncherCConfig::capture_flag},
    {&LauncherModel::save_panel_flag, &RecompLauncherCConfig::save_panel_flag},
    {&LauncherModel::cap_render_pipeline, &RecompLauncherCConfig::render_pipeline_supported},
    {&LauncherModel::render_pipeline_flag, &RecompLauncherCConfig::render_pipeline_flag},
    {&LauncherModel::system_media_flag, &RecompLauncherCConfig::system_media_flag},
    {&LauncherModel::peripherals_flag, &RecompLauncherCConfig::peripherals_flag},
    {&LauncherModel::header_flag, &RecompLauncherCConfig::header_flag},
    {&LauncherModel::reserved_video_flag, &RecompLauncherCConfig::reserved_video_flag},
};

// Host texts the model keeps as pointers (the host keeps them alive).
struct TextCopy {
    // Just the pointer is copied, so a text the host leaves null is null in the model too, and its
    // readers have to allow for that.
    const char *LauncherModel::*to;
    const char *RecompLauncherCConfig::*from;
};
// Texts without a fallback. Those that need one, such as title, region and media_label, are
// assigned separately in copy_config so that they don't end up null.
constexpr TextCopy kTextCopies[] = {
    {&LauncherModel::console_name, &RecompLauncherCConfig::console_name},
    {&LauncherModel::rom_sidecar_name, &RecompLauncherCConfig::rom_sidecar_name},
    {&LauncherModel::extracted_folder_name, &RecompLauncherCConfig::extracted_folder_name},
    {&LauncherModel::save_path, &RecompLauncherCConfig::save_path},
    {&LauncherModel::verdict_note, &RecompLauncherCConfig::verdict_note},
    {&LauncherModel::rom_type_text, &RecompLauncherCConfig::rom_type_text},
    {&LauncherModel::pgo_detail_text, &RecompLauncherCConfig::pgo_detail_text},
    {&LauncherModel::pgo_done_text, &RecompLauncherCConfig::pgo_done_text},
    {&LauncherModel::fmv_timing_detail_text, &RecompLauncherCConfig::fmv_timing_detail_text},
    {&LauncherModel::fmv_timing_done_text, &RecompLauncherCConfig::fmv_timing_done_text},
    {&LauncherModel::bios_name, &RecompLauncherCConfig::bios_name},
    {&LauncherModel::bios_type_text, &RecompLauncherCConfig::bios_type_text},
    {&LauncherModel::rom_patch_cache_dir, &RecompLauncherCConfig::rom_patch_cache_dir},
    {&LauncherModel::rom_patch_expected_sha1, &RecompLauncherCConfig::rom_patch_expected_sha1},
    {&LauncherModel::msu1_patch_path, &RecompLauncherCConfig::msu1_patch_path},
    {&LauncherModel::msu1_prompt, &RecompLauncherCConfig::msu1_prompt},
    {&LauncherModel::password_text_path, &RecompLauncherCConfig::password_text_path},
    {&LauncherModel::password_record_path, &RecompLauncherCConfig::password_record_path},
    {&LauncherModel::reference_serial, &RecompLauncherCConfig::reference_serial},
    {&LauncherModel::record_replay_tooltip, &RecompLauncherCConfig::record_replay_tooltip},
    {&LauncherModel::identity_text, &RecompLauncherCConfig::identity_text},
    {&LauncherModel::msu1_help, &RecompLauncherCConfig::msu1_help},
    {&LauncherModel::aspect_help, &RecompLauncherCConfig::aspect_help},
    {&LauncherModel::rom_patch_label, &RecompLauncherCConfig::rom_patch_label},
    {&LauncherModel::cover_url_template, &RecompLauncherCConfig::cover_url_template},
    {&LauncherModel::dlc_type_text, &RecompLauncherCConfig::dlc_type_text},
    {&LauncherModel::game_panel_ref, &RecompLauncherCConfig::game_panel_ref},
};

// Host records and values the model hands on to the panels untouched.
struct RefCopy {
    // Both sides are const void pointers, so a row carries no type information. Whoever reads such
    // a field must cast it to the type the host stored there.
    const void *LauncherModel::*to;
    const void *RecompLauncherCConfig::*from;
};
constexpr RefCopy kRefCopies[] = {
    {&LauncherModel::msu1_ops, &RecompLauncherCConfig::msu1_ops},
    {&LauncherModel::renderer_notes, &RecompLauncherCConfig::renderer_notes},
    {&LauncherModel::assist_shortcut_list, &RecompLauncherCConfig::assist_shortcut_list},
    {&LauncherModel::assist_shortcut_extra, &RecompLauncherCConfig::assist_shortcut_extra},
    {&LauncherModel::assist_shortcut_keys, &RecompLauncherCConfig::assist_shortcut_keys},
    {&LauncherModel::render_pipelines, &RecompLauncherCConfig::render_pipelines},
    {&LauncherModel::card_manager_ops, &RecompLauncherCConfig::card_manager_ops},
    {&LauncherModel::system_media_key_ops, &RecompLauncherCConfig::system_media_key_ops},
    {&LauncherModel::system_media_key_ref, &RecompLauncherCConfig::system_media_key_ref},
    {&LauncherModel::peripheral_panel_ref, &RecompLauncherCConfig::peripheral_panel_ref},
    {&LauncherModel::header_ref, &RecompLauncherCConfig::header_ref},
    {&LauncherModel::password_ref_a, &RecompLauncherCConfig::password_ref_a},
    {&LauncherModel::password_ref_b, &RecompLauncherCConfig::password_ref_b},
};

// The set-up group's texts and flags, kept only for the wizard or system
// media.
constexpr TextCopy kSetupTexts[] = {
    {&LauncherModel::prepare_detail_text, &RecompLauncherCConfig::prepare_detail_text},
    {&LauncherModel::prepare_done_text, &RecompLauncherCConfig::prepare_done_text},
    {&LauncherModel::build_detail_text, &RecompLauncherCConfig::build_detail_text},
    {&LauncherModel::build_done_text, &RecompLauncherCConfig::build_done_text},
    {&LauncherModel::bios_prepare_title, &RecompLauncherCConfig::bios_prepare_title},
    {&LauncherModel::bios_prepare_job_detail, &RecompLauncherCConfig::bios_prepare_job_detail},
    {&LauncherModel::bios_ready_text, &RecompLauncherCConfig::bios_ready_text},
    {&LauncherModel::bios_prepare_detail, &RecompLauncherCConfig::bios_prepare_detail},
    {&LauncherModel::bios_prepare_button, &RecompLauncherCConfig::bios_prepare_button},
    {&LauncherModel::disc_step_title, &RecompLauncherCConfig::disc_step_title},
    {&LauncherModel::disc_step_detail, &RecompLauncherCConfig::disc_step_detail},
    {&LauncherModel::disc_step_button, &RecompLauncherCConfig::disc_step_button},
};
// Copied together with kSetupTexts after the early return in copy_setup_group, so without the
// wizard or system media these flags keep the value of the freshly reset record.
constexpr FlagCopy kSetupFlags[] = {
    {&LauncherModel::build_after_prepare, &RecompLauncherCConfig::build_after_prepare},
    {&LauncherModel::restart_after_build, &RecompLauncherCConfig::restart_after_build},
    {&LauncherModel::reopen_setup_after_job, &RecompLauncherCConfig::reopen_setup_after_job},
    {&LauncherModel::disc_step_direct, &RecompLauncherCConfig::disc_step_direct},
};

// A host list is taken only with a pointer and a count of at least 1, the
// count capped at `cap`; otherwise the model's list stays absent.
template <typename T, typename N>
void take_list(T *&to, int &to_count, T *from, N from_count, int cap = 1 << 30) {
    // On an absent list neither output is written. The caller must therefore pass fields that
    // already hold their "no list" state, as they do right after launcher_model_init resets the
    // record.
    if (!list_present(from, static_cast<long long>(from_count))) return;
    to = from;
    // The entries past the cap are ignored, not treated as an error: 20 port types with a cap of
    // 12 give a count of 12. The default cap of 1 << 30 keeps a wider count type within the range
    // of int.
    to_count = from_count > cap ? cap : static_cast<int>(from_count);
}

// The set-up group serves the wizard and system media only; without them
// the image-preparation, rebuild and BIOS callbacks stay unset and their
// jobs fail with their missing-callback message.
void copy_setup_group(LauncherModel *m, const RecompLauncherCConfig *c) {
    // Reads system_media from the configuration because copy_config fills the model's own field
    // after this call. The wizard flag can be read from the model since the flag table has been
    // copied by then.
    if (!m->setup_wizard_enabled && !c->system_media) {
        // Preparation on selection works without the wizard through its own report callback, so
        // its two texts are still needed in this case. The rest of the group stays unset.
        if (m->prepare_on_select) {
            m->prepare_detail_text = c->prepare_detail_text;
            m->prepare_done_text = c->prepare_done_text;
        }
        return;
    }
    m->hooks.prepare_image = c->prepare_image;
    m->hooks.prepare_image_progress = c->prepare_image_progress;
    m->hooks.rebuild = c->rebuild;
    m->prepare_bios = c->prepare_bios;
    for (const TextCopy &t : kSetupTexts) m->*t.to = c->*t.from;
    for (const FlagCopy &f : kSetupFlags) m->*f.to = c->*f.from != 0;
}

// Moves the configuration into a freshly reset model, replacing missing or out-of-range values on
// the way. Several fields depend on ones set earlier in the function, so the order of statements
// matters. Pointers to lists, texts and callback tables are kept as they are, which means the
// host's data has to outlive the model.
void copy_config(LauncherModel *m, const RecompLauncherCConfig *c) {
    // The flags come first because later lines in this function and in copy_setup_group read them
    // back from the model, in_game and setup_wizard_enabled among them.
    for (const FlagCopy &f : kFlagCopies) m->*f.to = c->*f.from != 0;
    for (const TextCopy &t : kTextCopies) m->*t.to = c->*t.from;
    for (const RefCopy &r : kRefCopies) m->*r.to = c->*r.from;
    for (int i = 0; i < 2; ++i) {
        m->system_media_values[i] = c->system_media_values[i];
        m->system_controls_refs[i] = c->system_controls_refs[i];
    }
    m->system_media_keys = c->system_media_keys;
    m->assist_capture_mode = c->assist_capture_mode;
    m->password_flag = c->password_flag;
    m->fixed_controller = c->fixed_controller;
    m->aspect_label = nonempty(c->aspect_label) ? c->aspect_label : "Aspect ratio";
    // An empty path is turned into null, so later code needs just a null test to know whether
    // there is box art.
    m->boxart_path = nonempty(c->boxart_path) ? c->boxart_path : nullptr;
    take_list(m->audio_devices, m->audio_device_count, c->audio_devices, c->audio_device_count);
    take_list(m->dlc_patterns, m->dlc_pattern_count, c->dlc_patterns, c->dlc_pattern_count);
    m->title = nonempty(c->title) ? c->title : "Unknown Game";
    m->region = c->region ? c->region : "";
    m->save_path_callback = c->save_path_callback;
    m->save_path_user = c->save_path_user_data;
    m->has_save_location = c->save_path || c->save_path_callback;
    m->media_label = nonempty(c->media_label) ? c->media_label : "ROM";
    // Zero means "not stated" and gives 2 players, while other values are brought into 1 to 8: -3
    // becomes 1 and 12 becomes 8. launcher_model_init may change the count again once the profile
    // is known.
    m->player_count = c->player_count == 0 ? 2 : clampi(c->player_count, 1, 8);
    // The cap of 12 matches the 12-entry array that normalise_ports hands to
    // launcher_model_player_port_types. Raise both together.
    take_list(m->port_types, m->port_type_count, c->port_types, c->port_type_count, 12);
    m->port_mask = c->port_mask;
    m->locked_pad_mode = c->locked_pad_mode;

    m->expected_crc32 = c->expected_crc32;
    m->expected = c->expected;
    // The struct copy above brings pointer and count over unchecked. Clearing both when either is
    // unusable keeps them consistent, so a test of one of them is enough later.
    if (!m->expected.sha256 || m->expected.sha256_count < 1) {
        m->expected.sha256 = nullptr;
        m->expected.sha256_count = 0;
    }
    if (!m->expected.sha1 || m->expected.sha1_count < 1) {
        m->expected.sha1 = nullptr;
        m->expected.sha1_count = 0;
    }
    take_list(m->known_dumps, m->known_dump_count, c->known_dumps, c->known_dump_count);
    m->describe_image = c->describe_image;
    m->describe_image_user = c->describe_image_user_data;
    // A reader is taken only as a complete pair, since whatever read hands out has to be released
    // through free.
    if (c->rom_reader && c->rom_reader->read && c->rom_reader->free) m->rom_reader = c->rom_reader;
    m->verified_rom_changed = c->verified_rom_changed;
    take_list(m->rom_patterns, m->rom_pattern_count, c->rom_patterns, c->rom_pattern_count);

    m->fixed_port_type = clampi(c->fixed_port_type, 0, 2);
    m->aspect_bits = c->aspect_bits;
    // A netplay table without its enable flag (or the reverse) is not used.
    m->cap_netplay = c->netplay_enabled && c->netplay;
    // From here on m->netplay is non-null exactly when cap_netplay is set, which is why later code
    // tests the pointer alone before using the table.
    m->netplay = m->cap_netplay ? c->netplay : nullptr;
    if (m->cap_netplay)
        take_list(m->netplay_modes, m->netplay_mode_count, c->netplay_modes, c->netplay_mode_count,
                  16);
    // The number of frame rate steps that suit the display. normalise_display uses it to decide
    // how far into kInterpFpsTable a saved rate may lie.
    m->interp_steps = lm_interp_steps_for_refresh(c->display_refresh_hz);

    // Labels and ids are accepted independently, because a host may supply just one of them.
    // normalise_display prefers the ids when both exist.
    if (list_present(c->renderer_labels, c->renderer_count))
        m->renderer_labels = c->renderer_labels;
    if (list_present(c->renderer_ids, c->renderer_count)) m->renderer_ids = c->renderer_ids;
    // The count is stored once a list has been accepted, so a nonzero renderer_count implies at
    // least one usable renderer array.
    if (m->renderer_labels || m->renderer_ids) m->renderer_count = c->renderer_count;
    if (value_list_present(c->internal_resolutions))
        m->internal_resolutions = c->internal_resolutions;
    if (value_list_present(c->texture_filters)) m->texture_filters = c->texture_filters;
    take_list(m->aspect_names, m->aspect_name_count, c->aspect_names, c->aspect_name_count);
    take_list(m->display_layouts, m->display_layout_count, c->display_layouts,
              c->display_layout_count);
    take_list(m->languages, m->language_count, c->languages, c->language_count);
    // A minimum below 1 becomes 2, while an explicit 1 is kept. The maximum can't fall below the
    // minimum: a configured 0 and 1 give the range 2 to 2. normalise_settings clamps the saved
    // speed to this range and needs it in the right order.
    m->fast_forward_min = c->fast_forward_speed_min < 1 ? 2 : c->fast_forward_speed_min;
    m->fast_forward_max = c->fast_forward_speed_max > m->fast_forward_min
                              ? c->fast_forward_speed_max
                              : m->fast_forward_min;
    m->fast_forward_scale =
        (c->fast_forward_scale >= 1 && c->fast_forward_scale <= 1000) ? c->fast_forward_scale : 1;

    // The FMV optimisation jobs and report-mode preparation are not part of
    // the set-up group and stay whenever the host offers them.
    m->hooks.prepare_image_report = c->prepare_image_report;
    m->hooks.pgo_optimize = c->pgo_optimize;
    m->hooks.fmv_timing_optimize = c->fmv_timing_optimize;
    // Needs the report callback as well as the flag, and is off while a game is running. It must
    // be settled before copy_setup_group, which reads it to decide whether the two preparation
    // texts are kept.
    m->prepare_on_select = c->prepare_on_select && c->prepare_image_report && !m->in_game;
    copy_setup_group(m, c);
    m->setup_saved = c->setup_saved;
    m->setup_discs_saved = c->setup_discs_saved;
    m->setup_saved_user = c->setup_saved_user_data;
    m->mod_provider = c->mod_provider;
    m->system_file_ops = c->system_file_ops;
    take_list(m->bios_patterns, m->bios_pattern_count, c->bios_patterns, c->bios_pattern_count);
    m->bios_check = c->bios_check;
    m->bios_check_user = c->bios_check_user_data;
    m->bios_probe = c->bios_probe;
    m->verify_disc = c->verify_disc;
    m->custom_content_ops = c->custom_content_ops;
    m->music_folder_type_id = c->music_folder_type_id;
    m->music_pack_type_id = c->music_pack_type_id;
    m->rom_source_ops = c->rom_source_ops;
    m->save_import_ops = c->save_import_ops;
    m->native_save_size = c->native_save_size;
    m->media_options = c->media_options;
    if (c->start_choices && c->start_choice_count > 0) {
        m->start_choices = c->start_choices;
        m->start_choice_count = c->start_choice_count;
    }
    // Start choices are indexed from 0, so -1 stands for no choice made yet.
    m->start_choice = -1;
    m->sbi_combine = c->sbi_combine;
    m->system_media = c->system_media;
    // installed_text points at the host's own string pointer. It is followed once here and the
    // text copied, so a change the host makes afterwards doesn't show in this field.
    if (m->system_media && m->system_media->installed_text)
        copy_str(m->system_media_installed_text, sizeof m->system_media_installed_text,
                 *m->system_media->installed_text);
    // key_path is likewise a pointer to a pointer: the first test covers a host without such a
    // field, and nonempty covers a path that is not set yet.
    if (m->system_media && m->system_media->key_path)
        m->system_media_key_present = nonempty(*m->system_media->key_path);
    take_list(m->msu1_packs, m->msu1_pack_count, c->msu1_packs, c->msu1_pack_count);
    m->password_record_offset = c->password_record_offset;
    m->netplay_view_changed = c->netplay_view_changed;
    // The limit of 16 also bounds the loop in normalise_settings that fills the default key and
    // pad arrays, so it can't exceed the size of those arrays.
    m->assist_count = clampi(c->assist_shortcut_count, 0, 16);
    // The configuration counts from 1 and the model from 0, with -1 for none. With 5 shortcuts, a
    // configured 3 becomes 2, while 0 and 6 both become -1. assist_count has to be set first
    // because it is the upper limit.
    m->assist_default_index =
        (c->assist_default_index >= 1 && c->assist_default_index <= m->assist_count)
            ? c->assist_default_index - 1
            : -1;
    m->assist_keys_locked = c->assist_keys_locked != 0;
    m->assist_key_lock_mask = c->assist_key_lock_mask;
    take_list(m->peripherals, m->peripheral_count, c->peripherals, c->peripheral_count, 8);
    // Bounded by the model's count, which is already capped at 8, and not by the configuration's,
    // which may be larger than the peripheral_ready array is meant for.
    for (int i = 0; i < m->peripheral_count; ++i)
        m->peripheral_ready[i] = c->peripherals[i].ready != 0;
    m->set_peripheral = c->set_peripheral;
    m->peripheral_user = c->peripheral_user_data;
    m->dlc_import = c->dlc_import;
    m->dlc_user = c->dlc_user_data;
    m->dlc_count_source = c->dlc_file_count;
    copy_str(m->dlc_last_path, sizeof m->dlc_last_path, c->dlc_last_path);
    copy_str(m->dlc_status, sizeof m->dlc_status, c->dlc_status);
    // Prefers the host's own counter. Without one, a remembered last path counts as one file and
    // an empty path as none, so dlc_last_path must have been copied before this line.
    m->dlc_file_count = c->dlc_file_count ? *c->dlc_file_count : (m->dlc_last_path[0] ? 1 : 0);
    m->memcard_inspect = c->memcard_inspect;
    m->card_tab_count = c->card_tab_count;
    m->card_service = c->card_service;
    m->pak_port_count = clampi(c->pak_port_count, 0, 4);
    m->tpak_check = c->tpak_check;
    m->tpak_ops = c->tpak_ops;
    set_config_dir(m, c->config_path);

    // Takes the leading run of discs that have a path, up to 8, and stops at the first gap: with
    // four entries and the third one empty, disc_count is 2. If the first entry has no path the
    // disc list stays absent, and normalise_settings then sets disc_index to -1.
    if (c->discs && c->disc_entry_count > 0 && nonempty(c->discs[0].default_path)) {
        int n = 0;
        while (n < 8 && n < c->disc_entry_count && nonempty(c->discs[n].default_path)) ++n;
        m->discs = c->discs;
        m->disc_count = n;
    }
}

// Brings the model's copy of the saved settings within what this configuration allows and resets
// the netplay fields that belong to a single session. It must run after copy_config, whose lists
// and limits it reads, and before normalise_ports and normalise_display. It does not need the
// system profile, which is chosen later.
void normalise_settings(LauncherModel *m, const RecompLauncherCConfig *c) {
    LauncherSettings &s = m->settings;
    // Without any netplay modes the count is 0, so every saved mode fails the test and becomes 0.
    if (s.NetplayMode < 0 || s.NetplayMode >= m->netplay_mode_count) s.NetplayMode = 0;
    // The saved disc number counts from 1 and disc_index from 0. With three discs, a saved 2 gives
    // 1, a saved 0 gives 0 and a saved 9 gives 2. The saved number itself is left as it was.
    m->disc_index = m->disc_count > 0 ? clampi(s.DiscIndex - 1, 0, m->disc_count - 1) : -1;
    // The rewind values are the ones the game uses, listed in the rows'
    // cycles or not (its own defaults, 60 snapshots every 6 frames, are
    // not): kept within the game's bounds rather than replaced by a listed
    // value, which would show one thing and write another back.
    s.RewindDepth = clampi(s.RewindDepth, kRewindDepthMin, kRewindDepthMax);
    s.RewindInterval = clampi(s.RewindInterval, kRewindIntervalMin, kRewindIntervalMax);
    // A patch can be enabled only while a path for it is stored. When the build offers no patching
    // the path is cleared too, so an old setting can't come back into effect.
    if (m->rom_patch_offered) {
        if (!s.RomPatchPath[0]) s.RomPatchEnabled = 0;
    } else {
        s.RomPatchEnabled = 0;
        s.RomPatchPath[0] = 0;
    }
    // The source path and both checksums are dropped on every start, whatever the patch setting,
    // so values from an earlier session are not taken for those of the current image.
    s.RomPatchSourcePath[0] = 0;
    s.RomPatchSha1[0] = 0;
    s.RomPatchCrc32[0] = 0;
    if (s.FastForwardSpeed < 1) s.FastForwardSpeed = m->fast_forward_min;
    s.FastForwardSpeed = clampi(s.FastForwardSpeed, m->fast_forward_min, m->fast_forward_max);
    s.FastForwardToggle = s.FastForwardToggle != 0;
    if (m->cap_scaling_filter) {
        s.LinearFiltering = s.LinearFiltering != 0;
        // The two filters exclude each other and the linear one wins if the saved settings have
        // both switched on.
        if (s.LinearFiltering) s.SharpFilter = 0;
    }
    if (m->cap_frame_blend) s.FrameBlend = s.FrameBlend != 0;
    if (m->cap_run_ahead) s.RunAhead = clampi(s.RunAhead, 0, 4);
    // Recording and replay are kept only for a positive saved value, with support in the build,
    // and when the launcher wasn't opened from within a game.
    if (!m->cap_record_replay || m->in_game || s.RecordReplay <= 0) s.RecordReplay = 0;
    // Starts with an empty launch record, so nothing from a previous netplay session is passed on
    // with these settings.
    s.NetplayLaunch = LaunchRecord{};
    // The name stored by the netplay side is just a fallback for an empty setting. It has to be
    // fetched before the lobby name is built from it further down.
    if (!s.NetplayName[0] && m->netplay && m->netplay->saved_name) {
        copy_str(s.NetplayName, sizeof s.NetplayName, m->netplay->saved_name(m->netplay->user));
    }
    // Starting values for netplay. launcher_model_init may replace rollback with the answer of
    // rollback_for_players, and then both rollback and input_delay with those of a lobby that is
    // already joined.
    m->rollback = true;
    m->input_delay = 6;
    m->input_prediction = 10;
    if (m->netplay && m->netplay->lobby_url)
        copy_str(m->lobby_url, sizeof m->lobby_url, m->netplay->lobby_url(m->netplay->user));
    // A player name of "P1" gives "P1's Lobby", cut to the buffer's size by snprintf if need be.
    // With no name the field is not written.
    if (s.NetplayName[0])
        std::snprintf(m->host_lobby_name, sizeof m->host_lobby_name, "%s's Lobby", s.NetplayName);
    copy_str(m->host_port, sizeof m->host_port, "7777");
    copy_str(m->direct_port, sizeof m->direct_port, "7777");
    copy_str(m->direct_host, sizeof m->direct_host, "127.0.0.1");
    copy_str(m->host_ip, sizeof m->host_ip, "Detecting...");
    m->preferred_ip[0] = 0;
    m->host_ip_count = 0;
    // Lobby rows are counted from 0, so -1 means that none is selected.
    m->selected_lobby = -1;
    m->host_lan_only = false;
    m->lists_requested = false;
    m->room_max_players = 0;
    m->netplay_status[0] = 0;
    // Host shortcuts: a 0 takes the configured default.
    if (c->assist_default_keys && c->assist_default_pads) {
        // Both arrays have to be supplied for the defaults to be used. Writing them into the
        // settings as well as the model means that a shortcut without a saved binding shows and
        // uses the default right away.
        for (int i = 0; i < m->assist_count; ++i) {
            m->assist_default_keys[i] = c->assist_default_keys[i];
            m->assist_default_pads[i] = c->assist_default_pads[i];
            if (s.HostShortcutsKey[i] == 0) s.HostShortcutsKey[i] = c->assist_default_keys[i];
            if (s.HostShortcutsPad[i] == 0) s.HostShortcutsPad[i] = c->assist_default_pads[i];
        }
    } else {
        // With no configured defaults, the bindings as loaded become what "default" means for this
        // session. The byte counts come from the model's arrays, so the settings' arrays must keep
        // the same element type and be at least as long.
        std::memcpy(m->assist_default_keys, s.HostShortcutsKey, sizeof m->assist_default_keys);
        std::memcpy(m->assist_default_pads, s.HostShortcutsPad, sizeof m->assist_default_pads);
    }
    // Copied by value and without any of the adjustments made here, so the baseline holds the
    // host's figures exactly as given.
    if (c->baseline_settings) {
        m->baseline = *c->baseline_settings;
        m->has_baseline = true;
    }
    if (!m->cap_aspect_lock) s.AspectLock = 0;
    for (int &slot : s.HostCardSlot) slot = slot >= 0 ? 1 : 0;
}

// Makes each saved controller type one that can be used on its port. There are three cases: the
// host lists its own types, the build supports both port types and pad modes, or it supports port
// types alone. It depends on the final player_count, the profile and the negcon and dualshock
// flags, so it runs after all of those are set.
void normalise_ports(LauncherModel *m) {
    LauncherSettings &s = m->settings;
    if (m->port_types) {
        for (int p = 0; p < m->player_count; ++p) {
            // A type that is still offered is kept. Otherwise the first one offered to that player
            // replaces it, and if the player is offered none, the saved value stays.
            if (launcher_model_port_type_index(m, p) >= 0) continue;
            LauncherPortType items[12];
            if (launcher_model_player_port_types(m, p, items, 12) > 0)
                s.PortTypeP[p] = items[0].type_id;
        }
        return;
    }
    if (m->cap_port_types && m->cap_pad_modes) {
        // Unlike the host list above, this case goes through every possible port and not just
        // those of the current player count, so a port that comes into use later already has a
        // valid type.
        const LauncherSystemProfile *prof = m->profile;
        bool psx = std::strcmp(prof->id, "psx") == 0;
        for (int p = 0; p < kLauncherMaxPlayers; ++p) {
            int &t = s.PortTypeP[p];
            bool keyboard = s.SourceP[p] == 1;
            // Types 3 and 4 survive only where their special controller is available. This is
            // tested ahead of the profile's mode list, so a supported type 3 or 4 is kept even if
            // that list doesn't contain it.
            bool stays = (t == 3 && launcher_model_negcon_mode_available(m)) ||
                         (t == 4 && psx && m->cap_dualshock);
            // A keyboard can't stay on type 4 when the profile lists no pad modes. With source 1
            // and type 4 the port ends up as type 2, the same type other keyboard ports get below.
            if (t == 4 && stays && keyboard && prof->pad_mode_count == 0) {
                t = 2;
                continue;
            }
            if (stays) continue;
            if (prof->pad_mode_count > 0) {
                // With a mode list, an unlisted value falls back to the first mode, whatever the
                // input source is.
                bool listed = false;
                for (int i = 0; i < prof->pad_mode_count; ++i) listed |= prof->pad_modes[i].id == t;
                if (!listed) t = prof->pad_modes[0].id;
            } else {
                // Without a mode list, 0 and the unsupported 3 and 4 become 1, and a keyboard port
                // is then set to 2. The order matters: a keyboard port saved as 3 passes through 1
                // and ends as 2.
                if (t == 0 || t == 3 || t == 4) t = 1;
                if (keyboard) t = 2;
            }
        }
        return;
    }
    if (m->cap_port_types) {
        // Port types without pad modes leave nothing to choose, so every port gets the one type
        // from the configuration, already held to 0 to 2 by copy_config.
        for (int &t : s.PortTypeP) t = m->fixed_port_type;
    }
}

// Checks the display, input and enhancement settings against the lists and capabilities in the
// model. Most settings are touched only when their capability is on, so a value that this build
// doesn't support is kept as saved. It needs m->profile and must run before the first image is
// chosen and the starting snapshot is taken.
void normalise_display(LauncherModel *m) {
    LauncherSettings &s = m->settings;
    if (m->aspect_names) {
        // aspect_names is set only along with a count of at least 1, so the upper bound can't drop
        // below 0 here. The same holds for display layouts and languages.
        s.DisplayAspect = clampi(s.DisplayAspect, 0, m->aspect_name_count - 1);
    } else if (m->aspect_bits) {
        // Bit value 2 allows aspect 1 and bit value 4 allows aspect 2; aspect 0 needs no bit. A
        // choice that isn't allowed falls to 1 if possible and otherwise to 0: with aspect_bits 2
        // a saved 2 becomes 1, and with aspect_bits 4 a saved 1 becomes 0.
        int v = s.DisplayAspect < 1 ? 0 : (s.DisplayAspect > 2 ? 2 : s.DisplayAspect);
        bool wide = m->aspect_bits & 2, ultra = m->aspect_bits & 4;
        if ((v == 1 && !wide) || (v == 2 && !ultra)) v = wide ? 1 : 0;
        s.DisplayAspect = v;
    }
    s.DisplayLayout =
        m->display_layouts ? clampi(s.DisplayLayout, 0, m->display_layout_count - 1) : 0;
    // The width must be exactly one of the four offered. Anything else goes to 960 and not to the
    // nearest, so 1900 becomes 960 as well.
    if (m->cap_window_size && s.WindowWidth != 960 && s.WindowWidth != 1280 &&
        s.WindowWidth != 1600 && s.WindowWidth != 1920)
        s.WindowWidth = 960;
    if (m->cap_internal_resolution) {
        s.Supersampling = clampi(s.Supersampling, 1, 4);
        // A saved resolution that isn't in the host's list is replaced by the list's first value,
        // which exists because value_list_present asked for at least one entry.
        if (m->internal_resolutions.values && launcher_model_internal_resolution_index(m) < 0)
            s.InternalResolution = m->internal_resolutions.values[0];
    }
    if (m->cap_screen_kind) {
        // The profile's own list sets the limit. Without one, four kinds are assumed, giving the
        // range 0 to 3.
        int count = (m->profile->screen_kinds && m->profile->screen_kind_count > 0)
                        ? m->profile->screen_kind_count
                        : 4;
        s.ScreenKind = clampi(s.ScreenKind, 0, count - 1);
    }
    if (m->cap_texture_filter) {
        if (m->texture_filters.values) {
            // With a host list the setting holds one of the list's values and not a position in
            // it, so it has to be searched for. Without a list it is a plain on/off value.
            bool listed = false;
            for (int i = 0; i < m->texture_filters.count; ++i)
                listed |= m->texture_filters.values[i] == s.TextureFilter;
            if (!listed) s.TextureFilter = m->texture_filters.values[0];
        } else {
            s.TextureFilter = s.TextureFilter != 0;
        }
    }
    // Valid filters are 1 to 4, and anything outside becomes 4, so a saved 0 ends at the top of
    // the range and not at the bottom.
    if (m->cap_fmv_filter && (s.FmvFilter < 1 || s.FmvFilter > 4)) s.FmvFilter = 4;
    if (m->cap_renderer) {
        if (m->renderer_ids) {
            // When the host gives ids, the saved id decides and the saved index is ignored, so a
            // reordered renderer list still selects the same renderer. An empty or unknown id
            // gives index 0. Null entries in the list are skipped.
            int found = 0;
            for (int i = 0; s.Renderer[0] && i < m->renderer_count; ++i) {
                if (m->renderer_ids[i] && std::strcmp(m->renderer_ids[i], s.Renderer) == 0) {
                    found = i;
                    break;
                }
            }
            s.RendererIndex = found;
            lm_renderer_sync_id(m);
        } else if (m->renderer_labels && m->renderer_count >= 1) {
            // With labels alone the saved index is all there is to go by, so it is kept while it
            // is in range. Otherwise the first label containing "OpenGL" is chosen, or entry 0 if
            // there is none.
            if (s.RendererIndex < 0 || s.RendererIndex >= m->renderer_count) {
                s.RendererIndex = 0;
                for (int i = 0; i < m->renderer_count; ++i) {
                    if (m->renderer_labels[i] && std::strstr(m->renderer_labels[i], "OpenGL")) {
                        s.RendererIndex = i;
                        break;
                    }
                }
            }
        } else {
            s.RendererIndex = s.RendererIndex != 0;
        }
    }
    if (m->cap_interpolation) {
        // 0 is accepted without being looked up. Any other rate must be among the first
        // interp_steps table entries, and the second limit of 7 keeps the loop inside the table. A
        // rate that isn't found becomes 0.
        bool ok = s.InterpFps == 0;
        for (int i = 0; i < m->interp_steps && i < 7; ++i) ok |= kInterpFpsTable[i] == s.InterpFps;
        if (!ok) s.InterpFps = 0;
    }
    if (m->cap_vsync) {
        // Mode 4 exists only with variable refresh support. A saved 4 without it goes back to 1
        // and is not lowered to 3.
        int hi = m->cap_vrr ? 4 : 3;
        if (s.VSync < 1 || s.VSync > hi) s.VSync = 1;
    }
    if (m->languages) s.Language = clampi(s.Language, 0, m->language_count - 1);
    if (m->cap_deadzone_steps) {
        // Integer division rounds down to a step of 5 and the result is held to 0 to 50: 23
        // becomes 20 and 57 becomes 50. Player 1's value is then used for player 2 as well.
        int d = clampi(s.DeadzoneP[0] / 5 * 5, 0, 50);
        s.DeadzoneP[0] = s.DeadzoneP[1] = d;
    }
    if (m->cap_keyboard_mouse) {
        // A sensitivity of zero or less marks mouse settings that were never filled in. All of
        // them then get their starting values together, and player 1 is switched to source 1,
        // which normalise_ports treats as the keyboard. Otherwise only the sensitivity is limited,
        // to 0.01 to 0.5, and the other mouse settings stay.
        if (s.MouseSensitivity <= 0.0f) {
            s.MouseMode = 1;
            s.MouseSensitivity = 0.06f;
            s.MouseInvertX = 0;
            s.MouseInvertY = 1;
            s.MouseButtons[0] = 0;
            s.MouseButtons[1] = 2;
            s.MouseButtons[2] = -1;
            s.SourceP[0] = 1;
        } else {
            s.MouseSensitivity = s.MouseSensitivity < 0.01f  ? 0.01f
                                 : s.MouseSensitivity > 0.5f ? 0.5f
                                                             : s.MouseSensitivity;
        }
    }
    if (m->cap_motion) {
        // Written as a negated comparison so that a NaN is caught along with zero and negative
        // values. These become 1.0 and not the lower limit, while a small positive value such as
        // 0.1 is raised to 0.25.
        if (!(s.GyroSensitivity > 0.0f)) s.GyroSensitivity = 1.0f;
        s.GyroSensitivity = s.GyroSensitivity < 0.25f  ? 0.25f
                            : s.GyroSensitivity > 4.0f ? 4.0f
                                                       : s.GyroSensitivity;
    }
    // Zero means "not set" and gives 8 cells. It has to be tested before clamping, which would
    // turn it into 1.
    if (m->profile->widescreen_cells)
        s.WidescreenCells = s.WidescreenCells == 0 ? 8 : clampi(s.WidescreenCells, 1, 16);
}

// Picks the image to start with and hands it to launcher_model_set_rom exactly once on every path.
// The order is the host's primary source, the given image if it is locked or readable, the image
// named in a sidecar file, and last the given image even though it can't be read.
void choose_first_image(LauncherModel *m, const char *initial, bool locked) {
    const RecompLauncherCRomSourceOps *o = m->rom_source_ops;
    // The source list is used only if the host can count, get and set its entries. A count of 0 or
    // above 8 is treated as no list at all.
    int n = (o && o->count && o->get && o->set) ? o->count(o->user) : 0;
    if (n >= 1 && n <= 8) {
        for (int i = 0; i < n; ++i) {
            RecompLauncherCRomSource src;
            // The first entry marked primary wins. If no entry can be fetched and is marked so,
            // the search goes on with the given image.
            if (launcher_model_rom_source_get(m, i, &src) && src.primary) {
                m->rom_source_index = i;
                launcher_model_set_rom(m, src.path);
                return;
            }
        }
    }
    // A locked image is taken without checking that it can be read, so that a sidecar file can't
    // put another image in its place.
    if (locked || lm_path_readable(initial)) {
        launcher_model_set_rom(m, initial);
        return;
    }
    const char *sidecar = nonempty(m->rom_sidecar_name) ? m->rom_sidecar_name : "rom.cfg";
    char found[1024], from[1024];
    // A sidecar named with its folder (the data folder's) is read first; the
    // places an earlier build wrote "rom.cfg" to (the working folder, the
    // program's folder) are still read when it names nothing.
    const bool own_folder = std::strchr(sidecar, '/') != nullptr;
    // The attempts stop at the first hit, which fills found and from. The name comparisons avoid
    // reading the same file twice: a sidecar called "rom.cfg" isn't tried again under that name,
    // but "data/rom.cfg" is, because the plain name is looked up in other places.
    if (lm_try_cached_rom_name(sidecar, found, from) ||
        ((own_folder || !lm_same_cache_name(sidecar, "rom.cfg")) &&
         lm_try_cached_rom_name("rom.cfg", found, from)) ||
        (!lm_same_cache_name(sidecar, "disc.cfg") &&
         lm_try_cached_rom_name("disc.cfg", found, from))) {
        // Where the image came from, and why the remembered one was not used.
        if (nonempty(initial)) {
            // The image is opened only to obtain the reason for the message, and the file is
            // closed again at once if the open succeeds.
            std::string why;
            if (FILE *f = base_fopen_regular(initial, "rb", &why)) std::fclose(f);
            std::fprintf(stderr,
                         "[launcher] the remembered image %s cannot be opened (%s); using %s, "
                         "named in %s\n",
                         initial, why.c_str(), found, from);
        } else {
            std::fprintf(stderr, "[launcher] using the image %s, named in %s\n", found, from);
        }
        launcher_model_set_rom(m, found);
        return;
    }
    // Nothing better was found, so the given path is passed on as it is, be it null or unreadable,
    // and the model's image state is still set through the usual route.
    launcher_model_set_rom(m, initial);
}

// Writes the starting text of the binding labels. bind_labels is one flat array of rows with 24
// labels of 32 characters each, so row 16 starts at label 384. It uses the profile and
// extra_buttons, which must both be settled before the call.
void init_labels(LauncherModel *m) {
    // The sum is limited to 24 because a longer row would run into the labels of the next one.
    int n = (m->profile ? m->profile->pad_button_count : 12) + m->extra_buttons;
    if (n > 24) n = 24;
    auto row = [&](int r) { return &m->bind_labels[r * 24]; };
    char(*first)[32] = row(0);
    for (int i = 0; i < n; ++i)
        copy_str(first[i], sizeof first[i], i < 12 ? kP1Defaults[i] : "(unbound)");
    for (int r : {1, 16, 17}) {
        for (int i = 0; i < n; ++i) copy_str(row(r)[i], sizeof row(r)[i], "(unbound)");
    }
    for (auto &label : m->hotkey_labels) label[0] = 0;
}

}  // namespace

// Builds a complete model from nothing: configuration first, then settings, profile, player count,
// ports, display, image and finally the view and set-up state. Each stage reads results of the
// ones before, so they can't be reordered freely. m must not be null, while settings and config
// may be. The caller's settings are copied and not changed.
void launcher_model_init(LauncherModel *m, const LauncherSettings *settings,
                         const RecompLauncherCConfig *config, const char *initial_image_path) {
    *m = LauncherModel{};
    static const RecompLauncherCConfig kEmpty{};
    // A missing configuration is replaced by an all-default one, so the stages below can read c
    // without testing it.
    const RecompLauncherCConfig *c = config ? config : &kEmpty;
    copy_config(m, c);
    launcher_model_custom_content_poll(m);
    if (settings) m->settings = *settings;
    // Forces the record's last byte to zero before any of its texts are read, so a scan that
    // starts inside the settings ends within them even if a terminator is missing.
    reinterpret_cast<char *>(&m->settings)[sizeof m->settings - 1] = 0;
    normalise_settings(m, c);

    // A second hint for choosing the profile next to the console name: any one of these
    // capabilities is enough to set it.
    bool wants_psx = c->port_types_supported || c->window_size_supported || c->renderer_supported ||
                     c->internal_resolution_supported || c->uses_bios;
    // normalise_ports, normalise_display and the extra-button code below all read the profile, so
    // it has to be chosen before them.
    m->profile = launcher_profile_for(c->console_name, wants_psx);
    if (c->array_bindings_enabled && c->extra_button_names && c->extra_button_count > 0 &&
        m->profile->pad_mode_count == 0) {
        // A label row holds 24 buttons including the profile's own. A profile with 12 buttons
        // leaves room for 12, so 20 configured extras are cut to the first 12.
        int room = 24 - m->profile->pad_button_count;
        if (room > 0) {
            m->extra_buttons = c->extra_button_count < room ? c->extra_button_count : room;
            m->extra_button_names = c->extra_button_names;
        }
    }
    // An override goes past the profile's limit and is bounded only by 8. Without one the profile
    // may lower the count: a configured 4 with a profile maximum of 2 gives 2, but an override of
    // 4 stays 4.
    if (c->player_override >= 1) m->player_count = c->player_override > 8 ? 8 : c->player_override;
    else if (m->profile->max_players > 0)
        m->player_count = clampi(m->player_count, 1, m->profile->max_players);
    m->netplay_room_limit = launcher_model_netplay_room_max_players(m, 0);
    if (m->netplay && m->netplay->rollback_for_players) {
        int r = m->netplay->rollback_for_players(m->netplay->user, m->netplay_room_limit);
        // A negative answer expresses no preference and leaves the rollback default from
        // normalise_settings in place.
        if (r >= 0) m->rollback = r != 0;
    }
    normalise_ports(m);
    for (int port = 0; port < launcher_model_pak_ports(m); ++port) lm_inspect_tpak(m, port);
    normalise_display(m);

    // The lock is passed as an argument here, and the model's own image_locked is set once the
    // first image is in place.
    choose_first_image(m, initial_image_path, c->image_locked != 0);
    m->image_locked = c->image_locked != 0;
    m->artwork_dir = c->artwork_dir;
    launcher_model_password_reload(m);
    for (int card = 0; card < 2; ++card) {
        lm_inspect_memcard(m, card);
        lm_inspect_host_card(m, card);
    }

    m->view = kViewDashboard;
    m->action = kActionNone;
    m->capture_player = 0;
    m->job_progress = -1.0f;
    m->job_title[0] = m->job_detail[0] = m->message[0] = 0;
    // The set-up test further down reads bios_ready and bios_needs_build, so the BIOS status is
    // brought up to date before it.
    launcher_model_refresh_bios_status(m);
    if (c->netplay_start && m->cap_netplay) {
        m->view = kViewNetplayBrowser;
        m->netplay_group_active = true;
    }
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // The launcher can be opened while a lobby is already joined. The lobby's live rollback and
    // delay then replace the defaults, and a nonempty lobby text marks it as a LAN lobby with that
    // text as its address.
    if (np && np->in_lobby && np->in_lobby(np->user)) {
        m->lan_lobby = c->netplay_lobby_text && c->netplay_lobby_text[0];
        copy_str(m->lan_lobby_address, sizeof m->lan_lobby_address,
                 m->lan_lobby ? c->netplay_lobby_text : "");
        if (np->rollback_enabled) m->rollback = np->rollback_enabled(np->user) != 0;
        if (np->input_delay) {
            int d = np->input_delay(np->user);
            // A reported delay below 2 is not taken over and gives the default of 6, so 1 becomes
            // 6 while 2 stays 2.
            m->input_delay = d < 2 ? 6 : d;
        }
    } else {
        m->lan_lobby = false;
        m->lan_lobby_address[0] = 0;
    }
    if (m->setup_wizard_enabled) {
        // Set-up opens when there is no image, when its size text is still the "--" placeholder,
        // when a required BIOS is neither ready nor waiting to be built, or when the host asks for
        // it. The image and BIOS status must both be known by now.
        m->setup_open = !m->has_image || std::strcmp(m->image_size_text, "--") == 0 ||
                        (m->uses_bios && !m->bios_ready && !m->bios_needs_build) ||
                        c->setup_open_at_start;
    }
    init_labels(m);
    // Taken last, after every adjustment above. Corrections made during initialisation therefore
    // don't count as changes when launcher_model_changed_settings compares against this copy.
    m->settings_at_start = m->settings;
}

// Reports what has changed since the end of launcher_model_init as a set of kLsf bits. A null
// model reports no changes.
uint32_t launcher_model_changed_settings(const LauncherModel *m) {
    return m ? launcher_settings_changed_fields(&m->settings_at_start, &m->settings) : 0;
}

// Compares two settings records, neither of which may be null, and sets one bit for each group
// that differs. Fields not tested here, such as VSync or DisplayAspect, don't affect the result,
// so 0 doesn't mean that the records are identical. A new setting needs both a bit and a test here
// to be noticed.
uint32_t launcher_settings_changed_fields(const LauncherSettings *a, const LauncherSettings *b) {
    uint32_t f = 0;
    if (a->WindowScale != b->WindowScale) f |= kLsfWindowScale;
    if (a->Fullscreen != b->Fullscreen) f |= kLsfFullscreen;
    if (a->LinearFiltering != b->LinearFiltering) f |= kLsfLinearFiltering;
    if (a->Widescreen != b->Widescreen) f |= kLsfWidescreen;
    if (a->WidescreenCells != b->WidescreenCells) f |= kLsfWidescreenCells;
    if (a->Volume != b->Volume) f |= kLsfVolume;
    if (a->AudioFreq != b->AudioFreq) f |= kLsfAudioFreq;
    if (a->SkipLauncher != b->SkipLauncher) f |= kLsfSkipLauncher;
    if (a->RewindEnabled != b->RewindEnabled) f |= kLsfRewindEnabled;
    if (a->RewindDepth != b->RewindDepth) f |= kLsfRewindDepth;
    if (a->RewindInterval != b->RewindInterval) f |= kLsfRewindInterval;
    // The per-player arrays share a single bit, so a change for any player in any of them reports
    // the whole group. memcmp looks at the raw bytes of the full arrays, including players beyond
    // the current count.
    if (std::memcmp(a->SourceP, b->SourceP, sizeof a->SourceP) != 0 ||
        std::memcmp(a->KeyboardPadP, b->KeyboardPadP, sizeof a->KeyboardPadP) != 0 ||
        std::memcmp(a->PortTypeP, b->PortTypeP, sizeof a->PortTypeP) != 0 ||
        std::memcmp(a->DeadzoneP, b->DeadzoneP, sizeof a->DeadzoneP) != 0 ||
        std::memcmp(a->pad_slot, b->pad_slot, sizeof a->pad_slot) != 0 ||
        std::memcmp(a->GuidP, b->GuidP, sizeof a->GuidP) != 0)
        f |= kLsfPlayers;
    return f;
}
