// The first-run set-up wizard: one modal page that collects what a build
// needs before its first launch (a BIOS when the console needs one, the game
// image or every disc of a set, a host conversion or generate step) and
// saves the choices when the user finishes. Its wording follows the console
// family and the host's texts.
#include "launcher/shell/wizard/wizard.h"

#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/wizard_ui.h"

namespace {

using namespace setup_ui;

// Guides the user through the files a game needs and decides when the launcher may take over. On
// each frame draw_setup_wizard_modal polls the preparation job, then shows its progress, the
// embedded file browser or the page itself. For the page, page_of condenses the model into a Page,
// and the step functions and the bottom row read that one snapshot, so headings, numbering and
// buttons agree. Choices go out as picker requests or jobs and come back through the model on a
// later frame. launcher_model_can_finish_setup is the gate that finish passes before it saves and
// closes.
constexpr const char *kWizardId = "First-run setup";
constexpr const char *kRedumperUrl = "https://github.com/superg/redumper";

// Looks for needle at each position of hay. Only hay is converted to upper case, so needle must
// already be upper case or its letters will not match. An empty hay gives false.
bool contains_ci(const char *hay, const char *needle) {
    const size_t n = std::strlen(needle);
    for (const char *p = hay; *p; ++p) {
        size_t i = 0;
        // The test of p[i] stops the comparison at the end of hay, so a needle longer than what is
        // left is not read past the terminator.
        while (i < n && p[i] &&
               std::toupper(static_cast<unsigned char>(p[i])) ==
                   static_cast<unsigned char>(needle[i]))
            ++i;
        if (i == n) return true;
    }
    return false;
}

// A null a compares unequal, which lets callers pass an optional string first; b must not be null.
bool equal_ci(const char *a, const char *b) {
    if (!a) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop also ends when one string runs out, so this is true only if both ended together:
    // "wii" and "wiiu" differ.
    return *a == *b;
}

// Everything a frame of the page decides before drawing.
struct Page {
    SetupConsoleKind kind;
    bool ps;
    bool bios;  // the console needs a BIOS
    // Says only that a path is set, not that the file was accepted; bios_ready in the model tells
    // that.
    bool bios_path;
    bool needs_build;
    bool prepare;           // the host can prepare an image
    bool prepare_required;  // the configuration requires a preparation job
    // The build is taken as ready and the user only confirms files. It can hold together with
    // rebuild_page, and the heading then follows the rebuild.
    bool confirm_mode;
    // The bottom row offers to build the BIOS in, in place of the confirm button.
    bool bios_action;
    bool rebuild_page;
    bool setup_page;
    int image_step;
    int convert_step;
};

// A configuration that reopens the wizard after every job requires one: the
// wizard cannot finish until a preparation of this run succeeded.
Page page_of(const LauncherModel *m) {
    // Zeroed first, so each branch below sets only the modes that apply.
    Page p{};
    p.kind = setup_console_kind(m->console_name);
    p.ps = p.kind == kSetupConsolePlayStation;
    p.bios = m->uses_bios;
    p.bios_path = m->settings.BiosPath[0] != 0;
    p.needs_build = m->bios_needs_build;
    p.prepare = has_prepare(m);
    p.prepare_required = m->reopen_setup_after_job;
    const bool s = p.prepare_required, b = p.bios, j = p.prepare;
    // A BIOS asks for a rebuild only when one is actually selected; needs_build without a path
    // does not count.
    const bool pr = p.bios_path && p.needs_build;
    // A host that can prepare images, no forced preparation and no BIOS waiting for a build: only
    // the files remain to be confirmed.
    if (!s && j && (!b || !pr)) {
        p.confirm_mode = true;
    } else if (!s && b && pr) {
        // A BIOS waiting for a build, with no forced preparation. The BIOS button is offered
        // whether or not the host can prepare an image.
        p.rebuild_page = true;
        p.confirm_mode = j;
        p.bios_action = true;
    } else if (s && b && pr) {
        // With a forced preparation, the convert step does the building when the host has one; the
        // BIOS button stands in only when it does not.
        p.rebuild_page = true;
        p.bios_action = !j;
    } else {
        p.setup_page = true;
    }
    // The BIOS, when needed, takes step 1 and moves the others down: image 2 and convert 3,
    // instead of 1 and 2.
    p.image_step = b ? 2 : 1;
    p.convert_step = b ? 3 : 2;
    return p;
}

// Picks the title and the explanation for the page's mode. The rebuild case is tested first
// because confirm_mode may be set along with it.
void draw_heading(const LauncherModel *m, const LauncherTheme &th, const Page &p) {
    char heading[160];
    char expl[768];
    const char *title = game_title(m);
    const char *med = medium(m);
    if (p.rebuild_page) {
        // Preparing a BIOS lets the host supply both texts, each with its own fallback when null
        // or empty; the ordinary rebuild text is fixed.
        if (m->prepare_bios) {
            std::snprintf(heading, sizeof heading, "%s",
                          (m->bios_prepare_title && *m->bios_prepare_title) ? m->bios_prepare_title
                                                                            : "Prepare this BIOS");
            std::snprintf(
                expl, sizeof expl, "%s",
                (m->bios_prepare_detail && *m->bios_prepare_detail)
                    ? m->bios_prepare_detail
                    : "This BIOS is not part of the build yet. Preparing it compiles a backend "
                      "from your own image on this machine, once; no disc or rebuild is needed. "
                      "Or switch back to OpenBIOS to play now.");
        } else {
            std::snprintf(heading, sizeof heading, "Rebuild required for this BIOS");
            // Switching back to OpenBIOS is mentioned only when the build can run without a BIOS
            // file.
            std::snprintf(expl, sizeof expl,
                          m->bios_fileless_ok
                              ? "%s was built against a different BIOS. Keep your selection below "
                                "and choose Generate & rebuild to compile this one in (you need a "
                                "disc image for that), or switch back to OpenBIOS to play now."
                              : "%s was built against a different BIOS. Keep your selection below "
                                "and choose Generate & rebuild to compile this one in (you need a "
                                "disc image for that).",
                          title);
        }
    } else if (p.confirm_mode) {
        std::snprintf(heading, sizeof heading, p.bios ? "Confirm BIOS and %s" : "Confirm %s", med);
        if (p.ps && p.bios) {
            std::snprintf(expl, sizeof expl,
                          m->bios_fileless_ok
                              ? "This build is already generated. Select a PlayStation BIOS (or "
                                "keep OpenBIOS) and a Redump-style .cue with sibling .bin tracks "
                                "so %s can launch. Your previous disc/BIOS picks were cleared "
                                "from settings."
                              : "This build is already generated. Select a PlayStation BIOS and a "
                                "Redump-style .cue with sibling .bin tracks so %s can launch. "
                                "Your previous disc/BIOS picks were cleared from settings.",
                          title);
        } else if (p.bios) {
            std::snprintf(expl, sizeof expl,
                          "This build is already ready. Confirm a BIOS image and a playable %s "
                          "below \xE2\x80\x94 previous picks were cleared from settings.",
                          med);
        } else {
            std::snprintf(expl, sizeof expl,
                          "This build is already ready. Confirm a playable %s below \xE2\x80\x94 "
                          "the previous pick was cleared from settings.",
                          med);
        }
    } else {
        std::snprintf(heading, sizeof heading, "Setup required");
        const char *plain =
            "%s needs a playable %s before you can launch. Pick your file below "
            "(you must legally own this dump).";
        const char *form = plain;
        if (p.kind == kSetupConsoleSnes) {
            form =
                "%s needs a playable Super Nintendo %s before you can launch. Pick your file "
                "below (you must legally own this dump).";
        } else if (p.bios) {
            form = p.ps ? "%s needs a %s to launch. You must legally own the dumps."
                   : p.kind == kSetupConsoleGba
                       ? "%s needs a Game Boy Advance BIOS dump and a playable %s before you can "
                         "launch. Pick both below (you must legally own these dumps)."
                       : "%s needs a BIOS image and a playable %s before you can launch. Pick "
                         "both below (you must legally own these dumps).";
        }
        // The chosen forms take the title first and the medium second. A new form must keep that
        // order, or the arguments land in the wrong places.
        std::snprintf(expl, sizeof expl, form, title, med);
    }
    text(th.accent, heading);
    wrapped(th.text_muted, expl);
    gap(10.0f);
}

// Shows the BIOS state and lets the user change it. The wording depends on the console, and on
// whether a PlayStation build accepts OpenBIOS, in which case a file is optional.
void draw_bios_step(LauncherModel *m, const LauncherTheme &th, const Page &p) {
    const bool fileless_ps = p.ps && m->bios_fileless_ok;
    const char *line, *expl, *none, *picker;
    if (p.ps) {
        line = fileless_ps ? "1. PlayStation BIOS (optional)" : "1. PlayStation BIOS";
        expl = fileless_ps ? "Optional \xE2\x80\x94 OpenBIOS is used unless you browse for a "
                             "retail dump (exactly 512 KB)."
                           : "This build needs a PlayStation BIOS image (exactly 512 KB). Select "
                             "your own dump.";
        none = fileless_ps ? "OpenBIOS" : "(none selected)";
        picker = "Select PlayStation BIOS";
    } else if (p.kind == kSetupConsoleGba) {
        line = "1. GBA BIOS (required)";
        expl =
            "Browse for your gba_bios.bin dump (16 KB, SHA-1 300c20df\xE2\x80\xA6 \xE2\x80\x94 "
            "dumped from a Game Boy Advance). Setup packages do not ship a redistributable "
            "GBA BIOS.";
        none = "(none selected)";
        picker = "Select GBA BIOS (gba_bios.bin)";
    } else {
        line = "1. BIOS";
        expl = "Browse for a BIOS image required by this console.";
        none = "(none selected)";
        picker = "Select BIOS file";
    }
    ImGui::TextUnformatted(line);
    wrapped(th.text_muted, expl);

    // Pushed before the alignment call, which uses this padding to set the status text level with
    // the taller buttons on the same row.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12.0f, 6.0f));
    ImGui::AlignTextToFramePadding();
    if (m->bios_ready) {
        text(th.good, "OK");
    } else {
        text(th.warn, "Needed");
    }
    ImGui::SameLine();
    char shown[220];
    elide_left(p.bios_path ? m->settings.BiosPath : none, 300.0f, shown, sizeof shown);
    text(p.bios_path ? th.text : th.text_muted, shown);
    ImGui::SameLine();
    // The part after ## is not displayed but belongs to the ImGui ID. It keeps "Use OpenBIOS" in
    // this row distinct from the button of the same name in the bottom row.
    if (button("Browse BIOS##setup", ImVec2(120.0f, 32.0f), true))
        request_bios_picker(m, picker, true);
    if (fileless_ps) {
        ImGui::SameLine();
        // Enabled only while a path is set; the empty path requested below asks for OpenBIOS
        // instead of a file.
        if (button("Use OpenBIOS##setup", ImVec2(128.0f, 32.0f), p.bios_path,
                   p.bios_path ? "Switch to bundled OpenBIOS (no rebuild)."
                               : "OpenBIOS is already selected."))
            launcher_model_request_bios_path(m, "");
    }
    ImGui::PopStyleVar();
    // The same status line serves as advice or as a warning: a notice or a pending build gives it
    // the warning colour.
    if (m->bios_status[0])
        wrapped((m->bios_notice || m->bios_needs_build) ? th.warn : th.text_muted, m->bios_status);
    gap(12.0f);
}

// Decides between "Needed" and "OK" in the image step. It affects the display only; finishing is
// decided by launcher_model_can_finish_setup.
bool image_missing(const LauncherModel *m) {
    if (!m->has_image || std::strcmp(m->image_size_text, "--") == 0) return true;
    // For disc games a selected file is not enough: a verdict of 0 or 3 still counts as missing.
    // Other profiles stop at the test above.
    return m->profile && m->profile->disc &&
           (m->disc_verify.disc_verdict == 0 || m->disc_verify.disc_verdict == 3);
}

// Handles games with a single image: advice for the console, the current file with its status, and
// a browse button.
void draw_image_step(LauncherModel *m, const LauncherTheme &th, const Page &p) {
    const char *med = medium(m);
    char line[96];
    std::snprintf(line, sizeof line, "%d. %s image", p.image_step, med);
    ImGui::TextUnformatted(line);
    if (p.ps) {
        char note[640];
        std::snprintf(note, sizeof note,
                      "NOTE: quillon games require a .cue + .bin dump of the disc, a .chd "
                      "compressed dump, or an official re-release image (.car, e.g. from the "
                      "Steam Special Edition). Note the number of tracks required by this "
                      "project; multitrack discs are often Redump-formatted dumps. You can "
                      "generate your own from the original disc with redumper (%s). You cannot "
                      "convert a single-track .bin or .iso to multitrack.",
                      kRedumperUrl);
        wrapped(th.text_muted, note);
        vui::text_link_open_url("Open redumper", kRedumperUrl);
        hint(kRedumperUrl);
    } else {
        wrapped(th.text_muted,
                p.kind == kSetupConsoleGba    ? "Select your verified Game Boy Advance ROM (.gba)."
                : p.kind == kSetupConsoleSnes ? "Select your Super Nintendo ROM (.sfc / .smc)."
                                              : "Select your game ROM file.");
    }

    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12.0f, 6.0f));
    ImGui::AlignTextToFramePadding();
    if (image_missing(m)) {
        text(th.warn, "Needed");
    } else {
        text(th.good, "OK");
    }
    ImGui::SameLine();
    char shown[220];
    elide_left(m->image_path[0] ? m->image_path : "(none selected)", 360.0f, shown, sizeof shown);
    text(th.text, shown);
    ImGui::SameLine();
    char label[48];
    std::snprintf(label, sizeof label, "Browse %s##setup", med);
    if (button(label, ImVec2(128.0f, 32.0f), true)) {
        char title[96];
        std::snprintf(title, sizeof title, p.ps ? "Select %s (.cue/.bin/.car/.chd)" : "Select %s",
                      med);
        // Patterns, count and filter text all follow this one test, so they come from the same
        // source. The model's own list wins, then the profile's; with neither, the picker gets a
        // null list, a count of 0 and an empty filter.
        const bool own = m->rom_pattern_count > 0 && m->rom_patterns;
        const char *const *patterns = own          ? m->rom_patterns
                                      : m->profile ? m->profile->rom_patterns
                                                   : nullptr;
        const int count = own          ? m->rom_pattern_count
                          : m->profile ? m->profile->rom_pattern_count
                                       : 0;
        const char *filter = own ? m->rom_type_text : m->profile ? m->profile->rom_description : "";
        request_rom_picker(m, title, patterns, count, filter, true);
    }
    ImGui::PopStyleVar();

    if (m->profile && m->profile->disc)
        draw_verdict_block(m, th, ImGui::GetContentRegionAvail().x, true, false);
    if (p.ps && m->has_image) {
        // The extension is compared without regard to case, so "GAME.BIN" brings up the advice and
        // "game.cue" does not. It is advice only: the picked image stays selected.
        const char *dot = std::strrchr(m->image_path, '.');
        if (dot && (equal_ci(dot, ".bin") || equal_ci(dot, ".img"))) {
            char warn[256];
            std::snprintf(warn, sizeof warn,
                          "You picked a track image (%s). Prefer the matching .cue in the same "
                          "folder so multitrack discs are handled correctly.",
                          dot);
            wrapped(th.warn, warn);
        }
    }
}

