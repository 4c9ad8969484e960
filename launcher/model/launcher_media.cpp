// Media sources beside the one game image: ROM sources, native-save import,
// the disc set, system media that needs a key, MSU-1 packs and the password
// record of a companion title.
#include <cstdio>
#include <cstring>

#include "base/file_open.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"

namespace {

bool nonempty(const char *s) { return s && *s; }

// Returns -1 for a missing table, a missing count, get or set callback, or a count outside 1 to 8.
// The upper bound matters beyond this function: save_import_slot is indexed by source number, and
// the code below relies on an index under this count staying below 8.
int source_count(const LauncherModel *m) {
    const RecompLauncherCRomSourceOps *o = m->rom_source_ops;
    if (!o || !o->count || !o->get || !o->set) return -1;
    int n = o->count(o->user);
    return (n >= 1 && n <= 8) ? n : -1;
}

// OR-ing 0x20 folds ASCII capitals to lower case, so 'S' (0x53) becomes 's' (0x73) and both ".SBI"
// and ".sbi" match. The length test comes first because p[n - 4] would otherwise read before the
// string.
bool ends_with_sbi(const char *p) {
    size_t n = std::strlen(p);
    if (n < 4 || p[n - 4] != '.') return false;
    const char *e = p + n - 3;
    return (e[0] | 0x20) == 's' && (e[1] | 0x20) == 'b' && (e[2] | 0x20) == 'i';
}

// A new import may start only while no game runs, no job is busy, no play request waits and no
// earlier import is in progress. Preview and confirm both set save_import_state, so each blocks
// the next one until that state returns to 0.
bool import_blocked(const LauncherModel *m) {
    return m->in_game || m->job_busy || m->play_request != 0 || m->save_import_state != 0;
}

// The result points into the slots array that r refers to, so it is good only as long as that
// array is. Null means no slot has this id.
const RecompLauncherCSaveImportSlot *find_slot(const RecompLauncherCSaveImport &r, int id) {
    for (int i = 0; i < r.slot_count; ++i)
        if (r.slots[i].id == id) return &r.slots[i];
    return nullptr;
}

}  // namespace

// On false, out may already have been cleared or partly filled, so callers must not use it. The
// text fields get a forced terminator, which cuts an overlong text instead of refusing the source.
bool launcher_model_rom_source_get(const LauncherModel *m, int index,
                                   RecompLauncherCRomSource *out) {
    if (!m || index < 0 || !out) return false;
    int n = source_count(m);
    if (n < 0 || index >= n) return false;
    *out = RecompLauncherCRomSource{};
    if (!m->rom_source_ops->get(m->rom_source_ops->user, index, out)) return false;
    out->label[sizeof out->label - 1] = 0;
    out->path[sizeof out->path - 1] = 0;
    out->note[sizeof out->note - 1] = 0;
    out->art_path[sizeof out->art_path - 1] = 0;
    // A primary source is only as ready as the chosen image is verified.
    if (out->primary && out->status == 1 && lm_has_reference(m) &&
        !(m->has_image && m->verdict == kVerdictAccepted)) {
        // Changing 1 to 2 here is what makes launcher_model_rom_sources_ready refuse, since that
        // function accepts only status 1 for a primary source. The callback's own note is replaced
        // by the verdict text.
        out->status = 2;
        copy_str(
            out->note, sizeof out->note,
            m->verdict_text[0] ? m->verdict_text : "The primary game image could not be verified.");
    }
    return out->status >= 0 && out->status <= 2;
}

// Ready needs exactly one primary source, and every required or primary source must have a path
// and status 1. Optional sources may stay empty, but a source that cannot be read at all fails the
// whole check.
bool launcher_model_rom_sources_ready(const LauncherModel *m) {
    if (!m) return false;
    int n = source_count(m);
    if (n < 0) return false;
    int primaries = 0;
    for (int i = 0; i < n; ++i) {
        RecompLauncherCRomSource s;
        if (!launcher_model_rom_source_get(m, i, &s)) return false;
        if ((s.required || s.primary) && (!s.path[0] || s.status != 1)) return false;
        // The comparison adds 1 for any nonzero flag, so a primary value other than 1 cannot upset
        // the count.
        primaries += s.primary != 0;
    }
    return primaries == 1;
}

