/*
 * Builds the box that shows why Setup failed. The constructor lays out the read-only fields and
 * the closing button, and SetTexts fills them, so it is called before the box is shown.
 */
#include "setup/app/SetupFehlerDlg.h"

#include "gui/PasteSafeTextEdit.h"
#include "gui/QtText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

CSetupFehlerDlg::CSetupFehlerDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_numberLabel(new QLabel("Fehlernummer:", this))
    , m_number(new QLineEdit(this))
    , m_text(new CPasteSafePlainEdit(this))
{
    setObjectName("setupFehlerDlg");
    setWindowTitle("Kalvor Setup Fehler");
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    m_number->setObjectName("fehlernummer");
    m_number->setReadOnly(true);
    m_text->setObjectName("fehlertext");
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* close = new QPushButton("Schliessen", this);
    close->setObjectName("schliessen");
    // Return closes the box, as the button does.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_numberLabel, 0, 0);
    layout->addWidget(m_number, 0, 1);
    // The text takes both columns, so hiding the number's row leaves its width unchanged.
    layout->addWidget(m_text, 1, 0, 1, 2);
    layout->addWidget(close, 2, 1, Qt::AlignRight);
    resize(420, 240);
}

void CSetupFehlerDlg::SetTexts(const CString& number, const CString& text)
{
    m_number->setText(ToQ(number));
    // An error of Setup's own has no number of the system: the row would say nothing but "-1".
    m_numberLabel->setVisible(!number.IsEmpty());
    // Label and field change together, and a later call with a number, such as "13", brings both
    // back.
    m_number->setVisible(!number.IsEmpty());
    m_text->setPlainText(ToQ(text));
}
