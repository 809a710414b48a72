#include "kalvor/customers/KundeninfoPage.h"

#include "gui/FlexGrid.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/WindowRegistry.h"

#include "dblib/SqlText.h"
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

enum Column : long { kPostausgang, kStichwort, kFirma, kNaZuSatz, kNachname, kBemerkung, kKdIn };

// The sortable columns in the order in which a refill looks for the one to sort ascending again.
constexpr long kResortOrder[] = {kPostausgang, kStichwort, kNachname, kFirma};

// Keys per IN list of a look-up.
constexpr size_t kKeysPerSelect = 500;

// The rows of table with these keys, one select per block of keys; read(row) takes each row. A failed
// select leaves its rows out: their cells stay empty.
template <class Read>
void SelectByKeys(const char* table, const char* columns, const char* keyColumn, const std::set<long>& keys,
                  const Read& read)
{
    for (const std::string& condition :
         KeyInConditions(keyColumn, std::vector<long>(keys.begin(), keys.end()), kKeysPerSelect)) {
        CResultset rows;
        if (theDatabase.Select(table, columns, condition, "", &rows) != kResultOk)
            continue;
        while (theDatabase.MoveNext(&rows))
            read(rows);
    }
}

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
    for (long col : {kPostausgang, kStichwort, kFirma, kNachname})
        m_grid->SetHeaderSort(col);
    m_neu = new QPushButton(QStringLiteral("Neu ..."), page);
    m_neu->setObjectName("neu");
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
    if (!m_grid)
        return;
    // An entry belongs to its customer by number. Without a number nothing can be his: "KundenNr IS NULL"
    // would list the entries of nobody, not his.
    std::string where;
    bool hisEntries = true;
    if (m_nMode == 1) {
        CString number;
        CResultset kunde;
        if (m_nKdId > 0 &&
            theDatabase.Select("Kunden", "Kundennr", "KdId=" + std::to_string(m_nKdId), "", &kunde) == kResultOk)
            while (theDatabase.MoveNext(&kunde))
                number = theDatabase.GetString(&kunde, "Kundennr", "");
        if (number.IsEmpty())
            hisEntries = false;
        else
            where = "KundenNr=" + SqlLiteral(CSQLString(number));
    }

    m_grid->SetRows(1);
    CResultset rows;
    bool found = false;
    std::set<long> companies, persons;
    if (hisEntries && theDatabase.Select("Kundeninfo", "Ausgang,Stichwort,id,pid,fid,wid,Bemerkung,KdIn", where, "",
                                         &rows) == kResultOk) {
        while (theDatabase.MoveNext(&rows)) {
            found = true;
            if (const long fid = theDatabase.GetLong(&rows, "fid", 0); fid > 0)
                companies.insert(fid);
            if (const long pid = theDatabase.GetLong(&rows, "pid", 0); pid > 0)
                persons.insert(pid);
        }
    }
    if (!found) {
        m_grid->SetRows(2);
        m_grid->SetTextMatrix(1, kPostausgang, "Keine Daten gefunden");
        m_grid->SetColWidth(kKdIn, 0);
        return;
    }

    std::map<long, CString> firma;
    SelectByKeys("Firmen", "FId,Firma1", "FId", companies, [&firma](CResultset& row) {
        firma[theDatabase.GetLong(&row, "FId", 0)] = theDatabase.GetString(&row, "Firma1", "");
    });
    std::map<long, std::pair<CString, CString>> person; // Nachname, Namenszusatz
    SelectByKeys("Persadr", "pid,Nachname,Namenszusatz", "pid", persons, [&person](CResultset& row) {
        person[theDatabase.GetLong(&row, "pid", 0)] = {theDatabase.GetString(&row, "Nachname", ""),
                                                       theDatabase.GetString(&row, "Namenszusatz", "")};
    });

    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    // The first pass ended with the cursor before the first row again.
    long r = 0;
    while (theDatabase.MoveNext(&rows)) {
        m_grid->SetRows(++r + 1);
        const long fid = theDatabase.GetLong(&rows, "fid", 0);
        const long pid = theDatabase.GetLong(&rows, "pid", 0);
        m_grid->SetTextMatrix(r, kPostausgang, DateToStr(theDatabase.GetDateTime(&rows, "Ausgang", none)));
        m_grid->SetTextMatrix(r, kStichwort, theDatabase.GetString(&rows, "Stichwort", ""));
        if (const auto found = firma.find(fid); fid > 0 && found != firma.end())
            m_grid->SetTextMatrix(r, kFirma, found->second);
        if (const auto found = person.find(pid); pid > 0 && found != person.end()) {
            m_grid->SetTextMatrix(r, kNaZuSatz, found->second.second);
            m_grid->SetTextMatrix(r, kNachname, found->second.first);
        }
        m_grid->SetTextMatrix(r, kBemerkung, theDatabase.GetString(&rows, "Bemerkung", ""));
        m_grid->SetTextMatrix(r, kKdIn, IntToStr(static_cast<int>(theDatabase.GetLong(&rows, "KdIn", 0))));
    }
    m_grid->SetColWidth(kKdIn, 0);
}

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
    const int kdIn = SelectedKdIn();
    if (kdIn > 0)
        theDatabase.Delete("Kundeninfo", "KdIn=" + std::to_string(kdIn));
    FillKundeninfo();
    Resort();
    // The refill puts another entry where the deleted one was: it is deleted only after a click on it.
    m_loeschen->setEnabled(false);
}
