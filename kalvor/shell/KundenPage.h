#pragma once
// CKundenPage: a tab page of the customer window. The tab control owns the page object for the window's
// whole life but makes the page's window only while its tab is chosen: Create builds and fills it,
// DestroyWindow takes it down when another tab is chosen. What a page must keep between two visits (the
// ids it was given, the rows it created) lives in the object; what it shows lives in the window.
//
// The customer part makes its own pages; the pages of other parts (the contracts, the resubmissions) are
// registered with the window registry under the name of their tab and learn the customer through
// SetKunde.
#include <QPointer>
#include <QWidget>

class CKundenPage {
public:
    CKundenPage() = default;
    CKundenPage(const CKundenPage&) = delete;
    CKundenPage& operator=(const CKundenPage&) = delete;
    // Deletes a window that still exists without the leaving step: the customer window is being torn
    // down, and its document has asked the pages to save before that.
    virtual ~CKundenPage();

    // Makes the window as a child of parent (OnCreate) and fills it (OnInitDialog). False when no
    // window could be made; then nothing else has happened.
    bool Create(QWidget* parent);
    // The page's leaving step (OnDestroy), then the window goes; nothing without a window.
    void DestroyWindow();
    // The window while it exists, else null.
    QWidget* GetWindow() const { return m_window; }

    // The customer the page shows (-1: none, or one not saved yet) and the mode its windows open their
    // dialogs in (1: from the customer window). Given before each Create by whoever hosts a registered page.
    virtual void SetKunde(int kdId, int mode)
    {
        (void)kdId;
        (void)mode;
    }
    // Reads again what the window shows, when the data behind it changed elsewhere; nothing without a
    // window.
    virtual void Refresh() {}

protected:
    // Builds the window; null when it cannot be made.
    virtual QWidget* OnCreate(QWidget* parent) = 0;
    // Fills the window once it is the page's (GetWindow is set).
    virtual void OnInitDialog() {}
    // Runs while the window still exists, before it is deleted.
    virtual void OnDestroy() {}

private:
    QPointer<QWidget> m_window;
};

// The window of a page whose function is still to come: its title and the program's "not available"
// notice (object name "notice"). The window gets objectName.
QWidget* CreateNotAvailablePage(QWidget* parent, const char* objectName, const QString& title);
