/*
 * Asks the desktop's own file dialogs for a path: it chooses zenity or kdialog, builds the
 * argument vector, runs the program and turns its exit status and output into the 1, 0 or -1
 * result. The open, save and folder functions all go through run_argv to linux_spawn_capture,
 * which blocks until the dialog has closed. Open dialogs fill the caller's buffer;
 * launcher_try_pick_file sits above them, tries the second program when the first one fails and
 * checks the extension. Save and folder dialogs share g_pick_buf, so each of those calls
 * overwrites the previous result.
 */
#include "launcher/shell/platform/pickers.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

// Holds the path of the latest save or folder dialog. It is emptied when the next such dialog
// starts, so copy the path out before then.
char g_pick_buf[kPickBufSize];

namespace {

// The '=' belongs to each entry, so that only the complete variable name matches:
// "GST_PLUGIN_SYSTEM_PATH=" does not cover GST_PLUGIN_SYSTEM_PATH_1_0, which has its own entry.
// LD_LIBRARY_PATH is dropped here but can come back with the host's value in
// launcher_build_child_env.
const char *const kLinuxSpawnDropPrefixes[] = {
    "LD_LIBRARY_PATH=",
    "LD_PRELOAD=",
    "LD_AUDIT=",
    "GTK_PATH=",
    "GTK_EXE_PREFIX=",
    "GTK_DATA_PREFIX=",
    "GTK_IM_MODULE_FILE=",
    "GDK_PIXBUF_MODULE_FILE=",
    "GDK_PIXBUF_MODULEDIR=",
    "GIO_MODULE_DIR=",
    "GSETTINGS_SCHEMA_DIR=",
    "GST_PLUGIN_SYSTEM_PATH=",
    "GST_PLUGIN_SYSTEM_PATH_1_0=",
    "GST_PLUGIN_PATH=",
    "QT_PLUGIN_PATH=",
    "QML2_IMPORT_PATH=",
    "QML_IMPORT_PATH=",
    "FONTCONFIG_FILE=",
    "FONTCONFIG_PATH=",
    "PYTHONHOME=",
    "PYTHONPATH=",
    "PERLLIB=",
    "PERL5LIB=",
    "APPDIR=",
    "APPIMAGE=",
    "ARGV0=",
    "OWD=",
    "RECOMP_HOST_LD_LIBRARY_PATH=",
};

void default_message(const char *title, const char *text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, nullptr);
}

// Never null: the setter puts default_message back when it is given null, so callers need no
// check.
PickerMessageFn s_message = default_message;

// Tries the needle at every position of hay. The casts to unsigned char matter because tolower is
// undefined for negative char values, which UTF-8 bytes can give.
bool contains_nocase(const char *hay, const char *needle) {
    const size_t n = std::strlen(needle);
    for (const char *p = hay; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] &&
               std::tolower(static_cast<unsigned char>(p[i])) ==
                   std::tolower(static_cast<unsigned char>(needle[i])))
            ++i;
        if (i == n) return true;
    }
    return false;
}

bool equals_nocase(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here, so the two are equal only if both stand at their
    // terminator; "bin" against "bin2" compares '\0' with '2' and fails.
    return *a == *b;
}

bool empty(const char *s) { return !s || !*s; }

// Logs one line on stderr. The detail may be null or empty, and then the separator before it is
// left out too.
void failure(const char *program, const char *reason, const char *detail) {
    const bool has = detail && *detail;
    std::fprintf(stderr,
                 "[launcher] file picker: %s %s; falling back to the built-in browser%s%s\n",
                 program, reason, has ? " \xE2\x80\x94 " : "", has ? detail : "");
    std::fflush(stderr);
}

