#include "kalvor/addresses/PersonAdresse.h"

#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonPanel.h"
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

short SavePersonMitAdresse(CPersonPanel& person, CAdressePanel& adresse)
{
    const int shown = adresse.GetAdresseId();
    if (shown > 0)
        adresse.UpdateAdresse(shown);
    else
        adresse.FindOrInsertAdresse();
    const int adresseId = adresse.GetAdresseId();

    short code = person.SavePerson(adresseId);
    if (code == kResultNoData && person.GetPid() > 0) {
        person.SetPid(-1);
        code = person.SavePerson(adresseId);
    }
    // Another workstation gave the person another address meanwhile, and this user chose one too: the
    // stored address stays, and is the one shown.
    if (code == kResultOk && person.LinkConflicted())
        adresse.LoadAdresse(person.GetAdresseId());
    return code;
}
