#include "kalvor/contracts/ContractCommands.h"

#include "kalvor/contracts/HausratversicherungDlg.h"
#include "kalvor/shell/LineDialogs.h"

void RegisterContractParts()
{
    linedialogs::Register(2, RunLineDialog<CHausratversicherungDlg>);
}
