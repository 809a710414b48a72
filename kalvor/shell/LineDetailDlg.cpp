#include "kalvor/shell/LineDetailDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

CLineDetailDlg::CLineDetailDlg(const char* table, QWidget* parent)
    : CKalvorDialog(parent), CLineRecord(table, this), m_kundennr(NewEdit(this, "kundennr")),
      m_versnummer(NewEdit(this, "versnummer")), m_ok(NewButton(this, QStringLiteral("OK"), "ok")),
      m_cancel(NewButton(this, QStringLiteral("Abbrechen"), "cancel")),
      m_loeschen(NewButton(this, QStringLiteral("Löschen"), "loeschen"))
{
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NewFieldStrip(this, {{QStringLiteral("Kundennr"), m_kundennr, 1},
                                           {QStringLiteral("Versicherungsscheinnr:"), m_versnummer, 2}}));
    layout->addLayout(NewButtonRow({nullptr, m_ok, m_cancel, m_loeschen}));
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &CLineDetailDlg::reject);
    connect(m_loeschen, &QPushButton::clicked, this, [this] { OnLoeschen(); });
}

void CLineDetailDlg::SetBody(QLayout* body)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertLayout(1, body, 1);
}

bool CLineDetailDlg::UpdateData(bool save, bool quiet)
{
    CDataExchange dx(this, save, quiet);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CLineDetailDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_kundennr, m_strKundennr);
    DDX_Text(dx, m_versnummer, m_strVersnummer);
    ExchangeFields(dx);
}

void CLineDetailDlg::Change(const std::function<void()>& change)
{
    if (m_bInChange)
        return;
    m_bInChange = true;
    if (UpdateData(true)) {
        change();
        UpdateData(false);
    }
    m_bInChange = false;
}

void CLineDetailDlg::OnClickChange(QAbstractButton* button, std::function<void()> change)
{
    connect(button, &QAbstractButton::clicked, this, [this, change = std::move(change)] { Change(change); });
}

void CLineDetailDlg::OnLeaveChange(QWidget* edit, std::function<void()> change)
{
    OnLeave(edit, [this, change = std::move(change)] { Change(change); });
}

void CLineDetailDlg::AnswerPair(QAbstractButton* ja, int& bJa, QAbstractButton* nein, int& bNein,
                                std::function<void()> onNein)
{
    OnClickChange(ja, [&bJa, &bNein] {
        bJa = 1;
        bNein = 0;
    });
    OnClickChange(nein, [&bJa, &bNein, onNein = std::move(onNein)] {
        bJa = 0;
        bNein = 1;
        if (onNein)
            onNein();
    });
}

void CLineDetailDlg::AnswersJa(QLineEdit* detail, int& bJa, int& bNein)
{
    OnLeaveChange(detail, [detail, &bJa, &bNein] {
        if (!detail->text().trimmed().isEmpty()) {
            bJa = 1;
            bNein = 0;
        }
    });
}

void CLineDetailDlg::OnInitDialog()
{
    CheckExists();
    if (IsNewRow())
        InitNewRow();
    else
        LoadLine();
    AfterLoad();
    m_loeschen->setEnabled(!IsNewRow() && CanSave());
    m_ok->setEnabled(CanSave());
    m_kundennr->setEnabled(false);
    m_versnummer->setEnabled(false);
    ShowLoadedRow();
    // A dialog that chose its first field itself keeps it; the buttons are nobody's choice (the window
    // may have become active meanwhile and given the focus to the first of them).
    const QWidget* focus = focusWidget();
    if (!focus || focus == m_ok || focus == m_cancel || focus == m_loeschen)
        FocusFirstField();
}

void CLineDetailDlg::ShowLoadedRow()
{
    UpdateData(false);
    // What the controls give back now is what the window shows as stored (a list without the stored
    // entry shows none: that alone is no change to write).
    UpdateData(true, true);
    RememberShown();
}

void CLineDetailDlg::ShowStoredRow()
{
    LoadLine();
    AfterLoad();
    ShowLoadedRow();
}

bool CLineDetailDlg::NoConflictsLeft()
{
    if (Conflicts().Empty())
        return true;
    // What this user typed into those fields is not stored: he sees the stored row and decides.
    const SEditConflicts conflicts = Conflicts();
    ShowStoredRow();
    m_loeschen->setEnabled(!IsNewRow());
    ShowEditConflicts(this, conflicts);
    return false;
}

void CLineDetailDlg::FocusFirstField()
{
    // The numbers and buttons are made before the form: the buttons go to the end of the tab order, so
    // that the dialog opens on its first field and Tab walks the form before it reaches "OK".
    const auto isButton = [this](const QWidget* widget) {
        return widget == m_ok || widget == m_cancel || widget == m_loeschen;
    };
    // After the last widget that Tab reaches (a label at the end of the chain takes no place in the order).
    QWidget* last = previousInFocusChain();
    while (last != this && (isButton(last) || !(last->focusPolicy() & Qt::TabFocus)))
        last = last->previousInFocusChain();
    if (last == this)
        return;
    for (QWidget* button : {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel),
                            static_cast<QWidget*>(m_loeschen)}) {
        setTabOrder(last, button);
        last = button;
    }
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
}

void CLineDetailDlg::OnOK()
{
    if (!CanSave() || !UpdateData(true))
        return;
    if (SaveRow()) {
        if (NoConflictsLeft())
            accept();
    } else if (ContractGone()) {
        reject();
    } else {
        m_loeschen->setEnabled(!IsNewRow());
    }
}

void CLineDetailDlg::OnLoeschen()
{
    if (IsNewRow())
        return;
    if (DeleteLine() != kResultOk)
        return;
    // The line's premium went with its row: the contract editor gets none back.
    m_dBeitrag = 0.0;
    ForgetSavedPremium();
    accept();
}

void CLineDetailDlg::reject()
{
    CancelPremium();
    CKalvorDialog::reject();
}
