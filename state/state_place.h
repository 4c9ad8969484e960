// The place in the game's own code that goes with a state file: the parked
// game fiber (its stack, saved context and open dispatch frames, where it
// yielded and where it resumes) and what else a "GROWNS4" file does not hold
// (the scheduler, the machine image's words beside the console record, the
// sound chips' queued events and rendered samples). It is written beside the
// state as "<state file>.<first 16 hex digits of the state's SHA-256>.place"
// through the durable replace, before the state itself, and comes back when
// any later run of the same build in the same data folder loads that state.
// A save replaces the pair: its new place is in place before its new state,
// and the old state's place goes only after it; a kill at any moment leaves
// the old state with its place or the new one with its own.
//
// The place holds addresses of the process that wrote it. They mean the same
// in another run because the program is linked position-dependent (code and
// static data at their link addresses), the game fiber's stack is mapped at
// one fixed address (runtime/schedule/fiber.h) and its records are static. A save
// scans the parked stack and keeps no place when a word of it points into
// any other mapping of the process (the heap, a shared library, the main
// stack): such a word would mean nothing in another run; nor while the game
// stands in the interpreter, whose state in flight (the instruction it
// stands at, its decoded-instruction cache) lives outside the stack.
//
// A place is outside data: it is taken only when it is sealed with the data
// folder's place key (state/place_key.h, HMAC-SHA-256 of the whole file), so
// only this user's own runs can have written it; and, before anything is put
// back, only when every word of its stack copy that points into the
// program's code is a return site of a call instruction of this program or
// the start of one of its functions (a routine's address kept in a saved
// register), and every word that points into the fiber's stack stays
// inside the copy. The
// saving process's stack guard never travels: its slots in the copy are
// written as zero and listed, and the loading process puts its own guard
// there (the frames' checks then compare with the value this process holds).
//
// Place file "GPLACE2", little-endian:
//   0    8   magic "GPLACE2\0"
//   8    32  SHA-256 of the state file's bytes
//   40   8   the state file's size
//   48   1   build identity length (1-32), then 32 bytes, zero-padded
//   81   7   zero
//   88   8   game fiber stack low bound      96   8   its high bound
//   104  8   program image start             112  8   program image end
//   120  4   g, stack guard slots            124  4   zero
//   128  8   s_game_stack_top                136  8   s_game_stack_last_report
//   144  8   s_root_frame                    152  8   g_recomp_restart_frame
//   160  4   s_restart_split                 164  4   section count (6)
//   168      per section: 8-byte name (zero-padded), u32 length, its bytes
//   then     g x u32: offsets in the exec section's stack copy of the slots
//            that hold the stack guard (8-aligned addresses, ascending)
//   end-32   HMAC-SHA-256 under the place key of every byte before it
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

// The companion file's name for a state file's path and bytes.
std::string state_place_path(const char *state_path, const StateFileKey &key);

// Seals a place's bytes (the trailing digest made again under this data
// folder's key, made on first need). False with why. Tests and the fuzz
// target use it for places they change.
bool state_place_seal(uint8_t *bytes, size_t size, std::string *why);

// The place of the parked game fiber for the state whose bytes have key.
// False with why (one clause, lower case) when there is none to keep.
bool state_place_make(const StateFileKey &key, std::vector<uint8_t> *out, std::string *why);

// Writes the place for the state about to be stored at state_path with
// key. 1 written, 0 no place can be kept (why says why).
int state_place_write(const char *state_path, const StateFileKey &key, std::string *why);
// After the state with key is in place at state_path: removes the places of
// earlier states at that path (the state's own stays, when keep is set).
void state_place_retire(const char *state_path, const StateFileKey &key, bool keep);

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
