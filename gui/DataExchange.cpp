#include "gui/DataExchange.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/KalvorDialog.h"
#include "platform/Amount.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <utility>

namespace {

// A bound of a range as the message shows it: without decimals when it is whole, no grouping.
QString BoundText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return AmountText(value, 2);
}

QString Message(EAmountRead refusal, bool wholeNumber = false)
{
    return QString::fromStdString(AmountRefusal(refusal, wholeNumber));
}

void SelectAndFocus(QWidget* control)
{
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

class CLeaveFilter : public QObject {
public:
    CLeaveFilter(QWidget* edit, std::function<void()> handler)
        : QObject(edit), m_editClass(edit->metaObject()), m_handler(std::move(handler))
    {
        setObjectName(QStringLiteral("leaveFilter"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent()) {
            if (watched == m_cancel && event->type() == QEvent::FocusOut)
                CancelButtonLeft(static_cast<QFocusEvent*>(event)->reason());
            return QObject::eventFilter(watched, event);
        }
        // An edit given its filter while it was being made is whole once it takes the focus; a class only
        // ever grows here, so an edit being destroyed is never taken for whole.
        if (event->type() == QEvent::FocusIn && watched->metaObject()->inherits(m_editClass))
            m_editClass = watched->metaObject();
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (IsLeave(reason) && m_handler && IsWhole(watched) && IsWindowOpen(static_cast<QWidget*>(watched))) {
                // The focus moves before the event goes out: the widget that takes it is known here.
                QWidget* next = QApplication::focusWidget();
                if (next && next->window() == static_cast<QWidget*>(watched)->window() && IsCancelButton(next))
                    WaitOn(next);
                else
                    m_handler();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsLeave(Qt::FocusReason reason)
    {
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }

    // A focused edit that is destroyed (alone, or with the page or window around it) loses the focus in
    // QWidget's destructor, when its own class is already gone: it then answers as a QWidget. The window
    // around it may still be open (a page taken out of it), so that alone says nothing.
    bool IsWhole(const QObject* watched) const { return watched->metaObject() == m_editClass; }

    // The edit was left for the cancel button: the handler waits for where the focus goes from there.
    void WaitOn(QWidget* cancel)
    {
        if (m_cancel != cancel) {
            StopWaiting();
            m_cancel = cancel;
            cancel->installEventFilter(this);
        }
    }

    void StopWaiting()
    {
        if (m_cancel)
            m_cancel->removeEventFilter(this);
        m_cancel = nullptr;
    }

    void CancelButtonLeft(Qt::FocusReason reason)
    {
        auto* edit = static_cast<QWidget*>(parent());
        // The button's click closed the dialog: the edit was never left. The focus leaving with the window
        // comes back to the button; back in the edit, the edit was not left either.
        if (!IsWindowOpen(edit)) {
            StopWaiting();
            return;
        }
        if (!IsLeave(reason))
            return;
        StopWaiting();
        if (QApplication::focusWidget() != edit && IsWhole(edit))
            m_handler();
    }

    const QMetaObject* m_editClass;
    std::function<void()> m_handler;
    QPointer<QWidget> m_cancel;
};

} // namespace

CDataExchange::CDataExchange(QWidget* owner, bool saveAndValidate, bool quiet)
    : m_owner(owner), m_bSaveAndValidate(saveAndValidate), m_quiet(quiet), m_closing(owner && IsClosing(owner))
{
}

void CDataExchange::Fail(QWidget* control, const QString& message)
{
    if (m_failed)
        return;
    m_failed = true;
    if (m_quiet)
        return;
    Ask(m_owner, "dataExchangeBox", QMessageBox::Warning, message, QMessageBox::Ok);
    SelectAndFocus(control);
}

QString NumberMessage()
{
    return Message(EAmountRead::NotANumber);
}

QString WholeNumberMessage()
{
    return Message(EAmountRead::NotANumber, true);
}

QString RangeMessage(double min, double max)
{
    return QStringLiteral("Bitte geben Sie eine Zahl zwischen %1 und %2 ein.").arg(BoundText(min), BoundText(max));
}

QString FieldCaption(const QWidget* field)
{
    if (!field)
        return {};
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field) {
            QString caption = label->text();
            caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            caption = caption.trimmed();
            if (caption.endsWith(QLatin1Char(':')))
                caption.chop(1);
            if (!caption.trimmed().isEmpty())
                return caption.trimmed();
        }
    return field->accessibleName().trimmed();
}

QString FieldMessage(const QWidget* field, const QString& message)
{
    const QString caption = FieldCaption(field);
    if (caption.isEmpty())
        return message;
    return QStringLiteral("Feld \u201E%1\u201C:\n").arg(caption) + message;
}

QString RangeMessage(const QWidget* field, double min, double max)
{
    return FieldMessage(field, RangeMessage(min, max));
}

QString DateMessage()
{
    return QStringLiteral("Bitte geben Sie ein gültiges Datum ein (TT.MM.JJJJ).");
}

QString DateRangeMessage(const COleDateTime& min, const COleDateTime& max)
{
    return QStringLiteral("Bitte geben Sie ein Datum zwischen %1 und %2 ein.")
        .arg(QString::fromUtf8(min.Format("%d.%m.%Y").GetString()), QString::fromUtf8(max.Format("%d.%m.%Y").GetString()));
}

QString TimeMessage()
{
    return QStringLiteral("Bitte geben Sie eine gültige Uhrzeit ein (hh:mm:ss).");
}

void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& value)
{
    if (!dx.Active())
        return;
    if (dx.Saving())
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, QString& value)
{
    if (!dx.Active())
        return;
    if (dx.Saving())
        value = edit->text();
    else
        edit->setText(value);
}

void DDX_Text(CDataExchange& dx, QPlainTextEdit* edit, QString& value)
{
    if (!dx.Active())
        return;
    if (dx.Saving())
        value = edit->toPlainText();
    else
        edit->setPlainText(value);
}

void DDX_Int(CDataExchange& dx, QLineEdit* edit, int& value)
{
    if (!dx.Active())
        return;
    if (!dx.Saving()) {
        edit->setText(QString::number(value));
        return;
    }
    long long typed = 0;
    EAmountRead read = ReadWholeNumber(edit->text().toStdString(), &typed);
    if (read == EAmountRead::Empty || (read == EAmountRead::Ok && (typed < INT_MIN || typed > INT_MAX)))
        read = EAmountRead::NotANumber;
    if (read != EAmountRead::Ok)
        dx.Fail(edit, Message(read, true));
    else
        value = static_cast<int>(typed);
}

void DDX_IntText(CDataExchange& dx, QLineEdit* edit, QString& value)
{
    if (!dx.Active())
        return;
    if (!dx.Saving()) {
        edit->setText(value);
        return;
    }
    long long typed = 0;
    const EAmountRead read = ReadWholeNumber(edit->text().toStdString(), &typed);
    // A text that is no number at all is taken as typed and stores the number it begins with ("3 Jahre").
    // A number with a fraction or a misplaced point would be cut to its first digits without a word.
    if (read == EAmountRead::Fraction || read == EAmountRead::Misplaced) {
        dx.Fail(edit, Message(read, true));
        return;
    }
    value = edit->text();
}

void DDX_Amount(CDataExchange& dx, QLineEdit* edit, double& value, double min, double max, bool checkRange,
                int precision)
{
    if (!dx.Active())
        return;
    if (!dx.Saving()) {
        edit->setText(AmountText(value, precision));
        return;
    }
    // The text the member shows, untouched, keeps the member: a stored amount outside the field's range is
    // kept, and one too large to be shown at all (the field shows nothing) is not taken for an empty field.
    // Read back, it would become another amount that nobody typed, and the save would take the stored one
    // for another workstation's change.
    if (edit->text() == AmountText(value, precision))
        return;
    double typed = 0.0;
    const EAmountRead read = ReadAmount(edit->text().toStdString(), &typed);
    if (read != EAmountRead::Ok && read != EAmountRead::Empty) {
        dx.Fail(edit, FieldMessage(edit, Message(read)));
        return;
    }
    if (checkRange && (typed < min || typed > max)) {
        dx.Fail(edit, RangeMessage(edit, min, max));
        return;
    }
    value = typed;
}

void DDX_Choice(CDataExchange& dx, QComboBox* list, QString& value)
{
    if (!dx.Active())
        return;
    if (dx.Saving()) {
        value = list->currentIndex() >= 0 ? list->currentText() : QString();
        return;
    }
    int chosen = -1;
    if (!value.isEmpty())
        for (int i = 0; i < list->count() && chosen < 0; ++i)
            if (list->itemText(i).startsWith(value, Qt::CaseInsensitive))
                chosen = i;
    list->setCurrentIndex(chosen);
}

void DDX_Date(CDataExchange& dx, CDateField* field, COleDateTime& value, const COleDateTime* min,
              const COleDateTime* max)
{
    if (!dx.Active())
        return;
    if (!dx.Saving()) {
        field->SetDate(value);
        return;
    }
    if (!field->IsValid()) {
        dx.Fail(field, DateMessage());
        return;
    }
    const COleDateTime typed = field->Date();
    // The day the member holds (a stored one, written by a workstation whose clock ran ahead or before the
    // range was what it is) is shown and kept: refused, it would keep every save and close of the window
    // from going through, and the user could leave only by changing what he did not type.
    const bool held = value.GetStatus() == COleDateTime::valid && typed.GetYear() == value.GetYear() &&
                      typed.GetMonth() == value.GetMonth() && typed.GetDay() == value.GetDay();
    if (typed.GetStatus() == COleDateTime::valid && !held && ((min && typed < *min) || (max && typed > *max))) {
        dx.Fail(field, DateRangeMessage(min ? *min : typed, max ? *max : typed));
        return;
    }
    value = typed;
}

void DDX_Time(CDataExchange& dx, QLineEdit* edit, COleDateTime& value)
{
    if (!dx.Active())
        return;
    if (!dx.Saving()) {
        edit->setText(value.GetStatus() == COleDateTime::valid ? QString::fromUtf8(value.Format("%H:%M:%S").GetString())
                                                               : QString());
        return;
    }
    const COleDateTime typed = ParseTimeOfDay(edit->text());
    if (typed.GetStatus() == COleDateTime::invalid) {
        dx.Fail(edit, TimeMessage());
        return;
    }
    value = typed;
}

QString AmountText(double value, int precision)
{
    return QString::fromStdString(FormatAmount(value, precision));
}

bool ParseAmount(const QString& text, double* value)
{
    return ReadAmount(text.toStdString(), value) == EAmountRead::Ok;
}

int LeadingNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    return ok ? number : 0;
}

int IntTextValue(const QString& text)
{
    long long number = 0;
    if (ReadWholeNumber(text.toStdString(), &number) == EAmountRead::Ok && number >= INT_MIN && number <= INT_MAX)
        return static_cast<int>(number);
    return LeadingNumber(text);
}

COleDateTime ParseTimeOfDay(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return NullDate();
    COleDateTime result;
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s+)?(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch()) {
        result.SetStatus(COleDateTime::invalid);
        return result;
    }
    if (!match.captured(1).isEmpty()) {
        // The date in front must be a date, though only the time of day is kept.
        COleDateTime day;
        if (day.SetDateTime(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt(), 0, 0, 0) != 0) {
            result.SetStatus(COleDateTime::invalid);
            return result;
        }
    }
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    if (result.SetDateTime(1899, 12, 30, match.captured(4).toInt(), match.captured(5).toInt(), second) != 0)
        result.SetStatus(COleDateTime::invalid);
    return result;
}

void OnLeave(QWidget* edit, std::function<void()> handler)
{
    edit->installEventFilter(new CLeaveFilter(edit, std::move(handler)));
}
