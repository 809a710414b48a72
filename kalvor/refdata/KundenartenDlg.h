#pragma once
// CKundenartenDlg: "Kundenarten", the kinds of customer that a customer chooses from (table Kundenart). The
// main frame runs it from Extras. "Neu" offers "Übernehmen" at once; after a store or a delete the field is
// closed and the focus is on "OK". See CListEditorDlg.
#include "kalvor/shell/ListEditorDlg.h"

class CKundenartenDlg : public CListEditorDlg {
    Q_OBJECT
public:
    explicit CKundenartenDlg(QWidget* parent = nullptr);
};
