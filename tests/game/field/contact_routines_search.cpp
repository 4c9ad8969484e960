// The search program builds the contact step alone; the pair test it calls
// is the fixture's stand-in.
#include "tests/game/field/contact_fixture.h"

namespace field_test {

void add_built_routines(tvxq_test::GuestTable &table) { table.add(0x020DB4, func_020DB4); }

}  // namespace field_test
