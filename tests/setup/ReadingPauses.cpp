// The removal page pauses between its progress lines so that a user can read them; nobody reads them in a
// test, and the pauses would only add seconds to every test that drives the page.
#include "setup/app/DeinstallationDlg.h"

#include <gtest/gtest.h>

namespace {

class NoReadingPauses : public ::testing::Environment {
public:
    void SetUp() override { CDeinstallationDlg::SetReadingPauses(false); }
};

[[maybe_unused]] ::testing::Environment* const g_noReadingPauses =
    ::testing::AddGlobalTestEnvironment(new NoReadingPauses);

}  // namespace
