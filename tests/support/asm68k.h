// The one assembler of the tests: a 68000 listing in Motorola syntax, as
// text, assembled at the routine's own address and put into a synthetic
// image. A test states the code of the guest routine it checks once, one
// instruction per line:
//
//     tvxq_test::Asm68k(0x021874, R"(
//             LEA     $D586.w,A0
//             MOVEQ   #71,D1
//     loop:   MOVE.W  D0,(A0)
//             ADDQ.W  #4,A0
//             DBRA    D1,loop
//             RTS
//     )").put(rom);
//
// The listing:
// - A line holds an optional label ("name:"), an optional instruction and
//   an optional comment from ';'. Mnemonics and registers are in either
//   case; SP is A7.
// - Sizes .B/.W/.L; an unsized instruction that takes a size is .W (MOVEQ,
//   LEA, EXG and the like have their one size). Branches are .S (or .B) or
//   .W; unsized they are .W.
// - Numbers: $hex, %binary, decimal, 'c'; an expression is terms joined by
//   + and -, a term a number, a label, a symbol the test passes in or *
//   (the address of the instruction).
// - Operands: Dn, An, (An), (An)+, -(An), d(An) or (d,An), d(An,Xn) or
//   (d,An,Xn) with Xn.W or Xn.L (.W when unsized), x.W and x.L absolute (an
//   unsized absolute is .L; x.W takes $8000-$FFFF and $FF8000-$FFFFFF as the
//   same sign-extended address), #imm, CCR, SR, USP, register lists as
//   D0-D3/A0-A2. PC-relative operands x(PC), (x,PC), x(PC,Xn) name the
//   address they refer to (a label or a number), as do branch, BSR and DBcc
//   targets; the displacement is worked out from the origin.
// - Each mnemonic encodes as written: ADD #1,D0 is the ADD form with an
//   immediate source, ADDQ and ADDI are their own forms; nothing is
//   shortened. Only the address-register forms follow their operand: MOVE,
//   ADD, SUB and CMP to An are MOVEA, ADDA, SUBA and CMPA. DBRA is DBF.
// - DC.B, DC.W, DC.L put data inline (DC.B in whole words).
//
// A fault stops the assembly with an Asm68kError whose text names the line
// number (the first line of the text is 1), the line itself and what is
// wrong: an unknown mnemonic, an operand or size the instruction does not
// take, a value or displacement out of range, an undefined or repeated
// label.
//
// The synthetic cartridge's own 68000 code is written in the same listing
// language (tools/cart/asm68k.py): both assemblers are held to one table of
// forms and faults, tools/cart/asm68k_forms.txt, by asm68k_test.cpp here and
// tests/tools/asm68k_test.py there, so a listing gives the same words in
// either.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/synthetic_rom.h"

namespace tvxq_test {

class Asm68kError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Values a listing names besides its labels: a test's parameters (a bit
// number, an address), so that one listing serves all its cases.
using Asm68kSymbols = std::map<std::string, int64_t>;

class Asm68k {
public:
    Asm68k(uint32_t origin, std::string_view listing, const Asm68kSymbols &symbols = {});

    uint32_t origin() const { return origin_; }
    // The address after the last word.
    uint32_t end() const { return origin_ + 2 * static_cast<uint32_t>(words_.size()); }
    // The address of a label of the listing (an unknown one throws).
    uint32_t address(const std::string &label) const;
    const std::vector<uint16_t> &words() const { return words_; }
    void put(SyntheticRom &rom) const { rom.put_words(origin_, words_); }

private:
    uint32_t origin_;
    std::vector<uint16_t> words_;
    std::map<std::string, uint32_t> labels_;
};

// What the native timing table charges for the path the interpreter floor
// takes through the code at entry: the floor decodes and runs it one
// instruction at a time from the current machine state (a return address
// is pushed first, as a call site does), and each instruction it runs is
// costed by the native table, until the code returns to that address. Time
// the bus charges by itself (a DMA holding the 68000) is added as it comes.
// Returns false when the floor refuses an instruction or max_instructions
// pass first.
bool native_cost_of_floor_path(uint32_t entry, uint64_t *cycles,
                               uint64_t max_instructions = 5000000);

}  // namespace tvxq_test
