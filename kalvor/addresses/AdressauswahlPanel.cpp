#include "kalvor/addresses/AdressauswahlPanel.h"

#include "gui/DialogParts.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/addresses/PersonDlg.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

template <class Map>
int CAdressauswahlPanel::Lookup(const Map& map, int key, int none)
{
    const auto found = map.find(key);
    return found == map.end() ? none : found->second;
}

CAdressauswahlPanel::CAdressauswahlPanel(QWidget* parent, CAppDatabase& db)
    : QWidget(parent)
    , m_db(db)
{
    setObjectName("AdressauswahlPanel");
    IgnoreEnterKey(this);

    m_privat = new QRadioButton(QStringLiteral("Privat"), this);
    m_privat->setObjectName("privat");
    m_firma = new QRadioButton(QStringLiteral("Firma"), this);
    m_firma->setObjectName("firma");
    m_personen = new QComboBox(this);
    m_personen->setObjectName("personen");
    m_firmen = new QComboBox(this);
    m_firmen->setObjectName("firmen");
    m_personenLabel = new QLabel(QStringLiteral("Personen"), this);
    m_personenLabel->setObjectName("personenLabel");
    m_personenLabel->setBuddy(m_personen);
    m_firmenLabel = new QLabel(QStringLiteral("Firmen"), this);
    m_firmenLabel->setObjectName("firmenLabel");
    m_firmenLabel->setBuddy(m_firmen);
    // The lists keep their width whatever names are stored: a long name is cut off with "..." instead
    // of widening the panel and the dialog that holds it.
    for (QComboBox* list : {m_personen, m_firmen}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(24);
        list->view()->setTextElideMode(Qt::ElideRight);
    }

    auto* frame = new QGroupBox(QStringLiteral("gewählte Adresse"), this);
    frame->setObjectName("gewaehlteAdresse");
    m_adresse = new CAdressePanel(frame, db);
    (new QVBoxLayout(frame))->addWidget(m_adresse);

    auto* neuePerson = new QPushButton(QStringLiteral("Neue Person"), this);
    neuePerson->setObjectName("neuePerson");
    auto* neueFirma = new QPushButton(QStringLiteral("Neue Firma"), this);
    neueFirma->setObjectName("neueFirma");
    for (QPushButton* button : {neuePerson, neueFirma})
        button->setAutoDefault(false);

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_privat);
    kinds->addWidget(m_firma);
    kinds->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(m_personenLabel, 0, 0);
    lists->addWidget(m_firmenLabel, 0, 1);
    lists->addWidget(m_personen, 1, 0);
    lists->addWidget(m_firmen, 1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(neuePerson);
    buttons->addWidget(neueFirma);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(kinds);
    layout->addLayout(lists);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // Only what the user does is a choice: the lists are also filled and selected by the panel itself.
    connect(m_privat, &QRadioButton::clicked, this, &CAdressauswahlPanel::OnPrivat);
    connect(m_firma, &QRadioButton::clicked, this, &CAdressauswahlPanel::OnFirma);
    connect(m_firmen, &QComboBox::activated, this, &CAdressauswahlPanel::OnSelchangeFirma);
    connect(m_personen, &QComboBox::activated, this, &CAdressauswahlPanel::OnSelchangePerson);
    connect(neuePerson, &QPushButton::clicked, this, &CAdressauswahlPanel::OnNeuePerson);
    connect(neueFirma, &QPushButton::clicked, this, &CAdressauswahlPanel::OnNeueFirma);

    FillLists();
    SetKind(kPrivat);
}

int CAdressauswahlPanel::GetId() const
{
    return m_adresse->GetAdresseId();
}

// ---------------------------------------------------------------------------------------------------------
// The lists

