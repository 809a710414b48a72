// The date field: an empty state that round-trips as NULL, typed dates, and the statement literal.
#include "gui/DateField.h"

#include "fixtures/GuiTest.h"

#include <QAction>
#include <QCalendarWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Feeds the date field through SetDate, typed keys and its calendar, and checks that its text,
// date, validity and literal agree. An empty field is valid and gives a null date, while unusable
// text stays visible and gives an invalid one. Both yield the literal NULL, so only IsValid or the
// date's status tells them apart.
TEST(DateFieldTest, EmptyFieldRoundTripsAsNull)
{
    CDateField field;
    field.SetDate(COleDateTime(2008, 3, 5, 14, 30, 0));
    EXPECT_EQ(field.text(), "05.03.2008");
    // Only the day is kept: 14:30 goes in and midnight comes out.
    EXPECT_EQ(field.Date(), COleDateTime(2008, 3, 5, 0, 0, 0));
    EXPECT_EQ(field.SqlLiteral(), "'05.03.2008'");

    // The user deletes the date.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_TRUE(field.IsEmpty());
    EXPECT_TRUE(field.IsValid());
    EXPECT_EQ(field.Date().GetStatus(), COleDateTime::null);
    EXPECT_EQ(field.SqlLiteral(), "NULL");

    // A NULL read from the database shows empty, not today.
    field.SetDate(COleDateTime(2008, 3, 5, 0, 0, 0));
    // The field holds a date at this point, so the null date has to clear it.
    field.SetDate(NullDate());
    EXPECT_TRUE(field.IsEmpty());
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    field.SetDate(invalid);
    EXPECT_TRUE(field.IsEmpty());
    EXPECT_EQ(DateSqlLiteral(NullDate()), "NULL");
}

TEST(DateFieldTest, TypedTextBecomesADateOrIsRefused)
{
    // Return rewrites a usable date with two-digit day and month, 5.3.2008 as 05.03.2008, and
    // leaves refused text as typed. In "3a.x1.-2008" the letters and the minus are dropped on
    // entry, which leaves 3.1.2008.
    const struct {
        const char* typed;
        const char* shown; // after Return
        bool valid;
        COleDateTime::DateTimeStatus status;
        const char* literal;
    } cases[] = {
        {"05.03.2008", "05.03.2008", true, COleDateTime::valid, "'05.03.2008'"},
        {"5.3.2008", "05.03.2008", true, COleDateTime::valid, "'05.03.2008'"},
        {"29.2.2024", "29.02.2024", true, COleDateTime::valid, "'29.02.2024'"},
        {"29.02.2023", "29.02.2023", false, COleDateTime::invalid, "NULL"}, // no such day
        {"31.12", "31.12", false, COleDateTime::invalid, "NULL"},           // no year
        {"1.1.0999", "1.1.0999", false, COleDateTime::invalid, "NULL"},
        {"3a.x1.-2008", "03.01.2008", true, COleDateTime::valid, "'03.01.2008'"}, // only digits and points get in
        {"", "", true, COleDateTime::null, "NULL"},
    };
    for (const auto& c : cases) {
        CDateField field;
        field.show();
        kvtest::TypeText(&field, c.typed);
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(field.text(), c.shown) << c.typed;
        EXPECT_EQ(field.IsValid(), c.valid) << c.typed;
        EXPECT_EQ(field.Date().GetStatus(), c.status) << c.typed;
        EXPECT_EQ(field.SqlLiteral(), c.literal) << c.typed;
    }
}

TEST(DateFieldTest, DayPickedInTheCalendarFillsTheField)
{
    CDateField field;
    field.show();
    kvtest::Child<QAction>(&field, "calendarAction")->trigger();
    QCalendarWidget* calendar = kvtest::Child<QCalendarWidget>(&field, "calendar");
    ASSERT_TRUE(calendar);
    // With no date in the field, the calendar opens on today.
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    // Emitted by hand in place of a mouse click on a day; the field must take the day and close
    // the calendar.
    emit calendar->clicked(QDate(2024, 2, 29));
    EXPECT_EQ(field.Date(), COleDateTime(2024, 2, 29, 0, 0, 0));
    EXPECT_FALSE(calendar->isVisible());
}

}  // namespace
