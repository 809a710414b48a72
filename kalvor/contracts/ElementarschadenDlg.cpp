/*
 * Connects the natural-hazard form to the columns of table Elementar and gives the add-on its own
 * rules for new, loaded and deleted rows. The constructor builds the form, binds each column to a
 * member of m_werte and a control, and hooks up the clicks of the answer pairs. After that the
 * line-dialog base moves the data, and the overrides here add the second policy number, today's
 * dates and the deletion flag.
 */
#include "kalvor/contracts/ElementarschadenDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The limits shared by the application date and the start date.
const COleDateTime kErsterTag(1970, 1, 1, 0, 0, 0);
const COleDateTime kLetzterTag(2100, 1, 1, 0, 0, 0);

// Today at midnight, so a new row's dates carry no time of day.
COleDateTime Heute()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
}

} // namespace

// The form must be built before the fields are bound: NewElementarFelder fills m_f, and the
// helpers below read the control pointers from it at once.
CElementarschadenDlg::CElementarschadenDlg(QWidget* parent) : CLineDetailDlg("Elementar", parent)
{
    setObjectName("ElementarschadenDlg");
    setWindowTitle(QStringLiteral("Zusatzantrag Elementarschaden-Versicherung"));
    SetBody(NewElementarFelder(this, m_f));

    using F = EElementarFrage;
    // w and b are references into m_werte, so the bindings reach the dialog's own values and not
    // copies that end with the constructor.
    SElementarWerte& w = m_werte;
    auto ja = [this](F frage) { return m_f.ja[static_cast<int>(frage)]; };
    auto nein = [this](F frage) { return m_f.nein[static_cast<int>(frage)]; };
    auto text = [this](F frage, int line) {
        // The same offset as in NewElementarFelder: the description lines are counted from
        // Ueberschwemmung.
        return m_f.beschreibung[static_cast<int>(frage) - static_cast<int>(F::Ueberschwemmung)][line];
    };
    // The fixed indices of b must follow the enum order, because text() works out its slot from
    // the question: b[3] belongs beside Schnee only while Schnee is three values after
    // Ueberschwemmung. A Groups call holds for the fields after it until the next one, so SchneeJa
    // under (2, 3) is read with group 2 and written with group 3.
    auto& b = w.beschreibung;
    // Groups: (load, update); the load reads three groups, the update writes four.
    Fields()
        .Groups(1, 1)
        .Check("VorSchadenJa", w[F::VorSchaden].ja, ja(F::VorSchaden)).InInsert()
        .Check("VorSchadenNein", w[F::VorSchaden].nein, nein(F::VorSchaden)).InInsert()
        .Text("VorGefahr", w.vorGefahr, m_f.vorGefahr).InInsert()
        .Text("GrundStueck", w.grundStueck, m_f.grundStueck).InInsert()
        .IntText("VorAnzahl", w.vorAnzahl, m_f.vorAnzahl).InInsert().Range(0, kLineCountMax)
        .Amount("VorEuro", w.vorEuro, m_f.vorEuro).InInsert()
        .Groups(2, 1)
        .Date("Antrag", w.antrag, m_f.antrag).DateRange(kErsterTag, kLetzterTag)
        .Date("Beginn", w.beginn, m_f.beginn).DateRange(kErsterTag, kLetzterTag)
        .Groups(2, 2)
        .Check("Neu", w[F::NeuErsatz].ja, ja(F::NeuErsatz))
        .Check("Ersatz", w[F::NeuErsatz].nein, nein(F::NeuErsatz))
        .Text("Schaden", w.schaden, m_f.schaden)
        .Check("UeberschwJa", w[F::Ueberschwemmung].ja, ja(F::Ueberschwemmung))
        .Check("UeberschwNein", w[F::Ueberschwemmung].nein, nein(F::Ueberschwemmung))
        .Text("UeberschwText1", b[0][0], text(F::Ueberschwemmung, 0))
        .Text("UeberschwText2", b[0][1], text(F::Ueberschwemmung, 1))
        .Check("ErdfallJa", w[F::Erdfall].ja, ja(F::Erdfall))
        .Check("ErdfallNein", w[F::Erdfall].nein, nein(F::Erdfall))
        .Text("ErdfallText1", b[1][0], text(F::Erdfall, 0))
        .Text("ErdfallText2", b[1][1], text(F::Erdfall, 1))
        .Check("ErdrutschJa", w[F::Erdrutsch].ja, ja(F::Erdrutsch))
        .Check("ErdrutschNein", w[F::Erdrutsch].nein, nein(F::Erdrutsch))
        .Text("ErdrutschText1", b[2][0], text(F::Erdrutsch, 0))
        .Text("ErdrutschText2", b[2][1], text(F::Erdrutsch, 1))
        .Groups(2, 3)
        .Check("SchneeJa", w[F::Schnee].ja, ja(F::Schnee))
        .Check("SchneeNein", w[F::Schnee].nein, nein(F::Schnee))
        .Text("SchneeText1", b[3][0], text(F::Schnee, 0))
        .Text("SchneeText2", b[3][1], text(F::Schnee, 1))
        .Groups(3, 3)
        .Check("LawineJa", w[F::Lawine].ja, ja(F::Lawine))
        .Check("LawineNein", w[F::Lawine].nein, nein(F::Lawine))
        .Text("LawineText1", b[4][0], text(F::Lawine, 0))
        .Text("LawineText2", b[4][1], text(F::Lawine, 1))
        .Groups(3, 4)
        .Check("VorkehrJa", w[F::Vorkehr].ja, ja(F::Vorkehr))
        .Check("VorkehrNein", w[F::Vorkehr].nein, nein(F::Vorkehr))
        .Text("VorkehrText1", b[5][0], text(F::Vorkehr, 0))
        .Text("VorkehrText2", b[5][1], text(F::Vorkehr, 1))
        .Check("RueckstJa", w[F::Rueckstau].ja, ja(F::Rueckstau))
        .Check("RueckstNein", w[F::Rueckstau].nein, nein(F::Rueckstau))
        .Text("RueckstText", w.rueckstText, m_f.rueckstText)
        .Choice("RueckstArt", w.rueckstArt, m_f.rueckstArt)
        .Amount("Beitrag", w.beitrag, m_f.beitrag);

    // Covers every answer pair, "Neu" and "Ersatz" included. The question is captured by value,
    // since the loop variable is gone when a click arrives; the last argument tells which box of
    // the pair was clicked.
    for (int i = 0; i < kElementarFragen; ++i) {
        const auto frage = static_cast<F>(i);
        OnClickChange(m_f.ja[i], [this, frage] { ClickElementarPaar(m_werte, frage, true); });
        OnClickChange(m_f.nein[i], [this, frage] { ClickElementarPaar(m_werte, frage, false); });
    }
}

void CElementarschadenDlg::DoDataExchange(CDataExchange& dx)
{
    // The second policy number is bound to no column, so it is put into its control by hand, and
    // only when values are shown.
    if (!dx.Saving())
        m_f.versnummer2->setText(m_strVersnummer2);
    CLineDetailDlg::DoDataExchange(dx);
}

void CElementarschadenDlg::InitNewRow()
{
    // The application is made today and starts today unless the user says otherwise.
    m_werte.antrag = Heute();
    m_werte.beginn = Heute();
}

void CElementarschadenDlg::LoadLine()
{
    LoadElementar();
}

void CElementarschadenDlg::LoadElementar()
{
    // The stored customer number wins over the opener's: the frame fills an empty number from the row.
    m_strKundennr.clear();
    LoadGroups();
}

// A new row has nothing stored, so the button does nothing. When the deletion fails the dialog
// stays open. The flag is set before accept(), because the caller sees the same accepted result as
// after "OK" and can tell the two apart only by Deleted().
void CElementarschadenDlg::OnLoeschen()
{
    if (IsNewRow())
        return;
    if (DeleteLine() == kResultOk) {
        m_bDeleted = true;
        accept();
    }
}
