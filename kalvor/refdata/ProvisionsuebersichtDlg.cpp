/*
 * Lists the commissions of one adviser and leads from there to the record dialog, to deletion and
 * to the evaluation. FillGrid does the central work: it reads heading and records and writes every
 * cell, including hidden key columns. The records themselves are not kept, so the row actions take
 * the key back from the grid, which still fits after the user has sorted. Every refill withdraws
 * the row choice that deletion depends on.
 */
#include "kalvor/refdata/ProvisionsuebersichtDlg.h"

#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/BetreuerService.h"
#include "kalvor/data/ProvisionenService.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/refdata/ProvisionDlg.h"
#include "kalvor/refdata/ProvisionsauswertungDlg.h"
#include "kalvor/shell/TableErrorBox.h"
#include "platform/Amount.h"
#include "platform/TextFormat.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A header caption padded to its column's width in characters; an empty one hides the column.
QString Caption(const char* caption, int width)
{
    // The blanks carry the width: "Kunde" with 34 gets 29 of them. A longer caption is not cut.
    return QString::fromUtf8(caption).leftJustified(width);
}

// "Name / Vorname / Zusatz", the parts that are empty left out with their separator.
QString Heading(const SBetreuer& row)
{
    QString heading = ToQ(row.name);
    if (!row.vorname.empty())
        heading += " / " + ToQ(row.vorname);
    if (!row.namensZusatz.empty())
        heading += " / " + ToQ(row.namensZusatz);
    return heading;
}

// The cell's text in UTF-8: a stored text as it is, anything made in scratch (valid until the next call).
std::string_view CellText(const SProvisionUebersicht& row, long col, std::string& scratch)
{
    using Dlg = CProvisionsuebersichtDlg;
    // 16 characters are enough for a 32-bit int, whose longest text, "-2147483648", has 11. The
    // digits are copied to scratch because the local array ends with the call.
    const auto number = [&scratch](int value) {
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        scratch.assign(digits, written.ptr);
        return std::string_view(scratch);
    };
    switch (col) {
    // A view into the record itself, without a copy; it holds as long as the caller keeps the rows
    // unchanged.
    case Dlg::kVertragsnummer: return row.vertragsnummer;
    case Dlg::kKunde:
        scratch.assign(row.nachname).append(" / ").append(row.vorname).append(" / ").append(row.namenszusatz);
        return scratch;
    case Dlg::kGesellschaft:
        // With no second name the stored text can be returned directly; only the joined form needs
        // scratch.
        if (row.firma2.empty())
            return row.firma1;
        scratch.assign(row.firma1).append(" / ").append(row.firma2);
        return scratch;
    case Dlg::kVersicherungsart: return row.art;
    case Dlg::kAbgerechnet:
        // The text made from the date is a temporary, so it has to be kept in scratch before a
        // view of it is returned. A date that is not valid gives an empty cell.
        scratch = row.abgerechnet.GetStatus() == COleDateTime::valid ? DateToStr(row.abgerechnet).Str() : std::string();
        return scratch;
    // The assignment yields scratch itself, so the returned view points to the caller's string and
    // not to the temporary amount text.
    case Dlg::kProvNetto: return scratch = FormatAmount(row.provNetto);
    case Dlg::kStornoReserve: return scratch = FormatAmount(row.stornoReserve);
    case Dlg::kRestBetrag: return scratch = FormatAmount(row.restBetrag);
    case Dlg::kPvId: return number(row.pvId);
    case Dlg::kVtId: return number(row.vtId);
    case Dlg::kBtId: return number(row.btId);
    default: return {};
    }
}

} // namespace

