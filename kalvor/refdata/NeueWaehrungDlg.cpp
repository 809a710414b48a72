/*
 * Asks for a currency's name and its rate to the euro and leaves both in m_strName and m_dRate.
 * The members fill the fields when the dialog opens; "OK" copies the fields back and closes only
 * when the checks pass, while a cancel empties members and fields alike.
 */
#include "kalvor/refdata/NeueWaehrungDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/NumberEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNeueWaehrungDlg::CNeueWaehrungDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_name(NewEdit(this, "waehrung"))
    , m_rate(NewAmount(this, "kurs"))
{
    setWindowTitle(QStringLiteral("Neue Währung eintragen"));
    m_rate->SetPrecision(kRateDecimals);
    QPushButton* ok = NewButton(this, QStringLiteral("OK"), "ok");
    QPushButton* cancel = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    connect(ok, &QPushButton::clicked, this, &CNeueWaehrungDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CNeueWaehrungDlg::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(NewLabel(this, QStringLiteral("Währung"), m_name), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(NewLabel(this, QStringLiteral("Kurs zum EURO"), m_rate), 1, 0);
    fields->addWidget(m_rate, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(320, sizeHint().height());
    KeepCaptionWhole(this);
}

void CNeueWaehrungDlg::OnInitDialog()
{
    m_rate->SetPrecision(kRateDecimals);
    UpdateData(false);
    m_name->setFocus();
}

// true takes the fields into the members, false shows the members. The name is taken before the
// rate, so m_strName may already have changed when a bad rate makes this return false.
bool CNeueWaehrungDlg::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DDX_Text(dx, m_name, m_strName);
    DDX_Amount(dx, m_rate, m_dRate, 0.0, 0.0, false, kRateDecimals);
    return !dx.Failed();
}

void CNeueWaehrungDlg::OnOK()
{
    if (UpdateData(true))
        accept();
}

// Qt calls this for Escape as well as for "Abbrechen", so both clear the members.
void CNeueWaehrungDlg::reject()
{
    // Nothing of what was typed goes back to the caller.
    m_strName.clear();
    m_dRate = 0.0;
    // Empties the fields too, so that they match the cleared members.
    UpdateData(false);
    CKalvorDialog::reject();
}
