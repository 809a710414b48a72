/*
 * Builds and drives the input form for a liability insurance: prior insurance, private liability
 * with its variants and supplements, animal owner, property owner and water damage, each with
 * premiums that feed one total. BuildForm creates the controls, BindFields ties them to columns
 * and to the members of m_werte, and WireHandlers attaches a rule to what the user does, so the
 * three must run in that order. A rule is a function that changes an SHaftpflichtWerte; Apply runs
 * it inside Change and carries the total between m_dBeitrag and m_werte. Date fields also depend
 * on m_shownDates, the texts last seen, which tells a changed date from one the user merely passed
 * through.
 */
#include "kalvor/contracts/HaftpflichtversicherungDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "kalvor/domain/Totals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using namespace haftpflicht;

namespace {

// The control's class matters beyond its looks: Entered recognises an amount by finding a
// CNumberEdit, and then treats zero as nothing entered. The parent owns the field, so the returned
// pointer must not be deleted.
CNumberEdit* AmountField(QWidget* parent, const char* name)
{
    auto* edit = new CNumberEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(110);
    return edit;
}

// A count is a plain QLineEdit, so its class does not tell it from a text field. Entered therefore
// compares against a list of the count members; a further count that gets a detail rule has to be
// added there, or a typed 0 would count as an entry.
QLineEdit* NewCount(QWidget* parent, const char* name)
{
    QLineEdit* edit = NewEdit(parent, name);
    edit->setMaximumWidth(70);
    return edit;
}


// The fixed entries of a choice list, sorted; the empty entry first stands for "none" (stored NULL).
void FillChoices(QComboBox* list, std::initializer_list<const char*> entries)
{
    // The entries pass through fromUtf8 because some contain umlauts. Only the texts are sorted,
    // and the empty entry is added to the list separately, so it is at index 0 whatever the others
    // are. The order in the caller's braces has no effect: 5108H, 5107H, 5103H, 5106H come out as
    // 5103H, 5106H, 5107H, 5108H. An index therefore shifts when an entry is added and should not
    // be relied on.
    QStringList texts;
    for (const char* entry : entries)
        texts << QString::fromUtf8(entry);
    texts.sort();
    list->addItem(QString());
    list->addItems(texts);
}

} // namespace

// The order of the calls counts. BuildForm assigns the control pointers, and the steps after it
// use them: FillChoices needs the two lists, BindFields and WireHandlers pass nearly all the
// controls on. Moved before BuildForm, they would work with pointers that are not set yet.
CHaftpflichtversicherungDlg::CHaftpflichtversicherungDlg(QWidget* parent)
    : CLineDetailDlg("Haftpflicht", parent)
{
    setObjectName("HaftpflichtversicherungDlg");
    setWindowTitle(QStringLiteral("Haftpflichtversicherung"));
    SetPremiumLine(true);
    SetBody(BuildForm());
    FillChoices(m_vorGrund, {"Vereinbarung", "Kündigung des Versicherer", "Kündigung des Versicherungsnehmers"});
    FillChoices(m_privatBed, {"AHB", "PK-PP 5101H", "PK-PP 5108H", "PK-PP 5107H", "PK-PP 5103H", "PK-PP 5106H"});
    BindFields();
    WireHandlers();
}

