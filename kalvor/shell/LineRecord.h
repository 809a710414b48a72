#pragma once
// CLineRecord: the row logic that every window keeping one row of a contract line table shares: the line
// dialogs (through CLineDetailDlg, LineDetailDlg.h), the natural-hazard add-on, the riders and the life
// panels (a QWidget that holds a CLineRecord and runs the same steps itself).
//
// What it holds
//   - the hand-over of the contract editor: contract (m_nVtId), customer (m_nKdId), customer number,
//     policy number and premium (FromRequest / ToRequest);
//   - the row: its key (m_nKey) and state (m_nRowState: kRowStateNew, kRowStateExisting, RowState.h);
//   - the field table (Fields()): one entry per column the window keeps, with its kind, its member, its
//     control (optional), its load and update group and its flags. The table drives the load, the
//     insert's first columns, the update groups and, for fields with a control, the data exchange.
//
// Value kinds (ELineField) and how they are stored:
//   Check    int 0/1 (check box)                         integer
//   IntText  QString (edit), "integer typed as text"      the whole number the text is ("120.000" ->
//                                                         120000; "1,5" is refused when typed), else the
//                                                         one it begins with ("3 Jahre" -> 3, "abc" -> 0);
//                                                         empty -> NULL, or 0 with EmptyIsZero(); read
//                                                         back as "%d", NULL as ""
//   Int      int                                         integer; NULL reads 0; with Range() the typed
//                                                         number must lie in it (IntText: the number the
//                                                         text stands for; an empty text passes)
//   Amount   double (CNumberEdit)                        two decimals; range 0..9999999 checked unless
//                                                         Range()/NoRange() says otherwise; NULL reads 0
//   Text     QString (QLineEdit or CPasteSafePlainEdit) text; empty -> NULL
//   Choice   QString (QComboBox of fixed entries)        the chosen entry's text; none -> NULL; loading
//                                                         chooses the first entry beginning with the
//                                                         stored text (case-free)
//   Date     COleDateTime (CDateField)                   a date; a null date (status null) <-> NULL
//   Time     COleDateTime (QLineEdit "hh:mm:ss")         the time of day; null <-> NULL
// IntText, Text and Choice also bind a std::string in UTF-8 (the values of kalvor/domain are plain C++): the
// frame converts it where it meets its control and the row.
// Dates: the frame stores the date a member holds and invents none. A NULL date reads as a null date
// (NullDate()), shows empty and stays NULL unless the user enters one or a handler sets one; a date
// field the user empties is stored NULL. Two kinds of date are set by the window itself:
//   - a default: only the day of the act, today, for a row not stored yet, set in InitNewRow(); a stored
//     row's NULL date never gets today (or any other day) when it is opened;
//   - a fixed date a handler writes on purpose, as its line's rules name it: most lines write 01.01.1900
//     into the dates their "Nein" empties, and a few name another day (01.01.1970, 01.01.1930). Such a
//     date is an ordinary value: it is stored, read back and shown as that day.
// A handler that empties a date without a fixed day of its line sets NullDate(), stored as NULL.
// Emptied texts are stored as NULL (an IntText with EmptyIsZero() as 0), so a cleared column stays
// cleared.
//
// A panel (a QWidget embedded in another dialog) derives from QWidget and CLineRecord and runs the steps
// itself: CheckExists(); IsNewRow() ? its defaults : LoadLine(); show with a CDataExchange(this, false)
// over ExchangeFields(); take it back quietly (CDataExchange(this, true, true)); RememberShown(). To save,
// it takes its controls (stop when dx.Failed(): the message is shown, nothing may be written) and calls
// SaveRow(). Run inside its dialog's CDbAction (an action opened inside another joins it), dialog and
// panel are stored together; the dialog keeps the panel's SavePoint() and RollBackTo() it when its own
// action does not commit, and calls ShowPendingError() of both once that action has ended.
//
// A window that writes further rows with its own (a delete of dependent rows, a sub-row) opens one
// CDbAction around all of them; the frame's own action joins it.
//
// Steps
//   CheckExists  the existence check by iVtId; of several rows the one read last (the newest) counts. A
//                failed read is shown (61220 + "Tabelle: X") and leaves CheckFailed() true: such a window
//                must not save (it might add a second row).
//   LoadGroups   one read per load group; a failed group shows "Tabelle: X" (group 1) or "Tabelle: X Teil
//                n" and keeps its members, the other groups still load. The stored customer and policy
//                numbers are read with group 1; the editor's numbers win, a stored one fills only an empty
//                one.
//   RememberShown  what the window shows now counts as shown: a later update writes only what the user
//                changed since. What counts as loaded is what was read (LoadGroups), not what is shown: a
//                list that lacks the stored entry shows none, and that alone is no change.
//   SaveRow      hands the fields as the window holds, shows and read them to CLineRowService::Save
//                (LineRowService.h), which runs the whole save in ONE transaction: the contract's lock (the
//                saves of its line rows wait for each other; a contract deleted meanwhile is found); for a
//                window that found no row a look for it again under that lock, so that a row another
//                workstation stored meanwhile gets this save as a change (a contract has at most one row per
//                line table), with what the window showed as the new row counting as read; then the insert
//                (iVtId, the numbers when not empty, the InInsert() fields, then every other field by its
//                update group) or the editor's numbers where they differ from the stored copies and the
//                fields the user changed since RememberShown in one change of the row through CRowChange
//                (RowChange.h), each Derived() field (a total the user may also type; its parts from
//                LineTotalRules.h, PartInOtherRow for those in other rows) decided with its parts as one
//                group. The window then holds the totals as stored (DerivedStored). A window
//                whose save had conflicts shows the stored row and names the fields (CLineDetailDlg does
//                it in OnOK). A failure has been shown by the database wrappers; nothing
//                is stored and key and state are as before, so the window can stay open and try again.
//                A contract that is gone stores nothing and leaves ContractGone() true: the HINWEIS box
//                "Der Vertrag wurde inzwischen gelöscht." says so, and the window closes (a row of it would
//                belong to no contract, and no window could remove it). A contract that cannot be read
//                stores nothing either (the lock's wrapper shows why).
//                A row that another workstation deleted meanwhile is reported (61221 + "Tabelle: X") and
//                the state turns new: the next save stores the row again with every field. These messages
//                and that of a key not read back (61223) come after the transaction has ended (no box
//                while the database holds locks for it; ShowPendingError).
//   DeleteRow    deletes the row by its key: 0 deleted, 100 no such row, else the failure (shown).
// The Insert/Update/Load/Delete hooks are virtual so that a window names them after its table
// (InsertRechtsschutz ...) and adds what its table needs beyond the field table.
#include "gui/RowState.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/data/LineTotalRules.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/shell/LineDialogs.h"
#include "platform/OleDateTime.h"

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDataExchange;
class CDateField;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

