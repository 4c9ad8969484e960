// The bound of the vram_upload_list. The game's writers queue entries at A5
// without looking at the list's 200 slots; the word just past them is the
// list's own end word and the scroll words follow, so a writer asks first
// and drops the upload when the list is full. A dropped upload leaves the
// object's old tiles in VRAM for a frame, which is visible but harmless.
#pragma once

#include <cstdint>

namespace display {

// True when the entry at A5 lies inside the list. Otherwise counts the
// upload as dropped and reports the mend (game/mend.h).
bool upload_list_has_room();

// Uploads dropped since start-up (for tests and diagnostics).
uint64_t upload_list_dropped();

}  // namespace display