// Returns the outer layout without installing it; the constructor hands it to SetBody. The two
// columns share the width equally: prior insurance, animal owner and property owner on the left,
// insured risks, water damage and the total on the right. The controls are children of their group
// box, and the total is a child of the dialog.
QLayout* CHaftpflichtversicherungDlg::BuildForm()
{
    QWidget* area = this;
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // Prior insurance and claims.
    QGroupBox* vor = NewGroup(area, QStringLiteral("Vorversicherung"), "vorversicherung");
    auto* vorGrid = new QGridLayout(vor);
    // The boxes come in by reference to the member pointers, because the lambda assigns the
    // members themselves. The question spans columns 0 to 2, with "Ja" in 3 and "Nein" in 4. The
    // two are separate check boxes, not a button group; how one answer affects the other is up to
    // the rules that WireHandlers attaches to their clicks.
    auto pair = [&](int row, const QString& question, QCheckBox*& ja, QCheckBox*& nein, const char* jaName,
                    const char* neinName) {
        ja = NewCheck(vor, QStringLiteral("Ja"), jaName);
        nein = NewCheck(vor, QStringLiteral("Nein"), neinName);
        auto* label = new QLabel(question, vor);
        label->setWordWrap(true);
        vorGrid->addWidget(label, row, 0, 1, 3);
        vorGrid->addWidget(ja, row, 3);
        vorGrid->addWidget(nein, row, 4);
    };
    pair(0, QStringLiteral("Gibt oder gab es eine gleichartige Haftpflichtversicherung:"), m_vorVersJa, m_vorVersNein,
         "vorVersJa", "vorVersNein");
    m_vorGesell = NewEdit(vor, "vorGesell");
    m_vorVersNr = NewEdit(vor, "vorVersNr");
    m_vorAblauf = NewDateField(vor, "vorAblauf");
    m_vorGrund = NewCombo<QComboBox>(vor, "vorGrund");
    vorGrid->addLayout(NewFieldStrip(vor, {{QStringLiteral("Gesellschaft"), m_vorGesell, 2},
                                           {QStringLiteral("VS-Schein-Nr:"), m_vorVersNr, 1}}),
                       1, 0, 1, 5);
    vorGrid->addLayout(NewFieldStrip(vor, {{QStringLiteral("Ablauf"), m_vorAblauf, 1},
                                           {QStringLiteral("aufgrund:"), m_vorGrund, 2}}),
                       2, 0, 1, 5);
    pair(3, QStringLiteral("Hat der Versicherer Neuordnung gefordert?"), m_vorNeuJa, m_vorNeuNein, "vorNeuJa",
         "vorNeuNein");
    pair(4, QStringLiteral("Gab es Vorschäden ?"), m_vorSchadenJa, m_vorSchadenNein, "vorSchadenJa",
         "vorSchadenNein");
    m_vorAnzahl = NewCount(vor, "vorAnzahl");
    m_vorEuro = AmountField(vor, "vorEuro");
    // The strip spans columns 0 to 3 only, which leaves column 4, the one with the "Nein" boxes,
    // for the "EUR" label. The claims row further down is laid out the same way.
    vorGrid->addLayout(NewFieldStrip(vor, {{QStringLiteral("Anzahl"), m_vorAnzahl, 0},
                                           {QStringLiteral("Gesamtschaden"), m_vorEuro, 0}}),
                       5, 0, 1, 4);
    vorGrid->addWidget(new QLabel(QStringLiteral("EUR"), vor), 5, 4);
    pair(6, QStringLiteral("Sind Sie bisher schon haftplichtig gemacht worden ?"), m_vorHaftungJa,
         m_vorHaftungNein, "vorHaftungJa", "vorHaftungNein");
    m_vorHaftAnzahl = NewCount(vor, "vorHaftAnzahl");
    m_vorHaftEuro = AmountField(vor, "vorHaftEuro");
    vorGrid->addLayout(NewFieldStrip(vor, {{QStringLiteral("Anzahl"), m_vorHaftAnzahl, 0},
                                           {QStringLiteral("Gesamtschaden"), m_vorHaftEuro, 0}}),
                       7, 0, 1, 4);
    vorGrid->addWidget(new QLabel(QStringLiteral("EUR"), vor), 7, 4);
    // Spare width goes to column 2, which lies under the questions, so the answer boxes in columns
    // 3 and 4 stay together at the right edge.
    vorGrid->setColumnStretch(2, 1);
    left->addWidget(vor);

    // Private liability: the variants and supplements, each with its premium in the last column.
    QGroupBox* gef = NewGroup(area, QStringLiteral("Versicherte Gefahren"), "versicherteGefahren");
    auto* gefGrid = new QGridLayout(gef);
    // Serves both as the index of the premium column and as the span of what stands left of it: a
    // box that starts in column 0 and spans 5 columns fills 0 to 4 and ends just before the
    // premium in column 5.
    constexpr int kBeitrag = 5;
    gefGrid->addWidget(new QLabel(QStringLiteral("Beitrag"), gef), 0, kBeitrag);
    m_privathaftpflicht = NewCheck(gef, QStringLiteral("Privathaftplicht"), "privathaftpflicht");
    m_privatBed = NewCombo<QComboBox>(gef, "privatBed");
    gefGrid->addWidget(m_privathaftpflicht, 1, 0);
    gefGrid->addLayout(NewFieldStrip(gef, {{QStringLiteral("Bedingungen"), m_privatBed, 1}}), 1, 1, 1, 4);
    // Creates a box and its premium field in one row and stores both in the members passed by
    // reference. The premium has no label beside it, only the column heading, so its binding in
    // BindFields carries a caption that names the variant or supplement.
    auto variante = [&](int row, QCheckBox*& box, CNumberEdit*& beitrag, const QString& text, const char* boxName,
                        const char* beitragName) {
        box = NewCheck(gef, text, boxName);
        beitrag = AmountField(gef, beitragName);
        gefGrid->addWidget(box, row, 0, 1, kBeitrag);
        gefGrid->addWidget(beitrag, row, kBeitrag);
    };
    // A name and a birthday on the line below their box.
    auto person = [&](int row, QLineEdit*& name, CDateField*& date, const QString& caption, const char* nameName,
                      const char* dateName) {
        // The name and date belong to the box in the row above and are indented by 24 pixels to
        // show it. The strip stops before the premium column, as this row has no premium of its
        // own.
        name = NewEdit(gef, nameName);
        name->setMinimumWidth(160);
        date = NewDateField(gef, dateName);
        QHBoxLayout* strip = NewFieldStrip(gef, {{caption, name, 2}, {QStringLiteral("Geburtstag"), date, 0}});
        strip->insertSpacing(0, 24);
        gefGrid->addLayout(strip, row, 0, 1, kBeitrag);
    };
    // The row numbers are literals shared by all the calls down to row 13, and the heading of the
    // supplements takes row 8. A line inserted in between means renumbering the rows below it, or
    // two of them end up in the same grid cells.
    variante(2, m_familie, m_faBeitrag, QStringLiteral("Familienähnlich"), "familie", "faBeitrag");
    person(3, m_faName, m_faDat, QStringLiteral("Name (eheähnl. Gemeinschaft)"), "faName", "faDat");
    variante(4, m_singles, m_singBeitrag, QStringLiteral("Singles"), "singles", "singBeitrag");
    variante(5, m_senior, m_senBeitrag, QStringLiteral("Senioren ab dem 60. Lebensjahr "), "senior", "senBeitrag");
    variante(6, m_junior, m_junBeitrag, QStringLiteral("Junioren bis zum 25. Lebensjahr "), "junior", "junBeitrag");
    variante(7, m_familieStandard, m_faStBeitrag, QStringLiteral("Familien (Standard)"), "familieStandard",
             "faStBeitrag");
    gefGrid->addWidget(new QLabel(QStringLiteral("Zuschläge"), gef), 8, 0);
    variante(9, m_zuPerson, m_zuPersBeitrag, QStringLiteral("weitere in häuslichger Gemeinschaft lebende Person"),
             "zuPerson", "zuPersBeitrag");
    person(10, m_zuPersName, m_zuPersDat, QStringLiteral("Name "), "zuPersName", "zuPersDat");
    variante(11, m_zuWohnung, m_zuWohBeitrag, QStringLiteral("Vermietete Eigentumswohnung /(en)"), "zuWohnung",
             "zuWohBeitrag");
    variante(12, m_zuKeyVerlust, m_zuKeyBeitrag, QStringLiteral("Erhöhung Schlüsselverlust auf 5000.- EUR"),
             "zuKeyVerlust", "zuKeyBeitrag");
    variante(13, m_zuForderung, m_zuFoBeitrag, QStringLiteral("Mitversicherung von Forderungsausfällen"),
             "zuForderung", "zuFoBeitrag");
    gefGrid->setColumnStretch(1, 1);
    right->addWidget(gef);

    // Animal owner.
    QGroupBox* tier = NewGroup(area, QStringLiteral("Tierhalterhaftpflicht"), "tierhalterhaftpflicht");
    auto* tierGrid = new QGridLayout(tier);
    m_tiehaltung = NewCheck(tier, QStringLiteral("Tierhalterhaftpflicht"), "tiehaltung");
    m_tierBeitrag = AmountField(tier, "tierBeitrag");
    m_tierPausch = NewCheck(tier, QStringLiteral("1 Mio. Eur pauschal personen- und Sachschäden/2-fach p.a."),
                          "tierPausch");
    m_tierGrund = NewEdit(tier, "tierGrund");
    m_anzHund = NewCount(tier, "anzHund");
    m_anzPferd = NewCount(tier, "anzPferd");
    tierGrid->addWidget(m_tiehaltung, 0, 0);
    tierGrid->addWidget(m_tierBeitrag, 0, 1, Qt::AlignRight);
    tierGrid->addWidget(m_tierPausch, 1, 0, 1, 2);
    tierGrid->addLayout(NewFieldStrip(tier, {{QStringLiteral("Versicherungsgrundstück"), m_tierGrund, 1}}), 2, 0, 1, 2);
    tierGrid->addLayout(NewFieldStrip(tier, {{QStringLiteral("Anzahl der Hunde"), m_anzHund, 0},
                                             {QStringLiteral("Anzahl der Pferde"), m_anzPferd, 0}}),
                        3, 0, 1, 2, Qt::AlignLeft);
    left->addWidget(tier);

    // House and land owner.
    QGroupBox* grund = NewGroup(area, QStringLiteral("Haus-/Grundbesitzerhaftpflicht"), "grundbesitzerhaftpflicht");
    auto* grundGrid = new QGridLayout(grund);
    m_grundBesitz = NewCheck(grund, QStringLiteral("Haus- / Grundbesitzerhaftplicht"), "grundBesitz");
    m_grundBeitrag = AmountField(grund, "grundBeitrag");
    m_grundPauschal = NewCheck(
        grund, QStringLiteral("1 Mio. Eur pauschal personen- und Sach- Vermögensschäden 2-fach p.a."), "grundPauschal");
    m_grundStueck = NewEdit(grund, "grundStueck");
    m_mietwert = AmountField(grund, "mietwert");
    // The plot size is not money, but it is an amount field too: it is bound with Amount, and
    // Entered judges it by its numeric value, so a size of zero does not count as an entry.
    m_groesse = AmountField(grund, "groesse");
    grundGrid->addWidget(m_grundBesitz, 0, 0);
    grundGrid->addWidget(m_grundBeitrag, 0, 1, Qt::AlignRight);
    grundGrid->addWidget(m_grundPauschal, 1, 0, 1, 2);
    grundGrid->addLayout(NewFieldStrip(grund, {{QStringLiteral("Versicherungsgrundstück"), m_grundStueck, 1}}), 2, 0,
                         1, 2);
    auto* miete = NewFieldStrip(grund, {{QStringLiteral("Bruttojahresmietwert"), m_mietwert, 0}});
    miete->addWidget(new QLabel(QStringLiteral("EUR"), grund));
    miete->addStretch(1);
    grundGrid->addLayout(miete, 3, 0, 1, 2);
    auto* flaeche = NewFieldStrip(grund, {{QStringLiteral("unbebaute Grundstücke qm"), m_groesse, 0}});
    flaeche->addStretch(1);
    grundGrid->addLayout(flaeche, 4, 0, 1, 2);
    left->addWidget(grund);

    // Water damage.
    QGroupBox* wasser = NewGroup(area, QStringLiteral("Gewässerschadenhaftpflicht"), "gewaesserschadenhaftpflicht");
    auto* wasserGrid = new QGridLayout(wasser);
    m_wasser = NewCheck(wasser, QStringLiteral("Gewässerschadenhaftpflicht"), "wasser");
    m_wasserBeitrag = AmountField(wasser, "wasserBeitrag");
    m_anzObBehaelter = NewCount(wasser, "anzObBehaelter");
    m_anzUiBehaelter = NewCount(wasser, "anzUiBehaelter");
    m_pruefung = NewDateField(wasser, "pruefung");
    wasserGrid->addWidget(m_wasser, 0, 0);
    wasserGrid->addWidget(m_wasserBeitrag, 0, 1, Qt::AlignRight);
    wasserGrid->addLayout(NewFieldStrip(wasser, {{QStringLiteral("Oberirdische Behälter"), m_anzObBehaelter, 0},
                                                 {QStringLiteral("Unterirdische Behälter"), m_anzUiBehaelter, 0}}),
                          1, 0, 1, 2, Qt::AlignLeft);
    auto* tank = NewFieldStrip(wasser, {{QStringLiteral("Letzte Tankprüfung am"), m_pruefung, 0}});
    tank->addStretch(1);
    wasserGrid->addLayout(tank, 2, 0, 1, 2);
    right->addWidget(wasser);

    // The total is bound to m_dBeitrag as a derived value, not to m_werte.gesamtbeitrag, and no
    // rule hangs on leaving it. The rules change the copy in m_werte, and Apply brings the result
    // back.
    m_gesamtbeitrag = AmountField(area, "gesamtbeitrag");
    auto* total = NewFieldStrip(area, {{QStringLiteral("Gesamtbeitrag"), m_gesamtbeitrag, 0}});
    // The stretch in front takes up the spare width and pushes the caption, the amount and "EUR"
    // to the right.
    total->insertStretch(0, 1);
    total->addWidget(new QLabel(QStringLiteral("EUR"), area));
    right->addLayout(total);
    left->addStretch(1);
    right->addStretch(1);
    return columns;
}