// The pattern list of the description (without the label), and whether a
// "*" or "*.*" pattern opens the list to any file.
std::string pattern_list(const char *const *patterns, int count) {
    std::string list;
    bool any = false;
    std::vector<const char *> seen;
    for (int i = 0; patterns && i < count; ++i) {
        const char *p = patterns[i];
        if (empty(p)) continue;
        bool dup = false;
        // Duplicates are found without regard to case, so "*.BIN" after "*.bin" is skipped and the
        // first spelling is the one shown.
        for (const char *s : seen) dup |= equals_nocase(s, p);
        if (dup) continue;
        seen.push_back(p);
        if (!std::strcmp(p, "*") || !std::strcmp(p, "*.*")) {
            any = true;
            continue;
        }
        // Drops only the star of "*.bin", which is listed as ".bin"; a pattern of another form,
        // such as "disc.*", is listed unchanged.
        const char *item = (p[0] == '*' && p[1] == '.') ? p + 1 : p;
        std::string next = list.empty() ? std::string(item) : list + ", " + item;
        // Stops before an item that would take the list past 511 bytes, so the text never ends in
        // half an extension.
        if (next.size() > 511) break;
        list = next;
    }
    // Reached with no patterns or with wildcards only. "*.bin" together with "*" gives ".bin
    // (other filenames also shown)" instead.
    if (list.empty()) return "Any file";
    if (any) list += " (other filenames also shown)";
    return list;
}

// The argv pointers refer to the strings inside args, so args must stay alive and unchanged until
// the call returns. The closing null is the end marker that posix_spawnp needs.
int run_argv(const std::vector<std::string> &args, char *out, size_t out_size) {
    std::vector<const char *> argv;
    for (const std::string &a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return linux_spawn_capture(argv.data(), out, out_size);
}

// Cuts by bytes, not characters, and turns null into an empty string.
std::string bounded(const char *s, size_t max) {
    std::string v = s ? s : "";
    if (v.size() > max) v.resize(max);
    return v;
}

}  // namespace

void launcher_picker_set_message_hook(PickerMessageFn fn) { s_message = fn ? fn : default_message; }

bool linux_have_cmd(const char *name) {
    if (empty(name)) return false;
    const char *path = std::getenv("PATH");
    if (!path) return false;
    // Only the first 4095 bytes of PATH are searched.
    std::string text = bounded(path, 4095);
    size_t start = 0;
    // With "/bin:/usr/bin" (13 bytes) the entries start at 0 and 5; the last one sets start to 14,
    // which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        // An empty entry, as in "a::b", is skipped instead of being taken as the current
        // directory.
        if (end > start) {
            const std::string full = text.substr(start, end - start) + "/" + name;
            if (full.size() < 512 && access(full.c_str(), X_OK) == 0) return true;
        }
        start = end + 1;
    }
    return false;
}

bool linux_desktop_prefers_kdialog() {
    // XDG_CURRENT_DESKTOP counts only when XDG_SESSION_DESKTOP is unset or empty. The names are
    // matched as substrings, so "plasmawayland" also prefers kdialog.
    const char *d = std::getenv("XDG_SESSION_DESKTOP");
    if (empty(d)) d = std::getenv("XDG_CURRENT_DESKTOP");
    if (empty(d)) return false;
    return contains_nocase(d, "KDE") || contains_nocase(d, "plasma") || contains_nocase(d, "LXQt");
}

void linux_append_patterns(char *out, const char *const *patterns, int count) {
    // Whole patterns, one space apart, while they fit in out's 256 bytes.
    // Written straight into out: GCC 12 at -O3 takes std::string assignments
    // here for overlapping copies (-Wrestrict).
    size_t used = 0;
    for (int i = 0; patterns && i < count; ++i) {
        if (empty(patterns[i])) continue;
        const size_t len = std::strlen(patterns[i]);
        const size_t gap = used ? 1 : 0;
        // Keeps the last byte for the terminator. After "*.bin" used is 5; adding "*.md" needs 5 +
        // 1 + 4 = 10 bytes. The first pattern that does not fit ends the list, even if a shorter
        // one follows.
        if (used + gap + len >= 256) break;
        if (gap) out[used++] = ' ';
        std::memcpy(out + used, patterns[i], len);
        used += len;
    }
    // Also reached when the first usable pattern was too long, so the result is never an empty
    // filter.
    if (!used) out[used++] = '*';
    out[used] = '\0';
}

