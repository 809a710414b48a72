/*
 * Locks a contract by handing its key condition to LockRow.
 */
#include "kalvor/data/ContractLock.h"

#include "kalvor/data/RowChange.h"

#include <string>

short LockContract(CAppDatabase& db, int vtId)
{
    return LockRow(db, "Vertragsdaten", "VtId=" + std::to_string(vtId));
}
