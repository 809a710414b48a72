/*
 * Edits an accident contract as a block about prior insurance and a table of four persons with
 * nine benefit rows. The constructor builds the controls, binds them with the members and columns
 * in the base class's field table, and then connects the handlers. Premiums flow upwards: a
 * changed premium sets the person's sum, and the sums set the contract's total. The scale lists
 * stand outside that table: m_staffelKeys gives the key for each list position, and DoDataExchange
 * translates between the two. New contracts get names from the customer's and relatives' records.
 */
#include "kalvor/personal/UnfallversicherungDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "gui/QtText.h"
#include "kalvor/data/AngehoerigeService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/data/ProgressionService.h"
#include "kalvor/domain/LineTotals.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <string>

namespace {

// One benefit row. From its stem come the column and control names for all four persons: "Tod"
// gives the column "Tod2Euro" and the control "tod2Euro" for person 2.
struct SZeile {
    const char* label;
    const char* stem; // the column's name part, and in lower case the control's
};

// The nine benefit rows in the order of EUnfallZeile.
constexpr SZeile kZeilen[kUnfallZeilen] = {
    {"Gefahrengruppe", "Gefahr"},        {"Progressionsstaffel", "Progression"},
    {"Invaliditätssumme ", "Invaliditaet"}, {"Todesfallsumme", "Tod"},
    {"Unfall-Rente", "Unfall"},          {"Krankenhaustagegeld", "Krankenhaus"},
    {"Tagegeld", "Tagegeld"},            {"Übergangsleistung", "Uebergang"},
    {"kosm. Operation", "Kosmetik"},
};

// The order in which a person's statement writes the rates and premiums.
constexpr EUnfallZeile kEuroFolge[] = {kProgression, kGefahr,    kInvaliditaet, kTod,     kUnfall,
                                       kKrankenhaus, kTagegeld, kUebergang,    kKosmetik};

// A column or object name of person n (1 to 4): stem + n + suffix, kept for the life of the program (the
// field table holds the pointers).
const char* Name(const std::string& stem, int n, const char* suffix = "")
{
    // A set does not move its elements, so the pointers stay valid as more names are added. Asking
    // for the same name again returns the pointer handed out before.
    static std::set<std::string> names;
    return names.insert(stem + std::to_string(n) + suffix).first->c_str();
}

// Turns a column stem into a control's: "Gefahr" becomes "gefahr". The stem has to begin with an
// ASCII capital, since the first character is shifted without a check.
std::string Lower(const char* stem)
{
    std::string text(stem);
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

CNumberEdit* NewAmount(QWidget* parent, const char* name, int width)
{
    auto* edit = new CNumberEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(width);
    return edit;
}

// A text edit that takes no more than its column holds (a longer text would fail the save).
QLineEdit* NewTextEdit(QWidget* parent, const char* name, int maxLength)
{
    QLineEdit* edit = NewEdit(parent, name);
    edit->setMaxLength(maxLength);
    return edit;
}

QLineEdit* NewNarrowEdit(QWidget* parent, const char* name, int width)
{
    QLineEdit* edit = NewTextEdit(parent, name, 50);
    edit->setMaximumWidth(width);
    return edit;
}

// Compares the calendar day and ignores the time. Two dates without a valid value count as the
// same, a valid and an invalid one do not.
bool SameDay(const COleDateTime& a, const COleDateTime& b)
{
    const bool aValid = a.GetStatus() == COleDateTime::valid;
    const bool bValid = b.GetStatus() == COleDateTime::valid;
    if (aValid != bValid)
        return false;
    return !aValid ||
           (a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay());
}

// The grid's columns: the row labels, then value, rate and premium of each person.
constexpr int kWert = 0, kSatz = 1, kEuro = 2;
// The grid column for part kWert, kSatz or kEuro of the person with index n, counted from 0.
// Person 2 (n = 1) has columns 4, 5 and 6; the last column is 1 + 3 * 3 + 2 = 12.
int Spalte(int n, int part)
{
    return 1 + 3 * n + part;
}

} // namespace

QString UnfallPersonName(const std::string& vorname, const std::string& zusatz, const std::string& nachname)
{
    // A relative who is not recorded has no name: no person of blanks.
    if (vorname.empty() && zusatz.empty() && nachname.empty())
        return QString();
    // The blanks are set even when a part is empty: "Anna" and "Berg" without a name suffix are
    // joined by two. PersonShown folds them before it compares names.
    return ToQ(vorname + " " + zusatz + " " + nachname);
}

CUnfallversicherungDlg::CUnfallversicherungDlg(QWidget* parent)
    : CLineDetailDlg("Unfall", parent)
{
    setObjectName("UnfallversicherungDlg");
    setWindowTitle(QStringLiteral("Einzel- / Familien-Unfallversicherung"));
    SetPremiumLine(true);
    // The form goes first: BindFields and WireHandlers both use the control pointers that it sets.
    SetBody(BuildForm());
    BindFields();
    WireHandlers();
}

// Grid rows of the cover block: 0 the "Dynamik" answer, 1 and 2 beneficiary and name, 3 and 4 the
// headings, 5 to 13 the nine benefits, 14 the sums. BuildPerson places its controls by the same
// numbers, so a row added here has to be moved there too.
QLayout* CUnfallversicherungDlg::BuildForm()
{
    QWidget* area = this;
    auto* body = new QVBoxLayout;

    QGroupBox* vor = NewGroup(area, QStringLiteral("Vorversicherung"), "vorversicherung");
    auto* vorGrid = new QGridLayout(vor);
    m_vorVersJa = NewCheck(vor, QStringLiteral("Ja"), "vorVersJa");
    m_vorVersNein = NewCheck(vor, QStringLiteral("Nein"), "vorVersNein");
    m_fuerWen = NewTextEdit(vor, "fuerWen", 100);
    m_vorGesell = NewTextEdit(vor, "vorGesell", 100);
    m_vorVersNr = NewTextEdit(vor, "vorVersNr", 50);
    m_vorGesell->setMinimumWidth(180);
    m_vorVersNr->setMinimumWidth(110);
    m_vorAblauf = NewDateField(vor, "vorAblauf");
    m_bezahltBis = NewDateField(vor, "bezahltBis");
    auto* frage = new QHBoxLayout;
    frage->addWidget(new QLabel(QStringLiteral("Gibt oder gab es eine Unfallversicherung ?"), vor));
    frage->addWidget(m_vorVersJa);
    frage->addWidget(m_vorVersNein);
    frage->addSpacing(12);
    frage->addLayout(NewFieldStrip(vor, {{QStringLiteral("für wen ?"), m_fuerWen, 1}}), 1);
    vorGrid->addLayout(frage, 0, 0);
    vorGrid->addLayout(NewFieldStrip(vor, {{QStringLiteral("Gesellschaft"), m_vorGesell, 2},
                                           {QStringLiteral("VS-Schein-Nr:"), m_vorVersNr, 1},
                                           {QStringLiteral("Ablauf"), m_vorAblauf, 0},
                                           {QStringLiteral("Bezahlt bis"), m_bezahltBis, 0}}),
                       1, 0);
    body->addWidget(vor);

    QGroupBox* schutz = NewGroup(area, QStringLiteral("Versicherungsschutz"), "versicherungsschutz");
    auto* grid = new QGridLayout(schutz);
    grid->setHorizontalSpacing(4);
    m_dynamikJa = NewCheck(schutz, QStringLiteral("Ja"), "dynamikJa");
    m_dynamikNein = NewCheck(schutz, QStringLiteral("Nein"), "dynamikNein");
    auto* dynamik = new QHBoxLayout;
    dynamik->addWidget(new QLabel(QStringLiteral("Dynamik"), schutz));
    dynamik->addSpacing(8);
    dynamik->addWidget(m_dynamikJa);
    dynamik->addWidget(m_dynamikNein);
    dynamik->addStretch(1);
    // Spans all 13 columns: one for the labels and three for each of the four persons.
    grid->addLayout(dynamik, 0, 0, 1, 13);
    grid->addWidget(new QLabel(QStringLiteral("Bezugsberechtigung"), schutz), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Person"), schutz), 2, 0);
    for (int r = 0; r < kUnfallZeilen; ++r)
        grid->addWidget(new QLabel(QString::fromUtf8(kZeilen[r].label), schutz), 5 + r, 0);
    grid->addWidget(new QLabel(QStringLiteral("Summen"), schutz), 5 + kUnfallZeilen, 0);
    for (int n = 0; n < 4; ++n)
        BuildPerson(grid, n);
    body->addWidget(schutz);

    m_gesamtPraemie = NewAmount(area, "gesamtPraemie", 110);
    auto* total = NewFieldStrip(area, {{QStringLiteral("Gesamtbeitrag  Netto"), m_gesamtPraemie, 0}});
    // The stretch in front pushes the total to the right edge.
    total->insertStretch(0, 1);
    body->addLayout(total);
    return body;
}

// Creates the controls of one person and keeps them in m_controls[n]. The index counts from 0, the
// names from 1: for n = 1 the death benefit gets "tod2", "tod2Satz" and "tod2Euro" in grid row 8.
void CUnfallversicherungDlg::BuildPerson(QGridLayout* grid, int n)
{
    QWidget* parent = grid->parentWidget();
    SPersonControls& c = m_controls[n];
    const int nr = n + 1;
    c.bezug = NewCheck(parent, QString(), Name("bezug", nr));
    // Room for a prefilled first name, name suffix and last name.
    c.name = NewTextEdit(parent, Name("person", nr), 255);
    grid->addWidget(c.bezug, 1, Spalte(n, kWert));
    grid->addWidget(c.name, 2, Spalte(n, kWert), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Einzelbetrag"), parent), 3, Spalte(n, kSatz), 1, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Satz"), parent), 4, Spalte(n, kSatz));
    grid->addWidget(new QLabel(QStringLiteral("EUR"), parent), 4, Spalte(n, kEuro));
    for (int r = 0; r < kUnfallZeilen; ++r) {
        const std::string stem = Lower(kZeilen[r].stem);
        QWidget* wert = nullptr;
        // Hazard group and daily allowance are free text and the scale is a list, so each has its
        // own pointer. The other six rows take an amount and use betrag[r]; BindFields follows the
        // same split.
        switch (r) {
        case kGefahr:
            wert = c.gefahr = NewNarrowEdit(parent, Name(stem, nr), 95);
            break;
        case kProgression:
            wert = c.staffel = NewCombo<QComboBox>(parent, Name(stem, nr));
            c.staffel->setMaximumWidth(95);
            break;
        case kTagegeld:
            wert = c.tagegeld = NewNarrowEdit(parent, Name(stem, nr), 95);
            break;
        default:
            wert = c.betrag[r] = NewAmount(parent, Name(stem, nr), 95);
            break;
        }
        c.satz[r] = NewNarrowEdit(parent, Name(stem, nr, "Satz"), 50);
        c.euro[r] = NewAmount(parent, Name(stem, nr, "Euro"), 75);
        grid->addWidget(wert, 5 + r, Spalte(n, kWert));
        grid->addWidget(c.satz[r], 5 + r, Spalte(n, kSatz));
        grid->addWidget(c.euro[r], 5 + r, Spalte(n, kEuro));
    }
    c.summe = NewAmount(parent, Name("summe", nr), 75);
    grid->addWidget(c.summe, 5 + kUnfallZeilen, Spalte(n, kEuro));
}

