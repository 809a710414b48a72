/*
 * Shows an error record in a modal, read-only box. InstallErrorBox registers ShowFehlerDlg as the
 * handler; a record handed to it opens a CFehlerDlg, which takes its caption, number and text from
 * the ErrorBox functions.
 */
#include "kalvor/shell/FehlerDlg.h"

#include "gui/PasteSafeTextEdit.h"
#include "gui/QtText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

void ShowFehlerDlg(const CErrorRecord& record)
{
    // The box has no parent and lives on the stack; exec returns once it is closed, so the handler
    // blocks its caller until then.
    CFehlerDlg box(record);
    box.exec();
}

}  // namespace

CFehlerDlg::CFehlerDlg(const CErrorRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_number(new QLineEdit(this))
    , m_text(new CPasteSafePlainEdit(this))
{
    setObjectName("FehlerDlg");
    setWindowTitle(ToQ(ErrorBoxCaption(record)));
    setWindowIcon(style()->standardIcon(record.warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical));

    m_number->setObjectName("number");
    m_number->setReadOnly(true);
    m_number->setText(ToQ(ErrorBoxNumberText(record)));
    m_text->setObjectName("text");
    m_text->setReadOnly(true);
    // The text is built with Windows line ends; a text edit shows "\r" as a blank.
    m_text->setPlainText(ToQ(ErrorBoxText(record)).remove(QLatin1Char('\r')));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Schliessen"), QDialogButtonBox::AcceptRole);
    close->setObjectName("close");
    // As the default button it answers Enter; its AcceptRole reaches accept through the accepted
    // signal.
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Fehlernummer:"), this), 0, 0);
    layout->addWidget(m_number, 0, 1);
    layout->addWidget(m_text, 1, 0, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 2);
    resize(420, 220);
}

QString CFehlerDlg::NumberText() const
{
    return m_number->text();
}

QString CFehlerDlg::MessageText() const
{
    // Differs from ErrorBoxText by the removed "\r": lines end in "\n" alone.
    return m_text->toPlainText();
}

void InstallErrorBox()
{
    SetErrorBoxHandler(&ShowFehlerDlg);
}