// Groups takes the load group first and the update group second, and they need not match: the
// prior insurance is read in one go as load group 1 but written as update groups 1 and 2, and load
// group 4 is likewise split into 5 and 6. A modifier such as Range, DateRange, InInsert or Caption
// belongs to the field named just before it, so lines must be moved together with their modifiers.
void CHaftpflichtversicherungDlg::BindFields()
{
    // The four dates accept 01.01.1900 up to the moment the dialog opens.
    const COleDateTime earliest = HaftpflichtClearedDate();
    // Taken once, while the constructor runs, and shared by the four date fields; it does not move
    // on while the dialog stays open.
    const COleDateTime latest = COleDateTime::GetCurrentTime();
    SHaftpflichtWerte& w = m_werte;
    // Load groups as the row is read (four reads), update groups as it is written (six statements); the
    // insert carries the eight answer boxes.
    Fields()
        .Groups(1, 1)
        .Check("VorVersJa", w.vorVersJa, m_vorVersJa).InInsert()
        .Check("VorVersNein", w.vorVersNein, m_vorVersNein).InInsert()
        .Check("VorNeuJa", w.vorNeuJa, m_vorNeuJa).InInsert()
        .Check("VorNeuNein", w.vorNeuNein, m_vorNeuNein).InInsert()
        .Check("VorSchadenJa", w.vorSchadenJa, m_vorSchadenJa).InInsert()
        .Check("VorSchadenNein", w.vorSchadenNein, m_vorSchadenNein).InInsert()
        .Check("VorHaftungJa", w.vorHaftungJa, m_vorHaftungJa).InInsert()
        .Check("VorHaftungNein", w.vorHaftungNein, m_vorHaftungNein).InInsert()
        .Groups(1, 2)
        .Date("VorAblauf", w.vorAblauf, m_vorAblauf).DateRange(earliest, latest)
        .Text("VorGesell", w.vorGesell, m_vorGesell)
        .Text("VorVersNr", w.vorVersNr, m_vorVersNr)
        .Choice("VorGrund", w.vorGrund, m_vorGrund)
        .IntText("VorHaftAnzahl", w.vorHaftAnzahl, m_vorHaftAnzahl).Range(0, kLineCountMax)
        .IntText("VorAnzahl", w.vorAnzahl, m_vorAnzahl).Range(0, kLineCountMax)
        .Amount("VorHaftEuro", w.vorHaftEuro, m_vorHaftEuro)
        .Amount("VorEuro", w.vorEuro, m_vorEuro)
        .Groups(2, 3)
        .Check("Privathaftpflicht", w.privathaftpflicht, m_privathaftpflicht)
        .Check("Familie", w.familie, m_familie)
        .Check("Singles", w.singles, m_singles)
        .Check("Senior", w.senior, m_senior)
        .Check("Junior", w.junior, m_junior)
        .Check("FamilieStandard", w.familieStandard, m_familieStandard)
        .Choice("PrivatBed", w.privatBed, m_privatBed)
        .Text("FaName", w.faName, m_faName)
        .Date("FaDat", w.faDat, m_faDat).DateRange(earliest, latest)
        .Amount("FaBeitrag", w.faBeitrag, m_faBeitrag).Caption("Beitrag (Familienähnlich)")
        .Amount("SingBeitrag", w.singBeitrag, m_singBeitrag).Caption("Beitrag (Singles)")
        .Amount("SenBeitrag", w.senBeitrag, m_senBeitrag).Caption("Beitrag (Senioren ab dem 60. Lebensjahr)")
        .Amount("JunBeitrag", w.junBeitrag, m_junBeitrag).Caption("Beitrag (Junioren bis zum 25. Lebensjahr)")
        .Amount("FaStBeitrag", w.faStBeitrag, m_faStBeitrag).Caption("Beitrag (Familien (Standard))")
        .Groups(3, 4)
        .Check("ZuPerson", w.zuPerson, m_zuPerson)
        .Check("ZuWohnung", w.zuWohnung, m_zuWohnung)
        .Check("ZuKeyVerlust", w.zuKeyVerlust, m_zuKeyVerlust)
        .Check("ZuForderung", w.zuForderung, m_zuForderung)
        .Text("ZuPersName", w.zuPersName, m_zuPersName)
        .Date("ZuPersDat", w.zuPersDat, m_zuPersDat).DateRange(earliest, latest)
        .Amount("ZuPersBeitrag", w.zuPersBeitrag, m_zuPersBeitrag).Caption("Beitrag (weitere in häuslichger Gemeinschaft lebende Person)")
        .Amount("ZuWohBeitrag", w.zuWohBeitrag, m_zuWohBeitrag).Caption("Beitrag (Vermietete Eigentumswohnung /(en))")
        .Amount("ZuKeyBeitrag", w.zuKeyBeitrag, m_zuKeyBeitrag).Caption("Beitrag (Erhöhung Schlüsselverlust auf 5000.- EUR)")
        .Amount("ZuFoBeitrag", w.zuFoBeitrag, m_zuFoBeitrag).Caption("Beitrag (Mitversicherung von Forderungsausfällen)")
        .Groups(4, 5)
        .Check("Tiehaltung", w.tiehaltung, m_tiehaltung)
        .Check("TierPausch", w.tierPausch, m_tierPausch)
        .Text("TierGrund", w.tierGrund, m_tierGrund)
        .IntText("AnzHund", w.anzHund, m_anzHund).Range(0, kLineCountMax)
        .IntText("AnzPferd", w.anzPferd, m_anzPferd).Range(0, kLineCountMax)
        .Amount("TierBeitrag", w.tierBeitrag, m_tierBeitrag).Caption("Tierhalterhaftpflicht (Beitrag)")
        .Check("GrundBesitz", w.grundBesitz, m_grundBesitz)
        .Check("GrundPauschal", w.grundPauschal, m_grundPauschal)
        .Text("GrundStueck", w.grundStueck, m_grundStueck)
        .Amount("Mietwert", w.mietwert, m_mietwert)
        .Amount("Groesse", w.groesse, m_groesse)
        .Amount("GrundBeitrag", w.grundBeitrag, m_grundBeitrag).Caption("Haus- / Grundbesitzerhaftplicht (Beitrag)")
        .Groups(4, 6)
        .Check("Wasser", w.wasser, m_wasser)
        .IntText("AnzObBehaelter", w.anzObBehaelter, m_anzObBehaelter).Range(0, kLineCountMax)
        .IntText("AnzUiBehaelter", w.anzUiBehaelter, m_anzUiBehaelter).Range(0, kLineCountMax)
        .Date("Pruefung", w.pruefung, m_pruefung).DateRange(earliest, latest)
        .Amount("WasserBeitrag", w.wasserBeitrag, m_wasserBeitrag).Caption("Gewässerschadenhaftpflicht (Beitrag)")
        .Amount("GesamtBeitrag", m_dBeitrag, m_gesamtbeitrag).Derived();
}

