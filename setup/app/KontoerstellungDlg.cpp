#include "setup/app/KontoerstellungDlg.h"

#include "setup/app/PrivateDatabase.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupSettings.h"
#include "setup/app/SetupWizard.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "platform/WipeSecret.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr const char* kCancelled = "Die Installation wurde abgebrochen.";

// The database password Setup connects with.
CString DatabasePassword()
{
    return g_strDbPassword;
}

// The error box with number 1 and what the database said. The number is no system error, so the box
// gives no system text for it.
void ReportDatabaseError(const CSQLErrorInfo& error)
{
    const CString message(std::string(error.text));
    WriteLog("FEHLER - Nummer: 1 (%s %s)", message.GetString(), kCancelled);
    SetupError() = CSetupError{1, message, CString(), CString(kCancelled)};
    ShowSetupError();
    g_bErrorReported = true;
}

// Connects to the database Setup installed and runs work on it; false with what went wrong in error.
// Setup runs as root: a database file whose name or side files' names in the office's folder hold anything
// but regular files of their own is not opened (ForeignDatabaseFileText). The engine makes a new -journal
// beside the file for each write, where a clerk may put a link at any moment after that check: it works
// with the identity of the folder's writers (CDatabaseFolderIdentity), which reaches through a link no more
// than the clerk could himself. Nothing else runs meanwhile, the log neither.
bool WorkOnSetupDatabase(const std::function<bool(CSQLDatabase&, CSQLErrorInfo&)>& work, CSQLErrorInfo& error)
{
    const std::string file = EmbeddedDatabaseFile(g_strDataSource.Str());
    if (const std::string refused = ForeignDatabaseFileText(file); !refused.empty()) {
        error = CSQLErrorInfo(kResultOdbcError, "CONNECT", refused);
        return false;
    }
    bool done = false;
    {
        std::optional<CDatabaseFolderIdentity> identity;
        if (!file.empty() && !identity.emplace(file).Ok()) {
            error = CSQLErrorInfo(kResultOdbcError, "CONNECT", identity->Error());
            return false;
        }
        CSQLDatabase database;
        CString password = DatabasePassword();
        const short result = database.Connect(CSQLString(g_strDataSource.Str()), CSQLString(g_strDbUser.Str()),
                                              CSQLString(password.Str()));
        WipeSecret(password);
        if (result != kResultOk)
            database.LoadDiagnostics(&error);
        else
            done = work(database, error);
        database.Close();
    }
    // What a clerk put at a side file's name meanwhile kept the engine out: the user learns what it is.
    if (!done)
        if (const std::string refused = ForeignDatabaseFileText(file); !refused.empty())
            error = CSQLErrorInfo(kResultOdbcError, "CONNECT", refused);
    return done;
}

QLabel* NewText(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

CKontoerstellungDlg::CKontoerstellungDlg(QWidget* parent)
    : QWidget(parent)
    , m_pPassword(NewPasswordEdit(this, "passwort"))
    , m_pConfirmation(NewPasswordEdit(this, "bestaetigung"))
    , m_pAnrede(NewChoiceList(this, "anrede", {QStringLiteral("Herr"), QStringLiteral("Frau")}))
    , m_pVorname(NewEdit(this, "vorname"))
    , m_pZusatz(NewEdit(this, "zusatz"))
    , m_pNachname(NewEdit(this, "nachname"))
{
    setObjectName("kontoerstellungDlg");

    // The suffix and the salutation take no part in the button's rule.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_pVorname), static_cast<QLineEdit*>(m_pNachname),
                            static_cast<QLineEdit*>(m_pPassword), static_cast<QLineEdit*>(m_pConfirmation)})
        connect(edit, &QLineEdit::textChanged, this, &CKontoerstellungDlg::OnChangeEdit);

    auto* form = new QGridLayout;
    form->addWidget(NewLabel(this, QStringLiteral("Anrede"), m_pAnrede), 0, 0);
    form->addWidget(m_pAnrede, 0, 1);
    form->addWidget(NewLabel(this, QStringLiteral("Vorname"), m_pVorname), 1, 0);
    form->addWidget(m_pVorname, 1, 1);
    form->addWidget(NewLabel(this, QStringLiteral("Zusatz"), m_pZusatz), 1, 2);
    form->addWidget(m_pZusatz, 1, 3);
    form->addWidget(NewLabel(this, QStringLiteral("Nachname"), m_pNachname), 2, 0);
    form->addWidget(m_pNachname, 2, 1, 1, 3);
    form->addWidget(NewLabel(this, QStringLiteral("Passwort:"), m_pPassword), 3, 0);
    form->addWidget(m_pPassword, 3, 1);
    form->addWidget(NewLabel(this, QStringLiteral("Bestätigung:"), m_pConfirmation), 3, 2);
    form->addWidget(m_pConfirmation, 3, 3);
    form->setColumnStretch(1, 2);
    form->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewText(this, "Um den Kalvor starten zu können, benötigen Sie ein Benutzerkonto. Bitte geben "
                                    "Sie Ihren Namen und ein Passowort ein, mit dem sie sich künftig am Kalvor "
                                    "anmelden wollen."));
    layout->addWidget(NewText(this, "Sie werden der Gruppe der Administratoren zugeordnet, d.h. Sie verfügen über "
                                    "alle Zugriffsrechte. Mit Ihrem Benutzerkonto können Sie sich ausserdem an der "
                                    "Sichherheitsverwaltung des Kalvor anmelden, um weitere Benutzerkonten zu "
                                    "erstellen."));
    layout->addLayout(form);
    layout->addWidget(NewText(this, "Sie sollten nach der Installation Ihr Datenbankkennwort ändern. Weitere "
                                    "Informationen erhalten Sie in der Online-Hilfe des Kalvor und der "
                                    "Sicherheitsverwaltung."));
    layout->addStretch();
}

