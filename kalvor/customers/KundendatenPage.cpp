#include "kalvor/customers/KundendatenPage.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "gui/RefComboBox.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/addresses/PersonPanel.h"
#include "kalvor/customers/CustomerDelete.h"
#include "kalvor/customers/CustomerFolder.h"
#include "kalvor/customers/CustomerNumbers.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/data/ReferenzlistenService.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/TableErrorBox.h"

#include "platform/TextFormat.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace {
const char* const kFamilienstaende[] = {"verheiratet", "ledig", "verwitwet", "dauernd getrennt lebend", "geschieden",
                                        " "};

// The earliest birthday the page takes; later than today is refused as well.
const QDate kFirstKundeBirthday(1910, 1, 1);

// A reference list read by read; on failure the read box names the table and the list keeps its empty
// entry alone.
void FillList(QWidget* page, CRefComboBox* list,
              short (CReferenzlistenService::*read)(std::vector<SReferenzEintrag>&))
{
    list->Clear();
    std::vector<SReferenzEintrag> entries;
    CReferenzlistenService lists;
    if ((lists.*read)(entries) != kResultOk) {
        ShowReadError(page, lists.LastFailure());
        return;
    }
    list->Fill(entries);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The window

QWidget* CKundendatenPage::OnCreate(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName("KundendatenPage");
    IgnoreEnterKey(page);

    m_kundennummer = NewEdit(page, "kundennummer");
    m_betreuer = NewCombo<CRefComboBox>(page, "betreuer");

    const SPersonAdresseFrames frames = NewPersonAdresseFrames(page, QStringLiteral("Personendaten"));
    m_person = frames.person;
    m_adresse = frames.adresse;

    m_kontonr = NewEdit(page, "kontonr");
    m_blz = NewEdit(page, "blz");
    m_bank = NewEdit(page, "bank");
    m_kontonr2 = NewEdit(page, "kontonr2");
    m_blz2 = NewEdit(page, "blz2");
    m_bank2 = NewEdit(page, "bank2");
    m_geburtstag = new CDateField(page);
    m_geburtstag->setObjectName("geburtstag");
    m_kundenart = NewCombo<CRefComboBox>(page, "kundenart");
    m_arbeitsverhaeltnis = NewCombo<CRefComboBox>(page, "arbeitsverhaeltnis");
    m_familienstand = NewCombo<QComboBox>(page, "familienstand");
    for (const char* entry : kFamilienstaende)
        m_familienstand->addItem(ToQ(entry));
    m_familienstand->setCurrentIndex(-1);
    m_nationalitaet = NewCombo<CRefComboBox>(page, "nationalitaet");
    m_beruf = NewEdit(page, "beruf");

    QHBoxLayout* top = NewFieldStrip(page, {{QStringLiteral("Kundennummer"), m_kundennummer, 1},
                                            {QStringLiteral("Betreuer"), m_betreuer, 2}});

    CFormGrid grid(page);
    grid.AddColumns({{QStringLiteral("Kontonr."), m_kontonr}, {QStringLiteral("BLZ"), m_blz}, {QStringLiteral("Bank"), m_bank}});
    grid.AddColumns(
        {{QStringLiteral("Kontonr."), m_kontonr2}, {QStringLiteral("BLZ"), m_blz2}, {QStringLiteral("Bank"), m_bank2}});
    grid.AddColumns({{QStringLiteral("Geburtstag"), m_geburtstag},
                     {QStringLiteral("Kundenart"), m_kundenart},
                     {QStringLiteral("Arbeitsverhältnis"), m_arbeitsverhaeltnis}});
    grid.AddColumns({{QStringLiteral("Familienstand"), m_familienstand},
                     {QStringLiteral("Nationalität"), m_nationalitaet},
                     {QStringLiteral("Beruf"), m_beruf}});
    grid.SetColumnStretches({2, 2, 3});

    m_hinweis = new QLabel(QStringLiteral("Die Verbindung zur Datenbank wurde getrennt. Die Kundendaten werden "
                                          "gelesen, sobald sie wieder besteht."),
                           page);
    m_hinweis->setObjectName("verbindungHinweis");
    m_hinweis->setWordWrap(true);
    m_hinweis->hide();
    QObject::connect(&AppEvents(), &CAppEvents::Wiederverbunden, page, [this] {
        if (m_bWaitingForConnection)
            OnInitDialog();
    });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_hinweis);
    layout->addLayout(top);
    layout->addWidget(frames.personFrame);
    layout->addWidget(frames.adresseFrame);
    layout->addLayout(grid.Layout());
    layout->addStretch();
    return page;
}

