/*
 * Edits the row of a health contract through a field table: the constructor builds the widgets and
 * binds them to columns and members, and the base class works by that table. Slots, benefits and
 * dates come from constant tables whose order is also the index of the member arrays. OnDetails
 * stores the row before the co-insured person's dialog and, after an OK there, once more. The
 * total premium stays outside the field table: CalcGesamtBeitrag forms it, DoDataExchange moves it
 * between member and field, and reject() puts the handed-over value back.
 */
#include "kalvor/personal/KrankenversicherungDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "gui/QtText.h"
#include "kalvor/data/KrankheitService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/domain/LineTotals.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <string>
#include <utility>

namespace {

// The person slots: the name part of their columns, their caption and their button's text.
struct SSlot {
    const char* part;
    const char* caption;
    const char* button;
};

// The position here is the slot number that m_strName, m_nMtId and OnDetails use, so a row moved
// in this table would swap persons there. The part "VPA" leads to the columns NameVPA and iMtIdVPA
// and to the button detailsVPA.
const SSlot kSlotRows[CKrankenversicherungDlg::kSlots] = {
    {"Antragst", "Antragsteller", "Details Antragssteller"},
    {"VPA", "Zu versichernde Person  A", "Details VP A"},
    {"VPB", "Zu versichernde Person  B", "Details VP B"},
    {"Partner", "Partner / Ehepartner", "Details Partner"},
    {"Kind1", "Kind 1", "Details Kind 1"},
    {"Kind2", "Kind 2", "Details Kind 2"},
    {"Kind3", "Kind 3", "Details Kind 3"},
    {"Kind4", "Kind 4", "Details Kind 4"},
};

// The rows of the cover grid: the name part of their columns and their caption.
struct SBenefit {
    const char* part;
    const char* caption;
};

// The position is the second index of m_strTarif and m_dBeitragVP and, plus 2, the row in the
// cover grid. The part stands last in a column name, behind the person: Tarif, VPA and Arzt make
// TarifVPAArzt.
const SBenefit kBenefitRows[CKrankenversicherungDlg::kBenefits] = {
    {"Arzt", "Beim Arzt"},
    {"Zahnarzt", "Beim Zahnarzt"},
    {"Krankenh", "Im Krankenhaus"},
    {"Tagegeld", "Krankentagegeld"},
    {"PflegePfl", "Pflegepflichtversicherung"},
    {"PflegeZus", "Pflegezusatzversicherung"},
    {"KHTagegeld", "Krankenhaustagegeld"},
    {"Kur", "Kurtagegeld"},
};

// Index 0 is VP A and 1 is VP B, as in the first index of the tariff and contribution arrays.
const char* const kPersonParts[CKrankenversicherungDlg::kPersons] = {"VPA", "VPB"};

// The eight dates in the order of m_dates, with the update group each is written in.
struct SDate {
    const char* column;
    int updateGroup;
};

// From and to alternate, health before care, so the date after an even index closes the span which
// that index opens; addPrevious counts on this. The last two have groups of their own: VonPfVPB is
// written in group 5 with the cover of VP B, BisPfVPB in group 3 with the names of the slots.
const SDate kDateRows[8] = {
    {"VonKrVPA", 2}, {"BisKrVPA", 2}, {"VonKrVPB", 2}, {"BisKrVPB", 2},
    {"VonPfVPA", 2}, {"BisPfVPA", 2}, {"VonPfVPB", 5}, {"BisPfVPB", 3},
};

// Column and object names formed from the parts above; they live as long as the program, as the field
// table needs them to.
struct SNames {
    std::string column;
    std::string object; // the column with a small first letter
};

// Only the first letter changes: NameKind1 gives nameKind1, while iMtIdKind1 is the same in both
// parts.
SNames Named(const std::string& column)
{
    std::string object = column;
    // tolower is undefined for a negative char, hence the step through unsigned char.
    object[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(object[0])));
    return {column, object};
}

