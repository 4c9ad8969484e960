// File helpers of the state tests: a private folder, whole-file reads and
// writes, counting lines of captured output, and the names left in a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace state_test {

struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    // Names in the folder that look like temporaries of the durable writer.
    std::vector<std::string> temporaries() const;
};

std::vector<uint8_t> read_file(const std::string &path);
void write_file(const std::string &path, const std::vector<uint8_t> &bytes);
int count_of(const std::string &text, const std::string &needle);
// The name of the place beside the state file at path, as its bytes name it.
std::string place_of(const std::string &state);

}  // namespace state_test