// The helper chosen decides when a rule runs. OnClick and OnLeave run it unconditionally,
// OnDetailLeave only if the field holds an entry, and OnPick on a choice from a list or on a
// changed, filled date. Premiums use OnLeave, so a premium that was emptied or set to zero still
// reaches its rule, whereas leaving an empty detail field does nothing.
void CHaftpflichtversicherungDlg::WireHandlers()
{
    // Prior insurance: its details answer "Ja"; the claim totals answer their question.
    OnClick(m_vorVersJa, VorVersJa);
    AnswersJa(m_vorGesell, m_werte.vorVersJa, m_werte.vorVersNein);
    AnswersJa(m_vorVersNr, m_werte.vorVersJa, m_werte.vorVersNein);
    OnPick(m_vorAblauf, VorVersJa);
    OnPick(m_vorGrund, VorVersJa);
    OnClick(m_vorVersNein, VorVersNein);
    OnClick(m_vorNeuJa, VorNeuJa);
    OnClick(m_vorNeuNein, VorNeuNein);
    OnClick(m_vorSchadenJa, VorSchadenJa);
    OnDetailLeave(m_vorEuro, VorSchadenJa);
    OnClick(m_vorSchadenNein, VorSchadenNein);
    OnClick(m_vorHaftungJa, VorHaftungJa);
    OnDetailLeave(m_vorHaftEuro, VorHaftungJa);
    OnClick(m_vorHaftungNein, VorHaftungNein);

    // Private liability, the household variants and the supplements.
    OnClick(m_privathaftpflicht, PrivathaftpflichtClicked);
    const std::pair<QCheckBox*, EHaVariante> variants[] = {{m_familie, EHaVariante::Familie},
                                                           {m_singles, EHaVariante::Singles},
                                                           {m_senior, EHaVariante::Senior},
                                                           {m_junior, EHaVariante::Junior},
                                                           {m_familieStandard, EHaVariante::FamilieStandard}};
    // The variant is captured by value because the rule runs on later clicks, long after the loop
    // and its table are gone. The same holds for the premium and supplement loops below.
    for (const auto& [box, variante] : variants)
        OnClick(box, [variante](SHaftpflichtWerte& w) { VarianteClicked(w, variante); });
    const std::pair<CNumberEdit*, EHaVariante> variantPremiums[] = {{m_faBeitrag, EHaVariante::Familie},
                                                                    {m_singBeitrag, EHaVariante::Singles},
                                                                    {m_senBeitrag, EHaVariante::Senior},
                                                                    {m_junBeitrag, EHaVariante::Junior},
                                                                    {m_faStBeitrag, EHaVariante::FamilieStandard}};
    for (const auto& [premium, variante] : variantPremiums)
        OnLeave(premium, [variante](SHaftpflichtWerte& w) { VariantenBeitragVerlassen(w, variante); });
    OnDetailLeave(m_faName, FamilieAngaben);
    OnPick(m_faDat, FamilieAngaben);
    OnPick(m_privatBed, PrivatAngaben);
    // A click signal comes for ticking and for unticking alike, so PrivatAngaben runs in both
    // cases.
    for (QCheckBox* supplement : {m_zuPerson, m_zuWohnung, m_zuKeyVerlust, m_zuForderung})
        OnClick(supplement, PrivatAngaben);
    OnDetailLeave(m_zuPersName, ZuPersonAngaben);
    OnPick(m_zuPersDat, ZuPersonAngaben);
    const std::pair<CNumberEdit*, EHaZuschlag> supplementPremiums[] = {{m_zuPersBeitrag, EHaZuschlag::Person},
                                                                       {m_zuWohBeitrag, EHaZuschlag::Wohnung},
                                                                       {m_zuKeyBeitrag, EHaZuschlag::KeyVerlust},
                                                                       {m_zuFoBeitrag, EHaZuschlag::Forderung}};
    for (const auto& [premium, zuschlag] : supplementPremiums)
        OnLeave(premium, [zuschlag](SHaftpflichtWerte& w) { ZuschlagBeitragVerlassen(w, zuschlag); });

    // Animal owner, house and land owner, water damage.
    OnClick(m_tiehaltung, TierhaltungClicked);
    OnClick(m_tierPausch, TierAngaben);
    for (QLineEdit* detail : {m_tierGrund, m_anzHund, m_anzPferd})
        OnDetailLeave(detail, TierAngaben);
    OnLeave(m_tierBeitrag, TierBeitragVerlassen);
    OnClick(m_grundBesitz, GrundBesitzClicked);
    OnClick(m_grundPauschal, GrundAngaben);
    // The casts are needed because the elements of a braced list in a range-based for must all
    // have one type, and m_mietwert and m_groesse are CNumberEdit pointers. Nothing is lost by it:
    // Entered finds the real class again with qobject_cast.
    for (QLineEdit* detail : {m_grundStueck, static_cast<QLineEdit*>(m_mietwert), static_cast<QLineEdit*>(m_groesse)})
        OnDetailLeave(detail, GrundAngaben);
    OnLeave(m_grundBeitrag, GrundBeitragVerlassen);
    OnClick(m_wasser, WasserClicked);
    OnDetailLeave(m_anzObBehaelter, WasserAngaben);
    OnDetailLeave(m_anzUiBehaelter, WasserAngaben);
    OnPick(m_pruefung, WasserAngaben);
    OnLeave(m_wasserBeitrag, WasserBeitragVerlassen);
}

