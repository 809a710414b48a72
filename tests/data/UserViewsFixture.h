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
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::vector<UserViewFailure> failures;
        ASSERT_TRUE(CreateUserViews(theDatabase, userUid, &failures));
        SetUserViewNames(userUid);
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            SetUserViewNames(-1);
            DropUserViews(theDatabase, userUid);
        }
        CustomersTest::TearDown();
    }

    // The names of another user's views, which do not exist: every read of them fails.
    void UseViewsOfNobody() { SetUserViewNames(userUid + 1000); }

    static std::string N(int value) { return std::to_string(value); }
};

} // namespace datatest
