#include "kalvor/documents/PostausgangsbuchDlg.h"

#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "kalvor/shell/KundenPage.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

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
    auto* close = NewButton(this, QStringLiteral("Schließen"), "schliessen");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(NewButtonRow({nullptr, close}));
    resize(720, 420);
}

// The page takes its window with it while the group box still exists.
CPostausgangsbuchDlg::~CPostausgangsbuchDlg() = default;

void CPostausgangsbuchDlg::OnInitDialog()
{
    m_page = MakePage(kKundeninfoPage);
    // No customer: the entries of every customer.
    m_page->SetKunde(-1, 0);
    if (!m_page->Create(m_postausgaenge))
        return;
    m_postausgaenge->layout()->addWidget(m_page->GetWindow());
    WidenForColumns();
}

void CPostausgangsbuchDlg::WidenForColumns()
{
    // Every column of the list in sight, also once the rows need a scroll bar. Only the size it opens with:
    // on a smaller screen the dialog base narrows the dialog, and the list scrolls sideways with its
    // buttons in sight.
    for (QHeaderView* header : m_page->GetWindow()->findChildren<QHeaderView*>()) {
        auto* list = qobject_cast<QAbstractScrollArea*>(header->parentWidget());
        if (header->orientation() != Qt::Horizontal || !list)
            continue;
        int wanted = header->length() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
        // The margins of the windows and layouts around the list.
        for (QWidget* around = list->parentWidget(); around;
             around = around == this ? nullptr : around->parentWidget()) {
            const QMargins frame = around->contentsMargins();
            wanted += frame.left() + frame.right();
            if (around->layout()) {
                const QMargins inside = around->layout()->contentsMargins();
                wanted += inside.left() + inside.right();
            }
        }
        resize(std::max(width(), wanted), height());
        return;
    }
}