struct SColumnNames {
    SNames name[CKrankenversicherungDlg::kSlots];
    SNames mtId[CKrankenversicherungDlg::kSlots];
    SNames details[CKrankenversicherungDlg::kSlots];
    SNames tarif[CKrankenversicherungDlg::kPersons][CKrankenversicherungDlg::kBenefits];
    SNames beitrag[CKrankenversicherungDlg::kPersons][CKrankenversicherungDlg::kBenefits];
};

const SColumnNames& ColumnNames()
{
    // Formed on the first call and const from then on. The constructor hands c_str() pointers of
    // these strings to the field table, so the strings must not be changed or moved afterwards.
    static const SColumnNames names = [] {
        SColumnNames all;
        for (int slot = 0; slot < CKrankenversicherungDlg::kSlots; ++slot) {
            const std::string part = kSlotRows[slot].part;
            all.name[slot] = Named("Name" + part);
            all.mtId[slot] = Named("iMtId" + part);
            all.details[slot] = Named("Details" + part);
        }
        for (int person = 0; person < CKrankenversicherungDlg::kPersons; ++person)
            for (int benefit = 0; benefit < CKrankenversicherungDlg::kBenefits; ++benefit) {
                // The person stands before the benefit: person 1 and benefit 3 give VPBTagegeld,
                // hence the columns TarifVPBTagegeld and BeitragVPBTagegeld.
                const std::string part = std::string(kPersonParts[person]) + kBenefitRows[benefit].part;
                all.tarif[person][benefit] = Named("Tarif" + part);
                all.beitrag[person][benefit] = Named("Beitrag" + part);
            }
        return all;
    }();
    return names;
}

// The text up to the first "/" and the text after it; a text without "/" is all rest.
std::pair<QString, QString> SplitAtSlash(const QString& text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), text};
    // Only the first slash divides, and it is dropped; later ones stay in the second part.
    // "Anna/Dr./Meier" gives "Anna" and "Dr./Meier".
    return {text.left(slash), text.mid(slash + 1)};
}

} // namespace

QString PersonNameText(const SPersonNameParts& names)
{
    QString text = names.vorname;
    if (!names.namenszusatz.isEmpty())
        text += QLatin1Char('/') + names.namenszusatz;
    // The slash before the last name is written even when that name is empty: "Anna/" is split
    // back into a first name, while a bare "Anna" would be taken for a last name.
    return text + QLatin1Char('/') + names.nachname;
}

QString ApplicantNameText(const SPersonNameParts& names)
{
    // The slash put in for a missing first name comes on top of the one before the last name:
    // "//Meier" splits back into two empty parts and "Meier".
    QString text = names.vorname.isEmpty() ? QStringLiteral("/") : names.vorname;
    if (!names.namenszusatz.isEmpty())
        text += QLatin1Char('/') + names.namenszusatz;
    if (!names.nachname.isEmpty())
        text += QLatin1Char('/') + names.nachname;
    return text;
}

SPersonNameParts SplitPersonNameText(const QString& text)
{
    // Two cuts at most: in "Meier" neither finds a slash, so the text falls through to the last
    // name; "Anna/Meier" is cut once and leaves the suffix empty.
    const auto [vorname, rest] = SplitAtSlash(text);
    const auto [namenszusatz, nachname] = SplitAtSlash(rest);
    return {vorname, namenszusatz, nachname};
}

