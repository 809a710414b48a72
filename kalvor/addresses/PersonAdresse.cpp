#include "kalvor/addresses/PersonAdresse.h"

#include "gui/DialogParts.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonPanel.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QGroupBox>
#include <QVBoxLayout>

SPersonAdresseFrames NewPersonAdresseFrames(QWidget* parent, const QString& personCaption)
{
    SPersonAdresseFrames frames;
    frames.personFrame = new QGroupBox(personCaption, parent);
    frames.personFrame->setObjectName("personendaten");
    frames.person = new CPersonPanel(frames.personFrame);
    (new QVBoxLayout(frames.personFrame))->addWidget(frames.person);

    frames.adresseFrame = new QGroupBox(QStringLiteral("Adresse"), parent);
    frames.adresseFrame->setObjectName("adresse");
    frames.adresse = new CAdressePanel(frames.adresseFrame);
    (new QVBoxLayout(frames.adresseFrame))->addWidget(frames.adresse);
    return frames;
}

int LoadPersonMitAdresse(QWidget* host, CPersonPanel& person, int pid)
{
    int adresseId = -1;
    CPersadrService personen;
    if (personen.LoadAdresseId(pid, &adresseId) != kResultOk)
        ShowReadError(host, personen.LastFailure());
    // The link shown is the link loaded: a save writes it only when the user chose another address.
    person.LoadPerson(pid, adresseId);
    return adresseId;
}

short SavePersonMitAdresse(CPersonPanel& person, CAdressePanel& adresse, EPersonAdresseGone* gone)
{
    EPersonAdresseGone found = EPersonAdresseGone::None;
    // The host's person first: when he went, his address most often went with him. His row is held until
    // the host's transaction ends, so a delete of him, or of the address he lives at (which takes his link
    // first), either ended before the looks below or waits until this save is over.
    if (person.GetPid() > 0 && !person.FoundByName()) {
        const short lock = CPersadrService().Lock(person.GetPid());
        if (lock == kResultNoData) {
            found = EPersonAdresseGone::Person;
        } else if (lock != kResultOk) {
            if (gone)
                *gone = found;
            return lock; // shown by the wrapper
        }
    }
    if (found == EPersonAdresseGone::None && adresse.LoadedRowGone())
        found = EPersonAdresseGone::Adresse;
    short code = kResultNoData;
    if (found == EPersonAdresseGone::None) {
        const int shown = adresse.GetAdresseId();
        if (shown > 0)
            adresse.UpdateAdresse(shown);
        else
            adresse.FindOrInsertAdresse();
        // The address went after the look above (it is checked again where it would be written).
        if (adresse.RowGone())
            found = EPersonAdresseGone::Adresse;
    }
    if (found == EPersonAdresseGone::None) {
        code = person.SavePerson(adresse.GetAdresseId());
        // Deleted after the look above: still nothing is made anew (the host rolls the address back).
        // The address the person was to be linked to counts the same.
        if (code == kResultNoData && person.AdresseGone())
            found = EPersonAdresseGone::Adresse;
        else if (code == kResultNoData && person.GetPid() > 0)
            found = EPersonAdresseGone::Person;
    }
    if (gone)
        *gone = found;
    // Another workstation gave the person another address meanwhile, and this user chose one too: the
    // stored address stays, and is the one shown. A row made for the refused link goes again: nobody
    // would use it.
    if (code == kResultOk && person.LinkConflicted()) {
        adresse.DropInsertedRow();
        adresse.LoadAdresse(person.GetAdresseId());
    }
    // The row this save moved the person off goes while nobody uses it (a host whose own row links it too
    // lets it go after writing that row). A link another workstation moved is that one's to tidy.
    if (code == kResultOk && !adresse.OwnerMoved() && person.LeftAdresseId() > 0)
        code = CAdressenService().DeleteUnused(person.LeftAdresseId());
    return code;
}

QString PersonAdresseGoneText(EPersonAdresseGone gone)
{
    if (gone == EPersonAdresseGone::Person)
        return QStringLiteral("Diese Person wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht.");
    if (gone == EPersonAdresseGone::Adresse)
        return QStringLiteral("Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht.");
    return {};
}

void ShowPersonAdresseGone(QWidget* parent, EPersonAdresseGone gone)
{
    if (gone == EPersonAdresseGone::Person)
        Ask(parent, "personGeloeschtBox", QMessageBox::Warning, PersonAdresseGoneText(gone), QMessageBox::Ok);
    else if (gone == EPersonAdresseGone::Adresse)
        Ask(parent, "adresseGeloeschtBox", QMessageBox::Warning, PersonAdresseGoneText(gone), QMessageBox::Ok);
}