void CHaftpflichtversicherungDlg::Apply(const Rule& rule)
{
    bool ran = false;
    Change([&] {
        m_werte.gesamtbeitrag = m_dBeitrag;
        rule(m_werte);
        m_dBeitrag = m_werte.gesamtbeitrag;
        ran = true;
    });
    // If Change returned without calling the lambda, no rule has run and the remembered dates stay
    // as they were. Otherwise they are taken after Change is finished, so that they match what the
    // fields show by then.
    if (ran)
        RememberDates();
}

// The clicked signal comes from the user's click and not from setChecked, so a box that is ticked
// or cleared by program does not set off its rule in turn.
void CHaftpflichtversicherungDlg::OnClick(QAbstractButton* box, Rule rule)
{
    connect(box, &QAbstractButton::clicked, this, [this, rule = std::move(rule)] { Apply(rule); });
}

// Runs the rule whatever the field contains. The leading :: in the call reaches the free function;
// without it the name would be looked up in the class first and find this member.
void CHaftpflichtversicherungDlg::OnLeave(QWidget* field, Rule rule)
{
    ::OnLeave(field, [this, rule = std::move(rule)] { Apply(rule); });
}

// The content is tested at the moment of leaving, not when the handler is attached, so tabbing
// through an empty detail field leaves the answers and boxes alone.
void CHaftpflichtversicherungDlg::OnDetailLeave(QLineEdit* field, Rule rule)
{
    ::OnLeave(field, [this, field, rule = std::move(rule)] {
        if (Entered(field))
            Apply(rule);
    });
}

