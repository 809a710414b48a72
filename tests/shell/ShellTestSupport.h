#pragma once
// A private world per test (the machine store, the user's config folder and the temp folder in a fresh
// folder), and the settings start as before any load.
#include "kalvor/shell/Settings.h"

#include "fixtures/PrivateWorld.h"

namespace shelltest {

using platformtest::ReadText;
using platformtest::WriteText;

class ShellTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        theSettings = CProgramSettings();
    }
};

} // namespace shelltest
