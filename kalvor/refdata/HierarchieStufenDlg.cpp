#include "kalvor/refdata/HierarchieStufenDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "gui/QtText.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kMaxWert = 999999.0;

} // namespace

CHierarchieStufenDlg::CHierarchieStufenDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("HierarchieStufenDlg");
    setWindowTitle(QStringLiteral("Hierarchie Stufen"));

    m_list = NewCombo<QComboBox>(this, "hierarchien");
    m_list->setEditable(false);
    m_name = NewEdit(this, "bezeichnung");
    m_value = NewAmount(this, "wert");
    m_neu = NewButton(this, QStringLiteral("Neu"), "neu");
    m_apply = NewButton(this, QStringLiteral("Übernehmen"), "uebernehmen");
    m_delete = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");

    connect(m_list, &QComboBox::activated, this, &CHierarchieStufenDlg::OnSelchangeLevel);
    connect(m_neu, &QPushButton::clicked, this, &CHierarchieStufenDlg::OnNew);
    connect(m_apply, &QPushButton::clicked, this, &CHierarchieStufenDlg::OnApply);
    connect(m_delete, &QPushButton::clicked, this, &CHierarchieStufenDlg::OnDelete);
    connect(ok, &QPushButton::clicked, this, &CHierarchieStufenDlg::OnOK);
    // Leaving the value says at once what "Übernehmen" or "OK" would refuse. The focus also leaves it
    // when the form disables it on its way back to browsing: the form's members are set by then.
    OnLeave(m_value, [this] {
        if (m_value->isEnabled())
            UpdateData(true);
    });

    CFormGrid grid(this);
    grid.AddRow(QStringLiteral("vorhandene Hierarchien"), m_list);
    grid.AddRow(QStringLiteral("Bezeichnung"), m_name);
    grid.AddRow(QStringLiteral("Wert"), m_value);
    grid.SetColumnStretches({0, 1});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid.Layout());
    layout->addStretch();
    layout->addLayout(NewButtonRow({m_neu, m_apply, m_delete, nullptr, ok}));
    setMinimumWidth(380);
}

CHierarchieStufenDlg::~CHierarchieStufenDlg() = default;

bool CHierarchieStufenDlg::UpdateData(bool save, bool quiet)
{
    CDataExchange dx(this, save, quiet);
    QString name = ToQ(m_strBezeichnung);
    DDX_Text(dx, m_name, name);
    DDX_Amount(dx, m_value, m_dWert, 0.0, kMaxWert);
    if (save) {
        m_strBezeichnung = ToCString(name); // taken before the value, so also when the value fails
        m_strListText = ToCString(m_list->currentText());
    } else {
        if (!m_bOwnValue)
            m_value->clear(); // a level without a value of its own shows none, not a 0 it does not have
        m_shownName = m_name->text();
        m_shownValue = m_value->text();
    }
    return !dx.Failed();
}

void CHierarchieStufenDlg::EnableControls(bool list, bool name, bool value, bool neu, bool apply, bool remove)
{
    m_list->setEnabled(list);
    m_name->setEnabled(name);
    m_value->setEnabled(value);
    m_neu->setEnabled(neu);
    m_apply->setEnabled(apply);
    m_delete->setEnabled(remove);
}

void CHierarchieStufenDlg::SelectLevel(long hrId)
{
    m_list->setCurrentIndex(hrId > 0 ? m_list->findData(QVariant::fromValue(static_cast<int>(hrId))) : -1);
    m_strListText = ToCString(m_list->currentText());
}

void CHierarchieStufenDlg::FillLevelList()
{
    m_list->clear();
    m_names.clear();
    std::vector<SHierarchie> rows;
    if (m_hierarchien.List(rows) != kResultOk) {
        ShowReadError(this, m_hierarchien.LastFailure());
        return;
    }
    for (const SHierarchie& row : rows) {
        m_list->addItem(ToQ(row.bezeichnung), row.hrId);
        m_names[row.hrId] = CString(row.bezeichnung);
    }
    m_list->setCurrentIndex(-1);
}

