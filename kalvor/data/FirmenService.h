#pragma once
// CFirmenService: the companies (table Firmen), insurers (VGkz > 0) and other companies (VGkz 0), as
// the company dialog and the customers' employer page keep them, and the delete of a company with
// everything that refers to it.
//
// Companies are shared rows: other customers' employer pages, the company dialog and the correspondence
// use them, on several workstations at once. So a window writes only what it showed and its user
// changed: the employer page through UpdateChanged, the company dialog through Update, which also leaves
// a field another workstation changed meanwhile as stored and reports it.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

#include <string>
#include <vector>

// A company as the windows edit it. Empty texts are stored as NULL.
struct SFirmendaten {
    std::string firma1{};
    std::string firma2{};
    std::string telefon{};
    std::string fax{};
    std::string email{};
    int id = 0;   // address (key of Adressen); 0 or below: none
    int vgkz = 0; // > 0 insurer, 0 other company

    bool HasText() const
    {
        return !firma1.empty() || !firma2.empty() || !telefon.empty() || !fax.empty() || !email.empty();
    }
    bool operator==(const SFirmendaten&) const = default;
};

// One entry of the company list.
struct SFirmenEintrag {
    int fid = 0;
    std::string text{}; // Firma1, and " " Firma2 when there is one
    int id = 0;         // its address; 0: none
};

// LastFailure() names the table after List, ListAll, Load and Find.
class CFirmenService : public CDataFailureRecord {
public:
    explicit CFirmenService(CAppDatabase& db = theDatabase);

    // The insurers (VGkz > 0) or the other companies (VGkz = 0) ordered by Firma1; rows with key 0
    // are left out. The Select's code.
    short List(bool insurers, std::vector<SFirmenEintrag>& rows);
    // Every company, insurers too, ordered by Firma1; rows with key 0 are left out. The Select's code.
    short ListAll(std::vector<SFirmenEintrag>& rows);
    // The insurers a contract list can narrow to, ordered by Firma1: with iSpId 1 or more every company
    // holding a contract of that product, else with fid 1 or more company fid alone, else every insurer
    // (List(true)). The failing read's code; LastFailure names its table.
    short ListForContracts(int iSpId, int fid, std::vector<SFirmenEintrag>& rows);
    // Company fid into firma (NULL texts as "", a NULL address as 0); *found tells whether it exists.
    // The Select's code.
    short Load(int fid, SFirmendaten& firma, bool* found);
    // The key of a stored company whose fields equal every non-empty text of typed and, when typed.id
    // > 0, its address; the last of several. 0 when there is none, -1 when the search failed. Empty
    // texts and the kind are not compared.
    int Find(const SFirmendaten& typed);
    // Inserts the company with its non-empty texts, its address when > 0, and its kind. Nothing is
    // written for a company with neither text nor address (100) unless evenEmpty: the employer page
    // has decided by itself that it holds a company. The address is held until the transaction ends:
    // when it was deleted meanwhile nothing is written, the code is 100 and *addressGone (when given)
    // becomes true. *fid is the new key after success.
    short Insert(const SFirmendaten& firma, int* fid, bool evenEmpty = false, bool* addressGone = nullptr);
    // The save of the company dialog: writes into company fid the kind, the five texts (NULL when empty)
    // and the address (when now.id > 0) where now differs from loaded, the company as the window read or
    // last stored it, through CRowChange: a field another workstation changed meanwhile is left as stored
    // and added to *conflicts (when given). 0 when done (also with conflicts or nothing to write); 100
    // when the company is gone; else the failed call's code. A new address link holds the company's row,
    // then the address, as LinkAdresse does: when the address was deleted meanwhile nothing is written,
    // the code is 100 and *addressGone (when given) becomes true.
    short Update(int fid, const SFirmendaten& now, const SFirmendaten& loaded, SEditConflicts* conflicts,
                 bool* addressGone = nullptr);
    // Writes into company fid what differs between now and shown, the values a window showed it with
    // (an emptied text becomes NULL), and the address when now.id > 0 and differs; never the kind. With
    // shown the write goes through CRowChange: a field another workstation changed meanwhile is left as
    // stored and added to *conflicts (when given). Without shown (the window never showed the company's
    // values) only the non-empty texts are written, never the address: that goes through LinkAdresse over
    // the link the window knows. 0 also when there was nothing to write or with conflicts; 100 when the
    // company is gone, or (with *addressGone true, when given) the address of a new link, as with Update.
    short UpdateChanged(int fid, const SFirmendaten& now, const SFirmendaten* shown,
                        SEditConflicts* conflicts = nullptr, bool* addressGone = nullptr);
    // Links company fid to address id over the link the window read (0 or below: none), through
    // CRowChange: a link another workstation changed meanwhile stays and is added to *conflicts as
    // "Adresse". A new link holds the company's row, then the address until the transaction ends: an
    // address deleted meanwhile gets no link (100, and *addressGone, when given, becomes true). 0 when
    // done (also with a conflict); 100 when there is no such company or address; else the wrapper's code.
    short LinkAdresse(int fid, int id, int loadedId, SEditConflicts* conflicts, bool* addressGone = nullptr);

    // What a company delete does with the company's contact persons.
    enum class EContacts {
        Tidy,   // detached (FId 0); one without an address that nothing else refers to (customer, adviser,
                // outgoing mail, resubmission, co-insured person, user) is deleted
        Detach, // every one stays, detached
        Delete, // each goes through DeletePerson
    };
    // Deletes company fid and address id, in one transaction, with what refers to them:
    //  - its contact persons as contacts says; after Delete, *keptContacts (when given) holds the names
    //    ("Vorname Nachname") of those that DeletePerson kept as customers or users;
    //  - outgoing-mail entries, contracts and resubmissions lose the company (0);
    //  - the address (id > 0) is deleted, and every outgoing-mail entry, co-insured person and company
    //    that refers to it loses it, unless a person or another company still lives there: then the
    //    row stays for them;
    //  - every employer row of the company is deleted, and the customers employed there lose it;
    //  - the company row goes.
    // 0 when done; else the failure's code, and nothing has changed. A failed read returns its code
    // with *failedRead naming the table (a failed write has been reported by the wrappers).
    short Delete(int fid, int id, std::string* failedRead = nullptr, EContacts contacts = EContacts::Tidy,
                 std::vector<std::string>* keptContacts = nullptr);

    // Deletes contact person pid with his address id, in one transaction:
    //  - a customer's person or a user of the program is not deleted: he is only detached from his company
    //    (FId 0) and keeps his address, and *kept (when given) becomes true;
    //  - anybody else is deleted; outgoing-mail entries, resubmissions, co-insured persons and adviser rows
    //    that name him lose him (pid 0);
    //  - the address (id > 0) is deleted, and every reference to it reset, unless a person, a company, a
    //    co-insured person or an outgoing-mail entry still uses it.
    // 0 when done; else the failure's code (reported by the wrappers), and nothing has changed.
    short DeletePerson(int pid, int id, bool* kept = nullptr);

private:
    short ListWhere(const char* where, std::vector<SFirmenEintrag>& rows);
    // Saves change; a new address link (id > 0, another than loadedId) first holds the company's row,
    // then the address (LockLinkedAddress). As Update.
    short SaveWithAddress(int fid, CRowChange& change, int id, int loadedId, SEditConflicts* conflicts,
                          bool* addressGone);

    CAppDatabase& m_db;
};
