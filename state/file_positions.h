// Where the game stood in its own code when a state file was saved in this
// run. A "GROWNS4" file holds the console, not the game fiber's native
// stack and open dispatch frames (addresses of this process, which can only
// come back into it), nor the scheduler's state, the machine image's words
// beside the console record and the sound chips' queued events and rendered
// samples. Each save keeps those rollback sections of that moment (exec,
// sched, machine, fm, psg, evq) under the exact bytes of the file: their
// SHA-256 and their count. A load of a file whose bytes match a kept one puts
// them back, so the game goes on from where it stood at the save, as after a
// rewind. The same place also goes beside the file for later runs
// (state/state_place.h); this store serves a load in this run whose place
// file could not be written or taken.
//
// At most kFilePositionsMax saves, and kFilePositionsBudget bytes, are
// kept; the oldest save goes first. Saving the same bytes again renews its
// entry. Main thread only, between frames, while the game fiber is parked.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kFilePositionsMax = 12;
constexpr size_t kFilePositionsBudget = size_t(16) << 20;

struct StateFileKey {
    uint8_t sha256[32];
    uint64_t size;
};
StateFileKey state_file_key(const void *bytes, size_t size);

// True when an exec section's stack copy shows the game fiber parked inside
// an interpreter run (a floor run, a capsule, a missed call): the
// interpreter's state in flight (the instruction it stands at, the decoded
// instructions its frames point into) is not in the copy, so a position
// taken there does not go on exactly; none is kept.
bool exec_in_interpreter(const uint8_t *exec, size_t size);
constexpr const char kInInterpreter[] =
    "the game stands in the interpreter (cartridge code without native code of its own), whose "
    "state in flight a place does not carry";

// Keeps the parked fiber's position under key. 0 when there is no parked
// game fiber, it stands in the interpreter or its position alone is above
// the budget: nothing is kept and an earlier entry under the same key is
// dropped.
int file_positions_keep(const StateFileKey &key);

enum class FilePositionRestore {
    Restored,  // the game's position at the save is back
    None,      // no save of these bytes in this run
    Refused,   // kept, but the fiber cannot take it (nothing was changed)
};
FilePositionRestore file_positions_restore(const StateFileKey &key);

void file_positions_clear();
size_t file_positions_count();
size_t file_positions_bytes();
