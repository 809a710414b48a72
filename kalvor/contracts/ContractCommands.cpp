/*
 * Registers two dialog runners under the keys 4 and 6, each a RunLineDialog instance for its
 * dialog class.
 */
#include "kalvor/contracts/ContractCommands.h"

#include "kalvor/contracts/RechtsschutzversicherungDlg.h"
#include "kalvor/contracts/SchutzbriefDlg.h"
#include "kalvor/shell/LineDialogs.h"

void RegisterContractParts()
{
    linedialogs::Register(4, RunLineDialog<CRechtsschutzversicherungDlg>);
    linedialogs::Register(6, RunLineDialog<CSchutzbriefDlg>);
}
