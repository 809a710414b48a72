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

// Within the host's transaction: saves the address (the row shown, else an identical or a new one) and
// the person linked to it. A person whose row was deleted meanwhile at another workstation is saved as a
// new one from what is shown. The person's link to the address is written only when it became another
// address than the one loaded; when another workstation linked another meanwhile, that one stays and the
// address panel shows it (the person panel's conflicts name "Adresse"). The person panel's code;
// afterwards the panels' ids name the rows to keep.
short SavePersonMitAdresse(CPersonPanel& person, CAdressePanel& adresse);
