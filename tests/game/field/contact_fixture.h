// The field tests of the contacts, the ball's outcomes and its flight:
// the routines under test are found in the routine table as well (the
// ball-state handlers and the continuations behind banner blocks are
// reached by address), and stand-ins take the place of the neighbours
// these routines call that the program does not build.
#pragma once

#include <vector>

#include "tests/game/field/field_fixture.h"

namespace field_test {

// A call of the pair test stand-in, with the registers the contact step
// hands it (these calls are not among calls()).
struct PairSeen {
    uint16_t d0, d1, d4, d5;
    uint32_t a3;
};
std::vector<PairSeen> pairs();

// Puts the routines of the contacts and the ball that the program builds
// into the table (one definition per test program).
void add_built_routines(tvxq_test::GuestTable &table);

class ContactTest : public FieldTest {
protected:
    void SetUp() override;
};

// A player record set up for a contact: position, number, side and the
// along-field key he was last placed with.
void put_player(uint32_t n, int16_t across, int16_t along, bool offence);

// The object order as the play set-up builds it: the 24 players by their
// along-field position (+36), ties by number, with their ranks and keys.
void build_object_order();

}  // namespace field_test
