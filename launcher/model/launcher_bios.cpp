// Choosing a BIOS: the host judges each candidate; a retail BIOS that must
// first be compiled into the build is tried tentatively while the set-up
// wizard is open, and a job outcome keeps or restores it.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"

namespace {

// Sends each requested BIOS path to the host's check, or to its probe if there is no check, and
// then stores the path, holds it until a build has added it, or rejects it with a status text.
// While the set-up wizard is open, a BIOS that needs a build goes into BiosPath at once, with the
// old path set aside. lm_bios_keep_choice or lm_bios_restore_choice then settles it. The remaining
// functions start the job that fits the choice and tell callers why playing or generating has to
// wait.
bool disc_refused(const LauncherModel *m) {
    return m->profile && m->profile->disc &&
           (m->disc_verify.disc_verdict == 0 || m->disc_verify.disc_verdict == 3);
}

// When realpath fails, as it does for a file that is not there, the path is kept as given so that
// the host can still judge it. Null or empty input gives an empty result.
void resolve(const char *path, char out[512]) {
    out[0] = 0;
    if (!path || !*path) return;
    char buf[PATH_MAX];
    copy_str(out, 512, realpath(path, buf) ? buf : path);
}

// BiosPath must hold its final value before this runs, because the status refresh and the sidecar
// write both come after the pending state is dropped.
void common_ending(LauncherModel *m) {
    m->bios_awaiting_build[0] = 0;
    m->bios_tentative = false;
    m->bios_previous_path[0] = 0;
    launcher_model_refresh_bios_status(m);
    lm_persist_setup_sidecars(m);
}

// Unlike lm_bios_restore_choice, this also runs when no choice is pending, so the status and the
// sidecars are brought up to date in either case.
void roll_back_tentative(LauncherModel *m) {
    if (m->bios_tentative)
        copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, m->bios_previous_path);
    m->bios_awaiting_build[0] = 0;
    m->bios_tentative = false;
    launcher_model_refresh_bios_status(m);
    lm_persist_setup_sidecars(m);
}

}  // namespace

void lm_bios_restore_choice(LauncherModel *m) {
    if (!m || !m->bios_awaiting_build[0]) return;
    // Only a tentative choice replaced BiosPath; otherwise the previous path
    // is empty and putting it back would drop the user's BIOS.
    if (m->bios_tentative)
        copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, m->bios_previous_path);
    m->bios_awaiting_build[0] = 0;
    m->bios_tentative = false;
    m->bios_previous_path[0] = 0;
    launcher_model_refresh_bios_status(m);
    lm_persist_setup_sidecars(m);
}

// A tentative choice already sits in BiosPath, so keeping it only means forgetting the way back.
void lm_bios_keep_choice(LauncherModel *m) {
    if (!m) return;
    m->bios_awaiting_build[0] = 0;
    m->bios_tentative = false;
    m->bios_previous_path[0] = 0;
    lm_persist_setup_sidecars(m);
}

