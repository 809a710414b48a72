/*
 * Makes a line edit into a date entry whose text is its only state. Typing, SetDate, Normalize and
 * a pick in the calendar all write that text, and each query reads it afresh. ParseDay alone
 * decides what a complete date is, for the validator, the queries and the calendar, so they cannot
 * disagree. SqlLiteral and DateOr build on Date, which keeps empty and unreadable text apart by
 * status.
 */
#include "gui/DateField.h"

#include "gui/QtText.h"
#include "platform/TextFormat.h"

#include "dblib/SqlText.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>

namespace {

// Used by Normalize and the calendar; SetDate takes its text from DateToStr, so a change here does
// not reach it.
const QString kShownFormat = QStringLiteral("dd.MM.yyyy");

// A complete date typed as d.M.yyyy; the null QDate otherwise. Four-digit years from 1000 on only: the
// date texts of the program and the database are written with four digits.
QDate ParseDay(const QString& text)
{
    static const QRegularExpression complete(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})$)"));
    const QRegularExpressionMatch m = complete.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // 31.02.2024 fits the pattern but is no valid QDate; 01.01.0999 is valid but has the year 999.
    // Both end as the null date.
    return day.isValid() && day.year() >= 1000 ? day : QDate();
}

class CDateValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        const QString text = input.trimmed();
        if (text.isEmpty())
            return Acceptable;
        // The nested optional groups let through each stage of typing: "3", "3.", "3.1", "3.1.",
        // "3.1.20". "3..1" fails, and the keystroke is refused.
        static const QRegularExpression typing(QStringLiteral(R"(^\d{1,2}(\.(\d{1,2}(\.\d{0,4})?)?)?$)"));
        if (!typing.match(text).hasMatch())
            return Invalid;
        // A full but impossible date such as 31.2.2024 is Intermediate too, so it can stand in the
        // field; Date and IsValid have to deal with it.
        return ParseDay(text).isValid() ? Acceptable : Intermediate;
    }
};

}  // namespace

CDateField::CDateField(QWidget* parent)
    : QLineEdit(parent)
{
    setValidator(new CDateValidator(this));
    setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    setClearButtonEnabled(true);
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName("calendarAction");
    calendar->setToolTip(QStringLiteral("Kalender"));
    connect(calendar, &QAction::triggered, this, &CDateField::ShowCalendar);
    connect(this, &QLineEdit::editingFinished, this, &CDateField::Normalize);
}

QSize CDateField::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int date = std::max(metrics.horizontalAdvance(QStringLiteral("00.00.0000")),
                              metrics.horizontalAdvance(QStringLiteral("TT.MM.JJJJ")));
    // Each button beside the text takes an icon and its margins (16 + 6 + 4 pixels at the usual sizes).
    const int icon = metrics.height() < 34 ? 16 : 32;
    // Room for two buttons: 2 * (16 + 6 + 4) = 52 pixels with small icons, 2 * (32 + 6 + 8) = 92
    // with large ones.
    const int buttons = 2 * (icon + 6 + icon / 4);
    const QMargins margins = textMargins();
    const int cursor = 2 * 2; // the text's own margin on both sides and the cursor
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize least = QLineEdit::minimumSizeHint();
    const QSize content(date + buttons + margins.left() + margins.right() + cursor, least.height());
    const QSize framed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this);
    return QSize(std::max(framed.width(), least.width()), least.height());
}

QSize CDateField::sizeHint() const
{
    const QSize hint = QLineEdit::sizeHint();
    return QSize(std::max(hint.width(), minimumSizeHint().width()), hint.height());
}

void CDateField::SetDate(const COleDateTime& date)
{
    setText(date.GetStatus() == COleDateTime::valid ? ToQ(DateToStr(date)) : QString());
}

COleDateTime CDateField::Date() const
{
    // Must come first: ParseDay gives the null QDate for empty text as well, and the field would
    // then report invalid instead of null.
    if (IsEmpty())
        return NullDate();
    COleDateTime date;
    const QDate day = ParseDay(text());
    if (!day.isValid()) {
        date.SetStatus(COleDateTime::invalid);
        return date;
    }
    date.SetDateTime(day.year(), day.month(), day.day(), 0, 0, 0);
    return date;
}

COleDateTime CDateField::DateOr(const COleDateTime& held) const
{
    const COleDateTime typed = Date();
    // held comes back as it is, whatever its own status.
    return typed.GetStatus() == COleDateTime::valid ? typed : held;
}

bool CDateField::IsEmpty() const
{
    return text().trimmed().isEmpty();
}

bool CDateField::IsValid() const
{
    return IsEmpty() || ParseDay(text()).isValid();
}

CSQLString CDateField::SqlLiteral() const
{
    // A half-typed "3.1." silently becomes NULL here, so ask IsValid before saving.
    return DateSqlLiteral(Date());
}

void CDateField::Normalize()
{
    const QDate day = ParseDay(text());
    // "3.1.2024" becomes "03.01.2024". Text already in that form is not set again, since setText
    // drops the selection and the undo history. Incomplete text stays for the user to finish.
    if (day.isValid() && text() != day.toString(kShownFormat))
        setText(day.toString(kShownFormat));
}

void CDateField::ShowCalendar()
{
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName("calendar");
    calendar->setWindowFlags(Qt::Popup);
    // Each opening creates a new calendar; without this, closed ones would pile up as children of
    // the field.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setGridVisible(true);
    const QDate shown = ParseDay(text());
    // Today is only preselected: closing the calendar without a pick leaves the field's text
    // alone.
    calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate day) {
        setText(day.toString(kShownFormat));
        calendar->close();
    });
    // clicked serves the mouse, activated the Return key.
    connect(calendar, &QCalendarWidget::activated, this, [this, calendar](QDate day) {
        setText(day.toString(kShownFormat));
        calendar->close();
    });
    calendar->adjustSize();
    // A popup is a window of its own, so the field's lower left corner is needed in screen
    // coordinates.
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

CSQLString DateSqlLiteral(const COleDateTime& date)
{
    // DateToStr gives the empty text for a date that is not valid, and the empty text's literal is NULL.
    return ::SqlLiteral(CSQLString(DateToStr(date)));
}
