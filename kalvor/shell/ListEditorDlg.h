#pragma once
// CListEditorDlg: the small editor of a list of names that other rows store by key (the funds, the
// progression scales, the kinds of employment and of customer, the nationalities, the contract statuses):
// the list of all names, one field for the name being entered or changed, and the buttons "Übernehmen"
// (store), "Neu" (a new entry) and "Löschen". Every change is written at once; "OK" and the window's close
// command just close it, dropping a change that was not stored. Return stores while "Übernehmen" is shown
// and does nothing otherwise; it never presses "OK".
//
// Three working states, told by the controls:
//   - idle (at the start, after a store or a delete): the field empty and, unless the list keeps it open
//     for the next entry (SOptions), disabled; "Übernehmen" hidden, "Löschen" disabled, no entry chosen.
//     A name typed into a field kept open is a new entry;
//   - changing an entry (after a choice in the list): the field holds its name, "Löschen" enabled,
//     "Übernehmen" visible while the name differs from the stored one (case counts);
//   - new entry (after "Neu"): the field empty, no list choice, "Löschen" disabled; "Übernehmen" visible
//     while the field is not empty, or at once for a list that takes entries without a name.
//
// Change and delete go by the chosen entry's key, never by its name: two entries may share a name, and a
// name typed over the chosen one must not delete some other entry that bears it. A write that fails has
// been shown by the database object; the dialog then stays as it was, with what was typed, so that
// nothing is lost and the user may try again or give up. An entry deleted meanwhile at another
// workstation simply disappears when "Löschen" finds it gone.
//
// Object names: "name" (the field), "liste", "uebernehmen", "neu", "loeschen", "ok"; "nameLabel" where
// the list has a label over the field.
#include "gui/KalvorDialog.h"

#include <QString>

#include <memory>
#include <unordered_map>

class CTextListService;
class QLineEdit;
class QListWidget;
class QPushButton;

class CListEditorDlg : public CKalvorDialog {
    Q_OBJECT
public:
    // Where the focus or the default button goes after a step: "OK", the field or "Übernehmen", or
    // nowhere new.
    enum class ETarget { Ok, Field, Apply, Unchanged };

    // How the lists differ.
    struct SOptions {
        QString caption;
        QString label;                 // over the field; empty: none
        bool offerEmptyNew = false;    // "Neu" shows "Übernehmen" at once: a nameless entry may be stored
        int newKey = 0;                // the key while a new entry is entered (0 or -1)
        ETarget defaultAfterNew = ETarget::Ok; // the default button after "Neu" (Ok, Apply or Unchanged)
        bool insertReadsKey = true;    // a new entry's key is read back after the insert
        bool fieldOpenAfterStore = false;  // after a store the field stays writable for the next entry
        bool fieldOpenAfterDelete = false; // after a delete likewise
        ETarget focusAfterStore = ETarget::Ok; // Ok, Field or Unchanged; the default button is then OK,
                                               // unless Unchanged
        bool okAfterDelete = true;     // focus and default button to "OK" after a delete; false: they stay
    };

    CListEditorDlg(std::unique_ptr<CTextListService> service, SOptions options, QWidget* parent = nullptr);
    ~CListEditorDlg() override;

    int DoModal() { return exec(); }

    QString m_strName;       // the field's text
    QString m_strChosenName; // the stored name of the entry last chosen, for the change test
    int m_nKey = 0;          // the chosen entry's key; SOptions::newKey while a new entry is entered
    std::unordered_map<int, int> m_positions; // list position to key, rebuilt with the list

protected:
    void OnInitDialog() override;

    // Reads the list again; a failed read is reported and leaves it empty.
    void FillList();
    void OnSelChangeList();
    void OnChangeName();
    void OnNew();
    void OnApply();
    void OnDelete();

    // true: the field to m_strName; false: m_strName to the field.
    void UpdateData(bool save);

private:
    // Back to idle after a store or a delete: the list read again, nothing chosen, the field open or not,
    // the focus and the default button moved to focus (Unchanged: left as they are).
    void ToIdle(bool fieldOpen, ETarget focus);
    void SetEditable(bool editable);
    void MakeDefault(QPushButton* button);

    std::unique_ptr<CTextListService> m_service;
    const SOptions m_options;
    QLineEdit* m_edit;
    QListWidget* m_list;
    QPushButton* m_apply;
    QPushButton* m_new;
    QPushButton* m_delete;
    QPushButton* m_ok;
    bool m_filling = false;
};
