/*
 * Edits group rights on one connection whose writes stay open until OK or "Abbrechen". Choosing a
 * group loads its letters into m_working and m_loaded; clicks in the rights list change m_working
 * alone. Leaving the group or pressing OK runs SaveGroupRights, which writes the tables where the
 * two maps differ. m_nGid above 0 marks a group that can be saved, and m_bFilling keeps selections
 * made by the code from being taken for the user's. CEnterTextDlg supplies the name of a new
 * group.
 */
#include "zelvar/app/GroupsDlg.h"

#include "dblib/RightsCatalogue.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "zelvar/app/GroupStore.h"
#include "zelvar/app/TransactionStore.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Positions of the two fixed entries; FillGroupCombo has to add them first and in this order.
constexpr int kNewGroupEntry = 0;
constexpr int kEmptyEntry = 1;

// The rights list's items and their letters, in item order.
constexpr const char* kRightTexts[] = {"Neuen Datensatz erstellen", "Datensatz lesen", "Datensatz bearbeiten",
                                       "Datensatz löschen"};
// Runs parallel to kRightTexts: item i stands for letter i, so a new right needs an entry in both.
constexpr char kRightLetters[] = {'n', 'r', 'w', 'd'};

} // namespace

CGroupsDlg::CGroupsDlg(QWidget* parent)
    : QDialog(parent)
    , m_groups(new QComboBox(this))
    , m_tables(new QListWidget(this))
    , m_rights(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Gruppenrechte festlegen / Tabellen überwachen"));
    m_groups->setObjectName("gruppe");
    m_tables->setObjectName("tabellen");
    m_tables->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rights->setObjectName("rechte");
    m_rights->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    ok->setDefault(true);
    auto* cancel = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    // activated comes from the user's choice alone, so setCurrentIndex in the code does not start
    // a save.
    connect(m_groups, &QComboBox::activated, this, &CGroupsDlg::OnSelendokGroup);
    connect(m_tables, &QListWidget::itemSelectionChanged, this, &CGroupsDlg::OnSelchangeTables);
    connect(m_rights, &QListWidget::itemSelectionChanged, this, &CGroupsDlg::OnSelchangeRights);
    connect(ok, &QPushButton::clicked, this, &CGroupsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CGroupsDlg::reject);

    auto* hint = new QLabel(QStringLiteral("Wählen Sie links eine Tabelle aus und klicken Sie dann rechts auf die "
                                           "Rechte, die die Gruppe an der Tabelle erhalten soll. Halten Sie Strg "
                                           "gedrückt, um mehrere Rechte auszuwählen."),
                            this);
    hint->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(NewLabel(this, QStringLiteral("Gruppe:"), m_groups));
    top->addWidget(m_groups, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(NewLabel(this, QStringLiteral("Vorhandene Tabellen:"), m_tables));
    left->addWidget(m_tables, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(NewLabel(this, QStringLiteral("Zugewiesene Rechte:"), m_rights));
    right->addWidget(m_rights, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left);
    lists->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    resize(480, 360);
    KeepCaptionWhole(this);
}

// Undoes what is still open when the dialog goes without OK or "Abbrechen", before the connection
// closes.
CGroupsDlg::~CGroupsDlg()
{
    if (m_db.IsConnected()) {
        UndoChanges(m_db);
        m_db.Close();
    }
}

int CGroupsDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CGroupsDlg::OnInitDialog()
{
    m_tables->clear();
    for (int i = 0; i < theTables.GetCount(); ++i) {
        auto* item = new QListWidgetItem(ToQ(std::string(theTables.GetNameAt(i))), m_tables);
        item->setData(Qt::UserRole, static_cast<qlonglong>(theTables.GetTidAt(i)));
    }
    if (ConnectProfile(m_db, theProfile) == kResultOk)
        FillGroupCombo();
    m_rights->clear();
    for (const char* text : kRightTexts)
        m_rights->addItem(QString::fromUtf8(text));
    BeginChanges(m_db);
    NoGroup();
}

// Both fixed entries carry -1 as data; groups carry their GID, which SelectGroupEntry searches
// for.
void CGroupsDlg::FillGroupCombo()
{
    m_groups->clear();
    m_groups->addItem(QStringLiteral("Neue Gruppe..."), -1);
    m_groups->addItem(QString(), -1);
    std::vector<SGroupRow> rows;
    if (ReadGroups(m_db, "Name ASC", rows) != kResultOk)
        return;
    for (const SGroupRow& row : rows)
        if (row.gid != 0 && !row.name.empty())
            m_groups->addItem(ToQ(row.name), row.gid);
    EndRead();
}

void CGroupsDlg::NoGroup()
{
    // With -1 neither a switch of group nor OK saves, so letters left in m_working are not
    // written, and the next load clears them.
    m_nGid = -1;
    m_groups->setCurrentIndex(kEmptyEntry);
    m_bFilling = true;
    m_tables->clearSelection();
    m_rights->clearSelection();
    m_bFilling = false;
    m_tables->setEnabled(false);
    m_rights->setEnabled(false);
}

void CGroupsDlg::SelectGroupEntry(int gid)
{
    // Callers pass a GID above 0; -1 would find "Neue Gruppe...".
    const int index = m_groups->findData(gid);
    m_groups->setCurrentIndex(index >= 0 ? index : kEmptyEntry);
}

void CGroupsDlg::OnSelendokGroup(int index)
{
    // The old group is saved before anything else changes. If that fails, the combo goes back to
    // it and its choices stay in m_working for another try.
    if (m_nGid > 0 && !SaveGroupRights(m_nGid)) {
        SelectGroupEntry(m_nGid);
        return;
    }
    if (index < 0 || index == kEmptyEntry) {
        NoGroup();
        return;
    }
    if (index == kNewGroupEntry) {
        // By now the previous group is written, so cancelling the name leaves no group chosen but
        // keeps its rights in the transaction.
        if (!CreateGroup())
            NoGroup();
        return;
    }
    m_nGid = m_groups->itemData(index).toInt();
    m_bFilling = true;
    m_tables->clearSelection();
    m_rights->clearSelection();
    m_bFilling = false;
    LoadGroupRights(m_nGid);
    m_tables->setEnabled(true);
    // Rights stay locked until a table is picked; OnSelchangeTables enables them.
    m_rights->setEnabled(false);
}

bool CGroupsDlg::CreateGroup()
{
    CEnterTextDlg enter(this);
    enter.m_strCaption = QStringLiteral("Neue Gruppe hinzufügen");
    enter.m_strPrompt = QStringLiteral("Bitte geben Sie hier einen Namen für die Gruppen ein:");
    if (enter.exec() != QDialog::Accepted)
        return false;
    const long gid = InsertGroup(m_db, ToSql(enter.m_strText));
    if (gid <= 0) {
        EndRead();
        Ask(this, "gruppeFehlerBox", QMessageBox::Critical, QStringLiteral("Die neue Gruppe konnte nicht erstellt werden. "),
            QMessageBox::Ok);
        return false;
    }
    // Set before FillGroupCombo: its EndRead would otherwise roll back the group just inserted.
    m_bWritten = true;
    FillGroupCombo();
    // By its key: a name that begins another entry's text (as "Neu" does "Neue Gruppe...") would be
    // found in the wrong place by its text.
    SelectGroupEntry(static_cast<int>(gid));
    m_nGid = static_cast<int>(gid);
    m_bFilling = true;
    m_tables->clearSelection();
    m_rights->clearSelection();
    m_bFilling = false;
    LoadGroupRights(m_nGid);
    m_tables->setEnabled(true);
    m_rights->setEnabled(false);
    return true;
}

// Fills both maps alike, so nothing counts as changed yet. A failed read leaves both empty, and no
// letters of the previous group remain.
void CGroupsDlg::LoadGroupRights(int gid)
{
    m_working.clear();
    m_loaded.clear();
    std::map<std::string, std::string> letters;
    if (!ReadGroupRights(m_db, gid, letters))
        return;
    m_working = letters;
    m_loaded = letters;
    EndRead();
}

std::string CGroupsDlg::CurrentTable() const
{
    const QList<QListWidgetItem*> selected = m_tables->selectedItems();
    return selected.isEmpty() ? std::string() : std::string(ToSql(selected.first()->text()));
}

void CGroupsDlg::OnSelchangeTables()
{
    if (m_bFilling)
        return;
    const std::string table = CurrentTable();
    if (table.empty()) {
        m_bFilling = true;
        m_rights->clearSelection();
        m_bFilling = false;
        m_rights->setEnabled(false);
        return;
    }
    m_rights->setEnabled(true);
    // find rather than []: looking at a table without rights must not add an entry, which
    // SaveGroupRights would write.
    const auto found = m_working.find(table);
    ShowRights(found == m_working.end() ? std::string() : found->second);
}

void CGroupsDlg::ShowRights(const std::string& letters)
{
    // Each setSelected may signal a change; without the flag OnSelchangeRights would store
    // half-set letters in m_working.
    m_bFilling = true;
    m_rights->clearSelection();
    for (int i = 0; i < m_rights->count(); ++i)
        m_rights->item(i)->setSelected(letters.find(kRightLetters[i]) != std::string::npos);
    m_bFilling = false;
}

void CGroupsDlg::OnSelchangeRights()
{
    const std::string table = CurrentTable();
    if (m_bFilling || table.empty())
        return;
    // Rebuilt in item order on every change: reading and deleting selected gives "rd", nothing
    // selected gives empty letters.
    std::string letters;
    for (int i = 0; i < m_rights->count(); ++i)
        if (m_rights->item(i)->isSelected())
            letters += kRightLetters[i];
    m_working[table] = letters;
}

bool CGroupsDlg::SaveGroupRights(int gid)
{
    // Both are kept from before the loop, which changes them. If on a first save table A is
    // written and B fails, the rollback takes A too, and the old m_loaded makes the next try write
    // both.
    const bool writtenBefore = m_bWritten;
    const std::map<std::string, std::string> loadedBefore = m_loaded;
    for (const auto& [table, letters] : m_working) {
        const auto loaded = m_loaded.find(table);
        // A table missing from m_loaded is written whatever its letters are.
        if (loaded != m_loaded.end() && SameRights(loaded->second, letters))
            continue;
        CSQLErrorInfo error;
        if (!WriteGroupRights(m_db, theTables, gid, table, letters, &error)) {
            // With nothing written before this save, all of it goes, and the tables saved so far count as
            // unsaved again. Otherwise the transaction already held the lock and keeps what it wrote.
            if (!writtenBefore) {
                UndoChanges(m_db);
                m_bWritten = false;
                m_loaded = loadedBefore;
            }
            ShowNotice(this, "rechteFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                       QStringLiteral("Die Rechte für die Tabelle '") + ToQ(table) +
                           QStringLiteral("' konnten nicht geschrieben werden! ") + ToQ(std::string(error.text)));
            return false;
        }
        // Recorded table by table, so a retry after a failure inside an older transaction skips
        // those already written.
        m_loaded[table] = letters;
        m_bWritten = true;
    }
    return true;
}

// Rolling back is enough to end a read, and m_bWritten keeps earlier writes out of it.
void CGroupsDlg::EndRead()
{
    if (!m_bWritten && m_db.IsConnected())
        UndoChanges(m_db);
}

void CGroupsDlg::EndTransaction(bool commit)
{
    if (!m_db.IsConnected())
        return;
    EndChanges(m_db, commit);
}

void CGroupsDlg::accept()
{
    // The last changes to the group on show are not written yet; only a switch or OK does that. On
    // failure the dialog stays open with nothing committed.
    if (m_nGid > 0 && !SaveGroupRights(m_nGid)) {
        SelectGroupEntry(m_nGid);
        return;
    }
    EndTransaction(true);
    QDialog::accept();
}

// Escape ends here as well, as QDialog calls reject for it.
void CGroupsDlg::reject()
{
    EndTransaction(false);
    QDialog::reject();
}

CEnterTextDlg::CEnterTextDlg(QWidget* parent)
    : QDialog(parent)
    , m_prompt(new QLabel(this))
    , m_edit(NewEdit(this, "eingabe"))
    , m_ok(NewButton(this, QStringLiteral("OK"), "ok"))
{
    m_prompt->setWordWrap(true);
    m_ok->setDefault(true);
    // textChanged does not fire for the empty start, so OK is disabled by hand.
    m_ok->setEnabled(false);
    auto* cancel = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    // m_strText takes the text on OK alone; after "Abbrechen" it keeps what it held.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_strText = m_edit->text();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    resize(340, 130);
}

// Caption and prompt are taken over here, so the caller sets them between construction and exec.
int CEnterTextDlg::exec()
{
    setWindowTitle(m_strCaption);
    KeepCaptionWhole(this);
    m_prompt->setText(m_strPrompt);
    return QDialog::exec();
}
