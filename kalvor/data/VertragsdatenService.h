#pragma once
// CVertragsdatenService: the contracts (table Vertragsdaten) as the customer window lists them. A contract
// belongs to a customer through KdId (0: to none) and names its insurer, a company, through FiD; its
// line rows are in the contract line tables (ContractLineTables.h).
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SEditConflicts;

// One row of the contract list page: the contract with its product's name and its insurer's names,
// read in one joined select.
struct SVertragslistenZeile {
    int vtId = 0;
    std::string vertragsnummer{};
    std::string produkt{};  // "" without a product
    std::string firma1{};   // "" without an insurer
    std::string firma2{};
    std::string zahlungsart{};
    COleDateTime beginn{};  // null when NULL
    COleDateTime ende{};
    double brutto = 0.0;    // 0 when NULL
};

// A contract as the contract editor edits it. Empty texts are stored as NULL, and a date whose status is
// not valid as NULL; NULL reads back as "", 0 and a null date.
struct SVertrag {
    int kdId = 0;
    int vStId = 0; // status (VStati); 0: none
    int fiD = 0;   // insurer (Firmen); 0: none
    int iSpId = 0; // product (Produkte); 0: none
    int beId = 0;  // adviser (Betreuer); 0: none, and a contract stored without one takes its customer's
    std::string vertragsnummer{};
    double versicherungsbeitrag = 0.0; // net premium per payment
    double brutto = 0.0;               // gross premium per payment
    COleDateTime beginn = NullDate();
    COleDateTime ende = NullDate();
    int steuer = 0; // insurance tax, whole percent
    std::string ratenzahlungszuschlag{};
    std::string zahlungsweise{};
    std::string zahlungsart{};
    std::string bemerkung{};
    double nachlass1 = 0.0;
    double nachlass2 = 0.0;
    // The stored marks of the net and the gross (TypedMarks.h): a clerk typed them.
    bool nettoGetippt = false;
    bool bruttoGetippt = false;
};

// The gross premium of a contract's parts (net premium, surcharge, discounts, tax): each amount in whole
// cents first.
double BruttoOf(const SVertrag& row);

// How the contract editor came by the premiums it shows, which it computes and its user may also type.
struct SBeitragsherkunft {
    // The user typed the gross premium after his last change of a part of it (net premium, surcharge,
    // discounts, tax): it is stored as typed. Else it is the gross of the parts.
    bool bruttoGetippt = false;
    // The line (its code) whose "Details zeigen" handed back the net premium; 0: none. The net then follows
    // the total of the line's row as stored at the save, unless the user typed it over afterwards.
    int nettoAusLinie = 0;
    // The user typed the net premium over what the line handed back: it is his typed value over the line's
    // premium as his details left it, decided with it as one group.
    bool nettoGetippt = false;
    // The premium the line handed back, before its conversion (NettobeitragNachDetails): as the line's
    // details stored it.
    double linienbeitrag = 0.0;
    // The line's premium as stored just before the details' save wrote it; none when they wrote nothing.
    // Another workstation's net that follows it is no typed value of that workstation's.
    std::optional<double> linienbeitragVorher{};
    // Whether the details wrote the line's row: a refusal does not tell the user that their premium is
    // stored when they wrote nothing.
    bool linieGeschrieben = true;
};

// A contract offered for a commission record of an adviser.
struct SProvisionsVertrag {
    int vtId = 0;
    std::string vertragsnummer{};
    bool hatProvision = false; // a commission record of the adviser (of anybody without one) exists
};

// LastFailure() names the table after VertraegeFuerProvision, VertraegeOfKunde, Load, Exists, HasLineRows, Insert, Update and
// SetVertragsnummer.
class CVertragsdatenService : public CDataFailureRecord {
public:
    explicit CVertragsdatenService(CAppDatabase& db = theDatabase);

    // The contracts of adviser beId (every contract when beId is below 1) ordered by policy number, each
    // telling whether it has a commission record of that adviser (of anybody when beId is below 1), also
    // one the user's rights hide: one read, then, while no record is hidden, one question per 500
    // contracts without a record in sight. The Select's code.
    short VertraegeFuerProvision(int beId, std::vector<SProvisionsVertrag>& rows);

    // The keys of customer kdId's contracts.
    short VertraegeOfKunde(int kdId, std::vector<long>* vtIds);

    // The contract list: customer kdId's contracts ordered by policy number, with product and insurer.
    // The Select's code.
    short ListZeilen(int kdId, std::vector<SVertragslistenZeile>& rows);
    // The same row of contract vtId alone; *found tells whether it exists.
    short LoadZeile(int vtId, SVertragslistenZeile& row, bool* found);

