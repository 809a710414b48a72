/*
 * Keeps the groups in memory after one read, so that combos can be filled without the database.
 * Load fills m_groups, and FillCombo copies its GIDs into m_comboMap by entry index. IndexOfGid
 * and GidAtIndex read only m_comboMap, so they answer for the last filled combo even after another
 * Load.
 */
#include "zelvar/app/Groups.h"

#include "dblib/SQLDatabase.h"
#include "gui/QtText.h"
#include "zelvar/app/GroupStore.h"
#include "zelvar/app/ProgrammProfil.h"

#include <QComboBox>

void CGroups::Load(const CProgrammProfil& profile)
{
    // Emptied before the connect, so a failed connect leaves no groups of the previous login.
    m_groups.RemoveAll();
    CSQLDatabase db;
    if (ConnectProfile(db, profile) != 0)
        return;
    Load(db);
    db.Close();
}

void CGroups::Load(ISQLDatabase& db)
{
    m_groups.RemoveAll();
    std::vector<SGroupRow> rows;
    if (ReadGroups(db, "", rows) < 0)
        return;
    for (const SGroupRow& row : rows) {
        const CString name(row.name);
        if (row.gid > 0 && !name.IsEmpty())
            m_groups.Add(row.gid, name);
    }
}

void CGroups::FillCombo(QComboBox* combo)
{
    if (!combo)
        return;
    combo->clear();
    m_comboMap.RemoveAll();
    // The combo stays a list: the note is an entry of its own, which maps to no group.
    combo->setEditable(false);
    if (m_groups.GetSize() == 0) {
        combo->addItem(QStringLiteral("Keine Gruppen vorhanden."));
        combo->setEnabled(false);
        return;
    }
    combo->setEnabled(true);
    for (int i = 0; i < m_groups.GetSize(); ++i) {
        combo->addItem(ToQ(m_groups.GetValueAt(i)));
        m_comboMap.Add(i, m_groups.GetKeyAt(i));
    }
    combo->setCurrentIndex(0);
}

// With GIDs 4 and 9 filled in that order, 9 gives index 1 and 5 gives -1.
int CGroups::IndexOfGid(int gid) const
{
    const int at = m_comboMap.IndexOfValue(gid);
    return at < 0 ? -1 : m_comboMap.GetKeyAt(at);
}

int CGroups::GidAtIndex(int index) const
{
    const int at = m_comboMap.IndexOf(index);
    return at < 0 ? -1 : m_comboMap.GetValueAt(at);
}