enum class ELineField { Check, IntText, Int, Amount, Text, Choice, Date, Time };

// The ranges of the whole numbers the line windows keep: a count (dogs, garages, prior losses) and an end
// age or a duration in years. Neither is ever negative.
constexpr double kLineCountMax = 9999999;
constexpr double kLineYearsMax = 999;

// One column the window keeps (see above). member points into the window; control may be null (the
// window exchanges it itself, or it has no control).
struct SLineField {
    const char* column;
    ELineField kind;
    void* member;
    QWidget* control = nullptr;
    int loadGroup = 1;
    int updateGroup = 1;
    bool inInsert = false;    // one of the insert's first columns
    bool utf8 = false;        // IntText, Text, Choice: the member is a std::string, not a QString
    bool emptyIsZero = false; // IntText: an empty text is written as 0
    bool checkRange = true;   // Amount: the range below is checked when the control is taken
    bool wholeRange = false;  // Int, IntText: the range below is checked (set by Range())
    double min = 0.0;
    double max = 9999999.0;
    bool derived = false;     // a total worked out by rule from parts (Derived())
    const SLineTotalRule* total = nullptr; // derived: its parts and rule (LineTotalRules.h)
    const char* caption = nullptr; // names the field in a conflict box; null: its label's text (CaptionOf)
    bool dateRange = false;   // Date: the range below is checked when the control is taken
    COleDateTime dateMin{};
    COleDateTime dateMax{};
};

// The field table, built once in the window's constructor after its controls:
//
//     Fields().Groups(1, 1)
//         .Check("Para21", m_bPara21, m_para21).InInsert()
//         .IntText("Laufzeit", m_strLaufzeit, m_laufzeit).EmptyIsZero()
//         .Groups(2, 3)
//         .Amount("Beitrag", m_dBeitrag, m_beitrag).Range(0, 99999);
class CLineFields {
public:
    explicit CLineFields(const char* table) : m_table(table) {}