void launcher_model_request_bios_path(LauncherModel *m, const char *path) {
    if (!m) return;
    char candidate[512];
    resolve(path, candidate);
    char *bios = m->settings.BiosPath;
    // Picking the current BIOS again, or clearing an empty one, ends here without asking the host
    // and leaves any pending choice alone.
    if ((!candidate[0] && !bios[0]) || std::strcmp(candidate, bios) == 0) return;
    LauncherBiosCheck r{};
    int answered;
    // The check also gets the disc image, or an empty string without one; the probe sees the BIOS
    // path alone. With neither, the path is stored unjudged.
    if (m->bios_check)
        answered =
            m->bios_check(m->bios_check_user, candidate, m->has_image ? m->image_path : "", &r);
    else if (m->bios_probe) answered = m->bios_probe(candidate, &r);
    else {
        copy_str(bios, sizeof m->settings.BiosPath, candidate);
        common_ending(m);
        return;
    }
    r.text[sizeof r.text - 1] = 0;
    // No answer is not a rejection: a non-empty candidate goes on as one that needs a build, with
    // this text as its status.
    if (!answered) {
        r = LauncherBiosCheck{};
        r.needs_build = candidate[0] != 0;
        copy_str(r.text, sizeof r.text, "BIOS verification failed.");
    }
    if (!candidate[0]) {
        bios[0] = 0;
        common_ending(m);
        return;
    }
    if (r.usable && !r.needs_build) {
        copy_str(bios, sizeof m->settings.BiosPath, candidate);
        common_ending(m);
        return;
    }
    if (r.needs_build) {
        copy_str(m->bios_awaiting_build, sizeof m->bios_awaiting_build, candidate);
        copy_str(m->bios_status, sizeof m->bios_status,
                 r.text[0] ? r.text
                           : "This retail BIOS is not compiled into the current build. Generate "
                             "& rebuild to add it (or Use OpenBIOS).");
        if (m->setup_open) {
            // Only the first tentative pick saves the old path. With A stored, picking B and then
            // C still leaves A to go back to.
            if (!m->bios_tentative)
                copy_str(m->bios_previous_path, sizeof m->bios_previous_path, bios);
            copy_str(bios, sizeof m->settings.BiosPath, candidate);
            m->bios_tentative = true;
            // The refresh may change bios_status, so the message is set aside and put back only if
            // the refresh leaves the status empty.
            char said[256];
            copy_str(said, sizeof said, m->bios_status);
            launcher_model_refresh_bios_status(m);
            if (!m->bios_status[0]) copy_str(m->bios_status, sizeof m->bios_status, said);
        } else {
            // Outside the wizard BiosPath keeps its old value; the candidate waits in
            // bios_awaiting_build.
            m->bios_confirm_requested = true;
        }
        return;
    }
    copy_str(m->bios_status, sizeof m->bios_status,
             r.text[0] ? r.text : "That file is not a usable BIOS.");
    m->bios_rejected = true;
}

void lm_bios_kick_generate(LauncherModel *m) {
    if (!m || m->job_busy) return;
    if (!m->setup_wizard_enabled) {
        roll_back_tentative(m);
        m->bios_wizard_job = false;
        return;
    }
    m->bios_confirm_requested = false;
    m->bios_play_prompt = false;
    m->setup_open = false;
    // A BIOS job comes before disc preparation, which is tried only when there is no prepare_bios
    // or no BIOS path.
    if (m->prepare_bios && m->settings.BiosPath[0]) {
        launcher_model_start_bios_job(m);
        return;
    }
    if (m->has_image && (m->hooks.prepare_image_progress || m->hooks.prepare_image)) {
        lm_persist_setup_sidecars(m);
        launcher_model_start_prepare_disc(m, m->image_path);
        return;
    }
    // Neither job could start, so the tentative choice is undone and the wizard, closed above,
    // opens again.
    roll_back_tentative(m);
    m->setup_open = true;
    m->bios_wizard_job = false;
}

bool launcher_model_bios_blocks_play(const LauncherModel *m) {
    if (!m || !m->uses_bios || m->job_busy || !m->has_image) return false;
    // An unreadable size or a refused disc is not a BIOS problem, so the BIOS is not given as what
    // blocks play.
    if (std::strcmp(m->image_size_text, "--") == 0 || disc_refused(m)) return false;
    if (!m->settings.BiosPath[0]) return false;
    // A BIOS with a name blocks only while it needs a build; one without a name must also be
    // ready.
    return m->bios_name ? m->bios_needs_build : (m->bios_needs_build || !m->bios_ready);
}

bool launcher_model_bios_prepare_available(const LauncherModel *m) {
    return m && m->setup_wizard_enabled && m->prepare_bios;
}

// Null means either that nothing needs regenerating or that nothing stands in the way. The first
// reason that applies is returned, and with prepare_bios the disc conditions are skipped.
const char *launcher_model_setup_bios_regen_blocker(const LauncherModel *m) {
    if (!m || !m->setup_wizard_enabled || !m->uses_bios || !m->settings.BiosPath[0] ||
        !m->bios_needs_build)
        return nullptr;
    if (m->job_busy) return "Wait for the current job to finish";
    if (m->prepare_bios) return nullptr;
    if (!m->hooks.prepare_image_progress && !m->hooks.prepare_image)
        return "Generate is unavailable (project/SDK not found)";
    if (!m->has_image || std::strcmp(m->image_size_text, "--") == 0)
        return "Select a disc image first";
    if (m->disc_count > 1 && launcher_model_discs_ready_count(m) < m->disc_count)
        return "Locate every disc of the set first";
    if (disc_refused(m)) return "Disc image not accepted";
    return nullptr;
}

bool launcher_model_bundled_bios_offered(const LauncherModel *m) {
    return m && m->bios_fileless_ok;
}
