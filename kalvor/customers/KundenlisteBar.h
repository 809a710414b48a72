#pragma once
// CKundenlisteBar: the bar on the left side of the main window that hosts the customer list. It makes
// the list panel, keeps it 5 pixels narrower and 15 pixels lower than itself, and passes on the three
// requests that the main frame receives from other windows: take a closed customer's mark off, delete a
// customer, read the list again.
//
// Object name "kundenlisteBarWidget"; its panel: "kundenlistePanel".
#include "kalvor/shell/DocumentFrame.h"

#include <QPointer>
#include <QWidget>

class CKundenlistePanel;

class CKundenlisteBar : public QWidget, public IKundenliste {
    Q_OBJECT
public:
    // The bar's width: its template is 139 dialog units wide.
    static constexpr int kWidth = 210;
    static constexpr int kPanelWidthLess = 5;
    static constexpr int kPanelHeightLess = 15;

    explicit CKundenlisteBar(QWidget* parent = nullptr);
    ~CKundenlisteBar() override;

    // Makes the panel (which reads the customers) at the bar's top left corner and sizes it.
    void CreatePanel();
    // Sizes the panel to the bar's current size, without moving it.
    void ResizePanel();

    void UnmarkKunde(const CString& vorname, const CString& nachname, const CString& kdIdText) override;
    void DeleteKunde(int kdId) override;
    void RefreshList() override;

    // The panel once CreatePanel has made it, else null.
    CKundenlistePanel* Panel() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<CKundenlistePanel> m_panel;
};

// Puts a customer list bar with its panel into the frame's left dock; the frame then passes its
// requests on to it. Called once the user is logged in, so that the list can read the customers.
CKundenlisteBar* InstallKundenlisteBar(IDocumentFrame& frame);
