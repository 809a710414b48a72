#pragma once
// The customer fixture with the logged-in user's views created as the start creates them, for the read
// models of the lists that read through them.
#include "kalvor/shell/UserViews.h"

#include "fixtures/CustomersFixture.h"

#include <string>
#include <vector>

namespace datatest {

class UserViewsTest : public customerstest::CustomersTest {
protected:
    UserViewsTest() { WithUserViews(); }

    // The names of another user's views, which do not exist: every read of them fails.
    void UseViewsOfNobody() { SetUserViewNames(userUid + 1000); }

    static std::string N(int value) { return std::to_string(value); }
};

} // namespace datatest
