/*
 * Edits one customer's partner and up to six children and stores them when the window is
 * destroyed, not on a button. OnCreate builds the widgets and the field list, OnInitDialog reads
 * the customer's current link and the row behind it and keeps a snapshot, and OnDestroy compares
 * the page with that snapshot. If something changed, one transaction locks and rereads the link,
 * updates or inserts the row and points the customer to it. The field list ties it all together:
 * texts, dates, column descriptions and loaded values are matched by its index alone.
 */
#include "kalvor/customers/AngehoerigePage.h"

#include "gui/DateField.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "gui/RefComboBox.h"
#include "kalvor/customers/CustomerDelete.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/data/ReferenzlistenService.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include "platform/TextFormat.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <vector>

namespace {

// The earliest birthday the page takes; later than today is refused as well.
const QDate kFirstBirthday(1910, 1, 1);

// Children take the indexes 1 to 6 of m_persons, as index 0 is the partner, so that array needs
// kKinder + 1 entries. The column name table in OnCreate has to grow along with this number.
constexpr int kKinder = 6;

QLineEdit* NewEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

CDateField* NewDate(QWidget* parent, const QString& name)
{
    auto* date = new CDateField(parent);
    date->setObjectName(name);
    return date;
}

// The buddy is left out for the headings over the children, where one label stands above six
// fields and belongs to none of them.
QLabel* PageLabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The window

QWidget* CAngehoerigePage::OnCreate(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName("AngehoerigePage");
    IgnoreEnterKey(page);
    // The list is filled by appending, so it must start empty each time the window is created;
    // leftover entries would point to widgets of an earlier window and shift the indexes.
    m_fields.clear();

    auto* partner = new QGroupBox(QStringLiteral("Partner"), page);
    SPersonEdits& p = m_persons[0];
    // Resetting the entry also drops the last first name remembered from an earlier window.
    p = SPersonEdits{};
    p.vorname = NewEdit(partner, "partnerVorname");
    p.zusatz = NewEdit(partner, "partnerZusatz");
    p.nachname = NewEdit(partner, "partnerNachname");
    CDateField* partnerGeb = NewDate(partner, "partnerGeburtstag");
    QLineEdit* beruf = NewEdit(partner, "partnerBeruf");
    m_arbeitsverhaeltnis = new CRefComboBox(partner);
    m_arbeitsverhaeltnis->setObjectName("arbeitsverhaeltnis");
    m_arbeitsverhaeltnis->setMaxVisibleItems(12);
    QLineEdit* kontonr = NewEdit(partner, "kontonr");
    QLineEdit* blz = NewEdit(partner, "blz");
    QLineEdit* bank = NewEdit(partner, "bank");

    auto* partnerGrid = new QGridLayout(partner);
    // A cell takes two grid rows, the label and the field below it, which is why the calls use the
    // rows 0, 2 and 4: cell(2, 1, ...) puts the label in row 2 and the field in row 3.
    const auto cell = [&](int row, int col, const QString& label, QWidget* field) {
        partnerGrid->addWidget(PageLabel(partner, label, field), row, col);
        partnerGrid->addWidget(field, row + 1, col);
    };
    cell(0, 0, QStringLiteral("Vorname"), p.vorname);
    cell(0, 1, QStringLiteral("Zusatz"), p.zusatz);
    cell(0, 2, QStringLiteral("Nachname"), p.nachname);
    cell(0, 3, QStringLiteral("Geburtsdatum"), partnerGeb);
    cell(2, 0, QStringLiteral("Beruf"), beruf);
    cell(2, 1, QStringLiteral("Arbeitsverhältnis"), m_arbeitsverhaeltnis);
    cell(4, 0, QStringLiteral("Kontonr."), kontonr);
    cell(4, 1, QStringLiteral("BLZ"), blz);
    cell(4, 2, QStringLiteral("Bank"), bank);
    partnerGrid->setColumnStretch(0, 3);
    partnerGrid->setColumnStretch(1, 2);
    partnerGrid->setColumnStretch(2, 3);
    partnerGrid->setColumnStretch(3, 2);

    const QString partnerLabel = QStringLiteral("Partner");
    // An entry holds the column, the widget, the date field if it is one, the name used in the
    // message about impossible dates, and the caption passed on to the service. A date field is
    // entered twice, as edit for its text and as date for its value; a null date marks a plain
    // text. The order may change, but only here, since the other lists are built from this one.
    m_fields.push_back({"Bank", bank, nullptr, {}, "Bank"});
    m_fields.push_back({"BLZ", blz, nullptr, {}, "BLZ"});
    m_fields.push_back({"PartnerBeruf", beruf, nullptr, {}, "Partner: Beruf"});
    m_fields.push_back({"Kontonr", kontonr, nullptr, {}, "Kontonr."});
    m_fields.push_back({"PartnerName", p.nachname, nullptr, {}, "Partner: Nachname"});
    m_fields.push_back({"PartnerVorname", p.vorname, nullptr, {}, "Partner: Vorname"});
    m_fields.push_back({"PartnerNzSatz", p.zusatz, nullptr, {}, "Partner: Zusatz"});
    m_fields.push_back({"PartnerGeburtstag", partnerGeb, partnerGeb, partnerLabel, "Partner: Geburtsdatum"});

    auto* kinder = new QGroupBox(QStringLiteral("Kinder"), page);
    auto* kinderGrid = new QGridLayout(kinder);
    kinderGrid->addWidget(PageLabel(kinder, QStringLiteral("Vorname")), 0, 0);
    kinderGrid->addWidget(PageLabel(kinder, QStringLiteral("Zusatz")), 0, 1);
    kinderGrid->addWidget(PageLabel(kinder, QStringLiteral("Nachname")), 0, 2);
    kinderGrid->addWidget(PageLabel(kinder, QStringLiteral("Geburtsdatum")), 0, 3);
    // The column names of the table are fixed texts; the pointers stay valid for the program's life.
    static const char* const kColumns[kKinder][4] = {
        {"Kind1Name", "Kind1NzSatz", "Kind1Vorname", "Kind1Geb"}, {"Kind2Name", "Kind2NzSatz", "Kind2Vorname", "Kind2Geb"},
        {"Kind3Name", "Kind3NzSatz", "Kind3Vorname", "Kind3Geb"}, {"Kind4Name", "Kind4NzSatz", "Kind4Vorname", "Kind4Geb"},
        {"Kind5Name", "Kind5NzSatz", "Kind5Vorname", "Kind5Geb"}, {"Kind6Name", "Kind6NzSatz", "Kind6Vorname", "Kind6Geb"},
    };
    // Grid row 0 holds the headings, so child n sits in row n, while its column names are at
    // kColumns[n - 1].
    for (int n = 1; n <= kKinder; ++n) {
        const QString prefix = QStringLiteral("kind%1").arg(n);
        SPersonEdits& kind = m_persons[n];
        kind = SPersonEdits{};
        kind.vorname = NewEdit(kinder, prefix + "Vorname");
        kind.zusatz = NewEdit(kinder, prefix + "Zusatz");
        kind.nachname = NewEdit(kinder, prefix + "Nachname");
        CDateField* geb = NewDate(kinder, prefix + "Geburtstag");
        kinderGrid->addWidget(kind.vorname, n, 0);
        kinderGrid->addWidget(kind.zusatz, n, 1);
        kinderGrid->addWidget(kind.nachname, n, 2);
        kinderGrid->addWidget(geb, n, 3);
        // The columns come as surname, suffix, first name, birthday, unlike the order on the
        // screen. The entries below must follow the table, or the names would be stored in each
        // other's columns.
        const char* const* columns = kColumns[n - 1];
        const std::string child = "Kind " + std::to_string(n) + ": ";
        m_fields.push_back({columns[0], kind.nachname, nullptr, {}, child + "Nachname"});
        m_fields.push_back({columns[1], kind.zusatz, nullptr, {}, child + "Zusatz"});
        m_fields.push_back({columns[2], kind.vorname, nullptr, {}, child + "Vorname"});
        m_fields.push_back({columns[3], geb, geb, QStringLiteral("Kind %1").arg(n), child + "Geburtsdatum"});
    }
    kinderGrid->setColumnStretch(0, 3);
    kinderGrid->setColumnStretch(1, 2);
    kinderGrid->setColumnStretch(2, 3);
    kinderGrid->setColumnStretch(3, 2);

    // The lambda keeps a reference to the element of m_persons, not to a copy, so it sees the
    // pointers reset by OnDestroy. With the page as context the connection ends with the window.
    for (SPersonEdits& person : m_persons)
        QObject::connect(person.vorname, &QLineEdit::editingFinished, page, [this, &person] { OnVornameDone(person); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(partner);
    layout->addWidget(kinder);
    layout->addStretch();
    return page;
}

// The order matters: the list of kinds is filled before the row selects an entry in it, and the
// snapshots for the later comparison are taken last, once the fields show what was loaded.
void CAngehoerigePage::OnInitDialog()
{
    m_bClosed = false;
    m_bReadFailed = false;
    m_strKundeZusatz.clear();
    m_strKundeNachname.clear();
    m_nLinkedAnId = m_nAnId > 0 ? m_nAnId : 0;
    QWidget* page = GetWindow();

    m_arbeitsverhaeltnis->Clear();
    std::vector<SReferenzEintrag> types;
    CReferenzlistenService lists;
    if (lists.Arbeitsverhaeltnisse(types) != kResultOk) {
        ShowReadError(page, lists.LastFailure());
    } else {
        m_arbeitsverhaeltnis->Fill(types);
        // The customer's own suffix and surname are read only as proposals for the relatives, see
        // OnVornameDone; a failure here does not block the page.
        if (m_nPid > 0) {
            SPerson person;
            bool found = false;
            CPersadrService personen;
            if (personen.Load(m_nPid, person, &found) != kResultOk)
                ShowReadError(page, personen.LastFailure());
            if (found) {
                m_strKundeZusatz = ToQ(person.namenszusatz);
                m_strKundeNachname = ToQ(person.nachname);
            }
        }
    }

    // One empty text per field stands for a row not stored yet, so that a new entry is compared
    // with blanks and the indexes fit even when nothing is loaded.
    m_loadedRow = SAngehoerige{std::vector<std::string>(m_fields.size()), 0};
    if (LoadLink() && m_nAnId > 0)
        LoadAngehoerige();
    m_nRowState = m_nAnId > 0 ? kRowStateExisting : kRowStateNew;
    // Loaded first names count as already handled; otherwise merely leaving such a field would
    // fill in the customer's surname.
    for (SPersonEdits& person : m_persons)
        person.lastVorname = person.vorname->text();
    m_loaded = Shown();
}

// Returns false only when the read failed. A customer without a link keeps the m_nAnId the page
// was opened with, but m_nLinkedAnId becomes 0, so a later save sets the link again.
bool CAngehoerigePage::LoadLink()
{
    // The window may have been opened before another workstation gave the customer his relatives: the
    // page shows what is stored now.
    if (m_nKdId < 1)
        return true;
    SKundeLinks links;
    bool found = false;
    CKundenService kunden;
    if (kunden.LoadLinks(m_nKdId, &links, &found) != kResultOk) {
        ShowReadError(GetWindow(), kunden.LastFailure());
        // Without the link the page cannot tell whether the fields show what is stored.
        m_bReadFailed = true;
        GetWindow()->setEnabled(false);
        return false;
    }
    if (found) {
        m_nLinkedAnId = links.anId > 0 ? links.anId : 0;
        if (m_nLinkedAnId > 0)
            m_nAnId = m_nLinkedAnId;
    }
    return true;
}

void CAngehoerigePage::LoadAngehoerige()
{
    QWidget* page = GetWindow();
    std::vector<std::string> texts;
    std::vector<COleDateTime> dates;
    long abId = 0;
    bool found = false;
    CAngehoerigeService service;
    if (service.Load(m_nAnId, Columns(), &texts, &dates, &abId, &found) != kResultOk) {
        ShowReadError(page, service.LastFailure());
        // The fields do not show what is stored: a save from them would overwrite it.
        m_bReadFailed = true;
        page->setEnabled(false);
        return;
    }
    // The customer points to a row that is gone: what is entered now makes a new one.
    if (!found)
        return;
    // The texts and dates come back in the order of Columns(), which is that of m_fields. A date
    // that is not valid leaves its loaded value empty.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].date) {
            m_fields[i].date->SetDate(dates[i]);
            if (dates[i].GetStatus() == COleDateTime::valid)
                m_loadedRow.values[i] = DateToStr(dates[i]).Str();
        } else {
            m_fields[i].edit->setText(ToQ(texts[i]));
            m_loadedRow.values[i] = texts[i];
        }
    }
    // A kind the list lacks shows the empty entry; it stays the loaded one.
    m_arbeitsverhaeltnis->SelectId(abId > 0 ? static_cast<int>(abId) : 0);
    m_loadedRow.abId = abId;
}

// Takes what the user sees, for noticing changes. Dates are compared as trimmed text, so even an
// unfinished date counts as a change, while blanks around it do not.
CAngehoerigePage::SShown CAngehoerigePage::Shown() const
{
    SShown shown;
    for (const SField& field : m_fields)
        shown.texts.push_back(field.date ? field.edit->text().trimmed() : field.edit->text());
    shown.abPosition = m_arbeitsverhaeltnis ? m_arbeitsverhaeltnis->currentIndex() : 0;
    return shown;
}

// An empty field is storable, as it clears the birthday. Otherwise both limits are included:
// 01.01.1910 and today pass, 31.12.1909 and tomorrow do not.
bool CAngehoerigePage::StorableDate(const CDateField* field)
{
    if (field->IsEmpty())
        return true;
    const COleDateTime date = field->Date();
    if (date.GetStatus() != COleDateTime::valid)
        return false;
    const QDate day(date.GetYear(), date.GetMonth(), date.GetDay());
    return day >= kFirstBirthday && day <= QDate::currentDate();
}

// Looks only at dates changed since loading. A stored birthday from 1905 is outside the range but
// is not complained about while nobody touches it.
QStringList CAngehoerigePage::ImpossibleDates() const
{
    QStringList people;
    const SShown shown = Shown();
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].date && shown.texts[i] != m_loaded.texts[i] && !StorableDate(m_fields[i].date))
            people << m_fields[i].label;
    return people;
}