// Takes the place of draw_image_step for a set of two or more discs, under the same step number.
// The help text is built here and handed on with the model.
void draw_disc_step(LauncherModel *m, const LauncherTheme &th, const Page &p) {
    char line[64];
    std::snprintf(line, sizeof line, "%d. Disc images (%d)", p.image_step, m->disc_count);
    ImGui::TextUnformatted(line);
    char help[1024];
    std::snprintf(help, sizeof help,
                  "quillon games require a .cue + .bin dump of the disc, a .chd compressed dump, "
                  "or an official re-release image (.car, e.g. from the Steam Special "
                  "Edition).\n\nA single-track .bin or .iso cannot be converted to multitrack. "
                  "Redump-style dumps are the usual source; you can make your own from the "
                  "original disc with redumper (%s).\n\nAlways point Generate at the .cue when "
                  "one exists.",
                  kRedumperUrl);
    draw_setup_disc_frame(m, th, help);
}

// Offers the preparation job. Title, detail and button text can each come from the host, and a
// null or empty one falls back to wording for the console.
void draw_convert_step(LauncherModel *m, const LauncherTheme &th, const Page &p) {
    gap(12.0f);
    char line[128];
    if (m->disc_step_title && *m->disc_step_title) {
        std::snprintf(line, sizeof line, "%d. %s", p.convert_step, m->disc_step_title);
    } else {
        std::snprintf(line, sizeof line, "%d. %s", p.convert_step,
                      p.ps ? "Generate from disc" : "Convert raw dump (optional)");
    }
    ImGui::TextUnformatted(line);
    wrapped(th.text_muted,
            (m->disc_step_detail && *m->disc_step_detail) ? m->disc_step_detail
            : p.ps ? "Uses the selected disc image (.cue + track .bin files, or a single-file "
                     ".bin/.car) with the local SDK, then verifies digests against the game "
                     "identity. Always point Generate at the .cue when one exists."
                   : "If your disc image is a raw dump that this game cannot boot directly, "
                     "convert it here. Output is written next to the game.");
    // The host's label wins; next, a build that follows the preparation is announced as such, but
    // only if the rebuild hook exists; the console decides the rest.
    const char *label = (m->disc_step_button && *m->disc_step_button) ? m->disc_step_button
                        : (m->build_after_prepare && m->hooks.rebuild)
                            ? "Generate & rebuild\xE2\x80\xA6"
                        : p.ps ? "Prepare disc\xE2\x80\xA6"
                               : "Convert raw dump\xE2\x80\xA6";
    // In direct mode the job works on the image already selected above, so nothing more is asked
    // for; otherwise the button opens a picker for the source file.
    if (m->disc_step_direct) {
        const bool no_image = !m->has_image || std::strcmp(m->image_size_text, "--") == 0;
        // A BIOS that still needs a build does not block this button, because generating and
        // rebuilding is what compiles it in.
        const bool no_bios =
            p.bios && !m->bios_fileless_ok && !m->bios_ready && !m->bios_needs_build;
        char why[96] = "";
        // With both unmet, the BIOS is named first, in the order of the steps on the page.
        if (no_bios) {
            std::snprintf(why, sizeof why, "Select a PlayStation BIOS first");
        } else if (no_image) {
            std::snprintf(why, sizeof why, "Select a verified %s first", medium(m));
        }
        // Starting may raise job_busy in the middle of the frame; draw_setup_wizard_modal tests it
        // as soon as this function returns.
        if (button(label, ImVec2(240.0f, 32.0f), !no_image && !no_bios, why))
            launcher_model_start_prepare_disc(m, m->image_path);
        return;
    }
    if (!button(label, ImVec2(240.0f, 32.0f), true)) return;
    static const char *const kPsDisc[] = {"*.cue", "*.bin", "*.car"};
    static const char *const kRawDump[] = {"*.cue", "*.iso", "*.bin", "*.img",
                                           "*.car", "*.chd", "*.*"};
    // The counts 3 and 7 are the lengths of the two arrays above and must change with them.
    PickRequest r = p.ps ? rom_pick_request(m, "Select disc (.cue/.bin/.car)", kPsDisc, 3,
                                            "PlayStation disc (.cue/.bin/.car)", true)
                         : rom_pick_request(m, "Select raw disc dump to convert", kRawDump, 7,
                                            "Disc dump", true);
    // A null path starts no job. The callback keeps the model's pointer, so the model must outlive
    // the pending pick.
    r.on_pick = [m](const char *path) {
        if (path) launcher_model_start_prepare_disc(m, path);
    };
    ui_pick(m, std::move(r));
}

