/*
 * Shows the contracts that match the caller's criteria in a grid and passes marked rows on to the
 * letter, phone book and print functions. FillList reads the rows once on opening, and later
 * actions take their data back out of the cells, partly from hidden id columns. m_nFilledRows
 * separates real contracts from the "no data" row: while it is 0, marking, letters and phone calls
 * find nothing to work on. Marking takes two events, since the press records the column and the
 * click then decides by it. Printing ignores the grid and sends the criteria themselves.
 */
#include "kalvor/documents/ErgebnisListeDlg.h"

#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/MarkPicture.h"
#include "gui/QtText.h"
#include "kalvor/data/VertragsauswertungService.h"
#include "kalvor/documents/LetterPreparation.h"
#include "kalvor/shell/ReportRequests.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/WindowRegistry.h"
#include "platform/TextFormat.h"

#include "dblib/SQLResultCodes.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

// The column list has to follow the Column enum entry by entry, twelve in both. The last three
// have width 0 because they hold the person id, the address id and the row key.
CErgebnisListeDlg::CErgebnisListeDlg(QWidget* parent)
    : CEvaluationListDlg(parent, "ErgebnisListeDlg", QStringLiteral("Ergebnis Liste"),
                         {{"", 6}, {"KundenNr", 9}, {"Anrede", 11}, {"Nachname", 18}, {"Vorname", 18},
                          {"NaZuSatz", 9}, {"VersicherungsNr", 19}, {"Produkt", 23}, {"Gesellschaft", 39},
                          {"", 0}, {"", 0}, {"", 0}})
    , m_ok(NewButton(this, QStringLiteral("OK"), "ok"))
    , m_briefFax(NewButton(this, QStringLiteral("Brief / Fax"), "briefFax"))
    , m_telefon(NewButton(this, QStringLiteral("Telefon"), "telefon"))
    , m_drucken(NewButton(this, QStringLiteral("Drucken"), "drucken"))
{
    m_grid->SetBackColor(kUnmarkedColour);
    // A mark belongs to the key in this column, not to the row position, so it stays with its
    // contract when the rows are sorted.
    m_grid->SetKeyCol(kKey);
    CFlexGrid::MarkLook look;
    look.backColor = kMarkedColour;
    look.firstCol = kMark;
    look.lastCol = kAdresseId;
    look.picture = MarkPicture();
    look.pictureCol = kMark;
    look.pictureAlignment = CFlexGrid::AlignCenterCenter;
    m_grid->SetMarkLook(look);
    for (long col : {kKundenNr, kNachname, kProdukt, kGesellschaft})
        m_grid->SetHeaderSort(col);
    connect(m_grid, &CFlexGrid::MouseDown, this, &CErgebnisListeDlg::OnMouseDownGrid);
    connect(m_grid, &CFlexGrid::MouseUp, this, &CErgebnisListeDlg::OnMouseUpGrid);
    connect(m_grid, &CFlexGrid::Click, this, &CErgebnisListeDlg::OnClickGrid);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_briefFax, &QPushButton::clicked, this, &CErgebnisListeDlg::OnBriefFax);
    connect(m_telefon, &QPushButton::clicked, this, &CErgebnisListeDlg::OnTelefon);
    connect(m_drucken, &QPushButton::clicked, this, &CErgebnisListeDlg::PrintVertragsListe);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_briefFax);
    buttons->addWidget(m_telefon);
    buttons->addWidget(m_drucken);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(1100, 600);
}

void CErgebnisListeDlg::OnInitDialog()
{
    FillList();
    // Starts on a column other than kMark, so nothing counts as a press in the mark column before
    // the first real one.
    m_nMouseCol = kKundenNr;
    // The sort further down works on the current column, so this has to come before it, and
    // SelectFirstColumn, which moves the current column, after it.
    m_grid->SetCol(kKundenNr);
    m_grid->SetSortOrder(kNachname, CFlexGrid::SortAscending);
    for (long col : {kKundenNr, kProdukt, kGesellschaft})
        m_grid->SetSortOrder(col, CFlexGrid::SortNone);
    m_grid->SetSort(CFlexGrid::SortAscending);
    SelectFirstColumn();
    m_grid->setFocus();
}

