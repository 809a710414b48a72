// The exchange between controls and members: numbers, amounts, choice lists, dates and times, the
// message and focus of the first field that fails, and the leave handler that fires without typing.
#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "platform/Amount.h"

#include "fixtures/GuiTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Passes values between controls and members in both directions: a CDataExchange built with true
// reads the controls into the members, one built with false fills the controls. SForm holds a set
// of controls with their members and exchanges them in a fixed order, while other tests call
// single DDX functions on a CDataExchange of their own. A refused value opens a message box, so
// its answer or recorder has to be in place before the exchange runs. The tests then compare the
// message, the failure flag and the member, which a refusal must leave alone. The text parsers
// come first and need no window.
TEST(DataExchangeTest, TextsBecomeNumbersAndTimes)
{
    // LeadingNumber skips blanks, accepts a minus and stops at the first character that is no
    // digit: "  12x" gives 12. A text that begins with a word, such as "Jahre 3", gives 0.
    for (const auto& [text, number] : std::initializer_list<std::pair<const char*, int>>{
             {"3 Jahre", 3}, {"", 0}, {"abc", 0}, {"  12x", 12}, {"-4", -4}, {"Jahre 3", 0}})
        EXPECT_EQ(LeadingNumber(text), number) << text;

    // IntTextValue also understands grouping points, so "120.000" is 120000 and not 120, yet "3
    // Jahre" still gives its leading 3.
    for (const auto& [text, number] : std::initializer_list<std::pair<const char*, int>>{
             {"120.000", 120000}, {" -3 ", -3}, {"3 Jahre", 3}, {"abc", 0}, {"", 0}})
        EXPECT_EQ(IntTextValue(text), number) << text;

    double amount = -1;
    EXPECT_TRUE(ParseAmount(" 1.234,5 ", &amount));
    EXPECT_DOUBLE_EQ(amount, 1234.5);
    // A point is accepted only for grouping, so "0.75" is refused and not read as a fraction. A
    // refusal must not touch the output, which therefore still holds 1234.5 after the loop.
    for (const char* bad : {"", "0.75", "12a", "1e3"})
        EXPECT_FALSE(ParseAmount(bad, &amount)) << bad;
    EXPECT_DOUBLE_EQ(amount, 1234.5);
    EXPECT_EQ(AmountText(1234.5), "1.234,50");

    // Missing seconds count as 0. A date in front of the time is checked and then dropped:
    // "24.12.2026 18:30:00" leaves 18:30:00, while 31.02.2026 makes the whole text invalid. Empty
    // text is null, not invalid.
    const struct {
        const char* typed;
        COleDateTime::DateTimeStatus status;
        const char* time;
    } times[] = {
        {"07:05:09", COleDateTime::valid, "07:05:09"},      {"7:05", COleDateTime::valid, "07:05:00"},
        {"24.12.2026 18:30:00", COleDateTime::valid, "18:30:00"}, {"", COleDateTime::null, ""},
        {"25:00", COleDateTime::invalid, ""},                {"31.02.2026 10:00", COleDateTime::invalid, ""},
        {"halb acht", COleDateTime::invalid, ""},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.typed);
        const COleDateTime parsed = ParseTimeOfDay(t.typed);
        EXPECT_EQ(parsed.GetStatus(), t.status);
        if (t.status == COleDateTime::valid) {
            // A bare time lies on 30.12.1899, the zero day of COleDateTime, so a typed date must
            // not survive in the result.
            EXPECT_EQ(parsed.Format("%d.%m.%Y %H:%M:%S"), CString("30.12.1899 ") + t.time);
        }
    }
}

// A window with controls and the members they exchange with. The window owns the controls and
// deletes them; it has to be declared first, because the initialisers of the controls take it as
// their parent.
struct SForm {
    QWidget window;
    QLineEdit* name = new QLineEdit(&window);
    QLineEdit* amount = new QLineEdit(&window);
    QLineEdit* time = new QLineEdit(&window);
    QComboBox* list = new QComboBox(&window);
    CDateField* date = new CDateField(&window);
    // "alt" here and 5 below are starting values that let a test tell a kept member from one that
    // was written.
    QString nameValue = "alt";
    double amountValue = 5;
    COleDateTime timeValue;
    QString listValue;
    COleDateTime dateValue;

