#pragma once
// CArbeitsverhaeltnisseDlg: "Arbeitsverhältnisse", the kinds of employment that a customer's person chooses
// from (table Arbeitsverhaeltnis). The main frame runs it from Extras. "Neu" offers "Übernehmen" at once
// and makes it the default button; after a store or a delete the field stays open for the next entry, the
// focus in it after a store. See CListEditorDlg.
#include "kalvor/shell/ListEditorDlg.h"

class CArbeitsverhaeltnisseDlg : public CListEditorDlg {
    Q_OBJECT
public:
    explicit CArbeitsverhaeltnisseDlg(QWidget* parent = nullptr);
};