void CUnfallversicherungDlg::BindFields()
{
    // The two dates accept 01.01.1970 up to 01.01.2100.
    const COleDateTime earliest(1970, 1, 1, 0, 0, 0);
    const COleDateTime latest(2100, 1, 1, 0, 0, 0);
    // Nine reads (the fixed columns, then per person its values and its rates and premiums) and five
    // statements (the fixed columns, then one per person); the insert carries the prior-insurance answer.
    CLineFields& f = Fields();
    // The two numbers of Groups name the read and the statement for the fields that follow, up to
    // the next call of Groups.
    f.Groups(1, 1)
        .Check("VorVersJa", m_bVorVersJa, m_vorVersJa).InInsert()
        .Check("VorVersNein", m_bVorVersNein, m_vorVersNein).InInsert()
        .Text("FuerWen", m_strFuerWen, m_fuerWen).InInsert()
        .Date("VorAblauf", m_VorAblauf, m_vorAblauf).DateRange(earliest, latest)
        .Date("BezahltBis", m_BezahltBis, m_bezahltBis).DateRange(earliest, latest)
        .Text("VorGesell", m_strVorGesell, m_vorGesell)
        .Text("VorVersNr", m_strVorVersNr, m_vorVersNr)
        .Check("DynamikJa", m_bDynamikJa, m_dynamikJa)
        .Check("DynamikNein", m_bDynamikNein, m_dynamikNein)
        .Amount("GesamtPraemie", m_dBeitrag, m_gesamtPraemie).Derived();
    // Person nr reads in groups 2 * nr and 2 * nr + 1 and is written by statement nr + 1. Person 1
    // has reads 2 and 3 and statement 2, person 4 has reads 8 and 9 and statement 5. The table
    // refers to the members by address, so m_personen must stay where it is.
    for (int n = 0; n < 4; ++n) {
        SUnfallPerson& p = m_personen[n];
        SPersonControls& c = m_controls[n];
        const int nr = n + 1;
        f.Groups(2 * nr, nr + 1)
            .Check(Name("Bezug", nr), p.bezug, c.bezug)
            // The name edits share the row's label "Person": each is named by its column.
            .Text(Name("Person", nr), p.name, c.name).Caption(Name("Person (Spalte ", nr, ")"))
            .Text(Name("Gefahr", nr), p.gefahr, c.gefahr)
            // The scale list is exchanged by the dialog: the column holds the chosen entry's key.
            .IntText(Name("iPgId", nr), p.pgId).Caption(kZeilen[kProgression].label);
        // The amounts are bound in two loops because the text column "Tagegeld" stands between
        // them.
        for (EUnfallZeile r : {kInvaliditaet, kTod, kUnfall})
            f.Amount(Name(kZeilen[r].stem, nr), p.betrag[r], c.betrag[r]);
        f.Text(Name("Tagegeld", nr), p.tagegeld, c.tagegeld);
        for (EUnfallZeile r : {kKrankenhaus, kUebergang, kKosmetik})
            f.Amount(Name(kZeilen[r].stem, nr), p.betrag[r], c.betrag[r]);
        f.Amount(Name("Summe", nr), p.summe, c.summe).Derived();
        f.Groups(2 * nr + 1, nr + 1);
        for (EUnfallZeile r : kEuroFolge)
            f.Amount(Name(kZeilen[r].stem, nr, "Euro"), p.euro[r], c.euro[r])
                .Text(Name(kZeilen[r].stem, nr, "Satz"), p.satz[r], c.satz[r]);
    }
}

