/*
 * Builds the form for a residential-building row and ties it to the rules that keep its values
 * consistent. The constructor makes the controls, binds them to the members of m_w through a table
 * of fields and then wires clicks and leaves to the rules in namespace wohngebaeude. Such an event
 * takes the fields into m_w, runs one rule and shows the result; the total passes through in the
 * frame's m_dBeitrag, which RunRule lends to the rule. The extended natural-hazard premium belongs
 * to another row: it is read after loading and replaced when the add-on saves or deletes. OK moves
 * the shown total into m_w before the frame's own OK runs.
 */
#include "kalvor/contracts/WohngebaeudeDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "kalvor/contracts/ElementarschadenRun.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used for the living area as well as for money. Only the look is set here: the width is measured
// from the field's font, and the limits of the value are not set by this function.
CNumberEdit* BuildingAmountField(QWidget* parent, const char* name)
{
    auto* edit = new CNumberEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    // Room for the largest amount the range allows.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("9999999,00")) + 16);
    return edit;
}

// A question with its "Ja" and "Nein" boxes on one row of the grid.
void AddPair(QGridLayout* grid, int row, const QString& question, QCheckBox* ja, QCheckBox* nein)
{
    // The question takes columns 0 to 2, the boxes columns 3 and 4. grid->parentWidget() is the
    // group box only because the grid was made with it as parent; a layout not yet installed on a
    // widget would give null here. The boxes are independent check boxes, so "Ja" and "Nein"
    // exclude each other only through the click rules.
    grid->addWidget(new QLabel(question, grid->parentWidget()), row, 0, 1, 3);
    grid->addWidget(ja, row, 3);
    grid->addWidget(nein, row, 4);
}

// An amount with "EUR" behind it, as one cell.
QHBoxLayout* Euro(QWidget* parent, QWidget* amount)
{
    // The layout has no parent yet; the caller must pass it to addLayout, which takes it over. The
    // stretch of 1 gives spare width to the amount and keeps "EUR" at its natural size.
    auto* row = new QHBoxLayout;
    row->addWidget(amount, 1);
    row->addWidget(new QLabel(QStringLiteral("EUR"), parent));
    return row;
}

// The dates the expiry of a previous insurance may take.
const COleDateTime kFruehestesAblauf(1900, 1, 1, 0, 0, 0);
// ClickVorVersNein writes 1 January 1900 as the expiry, exactly the lower bound above. Raising
// that bound would put the date left by a "Nein" outside the permitted range.
const COleDateTime kSpaetestesAblauf(2100, 1, 1, 0, 0, 0);

} // namespace

CWohngebaeudeDlg::CWohngebaeudeDlg(QWidget* parent)
    : CLineDetailDlg("Wohngebaeude", parent)
{
    setWindowTitle(QStringLiteral("Wohngebäude"));
    setObjectName("CWohngebaeudeDlg");
    SetPremiumLine(true);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    // Qt's default tab order is the order in which widgets are made, so the order of these calls,
    // and of the fields inside them, is the order in which Tab walks the form. The total is made
    // last and is therefore the field from which the explicit order below goes on to the buttons.
    left->addLayout(MakeVorversicherung());
    left->addLayout(MakeVersicherungsschutz());
    body->addLayout(left, 1);
    body->addLayout(MakeEinschluesse(), 1);
    SetBody(body);

    // Both calls use the control pointers that the three Make functions fill. Those members have
    // no initial value, so neither call may move above them. The table comes before the handlers,
    // whose rules work on the values it binds.
    DescribeFields();
    WireHandlers();

    // The form is filled from its first question on; the buttons come last, so that a Return at the
    // opening does not press OK and Tab walks the fields before it reaches them.
    setTabOrder(m_gesamtPraemie, OkButton());
    // The cancel button belongs to the frame and is found by its object name alone; findChild
    // returns null if the frame names it differently.
    setTabOrder(OkButton(), findChild<QPushButton*>("cancel"));
    setTabOrder(findChild<QPushButton*>("cancel"), LoeschenButton());
    m_vorVersJa->setFocus();
}

