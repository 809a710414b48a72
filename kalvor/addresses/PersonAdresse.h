#pragma once
// A person with his postal address as the windows that edit both keep them (the customer data page, the
// address dialog, the co-insured person dialog): the person panel in a frame "personendaten" over the
// address panel in a frame "adresse", read and saved together. What differs between the hosts stays
// with them: where the frames go, which row owns the address, and what a save without a person means.
#include <QString>

class CAdressePanel;
class CPersonPanel;
class QGroupBox;
class QWidget;

// The two frames with their panels.
struct SPersonAdresseFrames {
    QGroupBox* personFrame = nullptr;
    CPersonPanel* person = nullptr;
    QGroupBox* adresseFrame = nullptr;
    CAdressePanel* adresse = nullptr;
};

// Makes the frames in parent, "personendaten" titled personCaption and "adresse" titled "Adresse"; the
// host lays them out.
SPersonAdresseFrames NewPersonAdresseFrames(QWidget* parent, const QString& personCaption);

// Loads person pid (> 0) into the panel and returns the address his row links to: 0 for none, -1 when
// the row is missing or the link could not be read (a failed read is shown over host).
int LoadPersonMitAdresse(QWidget* host, CPersonPanel& person, int pid);

// A row that a save found deleted meanwhile at another workstation.
enum class EPersonAdresseGone { None, Person, Adresse };

// Within the host's transaction: saves the address (the row shown, else an identical or a new one) and
// the person linked to it. The person's link to the address is written only when it became another
// address than the one loaded; when another workstation linked another meanwhile, that one stays and the
// address panel shows it (the person panel's conflicts name "Adresse"). The person panel's code;
// afterwards the panels' ids name the rows to keep.
//
// The person the host loaded, or the address row the panel loaded and still shows, that another
// workstation deleted meanwhile is never made anew from what is shown: nothing is written, the code is
// 100 and *gone (when given) names the row, for the host to roll back and then tell the user
// (ShowPersonAdresseGone: no box may wait inside the transaction).
short SavePersonMitAdresse(CPersonPanel& person, CAdressePanel& adresse, EPersonAdresseGone* gone = nullptr);

// The sentence that tells which row another workstation deleted (see below); empty for None.
QString PersonAdresseGoneText(EPersonAdresseGone gone);

// Tells the user over parent which row another workstation deleted: "Diese Person wurde inzwischen an
// einem anderen Arbeitsplatz gelöscht." ("personGeloeschtBox") or "Diese Adresse wurde inzwischen an
// einem anderen Arbeitsplatz gelöscht." ("adresseGeloeschtBox"); nothing for None.
void ShowPersonAdresseGone(QWidget* parent, EPersonAdresseGone gone);
