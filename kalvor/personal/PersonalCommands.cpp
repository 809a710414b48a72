#include "kalvor/personal/PersonalCommands.h"

#include "kalvor/personal/FondsDlg.h"
#include "kalvor/personal/LebensversicherungDlg.h"
#include "kalvor/personal/ProgressionsstaffelnDlg.h"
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
}
