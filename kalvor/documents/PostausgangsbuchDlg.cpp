#include "kalvor/documents/PostausgangsbuchDlg.h"

#include "kalvor/shell/KundenPage.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QGroupBox>
#include <QVBoxLayout>

CPostausgangsbuchDlg::CPostausgangsbuchDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_postausgaenge(new QGroupBox(QStringLiteral("Postausgänge"), this))
{
    setObjectName("PostausgangsbuchDlg");
    setWindowTitle(QStringLiteral("Postausgangsbuch"));
    m_postausgaenge->setObjectName("postausgaenge");
    auto* inside = new QVBoxLayout(m_postausgaenge);
    inside->setContentsMargins(7, 7, 7, 7);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_postausgaenge);
    // Wide enough for the list's columns.
    resize(720, 420);
}

// The page takes its window with it while the group box still exists.
CPostausgangsbuchDlg::~CPostausgangsbuchDlg() = default;

void CPostausgangsbuchDlg::OnInitDialog()
{
    m_page = MakePage(kKundeninfoPage);
    // No customer: the entries of every customer.
    m_page->SetKunde(-1, 0);
    if (m_page->Create(m_postausgaenge))
        m_postausgaenge->layout()->addWidget(m_page->GetWindow());
}