// Returns a layout without a parent; the constructor's addLayout takes it over, while the controls
// belong to the group box. The grid has five columns so that the two answer boxes can stand side
// by side, and the wide fields span columns 1 to 4.
QLayout* CWohngebaeudeDlg::MakeVorversicherung()
{
    QGroupBox* group = NewGroup(this, QStringLiteral("Vorversicherung"));
    auto* grid = new QGridLayout(group);
    m_vorVersJa = NewCheck(group, QStringLiteral("Ja"), "vorVersJa");
    m_vorVersNein = NewCheck(group, QStringLiteral("Nein"), "vorVersNein");
    AddPair(grid, 0, QStringLiteral("Besteht oder bestand bereits eine Gebäude-Versicherung ?"), m_vorVersJa,
            m_vorVersNein);

    m_vorGesell = NewEdit(group, "vorGesell");
    m_vorVersNr = NewEdit(group, "vorVersNr");
    m_vorAblauf = new CDateField(group);
    m_vorAblauf->setObjectName("vorAblauf");
    m_vorGrund = NewChoiceList(group, "vorGrund", kWohngebaeudeGruende);
    m_vorGefahr = NewEdit(group, "vorGefahr");
    grid->addWidget(NewLabel(group, QStringLiteral("bei der Gesellschaft"), m_vorGesell), 1, 0);
    grid->addWidget(m_vorGesell, 1, 1, 1, 4);
    grid->addWidget(NewLabel(group, QStringLiteral("VS-Schein-Nr:"), m_vorVersNr), 2, 0);
    grid->addWidget(m_vorVersNr, 2, 1);
    grid->addWidget(NewLabel(group, QStringLiteral("Ablauf"), m_vorAblauf), 2, 2);
    grid->addWidget(m_vorAblauf, 2, 3, 1, 2);
    grid->addWidget(NewLabel(group, QStringLiteral("aufgrund:"), m_vorGrund), 3, 0);
    grid->addWidget(m_vorGrund, 3, 1, 1, 4);
    grid->addWidget(NewLabel(group, QStringLiteral("gegen die Gefahren:"), m_vorGefahr), 4, 0);
    grid->addWidget(m_vorGefahr, 4, 1, 1, 4);

    m_vorAblehnungJa = NewCheck(group, QStringLiteral("Ja"), "vorAblehnungJa");
    m_vorAblehnungNein = NewCheck(group, QStringLiteral("Nein"), "vorAblehnungNein");
    AddPair(grid, 5, QStringLiteral("Wurde bereits ein Antrag abgelehnt"), m_vorAblehnungJa, m_vorAblehnungNein);
    m_vorAblehnung = NewEdit(group, "vorAblehnung");
    grid->addWidget(NewLabel(group, QStringLiteral("von"), m_vorAblehnung), 6, 0);
    grid->addWidget(m_vorAblehnung, 6, 1, 1, 4);

    m_vorSchadenJa = NewCheck(group, QStringLiteral("Ja"), "vorSchadenJa");
    m_vorSchadenNein = NewCheck(group, QStringLiteral("Nein"), "vorSchadenNein");
    AddPair(grid, 7, QStringLiteral("Vorschäden in den letzten 5 Jahren ? "), m_vorSchadenJa, m_vorSchadenNein);
    m_vorAnzahl = NewEdit(group, "vorAnzahl");
    m_vorEuro = BuildingAmountField(group, "vorEuro");
    grid->addWidget(NewLabel(group, QStringLiteral("Anzahl"), m_vorAnzahl), 8, 0);
    grid->addWidget(m_vorAnzahl, 8, 1);
    grid->addWidget(NewLabel(group, QStringLiteral("Gesamtschaden"), m_vorEuro), 8, 2);
    grid->addLayout(Euro(group, m_vorEuro), 8, 3, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout;
    layout->addWidget(group);
    return layout;
}

// Lays the building data on four columns, label and field twice, so that short fields share a row.
// The fields are made in reading order, as Tab follows it.
QLayout* CWohngebaeudeDlg::MakeVersicherungsschutz()
{
    QGroupBox* group = NewGroup(this, QStringLiteral("Versicherungsschutz"));
    auto* grid = new QGridLayout(group);
    m_gebaeude = NewCheck(group, QStringLiteral("Versicherungsschutz für ein ständig bewohntes Haus in massiver Bauweise"),
                        "gebaeude");
    grid->addWidget(m_gebaeude, 0, 0, 1, 4);

    m_baujahr = NewEdit(group, "baujahr");
    m_bauart = NewEdit(group, "bauart");
    m_leitungswasserzone = NewEdit(group, "leitungswasserzone");
    m_sturmzone = NewEdit(group, "sturmzone");
    m_haustyp = NewChoiceList(group, "haustyp", kWohngebaeudeHaustypen);
    grid->addWidget(NewLabel(group, QStringLiteral("Baujahr"), m_baujahr), 1, 0);
    grid->addWidget(m_baujahr, 1, 1);
    grid->addWidget(NewLabel(group, QStringLiteral("Bauart"), m_bauart), 1, 2);
    grid->addWidget(m_bauart, 1, 3);
    grid->addWidget(NewLabel(group, QStringLiteral("Leitungswasserzone"), m_leitungswasserzone), 2, 0);
    grid->addWidget(m_leitungswasserzone, 2, 1);
    grid->addWidget(NewLabel(group, QStringLiteral("Sturmzone"), m_sturmzone), 2, 2);
    grid->addWidget(m_sturmzone, 2, 3);
    grid->addWidget(NewLabel(group, QStringLiteral("Haustyp"), m_haustyp), 3, 0);
    grid->addWidget(m_haustyp, 3, 1, 1, 3);

    // The rules link these three: area times premium per square metre gives the basic premium.
    // Only the basic premium is a summand of the total.
    m_hausqm = BuildingAmountField(group, "hausqm");
    m_grundBeitrag = BuildingAmountField(group, "grundBeitrag");
    m_zwischenBeitrag = BuildingAmountField(group, "zwischenBeitrag");
    auto* qm = new QHBoxLayout;
    qm->addWidget(m_hausqm, 1);
    qm->addWidget(NewLabel(group, QStringLiteral("qm Wohnfläche"), m_hausqm));
    grid->addLayout(qm, 4, 0, 1, 2);
    grid->addWidget(NewLabel(group, QStringLiteral("Beitrag je qm"), m_grundBeitrag), 4, 2);
    grid->addLayout(Euro(group, m_grundBeitrag), 4, 3);
    grid->addWidget(NewLabel(group, QStringLiteral("Gesamtbeitrag"), m_zwischenBeitrag), 5, 2);
    grid->addLayout(Euro(group, m_zwischenBeitrag), 5, 3);

    // Two pairs of alternatives made of plain check boxes. ClickMitSB, ClickOhneSB, ClickKomfort
    // and ClickLuxus clear the other side; both sides of a pair are empty again after the building
    // box is cleared.
    m_mitSB = NewCheck(group, QStringLiteral("Selbstbeteiligung je Leitunswasser, Sturm- und Hagelschaden 250 EUR"),
                     "mitSB");
    m_ohneSB = NewCheck(group, QStringLiteral("ohne Selbstbeteiligung"), "ohneSB");
    m_komfort = NewCheck(group, QStringLiteral("Komfort-Schutz"), "komfort");
    m_luxus = NewCheck(group, QStringLiteral("Luxus-Schutz"), "luxus");
    grid->addWidget(m_mitSB, 6, 0, 1, 4);
    grid->addWidget(m_ohneSB, 7, 0, 1, 4);
    grid->addWidget(m_komfort, 8, 0, 1, 2);
    grid->addWidget(m_luxus, 8, 2, 1, 2);

    m_grundStueck = NewEdit(group, "grundStueck");
    grid->addWidget(NewLabel(group, QStringLiteral("Grundstück"), m_grundStueck), 9, 0);
    grid->addWidget(m_grundStueck, 9, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout;
    layout->addWidget(group);
    return layout;
}

QLayout* CWohngebaeudeDlg::MakeEinschluesse()
{
    QGroupBox* group = NewGroup(this, QStringLiteral("Zusätzliche Einschlüsse"));
    auto* grid = new QGridLayout(group);
    // Shared by the whole function and advanced by the lambda through its reference. The garage
    // takes rows 0 and 1, the pool 2 and 3, the two pipe covers 4 to 7, the natural hazards 8 and
    // 9, the add-on 10 and the total 11. A new inclusion can therefore be put between two others
    // without renumbering.
    int row = 0;
    auto addInclusion = [&](QCheckBox* box, QWidget* premium) {
        grid->addWidget(box, row, 0, 1, 3);
        ++row;
        grid->addWidget(NewLabel(group, QStringLiteral("Beitrag"), premium), row, 1);
        grid->addLayout(Euro(group, premium), row, 2);
        ++row;
    };

    m_garage = NewCheck(group, QStringLiteral("freistehende Garagen und/ oder Carports"), "garage");
    m_garageAnz = NewEdit(group, "garageAnz");
    m_garageBeitrag = BuildingAmountField(group, "garageBeitrag");
    // Laid out by hand instead of through addInclusion, because its second row also holds the
    // number of garages in column 0.
    grid->addWidget(m_garage, row, 0, 1, 3);
    ++row;
    auto* anzahl = new QHBoxLayout;
    anzahl->addWidget(NewLabel(group, QStringLiteral("Anzahl"), m_garageAnz));
    anzahl->addWidget(m_garageAnz);
    anzahl->addStretch(1);
    // Limits only the width, to about five digits. The permitted count comes from the Range given
    // in DescribeFields.
    m_garageAnz->setMaximumWidth(m_garageAnz->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 16);
    grid->addLayout(anzahl, row, 0);
    grid->addWidget(NewLabel(group, QStringLiteral("Beitrag"), m_garageBeitrag), row, 1);
    grid->addLayout(Euro(group, m_garageBeitrag), row, 2);
    ++row;

    m_pool = NewCheck(group, QStringLiteral("Schwimmbecken"), "pool");
    m_poolBeitrag = BuildingAmountField(group, "poolBeitrag");
    addInclusion(m_pool, m_poolBeitrag);
    m_zuleitung =
        NewCheck(group, QStringLiteral("Frost- und Bruchschäden an Wasserzuleitungs- und Heizungsrohren"), "zuleitung");
    m_zuleitungBeitrag = BuildingAmountField(group, "zuleitungBeitrag");
    addInclusion(m_zuleitung, m_zuleitungBeitrag);
    m_ableitung = NewCheck(group, QStringLiteral("Frost- und Bruchschäden an Ableitungsrohren"), "ableitung");
    m_ableitungBeitrag = BuildingAmountField(group, "ableitungBeitrag");
    addInclusion(m_ableitung, m_ableitungBeitrag);
    m_elementar = NewCheck(group, QStringLiteral("Elementarschäden"), "elementar");
    m_elementarBeitrag = BuildingAmountField(group, "elementarBeitrag");
    addInclusion(m_elementar, m_elementarBeitrag);

    m_erweiterteElementar =
        NewButton(group, QStringLiteral("Erweiterte Elementarschaden-Versicherung"), "erweiterteElementar");
    m_erweiterterBeitrag = BuildingAmountField(group, "erweiterterBeitrag");
    grid->addWidget(m_erweiterteElementar, row, 0);
    grid->addWidget(NewLabel(group, QStringLiteral("Beitrag"), m_erweiterterBeitrag), row, 1);
    grid->addLayout(Euro(group, m_erweiterterBeitrag), row, 2);
    ++row;

    m_gesamtPraemie = BuildingAmountField(group, "gesamtPraemie");
    grid->addWidget(NewLabel(group, QStringLiteral("Gesamtprämie"), m_gesamtPraemie), row, 1);
    grid->addLayout(Euro(group, m_gesamtPraemie), row, 2);
    grid->setColumnStretch(0, 1);
    // row still names the total's row, 11, so the stretch goes to the empty row 12. It takes up
    // spare height and keeps the rows above together at the top.
    grid->setRowStretch(row + 1, 1);

    auto* layout = new QVBoxLayout;
    layout->addWidget(group);
    return layout;
}

// Each entry joins a column name, a member of m_w and, except for the total, a control. Groups
// holds for the entries after it until the next Groups, while Range, DateRange, InInsert, Derived
// and Caption belong to the entry just before them. Load and update groups differ on purpose:
// GrundStueck is loaded with group 2 but written with group 4, so moving an entry can change both.
void CWohngebaeudeDlg::DescribeFields()
{
    // Load groups as the row is read, update groups as it is written; the insert takes the answer pairs.
    Fields()
        .Groups(1, 1)
        .Check("VorVersJa", m_w.vorVersJa, m_vorVersJa).InInsert()
        .Check("VorVersNein", m_w.vorVersNein, m_vorVersNein).InInsert()
        .Check("VorAblehnungJa", m_w.vorAblehnungJa, m_vorAblehnungJa).InInsert()
        .Check("VorAblehnungNein", m_w.vorAblehnungNein, m_vorAblehnungNein).InInsert()
        .Check("VorSchadenJa", m_w.vorSchadenJa, m_vorSchadenJa).InInsert()
        .Check("VorSchadenNein", m_w.vorSchadenNein, m_vorSchadenNein).InInsert()
        .Date("VorAblauf", m_w.vorAblauf, m_vorAblauf).DateRange(kFruehestesAblauf, kSpaetestesAblauf)
        .Text("VorGesell", m_w.vorGesell, m_vorGesell)
        .Text("VorVersNr", m_w.vorVersNr, m_vorVersNr)
        .Groups(1, 2)
        .Choice("VorGrund", m_w.vorGrund, m_vorGrund)
        .IntText("VorAnzahl", m_w.vorAnzahl, m_vorAnzahl).Range(0, kLineCountMax)
        .Amount("VorEuro", m_w.vorEuro, m_vorEuro)
        .Text("VorGefahr", m_w.vorGefahr, m_vorGefahr)
        .Text("VorAblehnung", m_w.vorAblehnung, m_vorAblehnung)
        .Groups(2, 3)
        .Check("Gebaeude", m_w.gebaeude, m_gebaeude)
        .IntText("Baujahr", m_w.baujahr, m_baujahr)
        .Text("Leitungswasserzone", m_w.leitungswasserzone, m_leitungswasserzone)
        .Text("Sturmzone", m_w.sturmzone, m_sturmzone)
        .Text("Bauart", m_w.bauart, m_bauart)
        .Choice("Haustyp", m_w.haustyp, m_haustyp)
        .Check("MitSB", m_w.mitSB, m_mitSB)
        .Check("OhneSB", m_w.ohneSB, m_ohneSB)
        .Check("Luxus", m_w.luxus, m_luxus)
        .Check("Komfort", m_w.komfort, m_komfort)
        .Amount("Hausqm", m_w.hausqm, m_hausqm)
        .Amount("GrundBeitrag", m_w.grundBeitrag, m_grundBeitrag)
        .Amount("ZwischenBeitrag", m_w.zwischenBeitrag, m_zwischenBeitrag).Derived()
        .Caption("Gesamtbeitrag (Versicherungsschutz)")
        .Groups(3, 4)
        .Check("Garage", m_w.garage, m_garage)
        .Check("Pool", m_w.pool, m_pool)
        .Check("Zuleitung", m_w.zuleitung, m_zuleitung)
        .Check("Ableitung", m_w.ableitung, m_ableitung)
        .Check("Elementar", m_w.elementar, m_elementar)
        .IntText("GarageAnz", m_w.garageAnz, m_garageAnz).Range(0, kLineCountMax)
        .Amount("GarageBeitrag", m_w.garageBeitrag, m_garageBeitrag)
        .Caption("Beitrag (freistehende Garagen und/ oder Carports)")
        .Amount("PoolBeitrag", m_w.poolBeitrag, m_poolBeitrag).Caption("Beitrag (Schwimmbecken)")
        .Amount("ZuleitungBeitrag", m_w.zuleitungBeitrag, m_zuleitungBeitrag)
        .Caption("Beitrag (Frost- und Bruchschäden an Wasserzuleitungs- und Heizungsrohren)")
        .Amount("AbleitungBeitrag", m_w.ableitungBeitrag, m_ableitungBeitrag)
        .Caption("Beitrag (Frost- und Bruchschäden an Ableitungsrohren)")
        .Amount("ElementarBeitrag", m_w.elementarBeitrag, m_elementarBeitrag).Caption("Beitrag (Elementarschäden)")
        // The stored total is read but not shown: the field shows the frame's premium, which came from the
        // contract and goes back to it, and is stored from it at OK.
        .Amount("GesamtPraemie", m_w.gesamtPraemie).Derived()
        .Caption("Gesamtprämie")
        .Groups(2, 4)
        .Text("GrundStueck", m_w.grundStueck, m_grundStueck);
    // The add-on's premium is a part of the total that lies in the add-on's row.
    PartInOtherRow("Elementar.Beitrag", m_w.erweiterterBeitrag, "Erweiterte Elementarschaden-Versicherung");
    // The total has no control in the table above, so its column is linked here to the field that
    // shows it. DoDataExchange fills that field from m_dBeitrag.
    ShowsTotal("GesamtPraemie", m_gesamtPraemie);
}

// The rules know only SWohngebaeude, while the form shows the total from m_dBeitrag. The total is
// therefore copied in before the rule and back after it.
void CWohngebaeudeDlg::RunRule(void (*rule)(SWohngebaeude&))
{
    // Needed for the rules that do not recompute. With 300.00 stored and 350.00 shown,
    // TouchGebaeude would otherwise leave 300.00 in m_w, and the copy back would replace the shown
    // 350.00.
    m_w.gesamtPraemie = m_dBeitrag;
    rule(m_w);
    m_dBeitrag = m_w.gesamtPraemie;
}

// The rule finds the box's new state already in m_w, which is why ClickGebaeude or ClickGarage can
// test their own flag to tell setting from clearing. The pointer is captured by value, so the
// handler outlives this call.
void CWohngebaeudeDlg::WhenClicked(QCheckBox* box, void (*rule)(SWohngebaeude&))
{
    OnClickChange(box, [this, rule] { RunRule(rule); });
}

void CWohngebaeudeDlg::WhenLeft(QLineEdit* edit, void (*rule)(SWohngebaeude&))
{
    OnLeaveChange(edit, [this, rule] { RunRule(rule); });
}

// The using directive makes the rules' names short, but the class's own members are found first.
// RecalcPraemie and CalcZwischenBeitrag exist in both places, so the rules of those names must be
// written with wohngebaeude:: in front.
void CWohngebaeudeDlg::WireHandlers()
{
    using namespace wohngebaeude;
    // An answer cannot be clicked away. A click on a set "Ja" takes 0 into m_w, the rule writes 1
    // back and "Nein" stays 0; only the opposite box changes the answer.
    WhenClicked(m_vorVersJa, ClickVorVersJa);
    WhenClicked(m_vorVersNein, ClickVorVersNein);
    WhenClicked(m_vorAblehnungJa, ClickVorAblehnungJa);
    WhenClicked(m_vorAblehnungNein, ClickVorAblehnungNein);
    WhenClicked(m_vorSchadenJa, ClickVorSchadenJa);
    WhenClicked(m_vorSchadenNein, ClickVorSchadenNein);

    WhenClicked(m_mitSB, ClickMitSB);
    WhenClicked(m_ohneSB, ClickOhneSB);
    WhenClicked(m_komfort, ClickKomfort);
    WhenClicked(m_luxus, ClickLuxus);

    WhenClicked(m_gebaeude, ClickGebaeude);
    // The cast gives the braced list a single element type, without which it would not compile.
    // The total is in this list because leaving it only marks the building as insured: a total
    // typed by hand stands until a rule recomputes the sum.
    for (QLineEdit* field : {m_baujahr, m_leitungswasserzone, m_sturmzone, m_bauart, m_grundStueck,
                             static_cast<QLineEdit*>(m_gesamtPraemie)})
        WhenLeft(field, TouchGebaeude);
    // QComboBox::activated comes only from a choice by the user, not from setting the list in
    // code, so showing a loaded row does not tick the building box.
    connect(m_haustyp, &QComboBox::activated, this, [this] { Change([this] { RunRule(TouchGebaeude); }); });
    // A basic premium typed by hand enters the total as it is. It is replaced by area times
    // premium when one of the two fields wired below is left.
    WhenLeft(m_zwischenBeitrag, LeaveZwischenBeitrag);
    WhenLeft(m_hausqm, wohngebaeude::CalcZwischenBeitrag);
    WhenLeft(m_grundBeitrag, wohngebaeude::CalcZwischenBeitrag);

    // Box and premium drive each other from here on: clearing a box sets its premium to 0, and
    // leaving a premium above 0 sets its box. A box ticked by hand is cleared again if its premium
    // field is then left at 0.
    WhenClicked(m_garage, ClickGarage);
    WhenLeft(m_garageBeitrag, LeaveGarageBeitrag);
    WhenClicked(m_pool, ClickPool);
    WhenLeft(m_poolBeitrag, LeavePoolBeitrag);
    WhenClicked(m_zuleitung, ClickZuleitung);
    WhenLeft(m_zuleitungBeitrag, LeaveZuleitungBeitrag);
    WhenClicked(m_ableitung, ClickAbleitung);
    WhenLeft(m_ableitungBeitrag, LeaveAbleitungBeitrag);
    WhenClicked(m_elementar, ClickElementar);
    WhenLeft(m_elementarBeitrag, LeaveElementarBeitrag);
    WhenLeft(m_erweiterterBeitrag, LeaveErweiterterBeitrag);
    // Connected directly, without a Change around it, because OnErweiterteElementar makes its own.
    connect(m_erweiterteElementar, &QPushButton::clicked, this, [this] { OnErweiterteElementar(); });
}

// Works on m_w and m_dBeitrag only and neither takes nor shows the fields. A caller that wants
// typed values counted and the result seen runs it inside Change, as OnErweiterteElementar does.
void CWohngebaeudeDlg::RecalcPraemie()
{
    RunRule(wohngebaeude::RecalcPraemie);
}

void CWohngebaeudeDlg::CalcZwischenBeitrag()
{
    RunRule(wohngebaeude::CalcZwischenBeitrag);
}

void CWohngebaeudeDlg::OnErweiterteElementar()
{
    // Set inside the lambda through its reference and read after Change has returned. It separates
    // a cancelled add-on from one that stored something.
    bool stored = false;
    Change([this, &stored] {
        // Filled inside Change, so that grundStueck is the text now in the field and not the one
        // last loaded. The request also carries the answer back: after a save, beitrag holds the
        // add-on's premium.
        SElementarschadenRequest request;
        request.vtId = m_nVtId;
        request.kdId = m_nKdId;
        request.kundennr = m_strKundennr.toStdString();
        request.versnummer = m_strVersnummer.toStdString();
        request.grundstueck = m_w.grundStueck;
        switch (RunElementarschaden(request)) {
        // Leaves the lambda only. The premium and the total keep their values, and stored stays
        // false, so the stored total is not touched either.
        case EElementarschadenResult::Cancelled:
            return;
        case EElementarschadenResult::Saved:
            m_w.erweiterterBeitrag = request.beitrag;
            break;
        // With the add-on's row gone its share must leave the sum: a total of 460.00 with 60.00
        // from the add-on becomes 400.00 in the recalculation below.
        case EElementarschadenResult::Deleted:
            m_w.erweiterterBeitrag = 0.0;
            break;
        }
        stored = true;
        RecalcPraemie();
    });
    // The add-on's premium is stored: the stored total follows it now, whichever button closes this.
    if (stored)
        TotalsFollowStoredParts();
}

// Follows customer to person to address and gives up quietly at the first step that fails or finds
// nothing; no error box is shown, since the address is only a suggestion.
void CWohngebaeudeDlg::InitNewRow()
{
    // The property of a new contract is where the customer lives, when his address is known; a customer
    // without person or address simply leaves the field for the user.
    SKundeLinks links;
    bool found = false;
    // The order of the tests matters: found and links.pid mean something only after a successful
    // load. An id below 1 counts as no link.
    if (CKundenService().LoadLinks(m_nKdId, &links, &found) != kResultOk || !found || links.pid < 1)
        return;
    int addressId = 0;
    if (CPersadrService().LoadAdresseId(links.pid, &addressId) != kResultOk || addressId < 1)
        return;
    SAdresse address;
    if (CAdressenService().Load(addressId, address, &found) != kResultOk || !found)
        return;
    // Written straight into the values and not through a rule, so the suggested address does not
    // tick the building box as leaving the field would.
    m_w.grundStueck = GrundstueckText(address.strasse, address.land, address.plz, address.ort);
}

// The add-on's premium has to be in m_w before the first rule recomputes the sum. With a basic
// premium of 400.00 and 60.00 from the add-on, a missing value would turn 460.00 into 400.00. The
// total itself is left as it is here.
void CWohngebaeudeDlg::AfterLoad()
{
    ReadErweiterterBeitrag();
}

// UpdateData comes first because it brings the last typed total into m_dBeitrag; copied earlier,
// m_w would get the previous one. If a field is refused, the method returns before anything is
// handed to the frame and the dialog stays open.
void CWohngebaeudeDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_w.gesamtPraemie = m_dBeitrag;
    CLineDetailDlg::OnOK();
}

// A failed read is reported to the user but not to the caller, so the opening of the dialog goes
// on.
void CWohngebaeudeDlg::ReadErweiterterBeitrag()
{
    SDataFailure failure;
    if (!ReadElementarschadenBeitrag(m_nVtId, &m_w.erweiterterBeitrag, &failure))
        ShowReadError(this, failure);
}

// Runs in both directions, from fields to values and back, as dx says. The base class call comes
// first, and the two amounts that have no control in the table of DescribeFields follow.
void CWohngebaeudeDlg::DoDataExchange(CDataExchange& dx)
{
    CLineDetailDlg::DoDataExchange(dx);
    // Bound to m_dBeitrag and not to m_w.gesamtPraemie; RunRule and OnOK carry the amount between
    // the two.
    DDX_Amount(dx, m_gesamtPraemie, m_dBeitrag);
    // The add-on's premium has no column here: it is shown and checked, never stored with the row.
    DDX_Amount(dx, m_erweiterterBeitrag, m_w.erweiterterBeitrag);
}