// Decides whether a detail field says anything, by the kind of field. An amount must parse and
// differ from zero, so unreadable text counts as nothing. A count needs a leading number other
// than zero. In other fields any text but blanks will do, so "0" counts as an entry in a text
// field but not in a count.
bool CHaftpflichtversicherungDlg::Entered(const QLineEdit* field) const
{
    const QString text = field->text().trimmed();
    if (qobject_cast<const CNumberEdit*>(field)) {
        double amount = 0.0;
        return ParseAmount(text, &amount) && amount != 0.0;
    }
    for (const QLineEdit* count : {m_anzHund, m_anzPferd, m_anzObBehaelter, m_anzUiBehaelter})
        if (field == count)
            return LeadingNumber(text) != 0;
    return !text.isEmpty();
}

// The activated signal comes only when the user chooses, not when the program sets the index. It
// also comes when the same entry is chosen again or the empty one is picked, and the rule runs
// then too.
void CHaftpflichtversicherungDlg::OnPick(QComboBox* list, Rule rule)
{
    connect(list, &QComboBox::activated, this, [this, rule = std::move(rule)] { Apply(rule); });
}

// Registers the field with an empty remembered text, which OnInitDialog fills in later. The
// handler looks its entry up by the field pointer rather than keeping a reference to it, as
// further calls may make the list reallocate.
void CHaftpflichtversicherungDlg::OnPick(CDateField* date, Rule rule)
{
    m_shownDates.emplace_back(date, QString());
    ::OnLeave(date, [this, date, rule = std::move(rule)] {
        for (const auto& [field, shown] : m_shownDates)
            if (field == date) {
                // With 01.02.2020 remembered, leaving the field unchanged does nothing, changing
                // it to 15.03.2021 runs the rule, and emptying it does not. Apply then rewrites
                // the remembered texts.
                if (field->text() != shown && !field->IsEmpty())
                    Apply(rule);
                return;
            }
    });
}