void CKundendatenPage::OnInitDialog()
{
    // Each visit saves what is changed during it.
    m_bDone = false;
    m_bValidated = false;
    m_nRowState = m_nKdId >= 1 ? kRowStateExisting : kRowStateNew;
    FillLists();
    if (m_nRowState == kRowStateNew) {
        // The number is taken from the counter at once, so that the user sees it while typing.
        if (m_strReserved.IsEmpty())
            m_strReserved = ReserveKundennummer(GetWindow(), &m_bProvisional);
        m_kundennummer->setText(ToQ(m_strReserved));
        m_adresse->SetOwner(SAdressOwner{});
    } else {
        LoadKunde();
    }
    m_loaded = Shown();
    if (m_nRowState == kRowStateNew)
        m_kundeLoaded = SKunde{.pid = m_nPid};
    // What could not be read stays empty here; empty fields must not pass for the customer's data.
    m_bWaitingForConnection = ConnectionLost();
    m_hinweis->setVisible(m_bWaitingForConnection);
    for (QWidget* child : GetWindow()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_hinweis)
            child->setEnabled(!m_bWaitingForConnection);
    m_person->setFocus();
}

void CKundendatenPage::OnDestroy()
{
    SaveOnClose();
    m_hinweis = nullptr;
    m_kundennummer = nullptr;
    m_betreuer = nullptr;
    m_person = nullptr;
    m_adresse = nullptr;
    m_kontonr = m_blz = m_bank = m_kontonr2 = m_blz2 = m_bank2 = m_beruf = nullptr;
    m_geburtstag = nullptr;
    m_kundenart = m_arbeitsverhaeltnis = m_nationalitaet = nullptr;
    m_familienstand = nullptr;
}

void CKundendatenPage::FillLists()
{
    QWidget* page = GetWindow();
    FillList(page, m_betreuer, &CReferenzlistenService::Betreuer);
    FillList(page, m_arbeitsverhaeltnis, &CReferenzlistenService::Arbeitsverhaeltnisse);
    FillList(page, m_nationalitaet, &CReferenzlistenService::Nationalitaeten);
    FillList(page, m_kundenart, &CReferenzlistenService::Kundenarten);
}

