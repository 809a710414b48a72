#include "zelvar/app/UserDlg.h"

#include "dblib/PasswordHash.h"
#include "dblib/Resultset.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "platform/TextCase.h"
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
    const std::size_t first = name.find_first_not_of(' ');
    name.erase(0, first == std::string::npos ? name.size() : first);
    while (!name.empty() && (name.back() == ' ' || name.back() == ','))
        name.pop_back();
    return ToQ(name);
}

CSQLString PidCondition(const char* column, int pid)
{
    return CSQLString((std::string(column) + " = " + std::to_string(pid)).c_str());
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
    OnInitDialog();
    return QDialog::exec();
}

void CUserDlg::OnInitDialog()
{
    m_list->clear();
    const char* condition = "persadr.pid IN (SELECT pid FROM Sys_Users)";
    if (m_nMode == kCreate) {
        auto* entry = new QListWidgetItem(QStringLiteral("Neue Person..."), m_list);
        entry->setData(Qt::UserRole, kNewPersonEntry);
        condition = "persadr.pid NOT IN (SELECT pid FROM Sys_Users)";
    }
    CResultset persons;
    if (m_db.Select("persadr", "pid, (Nachname || ', ' || Vorname) AS Name", condition, "", &persons) >= 0) {
        while (m_db.MoveNext(&persons)) {
            const int pid = persons.GetInt("pid", 0);
            const QString name = ListName(persons.GetString("Name", ""));
            if (pid <= 0 || name.isEmpty()
                || std::find(theOpenUsers.begin(), theOpenUsers.end(), pid) != theOpenUsers.end())
                continue;
            auto* entry = new QListWidgetItem(name, m_list);
            entry->setData(Qt::UserRole, pid);
        }
    }
    // The read ends here: a new person is written on a connection of its own, which the embedded engine
    // would keep waiting while this one still holds its read.
    m_db.Rollback();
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
    for (int row = m_list->count() - 1; row >= 0; --row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == pid)
            delete m_list->takeItem(row);
    m_ok->setEnabled(!m_list->selectedItems().isEmpty());
}

void CUserDlg::CreationFailed(const CSQLErrorInfo& error)
{
    m_db.Rollback();
    ShowNotice(this, "erstellenFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
               QStringLiteral("Der Benutzer konnte nicht erstellt werden. ") + ToQ(std::string(error.text)));
}

bool CUserDlg::CreateUser(int pid)
{
    ZelvarUserData user;
    user.pid = pid;
    user.InitialPassword = CString(GenerateOneTimePassword());

    CResultset person;
    if (m_db.Select("persadr", "Nachname, Vorname, Namenszusatz", PidCondition("pid", pid), "", &person) < 0) {
        m_db.Rollback();
        ReadFailed();
        return false;
    }
    if (!m_db.MoveNext(&person)) {
        m_db.Rollback();
        NotFound(pid);
        return false;
    }
    user.Nachname = CString(person.GetString("Nachname", ""));
    user.Vorname = CString(person.GetString("Vorname", ""));
    user.Namenszusatz = CString(person.GetString("Namenszusatz", ""));

    // Only the hash is stored; the password itself goes to his window once.
    const std::string hash = HashUserPassword(user.InitialPassword.Str());
    if (user.InitialPassword.IsEmpty() || hash.empty()) {
        CreationFailed(CSQLErrorInfo(-1, "INSERT INTO",
                                     "Für das Anfangspasswort stand keine Zufallszahl zur Verfügung."));
        return false;
    }

    m_db.SetTransactionMode(1);
    CSQLErrorInfo error;
    long uid = -1;
    const std::string values = std::to_string(pid) + ", " + std::to_string(g_nDefaultGroup) + ", "
                               + std::string(SqlLiteral(CSQLString(hash.c_str()))) + ", 1";
    if (m_db.InsertGetId("Sys_Users", "pid, GID, Password, MustChangePassword", values.c_str(), &uid) != 0) {
        m_db.LoadDiagnostics(&error);
        CreationFailed(error);
        return false;
    }
    user.UID = static_cast<int>(uid);

    bool personsWatched = false;
    for (int i = 0; i < theTables.GetCount(); ++i) {
        const CSQLString table = theTables.GetNameAt(i);
        if (TextCase::EqualNoCase(table, "Persadr"))
            personsWatched = true;
        CResultset group;
        const std::string condition = "TID = " + std::to_string(theTables.GetTidAt(i))
                                      + " AND GID = " + std::to_string(g_nDefaultGroup);
        if (m_db.Select("Sys_TableSec", "Rechte", condition.c_str(), "", &group) < 0) {
            m_db.LoadDiagnostics(&error);
            CreationFailed(error);
            return false;
        }
        CSQLString letters;
        if (m_db.MoveNext(&group))
            letters = CSQLString(group.GetString("Rechte", ""));
        if (!theTables.ApplyGroupRights(table, letters, PidCondition("pid", pid), 1, m_db, &error)) {
            CreationFailed(error);
            return false;
        }
    }
    // His full rights on his own person record; the rights table exists only while persons are watched.
    if (personsWatched) {
        const std::string row = std::to_string(pid) + ", " + std::to_string(uid) + ", 'brwd'";
        if (m_db.Insert("Sec_Persadr", "RefIndex, UID, Rechte", row.c_str()) != 0) {
            m_db.LoadDiagnostics(&error);
            CreationFailed(error);
            return false;
        }
    }
    if (m_db.Commit() != 0) {
        m_db.LoadDiagnostics(&error);
        CreationFailed(error);
        return false;
    }
    user.GID = g_nDefaultGroup;
    user.bMustChangePassword = true;
    m_user = user;
    return true;
}