void CAdressauswahlPanel::FillLists()
{
    m_firmen->clear();
    m_fidAt.clear();
    m_indexOfFid.clear();
    m_adresseOfFid.clear();
    m_firmen->addItem(QString());
    std::vector<SFirmenEintrag> companies;
    CFirmenService firmen(m_db);
    if (firmen.ListAll(companies) != kResultOk)
        ShowReadError(this, firmen.LastFailure());
    for (const SFirmenEintrag& company : companies) {
        const int index = m_firmen->count();
        m_firmen->addItem(ToQ(company.text));
        m_fidAt[index] = company.fid;
        m_indexOfFid[company.fid] = index;
        if (company.id > 0)
            m_adresseOfFid[company.fid] = company.id;
    }
    m_firmen->setCurrentIndex(-1);

    // The persons are read even when the companies could not be.
    m_personen->clear();
    m_pidAt.clear();
    m_indexOfPid.clear();
    m_adresseOfPid.clear();
    m_firmaOfPid.clear();
    m_personen->addItem(QString());
    std::vector<SPersonEintrag> persons;
    CPersadrService personen(m_db);
    if (personen.ListPersonen(-1, persons) != kResultOk)
        ShowReadError(this, personen.LastFailure());
    for (const SPersonEintrag& person : persons)
        AddPerson(person, person.fid);
    m_personen->setCurrentIndex(-1);
}

void CAdressauswahlPanel::FillFirmenPersonen(int fid)
{
    m_personen->clear();
    m_pidAt.clear();
    m_indexOfPid.clear();
    m_personen->addItem(QString());
    std::vector<SPersonEintrag> persons;
    CPersadrService personen(m_db);
    if (personen.ListPersonen(fid, persons) != kResultOk)
        ShowReadError(this, personen.LastFailure());
    for (const SPersonEintrag& person : persons)
        AddPerson(person, fid);
    m_personen->setCurrentIndex(-1);
}

void CAdressauswahlPanel::AddPerson(const SPersonEintrag& person, int company)
{
    const int pid = person.pid;
    if (pid == 0)
        return;
    // "[Zusatz] Nachname, Vorname", trimmed so that a person without suffix does not begin with a blank.
    const QString entry = (ToQ(person.namenszusatz) + QLatin1Char(' ') + ToQ(person.nachname) + QStringLiteral(", ") +
                          ToQ(person.vorname))
                             .trimmed();
    const int index = m_personen->count();
    m_personen->addItem(entry);
    m_pidAt[index] = pid;
    m_indexOfPid[pid] = index;
    if (const int id = person.id; id > 0)
        m_adresseOfPid[pid] = id;
    else
        m_adresseOfPid.erase(pid);
    if (company != 0)
        m_firmaOfPid[pid] = company;
    else
        m_firmaOfPid.erase(pid);
}

bool CAdressauswahlPanel::SelectPerson(int pid)
{
    const int index = pid > 0 ? Lookup(m_indexOfPid, pid) : -1;
    m_personen->setCurrentIndex(index);
    return index >= 0;
}

bool CAdressauswahlPanel::SelectFirma(int fid)
{
    const int index = fid > 0 ? Lookup(m_indexOfFid, fid) : -1;
    m_firmen->setCurrentIndex(index);
    return index >= 0;
}

void CAdressauswahlPanel::FillEmpfaengerListen()
{
    const int pid = m_pid;
    const int fid = m_fid;
    FillLists();
    if (m_kind == kFirma) {
        if (fid > 0 && SelectFirma(fid)) {
            FillFirmenPersonen(fid);
            m_pid = SelectPerson(pid) ? pid : -1;
        } else {
            m_fid = -1;
            m_pid = -1;
            m_personen->clear();
        }
    } else {
        m_pid = SelectPerson(pid) ? pid : -1;
    }
    SetKind(m_kind);
}

// ---------------------------------------------------------------------------------------------------------
// Showing a recipient

void CAdressauswahlPanel::SetKind(int kind)
{
    m_kind = kind;
    m_privat->setChecked(kind == kPrivat);
    m_firma->setChecked(kind == kFirma);
    const bool firma = kind == kFirma;
    m_firmen->setEnabled(firma);
    m_firmenLabel->setEnabled(firma);
    const bool persons = !firma || m_fid > 0;
    m_personen->setEnabled(persons);
    m_personenLabel->setEnabled(persons);
}

