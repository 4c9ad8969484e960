// Small synthetic 68000 subroutines, placed in a synthetic image, each with a
// hand-written unit on the routine contract, so every call-site rule runs
// both natively and in the interpreter floor over the same guest code.
#pragma once

#include <cstdint>

#include "runtime/dispatch_state.h"
#include "tests/support/guest_call.h"

extern "C" {
// A7 clamp: MOVE.L (A7),D0; RTS.
void func_001000(void);
// Callee-popped word: the caller pushes a word, the callee discards it.
void func_001100(void);
void func_001200(void);
// Inline argument word behind the call; the callee skips it (RETW).
void func_001300(void);
void func_001308(void);  // the continuation behind the data
void func_001400(void);
// Rewrites to odd, below $000200 and at $200000: ignored by the call site.
void func_001500(void);
void func_001600(void);
void func_001800(void);
void func_001700(void);
void func_001A00(void);
void func_001900(void);
// Four bytes popped before RTS: C returns straight to A.
void func_001B00(void);
void func_001C00(void);
void func_001D00(void);
// Dynamic call through A2.
void func_001E00(void);
void func_001F00(void);
// A piece that branches into the next piece.
void func_002000(void);
void func_002100(void);
}

namespace contract_test {

// Installs the synthetic image with all the programs above.
void install_programs();
// Every unit above, as rows of a routine table.
tvxq_test::GuestTable all_units();

}  // namespace contract_test