// The confirm button's hint while it is disabled, or null.
const char *finish_blocker(const LauncherModel *m, const Page &p, char *buf, size_t size) {
    // Reasons are tested in order and only the first is shown. This one is written into buf, so
    // the caller's buffer must live as long as the returned pointer is used; the others are
    // literals.
    if (!m->image_path[0]) {
        std::snprintf(buf, size, "Select a %s first", medium(m));
        return buf;
    }
    if (m->job_busy) return "Wait for the current job to finish";
    if (p.bios && m->bios_needs_build) {
        // The way out through OpenBIOS is suggested only if the build can run without a BIOS file.
        if (!m->bios_fileless_ok)
            return launcher_model_bios_prepare_available(m)
                       ? "Prepare this BIOS first"
                       : "Generate & rebuild with this BIOS first";
        return (m->setup_wizard_enabled && m->prepare_bios)
                   ? "Prepare this BIOS first, or switch to OpenBIOS"
                   : "Generate & rebuild with this BIOS first, or switch to OpenBIOS";
    }
    // Reached only when no build is pending, so the selected BIOS itself has not been accepted.
    if (p.bios && !m->bios_ready) return "BIOS check required";
    // The track layout is named as a reason only for disc games with netplay.
    if (m->cap_netplay && m->profile && m->profile->disc && !m->disc_verify.tracks_ok)
        return "Disc mount / track layout not accepted";
    return nullptr;
}

