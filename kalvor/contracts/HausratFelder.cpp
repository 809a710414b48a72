/*
 * Builds the household-contents form: creates the controls, arranges them in three group boxes and
 * hands both back, the controls through SHausratFelder and the arrangement as the returned layout.
 * Nothing here reads or stores a value, and no signal is connected. CHausratversicherungDlg calls
 * it first in its constructor, installs the layout and then binds the pointers in the struct to
 * columns and events, so a control has to exist here before the dialog can name it. The helpers at
 * the top keep the look of short fields, captions and Ja/Nein questions the same in all three
 * boxes.
 */
#include "kalvor/contracts/HausratFelder.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"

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

// A rate or count field: a few digits wide.
QLineEdit* Small(QWidget* parent, const char* name)
{
    QLineEdit* edit = NewEdit(parent, name);
    // Limits the width in pixels only; how many characters can be typed is not limited here.
    edit->setMaximumWidth(70);
    return edit;
}

// The buddy is the field a caption belongs to. It stays null for questions, column heads and the
// units that are not tied to a field.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy = nullptr)
{
    return NewLabel(parent, text, buddy);
}

// A question with its "Ja" and "Nein" boxes on one line.
QHBoxLayout* HausratQuestion(QWidget* parent, const QString& text, QCheckBox* ja, QCheckBox* nein)
{
    // The row comes back without a parent layout, so the caller must add it to one and may append
    // more widgets first. The question takes the spare width, which pushes both boxes to the right
    // edge.
    auto* row = new QHBoxLayout;
    row->addWidget(Caption(parent, text), 1);
    row->addWidget(ja);
    row->addWidget(nein);
    return row;
}

} // namespace