// The widgets come first, box by box, and the binding to the columns last, because the field table
// takes the finished widgets.
CKrankenversicherungDlg::CKrankenversicherungDlg(QWidget* parent) : CLineDetailDlg("Krankheit", parent)
{
    setObjectName("KrankenversicherungDlg");
    setWindowTitle(QStringLiteral("Krankenversicherung"));
    SetPremiumLine(true);
    // Null counts as no date, so a new contract starts with none of the eight set.
    for (COleDateTime& date : m_dates)
        date = NullDate();
    const SColumnNames& names = ColumnNames();

    // The previous insurances and the waiting periods.
    QGroupBox* vorversicherung = NewGroup(this, QStringLiteral("Vorversicherung"));
    auto* previous = new QGridLayout(vorversicherung);
    QLineEdit* insurers[4];
    CDateField* dates[8];
    for (int i = 0; i < 8; ++i) {
        dates[i] = new CDateField(vorversicherung);
        // The temporary name may go at the end of this statement, since the widget keeps a QString
        // of its own. The field table below is given the literal from kDateRows instead.
        dates[i]->setObjectName(Named(kDateRows[i].column).object.c_str());
    }
    const char* const insurerNames[4] = {"vorKrankVPA", "vorKrankVPB", "vorPflegeVPA", "vorPflegeVPB"};
    for (int i = 0; i < 4; ++i)
        insurers[i] = NewEdit(vorversicherung, insurerNames[i]);
    int row = 0;
    // The parameter first is the index of the block's first date, 0 for health and 4 for care. A
    // block fills three grid rows, a heading and one for each person, and moves row on with the
    // last widget of a row. The two blocks thus take rows 0 to 5, and the waiting periods follow
    // in 6 and 7.
    auto addPrevious = [&](const QString& question, int first) {
        auto* label = new QLabel(question, vorversicherung);
        label->setWordWrap(true);
        previous->addWidget(label, row, 0, 1, 2);
        previous->addWidget(new QLabel(QStringLiteral("von"), vorversicherung), row, 2);
        previous->addWidget(new QLabel(QStringLiteral("bis"), vorversicherung), row++, 3);
        const QString persons[2] = {QStringLiteral("VP A:"), QStringLiteral("VP B:")};
        for (int person = 0; person < 2; ++person) {
            // There are two dates to one insurer, hence the half: first 4 and person 1 give
            // insurers[3], vorPflegeVPB, with dates[6] and dates[7].
            QLineEdit* insurer = insurers[first / 2 + person];
            previous->addWidget(NewLabel(vorversicherung, persons[person], insurer), row, 0);
            previous->addWidget(insurer, row, 1);
            previous->addWidget(dates[first + 2 * person], row, 2);
            previous->addWidget(dates[first + 2 * person + 1], row++, 3);
        }
    };
    addPrevious(QStringLiteral("Bei welcher Versicherungsgesellschaft besteht oder bestand eine Krankenversicherung"),
                0);
    addPrevious(QStringLiteral("Bei welcher Versicherungsgesellschaft besteht oder bestand eine Pflegeversicherung"),
                4);
    QLineEdit* warteztVPA = NewEdit(vorversicherung, "warteztVPA");
    QLineEdit* warteztVPB = NewEdit(vorversicherung, "warteztVPB");
    previous->addWidget(NewLabel(vorversicherung, QStringLiteral("Wartezeiten VP A"), warteztVPA), row, 0);
    previous->addWidget(warteztVPA, row++, 1, 1, 3);
    previous->addWidget(NewLabel(vorversicherung, QStringLiteral("Wartezeiten VP B"), warteztVPB), row, 0);
    previous->addWidget(warteztVPB, row++, 1, 1, 3);
    previous->setColumnStretch(1, 1);

    // The persons of the application.
    QGroupBox* personen = NewGroup(this, QStringLiteral("Zu versichernde Personen"));
    auto* persons = new QGridLayout(personen);
    QLineEdit* nameEdits[kSlots];
    for (int slot = 0; slot < kSlots; ++slot) {
        nameEdits[slot] = NewEdit(personen, names.name[slot].object.c_str());
        QPushButton* details =
            NewButton(personen, QString::fromUtf8(kSlotRows[slot].button), names.details[slot].object.c_str());
        persons->addWidget(NewLabel(personen, QString::fromUtf8(kSlotRows[slot].caption), nameEdits[slot]), slot, 0);
        persons->addWidget(nameEdits[slot], slot, 1);
        persons->addWidget(details, slot, 2);
        // The slot is captured by value, as the click comes long after the loop variable is gone.
        connect(details, &QPushButton::clicked, this, [this, slot] { OnDetails(slot); });
    }
    persons->setColumnStretch(1, 1);

    // The cover of VP A and VP B.
    QGroupBox* schutz = NewGroup(this, QStringLiteral("Versicherungsschutz"));
    auto* cover = new QGridLayout(schutz);
    cover->addWidget(new QLabel(QStringLiteral("VN / VP A:"), schutz), 0, 1, 1, 2);
    cover->addWidget(new QLabel(QStringLiteral("VP B:"), schutz), 0, 3, 1, 2);
    for (int person = 0; person < kPersons; ++person) {
        // Column 0 holds the benefit captions; then come two columns for each person, 1 and 2 for
        // VP A, 3 and 4 for VP B.
        cover->addWidget(new QLabel(QStringLiteral("Tarif"), schutz), 1, 1 + 2 * person);
        cover->addWidget(new QLabel(QStringLiteral("Beitrag in EUR"), schutz), 1, 2 + 2 * person);
    }
    QLineEdit* tarifEdits[kPersons][kBenefits];
    QLineEdit* beitragEdits[kPersons][kBenefits];
    for (int benefit = 0; benefit < kBenefits; ++benefit) {
        cover->addWidget(new QLabel(QString::fromUtf8(kBenefitRows[benefit].caption), schutz), 2 + benefit, 0);
        for (int person = 0; person < kPersons; ++person) {
            tarifEdits[person][benefit] = NewEdit(schutz, names.tarif[person][benefit].object.c_str());
            auto* beitrag = new CNumberEdit(schutz);
            beitrag->setObjectName(names.beitrag[person][benefit].object.c_str());
            // A cell of the table has no label of its own: its row and column name it in a range box.
            beitrag->setAccessibleName(QStringLiteral("%1, Beitrag %2")
                                           .arg(QString::fromUtf8(kBenefitRows[benefit].caption).remove(QLatin1Char(':')).trimmed(),
                                                person == 0 ? QStringLiteral("VN / VP A") : QStringLiteral("VP B")));
            beitragEdits[person][benefit] = beitrag;
            cover->addWidget(tarifEdits[person][benefit], 2 + benefit, 1 + 2 * person);
            cover->addWidget(beitrag, 2 + benefit, 2 + 2 * person);
            // All sixteen contributions share this recalculation. It forms the total anew from the
            // whole arrays instead of adding a difference, so the order in which the cells are
            // filled does not matter.
            OnLeaveChange(beitrag, [this] { CalcGesamtBeitrag(); });
        }
    }
    // Left open for typing and placed in column 4, below the contributions of VP B. It is missing
    // from the bindings to Fields() below because it is not stored with this row.
    m_gesamtBeitrag = new CNumberEdit(schutz);
    m_gesamtBeitrag->setObjectName("gesamtBeitrag");
    cover->addWidget(NewLabel(schutz, QStringLiteral("Gesamt Beitrag"), m_gesamtBeitrag), 2 + kBenefits, 0);
    cover->addWidget(m_gesamtBeitrag, 2 + kBenefits, 4);
    cover->addWidget(new QLabel(QStringLiteral("EUR"), schutz), 2 + kBenefits, 5);
    cover->setColumnStretch(1, 2);
    cover->setColumnStretch(3, 2);

    auto* body = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(vorversicherung, 3);
    top->addWidget(personen, 2);
    body->addLayout(top);
    body->addWidget(schutz);
    SetBody(body);

    const COleDateTime first(1900, 1, 1, 0, 0, 0);
    const COleDateTime last(2100, 1, 1, 0, 0, 0);
    CLineFields& fields = Fields();
    fields.Groups(1, 1)
        .Text("VorKrankVPA", m_strVorKrankVPA, insurers[0])
        .Text("VorKrankVPB", m_strVorKrankVPB, insurers[1])
        .Text("VorPflegeVPA", m_strVorPflegeVPA, insurers[2])
        .Text("VorPflegeVPB", m_strVorPflegeVPB, insurers[3])
        .Text("WarteztVPA", m_strWarteztVPA, warteztVPA)
        .Text("WarteztVPB", m_strWarteztVPB, warteztVPB);
    // Groups is called anew for each date because the second number, the update group, differs
    // between them; the first stays 1. The same range from 1900 to 2100 applies to all eight.
    for (int i = 0; i < 8; ++i)
        fields.Groups(1, kDateRows[i].updateGroup)
            .Date(kDateRows[i].column, m_dates[i], dates[i])
            .DateRange(first, last);
    // Name and key of a slot share one pair of groups, so the text and the row it stands for are
    // not written in different groups.
    fields.Groups(2, 3);
    for (int slot = 0; slot < kSlots; ++slot)
        fields.Text(names.name[slot].column.c_str(), m_strName[slot], nameEdits[slot])
            // The co-insured person of the row, whom its button shows.
            .Int(names.mtId[slot].column.c_str(), m_nMtId[slot]).Caption(kSlotRows[slot].button);
    // Every contribution has the range check, the total too (DoDataExchange).
    for (int person = 0; person < kPersons; ++person) {
        // VP A gets the pair 3 and 4, VP B the pair 4 and 5. The tariff and the contribution of a
        // benefit are thus in the same groups.
        fields.Groups(3 + person, 4 + person);
        for (int benefit = 0; benefit < kBenefits; ++benefit)
            fields.Text(names.tarif[person][benefit].column.c_str(), m_strTarif[person][benefit],
                        tarifEdits[person][benefit])
                .Amount(names.beitrag[person][benefit].column.c_str(), m_dBeitragVP[person][benefit],
                        beitragEdits[person][benefit]);
    }
}

