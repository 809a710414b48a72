#pragma once
// What the windows of the work area need of the frame that holds them: the documents and their kinds,
// and the place of the customer list. The main frame implements it; the parts of the program that put
// documents or the customer list into it see only this, never the frame itself.
#include "platform/CString.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QWidget;

// A document shown in a window of the work area; the customer and report documents derive from it.
// The window belongs to the document: closing the window closes the document, and OnCloseDocument
// closes the window.
class CDocument : public QObject {
    Q_OBJECT
public:
    explicit CDocument(QObject* parent = nullptr);

    const CString& GetPathName() const { return m_strPathName; }
    void SetPathName(const CString& path) { m_strPathName = path; }

    QMdiSubWindow* GetFrame() const { return m_frame; }
    // The window is deleted when it is closed.
    void SetFrame(QMdiSubWindow* frame);

    // The names of a customer document (first name, surname); empty for other documents.
    virtual CString GetVorname() const { return {}; }
    virtual CString GetNachname() const { return {}; }

    // Saves the document (Ctrl+S); false when it has nothing to save.
    virtual bool DoFileSave() { return false; }

    // Closes the window and deletes the document once control returns to the event loop. From then on
    // the document is no longer open.
    virtual void OnCloseDocument();
    bool IsOpen() const { return !m_bClosed; }

private:
    CString m_strPathName;
    QPointer<QMdiSubWindow> m_frame;
    bool m_bClosed = false;
};

// A kind of document that the frame can open: registered by the window's own part of the program.
struct DocumentTemplate {
    QString name;      // offered by the new-document choice: "Kunde", "Bericht"
    QString filter;    // of the open-file dialog: "Kalvor Datei (*.psn)"
    QString extension; // how the paths of this kind end: ".psn"
    // Makes the document of the path (an empty path: a new document) with its window in the area, or
    // returns null after saying why.
    std::function<CDocument*(const CString& path, QMdiArea* area)> open;
    // While a document of this kind is the active one, the frame's "&Datei" menu holds the entries this
    // puts into the emptied menu, then "&Beenden". Unset: the frame's own "&Datei" menu.
    std::function<void(CDocument* document, QMenu* menu)> fileMenu;
};

// What the frame passes on to the customer list. The widget put into the customer list bar implements it.
class IKundenliste {
public:
    virtual ~IKundenliste() = default;
    virtual void UnmarkKunde(const CString& vorname, const CString& nachname, const CString& kdIdText) = 0;
    virtual void DeleteKunde(int kdId) = 0;
    virtual void RefreshList() = 0;
};

class IDocumentFrame {
public:
    // Registers a kind of document; the first one registered is the customer document.
    virtual void RegisterDocumentTemplate(DocumentTemplate documentTemplate) = 0;
    // The open documents in the order they were opened.
    virtual std::vector<CDocument*> OpenDocuments() const = 0;
    virtual void CloseAllDocuments() = 0;
    // Opens the path with the kind of document its extension names; when the path is open already,
    // activates that document's window and returns it. Null when nothing opened (with a message).
    virtual CDocument* OpenDocument(const CString& path) = 0;
    // Opens the path like OpenDocument and closes the document again at once: a report writes its output
    // file without keeping a window.
    void OpenAndCloseDocument(const CString& path);
    // The customer list bar gets its widget; when the widget implements IKundenliste, the frame passes
    // the customer list's requests on to it.
    virtual void SetKundenlisteWidget(QWidget* widget) = 0;

protected:
    ~IDocumentFrame() = default;
};

// The main frame while it exists, else null.
IDocumentFrame* GetDocumentFrame();
