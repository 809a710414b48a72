#include "kalvor/customers/AdressdatenDlg.h"

#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/addresses/PersonPanel.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

CAdressdatenDlg::CAdressdatenDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("AdressdatenDlg");
    setWindowTitle(QStringLiteral("Adressdaten"));

    const SPersonAdresseFrames frames = NewPersonAdresseFrames(this, QStringLiteral("Personendaten"));
    m_person = frames.person;
    m_adresse = frames.adresse;

    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    auto* abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    auto* loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    connect(ok, &QPushButton::clicked, this, &CAdressdatenDlg::OnOK);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(loeschen, &QPushButton::clicked, this, &CAdressdatenDlg::OnLoeschen);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frames.personFrame);
    layout->addWidget(frames.adresseFrame);
    layout->addLayout(NewButtonRow({ok, nullptr, abbrechen, nullptr, loeschen}));
}

void CAdressdatenDlg::OnInitDialog()
{
    if (m_nPid > 0) {
        const int adresseId = LoadPersonMitAdresse(this, *m_person, m_nPid);
        if (adresseId > 0)
            m_adresse->LoadAdresse(adresseId);
        // The person's own link does not make his address shared with somebody else.
        m_adresse->SetOwner(SAdressOwner{m_nPid, -1, -1});
    }
    if (auto* anrede = m_person->findChild<QWidget*>("anrede"))
        anrede->setFocus();
}

void CAdressdatenDlg::CopyOutputs()
{
    const SPerson person = m_person->Person();
    m_strVorname = ToQ(person.vorname);
    if (!person.nachname.empty())
        m_strNachname = ToQ(person.nachname);
    m_strNamenszusatz = ToQ(person.namenszusatz);
    m_nPid = m_person->GetPid();
}

void CAdressdatenDlg::OnOK()
{
    // Without a surname no person can be stored: closing as if he were would lose what was typed.
    if (m_person->GetPid() <= 0 && ToQ(m_person->Person().nachname).trimmed().isEmpty()) {
        Ask(this, "nachnameBox", QMessageBox::Warning, QStringLiteral("Bitte Nachnamen angeben!"), QMessageBox::Ok);
        if (auto* nachname = m_person->findChild<QWidget*>("nachname"))
            nachname->setFocus();
        return;
    }

    const int pidBefore = m_person->GetPid();
    const int adresseBefore = m_adresse->GetAdresseId();
    short code = kResultOk;
    EPersonAdresseGone gone = EPersonAdresseGone::None;
    {
        CDbAction action(theDatabase);
        code = SavePersonMitAdresse(*m_person, *m_adresse, &gone);
        if (code == kResultOk && m_person->GetPid() <= 0)
            code = kResultNoData;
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
        ShowPersonAdresseGone(this, gone);
        return;
    }
    m_adresse->SetOwner(SAdressOwner{m_person->GetPid(), -1, -1});
    CopyOutputs();
    // Another workstation changed some of the fields meanwhile: the panels show what is stored, and the
    // dialog stays open for the user to see it.
    SEditConflicts conflicts = m_person->Conflicts();
    conflicts.Append(m_adresse->Conflicts());
    const bool moved = m_adresse->TellOwnerMoved(this);
    const bool kept = m_person->TellKeptFields(this);
    if (ShowEditConflicts(this, conflicts) || moved || kept)
        return;
    accept();
}

bool CAdressdatenDlg::DeleteKunden(int pid)
{
    CKundenService kunden;
    std::vector<int> customers;
    if (kunden.KundenOfPerson(pid, &customers) != kResultOk) {
        // Without knowing his customers the person must stay: they would be left without him.
        ShowReadError(this, kunden.LastFailure());
        return false;
    }
    if (customers.empty())
        return true;
    for (const int kdId : customers)
        emit AppEvents().KundeLoeschen(kdId);
    // The customer list reports its own failures; a customer still there keeps his person, or he would
    // drop out of the customer list with his contracts.
    std::vector<int> left;
    if (kunden.KundenOfPerson(pid, &left) != kResultOk || left.empty())
        return true;
    Ask(this, "kundeNichtGeloeschtBox", QMessageBox::Warning,
        QStringLiteral("Der Kunde dieser Person konnte nicht gelöscht werden. Die Person wurde nicht gelöscht."),
        QMessageBox::Ok);
    return false;
}

void CAdressdatenDlg::OnLoeschen()
{
    const int pid = m_person->GetPid();
    if (pid > 0 &&
        Ask(this, "loeschenBox", QMessageBox::Question,
            QStringLiteral("Wenn Sie diese Person löschen, steht Sie in in keiner anderen Maske mehr zur Verfügung! "
                           "Soll Sie trotzdem gelöscht werden? "),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        if (!DeleteKunden(pid))
            return;
        const short code = m_person->DeletePerson(pid);
        if (code != kResultOk && code != kResultNoData)
            return; // shown by the database wrappers; nothing was deleted
        m_person->ClearPerson();
    }

    // The address goes with the last one who used it.
    const int adresseId = m_adresse->GetAdresseId();
    if (adresseId > 0 && !CAdressenService().IsUsedByOthers(adresseId, SAdressOwner{})) {
        m_adresse->DeleteAdresse(adresseId);
        m_adresse->ClearAdresse();
    }
    CopyOutputs();
    accept();
}
