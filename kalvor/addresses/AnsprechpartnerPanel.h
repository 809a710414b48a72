#pragma once
// CAnsprechpartnerPanel: the contact persons of one company as a list, for host windows (the employer
// page, the company dialog) that place it into a frame of their own ("Ansprechpartner"). The host owns
// the buttons and passes the company's key to the operations; the panel runs the person dialog and keeps
// the persons' FId in step. Each entry carries its person's pid, so removing an entry never shifts the
// persons of the entries below it.
//
// The list stays empty until the host fills it.
//
// Object names: the panel "AnsprechpartnerPanel", its list "ansprechpartnerListe".
#include "kalvor/data/PersadrService.h"

#include <QWidget>

#include <vector>

class QListWidget;

class CAnsprechpartnerPanel : public QWidget {
    Q_OBJECT
public:
    explicit CAnsprechpartnerPanel(QWidget* parent = nullptr, CAppDatabase& db = theDatabase);

    // Empties the list and fills it with the matching persons (CPersadrService::ListAnsprechpartner); a failed
    // read is shown and leaves the list empty.
    void FillAnsprechpartner(int fid, int id, int pid);
    // The person dialog for a new person; a person saved there becomes a contact person of fid (when
    // fid > 0) and the list is filled again.
    void NewAnsprechpartner(int fid);
    // The person dialog on the selected entry. A person deleted there leaves the list; a person saved
    // as another row than the one shown takes the old one's place at fid. Clears the selection.
    void EditAnsprechpartner(int fid);
    // Detaches the selected person from his company and removes the entry; nothing without a selection,
    // and the entry stays when the detach fails.
    void RemoveAnsprechpartner();
    // Empties the list.
    void ClearAnsprechpartner();

    // The number of entries of the last fill; -1 before the first.
    int Count() const { return m_nCount; }
    // The position of the selected entry; -1 for none.
    int SelectedPosition() const { return m_nSelected; }
    // The pid of the selected entry; -1 for none.
    int SelectedPid() const;
    // No entry selected.
    void ClearSelection();
    // The pids of the entries, top to bottom.
    const std::vector<int>& Pids() const { return m_pids; }

private:
    void OnSelChange();
    void RemoveEntry(int position);

    CPersadrService m_service;
    int m_nCount = -1;
    int m_nSelected = -1;
    int m_nNewPid = -1;
    std::vector<int> m_pids; // the person of each entry
    QListWidget* m_list;
};