void CKrankenversicherungDlg::DoDataExchange(CDataExchange& dx)
{
    CLineDetailDlg::DoDataExchange(dx);
    // The total is not in the field table, so it is exchanged by hand. Without this line a typed
    // total would not reach m_dBeitrag and a computed one would not be shown.
    DDX_Amount(dx, m_gesamtBeitrag, m_dBeitrag);
}

void CKrankenversicherungDlg::OnInitDialog()
{
    // Taken before the base class opens the row and before an edit can change the premium;
    // reject() returns to it.
    m_dHandedBeitrag = m_dBeitrag;
    CLineDetailDlg::OnInitDialog();
    // Filled after what counts as stored: an existing row gets the name with its next save.
    FillAntragsteller();
    // Brings the applicant's name, set just now in the member, to its field.
    UpdateData(false);
    // The names are read whole, however narrow the window left their fields.
    for (int slot = 0; slot < kSlots; ++slot)
        if (auto* edit = findChild<QLineEdit*>(ColumnNames().name[slot].object.c_str()))
            WidenToShow(edit, edit->text());
    // The "Details" buttons follow the OK button, because OnDetails has to store the row before it
    // can open the person.
    const bool canSave = OkButton()->isEnabled();
    for (int slot = 0; slot < kSlots; ++slot)
        findChild<QPushButton*>(ColumnNames().details[slot].object.c_str())->setEnabled(canSave);
}