std::vector<SAngehoerigeSpalte> CAngehoerigePage::Columns() const
{
    std::vector<SAngehoerigeSpalte> columns;
    for (const SField& field : m_fields)
        columns.push_back({field.column, field.date != nullptr, field.caption});
    return columns;
}

// Builds the row to store, with its values in the order of Columns(). A date that cannot be stored
// is replaced by the loaded one, so a mistyped birthday neither erases the old one nor stops the
// other fields from being saved. Likewise, if kind 99 is missing from the list and the selection
// is where it was after loading, 99 is kept.
SAngehoerige CAngehoerigePage::Row() const
{
    SAngehoerige row;
    if (!GetWindow())
        return row;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const SField& field = m_fields[i];
        if (!field.date)
            row.values.push_back(ToSql(field.edit->text()));
        else if (StorableDate(field.date))
            row.values.push_back(DateToStr(field.date->Date()).Str());
        else
            row.values.push_back(i < m_loadedRow.values.size() ? m_loadedRow.values[i] : std::string());
    }
    // A stored kind that the list does not hold shows the empty entry: it is kept until the user chooses
    // another entry.
    const int position = m_arbeitsverhaeltnis ? m_arbeitsverhaeltnis->currentIndex() : 0;
    if (position == m_loaded.abPosition)
        row.abId = m_loadedRow.abId;
    else
        row.abId = position > 0 ? m_arbeitsverhaeltnis->IdAt(position) : 0;
    return row;
}

