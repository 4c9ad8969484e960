// Temporary folders and whole-file reads for the replay tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace replay_test {

class TempDir {
public:
    TempDir() {
        // mkdtemp rewrites the X's in place, so the template must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tvxq_replay_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() {
        // The error code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string &str() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A file that cannot be opened gives an empty string, as an empty file does; use exists to tell
// them apart.
inline std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool exists(const std::string &path) { return std::filesystem::exists(path); }

inline void spit(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A final newline adds no empty last entry: "a\nb\n" gives two lines.
inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
}

}  // namespace replay_test