// Takes over all registered dates and not just the one being left, because a rule gets the whole
// of m_werte and may change other dates. Otherwise such a date would look like user input the next
// time its field is left.
void CHaftpflichtversicherungDlg::RememberDates()
{
    for (auto& [field, shown] : m_shownDates)
        shown = field->text();
}

// The base class goes first, so that the dates it puts into the fields are the ones remembered.
// Until then the remembered texts are empty, and any filled date would pass for a change as soon
// as the user left it.
void CHaftpflichtversicherungDlg::OnInitDialog()
{
    CLineDetailDlg::OnInitDialog();
    RememberDates();
}

// Recalculate is run like any other rule, so the total takes the same way through Change and the
// two copies in Apply.
void CHaftpflichtversicherungDlg::CalcGesamtbeitrag()
{
    Apply(Recalculate);
}

void CHaftpflichtversicherungDlg::LoadHaftpflicht()
{
    LoadGroups();
}

// Adjusts m_dBeitrag alone; m_werte.gesamtbeitrag gets the adjusted value when Apply next copies
// it in.
void CHaftpflichtversicherungDlg::HoldAsStored()
{
    // The total is stored, and handed back to the editor, in whole cents.
    m_dBeitrag = CentAmount(m_dBeitrag);
}

short CHaftpflichtversicherungDlg::DeleteHaftpflicht()
{
    return DeleteRow();
}
