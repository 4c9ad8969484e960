/*
 * Turns a resource name into the path to open. asset() returns absolute names as they are,
 * resolves others against the configured folder through launcher_assets_dir_resolve(), and falls
 * back to SDL's base path when no folder is configured. The folder and the one-entry cache are
 * shared static state, so the folder must be set before the first lookup that should use it.
 */
#include "launcher/shell/platform/assets.h"

#include <SDL.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

std::string s_assets_directory;
std::string s_resolve_in;
std::string s_resolve_out;
bool s_resolve_cached = false;

bool is_directory(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void launcher_set_assets_directory(const char *path) { s_assets_directory = path ? path : ""; }

const std::string &launcher_assets_directory() { return s_assets_directory; }

size_t launcher_assets_dir_resolve(const char *path, char *out, size_t out_size) {
    if (out_size > 0) out[0] = '\0';
    if (!path || !*path) return 0;
    std::string result;
    // A hit skips the directory check, so an "assets" subfolder created later goes unnoticed until
    // another path has replaced the cached one.
    if (s_resolve_cached && s_resolve_in == path) {
        result = s_resolve_out;
    } else {
        const size_t len = std::strlen(path);
        // "/assets" needs seven characters and a terminator, hence 8; a path without that room is
        // used unchanged.
        if (len + 8 >= 4095) {
            result = path;
        } else {
            std::string stripped(path);
            while (stripped.size() > 1 && (stripped.back() == '/' || stripped.back() == '\\'))
                stripped.pop_back();
            const std::string sub = stripped + "/assets";
            result = is_directory(sub) ? sub : stripped;
        }
        s_resolve_in = path;
        s_resolve_out = result;
        s_resolve_cached = true;
    }
    if (out_size == 0) return 0;
    std::snprintf(out, out_size, "%s", result.c_str());
    return result.size() < out_size ? result.size() : out_size - 1;
}

std::filesystem::path asset(const char *name) {
    std::string n = name ? name : "";
    for (char &c : n)
        if (c == '\\') c = '/';
    const bool absolute = (!n.empty() && n[0] == '/') ||
                          (n.size() > 2 && n[1] == ':' &&
                           std::isalpha(static_cast<unsigned char>(n[0])) && n[2] == '/');
    if (absolute) return std::filesystem::path(n);
    if (!s_assets_directory.empty()) {
        char resolved[4096];
        if (launcher_assets_dir_resolve(s_assets_directory.c_str(), resolved, sizeof resolved) == 0)
            return std::filesystem::path(n);
        const std::filesystem::path folder(resolved);
        // With the folder /opt/x/assets, "assets/img/a.png" gives /opt/x/assets/img/a.png, while
        // "b.txt" gives /opt/x/b.txt.
        if (n.compare(0, 7, "assets/") == 0) return folder / n.substr(7);
        return folder.parent_path() / n;
    }
    std::string base;
    if (char *sdl = SDL_GetBasePath()) {
        base = sdl;
        SDL_free(sdl);
    }
    for (char &c : base)
        if (c == '\\') c = '/';
    if (!base.empty() && base.back() != '/' && !n.empty()) base += '/';
    return std::filesystem::path(base + n);
}
