/*
 * Sets up the shared list editor for table Kundenart: the constructor hands CListEditorDlg the
 * service and the options that differ between such dialogs, and the editing itself runs in that
 * base class.
 */
#include "kalvor/refdata/KundenartenDlg.h"

#include "kalvor/data/KundenartService.h"

CKundenartenDlg::CKundenartenDlg(QWidget* parent)
    : CListEditorDlg(std::make_unique<CKundenartService>(),
                     {.caption = QStringLiteral("Kundenarten"),
                      .label = {},
                      .offerEmptyNew = true,
                      .newKey = 0,
                      .defaultAfterNew = ETarget::Ok,
                      .insertReadsKey = true,
                      .fieldOpenAfterStore = false,
                      .fieldOpenAfterDelete = false,
                      .focusAfterStore = ETarget::Ok,
                      .okAfterDelete = true},
                     parent)
{
    // Runs after the base constructor, so this name replaces one set there.
    setObjectName("KundenartenDlg");
}
