#pragma once
// CNationalitaetenDlg: "Nationalitaeten", the nationalities that a customer's person chooses from (table
// Nationalitaeten). The main frame runs it from Extras.
// A new entry has the key -1 until it is stored; "Übernehmen" comes with the first typed character, and
// the focus and the default button stay where they are after "Neu", a store and a delete. The field is
// closed after a store and stays open after a delete. See CListEditorDlg.
#include "kalvor/shell/ListEditorDlg.h"

class CNationalitaetenDlg : public CListEditorDlg {
    Q_OBJECT
public:
    explicit CNationalitaetenDlg(QWidget* parent = nullptr);
};
