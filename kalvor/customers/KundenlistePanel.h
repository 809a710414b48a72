#pragma once
// CKundenlistePanel: the grid of all customers on the left edge of the main window, hosted by the
// customer list bar. Columns "Nachname", "Vorname" and the hidden customer key (KdId). From here the user
// opens a customer's window (double click or "Öffnen"), closes one or all windows, deletes a customer,
// and asks for the customer's documents and printed sheets. Rows of customers whose window is open are
// green; a mark that was taken off leaves a pale yellow row.
//
// A customer has at most one window: opening him again brings that window to the front, and he is not
// deleted while it is open. Windows are found by customer key, never by name, since a name may have
// been changed in the window since the list was filled.
//
// Object names: "kundenliste" (the grid), "kundenlisteMenu" (the popup menu while it is open).
#include "kalvor/data/KundenService.h"
#include "kalvor/shell/ReportRequests.h"
#include "platform/CString.h"

#include <QWidget>

#include <unordered_map>
#include <utility>
#include <unordered_set>
#include <vector>

class CFlexGrid;
class QMenu;

class CKundenlistePanel : public QWidget {
    Q_OBJECT
public:
    // Row colours (0xBBGGRR): an open customer, and a row whose mark was taken off.
    static constexpr long kOpenColour = 0x00FF00;
    static constexpr long kUnmarkedColour = 0xCEFFFF;
    enum Column : long { kNachname = 0, kVorname = 1, kKdId = 2 };

    explicit CKundenlistePanel(QWidget* parent = nullptr);

    // Fills the grid and sorts it ascending by surname.
    void OnInitDialog();

    // Reads the customers again. A refill restores no sort; customers whose window is open stay green.
    void RefreshKundenliste();
    // Takes the mark off the row of the customer with this key text; the names are not compared (they
    // may have changed in the window). No such row: nothing changes.
    void UnmarkKunde(const CString& vorname, const CString& nachname, const CString& kdIdText);
    // Deletes the customer with his contracts, relatives row and resubmissions, unless his window is
    // open (then a message says so), and refills the list. tellKept: says that his person, address and
    // employer were kept (the list's own delete); a caller that deletes them itself says what it did.
    void DeleteKunde(int kdId, bool tellKept = false);
    // Brings the list up to date, keeping the user's sort and chosen customer: customers made, changed or
    // deleted at other workstations appear, change and go. Only the customers changed since the last read
    // are read, and their rows written in place; the list then shows what reading all of them would show,
    // colours included. All are read when the changes cannot be told (no read yet, a failed one).
    void ReadAgain();

    // The commands of the popup menu; each acts on the selected row.
    void OpenKunde();
    void OnLoeschen();
    void OnSchliessen();
    void OnAlleSchliessen();
    void OnDokumentenverwaltung();
    void OnKundenblatt();
    void OnVertragsspiegel();

    // The customer number of the customer kdId; empty when there is none (a failed read is shown).
    CString GetKundennr(int kdId);
    // The document folder of the selected row's customer; *kundennr gets his number. Empty without an
    // installation folder.
    QString GetKundenOrdner(CString* kundennr);

    // The popup menu for the selected row, as the right mouse button opens it.
    QMenu* CreatePopupMenu(QWidget* parent);

    CFlexGrid* Grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillKundenliste();
    // Writes into the grid the customers changed since the last read, each in its row, and puts the rows
    // into the arrangement's order when they stand in it. False when the changes could not be read or are
    // too many: the caller reads all.
    bool ReadChanges();
    // The grid's part of it: the changed rows written, the gone ones removed, the moved and new ones placed.
    void ShowChanges(const SKundenlisteChanges& changes);
    // Puts the rows from firstToPlace on (those whose sorted name changed, then the new ones) into the
    // sorted rows above them when the rows stand arranged.
    void PlaceRows(long firstToPlace);
    // The order ReadAgain keeps: the sorted column and its direction; without one the keys', ascending.
    std::pair<long, short> Arrangement() const;
    // Puts the rows into the arrangement's order (byKeysFirst: from the order of their keys).
    void Arrange(bool byKeysFirst);
    // The rows of the customers with these keys (sorted), with coloured those of the coloured ones, by key.
    std::unordered_map<int, long> FindRows(const std::vector<long>& keys, bool coloured) const;
    void OnMouseUpGrid(short button, short shift, long x, long y);
    void UnmarkAlleKunden();
    // Colours the names of the row (the current cell moves; the caller puts it back).
    void ColourRow(long row, long colour);
    // Marks the rows of every customer whose window is open.
    void MarkOpenKunden();
    // The selected data row, or -1 when the grid has none.
    long SelectedRow() const;
    int RowKdId(long row) const;
    // Opens the report of the selected customer (customer sheet or contract overview) in its window; its
    // request goes into the customer's folder, which is made when missing.
    void OpenReport(EReportRequest report);
    // Both name columns in sight: narrower than the format's widths, they share the grid's width in
    // the format's proportion.
    void FitNameColumns();

    CFlexGrid* m_grid;
    // What the next look at the customers' changes goes on from.
    SKundenlisteStand m_stand;
    // Whether the rows stand as ReadAgain arranges them: in the order of their keys, then sorted by the
    // sorted column. A refill and the user's header click leave another order.
    bool m_arranged = false;
    // The customers whose rows have a colour; a read sets them back.
    std::unordered_set<int> m_coloured;
    int m_nachnameWidth = 0; // the format's widths
    int m_vornameWidth = 0;
};
