// The place in the game's own code that goes with a state file: the parked
// game fiber (its stack, saved context and open dispatch frames, where it
// yielded and where it resumes) and what else a "GROWNS4" file does not hold
// (the scheduler, the machine image's words beside the console record, the
// sound chips' queued events and rendered samples). It is written beside the
// state as "<state file>.place" through the durable replace, and comes back
// when any later run of the same build loads that state.
//
// The place holds addresses of the process that wrote it. They mean the same
// in another run because the program is linked position-dependent (code and
// static data at their link addresses), the game fiber's stack is mapped at
// one fixed address (runtime/schedule/fiber.h) and its records are static. A save
// scans the parked stack and keeps no place when a word of it points into
// any other mapping of the process (the heap, a shared library, the main
// stack): such a word would mean nothing in another run. A load checks the
// build identity (the program's build-id), the program's and the stack's
// bounds, the state's digest and the file's own digest before anything is
// put back, and puts back all of it or nothing.
//
// Place file "GPLACE1", little-endian:
//   0    8   magic "GPLACE1\0"
//   8    32  SHA-256 of the state file's bytes
//   40   8   the state file's size
//   48   1   build identity length (1-32), then 32 bytes, zero-padded
//   81   7   zero
//   88   8   game fiber stack low bound      96   8   its high bound
//   104  8   program image start             112  8   program image end
//   120  8   the saving process's stack guard value
//   128  8   s_game_stack_top                136  8   s_game_stack_last_report
//   144  8   s_root_frame                    152  8   g_recomp_restart_frame
//   160  4   s_restart_split                 164  4   section count (6)
//   168      per section: 8-byte name (zero-padded), u32 length, its bytes
//   end-32   SHA-256 of every byte before it
//
// Main thread only, between frames, while the game fiber is parked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/file_positions.h"

constexpr size_t kPlaceHeaderSize = 168;
constexpr size_t kPlaceFileLimit = size_t(64) << 20;

// The companion file's name for a state file's path.
std::string state_place_path(const char *state_path);

// The place of the parked game fiber for the state whose bytes have key.
// False with why (one clause, lower case) when there is none to keep.
bool state_place_make(const StateFileKey &key, std::vector<uint8_t> *out, std::string *why);

// Writes the place beside state_path, or removes an old one when no place
// can be kept (why says why). 1 written, 0 not.
int state_place_write(const char *state_path, const StateFileKey &key, std::string *why);

enum class PlaceLoad {
    Restored,  // the game's place at the save is back
    Missing,   // no place file beside the state
    Refused,   // a place file that cannot be taken (why); nothing was changed
};
// The place of the state file at state_path, whose bytes have key.
PlaceLoad state_place_load(const char *state_path, const StateFileKey &key, std::string *why);
// The same on the bytes of a place file.
PlaceLoad state_place_apply(const uint8_t *bytes, size_t size, const StateFileKey &key,
                            std::string *why);
