/*
 * Keeps a list of named entries that can be added to, renamed and deleted through a service, each
 * change stored at once. m_nKey steers it all: a positive key means a chosen entry, which
 * "Übernehmen" renames and "Löschen" removes; otherwise "Übernehmen" inserts. Choosing a row or
 * "Neu" sets the key and opens the name field, and a successful store or delete goes through
 * ToIdle, which drops the key and reads the list again. The options decide the wording, the focus
 * and whether the field stays open.
 */
#include "kalvor/shell/ListEditorDlg.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/data/TextListService.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

CListEditorDlg::CListEditorDlg(std::unique_ptr<CTextListService> service, SOptions options, QWidget* parent)
    : CKalvorDialog(parent)
    , m_service(std::move(service))
    , m_options(std::move(options))
    , m_edit(NewEdit(this, "name"))
    , m_list(new QListWidget(this))
    , m_apply(NewButton(this, QStringLiteral("Übernehmen"), "uebernehmen"))
    , m_new(NewButton(this, QStringLiteral("Neu"), "neu"))
    , m_delete(NewButton(this, QStringLiteral("Löschen"), "loeschen"))
    , m_ok(NewButton(this, QStringLiteral("OK"), "ok"))
{
    // newKey must not be positive: OnApply and OnDelete take a key above 0 for a stored entry, so
    // a new name would otherwise go to Rename.
    m_nKey = m_options.newKey;
    setWindowTitle(m_options.caption);
    m_list->setObjectName("liste");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Showing and hiding "Übernehmen" must not move the buttons under the user's pointer.
    QSizePolicy keepPlace = m_apply->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_apply->setSizePolicy(keepPlace);

    // Selection changes made while m_filling is set come from the code, not the user, and must not
    // overwrite key and name.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            OnSelChangeList();
    });
    // textEdited comes only from the user's input, not from setText, so UpdateData(false) can fill
    // the field without running OnChangeName.
    connect(m_edit, &QLineEdit::textEdited, this, &CListEditorDlg::OnChangeName);
    connect(m_apply, &QPushButton::clicked, this, &CListEditorDlg::OnApply);
    connect(m_new, &QPushButton::clicked, this, &CListEditorDlg::OnNew);
    connect(m_delete, &QPushButton::clicked, this, &CListEditorDlg::OnDelete);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    SetReturnButton(m_apply);

    auto* fields = new QVBoxLayout;
    if (!m_options.label.isEmpty()) {
        QLabel* label = NewNamedLabel(this, m_options.label, "nameLabel");
        label->setBuddy(m_edit);
        fields->addWidget(label);
    }
    fields->addWidget(m_edit);
    fields->addWidget(m_list, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_apply);
    buttons->addWidget(m_new);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_ok);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(360, 300);
}

CListEditorDlg::~CListEditorDlg() = default;

void CListEditorDlg::OnInitDialog()
{
    FillList();
    m_delete->setEnabled(false);
    m_apply->setVisible(false);
    SetEditable(false);
    m_nKey = m_options.newKey;
    MakeDefault(m_ok);
    UpdateData(false);
}

// Rebuilds the rows and the map from row to entry id together; OnSelChangeList finds the key
// through that map, so neither may change alone.
void CListEditorDlg::FillList()
{
    m_filling = true;
    m_positions.clear();
    m_list->clear();
    std::vector<SReferenzEintrag> entries;
    const short code = m_service->Entries(entries);
    for (const SReferenzEintrag& entry : entries) {
        // The count before addItem is the row the entry is about to get: 0 for the first, 1 for
        // the second. The two lines must keep this order.
        m_positions[m_list->count()] = entry.id;
        m_list->addItem(ToQ(entry.text));
    }
    m_filling = false;
    // Checked only after the rows are in and m_filling is off again, so the window already
    // responds normally while the error is shown.
    if (code != kResultOk)
        ShowReadError(this, ToQ(m_service->Table()));
}

void CListEditorDlg::OnSelChangeList()
{
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty())
        return;
    const auto position = m_positions.find(m_list->row(chosen.front()));
    // A row without a mapped id counts as new, which also keeps "Löschen" disabled below.
    m_nKey = position != m_positions.end() ? position->second : m_options.newKey;
    m_strChosenName = chosen.front()->text();
    m_strName = m_strChosenName;
    UpdateData(false);
    // The field shows the stored name: nothing to store.
    m_apply->setVisible(false);
    m_delete->setEnabled(m_nKey > 0);
    SetEditable(true);
}

