#include "kalvor/contracts/ContractCommands.h"

void RegisterContractParts()
{
}
