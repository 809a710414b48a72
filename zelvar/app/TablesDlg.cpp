/*
 * Lets the user move tables between a list of available tables and a list of watched ones, and
 * writes each move to the database at once, so OK only closes the dialog. exec connects and fills
 * both lists through OnInitDialog before the window is shown; the connection m_db then stays open
 * for the handlers until the destructor. Adding checks a table's key with CheckKey before
 * WatchTable is called, and removing calls UnwatchTable. Both handlers move a list entry only
 * after its database call succeeded, stop at the first error, and finally reload the global
 * theTables.
 */
#include "zelvar/app/TablesDlg.h"

#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "platform/TextCase.h"
#include "zelvar/app/TableStore.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <string_view>

namespace {

// Names that are never offered: the rights system's and synchronisation's own tables, rights tables and
// views, temporary objects, and the engines' own tables. Compared case-free: PostgreSQL lists names in
// lower case.
bool IsOffered(const std::string& name)
{
    // The prefixes below include the underscore: sys_tables is held back by Sys_, while a table
    // named Security is offered.
    if (name.empty() || name[0] == '~')
        return false;
    for (std::string_view prefix : {"Sys_", "Sec_", "sqlite_", "pg_"})
        if (name.size() >= prefix.size() && TextCase::EqualNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
            return false;
    return true;
}

// Extended selection lets several tables be moved in one step; sorting keeps moved entries in
// alphabetical place without further work.
QListWidget* NewTableList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// Returns copies of the texts, because the handlers delete list items while they walk through the
// chosen tables.
QStringList SelectedTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            texts << list->item(i)->text();
    return texts;
}

// takeItem hands the item over to the caller, so it has to be deleted here. findItems returns its
// own list of pointers, which removing items does not disturb.
void RemoveEntry(QListWidget* list, const QString& text)
{
    for (QListWidgetItem* item : list->findItems(text, Qt::MatchExactly))
        delete list->takeItem(list->row(item));
}

// Passing the list to the constructor already inserts the item. Selecting it shows the user what
// was moved and lets him move it straight back.
void AddSelected(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    item->setSelected(true);
}

} // namespace

