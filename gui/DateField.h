#pragma once
// CDateField: a date field that may stay empty. It shows "dd.MM.yyyy" (typed as d.M.yyyy too, completed
// to two-digit day and month when the field is left), accepts only digits and points while typing, and
// has a clear button and a calendar to pick a day from. An empty field is a NULL date in the database:
// it never turns into today on saving.
//
// Object names of its parts: "calendarAction" (the calendar button's action) and "calendar" (the picker,
// while it is open). The owning dialog names the field itself.
#include "dblib/SQLString.h"
#include "platform/OleDateTime.h"

#include <QLineEdit>

class CDateField : public QLineEdit {
    Q_OBJECT
public:
    explicit CDateField(QWidget* parent = nullptr);

    // Shows the day of the date; a date whose status is not valid (a NULL read from the database) leaves
    // the field empty.
    void SetDate(const COleDateTime& date);
    // Midnight of the day shown; a date with status null when the field is empty, and with status invalid
    // when its text is no complete date (a day that does not exist, a missing year).
    COleDateTime Date() const;
    // The day shown, or `held` while the field holds no complete date: for a field that must always
    // stand for a day.
    COleDateTime DateOr(const COleDateTime& held) const;
    bool IsEmpty() const;
    // Empty, or a complete date: what a dialog checks before it saves.
    bool IsValid() const;
    // The value for a statement: NULL when empty (and for text that is no date), else '%d.%m.%Y'.
    CSQLString SqlLiteral() const;

    // Never narrower than a whole date "TT.MM.JJJJ" beside the clear and calendar buttons, whatever
    // layout holds the field.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    void Normalize();
    void ShowCalendar();
};

// NULL for a date whose status is not valid, else the quoted "%d.%m.%Y" text of its day.
CSQLString DateSqlLiteral(const COleDateTime& date);
