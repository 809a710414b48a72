#include "kalvor/customers/VertragslistePage.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/TableErrorBox.h"

#include "dblib/SqlText.h"
#include "platform/TextFormat.h"

#include <QLabel>
#include <QVBoxLayout>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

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

// The names of the insurers with these keys (Firma1); a failed read leaves the names empty.
std::map<long, CString> InsurerNames(const std::set<long>& keys)
{
    std::map<long, CString> names;
    constexpr std::size_t kKeysPerSelect = 500;
    for (const std::string& condition :
         KeyInConditions("FId", std::vector<long>(keys.begin(), keys.end()), kKeysPerSelect)) {
        CResultset rows;
        if (theDatabase.Select("Firmen", "FId, Firma1", condition, "", &rows) != kResultOk)
            return names;
        while (theDatabase.MoveNext(&rows))
            names[theDatabase.GetLong(&rows, "FId", 0)] = theDatabase.GetString(&rows, "Firma1", "");
    }
    return names;
}

void Fill(CFlexGrid* grid, int kdId, QWidget* page)
{
    grid->SetRows(1);
    if (kdId < 1)
        return;
    CResultset rows;
    if (theDatabase.Select("Vertragsdaten",
                           "VtId, Vertragsnummer, FiD, Beginn, Ende, Versicherungsbeitrag, Zahlungsweise",
                           "KdId=" + std::to_string(kdId), "VtId", &rows) != kResultOk) {
        ShowReadError(page, QStringLiteral("Vertragsdaten"));
        return;
    }
    std::set<long> insurers;
    while (theDatabase.MoveNext(&rows))
        if (const long fid = theDatabase.GetLong(&rows, "FiD", 0); fid > 0)
            insurers.insert(fid);
    const std::map<long, CString> names = InsurerNames(insurers);

    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    // The first pass ended with the cursor before the first row again.
    long row = 0;
    while (theDatabase.MoveNext(&rows)) {
        grid->SetRows(++row + 1);
        const long fid = theDatabase.GetLong(&rows, "FiD", 0);
        const auto name = names.find(fid);
        grid->SetTextMatrix(row, kNummer, theDatabase.GetString(&rows, "Vertragsnummer", ""));
        grid->SetTextMatrix(row, kGesellschaft, name != names.end() ? name->second : CString());
        grid->SetTextMatrix(row, kBeginn, DateToStr(theDatabase.GetDateTime(&rows, "Beginn", none)));
        grid->SetTextMatrix(row, kEnde, DateToStr(theDatabase.GetDateTime(&rows, "Ende", none)));
        if (theDatabase.GetValuePtr(&rows, "Versicherungsbeitrag"))
            grid->SetTextMatrix(row, kBeitrag, Amount(theDatabase.GetDouble(&rows, "Versicherungsbeitrag", 0.0)));
        grid->SetTextMatrix(row, kZahlungsweise, theDatabase.GetString(&rows, "Zahlungsweise", ""));
        grid->SetTextMatrix(row, kVtId, IntToStr(static_cast<int>(theDatabase.GetLong(&rows, "VtId", 0))));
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