void picker_pattern_description(const char *const *patterns, int count, const char *label,
                                char *out, size_t out_size) {
    const std::string list = pattern_list(patterns, count);
    std::string text = empty(label) ? list : std::string(label) + " (" + list + ")";
    // 767 bytes and a terminator fill the 768-byte buffer of launcher_try_pick_file; a smaller
    // out_size cuts the text further.
    if (text.size() > 767) text.resize(767);
    std::snprintf(out, out_size, "%s", text.c_str());
}

char **linux_build_spawn_env() {
    return launcher_build_child_env(
        kLinuxSpawnDropPrefixes, sizeof kLinuxSpawnDropPrefixes / sizeof *kLinuxSpawnDropPrefixes);
}

// Builds a null-terminated array of separately allocated strings. The caller owns it and gives it
// back through linux_free_spawn_env.
char **launcher_build_child_env(const char *const *drop_prefixes, size_t count) {
    size_t n = 0;
    for (char **e = environ; e && *e; ++e) ++n;
    // Two slots more than the entries counted: one for the added LD_LIBRARY_PATH and one for the
    // final null. The zero fill keeps the array terminated at every moment, so the error paths
    // below can free a half-built one.
    char **env = static_cast<char **>(std::calloc(n + 2, sizeof(char *)));
    if (!env) return nullptr;
    size_t k = 0;
    for (char **e = environ; e && *e; ++e) {
        bool drop = false;
        for (size_t i = 0; i < count; ++i)
            drop |= std::strncmp(*e, drop_prefixes[i], std::strlen(drop_prefixes[i])) == 0;
        if (drop) continue;
        env[k] = strdup(*e);
        if (!env[k]) {
            linux_free_spawn_env(env);
            return nullptr;
        }
        ++k;
    }
    // Read from the process environment, not from the filtered copy, so it is found even though
    // linux_build_spawn_env drops this variable for the child.
    const char *host = std::getenv("RECOMP_HOST_LD_LIBRARY_PATH");
    if (!empty(host)) {
        // The last 1 is for the terminator: the host value "/usr/lib" needs 16 + 8 + 1 = 25 bytes.
        const size_t len = std::strlen("LD_LIBRARY_PATH=") + std::strlen(host) + 1;
        env[k] = static_cast<char *>(std::malloc(len));
        if (!env[k]) {
            linux_free_spawn_env(env);
            return nullptr;
        }
        std::snprintf(env[k], len, "LD_LIBRARY_PATH=%s", host);
    }
    return env;
}

// Accepts null, which is what the builders return when memory runs out. It relies on the null that
// ends the array.
void linux_free_spawn_env(char **env) {
    if (!env) return;
    for (char **e = env; *e; ++e) std::free(*e);
    std::free(env);
}

