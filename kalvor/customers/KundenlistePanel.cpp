#include "kalvor/customers/KundenlistePanel.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "gui/ReturnWatch.h"
#include "kalvor/customers/CustomerDelete.h"
#include "kalvor/customers/CustomerFolder.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/DocumentFrame.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/WindowRegistry.h"
#include "platform/TextFormat.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The grid's place in the panel; the panel keeps it 5 pixels narrower and 15 pixels lower than itself.
constexpr int kGridOffset = 5;
constexpr int kGridWidthLess = 5;
constexpr int kGridHeightLess = 15;

// Changed customers that a return puts into their rows; with more, reading all of them costs less.
constexpr size_t kMostChangesInPlace = 500;

// The header: "Nachname" and "Vorname" with the widths of 30 and 14 characters, and the key column.
const char* const kFormat = "Nachname                      |Vorname       |             ";

const char* const kKeineDaten = "Keine Daten gefunden";
const char* const kNichtMehrVorhanden = "System Fehler !! Kunde ist nicht mehr in der Personen-Tabelle vorhanden";
const char* const kNichtGeloescht =
    "Die Person, sowie deren Adresse, die Firma des Arbeitgebers und deren Adresse wurden nicht gelöscht! "
    "Diese Daten müssen über die Adressliste gelöscht werden!";

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const char* name, const QString& text)
{
    QMessageBox box(icon, ToQ(LoadStr(kTextAppTitle)), text, QMessageBox::Ok, parent);
    box.setObjectName(QString::fromLatin1(name));
    box.exec();
}

// The decimal value a key cell starts with (optional sign and digits); 0 for anything else.
int KeyValue(const CString& text)
{
    try {
        return text.IsEmpty() ? 0 : std::stoi(text.Str());
    } catch (...) {
        return 0;
    }
}

} // namespace

CKundenlistePanel::CKundenlistePanel(QWidget* parent) : QWidget(parent), m_grid(new CFlexGrid(this))
{
    setObjectName("kundenlistePanel");
    m_grid->setObjectName("kundenliste");
    m_grid->move(kGridOffset, kGridOffset);
    m_grid->SetFormatString(kFormat);
    m_grid->SetColWidth(kKdId, 0);
    m_nachnameWidth = static_cast<int>(m_grid->ColWidth(kNachname));
    m_vornameWidth = static_cast<int>(m_grid->ColWidth(kVorname));
    m_grid->SetRows(1);
    // A click on a name header sorts by it: the first click on the surname (sorted ascending at the
    // opening) sorts descending, the first on the first name ascending.
    m_grid->SetHeaderSort(kNachname);
    m_grid->SetHeaderSort(kVorname);
    connect(m_grid, &CFlexGrid::DblClick, this, [this] {
        // Only a double click on a customer's row opens him, not one on the header or below the rows.
        if (m_grid->MouseRow() >= m_grid->FixedRows())
            OpenKunde();
    });
    connect(m_grid, &CFlexGrid::MouseUp, this, &CKundenlistePanel::OnMouseUpGrid);
    // Equal names keep the order they had before the click, not that of their keys.
    connect(m_grid, &CFlexGrid::HeaderSorted, this, [this] { m_arranged = false; });
    // Other workstations make, change and delete customers: the list and the open customers' windows
    // (whose titles the "Fenster" menu lists) are brought up to date whenever the user comes back to the
    // main window, from another program, a box or dialog, or a customer's window by a click into the list,
    // so that they are never older than that.
    // The windows follow once the return has come to rest: one may say that its customer is gone, and
    // that box must not open inside the main window's activation.
    new CReturnWatch(
        this,
        [this] {
            ReadAgain();
            QTimer::singleShot(0, this, [this] { FollowOpenCustomers(this); });
        },
        EReturns::Every);
}

void CKundenlistePanel::OnInitDialog()
{
    FillKundenliste();
    m_grid->SetCol(kNachname);
    m_grid->SetSortOrder(kNachname, CFlexGrid::SortAscending);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_arranged = true;
}

void CKundenlistePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid->resize(std::max(0, width() - kGridWidthLess), std::max(0, height() - kGridHeightLess));
    FitNameColumns();
}

