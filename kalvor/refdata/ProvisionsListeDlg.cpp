/*
 * Shows settled commission rows in a grid and their totals in read-only fields. The constructor
 * only builds and connects the widgets; the criteria in the public members are first used when
 * OnInitDialog runs, so they must be set by then. FillProvisionsListe reads the rows once, turns
 * them into one flat list of cell texts and leaves four totals in members, which OnInitDialog
 * copies into the fields. Printing hands the same criteria to the report, not the rows in the
 * grid.
 */
#include "kalvor/refdata/ProvisionsListeDlg.h"

#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/ProvisionenService.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/shell/ReportRequests.h"
#include "platform/Amount.h"
#include "platform/TextFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

QString ShownAmount(double amount)
{
    return ToQ(FormatAmount(amount));
}

// Joins the name parts with " / ", leaving out an empty first name or suffix together with its
// separator: "Muster", "" and "jun." give "Muster / jun.".
QString Kunde(const SProvisionsListenZeile& row)
{
    QString text = QString::fromStdString(row.nachname);
    if (!row.vorname.empty())
        text += QStringLiteral(" / ") + QString::fromStdString(row.vorname);
    if (!row.namenszusatz.empty())
        text += QStringLiteral(" / ") + QString::fromStdString(row.namenszusatz);
    return text;
}

} // namespace

// The captions must keep the order and number of the Column enum, because cells, sorting and
// filling address the columns by its values.
CProvisionsListeDlg::CProvisionsListeDlg(QWidget* parent)
    : CEvaluationListDlg(parent, "ProvisionsListeDlg", QStringLiteral("Auswahl ProvisionsListe"),
                         {{"VersicherungsNr", 16}, {"Gesellschaft", 24}, {"Abrechnungs Datum", 17}, {">Brutto", 11},
                          {">Storno Reserve", 14}, {">Netto", 11}, {">Auszahlung", 11}, {">RestBetrag", 11},
                          {"Kunde", 32}})
{
    m_grid->SetWholeRowSelection(true);
    m_grid->SetHeaderSort(kVersicherungsNr);
    m_grid->SetHeaderSort(kGesellschaft);
    // Dates need their own comparison: as plain text "02.01.2005" would come before "15.03.2004".
    // OnCompare supplies it and looks at no other column.
    m_grid->SetHeaderSort(kAbrechnungsDatum, -1, true);
    connect(m_grid, &CFlexGrid::Compare, this, &CProvisionsListeDlg::OnCompare);

    m_betreuer = NewEdit(this, "betreuer");
    m_betreuer->setEnabled(false);
    // Read-only instead of disabled, so the user can still select and copy a sum.
    const auto sumField = [this](const char* name) {
        QLineEdit* edit = NewEdit(this, name);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    };
    m_summeBrutto = sumField("summeBrutto");
    m_summeNetto = sumField("summeNetto");
    m_summeAuszahlung = sumField("summeAuszahlung");
    m_summeRestBetrag = sumField("summeRestBetrag");
    m_drucken = NewButton(this, QStringLiteral("Drucken"), "drucken");
    m_ok = NewButton(this, QStringLiteral("OK"), "ok");

    auto* top = new QHBoxLayout;
    top->addWidget(NewLabel(this, QStringLiteral("Betreuer"), m_betreuer));
    top->addWidget(m_betreuer, 1);

    auto* sums = new QGridLayout;
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Brutto"), m_summeBrutto), 0, 0);
    sums->addWidget(m_summeBrutto, 0, 1);
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Netto"), m_summeNetto), 0, 2);
    sums->addWidget(m_summeNetto, 0, 3);
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Auszahlung"), m_summeAuszahlung), 1, 0);
    sums->addWidget(m_summeAuszahlung, 1, 1);
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Rest Betrag"), m_summeRestBetrag), 1, 2);
    sums->addWidget(m_summeRestBetrag, 1, 3);
    // Column 4 holds no widget and takes the spare width, which keeps each label next to its
    // field.
    sums->setColumnStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_drucken);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(sums);
    layout->addLayout(buttons);
    resize(1000, 560);

    connect(m_drucken, &QPushButton::clicked, this, &CProvisionsListeDlg::PrintProvisionsListe);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

CProvisionsListeDlg::~CProvisionsListeDlg() = default;

