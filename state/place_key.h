// The key that seals the places this user's runs write (state/state_place.h):
// 32 random bytes in the data folder's "native_place.key", made on the first
// save that keeps a place. A place's digest is keyed with it, so a place
// someone else wrote, or one changed by hand with its digest made again,
// is not taken: only the runs that can read this folder's key can seal one.
//
// The key file must be this user's alone: a regular file (not a link), owned
// by the user, mode 0600, exactly 32 bytes. Anything else is refused with
// the reason, and then no place is kept or taken. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kPlaceKeySize = 32;
constexpr const char kPlaceKeyName[] = "native_place.key";

// The folder that holds the key (the data folder, ending in a separator, or
// empty for the working folder). A change forgets the key read before.
void place_key_set_folder(const std::string &folder);
// The key file's path.
std::string place_key_path();

// This folder's key into out. When the key file is missing and make is set
// it is made (random bytes, exclusive create, 0600). False with why (one
// clause, lower case) when there is no key to use.
bool place_key_get(bool make, uint8_t out[kPlaceKeySize], std::string *why);
