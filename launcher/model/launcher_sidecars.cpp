// Set-up sidecars: one-line files remembering the chosen image, the discs of
// a set and the BIOS, written durably so that a crash mid-write leaves the
// previous choice readable.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/durable_file.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"

// Turns the model's chosen image, discs and BIOS into small text files, then tells the host.
// lm_persist_setup_sidecars builds the three values once and passes them to
// lm_write_sidecar_in_dir for up to three folders, so the folders get the same content. An empty
// value means "no choice" and removes the file, where a file already absent counts as success. A
// path that does not fit the buffer fails before anything on disk is touched.
int lm_write_sidecar_in_dir(const char *folder, const char *name, const char *value) {
    if (!name || !*name) return 0;
    char path[1100];
    int n;
    if (folder && *folder) {
        size_t fl = std::strlen(folder);
        bool sep = folder[fl - 1] == '/' || folder[fl - 1] == '\\';
        n = std::snprintf(path, sizeof path, "%s%s%s", folder, sep ? "" : "/", name);
    } else {
        n = std::snprintf(path, sizeof path, "%s", name);
    }
    if (n < 0 || n >= static_cast<int>(sizeof path)) return 0;
    if (!value || !*value) {
        if (unlink(path) == 0 || errno == ENOENT) return 1;
        std::fprintf(stderr, "[launcher] Could not save %s: %s\n", path, std::strerror(errno));
        return 0;
    }
    std::string line = std::string(value) + "\n";
    recomp_atomic_file *w = recomp_atomic_file_begin(path, line.size());
    if (!w) {
        std::fprintf(stderr, "[launcher] Could not save %s: %s\n", path,
                     recomp_atomic_file_last_error());
        return 0;
    }
    bool written = recomp_atomic_file_write(w, line.data(), line.size()) != 0;
    // The text is copied here because the commit or abort that follows may replace the last error.
    std::string why = recomp_atomic_file_last_error();
    if (written) {
        written = recomp_atomic_file_commit(w) != 0;
        why = recomp_atomic_file_last_error();
    } else {
        recomp_atomic_file_abort(w);
    }
    if (!written) {
        std::fprintf(stderr, "[launcher] Could not finish saving %s: %s\n", path,
                     why.empty() ? "write failed" : why.c_str());
        return 0;
    }
    return 1;
}

namespace {

// The user's own path wins over the disc's default. A disc with neither gives "", never null, so
// callers can measure and join the result directly.
const char *disc_path(const LauncherModel *m, int i) {
    if (m->disc_paths[i][0]) return m->disc_paths[i];
    if (m->discs && m->discs[i].default_path) return m->discs[i].default_path;
    return "";
}

std::string disc_value(const LauncherModel *m) {
    if (m->disc_count <= 1 || launcher_model_discs_ready_count(m) == 0) return m->image_path;
    std::string joined;
    for (int i = 0; i < m->disc_count; ++i) {
        const char *p = disc_path(m, i);
        // A list that would grow past 4158 characters is dropped whole in favour of the image
        // path, so a cut-off path is never stored.
        if (joined.size() + 2 + std::strlen(p) > 4159) return m->image_path;
        // A disc without a path still takes its line, which keeps line numbers equal to disc
        // numbers: three discs with the second missing give "a", an empty line, "c".
        if (i) joined += '\n';
        joined += p;
    }
    return joined;
}

}  // namespace

void lm_persist_setup_sidecars(LauncherModel *m) {
    if (!m) return;
    std::string rom = m->image_path;
    std::string disc = disc_value(m);
    // A console without a BIOS gets an empty value here, which makes the loop below delete a
    // bios.cfg left in those folders.
    std::string bios = (m->uses_bios && m->settings.BiosPath[0]) ? m->settings.BiosPath : "";
    if (!m->sidecars_disabled) {
        std::string folders[3];
        int count = 1;  // the working folder first (empty = relative names)
        char exe[1024];
        lm_running_exe_dir(exe);
        if (exe[0]) folders[count++] = exe;
        if (m->rebuilt_program_path[0]) {
            const char *p = m->rebuilt_program_path;
            const char *slash = std::strrchr(p, '/');
            const char *back = std::strrchr(p, '\\');
            // The later of the two separators ends the folder part, so paths mixing both kinds
            // work. The separator is kept: "out/game" gives "out/", and a bare file name adds no
            // folder.
            if (back && (!slash || back > slash)) slash = back;
            if (slash && static_cast<size_t>(slash - p) + 1 < 1024)
                folders[count++] = std::string(p, static_cast<size_t>(slash - p) + 1);
        }
        for (int i = 0; i < count; ++i) {
            const char *dir = folders[i].empty() ? nullptr : folders[i].c_str();
            lm_write_sidecar_in_dir(dir, "rom.cfg", rom.c_str());
            lm_write_sidecar_in_dir(dir, "disc.cfg", disc.c_str());
            lm_write_sidecar_in_dir(dir, "bios.cfg", bios.c_str());
        }
    }
    // The host is told even when sidecars are disabled. The disc pointers refer into the model,
    // and at most eight are passed; without a disc callback, or with a single disc, only the image
    // and BIOS are reported.
    if (m->disc_count > 1 && m->setup_discs_saved) {
        const char *paths[8];
        int count = m->disc_count < 8 ? m->disc_count : 8;
        for (int i = 0; i < count; ++i) paths[i] = disc_path(m, i);
        m->setup_discs_saved(m->setup_saved_user, paths, count, bios.c_str());
    } else if (m->setup_saved) {
        m->setup_saved(m->setup_saved_user, rom.c_str(), bios.c_str());
    }
}