// The layout is not installed on a widget yet; the caller does that, as the dialog does with
// SetBody. The group boxes are children of parent and the fields children of their box, so Qt
// deletes them with parent: f only borrows the pointers and must not be used after that.
QLayout* NewHausratFelder(QWidget* parent, SHausratFelder& f)
{
    // The struct has no initialisers of its own, so this sets each pointer to null before the
    // fields are made. A field that is declared but not created below is then null instead of
    // indeterminate.
    f = SHausratFelder{};
    // Two columns, so that the form fits a small screen: the previous insurance on the left, the cover with
    // its rates and the glass covers with the totals on the right.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // The factors 2 and 3 share out the width: of 500 pixels about 200 go to the left and 300 to
    // the right, as long as the minimum widths of the contents allow it.
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);

    // ---- Vorversicherung --------------------------------------------------------------------------
    QGroupBox* vor = NewGroup(parent, "Vorversicherung");
    auto* vorLayout = new QVBoxLayout(vor);
    // No button group ties the two boxes together, so Qt itself would let both be ticked. The
    // answer is managed by the dialog's click and typing handlers.
    f.vorVersJa = NewCheck(vor, "Ja", "vorVersJa");
    f.vorVersNein = NewCheck(vor, "Nein", "vorVersNein");
    vorLayout->addLayout(HausratQuestion(vor, "Besteht oder bestand bereits eine Hausrat-Versicherung ?", f.vorVersJa,
                                  f.vorVersNein));
    f.vorGefahr = NewEdit(vor, "vorGefahr");
    f.vorGesell = NewEdit(vor, "vorGesell");
    f.vorVersNr = NewEdit(vor, "vorVersNr");
    f.vorAblauf = new CDateField(vor);
    // The constructor used here takes no name, so the object name is set by hand.
    f.vorAblauf->setObjectName("vorAblauf");
    f.vorGrund = NewCombo<QComboBox>(vor, "vorGrund");
    // The entries appear in the order of the array, so the array has to be kept sorted. They
    // contain umlauts, hence the conversion from UTF-8.
    for (const char* entry : kVorGrundEintraege)
        f.vorGrund->addItem(QString::fromUtf8(entry));
    // Adding the first entry to an empty combo box makes it the current one. Index -1 takes that
    // back, so "nothing chosen" differs from choosing the blank entry.
    f.vorGrund->setCurrentIndex(-1);
    vorLayout->addLayout(NewFieldStrip(vor, {{"zu", f.vorGefahr, 2}, {"bei der Gesellschaft", f.vorGesell, 2}}));
    vorLayout->addLayout(NewFieldStrip(vor, {{"VS-Schein-Nr:", f.vorVersNr, 2}, {"Ablauf", f.vorAblauf, 1}}));
    vorLayout->addLayout(NewFieldStrip(vor, {{"aufgrund:", f.vorGrund, 1}}));
    f.vorAblehnungJa = NewCheck(vor, "Ja", "vorAblehnungJa");
    f.vorAblehnungNein = NewCheck(vor, "Nein", "vorAblehnungNein");
    f.vorVonWem = NewEdit(vor, "vorVonWem");
    // The question row is kept in a variable because the "von" field continues on the same line.
    // That field and the question both have stretch 1 and share the spare width.
    auto* ablehnung = HausratQuestion(vor, "Wurde bereits ein Antrag abgelehnt", f.vorAblehnungJa, f.vorAblehnungNein);
    ablehnung->addWidget(Caption(vor, "von", f.vorVonWem));
    ablehnung->addWidget(f.vorVonWem, 1);
    vorLayout->addLayout(ablehnung);
    f.vorSchadenJa = NewCheck(vor, "Ja", "vorSchadenJa");
    f.vorSchadenNein = NewCheck(vor, "Nein", "vorSchadenNein");
    f.vorAnzahl = Small(vor, "vorAnzahl");
    f.vorEuro = NewAmount(vor, "vorEuro");
    vorLayout->addLayout(HausratQuestion(vor, "Vorschäden in den letzten 5 Jahren ? ", f.vorSchadenJa, f.vorSchadenNein));
    auto* schaden = NewFieldStrip(vor, {{"Anzahl", f.vorAnzahl, 0}, {"Gesamtschaden", f.vorEuro, 0}});
    schaden->addWidget(Caption(vor, "EUR"));
    // The stretch takes the spare width, so "EUR" stays next to its amount.
    schaden->addStretch(1);
    vorLayout->addLayout(schaden);
    left->addWidget(vor);
    // Keeps the box at the top when the right column is taller.
    left->addStretch(1);

    // ---- Versicherungsschutz: perils, rates, sum insured --------------------------------------------
    QGroupBox* schutz = NewGroup(parent, "Versicherungsschutz");
    // Columns of this grid: 0 and 1 hold the box or caption, 2 the limit, 3 its unit, 4 the rate
    // or premium, 5 the currency. The rows below count on this division.
    auto* grid = new QGridLayout(schutz);
    f.blitz = NewCheck(schutz, "Brand, Blitzschlag, Explosion", "blitz");
    f.diebstahl = NewCheck(schutz, "Einbruchdiebstahl,Beraubung, Vandalismus nach Einbruch", "diebstahl");
    f.wasser = NewCheck(schutz, "Leitungswasser", "wasser");
    f.sturm = NewCheck(schutz, "Sturm, Hagel", "sturm");
    grid->addWidget(f.blitz, 0, 0, 1, 2);
    grid->addWidget(f.wasser, 0, 2, 1, 3);
    grid->addWidget(f.diebstahl, 1, 0, 1, 2);
    grid->addWidget(f.sturm, 1, 2, 1, 3);
    // Heads column 4: the rates of rows 3 to 9 stand under it.
    grid->addWidget(Caption(schutz, "Betragssatz 0/00"), 2, 4);

    f.tarif1 = NewCheck(schutz, "I", "tarif1");
    f.tarif2 = NewCheck(schutz, "II", "tarif2");
    f.tarif3 = NewCheck(schutz, "III", "tarif3");
    f.tarifSatz = Small(schutz, "tarifSatz");
    // The zone boxes share one nested row across columns 0 to 3, so that they do not set the
    // widths of single grid columns.
    auto* zonen = new QHBoxLayout;
    zonen->addWidget(Caption(schutz, "Grundbeitragssatz  Tarifzone:"));
    zonen->addWidget(f.tarif1);
    zonen->addWidget(f.tarif2);
    zonen->addWidget(f.tarif3);
    zonen->addStretch(1);
    grid->addLayout(zonen, 3, 0, 1, 4);
    grid->addWidget(f.tarifSatz, 3, 4);

    // An extension: its box, a limit or area with its caption where it has one, and its rate.
    auto extension = [&](int row, QCheckBox* box, QLineEdit* limit, const QString& unit, QLineEdit* rate) {
        // Without a limit the box spans columns 0 to 3, so its text can use the empty limit and
        // unit cells; with one it ends at column 1. Row 4 thus has box, limit, unit and rate, row
        // 6 only box and rate.
        grid->addWidget(box, row, 0, 1, limit ? 2 : 4);
        if (limit) {
            grid->addWidget(limit, row, 2);
            grid->addWidget(Caption(schutz, unit, limit), row, 3);
        }
        grid->addWidget(rate, row, 4);
    };
    f.wertsachen = NewCheck(schutz, "Erhöhung der Entschädigungsgrenze für Wertsachen auf", "wertsachen");
    f.wertMax = Small(schutz, "wertMax");
    f.wertSatz = Small(schutz, "wertSatz");
    extension(4, f.wertsachen, f.wertMax, "% (max. 50%)", f.wertSatz);
    f.fahrrad = NewCheck(schutz, "Mitversicherung von Fahrraddiebstahl: Entschädigungsgrenze", "fahrrad");
    f.fahrradMax = Small(schutz, "fahrradMax");
    f.fahrradSatz = Small(schutz, "fahrradSatz");
    extension(5, f.fahrrad, f.fahrradMax, "%Versicherungsgrenze", f.fahrradSatz);
    f.seniorNachl = NewCheck(schutz, "Senioren Nachlass", "seniorNachl");
    f.seniorSatz = Small(schutz, "seniorSatz");
    // With a null limit the unit text is not read, so an empty one is passed.
    extension(6, f.seniorNachl, nullptr, QString(), f.seniorSatz);
    f.schloss = NewCheck(schutz, "Sicherheitsschloss vorhanden", "schloss");
    f.schlossSatz = Small(schutz, "schlossSatz");
    extension(7, f.schloss, nullptr, QString(), f.schlossSatz);
    f.uverzicht = NewCheck(schutz, "Unterversicherungsverzicht", "uverzicht");
    // The area is an amount field, unlike the two percentage limits, because the dialog binds it
    // as an amount. It still fits the lambda, since CNumberEdit is a QLineEdit.
    f.uverzichtqm = NewAmount(schutz, "uverzichtqm");
    f.uverzichtSatz = Small(schutz, "uverzichtSatz");
    extension(8, f.uverzicht, f.uverzichtqm, "m²", f.uverzichtSatz);

    // An ordinary edit here; the dialog binds it as a derived value and fills it in
    // RecalcBeitragssatz.
    f.gesamtSatz = Small(schutz, "gesamtSatz");
    grid->addWidget(Caption(schutz, "Gesamt-Beitragssatz", f.gesamtSatz), 9, 0, 1, 4, Qt::AlignRight);
    grid->addWidget(f.gesamtSatz, 9, 4);

    f.versSumme = NewAmount(schutz, "versSumme");
    f.hausratBeitrag = NewAmount(schutz, "hausratBeitrag");
    grid->addWidget(Caption(schutz, "Versicherungssumme", f.versSumme), 10, 0);
    grid->addWidget(f.versSumme, 10, 1);
    grid->addWidget(Caption(schutz, "Jahres-Beitrag", f.hausratBeitrag), 10, 2, 1, 2, Qt::AlignRight);
    grid->addWidget(f.hausratBeitrag, 10, 4);
    grid->addWidget(Caption(schutz, "EUR"), 10, 5);
    // Only column 1 takes spare width, so the number columns stay narrow and the sum insured
    // grows.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 60); // the percentages and the area
    right->addWidget(schutz);

    // ---- Glasversicherung, the add-on and the total ------------------------------------------------
    QGroupBox* glasGruppe = NewGroup(parent, "Glasversicherung");
    // A grid of its own, because its columns differ: 0 the cover, 1 its area or sum, 2 the unit, 3
    // the premium, 4 the currency.
    auto* glasGrid = new QGridLayout(glasGruppe);
    glasGrid->addWidget(Caption(glasGruppe, "Jahres-Beitrag"), 0, 3);
    f.glas = NewCheck(glasGruppe, "Haushalt-Glasversicherung", "glas");
    f.glasBeitrag = NewAmount(glasGruppe, "glasBeitrag");
    glasGrid->addWidget(f.glas, 1, 0, 1, 3);
    glasGrid->addWidget(f.glasBeitrag, 1, 3);

    f.mobiliar = NewCheck(glasGruppe, "Mobiliar-Glasversicherung Wohnfläche", "mobiliar");
    f.mobiliarqm = NewAmount(glasGruppe, "mobiliarqm");
    f.mobiliarBeitrag = NewAmount(glasGruppe, "mobiliarBeitrag");
    glasGrid->addWidget(f.mobiliar, 2, 0);
    glasGrid->addWidget(f.mobiliarqm, 2, 1);
    glasGrid->addWidget(Caption(glasGruppe, "m²", f.mobiliarqm), 2, 2);
    glasGrid->addWidget(f.mobiliarBeitrag, 2, 3);

    f.kunstGlas = NewCheck(glasGruppe,
                      "Erhöhung der Entschädigungtstaxe für künstlerisch bearbeitete Glasscheiben auf:", "kunstGlas");
    f.kunstGlasEuro = NewAmount(glasGruppe, "kunstGlasEuro");
    f.kunstGlasBeitrag = NewAmount(glasGruppe, "kunstGlasBeitrag");
    // The long caption takes a row of its own, its fields the row below.
    glasGrid->addWidget(f.kunstGlas, 3, 0, 1, 4);
    glasGrid->addWidget(f.kunstGlasEuro, 4, 1);
    glasGrid->addWidget(Caption(glasGruppe, "EUR", f.kunstGlasEuro), 4, 2);
    glasGrid->addWidget(f.kunstGlasBeitrag, 4, 3);

    f.elementarschaeden = NewButton(glasGruppe, "Elementarschäden", "elementarschaeden");
    f.elementarBeitrag = NewAmount(glasGruppe, "elementarBeitrag");
    // Left alignment keeps the button at its natural width; otherwise it would fill column 0,
    // which takes the spare width.
    glasGrid->addWidget(f.elementarschaeden, 5, 0, Qt::AlignLeft);
    glasGrid->addWidget(f.elementarBeitrag, 5, 3);

    // The dialog shows the frame's premium in this field, not the stored column.
    f.gesamtPraemie = NewAmount(glasGruppe, "gesamtPraemie");
    glasGrid->addWidget(Caption(glasGruppe, "Gesamtbeitrag", f.gesamtPraemie), 6, 0, 1, 3, Qt::AlignRight);
    glasGrid->addWidget(f.gesamtPraemie, 6, 3);
    glasGrid->addWidget(Caption(glasGruppe, "EUR"), 6, 4);
    glasGrid->setColumnStretch(0, 1);
    right->addWidget(glasGruppe);
    right->addStretch(1);
    return columns;
}
