#pragma once
// The program's database, theDatabase, on a fresh prepared database of either engine with a user of group
// 2 logged in, as the customer windows find it after the login. Rows are prepared and checked through a
// plain connection of their own (raw), or through admin, never through the code under test. Failed writes
// are only recorded (no error box) unless a test installs the box.
#include "kalvor/data/ProgramLog.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/LoggedInTest.h"

#include <gtest/gtest.h>

#include <string>

namespace customerstest {

using kvtest::Describe;

class CustomersTest : public kvtest::LoggedInTest {
protected:
    static constexpr const char* kPassword = "Kennwort-Kunden-1";

    CustomersTest() : LoggedInTest({.vorname = "Ulla", .nachname = "Sachbearbeiterin", .password = kPassword}) {}

    int& userPid = user.pid;
    int& userUid = user.uid;
};

} // namespace customerstest
