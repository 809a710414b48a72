#include "kalvor/personal/PersonalCommands.h"

#include "kalvor/personal/FondsDlg.h"
#include "kalvor/personal/KrankenversicherungDlg.h"
#include "kalvor/personal/LebensversicherungDlg.h"
#include "kalvor/personal/ProgressionsstaffelnDlg.h"
#include "kalvor/personal/UnfallversicherungDlg.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/LineDialogs.h"

void RegisterPersonalParts()
{
    // Extras - Fonds and Progressionsstaffeln: each list writes its table at once, nothing is handed back.
    SetCommandHandler(ID_EXTRAS_FONDS, [] { CFondsDlg().DoModal(); });
    SetCommandHandler(ID_EXTRAS_PROGRESSIONSSTAFFELN, [] { CProgressionsstaffelnDlg().DoModal(); });
    // The life line's details; it gives its total premium back to the contract editor.
    linedialogs::Register(7, RunLebensversicherungDlg);
    // Line 8, accident: its premium goes back to the contract editor.
    linedialogs::Register(8, RunLineDialog<CUnfallversicherungDlg>);
    // The health line's details; its total of the contributions goes back as the premium.
    linedialogs::Register(9, RunKrankenversicherungDlg);
}