CProvisionsuebersichtDlg::CProvisionsuebersichtDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_grid(new CFlexGrid(this))
{
    setObjectName("ProvisionsuebersichtDlg");
    setWindowTitle(QStringLiteral("Provisionsuebersicht"));

    m_heading = NewEdit(this, "betreuer");
    m_heading->setEnabled(false);

    m_grid->setObjectName("grid");
    // Eleven entries in the order of the Column enum: eight captions and three empty ones for the
    // keys.
    const QStringList captions = {Caption("Vertragsnummer", 16), Caption("Kunde", 34),
                                  Caption("Gesellschaft", 26),   Caption("Versicherungsart", 18),
                                  Caption("abgerechnet Am", 14), Caption(">Provision Netto", 15),
                                  Caption(">Storno Reserve", 15), Caption(">Offener Betrag", 15),
                                  QString(),                      QString(),
                                  QString()};
    // The bar separates the columns, so no caption may contain one.
    m_grid->SetFormatString(ToCString(captions.join(QLatin1Char('|'))));
    m_grid->SetRows(1);
    m_grid->SetWholeRowSelection(true);
    m_grid->SetHeaderSort(kVertragsnummer);
    m_grid->SetHeaderSort(kKunde);
    m_grid->SetHeaderSort(kGesellschaft);
    m_grid->SetHeaderSort(kAbgerechnet, -1, true);
    connect(m_grid, &CFlexGrid::Click, this, &CProvisionsuebersichtDlg::OnClickGrid);
    connect(m_grid, &CFlexGrid::DblClick, this, &CProvisionsuebersichtDlg::OnDblClickGrid);
    connect(m_grid, &CFlexGrid::Compare, this, &CProvisionsuebersichtDlg::OnCompare);

    auto* neu = NewButton(this, QStringLiteral("Neu..."), "neu");
    auto* loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    auto* auswertungen = NewButton(this, QStringLiteral("Auswertungen"), "auswertungen");
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    connect(neu, &QPushButton::clicked, this, &CProvisionsuebersichtDlg::OnNew);
    connect(loeschen, &QPushButton::clicked, this, &CProvisionsuebersichtDlg::OnDelete);
    connect(auswertungen, &QPushButton::clicked, this, &CProvisionsuebersichtDlg::OnAuswertungen);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(NewLabel(this, QStringLiteral("Provisionsabrechnung fuer:"), m_heading));
    headingRow->addWidget(m_heading, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headingRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(NewButtonRow({neu, loeschen, auswertungen, nullptr, ok}));
    resize(1000, 520);
}

void CProvisionsuebersichtDlg::OnInitDialog()
{
    FillGrid();
}

void CProvisionsuebersichtDlg::FillGrid()
{
    // Comes before every return below: the rows are about to be replaced, and a choice kept from
    // before could make "Löschen" hit another record.
    m_bRowChosen = false;
    if (m_nBeId < 1) {
        m_grid->SetRows(2);
        m_grid->Clear();
        // Only the first cell gets a text. The key cell of this row stays empty, so RecordOf gives
        // 0 and neither a double click nor "Löschen" acts on the message.
        m_grid->SetTextMatrix(1, kVertragsnummer, "Bitte erst Betreuer angeben");
        ResetSort();
        return;
    }

    // A failed read of the adviser leaves the heading as it was.
    CBetreuerService advisers;
    SBetreuer adviser;
    bool found = false;
    // An adviser who is not found is treated like a failed read. The list is filled in either
    // case.
    if (advisers.Load(m_nBeId, adviser, &found) == kResultOk && found) {
        m_strBetreuer = Heading(adviser);
        m_heading->setText(m_strBetreuer);
    }

    CProvisionenService service;
    std::vector<SProvisionUebersicht> rows;
    if (!Succeeded(service.ListUebersicht(g_strViewProvision, m_nBeId, rows))) {
        m_grid->SetRows(2);
        m_grid->Clear();
        m_grid->SetTextMatrix(1, kVertragsnummer, "Keine Daten gefunden");
        ResetSort();
        return;
    }
    m_grid->SetRows(static_cast<long>(rows.size()) + 1);
    std::string scratch;
    // The index i counts records from 0, while the first data row of the grid is 1. All cells
    // share one scratch string, so each text must be taken over before the next cell is asked for.
    m_grid->FillRowsUtf8(1, static_cast<long>(rows.size()), kColumns, [&rows, &scratch](long i, long col) {
        return CellText(rows[static_cast<size_t>(i)], col, scratch);
    });
    ResetSort();
}

// The order after every filling: by contract number ascending, so that the first click on its header
// sorts descending.
void CProvisionsuebersichtDlg::ResetSort()
{
    // The column has to be set before the sort, which works on the current one.
    m_grid->SetCol(kVertragsnummer);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kVertragsnummer, CFlexGrid::SortAscending);
    for (long col : {kKunde, kGesellschaft, kAbgerechnet})
        m_grid->SetSortOrder(col, CFlexGrid::SortNone);
    m_grid->SetCol(kVertragsnummer);
    // A width of 0 hides the keys, but their texts can still be read, which RecordOf and
    // OnDblClickGrid need.
    for (long col : {kPvId, kVtId, kBtId})
        m_grid->SetColWidth(col, 0);
}

