#pragma once
// The contract's lock: every save of a row that belongs to a contract (a line row, a co-insured person, the
// contract itself when it is deleted) takes it first, so that no other workstation adds the same row
// between a look and an insert, or deletes the contract with its rows meanwhile.
#include "kalvor/data/AppDatabase.h"

// Holds contract vtId's row until the caller's transaction ends (LockRow). 0 when held; 100 when the
// contract is gone (or hidden from the user); else the wrapper's code (shown).
short LockContract(CAppDatabase& db, int vtId);
