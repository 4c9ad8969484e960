// The game's two sound calls. The caller pushes the sound number as a word
// and calls; the callee reads it above its fifteen saved registers and, at
// the end, moves its return address up over the word and returns with A7
// two bytes higher - the callee removes the caller's argument.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;

void sound_call_prologue() {
    movem_to<L>(kAllButA7, PreDec(7));
    clr<L>(Dn(0));
    move<W>(Disp(7, 64), Dn(0));  // the sound number
}

void sound_call_epilogue() {
    movem_from<L>(PostInc(7), kAllButA7);
    move<L>(Ind(7), Disp(7, 2));  // the return address over the word
    addq<L>(2, An(7));
    rts();
}

}  // namespace

extern "C" {

// Sound call that also records numbers 0-59 for the frame recording;
// negative numbers are ignored.
void func_01C128(void) {
    sound_call_prologue();
    if (!bmi()) {
        cmpi<W>(60, Dn(0));
        if (!bge()) move<W>(Dn(0), AbsL(ram::kRecordedSoundNumber));
        if (jsr_l(0x01C142, at_024ACA)) return;
    }
    sound_call_epilogue();
}

// Sound call; a negative number silences the sound system instead.
void func_01C154(void) {
    sound_call_prologue();
    if (!bmi()) {
        if (jsr_l(0x01C162, at_024ACA)) return;
        bra();
    } else {
        if (jsr_l(0x01C16C, at_024A8A)) return;
    }
    sound_call_epilogue();
}

}  // extern "C"
