#include "kalvor/contracts/ContractCommands.h"

#include "kalvor/contracts/WohngebaeudeDlg.h"
#include "kalvor/shell/LineDialogs.h"

void RegisterContractParts()
{
    linedialogs::Register(5, RunLineDialog<CWohngebaeudeDlg>);
}
