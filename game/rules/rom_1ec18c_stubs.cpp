// The two input-clearing stubs at the end of the image: ROM $1EC18C and
// $1EC198.
//
// Each stands in front of a routine that its caller would otherwise call:
// it clears bits 0, 1 and 3 of the first selection's input byte and jumps
// on, so the continuation sees the caller's own return address (and, for
// the banner, reads its inline block behind the caller's call).
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kKeptInputBits = 0xF4;

}  // namespace

extern "C" {

// Then the team name of D0.b into the name buffer.
void func_1EC18C(void) {
    andi<B>(kKeptInputBits, AbsW(ram::kFirstSelectionInput));
    jmp_l(at_0136CC);
}

// Then the banner of the inline block behind the caller's call.
void func_1EC198(void) {
    andi<B>(kKeptInputBits, AbsW(ram::kFirstSelectionInput));
    jmp_l(at_022518);
}

}  // extern "C"
