#include "kalvor/contracts/ContractCommands.h"

#include "kalvor/contracts/KfzVersicherungDlg.h"
#include "kalvor/shell/LineDialogs.h"

void RegisterContractParts()
{
    linedialogs::Register(1, RunLineDialog<CKfzVersicherungDlg>);
}