void CKundenlistePanel::FitNameColumns()
{
    // The room right of the row headers, less a vertical scroll bar that a long list shows.
    const QScrollBar* bar = m_grid->verticalScrollBar();
    int room = m_grid->contentsRect().width() - bar->sizeHint().width();
    if (m_grid->verticalHeader()->isVisible())
        room -= m_grid->verticalHeader()->width();
    const int wanted = m_nachnameWidth + m_vornameWidth;
    if (room <= 0 || wanted <= 0)
        return;
    const int nachname = room >= wanted ? m_nachnameWidth : room * m_nachnameWidth / wanted;
    const int vorname = room >= wanted ? m_vornameWidth : room - nachname;
    m_grid->SetColWidth(kNachname, std::max(1, nachname));
    m_grid->SetColWidth(kVorname, std::max(1, vorname));
}

// ---- Filling ----------------------------------------------------------------------------------------

void CKundenlistePanel::FillKundenliste()
{
    // One joined read instead of one read per customer: the same customers (those with a person),
    // with the names of their person, in the order of their keys.
    // The horizon before the customers: a change committed in between is read again at the next return.
    CKundenService service;
    long long horizon = -1;
    if (service.ReadKundenHorizont(&horizon) != kResultOk)
        horizon = -1;
    CKundenListe kunden;
    const short code = service.ListKunden(&kunden);
    m_stand.horizon = code == kResultOk ? horizon : -1;
    // The keys shown are taken as the fill reads each row.
    m_stand.shown.clear();
    m_stand.kept = false;
    m_arranged = false;
    // Without the connection the list keeps its customers; it is filled again once the connection is back.
    if (code != kResultOk && ConnectionLost())
        return;
    m_coloured.clear();
    if (code != kResultOk) {
        m_grid->Clear();
        m_grid->SetRows(2);
        m_grid->SetTextMatrix(1, kNachname, kKeineDaten);
        m_grid->SetColWidth(kKdId, 0);
        return;
    }
    // Every row is written anew, colours included; the rows' cells are reused. Nothing is painted before
    // the list is complete. Each name goes from the read straight into the grid's texts.
    const long count = static_cast<long>(kunden.size());
    const bool updates = m_grid->updatesEnabled();
    m_grid->setUpdatesEnabled(false);
    m_grid->SetRows(count + 1);
    SKundeEintrag kunde;
    long read = -1;
    char key[24];
    m_stand.shown.assign(kunden.size(), 0);
    m_grid->FillRowsUtf8(1, count, 3, [&](long i, long col) -> std::string_view {
        if (i != read) {
            kunde = kunden[static_cast<size_t>(i)];
            m_stand.shown[static_cast<size_t>(i)] = kunde.kdId;
            read = i;
        }
        if (col == kNachname)
            return kunde.nachname;
        if (col == kVorname)
            return kunde.vorname;
        const auto written = std::to_chars(key, key + sizeof key, kunde.kdId);
        return std::string_view(key, static_cast<size_t>(written.ptr - key));
    });
    m_stand.kept = true;
    m_grid->SetColWidth(kKdId, 0);
    m_grid->setUpdatesEnabled(updates);
}

void CKundenlistePanel::RefreshKundenliste()
{
    FillKundenliste();
    MarkOpenKunden();
}

void CKundenlistePanel::ReadAgain()
{
    // The user finds his list as he left it: sorted as he chose, on the customer he had chosen.
    const long row = SelectedRow();
    const int chosen = row >= 0 && !m_grid->TextMatrix(row, kKdId).IsEmpty() ? RowKdId(row) : 0;
    const bool refill = !ReadChanges();
    if (refill)
        RefreshKundenliste();
    if (!m_arranged)
        Arrange(!refill);
    m_grid->SetCol(kNachname);
    if (chosen > 0)
        if (const auto rows = FindRows({chosen}, false); rows.count(chosen))
            m_grid->SetRow(rows.at(chosen));
    m_grid->SetColSel(m_grid->Cols() - 1);
}

std::pair<long, short> CKundenlistePanel::Arrangement() const
{
    for (const long col : {kNachname, kVorname})
        if (const short order = m_grid->SortOrder(col); order != CFlexGrid::SortNone)
            return {col, order};
    return {kKdId, CFlexGrid::SortAscending};
}