bool CUserDlg::LoadUser(int pid)
{
    if (pid <= 0)
        return false;
    CResultset rows;
    const std::string condition = "persadr.pid = Sys_Users.pid AND persadr.pid = " + std::to_string(pid);
    if (m_db.Select("persadr, Sys_Users", "UID, GID, Nachname, Vorname, Namenszusatz, MustChangePassword",
                    condition.c_str(), "", &rows) < 0) {
        ReadFailed();
        return false;
    }
    if (!m_db.MoveNext(&rows)) {
        NotFound(pid);
        return false;
    }
    ZelvarUserData user;
    user.pid = pid;
    user.UID = rows.GetInt("UID", -1);
    user.GID = rows.GetInt("GID", -1);
    user.Nachname = CString(rows.GetString("Nachname", ""));
    user.Vorname = CString(rows.GetString("Vorname", ""));
    user.Namenszusatz = CString(rows.GetString("Namenszusatz", ""));
    user.bMustChangePassword = rows.GetInt("MustChangePassword", 0) != 0;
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
    if (m_vorname->text().isEmpty() || m_nachname->text().isEmpty())
        return;
    const std::string values = std::string(SqlLiteral(ToSql(m_anrede->currentText()))) + ", "
                               + std::string(SqlLiteral(ToSql(m_nachname->text()))) + ", "
                               + std::string(SqlLiteral(ToSql(m_zusatz->text()))) + ", "
                               + std::string(SqlLiteral(ToSql(m_vorname->text())));

    // Through the rights layer as the administrator: it checks his "n" on persons and writes the rights
    // rows of the new record. His rights views stay for his other programs.
    CSQLDatabase inner;
    CSQLDatabaseSec sec(&inner);
    long pid = -1;
    bool mustChange = false;
    short code = sec.Connect(CSQLString(theProfile.GetServer()), CSQLString(theProfile.GetUser()),
                             CSQLString(theProfile.GetPassword()));
    if (code == kResultOk)
        code = sec.Login(g_nLoginPid, CSQLString(g_strLoginPassword), &mustChange, false);
    if (code == kResultOk)
        code = sec.InsertGetId("persadr", "Anrede, Nachname, Namenszusatz, Vorname", values.c_str(), &pid);
    CSQLErrorInfo error;
    if (code != kResultOk)
        sec.LoadDiagnostics(&error);
    sec.LogoutKeepingViews();
    sec.Close();
    if (code != kResultOk) {
        ShowNotice(this, "personFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Die Person konnte nicht erstellt werden. ") + ToQ(std::string(error.text)));
        return;
    }
    m_nPid = static_cast<int>(pid);
    accept();
}
