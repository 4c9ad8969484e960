/*
 * Takes a launch record through the game's netplay callbacks and turns the outcome into a launcher
 * return code plus a status file. launcher_netplay_handoff drives the rest: it reads the record
 * whole, has the game apply it, asks for the settled match, then prepares mods and checks the
 * image path. The first step that fails supplies the reason, and nothing reaches the settings or
 * the picked image until every step has passed. Both outcomes go through
 * launcher_netplay_status_write, which formats the line and stores it atomically.
 */
#include "launcher/shell/netplay_handoff.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/durable_file.h"
#include "base/file_open.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/entry.h"

namespace {

bool empty(const char *s) { return !s || !*s; }

constexpr const char *kNetplayUnsupported =
    "this build of the game cannot start a match it did not negotiate itself; update the game";

}  // namespace

// A success ignores why; a failure with a null why yields an empty reason. The result is cut to
// out_size, so the buffer must hold the escaped text, which can be twice as long as the reason.
void launcher_netplay_status_text(bool ok, const char *why, char *out, size_t out_size) {
    if (ok) {
        std::snprintf(out, out_size, "{\"ok\":true}\n");
        return;
    }
    std::string s = "{\"ok\":false,\"why\":\"";
    for (const char *p = why ? why : ""; *p; ++p) {
        // Without the cast, a platform with signed char would see UTF-8 bytes such as 0xC3 as
        // negative, and the test below would blank them.
        const unsigned char c = static_cast<unsigned char>(*p);
        // JSON forbids raw control characters inside a string, and a newline would also split the
        // one-line status.
        if (c < 0x20) {
            s += ' ';
            continue;
        }
        if (c == '"' || c == '\\') s += '\\';
        s += static_cast<char>(c);
    }
    s += "\"}\n";
    std::snprintf(out, out_size, "%s", s.c_str());
}

bool launcher_netplay_status_write(const char *record_path, bool ok, const char *why) {
    char path[1100];
    const int n = std::snprintf(path, sizeof path, "%s.status", record_path);
    // The suffix takes 7 bytes, so a record path of up to 1092 bytes fits; a longer one is refused
    // rather than written under a truncated name.
    if (n < 0 || n >= static_cast<int>(sizeof path)) return false;
    // Large enough for the hand-off's longest reason: 511 bytes, all needing a backslash, become
    // 1022, plus 22 bytes of JSON around them.
    char text[1200];
    launcher_netplay_status_text(ok, why, text, sizeof text);
    if (!recomp_atomic_file_store(path, text, std::strlen(text))) {
        std::fprintf(stderr, "netplay handoff: cannot write %s: %s\n", path,
                     recomp_atomic_file_last_error());
        return false;
    }
    return true;
}

namespace {

// The record file whole, NUL-terminated; an empty text with the reason set
// on failure.
bool read_launch_record(const char *path, std::string *text, char *why, size_t why_size) {
    std::FILE *f = base_fopen_regular(path, "rb");
    if (!f) {
        copy_str(why, why_size, (std::string("cannot read the launch record ") + path).c_str());
        return false;
    }
    // Starts at -1 so that a failed seek to the end and a failed ftell take the same error path.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        copy_str(why, why_size, (std::string("cannot read the launch record ") + path).c_str());
        return false;
    }
    // The 4 MiB limit is checked before the string is sized, so an oversized file never causes a
    // large allocation.
    if (size == 0 || size > 4194304) {
        std::fclose(f);
        copy_str(why, why_size,
                 (std::string("the launch record ") + path + " is empty or too large").c_str());
        return false;
    }
    text->assign(static_cast<size_t>(size), '\0');
    const size_t got = std::fread(text->data(), 1, text->size(), f);
    std::fclose(f);
    if (got != text->size()) {
        copy_str(why, why_size, (std::string("cannot read the launch record ") + path).c_str());
        return false;
    }
    return true;
}

}  // namespace

int launcher_netplay_handoff(const char *record_path, const RecompLauncherCConfig *config,
                             const char *initial_image_path, LauncherSettings *settings) {
    char path[1024];
    // Copied before unsetenv, because record_path may point into the environment string that the
    // call removes.
    copy_str(path, sizeof path, record_path);
    unsetenv("RECOMP_NETPLAY_LAUNCH");
    char why[512] = "";
    const RecompLauncherCNetplayCallbacks *np = config ? config->netplay : nullptr;
    LaunchRecord info{};
    bool ok = false;
    // A loop that runs once: each break leaves with why filled in and ok still false, so all
    // failures share one exit below.
    do {
        if (!np || !np->apply_launch_record || !np->launch_info) {
            copy_str(why, sizeof why, kNetplayUnsupported);
            break;
        }
        std::string record;
        if (!read_launch_record(path, &record, why, sizeof why)) break;
        char error[512] = "";
        if (np->apply_launch_record(np->user, record.c_str(), error,
                                    static_cast<int>(sizeof error)) != 0) {
            copy_str(why, sizeof why, error[0] ? error : "the game refused the launch record");
            break;
        }
        // Asked only after the record was applied. A call that succeeds but reports a match that
        // isn't enabled counts as a failure too.
        if (!np->launch_info(np->user, &info) || !info.enabled) {
            const char *code = np->last_error_code ? np->last_error_code(np->user) : nullptr;
            std::snprintf(why, sizeof why, "the game could not settle the match%s%s",
                          empty(code) ? "" : ": ", empty(code) ? "" : code);
            break;
        }
        const RecompLauncherCModProvider *mods = config->mod_provider;
        if (mods && mods->apply_netplay_mods &&
            !mods->apply_netplay_mods(mods->user, initial_image_path)) {
            copy_str(why, sizeof why, "the game's mods could not be cleared for the match");
            break;
        }
        const char *image = initial_image_path ? initial_image_path : "";
        // Equality is refused as well, since the terminating NUL needs a byte; this keeps the copy
        // into picked from shortening the path.
        if (std::strlen(image) >= sizeof picked) {
            copy_str(why, sizeof why, "the game image path is too long");
            break;
        }
        ok = true;
    } while (false);
    if (!ok) {
        std::fprintf(stderr, "netplay handoff: %s\n", why);
        launcher_netplay_status_write(path, false, why);
        return kLauncherQuit;
    }
    // Acknowledged only once nothing can fail the hand-off any more; a failed one returns above
    // without an ack.
    if (np->launch_ack) np->launch_ack(np->user);
    settings->NetplayLaunch = info;
    copy_str(picked, sizeof picked, initial_image_path ? initial_image_path : "");
    std::fprintf(stderr, "netplay handoff: %s -> session %u, slot %d\n", path, info.session,
                 info.slot);
    // The result isn't checked: a status file that can't be written is logged, and the match still
    // starts.
    launcher_netplay_status_write(path, true, nullptr);
    return kLauncherPlay;
}
