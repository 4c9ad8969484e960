/*
 * Lists one game's artwork files and turns a folder given as text into a file URL. scan checks the
 * key, walks a single folder level, filters entries by type, extension and size, then sorts them
 * with rank. launcher_directory_url checks the folder on disk and hands its normalised path to
 * launcher_directory_path_url, which works on text alone. The two services share no state, and
 * file-system errors reach the caller as an empty or shortened list or as a message.
 */
#include "launcher/shell/kit/pictures/gallery.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lower_text(std::string s) {
    for (char &c : s) c = lower(c);
    return s;
}

// The key becomes a single folder name under the base folder, so separators are refused, and the
// leading-dot test also shuts out "." and "..", which would lead elsewhere.
bool key_ok(const std::string &key) {
    if (key.empty() || key.size() > launcher_artwork::kMaxKeyLength || key[0] == '.') return false;
    for (char c : key) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Just the last suffix counts: "a.PNG" passes, "a.png.txt" does not, and a file named ".png" has
// no extension at all.
bool picture_extension(const fs::path &name) {
    const std::string ext = lower_text(name.extension().string());
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga";
}

}  // namespace

namespace launcher_artwork {

// The first match wins, so "Front_Back.png" ranks 0. Folder names play no part.
int rank(const fs::path &path) {
    const std::string name = lower_text(path.filename().string());
    if (name.find("front") != std::string::npos) return 0;
    if (name.find("back") != std::string::npos) return 1;
    if (name.find("disc") != std::string::npos) return 2;
    return 3;
}

std::vector<fs::path> scan(const fs::path &base_folder, const std::string &key) {
    if (!key_ok(key)) return {};
    try {
        std::error_code ec;
        const fs::path absolute = fs::absolute(base_folder / key, ec);
        if (ec) return {};
        const fs::path folder = absolute.lexically_normal();
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        if (ec) return {};
        std::vector<fs::path> found;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::directory_entry &entry = *it;
            std::error_code type_ec;
            // symlink_status describes the entry itself, so a link to a picture is not regular and
            // is skipped. The separate error code lets one unreadable entry be passed over while
            // the listing goes on.
            const fs::file_status own = entry.symlink_status(type_ec);
            if (type_ec || own.type() != fs::file_type::regular) continue;
            const fs::path name = entry.path().filename();
            if (!picture_extension(name)) continue;
            std::error_code size_ec;
            const uintmax_t size = entry.file_size(size_ec);
            if (size_ec || size > kMaxFileBytes) continue;
            found.push_back(folder / name);
        }
        // Directories are listed in no fixed order, so the path breaks ties to keep the display
        // order stable.
        std::sort(found.begin(), found.end(), [](const fs::path &a, const fs::path &b) {
            const int ra = rank(a), rb = rank(b);
            if (ra != rb) return ra < rb;
            return a.native() < b.native();
        });
        return found;
    } catch (...) {
        return {};
    }
}

}  // namespace launcher_artwork

std::string launcher_directory_path_url(const fs::path &path) {
    const std::string t = path.string();
    std::string url;
    if (t.rfind("//", 0) == 0) url = "file:";
    else if (!t.empty() && t[0] == '/') url = "file://";
    else url = "file:///";
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < t.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up still index kHex with 0 to 15. A space, 0x20,
        // becomes "%20".
        const unsigned char c = static_cast<unsigned char>(t[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                           c == '/';
        // A colon stays plain only as the second character before a slash, as in "C:/a"; in "/a:b"
        // it becomes "%3A".
        if (plain || (c == ':' && i == 1 && i + 1 < t.size() && t[i + 1] == '/')) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

bool launcher_directory_url(const char *folder_text, std::string *url_out, std::string *error_out) {
    url_out->clear();
    error_out->clear();
    if (!folder_text || !*folder_text) {
        *error_out = "No folder selected.";
        return false;
    }
    try {
        std::error_code ec;
        const fs::path absolute = fs::absolute(fs::path(folder_text), ec);
        if (ec) {
            *error_out = ec.message();
            return false;
        }
        // status follows links, so a link to a folder is accepted.
        const fs::file_status st = fs::status(absolute, ec);
        if (ec) {
            *error_out = ec.message();
            return false;
        }
        if (st.type() != fs::file_type::directory) {
            *error_out = "The selected folder does not exist.";
            return false;
        }
        *url_out = launcher_directory_path_url(absolute.lexically_normal());
        return true;
    } catch (const std::exception &e) {
        url_out->clear();
        *error_out = std::string("Invalid folder path: ") + e.what();
        return false;
    }
}
