#include "kalvor/addresses/PersonPanel.h"

#include "gui/AutoCompleteEdit.h"
#include "gui/DialogParts.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>

namespace {

std::string EditText(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

template <class Edit>
Edit* NewEdit(QWidget* parent, const char* name)
{
    auto* edit = new Edit(parent);
    edit->setObjectName(name);
    return edit;
}

// The text fields as their labels name them.
struct STextField {
    std::string SPerson::*text;
    const char* label;
};
constexpr STextField kTextFields[] = {
    {&SPerson::anrede, "Anrede"},
    {&SPerson::vorname, "Vorname"},
    {&SPerson::namenszusatz, "Zusatz"},
    {&SPerson::nachname, "Nachname"},
    {&SPerson::telefonPriv, "Telefon Privat"},
    {&SPerson::telefonGesch, "Telefon Firma"},
    {&SPerson::handy, "Handy"},
    {&SPerson::fax, "Fax"},
    {&SPerson::eMail, "email"},
};

// Whether the user typed a value other than the stored one (both filled; the names compare case-free).
bool TypedOver(const std::string& typed, const std::string& stored)
{
    return !typed.empty() && !stored.empty() &&
           QString::fromStdString(typed).compare(QString::fromStdString(stored), Qt::CaseInsensitive) != 0;
}

QLabel* NewLabel(QWidget* parent, const char* text, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

CPersonPanel::CPersonPanel(QWidget* parent, CAppDatabase& db)
    : QWidget(parent)
    , m_service(db)
    , m_anrede(NewEdit<CAutoCompleteEdit>(this, "anrede"))
    , m_vorname(NewEdit<CAutoCompleteEdit>(this, "vorname"))
    , m_namenszusatz(NewEdit<CAutoCompleteEdit>(this, "namenszusatz"))
    , m_nachname(NewEdit<CAutoCompleteEdit>(this, "nachname"))
    , m_telefonPriv(NewEdit<QLineEdit>(this, "telefonPriv"))
    , m_telefonGesch(NewEdit<QLineEdit>(this, "telefonGesch"))
    , m_handy(NewEdit<QLineEdit>(this, "handy"))
    , m_fax(NewEdit<QLineEdit>(this, "fax"))
    , m_eMail(NewEdit<QLineEdit>(this, "eMail"))
{
    setObjectName("PersonPanel");
    IgnoreEnterKey(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(NewLabel(this, "Anrede", m_anrede), 0, 0);
    grid->addWidget(m_anrede, 1, 0);
    grid->addWidget(NewLabel(this, "Vorname", m_vorname), 2, 0);
    grid->addWidget(NewLabel(this, "Zusatz", m_namenszusatz), 2, 1);
    grid->addWidget(NewLabel(this, "Nachname", m_nachname), 2, 2);
    grid->addWidget(m_vorname, 3, 0);
    grid->addWidget(m_namenszusatz, 3, 1);
    grid->addWidget(m_nachname, 3, 2);
    grid->addWidget(NewLabel(this, "Telefon Privat", m_telefonPriv), 4, 0);
    grid->addWidget(NewLabel(this, "Telefon Firma", m_telefonGesch), 4, 1);
    grid->addWidget(NewLabel(this, "Handy", m_handy), 4, 2);
    grid->addWidget(m_telefonPriv, 5, 0);
    grid->addWidget(m_telefonGesch, 5, 1);
    grid->addWidget(m_handy, 5, 2);
    grid->addWidget(NewLabel(this, "Fax", m_fax), 6, 0);
    grid->addWidget(NewLabel(this, "email", m_eMail), 6, 1, 1, 2);
    grid->addWidget(m_fax, 7, 0);
    grid->addWidget(m_eMail, 7, 1, 1, 2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);

    for (QLineEdit* edit : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        connect(edit, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    m_vorname->installEventFilter(this);
    m_nachname->installEventFilter(this);
    m_namenszusatz->installEventFilter(this);

    std::vector<SPerson> names;
    if (m_service.LoadNames(names) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    QStringList anreden, vornamen, nachnamen, zusaetze;
    for (const SPerson& row : names) {
        anreden << ToQ(row.anrede);
        vornamen << ToQ(row.vorname);
        nachnamen << ToQ(row.nachname);
        zusaetze << ToQ(row.namenszusatz);
    }
    m_anrede->AddSuggestions(anreden);
    m_vorname->AddSuggestions(vornamen);
    m_nachname->AddSuggestions(nachnamen);
    m_namenszusatz->AddSuggestions(zusaetze);
}

SPerson CPersonPanel::Person() const
{
    return SPerson{EditText(m_anrede), EditText(m_vorname), EditText(m_nachname), EditText(m_namenszusatz), EditText(m_telefonPriv),
                   EditText(m_telefonGesch), EditText(m_fax), EditText(m_eMail), EditText(m_handy)};
}

void CPersonPanel::ShowPerson(const SPerson& person)
{
    m_anrede->setText(ToQ(person.anrede));
    m_vorname->setText(ToQ(person.vorname));
    m_nachname->setText(ToQ(person.nachname));
    m_namenszusatz->setText(ToQ(person.namenszusatz));
    m_telefonPriv->setText(ToQ(person.telefonPriv));
    m_telefonGesch->setText(ToQ(person.telefonGesch));
    m_fax->setText(ToQ(person.fax));
    m_eMail->setText(ToQ(person.eMail));
    m_handy->setText(ToQ(person.handy));
}

void CPersonPanel::SetPid(int pid)
{
    m_pid = pid;
    m_foundByName = false;
}

bool CPersonPanel::FillEmptyFields(int pid, int adresseId)
{
    m_unseenStored.clear();
    SPerson stored;
    bool found = false;
    if (m_service.Load(pid, stored, &found) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return false;
    }
    if (!found)
        return false;
    m_loaded = stored;
    m_loadedPid = pid;
    m_loadedAdresseId = adresseId;
    const SPerson shown = Person();
    SPerson merged = shown;
    for (const STextField& field : kTextFields)
        if ((merged.*field.text).empty())
            merged.*field.text = stored.*field.text;
    ShowPerson(merged);
    return true;
}

void CPersonPanel::LoadPerson(int pid, int adresseId)
{
    SetPid(pid);
    // The link is part of what a save compares with: a host that did not read it leaves it to the panel.
    if (adresseId < 0)
        m_service.LoadAdresseId(pid, &adresseId);
    FillEmptyFields(pid, adresseId);
}

short CPersonPanel::SavePerson(int adresseId)
{
    m_adresseGone = false;
    // A person found by name is looked up again: the names may have changed since, and then they
    // belong to somebody else, or to nobody yet. The lookup also brings the found person's own address,
    // so that a person who is not found is never linked to the address of the one found before.
    if (m_pid <= 0 || m_foundByName)
        FindPerson();
    if (adresseId > 0)
        m_adresseId = adresseId;
    if (m_pid > 0)
        return UpdatePerson(m_pid);
    return InsertPerson();
}

bool CPersonPanel::LinkConflicted() const
{
    const std::vector<std::string>& columns = m_conflicts.columns;
    return std::find(columns.begin(), columns.end(), "id") != columns.end();
}

void CPersonPanel::UndoSave()
{
    m_loaded = m_loadedBeforeSave;
    m_loadedPid = m_loadedPidBeforeSave;
    m_loadedAdresseId = m_loadedAdresseIdBeforeSave;
    m_leftAdresseId = -1;
}

short CPersonPanel::UpdatePerson(int pid)
{
    m_conflicts = {};
    m_keptFields.clear();
    m_leftAdresseId = -1;
    m_loadedBeforeSave = m_loaded;
    m_loadedPidBeforeSave = m_loadedPid;
    m_loadedAdresseIdBeforeSave = m_loadedAdresseId;
    SPerson now = Person();
    if (pid != m_loadedPid) {
        // A person found by his names only now, whose row the panel never read: his row and his link as
        // they are stored now are what the save goes over, so that it is checked like any other. The user
        // never saw that row, so what the panel holds only fills its empty fields: a field left empty
        // here, or typed without knowing what was stored, erases nothing. A value typed over a stored one
        // is named to the user (TellKeptFields), so that it is not dropped without a word.
        SPerson stored;
        bool found = false;
        int link = -1;
        short code = m_service.Load(pid, stored, &found);
        if (code == kResultOk)
            code = m_service.LoadAdresseId(pid, &link);
        if (code != kResultOk) {
            ShowReadError(this, m_service.LastFailure());
            return code;
        }
        if (!found)
            return kResultNoData;
        m_loaded = stored;
        m_loadedPid = pid;
        m_loadedAdresseId = link;
        for (const STextField& field : kTextFields) {
            const std::string& kept = stored.*field.text;
            if (kept.empty())
                continue;
            if (TypedOver(now.*field.text, kept))
                m_keptFields.push_back(field.label);
            now.*field.text = kept;
        }
        ShowPerson(now);
    } else if (m_foundByName && !m_unseenStored.empty()) {
        // Found by his names when the name field was left: his row was read then, but a field where the user
        // had already typed kept showing what he typed, so the stored value was never on the screen. Typed
        // over unseen, it is no change of his: the stored value stays, and the user is told.
        for (const STextField& field : kTextFields) {
            const bool unseen = std::find(m_unseenStored.begin(), m_unseenStored.end(), field.text) !=
                                m_unseenStored.end();
            if (unseen && TypedOver(now.*field.text, m_loaded.*field.text)) {
                m_keptFields.push_back(field.label);
                now.*field.text = m_loaded.*field.text;
            }
        }
        ShowPerson(now);
    }
    // What the screen shows from here on is what the user decides on.
    m_unseenStored.clear();
    const short code =
        m_service.Update(pid, now, m_loaded, m_adresseId, m_loadedAdresseId, &m_conflicts, &m_adresseGone);
    if (code != kResultOk)
        return code;
    if (!LinkConflicted() && m_adresseId > 0 && m_loadedAdresseId > 0 && m_adresseId != m_loadedAdresseId)
        m_leftAdresseId = m_loadedAdresseId;
    m_loaded = now;
    if (m_adresseId > 0)
        m_loadedAdresseId = m_adresseId;
    if (!m_conflicts.Empty()) {
        // The user sees what is stored in the fields he could not save, and the address another
        // workstation linked.
        SPerson stored;
        bool found = false;
        if (m_service.Load(pid, stored, &found) == kResultOk && found) {
            m_loaded = stored;
            ShowPerson(stored);
        }
        int storedLink = -1;
        if (LinkConflicted() && m_service.LoadAdresseId(pid, &storedLink) == kResultOk && storedLink >= 0) {
            m_loadedAdresseId = storedLink;
            m_adresseId = storedLink;
        }
    }
    return code;
}

bool CPersonPanel::TellKeptFields(QWidget* parent) const
{
    if (m_keptFields.empty())
        return false;
    QStringList names;
    for (const std::string& label : m_keptFields)
        names << QStringLiteral("\u201E") + QString::fromStdString(label) + QStringLiteral("\u201C");
    const QString text =
        m_keptFields.size() == 1
            ? QStringLiteral("Diese Person war schon gespeichert. In diesem Feld gilt der gespeicherte Wert, Ihre "
                             "Eingabe wurde nicht übernommen: %1.")
            : QStringLiteral("Diese Person war schon gespeichert. In diesen Feldern gilt der gespeicherte Wert, Ihre "
                             "Eingaben wurden nicht übernommen: %1.");
    ShowNotice(parent, "gespeichertBeibehaltenBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
               text.arg(names.join(QStringLiteral(", "))));
    return true;
}

short CPersonPanel::InsertPerson()
{
    m_conflicts = {};
    m_keptFields.clear();
    m_leftAdresseId = -1;
    m_loadedBeforeSave = m_loaded;
    m_loadedPidBeforeSave = m_loadedPid;
    m_loadedAdresseIdBeforeSave = m_loadedAdresseId;
    int pid = m_pid;
    const SPerson now = Person();
    const short code = m_service.Insert(now, m_adresseId, &pid, &m_adresseGone);
    if (code == kResultOk) {
        SetPid(pid);
        m_loaded = now;
        m_loadedPid = pid;
        m_loadedAdresseId = m_adresseId > 0 ? m_adresseId : 0;
    }
    return code;
}

void CPersonPanel::FindPerson()
{
    int pid = -1;
    int adresseId = -1;
    m_service.Find(Person(), &pid, &adresseId);
    m_pid = pid;
    m_adresseId = adresseId;
    m_foundByName = pid > 0;
}

short CPersonPanel::DeletePerson(int pid)
{
    const short code = m_service.Delete(pid);
    if (code == kResultOk)
        SetPid(-1);
    return code;
}

void CPersonPanel::ClearPerson()
{
    ShowPerson(SPerson{});
}

bool CPersonPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The focus leaving with a dialog that closes is no leaving of the field: the lookup would fill a
    // window that is gone.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
        IsWindowOpen(static_cast<QWidget*>(watched)))
        OnKillFocusName(static_cast<QLineEdit*>(watched));
    return QWidget::eventFilter(watched, event);
}

void CPersonPanel::OnKillFocusName(QLineEdit* edit)
{
    if (m_nachname->text().isEmpty() || m_pid > 0)
        return;
    // A blank typed after a name would keep the lookup from finding it.
    if (edit == m_vorname || edit == m_nachname) {
        QString name = edit->text();
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        if (name != edit->text())
            edit->setText(name);
    }
    FindPerson();
    if (m_pid <= 0)
        return;
    const SPerson before = Person();
    if (!FillEmptyFields(m_pid, m_adresseId))
        return;
    if (!(Person() == before))
        m_modified = true;
    // The fields where the user typed before the person was found still show his input, not what is stored:
    // a save must not take that input for a change of a value he saw.
    for (const STextField& field : kTextFields)
        if (TypedOver(before.*field.text, m_loaded.*field.text))
            m_unseenStored.push_back(field.text);
}
