#pragma once
// CFondsDlg: "Fonds", the list of the investment funds from which a unit-linked life contract's portfolio
// chooses (table Fonds). The main frame runs it from Extras "Fonds". The field has the label "Fonds";
// "Neu" offers "Übernehmen" at once, so a fund may be entered without a name. See CListEditorDlg.
#include "kalvor/shell/ListEditorDlg.h"

class CFondsDlg : public CListEditorDlg {
    Q_OBJECT
public:
    explicit CFondsDlg(QWidget* parent = nullptr);
};
