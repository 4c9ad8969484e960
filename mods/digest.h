// SHA-256 of whole files for resource checks, the active identity and the
// game-image check at commit. The digest itself lives in base/sha256.h.
#pragma once

#include <filesystem>
#include <string>

namespace RevazeRov {

// Digests the regular file at path (base_sha256_file); on success hex holds
// the 64 lower-case digits, on failure hex is unchanged and error (when
// given) says "Cannot read original image or resource" (no such file, or a
// folder, FIFO or device) or "Original image or resource read failed".
bool sha256_file(const std::filesystem::path &path, std::string &hex, std::string *error);

}  // namespace RevazeRov
