#pragma once
// CVersicherungsstatiDlg: "Versicherrungsstati", the contract statuses that a contract chooses from (table
// VStati). The main frame runs it from Extras. "Übernehmen" comes with the first typed character; a new
// status is inserted without reading its key back; after a store or a delete the field is closed and the
// focus is on "OK". See CListEditorDlg.
#include "kalvor/shell/ListEditorDlg.h"

class CVersicherungsstatiDlg : public CListEditorDlg {
    Q_OBJECT
public:
    explicit CVersicherungsstatiDlg(QWidget* parent = nullptr);
};
