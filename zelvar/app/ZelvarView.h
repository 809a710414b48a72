#pragma once
// CZelvarView: the content of a user window, a tab bar with "Allgemein" and one tab per watched table
// of the document's rights. Only the page of the chosen tab exists; the others are made anew when their
// tab is chosen.
#include "platform/CString.h"

#include <QPointer>
#include <QWidget>

class CZelvarDoc;
class QTabBar;

class CZelvarView : public QWidget {
    Q_OBJECT
public:
    CZelvarView(CZelvarDoc* doc, QWidget* parent = nullptr);

    CZelvarDoc* GetDocument() const { return m_doc; }
    QWidget* CurrentPage() const { return m_page; }

    void OnInitialUpdate();
    void ShowGeneralPage();
    void ShowTablePage(const CString& table);

private:
    void OnSelchangeTab(int index);
    void Show(QWidget* page);

    CZelvarDoc* m_doc;
    QTabBar* m_tabs;
    QWidget* m_area;
    QPointer<QWidget> m_page;
};
