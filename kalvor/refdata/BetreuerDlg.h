#pragma once
// CBetreuerDlg ("Betreuer"): the broker's advisers (table Betreuer). Each adviser is a person, edited in
// the person-and-address dialog, and holds a commission hierarchy level (table Hierarchien).
//
// The list shows "Name, Vorname Zusatz: Stufe". Choosing a level in the combo box gives it at once to
// the adviser selected in the list (the empty first entry takes his level away); "Bearbeiten" edits the
// selected adviser's person and copies the names, leaving his level alone; "Neu" makes a new adviser of
// a person, with the level chosen last; "Löschen" removes the adviser from the list, not his person, and
// asks first when he works with a field copy of the database. "OK" and Escape write nothing.
//
// A failed read or write is shown with its table; after a failed write the list keeps its selection and
// the combo box the level chosen, so that the user can try again. When it cannot be read whether an
// adviser is out in field service, he is not deleted. Another workstation may change the same adviser:
// a write takes only what this user changed since the list was read; a field the other changed
// meanwhile stays as stored, is named in "konfliktBox", and the list shows it as stored.
//
// Object names: the dialog "BetreuerDlg"; "hierarchiestufen" (combo box), "betreuerListe" (list), the
// buttons "bearbeiten", "neu", "loeschen", "ok". Message boxes: "aussendienstBox", "hinweisBox",
// "konfliktBox".
#include "gui/KalvorDialog.h"
#include "kalvor/data/BetreuerService.h"

#include <QString>

#include <map>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

class CBetreuerDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CBetreuerDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // The adviser, his person and the level the dialog works on; -1 = none.
    int BeId = -1;
    int pid = -1;
    int HrId = -1;

protected:
    void OnInitDialog() override;

private:
    void FillLevels();
    void FillAdviserList();
    void OnSelchangeAdviser();
    void OnSelchangeLevel(int position);
    void OnEdit();
    void OnNew();
    void OnDelete();
    // The person dialog for person personId (-1: a new one); true after "OK" with a stored person, whose
    // key and names are then in pid and the name members.
    bool RunPersonDialog(int personId);
    bool InsertAdviser();
    bool UpdateAdviser();
    // Whether adviser beId may be deleted: asks when he works with a field copy. Unread when that could
    // not be read (shown).
    enum class Deletion { Yes, No, Unread };
    Deletion MayDelete(int beId);
    void SelectLevel(int hrId);
    // The adviser of the selected line, or -1.
    int SelectedAdviser() const;
    // No line selected, "Bearbeiten" and "Löschen" off, "Neu" on.
    void EndWithoutSelection();

    CBetreuerService m_service;

    QString m_strVorname;
    QString m_strName;
    QString m_strNamensZusatz;

    std::vector<int> m_adviserAt;             // list position -> BeId
    std::map<int, int> m_personOf;            // BeId -> pid
    std::map<int, int> m_levelOf;             // BeId -> HrId
    std::map<int, SBetreuer> m_loadedOf;      // BeId -> the adviser as listed, for the writes
    SEditConflicts m_conflicts{};             // of UpdateAdviser, told once the list shows what is stored
    std::vector<int> m_levelAt;               // combo position -> HrId ([0]: the empty entry's -1)
    std::map<int, QString> m_levelName;       // HrId -> Bezeichnung

    QComboBox* m_levels = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_bearbeiten = nullptr;
    QPushButton* m_neu = nullptr;
    QPushButton* m_loeschen = nullptr;
};