void CKundenlistePanel::Arrange(bool byKeysFirst)
{
    // As a refill puts the rows, in the order of their keys, then sorted: equal names stand in the order of
    // their keys whatever happened to the rows before.
    const auto [col, order] = Arrangement();
    if (byKeysFirst || col == kKdId) {
        m_grid->SetCol(kKdId);
        m_grid->SetSort(CFlexGrid::SortAscending);
    }
    if (col != kKdId) {
        m_grid->SetCol(col);
        m_grid->SetSort(order);
    }
    m_arranged = true;
}

std::unordered_map<int, long> CKundenlistePanel::FindRows(const std::vector<long>& keys, bool coloured) const
{
    std::vector<long> wanted = keys;
    if (coloured)
        wanted.insert(wanted.end(), m_coloured.begin(), m_coloured.end());
    std::sort(wanted.begin(), wanted.end());
    std::unordered_map<int, long> rows;
    for (const auto& [kdId, row] : m_grid->RowsWithNumbers(kKdId, wanted))
        rows.emplace(static_cast<int>(kdId), row);
    return rows;
}

bool CKundenlistePanel::ReadChanges()
{
    SKundenlisteChanges changes;
    if (!CKundenService().ListKundenlisteChanges(&m_stand, kMostChangesInPlace, &changes))
        return false;
    const bool updates = m_grid->updatesEnabled();
    m_grid->setUpdatesEnabled(false);
    ShowChanges(changes);
    MarkOpenKunden();
    m_grid->setUpdatesEnabled(updates);
    return true;
}

void CKundenlistePanel::ShowChanges(const SKundenlisteChanges& changes)
{
    std::unordered_map<int, long> rows = FindRows(changes.changed, true);
    // A read leaves no colour but the open customers' green.
    for (const int kdId : m_coloured)
        if (const auto found = rows.find(kdId); found != rows.end())
            for (const long col : {kNachname, kVorname})
                m_grid->SetCellBackColorAt(found->second, col, 0);
    m_coloured.clear();

    // Changed names in place; the rows whose sorted name changed are put into their place below.
    const long sortCol = Arrangement().first;
    std::vector<long> moved;
    std::vector<size_t> added;
    for (size_t i = 0; i < changes.rows.size(); ++i) {
        const SKundeEintrag kunde = changes.rows[i];
        const auto found = rows.find(static_cast<int>(kunde.kdId));
        if (found == rows.end()) {
            added.push_back(i);
            continue;
        }
        for (const auto& [col, text] : {std::pair{kNachname, kunde.nachname}, std::pair{kVorname, kunde.vorname}})
            if (m_grid->TextMatrix(found->second, col).Str() != text) {
                m_grid->SetTextMatrix(found->second, col, CString(std::string(text)));
                if (col == sortCol)
                    moved.push_back(found->second);
            }
    }
    std::vector<long> gone;
    for (const long kdId : changes.gone)
        if (const auto found = rows.find(static_cast<int>(kdId)); found != rows.end())
            gone.push_back(found->second);
    m_grid->RemoveRows(gone);
    std::sort(gone.begin(), gone.end());
    for (long& row : moved)
        row -= static_cast<long>(std::lower_bound(gone.begin(), gone.end(), row) - gone.begin());

    // The rows to place go to the end, the new ones after them; each then goes into the sorted rows above.
    std::sort(moved.begin(), moved.end());
    long last = m_grid->Rows() - 1;
    for (auto row = moved.rbegin(); row != moved.rend(); ++row)
        m_grid->MoveRow(*row, last--);
    const long firstToPlace = m_grid->Rows() - static_cast<long>(moved.size());
    long row = m_grid->Rows();
    m_grid->SetRows(row + static_cast<long>(added.size()));
    for (const size_t i : added) {
        const SKundeEintrag kunde = changes.rows[i];
        m_grid->SetTextMatrix(row, kNachname, CString(std::string(kunde.nachname)));
        m_grid->SetTextMatrix(row, kVorname, CString(std::string(kunde.vorname)));
        m_grid->SetTextMatrix(row, kKdId, IntToStr(static_cast<int>(kunde.kdId)));
        ++row;
    }
    PlaceRows(firstToPlace);
}

