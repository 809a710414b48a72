/*
 * Builds the form of the natural-hazard add-on and hands its controls back in an SElementarFelder.
 * The controls of the answer pairs are stored under the number of their EElementarFrage, so the
 * dialog can bind and connect them without knowing the layout. The left column is filled from top
 * to bottom, then the hazard grid on the right from the table kHazards. At the end the premium
 * goes below the left column, and the caller receives the layout to install.
 */
#include "kalvor/contracts/ElementarFelder.h"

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
#include <QVBoxLayout>

namespace {

// A hazard question; the long ones wrap, so that the description lines keep their width.
QLabel* Question(QWidget* parent, const QString& text)
{
    QLabel* label = NewLabel(parent, text);
    label->setWordWrap(true);
    // Without this limit a long question could claim its full one-line width and squeeze the
    // description column.
    label->setMaximumWidth(260);
    return label;
}

// One hazard with a "Ja"/"Nein" pair and two description lines; the backflow question has other
// fields and is built apart from this table.
struct SHazard {
    EElementarFrage frage;
    const char* question;
    const char* name; // the columns' stem: <name>Ja, <name>Nein, <name>Text1, <name>Text2
};

// The order here is only the order on the screen. The array slots come from frage, so moving an
// entry moves its rows but not its data.
constexpr SHazard kHazards[] = {
    {EElementarFrage::Ueberschwemmung, "Überschwemmung ?", "ueberschw"},
    {EElementarFrage::Erdfall, "Erdfall ?", "erdfall"},
    {EElementarFrage::Erdrutsch, "Erdrutsch ?", "erdrutsch"},
    {EElementarFrage::Schnee, "Schneedruck ?", "schnee"},
    {EElementarFrage::Lawine, "Lawinen ?", "lawine"},
    {EElementarFrage::Vorkehr, "Sind Vorkehrungen gegen Elementarschäden getroffen worden ?", "vorkehr"},
};

} // namespace