void CAdressauswahlPanel::ShowFirma(int fid, int pid)
{
    m_fid = SelectFirma(fid) ? fid : -1;
    m_pid = -1;
    if (m_fid <= 0) {
        m_personen->clear();
        m_adresse->ClearAdresse();
        SetKind(kFirma);
        return;
    }
    m_adresse->LoadAdresse(Lookup(m_adresseOfFid, fid));
    FillFirmenPersonen(fid);
    if (pid > 0 && SelectPerson(pid))
        m_pid = pid;
    SetKind(kFirma);
}

void CAdressauswahlPanel::SelectEmpfaenger(int pid, int fid)
{
    if (fid > 0) {
        ShowFirma(fid, pid);
        return;
    }
    m_fid = -1;
    m_firmen->setCurrentIndex(-1);
    m_adresse->ClearAdresse();
    // The person list may hold a company's persons from an earlier choice.
    if (m_kind == kFirma)
        FillLists();
    m_pid = SelectPerson(pid) ? pid : -1;
    if (m_pid > 0)
        m_adresse->LoadAdresse(Lookup(m_adresseOfPid, m_pid));
    SetKind(kPrivat);
}

// ---------------------------------------------------------------------------------------------------------
// What the user does

void CAdressauswahlPanel::OnPrivat()
{
    if (m_kind == kPrivat)
        return; // a click on the kind already shown changes nothing
    // The lists start anew without selection: the company and the person chosen before go with them, so
    // that nobody is stored as the recipient whom the panel no longer shows.
    m_fid = -1;
    m_pid = -1;
    FillLists();
    m_adresse->ClearAdresse();
    SetKind(kPrivat);
}

void CAdressauswahlPanel::OnFirma()
{
    if (m_kind == kFirma)
        return;
    // A person chosen as a private recipient brings his company along.
    const int pid = m_pid;
    const int company = pid > 0 ? Lookup(m_firmaOfPid, pid, 0) : 0;
    FillLists();
    if (company > 0) {
        ShowFirma(company, pid);
        return;
    }
    m_fid = -1;
    m_pid = -1;
    m_personen->clear();
    m_adresse->ClearAdresse();
    SetKind(kFirma);
}

void CAdressauswahlPanel::OnSelchangeFirma(int index)
{
    const int fid = Lookup(m_fidAt, index);
    if (fid > 0 && fid == m_fid)
        return; // the same company again: its person and a corrected address stay
    if (fid <= 0) {
        m_fid = -1;
        m_pid = -1;
        m_personen->clear();
        m_adresse->ClearAdresse();
        SetKind(kFirma);
        return;
    }
    ShowFirma(fid, -1);
}

void CAdressauswahlPanel::OnSelchangePerson(int index)
{
    const int pid = Lookup(m_pidAt, index);
    if (pid > 0 && pid == m_pid)
        return; // the same person again: a corrected address stays
    m_pid = pid > 0 ? pid : -1;
    if (m_kind == kFirma) {
        // The letter goes to the company: its address stays, with or without one of its persons.
        return;
    }
    m_fid = -1;
    m_firmen->setCurrentIndex(-1);
    m_adresse->LoadAdresse(m_pid > 0 ? Lookup(m_adresseOfPid, m_pid) : -1);
    SetKind(kPrivat);
}

void CAdressauswahlPanel::OnNeuePerson()
{
    CPersonDlg dlg;
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int pid = dlg.m_nPid;
    if (pid <= 0) {
        FillEmpfaengerListen();
        return;
    }
    // The new person joins the full list and is the chosen one; a company chosen before stays.
    const int fid = m_fid;
    FillLists();
    if (fid > 0)
        SelectFirma(fid);
    m_fid = fid > 0 && m_firmen->currentIndex() >= 0 ? fid : -1;
    m_pid = SelectPerson(pid) ? pid : -1;
    // A person found by his name may have an address already: then that is his.
    if (m_kind == kPrivat && m_pid > 0) {
        const int id = Lookup(m_adresseOfPid, m_pid);
        if (id > 0)
            m_adresse->LoadAdresse(id);
    }
    SetKind(m_kind);
    if (m_kind == kFirma) {
        m_personen->setEnabled(true);
        m_personenLabel->setEnabled(true);
    }
}

