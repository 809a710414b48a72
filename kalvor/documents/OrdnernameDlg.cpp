/*
 * Asks for one folder name: "OK" runs accept, which copies the text to m_strOrdnername before the
 * dialog ends, while "Abbrechen" leaves that member as it was.
 */
#include "kalvor/documents/OrdnernameDlg.h"

#include "gui/DialogParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

COrdnernameDlg::COrdnernameDlg(QWidget* parent) : CKalvorDialog(parent)
{
    setObjectName(QStringLiteral("OrdnernameDlg"));
    setWindowTitle(QStringLiteral("Ordnernamen eingeben..."));
    m_edit = NewEdit(this, "ordnername");
    m_edit->setText(QStringLiteral("Hier den Ordnernamen eingeben..."));
    // The hint is the field's real text; selected as a whole, it gives way to the first character
    // typed.
    m_edit->selectAll();
    m_edit->setMinimumWidth(280);
    QPushButton* ok = NewButton(this, QStringLiteral("OK"), "ok");
    QPushButton* abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
}

void COrdnernameDlg::accept()
{
    // Taken as typed, without trimming or checking.
    m_strOrdnername = m_edit->text();
    CKalvorDialog::accept();
}
