/*
 * Wraps a CPersonPanel in a window for editing one person: the panel reads and writes the row, the
 * dialog carries the pid in and the pid and texts out. A pid above 0 is loaded on opening. The
 * output texts are copies, so they do not follow the typing until a save goes through.
 */
#include "kalvor/addresses/PersonDlg.h"

#include "gui/QtText.h"
#include "kalvor/addresses/PersonPanel.h"
#include "kalvor/shell/EditConflictBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CPersonDlg::CPersonDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("PersonDlg");
    setWindowTitle(QStringLiteral("PERSON"));

    auto* frame = new QGroupBox(QStringLiteral("Personendaten"), this);
    frame->setObjectName("personendaten");
    m_panel = new CPersonPanel(frame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_panel);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("ok");
    auto* loeschen = new QPushButton(QStringLiteral("Löschen "), this);
    loeschen->setObjectName("loeschen");
    // Otherwise Enter could press one of these buttons, as QDialog makes its push buttons
    // auto-default.
    for (QPushButton* button : {ok, loeschen})
        button->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CPersonDlg::OnOK);
    connect(loeschen, &QPushButton::clicked, this, &CPersonDlg::OnLoeschen);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch();
    buttons->addWidget(loeschen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
}

void CPersonDlg::OnInitDialog()
{
    if (m_nPid > 0)
        m_panel->LoadPerson(m_nPid);
    CopyOutputs();
    // The panel's edits are private, so the field is reached by its object name; renaming it there
    // breaks this line.
    m_panel->findChild<QWidget*>("anrede")->setFocus();
}

void CPersonDlg::CopyOutputs()
{
    const SPerson person = m_panel->Person();
    m_strNachname = ToQ(person.nachname);
    m_strVorname = ToQ(person.vorname);
    m_strAnrede = ToQ(person.anrede);
    m_strNamenszusatz = ToQ(person.namenszusatz);
    m_strTelefonGesch = ToQ(person.telefonGesch);
}

void CPersonDlg::OnOK()
{
    // Code 100 passes too: OK with no last name on a new person stores nothing and closes with pid
    // -1.
    const short code = m_panel->SavePerson();
    if (code != kResultOk && code != kResultNoData)
        return; // shown by the database wrappers; the input stays for another try or a cancel
    m_nPid = m_panel->GetPid();
    // Called before the test below, whose || would skip it after a conflict.
    const bool kept = m_panel->TellKeptFields(this);
    if (ShowEditConflicts(this, m_panel->Conflicts()) || kept)
        return; // the panel shows what is stored in those fields; the user decides again
    CopyOutputs();
    accept();
}

void CPersonDlg::OnLoeschen()
{
    // This pid may also come from the panel's lookup by name, not just from the caller.
    if (m_panel->GetPid() > 0)
        m_panel->DeletePerson(m_panel->GetPid());
    m_strNachname.clear();
    m_nPid = m_panel->GetPid();
    accept();
}
