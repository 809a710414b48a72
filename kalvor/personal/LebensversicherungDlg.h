#pragma once
// CLebensversicherungDlg ("Lebens-Versicherung"): the details of a life contract, one row of Leben: the
// previous insurances and refused applications of the insured person (answer pairs "Ja"/"Nein" with the
// company, reason and date), the contract's features (applicant is the insured person, unit-linked,
// riders, planned increase by a percentage), the beneficiaries and the use of the surplus, and the
// premiums. The tariff details of the contract's kind (LebenVariante: 1 endowment, 2 term life,
// 3 annuity) live in the panel of that kind (LifePanels.h) inside the frame "Vertragsdaten"; another kind
// shows no panel.
//
// The total premium ("Gesamt Beitrag", read-only) is the riders premium plus the panel's premium: it
// follows both as they are typed, and is formed again when the riders premium is left, after the riders
// were stored and on "OK". It is never typed: a save works it out under the locks from the riders premium
// and the panel's premium as stored (another workstation's change of either counts) and never names it in
// a conflict. It goes back to the contract editor as the contract's premium (after "Abbrechen" the one
// last stored or loaded). The dialog takes no premium from the editor. Riders stored from here put their
// total into the riders premium and store the Leben row again at once, with the total worked out from it.
//
// "OK" stores the Leben row and the panel's row in one transaction: for a new Leben row the Leben row
// first, so that the panel's row gets its key, else the panel's row first, so that the total counts its
// premium as stored. A field of dialog or panel that fails its check keeps the dialog open with the focus
// on it, and a failed save keeps it open with what was typed. The buttons to the co-insured person, the riders and the portfolio
// store the Leben row first (so that they have its key) and then open their window. "Löschen" deletes
// the Leben row with the contract's co-insured person, riders, portfolio and panel row, in one
// transaction. A new contract starts with "Antragsteller ist Versicherte Person" ticked; a "Nein" empties
// its answer's details and sets its date to 01.01.1970.
//
// Object names: the dialog "LebensversicherungDlg"; "vorVersJa", "vorVersNein", "vorVersGesell",
// "vorVersSumme", "zuschlagJa", "zuschlagNein", "zuschlagGesell", "zuschlagWann", "zuschlagGrund",
// "ablehnungJa", "ablehnungNein", "ablehnungGesell", "ablehnungWann", "ablehnungGrund", "vertragsdaten"
// (the frame of the panel), "aPerson", "mitversichertePerson", "fond", "portfolio", "zusatz",
// "zusatzVersicherungen", "dynamik", "dynHoehe", "ueberschuss", "bezugLeben", "bezugTod",
// "beitragZusatz", "gesamtBeitrag", and those of the frame (LineDetailDlg.h).
#include "kalvor/shell/LineDetailDlg.h"

#include <memory>

class CDateField;
class CLifePanel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CLebensversicherungDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CLebensversicherungDlg(QWidget* parent = nullptr);
    ~CLebensversicherungDlg() override;

    int m_nLebenVariante = 1;

    int m_bAPerson = 0;
    int m_bFond = 0;
    int m_bZusatz = 0;
    int m_bDynamik = 0;
    int m_nDynHoehe = 0;
    QString m_strBezugLeben;
    QString m_strBezugTod;
    QString m_strUeberschuss;
    int m_bVorVersJa = 0;
    int m_bVorVersNein = 0;
    QString m_strVorVersGesell;
    double m_dVorVersSumme = 0.0;
    int m_bZuschlagJa = 0;
    int m_bZuschlagNein = 0;
    QString m_strZuschlagGrund;
    QString m_strZuschlagGesell;
    COleDateTime m_ZuschlagWann; // null: not known
    int m_bAblehnungJa = 0;
    int m_bAblehnungNein = 0;
    QString m_strAblehnungGrund;
    QString m_strAblehnungGesell;
    COleDateTime m_AblehnungWann; // null: not known
    double m_dBeitragZusatz = 0.0;
    // The total premium is m_dBeitrag (GesamtBeitrag).

    // The request of the contract editor, with the kind of life contract.
    void FromLifeRequest(const SLineDetailsRequest& request);
    // The panel of the contract's kind; null for another kind.
    CLifePanel* Panel() const { return m_panel; }

    // The total: riders premium plus the panel's premium, added in cents.
    double GesamtBeitrag() const;

protected:
    void OnInitDialog() override;
    void InitNewRow() override;
    void OnOK() override;
    void LoadLine() override { LoadLeben(); }
    short DeleteLine() override { return DeleteLeben(); }

private:
    void LoadLeben();
    short DeleteLeben();

    void CalcGesamtBeitrag();
    // The panel's premium as its field shows it (typed, maybe not taken yet); its member when the text is
    // no amount; 0 without a panel.
    double PanelBeitragShown() const;
    // Shows the total of the two premiums as they are typed; a text that is no amount leaves it.
    void ShowTypedTotal();
    // The dialog's fields to the members and the Leben row stored; false when a field failed its check
    // or the row could not be stored (both shown).
    bool SaveLebenFirst();
    void OnMitversichertePerson();
    void OnZusatzVersicherungen();
    void OnPortfolio();
    void CreatePanel();

    QCheckBox* m_vorVersJa;
    QCheckBox* m_vorVersNein;
    QLineEdit* m_vorVersGesell;
    QLineEdit* m_vorVersSumme;
    QCheckBox* m_zuschlagJa;
    QCheckBox* m_zuschlagNein;
    QLineEdit* m_zuschlagGesell;
    CDateField* m_zuschlagWann;
    QLineEdit* m_zuschlagGrund;
    QCheckBox* m_ablehnungJa;
    QCheckBox* m_ablehnungNein;
    QLineEdit* m_ablehnungGesell;
    CDateField* m_ablehnungWann;
    QLineEdit* m_ablehnungGrund;
    QGroupBox* m_vertragsdaten;
    QCheckBox* m_aPerson;
    QPushButton* m_mitversichertePerson;
    QCheckBox* m_fond;
    QPushButton* m_portfolio;
    QCheckBox* m_zusatz;
    QPushButton* m_zusatzVersicherungen;
    QCheckBox* m_dynamik;
    QLineEdit* m_dynHoehe;
    QComboBox* m_ueberschuss;
    QComboBox* m_bezugLeben;
    QComboBox* m_bezugTod;
    QLineEdit* m_beitragZusatz;
    QLineEdit* m_gesamtBeitrag;
    CLifePanel* m_panel = nullptr;
    // The panel's premium as a part of the total: as the save will store it, and as stored after it.
    double m_dPanelBeitrag = 0.0;
};

// The registry's runner of the life line (line code 7).
void RunLebensversicherungDlg(SLineDetailsRequest& request);
