/*
 * Sets up the shared list editor for table Nationalitaeten through the service and options given
 * to CListEditorDlg, which does the editing.
 */
#include "kalvor/refdata/NationalitaetenDlg.h"

#include "kalvor/data/NationalitaetenService.h"

// An unstored entry is marked by -1 here but by 0 in CKundenartenDlg, so code shared by both must
// not assume one value.
CNationalitaetenDlg::CNationalitaetenDlg(QWidget* parent)
    : CListEditorDlg(std::make_unique<CNationalitaetenService>(),
                     {.caption = QStringLiteral("Nationalitaeten"),
                      .label = {},
                      .offerEmptyNew = false,
                      .newKey = -1,
                      .defaultAfterNew = ETarget::Unchanged,
                      .insertReadsKey = true,
                      .fieldOpenAfterStore = false,
                      .fieldOpenAfterDelete = true,
                      .focusAfterStore = ETarget::Unchanged,
                      .okAfterDelete = false},
                     parent)
{
    setObjectName("NationalitaetenDlg");
}