void CKundendatenPage::LoadKunde()
{
    QWidget* page = GetWindow();
    SKunde kunde;
    kunde.pid = m_nPid;
    bool found = false;
    COleDateTime geburtstag = NullDate();
    CKundenService kunden;
    const short read = kunden.LoadKunde(m_nKdId, kunde, &found, &geburtstag);
    if (read != kResultOk)
        ShowReadError(page, kunden.LastFailure());
    if (read == kResultOk && !found && m_nKdId > 0) {
        // Deleted at another workstation since the window opened: an empty form would pass for his data,
        // and a save of it would ask for a name of nobody. The user is told, and the window closes.
        m_kundeLoaded = SKunde{.pid = m_nPid};
        KundeAnderswoGeloescht(page, m_nKdId);
        return;
    }
    const int pid = found ? kunde.pid : m_nPid;
    kunde.pid = pid;
    CString number(kunde.kundennr);
    const CString familienstand(kunde.familienstand);
    if (found) {
        m_beruf->setText(ToQ(kunde.beruf));
        m_kontonr->setText(ToQ(kunde.kontonr));
        m_blz->setText(ToQ(kunde.blz));
        m_bank->setText(ToQ(kunde.bank));
        m_kontonr2->setText(ToQ(kunde.kontonr2));
        m_blz2->setText(ToQ(kunde.blz2));
        m_bank2->setText(ToQ(kunde.bank2));
    }
    m_nPid = pid;

    const int adresseId = pid > 0 ? LoadPersonMitAdresse(page, *m_person, pid) : -1;
    // The person's own link to the address does not make it shared with somebody else.
    m_adresse->SetOwner(SAdressOwner{pid, -1, -1});
    m_adresse->LoadAdresse(adresseId);

    if (!found) {
        m_kundeLoaded = SKunde{.pid = pid};
        return;
    }
    // A provisional number is replaced on the master the first time its customer is opened there.
    number = ConvertKundennummerOnLoad(page, m_nKdId, number);
    m_kundennummer->setText(ToQ(number));
    // What a save compares with is what was read, not what the lists can show: a stored id that a list
    // lacks (a deleted adviser), or a marital status stored in another spelling, stays the loaded value.
    // The number is the converted one, which the conversion has stored.
    kunde.kundennr = number.Str();
    m_kundeLoaded = kunde;
    m_betreuer->SelectId(static_cast<int>(kunde.beId));
    m_nationalitaet->SelectId(static_cast<int>(kunde.naId));
    m_kundenart->SelectId(static_cast<int>(kunde.stId));
    m_arbeitsverhaeltnis->SelectId(static_cast<int>(kunde.arbeitsverhaeltnis));
    m_familienstand->setCurrentIndex(-1);
    if (!familienstand.IsEmpty()) {
        const QString stored = ToQ(familienstand);
        for (int i = 0; i < m_familienstand->count(); ++i)
            if (m_familienstand->itemText(i).startsWith(stored, Qt::CaseInsensitive)) {
                m_familienstand->setCurrentIndex(i);
                break;
            }
    }
    m_geburtstag->SetDate(geburtstag);
}

CKundendatenPage::SShown CKundendatenPage::Shown() const
{
    SShown shown;
    if (!GetWindow())
        return shown;
    shown.kundennummer = m_kundennummer->text();
    shown.kontonr = m_kontonr->text();
    shown.blz = m_blz->text();
    shown.bank = m_bank->text();
    shown.kontonr2 = m_kontonr2->text();
    shown.blz2 = m_blz2->text();
    shown.bank2 = m_bank2->text();
    shown.beruf = m_beruf->text();
    shown.geburtstag = m_geburtstag->text().trimmed();
    shown.betreuer = m_betreuer->currentIndex();
    shown.kundenart = m_kundenart->currentIndex();
    shown.arbeitsverhaeltnis = m_arbeitsverhaeltnis->currentIndex();
    shown.nationalitaet = m_nationalitaet->currentIndex();
    shown.familienstand = m_familienstand->currentIndex();
    shown.person = m_person->Person();
    shown.adresse = m_adresse->Adresse();
    shown.adresseId = m_adresse->GetAdresseId();
    return shown;
}

bool CKundendatenPage::IsModified() const
{
    return GetWindow() && !(Shown() == m_loaded);
}

CString CKundendatenPage::GetVorname() const
{
    return CString(m_loaded.person.vorname);
}

CString CKundendatenPage::GetNachname() const
{
    return CString(m_loaded.person.nachname);
}

CString CKundendatenPage::GetKundennummer() const
{
    return ToCString(m_loaded.kundennummer);
}

// ---------------------------------------------------------------------------------------------------------
// Validation and saving

