#include "kalvor/customers/MitversichertePersonDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "gui/RefComboBox.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/addresses/PersonPanel.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/MitversicherteService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/data/ReferenzlistenService.h"
#include "kalvor/shell/ContractGoneBox.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace {
const char* const kPersonFamilienstaende[] = {"verheiratet", "ledig", "verwitwet", "dauernd getrennt lebend", "geschieden"};

// The first entry that begins with the stored text, ignoring case; -1 (no selection) for an empty text
// or one that no entry begins with.
int EntryBeginningWith(const QComboBox* list, const QString& stored)
{
    if (stored.isEmpty())
        return -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(stored, Qt::CaseInsensitive))
            return i;
    return -1;
}

// The text of the chosen entry; empty (stored as NULL) for no choice and for the empty entry.
std::string ChosenText(const QComboBox* list)
{
    return list->currentIndex() < 0 ? std::string() : ToSql(list->currentText());
}

} // namespace

CMitversichertePersonDlg::CMitversichertePersonDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("MitversichertePersonDlg");
    setWindowTitle(QStringLiteral("Mitversicherte Person, falls nicht Antragsteller"));

    m_versnummer = NewEdit(this, "versnummer");
    m_kundennr = NewEdit(this, "kundennr");
    // The numbers belong to the contract and the customer: the dialog shows them, it does not change them.
    m_versnummer->setEnabled(false);
    m_kundennr->setEnabled(false);

    const SPersonAdresseFrames frames = NewPersonAdresseFrames(this, QStringLiteral("PersonenDaten"));
    m_person = frames.person;
    m_adresse = frames.adresse;

    auto* zusatz = NewGroup(this, QStringLiteral("Zusatzdaten"), "zusatzdaten");
    m_familienstand = NewCombo<QComboBox>(zusatz, "familienstand");
    for (const char* entry : kPersonFamilienstaende)
        m_familienstand->addItem(ToQ(entry));
    m_familienstand->setCurrentIndex(-1);
    m_nationalitaet = NewCombo<CRefComboBox>(zusatz, "nationalitaet");
    m_arbeitsverhaeltnis = NewCombo<QComboBox>(zusatz, "arbeitsverhaeltnis");
    m_geburtstag = new CDateField(zusatz);
    m_geburtstag->setObjectName("geburtstag");
    m_gelBeruf = NewEdit(zusatz, "gelBeruf");
    m_derzBeruf = NewEdit(zusatz, "derzBeruf");
    m_branche = NewEdit(zusatz, "branche");
    m_funktion = NewEdit(zusatz, "funktion");
    m_konto = NewEdit(zusatz, "konto");
    m_blz = NewEdit(zusatz, "blz");
    m_bank = NewEdit(zusatz, "bank");

    CFormGrid grid = CFormGrid::On(zusatz);
    grid.AddColumns({{QStringLiteral("Familienstand"), m_familienstand},
                     {QStringLiteral("Nationalität"), m_nationalitaet},
                     {QStringLiteral("Arbeitsverhältnis"), m_arbeitsverhaeltnis},
                     {QStringLiteral("Geburtstag"), m_geburtstag}});
    grid.AddColumns({{QStringLiteral("Gelernter Beruf"), m_gelBeruf},
                     {QStringLiteral("Derzeitiger Beruf"), m_derzBeruf},
                     {QStringLiteral("Branche"), m_branche},
                     {QStringLiteral("Funktion"), m_funktion}});
    grid.AddColumns(
        {{QStringLiteral("Kontonr."), m_konto}, {QStringLiteral("BLZ"), m_blz}, {QStringLiteral("Bank"), m_bank, 2}});
    grid.SetColumnStretches({1, 1, 1, 1});

    QHBoxLayout* numbers = NewFieldStrip(this, {{QStringLiteral("Versicherungsscheinnr:"), m_versnummer},
                                                {QStringLiteral("Kundennr"), m_kundennr}});

    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    auto* cancel = NewButton(this, QStringLiteral("Cancel"), "cancel");
    connect(ok, &QPushButton::clicked, this, &CMitversichertePersonDlg::OnOK);
    connect(m_loeschen, &QPushButton::clicked, this, &CMitversichertePersonDlg::OnLoeschen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(numbers);
    layout->addWidget(frames.personFrame);
    layout->addWidget(frames.adresseFrame);
    layout->addWidget(zusatz);
    layout->addLayout(NewButtonRow({ok, nullptr, m_loeschen, nullptr, cancel}));
}

