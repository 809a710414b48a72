/*
 * Hands the shared list editor its data service, a caption and an empty field label;
 * CListEditorDlg supplies the behaviour.
 */
#include "kalvor/personal/ProgressionsstaffelnDlg.h"

#include "kalvor/data/ProgressionService.h"

CProgressionsstaffelnDlg::CProgressionsstaffelnDlg(QWidget* parent)
    : CListEditorDlg(std::make_unique<CProgressionService>(),
                     {.caption = QStringLiteral("Progressionsstaffeln"), .label = {}, .offerEmptyNew = false}, parent)
{
    setObjectName("ProgressionsstaffelnDlg");
}
