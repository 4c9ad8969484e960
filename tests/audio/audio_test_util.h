// Small file helpers shared by the audio tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tvxq_audio_test {

// A fresh path in a per-process temporary folder.
inline std::string temp_path(const std::string &name) {
    static std::string dir = [] {
        char tmpl[] = "/tmp/tvxq_audio_test_XXXXXX";
        const char *d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir + "/" + name;
}

inline std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<uint8_t> read_bytes(const std::string &path) {
    std::string s = read_text(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline long file_size(const std::string &path) { return long(read_text(path).size()); }

inline uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

// Interleaved samples after the 44-byte header of a WAV file.
inline std::vector<int16_t> wav_samples(const std::string &path) {
    std::vector<uint8_t> b = read_bytes(path);
    std::vector<int16_t> out;
    for (size_t i = 44; i + 1 < b.size(); i += 2) out.push_back(int16_t(le16(&b[i])));
    return out;
}

}  // namespace tvxq_audio_test