// ---------------------------------------------------------------------------------------------------------
// Saving

void CAngehoerigePage::OnDestroy()
{
    // A focus change while the window goes must not fill names any more.
    m_bClosed = true;
    // After a failed read the fields say nothing about the stored row, and for a deleted customer
    // there is nothing to link to, so neither case may write.
    if (!m_bReadFailed && !m_bKundeGone && !(Shown() == m_loaded)) {
        // The message does not stop the save: the other changes still go in, and Row() puts the
        // loaded value in place of the dates named here.
        const QStringList impossible = ImpossibleDates();
        if (!impossible.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, ToQ(LoadStr(kTextAppTitle)),
                            QStringLiteral("Ein Geburtsdatum muss ein Datum vom 01.01.1910 bis heute sein "
                                           "(TT.MM.JJJJ). Nicht gespeichert wurde das Geburtsdatum von: ") +
                                impossible.join(QStringLiteral(", ")),
                            QMessageBox::Ok, GetWindow());
            box.setObjectName("geburtsdatumBox");
            box.exec();
        }
        const SAngehoerige now = Row();
        // The shown texts may differ although the row does not, for instance when an impossible
        // date is the only change; then no transaction is started.
        if (CAngehoerigeService::Writes(Columns(), now, &m_loadedRow)) {
            // The steps below change these members before the commit, so the old values are needed
            // if the transaction fails.
            const int anIdBefore = m_nAnId;
            const int linkedBefore = m_nLinkedAnId;
            const int stateBefore = m_nRowState;
            short code = kResultOk;
            m_conflicts = {};
            {
                // The row and the customer's pointer to it are stored together or not at all.
                CDbAction action(theDatabase);
                // Comes first because it may change m_nAnId, which decides between update and
                // insert.
                code = ReadLinkForSave();
                // Taken from this step alone; the same code from a later step does not mean that
                // the customer is gone.
                m_bKundeGone = code == kResultNoData;
                if (code == kResultOk)
                    code = m_nAnId > 0 ? UpdateAngehoerige() : SaveAngehoerige();
                if (code == kResultOk)
                    code = LinkToKunde();
                if (code == kResultOk)
                    code = action.Commit();
            }
            // The rollback also takes back an inserted row, whose key must not stay in m_nAnId.
            // The boxes of both branches come after the block, when the transaction has ended and
            // no longer holds its locks while the user reads.
            if (code != kResultOk) {
                m_nAnId = anIdBefore;
                m_nLinkedAnId = linkedBefore;
                m_nRowState = stateBefore;
                if (m_bKundeGone)
                    KundeAnderswoGeloescht(GetWindow(), m_nKdId);
            } else {
                m_loaded = Shown();
                m_loadedRow = now;
                // The page goes; its next visit shows what is stored in those fields.
                ShowEditConflicts(GetWindow(), m_conflicts);
            }
        }
    }
    // The widgets go with the window, so the pointers to them are dropped; Shown(), Row() and
    // OnVornameDone test for null.
    m_fields.clear();
    for (SPersonEdits& person : m_persons)
        person = SPersonEdits{};
    m_arbeitsverhaeltnis = nullptr;
}