// Saves the choices and closes the wizard when it may finish.
void finish(LauncherModel *m) {
    // The gate is asked again here, so nothing is saved on a stale answer. The choices are stored
    // before setup_open drops, and both notices are cleared with it.
    if (launcher_model_can_finish_setup(m)) {
        lm_persist_setup_sidecars(m);
        m->setup_open = false;
        m->job_detail[0] = 0;
        m->message[0] = 0;
    }
    // Runs even when the gate refused. setup_open is then still set, and the end of
    // draw_setup_wizard_modal opens the popup again.
    ImGui::CloseCurrentPopup();
}

// Returns true when the wizard finished this frame.
bool draw_bottom_row(LauncherModel *m, const LauncherTheme &, const Page &p) {
    bool finished = false;
    if (p.bios_action) {
        const char *label =
            (m->setup_wizard_enabled && m->prepare_bios)
                ? ((m->bios_prepare_button && *m->bios_prepare_button) ? m->bios_prepare_button
                                                                       : "Prepare BIOS")
                : "Generate & rebuild";
        // A null blocker means that nothing stands in the way; otherwise the text disables the
        // button and serves as its hint.
        const char *blocker = launcher_model_setup_bios_regen_blocker(m);
        if (button(label, ImVec2(220.0f, 34.0f), blocker == nullptr, blocker) &&
            m->setup_wizard_enabled && p.bios && p.bios_path && m->bios_needs_build) {
            // Marked before the job is kicked off, so that it is already known as the wizard's own
            // when it starts.
            if (m->setup_open) m->bios_wizard_job = true;
            lm_bios_kick_generate(m);
        }
        if (m->bios_fileless_ok) {
            ImGui::SameLine();
            if (button("Use OpenBIOS", ImVec2(130.0f, 34.0f), true,
                       "Play now with the bundled OpenBIOS (no rebuild)."))
                launcher_model_request_bios_path(m, "");
        }
        ImGui::SameLine();
    } else {
        // The profile may be absent; equal_ci takes a null id as no match.
        const char *id = m->profile ? m->profile->id : nullptr;
        const bool keeps_confirm = equal_ci(id, "gamecube") || equal_ci(id, "gcn") ||
                                   equal_ci(id, "wii") || equal_ci(id, "nintendowii");
        // Without a forced preparation the button is there from the start. With one, it appears
        // only for the ids above, and only after a preparation has succeeded.
        const bool show_confirm = !p.prepare_required || (m->setup_prepared && keeps_confirm);
        if (show_confirm) {
            char label[64];
            if (p.confirm_mode) {
                std::snprintf(label, sizeof label, p.bios ? "Confirm BIOS and %s" : "Confirm %s",
                              medium(m));
            } else {
                std::snprintf(label, sizeof label, "Continue to launcher");
            }
            const bool can = launcher_model_can_finish_setup(m);
            // The hint is worked out only while the button is disabled, and buf stays alive until
            // the button has used it.
            char buf[96];
            const char *why = can ? nullptr : finish_blocker(m, p, buf, sizeof buf);
            if (button(label, ImVec2(220.0f, 34.0f), can, why)) {
                finish(m);
                finished = true;
            }
            ImGui::SameLine();
        } else if (launcher_model_can_finish_setup(m) && m->action != kActionRestart) {
            // With no confirm button the wizard closes by itself as soon as the gate opens, unless
            // a restart is pending.
            finish(m);
            finished = true;
        }
    }
    if (button("Quit", ImVec2(100.0f, 34.0f), true)) m->action = kActionQuit;
    return finished;
}

