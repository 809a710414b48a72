// The address chooser opens the company dialog through the window registry; the tests register the
// reference data as the program does at start.
#include "kalvor/refdata/RefdataCommands.h"

namespace {

const bool g_registered = [] {
    RegisterRefdataParts();
    return true;
}();

} // namespace