int CKundendatenPage::ValidateKunde()
{
    QWidget* page = GetWindow();
    if (!page)
        return 1;
    // The flags tell the outcome of this validation alone: a customer given up once may still be
    // completed and saved.
    m_bAbandoned = false;
    m_bValidated = false;
    const SShown shown = Shown();

    if (ToQ(shown.person.nachname).trimmed().isEmpty()) {
        if (Ask(page, "kundennameBox", QMessageBox::Warning, QStringLiteral("Bitte Kundennamen angeben!"),
                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Cancel)
            return 0;
        m_bAbandoned = true;
        if (m_nRowState == kRowStateNew)
            GiveBackReservedNumber();
        return 1;
    }

    // The field may be empty (an unknown birthday stays NULL), but what it holds must be a day that can
    // be a birthday. The stored one, untouched, is kept as it is (a workstation whose clock ran ahead may
    // have stored a day after this one's today): refused, it would keep the window from closing.
    const COleDateTime birthday = m_geburtstag->Date();
    const bool stored = m_nRowState == kRowStateExisting && shown.geburtstag == m_loaded.geburtstag;
    const QDate day = birthday.GetStatus() == COleDateTime::valid
                          ? QDate(birthday.GetYear(), birthday.GetMonth(), birthday.GetDay())
                          : QDate();
    if (!m_geburtstag->IsEmpty() && !stored &&
        (!day.isValid() || day < kFirstKundeBirthday || day > QDate::currentDate())) {
        Ask(page, "geburtstagBox", QMessageBox::Warning,
            QStringLiteral("Bitte ein gültiges Geburtsdatum angeben (TT.MM.JJJJ, vom 01.01.1910 bis heute)!"),
            QMessageBox::Ok);
        m_geburtstag->setFocus();
        return 0;
    }

    // A number the user typed or changed must be free; a provisional number that the page reserved is
    // unique on its field copy and is not looked for.
    const bool unchanged = shown.kundennummer == m_loaded.kundennummer;
    const bool check = !shown.kundennummer.isEmpty() &&
                       (m_nRowState == kRowStateNew ? !(m_bProvisional && unchanged) : !unchanged);
    if (check && NumberTakenByOther(shown.kundennummer)) {
        Ask(page, "nummerVergebenBox", QMessageBox::Information,
            QStringLiteral("ACHTUNG ! Kundennummer ist bereits vergeben! Bitte korrigieren!"), QMessageBox::Ok);
        m_kundennummer->setFocus();
        return 0;
    }

    m_bValidated = true;
    return 1;
}

bool CKundendatenPage::NumberTakenByOther(const QString& number)
{
    // A failed look-up lets the save go on: the number was free when it was handed out.
    bool taken = false;
    return CKundenService().NumberTaken(ToSql(number), m_nKdId, &taken) == kResultOk && taken;
}

bool CKundendatenPage::SaveKunde()
{
    QWidget* page = GetWindow();
    if (!page || !m_bValidated || m_bKundeGone)
        return false;
    const SShown shown = Shown();
    const bool isNew = m_nRowState == kRowStateNew;
    const int pidBefore = m_person->GetPid();
    const bool pidLoaded = !isNew && pidBefore > 0 && pidBefore == m_nPid;
    const int adresseBefore = m_adresse->GetAdresseId();

    long kdId = m_nKdId;
    int pid = -1;
    int adresseId = -1;
    short code = kResultOk;
    SKunde kunde;
    EPersonAdresseGone gone = EPersonAdresseGone::None;
    m_conflicts = {};
    {
        CDbAction action(theDatabase);
        // The customer first: while his row is locked nobody deletes him, and when he is gone already his
        // person and address are not written (nor made anew when they went with him).
        if (!isNew)
            code = LockKunde();
        if (code == kResultOk) {
            code = SavePersonMitAdresse(*m_person, *m_adresse, &gone);
            adresseId = m_adresse->GetAdresseId();
            pid = m_person->GetPid();
            if (code == kResultOk && pid <= 0)
                code = kResultNoData;
        }
        if (code == kResultOk) {
            kunde = KundeOf(shown, pid);
            code = isNew ? InsertKunde(kunde, &kdId) : UpdateKunde(kunde);
        }
        if (code == kResultOk)
            code = action.Commit();
    }
    if (code != kResultOk) {
        // Nothing was stored: the panels must not keep keys of rows that the rollback took back.
        m_person->UndoSave();
        m_person->SetPid(pidLoaded ? pidBefore : -1);
        m_adresse->UndoSave();
        m_adresse->SetAdresseId(adresseBefore);
        // Told only now that the transaction has ended: no lock waits for the user.
        if (m_bKundeGone)
            KundeAnderswoGeloescht(page, m_nKdId);
        else
            ShowPersonAdresseGone(page, gone);
        return false;
    }

    const SShown before = m_loaded;
    m_nPid = pid;
    // From now on the person and the address are the customer's own rows, whatever is typed next.
    m_person->SetPid(pid);
    m_adresse->SetOwner(SAdressOwner{pid, -1, -1});
    m_adresse->SetAdresseId(adresseId);
    SEditConflicts conflicts = m_person->Conflicts();
    conflicts.Append(m_adresse->Conflicts());

    m_nKdId = static_cast<int>(kdId);
    m_nRowState = kRowStateExisting;
    conflicts.Append(m_conflicts);
    if (!conflicts.Empty()) {
        // Another workstation changed some of these fields meanwhile: the page shows what is stored, and the
        // user learns which of his entries were not saved.
        LoadKunde();
        ShowEditConflicts(page, conflicts);
    } else {
        m_kundeLoaded = kunde;
    }
    m_adresse->TellOwnerMoved(page);
    m_person->TellKeptFields(page);
    m_loaded = Shown();

    if (isNew || m_loaded.kundennummer != before.kundennummer)
        CounterFollowsSavedNumber(ToCString(m_loaded.kundennummer));
    if (isNew) {
        m_strReserved.Empty();
        m_bProvisional = false;
    }
    emit AppEvents().KundeGespeichert(m_nKdId, isNew);
    KeepCustomerFolder(isNew ? SShown{} : before, m_loaded);
    return true;
}

SKunde CKundendatenPage::KundeOf(const SShown& shown, int pid) const
{
    SKunde kunde;
    kunde.pid = pid;
    kunde.kundennr = ToSql(shown.kundennummer);
    kunde.beruf = ToSql(shown.beruf);
    kunde.kontonr = ToSql(shown.kontonr);
    kunde.blz = ToSql(shown.blz);
    kunde.bank = ToSql(shown.bank);
    kunde.kontonr2 = ToSql(shown.kontonr2);
    kunde.blz2 = ToSql(shown.blz2);
    kunde.bank2 = ToSql(shown.bank2);
    // An empty birthday is NULL, never the day of the save.
    kunde.geburtsdatum = DateToStr(m_geburtstag->Date()).Str();
    // A list the user left alone keeps the loaded value, also a stored id that the list does not hold
    // (it shows the empty entry) and a marital status stored in another spelling; a choice is the chosen
    // entry's.
    const auto chosen = [](const CRefComboBox* list, int position, int loadedPosition, long loaded) -> long {
        if (position == loadedPosition)
            return loaded;
        return position > 0 ? list->IdAt(position) : 0;
    };
    kunde.arbeitsverhaeltnis = chosen(m_arbeitsverhaeltnis, shown.arbeitsverhaeltnis, m_loaded.arbeitsverhaeltnis,
                                      m_kundeLoaded.arbeitsverhaeltnis);
    kunde.beId = chosen(m_betreuer, shown.betreuer, m_loaded.betreuer, m_kundeLoaded.beId);
    kunde.stId = chosen(m_kundenart, shown.kundenart, m_loaded.kundenart, m_kundeLoaded.stId);
    kunde.naId = chosen(m_nationalitaet, shown.nationalitaet, m_loaded.nationalitaet, m_kundeLoaded.naId);
    if (shown.familienstand == m_loaded.familienstand)
        kunde.familienstand = m_kundeLoaded.familienstand;
    else if (shown.familienstand >= 0)
        kunde.familienstand = ToSql(m_familienstand->itemText(shown.familienstand));
    return kunde;
}

short CKundendatenPage::InsertKunde(const SKunde& kunde, long* newId)
{
    long key = -1;
    CKundenService kunden;
    const short code = kunden.InsertKunde(kunde, &key);
    if (code != kResultOk)
        return code;
    if (key < 1) {
        ShowTableError(GetWindow(), kTextNewIdFailed, kunden.LastFailure());
        return kResultOdbcError;
    }
    *newId = key;
    return kResultOk;
}

short CKundendatenPage::LockKunde()
{
    SKundeLinks links;
    CKundenService kunden;
    const short code = kunden.LockLinks(m_nKdId, &links);
    if (code == kResultNoData)
        m_bKundeGone = true;
    // A failed write (the lock) has been shown by its wrapper, a failed read not.
    else if (code != kResultOk && kunden.LastFailure().code != kResultOk)
        ShowReadError(GetWindow(), kunden.LastFailure());
    return code;
}

short CKundendatenPage::UpdateKunde(const SKunde& kunde)
{
    CKundenService kunden;
    short code = kunden.UpdateKunde(m_nKdId, kunde, &m_kundeLoaded, &m_conflicts);
    if (code == kResultNoData) {
        // Deleted meanwhile at another workstation: nothing of him is written; SaveKunde tells the user.
        m_bKundeGone = true;
        return code;
    }
    // A number another workstation changed meanwhile stays its; the copies follow only a stored one.
    const auto& conflicted = m_conflicts.columns;
    const bool numberStored = std::find(conflicted.begin(), conflicted.end(), "Kundennr") == conflicted.end();
    if (code == kResultOk && numberStored && ToQ(kunde.kundennr) != m_loaded.kundennummer)
        code = RewriteNumberCopies(m_loaded.kundennummer, ToQ(kunde.kundennr));
    return code;
}

short CKundendatenPage::RewriteNumberCopies(const QString& oldNumber, const QString& newNumber)
{
    // Without the old number the copies cannot be told from those of other customers; without a new
    // one they would lose their customer.
    if (oldNumber.isEmpty() || newNumber.isEmpty())
        return kResultOk;
    std::vector<long> contracts;
    CVertragsdatenService vertraege;
    if (vertraege.VertraegeOfKunde(m_nKdId, &contracts) != kResultOk) {
        ShowReadError(GetWindow(), vertraege.LastFailure());
        return kResultOdbcError;
    }
    return RewriteCustomerNumberCopies(theDatabase, contracts, ToCString(oldNumber), ToCString(newNumber));
}

void CKundendatenPage::KeepCustomerFolder(const SShown& before, const SShown& now)
{
    const QString nachname = ToQ(now.person.nachname);
    const QString vorname = ToQ(now.person.vorname);
    // The folder carries the names and the number in its name: when they change, the documents move with
    // them. A folder of the new name that exists already is never merged into.
    if (!before.person.nachname.empty() || !before.kundennummer.isEmpty()) {
        const QString from =
            CustomerFolderPath(ToQ(before.person.nachname), ToQ(before.person.vorname), before.kundennummer);
        const QString to = CustomerFolderPath(nachname, vorname, now.kundennummer);
        if (!from.isEmpty() && from != to && QFileInfo(from).isDir() && !QFileInfo::exists(to))
            QDir().rename(from, to);
    }
    // A folder that cannot be made is no reason to keep the user from working: he sees it missing when
    // he looks for his documents.
    CreateCustomerFolder(nachname, vorname, now.kundennummer);
}

void CKundendatenPage::GiveBackReservedNumber()
{
    if (m_strReserved.IsEmpty())
        return;
    GiveBackKundennummer(m_strReserved);
    m_strReserved.Empty();
    m_bProvisional = false;
}

int CKundendatenPage::SaveOnClose()
{
    // A customer deleted elsewhere has nothing left to save, and the user has been told.
    if (m_bDone || m_bKundeGone || !GetWindow())
        return 1;
    if (IsModified()) {
        if (!ValidateKunde())
            return 0;
        // A customer deleted meanwhile has been reported by the save: asking again would change nothing.
        if (!m_bAbandoned && !SaveKunde() && !m_bKundeGone) {
            const bool isNew = m_nRowState == kRowStateNew;
            const QString question =
                isNew
                    ? QStringLiteral("Kunde konnte nicht angelegt werden! Fenster troztdem schliessn ?")
                    : QStringLiteral("Die Kundendaten konnten nicht gespeichert werden! Fenster trotzdem schliessen ?");
            if (Ask(GetWindow(), "nichtGespeichertBox", QMessageBox::Warning, question,
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return 0;
            m_bAbandoned = isNew;
        }
    }
    // A new customer who was never stored leaves his number to the next one.
    if (m_nRowState == kRowStateNew)
        GiveBackReservedNumber();
    m_bValidated = false;
    m_bDone = true;
    return 1;
}