void CKundenlistePanel::PlaceRows(long firstToPlace)
{
    if (!m_arranged)
        return;
    const auto [col, order] = Arrangement();
    const long keepCol = m_grid->Col();
    m_grid->SetCol(col);
    for (long place = firstToPlace; place < m_grid->Rows(); ++place)
        m_grid->SortIntoRowsAbove(place, order, [this](long a, long b) { return RowKdId(a) < RowKdId(b); });
    m_grid->SetCol(keepCol);
}

// ---- Marks ------------------------------------------------------------------------------------------

void CKundenlistePanel::ColourRow(long row, long colour)
{
    if (const int kdId = RowKdId(row); kdId > 0)
        m_coloured.insert(kdId);
    m_grid->SetRow(row);
    m_grid->SetCol(kNachname);
    m_grid->SetCellBackColor(colour);
    m_grid->SetCol(kVorname);
    m_grid->SetCellBackColor(colour);
    m_grid->SetColWidth(kKdId, 0);
}

void CKundenlistePanel::MarkOpenKunden()
{
    IDocumentFrame* frame = GetDocumentFrame();
    if (!frame)
        return;
    std::vector<long> open;
    for (CDocument* document : frame->OpenDocuments())
        if (auto* customer = qobject_cast<CKalvorDoc*>(document); customer && customer->m_nKdId > 0)
            open.push_back(customer->m_nKdId);
    if (open.empty())
        return;
    std::sort(open.begin(), open.end());
    const long row = m_grid->Row(), col = m_grid->Col(), rowSel = m_grid->RowSel(), colSel = m_grid->ColSel();
    for (const auto& [kdId, r] : FindRows(open, false))
        ColourRow(r, kOpenColour);
    m_grid->SetRow(row);
    m_grid->SetCol(col);
    m_grid->SetRowSel(rowSel);
    m_grid->SetColSel(colSel);
}

void CKundenlistePanel::UnmarkAlleKunden()
{
    const long selected = m_grid->RowSel();
    for (long r = 1; r < m_grid->Rows(); ++r)
        ColourRow(r, kUnmarkedColour);
    m_grid->SetRow(selected);
    m_grid->SetCol(kNachname);
    m_grid->SetRowSel(selected);
    m_grid->SetColSel(kVorname);
}

void CKundenlistePanel::UnmarkKunde(const CString& vorname, const CString& nachname, const CString& kdIdText)
{
    if (kdIdText.IsEmpty())
        return;
    const long selected = m_grid->RowSel();
    for (long r = 1; r < m_grid->Rows(); ++r) {
        if (m_grid->TextMatrix(r, kKdId) != kdIdText)
            continue;
        ColourRow(r, kUnmarkedColour);
        m_grid->SetRow(selected);
        m_grid->SetRowSel(selected);
        m_grid->SetColSel(kNachname);
        return;
    }
}

// ---- Rows -------------------------------------------------------------------------------------------

long CKundenlistePanel::SelectedRow() const
{
    const long row = m_grid->RowSel();
    return row >= m_grid->FixedRows() && row < m_grid->Rows() ? row : -1;
}

int CKundenlistePanel::RowKdId(long row) const
{
    return KeyValue(m_grid->TextMatrix(row, kKdId));
}

// ---- Opening and closing ----------------------------------------------------------------------------