void launcher_model_set_rom_source(LauncherModel *m, int index, const char *path) {
    if (!m || !path) return;
    RecompLauncherCRomSource s;
    if (!launcher_model_rom_source_get(m, index, &s)) return;
    // The primary source is the launcher's own game image, so its path goes through
    // launcher_model_set_rom and not through the callback table.
    if (s.primary) {
        launcher_model_set_rom(m, path);
        return;
    }
    const RecompLauncherCRomSourceOps *o = m->rom_source_ops;
    // Clearing first keeps an earlier refusal from staying visible after a path that is accepted.
    m->message[0] = 0;
    if (!o->set(o->user, index, path)) {
        const char *why = o->last_error ? o->last_error(o->user) : nullptr;
        copy_str(m->message, sizeof m->message,
                 nonempty(why) ? why : "The game image was not accepted.");
    }
}

// Gatekeeper for the import functions below: they act only on data that passed here, so they can
// use the strings and slots without checking them again.
bool launcher_model_save_import_get(const LauncherModel *m, int index,
                                    RecompLauncherCSaveImport *out) {
    if (!m || !out || !m->save_import_ops || !m->save_import_ops->get ||
        !m->save_import_ops->import_file || !m->save_import_ops->import_slot)
        return false;
    int n = source_count(m);
    if (n < 0 || index < 0 || index >= n) return false;
    *out = RecompLauncherCSaveImport{};
    if (!m->save_import_ops->get(m->save_import_ops->user, index, out)) return false;
    if (!out->offered || out->slot_count < 0 || out->state < 0 || out->state > 3) return false;
    // strnlen returning the full array size means no terminator was found. Such an entry is
    // refused here, not cut short, and the same rule covers the slot texts below.
    if (strnlen(out->file, sizeof out->file) == sizeof out->file ||
        strnlen(out->note, sizeof out->note) == sizeof out->note)
        return false;
    if (out->state == 2 && !out->file[0]) return false;
    if (out->slot_count > 0 && !out->slots) return false;
    for (int i = 0; i < out->slot_count; ++i) {
        const RecompLauncherCSaveImportSlot &s = out->slots[i];
        // Ids must be positive because 0 in save_import_slot and save_import_target means that no
        // slot is chosen.
        if (s.id <= 0 || strnlen(s.label, sizeof s.label) == sizeof s.label ||
            strnlen(s.text, sizeof s.text) == sizeof s.text)
            return false;
        // Ids must be unique so that find_slot has one possible answer. With ids 3, 5, 3 the third
        // slot matches the first and the whole entry is refused.
        for (int j = 0; j < i; ++j)
            if (out->slots[j].id == s.id) return false;
    }
    return true;
}

// Posts request 1 in the model and does not read the file itself. An empty file name is allowed
// and is recorded as save_import_has_file being false.
void launcher_model_save_import_preview(LauncherModel *m, int index, const char *file) {
    if (!m || import_blocked(m) || !file) return;
    RecompLauncherCSaveImport r;
    if (!launcher_model_save_import_get(m, index, &r)) return;
    m->save_import_source = index;
    if (std::strlen(file) >= sizeof m->save_import_file) {
        copy_str(m->save_import_note, sizeof m->save_import_note, "The save path is too long.");
        return;
    }
    copy_str(m->save_import_file, sizeof m->save_import_file, file);
    // A slot picked for the previous file means nothing for the new one, so both the choice and
    // any armed confirmation are dropped.
    m->save_import_slot[index] = 0;
    m->save_import_armed = false;
    m->save_import_note[0] = 0;
    m->save_import_state = 1;
    m->save_import_has_file = file[0] != 0;
    m->save_import_request = 1;
    m->save_import_request_player = index;
    m->save_import_request_slot = 0;
    m->save_import_scroll = file[0] != 0;
}