// Maps the child's end to the result: exit 0 with a usable path gives 1, exit 1 gives 0 without a
// log line, and everything else logs a reason and gives -1. On 0 and -1 out stays empty if it has
// room for a terminator.
int linux_spawn_capture(const char *const *argv, char *out, size_t out_size) {
    if (out && out_size > 0) out[0] = '\0';
    const char *program = (argv && argv[0]) ? argv[0] : "(picker)";
    if (!argv || !argv[0]) {
        failure(program, "could not be started", std::strerror(EINVAL));
        return -1;
    }
    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC keeps these descriptors out of other programs the process may start meanwhile. A
    // stray copy of a write end would hold back the end of file that the read loop waits for.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        failure(program, "could not be piped", std::strerror(errno));
        return -1;
    }
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        // Saved first because close may change errno before it is reported.
        const int e = errno;
        close(out_pipe[0]);
        close(out_pipe[1]);
        failure(program, "could not be piped", std::strerror(e));
        return -1;
    }
    // Skips entries set to -1, so it can also be used after the write ends have been closed.
    auto close_all = [&] {
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            if (fd >= 0) close(fd);
    };
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        close_all();
        failure(program, "could not be prepared", nullptr);
        return -1;
    }
    // The child performs these actions in the order they are added, so the write ends must be
    // copied to descriptors 1 and 2 before the originals are closed.
    if (posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1) != 0 ||
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2) != 0 ||
        posix_spawn_file_actions_addclose(&actions, out_pipe[0]) != 0 ||
        posix_spawn_file_actions_addclose(&actions, out_pipe[1]) != 0 ||
        posix_spawn_file_actions_addclose(&actions, err_pipe[0]) != 0 ||
        posix_spawn_file_actions_addclose(&actions, err_pipe[1]) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        close_all();
        failure(program, "could not be prepared", nullptr);
        return -1;
    }
    char **env = linux_build_spawn_env();
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, hence strerror(rc) below. Without
    // a built environment the child gets the process environment unfiltered.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv),
                                env ? env : environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must let go of its write ends: while one stays open the pipes never report end of
    // file and the loop below would not finish. The -1 keeps close_all from closing the same
    // numbers again.
    close(out_pipe[1]);
    close(err_pipe[1]);
    out_pipe[1] = err_pipe[1] = -1;
    if (rc != 0) {
        close_all();
        linux_free_spawn_env(env);
        failure(program, "could not be started", std::strerror(rc));
        return -1;
    }

    std::string stdout_text;
    std::string stderr_text;
    bool stdout_overflow = false;
    bool out_open = true;
    bool err_open = true;
    char buf[1024];
    // Both pipes are read side by side. If only stdout were read, a child that filled the stderr
    // pipe would block, and so would the launcher.
    while (out_open || err_open) {
        pollfd fds[2];
        int nfds = 0;
        if (out_open) fds[nfds++] = pollfd{out_pipe[0], POLLIN, 0};
        if (err_open) fds[nfds++] = pollfd{err_pipe[0], POLLIN, 0};
        // The timeout of -1 waits without limit, since the user may leave the dialog open for as
        // long as they like.
        if (poll(fds, static_cast<nfds_t>(nfds), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < nfds; ++i) {
            // A pipe whose writer has gone can report POLLHUP without POLLIN; the read below then
            // returns 0 and marks the stream as closed.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const bool is_out = fds[i].fd == out_pipe[0];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                std::string &dst = is_out ? stdout_text : stderr_text;
                const size_t keep = is_out ? 4095 : 511;
                // Text beyond the limit is still read but thrown away, so the child never blocks
                // on a full pipe. With 4000 bytes of stdout kept and 1024 more read, room is 95:
                // 95 bytes are added and stdout_overflow is set.
                const size_t room = dst.size() < keep ? keep - dst.size() : 0;
                const size_t take = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
                dst.append(buf, take);
                if (is_out && take < static_cast<size_t>(n)) stdout_overflow = true;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                (is_out ? out_open : err_open) = false;
            }
        }
    }
    close_all();
    linux_free_spawn_env(env);

    int status = 0;
    // Collects the child so that it does not remain as a zombie; a signal that interrupts the wait
    // only repeats it.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            failure(program, "could not be waited on", std::strerror(errno));
            return -1;
        }
    }
    // Trailing blanks go so that the logged detail ends cleanly. The empty test must come first,
    // because back() on an empty string is undefined.
    while (!stderr_text.empty() && std::strchr(" \t\r\n", stderr_text.back()))
        stderr_text.pop_back();
    if (WIFSIGNALED(status)) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "was killed by signal %d", WTERMSIG(status));
        failure(program, reason, stderr_text.c_str());
        return -1;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) {
        const size_t eol = stdout_text.find_first_of("\r\n");
        // The first line is whole if its end was seen, or if no byte of the output was thrown
        // away. Overflow after the first line break does no harm.
        const bool line_complete = eol != std::string::npos || !stdout_overflow;
        std::string path = stdout_text.substr(0, eol);
        if (path.empty()) {
            failure(program, "exited 0 without printing a path", stderr_text.c_str());
            return -1;
        }
        // A path cut to fit would name a different file: refuse it instead.
        if (!line_complete || !out || path.size() >= out_size) {
            failure(program, "printed a path too long to use", nullptr);
            return -1;
        }
        // The check above leaves room for the terminator, which the + 1 copies along.
        std::memcpy(out, path.c_str(), path.size() + 1);
        return 1;
    }
    // Both zenity and kdialog exit with 1 when the user cancels.
    if (code == 1) return 0;
    char reason[32];
    std::snprintf(reason, sizeof reason, "exited %d", code);
    failure(program, reason, stderr_text.c_str());
    return -1;
}

