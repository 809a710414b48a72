#pragma once
// CGroups: the groups of the administered database (GID and name), read once per login, and the mapping
// between the entries of the last combo box it filled and their GIDs.
#include "dblib/Table.h"
#include "platform/CString.h"

class CProgrammProfil;
class ISQLDatabase;
class QComboBox;

class CGroups {
public:
    // Reads the groups over the profile connection; empty without a message when the connect fails.
    void Load(const CProgrammProfil& profile);
    // Reads the groups from an open connection: every row of Sys_Groups with a GID above 0 and a name.
    void Load(ISQLDatabase& db);
    void Add(int gid, const CString& name) { m_groups.Add(gid, name); }
    int GetSize() const { return m_groups.GetSize(); }

    // Puts the group names into the combo in table order and selects the first; without groups the combo's
    // one entry, which stands for no GID, says "Keine Gruppen vorhanden." and the combo is disabled.
    void FillCombo(QComboBox* combo);
    // The combo index of the GID, -1 when the last filled combo has no entry for it.
    int IndexOfGid(int gid) const;
    // The GID at the combo index, -1 when there is none.
    int GidAtIndex(int index) const;

private:
    CTable<int, int, CString, const CString&> m_groups;
    CTable<int, int, int, int> m_comboMap; // combo index to GID
};