bool launcher_model_save_import_select_file(LauncherModel *m, int index, int slot_id) {
    if (!m || m->save_import_state != 0 || index < 0 || index >= 8) return false;
    RecompLauncherCSaveImport r;
    if (!launcher_model_save_import_get(m, index, &r) || r.state != 2 || r.slot_count < 1)
        return false;
    const RecompLauncherCSaveImportSlot *s = find_slot(r, slot_id);
    if (!s || !s->selectable) return false;
    m->save_import_slot[index] = slot_id;
    // When a confirmation is already open, the target follows the new choice. Otherwise the two
    // would differ and launcher_model_save_import_confirm would refuse.
    if (m->save_import_armed) m->save_import_target = slot_id;
    return true;
}

// First of two steps: it records source, file and target and arms the confirmation, but requests
// no import. launcher_model_save_import_confirm does that, and only if the recorded values still
// hold.
bool launcher_model_save_import_request_confirm(LauncherModel *m, int index) {
    if (!m || import_blocked(m) || index < 0 || index >= 8) return false;
    RecompLauncherCSaveImport r;
    if (!launcher_model_save_import_get(m, index, &r) || r.state != 2 || r.slot_count < 1)
        return false;
    int chosen = m->save_import_slot[index];
    const RecompLauncherCSaveImportSlot *s = chosen ? find_slot(r, chosen) : nullptr;
    if (s && s->selectable) {
        m->save_import_target = chosen;
    } else {
        bool any = false;
        for (int i = 0; i < r.slot_count; ++i) any |= r.slots[i].selectable != 0;
        // A choice that no longer exists or is not selectable is refused. With no choice yet,
        // arming goes ahead if some slot is selectable; the target stays 0, which confirm rejects
        // until launcher_model_save_import_select_file fills it in.
        if (chosen != 0 || !any) return false;
        m->save_import_target = 0;
    }
    m->save_import_source = index;
    copy_str(m->save_import_file, sizeof m->save_import_file, r.file);
    m->save_import_armed = true;
    m->save_import_note[0] = 0;
    return true;
}

bool launcher_model_save_import_confirm(LauncherModel *m, int index) {
    if (!m || !m->save_import_armed || m->save_import_target == 0 || index < 0 || index > 7 ||
        index != m->save_import_source || m->save_import_target != m->save_import_slot[index])
        return false;
    RecompLauncherCSaveImport r;
    // The file offered now must be the one that was recorded when the confirmation was armed; if
    // it changed in between, the import is refused.
    if (!launcher_model_save_import_get(m, index, &r) ||
        std::strcmp(r.file, m->save_import_file) != 0)
        return false;
    // The call below rewrites save_import_target, so the agreed slot is kept here for comparison.
    // Running that call again also repeats the blocked and selectable checks at the last moment.
    int target = m->save_import_target;
    if (!launcher_model_save_import_request_confirm(m, index) || m->save_import_target != target)
        return false;
    m->save_import_state = 2;
    m->save_import_armed = false;
    m->save_import_has_file = true;
    m->save_import_request = 2;
    m->save_import_request_player = index;
    m->save_import_request_slot = target;
    m->save_import_scroll = true;
    return true;
}

void launcher_model_select_disc(LauncherModel *m, int index) {
    if (!m || index < 0 || index >= m->disc_count || index == m->disc_index) return;
    m->disc_index = index;
    // The path set for this disc wins, then its default path, then an empty string.
    const char *path =
        m->disc_paths[index][0]
            ? m->disc_paths[index]
            : (m->discs && m->discs[index].default_path ? m->discs[index].default_path : "");
    if (m->image_locked && std::strcmp(path, m->image_path) != 0) return;
    if (m->prepare_on_select) {
        if (m->job_busy) return;
        // 1023 characters is the longest path accepted, leaving one byte for the terminator in a
        // 1024-byte buffer.
        if (std::strlen(path) >= 1024) {
            copy_str(m->message, sizeof m->message, "The game image path is too long.");
            return;
        }
        if (path[0]) {
            // The preparation is only noted here, not started. An empty path skips this branch and
            // is adopted directly below.
            m->pending_prepare = true;
            copy_str(m->pending_prepare_path, sizeof m->pending_prepare_path, path);
            m->message[0] = 0;
            m->job_detail[0] = 0;
            return;
        }
    }
    m->pending_prepare = false;
    // path may point into the model's own disc_paths, so lm_adopt_rom gets a local copy that does
    // not change while it updates the model.
    char chosen[1024];
    copy_str(chosen, sizeof chosen, path);
    lm_adopt_rom(m, chosen);
}

