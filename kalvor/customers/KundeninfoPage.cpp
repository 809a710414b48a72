/*
 * Shows outgoing-mail entries in a grid, for one customer or for all, and lets the user add, open
 * and delete them. OnCreate builds the widgets and ties their signals to the handlers;
 * OnInitDialog needs that grid for the first fill and sort. A change then runs one path: dialog or
 * service call, FillKundeninfo, Resort, delete button off. Each entry's key travels in a hidden
 * last column, from which SelectedKdIn takes it back.
 */
#include "kalvor/customers/KundeninfoPage.h"

#include "gui/FlexGrid.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/KundeninfoService.h"
#include "kalvor/shell/WindowRegistry.h"

#include "platform/TextFormat.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// The positions follow the titles in OnCreate's format string; kKdIn is the empty title behind its
// last bar. Both must be changed together.
enum Column : long { kPostausgang, kStichwort, kFirma, kNaZuSatz, kNachname, kBemerkung, kKdIn };

// The sortable columns in the order in which a refill looks for the one to sort ascending again.
constexpr long kResortOrder[] = {kPostausgang, kStichwort, kNachname, kFirma};

} // namespace

QWidget* CKundeninfoPage::OnCreate(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName("KundeninfoPage");
    IgnoreEnterKey(page);

    m_grid = new CFlexGrid(page);
    m_grid->setObjectName("kundeninfo");
    m_grid->SetFormatString("Postausgang  |Stichwort            |Firma                          |NaZuSatz  |"
                            "Nachname    |Bemerkung              |");
    m_grid->SetWholeRowSelection(true);
    // The same four columns as in kResortOrder; one added only here would sort on a click but lose
    // its order at the next refill.
    for (long col : {kPostausgang, kStichwort, kFirma, kNachname})
        m_grid->SetHeaderSort(col);
    m_neu = new QPushButton(QStringLiteral("Neu ..."), page);
    m_neu->setObjectName("neu");
    // Qt makes a push button inside a QDialog auto-default, and Enter could then press it.
    m_neu->setAutoDefault(false);
    m_loeschen = new QPushButton(QStringLiteral("Löschen"), page);
    m_loeschen->setObjectName("loeschen");
    m_loeschen->setAutoDefault(false);

    QObject::connect(m_grid, &CFlexGrid::Click, page, [this] { OnClick(); });
    QObject::connect(m_grid, &CFlexGrid::DblClick, page, [this] { OnDblClick(); });
    QObject::connect(m_neu, &QPushButton::clicked, page, [this] { OnNeu(); });
    QObject::connect(m_loeschen, &QPushButton::clicked, page, [this] { OnLoeschen(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_neu);
    buttons->addStretch();
    buttons->addWidget(m_loeschen);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    return page;
}

void CKundeninfoPage::OnInitDialog()
{
    FillKundeninfo();
    // Resort takes the first column marked ascending, so all marks are cleared before
    // "Postausgang" gets the only one.
    for (long col : kResortOrder)
        m_grid->SetSortOrder(col, CFlexGrid::SortNone);
    m_grid->SetSortOrder(kPostausgang, CFlexGrid::SortAscending);
    m_grid->SetCol(kPostausgang);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_loeschen->setEnabled(false);
}

void CKundeninfoPage::OnDestroy()
{
    m_grid = nullptr;
    m_neu = nullptr;
    m_loeschen = nullptr;
}

void CKundeninfoPage::FillKundeninfo()
{
    // OnDestroy sets the grid to null, so a call of this public method without a window does
    // nothing.
    if (!m_grid)
        return;
    // An entry belongs to its customer by number. Without a number nothing can be his: "KundenNr IS NULL"
    // would list the entries of nobody, not his.
    bool hisEntries = true;
    std::string number;
    if (m_nMode == 1) {
        CString stored;
        if (m_nKdId > 0)
            CKundenService().LoadKundennr(m_nKdId, &stored);
        // With a customer key below 1 nothing was read: the number is empty and ListEntries is not
        // called.
        number = stored.Str();
        hisEntries = !number.empty();
    }

    m_grid->SetRows(1);
    std::vector<SKundeninfoZeile> rows;
    if (hisEntries)
        CKundeninfoService().ListEntries(m_nMode == 1 ? &number : nullptr, &rows);
    if (rows.empty()) {
        // The notice row gets no key. SelectedKdIn gives 0 for it, so neither the entry dialog nor
        // DeleteEntry is reached from it.
        m_grid->SetRows(2);
        m_grid->SetTextMatrix(1, kPostausgang, "Keine Daten gefunden");
        m_grid->SetColWidth(kKdIn, 0);
        return;
    }

    long r = 0;
    for (const SKundeninfoZeile& line : rows) {
        // The increment must come before the cells are written: for the first entry r becomes 1
        // and the grid gets 2 rows, the header and this entry.
        m_grid->SetRows(++r + 1);
        m_grid->SetTextMatrix(r, kPostausgang, DateToStr(line.ausgang));
        m_grid->SetTextMatrix(r, kStichwort, CString(line.stichwort));
        if (!line.firma.empty())
            m_grid->SetTextMatrix(r, kFirma, CString(line.firma));
        m_grid->SetTextMatrix(r, kNaZuSatz, CString(line.namenszusatz));
        m_grid->SetTextMatrix(r, kNachname, CString(line.nachname));
        m_grid->SetTextMatrix(r, kBemerkung, CString(line.bemerkung));
        m_grid->SetTextMatrix(r, kKdIn, IntToStr(static_cast<int>(line.kdIn)));
    }
    m_grid->SetColWidth(kKdIn, 0);
}

// Sorts by the first column in kResortOrder whose mark is ascending. When none is, the rows stay
// in the order in which ListEntries gave them.
void CKundeninfoPage::Resort()
{
    for (long col : kResortOrder)
        if (m_grid->SortOrder(col) == CFlexGrid::SortAscending) {
            m_grid->SetCol(col);
            m_grid->SetSort(CFlexGrid::SortAscending);
            return;
        }
}

int CKundeninfoPage::SelectedKdIn() const
{
    // atoi gives 0 for an empty cell, so callers must test for a key above 0.
    return std::atoi(m_grid->TextMatrix(m_grid->RowSel(), kKdIn));
}

void CKundeninfoPage::OnClick()
{
    // Header clicks sort in the grid itself.
    if (m_grid->MouseRow() >= 1)
        m_loeschen->setEnabled(true);
}

void CKundeninfoPage::OnDblClick()
{
    if (m_grid->MouseRow() < 1)
        return;
    const int kdIn = SelectedKdIn();
    if (kdIn < 1)
        return;
    // An existing entry is named by its key, with -1 in the customer's place; OnNeu does the
    // reverse. After a cancelled dialog the rows and the delete button stay as they are.
    if (RunDialog(PostausgangDlgRequest{GetWindow(), kdIn, -1}) != QDialog::Accepted)
        return;
    FillKundeninfo();
    Resort();
    m_loeschen->setEnabled(false);
}

void CKundeninfoPage::OnNeu()
{
    if (RunDialog(PostausgangDlgRequest{GetWindow(), -1, m_nKdId}) != QDialog::Accepted)
        return;
    FillKundeninfo();
    Resort();
    m_loeschen->setEnabled(false);
}

void CKundeninfoPage::OnLoeschen()
{
    // Taken before the refill, which replaces the rows.
    const int kdIn = SelectedKdIn();
    if (kdIn > 0)
        CKundeninfoService().DeleteEntry(kdIn);
    FillKundeninfo();
    Resort();
    // The refill puts another entry where the deleted one was: it is deleted only after a click on it.
    m_loeschen->setEnabled(false);
}
