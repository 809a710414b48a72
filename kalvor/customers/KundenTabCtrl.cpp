#include "kalvor/customers/KundenTabCtrl.h"

#include "gui/QtText.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QMessageBox>
#include <QTabBar>
#include <QVBoxLayout>

CKundenTabCtrl::CKundenTabCtrl(QWidget* parent)
    : QWidget(parent)
    , m_tabBar(new QTabBar(this))
    , m_display(new QWidget(this))
    , m_vertraege(MakePage(kVertraegePage))
    , m_wiedervorlage(MakePage(kWiedervorlagePage))
{
    setObjectName("tabCtrl");
    m_tabBar->setObjectName("tabBar");
    m_tabBar->setExpanding(false);
    // Every tab stays in sight: the window is made wide enough for them.
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setDrawBase(true);
    m_display->setObjectName("display");
    auto* displayLayout = new QVBoxLayout(m_display);
    displayLayout->setContentsMargins(4, 4, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_display, 1);
    connect(m_tabBar, &QTabBar::currentChanged, this, &CKundenTabCtrl::OnSelChange);
}

// The page objects go before the widgets: each takes its window with it, without saving (the document
// has had the pages save before the customer window is torn down).
CKundenTabCtrl::~CKundenTabCtrl() = default;

void CKundenTabCtrl::InsertTabs()
{
    // Adding the first tab selects it: that is no choice of the user's.
    m_bReselecting = true;
    for (const char* text :
         {"Kundendaten", "Arbeitgeber", "Angehörige", kVertraegePage, kWiedervorlagePage, "Kundeninfo"})
        m_tabBar->addTab(ToQ(text));
    m_tabBar->setCurrentIndex(kKundendaten);
    m_bReselecting = false;
}

void CKundenTabCtrl::SetKdId(int kdId)
{
    m_nKdId = kdId;
    CreateKundendatenPage();
}

CKundendatenPage* CKundenTabCtrl::GetKundendatenPage()
{
    return m_kundendaten.GetWindow() ? &m_kundendaten : nullptr;
}

CArbeitgeberPage* CKundenTabCtrl::GetArbeitgeberPage()
{
    return m_arbeitgeber.GetWindow() ? &m_arbeitgeber : nullptr;
}

bool CKundenTabCtrl::Show(CKundenPage& page)
{
    if (!page.Create(m_display))
        return false;
    m_display->layout()->addWidget(page.GetWindow());
    m_current = &page;
    RepositionPage();
    return true;
}

bool CKundenTabCtrl::CreateKundendatenPage()
{
    m_kundendaten.m_nKdId = m_nKdId;
    m_kundendaten.m_nPid = m_nPid;
    return Show(m_kundendaten);
}

bool CKundenTabCtrl::CreateArbeitgeberPage()
{
    m_arbeitgeber.m_nKdId = m_nKdId;
    m_arbeitgeber.m_nAgId = m_nAgId;
    return Show(m_arbeitgeber);
}

bool CKundenTabCtrl::CreateAngehoerigePage()
{
    m_angehoerige.m_nPid = m_nPid;
    m_angehoerige.m_nAnId = m_nAnId;
    m_angehoerige.m_nKdId = m_nKdId;
    return Show(m_angehoerige);
}

bool CKundenTabCtrl::CreateVertraegePage()
{
    m_vertraege->SetKunde(m_nKdId, 1);
    return Show(*m_vertraege);
}

bool CKundenTabCtrl::CreateWiedervorlagePage()
{
    // The list of this customer alone, and the resubmissions it opens belong to him.
    m_wiedervorlage->SetKunde(m_nKdId, 1);
    return Show(*m_wiedervorlage);
}

bool CKundenTabCtrl::CreateKundeninfoPage()
{
    m_kundeninfo.m_nKdId = m_nKdId;
    m_kundeninfo.m_nMode = 1;
    return Show(m_kundeninfo);
}

void CKundenTabCtrl::RepositionPage()
{
    if (!m_current || !m_current->GetWindow())
        return;
    QWidget* window = m_current->GetWindow();
    if (window->parentWidget() != m_display)
        m_display->layout()->addWidget(window);
    window->show();
    window->update();
}

void CKundenTabCtrl::SelectFirstTab()
{
    // Only the selection moves back: the first tab's page is still shown.
    m_bReselecting = true;
    m_tabBar->setCurrentIndex(kKundendaten);
    m_bReselecting = false;
}

bool CKundenTabCtrl::LeaveKundendaten()
{
    CKundendatenPage& page = m_kundendaten;
    if (page.m_nKdId < 1) {
        if (!page.ValidateKunde())
            return false;
        if (page.IsAbandoned()) {
            QMessageBox box(
                QMessageBox::NoIcon, ToQ(LoadStr(kTextAppTitle)),
                QStringLiteral("Es wurden keine Kundendaten angegeben, Bitte nachholen oder Maske schliessen"),
                QMessageBox::Ok, this);
            box.setObjectName("keineKundendatenBox");
            box.exec();
            return false;
        }
        // The other pages create rows that belong to the customer: without his row they must not start.
        if (!page.SaveKunde())
            return false;
        m_nKdId = page.m_nKdId;
        m_nPid = page.m_nPid;
        if (onKundeAngelegt)
            onKundeAngelegt();
    }
    if (!page.SaveOnClose())
        return false;
    m_nKdId = page.m_nKdId;
    m_nPid = page.m_nPid;
    return true;
}

void CKundenTabCtrl::DestroyCurrentPage()
{
    CKundenPage* page = m_current;
    m_current = nullptr;
    if (!page)
        return;
    page->DestroyWindow();
    // The relatives page saves its row as its window goes, and only then knows its key.
    if (page == &m_angehoerige)
        m_nAnId = m_angehoerige.m_nAnId;
}

void CKundenTabCtrl::CloseCurrentPage()
{
    if (m_current == &m_arbeitgeber)
        m_nAgId = m_arbeitgeber.m_nAgId;
    DestroyCurrentPage();
}

bool CKundenTabCtrl::KundeGone() const
{
    return m_kundendaten.IsKundeGone() || m_arbeitgeber.IsKundeGone() || m_angehoerige.IsKundeGone();
}

void CKundenTabCtrl::DiscardPages()
{
    m_kundendaten.SetKundeGone();
    m_arbeitgeber.SetKundeGone();
    m_angehoerige.SetKundeGone();
    DestroyCurrentPage();
}

void CKundenTabCtrl::OnSelChange(int index)
{
    if (m_bReselecting)
        return;
    if (m_current) {
        if (m_current == &m_kundendaten) {
            if (!LeaveKundendaten() && !KundeGone()) {
                SelectFirstTab();
                return;
            }
        } else if (m_current == &m_arbeitgeber) {
            if (m_arbeitgeber.CheckArbeitgeberEingabe())
                m_arbeitgeber.SaveArbeitgeber();
            m_nAgId = m_arbeitgeber.m_nAgId;
        }
        if (KundeGone()) {
            DiscardPages();
            return;
        }
        DestroyCurrentPage();
        // The relatives page saves as its window goes.
        if (KundeGone())
            return;
    }
    switch (index) {
    case kKundendaten:
        CreateKundendatenPage();
        break;
    case kArbeitgeber:
        CreateArbeitgeberPage();
        break;
    case kAngehoerige:
        CreateAngehoerigePage();
        break;
    case kVertraege:
        CreateVertraegePage();
        break;
    case kWiedervorlage:
        CreateWiedervorlagePage();
        break;
    case kKundeninfo:
        CreateKundeninfoPage();
        break;
    default:
        break;
    }
}
