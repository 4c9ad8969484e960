// The contact program builds every routine of the contacts, the ball's
// outcomes and its flight.
#include "tests/game/field/contact_fixture.h"

namespace field_test {

void add_built_routines(tvxq_test::GuestTable &table) {
    for (const ops::Target &t :
         {at_020DB4, at_020EE6, at_021050, at_01E3F8, at_01E4AE, at_01E5C8, at_01E608, at_01E64E,
          at_01E682, at_01E6C4, at_01E6D0, at_01E6F0, at_01E730, at_02116E, at_02122A, at_0212AA,
          at_021332, at_02133A, at_0213E6, at_0213E8, at_021420, at_02144E, at_021466})
        table.add(t.address, t.routine);
}

}  // namespace field_test
