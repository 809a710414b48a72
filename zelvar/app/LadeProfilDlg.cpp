#include "zelvar/app/LadeProfilDlg.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "zelvar/app/IconListBox.h"
#include "zelvar/app/ProgrammProfil.h"
#include "zelvar/app/Settings.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "platform/RegularFile.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The line for a profile this account may not read, with the command by which the administrator gives it back
// to the profiles folder's group.
std::string UnreadableProfileText(const std::filesystem::path& file)
{
    struct stat folder {};
    std::string group = "kalvor";
    if (::stat(file.parent_path().c_str(), &folder) == 0)
        if (const struct group* found = ::getgrgid(folder.st_gid); found && found->gr_name)
            group = found->gr_name;
    const std::string path = file.string();
    return "Das Profil " + path + " kann nicht gelesen werden. Der Systemverwalter gibt es der Gruppe „" + group +
           "“ zurück mit dem Befehl: chown root:" + group + " " + path + " && chmod 660 " + path;
}

// Any kind of file counts, not only a regular one: what a clerk put at a profile's name (a link, a pipe, a
// second name of another file) is named in the list rather than left out without a word.
bool IsIniFile(const std::filesystem::directory_entry& entry)
{
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ini";
}

QLineEdit* NewInfo(QWidget* parent, const char* name)
{
    QLineEdit* edit = NewEdit(parent, name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

CLadeProfilDlg::CLadeProfilDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_searchPath(NewEdit(this, "suchpfad"))
    , m_search(NewButton(this, QStringLiteral("Profile suchen"), "profileSuchen"))
    , m_list(new CIconListBox(this))
    , m_program(NewInfo(this, "programm"))
    , m_version(NewInfo(this, "version"))
    , m_database(NewInfo(this, "datenbank"))
    , m_user(NewInfo(this, "benutzer"))
    , m_default(NewCheck(this, QStringLiteral("Dieses Profil als Standard beim Starten laden"),
                         QStringLiteral("standardProfil")))
    , m_ok(NewButton(this, QStringLiteral("Profil laden"), "ok"))
    , m_cancel(NewButton(this, QStringLiteral("Abbrechen"), "abbrechen"))
    , m_unreadable(new QLabel(this))
{
    setObjectName("LadeProfilDlg");
    setWindowTitle(QStringLiteral("Bitte wählen Sie ein Profil aus"));
    m_list->setObjectName("profile");
    m_list->setMinimumSize(260, 160);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(NewLabel(this, QStringLiteral("Suchpfad:"), m_searchPath));
    searchRow->addWidget(m_searchPath, 1);
    searchRow->addWidget(m_search);

    auto* info = new QFormLayout;
    info->addRow(NewLabel(this, QStringLiteral("Programm"), m_program), m_program);
    info->addRow(NewLabel(this, QStringLiteral("Version"), m_version), m_version);
    info->addRow(NewLabel(this, QStringLiteral("Datenbank"), m_database), m_database);
    info->addRow(NewLabel(this, QStringLiteral("Benutzer"), m_user), m_user);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(info, 1);

    // The administrator's command is long: it stands whole beneath the list, wrapped, to be read and copied.
    m_unreadable->setObjectName("unlesbar");
    m_unreadable->setWordWrap(true);
    m_unreadable->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_unreadable->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(middle, 1);
    layout->addWidget(m_unreadable);
    layout->addWidget(m_default);
    layout->addLayout(buttons);

    connect(m_search, &QPushButton::clicked, this, &CLadeProfilDlg::OnSearch);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CLadeProfilDlg::OnSelchangeProfile);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    connect(m_ok, &QPushButton::clicked, this, &CLadeProfilDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_searchPath->installEventFilter(this);
}

CString CLadeProfilDlg::GetSearchPath() const
{
    return m_strListedPath;
}

bool CLadeProfilDlg::IsDefaultChecked() const
{
    return m_default->isChecked();
}

void CLadeProfilDlg::OnInitDialog()
{
    m_searchPath->setText(ToQ(g_strProfilePath));
    FillProfileList();
    m_default->setEnabled(false);
    m_ok->setEnabled(false);
}

void CLadeProfilDlg::EnableChoice(bool enable)
{
    m_default->setEnabled(enable && m_bAllowDefault);
    m_ok->setEnabled(enable);
}

void CLadeProfilDlg::FillProfileList()
{
    const CString path(m_searchPath->text().toStdString());
    m_strListedPath = path;
    m_list->ResetContent();
    m_files.RemoveAll();
    m_list->setEnabled(true);
    m_unreadable->clear();
    m_unreadable->hide();
    ClearInfo();
    if (!CanEnterFolder(path)) {
        // The folder that was searched, so that a mistyped path shows itself.
        m_list->AddString(QStringLiteral("Profilverzeichnis nicht gefunden!"), QString());
        m_list->AddString(ToQ(path), QString());
        m_list->setEnabled(false);
        EnableChoice(false);
        return;
    }
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.Str(), error))
        if (IsIniFile(entry))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    QStringList unreadable;
    for (const auto& file : files) {
        // A profile this account may not read (its owner changed its mode), and something else than a regular
        // file of its own at a profile's name, which Zelvar never reads through, are named with the
        // administrator's step: the row names the file, the text beneath says what to do.
        if (const int fd = OpenRegularFile(file, O_RDONLY); fd >= 0) {
            ::close(fd);
        } else if (errno == EACCES || errno == EPERM) {
            m_list->AddString(ToQ(file.filename().string()) + QStringLiteral(" (nicht lesbar)"), QString());
            unreadable << ToQ(UnreadableProfileText(file));
            continue;
        } else if (const int foreign = errno; IsForeignFileError(foreign)) {
            m_list->AddString(ToQ(file.filename().string()) + QStringLiteral(" (keine gewöhnliche Datei)"), QString());
            unreadable << ToQ(ForeignFileText(file, foreign, "Zelvar liest es nicht als Profil"));
            continue;
        }
        CProgrammProfil profile;
        if (!profile.Load(CString(file.string()), false))
            continue;
        const QString icon = ToQ(JoinPath(path, profile.GetIcon()));
        const int index = m_list->AddString(ToQ(profile.GetName()), profile.GetIcon().IsEmpty() ? QString() : icon);
        m_files.Add(index, CString(file.filename().string()));
    }
    if (!unreadable.isEmpty()) {
        m_unreadable->setText(unreadable.join(QLatin1Char('\n')));
        m_unreadable->show();
        FitHeightToText();
    }
    if (m_list->count() == 0) {
        m_list->AddString(QStringLiteral("Keine Profile gefunden!"), QString());
        m_list->setEnabled(false);
        EnableChoice(false);
    }
}

