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
    person.LoadPerson(pid);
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
    return code;
}
