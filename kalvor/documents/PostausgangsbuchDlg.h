#pragma once
// CPostausgangsbuchDlg: "Postausgangsbuch", the outgoing mail of all customers. It shows the outgoing-mail
// list of the customer part (the page kKundeninfoPage of the window registry) in the group box
// "Postausgänge", not bound to one customer; adding, opening and deleting entries are the page's own.
//
// Object names: the dialog "PostausgangsbuchDlg", the group box "postausgaenge"; the page's window inside it.
#include "gui/KalvorDialog.h"

#include <memory>

class CKundenPage;
class QGroupBox;

class CPostausgangsbuchDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CPostausgangsbuchDlg(QWidget* parent = nullptr);
    ~CPostausgangsbuchDlg() override;

    int DoModal() { return exec(); }

    // The page while the dialog has made it, else null.
    CKundenPage* Page() const { return m_page.get(); }

protected:
    void OnInitDialog() override;

private:
    void WidenForColumns();

    QGroupBox* m_postausgaenge;
    std::unique_ptr<CKundenPage> m_page;
};
