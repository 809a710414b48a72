// The passwords masked in a driver's text before it goes into a log.
#include "dblib/DatabaseErrorText.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Runs MaskPasswords over a table of texts and compares each whole result: the password's value
// becomes ***, and everything around it has to stay as it was.
TEST(MaskPasswordsTest, HidesAssignedValues)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DSN=KALV_LOCAL;UID=admin;PWD=geheim;", "DSN=KALV_LOCAL;UID=admin;PWD=***;"},
        {"pwd={a;b}", "pwd=***"},
        {"UPDATE Sys_Users SET Password = 'it''s', MustChangePassword = 0",
         "UPDATE Sys_Users SET Password = ***, MustChangePassword = 0"},
        {"WHERE pid = 3 AND password='x'", "WHERE pid = 3 AND password=***"},
        {"Passwort falsch", "Passwort falsch"},
        {"MustChangePassword = 1", "MustChangePassword = 1"},
    };
    // A quoted value counts as one: the ; in {a;b} and the doubled '' in 'it''s' belong to it.
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(MaskPasswords(text), masked) << text;
}

} // namespace