int linux_pick_open_kdialog(const char *title, const char *const *patterns, int count,
                            const char *description, char *out, size_t out_size) {
    char pat[256];
    linux_append_patterns(pat, patterns, count);
    // kdialog wants the patterns before the bar and the description after it, as in "*.bin *.md |
    // Game"; zenity takes them the other way round.
    const std::string filter =
        empty(description) ? std::string(pat) : std::string(pat) + " | " + description;
    const std::string t = bounded(empty(title) ? "Select file" : title, 511);
    return run_argv({"kdialog", "--getopenfilename", ".", filter, "--title", t}, out, out_size);
}

int linux_pick_open_zenity(const char *title, const char *const *patterns, int count,
                           const char *description, char *out, size_t out_size) {
    char pat[256];
    linux_append_patterns(pat, patterns, count);
    std::vector<std::string> args = {
        "zenity", "--file-selection",
        "--title=" + std::string(empty(title) ? "Select file" : title)};
    args.push_back(empty(description) ? "--file-filter=" + std::string(pat)
                                      : "--file-filter=" + std::string(description) + " | " + pat);
    bool any = false;
    for (int i = 0; patterns && i < count; ++i) any |= !empty(patterns[i]);
    // Without a usable pattern the first filter is already "*"; this adds a second entry with a
    // readable name.
    if (!any) args.push_back("--file-filter=All files | *");
    return run_argv(args, out, out_size);
}

// The path must not be null. An empty pattern list accepts nothing, so callers must handle "no
// patterns" themselves.
bool picker_extension_accepted(const char *path, const char *const *patterns, int count) {
    const char *name = std::strrchr(path, '/');
    // Looks only at the file name, so the dot in "/games.old/disc" is not taken for an extension.
    name = name ? name + 1 : path;
    const char *ext = std::strrchr(name, '.');
    for (int i = 0; patterns && i < count; ++i) {
        const char *p = patterns[i];
        if (!p) continue;
        if (!std::strcmp(p, "*") || !std::strcmp(p, "*.*")) return true;
        // For "/games/Disc.BIN" and "*.bin" this compares ".bin" with ".BIN" and accepts. A name
        // without a dot can match only the two wildcards.
        if (ext && p[0] == '*' && p[1] == '.' && p[2] != '\0' && equals_nocase(p + 1, ext))
            return true;
    }
    return false;
}

int launcher_try_pick_file(const char *title, const char *const *patterns, int count,
                           const char *label, char *out, size_t out_size) {
    if (out && out_size > 0) out[0] = '\0';
    char description[768];
    picker_pattern_description(patterns, count, label, description, sizeof description);
    const bool prefer_k = linux_desktop_prefers_kdialog();
    const bool have_k = linux_have_cmd("kdialog");
    const bool have_z = linux_have_cmd("zenity");
    // -1 stands for "no answer yet". The lambdas run only while it holds, so a second dialog
    // follows a failure but never a cancel.
    int result = -1;
    auto try_k = [&] {
        if (result == -1 && have_k)
            result = linux_pick_open_kdialog(title, patterns, count, description, out, out_size);
    };
    auto try_z = [&] {
        if (result == -1 && have_z)
            result = linux_pick_open_zenity(title, patterns, count, description, out, out_size);
    };
    if (prefer_k && have_k) {
        try_k();
        try_z();
    } else {
        // Also the order on a KDE desktop without kdialog; try_k then does nothing.
        try_z();
        try_k();
    }
    // The extension check is used only if a non-empty pattern was given; otherwise
    // picker_extension_accepted would refuse every file.
    bool given = false;
    for (int i = 0; patterns && i < count; ++i) given |= !empty(patterns[i]);
    // A result of 1 means linux_spawn_capture has written to out, so out is not null here. A
    // refused file is reported as a cancel, which keeps the caller from opening the built-in
    // browser after the warning.
    if (result == 1 && given && !picker_extension_accepted(out, patterns, count)) {
        const std::string list = pattern_list(patterns, count);
        char text[1024];
        std::snprintf(text, sizeof text,
                      "This file type is not supported here.\nChoose a file with one of these "
                      "extensions: %s",
                      list.c_str());
        s_message(empty(title) ? "Select file" : title, text);
        out[0] = '\0';
        return 0;
    }
    return result;
}

