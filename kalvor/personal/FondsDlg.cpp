/*
 * Sets up the shared list editor for the funds by handing it the service for their data and its
 * options.
 */
#include "kalvor/personal/FondsDlg.h"

#include "kalvor/data/FondsService.h"

CFondsDlg::CFondsDlg(QWidget* parent)
    : CListEditorDlg(std::make_unique<CFondsService>(),
                     {.caption = QStringLiteral("Fonds"),
                      .label = QStringLiteral("Fonds"),
                      .offerEmptyNew = true,
                      .defaultAfterNew = ETarget::Apply},
                     parent)
{
    setObjectName("FondsDlg");
}