void CKrankenversicherungDlg::reject()
{
    // OnDetails comes here too when the contract is gone, so the premium is put back on that path
    // as well.
    CLineDetailDlg::reject();
    // The total is not stored: the editor keeps the premium it handed over.
    m_dBeitrag = m_dHandedBeitrag;
}

void CKrankenversicherungDlg::FillAntragsteller()
{
    // The lookups stay silent: without a person the applicant just stays empty.
    if (m_nKdId <= 0 || !m_strName[0].isEmpty())
        return;
    // Two steps lead to the name: the customer's links give the key of the person, and that key
    // gives the person's row. A failed read, a missing row or a key of 0 or less ends the attempt
    // with the slot still empty.
    SKundeLinks links;
    bool found = false;
    if (CKundenService().LoadLinks(m_nKdId, &links, &found) != kResultOk || !found || links.pid <= 0)
        return;
    SPerson person;
    if (CPersadrService().Load(links.pid, person, &found) != kResultOk || !found)
        return;
    // Only the member is set; OnInitDialog shows it with the UpdateData(false) that follows.
    m_strName[0] = ApplicantNameText({ToQ(person.vorname), ToQ(person.namenszusatz), ToQ(person.nachname)});
}

void CKrankenversicherungDlg::CalcGesamtBeitrag()
{
    // Works on the members, not on the fields, and replaces a total typed by hand.
    m_dBeitrag = KrankenGesamtbeitrag(m_dBeitragVP[0], m_dBeitragVP[1]);
}

