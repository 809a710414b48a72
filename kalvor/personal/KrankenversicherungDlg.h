#pragma once
// CKrankenversicherungDlg ("Krankenversicherung"): the details of a health contract, one row of Krankheit:
//   - the previous health and care insurers of the two persons to be insured (VP A, VP B), each with its
//     dates from and to, and their waiting periods;
//   - the persons of the application: applicant, VP A, VP B, partner and four children, each a name text
//     ("Vorname/Namenszusatz/Nachname", see PersonNameText) and the key of the slot's co-insured row in
//     Mitversicherte (0: none), kept by the co-insured person's dialog behind the slot's "Details" button;
//   - the cover of VP A and VP B: a tariff and a contribution for each of eight benefits;
//   - the total of the sixteen contributions ("Gesamt Beitrag"), the contract's premium.
//
// The total comes in as the editor's premium and is formed again, as the sum of the sixteen
// contributions in cents, whenever one of them is left; it can also be typed. It is not stored; it goes back to
// the editor rounded to cents ("Abbrechen": the premium as handed over).
//
// A "Details" button stores the row first (a new one is inserted), then opens the co-insured person with
// the names split from the slot's text. After "OK" there the slot takes the row's key and the names
// rebuilt from what the person's dialog gives back, and the row is stored again, so the link holds
// whatever closes this dialog; a person deleted there empties the slot and clears its key (0).
//
// An empty applicant is filled on opening with the name of the customer's person. No date is invented:
// the eight dates stay empty until entered. "Löschen" deletes the row with every co-insured person of
// the contract, in one transaction.
//
// Object names: the dialog "KrankenversicherungDlg"; the texts "vorKrankVPA", "vorKrankVPB",
// "vorPflegeVPA", "vorPflegeVPB", "warteztVPA", "warteztVPB"; the dates "vonKrVPA", "bisKrVPA", "vonKrVPB",
// "bisKrVPB", "vonPfVPA", "bisPfVPA", "vonPfVPB", "bisPfVPB"; the name texts "nameAntragst", "nameVPA",
// "nameVPB", "namePartner", "nameKind1" to "nameKind4" and their buttons "detailsAntragst" ...
// "detailsKind4"; the cover "tarifVPAArzt", "beitragVPAArzt" ... "tarifVPBKur", "beitragVPBKur" (the
// column names with a small first letter); "gesamtBeitrag"; and those of the frame (LineDetailDlg.h).
#include "kalvor/shell/LineDetailDlg.h"

#include <QString>

class CDateField;
class QLineEdit;
class QPushButton;

// The three names a person slot's text holds.
struct SPersonNameParts {
    QString vorname;
    QString namenszusatz;
    QString nachname;
    bool operator==(const SPersonNameParts&) const = default;
};

// The slot's text of the names the co-insured person's dialog gives back: the first name when there is
// one, "/" and the suffix when there is one, "/" and the last name always ("Anna/Dr./Meier", "/Meier").
QString PersonNameText(const SPersonNameParts& names);
// The applicant's text built from the customer's person: the first name or "/" when there is none, "/"
// and the suffix, "/" and the last name, each when there is one ("//Meier" for a last name alone).
QString ApplicantNameText(const SPersonNameParts& names);
// The names a slot's text hands to the co-insured person's dialog. Up to the first "/" the first name,
// the rest split the same way into suffix and last name; a text (or rest) without "/" is the last name.
SPersonNameParts SplitPersonNameText(const QString& text);

class CKrankenversicherungDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CKrankenversicherungDlg(QWidget* parent = nullptr);

    static constexpr int kSlots = 8;    // applicant, VP A, VP B, partner, child 1 to 4
    static constexpr int kBenefits = 8; // the rows of the cover grid
    static constexpr int kPersons = 2;  // VP A, VP B

    QString m_strVorKrankVPA;
    QString m_strVorKrankVPB;
    QString m_strVorPflegeVPA;
    QString m_strVorPflegeVPB;
    QString m_strWarteztVPA;
    QString m_strWarteztVPB;
    // VonKrVPA, BisKrVPA, VonKrVPB, BisKrVPB, VonPfVPA, BisPfVPA, VonPfVPB, BisPfVPB; null: none.
    COleDateTime m_dates[8];
    // The person slots: name text and key of the co-insured row (0 or less: none).
    QString m_strName[kSlots];
    int m_nMtId[kSlots] = {};
    // The cover, [0] VP A and [1] VP B, in the rows of the grid.
    QString m_strTarif[kPersons][kBenefits];
    double m_dBeitragVP[kPersons][kBenefits] = {};
    // The total is m_dBeitrag ("Gesamt Beitrag").

    void OnDetailsAntragsteller() { OnDetails(0); }
    void OnDetailsVPA() { OnDetails(1); }
    void OnDetailsVPB() { OnDetails(2); }
    void OnDetailsPartner() { OnDetails(3); }
    void OnDetailsKind1() { OnDetails(4); }
    void OnDetailsKind2() { OnDetails(5); }
    void OnDetailsKind3() { OnDetails(6); }
    void OnDetailsKind4() { OnDetails(7); }

public slots:
    void reject() override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void LoadLine() override { LoadKrankheit(); }
    short DeleteLine() override { return DeleteKrankheit(); }

private:
    void LoadKrankheit();
    short DeleteKrankheit();

    void CalcGesamtBeitrag();
    // The applicant's name from the customer's person, when the applicant is empty.
    void FillAntragsteller();
    // Stores the row, runs the co-insured person of the slot and takes back its key and names.
    void OnDetails(int slot);

    QLineEdit* m_gesamtBeitrag;
    double m_dHandedBeitrag = 0.0;
};

// The registry's runner of the health line (line code 9).
void RunKrankenversicherungDlg(SLineDetailsRequest& request);