void CLadeProfilDlg::FitHeightToText()
{
    // The text beneath the list wraps to as many lines as the dialog's width leaves it, which the layout's
    // smallest size does not count: the list would keep its own height and run under the text. The dialog
    // takes the height the text needs at its width, as far as the screen's work area allows, and keeps it as
    // its least.
    QLayout* box = layout();
    box->activate();
    const QScreen* shown = screen();
    const QRect area = shown ? shown->availableGeometry() : QRect();
    const QRect frame = frameGeometry();
    const QSize border = frame.size() - size();
    int needed = box->totalHeightForWidth(width());
    if (shown)
        needed = std::min(needed, area.height() - border.height());
    const bool grows = height() < needed;
    setMinimumHeight(std::max(minimumHeight(), needed));
    if (!grows)
        return;
    resize(width(), needed);
    // Grown on the screen, it moves back into the work area by as little as it takes.
    if (isVisible() && shown)
        move(FitIntoArea(QRect(frame.topLeft(), QSize(width(), needed) + border), area).topLeft());
}

void CLadeProfilDlg::ClearInfo()
{
    for (QLineEdit* field : {m_program, m_version, m_database, m_user})
        field->clear();
}

void CLadeProfilDlg::OnSelchangeProfile()
{
    const int index = m_list->currentRow();
    if (!m_list->isEnabled() || index < 0 || m_list->selectedItems().isEmpty()) {
        ClearInfo();
        EnableChoice(false);
        return;
    }
    CProgrammProfil profile;
    if (!profile.Load(JoinPath(m_strListedPath, m_files.Lookup(index)), true)) {
        ClearInfo();
        const QSignalBlocker block(m_list);
        m_list->clearSelection();
        m_list->setCurrentRow(-1);
        EnableChoice(false);
        return;
    }
    m_program->setText(ToQ(profile.GetName()));
    m_version->setText(QString::number(profile.GetVersion(), 'f', 2));
    m_database->setText(ToQ(profile.GetServer()));
    m_user->setText(ToQ(profile.GetUser()));
    EnableChoice(true);
    m_ok->setDefault(true);
}

void CLadeProfilDlg::OnSearch()
{
    FillProfileList();
}

bool CLadeProfilDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchPath && event->type() == QEvent::FocusIn)
        m_search->setDefault(true);
    return CKalvorDialog::eventFilter(watched, event);
}

void CLadeProfilDlg::OnOK()
{
    const int index = m_list->currentRow();
    if (!m_ok->isEnabled() || index < 0 || m_list->selectedItems().isEmpty())
        return;
    m_strFileName = m_files.Lookup(index);
    if (m_default->isChecked())
        g_strDefaultProfile = m_strFileName;
    accept();
}