void CKundenlistePanel::OpenKunde()
{
    const long row = SelectedRow();
    // The "Keine Daten gefunden" row holds no customer.
    if (row < 0 || m_grid->TextMatrix(row, kKdId).IsEmpty())
        return;
    const CString nachname = m_grid->TextMatrix(row, kNachname);
    const CString vorname = m_grid->TextMatrix(row, kVorname);
    const int kdId = RowKdId(row);
    if (kdId < 1) {
        ShowBox(this, QMessageBox::NoIcon, "systemFehlerBox", ToQ(kNichtMehrVorhanden));
        return;
    }

    // One window per customer: a second one would save over the first one's changes.
    if (CKalvorDoc* open = FindOpenCustomer(kdId)) {
        ColourRow(row, kOpenColour);
        m_grid->SetRow(row);
        m_grid->SetColSel(kNachname);
        BringCustomerWindowToFront(open);
        return;
    }

    SKundeLinks links;
    bool found = false;
    CKundenService kunden;
    if (kunden.LoadLinks(kdId, &links, &found) != kResultOk) {
        ShowReadError(this, kunden.LastFailure());
        return;
    }
    if (!found) {
        // Deleted since the list was filled (by another workstation): a window without his rows would
        // take him for a new customer. His row goes from the list.
        ShowBox(this, QMessageBox::Warning, "kundeGeloeschtBox",
                QStringLiteral("Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht."));
        ReadAgain();
        return;
    }
    const int agId = links.agId;
    const int anId = links.anId;
    const int pid = links.pid;

    ColourRow(row, kOpenColour);
    m_grid->SetRow(row);
    m_grid->SetColSel(kNachname);
    if (IDocumentFrame* frame = GetDocumentFrame())
        frame->OpenDocument(CustomerDocumentPath(kdId, vorname, nachname, agId, anId, pid));
    // A window that could not open leaves no mark.
    if (!FindOpenCustomer(kdId))
        UnmarkKunde(vorname, nachname, IntToStr(kdId));
}

void CKundenlistePanel::OnSchliessen()
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    const CString nachname = m_grid->TextMatrix(row, kNachname);
    const CString vorname = m_grid->TextMatrix(row, kVorname);
    const CString kdIdText = m_grid->TextMatrix(row, kKdId);
    CKalvorDoc* open = FindOpenCustomer(RowKdId(row));
    if (open) {
        // The window takes the mark off itself once it has closed; one that refuses to close (its
        // data cannot be saved as they stand) stays open and marked.
        open->OnCloseDocument();
        if (open->IsOpen())
            return;
    }
    UnmarkKunde(vorname, nachname, kdIdText);
}

void CKundenlistePanel::OnAlleSchliessen()
{
    if (IDocumentFrame* frame = GetDocumentFrame())
        frame->CloseAllDocuments();
    UnmarkAlleKunden();
    // Windows that refused to close are still open.
    MarkOpenKunden();
}

// ---- Deleting ---------------------------------------------------------------------------------------

void CKundenlistePanel::OnLoeschen()
{
    const long row = SelectedRow();
    if (row >= 0 && !m_grid->TextMatrix(row, kKdId).IsEmpty())
        DeleteKunde(RowKdId(row), true);
}

void CKundenlistePanel::DeleteKunde(int kdId, bool tellKept)
{
    if (kdId < 1)
        return;
    if (FindOpenCustomer(kdId)) {
        ShowBox(this, QMessageBox::Warning, "kundeGeoeffnetBox", ToQ(kKundeGeoeffnetText));
        return;
    }
    CString unreadTable;
    if (CKundenService().DeleteKunde(kdId, &unreadTable) != kResultOk) {
        // A failed write has been shown by the database already; nothing was deleted.
        if (!unreadTable.IsEmpty())
            ShowReadError(this, ToQ(unreadTable));
        return;
    }
    emit AppEvents().KundeGeloescht(kdId);
    // Asked for by the address list or the address dialog, which delete the person and the address
    // themselves and then say so: this sentence would tell their user the opposite.
    if (tellKept)
        ShowBox(this, QMessageBox::Information, "nichtGeloeschtBox", ToQ(kNichtGeloescht));
    RefreshKundenliste();
}

// ---- Documents and reports --------------------------------------------------------------------------

CString CKundenlistePanel::GetKundennr(int kdId)
{
    CString number;
    CKundenService kunden;
    if (kunden.LoadKundennr(kdId, &number) != kResultOk) {
        ShowReadError(this, kunden.LastFailure());
        return CString();
    }
    return number;
}

QString CKundenlistePanel::GetKundenOrdner(CString* kundennr)
{
    const long row = SelectedRow();
    if (row < 0)
        return QString();
    *kundennr = GetKundennr(RowKdId(row));
    return CustomerFolderPath(ToQ(m_grid->TextMatrix(row, kNachname)), ToQ(m_grid->TextMatrix(row, kVorname)),
                              ToQ(*kundennr));
}

