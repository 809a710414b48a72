#include "kalvor/contracts/ContractCommands.h"

#include "kalvor/contracts/HaftpflichtversicherungDlg.h"
#include "kalvor/contracts/HausratversicherungDlg.h"
#include "kalvor/contracts/KfzVersicherungDlg.h"
#include "kalvor/contracts/RechtsschutzversicherungDlg.h"
#include "kalvor/contracts/SchutzbriefDlg.h"
#include "kalvor/contracts/VertraegePage.h"
#include "kalvor/contracts/WohngebaeudeDlg.h"
#include "kalvor/shell/LineDialogs.h"
#include "kalvor/shell/WindowRegistry.h"

#include <memory>

void RegisterContractParts()
{
    RegisterPage(kVertraegePage, [] { return std::make_unique<CVertraegePage>(); });
    linedialogs::Register(1, RunLineDialog<CKfzVersicherungDlg>);
    linedialogs::Register(2, RunLineDialog<CHausratversicherungDlg>);
    linedialogs::Register(3, RunLineDialog<CHaftpflichtversicherungDlg>);
    linedialogs::Register(4, RunLineDialog<CRechtsschutzversicherungDlg>);
    linedialogs::Register(5, RunLineDialog<CWohngebaeudeDlg>);
    linedialogs::Register(6, RunLineDialog<CSchutzbriefDlg>);
}