// A click on the header also withdraws an earlier choice, so "Löschen" does nothing until a data
// row is clicked again.
void CProvisionsuebersichtDlg::OnClickGrid()
{
    // A click on the header sorts, which moves other records into the selected row.
    m_bRowChosen = m_grid->MouseRow() >= 1;
}

// Compares by date, not by text, with the direction taken from the remembered order of the date
// column.
void CProvisionsuebersichtDlg::OnCompare(long row1, long row2, short* cmp)
{
    *cmp = CompareDateStrings(m_grid->TextMatrix(row1, kAbgerechnet), m_grid->TextMatrix(row2, kAbgerechnet),
                              m_grid->SortOrder(kAbgerechnet) == CFlexGrid::SortAscending);
}

// The record of a data row; 0 for the header and for a row that only carries a message.
int CProvisionsuebersichtDlg::RecordOf(long row) const
{
    if (row < 1 || row >= m_grid->Rows())
        return 0;
    // toInt gives 0 for a text that is no number, which covers the empty key cell of a message
    // row.
    return ToQ(m_grid->TextMatrix(row, kPvId)).toInt();
}

void CProvisionsuebersichtDlg::OnDblClickGrid()
{
    // A double click on the header would otherwise open whatever record is in the current row.
    if (m_grid->MouseRow() < 1)
        return;
    const long row = m_grid->Row();
    const int pvId = RecordOf(row);
    if (pvId < 1)
        return;
    CProvisionDlg dlg(this);
    dlg.m_nPvId = pvId;
    // The adviser comes from the row's own key column, not from the dialog's m_nBeId.
    dlg.m_nBeId = ToQ(m_grid->TextMatrix(row, kBtId)).toInt();
    dlg.m_strBetreuer = m_strBetreuer;
    dlg.DoModal();
    // Reads again whatever the record dialog returned, unlike OnNew, which does so only after it
    // was accepted. The row number taken above no longer counts after this.
    FillGrid();
}

void CProvisionsuebersichtDlg::OnNew()
{
    CProvisionDlg dlg(this);
    // There is no key yet: -1 tells the record dialog to start a new record, here for the adviser
    // of this list.
    dlg.m_nPvId = -1;
    dlg.m_nBeId = m_nBeId;
    dlg.m_strBetreuer = m_strBetreuer;
    if (dlg.DoModal() == QDialog::Accepted)
        FillGrid();
}

void CProvisionsuebersichtDlg::OnDelete()
{
    // The grid has a current row even when nobody clicked one, so Row() alone does not prove that
    // the user chose it.
    if (!m_bRowChosen)
        return;
    const int pvId = RecordOf(m_grid->Row());
    if (pvId < 1)
        return;
    CDbAction action(theDatabase);
    CProvisionenService service;
    // Commit is reached only if the delete succeeded. After a failure the grid and the choice stay
    // as they are, so the user can try again at once.
    if (service.Delete(pvId) != kResultOk || action.Commit() != kResultOk) {
        ShowTableError(this, kTextDeleteFailed, service.LastFailure());
        return;
    }
    FillGrid();
}

void CProvisionsuebersichtDlg::OnAuswertungen()
{
    // Passes on the heading text as the adviser's display text, which goes from there to the list
    // and its report.
    CProvisionsauswertungDlg dialog(this, m_nBeId, m_strBetreuer);
    dialog.DoModal();
}
