#pragma once
// CKalvorDoc: the document of a customer window. It holds no data of its own and reads no file: its path
// is the customer key (CustomerKey.h), which carries the ids of the customer's rows and his name; the
// document takes them apart when it is opened and hands them to the view, whose pages load and save the
// data themselves. A new document (no path) is a new customer that is not yet in the database.
//
// Closing asks the pages first: the customer data page saves what was changed (and may refuse, when the
// user wants to correct what its checks found), the employer page saves its input. A window whose
// customer another workstation deleted asks nothing and saves nothing: it closes. Only a close that
// goes through tells the customer list that the customer is no longer open. The user's close button
// takes the same road, so a refusal keeps the window open. A dialog of another part of the program that
// finds the customer deleted says so itself and raises the application event KundeAnderswoGeloescht: the
// window then closes as deleted.
#include "kalvor/shell/DocumentFrame.h"

#include "platform/CString.h"

#include <QPointer>

class CKalvorView;
class QMdiArea;

class CKalvorDoc : public CDocument {
    Q_OBJECT
public:
    explicit CKalvorDoc(QObject* parent = nullptr);

    // A new customer: the title "Neuer Kunde". Always true.
    bool OnNewDocument();
    // Reads the ids and names from the key in path instead of a file; the title "Nachname, Vorname".
    // Always true.
    bool OnOpenDocument(const CString& path);
    // Asks the pages to save; when they agree, tells the customer list and closes the window.
    void OnCloseDocument() override;

    // Another workstation deleted the customer: from now on the pages save nothing.
    void SetKundeGone() { m_bKundeGone = true; }
    bool IsKundeGone() const { return m_bKundeGone; }
    // Marks the customer gone and closes the window, with the customer list told as after any close: its
    // running dialogs end first, as after "Abbrechen", and the window goes once the event loop that ran
    // below them runs again (no page's handler and no dialog of it under way; see gui/WindowClose.h).
    void CloseAsDeleted();

    CString GetVorname() const override { return m_strVorname; }
    CString GetNachname() const override { return m_strNachname; }

    // The title, shown as the window's caption.
    void SetTitle(const CString& title);
    // The customer's names as stored now (another workstation renamed him): the window's title and the
    // names it is known by follow; its path stays, so that opening him again finds this window.
    void FollowNames(const CString& vorname, const CString& nachname);
    void SetView(CKalvorView* view) { m_view = view; }
    CKalvorView* GetView() const { return m_view; }

    // The customer data page inserted the new customer: the document takes his ids and names, its title
    // and a path of his key, so that opening him from the customer list finds this window.
    void OnKundeAngelegt(int kdId, int pid, const CString& vorname, const CString& nachname);

    // Read by the view. The ids are -1 until a key or a saved customer sets them.
    CString m_strKdId; // the KdId part as it stood in the key
    int m_nKdId = -1;
    int m_nAgId = -1;
    int m_nAnId = -1;
    int m_nPid = -1;
    CString m_strTitle;
    CString m_strVorname;
    CString m_strNachname;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pages' part of closing; true when the window may close. Asked once: a close that went
    // through is not asked again when the window then goes.
    bool PagesAgreeToClose();

    QPointer<CKalvorView> m_view;
    bool m_bPagesAgreed = false;
    bool m_bKundeGone = false;
};

// The kind of document the customer windows are: "Kunde", "Kalvor Datei (*.psn)", paths ending in ".psn".
DocumentTemplate CustomerDocumentTemplate();
// Registers it with the main frame; the customer list and the new-document command then open customers.
void RegisterCustomerDocuments(IDocumentFrame& frame);
// Makes the customer document of the path (empty: a new customer) with its window in the area.
CKalvorDoc* OpenCustomerDocument(const CString& path, QMdiArea* area);
// Makes the customer's window the active one, in front of the others, with the focus in its first field.
void BringCustomerWindowToFront(CKalvorDoc* document);
// The path under which the frame opens a customer: the key with the template's extension, since the
// frame picks the kind of document by the path's ending. The key's reader stops at its ">".
CString CustomerDocumentPath(int kdId, const CString& vorname, const CString& nachname, int agId, int anId, int pid);
