// The Play gate, set-up readiness, the view switch, and the BIOS and
// system-file state they read.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"

namespace {

bool profile_verifies(const LauncherModel *m) { return m->profile && m->profile->disc; }

// Every verdict except 0 and 3 passes, so a newly added verdict value would count as accepted
// unless it is listed here.
bool disc_accepted(const LauncherModel *m) {
    return m->disc_verify.disc_verdict != 0 && m->disc_verify.disc_verdict != 3;
}

// Returns -1 when a callback is missing, which keeps unusable ops apart from a valid list of zero
// files.
int system_file_count(const LauncherModel *m) {
    const RecompLauncherCSystemFileOps *ops = m->system_file_ops;
    if (!ops || !ops->count || !ops->get || !ops->set) return -1;
    return ops->count(ops->user);
}

}  // namespace

// Each test is a veto and the first that applies ends the call. The model is not changed, but host
// callbacks are called along the way.
bool launcher_model_can_launch(const LauncherModel *m) {
    if (!m) return false;
    // A path waiting for preparation has not been adopted yet, so image_path still describes the
    // earlier choice.
    if (m->pending_prepare) return false;
    if (lm_system_media_key_missing(m)) return false;
    if (m->rom_source_ops && !launcher_model_rom_sources_ready(m)) return false;
    if (!launcher_model_system_files_ready(m)) return false;
    if (m->custom_content_ops && launcher_model_custom_content_busy(m)) return false;
    if (!m->has_image) return false;
    // lm_adopt_rom writes "--" when it could not measure the image, so an unopenable file is
    // stopped here even in a build without digests.
    if (std::strcmp(m->image_size_text, "--") == 0) return false;
    if (m->rom_patch_offered && m->settings.RomPatchEnabled && !m->settings.RomPatchPath[0])
        return false;
    // Disc images are not hashed by lm_adopt_rom, so their disc verdict decides. Other images need
    // an accepted verdict only if the build has a reference to compare with.
    if (profile_verifies(m)) {
        if (!disc_accepted(m)) return false;
    } else if (lm_has_reference(m) && m->verdict != kVerdictAccepted) {
        return false;
    }
    if (m->uses_bios && !m->bios_ready) return false;
    if (m->job_busy) return false;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // Inside a lobby the ready callback decides, and its absence does not block. The blocking port
    // is asked for only outside a lobby.
    if (m->tpak_ops && np && np->in_lobby && np->in_lobby(np->user)) {
        if (m->tpak_ops->ready && !m->tpak_ops->ready(m->tpak_ops->user)) return false;
    } else if (launcher_model_tpak_blocking_port(m) >= 0) {
        return false;
    }
    if (launcher_model_host_card_blocking_slot(m) >= 0) return false;
    for (int i = 0; i < m->peripheral_count; ++i)
        if (!m->peripheral_ready[i]) return false;
    return true;
}

// Does not look at the digest verdict, so set-up can finish with a ROM that
// launcher_model_can_launch still refuses.
bool launcher_model_can_finish_setup(const LauncherModel *m) {
    if (!m || m->job_busy) return false;
    if (!m->has_image || !m->image_path[0]) return false;
    if (m->uses_bios && !m->bios_ready) return false;
    // A set needs every disc readable: two out of three blocks. With a single disc the image test
    // above is enough.
    if (m->disc_count > 1 && launcher_model_discs_ready_count(m) != m->disc_count) return false;
    if (m->reopen_setup_after_job && !m->setup_prepared) return false;
    if (profile_verifies(m) && !disc_accepted(m)) return false;
    // A netplay match needs the track layout every peer verified.
    if (profile_verifies(m) && m->cap_netplay && !m->disc_verify.tracks_ok) return false;
    return true;
}

bool launcher_model_can_open_mods(const LauncherModel *m) {
    if (!m || m->settings_locked || m->job_busy) return false;
    // Stricter than disc_accepted: only verdict 1 opens the mods for a disc profile.
    if (profile_verifies(m))
        return m->has_image && m->image_path[0] && m->disc_verify.disc_verdict == 1;
    return true;
}

