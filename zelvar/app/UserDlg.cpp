/*
 * Turns a picked list entry into a filled m_user, which the caller reads after the dialog was
 * accepted. A list entry carries its pid as Qt::UserRole data; OnOK hands that pid to CreateUser
 * or LoadUser, or first gets one from CNewPersonDlg. Both build a local record and copy it to
 * m_user as their last step, so a failed attempt leaves m_user as it was and the dialog open. The
 * list, the names and the insert of the user go through m_db, while a new person does not.
 */
#include "zelvar/app/UserDlg.h"

#include "dblib/PasswordHash.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "zelvar/app/TransactionStore.h"
#include "zelvar/app/UserStore.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

// The list entry that asks for a new person; persons' entries keep their pid (> 0).
constexpr int kNewPersonEntry = 0;

// "Nachname, Vorname" as the database gives it, without leading blanks and without trailing blanks and
// commas (a person without first name is listed under his last name alone).
QString ListName(std::string name)
{
    // A name of blanks alone gives npos and is erased whole; it comes back empty, and OnInitDialog
    // leaves it out of the list.
    const std::size_t first = name.find_first_not_of(' ');
    name.erase(0, first == std::string::npos ? name.size() : first);
    // Blanks and commas may be mixed at the end: "  Meier, " arrives here as "Meier, ", loses the
    // blank, then the comma, and is listed as "Meier".
    while (!name.empty() && (name.back() == ' ' || name.back() == ','))
        name.pop_back();
    return ToQ(name);
}

} // namespace

CUserDlg::CUserDlg(CSQLDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_list(new QListWidget(this))
    , m_ok(NewButton(this, QStringLiteral("OK"), "ok"))
{
    setWindowTitle(QStringLiteral("Benutzer auswählen"));
    m_list->setObjectName("personen");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ok->setDefault(true);
    auto* cancel = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");

    connect(m_list, &QListWidget::itemSelectionChanged, this, &CUserDlg::OnSelchangeList);
    // A double click takes the same path as OK; the item the signal carries is dropped, since OnOK
    // asks the list for its selection.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CUserDlg::OnOK);
    connect(m_ok, &QPushButton::clicked, this, &CUserDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CUserDlg::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(360, 300);
}

int CUserDlg::exec()
{
    // Filling here and not in the constructor lets the caller set m_nMode first, and a second run
    // starts from a fresh list.
    OnInitDialog();
    return QDialog::exec();
}

void CUserDlg::OnInitDialog()
{
    m_list->clear();
    if (m_nMode == kCreate) {
        auto* entry = new QListWidgetItem(QStringLiteral("Neue Person..."), m_list);
        entry->setData(Qt::UserRole, kNewPersonEntry);
    }
    std::vector<SPersonRow> persons;
    ReadPersons(m_db, m_nMode == kCreate, persons);
    for (const SPersonRow& person : persons) {
        const QString name = ListName(person.name);
        // A pid of 0 would be taken for the new-person entry in create mode and refused by
        // LoadUser in choose mode, so only positive pids get in. The check against theOpenUsers
        // applies in both modes.
        if (person.pid <= 0 || name.isEmpty()
            || std::find(theOpenUsers.begin(), theOpenUsers.end(), person.pid) != theOpenUsers.end())
            continue;
        auto* entry = new QListWidgetItem(name, m_list);
        entry->setData(Qt::UserRole, person.pid);
    }
    // The read ends here: a new person is written on a connection of its own, which the embedded engine
    // would keep waiting while this one still holds its read.
    UndoChanges(m_db);
    m_ok->setEnabled(false);
}

void CUserDlg::OnSelchangeList()
{
    m_ok->setEnabled(!m_list->selectedItems().isEmpty());
}

void CUserDlg::OnOK()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int pid = selected.first()->data(Qt::UserRole).toInt();
    bool done = false;
    if (m_nMode == kCreate && pid == kNewPersonEntry) {
        // This dialog is accepted only after the insert returned kResultOk, so m_nPid holds the
        // new key below, and CreateUser treats the person like one picked from the list.
        CNewPersonDlg person(this);
        if (person.exec() != QDialog::Accepted) {
            m_list->clearSelection();
            m_list->setCurrentRow(-1);
            m_ok->setEnabled(false);
            return;
        }
        done = CreateUser(person.m_nPid);
    } else if (m_nMode == kCreate) {
        done = CreateUser(pid);
    } else {
        done = LoadUser(pid);
    }
    if (done)
        accept();
}

void CUserDlg::ShowReadFailed(QWidget* parent, const CSQLErrorInfo& reason)
{
    QString text = QStringLiteral("Es konnte keine weiteren Daten zu der ausgewählten Person geladen werden. "
                                  "Benutzererstellung nicht möglich.");
    // A record of a failure names an operation or an error code; the success record says nothing here.
    if (reason.code != 0 || !reason.command.empty())
        text += QStringLiteral("\n\n") + ToQ(std::string(reason.text));
    ShowNotice(parent, "ladenFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"), text);
}