    SForm()
    {
        auto* layout = new QVBoxLayout(&window);
        // The amount's caption names it in its range box, without its mnemonic and colon.
        auto* caption = new QLabel(QStringLiteral("&Beitrag:"), &window);
        // Messages about the amount begin with the field's name through this link; the time field
        // has no caption, and its message comes without one.
        caption->setBuddy(amount);
        layout->addWidget(caption);
        for (QWidget* w : std::initializer_list<QWidget*>{name, amount, time, list, date})
            layout->addWidget(w);
        list->addItems({" ", "Beamte(r)", "Selbständig"});
    }
    // Runs all fields over one CDataExchange and returns false if one of them failed. The order
    // matters: fields ahead of the failing one are already stored, and those after it open no
    // further box. With "-1" as amount and "kaputt" as time, only the amount is reported.
    bool Exchange(bool save)
    {
        CDataExchange dx(&window, save);
        DDX_Text(dx, name, nameValue);
        DDX_Amount(dx, amount, amountValue, 0, 9999999);
        DDX_Time(dx, time, timeValue);
        DDX_Choice(dx, list, listValue);
        DDX_Date(dx, date, dateValue);
        return !dx.Failed();
    }
};

TEST(DataExchangeTest, FirstFailingFieldIsReportedAndTakesTheFocus)
{
    SForm form;
    kvtest::ShowActive(&form.window);
    const std::string beitrag = "dataExchangeBox: Feld \u201EBeitrag\u201C:\n";
    // Built from AmountRefusal, so the expectation follows the wording the program uses.
    const std::string misplaced = beitrag + AmountRefusal(EAmountRead::Misplaced);
    const struct {
        const char* amount;
        const char* time;
        std::string message; // empty: taken
        double taken = 0;
    } cases[] = {
        {"12,5", "8:00", "", 12.5},
        {"25.000", "8:00", "", 25000},
        {"1.5", "8:00", misplaced},
        {"zwölf", "8:00", beitrag + "Bitte geben Sie eine Zahl ein."},
        {"10000000", "8:00", "dataExchangeBox: Feld \u201EBeitrag\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein."},
        {"-1", "kaputt", "dataExchangeBox: Feld \u201EBeitrag\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein."},
        {"1", "kaputt", "dataExchangeBox: Bitte geben Sie eine gültige Uhrzeit ein (hh:mm:ss)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // Set again for each row, since an earlier row may have stored its amount; a refused
        // amount must then leave exactly 5.
        form.amountValue = 5;
        form.name->setText("neu");
        form.amount->setText(c.amount);
        form.time->setText(c.time);
        std::string seen;
        // Arranged before the exchange that opens the box, and only for rows that expect one; for
        // the others the text seen must stay empty.
        if (!c.message.empty())
            kvtest::AnswerBox(QMessageBox::Ok, &seen);
        EXPECT_EQ(form.Exchange(true), c.message.empty());
        EXPECT_EQ(seen, c.message);
        // The name is exchanged ahead of the amount, so it is stored even when a later field
        // fails.
        EXPECT_EQ(form.nameValue, "neu");
        if (!c.message.empty()) {
            // The expected message tells which field fails, so a new row for a bad time needs
            // "Uhrzeit" in its message.
            QWidget* failing = c.message.find("Uhrzeit") != std::string::npos ? form.time : form.amount;
            EXPECT_EQ(form.window.focusWidget(), failing);
            // The amount 1 was stored before the time failed: a failed save does not take back the
            // fields already read.
            if (failing == form.time)
                EXPECT_DOUBLE_EQ(form.amountValue, 1.0);
            else
                EXPECT_DOUBLE_EQ(form.amountValue, 5.0) << "a failing field keeps its member";
        } else {
            EXPECT_DOUBLE_EQ(form.amountValue, c.taken);
            EXPECT_EQ(form.timeValue.Format("%H:%M:%S"), CString("08:00:00"));
        }
    }
}

TEST(DataExchangeTest, WholeNumbersTakeGroupingPointsAndRefuseFractions)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    kvtest::ShowActive(&window);
    // ShownBoxes ends each recorded message with a line break, unlike the text from AnswerBox, so
    // these expectations carry one too.
    const std::string fraction = "dataExchangeBox: " + AmountRefusal(EAmountRead::Fraction) + "\n";
    const std::string misplaced = "dataExchangeBox: " + AmountRefusal(EAmountRead::Misplaced) + "\n";
    const std::string noNumber = "dataExchangeBox: Bitte geben Sie eine ganze Zahl ein.\n";
    const struct {
        const char* typed;
        std::string intRefused;     // DDX_Int; empty: taken as intValue
        int intValue;
        std::string intTextRefused; // DDX_IntText; empty: the text is taken
    } cases[] = {
        {"120.000", "", 120000, ""},
        {" -3 ", "", -3, ""},
        {"19,00", "", 19, ""},
        {"1,5", fraction, 0, fraction},
        {"1.5", misplaced, 0, misplaced},
        {"12x", noNumber, 0, ""}, // a text kept as typed stores its leading number, as before
        {"", noNumber, 0, ""},
        {"3.000.000.000", noNumber, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->setText(c.typed);
        // No row yields 7, so finding it afterwards proves that the refusal wrote nothing.
        int number = 7;
        {
            // Each recorder lives in a block with a single exchange, so the messages of the two
            // functions do not mix.
            kvtest::ShownBoxes boxes;
            CDataExchange dx(&window, true);
            DDX_Int(dx, edit, number);
            EXPECT_EQ(boxes.seen, c.intRefused);
        }
        EXPECT_EQ(number, c.intRefused.empty() ? c.intValue : 7);
        QString text = "alt";
        {
            kvtest::ShownBoxes boxes;
            CDataExchange dx(&window, true);
            DDX_IntText(dx, edit, text);
            EXPECT_EQ(boxes.seen, c.intTextRefused);
        }
        EXPECT_EQ(text, c.intTextRefused.empty() ? QString(c.typed) : QString("alt"));
    }
}

TEST(DataExchangeTest, ShowingChoosesByPrefixAndLeavesNullDatesEmpty)
{
    SForm form;
    // Differs from the list entry in case and lacks its "(r)", so the choice has to ignore case
    // and accept a beginning.
    form.listValue = "beamte";
    form.dateValue.SetStatus(COleDateTime::null);
    form.timeValue.SetStatus(COleDateTime::null);
    form.Exchange(false);
    EXPECT_EQ(form.list->currentText(), "Beamte(r)");
    EXPECT_TRUE(form.date->text().isEmpty());
    EXPECT_TRUE(form.time->text().isEmpty());
    EXPECT_EQ(form.amount->text(), "5,00");

    // An empty text selects nothing, although every entry begins with it, and so does a text the
    // list lacks. Saving without a selection then empties the member.
    for (const char* stored : {"", "Angestellte(r)"}) {
        form.listValue = stored;
        form.Exchange(false);
        EXPECT_EQ(form.list->currentIndex(), -1) << stored;
        ASSERT_TRUE(form.Exchange(true));
        EXPECT_TRUE(form.listValue.isEmpty());
        EXPECT_EQ(form.dateValue.GetStatus(), COleDateTime::null) << "an empty date stays NULL";
        EXPECT_EQ(form.timeValue.GetStatus(), COleDateTime::null);
    }
}

TEST(DataExchangeTest, DateOutsideItsRangeIsRefused)
{
    SForm form;
    kvtest::ShowActive(&form.window);
    const COleDateTime first(1899, 12, 30, 0, 0, 0);
    const COleDateTime last(2100, 1, 1, 0, 0, 0);
    form.dateValue.SetStatus(COleDateTime::null);
    // Both bounds belong to the range: 01.01.2100 is taken, the next day is not. The rows share
    // one member, so the first has to store its date for the check after the loop to show that the
    // two refusals kept it.
    for (const auto& [typed, message] : std::initializer_list<std::pair<const char*, const char*>>{
             {"01.01.2100", ""},
             {"02.01.2100", "dataExchangeBox: Bitte geben Sie ein Datum zwischen 30.12.1899 und 01.01.2100 ein."},
             {"31.02.2026", "dataExchangeBox: Bitte geben Sie ein gültiges Datum ein (TT.MM.JJJJ)."}}) {
        SCOPED_TRACE(typed);
        form.date->setText(typed);
        std::string seen;
        if (*message)
            kvtest::AnswerBox(QMessageBox::Ok, &seen);
        CDataExchange dx(&form.window, true);
        DDX_Date(dx, form.date, form.dateValue, &first, &last);
        EXPECT_EQ(dx.Failed(), *message != 0);
        EXPECT_EQ(seen, message);
    }
    EXPECT_EQ(form.dateValue.Format("%d.%m.%Y"), CString("01.01.2100")) << "a refused date keeps the member";

    // A stored day outside the range is shown and kept; another day outside it is refused.
    form.dateValue = COleDateTime(2200, 5, 5, 0, 0, 0);
    // Fills the field from the member first, so that the save below meets the stored day
    // unchanged.
    form.Exchange(false);
    CDataExchange kept(&form.window, true);
    DDX_Date(kept, form.date, form.dateValue, &first, &last);
    EXPECT_FALSE(kept.Failed());
    EXPECT_EQ(form.dateValue.Format("%d.%m.%Y"), CString("05.05.2200"));
    form.date->setText("06.05.2200");
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CDataExchange refused(&form.window, true);
    DDX_Date(refused, form.date, form.dateValue, &first, &last);
    EXPECT_TRUE(refused.Failed());
}

// A stored amount as the field shows it, untouched, is taken back as it is: outside the field's range it is
// kept, and too large to be shown (the field stays empty) it is not read as an empty field's 0. Typed over,
// the range holds again.
TEST(DataExchangeTest, AnAmountShownAndUntouchedKeepsItsStoredValue)
{
    SForm form;
    kvtest::ShowActive(&form.window);
    // 12345678 lies above the limit of 9999999 but can be shown, while 1e308 leaves the field
    // empty. Both must come back exactly, so they are compared without tolerance.
    for (const double stored : {12345678.0, 1e308}) {
        SCOPED_TRACE(stored);
        form.amountValue = stored;
        form.Exchange(false);
        CDataExchange dx(&form.window, true);
        DDX_Amount(dx, form.amount, form.amountValue, 0, 9999999);
        EXPECT_FALSE(dx.Failed());
        EXPECT_EQ(form.amountValue, stored);
    }
    // Close to the first stored value, but the member now holds 1e308 from the last round, so this
    // counts as a new entry and the limit applies.
    form.amount->setText("12.345.679");
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CDataExchange dx(&form.window, true);
    DDX_Amount(dx, form.amount, form.amountValue, 0, 9999999);
    EXPECT_TRUE(dx.Failed());
    EXPECT_EQ(form.amountValue, 1e308) << "a refused amount keeps the member";
}

// Counts the focus losses of the name field: going to the amount by Tab makes 1, going to the time
// by mouse makes 2. Its text never changes, so the handler must not depend on an edit.
TEST(DataExchangeTest, LeaveFiresOnEveryFocusLossAlsoWithoutTyping)
{
    SForm form;
    int left = 0;
    OnLeave(form.name, [&] { ++left; });
    // Qt delivers focus changes to the fields only in an active window, so this has to come before
    // the setFocus calls.
    kvtest::ShowActive(&form.window);
    form.name->setFocus(Qt::TabFocusReason);
    form.amount->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(left, 1);
    form.name->setFocus(Qt::MouseFocusReason);
    form.time->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(left, 2);
}

} // namespace