void launcher_model_set_view(LauncherModel *m, int view) {
    if (!m) return;
    if (view == kViewCustomContent && !launcher_model_custom_content_available(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (m->tpak_ops && m->tpak_ops->linked && !(np && np->in_lobby && np->in_lobby(np->user)))
        m->netplay_link_active = false;
    // A new lobby starts on the Cartridges tab with no unread marker.
    if (m->cartridge_library && m->cartridge_library->transfer_pak && np && np->in_lobby &&
        !np->in_lobby(np->user)) {
        m->lobby_side_tab = 0;
        m->lobby_chat_seen = 0;
        m->lobby_chat_last_seq = 0;
    }
    // The host is told once on entering the netplay views and once on returning to the dashboard.
    // Moving among those views, or to some other view, leaves the group active.
    bool group = view == kViewNetplayBrowser || view == kViewLobby || view == kViewNetplayMode ||
                 view == kViewNetplaySignIn;
    if (group && m->cap_netplay && !m->netplay_group_active) {
        m->netplay_group_active = true;
        if (m->netplay_view_changed) m->netplay_view_changed(1);
    } else if (view == kViewDashboard && m->netplay_group_active) {
        m->netplay_group_active = false;
        if (m->netplay_view_changed) m->netplay_view_changed(0);
    }
    // Compares with the view being left, so it must run before the assignment below.
    if (m->view == kViewNetplayBrowser && view != kViewNetplayBrowser) m->lists_requested = false;
    m->view = view;
}

// Counts files that open, without judging their content. A chosen path takes precedence over the
// disc's default path.
int launcher_model_discs_ready_count(const LauncherModel *m) {
    if (!m || !m->discs) return 0;
    int ready = 0;
    for (int i = 0; i < m->disc_count; ++i) {
        const char *p = m->disc_paths[i][0]
                            ? m->disc_paths[i]
                            : (m->discs[i].default_path ? m->discs[i].default_path : "");
        if (lm_path_readable(p)) ++ready;
    }
    return ready;
}

// Clears every flag first, so each early return leaves a complete result. Without a check or probe
// callback, a chosen file only has to be readable.
void launcher_model_refresh_bios_status(LauncherModel *m) {
    if (!m) return;
    m->bios_ready = m->bios_notice = m->bios_needs_build = false;
    m->bios_fileless_ok = true;
    m->bios_builtin = m->bios_rejected = false;
    m->bios_status[0] = 0;
    if (!m->uses_bios) {
        m->bios_ready = true;
        return;
    }
    const char *image = m->has_image ? m->image_path : "";
    // Returns 0 when the callback gave no answer. The check is preferred over the probe because it
    // also receives the image path.
    auto ask = [&](const char *path, LauncherBiosCheck *r) -> int {
        *r = LauncherBiosCheck{};
        int answered = 0;
        if (m->bios_check) answered = m->bios_check(m->bios_check_user, path, image, r);
        else if (m->bios_probe) answered = m->bios_probe(path, r);
        r->text[sizeof r->text - 1] = 0;
        return answered;
    };
    const char *bios = m->settings.BiosPath;
    LauncherBiosCheck r;
    if (!m->bios_check && !m->bios_probe) {
        if (!bios[0]) {
            m->bios_ready = true;
            copy_str(m->bios_status, sizeof m->bios_status, "Using OpenBIOS.");
            return;
        }
        if (lm_path_readable(bios)) m->bios_ready = true;
        else copy_str(m->bios_status, sizeof m->bios_status, "BIOS file not found.");
        return;
    }
    // An empty path asks whether the game can run without a BIOS file. It is asked even when one
    // is chosen, to fill bios_fileless_ok; the second question then decides readiness.
    if (ask("", &r)) {
        m->bios_fileless_ok = r.usable || r.builtin;
        if (!bios[0]) {
            m->bios_ready = r.usable || r.builtin;
            m->bios_builtin = r.builtin;
            m->bios_notice = r.notice;
            if (r.text[0]) copy_str(m->bios_status, sizeof m->bios_status, r.text);
            else if ((r.usable || r.builtin) && !m->bios_name)
                copy_str(m->bios_status, sizeof m->bios_status, "Using OpenBIOS.");
            return;
        }
    } else if (!bios[0]) {
        copy_str(m->bios_status, sizeof m->bios_status, "BIOS verification failed.");
        return;
    }
    if (!ask(bios, &r)) {
        copy_str(m->bios_status, sizeof m->bios_status, "BIOS verification failed.");
        return;
    }
    m->bios_builtin = r.builtin;
    m->bios_ready = r.usable || r.builtin;
    m->bios_notice = r.notice;
    m->bios_needs_build = r.needs_build;
    copy_str(m->bios_status, sizeof m->bios_status, r.text);
}

// Accepts at most 16 entries, which matches the ids array in launcher_model_system_files_ready. An
// entry with an empty id counts as a failed read.
bool launcher_model_system_file_get(const LauncherModel *m, int index,
                                    RecompLauncherCSystemFile *out) {
    if (!m || index < 0 || !out) return false;
    int count = system_file_count(m);
    if (count < 0 || count > 16 || index >= count) return false;
    *out = RecompLauncherCSystemFile{};
    if (!m->system_file_ops->get(m->system_file_ops->user, index, out)) return false;
    out->id[sizeof out->id - 1] = 0;
    out->name[sizeof out->name - 1] = 0;
    out->path[sizeof out->path - 1] = 0;
    out->note[sizeof out->note - 1] = 0;
    out->patterns[sizeof out->patterns - 1] = 0;
    return out->id[0] != 0;
}

// Without ops there is nothing to wait for. With them, an invalid count, an unreadable entry, a
// duplicate id or a required file that is absent or not accepted all mean not ready.
bool launcher_model_system_files_ready(const LauncherModel *m) {
    if (!m || !m->system_file_ops) return true;
    int count = system_file_count(m);
    if (count < 0 || count > 16) return false;
    char ids[16][64];
    for (int i = 0; i < count; ++i) {
        RecompLauncherCSystemFile f;
        if (!launcher_model_system_file_get(m, i, &f)) return false;
        if (f.required && (!f.path[0] || !f.accepted)) return false;
        for (int j = 0; j < i; ++j) {
            if (std::strcmp(ids[j], f.id) == 0) return false;
        }
        copy_str(ids[i], sizeof ids[i], f.id);
    }
    return true;
}

bool launcher_model_set_system_file(LauncherModel *m, const char *id, const char *path) {
    if (!m || !id || !path || m->in_game || m->job_busy || m->play_request) return false;
    int count = system_file_count(m);
    if (count < 1 || count > 16) return false;
    int found = -1, seen = 0;
    for (int i = 0; i < count; ++i) {
        RecompLauncherCSystemFile f;
        if (!launcher_model_system_file_get(m, i, &f)) return false;
        if (std::strcmp(f.id, id) == 0) {
            ++seen;
            found = i;
        }
    }
    // The id must name exactly one entry, since the host's set call takes the id and not the
    // index.
    if (seen != 1 || found < 0) return false;
    int ok = m->system_file_ops->set(m->system_file_ops->user, id, path);
    m->system_file_note[0] = 0;
    // After a refusal the entry is read again, because its note may now hold the host's reason.
    if (!ok) {
        RecompLauncherCSystemFile after;
        bool noted = launcher_model_system_file_get(m, found, &after) && after.note[0];
        copy_str(m->system_file_note, sizeof m->system_file_note,
                 noted ? after.note : "This system file was not accepted.");
    }
    // Disc verdict and BIOS status are worked out again whether or not the file was accepted.
    if (profile_verifies(m)) run_verify(m);
    if (m->uses_bios) launcher_model_refresh_bios_status(m);
    return ok != 0;
}
