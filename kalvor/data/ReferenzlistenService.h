#pragma once
// CReferenzlistenService: the reference lists that the customer windows offer in their drop-downs
// (advisers, kinds of employment, nationalities, kinds of customer), read whole in the order the
// drop-downs show them, as entries of key and text that a drop-down takes as they are. A list is
// appended to the vector given; on a failed read nothing is.
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include "platform/ReferenceEntry.h"

#include <string>
#include <vector>

class CTextListService;

// LastFailure() names the table after each list read.
class CReferenzlistenService : public CDataFailureRecord {
public:
    explicit CReferenzlistenService(CAppDatabase& db = theDatabase);

    // Betreuer: BeId with "Name ,Vorname" (the name alone without first name), in the table's order.
    short Betreuer(std::vector<SReferenzEintrag>& entries);
    // The lists that the office keeps in its list editors, as their services read them (by text, entries
    // without a name first): Arbeitsverhaeltnis (AbId, Arbeitsverhaeltnis), Nationalitaeten (NaID,
    // Nationalitaet), Kundenart (StId, Status).
    short Arbeitsverhaeltnisse(std::vector<SReferenzEintrag>& entries);
    short Nationalitaeten(std::vector<SReferenzEintrag>& entries);
    short Kundenarten(std::vector<SReferenzEintrag>& entries);

    // The employment types' texts alone, by text.
    short Arbeitsverhaeltnisse(std::vector<std::string>& texts);

private:
    // The entries of list appended to entries.
    short Append(CTextListService& list, std::vector<SReferenzEintrag>& entries);

    CAppDatabase& m_db;
};