void CListEditorDlg::OnChangeName()
{
    UpdateData(true);
    // With "Hund" chosen, typing "Hunde" shows the button and going back to "Hund" hides it; for a
    // new entry any text is enough.
    m_apply->setVisible(m_nKey > 0 ? m_strName != m_strChosenName : !m_strName.isEmpty());
    MakeDefault(m_apply);
}

void CListEditorDlg::OnNew()
{
    m_strName.clear();
    m_nKey = m_options.newKey;
    m_delete->setEnabled(false);
    UpdateData(false);
    SetEditable(true);
    // Without the guard, clearing the selection could reach OnSelChangeList in the middle of the
    // reset.
    m_filling = true;
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    m_filling = false;
    m_edit->setFocus();
    // A change pending on the entry chosen before must not be stored as a new entry: "Übernehmen" comes
    // back with the first typed character, unless this list takes nameless entries.
    m_apply->setVisible(m_options.offerEmptyNew);
    if (m_options.defaultAfterNew != ETarget::Unchanged)
        MakeDefault(m_options.defaultAfterNew == ETarget::Apply ? m_apply : m_ok);
}

void CListEditorDlg::OnApply()
{
    UpdateData(true);
    const std::string name = m_strName.toStdString();
    short code = kResultOk;
    if (m_nKey > 0) {
        code = m_service->Rename(m_nKey, name);
        if (code == kResultNoData)
            ShowTableError(this, kTextUpdateFailed, ToQ(m_service->Table())); // deleted meanwhile elsewhere
    } else {
        int key = 0;
        // A null pointer tells the service that this list does not want the new key back.
        code = m_service->Insert(name, m_options.insertReadsKey ? &key : nullptr);
    }
    if (code != kResultOk) {
        // Shown already; what was typed stays, to be corrected, stored again or given up.
        m_edit->setFocus();
        return;
    }
    ToIdle(m_options.fieldOpenAfterStore, m_options.focusAfterStore);
}

void CListEditorDlg::OnDelete()
{
    UpdateData(true);
    if (m_nKey <= 0)
        return;
    const short code = m_service->Delete(m_nKey);
    // 100: gone already (deleted at another workstation); the list read again shows it.
    if (code != kResultOk && code != kResultNoData)
        return;
    // Also reached when the row was already gone, so the stale entry leaves the list.
    ToIdle(m_options.fieldOpenAfterDelete, m_options.okAfterDelete ? ETarget::Ok : ETarget::Unchanged);
}

void CListEditorDlg::ToIdle(bool fieldOpen, ETarget focus)
{
    // Nothing is chosen any more: "Löschen" has nothing to delete, and a name typed into a field kept open
    // is a new entry, never a change of the entry just stored.
    m_nKey = m_options.newKey;
    m_strName.clear();
    m_strChosenName.clear();
    UpdateData(false);
    m_apply->setVisible(false);
    m_delete->setEnabled(false);
    SetEditable(fieldOpen);
    FillList();
    // Unchanged leaves both the focus and the default button as they are. Otherwise the field gets
    // the focus only if it is open, as a disabled one cannot take it; "OK" gets it in the other
    // cases.
    if (focus == ETarget::Unchanged)
        return;
    (focus == ETarget::Field && fieldOpen ? static_cast<QWidget*>(m_edit) : m_ok)->setFocus();
    MakeDefault(m_ok);
}

// true takes the field's text into m_strName, false shows m_strName in the field. Handlers that
// set the name must call it with false afterwards, or the next take would bring the old text back.
void CListEditorDlg::UpdateData(bool save)
{
    if (save)
        m_strName = m_edit->text();
    else
        m_edit->setText(m_strName);
}

void CListEditorDlg::SetEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
    m_edit->setEnabled(editable);
}

// Sets both buttons on each call, so that one gives up the default when the other gets it.
void CListEditorDlg::MakeDefault(QPushButton* button)
{
    m_ok->setDefault(button == m_ok);
    m_apply->setDefault(button == m_apply);
}