void launcher_model_set_disc_path(LauncherModel *m, int index, const char *path) {
    if (!m || index < 0 || index >= m->disc_count) return;
    char combined[1024];
    // An SBI file is not a disc image by itself. It is combined with the path this disc already
    // has, and the resulting path then takes the place of the SBI path.
    if (path && ends_with_sbi(path)) {
        const char *disc = m->disc_paths[index][0]
                               ? m->disc_paths[index]
                               : (m->discs[index].default_path ? m->discs[index].default_path : "");
        if (!disc[0] || !m->discs || !m->sbi_combine) {
            copy_str(m->message, sizeof m->message,
                     "Select a supported disc first, then select its matching SBI file.");
            return;
        }
        m->message[0] = 0;
        combined[0] = 0;
        if (!m->sbi_combine(disc, path, combined, sizeof combined, m->message, sizeof m->message)) {
            m->message[sizeof m->message - 1] = 0;
            return;
        }
        combined[sizeof combined - 1] = 0;
        path = combined;
    }
    copy_str(m->disc_paths[index], sizeof m->disc_paths[index], path);
    // Only the current disc's path reaches launcher_model_set_rom. For another disc the path is
    // just stored, and launcher_model_select_disc picks it up later.
    if (index == m->disc_index) {
        char chosen[1024];
        copy_str(chosen, sizeof chosen, m->disc_paths[index]);
        launcher_model_set_rom(m, chosen);
    }
}

// Fills and returns the caller's 256-byte buffer, which is empty when there is nothing to say.
// flag may be null; it becomes true only for a serial mismatch, not for the netplay note at the
// end.
const char *launcher_model_disc_note(const LauncherModel *m, char buf[256], bool *flag) {
    buf[0] = 0;
    if (flag) *flag = false;
    if (!m || !m->has_image) return buf;
    const LauncherDiscVerify &v = m->disc_verify;
    if (v.serial_state == 2 && (v.serial[0] || v.required_serial[0])) {
        if (flag) *flag = true;
        if (v.serial[0] && v.required_serial[0])
            std::snprintf(buf, 256, "This disc is %s. This build needs %s.", v.serial,
                          v.required_serial);
        else if (v.serial[0])
            std::snprintf(buf, 256, "This disc is %s. This build is made for another disc.",
                          v.serial);
        else
            std::snprintf(buf, 256, "No serial was found on this disc. This build needs %s.",
                          v.required_serial);
        return buf;
    }
    if (m->cap_netplay && v.sbi_text[0] && !v.tracks_ok) copy_str(buf, 256, v.sbi_text);
    return buf;
}

bool launcher_model_netplay_disc_ready(const LauncherModel *m) {
    if (!m) return false;
    // Without a profile, or with one whose disc field is not 1, no disc check applies.
    if (!m->profile || m->profile->disc != 1) return true;
    const LauncherDiscVerify &v = m->disc_verify;
    return m->has_image && m->image_path[0] && (v.disc_verdict == 1 || v.disc_verdict == 2) &&
           v.serial_state != 2 && v.tracks_ok;
}

const char *launcher_model_netplay_disc_problem(const LauncherModel *m, char buf[256]) {
    buf[0] = 0;
    if (!m || launcher_model_netplay_disc_ready(m)) return buf;
    return launcher_model_disc_note(m, buf, nullptr);
}