// ---------------------------------------------------------------------------------------------------------
// Loading

void CMitversichertePersonDlg::OnInitDialog()
{
    const int pid = FindRow();
    m_loeschen->setEnabled(m_nRowState == kRowStateExisting);
    LoadPerson(pid);
    FillLists();
    m_kundennr->setText(m_strKundennr);
    m_versnummer->setText(m_strVersnummer);
    if (m_nRowState == kRowStateExisting)
        LoadMitversicherte();
    m_loadedNationalitaet = m_nationalitaet->currentIndex();
    m_loadedArbeit = m_arbeitsverhaeltnis->currentIndex();
    m_loadedFamilie = m_familienstand->currentIndex();
    m_person->setFocus();
}

int CMitversichertePersonDlg::FindRow()
{
    m_nRowState = kRowStateNew;
    int pid = -1;
    if (iLbId > 0) {
        // A life contract has one co-insured person: its row is found by the contract.
        iMtId = -1;
    } else if (iMtId <= 0) {
        return pid;
    }
    const int asked = iMtId;
    bool found = false;
    CMitversicherteService service;
    if (service.Find(iVtId, iMtId, &found, &iMtId, &pid) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        iMtId = -1;
        return pid;
    }
    if (found)
        m_nRowState = kRowStateExisting;
    else if (asked > 0)
        iMtId = -1; // the slot's row is gone: saving makes a new one
    return pid;
}

void CMitversichertePersonDlg::LoadPerson(int pid)
{
    if (pid > 0) {
        m_adresse->LoadAdresse(LoadPersonMitAdresse(this, *m_person, pid));
        m_adresse->SetOwner(SAdressOwner{pid, -1, iMtId});
        return;
    }
    // A new co-insured person starts with the names the caller knows; a stored person of these names is
    // shown with his address. He stays one found by name: should the user change the names, saving
    // makes another person instead of renaming this one.
    const struct {
        const char* edit;
        const QString& text;
    } names[] = {{"vorname", m_strVorname}, {"namenszusatz", m_strNamenszusatz}, {"nachname", m_strNachname}};
    for (const auto& name : names)
        if (auto* edit = m_person->findChild<QLineEdit*>(name.edit))
            edit->setText(name.text);
    m_person->FindPerson();
    const int found = m_person->GetPid();
    if (found <= 0)
        return;
    const int adresseId = m_person->GetAdresseId();
    m_person->LoadPerson(found, adresseId);
    m_person->FindPerson();
    m_adresse->LoadAdresse(adresseId);
    m_adresse->SetOwner(SAdressOwner{found, -1, iMtId});
}

void CMitversichertePersonDlg::FillLists()
{
    // Failed reads of the reference lists are not shown: the lists keep their empty entry alone.
    m_arbeitsverhaeltnis->clear();
    m_arbeitsverhaeltnis->addItem(QString());
    CReferenzlistenService lists;
    std::vector<std::string> types;
    lists.Arbeitsverhaeltnisse(types);
    for (const std::string& type : types)
        m_arbeitsverhaeltnis->addItem(ToQ(type));
    m_arbeitsverhaeltnis->setCurrentIndex(-1);

    m_nationalitaet->Clear();
    std::vector<SReferenzEintrag> nations;
    lists.Nationalitaeten(nations);
    for (const SReferenzEintrag& nation : nations)
        m_nationalitaet->AddEntry(nation.id, ToQ(nation.text));
    m_nationalitaet->setCurrentIndex(0);
}