void CUserDlg::ReadFailed()
{
    ShowReadFailed(this);
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
    m_ok->setEnabled(false);
}

void CUserDlg::NotFound(int pid)
{
    ShowNotice(this, "nichtGefundenBox", QMessageBox::Critical, QStringLiteral("Fehler"),
               QStringLiteral("Die Person konnte nicht gefunden wurden. Vielleicht wurde Sie eben von einem "
                              "anderen Benutzer entfernt."));
    // takeItem hands the item over to the caller, so it is deleted here. Going from the last row
    // to the first keeps the rows still to be checked in place: removing row 3 of 5 moves only row
    // 4, which was checked before. A person just made in CNewPersonDlg has no entry, and then
    // nothing is removed.
    for (int row = m_list->count() - 1; row >= 0; --row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == pid)
            delete m_list->takeItem(row);
    // Removing the selected entry can move the selection to another row, so the button follows the
    // list.
    m_ok->setEnabled(!m_list->selectedItems().isEmpty());
}

void CUserDlg::CreationFailed(const CSQLErrorInfo& error)
{
    // The undo comes before the message, because the box waits for a click and the transaction
    // would stay open until then.
    UndoChanges(m_db);
    ShowNotice(this, "erstellenFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
               QStringLiteral("Der Benutzer konnte nicht erstellt werden. ") + ToQ(std::string(error.text)));
}

// Generates the password, reads the names, hashes, then inserts, so that the steps which can fail
// without writing come before InsertUser. Each exit with false has called UndoChanges, here or in
// CreationFailed.
bool CUserDlg::CreateUser(int pid)
{
    ZelvarUserData user;
    user.pid = pid;
    user.InitialPassword = CString(GenerateOneTimePassword());

    SPersonNames names;
    const EUserRead read = ReadPersonNames(m_db, pid, names);
    if (read != EUserRead::kFound) {
        UndoChanges(m_db);
        if (read == EUserRead::kFailed)
            ReadFailed();
        else
            NotFound(pid);
        return false;
    }
    user.Nachname = CString(names.nachname);
    user.Vorname = CString(names.vorname);
    user.Namenszusatz = CString(names.namenszusatz);

    // Only the hash is stored; the password itself goes to his window once.
    const std::string hash = HashUserPassword(user.InitialPassword.Str());
    // An empty password or an empty hash stops the creation before a row is written. No statement
    // has failed at this point, so the error record is built by hand to use the same message path
    // as a failed insert.
    if (user.InitialPassword.IsEmpty() || hash.empty()) {
        CreationFailed(CSQLErrorInfo(-1, "INSERT INTO",
                                     "Für das Anfangspasswort stand keine Zufallszahl zur Verfügung."));
        return false;
    }

    CSQLErrorInfo error;
    long uid = -1;
    if (!InsertUser(m_db, theTables, pid, g_nDefaultGroup, hash, &uid, &error)) {
        CreationFailed(error);
        return false;
    }
    user.UID = static_cast<int>(uid);
    user.GID = g_nDefaultGroup;
    user.bMustChangePassword = true;
    m_user = user;
    return true;
}