// The path goes to g_pick_buf, so one of 1024 bytes or more counts as a failure. zenity itself
// asks before an existing file is chosen.
int linux_pick_save_zenity(const char *title, const char *const *patterns, int count,
                           const char *label) {
    char pat[256];
    linux_append_patterns(pat, patterns, count);
    std::vector<std::string> args = {"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                     "--title=" + std::string(empty(title) ? "Save file" : title)};
    args.push_back(empty(label) ? "--file-filter=" + std::string(pat)
                                : "--file-filter=" + std::string(label) + " | " + pat);
    bool any = false;
    for (int i = 0; patterns && i < count; ++i) any |= !empty(patterns[i]);
    if (!any) args.push_back("--file-filter=All files | *");
    return run_argv(args, g_pick_buf, sizeof g_pick_buf);
}

int linux_pick_save_kdialog(const char *title, const char *const *patterns, int count,
                            const char *label) {
    char pat[256];
    linux_append_patterns(pat, patterns, count);
    const std::string filter = empty(label) ? std::string(pat) : std::string(pat) + " | " + label;
    return run_argv({"kdialog", "--getsavefilename", ".", filter, "--title",
                     empty(title) ? "Save file" : title},
                    g_pick_buf, sizeof g_pick_buf);
}

int linux_pick_folder_zenity(const char *title, const char *start) {
    // The slash at the end makes zenity open inside the folder instead of selecting it in its
    // parent: "/games" becomes "--filename=/games/".
    const std::string s =
        bounded(("--filename=" + std::string(empty(start) ? "." : start) + "/").c_str(), 4199);
    return run_argv({"zenity", "--file-selection", "--directory",
                     "--title=" + std::string(empty(title) ? "Select folder" : title), s},
                    g_pick_buf, sizeof g_pick_buf);
}

int linux_pick_folder_kdialog(const char *title, const char *start) {
    // kdialog takes the start folder as a plain argument, so it needs no added slash.
    return run_argv({"kdialog", "--getexistingdirectory", bounded(empty(start) ? "." : start, 4095),
                     "--title", empty(title) ? "Select folder" : title},
                    g_pick_buf, sizeof g_pick_buf);
}

bool launcher_picker_selftest_requested() {
    const char *v = std::getenv("VESSA_UI_PICKER_SELFTEST");
    return !empty(v) && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

int launcher_picker_selftest_run() {
    const bool native = linux_have_cmd("zenity") || linux_have_cmd("kdialog");
    char path[4096] = "";
    int result = -1;
    std::printf("[picker-selftest] native_available=%d\n", native ? 1 : 0);
    // Without either program result stays -1 and the last line reports builtin_fallback=yes. No
    // patterns are passed, so whatever file is chosen passes.
    if (native)
        result = launcher_try_pick_file("Select game file", nullptr, 0, nullptr, path, sizeof path);
    std::printf("[picker-selftest] result=%d path=[%s]\n", result, path);
    std::printf("[picker-selftest] builtin_fallback=%s\n", result == -1 ? "yes" : "no");
    std::fflush(stdout);
    return result;
}
