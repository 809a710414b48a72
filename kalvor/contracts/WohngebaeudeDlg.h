#pragma once
// CWohngebaeudeDlg: the details of a residential-building contract (table Wohngebaeude, line code 5): the
// previous insurance, refused applications and earlier claims; the building with its tariff zones, type,
// living area and premium per square metre; the deductible and the cover variant; the inclusions with one
// premium each; the extended natural-hazard cover of the add-on; and the total premium, which goes back
// to the contract as its net premium.
//
// A new row starts with the customer's address as the property ("Grundstück"). An existing row shows the
// contract's premium as handed over, not the stored total; nothing is recomputed on opening, and OK stores
// the total shown. The extended natural-hazard premium is the add-on's own (its row keeps it), read when
// the dialog opens, so that a recomputation after reopening keeps it in the total, and again under the lock
// when a save works out the total, so that what another workstation stored there since counts.
//
// The answer pairs change only by a click; typing into their fields leaves them. The rules of the clicks
// and leaves are in WohngebaeudeWerte.h.
//
// Object names: the members' names of SWohngebaeude for their fields and boxes ("vorVersJa", "baujahr",
// "haustyp", "hausqm", "erweiterterBeitrag" ...), "gesamtPraemie" for the total, "erweiterteElementar"
// for the add-on's button; the frame's names for the numbers and buttons (LineDetailDlg.h).
#include "kalvor/domain/WohngebaeudeWerte.h"
#include "kalvor/shell/LineDetailDlg.h"

class CDateField;
class CNumberEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CWohngebaeudeDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CWohngebaeudeDlg(QWidget* parent = nullptr);

    // The total premium: the seven premiums, rounded to cents.
    void RecalcPraemie();
    // The basic building premium from area and premium per square metre; then the total.
    void CalcZwischenBeitrag();
    // Runs the natural-hazard add-on for the contract; what it confirms becomes the extended premium.
    void OnErweiterteElementar();

    void LoadWohngebaeude() { LoadGroups(); }
    short DeleteWohngebaeude() { return DeleteRow(); }

    // The values of the row. The total shown is the frame's premium (m_dBeitrag), which the rules work on;
    // m_w.gesamtPraemie holds the stored total until OK stores the one shown.
    SWohngebaeude m_w;

protected:
    void InitNewRow() override;
    void AfterLoad() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange& dx) override;
    void LoadLine() override { LoadWohngebaeude(); }
    void DerivedStored() override { m_dBeitrag = m_w.gesamtPraemie; }
    short DeleteLine() override { return DeleteWohngebaeude(); }

private:
    QLayout* MakeVorversicherung();
    QLayout* MakeVersicherungsschutz();
    QLayout* MakeEinschluesse();
    void DescribeFields();
    void WireHandlers();
    // Runs a rule on the values, the total premium (the frame's m_dBeitrag) among them.
    void RunRule(void (*rule)(SWohngebaeude&));
    // The rule after each click of the box, or each leave of the field, between taking and showing.
    void WhenClicked(QCheckBox* box, void (*rule)(SWohngebaeude&));
    void WhenLeft(QLineEdit* edit, void (*rule)(SWohngebaeude&));
    void ReadErweiterterBeitrag();

    QCheckBox *m_vorVersJa, *m_vorVersNein, *m_vorAblehnungJa, *m_vorAblehnungNein, *m_vorSchadenJa,
        *m_vorSchadenNein;
    CDateField* m_vorAblauf;
    QLineEdit *m_vorGesell, *m_vorVersNr, *m_vorAnzahl, *m_vorGefahr, *m_vorAblehnung;
    QComboBox* m_vorGrund;
    CNumberEdit* m_vorEuro;

    QCheckBox* m_gebaeude;
    QLineEdit *m_baujahr, *m_leitungswasserzone, *m_sturmzone, *m_bauart, *m_grundStueck;
    QComboBox* m_haustyp;
    QCheckBox *m_mitSB, *m_ohneSB, *m_luxus, *m_komfort;
    CNumberEdit *m_hausqm, *m_grundBeitrag, *m_zwischenBeitrag;

    QCheckBox *m_garage, *m_pool, *m_zuleitung, *m_ableitung, *m_elementar;
    QLineEdit* m_garageAnz;
    CNumberEdit *m_garageBeitrag, *m_poolBeitrag, *m_zuleitungBeitrag, *m_ableitungBeitrag, *m_elementarBeitrag,
        *m_erweiterterBeitrag, *m_gesamtPraemie;
    QPushButton* m_erweiterteElementar;
};
