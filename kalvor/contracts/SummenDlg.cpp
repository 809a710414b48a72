/*
 * Shows three totals and a proposal of three amounts, and adds them pairwise into three new
 * totals. Values pass from the fields to the members through UpdateData(true), are rounded and
 * summed there, and go back through UpdateData(false). The caller fills the public members before
 * the dialog opens and can read them after it closes. Both "Addieren" and leaving a total take
 * this path, while "OK" only reads the fields and closes.
 */
#include "kalvor/contracts/SummenDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "kalvor/domain/Totals.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

// A frame of three amounts, each behind its caption and followed by its unit.
QGroupBox* NewAmountGroup(QWidget* parent, const QString& title,
                          std::initializer_list<std::pair<QString, CNumberEdit*>> rows)
{
    // The layout belongs to the group, so adding the edits to it also moves them from the dialog
    // they were created under into the group.
    QGroupBox* group = NewGroup(parent, title);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(NewLabel(group, caption, edit), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(NewLabel(group, QStringLiteral("EUR")), row, 2);
        ++row;
    }
    // Only the column of the amounts grows with the window; captions and units keep their width.
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

// The edits are created in the initializer list because the groups built in the body already need
// them.
CSummenDlg::CSummenDlg(QWidget* parent)
    : CKalvorDialog(parent), m_summeBeitraege(NewAmount(this, "summeBeitraege")),
      m_versicherungssumme(NewAmount(this, "versicherungssumme")), m_ablaufsumme(NewAmount(this, "ablaufsumme")),
      m_vorschlagBeitrag(NewAmount(this, "vorschlagBeitrag")),
      m_vorschlagVersicherungssumme(NewAmount(this, "vorschlagVersicherungssumme")),
      m_vorschlagAblaufsumme(NewAmount(this, "vorschlagAblaufsumme")), m_neuBeitrag(NewAmount(this, "neuBeitrag")),
      m_neuVersicherungssumme(NewAmount(this, "neuVersicherungssumme")),
      m_neuAblaufsumme(NewAmount(this, "neuAblaufsumme"))
{
    setWindowTitle(QStringLiteral("Summen"));
    setObjectName("SummenDlg");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewAmountGroup(this, QStringLiteral("Summen aller ausgewählten Verträge"),
                                     {{QStringLiteral("Summe Beiträge"), m_summeBeitraege},
                                      {QStringLiteral("Versicherungssumme"), m_versicherungssumme},
                                      {QStringLiteral("Ablaufsumme"), m_ablaufsumme}}));
    layout->addWidget(NewAmountGroup(this, QStringLiteral("Neuer Vorschlag"),
                                     {{QStringLiteral("Beitrag"), m_vorschlagBeitrag},
                                      {QStringLiteral("Versicherungssumme"), m_vorschlagVersicherungssumme},
                                      {QStringLiteral("Ablaufsumme"), m_vorschlagAblaufsumme}}));
    layout->addWidget(NewAmountGroup(this, QStringLiteral("Neue Summe"),
                                     {{QStringLiteral("Beitrag"), m_neuBeitrag},
                                      {QStringLiteral("Versicherungssumme"), m_neuVersicherungssumme},
                                      {QStringLiteral("Ablaufsumme"), m_neuAblaufsumme}}));
    auto* addieren = NewButton(this, QStringLiteral("Addieren"), "addieren");
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    layout->addLayout(NewButtonRow({addieren, nullptr, ok}));

    connect(addieren, &QPushButton::clicked, this, [this] { OnAddieren(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // A changed total is carried into the new totals as soon as the user leaves it; a changed proposal
    // waits for "Addieren".
    for (CNumberEdit* total : {m_ablaufsumme, m_summeBeitraege, m_versicherungssumme})
        OnLeave(total, [this] { OnAddieren(); });
}

void CSummenDlg::OnInitDialog()
{
    // Writes the members out without calling CalcSummen, so the new totals first show whatever the
    // caller left in them, 0 by default.
    UpdateData(false);
}

// One routine serves both directions, which keeps reading and writing on the same fields and
// limits. When saving fails, members read before the failing field already hold their new values.
bool CSummenDlg::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CSummenDlg::DoDataExchange(CDataExchange& dx)
{
    constexpr double kMax = 9999999.0;
    // The closing false lifts the range for totals and new totals. A total of 6000000 and a
    // proposal of 5000000 give 11000000, above kMax; with the range applied, the next read would
    // refuse the dialog's own result.
    DDX_Amount(dx, m_summeBeitraege, m_dSummeBeitraege, 0.0, kMax, false);
    DDX_Amount(dx, m_versicherungssumme, m_dVersicherungssumme, 0.0, kMax, false);
    DDX_Amount(dx, m_ablaufsumme, m_dAblaufsumme, 0.0, kMax, false);
    DDX_Amount(dx, m_vorschlagBeitrag, m_dVorschlagBeitrag, 0.0, kMax);
    DDX_Amount(dx, m_vorschlagVersicherungssumme, m_dVorschlagVersicherungssumme, 0.0, kMax);
    DDX_Amount(dx, m_vorschlagAblaufsumme, m_dVorschlagAblaufsumme, 0.0, kMax);
    DDX_Amount(dx, m_neuBeitrag, m_dNeuBeitrag, 0.0, kMax, false);
    DDX_Amount(dx, m_neuVersicherungssumme, m_dNeuVersicherungssumme, 0.0, kMax, false);
    DDX_Amount(dx, m_neuAblaufsumme, m_dNeuAblaufsumme, 0.0, kMax, false);
}

// Works on members only, so the fields must have been read before and written afterwards. A
// proposal of 100.01 and a total of 250.50 give 350.51.
void CSummenDlg::CalcSummen()
{
    m_dNeuBeitrag = CentTotal({m_dVorschlagBeitrag, m_dSummeBeitraege});
    m_dNeuAblaufsumme = CentTotal({m_dVorschlagAblaufsumme, m_dAblaufsumme});
    m_dNeuVersicherungssumme = CentTotal({m_dVorschlagVersicherungssumme, m_dVersicherungssumme});
}

void CSummenDlg::OnAddieren()
{
    // After a failed check the fields behind the failing one were not read: working out the totals then
    // would overwrite what the user typed there.
    if (!UpdateData(true))
        return;
    // Each amount counts as it is shown: a proposal typed as 100,005 shows as 100,01 and adds 100,01.
    for (double* amount : {&m_dSummeBeitraege, &m_dVersicherungssumme, &m_dAblaufsumme, &m_dVorschlagBeitrag,
                           &m_dVorschlagVersicherungssumme, &m_dVorschlagAblaufsumme})
        *amount = CentAmount(*amount);
    CalcSummen();
    // Puts the rounded inputs and the new totals on screen; a new total the user had edited by
    // hand is replaced here.
    UpdateData(false);
}

// Does not work the totals out again, so a new total edited by hand is kept as typed. If a field
// fails its check the dialog stays open.
void CSummenDlg::OnOK()
{
    if (UpdateData(true))
        accept();
}
