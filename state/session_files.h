// File work of the diagnostic session library: path text, zero-padded
// counters, whole-file reads and writes with fixed error texts, the test that
// a folder entry belongs to a family of files, and pruning a family to a
// count by name. Failures throw; the session decides what they mean.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::diagnostics::files {

std::string utf8(const std::filesystem::path &path);
std::string number(uint64_t value, uint32_t width);
// At most 128 MiB; throws "diagnostics report input unavailable", "... too
// large" or "diagnostics report read failed".
std::vector<uint8_t> read(const std::filesystem::path &path);
// Creates or truncates; throws "diagnostics storage write failed".
void write(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);
// A regular file, not a link, named prefix...suffix.
bool owned(const std::filesystem::directory_entry &entry, std::string_view prefix,
           std::string_view suffix);
// Removes the family's files whose names sort first until keep remain.
void prune_flat(const std::filesystem::path &folder, std::string_view prefix,
                std::string_view suffix, uint32_t keep);

}  // namespace recomp::diagnostics::files