void CAdressauswahlPanel::OnNeueFirma()
{
    if (RunDialog(FirmenDlgRequest{}) != QDialog::Accepted)
        return;
    FillEmpfaengerListen();
}

// ---------------------------------------------------------------------------------------------------------
// The host's save

short CAdressauswahlPanel::SaveEmpfaengerAdresse(SEditConflicts* conflicts)
{
    m_adresseGone = false;
    m_empfaengerGone = EEmpfaengerGone::None;
    m_leftAdresseId = -1;
    if (!HasEmpfaenger())
        return kResultNoData;
    // The recipient's own link does not make the address shared; anybody else's does, and then the
    // shown address is stored as a row of its own (or found) instead of changing theirs.
    m_adresse->SetOwner(m_fid > 0 ? SAdressOwner{-1, m_fid, -1} : SAdressOwner{m_pid, -1, -1});
    const int shown = m_adresse->GetAdresseId();
    // The recipient's link as the lists read it: the same address again is no change of the link, and
    // writing it would undo an address another workstation gave the recipient meanwhile.
    const int linked = std::max(m_fid > 0 ? Lookup(m_adresseOfFid, m_fid) : Lookup(m_adresseOfPid, m_pid), 0);
    short code = kResultOk;
    SEditConflicts link;
    {
        CDbAction action(m_db);
        // The recipient's link is held and compared with the one the lists read before any row is made or
        // linked: an address typed over one another workstation replaced meanwhile is neither stored nor
        // linked (it would stay a row that nobody uses), and the user is told.
        const bool writes = !m_adresse->Adresse().IsEmpty() && !(shown == linked && m_adresse->ShowsLoadedRow());
        int stored = -1;
        if (writes) {
            const short lock = CAdressenService(m_db).LockOwner(m_fid > 0 ? SAdressOwner{-1, m_fid, -1}
                                                                           : SAdressOwner{m_pid, -1, -1},
                                                                 &stored);
            if (lock != kResultOk && lock != kResultNoData) {
                m_adresse->SetAdresseId(shown);
                return lock; // shown by the wrapper
            }
            if (lock == kResultNoData)
                return EmpfaengerGone(shown);
        }
        // A link reset because its address was deleted is told as that, by the save below.
        if (stored >= 0 && stored != linked && !m_adresse->LoadedRowGone()) {
            // The other workstation linked the address this user typed, as he typed it: what he wanted is
            // stored, and nothing is his to be told.
            SAdresse other;
            bool found = false;
            const bool asTyped = stored > 0 &&
                                 CAdressenService(m_db).Load(stored, other, &found) == kResultOk && found &&
                                 other == m_adresse->Adresse();
            code = action.Commit();
            if (code != kResultOk)
                return code;
            if (!asTyped)
                link = SEditConflicts{{"id"}, {"Adresse"}};
            m_adresse->LoadAdresse(stored);
            auto& links = m_fid > 0 ? m_adresseOfFid : m_adresseOfPid;
            if (stored > 0)
                links[m_fid > 0 ? m_fid : m_pid] = stored;
            else
                links.erase(m_fid > 0 ? m_fid : m_pid);
            if (conflicts)
                conflicts->Append(link);
            else
                ShowEditConflicts(this, link);
            return kResultOk;
        }
        if (shown > 0)
            m_adresse->UpdateAdresse(shown);
        else
            m_adresse->FindOrInsertAdresse();
        const int id = m_adresse->GetAdresseId();
        if (m_adresse->RowGone()) {
            // The address shown was deleted at another workstation: neither it nor a link is written.
            action.Commit();
            m_adresse->UndoSave();
            m_adresse->SetAdresseId(shown);
            m_adresseGone = true;
            return kResultNoData;
        }
        if (m_adresse->OwnerMoved()) {
            // Another workstation gave the recipient the address the panel shows now: the one typed over
            // his old one was not stored, and that is the link's conflict.
            link = SEditConflicts{{"id"}, {"Adresse"}};
        } else if (id > 0 && id != linked) {
            bool adresseGone = false;
            const short linkCode = m_fid > 0
                                       ? CFirmenService(m_db).LinkAdresse(m_fid, id, linked, &link, &adresseGone)
                                       : CPersadrService(m_db).LinkAdresse(m_pid, id, linked, &link, &adresseGone);
            if (adresseGone) {
                // The address found for what is shown was deleted at another workstation meanwhile: the
                // recipient is not linked to it, and keeps the address he had.
                action.Commit();
                m_adresse->UndoSave();
                m_adresse->SetAdresseId(shown);
                m_adresseGone = true;
                return kResultNoData;
            }
            if (linkCode == kResultNoData) {
                m_adresse->UndoSave();
                return EmpfaengerGone(shown);
            }
            if (!link.Empty())
                m_adresse->LoadAdresse(StoredLink());
            else if (linkCode == kResultOk && linked > 0)
                m_leftAdresseId = linked;
            // The row the recipient moved off goes with this save while nobody else uses it; a host's
            // entry that still links it lets it go after writing its own row.
            if (linkCode == kResultOk && m_leftAdresseId > 0) {
                const short left = CAdressenService(m_db).DeleteUnused(m_leftAdresseId);
                if (left != kResultOk) {
                    m_adresse->SetAdresseId(shown);
                    return left; // shown by the wrapper
                }
            }
        }
        code = action.Commit();
    }
    if (code != kResultOk) {
        // Nothing was stored: the panel must not keep the key of a row that the rollback took back.
        m_adresse->SetAdresseId(shown);
        return code;
    }
    auto& links = m_fid > 0 ? m_adresseOfFid : m_adresseOfPid;
    const int key = m_fid > 0 ? m_fid : m_pid;
    if (const int id = m_adresse->GetAdresseId(); id > 0)
        links[key] = id;
    else if (!link.Empty())
        links.erase(key); // another workstation took the recipient's address away
    // The panel shows what is stored in the fields and the link another workstation changed meanwhile.
    SEditConflicts changed = m_adresse->Conflicts();
    changed.Append(link);
    if (conflicts)
        conflicts->Append(changed);
    else
        ShowEditConflicts(this, changed);
    return kResultOk;
}

