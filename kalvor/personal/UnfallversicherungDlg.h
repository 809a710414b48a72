#pragma once
// CUnfallversicherungDlg ("Einzel- / Familien-Unfallversicherung"): the details of an accident contract,
// one row of Unfall: the prior accident insurance, dynamic adjustment, and up to four insured persons side
// by side, each with a name, a beneficiary flag, nine benefit rows (danger group, progression scale,
// disability, death, accident pension, hospital daily allowance, daily allowance, transitional benefit,
// cosmetic surgery) of value, rate ("Satz") and premium ("EUR"), and the person's total; below them the
// overall net premium, which is the line's premium that goes back to the contract editor.
//
// Rules of the form:
//   - A new row starts with the names of the customer, the partner and the first two children
//     (first name, name suffix, last name, each separated by one blank).
//   - Leaving one of a person's premiums makes the person's total the sum of the nine premiums and the
//     overall premium the sum of the four totals; leaving a total recomputes the overall premium only.
//     A total typed by hand stands until then.
//   - The prior insurance answers "Ja" when one of its texts is left with something in it or a date is
//     entered; its "Nein" empties the texts and sets both dates to 01.01.1970.
//   - Each person chooses a progression scale from the office's list; the scale's key is stored. A stored
//     key that the list no longer holds shows no scale and stays stored until another one is chosen.
//
// Object names: the dialog "UnfallversicherungDlg"; "vorVersJa", "vorVersNein", "fuerWen", "vorGesell",
// "vorVersNr", "vorAblauf", "bezahltBis", "dynamikJa", "dynamikNein", "gesamtPraemie"; per person n (1 to
// 4): "person<n>", "bezug<n>", "summe<n>", the row values "gefahr<n>", "progression<n>" (the scale list),
// "invaliditaet<n>", "tod<n>", "unfall<n>", "krankenhaus<n>", "tagegeld<n>", "uebergang<n>",
// "kosmetik<n>", and the rate and premium of each row "<row><n>Satz" and "<row><n>Euro" ("tod2Euro");
// and those of the frame (LineDetailDlg.h).
#include "kalvor/shell/LineDetailDlg.h"

#include <array>
#include <vector>

class CDateField;
class CNumberEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLayout;
class QLineEdit;

// The nine benefit rows of a person in the order of the form.
enum EUnfallZeile { kGefahr, kProgression, kInvaliditaet, kTod, kUnfall, kKrankenhaus, kTagegeld, kUebergang,
                    kKosmetik, kUnfallZeilen };

// One insured person's values.
struct SUnfallPerson {
    QString name;
    int bezug = 0;
    QString pgId;   // the chosen scale's key; empty: none
    QString gefahr;
    QString tagegeld; // a text, not an amount
    // The six amounts of the rows, by EUnfallZeile (danger group, scale and daily allowance hold none).
    std::array<double, kUnfallZeilen> betrag{};
    std::array<QString, kUnfallZeilen> satz{};
    std::array<double, kUnfallZeilen> euro{};
    double summe = 0.0;
};

// A name as first name, suffix and last name joined by one blank each (two blanks for an empty suffix);
// empty when all three are empty.
QString UnfallPersonName(const std::string& vorname, const std::string& zusatz, const std::string& nachname);

class CUnfallversicherungDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CUnfallversicherungDlg(QWidget* parent = nullptr);

    int m_bVorVersJa = 0;
    int m_bVorVersNein = 0;
    QString m_strFuerWen;
    QString m_strVorGesell;
    QString m_strVorVersNr;
    COleDateTime m_VorAblauf = NullDate();
    COleDateTime m_BezahltBis = NullDate();
    int m_bDynamikJa = 0;
    int m_bDynamikNein = 0;
    std::array<SUnfallPerson, 4> m_personen{};
    // The overall net premium is the frame's m_dBeitrag.

    // Person n (0 to 3): the total from the nine premiums, then the overall premium.
    void CalcSumme(int n);
    void CalcGesamtPraemie();

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void InitNewRow() override;
    void AfterLoad() override;
    void LoadLine() override { LoadUnfall(); }
    short DeleteLine() override { return DeleteUnfall(); }
    // A field of a person's column is named with the person as the column shows him: his name, else (no
    // name, or one that another column shows too) "Person <n>"; a rate or premium with its column heads.
    QString PlaceOf(const SLineField& field) const override;

private:
    void LoadUnfall();
    short DeleteUnfall();

    QLayout* BuildForm();
    void BuildPerson(QGridLayout* grid, int n);
    void BindFields();
    void WireHandlers();
    void PrefillNames();
    void FillStaffeln();
    // Entering a date of the prior insurance (the field left with another date than it held) answers "Ja".
    void OnVorVersDateChange(CDateField* field, const COleDateTime& shown);
    // Person n (0 to 3) as the conflict box names his column (PlaceOf).
    QString PersonShown(int n) const;

    // Prior insurance and dynamics.
    QCheckBox *m_vorVersJa, *m_vorVersNein;
    QLineEdit *m_fuerWen, *m_vorGesell, *m_vorVersNr;
    CDateField *m_vorAblauf, *m_bezahltBis;
    QCheckBox *m_dynamikJa, *m_dynamikNein;
    CNumberEdit* m_gesamtPraemie;

    // The controls of one person.
    struct SPersonControls {
        QLineEdit* name = nullptr;
        QCheckBox* bezug = nullptr;
        QLineEdit* gefahr = nullptr;
        QComboBox* staffel = nullptr;
        QLineEdit* tagegeld = nullptr;
        std::array<CNumberEdit*, kUnfallZeilen> betrag{}; // null for the rows without an amount
        std::array<QLineEdit*, kUnfallZeilen> satz{};
        std::array<CNumberEdit*, kUnfallZeilen> euro{};
        CNumberEdit* summe = nullptr;
    };
    std::array<SPersonControls, 4> m_controls{};
    // The keys of the scale lists' entries by position (the four lists hold the same entries).
    std::vector<int> m_staffelKeys;
};
