#pragma once
// CKalvorView: the view of a customer window, a form whose only control is the tab control with the
// customer's six pages. When the window opens it hands the document's ids to the tab control, which
// shows the customer data page, and takes the document's title as its caption.
//
// Object name: "KalvorView"; the tab control "tabCtrl".
#include <QWidget>

class CKalvorDoc;
class CKundenTabCtrl;

class CKalvorView : public QWidget {
    Q_OBJECT
public:
    explicit CKalvorView(CKalvorDoc* document, QWidget* parent = nullptr);

    CKalvorDoc* GetDocument() const { return m_document; }
    CKundenTabCtrl* GetTabCtrl() const { return m_tabCtrl; }

    // Once, when the window is opened: the tabs, the document's ids (this shows the first page), the
    // caption, and the frame fitted to the form.
    void OnInitialUpdate();

    // Puts the keyboard focus into the shown page's first field (the field the page chose, else the
    // first one that takes the focus), so that typing goes into this customer and no other.
    void FocusFirstField();

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    CKalvorDoc* m_document;
    CKundenTabCtrl* m_tabCtrl;
};