// Reads the link again inside the transaction and locks it, so that no other workstation can
// change it before the commit. If the page was opened without relatives and somebody has linked
// row 12 since, m_nAnId becomes 12 and that row is updated instead of a second one being made.
short CAngehoerigePage::ReadLinkForSave()
{
    if (m_nKdId < 1)
        return kResultOk;
    SKundeLinks links;
    CKundenService kunden;
    const short code = kunden.LockLinks(m_nKdId, &links);
    if (code != kResultOk) {
        // A failed write (the lock) has been shown by its wrapper, a failed read not.
        if (code != kResultNoData && kunden.LastFailure().code != kResultOk)
            ShowReadError(GetWindow(), kunden.LastFailure());
        return code;
    }
    m_nLinkedAnId = links.anId > 0 ? links.anId : 0;
    // Without a link the row the page loaded (if any) is still the customer's to be linked again.
    if (m_nLinkedAnId > 0)
        m_nAnId = m_nLinkedAnId;
    return kResultOk;
}

// Inserts a new row and takes over its key. With nothing to store it reports success without a
// row, and m_nAnId stays as it was.
short CAngehoerigePage::SaveAngehoerige()
{
    const SAngehoerige row = Row();
    if (!CAngehoerigeService::Writes(Columns(), row, nullptr))
        return kResultOk;
    long key = -1;
    CAngehoerigeService service;
    const short code = service.Insert(Columns(), row, &key);
    if (code != kResultOk)
        return code;
    // Without a key the customer could not be pointed to the new row, so this counts as a failure
    // and makes OnDestroy leave out the commit.
    if (key < 1) {
        ShowTableError(GetWindow(), kTextNewIdFailed, service.LastFailure());
        return kResultOdbcError;
    }
    m_nAnId = static_cast<int>(key);
    m_nRowState = kRowStateExisting;
    return kResultOk;
}