// Keeps the newest notice in view: a new message scrolls the page to its
// bottom on this frame and the next.
bool note_scroll(LauncherModel *m) {
    // Forgetting the old note means that the same message, cleared and raised again, counts as new
    // and scrolls again.
    if (!m->message[0]) {
        m->setup_note[0] = 0;
        m->setup_note_state = 0;
        return false;
    }
    if (std::strcmp(m->message, m->setup_note) != 0) {
        copy_str(m->setup_note, sizeof m->setup_note, m->message);
        // One more frame is owed after this one. A new message thus returns true with state 1,
        // true again as it drops to 0, then false.
        m->setup_note_state = 1;
        return true;
    }
    if (m->setup_note_state > 0) {
        --m->setup_note_state;
        return true;
    }
    return false;
}

}  // namespace

// Maps a free-form console name to a family by searching for known words, so "Sony PlayStation"
// and "psx" give the same kind. A null or unknown name gives kSetupConsoleOther.
SetupConsoleKind setup_console_kind(const char *name) {
    if (!name) return kSetupConsoleOther;
    if (contains_ci(name, "PLAYSTATION") || contains_ci(name, "PSX") || contains_ci(name, "PS1"))
        return kSetupConsolePlayStation;
    if (contains_ci(name, "GAME BOY ADVANCE") || contains_ci(name, "GBA")) return kSetupConsoleGba;
    if (contains_ci(name, "SUPER NINTENDO") || contains_ci(name, "SNES")) return kSetupConsoleSnes;
    return kSetupConsoleOther;
}

