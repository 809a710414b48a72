#include "kalvor/customers/CustomerDelete.h"

#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/DocumentFrame.h"

#include "dblib/SqlText.h"

#include <string>
#include <vector>

namespace {

// Contracts per statement: a customer with many contracts still gives statements of a sensible length.
constexpr size_t kKeysPerStatement = 200;

} // namespace

short DeleteCustomerRows(CAppDatabase& db, int kdId, CString* unreadTable)
{
    if (kdId < 1)
        return kResultOk;
    const std::string customer = "kdid=" + std::to_string(kdId);

    // Reads and writes in one transaction: a contract added by another workstation meanwhile is either
    // seen here or added after the customer is gone, never left behind half.
    CDbAction action(db);
    CResultset kunde;
    short code = db.Select("Kunden", "Kundennr,AnId", customer, "", &kunde);
    if (code != kResultOk) {
        *unreadTable = "Kunden";
        return code;
    }
    bool found = false;
    CString kundennr;
    long anId = 0;
    while (db.MoveNext(&kunde)) {
        found = true;
        kundennr = CString(db.GetString(&kunde, 1, ""));
        anId = db.GetLong(&kunde, 2, 0);
    }
    // Relatives rows are counted from 1; 0 or NULL means the customer has none.
    if (found && anId > 0 && !DoneOrNoRow(code = db.Delete("Angehoerige", "AnId=" + std::to_string(anId))))
        return code;

    CResultset contracts;
    if ((code = db.Select("Vertragsdaten", "VtId", customer, "", &contracts)) != kResultOk) {
        *unreadTable = "Vertragsdaten";
        return code;
    }
    std::vector<long> keys;
    while (db.MoveNext(&contracts))
        keys.push_back(db.GetLong(&contracts, 1, 0));
    const std::vector<std::string> lineConditions = KeyInConditions("iVtId", keys, kKeysPerStatement);
    const std::vector<std::string> contractConditions = KeyInConditions("VtId", keys, kKeysPerStatement);
    for (size_t i = 0; i < lineConditions.size(); ++i) {
        for (const char* table : kContractLineTables)
            if (!DoneOrNoRow(code = db.Delete(table, lineConditions[i])))
                return code;
        if (!DoneOrNoRow(code = db.Delete("Vertragsdaten", contractConditions[i])))
            return code;
    }

    // Resubmissions find their customer by number. Without a number there is nothing of his to find:
    // the condition "KdId = NULL" would become "KdId IS NULL" and take every resubmission that belongs
    // to no customer.
    if (!kundennr.IsEmpty() && !DoneOrNoRow(code = db.Delete("Wiedervorlagen", "KdId=" + SqlLiteral(CSQLString(kundennr)))))
        return code;
    if (!DoneOrNoRow(code = db.Delete("Kunden", customer)))
        return code;
    return action.Commit();
}

CKalvorDoc* FindOpenCustomer(int kdId)
{
    IDocumentFrame* frame = GetDocumentFrame();
    if (!frame || kdId < 1)
        return nullptr;
    for (CDocument* document : frame->OpenDocuments())
        if (auto* customer = qobject_cast<CKalvorDoc*>(document); customer && customer->m_nKdId == kdId)
            return customer;
    return nullptr;
}
