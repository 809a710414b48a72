#include "kalvor/contracts/ContractCommands.h"

#include "kalvor/contracts/RechtsschutzversicherungDlg.h"
#include "kalvor/contracts/SchutzbriefDlg.h"
#include "kalvor/contracts/WohngebaeudeDlg.h"
#include "kalvor/shell/LineDialogs.h"

void RegisterContractParts()
{
    linedialogs::Register(4, RunLineDialog<CRechtsschutzversicherungDlg>);
    linedialogs::Register(5, RunLineDialog<CWohngebaeudeDlg>);
    linedialogs::Register(6, RunLineDialog<CSchutzbriefDlg>);
}