// The name by which a message calls the person. An empty name, or one that another column also
// shows, would not tell which column is meant, so the number is used: with "Anna Berg" in columns
// 1 and 3 they become "Person 1" and "Person 3". It reads the edits and so matches what is on the
// screen.
QString CUnfallversicherungDlg::PersonShown(int n) const
{
    const QString name = m_controls[n].name->text().simplified();
    bool shared = name.isEmpty();
    for (int other = 0; other < 4 && !shared; ++other)
        shared = other != n && m_controls[other].name->text().simplified() == name;
    return shared ? QStringLiteral("Person %1").arg(n + 1) : name;
}

// Tells in which person's column a field stands, since the row labels are the same for all four. A
// rate gives "Anna Berg, Einzelbetrag, Satz", a premium ends in "EUR", and a value or sum gives
// the person alone.
QString CUnfallversicherungDlg::PlaceOf(const SLineField& field) const
{
    // A field without a control is held by no list, even where a list has empty places.
    const auto holds = [&field](const auto& controls) {
        return field.control && std::find(controls.begin(), controls.end(), field.control) != controls.end();
    };
    // The name edits are not among them: each is named by its place alone ("Person 2").
    for (int n = 0; n < 4; ++n) {
        const SPersonControls& c = m_controls[n];
        // The scale's key is bound without a control, so it is recognised by the address of its
        // member.
        const bool inColumn = field.member == &m_personen[n].pgId || holds(c.betrag) || holds(c.satz) ||
                              holds(c.euro) ||
                              holds(std::array<const QWidget*, 4>{c.bezug, c.gefahr, c.tagegeld, c.summe});
        if (!inColumn)
            continue;
        QStringList place{PersonShown(n)};
        if (holds(c.satz))
            place << QStringLiteral("Einzelbetrag") << QStringLiteral("Satz");
        else if (holds(c.euro))
            place << QStringLiteral("Einzelbetrag") << QStringLiteral("EUR");
        return place.join(QStringLiteral(", "));
    }
    // Fields outside the persons' columns, such as the prior insurance, have no place to add.
    return {};
}

