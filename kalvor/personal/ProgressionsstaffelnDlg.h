#pragma once
// CProgressionsstaffelnDlg: "Progressionsstaffeln", the list of the progression scales that an accident
// contract chooses for each insured person (table Progression). The main frame runs it from Extras
// "P&rogressionsstaffeln". The field has no label; "Übernehmen" appears after "Neu" only once a name
// is typed. See CListEditorDlg.
#include "kalvor/shell/ListEditorDlg.h"

class CProgressionsstaffelnDlg : public CListEditorDlg {
    Q_OBJECT
public:
    explicit CProgressionsstaffelnDlg(QWidget* parent = nullptr);
};
