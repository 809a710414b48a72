#pragma once
// CDatenquelleDlg: lets the user pick one of the ODBC data sources configured on this computer (the
// user's and the system's), for the options' local database. The driver manager has no chooser of its
// own here, so the program lists them itself.
//
// OK is enabled while a data source is selected; a double click chooses it too. Object names: "list"
// (columns name and driver), "empty" (the note shown when none is configured), "ok", "cancel".
#include "gui/KalvorDialog.h"

#include "platform/CString.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class CDatenquelleDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CDatenquelleDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // In: the data source to select when the list is shown. Out, after OK: the chosen one.
    CString m_strDataSource;
    // Out, after OK: the user stored with the chosen data source; empty when it names none.
    CString m_strUser;

protected:
    void OnInitDialog() override;
    bool InitOnEveryShow() const override { return true; }

private:
    void FillList();
    void OnOK();

    QTreeWidget* m_list;
    QLabel* m_empty;
    QPushButton* m_ok;
};