void CHierarchieStufenDlg::LoadLevelValue()
{
    bool found = false;
    m_dWert = 0.0;
    if (m_provWerte.Load(static_cast<int>(m_lHrId), static_cast<int>(m_lPrId), &m_dWert, &found) != kResultOk)
        ShowReadError(this, m_provWerte.LastFailure());
    m_bOwnValue = found;
    m_loadedWert = found ? std::optional<double>(m_dWert) : std::nullopt;
    const auto name = m_names.find(m_lHrId);
    m_strBezeichnung = name != m_names.end() ? name->second : CString();
}

void CHierarchieStufenDlg::OnInitDialog()
{
    UpdateData(false);
    UpdateData(true, true);
    FillLevelList();
    if (m_lHrId > 0 && m_lPrId > 0) {
        // The value of one level for the opener's product: the level stays the one chosen there.
        LoadLevelValue();
        EnableControls(false, false, true, true, true, true);
        SelectLevel(m_lHrId);
    } else {
        m_list->setCurrentIndex(-1);
        EnableControls(true, false, false, true, false, false);
    }
    UpdateData(false);
}

void CHierarchieStufenDlg::OnSelchangeLevel(int index)
{
    const QVariant hrId = m_list->itemData(index);
    if (!hrId.isValid())
        return;
    if (!UpdateData(true)) {
        SelectLevel(m_lHrId); // the value typed for the level shown is refused: that level stays
        return;
    }
    m_strBezeichnung.Empty();
    m_lHrId = hrId.toInt();
    LoadLevelValue();
    EnableControls(true, false, true, true, true, true);
    SelectLevel(m_lHrId);
    UpdateData(false);
}

void CHierarchieStufenDlg::OnNew()
{
    UpdateData(true, true);
    m_dWert = 0.0;
    m_bOwnValue = true;
    m_loadedWert.reset();
    m_lHrId = -1;
    m_strBezeichnung.Empty();
    m_strListText.Empty();
    EnableControls(false, true, true, false, true, false);
    FillLevelList();
    UpdateData(false);
    m_name->setFocus();
}

void CHierarchieStufenDlg::ResetForm()
{
    m_strListText.Empty();
    m_strBezeichnung.Empty();
    m_dWert = 0.0;
    m_bOwnValue = true;
    m_loadedWert.reset();
    EnableControls(true, false, false, true, false, false);
    FillLevelList();
    UpdateData(false);
}

void CHierarchieStufenDlg::OnApply()
{
    if (!UpdateData(true))
        return; // the value's message was shown; nothing is written
    if (m_strBezeichnung.IsEmpty()) {
        EnableControls(true, false, false, true, false, false);
        UpdateData(false);
        return;
    }
    if (StoreShown())
        ResetForm(); // the level id keeps the stored level
}

bool CHierarchieStufenDlg::StoreShown()
{
    // A new level and its value are stored together or not at all: a level without the value typed
    // for it would be a second level of the same name after the next try.
    const long shownId = m_lHrId;
    const auto keepTyped = [this, shownId] { m_lHrId = shownId; };
    CDbAction action(theDatabase);
    bool exists = false;
    if (m_lHrId > 0 && m_hierarchien.Exists(static_cast<int>(m_lHrId), &exists) != kResultOk) {
        ShowReadError(this, m_hierarchien.LastFailure());
        return false;
    }
    if (!exists) {
        int newId = -1;
        if (m_hierarchien.Insert(m_strBezeichnung.Str(), &newId) != kResultOk) {
            ShowTableError(this, kTextInsertFailed, m_hierarchien.LastFailure());
            return false;
        }
        if (newId <= 0) { // stored, but its key is unknown: the value would go to no level
            ShowTableError(this, kTextNewIdFailed, m_hierarchien.LastFailure());
            return false;
        }
        m_lHrId = newId;
    }

    // The value of exactly this level and product; without a product the level's own row, so that no
    // product's value of the level changes unseen.
    double stored = 0.0;
    bool hasValue = false;
    if (m_provWerte.Load(static_cast<int>(m_lHrId), static_cast<int>(m_lPrId), &stored, &hasValue) != kResultOk) {
        keepTyped();
        ShowReadError(this, m_provWerte.LastFailure());
        return false;
    }
    const unsigned failedText = hasValue ? kTextUpdateFailed : kTextInsertFailed;
    // A stored value is changed only where the user changed what this window read: a level read without
    // a value row counts as read with none (0), so that a value another workstation gave it meanwhile is
    // not overwritten unseen. Where there is no row (a new level, a level still without a value) the value
    // is written as typed.
    SEditConflicts conflicts;
    const short code = exists && hasValue
                           ? m_provWerte.Update(static_cast<int>(m_lHrId), static_cast<int>(m_lPrId), m_dWert,
                                                m_loadedWert.value_or(0.0), &conflicts)
                           : m_provWerte.Save(static_cast<int>(m_lHrId), static_cast<int>(m_lPrId), m_dWert);
    if (code != kResultOk) {
        keepTyped();
        ShowTableError(this, failedText, m_provWerte.LastFailure());
        return false;
    }
    if (action.Commit() != kResultOk) {
        keepTyped();
        ShowTableError(this, failedText, m_provWerte.LastFailure());
        return false;
    }
    if (!conflicts.Empty()) {
        // The user sees the stored value and decides.
        LoadLevelValue();
        UpdateData(false);
        m_shownName = m_name->text();
        m_shownValue = m_value->text();
        ShowEditConflicts(this, conflicts);
        return false;
    }
    m_loadedWert = m_dWert;
    m_bOwnValue = true;
    m_shownName = m_name->text();
    m_shownValue = m_value->text();
    return true;
}

