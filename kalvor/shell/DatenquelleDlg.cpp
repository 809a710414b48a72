/*
 * Fills a sorted list from ListDataSources and returns the picked name and its stored user through
 * two public fields. FillList hides the user in each row's item data, and OnOK takes it from
 * there, so nothing is looked up a second time. Cancelling leaves both fields as the caller set
 * them.
 */
#include "kalvor/shell/DatenquelleDlg.h"

#include "dblib/DataSources.h"
#include "gui/QtText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where a row keeps the stored user of its data source.
constexpr int kUserRole = Qt::UserRole;

}  // namespace

CDatenquelleDlg::CDatenquelleDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_list(new QTreeWidget(this))
    , m_empty(new QLabel(QStringLiteral("Auf diesem Computer ist keine ODBC-Datenquelle eingerichtet."), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Datenquelle auswählen"));
    m_list->setObjectName("list");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Datenquellenname"), QStringLiteral("Treiber")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_empty->setObjectName("empty");
    m_empty->setWordWrap(true);
    m_ok->setObjectName("ok");
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName("cancel");

    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_ok->setEnabled(!m_list->selectedItems().isEmpty()); });
    // A double click takes the same path as the button, so OnOK makes its own check for a
    // selection instead of relying on the button's state.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CDatenquelleDlg::OnOK);
    connect(m_ok, &QPushButton::clicked, this, &CDatenquelleDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Wählen Sie die Datenquelle der lokalen Datenbank:"), this));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty);
    layout->addLayout(buttons);
    resize(420, 300);
}

void CDatenquelleDlg::OnInitDialog()
{
    FillList();
}

void CDatenquelleDlg::FillList()
{
    m_list->clear();
    for (const DataSourceInfo& source : ListDataSources()) {
        // Sorting is already on, so a row's place need not be the order of insertion; the code
        // below therefore works with the item pointer and not with an index.
        auto* item = new QTreeWidgetItem(m_list, {ToQ(source.name), ToQ(source.driver)});
        item->setData(0, kUserRole, ToQ(source.user));
        // Data source names are compared without regard to case, as the driver manager finds them.
        if (item->text(0).compare(ToQ(m_strDataSource), Qt::CaseInsensitive) == 0)
            m_list->setCurrentItem(item);
    }
    m_empty->setVisible(m_list->topLevelItemCount() == 0);
    // Set here as well as in the selection handler: when the list is empty or no name matches, no
    // selection change need arrive, and the button would stay enabled.
    m_ok->setEnabled(!m_list->selectedItems().isEmpty());
    m_list->setFocus();
}

void CDatenquelleDlg::OnOK()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // The list's spelling replaces the caller's: "kalvor" coming in selects a row "Kalvor", and OK
    // returns "Kalvor".
    m_strDataSource = ToCString(selected.first()->text(0));
    m_strUser = ToCString(selected.first()->data(0, kUserRole).toString());
    accept();
}