// The filling has to come before the four sum fields are set, since it computes the members they
// show. After a failed read they show zero amounts.
void CProvisionsListeDlg::OnInitDialog()
{
    m_betreuer->setText(m_strBetreuer);
    FillProvisionsListe();
    m_summeBrutto->setText(ShownAmount(m_dProvBrutto));
    m_summeNetto->setText(ShownAmount(m_dProvNetto));
    m_summeAuszahlung->setText(ShownAmount(m_dAuszahlung));
    m_summeRestBetrag->setText(ShownAmount(m_dRestBetrag));

    // By insurer at first; the dates came ascending, so their first click sorts them descending.
    m_grid->SetCol(kGesellschaft);
    // The sort works on the current column, so SetCol has to come before it. The SetSortOrder
    // calls after it only set the remembered order of each header, and OnCompare reads the one of
    // the date column.
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kVersicherungsNr, CFlexGrid::SortNone);
    m_grid->SetSortOrder(kGesellschaft, CFlexGrid::SortNone);
    m_grid->SetSortOrder(kAbrechnungsDatum, CFlexGrid::SortAscending);
    // Moves the current column away from the insurer and stretches the selection over the row:
    // nine columns give a selection from 0 to 8.
    m_grid->SetCol(0);
    m_grid->SetColSel(m_grid->Cols() - 1);
}

void CProvisionsListeDlg::FillProvisionsListe()
{
    CCentSum brutto, netto, auszahlung, rest;
    // Reset before the read, so that the early return below leaves zeros and not the sums of an
    // earlier filling.
    m_dProvBrutto = m_dProvNetto = m_dAuszahlung = m_dRestBetrag = 0.0;

    CProvisionenService service;
    std::vector<SProvisionsListenZeile> rows;
    if (service.ListAbgerechnet(g_strViewProvision.Str(), m_nBeId, m_nFId, m_von, m_bis, &rows) != kResultOk) {
        // One row for the header and one for the message, which stands in the insurer column.
        m_grid->SetRows(2);
        m_grid->Clear();
        m_grid->SetTextMatrix(1, 1, CString("Es wurden keine passenden Daten gefunden"));
        return;
    }

    // The cells lie row after row, so the nine texts of a record must be added in the order of the
    // Column enum. Counting from 0, the customer of record 2 is at 2 * 9 + 8 = 26.
    std::vector<QString> texts;
    texts.reserve(rows.size() * kColumns);
    for (const SProvisionsListenZeile& row : rows) {
        // In the order of the columns kBrutto to kRestBetrag; the loop below relies on it.
        const QString shown[] = {ShownAmount(row.provBrutto), ShownAmount(row.stornoReserve),
                                 ShownAmount(row.provNetto), ShownAmount(row.auszahlung), ShownAmount(row.restBetrag)};
        texts.push_back(QString::fromStdString(row.vertragsnummer));
        // The second company name stands in only when the first is empty; the two are not joined
        // here.
        texts.push_back(QString::fromStdString(row.firma1.empty() ? row.firma2 : row.firma1));
        texts.push_back(row.abgerechnet.GetStatus() == COleDateTime::valid ? ToQ(DateToStr(row.abgerechnet))
                                                                           : QString());
        for (const QString& amount : shown)
            texts.push_back(amount);
        texts.push_back(Kunde(row));
        // The sums add what the rows show: the amounts rounded to cents, added in whole cents.
        brutto.Add(row.provBrutto);
        // Two amounts of 10.004 show as 10.00 each and add up to 20.00; adding first and rounding
        // afterwards would give 20.01. The storno reserve has a column but no sum.
        netto.Add(row.provNetto);
        auszahlung.Add(row.auszahlung);
        rest.Add(row.restBetrag);
    }
    // One row more than there are records, for the header; the filling therefore starts at row 1.
    m_grid->SetRows(static_cast<long>(rows.size()) + 1);
    m_grid->Clear();
    m_grid->FillRows(1, kColumns, texts);
    m_dProvBrutto = brutto.Value();
    m_dProvNetto = netto.Value();
    m_dAuszahlung = auszahlung.Value();
    m_dRestBetrag = rest.Value();
}

// Both texts come from the date column, whatever column is current. The remembered order of that
// column tells the helper whether the sort runs ascending.
void CProvisionsListeDlg::OnCompare(long row1, long row2, short* cmp)
{
    *cmp = CompareDateStrings(m_grid->TextMatrix(row1, kAbrechnungsDatum), m_grid->TextMatrix(row2, kAbrechnungsDatum),
                              m_grid->SortOrder(kAbrechnungsDatum) == CFlexGrid::SortAscending);
}

// The order carries the adviser, insurer and period, but not the sorting chosen in the grid.
void CProvisionsListeDlg::PrintProvisionsListe()
{
    // The adviser's word: his display text up to its first blank.
    const int blank = m_strBetreuer.indexOf(QLatin1Char(' '));
    SReportOrder order;
    order.report = EReportRequest::ProvisionsListe;
    // "Muster / Hans" gives "Muster". A text without a blank gives no word at all, and the adviser
    // is then named by btId alone.
    order.adviser = ToCString(blank < 0 ? QString() : m_strBetreuer.left(blank));
    order.from = m_von;
    order.to = m_bis;
    order.fId = static_cast<int>(m_nFId);
    order.btId = static_cast<int>(m_nBeId);

    PrintReport(order);
}