CTablesDlg::CTablesDlg(QWidget* parent)
    : QDialog(parent)
    , m_available(NewTableList(this, "verfuegbar"))
    , m_watched(NewTableList(this, "ueberwacht"))
    , m_add(NewButton(this, QStringLiteral("Hinzufügen >>"), "hinzufuegen"))
    , m_remove(NewButton(this, QStringLiteral("<< Entfernen"), "entfernen"))
{
    setWindowTitle(QStringLiteral("Tabellenüberwachung"));
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    ok->setDefault(true);
    // Nothing is selected at the start; the selection handlers enable the buttons.
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    // These signals also come when the code changes a selection, so the handlers run during
    // clearSelection and AddSelected too.
    connect(m_available, &QListWidget::itemSelectionChanged, this, &CTablesDlg::OnSelchangeAvailable);
    connect(m_watched, &QListWidget::itemSelectionChanged, this, &CTablesDlg::OnSelchangeWatched);
    connect(m_add, &QPushButton::clicked, this, &CTablesDlg::AddWatchedTables);
    connect(m_remove, &QPushButton::clicked, this, &CTablesDlg::RemoveWatchedTables);
    connect(ok, &QPushButton::clicked, this, &CTablesDlg::accept);

    auto* left = new QLabel(QStringLiteral("Unter 'Verfügbare Tabellen' werden alle Tabellen angezeigt, die nicht "
                                           "überwacht werden, d.h. auf die jeder Benutzer voll zugreifen kann."),
                            this);
    auto* right = new QLabel(QStringLiteral(" Rechts unter 'Überwachte Tabellen' stehen die Tabellen, die gesichert "
                                            "sind. Für diese können für jeden Benutzer individuelle Rechte vergeben "
                                            "werden."),
                             this);
    left->setWordWrap(true);
    right->setWordWrap(true);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    // Columns 0 and 2 hold heading, list and explanation of each side; the buttons stand between
    // the lists in column 1.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Verfügbare Tabellen:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Überwachte Tabellen:"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_watched, 1, 2);
    grid->addWidget(left, 2, 0);
    grid->addWidget(right, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    // The stretch factor 1 gives extra height to the grid with the lists, not to the row with OK.
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(560, 380);
}

// Closes the connection that OnInitDialog opened; it may be missing if connecting failed or exec
// was never called.
CTablesDlg::~CTablesDlg()
{
    if (m_db.IsConnected())
        m_db.Close();
}

// The lists are filled here, so a dialog opened with show instead of exec stays empty and without
// a connection.
int CTablesDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CTablesDlg::OnInitDialog()
{
    m_available->clear();
    m_watched->clear();
    // Without a connection both lists stay empty, so there is nothing to select and the move
    // buttons stay disabled.
    if (ConnectProfile(m_db, theProfile) != kResultOk)
        return;
    std::vector<std::string> names;
    // The two listings are independent: if one fails, the other list is still filled.
    if (ListTableNames(m_db, names)) {
        for (const std::string& name : names)
            if (IsOffered(name))
                m_available->addItem(ToQ(name));
    }
    // Has to follow the filling of the available list, since each watched table is taken out of it
    // again here.
    if (ReadWatchedTableNames(m_db, names)) {
        for (const std::string& watched : names) {
            const QString name = ToQ(watched);
            if (name.isEmpty())
                continue;
            m_watched->addItem(name);
            // PostgreSQL lists the tables in lower case, the catalogue keeps the name as it was written.
            for (int i = m_available->count() - 1; i >= 0; --i)
                if (m_available->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
                    delete m_available->takeItem(i);
        }
    }
}

void CTablesDlg::OnSelchangeAvailable()
{
    m_add->setEnabled(!m_available->selectedItems().isEmpty());
}

void CTablesDlg::OnSelchangeWatched()
{
    m_remove->setEnabled(!m_watched->selectedItems().isEmpty());
}

// Returns an empty text when the table can be watched, otherwise the reason for the user. key
// receives the column's name once one is found, so it may be set even when the last check refuses.
QString CTablesDlg::CheckKey(const std::string& table, std::string* key)
{
    const QString name = ToQ(table);
    // Comes first, because the name goes into the statements of the checks that follow.
    if (!CSQLDatabaseSec::IsIdentifier(table))
        return QStringLiteral("Die Tabelle '%1' kann nicht überwacht werden: ihr Name ist kein einfacher Name.").arg(name);
    CSQLString column;
    if (m_db.GetPrimaryKeyColumn(table, &column) != kResultOk || column.empty())
        return QStringLiteral("Die Tabelle '%1' kann nicht überwacht werden: sie hat keinen Primärschlüssel.").arg(name);
    *key = column;
    // The rights rows refer to a record by a number in RefIndex, so a text or decimal key could
    // not be matched to them.
    if (!IsWholeNumberKey(m_db, table, *key))
        return QStringLiteral("Die Tabelle '%1' kann nicht überwacht werden: ihr Primärschlüssel '%2' ist keine "
                              "ganze Zahl.")
            .arg(name, ToQ(*key));
    return {};
}

// Common error box of both move handlers; they leave their loop after calling it.
void CTablesDlg::Failed(const char* box, const QString& text)
{
    ShowNotice(this, box, QMessageBox::Critical, QStringLiteral("Vorgang abgebrochen"), text);
}

void CTablesDlg::ReloadCatalogue()
{
    // Starts from an empty catalogue so that entries of tables no longer watched disappear.
    // Without a connection it stays empty.
    theTables = CTables();
    if (m_db.IsConnected())
        theTables.Load(m_db);
}

void CTablesDlg::AddWatchedTables()
{
    if (!AskJaNein(this, "hinzufuegenFrage", QStringLiteral("Sind sie sicher?"),
                   QStringLiteral("Die ausgewählten Tabellen der Überwachung hinzufügen? Es besitzt dann niemand "
                                  "Rechte an den hinzugefügten Tabellen. Rechte können über die Gruppenverwaltung "
                                  "oder über die einzelnen Benutzer hinzugefügt werden.")))
        return;
    // The names are taken before the selection is cleared, which would otherwise leave nothing to
    // move. Clearing both lists means that afterwards only the moved tables are selected.
    const QStringList tables = SelectedTexts(m_available);
    m_available->clearSelection();
    m_watched->clearSelection();
    for (const QString& table : tables) {
        const std::string name = ToSql(table);
        std::string key;
        // A refusal ends the whole run: if the second of three tables has no primary key, the
        // first is already watched and the third is not tried.
        if (const QString refusal = CheckKey(name, &key); !refusal.isEmpty()) {
            Failed("hinzufuegenFehlerBox", refusal);
            break;
        }
        if (WatchTable(m_db, name, key, theProfile.GetSynchronisation()) != kResultOk) {
            // The diagnostics are read right after the failed call, before ReloadCatalogue uses
            // the same connection.
            CSQLErrorInfo error;
            m_db.LoadDiagnostics(&error);
            Failed("hinzufuegenFehlerBox", QStringLiteral("Beim Hinzufügen einer Tabelle ist ein Fehler aufgetreten. ") +
                                               ToQ(std::string(error.text)));
            break;
        }
        // The lists change only now, after the database call, so a failed table stays on the side
        // where it was.
        RemoveEntry(m_available, table);
        AddSelected(m_watched, table);
    }
    m_add->setEnabled(false);
    m_remove->setEnabled(true);
    // Runs after an error too, because tables handled before it have already changed the
    // catalogue.
    ReloadCatalogue();
}

void CTablesDlg::RemoveWatchedTables()
{
    if (!AskJaNein(this, "entfernenFrage", QStringLiteral("Sind sie sicher?"),
                   QStringLiteral("Die ausgewählten Tabellen aus der Überwachung entfernen? Alle "
                                  "Sicherheitseinstellungen für diese Tabelle gehen verloren.")))
        return;
    // As when adding, the names are copied before clearSelection empties the choice.
    const QStringList tables = SelectedTexts(m_watched);
    m_available->clearSelection();
    m_watched->clearSelection();
    for (const QString& table : tables) {
        // UnwatchTable gets the name as the watched list shows it, which is the spelling of the
        // catalogue.
        const short code = UnwatchTable(m_db, ToSql(table), theProfile.GetSynchronisation());
        if (code == kResultNoData)
            continue; // not in the catalogue any more: it stays listed, nothing was written
        if (code != kResultOk) {
            CSQLErrorInfo error;
            m_db.LoadDiagnostics(&error);
            Failed("entfernenFehlerBox", QStringLiteral("Beim Entfernen einer Tabelle ist ein Fehler aufgetreten. ") +
                                             ToQ(std::string(error.text)));
            break;
        }
        // The entry appears under the catalogue's spelling; the next opening of the dialog lists
        // it as the database writes it, which on PostgreSQL may be lower case.
        AddSelected(m_available, table);
        RemoveEntry(m_watched, table);
    }
    // Asks the list instead of simply enabling the button, since an error on the first table or
    // skipped tables can leave nothing moved and nothing selected.
    m_add->setEnabled(!m_available->selectedItems().isEmpty());
    // The watched list's selection was cleared above and the loop adds none to it, so there is
    // nothing to remove.
    m_remove->setEnabled(false);
    ReloadCatalogue();
}
