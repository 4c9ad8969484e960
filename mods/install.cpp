// Package install: the archive is checked, unpacked into a fresh private
// staging folder beside the catalog and published by one rename that never
// replaces anything, so the catalog shows either no version folder or a
// complete one, also when the process is killed half-way.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "mods/archive.h"
#include "mods/runtime.h"

namespace fs = std::filesystem;
using recomp::mods::inside;
using recomp::mods::is_link;

namespace RevazeRov {

namespace {

constexpr uint64_t kArchiveMaxBytes = 0x10000000;

void remove_staging(const fs::path &root, const fs::path &staging) {
    if (is_link(staging) || !inside(root, staging)) return;
    std::error_code ec;
    fs::remove_all(staging, ec);
}

void sync_folder(const fs::path &folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Every folder of the unpacked tree, so the published names survive a
// power cut along with the file contents that extraction synced.
void sync_tree(const fs::path &folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) sync_folder(it->path());
    sync_folder(folder);
}

bool read_archive(const fs::path &path, std::vector<uint8_t> &bytes, std::string *error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = "cannot open " + path.string();
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = "cannot read " + path.string();
        return false;
    }
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || uint64_t(end) > kArchiveMaxBytes) {
        ::close(fd);
        *error = "archive is too large";
        return false;
    }
    bytes.resize(size_t(end));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != bytes.size()) {
        *error = "cannot read " + path.string();
        return false;
    }
    return true;
}

}  // namespace

bool install_archive(Runtime &rt, const fs::path &archive, std::string *installed_id,
                     std::string *installed_version, std::string *error) {
    if (archive.extension() != ".rmod") {
        *error = "Recomp mod archives must use the .rmod extension";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!read_archive(archive, bytes, error)) return false;
    std::vector<recomp::mods::ZipEntry> entries;
    if (!recomp::mods::parse_zip_impl(bytes, entries, error)) return false;
    bool has_manifest = false;
    for (const auto &e : entries)
        has_manifest = has_manifest || (e.name == "manifest.toml" && !e.directory);
    if (!has_manifest) {
        *error = "archive has no root manifest.toml";
        return false;
    }

    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const fs::path staging = rt.root / (".staging-" + std::to_string(ns));
    // A single mkdir that fails on anything already there: the folder is ours
    // alone, never an existing folder or a link someone placed.
    if (!inside(rt.root, staging) || ::mkdir(staging.c_str(), 0700) != 0) {
        *error = "cannot create a private staging directory";
        return false;
    }
    auto fail = [&](std::string message) {
        remove_staging(rt.root, staging);
        *error = std::move(message);
        return false;
    };
    std::string message;
    if (!recomp::mods::extract_zip_impl(bytes, entries, staging, &message)) return fail(message);
    Package pkg;
    if (!read_manifest(staging / "manifest.toml", pkg, &message)) return fail(message);

    const fs::path catalog = rt.root / "packages";
    const fs::path dest = catalog / pkg.id / pkg.version;
    if (is_link(catalog) || is_link(dest.parent_path()) || !inside(catalog, dest))
        return fail("package destination escapes the catalog");
    std::error_code ec;
    bool exists = fs::exists(fs::symlink_status(dest, ec));
    if (ec && ec != std::errc::no_such_file_or_directory) return fail(ec.message());
    if (exists) return fail(pkg.id + " " + pkg.version + " is already installed");
    bool new_parent = !fs::exists(dest.parent_path());
    fs::create_directories(dest.parent_path(), ec);
    if (ec) return fail("cannot publish installed package: " + ec.message());
    sync_tree(staging);
    // RENAME_NOREPLACE: a folder that appeared since the test above (even an
    // empty one, which a plain rename would replace) makes the publish fail.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) != 0)
        return fail("cannot publish installed package: " + std::string(std::strerror(errno)));
    sync_folder(dest.parent_path());
    if (new_parent) sync_folder(catalog);
    sync_folder(rt.root);
    *installed_id = pkg.id;
    *installed_version = pkg.version;
    return true;
}

}  // namespace RevazeRov
