#include "kalvor/contracts/ContractCommands.h"

#include "kalvor/contracts/VertraegePage.h"
#include "kalvor/shell/WindowRegistry.h"

void RegisterContractParts()
{
    RegisterPage(kVertraegePage, [] { return std::make_unique<CVertraegePage>(); });
}
