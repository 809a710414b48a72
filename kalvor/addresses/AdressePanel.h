#pragma once
// CAdressePanel: the postal address (street, country, postal code, town) as a panel that host windows
// place into a frame of their own ("Adresse"); it has no caption and no labels. It completes what the
// user types from the stored addresses: streets and towns as suggestions while typing, the town from the
// postal code, and the whole address from a stored row when the street or the town is left.
//
// An address completed from a stored row is only linked: the panel's address id becomes that row's, and
// a later save never changes that row while somebody else uses it (CAdressenService::Save). Hosts save
// with UpdateAdresse(id) when the panel's address id is greater than 0, else FindOrInsertAdresse, and
// then store GetAdresseId(), which may differ from the id they loaded. A host that keeps the address in a
// row of its own names that row with SetOwner, so that its own link does not make the address look
// shared; without it any reference counts as somebody else's, which costs a new row, never a wrong one.
//
// Another workstation may change the same address meanwhile: the row the panel read is saved with only
// the fields its user changed since (CAdressenService::Save with the row as read), a field changed on
// both is left as stored, shown as stored and listed in Conflicts(); a host whose action is rolled back
// calls UndoSave.
//
// Object names: the panel "AdressePanel"; its edits "strasse", "land", "plz", "ort".
#include "kalvor/data/AdressenService.h"

#include <QHash>
#include <QWidget>

class CAutoCompleteEdit;
class QLineEdit;

class CAdressePanel : public QWidget {
    Q_OBJECT
public:
    // Reads every stored address for the suggestions (a failed read is shown, the panel goes on without
    // them) and proposes the country "D".
    explicit CAdressePanel(QWidget* parent = nullptr, CAppDatabase& db = theDatabase);

    // Shows row id (its own row for the host), or clears the panel for an id below 1. A failed read is
    // shown; a row that does not exist leaves the fields as they were.
    void LoadAdresse(int id);
    // The address id := an identical stored row, or a new row; -1 when the fields hold no address.
    void FindOrInsertAdresse();
    // For a host whose link to the address saved last was refused (another workstation linked another
    // one meanwhile): the row that save inserted goes again while nobody uses it, within the host's
    // transaction. A row found, or kept, stays.
    void DropInsertedRow();
    // Saves the fields for the host that shows row id (CAdressenService::Save); the address id := the
    // row the host must store. When another workstation linked the owner to another address meanwhile,
    // nothing is written: the panel shows the owner's address as stored and OwnerMoved() is true.
    void UpdateAdresse(int id);
    // Resets every reference to row id to 0 and deletes the row; asks first when anybody refers to it,
    // and anything but Yes changes nothing. Fields and address id stay: the host clears the panel.
    void DeleteAdresse(int id);
    // Empty fields, country "D", address id -1.
    void ClearAdresse();
    void EnableAdresse(bool enable);
    void SetReadOnly(bool readOnly);
    // Whether the user has changed a field, by typing or by a completion; nothing resets it.
    bool IsModified() const { return m_modified; }
    // The fields the last UpdateAdresse left as another workstation had stored them (empty: none).
    const SEditConflicts& Conflicts() const { return m_conflicts; }
    // For a host whose action was rolled back after the save: the row counts as read before that save.
    void UndoSave();
    // Whether the fields still belong to the row the panel read (LoadAdresse) or stored, and another
    // workstation has deleted that row since: a save must not make it anew from what is shown. A read
    // that fails answers false (the save then goes on as before).
    bool LoadedRowGone();
    // Whether the last UpdateAdresse found the owner living at another address than the one shown.
    bool OwnerMoved() const { return m_ownerMoved; }
    // Whether the last UpdateAdresse found the row the panel read deleted at another workstation: it wrote
    // nothing, the address id is -1 and the host stores nothing either (ShowPersonAdresseGone tells why).
    bool RowGone() const { return m_rowGone; }
    // After the host's save: tells the user, over parent, when the owner's address had been changed at
    // another workstation (a box "adresseGeaendertBox"); whether it did.
    bool TellOwnerMoved(QWidget* parent) const;

    // The row the fields belong to; -1 for none.
    int GetAdresseId() const { return m_id; }
    // Makes id the host's own row, as LoadAdresse does, without reading it.
    void SetAdresseId(int id);
    void SetOwner(const SAdressOwner& owner) { m_owner = owner; }
    // The fields as shown.
    SAdresse Adresse() const;
    // Whether the fields show the row the panel last read or stored, unchanged: a save writes nothing.
    bool ShowsLoadedRow() const { return m_id > 0 && m_id == m_loadedId && Adresse() == m_loaded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowAdresse(const SAdresse& address);
    void OnKillFocusPlz();
    void CompleteAdresse();

    CAdressenService m_service;
    CAutoCompleteEdit* m_strasse;
    QLineEdit* m_land;
    QLineEdit* m_plz;
    CAutoCompleteEdit* m_ort;

    int m_id = -1;
    // The row the host showed or stored: a completion that matches nothing falls back to it, so an edit
    // of the host's own address keeps its row instead of leaving it orphaned.
    int m_ownId = -1;
    SAdressOwner m_owner;
    // The row as the panel last read or stored it, and its key (-1: none read).
    SAdresse m_loaded{};
    int m_loadedId = -1;
    SAdresse m_loadedBeforeSave{};
    int m_loadedIdBeforeSave = -1;
    SEditConflicts m_conflicts{};
    bool m_ownerMoved = false;
    bool m_rowGone = false;
    int m_insertedId = -1; // the row the last save inserted; -1: none
    bool m_ownerIsPerson = true; // whose address moved, for the message
    QHash<QString, QString> m_ortOfPlz; // postal code -> town; the last stored row of a code wins
    bool m_modified = false;
};