void CErgebnisListeDlg::FillList()
{
    std::vector<SVertragsauswertungZeile> rows;
    CVertragsauswertungService service;
    // Set to 0 before the read, so that a read that does not succeed leaves the message row below
    // unusable for marking and for the buttons.
    m_nFilledRows = 0;
    m_grid->Clear();
    if (!Succeeded(service.Read(FId, iSpId, m_beginn, m_ende, &rows))) {
        m_grid->SetRows(2);
        m_grid->SetTextMatrix(1, kKundenNr, kNoData);
    } else {
        // Row 0 is the header. Three contracts give four grid rows; they fill rows 1 to 3 from
        // rows[0] to rows[2] and get the keys 1 to 3.
        m_grid->SetRows(static_cast<long>(rows.size()) + 1);
        m_grid->FillRows(1, static_cast<long>(rows.size()), kColumns, [&rows](long i, long col) -> QString {
            const SVertragsauswertungZeile& row = rows[i];
            switch (col) {
            case kKundenNr: return QString::fromStdString(row.kundennr);
            case kAnrede: return QString::fromStdString(row.anrede);
            case kNachname: return QString::fromStdString(row.nachname);
            case kVorname: return QString::fromStdString(row.vorname);
            case kNaZuSatz: return QString::fromStdString(row.namenszusatz);
            case kVersicherungsNr: return QString::fromStdString(row.vertragsnummer);
            case kProdukt: return QString::fromStdString(row.produkt);
            // The second company name stands in when the first is empty.
            case kGesellschaft: return QString::fromStdString(row.firma1.empty() ? row.firma2 : row.firma1);
            case kPid: return QString::number(row.pid);
            case kAdresseId: return QString::number(row.id);
            // Two contracts of one customer may bear the same number: the read's position tells them apart.
            case kKey: return QString::number(i + 1);
            default: return QString();
            }
        });
        m_nFilledRows = static_cast<long>(rows.size());
    }
    for (long col : {kPid, kAdresseId, kKey})
        m_grid->SetColWidth(col, 0);
}

void CErgebnisListeDlg::SelectFirstColumn()
{
    // The current column becomes the mark column while the selection reaches to the last one, so
    // the whole row appears selected.
    m_grid->SetCol(kMark);
    m_grid->SetColSel(m_grid->Cols() - 1);
}

void CErgebnisListeDlg::OnMouseDownGrid(short, short, long, long)
{
    m_nMouseCol = m_grid->MouseCol();
}

void CErgebnisListeDlg::OnMouseUpGrid(short, short, long, long)
{
    // Dragging a column edge could widen the id columns; each release of the mouse hides them
    // again.
    for (long col : {kPid, kAdresseId, kKey})
        m_grid->SetColWidth(col, 0);
}

void CErgebnisListeDlg::OnClickGrid()
{
    // The headers sort in the grid itself.
    if (m_grid->MouseRow() < 1 || m_nMouseCol != kMark || m_nFilledRows == 0)
        return;
    m_grid->ToggleMark(m_grid->Row());
    SelectFirstColumn();
}

int CErgebnisListeDlg::CellInt(long row, long col) const
{
    // Text that is not a number, or an empty cell, gives 0.
    return ToQ(m_grid->TextMatrix(row, col)).trimmed().toInt();
}

void CErgebnisListeDlg::OnBriefFax()
{
    // MarkedRows is asked only when contracts were filled in; otherwise the empty vector leads to
    // the same notice as no mark.
    const std::vector<long> marked = m_nFilledRows > 0 ? m_grid->MarkedRows() : std::vector<long>();
    if (marked.empty()) {
        ShowNotice(this, "hinweisBox", QMessageBox::NoIcon, QStringLiteral("FEHLER"),
                   QStringLiteral("Es wurde keine Adresse ausgewählt !"));
        return;
    }
    std::vector<SBriefAdressat> adressaten;
    // One record per marked row, without merging: two marked contracts of one customer give two
    // records, which differ in the insurance number.
    for (long row : marked)
        adressaten.push_back({.pid = CellInt(row, kPid),
                              .id = CellInt(row, kAdresseId),
                              .fid = 0,
                              .Kdnr = m_grid->TextMatrix(row, kKundenNr),
                              .Versicherungsnr = m_grid->TextMatrix(row, kVersicherungsNr)});
    PrepareLetter(this, adressaten);
}

void CErgebnisListeDlg::OnTelefon()
{
    const std::vector<long> marked = m_nFilledRows > 0 ? m_grid->MarkedRows() : std::vector<long>();
    if (marked.empty()) {
        ShowNotice(this, "hinweisBox", QMessageBox::NoIcon, QStringLiteral("FEHLER"),
                   QStringLiteral("Es wurde kein Ansprechpartner ausgewählt"));
        return;
    }
    // With several marks the first in the returned order is used and the others are passed over
    // without a message. The check above guarantees that front() exists.
    RunDialog(TelefonbuchRequest{this, CellInt(marked.front(), kPid)});
}

void CErgebnisListeDlg::PrintVertragsListe()
{
    // Uses the same four criteria as FillList. Neither the marks nor the current sorting of the
    // grid is passed on.
    SReportOrder order;
    order.report = EReportRequest::VertragsListe;
    order.from = m_beginn;
    order.to = m_ende;
    order.fId = FId;
    order.iSpId = iSpId;
    PrintReport(order);
}