bool lm_system_media_key_missing(const LauncherModel *m) {
    return m && m->system_media && m->system_media->needs_key && !m->system_media_key_present;
}

void launcher_model_set_system_media_key_path(LauncherModel *m) {
    if (!m || !m->system_media) return;
    // key_path is a pointer to a pointer, so each call reads the current key path and not one
    // remembered from earlier.
    const char *key = m->system_media->key_path ? *m->system_media->key_path : nullptr;
    m->system_media_key_present = nonempty(key);
    // Media that was left pending is prepared as soon as a key path is there. The path is copied
    // first so the job starter does not read from a model field it may change.
    if (m->system_media_key_present && m->system_media_pending_path[0]) {
        char path[512];
        copy_str(path, sizeof path, m->system_media_pending_path);
        launcher_model_start_prepare_disc(m, path);
    }
}

// An empty or null name clears the choice. Any other name is stored only if it equals a listed
// pack; an unknown or overlong one leaves the setting as it was.
void launcher_model_set_msu1_pack(LauncherModel *m, const char *name) {
    if (!m || !m->msu1_offered || !m->msu1_packs || m->msu1_pack_count < 1) return;
    char *pack = m->settings.Msu1Pack;
    if (!name || !*name) {
        pack[0] = 0;
        return;
    }
    if (std::strlen(name) >= sizeof m->settings.Msu1Pack) return;
    for (int i = 0; i < m->msu1_pack_count; ++i) {
        if (m->msu1_packs[i].name && std::strcmp(m->msu1_packs[i].name, name) == 0) {
            copy_str(pack, sizeof m->settings.Msu1Pack, name);
            return;
        }
    }
}

// The password is emptied first, so each early return leaves it blank and no old value survives a
// missing or damaged file. The text file is used only when no record path is set.
void launcher_model_password_reload(LauncherModel *m) {
    if (!m) return;
    m->password[0] = 0;
    if (!m->password_record_path) {
        if (!m->password_text_path) return;
        FILE *f = base_fopen_regular(m->password_text_path, "rb");
        if (!f) return;
        char line[128] = {};
        if (std::fgets(line, sizeof line, f)) {
            size_t n = std::strlen(line);
            while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
            copy_str(m->password, sizeof m->password, line);
        }
        std::fclose(f);
        return;
    }
    FILE *f = base_fopen_regular(m->password_record_path, "rb");
    if (!f) return;
    uint8_t rec[22];
    // An offset of 0 or less reads from the start of the file. A failed seek or fewer than 22
    // bytes counts as no record.
    bool ok = (m->password_record_offset <= 0 ||
               std::fseek(f, m->password_record_offset, SEEK_SET) == 0) &&
              std::fread(rec, 1, sizeof rec, f) == sizeof rec;
    std::fclose(f);
    // Record layout: bytes 0 to 7 hold the tag including its zero byte, byte 8 must be 1, bytes 9
    // to 20 are the twelve digits and byte 21 is the check byte.
    if (!ok || std::memcmp(rec, "KZVPASS\0", 8) != 0 || rec[8] != 1) return;
    // The check value starts from the first digit and folds in the others in order. For digits 1,
    // 1 it goes 0x9A ^ 1 = 0x9B, then 0x9B * 33 = 0x13FB, and ^ 1 gives 0x13FA. Only the low byte
    // is compared, so unsigned wraparound does no harm.
    uint32_t h = 0x9Au ^ rec[9];
    for (int i = 0; i < 12; ++i) {
        // Each digit must be 1 to 8, which also guarantees that it prints as one character below.
        if (rec[9 + i] < 1 || rec[9 + i] > 8) return;
        if (i > 0) h = (h * 33u) ^ rec[9 + i];
    }
    if ((h & 0xFF) != rec[21]) return;
    const uint8_t *d = rec + 9;
    // Three groups of four digits, for example 1234-5678-1234, which takes 14 characters and a
    // terminator.
    std::snprintf(m->password, sizeof m->password, "%u%u%u%u-%u%u%u%u-%u%u%u%u", d[0], d[1], d[2],
                  d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11]);
}