QLayout* NewElementarFelder(QWidget* parent, SElementarFelder& f)
{
    // Sets the pointers to null before the controls are made, so nothing from an earlier use of f
    // remains.
    f = SElementarFelder{};
    // Two columns, so that the form fits a small screen: the prior insurance, the cover and the premium on
    // the left, the hazard questions on the right.
    auto* columns = new QHBoxLayout;
    auto* layout = new QVBoxLayout;
    // The left side gets two parts of the spare width, the hazard group three.
    columns->addLayout(layout, 2);
    f.versnummer2 = NewEdit(parent, "versnummer2");
    f.versnummer2->setReadOnly(true);
    layout->addLayout(NewFieldStrip(parent, {{"bzw. Vers-Schein-Nr:", f.versnummer2, 1}}));

    auto* gefahren = new QLabel("Versicherte Gefahren: -Überschwemmung  -Erdbeben  -Erdrutsch  -Erdfall  "
                                "-Schneedruck  -Lawinen  -Rückstau  -Vulkanausbruch",
                                parent);
    gefahren->setWordWrap(true);
    layout->addWidget(gefahren);

    // A question's "Ja" and "Nein", named <stem>Ja and <stem>Nein.
    auto pair = [&](QWidget* owner, EElementarFrage frage, const QString& stem) {
        // The enum value is the array index, so it must lie below kElementarFragen, the size of
        // both arrays.
        const int i = static_cast<int>(frage);
        f.ja[i] = NewCheck(owner, "Ja", stem + "Ja");
        f.nein[i] = NewCheck(owner, "Nein", stem + "Nein");
    };

    // ---- Vorversicherung --------------------------------------------------------------------------
    QGroupBox* vor = NewGroup(parent, "Vorversicherung");
    auto* vorLayout = new QVBoxLayout(vor);
    f.grundStueck = NewEdit(vor, "grundStueck");
    vorLayout->addLayout(NewFieldStrip(vor, {{"Grundstück", f.grundStueck, 1}}));
    pair(vor, EElementarFrage::VorSchaden, "vorSchaden");
    f.vorGefahr = NewEdit(vor, "vorGefahr");
    f.vorAnzahl = NewEdit(vor, "vorAnzahl");
    f.vorAnzahl->setMaximumWidth(70);
    f.vorEuro = NewAmount(vor, "vorEuro");
    auto* schaden = new QHBoxLayout;
    schaden->addWidget(NewLabel(vor, "Vorschäden in den letzten 5 Jahren ? "), 1);
    // Slot 0 is the pair made just above for VorSchaden; this holds as long as VorSchaden is the
    // first value of the enum.
    schaden->addWidget(f.ja[0]);
    schaden->addWidget(f.nein[0]);
    vorLayout->addLayout(schaden);
    auto* details = NewFieldStrip(vor, {{"Art", f.vorGefahr, 3}, {"Anzahl", f.vorAnzahl, 0}, {"Gesamtschaden", f.vorEuro, 1}});
    details->addWidget(NewLabel(vor, "EUR"));
    vorLayout->addLayout(details);
    layout->addWidget(vor);

    // ---- Versicherungsschutz ------------------------------------------------------------------------
    QGroupBox* schutz = NewGroup(parent, "Versicherungsschutz");
    auto* schutzLayout = new QVBoxLayout(schutz);
    // This pair has its own captions and the names "neu" and "ersatz", which do not follow the
    // stem pattern, so it is made without the helper.
    const int neu = static_cast<int>(EElementarFrage::NeuErsatz);
    f.ja[neu] = NewCheck(schutz, "Neu", "neu");
    f.nein[neu] = NewCheck(schutz, "Ersatz", "ersatz");
    auto* neuErsatz = new QHBoxLayout;
    neuErsatz->addWidget(f.ja[neu]);
    neuErsatz->addWidget(f.nein[neu]);
    neuErsatz->addStretch(1);
    schutzLayout->addLayout(neuErsatz);
    f.schaden = NewEdit(schutz, "schaden");
    schutzLayout->addWidget(NewLabel(schutz, "Mitversicherung von Elementarschäden", f.schaden));
    schutzLayout->addWidget(f.schaden);
    f.antrag = new CDateField(schutz);
    f.antrag->setObjectName("antrag");
    f.beginn = new CDateField(schutz);
    f.beginn->setObjectName("beginn");
    schutzLayout->addLayout(
        NewFieldStrip(schutz, {{"gemäß Antrag vom", f.antrag, 1}, {"Beginn 12 Uhr mittags", f.beginn, 1}}));
    layout->addWidget(schutz);

    // ---- Gefahrenverhältnisse -----------------------------------------------------------------------
    QGroupBox* lage = NewGroup(parent, "Gefahrenverhältnisse");
    auto* grid = new QGridLayout(lage);
    int row = 0;
    // A hazard takes two grid rows, one for each description line. The six entries fill rows 0 to
    // 11, so the backflow question starts at row 12 and "Sonstiges" stands in row 13.
    for (const SHazard& hazard : kHazards) {
        const int i = static_cast<int>(hazard.frage);
        const QString stem = QString::fromLatin1(hazard.name);
        pair(lage, hazard.frage, stem);
        // The description array starts at Ueberschwemmung, not at the first question, hence the
        // subtraction: Ueberschwemmung itself lands in slot 0. A hazard listed in kHazards must
        // stay within the six values from there on, or the index leaves the array.
        auto& lines = f.beschreibung[i - static_cast<int>(EElementarFrage::Ueberschwemmung)];
        // The converted name is a temporary that lives until the end of this statement.
        lines[0] = NewEdit(lage, (stem + "Text1").toLatin1().constData());
        lines[1] = NewEdit(lage, (stem + "Text2").toLatin1().constData());
        // A long question wraps: it has the row of its second description line too.
        grid->addWidget(Question(lage, QString::fromUtf8(hazard.question)), row, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(f.ja[i], row, 1);
        grid->addWidget(f.nein[i], row, 2);
        grid->addWidget(NewLabel(lage, "Beschreibung", lines[0]), row, 3);
        grid->addWidget(lines[0], row, 4);
        grid->addWidget(lines[1], row + 1, 4);
        row += 2;
    }
    pair(lage, EElementarFrage::Rueckstau, "rueckst");
    const int rueck = static_cast<int>(EElementarFrage::Rueckstau);
    grid->addWidget(Question(lage, "Sind Vorkehrungen gegen Rückstauschäden getroffen worden ?"), row, 0, 2, 1,
                    Qt::AlignTop);
    grid->addWidget(f.ja[rueck], row, 1);
    grid->addWidget(f.nein[rueck], row, 2);
    f.rueckstArt = NewCombo<QComboBox>(lage, "rueckstArt");
    for (const char* entry : kRueckstArtEintraege)
        f.rueckstArt->addItem(QString::fromUtf8(entry));
    // Adding the first entry to an empty combo box selects it; -1 takes that back, so the list
    // starts with no choice.
    f.rueckstArt->setCurrentIndex(-1);
    grid->addWidget(NewLabel(lage, "Rückstauart ?", f.rueckstArt), row, 3);
    grid->addWidget(f.rueckstArt, row, 4);
    ++row;
    f.rueckstText = NewEdit(lage, "rueckstText");
    grid->addWidget(NewLabel(lage, "Sonstiges", f.rueckstText), row, 3);
    grid->addWidget(f.rueckstText, row, 4);
    // Spare width goes to the description lines alone, which never shrink below the minimum set
    // next.
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(4, 220);
    // The longest questions wrap into the two rows they have: "Sind Vorkehrungen gegen" on one line.
    grid->setColumnMinimumWidth(0, lage->fontMetrics().horizontalAdvance(QStringLiteral("Sind Vorkehrungen gegen")) + 8);
    columns->addWidget(lage, 3);

    f.beitrag = NewAmount(parent, "beitrag");
    auto* beitrag = NewFieldStrip(parent, {{"Beitrag (netto)", f.beitrag, 0}});
    beitrag->addWidget(NewLabel(parent, "EUR"));
    beitrag->addStretch(1);
    layout->addLayout(beitrag);
    // Takes up the height left over, so the groups on the left stay together at the top.
    layout->addStretch(1);
    return columns;
}
