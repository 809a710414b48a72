/*
 * Turns the conflicts of a save into one warning box with their own message text; without any it
 * opens nothing and returns false.
 */
#include "kalvor/shell/EditConflictBox.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"

bool ShowEditConflicts(QWidget* parent, const SEditConflicts& conflicts)
{
    if (conflicts.Empty())
        return false;
    ShowNotice(parent, "konfliktBox", QMessageBox::Warning, ToQ(LoadStr(kTextAchtungCaption)), ToQ(conflicts.Message()));
    return true;
}
