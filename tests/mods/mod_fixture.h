// A mods folder in a fresh temporary directory, a synthetic game image and
// helpers that place packages in the catalog or build ".rmod" archives.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "mods/digest.h"
#include "mods/rmod.h"
#include "tests/mods/zip_builder.h"

namespace modtest {

namespace fs = std::filesystem;

struct ModFolder {
    fs::path dir, root, rom;
    std::string rom_hex;
    ModFolder() {
        std::string tmpl = (fs::temp_directory_path() / "mods_rt_XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        root = dir / "mods";
        rom = dir / "game.bin";
        std::string image(4096, '\0');
        for (size_t i = 0; i < image.size(); ++i) image[i] = char(i * 31 + 7);
        write_file(rom, image);
        RevazeRov::sha256_file(rom, rom_hex, nullptr);
    }
    ~ModFolder() { fs::remove_all(dir); }

    // A package version written straight into the catalog.
    fs::path place(const std::string &id, const std::string &version, const std::string &rest,
                   const std::string &rom_hash = "") {
        fs::path folder = root / "packages" / id / version;
        write_file(folder / "manifest.toml",
                   manifest(id, version, rest, rom_hash.empty() ? rom_hex : rom_hash));
        return folder;
    }

    // A ".rmod" archive holding the manifest and the given extra files.
    fs::path archive(const std::string &name, const std::string &manifest_text,
                     std::vector<ZipItem> extra = {}) {
        extra.insert(extra.begin(), ZipItem{"manifest.toml", manifest_text});
        fs::path p = dir / name;
        write_file(p, build_zip(extra));
        return p;
    }
};

inline std::string feature(const std::string &id, bool on = false, const std::string &more = "") {
    return "[[feature]]\nid = \"" + id + "\"\nname = \"F " + id +
           "\"\ndefault_enabled = " + (on ? "true" : "false") + "\n" + more;
}

inline std::string plugin(const std::string &feature_id, const std::string &id) {
    return "[[plugin]]\nfeature = \"" + feature_id + "\"\nid = \"" + id + "\"\n";
}

inline std::string resource(const std::string &feature_id, const std::string &id,
                            const std::string &more = "") {
    return "[[resource]]\nfeature = \"" + feature_id + "\"\nid = \"" + id + "\"\nlabel = \"R " +
           id + "\"\n" + more;
}

// An rmod handle that is destroyed with the test.
struct Handle {
    rmod_context h = rmod_create();
    ~Handle() { rmod_destroy(h); }
    operator rmod_context() const { return h; }
};

}  // namespace modtest
