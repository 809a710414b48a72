#pragma once
// CTextListService: a table of one name column under a counter key, such as the funds and the
// progression scales that the office keeps in the list editors of the Extras menu and that other rows
// store by key. Entries are addressed by their key alone: names need not be unique, and an entry without
// a name (NULL) is an entry like any other, so a change or a delete never reaches a second entry that
// happens to bear the same name.
//
// Reads go through the rights layer's Select; every write runs in one CDbAction through the reporting
// wrappers of the program's database, so a failure has been shown to the user when a call returns.
// The services of the single tables (CFondsService, CProgressionService) name the table and columns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ReferenzlistenService.h"

#include <string>
#include <vector>

class CTextListService {
public:
    // A list editor owns its service through this type, whatever list it edits.
    virtual ~CTextListService() = default;

    // The table's name, as the read-error message names it.
    const char* Table() const { return m_table; }

    // Every entry in name order, those without a name first (engines disagree where NULL sorts). A name
    // that is NULL reads as "". The Select's code; entries stay empty after a failure.
    short Entries(std::vector<SReferenzEintrag>& entries);
    // A new entry of that name (the empty name is stored as NULL). With key, its key after success (-1
    // when it could not be read back). The write's code.
    short Insert(const std::string& name, int* key = nullptr);
    // Gives entry key that name. 100 when there is no such entry (any more), else the write's code.
    short Rename(int key, const std::string& name);
    // Deletes entry key. 100 when there is no such entry (any more), else the write's code.
    short Delete(int key);

protected:
    CTextListService(CAppDatabase& db, const char* table, const char* keyColumn, const char* nameColumn);

private:
    std::string ByKey(int key) const;

    CAppDatabase& m_db;
    const char* m_table;
    const char* m_keyColumn;
    const char* m_nameColumn;
};
