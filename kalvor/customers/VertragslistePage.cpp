/*
 * Builds a read-only contract grid for one customer when the tab's window is created. OnCreate
 * sets up columns, sorting and layout, then hands the grid to Fill, which reads the contracts
 * through CVertragsdatenService and writes one row for each. The customer id has to be set
 * beforehand, because a later SetKunde only stores the number and does not refill the grid.
 */
#include "kalvor/customers/VertragslistePage.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/shell/TableErrorBox.h"

#include "platform/TextFormat.h"

#include <QLabel>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

// The order must match the captions in OnCreate's format string, whose trailing "|" leaves kVtId
// without a caption.
enum Column : long { kNummer, kGesellschaft, kBeginn, kEnde, kBeitrag, kZahlungsweise, kVtId };

CString Amount(double value)
{
    // Amounts as the office reads them: a decimal comma.
    std::string text = DoubleToStr(value).Str();
    for (char& c : text)
        if (c == '.')
            c = ',';
    return CString(text);
}

void Fill(CFlexGrid* grid, int kdId, QWidget* page)
{
    // Keeps only the header row, so both early returns below leave an empty list.
    grid->SetRows(1);
    if (kdId < 1)
        return;
    std::vector<SVertragZeile> lines;
    if (CVertragsdatenService().ListVertraege(kdId, &lines) != kResultOk) {
        ShowReadError(page, QStringLiteral("Vertragsdaten"));
        return;
    }
    long row = 0;
    for (const SVertragZeile& line : lines) {
        // Row 0 is the header: the first contract makes row 1 and a row count of 2.
        grid->SetRows(++row + 1);
        grid->SetTextMatrix(row, kNummer, CString(line.vertragsnummer));
        grid->SetTextMatrix(row, kGesellschaft, CString(line.gesellschaft));
        grid->SetTextMatrix(row, kBeginn, DateToStr(line.beginn));
        grid->SetTextMatrix(row, kEnde, DateToStr(line.ende));
        // Without a premium the cell stays blank instead of showing a zero.
        if (line.hasBeitrag)
            grid->SetTextMatrix(row, kBeitrag, Amount(line.beitrag));
        grid->SetTextMatrix(row, kZahlungsweise, CString(line.zahlungsweise));
        grid->SetTextMatrix(row, kVtId, IntToStr(static_cast<int>(line.vtId)));
    }
}

} // namespace

QWidget* CVertragslistePage::OnCreate(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName("VertragslistePage");
    auto* grid = new CFlexGrid(page);
    grid->setObjectName("vertraege");
    grid->SetFormatString("<Vertragsnummer |<Gesellschaft      |<Beginn    |<Ende      |>Beitrag  |<Zahlweise |");
    grid->SetWholeRowSelection(true);
    for (long col : {kNummer, kGesellschaft, kBeginn, kEnde})
        grid->SetHeaderSort(col);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Verträge des Kunden"), page));
    layout->addWidget(grid, 1);
    Fill(grid, m_nKdId, page);
    return page;
}
