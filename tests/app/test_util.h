// Small helpers shared by the shell's tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace app_test {

// mkdtemp rewrites the X's in place, so the template has to be a writable array. A failure gives
// an empty string instead of an error.
inline std::string make_temp_dir() {
    char tmpl[] = "/tmp/tvxq_app_XXXXXX";
    const char *d = mkdtemp(tmpl);
    return d ? d : "";
}

inline std::string read_text(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void write_text(const std::string &path, const std::string &text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

struct TempDir {
    std::string path = make_temp_dir();
    // Passing an error_code keeps remove_all from throwing on a filesystem error, which would end
    // the program inside a destructor.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

}  // namespace app_test
