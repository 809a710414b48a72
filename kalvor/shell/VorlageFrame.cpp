/*
 * Hosts the registered resubmission page as an MDI window's content: the constructor builds page
 * and list, Create then puts the frame into the area, and the other methods forward to the page.
 */
#include "kalvor/shell/VorlageFrame.h"

#include "kalvor/shell/KundenPage.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QMdiArea>
#include <QStyle>

CVorlageFrame::CVorlageFrame()
    : m_page(MakePage(kWiedervorlagePage))
{
    setObjectName("vorlageFrame");
    setAttribute(Qt::WA_DeleteOnClose);
    // Every customer's resubmissions.
    m_page->SetKunde(-1, -1);
    // On failure the frame stays without a widget.
    if (m_page->Create(this)) {
        m_page->GetWindow()->setObjectName("wiedervorlagenListe");
        setWidget(m_page->GetWindow());
    }
}

// The page takes its window with it while the window it sits in still exists.
CVorlageFrame::~CVorlageFrame() = default;

void CVorlageFrame::Create(QMdiArea* area, const QString& caption, Qt::WindowFlags flags)
{
    setWindowTitle(caption);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    area->addSubWindow(this, flags);
    // Last, because addSubWindow may set a size itself.
    resize(kWidth, kHeight);
}

void CVorlageFrame::RefreshList()
{
    m_page->Refresh();
}

QWidget* CVorlageFrame::List() const
{
    return m_page->GetWindow();
}