int CHierarchieStufenDlg::AskDelete(const char* objectName, const QString& text)
{
    QMessageBox box(QMessageBox::Question, ToQ(LoadStr(kTextErrorCaption)), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName(objectName);
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    return box.exec();
}

void CHierarchieStufenDlg::OnDelete()
{
    const QVariant chosen = m_list->currentData();
    if (!chosen.isValid())
        return;
    UpdateData(true, true);
    const int hrId = chosen.toInt();
    m_lHrId = hrId;

    // A failed read cannot tell whether rows name the level: nothing is deleted unasked.
    SHierarchieVerwendung used;
    if (m_hierarchien.Verwendung(hrId, static_cast<int>(m_lPrId), &used) != kResultOk) {
        ShowReadError(this, m_hierarchien.LastFailure());
        return;
    }

    // All three answers first, then one delete: "Abbrechen" to any question, or "Nein" to whether
    // the level should go although records or advisers use it, leaves every table as it was.
    SHierarchieLoeschen how;
    if (used.provisionen) {
        if (AskDelete("provisionenBox",
                      QStringLiteral("Die Hierarchiestufe wird in der Provisionsabrechnung benutzt, soll sie dennoch "
                                     "gelöscht werden ?")) != QMessageBox::Yes)
            return;
        how.provisionenLoesen = true;
    }
    if (used.betreuer) {
        if (AskDelete("betreuerBox", QStringLiteral("Die Hierarchiestufe wird von einem Betreuer benutzt, soll sie "
                                                    "dennoch gelöscht werden ?")) != QMessageBox::Yes)
            return;
        how.betreuerLoesen = true;
    }
    if (used.provWerte) {
        const int answer =
            AskDelete("provWerteBox", QStringLiteral("Soll die Hierarchiestufe aus den Provisionswerten gelöscht werden ?"));
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return;
        how.provWerteLoeschen = answer == QMessageBox::Yes;
        how.produkt = m_lPrId > 0 ? static_cast<int>(m_lPrId) : -1;
    }

    if (m_hierarchien.Delete(hrId, how) != kResultOk) {
        const std::string& table = m_hierarchien.LastFailure().table;
        const bool update = table == "Provisionen" || table == "Betreuer";
        ShowTableError(this, update ? kTextUpdateFailed : kTextDeleteFailed, ToQ(table));
        return;
    }
    m_lHrId = -1; // the level is gone
    ResetForm();
}

void CHierarchieStufenDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // A level typed and not yet taken with "Übernehmen" is stored as it would: a new level with its
    // name, or the value typed for the level shown.
    const bool typed = m_name->text() != m_shownName || m_value->text() != m_shownValue;
    if (typed && m_apply->isEnabled() && !m_strBezeichnung.IsEmpty() && !StoreShown())
        return;
    accept();
}