void CUnfallversicherungDlg::WireHandlers()
{
    AnswerPair(m_dynamikJa, m_bDynamikJa, m_dynamikNein, m_bDynamikNein);
    // The function passed along empties the details of the prior insurance. The dates go back to
    // 01.01.1970, the earliest day that BindFields allows for them.
    AnswerPair(m_vorVersJa, m_bVorVersJa, m_vorVersNein, m_bVorVersNein, [this] {
        m_strFuerWen.clear();
        m_strVorGesell.clear();
        m_strVorVersNr.clear();
        m_VorAblauf = COleDateTime(1970, 1, 1, 0, 0, 0);
        m_BezahltBis = m_VorAblauf;
    });
    for (QLineEdit* detail : {m_fuerWen, m_vorGesell, m_vorVersNr})
        AnswersJa(detail, m_bVorVersJa, m_bVorVersNein);
    // The member is passed by reference as the date shown so far, so it must still hold the old
    // date when the handler compares.
    OnLeave(m_vorAblauf, [this] { OnVorVersDateChange(m_vorAblauf, m_VorAblauf); });
    OnLeave(m_bezahltBis, [this] { OnVorVersDateChange(m_bezahltBis, m_BezahltBis); });

    for (int n = 0; n < 4; ++n) {
        // The handler keeps its own copy of n, because it runs long after the loop has ended.
        for (CNumberEdit* euro : m_controls[n].euro)
            OnLeaveChange(euro, [this, n] { CalcSumme(n); });
        // A sum typed by hand goes straight into the total. It stands until CalcSumme runs for
        // that person and replaces it.
        OnLeaveChange(m_controls[n].summe, [this] { CalcGesamtPraemie(); });
    }
}

