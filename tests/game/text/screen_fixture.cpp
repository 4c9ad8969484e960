/*
 * Prepares each screen test: old scripts and noted calls are cleared before the table is filled
 * from the dispatch rows and then the doubles.
 */
#include "tests/game/text/screen_fixture.h"

#include "runtime/dispatch/dispatch_state.h"

namespace interpreter_test {

void Screens::SetUp() {
    Interpreter::SetUp();
    clear_screen_doubles();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    add_screen_doubles(table);
}

void Screens::records(std::initializer_list<std::pair<uint32_t, uint16_t>> at_length) {
    for (const auto &[at, length] : at_length) rom.put16(at, length);
}

void Screens::resource(uint32_t r, uint16_t w, uint16_t h, uint16_t n, uint32_t map) {
    rom.put32(r, 0x20).put32(r + 4, map).put16(r + 8, n);
    // Each colour word carries its own index, 0x0100 to 0x013F; the 64 words end at r + $A0, below
    // the default map.
    for (uint32_t c = 0; c < 64; ++c)
        rom.put16(r + 0x20 + 2 * c, static_cast<uint16_t>(0x0100 + c));
    rom.put16(r + map, w).put16(r + map + 2, h);
}

}  // namespace interpreter_test