    CLineFields& Check(const char* column, int& member, QAbstractButton* control = nullptr);
    CLineFields& IntText(const char* column, QString& member, QLineEdit* control = nullptr);
    CLineFields& IntText(const char* column, std::string& member, QLineEdit* control = nullptr);
    CLineFields& Int(const char* column, int& member, QLineEdit* control = nullptr);
    CLineFields& Amount(const char* column, double& member, QLineEdit* control = nullptr);
    // control: a QLineEdit or a memo (CPasteSafePlainEdit, gui/PasteSafeTextEdit.h).
    CLineFields& Text(const char* column, QString& member, QWidget* control = nullptr);
    CLineFields& Text(const char* column, std::string& member, QWidget* control = nullptr);
    CLineFields& Choice(const char* column, QString& member, QComboBox* control = nullptr);
    CLineFields& Choice(const char* column, std::string& member, QComboBox* control = nullptr);
    CLineFields& Date(const char* column, COleDateTime& member, CDateField* control = nullptr);
    CLineFields& Time(const char* column, COleDateTime& member, QLineEdit* control = nullptr);

    // Of the field added last:
    CLineFields& InInsert();
    CLineFields& EmptyIsZero();
    CLineFields& Range(double min, double max);
    CLineFields& NoRange();
    // A total the window works out from parts and its user may also type: its parts and rule are the
    // table's (LineTotalRules.h; a part in another row the window holds: PartInOtherRow).
    CLineFields& Derived();
    // For a field whose label does not name it (a premium beside its check box).
    CLineFields& Caption(const char* caption);
    CLineFields& DateRange(const COleDateTime& min, const COleDateTime& max);

    // The load and update group of the fields added from now on (both 1 until set).
    CLineFields& Groups(int loadGroup, int updateGroup);

    const std::vector<SLineField>& All() const { return m_fields; }

private:
    CLineFields& Add(const char* column, ELineField kind, void* member, QWidget* control);
    CLineFields& AddUtf8(const char* column, ELineField kind, std::string& member, QWidget* control);
    SLineField& Last();

    const char* m_table;
    std::vector<SLineField> m_fields;
    int m_loadGroup = 1;
    int m_updateGroup = 1;
};

class CLineRecord {
public:
    // table: a table of the catalogue (kContractLineTables); owner: the window the messages belong to.
    CLineRecord(const char* table, QWidget* owner);
    virtual ~CLineRecord() = default;
    CLineRecord(const CLineRecord&) = delete;
    CLineRecord& operator=(const CLineRecord&) = delete;

    // ---- The hand-over. -------------------------------------------------------------------------------
    int m_nVtId = -1;
    int m_nKdId = -1;
    QString m_strKundennr;
    QString m_strVersnummer;
    // The numbers are the insert's alone: an update leaves the stored copies as they are.
    bool m_bNumbersInInsertOnly = false;
    // The line's premium, for the lines that compute one (SetPremiumLine). Bind it in the field table or
    // compute it; "Abbrechen" gives back the value last loaded or stored (CancelPremium).
    double m_dBeitrag = 0.0;

    // Contract, customer, numbers and premium of the request.
    void FromRequest(const SLineDetailsRequest& request);
    // The premium back to the request (rounded to cents), for premium lines only; others leave it.
    void ToRequest(SLineDetailsRequest& request) const;
    void SetPremiumLine(bool premiumLine) { m_bPremiumLine = premiumLine; }
    bool IsPremiumLine() const { return m_bPremiumLine; }
    // Sets the premium back to the value last loaded or stored (or handed over).
    void CancelPremium() { m_dBeitrag = m_dStoredBeitrag; }
    // The premium as last loaded or stored (or handed over).
    double StoredPremium() const { return m_dStoredBeitrag; }
    // After a delete of the row: no premium of a save is handed back any more.
    void ForgetSavedPremium() { m_savedPremium.reset(); }

    // ---- The row. -------------------------------------------------------------------------------------
    int m_nKey = -1;
    int m_nRowState = kRowStateNew;
    bool IsNewRow() const { return m_nRowState != kRowStateExisting; }
    const char* TableName() const { return m_service.Table().table; }
    CLineFields& Fields() { return m_fields; }