void CUnfallversicherungDlg::OnVorVersDateChange(CDateField* field, const COleDateTime& shown)
{
    // The member holds what the field showed before; passing through or clearing it answers nothing.
    const COleDateTime typed = field->Date();
    // Leaving a field that still shows the same day ends here, so tabbing through the dates does
    // not turn the answer to "Ja".
    if (typed.GetStatus() != COleDateTime::valid || SameDay(typed, shown))
        return;
    Change([this] {
        m_bVorVersJa = 1;
        m_bVorVersNein = 0;
    });
}

// Goes on to the contract's total at once, so the total does not lag behind the person's sum.
void CUnfallversicherungDlg::CalcSumme(int n)
{
    m_personen[n].summe = UnfallPersonSumme(m_personen[n].euro);
    CalcGesamtPraemie();
}

// Starts from the four sums and not from the single premiums, so that a sum entered by hand
// counts.
void CUnfallversicherungDlg::CalcGesamtPraemie()
{
    const double summen[] = {m_personen[0].summe, m_personen[1].summe, m_personen[2].summe, m_personen[3].summe};
    m_dBeitrag = UnfallGesamtPraemie(summen);
}

// After the base class has exchanged the bound fields, translates between each list's position and
// the key text in pgId. With the keys 4, 9 and 12 the text "9" selects position 1. The text "7"
// selects nothing, and saving without a choice leaves "7" in place.
void CUnfallversicherungDlg::DoDataExchange(CDataExchange& dx)
{
    CLineDetailDlg::DoDataExchange(dx);
    if (!dx.Active())
        return;
    for (int n = 0; n < 4; ++n) {
        QComboBox* list = m_controls[n].staffel;
        QString& pgId = m_personen[n].pgId;
        if (dx.Saving()) {
            // No entry chosen keeps the key as it is: a stored scale the list no longer holds stays.
            const int index = list->currentIndex();
            if (index >= 0 && index < static_cast<int>(m_staffelKeys.size()))
                pgId = QString::number(m_staffelKeys[index]);
        } else {
            int index = -1;
            // An empty or unreadable text counts as 0, which the loop below does not look up, so
            // no entry is selected.
            const int key = pgId.isEmpty() ? 0 : pgId.toInt();
            for (int i = 0; key > 0 && i < static_cast<int>(m_staffelKeys.size()); ++i)
                if (m_staffelKeys[i] == key) {
                    index = i;
                    break;
                }
            list->setCurrentIndex(index);
        }
    }
}