    // Contract vtId into row; *found tells whether it exists (row stays untouched when not). The Select's
    // code.
    short Load(int vtId, SVertrag& row, bool* found);
    // Whether contract vtId is stored (*found). Windows that write rows of a contract ask it inside their
    // action: another workstation may have deleted the contract meanwhile. The Select's code.
    short Exists(int vtId, bool* found);
    // Holds contract vtId's row until the caller's transaction ends: every save of a row that belongs to a
    // contract (a line row, a co-insured person) takes it first, so that no other workstation adds the
    // same row between a look and an insert, or deletes the contract with its rows meanwhile. 0 when held;
    // 100 when the contract is gone (or hidden from the user); else the wrapper's code (shown).
    short Lock(int vtId);
    // Whether any contract line table holds a row of contract vtId (*found); the product of such a
    // contract is fixed. The code of the first Select that failed, else 0.
    short HasLineRows(int vtId, bool* found);

    // What the writes hand to a trace before they run: the column list and the value list of an insert,
    // the set list (and an empty text) of an update.
    using StatementTrace = std::function<void(const CString& list, const CString& values)>;

    // Inserts a new contract; *vtId is its key after success. A column is written only when it holds
    // something: the customer above 0, the keys, amounts and percentages other than 0 (premiums above 0),
    // texts that are not empty; the policy number and the dates always. The gross premium is row.brutto
    // when the user typed it (herkunft), else it is worked out (Bruttobeitrag) from the parts in whole
    // cents, whatever row.brutto holds. Without an adviser of its own the contract gets its customer's. The
    // wrapper's code.
    short Insert(const SVertrag& row, int* vtId, const StatementTrace& trace = {}, const SBeitragsherkunft& herkunft = {});
    // Writes into contract vtId the columns whose value differs from loaded, the contract as the editor
    // loaded or last stored it (the product only when above 0), through CRowChange: a column another
    // workstation changed meanwhile is left as stored and added to *conflicts (when given) by the caption
    // of its field. Nothing is sent when nothing differs (0). The gross premium and its parts (net premium,
    // surcharge, discounts, tax) are one group (CRowChange::WorkedOut, RowChange.h): typed
    // (herkunft.bruttoGetippt) the gross is the user's, else it is worked out (Bruttobeitrag) from the
    // parts as they will be stored, each in whole cents; another workstation's change of other fields of the
    // group merges, one of the same field, or of a part of a gross typed on the other side, keeps this
    // user's group out and names it. The net premium that the line's details handed back
    // (herkunft.nettoAusLinie) is worked out in the same group from the premium of the line's row as stored
    // under the contract's lock (the health line's: the sum of its contributions), converted as the
    // hand-over converts it (NettobeitragNachDetails). Joins the
    // caller's CDbAction. *stored (when given) is the contract as stored afterwards. 100 when there is no
    // such row; else the wrapper's code. A stored contract without an adviser gets now's, else its
    // customer's, also when nothing else differs.
    short Update(int vtId, const SVertrag& now, const SVertrag& loaded, SEditConflicts* conflicts = nullptr,
                 SVertrag* stored = nullptr, const StatementTrace& trace = {}, const SBeitragsherkunft& herkunft = {});
    // After a save that stored a premium of contract vtId's line lineCode (its details, a part of its total in
    // another row): the contract's net and gross that are not marked typed follow the line's premium as
    // stored, in the caller's transaction under the contract's lock. Nothing for a line that hands no premium
    // back or a contract without a row of it. The wrapper's code.
    short FollowLinienbeitrag(int vtId, int lineCode);
    // Writes the policy number of contract vtId. The wrapper's code.
    short SetVertragsnummer(int vtId, const std::string& number);

    // Deletes contract vtId with its rows in every contract line table, whatever its product, and the
    // persons and addresses of its co-insured persons that nothing else uses
    // (CMitversicherteService::DeleteOfContract), in one transaction: all of them or, after a failure,
    // none (the failure has been shown by the wrappers and *failedTable names the table, when given). Its
    // commission records stay. The contract's lock (Lock) comes first, as with the saves of its rows. 0
    // when done, also when the contract was gone already.
    short Delete(int vtId, std::string* failedTable = nullptr);

private:
    short ReadZeilen(const std::string& where, std::vector<SVertragslistenZeile>& rows);
    // Sets hatProvision of the rows whose record the user's rights hide (VertraegeFuerProvision).
    void MarkHiddenRecords(int beId, std::vector<SProvisionsVertrag>& rows);
    // The adviser of customer kdId; 0 when he has none or cannot be read.
    int KundenBetreuer(int kdId);

    CAppDatabase& m_db;
};
