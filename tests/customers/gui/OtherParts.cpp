// The customer windows open the company dialog, the outgoing-mail entry and the letter selection through
// the window registry; the tests register those parts as the program does at start.
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/refdata/RefdataCommands.h"

namespace {

const bool g_registered = [] {
    RegisterDocumentParts();
    RegisterRefdataParts();
    return true;
}();

} // namespace
