// The announcement code as 68000 text, piece by piece between its inline
// text records, the records themselves with texts of the tests' own, the
// phrase list and the table of builders: the image that the announcement
// tests run natively and that the floor runs in the agreement cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/synthetic_rom.h"

namespace game_rules {

// A piece of code and the address where the next record or routine starts.
struct AnnouncementPiece {
    uint32_t origin;
    uint32_t end;
    const char *listing;
};
const std::vector<AnnouncementPiece> &announcement_pieces();

// An inline text record: its address, its length word and its text.
struct InlineText {
    uint32_t record;
    uint16_t length;
    std::string text;
};
const std::vector<InlineText> &inline_texts();
// The text of the record at address (an unknown one is a test fault).
std::string text_at(uint32_t record);

// The phrase texts 0..12 of the test image's phrase list.
const std::vector<std::string> &phrases();

// The builders in the order of the test image's table (code 0..8).
extern const uint32_t kBuilders[9];

// The library's append and inline append as 68000 code, and the shared
// bare return at $01B672.
void put_text_library(tvxq_test::SyntheticRom &rom);

// Code, records, phrases and table put into rom (the library's appends
// too).
void put_announcements(tvxq_test::SyntheticRom &rom);

}  // namespace game_rules
