/*
 * Turns a typed count into a reserved block of customer numbers. OnOK parses the text, has
 * ReserveCustomerNumbers fill m_block and only then accepts. Mistyped input leaves the dialog open
 * for another try, while a failed reservation is logged, shown and ends the dialog.
 */
#include "kalvor/shell/KundennummernReservierungDlg.h"

#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CKundennummernReservierungDlg::CKundennummernReservierungDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_count(new QLineEdit(this))
{
    setObjectName("KundennummernReservierungDlg");
    setWindowTitle(QStringLiteral("Kundennummern Reservierung"));
    m_count->setObjectName("count");

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    // OK goes to OnOK rather than to accept, because the dialog may only end with Accepted once
    // the reservation has succeeded.
    connect(ok, &QPushButton::clicked, this, &CKundennummernReservierungDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Wieviel Kundennummern sollen reserviert werden ?"), this));
    layout->addWidget(m_count);
    layout->addWidget(buttons);
}

void CKundennummernReservierungDlg::OnInitDialog()
{
    // The text is selected, so typing replaces the proposed count at once.
    m_count->setText(ToQ(m_strCount));
    m_count->selectAll();
    m_count->setFocus();
}

void CKundennummernReservierungDlg::OnOK()
{
    // The member takes the text before it is checked, so after a refused entry it holds that entry
    // and no longer the count proposed at opening.
    m_strCount = ToCString(m_count->text());
    long count = 0;
    if (!ParseReservationCount(m_strCount, &count)) {
        // A negative count would move the master's counter back onto numbers in use.
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Bitte geben Sie die Anzahl der Kundennummern als ganze Zahl von 0 bis "
                                            "%1 ein.")
                                 .arg(kMaxReservedNumbers));
        m_count->setFocus();
        m_count->selectAll();
        return;
    }

    CSQLErrorInfo failure;
    const short code = ReserveCustomerNumbers(theDatabase, count, &m_block, &failure);
    if (code != kResultOk) {
        // A missing counter row gets a text of its own that names the table and key; every other
        // failure shows the text from the error info.
        const std::string reason = code == kResultNoData
                                       ? std::string("Die Tabelle Sys_Kundennummer enthält keinen Zähler (KdId = 1).")
                                       : std::string(failure.text);
        WriteLogLine("Kundennummern konnten nicht reserviert werden: %s (%d)", reason.c_str(), failure.code);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Achtung"),
                        QStringLiteral("Die Anwendung konnte nicht getrennt werden! Es konnten keine Kundennummern "
                                       "reserviert werden!"),
                        QMessageBox::Ok, this);
        box.setInformativeText(ToQ(reason));
        box.exec();
        // The user has closed the box by now; rejecting tells the caller that m_block holds no
        // block to use.
        reject();
        return;
    }
    accept();
}