    // The existence check (see above): sets key and state. False when the read failed (shown). A contract
    // that is not stored (m_nVtId below 1) has no row and must not get one: CanSave() is false.
    bool CheckExists();
    bool CheckFailed() const { return m_bCheckFailed; }
    // Whether a save may run: the existence check read its table, and the contract is stored.
    bool CanSave() const { return !m_bCheckFailed && m_nVtId > 0; }
    // The grouped load of every field of the table; the stored numbers with group 1.
    void LoadGroups();
    // Everything the window shows now counts as stored (call after showing the loaded row).
    void RememberShown();
    // Insert or update in one transaction (see above); true when stored.
    bool SaveRow();
    // Whether the last save found the contract deleted by another workstation (see above).
    bool ContractGone() const { return m_bContractGone; }
    // The fields of the last save left as another workstation had stored them (see above).
    const SEditConflicts& Conflicts() const { return m_conflicts; }
    // After a dialog of this window stored a part in another row (PartInOtherRow): the row's totals over it
    // follow it as stored at once, in a transaction of their own (CLineRowService::FollowParts), whichever
    // button then closes the window (the premium handed back and given back on "Abbrechen" is the line's as
    // stored then); its fields stay as its user left them. Nothing for a row not stored yet. False when it
    // failed (said).
    bool TotalsFollowStoredParts();
    // Whether the last save was refused whole: it would have changed the line's premium below a net or gross
    // typed at another workstation (Conflicts() names the fields). Nothing of the row was written.
    bool Refused() const { return m_bRefused; }

    // What a save changes of the record (key, state, what counts as stored). SaveRow puts it back itself
    // when its transaction is undone; a dialog that saves a panel's row inside its own CDbAction takes
    // one before and puts it back when its action does not commit.
    struct SSavePoint {
        int key;
        int rowState;
        std::vector<SRowValue> remembered;
        std::vector<std::optional<SRowValue>> read;
        std::string kundennr;
        std::string versnummer;
        double beitrag;
        std::vector<double> otherRowPartsShown;
    };
    SSavePoint SavePoint() const;
    void RollBackTo(const SSavePoint& point);
    // The default Delete. 0: deleted; 100: no such row; else the failure, shown.
    short DeleteRow();
    // Shows the message a failed insert or update left (61221 row gone, 61223 key not read back) once no
    // action is open any more; while one is, it waits. SaveRow calls it itself; a window that runs
    // SaveRow inside its own CDbAction calls it after that action has ended.
    void ShowPendingError();

    // The controls of the field table to their members and back (fields without a control are skipped).
    void ExchangeFields(CDataExchange& dx);

    // The value a field holds now, as it would be stored.
    SRowValue ValueOf(const SLineField& field) const;
    // How a conflict box names the field: its Caption(), else the text of its label (the label whose
    // buddy it is, its own text for a check box, the first cell of its row in a grid), else its column. A
    // label that another field of the window shares too ("Ja", "Anzahl") is followed by the question of
    // its row or else the title of its group in brackets: "Ja (Wurde bereits ein Antrag abgelehnt)". A
    // field whose place the window names itself (PlaceOf) is followed by that place instead.
    std::string CaptionOf(const SLineField& field) const;

    // The steps a window names after its table; the defaults are the table-driven ones. Public so that a
    // dialog can run its panel's steps; a window may override them protected.
    virtual void LoadLine() { LoadGroups(); }
    virtual short DeleteLine() { return DeleteRow(); }
    // After a save: the Derived() members hold what is stored now. A window that shows a total from another
    // member takes it over here.
    virtual void DerivedStored() {}
    // Before a save's steps: the values a window keeps as they will be stored (a total in whole cents).
    virtual void HoldAsStored() {}