// The names are suggested for a new row only; what a stored contract says about its persons is not
// replaced.
void CUnfallversicherungDlg::InitNewRow()
{
    PrefillNames();
}

// The lists come out of this without a choice; the next exchange towards the controls selects the
// entries from pgId.
void CUnfallversicherungDlg::AfterLoad()
{
    FillStaffeln();
}

void CUnfallversicherungDlg::PrefillNames()
{
    // The customer, the partner and the first two children; a failed read leaves the names empty.
    if (m_nKdId < 1)
        return;
    SKundeLinks links;
    bool found = false;
    if (CKundenService().LoadLinks(m_nKdId, &links, &found) != kResultOk || !found)
        return;
    // Person 1 comes from the address record. This read and that of the relatives are independent:
    // if one fails, the other still fills its names.
    if (links.pid > 0) {
        SPerson person;
        bool personFound = false;
        if (CPersadrService().Load(links.pid, person, &personFound) == kResultOk && personFound)
            m_personen[0].name = UnfallPersonName(person.vorname, person.namenszusatz, person.nachname);
    }
    if (links.anId > 0) {
        // Three columns per person in the order first name, suffix, last name; the loop below
        // relies on this order and on partner, first child, second child.
        const std::vector<SAngehoerigeSpalte> columns = {
            {"PartnerVorname"}, {"PartnerNzSatz"}, {"PartnerName"}, {"Kind1Vorname"}, {"Kind1NzSatz"},
            {"Kind1Name"},      {"Kind2Vorname"},  {"Kind2NzSatz"}, {"Kind2Name"}};
        std::vector<std::string> texts;
        std::vector<COleDateTime> dates;
        long abId = 0;
        bool rowFound = false;
        // The size check protects the access by index: the loop reads up to texts[8].
        if (CAngehoerigeService().Load(links.anId, columns, &texts, &dates, &abId, &rowFound) == kResultOk &&
            rowFound && texts.size() == columns.size())
            for (int n = 1; n < 4; ++n) {
                // Person 2 (n = 1) is the partner with texts 0 to 2, person 3 the first child with
                // texts 3 to 5.
                const std::size_t i = 3 * (n - 1);
                m_personen[n].name = UnfallPersonName(texts[i], texts[i + 1], texts[i + 2]);
            }
    }
}

// Keeps m_staffelKeys and the four lists in step: position i in each list belongs to
// m_staffelKeys[i]. After a failed read all of them are empty, and DoDataExchange then leaves the
// stored keys as they are.
void CUnfallversicherungDlg::FillStaffeln()
{
    m_staffelKeys.clear();
    for (const SPersonControls& c : m_controls)
        c.staffel->clear();
    std::vector<SReferenzEintrag> entries;
    CProgressionService service;
    if (service.Entries(entries) != kResultOk) {
        ShowReadError(this, QString::fromUtf8(service.Table()));
        return;
    }
    for (const SReferenzEintrag& entry : entries) {
        m_staffelKeys.push_back(entry.id);
        for (const SPersonControls& c : m_controls)
            c.staffel->addItem(ToQ(entry.text));
    }
    // A combo box selects its first entry when it is filled. Without this reset a person with no
    // scale would be saved with the first one.
    for (const SPersonControls& c : m_controls)
        c.staffel->setCurrentIndex(-1);
}

// Reads the contract in the groups that BindFields has laid down.
void CUnfallversicherungDlg::LoadUnfall()
{
    LoadGroups();
}

// The result code of the base class goes to the caller unchanged.
short CUnfallversicherungDlg::DeleteUnfall()
{
    return DeleteRow();
}
