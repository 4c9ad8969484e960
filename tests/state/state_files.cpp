/*
 * Keeps the state tests' files in a temporary folder that lives as long as its TempDir object, and
 * moves whole files as raw bytes. The place lookup builds on the same read, so it depends on what
 * is on disk at that moment.
 */
#include "state_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "state/file_positions.h"
#include "state/state_place.h"

namespace fs = std::filesystem;

namespace state_test {

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so it needs this modifiable copy; made points
    // into tmpl.
    std::string tmpl = (fs::temp_directory_path() / "tvxq-state-XXXXXX").string();
    char *made = mkdtemp(tmpl.data());
    path = made ? made : "";
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal here instead of throwing filesystem_error
    // from a destructor.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

std::vector<std::string> TempDir::temporaries() const {
    std::vector<std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(path)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) out.push_back(name);
    }
    return out;
}

std::vector<uint8_t> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string place_of(const std::string &state) {
    // The key comes from the current bytes, so call this after the state is written.
    const std::vector<uint8_t> bytes = read_file(state);
    return state_place_path(state.c_str(), state_file_key(bytes.data(), bytes.size()));
}

int count_of(const std::string &text, const std::string &needle) {
    int n = 0;
    // Resuming one past each match counts overlaps: "aa" occurs twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        n++;
    return n;
}

}  // namespace state_test
