/*
 * Shows one user document as a tab bar above a single page. The first tab is the general page, and
 * each further tab stands for a table in the document's rights, so these must be loaded before
 * OnInitialUpdate. A tab change builds a new page and deletes the old one, so a page keeps no
 * state between visits.
 */
#include "zelvar/app/ZelvarView.h"

#include "gui/QtText.h"
#include "zelvar/app/TableInfoDlg.h"
#include "zelvar/app/UserInfoDlg.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QTabBar>
#include <QVBoxLayout>

CZelvarView::CZelvarView(CZelvarDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("benutzerAnsicht"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("reiter"));
    m_tabs->setExpanding(false);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("seitenBereich"));
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_area, 1);
}

void CZelvarView::OnInitialUpdate()
{
    if (g_bConnected == 0)
        return;
    // QTabBar emits currentChanged when its first tab is added. The signals stay blocked while the
    // bar is filled, and the first page is shown directly.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->addTab(QStringLiteral("Allgemein"));
    for (const auto& [table, rights] : m_doc->GetRights())
        m_tabs->addTab(ToQ(table));
    m_tabs->setCurrentIndex(0);
    ShowGeneralPage();
    connect(m_tabs, &QTabBar::currentChanged, this, &CZelvarView::OnSelchangeTab);
}

void CZelvarView::Show(QWidget* page)
{
    QPointer<QWidget> previous = m_page;
    if (previous)
        previous->hide();
    m_area->layout()->addWidget(page);
    page->show();
    m_page = page;
    if (previous)
        delete previous;
}

void CZelvarView::ShowGeneralPage()
{
    Show(new CUserInfoDlg(m_doc, m_area));
}

void CZelvarView::ShowTablePage(const CString& table)
{
    Show(new CTableInfoDlg(m_doc, table, m_area));
}

void CZelvarView::OnSelchangeTab(int index)
{
    // Qt reports -1 when no tab is current, which also falls to the general page. For the others
    // the tab's text serves as the table name.
    if (index <= 0)
        ShowGeneralPage();
    else
        ShowTablePage(CString(m_tabs->tabText(index).toStdString()));
}