void CKundenlistePanel::OnDokumentenverwaltung()
{
    if (SelectedRow() < 0)
        return;
    // The folder is not made here: the documents window makes it when it is missing. The program's
    // working directory stays where it is.
    CString kundennr;
    const QString folder = GetKundenOrdner(&kundennr);
    if (kundennr.IsEmpty() || folder.isEmpty())
        return;
    RunDialog(VertragsverwaltungRequest{this, folder.toStdString()});
}

void CKundenlistePanel::OpenReport(EReportRequest report)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    SReportOrder order;
    order.report = report;
    order.customerFolder = ToCString(GetKundenOrdner(&order.kundennr));
    if (order.kundennr.IsEmpty() || order.customerFolder.IsEmpty())
        return;
    // The request goes into the customer's folder; the program's working directory stays where it is.
    CString path, reason;
    if (!BuildReportRequest(order, &path, nullptr, &reason)) {
        QString text = QStringLiteral("Der Ordner des Kunden konnte nicht angelegt werden:\n") + ToQ(path);
        if (!reason.IsEmpty())
            text += QStringLiteral("\n") + ToQ(reason);
        ShowBox(this, QMessageBox::Critical, "ordnerFehlerBox", text);
        return;
    }
    if (IDocumentFrame* frame = GetDocumentFrame())
        frame->OpenDocument(path);
}

void CKundenlistePanel::OnKundenblatt()
{
    OpenReport(EReportRequest::Kundenblatt);
}

void CKundenlistePanel::OnVertragsspiegel()
{
    OpenReport(EReportRequest::Vertragsspiegel);
}

// ---- Popup menu -------------------------------------------------------------------------------------

QMenu* CKundenlistePanel::CreatePopupMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName("kundenlisteMenu");
    auto add = [this](QMenu* into, unsigned int id, const char* text, void (CKundenlistePanel::*handler)()) {
        QAction* action = into->addAction(ToQ(text));
        action->setObjectName(QStringLiteral("cmd%1").arg(id));
        connect(action, &QAction::triggered, this, handler);
    };
    // An open customer's row offers "Schliessen"; so does a row still marked green whose window has gone
    // meanwhile, so that its mark can be taken off.
    const long row = SelectedRow();
    const bool open = row >= 0 && (FindOpenCustomer(RowKdId(row)) ||
                                   (m_grid->Row() == row && m_grid->CellBackColor() == kOpenColour));
    if (open) {
        add(menu, ID_KUNDENLISTE_SCHLIESSEN, "Schliessen", &CKundenlistePanel::OnSchliessen);
    } else {
        add(menu, ID_KUNDENLISTE_OEFFNEN, "Öffnen", &CKundenlistePanel::OpenKunde);
        add(menu, ID_KUNDENLISTE_LOESCHEN, "Löschen", &CKundenlistePanel::OnLoeschen);
    }
    menu->addSeparator();
    add(menu, ID_KUNDENLISTE_DOKUMENTENVERWALTUNG, "Dokumentenverwaltung", &CKundenlistePanel::OnDokumentenverwaltung);
    menu->addSeparator();
    QMenu* reports = menu->addMenu(QStringLiteral("Druckvorlagen"));
    reports->setObjectName("druckvorlagenMenu");
    add(reports, ID_DRUCKVORLAGEN_KUNDENDATEN, "&Kundendaten", &CKundenlistePanel::OnKundenblatt);
    add(reports, ID_DRUCKVORLAGEN_VERTRAGSSPIEGEL, "&Vertragsspiegel", &CKundenlistePanel::OnVertragsspiegel);
    menu->addSeparator();
    add(menu, ID_KUNDENLISTE_ALLE_SCHLIESSEN, "Alle schliessen", &CKundenlistePanel::OnAlleSchliessen);
    return menu;
}

void CKundenlistePanel::OnMouseUpGrid(short button, short, long x, long y)
{
    if (button != 2)
        return;
    // The right button selects the cell under it first, as the left one would.
    m_grid->SelectCellAt(x, y);
    if (m_grid->MouseRow() < m_grid->FixedRows() || SelectedRow() < 0)
        return;
    QMenu* menu = CreatePopupMenu(this);
    menu->exec(m_grid->mapToGlobal(QPoint(static_cast<int>(x) + 16, static_cast<int>(y) + 16)));
    delete menu;
}