void CMitversichertePersonDlg::LoadMitversicherte()
{
    SMitversicherte row;
    bool found = false;
    CMitversicherteService service;
    if (service.Load(iMtId, row, &found) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        return;
    }
    if (!found)
        return;
    m_loaded = row;
    // The row keeps its own copies of the numbers; they replace what the caller passed.
    m_strKundennr = ToQ(row.kundennr);
    m_strVersnummer = ToQ(row.versnummer);
    m_kundennr->setText(m_strKundennr);
    m_versnummer->setText(m_strVersnummer);
    m_nationalitaet->SelectId(row.naId);
    m_konto->setText(ToQ(row.konto));
    m_blz->setText(ToQ(row.blz));
    m_bank->setText(ToQ(row.bank));
    m_geburtstag->SetDate(row.geburt);
    m_branche->setText(ToQ(row.branche));
    m_arbeitsverhaeltnis->setCurrentIndex(EntryBeginningWith(m_arbeitsverhaeltnis, ToQ(row.arbeit)));
    m_familienstand->setCurrentIndex(EntryBeginningWith(m_familienstand, ToQ(row.familie)));
    m_gelBeruf->setText(ToQ(row.gelBeruf));
    m_derzBeruf->setText(ToQ(row.derzBeruf));
    m_funktion->setText(ToQ(row.funktion));
}

// ---------------------------------------------------------------------------------------------------------
// Saving

void CMitversichertePersonDlg::OnOK()
{
    if (!m_geburtstag->IsValid()) {
        Ask(this, "geburtstagBox", QMessageBox::Warning,
            QStringLiteral("Bitte ein gültiges Geburtsdatum angeben (TT.MM.JJJJ)!"), QMessageBox::Ok);
        m_geburtstag->setFocus();
        return;
    }

    const int pidBefore = m_person->GetPid();
    const int adresseBefore = m_adresse->GetAdresseId();
    int mtId = iMtId;
    SMitversicherte now;
    SEditConflicts conflicts;
    CMitversicherteService service;
    short code = kResultOk;
    EPersonAdresseGone gone = EPersonAdresseGone::None;
    bool rowGone = false;
    bool contractGone = false;
    {
        CDbAction action(theDatabase);
        // The contract first: while its row is held nobody deletes it with its co-insured rows, and a
        // contract gone already gets no row, person or address written for it.
        if (iVtId > 0) {
            code = CVertragsdatenService().Lock(iVtId);
            contractGone = code == kResultNoData;
        }
        if (code == kResultOk)
            code = SavePersonMitAdresse(*m_person, *m_adresse, &gone);
        conflicts.Append(m_person->Conflicts());
        conflicts.Append(m_adresse->Conflicts());
        // Without a surname there is no person to store; the row is stored without one.
        if (code == kResultNoData && !contractGone && gone == EPersonAdresseGone::None && m_person->GetPid() <= 0)
            code = kResultOk;
        // After the person and the address: the row refers to their keys.
        now = Shown();

        const bool insert = m_nRowState == kRowStateNew;
        // A row deleted meanwhile (with its contract, or on its own) is not made anew: nothing is stored.
        // Nor is a row linked to an address deleted meanwhile.
        bool adresseGone = false;
        if (code == kResultOk && !insert) {
            code = service.Update(mtId, now, &m_loaded, &conflicts, &adresseGone);
            rowGone = code == kResultNoData && !adresseGone;
        }
        if (code == kResultOk && insert)
            code = service.Insert(now, &mtId, &adresseGone);
        if (adresseGone)
            gone = EPersonAdresseGone::Adresse;
        // The rows the person and this row moved off go while nobody else uses them.
        for (const int left : {m_adresse->OwnerMoved() ? -1 : m_person->LeftAdresseId(), insert ? -1 : m_loaded.id})
            if (code == kResultOk && left > 0 && left != now.id)
                code = CAdressenService().DeleteUnused(left);
        if (code == kResultOk)
            code = action.Commit();
    }
    if (code != kResultOk) {
        // Shown by the database wrappers; nothing was stored. The panels must not keep keys of rows that
        // the rollback took back, and the dialog stays open with what was typed.
        m_person->UndoSave();
        m_person->SetPid(pidBefore);
        m_adresse->UndoSave();
        m_adresse->SetAdresseId(adresseBefore);
        if (contractGone) {
            // Nothing of this dialog can be stored any more.
            TellContractGone(this, m_nKdId, iVtId);
            reject();
            return;
        }
        ShowPersonAdresseGone(this, gone);
        if (rowGone)
            Ask(this, "geloeschtBox", QMessageBox::Warning,
                QStringLiteral("Diese mitversicherte Person wurde inzwischen an einem anderen Arbeitsplatz "
                               "gel\u00F6scht."),
                QMessageBox::Ok);
        return;
    }

    if (m_nRowState == kRowStateNew)
        m_nInsertedMtId = mtId;
    iMtId = mtId;
    m_nRowState = kRowStateExisting;
    m_loaded = now;
    m_adresse->SetOwner(SAdressOwner{m_person->GetPid(), -1, iMtId});
    const SPerson person = m_person->Person();
    m_strVorname = ToQ(person.vorname);
    m_strNamenszusatz = ToQ(person.namenszusatz);
    m_strNachname = ToQ(person.nachname);
    const bool moved = m_adresse->TellOwnerMoved(this);
    const bool kept = m_person->TellKeptFields(this);
    if (!conflicts.Empty()) {
        // What this user typed into those fields is not stored: he sees the stored row and decides.
        LoadMitversicherte();
        ShowEditConflicts(this, conflicts);
        return;
    }
    if (moved || kept)
        return;
    accept();
}

