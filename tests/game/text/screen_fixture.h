// The screen tests' set-up: the interpreter fixture, every routine of this
// program in the routine table (the pieces behind inline blocks are found
// there by address) and the doubles of the library routines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "tests/game/text/interpreter_fixture.h"
#include "tests/game/text/screen_doubles.h"

namespace interpreter_test {

class Screens : public Interpreter {
protected:
    void SetUp() override;
    // Length words of inline records in the image.
    void records(std::initializer_list<std::pair<uint32_t, uint16_t>> at_length);
    // A graphics_resource at r: palette lines at +$20, a w x h map at +map
    // (its cells left 0), a tile descriptor of n tiles at +8.
    void resource(uint32_t r, uint16_t w, uint16_t h, uint16_t n = 0, uint32_t map = 0x100);
};

}  // namespace interpreter_test
