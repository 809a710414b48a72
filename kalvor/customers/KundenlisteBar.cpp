/*
 * Hosts the customer list panel, ties its size to the bar's and hands requests on to it.
 * CreatePanel has to run first: while m_panel is null, sizing and requests do nothing.
 */
#include "kalvor/customers/KundenlisteBar.h"

#include "kalvor/customers/KundenlistePanel.h"

#include <QResizeEvent>

CKundenlisteBar::CKundenlisteBar(QWidget* parent) : QWidget(parent)
{
    setObjectName("kundenlisteBarWidget");
    setMinimumWidth(kWidth);
}

CKundenlisteBar::~CKundenlisteBar()
{
    // The panel goes first, while the bar it may still call on exists.
    delete m_panel.data();
}

void CKundenlisteBar::CreatePanel()
{
    // A second call keeps the existing panel.
    if (m_panel)
        return;
    m_panel = new CKundenlistePanel(this);
    m_panel->move(0, 0);
    // A bar 210 wide and 10 high gives a panel of 205 by 0; std::max keeps a small bar from asking
    // for a negative size.
    m_panel->resize(std::max(0, width() - kPanelWidthLess), std::max(0, height() - kPanelHeightLess));
    m_panel->OnInitDialog();
    m_panel->show();
}

CKundenlistePanel* CKundenlisteBar::Panel() const
{
    return m_panel;
}

void CKundenlisteBar::ResizePanel()
{
    if (m_panel)
        m_panel->resize(std::max(0, width() - kPanelWidthLess), std::max(0, height() - kPanelHeightLess));
}

void CKundenlisteBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizePanel();
}

void CKundenlisteBar::UnmarkKunde(const CString& vorname, const CString& nachname, const CString& kdIdText)
{
    if (m_panel)
        m_panel->UnmarkKunde(vorname, nachname, kdIdText);
}

void CKundenlisteBar::DeleteKunde(int kdId)
{
    if (m_panel)
        m_panel->DeleteKunde(kdId);
}

void CKundenlisteBar::RefreshList()
{
    if (m_panel)
        m_panel->RefreshKundenliste();
}

CKundenlisteBar* InstallKundenlisteBar(IDocumentFrame& frame)
{
    auto* bar = new CKundenlisteBar;
    bar->CreatePanel();
    frame.SetKundenlisteWidget(bar);
    // CreatePanel sized the panel before the frame took the bar, so it is fitted again here.
    bar->ResizePanel();
    return bar;
}