void CKrankenversicherungDlg::LoadKrankheit()
{
    LoadGroups();
}

short CKrankenversicherungDlg::DeleteKrankheit()
{
    return CKrankheitService().DeleteKrankheit(m_nKey, m_nVtId);
}

void CKrankenversicherungDlg::OnDetails(int slot)
{
    // The co-insured row needs a stored contract row; a failed save has been shown.
    if (!CanSave() || !UpdateData(true))
        return;
    if (!SaveRow()) {
        if (ContractGone())
            reject();
        return;
    }
    // A save can succeed and still leave fields in conflict; then the person's dialog does not
    // open.
    if (!NoConflictsLeft())
        return;
    const SPersonNameParts parts = SplitPersonNameText(m_strName[slot]);
    SMitversichertePersonResult result;
    MitversichertePersonRequest request;
    request.vtId = m_nVtId;
    request.kdId = m_nKdId;
    // No Leben row is involved here, hence -1; the life dialog passes the key of its row in this
    // place.
    request.lbId = -1;
    // The slot marks a missing row with 0, the request with -1. So 0 and anything below become -1,
    // and a key such as 17 passes unchanged.
    request.mtId = m_nMtId[slot] > 0 ? m_nMtId[slot] : -1;
    request.kundennr = m_strKundennr.toStdString();
    request.versnummer = m_strVersnummer.toStdString();
    request.vorname = parts.vorname.toStdString();
    request.namenszusatz = parts.namenszusatz.toStdString();
    request.nachname = parts.nachname.toStdString();
    request.result = &result;
    // Any other result leaves the slot's key and name as they were.
    if (RunDialog(request) == 1) {
        if (result.mtId > 0) {
            m_nMtId[slot] = result.mtId;
            // PersonNameText serves slot 0 as well, so an applicant without a first name reads
            // "/Meier" after this, not "//Meier" as when filled on opening.
            m_strName[slot] = PersonNameText({QString::fromStdString(result.vorname),
                                              QString::fromStdString(result.namenszusatz),
                                              QString::fromStdString(result.nachname)});
        } else {
            // The person was deleted there: the slot no longer points at a row.
            m_nMtId[slot] = 0;
            m_strName[slot].clear();
        }
        // The link is stored at once, so that "Abbrechen" here does not lose it; a failure has been shown
        // and the next save tries again.
        const bool stored = SaveRow();
        // Once the contract is gone there is no row left to take the link, so this dialog closes.
        // After another failure it stays open with the new key and name in its members.
        if (!stored && ContractGone()) {
            reject();
            return;
        }
        if (stored && !NoConflictsLeft())
            return;
    }
    // Shows the slot's new name, or the empty slot after a deletion.
    UpdateData(false);
}

void RunKrankenversicherungDlg(SLineDetailsRequest& request)
{
    RunLineDialog<CKrankenversicherungDlg>(request);
}
