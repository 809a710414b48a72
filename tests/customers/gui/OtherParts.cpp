// The customer windows open the company dialog, the outgoing-mail entry and the letter selection through
// the window registry, and show the contract list as a registered page; the tests register those parts as
// the program does at start.
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/refdata/RefdataCommands.h"

namespace {

const bool g_registered = [] {
    RegisterCustomerPages();
    RegisterDocumentParts();
    RegisterRefdataParts();
    return true;
}();

} // namespace