// The loaded row goes along with the new one, so fields changed elsewhere in the meantime can be
// collected in m_conflicts, which OnDestroy shows after the commit.
short CAngehoerigePage::UpdateAngehoerige()
{
    const short code = CAngehoerigeService().Update(m_nAnId, Columns(), Row(), m_loadedRow, &m_conflicts);
    // Gone although linked: what the page shows becomes a new row.
    if (code == kResultNoData)
        return SaveAngehoerige();
    return code;
}

// Runs after the row is stored, as only then m_nAnId holds the key of an inserted one. Nothing is
// written without a row or a customer, or when the link is already right, which is the usual case
// after a plain update.
short CAngehoerigePage::LinkToKunde()
{
    if (m_nAnId < 1 || m_nKdId < 1 || m_nAnId == m_nLinkedAnId)
        return kResultOk;
    // The link read under the lock is passed as the expected old value.
    const short code = CKundenService().LinkAngehoerige(m_nKdId, m_nAnId, m_nLinkedAnId, &m_conflicts);
    if (code == kResultOk)
        m_nLinkedAnId = m_nAnId;
    return code;
}

// ---------------------------------------------------------------------------------------------------------
// Names

void CAngehoerigePage::OnVornameDone(SPersonEdits& person)
{
    if (m_bClosed || !person.vorname)
        return;
    const QString vorname = person.vorname->text();
    // Qt also sends editingFinished when the field is left unchanged. Without this test a surname
    // the user had emptied on purpose would come back each time he passes through the first name.
    if (vorname == person.lastVorname)
        return;
    person.lastVorname = vorname;
    // Only empty fields are filled: with a customer named Muster, typing a child's first name
    // proposes Muster, but a different surname already entered stays.
    if (person.nachname->text().isEmpty())
        person.nachname->setText(m_strKundeNachname);
    if (person.zusatz->text().isEmpty())
        person.zusatz->setText(m_strKundeZusatz);
}
