/*
 * Shows the stored customer counter in an edit field and writes back a higher or equal number on
 * "OK". OnInitDialog reads the counter into numbers and texts, and UpdateData carries the texts to
 * and from the fields. Both leaving the field and "OK" go through CheckValue, which compares with
 * the number last read, so that number must be current before a check. The write can still be
 * refused by the database; the counter is then read again and the dialog stays open.
 */
#include "kalvor/customers/KundennummerDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/customers/CustomerNumbers.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "platform/TextFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void ShowError(QWidget* parent, const char* name, const QString& text)
{
    ShowNotice(parent, name, QMessageBox::NoIcon, ToQ(LoadStr(kTextErrorCaption)), text);
}

} // namespace

CKundennummerDlg::CKundennummerDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_labelKundennummer(NewNamedLabel(this, QStringLiteral("Letzte vergebene Kundennummer"), "labelKundennummer"))
    , m_editKundennummer(NewEdit(this, "kundennummer"))
    , m_labelKundenMax(NewNamedLabel(this, QStringLiteral("Maximal zu vergebende Kundennummer"), "labelKundenMax"))
    , m_editKundenMax(NewEdit(this, "kundenMax"))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Abbrechen"), this))
{
    setObjectName("KundennummerDlg");
    setWindowTitle(QStringLiteral("Kundennummer"));
    m_ok->setObjectName("ok");
    m_cancel->setObjectName("cancel");
    m_ok->setDefault(true);
    OnLeave(m_editKundennummer, [this] { OnKillFocusKundennummer(); });
    connect(m_ok, &QPushButton::clicked, this, &CKundennummerDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labelKundennummer);
    layout->addWidget(m_editKundennummer);
    layout->addSpacing(12);
    layout->addWidget(m_labelKundenMax);
    layout->addWidget(m_editKundenMax);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(245);
}

void CKundennummerDlg::OnInitDialog()
{
    CounterRow row;
    const short code = ReadCounter(theDatabase, &row);
    if (code == kResultOk) {
        m_nKundennummer = static_cast<int>(row.kundennummer);
        m_nKundenMax = static_cast<int>(row.kundenMax);
        // A counter of 0 is shown as an empty field, not as "0".
        m_strKundennummer = m_nKundennummer > 0 ? IntToStr(m_nKundennummer) : CString();
        m_strKundenMax = IntToStr(m_nKundenMax);
    } else if (code != kResultNoData) {
        ShowReadError(this, SDataFailure{code, kCustomerCounterTable});
    }
    // Without the counter's values the fields are empty, and "OK" would write them as zeros.
    m_ok->setEnabled(code == kResultOk);

    const bool master = g_bNetworkMode && CounterOfConnection() == NumberCounter::Master;
    m_labelKundenMax->setVisible(master);
    m_editKundenMax->setVisible(master);
    m_editKundenMax->setEnabled(false);
    UpdateData(false);
}

void CKundennummerDlg::OnKillFocusKundennummer()
{
    // A message box shown by the check takes the focus from the field; without the flag that could
    // start the same check again.
    if (m_bChecking || !m_ok->isEnabled())
        return;
    m_bChecking = true;
    UpdateData(true);
    CheckValue(LeadingInteger(m_strKundennummer));
    m_bChecking = false;
}

bool CKundennummerDlg::CheckValue(int value)
{
    if (value <= 0) {
        ShowValueError();
        return false;
    }
    // An equal number passes: with 120 read, 120 is accepted, while 119 is refused and 120 put
    // back. A number below 1 was refused above, and its text stays in the field as typed.
    if (value < m_nKundennummer) {
        ShowLowerNumber();
        m_strKundennummer = IntToStr(m_nKundennummer);
        // Writes both fields from their texts, so callers run UpdateData(true) first; otherwise
        // the block end would go back to an older text.
        UpdateData(false);
        return false;
    }
    return true;
}

void CKundennummerDlg::OnOK()
{
    if (!m_ok->isEnabled())
        return;
    UpdateData(true);
    // Held until the write and its messages are done, so that a box opened here does not start the
    // leave check.
    m_bChecking = true;
    const int value = LeadingInteger(m_strKundennummer);
    bool written = false;
    if (CheckValue(value)) {
        CSQLErrorInfo failure;
        const short code = SetLastCustomerNumber(theDatabase, value, &failure);
        if (code == kResultOk) {
            written = true;
        } else if (code == kResultNoData) {
            // Another workstation has handed out a higher number since the dialog opened.
            CounterRow row;
            // With 120 read at the opening, 125 typed and 130 stored meanwhile, the field now
            // shows 130 and the next check compares with 130. If this read fails, the old number
            // and the typed text stay, and the message still comes.
            if (ReadCounter(theDatabase, &row) == kResultOk) {
                m_nKundennummer = static_cast<int>(row.kundennummer);
                m_strKundennummer = IntToStr(m_nKundennummer);
                UpdateData(false);
            }
            ShowLowerNumber();
        } else {
            ReportCounterFailure(code, failure);
        }
    }
    m_bChecking = false;
    // Only a successful write closes the dialog; after a refusal or failure the user can correct
    // the number or cancel.
    if (written)
        accept();
}

void CKundennummerDlg::UpdateData(bool save)
{
    if (save) {
        m_strKundennummer = ToCString(m_editKundennummer->text());
        m_strKundenMax = ToCString(m_editKundenMax->text());
    } else {
        m_editKundennummer->setText(ToQ(m_strKundennummer));
        m_editKundenMax->setText(ToQ(m_strKundenMax));
    }
}

void CKundennummerDlg::ShowValueError()
{
    ShowError(this, "valueErrorBox", ToQ(LoadStr(kTextNotPositive)));
}

void CKundennummerDlg::ShowLowerNumber()
{
    ShowError(this, "lowerNumberBox",
              QStringLiteral("Achtung die angegebene Kundennummer ist kleiner als die bereits vergebene"));
}