bool CUserDlg::LoadUser(int pid)
{
    if (pid <= 0)
        return false;
    SUserRow row;
    const EUserRead read = ReadUser(m_db, pid, row);
    // Failed and missing are kept apart: after a failed read the entry stays in the list and can
    // be tried again, while the entry of a missing user is removed.
    if (read == EUserRead::kFailed) {
        ReadFailed();
        return false;
    }
    if (read == EUserRead::kMissing) {
        NotFound(pid);
        return false;
    }
    // InitialPassword is not set here, since a stored hash cannot be turned back into the
    // password.
    ZelvarUserData user;
    user.pid = pid;
    user.UID = row.uid;
    user.GID = row.gid;
    user.Nachname = CString(row.names.nachname);
    user.Vorname = CString(row.names.vorname);
    user.Namenszusatz = CString(row.names.namenszusatz);
    user.bMustChangePassword = row.mustChangePassword;
    m_user = user;
    return true;
}

CNewPersonDlg::CNewPersonDlg(QWidget* parent)
    : QDialog(parent)
    , m_anrede(NewChoiceList(this, "anrede", {QStringLiteral("Herr"), QStringLiteral("Frau")}))
    , m_vorname(NewEdit(this, "vorname"))
    , m_zusatz(NewEdit(this, "zusatz"))
    , m_nachname(NewEdit(this, "nachname"))
    , m_ok(NewButton(this, QStringLiteral("OK"), "ok"))
{
    setWindowTitle(QStringLiteral("Neue Person erstellen"));
    m_anrede->setCurrentIndex(0);
    m_ok->setDefault(true);
    // A person without first or last name could never be chosen as a user: OK waits for both.
    m_ok->setEnabled(false);
    auto* cancel = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");

    connect(m_vorname, &QLineEdit::textChanged, this, &CNewPersonDlg::OnChangeName);
    connect(m_nachname, &QLineEdit::textChanged, this, &CNewPersonDlg::OnChangeName);
    connect(m_ok, &QPushButton::clicked, this, &CNewPersonDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CNewPersonDlg::reject);

    auto* form = new QFormLayout;
    form->addRow(NewLabel(this, QStringLiteral("Anrede"), m_anrede), m_anrede);
    form->addRow(NewLabel(this, QStringLiteral("Vorname"), m_vorname), m_vorname);
    form->addRow(NewLabel(this, QStringLiteral("Zusatz"), m_zusatz), m_zusatz);
    form->addRow(NewLabel(this, QStringLiteral("Nachname"), m_nachname), m_nachname);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    KeepCaptionWhole(this);
}

void CNewPersonDlg::OnChangeName()
{
    m_ok->setEnabled(!m_vorname->text().isEmpty() && !m_nachname->text().isEmpty());
}

void CNewPersonDlg::OnOK()
{
    // Same test as in OnChangeName, so that the insert does not depend on the button's state
    // alone.
    if (m_vorname->text().isEmpty() || m_nachname->text().isEmpty())
        return;
    SPersonNames names;
    names.anrede = ToSql(m_anrede->currentText());
    names.nachname = ToSql(m_nachname->text());
    names.namenszusatz = ToSql(m_zusatz->text());
    names.vorname = ToSql(m_vorname->text());
    // Through the rights layer as the administrator: it checks his "n" on persons and writes the rights
    // rows of the new record.
    long pid = -1;
    CSQLErrorInfo error;
    // This write is not part of CUserDlg's transaction: if making the person a user fails
    // afterwards, the undo there does not take the person back.
    const short code = InsertPersonAsLoginUser(names, &pid, &error);
    if (code != kResultOk) {
        ShowNotice(this, "personFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Die Person konnte nicht erstellt werden. ") + ToQ(std::string(error.text)));
        // The dialog stays open with the typed names for another try, and m_nPid keeps its -1.
        return;
    }
    m_nPid = static_cast<int>(pid);
    accept();
}
