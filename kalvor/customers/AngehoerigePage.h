#pragma once
// CAngehoerigePage: the tab "Angehörige" of the customer window: the customer's partner (names,
// birthday, profession, employment type), up to six children (names and birthday each) and a bank
// account, kept in one row of Angehoerige to which Kunden.AnId points.
//
// There is no save button: the page saves when its window goes (another tab is chosen, the customer window
// closes). It writes only what the user entered or changed: a tab that was only looked at writes nothing,
// a new row is made only when something was entered, and an update sets only the changed columns. A
// birthday left empty stays NULL. When the row could not be read, the page shows its fields disabled and
// writes nothing, so that the stored data are never overwritten with the empty fields. A birthday that
// is no date between 01.01.1910 and today is not stored, and the user is told so.
//
// Another workstation may show the same customer. The page reads the customer's link when it opens and
// again, under a lock on the customer's row, when it saves: a row that another workstation made meanwhile
// is written into (through CRowChange, like any update: what both changed stays as stored and is named in
// "konfliktBox"), never a second one inserted beside it. The link is written only when it changes. A
// customer deleted meanwhile gets nothing written, and the window tells the user and closes
// (KundeAnderswoGeloescht, "kundeGeloeschtBox").
//
// Leaving the first-name field of the partner or of a child after changing it fills an empty surname and
// an empty name suffix beside it with the customer's own.
//
// Object names: the window "AngehoerigePage"; "partnerVorname", "partnerZusatz", "partnerNachname",
// "partnerGeburtstag", "partnerBeruf", "arbeitsverhaeltnis", "kontonr", "blz", "bank"; for child N (1 to
// 6) "kindNVorname", "kindNZusatz", "kindNNachname", "kindNGeburtstag". Message boxes: "geburtsdatumBox",
// "konfliktBox", "kundeGeloeschtBox".
#include "gui/RowState.h"
#include "kalvor/data/AngehoerigeService.h"
#include "kalvor/shell/KundenPage.h"

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

class CDateField;
class CRefComboBox;
class QLineEdit;

class CAngehoerigePage : public CKundenPage {
public:
    // Given by the tab control before the window is made; after the window is gone the relatives id is
    // the key of the row the page saved, and the tab control gives it back on the next visit.
    int m_nPid = -1;
    int m_nAnId = -1;
    int m_nKdId = -1;

    // Inside the save's transaction: locks the customer's row and reads his link, which then is the row
    // to save into (a row another workstation linked meanwhile included). 100 when he is gone.
    short ReadLinkForSave();
    // Points the customer to the relatives row m_nAnId (Kunden.AnId) when it is not the link already
    // stored; 0 also when there is no customer or no row.
    short LinkToKunde();
    // Sets the columns that the user changed in the row m_nAnId; a row that is gone is inserted again.
    short UpdateAngehoerige();
    // Inserts a row with what the page shows; m_nAnId is its key and the row state 2562 afterwards.
    // Nothing when the page shows nothing.
    short SaveAngehoerige();

    int GetRowState() const { return m_nRowState; }
    // Whether a save found the customer deleted at another workstation; SetKundeGone tells the page so
    // from outside. Either way the page saves nothing any more.
    bool IsKundeGone() const { return m_bKundeGone; }
    void SetKundeGone() { m_bKundeGone = true; }

protected:
    QWidget* OnCreate(QWidget* parent) override;
    void OnInitDialog() override;
    void OnDestroy() override;

private:
    // An edit of the page with the column it shows; dates are CDateFields.
    struct SField {
        const char* column;
        QLineEdit* edit;
        CDateField* date; // the same widget when the column is a date, else null
        QString label;    // who the birthday belongs to, for the message on an impossible date
        std::string caption; // how the conflict box names the field
    };
    // A person of the page, for filling in the customer's names.
    struct SPersonEdits {
        QLineEdit* vorname = nullptr;
        QLineEdit* zusatz = nullptr;
        QLineEdit* nachname = nullptr;
        QString lastVorname;
    };
    // What the page shows, for telling what changed.
    struct SShown {
        std::vector<QString> texts; // per field, in the order of m_fields
        int abPosition = 0;
        bool operator==(const SShown&) const = default;
    };

    // Reads the customer's link; false (and the page disabled) when it could not be read.
    bool LoadLink();
    void LoadAngehoerige();
    SShown Shown() const;
    // The page's columns, in the order of m_fields.
    std::vector<SAngehoerigeSpalte> Columns() const;
    // The values shown. A date that is not storable, and a kind of employment the user left alone (also
    // one the list lacks), count as loaded.
    SAngehoerige Row() const;
    // Whether a date field holds a date that may be stored (empty, or a day from 1910 to today).
    static bool StorableDate(const CDateField* field);
    // The people whose changed birthday cannot be stored.
    QStringList ImpossibleDates() const;
    void OnVornameDone(SPersonEdits& person);

    int m_nRowState = kRowStateNew;
    bool m_bClosed = false;
    bool m_bReadFailed = false;
    bool m_bKundeGone = false;
    // The customer's own name suffix and surname.
    QString m_strKundeZusatz;
    QString m_strKundeNachname;
    SShown m_loaded;
    // The row's values as read (all empty without a row): a save writes only those that differ from them.
    SAngehoerige m_loadedRow;
    // The customer's link as last read or written (0: none): the link is written only when it changes.
    int m_nLinkedAnId = 0;
    SEditConflicts m_conflicts; // of the last update, shown once the save is stored

    // The controls, valid while the window exists.
    std::vector<SField> m_fields;
    SPersonEdits m_persons[7]; // the partner, then the children 1 to 6
    CRefComboBox* m_arbeitsverhaeltnis = nullptr;
};