CKontoerstellungDlg::~CKontoerstellungDlg()
{
    ClearPasswords();
}

void CKontoerstellungDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_bInitialised && !event->spontaneous()) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CKontoerstellungDlg::OnInitDialog()
{
    WriteLog("%s", "Dialog zur Kontoerstellung gestartet.");
    WriteLog("%s", "Warte auf Benutzereingabe...");
    m_pAnrede->setCurrentIndex(0);
    UpdateNextButton();
    if (g_pSetupDlg)
        g_pSetupDlg->EnableCancel(false);
}

void CKontoerstellungDlg::keyPressEvent(QKeyEvent* event)
{
    if (!PressNextOnReturn(event))
        QWidget::keyPressEvent(event);
}

void CKontoerstellungDlg::OnChangeEdit()
{
    UpdateNextButton();
}

AdministratorEntries CKontoerstellungDlg::ReadEntries() const
{
    AdministratorEntries entries;
    entries.strAnrede = ToCString(m_pAnrede->currentText());
    entries.strVorname = ToCString(m_pVorname->text());
    entries.strZusatz = ToCString(m_pZusatz->text());
    entries.strNachname = ToCString(m_pNachname->text());
    entries.strPassword = ToCString(m_pPassword->GetPassword());
    return entries;
}

void CKontoerstellungDlg::ClearPasswords()
{
    m_pPassword->SetPassword(QString());
    m_pConfirmation->SetPassword(QString());
}

void CKontoerstellungDlg::UpdateNextButton()
{
    const QString password = m_pPassword->GetPassword();
    const bool complete = !m_pVorname->text().isEmpty() && !m_pNachname->text().isEmpty() && !password.isEmpty() &&
                          m_pConfirmation->GetPassword() == password;
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(complete);
}

int CKontoerstellungDlg::AdministratorExists()
{
    CSQLErrorInfo error;
    bool exists = false;
    if (!WorkOnSetupDatabase(
            [&](CSQLDatabase& database, CSQLErrorInfo&) {
                exists = HasAdministrator(database);
                return true;
            },
            error)) {
        ReportDatabaseError(error);
        return -1;
    }
    return exists ? 0 : 1;
}

bool CKontoerstellungDlg::CreateAdministrator()
{
    AdministratorEntries entries = ReadEntries();
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(false);
    WriteLog("Administratorkonto erstellen (%s %s %s %s)", entries.strAnrede.GetString(),
             entries.strVorname.GetString(), entries.strZusatz.GetString(), entries.strNachname.GetString());

    CSQLErrorInfo error;
    const bool created = WorkOnSetupDatabase(
        [&](CSQLDatabase& database, CSQLErrorInfo& failure) {
            return CreateAdministratorAccount(database, entries, &failure);
        },
        error);
    WipeSecret(entries.strPassword);

    if (!created) {
        ReportDatabaseError(error);
        if (g_pSetupDlg)
            g_pSetupDlg->OfferCleanup();
        return false;
    }
    ClearPasswords();
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(true);
    WriteLog("%s", "Administratorkonto erstellt.");
    return true;
}
