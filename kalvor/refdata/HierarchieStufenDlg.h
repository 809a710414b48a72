#pragma once
// CHierarchieStufenDlg ("Hierarchie Stufen"): the commission hierarchy levels of the advisers (table
// Hierarchien) and the commission value of a level (table ProvWerte), for one product or, without a
// product, the level's own value (PrId -1).
//
// The opener sets the level, the product, the level's name and its value, then runs it:
//   - the main frame: nothing set; levels are created, given their own value and deleted;
//   - the products dialog, for the value of a level of its product: the level, the product, the name and
//     the value; the dialog opens with that level chosen and the level list locked;
//   - the products dialog, for a new level: only the product; "Neu" then makes the level.
// After "OK" (Accepted) the opener reads the name and the value; m_lHrId is the level stored last.
//
// The form has three states: browsing (choose a level in the list; its value can then be changed),
// a new level (after "Neu": name and value typed, the list locked) and the level of a product (the list
// locked on the opener's level). "Übernehmen" stores the level when it is new and the value of exactly
// the level and product shown (without a product: the level's own row), then returns to browsing with an
// empty form. A level without a value row of its own shows an empty value. "OK" stores, as "Übernehmen"
// would, a level or value typed and not yet taken, and stays open when that fails. "Löschen" asks first
// about the commission records, the advisers and the values that name the level (all of them, also those
// the user's rights hide); a "Nein" to the first two questions or "Abbrechen" to any keeps everything, a
// "Nein" to the values keeps them and deletes the level. Nothing is written before "Übernehmen", "OK" or
// "Löschen"; a write that fails changes nothing and keeps what was typed. A value changed meanwhile
// by another workstation is not overwritten: "konfliktBox" names it, the stored value is shown and the
// dialog stays open.
//
// Object names: the dialog "HierarchieStufenDlg"; "hierarchien" (the level list), "bezeichnung",
// "wert", the buttons "neu", "uebernehmen", "loeschen", "ok". The questions before a delete:
// "provisionenBox", "betreuerBox", "provWerteBox"; "konfliktBox".
#include "gui/KalvorDialog.h"
#include "kalvor/data/HierarchienService.h"
#include "kalvor/data/ProvWerteService.h"
#include "platform/CString.h"

#include <QString>

#include <map>
#include <optional>

class CNumberEdit;
class QComboBox;
class QLineEdit;
class QPushButton;

class CHierarchieStufenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CHierarchieStufenDlg(QWidget* parent = nullptr);
    ~CHierarchieStufenDlg() override;

    long m_lHrId = -1;        // level id, set by the opener; the stored level after "Übernehmen"
    long m_lPrId = -1;        // product id (Produkte.iSpId), set by the opener; -1 = none
    CString m_strBezeichnung; // level name, set by the opener, read after "OK"
    double m_dWert = 0.0;     // value, set by the opener, read after "OK"

    int DoModal() { return exec(); }

protected:
    void OnInitDialog() override;

private:
    void FillLevelList();
    void LoadLevelValue();
    void OnSelchangeLevel(int index);
    void OnNew();
    void OnApply();
    // Stores the level shown when it is new and its value, in one transaction. False when nothing was
    // stored (the user was told); the form keeps what was typed.
    bool StoreShown();
    void OnDelete();
    void OnOK();

    // true: controls to members with the checks (false when one failed, its message shown); false:
    // members to controls. quiet: a taking pass that reports nothing and skips a failing field.
    bool UpdateData(bool save, bool quiet = false);
    // Back to browsing with an empty form and the list read anew.
    void ResetForm();
    void SelectLevel(long hrId);
    void EnableControls(bool list, bool name, bool value, bool neu, bool apply, bool remove);
    // "Ja" / "Nein" / "Abbrechen" under the caption "FEHLER"; the button pressed.
    int AskDelete(const char* objectName, const QString& text);

    CHierarchienService m_hierarchien;
    CProvWerteService m_provWerte;
    CString m_strListText;
    std::map<long, CString> m_names; // level id -> name, as the list was last read
    bool m_bOwnValue = true;         // the level shown has a value row of its own (for the product)
    std::optional<double> m_loadedWert; // that row's value as read or last stored, for the save
    QString m_shownName;             // the name and value texts as last shown or stored
    QString m_shownValue;

    QComboBox* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    CNumberEdit* m_value = nullptr;
    QPushButton* m_neu = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_delete = nullptr;
};