// Entry point for the page and for the progress display. A busy job gets through even when the
// wizard is disabled or closed, so that its progress can be polled and shown.
void draw_setup_wizard_modal(LauncherModel *m, const LauncherTheme &th) {
    if (!m) return;
    if (!((m->setup_wizard_enabled && m->setup_open) || m->job_busy)) return;
    launcher_model_poll_prepare_disc(m);
    // The state is read again because the poll may have ended the job or changed setup_open.
    if (!m->setup_open || m->job_busy) {
        if (m->job_busy) draw_setup_progress_modal(m, th);
        return;
    }
    // Needed when only a busy job let this call in and the poll has just ended it: a disabled
    // wizard must not appear then.
    if (!m->setup_wizard_enabled) return;

    // An embedded file browser takes over this same window instead of stacking a second popup on
    // top of it.
    const bool browser = g_picker.open && g_picker.embedded;
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    if (!ImGui::IsPopupOpen(kWizardId)) ImGui::OpenPopup(kWizardId);
    ImGui::SetNextWindowPos(viewport_centre(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The browser gets 720 units of width and the page 640; a height of 0 lets the content decide.
    ImGui::SetNextWindowSize(ImVec2(browser ? 720.0f : 640.0f, 0.0f), ImGuiCond_Always);
    // The height is capped at 92 percent of the work area: with 1000 units the window stops at 920
    // and longer content scrolls.
    ImGui::SetNextWindowSizeConstraints(ImVec2(520.0f, 0.0f),
                                        ImVec2(FLT_MAX, vp->WorkSize.y * 0.92f));
    if (!ImGui::BeginPopupModal(kWizardId, nullptr,
                                ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize))
        return;
    // Position 0 wraps at the window's right edge. Each return below pops it before EndPopup.
    ImGui::PushTextWrapPos(0.0f);
    if (browser) {
        draw_builtin_rom_picker_contents(m, th, false);
        ImGui::PopTextWrapPos();
        ImGui::EndPopup();
        return;
    }

    // Taken once, before anything is drawn. A click further down changes the model but not this
    // copy, so the rest of the frame keeps one layout.
    const Page p = page_of(m);
    draw_heading(m, th, p);
    if (p.bios) draw_bios_step(m, th, p);
    if (m->disc_count >= 2) {
        draw_disc_step(m, th, p);
    } else {
        draw_image_step(m, th, p);
    }
    // A page that only confirms files has no convert step, and neither has one whose host cannot
    // prepare an image.
    if (!p.confirm_mode && p.prepare) {
        draw_convert_step(m, th, p);
        // The convert button may just have started a job, so the popup is closed and ended before
        // the progress modal is drawn in the same frame.
        if (m->job_busy) {
            // The job took over: its progress replaces the page until it ends.
            ImGui::CloseCurrentPopup();
            ImGui::PopTextWrapPos();
            ImGui::EndPopup();
            draw_setup_progress_modal(m, th);
            return;
        }
    }
    // The result of a job and the current message are separate lines and can show together; finish
    // clears both.
    if (m->job_detail[0]) {
        gap(8.0f);
        wrapped(th.good, m->job_detail);
    }
    if (m->message[0]) {
        gap(6.0f);
        wrapped(th.warn, m->message);
    }
    gap(14.0f);
    draw_bottom_row(m, th, p);
    // Called after the last item, so that the bottom row becomes the scroll target; 1.0 aligns it
    // with the lower edge of the window.
    if (note_scroll(m)) ImGui::SetScrollHereY(1.0f);
    ImGui::PopTextWrapPos();
    ImGui::EndPopup();
    // Brings the popup back in the same frame if something closed it while the setup is still
    // open, such as a finish the gate refused.
    if (m->setup_open && !m->job_busy && !ImGui::IsPopupOpen(kWizardId))
        ImGui::OpenPopup(kWizardId);
}