    // A part of a Derived() field that lies in another row of the contract (SLineOtherPart, LineTotalRules.h):
    // name as the table's total rule names it, the window's copy of it in member, its row's table where the
    // rule leaves it to the window, and the caption that names it in a conflict box. A save that decides the
    // total reads the part under a lock on its row (the contract's row of the table, the newest of several;
    // none counts 0). The stored value counts and is left in member, unless this window's user changed the
    // copy since it was shown and the row still holds what was shown: then his value counts, as the window
    // does not store the part itself.
    // savedAlong: the window stores the part's row itself in the action of its own save, and takes it back
    // with a save refused whole.
    void PartInOtherRow(const char* name, double& member, const char* caption, const char* table = nullptr,
                        bool savedAlong = false);
    // The field that shows the Derived() total of column when it is not the total's own control (the
    // editor's premium shown as the total). The clerk's keystrokes into a total's field mark it typed; a value
    // the window puts there (worked out, or handed over by the editor) is typed only as its source is.
    void ShowsTotal(const char* column, QLineEdit* edit);

protected:
    QWidget* Owner() const { return m_pOwner; }
    // Where the field stands on the screen when its layout does not say so (columns side by side that no
    // heading names, such as one per insured person): CaptionOf puts it in brackets after the field's label
    // whether the label repeats or not; "" leaves the naming to the layout.
    virtual QString PlaceOf(const SLineField& /*field*/) const { return {}; }

private:
    // The field's own caption (see CaptionOf), "" when it has none.
    QString LabelOf(const SLineField& field) const;
    void Assign(const SLineField& field, const SRowValue& value);
    bool Changed(std::size_t index) const;
    // The fields as the window holds them, shows them and read them, and the parts in other rows, for the
    // service's steps of the save (LineRowService.h).
    std::vector<SLineColumn> Columns() const;
    std::vector<SLineHeldPart> OtherRowParts() const;
    // After a save or a follow of the totals that stored nothing: what the service found (a contract or row
    // gone, a failed read, a key not read back) is kept for the window and said once no action is open.
    void TakeFailure(const SLineSaved& saved);
    // After a change of the row: the totals and the parts in other rows as the save stored and counted them.
    void TakeStoredTotals(const CRowValues& stored);
    struct SPartInOtherRow {
        const char* name;
        const char* table;
        const char* column;
        double* member;
        const char* caption;
        bool savedAlong;
    };

    // A total's stored mark as the window keeps it: as read or last stored, whether what the field showed at
    // RememberShown was typed, that text, and the text its user last typed since (none: he typed nothing).
    struct STotalMark {
        std::size_t field;
        QLineEdit* edit = nullptr;
        bool explicitEdit = false; // named by ShowsTotal: it shows the handed-over premium until a save
        bool read = false;
        bool shownTyped = false;
        QString shownText{};
        std::optional<QString> typed{};
    };
    // The marks of the Derived() fields, made at the first existence check.
    void WatchTotals();
    // The marks of the row as stored (LoadGroups).
    void LoadMarks();
    bool TypedNow(const STotalMark& mark) const;
    STotalMark* MarkOf(std::size_t field);
    std::vector<STotalMark> m_marks;
    bool m_bWatching = false;
    bool m_bHandedTyped = false;
    bool m_bShowsHanded = true;

    CLineRowService m_service;
    QWidget* m_pOwner;
    CLineFields m_fields;
    std::vector<SPartInOtherRow> m_otherRowParts;
    // The parts in other rows as the window showed them (RememberShown).
    std::vector<double> m_otherRowPartsShown;
    bool m_bPremiumLine = false;
    double m_dStoredBeitrag = 0.0;
    // The line and the contract as its editor read it (FromRequest), for the save's check of the premium.
    int m_nLineCode = 0;
    std::optional<SVertrag> m_contractRead;
    // The line's premium as the last save left it, and as stored before this window's first write.
    std::optional<double> m_savedPremium;
    std::optional<double> m_premiumBefore;
    bool m_bWroteRow = false;
    bool m_bRefused = false;
    bool m_bCheckFailed = false;
    // What the window showed as stored; empty: every field is written (a row just inserted).
    std::vector<SRowValue> m_remembered;
    // Per field what was read from the row, or last written (nullopt: not read).
    std::vector<std::optional<SRowValue>> m_read;
    // The columns the running save wrote, and the fields it left as another workstation stored them.
    std::vector<std::string> m_written;
    SEditConflicts m_conflicts;
    std::string m_storedKundennr;
    std::string m_storedVersnummer;
    bool m_bRowGone = false; // the last update found no row
    bool m_bContractGone = false; // the last save found no contract
    bool m_bGonePending = false;  // and has not said so yet
    // The message of the last failed save not shown yet (0: none), and the table it names when that is not
    // the window's own.
    unsigned m_nPendingError = 0;
    std::string m_pendingTable;
};
