#include "kalvor/shell/VerbindenDlg.h"

#include "dblib/ConnectFailure.h"
#include "dblib/DataSources.h"
#include "gui/QtText.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/RemoteDatabase.h"
#include "kalvor/shell/Settings.h"
#include "platform/SharedFolder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

CString g_strRemoteDrive;

namespace {

QLabel* Label(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CVerbindenDlg::CVerbindenDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_path(Label(this, "path"))
    , m_failedTitle(Label(this, "failedTitle", QStringLiteral("Es konnte keine Verbindung hergestellt werden:")))
    , m_reason(Label(this, "reason"))
    , m_connected(Label(this, "connected", QStringLiteral("Verbindung hergestellt.")))
    , m_local(new QPushButton(QStringLiteral("Zur lokalen Datenbank verbinden"), this))
    , m_quit(new QPushButton(QStringLiteral("Kalvor beenden"), this))
{
    setObjectName("VerbindenDlg");
    setWindowTitle(QStringLiteral("Verbinden..."));

    m_local->setObjectName("local");
    m_quit->setObjectName("quit");
    m_local->setAutoDefault(false);
    m_quit->setAutoDefault(false);
    connect(m_local, &QPushButton::clicked, this, &CVerbindenDlg::OnOK);
    connect(m_quit, &QPushButton::clicked, this, &CVerbindenDlg::reject);

    // Until the attempt has an outcome only the attempt itself is shown.
    m_failedTitle->hide();
    m_connected->hide();
    m_local->hide();
    m_quit->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_local);
    buttons->addWidget(m_quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Label(this, "intro", QStringLiteral("Es wird versucht eine Verbindung zur Hauptdatenbank herzustellen...")));
    layout->addWidget(m_path);
    layout->addWidget(m_failedTitle);
    layout->addWidget(m_reason);
    layout->addWidget(m_connected);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 200);
}

void CVerbindenDlg::showEvent(QShowEvent* event)
{
    CKalvorDialog::showEvent(event);
    // The attempt starts once the dialog is on screen, so that the user sees what the wait is for.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &CVerbindenDlg::Connect);
}

void CVerbindenDlg::reject()
{
    // Connected and about to close: the program goes on with the master.
    if (m_bClosingConnected)
        return;
    CKalvorDialog::reject();
}

void CVerbindenDlg::Connect()
{
    m_strDrive.Empty();

    CString message;
    CString server;
    int port = 0;
    // A setting that names no database never reaches the network, and leaves the data source alone.
    if (!ParseRemoteDatabase(m_strRemotePath, &server, &port, nullptr, &message)) {
        ShowFailure(message);
        return;
    }
    // A failed attempt leaves no data source behind that still points at an earlier master.
    RemoveDataSource(kRemoteDsn);
    m_path->setText(ToQ(m_strRemotePath));
    repaint();

    const SharedFolder::Result folder = SharedFolder::Connect(GetSharedFolderPath().Str());
    if (folder.status != SharedFolder::Status::Connected) {
        ShowFailure(CString(folder.message));
        return;
    }
    m_strDrive = CString(folder.name);
    g_strRemoteDrive = m_strDrive;

    // The master's server must take a connection before the program counts on it: the login could not
    // tell a server that is down from a refused password, and would ask for one in vain.
    if (!DatabaseServerAnswers(server.Str(), port)) {
        CancelRemoteDrive();
        g_strRemoteDrive.Empty();
        ShowFailure(CString(kServerUnreachableText) + " Auf dem Rechner " + server + " nimmt am Port "
                    + std::to_string(port) + " kein Datenbankserver Verbindungen an.");
        return;
    }

    if (!WriteRemoteDataSource(m_strRemotePath, GetRemoteUser(), &message)) {
        // The folder stays recorded in g_strRemoteDrive; the shut-down forgets it.
        m_strDrive.Empty();
        ShowFailure(message);
        return;
    }

    m_connected->show();
    repaint();
    m_bClosingConnected = true;
    QTimer::singleShot(1000, this, &QDialog::accept);
}

void CVerbindenDlg::ShowFailure(const CString& reason)
{
    m_strDrive.Empty();
    m_reason->setText(ToQ(reason));
    m_reason->show();
    m_failedTitle->show();
    m_local->setVisible(m_bOfferLocal);
    m_quit->show();
    m_quit->setFocus();
}

bool AskWorkOnLocalDatabase(QWidget* parent)
{
    const auto answer = QMessageBox::warning(
        parent, QStringLiteral("Lokale Datenbank"),
        QStringLiteral("Wollen Sie wirklich eine Verbindung zur lokalen Datenbank herstellen? Die Änderungen die sie "
                       "dann durchführen, können nicht mit der Hauptdatenbank synchronisiert werden!"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No); // Return keeps the main database
    return answer != QMessageBox::No;
}

void CVerbindenDlg::OnOK()
{
    if (AskWorkOnLocalDatabase(this)) {
        m_strDrive.Empty();
        accept();
    }
}

CString GetSharedFolderPath()
{
    CString folder = GetRemoteLocalLetter();
    folder.TrimLeft();
    folder.TrimRight();
    if (!folder.IsEmpty())
        return folder;
    // The default lies below the installation folder, where the office mounts its share.
    const CString installDir = GetInstallDir();
    return installDir.IsEmpty() ? CString(SharedFolder::kDefaultFolder) : installDir + "/" + kDefaultSharedFolderName;
}

void CancelRemoteDrive()
{
    SharedFolder::Cancel(g_strRemoteDrive.Str());
}
