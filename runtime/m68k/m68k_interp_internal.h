// Pieces shared between the floor's decoder and executor.
#pragma once

#include "runtime/m68k/m68k_interp.h"

// Index into insn->words of the first operand extension word (after the
// immediate, bit-number or register-mask word an instruction carries first).
int m68k_interp_ea_first_word(const DecodedInsn *insn);

// True while instruction bytes come through the default fetch view (the bus
// table's fetch8), so that the table's code_bytes answers for the same bytes.
bool m68k_interp_view_is_default();
