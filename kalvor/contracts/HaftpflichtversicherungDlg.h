#pragma once
// CHaftpflichtversicherungDlg ("Haftpflichtversicherung"): the details of a liability contract, one row of
// Haftpflicht: the prior insurance and its claims, private liability with its five household variants
// (one at a time when clicked), its conditions and four supplements, the animal owner's, the house and
// land owner's and the water-damage liability, a premium per item and the total premium, which is the
// line's premium that goes back to the contract editor.
//
// The handlers' rules are those of HaftpflichtWerte.h: answering "Nein" clears the question's details,
// entering a detail sets its box (leaving its field with something in it, or picking a date or an entry;
// tabbing through an empty field sets nothing), leaving a premium sets its option (above 0) or clears it
// (so tabbing through a premium of 0 clears its option), and the total becomes the sum of the twelve
// premiums whenever a box or a premium of one of them changes; a total typed by hand stays until then.
// Dates stay empty until entered (01.01.1900 up to today).
//
// Object names: the dialog "HaftpflichtversicherungDlg"; each control is named after its member in
// SHaftpflichtWerte ("vorVersJa", "faBeitrag", "tiehaltung", "pruefung" ...), the total "gesamtbeitrag",
// and those of the frame (LineDetailDlg.h).
#include "kalvor/domain/HaftpflichtWerte.h"
#include "kalvor/shell/LineDetailDlg.h"

#include <functional>
#include <utility>
#include <vector>

class CDateField;
class CNumberEdit;
class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;

class CHaftpflichtversicherungDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CHaftpflichtversicherungDlg(QWidget* parent = nullptr);

    SHaftpflichtWerte m_werte;

    // The total premium becomes the sum of the twelve premiums (the handlers run it themselves).
    void CalcGesamtbeitrag();

protected:
    void LoadLine() override { LoadHaftpflicht(); }
    short DeleteLine() override { return DeleteHaftpflicht(); }
    void HoldAsStored() override;

private:
    void LoadHaftpflicht();
    short DeleteHaftpflicht();

    using Rule = std::function<void(SHaftpflichtWerte&)>;

    void OnInitDialog() override;
    QLayout* BuildForm();
    void BindFields();
    void WireHandlers();
    // Runs a rule on the values as a handler does: the controls are taken first and shown again
    // afterwards; the total is the frame's premium.
    void Apply(const Rule& rule);
    void OnClick(QAbstractButton* box, Rule rule);
    void OnLeave(QWidget* field, Rule rule);
    // A detail that sets its box when the field is left with something entered in it: a text, an amount
    // or a count other than 0. Passing through an empty field (or a count a clearing set to "0") sets
    // nothing.
    void OnDetailLeave(QLineEdit* field, Rule rule);
    bool Entered(const QLineEdit* field) const;
    void OnPick(QComboBox* list, Rule rule);
    // A date is picked when the field is left with another date than it showed.
    void OnPick(CDateField* date, Rule rule);
    void RememberDates();

    // Prior insurance and claims.
    QCheckBox *m_vorVersJa, *m_vorVersNein;
    QLineEdit *m_vorGesell, *m_vorVersNr;
    CDateField* m_vorAblauf;
    QComboBox* m_vorGrund;
    QCheckBox *m_vorNeuJa, *m_vorNeuNein, *m_vorSchadenJa, *m_vorSchadenNein;
    QLineEdit* m_vorAnzahl;
    CNumberEdit* m_vorEuro;
    QCheckBox *m_vorHaftungJa, *m_vorHaftungNein;
    QLineEdit* m_vorHaftAnzahl;
    CNumberEdit* m_vorHaftEuro;
    // Private liability and its supplements.
    QCheckBox* m_privathaftpflicht;
    QComboBox* m_privatBed;
    QCheckBox* m_familie;
    QLineEdit* m_faName;
    CDateField* m_faDat;
    CNumberEdit* m_faBeitrag;
    QCheckBox *m_singles, *m_senior, *m_junior, *m_familieStandard;
    CNumberEdit *m_singBeitrag, *m_senBeitrag, *m_junBeitrag, *m_faStBeitrag;
    QCheckBox* m_zuPerson;
    QLineEdit* m_zuPersName;
    CDateField* m_zuPersDat;
    CNumberEdit* m_zuPersBeitrag;
    QCheckBox *m_zuWohnung, *m_zuKeyVerlust, *m_zuForderung;
    CNumberEdit *m_zuWohBeitrag, *m_zuKeyBeitrag, *m_zuFoBeitrag;
    // Animal owner, house and land owner, water damage, total.
    QCheckBox *m_tiehaltung, *m_tierPausch;
    QLineEdit *m_tierGrund, *m_anzHund, *m_anzPferd;
    CNumberEdit* m_tierBeitrag;
    QCheckBox *m_grundBesitz, *m_grundPauschal;
    QLineEdit* m_grundStueck;
    CNumberEdit *m_mietwert, *m_groesse, *m_grundBeitrag;
    QCheckBox* m_wasser;
    QLineEdit *m_anzObBehaelter, *m_anzUiBehaelter;
    CDateField* m_pruefung;
    CNumberEdit *m_wasserBeitrag, *m_gesamtbeitrag;
    // The dates as last shown, to tell a picked date from leaving the field unchanged.
    std::vector<std::pair<CDateField*, QString>> m_shownDates;
};