void CMitversichertePersonDlg::reject()
{
    if (m_nInsertedMtId > 0) {
        // Under the contract's lock, as every save of its rows; a contract deleted meanwhile took the row.
        CDbAction action(theDatabase);
        short code = iVtId > 0 ? CVertragsdatenService().Lock(iVtId) : kResultOk;
        if (code == kResultOk)
            code = CMitversicherteService().Delete(m_nInsertedMtId);
        if (code == kResultOk && m_loaded.id > 0)
            code = CAdressenService().DeleteUnused(m_loaded.id);
        if (code == kResultOk || code == kResultNoData)
            action.Commit(); // a failed write has been shown by its wrapper
        m_nInsertedMtId = -1;
    }
    QDialog::reject();
}

SMitversicherte CMitversichertePersonDlg::Shown() const
{
    SMitversicherte row;
    row.iVtId = iVtId;
    row.iLbId = iLbId;
    row.kundennr = ToSql(m_strKundennr);
    row.versnummer = ToSql(m_strVersnummer);
    // A stored entry that the list does not offer any more shows no choice; it is overwritten only by
    // a choice of the user.
    const bool naChosen = m_nationalitaet->currentIndex() != m_loadedNationalitaet;
    const bool arbeitChosen = m_arbeitsverhaeltnis->currentIndex() != m_loadedArbeit;
    const bool familieChosen = m_familienstand->currentIndex() != m_loadedFamilie;
    row.naId = naChosen ? m_nationalitaet->SelectedId() : m_loaded.naId;
    row.arbeit = arbeitChosen ? ChosenText(m_arbeitsverhaeltnis) : m_loaded.arbeit;
    row.familie = familieChosen ? ChosenText(m_familienstand) : m_loaded.familie;
    row.konto = ToSql(m_konto->text());
    row.blz = ToSql(m_blz->text());
    row.bank = ToSql(m_bank->text());
    row.geburt = m_geburtstag->Date();
    row.branche = ToSql(m_branche->text());
    // 0 is "none" in the reference columns.
    row.pid = std::max(m_person->GetPid(), 0);
    row.id = std::max(m_adresse->GetAdresseId(), 0);
    row.gelBeruf = ToSql(m_gelBeruf->text());
    row.derzBeruf = ToSql(m_derzBeruf->text());
    row.funktion = ToSql(m_funktion->text());
    return row;
}

void CMitversichertePersonDlg::OnLoeschen()
{
    if (m_nRowState != kRowStateExisting || iMtId <= 0)
        return;
    if (Ask(this, "loeschenBox", QMessageBox::Question,
            QStringLiteral("Soll die mitversicherte Person aus diesem Vertrag gelöscht werden?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (CMitversicherteService().Delete(iMtId) != kResultOk)
        return; // shown by the database wrapper
    iMtId = -1;
    m_nRowState = kRowStateNew;
    m_strVorname.clear();
    m_strNamenszusatz.clear();
    m_strNachname.clear();
    accept();
}
