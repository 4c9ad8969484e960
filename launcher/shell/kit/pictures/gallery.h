// Two small file-system services of the launcher: the artwork gallery's list
// of one game's pictures in display order (front covers, back covers, disc
// pictures, everything else), and a folder given as text turned into an
// absolute, percent-encoded "file:" URL.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace launcher_artwork {

inline constexpr unsigned long long kMaxFileBytes = 33554432;
inline constexpr size_t kMaxKeyLength = 64;

// 0 front, 1 back, 2 disc, 3 other, by a substring of the lower-cased file
// name.
int rank(const std::filesystem::path &path);
// The pictures (.png, .jpg, .jpeg, .tga; at most 32 MiB; no links) in the
// key's sub-folder of base_folder, sorted by rank, then by path bytes. Empty
// when the key is not a plain name or anything fails. Never throws.
std::vector<std::filesystem::path> scan(const std::filesystem::path &base_folder,
                                        const std::string &key);

}  // namespace launcher_artwork

// True with the URL, or false with a message; both outputs are emptied first.
bool launcher_directory_url(const char *folder_text, std::string *url_out, std::string *error_out);
// A lexically normal absolute folder path as URL text.
std::string launcher_directory_path_url(const std::filesystem::path &path);
