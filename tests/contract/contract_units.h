// Small synthetic 68000 subroutines, placed in a synthetic image, each with a
// hand-written unit on the routine contract, so every call-site rule runs
// both natively and in the interpreter floor over the same guest code. Their
// declarations are generated from contract_units.cpp (game/routines.h of
// this library):
//   $1000        the A7 clamp: MOVE.L (A7),D0; RTS
//   $1100, $1200 a callee-popped word: the caller pushes a word, the callee
//                discards it
//   $1300-$1400  an inline argument word behind the call, skipped by the
//                callee (RETW); $1308 is the continuation behind the data
//   $1500-$1A00  return addresses rewritten to odd, below $000200 and at
//                $200000: ignored by the call site
//   $1B00-$1D00  four bytes popped before RTS: C returns straight to A
//   $1E00, $1F00 a dynamic call through A2
//   $2000, $2100 a piece that branches into the next piece
#pragma once

#include <cstdint>

#include "game/routines.h"
#include "runtime/dispatch/dispatch_state.h"
#include "tests/support/guest_call.h"

namespace contract_test {

// Installs the synthetic image with all the programs above.
void install_programs();
// Every unit above, as rows of a routine table.
tvxq_test::GuestTable all_units();

}  // namespace contract_test
