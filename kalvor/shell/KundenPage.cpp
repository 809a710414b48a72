/*
 * Builds and tears down a page's window through the derived page's hooks. The QPointer turns null
 * whenever the window is deleted, even by Qt along with its parent, so the next Create starts
 * afresh.
 */
#include "kalvor/shell/KundenPage.h"

#include "gui/QtText.h"
#include "kalvor/shell/Placeholders.h"

#include <QLabel>
#include <QVBoxLayout>

CKundenPage::~CKundenPage()
{
    // Deleting null does nothing, so a window that already went with its parent is not deleted
    // twice.
    delete m_window.data();
}

bool CKundenPage::Create(QWidget* parent)
{
    if (m_window)
        return true;
    m_window = OnCreate(parent);
    if (!m_window)
        return false;
    OnInitDialog();
    return true;
}

void CKundenPage::DestroyWindow()
{
    if (!m_window)
        return;
    OnDestroy();
    delete m_window.data();
}

QWidget* CreateNotAvailablePage(QWidget* parent, const char* objectName, const QString& title)
{
    auto* page = new QWidget(parent);
    page->setObjectName(objectName);
    auto* caption = new QLabel(title, page);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto* notice = new QLabel(ToQ(kNotAvailableText), page);
    notice->setObjectName("notice");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    layout->addWidget(notice);
    layout->addStretch();
    return page;
}