short CAdressauswahlPanel::EmpfaengerGone(int shown)
{
    // Nothing of the save is committed: an address typed for him would stay a row nobody uses.
    m_empfaengerGone = m_fid > 0 ? EEmpfaengerGone::Firma : EEmpfaengerGone::Person;
    m_adresse->SetAdresseId(shown);
    return kResultNoData;
}

QString CAdressauswahlPanel::GoneText() const
{
    if (m_empfaengerGone == EEmpfaengerGone::Firma)
        return QStringLiteral("Diese Firma wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht.");
    if (m_empfaengerGone == EEmpfaengerGone::Person)
        return PersonAdresseGoneText(EPersonAdresseGone::Person);
    return m_adresseGone ? PersonAdresseGoneText(EPersonAdresseGone::Adresse) : QString();
}

void CAdressauswahlPanel::TellGone(QWidget* parent) const
{
    if (m_empfaengerGone == EEmpfaengerGone::Firma)
        Ask(parent, "firmaGeloeschtBox", QMessageBox::Warning, GoneText(), QMessageBox::Ok);
    else if (m_empfaengerGone == EEmpfaengerGone::Person)
        ShowPersonAdresseGone(parent, EPersonAdresseGone::Person);
    else if (m_adresseGone)
        ShowPersonAdresseGone(parent, EPersonAdresseGone::Adresse);
}

int CAdressauswahlPanel::StoredLink()
{
    if (m_fid > 0) {
        SFirmendaten firma;
        bool found = false;
        return CFirmenService(m_db).Load(m_fid, firma, &found) == kResultOk && found ? firma.id : -1;
    }
    int id = -1;
    CPersadrService(m_db).LoadAdresseId(m_pid, &id);
    return id;
}
