// The one hand assembler of the tests: 68000 words with labels for the
// short branches and DBcc, and word branches to absolute addresses, put into
// a synthetic image at the routine's own address. Tests write the listing
// of the guest routine they check, one line per instruction.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/synthetic_rom.h"

namespace tvxq_test {

class Asm68k {
public:
    explicit Asm68k(uint32_t origin) : origin_(origin) {}
    // Instruction and extension words as they stand.
    Asm68k &w(std::initializer_list<uint16_t> words);
    Asm68k &label(const std::string &name);
    // Bcc.S / BRA.S / BSR.S to a label: the opcode's high byte (0x60 BRA,
    // 0x61 BSR, 0x67 BEQ ...).
    Asm68k &b_short(uint8_t op, const std::string &target);
    // DBcc Dn to a label; dbra is DBF.
    Asm68k &dbcc(int cc, int dn, const std::string &target);
    Asm68k &dbra(int dn, const std::string &target) { return dbcc(1, dn, target); }
    // Bcc.W / BRA.W / BSR.W to an absolute address.
    Asm68k &b_word(uint8_t op, uint32_t target);

    uint32_t origin() const { return origin_; }
    uint32_t pc() const { return origin_ + 2 * static_cast<uint32_t>(words_.size()); }
    // The words with every label resolved (a missing label throws).
    std::vector<uint16_t> words() const;
    void put(SyntheticRom &rom) const { rom.put_words(origin_, words()); }

private:
    struct Fix {
        size_t index;
        uint32_t base;
        std::string target;
        uint8_t op;  // 0: a word displacement (DBcc)
    };
    uint32_t origin_;
    std::vector<uint16_t> words_;
    std::vector<Fix> fixes_;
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
