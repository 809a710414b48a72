// The resubmission dialog on both engines: a new resubmission stores its recipient, keyword and calendar
// event; the recipient question and the keyword rule; a stored resubmission is written field by field with
// its event; "Löschen" removes row and event; a save that failed keeps the dialog open; "EMail" sends to
// the recipient's address.
#include "kalvor/addresses/AdressauswahlPanel.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/documents/OutlookKalender.h"
#include "kalvor/documents/WiedervorlageDlg.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/FehlerDlg.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/Settings.h"
#include "platform/MailAccounts.h"
#include "platform/calendar/CalendarFile.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LineDialogsFixture.h"
#include "fixtures/SecondWorkstation.h"
#include "fixtures/SmtpSink.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using customerstest::CustomersTest;

// The customer list of the main frame, for a frame that shows customer windows only.
class NoKundenliste : public QWidget, public IKundenliste {
public:
    // The bodies stay empty because the tests check the database, the dialog and the open windows,
    // not what a list would show.
    void UnmarkKunde(const CString&, const CString&, const CString&) override {}
    void DeleteKunde(int) override {}
    void RefreshList() override {}
};

// Fixture with one customer, two possible recipients and a private calendar file for each test.
// The tests drive a real modal dialog through Run, then read back the row (Resubmission, Day), the
// calendar event (Event) and the number of change signals. Run blocks until the dialog has closed,
// so whatever is to happen meanwhile, message boxes included, has to be registered beforehand.
class WiedervorlageDlgTest : public CustomersTest {
protected:
    void SetUp() override
    {
        // The base class comes first: the case folder and the insert helpers used below belong to
        // it.
        CustomersTest::SetUp();
        // A skip or a fatal failure in the base does not leave this function by itself, so it is
        // asked for before anything is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The value is copied into a string before setenv below, because the pointer from getenv
        // may become invalid when the environment changes. An unset variable is kept as the empty
        // string, and TearDown turns that back into "unset".
        const char* config = std::getenv("XDG_CONFIG_HOME");
        savedConfig = config ? config : "";
        setenv("XDG_CONFIG_HOME", (CaseFolder() / "config").c_str(), 1);
        calendar = (CaseFolder() / "termine.ics").string();
        // Set only after the configuration folder was redirected, so that anything kept there goes
        // to the case folder and not to the user's own settings.
        SetCalendarFile(CString(calendar));
        // The whole section is saved, not just the three switches changed here, and TearDown puts
        // it back in one assignment.
        savedOutlook = theSettings.Outlook;
        // Events are to be written, since most tests compare them. Showing them and setting
        // reminders is switched off, so an appointment is only a matter of the calendar file.
        theSettings.Outlook.CreateAppointment = 1;
        theSettings.Outlook.ShowAppointment = 0;
        theSettings.Outlook.SetReminder = 0;

        // The order follows the keys: the address gives its id to the person, and the person gives
        // hers to the customer.
        zoeAdresse = Adresse("'Gartenweg 3', 'D', '20095', 'Hamburg'");
        zoe = Person({.vorname = "Zoe", .nachname = "Zimmer", .eMail = "zoe@zimmer.example", .adresse = zoeAdresse});
        // Two @ signs make this address invalid on purpose; the EMail test chooses Carl to get the
        // refusal.
        carl = Person({.vorname = "Carl", .nachname = "Clever", .eMail = "carl@clever@example"});
        // Two different keys matter from here on. "kunde" is the KdId of this row and goes into
        // the dialog's m_nKdId, while the KdId column of Wiedervorlagen holds the customer number,
        // so the tests expect "100" there.
        kunde = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(zoe) + ", '100'");
        betreuer = Betreuer({.vorname = "Bea", .name = "Berater"});
        // The connection is kept because the lambda holds "this": the signal's sender is shared by
        // the tests, but this fixture object ends with its test.
        connection = QObject::connect(&AppEvents(), &CAppEvents::WiedervorlagenGeaendert, [this] { ++changes; });
    }

    void TearDown() override
    {
        // Disconnected before the rest is undone, so no later signal reaches a fixture that is
        // going away. A default-constructed connection is harmless here: Qt just returns false for
        // it.
        QObject::disconnect(connection);
        theSettings.Outlook = savedOutlook;
        // The mail switch and KALVOR_REGISTRY are changed by the EMail test alone. Resetting them
        // here also covers the case that the test stops at an ASSERT.
        theSettings.MAPI.Enable = 0;
        unsetenv("KALVOR_REGISTRY");
        if (savedConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        // Last, in the reverse order of SetUp.
        CustomersTest::TearDown();
    }

    // Runs the dialog and does what the steps say while it is shown; the dialog's result.
    static int Run(CWiedervorlageDlg& dlg, const std::function<void(QWidget*)>& steps)
    {
        // Registered before DoModal, which returns only when the dialog has closed. The steps
        // therefore have to end with something that closes it: OK, Escape, a close or done().
        kvtest::WhenModal(steps, "CWiedervorlageDlg");
        return dlg.DoModal();
    }

    // Answers the next message boxes, one button each in turn, and records each as "name: text".
    static void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons, std::vector<std::string>* seen)
    {
        // Ends the recursion once the last button has been used.
        if (buttons.empty())
            return;
        // Handles one box per registration and re-registers itself for the rest. With {Ok, No} the
        // first box gets OK, the second "Nein". The lambda keeps a copy of the buttons but only
        // the pointer to "seen", so that vector must live until the last box was answered.
        kvtest::WhenModal(
            [buttons, seen](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                seen->push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
                // The next answer is registered before this box is clicked: the click can lead
                // straight to the following box, which would otherwise find no handler.
                AnswerBoxes(std::vector<QMessageBox::StandardButton>(buttons.begin() + 1, buttons.end()), seen);
                QAbstractButton* button = box->button(buttons.front());
                // A box without the expected button is reported as a failure, yet still closed by
                // its first button. Left open, it would block the dialog and with it the whole
                // test run.
                if (!button) {
                    ADD_FAILURE() << "the box offers no such answer: " << seen->back();
                    button = box->buttons().first();
                }
                button->click();
            },
            "QMessageBox");
    }

    // Switches to "privat" first and then picks from "personen". The entries read surname first,
    // as in "Zimmer, Zoe".
    static void ChoosePerson(QWidget* dialog, const QString& person)
    {
        kvtest::Click(kvtest::Child<QRadioButton>(dialog, "privat"));
        kvtest::Ui(dialog).Choose("personen", person);
    }

    // Sends the key and does not call reject(), so the dialog's own handling runs. For this dialog
    // that means a save is tried before it closes.
    static void Escape(QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }

    // Reads straight from the table, not from the dialog. Several columns come back joined by "|",
    // for example "100|Rückruf" for "KdId, StWort"; "*" gives the whole row for before-and-after
    // comparisons.
    std::string Resubmission(int wdId, const std::string& columns)
    {
        return Row("SELECT " + columns + " FROM Wiedervorlagen WHERE WdId = " + std::to_string(wdId));
    }
    // Cuts the value to its first ten characters, so "2100-06-01 00:00:00" becomes "2100-06-01"
    // and the tests need not care how an engine prints the time.
    std::string Day(int wdId, const char* column)
    {
        return Scalar(std::string("SELECT ") + column + " FROM Wiedervorlagen WHERE WdId = " + std::to_string(wdId))
            .substr(0, 10);
    }

    // The resubmission's event in the calendar file; its uid is empty when there is none.
    CalendarEvent Event(int wdId)
    {
        CalendarEvent event;
        const std::string uid = Scalar("SELECT TerminUid FROM Wiedervorlagen WHERE WdId = " + std::to_string(wdId));
        // A column that is empty or NULL means no event was linked, and the default event goes
        // back. The file is not even opened then.
        if (uid.empty() || uid == "<NULL>")
            return event;
        // The status is not looked at here: the callers compare fields of the event, and one that
        // was not found fails those comparisons.
        CCalendarFile(calendar).Find(uid, wdId, event);
        return event;
    }

    // A stored resubmission of Zoe's with an event: due 20 days ago, done 10 days ago.
    int StoredResubmission()
    {
        // Days are counted from today so that the row is overdue whenever the test runs. With
        // today as 21.03.2024 the due day is 01.03.2024 and the day done 11.03.2024.
        const QDate today = QDate::currentDate();
        const auto sqlDay = [](const QDate& day) { return "'" + day.toString("yyyy-MM-dd").toStdString() + " 00:00:00'"; };
        // The row is inserted before its event because the event carries the WdId. The literal
        // '100' is the customer number given in SetUp.
        const int wdId = Insert("Wiedervorlagen", "WdId", "KdId, pid, StWort, Notiz, ErledigenBis, ErledigtAm",
                                "'100', " + std::to_string(zoe) + ", 'Alt', 'Notiz', " + sqlDay(today.addDays(-20)) +
                                    ", " + sqlDay(today.addDays(-10)));
        const QDate due = today.addDays(-20);
        const CString uid = CreateResubmissionAppointment(
            wdId, "Alt", "Notiz", COleDateTime(due.year(), due.month(), due.day(), 0, 0, 0));
        EXPECT_FALSE(uid.IsEmpty());
        // Links the event to the row afterwards. Without the uid in TerminUid, neither Event() nor
        // the dialog could tell which event belongs to this resubmission.
        raw.Exec("UPDATE Wiedervorlagen SET TerminUid = '" + uid.Str() + "' WHERE WdId = " + std::to_string(wdId));
        return wdId;
    }

    // Turns a QDate into the calendar's own date type, so that an event's start can be compared
    // with EXPECT_EQ.
    static CalendarDate Date(const QDate& day) { return {day.year(), day.month(), day.day()}; }

    // Types the day over what the date field shows, as a user does (Ctrl+A, the digits), and tabs on
    // to next.
    static void TypeDate(QWidget* dialog, const char* field, const QDate& day, const char* next)
    {
        QWidget* date = kvtest::Child<QWidget>(dialog, field);
        // The window has to be active first, or the field would not get the keyboard focus that
        // the key events below rely on.
        kvtest::Activate(date);
        date->setFocus(Qt::TabFocusReason);
        // Selects what is shown, so the typed day replaces it and is not inserted into it.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, day.toString("dd.MM.yyyy"));
        // Leaving the field is what makes a stored resubmission check and write the day. "next"
        // just has to name another widget of the dialog that can take the focus.
        kvtest::LeaveField(date, kvtest::Child<QWidget>(dialog, next));
    }

    std::string calendar;
    std::string savedConfig;
    CProgramSettings::OutlookSection savedOutlook;
    QMetaObject::Connection connection;
    // Counts the signal that tells the lists about changed resubmissions. OK and "Löschen" raise
    // it, whereas writing single fields or closing with Escape does not.
    int changes = 0;
    // Row keys from SetUp. Two tests that delete in a loop give "kunde" or "zoeAdresse" a new
    // value for a later round, and the helpers then use that one.
    int zoeAdresse = 0, zoe = 0, carl = 0, kunde = 0, betreuer = 0;
};

// Covers a new resubmission from the first values shown to the stored row, its event and the
// recipient's address.
TEST_P(WiedervorlageDlgTest, NewResubmissionStoresRecipientKeywordAndItsEvent)
{
    const QDate due = QDate::currentDate().addDays(7);
    CWiedervorlageDlg dlg;
    // The key of the customer's row, not his number; the dialog looks up the number "100" and
    // shows it.
    dlg.m_nKdId = kunde;
    dlg.m_nMode = 1;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      kvtest::Ui ui(dialog);
                      // The customer's number, not to be changed from his own list.
                      EXPECT_EQ(ui.Text("kundennummer"), "100");
                      EXPECT_TRUE(ui.Edit("kundennummer")->isReadOnly());
                      // 01.01.1999 stands for "not done yet": a new resubmission starts with it,
                      // and it is stored as it is (see ErledigtAm below).
                      EXPECT_EQ(ui.Text("erledigtAm"), "01.01.1999");
                      EXPECT_EQ(ui.Text("erledigenBis"), QDate::currentDate().toString("dd.MM.yyyy").toStdString());
                      ChoosePerson(dialog, "Zimmer, Zoe");
                      // The umlaut and the apostrophe are chosen for the way into the database:
                      // the apostrophe would end an SQL string that was not quoted properly, and
                      // both must come back unchanged.
                      ui.Type("stichwort", QStringLiteral("Kündigung")).Type("vertragsnummer", "V-'1");
                      // The line break has to survive as well; the row is compared with it further
                      // down.
                      kvtest::Child<QPlainTextEdit>(dialog, "notiz")->setPlainText("Frist\nbeachten");
                      TypeDate(dialog, "erledigenBis", due, "betreuer");
                      ui.Choose("betreuer", "Bea Berater");
                      ui.Click("ok");
                  }),
              QDialog::Accepted);
    // Fatal, because each query below needs the key the dialog got for its new row.
    ASSERT_GT(dlg.m_nWdId, 0);
    EXPECT_EQ(dlg.GetRowState(), kRowStateExisting);
    // One OK tells the lists exactly once.
    EXPECT_EQ(changes, 1);
    // With a person as recipient pid is filled and Fid stays 0.
    EXPECT_EQ(Resubmission(dlg.m_nWdId, "KdId, pid, Fid, BeId, StWort, Notiz, Vertragsnr"),
              "100|" + std::to_string(zoe) + "|0|" + std::to_string(betreuer) + "|Kündigung|Frist\nbeachten|V-'1");
    EXPECT_EQ(Day(dlg.m_nWdId, "ErledigenBis"), due.toString("yyyy-MM-dd").toStdString());
    EXPECT_EQ(Day(dlg.m_nWdId, "ErledigtAm"), "1999-01-01");
    // The recipient's shown address is his.
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(zoe)), std::to_string(zoeAdresse));

    // The event is found through the uid in the row, so this also proves that the dialog stored
    // the link and not just the event.
    const CalendarEvent event = Event(dlg.m_nWdId);
    EXPECT_EQ(event.resubmissionId, dlg.m_nWdId);
    EXPECT_EQ(event.summary, "Kündigung");
    EXPECT_EQ(event.start, Date(due));
}

// The save holds the customer while it stores his resubmission: that needs the right to read the
// customer, not to change him.
TEST_P(WiedervorlageDlgTest, AClerkWhoMayOnlyReadTheCustomerStoresANewResubmission)
{
    // Zero means success here. Once the table is watched, the rights in Sec_Kunden decide what the
    // user may do with a customer.
    ASSERT_EQ(WatchTable(admin, "Kunden", "KdId"), 0) << customerstest::Describe(admin);
    for (const int key : {-1, kunde})
        Insert("Sec_Kunden", "Index_SecKunden", "RefIndex, UID, Rechte",
               std::to_string(key) + ", " + std::to_string(userUid) + ", 'r'");
    // Logged in after the rights were written, so that the session works with them.
    LogIn();
    // The whole customer row is kept, to show at the end that storing the resubmission changed
    // nothing in it.
    const std::string customer = Row("SELECT * FROM Kunden WHERE KdId = " + std::to_string(kunde));
    CWiedervorlageDlg dlg;
    dlg.m_nKdId = kunde;
    dlg.m_nMode = 1;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      ChoosePerson(dialog, "Zimmer, Zoe");
                      kvtest::Ui(dialog).Type("stichwort", "Rückruf").Click("ok");
                      // A refused save would leave the dialog open and DoModal would not return.
                      // Ending it with Rejected makes the test fail on its result instead of
                      // hanging.
                      if (dialog->isVisible())
                          static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                  }),
              QDialog::Accepted);
    // Puts the text of any recorded error box into the test output, so that a failed save shows
    // its cause.
    for (const CErrorRecord& box : kvtest::RecordedBoxes())
        ADD_FAILURE() << box.message.Str() << " " << box.systemText.Str();
    ASSERT_GT(dlg.m_nWdId, 0);
    EXPECT_EQ(Resubmission(dlg.m_nWdId, "KdId, StWort"), "100|Rückruf");
    EXPECT_EQ(Row("SELECT * FROM Kunden WHERE KdId = " + std::to_string(kunde)), customer);
}

// Three dialogs in a row work on the same table, so the row counts build on each other: 0, then 1
// after the first dialog, and 2 after the second.
TEST_P(WiedervorlageDlgTest, RecipientIsAskedForAndNeedsAKeyword)
{
    // No recipient: Cancel keeps the dialog open, OK stores the resubmission without one.
    std::vector<std::string> seen;
    CWiedervorlageDlg ohne;
    EXPECT_EQ(Run(ohne,
                  [&](QWidget* dialog) {
                      kvtest::Ui(dialog).Type("stichwort", "Anruf");
                      // Registered before the click, which does not return while the box is open.
                      AnswerBoxes({QMessageBox::Cancel}, &seen);
                      kvtest::Ui(dialog).Click("ok");
                      EXPECT_TRUE(dialog->isVisible());
                      EXPECT_EQ(Count("Wiedervorlagen"), "0");
                      AnswerBoxes({QMessageBox::Ok}, &seen);
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(seen, (std::vector<std::string>{"keinEmpfaengerBox: Es wurde kein Empfänger ausgewählt!",
                                              "keinEmpfaengerBox: Es wurde kein Empfänger ausgewählt!"}));
    // Without a recipient both pid and Fid are 0, and the keyword alone is enough to be stored.
    EXPECT_EQ(Resubmission(ohne.m_nWdId, "pid, Fid, StWort"), "0|0|Anruf");

    // A recipient without keyword: refused by OK and by Escape alike, nothing stored; Escape then asks
    // whether to leave unsaved, and "Nein" keeps the dialog.
    seen.clear();
    CWiedervorlageDlg ohneStichwort;
    EXPECT_EQ(Run(ohneStichwort,
                  [&](QWidget* dialog) {
                      ChoosePerson(dialog, "Zimmer, Zoe");
                      AnswerBoxes({QMessageBox::Ok}, &seen);
                      kvtest::Ui(dialog).Click("ok");
                      // Escape brings up two boxes: OK for the missing keyword, then "Nein" to the
                      // question whether to leave unsaved.
                      AnswerBoxes({QMessageBox::Ok, QMessageBox::No}, &seen);
                      Escape(dialog);
                      EXPECT_TRUE(dialog->isVisible());
                      // The one row is the first dialog's; neither OK nor Escape has added
                      // another.
                      EXPECT_EQ(Count("Wiedervorlagen"), "1");
                      // With the keyword given, the same Escape now goes through without a box.
                      // The result is still Rejected although the row was stored, so a caller
                      // can't tell from it whether something was saved.
                      kvtest::Ui(dialog).Type("stichwort", "Termin");
                      Escape(dialog);
                  }),
              QDialog::Rejected);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "stichwortBox: Die Angabe eines Stichworts ist zwingend notwendig.",
                        "stichwortBox: Die Angabe eines Stichworts ist zwingend notwendig.",
                        "nichtGespeichertBox: Die Wiedervorlage wurde nicht gespeichert.\n\nFenster schließen, "
                        "ohne zu speichern?"}));
    // Closing saves as OK does, without telling the lists.
    EXPECT_EQ(Resubmission(ohneStichwort.m_nWdId, "pid, StWort"), std::to_string(zoe) + "|Termin");
    // Still the one signal from the first dialog's OK.
    EXPECT_EQ(changes, 1);

    // Nothing worth storing: nothing stored.
    seen.clear();
    CWiedervorlageDlg leer;
    // Even an empty form is first asked about its missing recipient.
    AnswerBoxes({QMessageBox::Ok}, &seen);
    EXPECT_EQ(Run(leer, [](QWidget* dialog) { kvtest::Ui(dialog).Click("ok"); }), QDialog::Accepted);
    EXPECT_EQ(Count("Wiedervorlagen"), "2");
    // The key stays at -1 because no row was created, while OK still closes the dialog as
    // accepted.
    EXPECT_EQ(leer.m_nWdId, -1);
}

// A stored resubmission is written as each field is left, so the database is checked while the
// dialog is still open.
TEST_P(WiedervorlageDlgTest, StoredResubmissionIsWrittenFieldByFieldWithItsEvent)
{
    const int wdId = StoredResubmission();
    const QDate due = QDate::currentDate().addDays(5);
    CWiedervorlageDlg dlg;
    dlg.m_nWdId = wdId;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      kvtest::Ui ui(dialog);
                      EXPECT_EQ(ui.Text("stichwort"), "Alt");
                      EXPECT_EQ(kvtest::Child<QComboBox>(dialog, "personen")->currentText(), "Zimmer, Zoe");
                      // Overdue: it shows the stored due date (which the field keeps taking).
                      EXPECT_EQ(ui.Text("erledigenBis"),
                                QDate::currentDate().addDays(-20).toString("dd.MM.yyyy").toStdString());
                      EXPECT_EQ(ui.Text("erledigtAm"),
                                QDate::currentDate().addDays(-10).toString("dd.MM.yyyy").toStdString());

                      // Leaving the field triggers the write. The event has to follow at once,
                      // which the next two checks show.
                      ui.Type("stichwort", "Neu").Leave("stichwort", "vertragsnummer");
                      EXPECT_EQ(Resubmission(wdId, "StWort"), "Neu");
                      EXPECT_EQ(Event(wdId).summary, "Neu");

                      // A typed due day after the day it was done: written when the field is left, and open
                      // again.
                      TypeDate(dialog, "erledigenBis", due, "betreuer");
                      EXPECT_EQ(Day(wdId, "ErledigenBis"), due.toString("yyyy-MM-dd").toStdString());
                      // The row was done ten days ago and is now due in five days. A due day later
                      // than the day it was done opens it again, so the day done falls back to
                      // 01.01.1999 both in the row and on the screen.
                      EXPECT_EQ(Day(wdId, "ErledigtAm"), "1999-01-01");
                      EXPECT_EQ(ui.Text("erledigtAm"), "01.01.1999");
                      EXPECT_EQ(Event(wdId).start, Date(due));

                      ui.Choose("betreuer", "Bea Berater");
                      EXPECT_EQ(Resubmission(wdId, "BeId"), std::to_string(betreuer));
                      Escape(dialog);
                  }),
              QDialog::Rejected);
    // Field-by-field writes and the closing Escape raise no signal.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Count("Wiedervorlagen"), "1");
    // The fields not touched keep their stored values, and the changes went to the existing row.
    EXPECT_EQ(Resubmission(wdId, "KdId, pid, StWort, Notiz"), "100|" + std::to_string(zoe) + "|Neu|Notiz");
}

// Covers both ways a typed day is stored: on leaving the field for an existing row, with OK for a
// new one.
TEST_P(WiedervorlageDlgTest, TypedDatesAreStored)
{
    const QDate today = QDate::currentDate();
    // A stored resubmission takes a typed day when the field is left (the due day: see
    // StoredResubmissionIsWrittenFieldByFieldWithItsEvent).
    const int wdId = StoredResubmission();
    CWiedervorlageDlg dlg;
    dlg.m_nWdId = wdId;
    std::string refused;
    std::vector<std::string> seen;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      TypeDate(dialog, "erledigtAm", today.addDays(-1), "betreuer");
                      EXPECT_EQ(Day(wdId, "ErledigtAm"), today.addDays(-1).toString("yyyy-MM-dd").toStdString());

                      // A day the field does not allow is refused with its range, and nothing is written.
                      AnswerBoxes({QMessageBox::Ok}, &seen);
                      TypeDate(dialog, "erledigenBis", QDate(2000, 1, 1), "betreuer");
                      // The refused day leaves the stored due day, 20 days ago, in place.
                      EXPECT_EQ(Day(wdId, "ErledigenBis"), today.addDays(-20).toString("yyyy-MM-dd").toStdString());
                      // front() on an empty vector is undefined, so a box that never came gives an
                      // empty text, and the comparison after the dialog fails with a readable
                      // message.
                      refused = seen.empty() ? std::string() : seen.front();
                      // After the refusal the field takes a valid day again, and OK can close.
                      TypeDate(dialog, "erledigenBis", today.addDays(8), "betreuer");
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    // The lower limit is the stored due day, not today: the resubmission is overdue, and its own
    // day has to stay allowed. The upper limit is 01.01.2100.
    EXPECT_EQ(refused, "dataExchangeBox: Bitte geben Sie ein Datum zwischen " +
                           today.addDays(-20).toString("dd.MM.yyyy").toStdString() + " und 01.01.2100 ein.");
    EXPECT_EQ(Day(wdId, "ErledigenBis"), today.addDays(8).toString("yyyy-MM-dd").toStdString());

    // A new one stores the days typed with OK.
    CWiedervorlageDlg neu;
    // This dialog gets no customer key; recipient and keyword are enough for it to be stored.
    EXPECT_EQ(Run(neu,
                  [&](QWidget* dialog) {
                      ChoosePerson(dialog, "Zimmer, Zoe");
                      kvtest::Ui(dialog).Type("stichwort", "Anruf");
                      TypeDate(dialog, "erledigenBis", today.addDays(3), "betreuer");
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    ASSERT_GT(neu.m_nWdId, 0);
    EXPECT_EQ(Day(neu.m_nWdId, "ErledigenBis"), today.addDays(3).toString("yyyy-MM-dd").toStdString());
    EXPECT_EQ(Day(neu.m_nWdId, "ErledigtAm"), "1999-01-01");
}

// A resubmission stored with a due day after the field's last one, and done on a day after this computer's
// today (a workstation whose clock runs ahead): both days are shown and kept, and OK stores what was typed.
// A day typed outside the range is refused at the close, which then asks whether to leave unsaved.
TEST_P(WiedervorlageDlgTest, StoredDaysOutsideTheFieldsRangesAreShownAndKeptAndTheDialogCanBeLeft)
{
    // Three days ahead is later than this computer's today, and the due day 01.06.2100 lies after
    // the field's limit of 01.01.2100, so each stored day is outside its field's range.
    const QDate ahead = QDate::currentDate().addDays(3);
    const int wdId = Insert("Wiedervorlagen", "WdId", "KdId, pid, StWort, Notiz, ErledigenBis, ErledigtAm",
                            "'100', " + std::to_string(zoe) + ", 'Alt', 'Notiz', '2100-06-01 00:00:00', '" +
                                ahead.toString("yyyy-MM-dd").toStdString() + " 00:00:00'");
    // Used as the last step: a dialog still open is reported and ended, so that a failure can't
    // block the run.
    const auto leave = [](QWidget* dialog) {
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the user cannot leave the dialog";
            static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        }
    };
    {
        CWiedervorlageDlg dlg;
        dlg.m_nWdId = wdId;
        // Records the boxes shown while it lives. The block around this dialog ends it before the
        // second dialog, whose boxes are answered by AnswerBoxes.
        kvtest::ShownBoxes shown;
        EXPECT_EQ(Run(dlg,
                      [&](QWidget* dialog) {
                          kvtest::Ui ui(dialog);
                          EXPECT_EQ(ui.Text("erledigenBis"), "01.06.2100");
                          EXPECT_EQ(ui.Text("erledigtAm"), ahead.toString("dd.MM.yyyy").toStdString());
                          // Only the note is changed, so OK has to store it without complaining
                          // about the two days nobody typed.
                          kvtest::Child<QPlainTextEdit>(dialog, "notiz")->setPlainText("Neu");
                          ui.Click("ok");
                          leave(dialog);
                      }),
                  QDialog::Accepted);
        // Nothing was asked or refused.
        EXPECT_EQ(shown.seen, "");
    }
    EXPECT_EQ(Resubmission(wdId, "Notiz"), "Neu");
    EXPECT_EQ(Day(wdId, "ErledigenBis"), "2100-06-01");
    EXPECT_EQ(Day(wdId, "ErledigtAm"), ahead.toString("yyyy-MM-dd").toStdString());

    const std::string question =
        "nichtGespeichertBox: Die Wiedervorlage wurde nicht gespeichert.\n\nFenster schließen, ohne zu speichern?";
    CWiedervorlageDlg typed;
    typed.m_nWdId = wdId;
    std::vector<std::string> seen;
    EXPECT_EQ(Run(typed,
                  [&](QWidget* dialog) {
                      // One day after the stored 01.06.2100: the stored day is tolerated, but a
                      // different one beyond the limit is not. The text is set without leaving the
                      // field, so the check comes with the close.
                      kvtest::Child<QLineEdit>(dialog, "erledigenBis")->setText("02.06.2100");
                      // Each close leads to two boxes: the range message, then the question. The
                      // first round answers "Nein" and the second "Ja".
                      AnswerBoxes({QMessageBox::Ok, QMessageBox::No}, &seen);
                      dialog->close();
                      EXPECT_TRUE(dialog->isVisible()) << "\"Nein\" keeps the dialog";
                      AnswerBoxes({QMessageBox::Ok, QMessageBox::Yes}, &seen);
                      dialog->close();
                      leave(dialog);
                  }),
              QDialog::Rejected);
    // Fatal, because the entries are read by index below. Two closes with two boxes each make
    // four: the range message at 0 and 2, the question at 1 and 3.
    ASSERT_EQ(seen.size(), 4u);
    // rfind with position 0 tests for a prefix. Only the box's name is compared, as its text is
    // checked in TypedDatesAreStored.
    EXPECT_EQ(seen[0].rfind("dataExchangeBox: ", 0), 0u) << seen[0];
    EXPECT_EQ(seen[1], question);
    EXPECT_EQ(seen[3], question);
    EXPECT_EQ(Day(wdId, "ErledigenBis"), "2100-06-01");
}

// Another workstation changes the note of the resubmission shown: this one's keyword keeps it. Then the
// other changes the keyword too: this one's next keyword is not stored, "konfliktBox" names the field, the
// dialog shows what is stored, and closing writes nothing over it.
TEST_P(WiedervorlageDlgTest, AnotherWorkstationsChangeOfTheResubmissionShownIsKept)
{
    const int wdId = StoredResubmission();
    CWiedervorlageDlg dlg;
    dlg.m_nWdId = wdId;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      kvtest::Ui ui(dialog);
                      // Written past the dialog, as another workstation would do, after the dialog
                      // has already loaded the old note.
                      ASSERT_TRUE(raw.Exec("UPDATE Wiedervorlagen SET Notiz = 'von nebenan' WHERE WdId = " +
                                           std::to_string(wdId)));
                      ui.Type("stichwort", "Neu").Leave("stichwort", "vertragsnummer");
                      // Only the changed column is written. Had the dialog written its whole row,
                      // the old note would have replaced "von nebenan".
                      EXPECT_EQ(Resubmission(wdId, "StWort, Notiz"), "Neu|von nebenan");

                      ASSERT_TRUE(raw.Exec("UPDATE Wiedervorlagen SET StWort = 'Fremd' WHERE WdId = " +
                                           std::to_string(wdId)));
                      {
                          // The box is expected inside this block only; the Escape further down
                          // must close without one.
                          kvtest::ShownBoxes boxes;
                          ui.Type("stichwort", "Mein").Leave("stichwort", "vertragsnummer");
                          EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
                          // The escapes are the German quotation marks, so the box has to name the
                          // field as „Stichwort“.
                          EXPECT_NE(boxes.seen.find("\u201EStichwort\u201C"), std::string::npos) << boxes.seen;
                      }
                      // After the conflict the dialog takes over the stored row: the other's
                      // keyword and also the note it had not shown until now.
                      EXPECT_EQ(ui.Text("stichwort"), "Fremd");
                      EXPECT_EQ(kvtest::Child<QPlainTextEdit>(dialog, "notiz")->toPlainText(), "von nebenan");
                      Escape(dialog);
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Resubmission(wdId, "StWort, Notiz"), "Fremd|von nebenan");
}

// Another workstation moves Zoe to another address after the user chose her; the user types over her address
// and presses OK. The box comes only once the save's transaction has ended (another workstation can write
// meanwhile), and Zoe keeps the other's address, named as "Adresse".
TEST_P(WiedervorlageDlgTest, TheRecipientsAddressChangedElsewhereIsToldAfterTheSave)
{
    // A second connection with the same user, so that the change comes from outside the dialog's
    // own session.
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int umzug = Adresse("'Umzugstr. 1', 'D', '22222', 'Umzugstadt'");
    CWiedervorlageDlg dlg;
    dlg.m_nKdId = kunde;
    dlg.m_nMode = 1;
    std::string seen;
    std::string others;
    Run(dlg, [&](QWidget* dialog) {
        kvtest::Ui ui(dialog);
        ChoosePerson(dialog, "Zimmer, Zoe");
        ASSERT_EQ(ui.Text("strasse"), "Gartenweg 3");
        // Moves Zoe by pointing her Persadr row to the new address; the old address row itself
        // stays as it was. Zero means success.
        ASSERT_EQ(workstation2.db.Update("Persadr", CString("id=" + std::to_string(umzug)),
                                         CString("pid=" + std::to_string(zoe))),
                  0)
            << kvtest::Describe(workstation2.db);
        // The dialog still shows the old address, so this edit rests on data that is no longer
        // Zoe's.
        ui.Type("strasse", "Neuweg 1").Leave("strasse", "stichwort");
        ui.Type("stichwort", "Umzug");
        // While the box is open, this tries to write from "raw" and notes the outcome in "others".
        // The expected "free" shows that no lock of the save is held while the user reads the
        // message.
        contractstest::AnswerBoxAskingOthers(raw, EngineUnderTest(), &seen, &others);
        ui.Click("ok");
        EXPECT_TRUE(dialog->isVisible());
        // The dialog stays open and shows the address stored by the other workstation; the typed
        // street is dropped.
        EXPECT_EQ(ui.Text("strasse"), "Umzugstr. 1");
        Escape(dialog);
    });
    EXPECT_EQ(others, "free") << seen;
    EXPECT_EQ(seen.rfind("konfliktBox: ", 0), 0u) << seen;
    EXPECT_NE(seen.find("\u201EAdresse\u201C"), std::string::npos) << seen;
    // Zoe is still linked to the other's address after the closing Escape, which saves too.
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(zoe)), std::to_string(umzug));
    workstation2.db.Close();
}

// Another workstation deletes Zoe's address after the user chose her and typed over it. No save can store
// that address again, and closing the dialog saves as OK does: each tells the user what was not stored and
// lets him close without storing, or choose anew and store the resubmission for another recipient.
TEST_P(WiedervorlageDlgTest, ARecipientsAddressDeletedElsewhereLetsTheUserLeaveOrChooseAnew)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const std::string told =
        "nichtGespeichertBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gelöscht. Die Wiedervorlage "
        "wurde nicht gespeichert.\n\nFenster schließen, ohne zu speichern? Mit „Nein“ können Sie Empfänger und Adresse "
        "neu wählen.";
    // The three ways to go on after the first refused OK. The first two leave without storing; the
    // third picks another recipient, after which OK is accepted.
    enum class EThen { CloseButton, Ok, ChooseAnew };
    const struct {
        const char* what;
        EThen then;
        int result;
    } cases[] = {
        {"closed by the window's close button", EThen::CloseButton, QDialog::Rejected},
        {"closed by OK", EThen::Ok, QDialog::Rejected},
        {"another recipient chosen", EThen::ChooseAnew, QDialog::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round deletes Zoe's address, so each starts with a fresh one linked to her. The new
        // id also goes into zoeAdresse, which the deletion below uses.
        zoeAdresse = Adresse("'Gartenweg 3', 'D', '20095', 'Hamburg'");
        ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + std::to_string(zoeAdresse) + " WHERE pid = " +
                             std::to_string(zoe)))
            << raw.LastError();
        // Counted per round: the rounds share the table, so a fixed number would tie the check to
        // the order of the cases.
        const std::string resubmissions = Count("Wiedervorlagen");
        CWiedervorlageDlg dlg;
        dlg.m_nKdId = kunde;
        dlg.m_nMode = 1;
        std::vector<std::string> seen;
        EXPECT_EQ(Run(dlg,
                      [&](QWidget* dialog) {
                          kvtest::Ui ui(dialog);
                          ChoosePerson(dialog, "Zimmer, Zoe");
                          ASSERT_EQ(ui.Text("strasse"), "Gartenweg 3");
                          // Deleted only after the dialog has loaded the address, so the dialog
                          // still holds an id that no longer exists.
                          ASSERT_EQ(CAdressenService(workstation2.db).Delete(zoeAdresse), 0)
                              << kvtest::Describe(workstation2.db);
                          ui.Type("strasse", "Neuweg 1").Leave("strasse", "stichwort");
                          ui.Type("stichwort", "Umzug");
                          // The first OK is the same for all cases: the message comes, "Nein"
                          // keeps the dialog open.
                          AnswerBoxes({QMessageBox::No}, &seen);
                          ui.Click("ok");
                          ASSERT_TRUE(dialog->isVisible());
                          switch (c.then) {
                          case EThen::CloseButton:
                              AnswerBoxes({QMessageBox::Yes}, &seen);
                              dialog->close();
                              break;
                          case EThen::Ok:
                              AnswerBoxes({QMessageBox::Yes}, &seen);
                              ui.Click("ok");
                              break;
                          case EThen::ChooseAnew:
                              // Choosing Carl replaces the recipient along with the deleted
                              // address, so the next OK needs no answer to a box.
                              ChoosePerson(dialog, "Clever, Carl");
                              ui.Click("ok");
                              break;
                          }
                          if (dialog->isVisible()) {
                              ADD_FAILURE() << "the user cannot leave the dialog";
                              static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                          }
                      }),
                  c.result);
        // The constructor with a count and a value: one message when Carl is chosen, two equal
        // ones when the user tries to close a second time.
        const std::vector<std::string> expected(c.then == EThen::ChooseAnew ? 1 : 2, told);
        EXPECT_EQ(seen, expected);
        // The street typed over the deleted address must not turn up as a new address row either.
        // The WHERE part is simply passed along with the table name.
        EXPECT_EQ(Count("Adressen WHERE Strasse = 'Neuweg 1'"), "0");
        if (c.then == EThen::ChooseAnew) {
            EXPECT_EQ(Resubmission(dlg.m_nWdId, "pid, StWort"), std::to_string(carl) + "|Umzug");
        } else {
            EXPECT_FALSE(dlg.isVisible());
            // Leaving with "Ja" has stored no resubmission.
            EXPECT_EQ(Count("Wiedervorlagen"), resubmissions);
        }
    }
    workstation2.db.Close();
}

// Another workstation deletes the stored resubmission shown; the user changes its keyword. OK and the window's
// close button (which saves as OK does) tell him it was not stored; he may close without storing.
TEST_P(WiedervorlageDlgTest, AResubmissionDeletedElsewhereCanBeLeftWithoutStoring)
{
    const int wdId = StoredResubmission();
    CWiedervorlageDlg dlg;
    dlg.m_nWdId = wdId;
    std::vector<std::string> seen;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      // The field is not left here, so the new keyword is still unsaved when the
                      // row disappears.
                      kvtest::Ui(dialog).Type("stichwort", "Neu");
                      ASSERT_TRUE(raw.Exec("DELETE FROM Wiedervorlagen WHERE WdId = " + std::to_string(wdId)));
                      // OK is answered with "Nein" and the dialog stays; the window's close button
                      // then asks the same and gets "Ja".
                      AnswerBoxes({QMessageBox::No}, &seen);
                      kvtest::Ui(dialog).Click("ok");
                      ASSERT_TRUE(dialog->isVisible());
                      AnswerBoxes({QMessageBox::Yes}, &seen);
                      dialog->close();
                      if (dialog->isVisible()) {
                          ADD_FAILURE() << "the user cannot leave the dialog";
                          static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                      }
                  }),
              QDialog::Rejected);
    const std::string told = "nichtGespeichertBox: Diese Wiedervorlage wurde inzwischen an einem anderen Arbeitsplatz "
                             "gelöscht. Die Wiedervorlage wurde nicht gespeichert.\n\nFenster schließen, ohne zu "
                             "speichern?";
    // Both ways to close show the same text, so the list is that text twice.
    EXPECT_EQ(seen, std::vector<std::string>(2, told));
    // The save has not put the deleted row back.
    EXPECT_EQ(Count("Wiedervorlagen"), "0");
}

// Another workstation deletes the customer while this one types a new resubmission of his, or changes a
// stored one: OK stores nothing, says so once and closes the dialog, and the customer's open window closes
// too, asking for nothing (it would otherwise stay as an empty form).
TEST_P(WiedervorlageDlgTest, AResubmissionOfACustomerDeletedElsewhereIsNotStored)
{
    // The new resubmission comes first and uses the customer from SetUp. That round deletes him,
    // so the second one inserts its own.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "new");
        if (stored)
            kunde = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(zoe) + ", '100'");
        kvtest::SecondWorkstation workstation2;
        ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
        CMainFrame frame;
        frame.SetKundenlisteWidget(new NoKundenliste); // the frame's from here
        // The frame has to know the customer documents before one can be opened by its path below.
        RegisterCustomerDocuments(frame);
        kvtest::ShowActive(&frame);
        CDocument* customer = CMainFrame::OpenDocumentByKey(CustomerDocumentPath(kunde, "Zoe", "Zimmer", 0, 0, zoe));
        ASSERT_NE(customer, nullptr);
        // A QPointer becomes null when the window is destroyed, which is how the test sees it
        // close without touching a dangling pointer.
        QPointer<QMdiSubWindow> window = customer->GetFrame();
        ASSERT_FALSE(window.isNull());
        CWiedervorlageDlg dlg;
        dlg.m_nKdId = kunde;
        dlg.m_nMode = 1;
        if (stored)
            dlg.m_nWdId = StoredResubmission();
        std::string seen;
        EXPECT_EQ(Run(dlg,
                      [&](QWidget* dialog) {
                          if (!stored)
                              ChoosePerson(dialog, "Zimmer, Zoe");
                          kvtest::Ui(dialog).Type("stichwort", "Neu");
                          // Filled by DeleteKunde; the test needs only its return value, where 0
                          // means success.
                          CString unread;
                          ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kunde, &unread), 0)
                              << kvtest::Describe(workstation2.db);
                          // Another box than the one with OK is taken by its first button: the test fails on its
                          // text instead of ending.
                          kvtest::WhenModal(
                              [&seen](QWidget* modal) {
                                  auto* box = static_cast<QMessageBox*>(modal);
                                  // Noted before the click, since the box is gone afterwards. The
                                  // handler serves a single box, so a second one would find no
                                  // answer.
                                  seen = box->objectName().toStdString() + ": " + box->text().toStdString();
                                  QAbstractButton* ok = box->button(QMessageBox::Ok);
                                  (ok ? ok : box->buttons().front())->click();
                              },
                              "QMessageBox");
                          kvtest::Ui(dialog).Click("ok");
                      }),
                  QDialog::Rejected);
        // The customer's own message is shown, not the question about leaving unsaved: without him
        // there is nothing to keep the dialog open for.
        EXPECT_EQ(seen, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
        // The window may be destroyed only once the event loop runs again, so the test waits for
        // it instead of checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); })) << "the customer's window stayed open";
        EXPECT_TRUE(frame.OpenDocuments().empty());
        // This holds for the stored round too: the resubmission has gone with its customer, and OK
        // has not written it again.
        EXPECT_EQ(Count("Wiedervorlagen"), "0");
        EXPECT_EQ(Count("Kunden"), "0");
        EXPECT_EQ(changes, 0);
        workstation2.db.Close();
    }
}

TEST_P(WiedervorlageDlgTest, DeleteRemovesTheRowAndItsEvent)
{
    const int wdId = StoredResubmission();
    // Read before the dialog runs, because the uid can't be looked up once the row is deleted.
    const std::string uid = Scalar("SELECT TerminUid FROM Wiedervorlagen WHERE WdId = " + std::to_string(wdId));
    CWiedervorlageDlg dlg;
    dlg.m_nWdId = wdId;
    // Deleting closes the dialog as Rejected even when it succeeded; the signal counted below is
    // what tells the lists.
    EXPECT_EQ(Run(dlg, [](QWidget* dialog) { kvtest::Ui(dialog).Click("loeschen"); }), QDialog::Rejected);
    EXPECT_EQ(Count("Wiedervorlagen"), "0");
    EXPECT_EQ(changes, 1);
    CalendarEvent event;
    // Searched with the uid kept from before, so an event left behind in the file would still be
    // found.
    EXPECT_EQ(CCalendarFile(calendar).Find(uid, wdId, event).status, CalendarStatus::NotFound);

    // Deleted elsewhere meanwhile: the dialog stays open.
    const int gone = StoredResubmission();
    CWiedervorlageDlg stale;
    stale.m_nWdId = gone;
    EXPECT_EQ(Run(stale,
                  [&](QWidget* dialog) {
                      raw.Exec("DELETE FROM Wiedervorlagen WHERE WdId = " + std::to_string(gone));
                      kvtest::Ui(dialog).Click("loeschen");
                      EXPECT_TRUE(dialog->isVisible());
                      // The failed deletion leaves the dialog open, so the test has to end it
                      // itself.
                      static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                  }),
              QDialog::Rejected);
    // Still the one signal from the first deletion; the failed one reports no change.
    EXPECT_EQ(changes, 1);
}

TEST_P(WiedervorlageDlgTest, RefusedSaveKeepsTheDialogOpenWithTheInput)
{
    // Stored before the rights are narrowed, while the test can still write the row and its event
    // freely.
    const int wdId = StoredResubmission();
    // The user may read the resubmission but not change it.
    ASSERT_EQ(WatchTable(admin, "Wiedervorlagen", "WdId"), 0) << customerstest::Describe(admin);
    Insert("Sec_Wiedervorlagen", "Index_SecWiedervorlagen", "RefIndex, UID, Rechte",
           "-1, " + std::to_string(userUid) + ", 'r'");
    Insert("Sec_Wiedervorlagen", "Index_SecWiedervorlagen", "RefIndex, UID, Rechte",
           std::to_string(wdId) + ", " + std::to_string(userUid) + ", 'r'");
    // After the rights rows, so that the session is bound to reading only.
    LogIn();
    // Lets errors come up as a real CFehlerDlg, which the steps below wait for and close.
    InstallErrorBox();
    // Row and event title are kept as they are now, to prove that three refused saves change
    // neither.
    const std::string before = Resubmission(wdId, "*");
    const std::string summary = Event(wdId).summary;

    CWiedervorlageDlg dlg;
    dlg.m_nWdId = wdId;
    int refusals = 0;
    std::vector<std::string> asked;
    // Escape saves too, and asks once the save was refused: "Nein" keeps the dialog, "Ja" leaves it unsaved.
    Run(dlg, [&](QWidget* dialog) {
        kvtest::Child<QPlainTextEdit>(dialog, "notiz")->setPlainText("geändert");
        // Both ways to close run through the same checks. OK shows just the error dialog; Escape
        // shows the error dialog and then the question, answered with "Nein".
        for (const auto& close :
             std::vector<std::function<void()>>{[dialog] { kvtest::Ui(dialog).Click("ok"); },
                                                [dialog, &asked] {
                                                    AnswerBoxes({QMessageBox::No}, &asked);
                                                    Escape(dialog);
                                                }}) {
            // Registered anew in each round, before the close that triggers it, and counted to
            // show that each save was really refused.
            kvtest::WhenModal(
                [&refusals](QWidget* box) {
                    ++refusals;
                    kvtest::Ui(box).Click("close");
                },
                "CFehlerDlg");
            close();
            EXPECT_TRUE(dialog->isVisible());
            // The refused input is still in the field, so the user does not lose what was typed.
            EXPECT_EQ(kvtest::Child<QPlainTextEdit>(dialog, "notiz")->toPlainText(), "geändert");
        }
        // The third attempt is refused as well, but this handler does not count it. That is why
        // two refusals are expected below.
        kvtest::WhenModal([](QWidget* box) { kvtest::Ui(box).Click("close"); }, "CFehlerDlg");
        AnswerBoxes({QMessageBox::Yes}, &asked);
        Escape(dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the user cannot leave the dialog";
            static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        }
    });
    EXPECT_EQ(refusals, 2);
    // Two questions in all, both from Escape: "Nein" in the loop and "Ja" at the end.
    EXPECT_EQ(asked, std::vector<std::string>(2, "nichtGespeichertBox: Die Wiedervorlage wurde nicht gespeichert.\n\n"
                                                 "Fenster schließen, ohne zu speichern?"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Resubmission(wdId, "*"), before);
    EXPECT_EQ(Event(wdId).summary, summary);
}

TEST_P(WiedervorlageDlgTest, EMailGoesToTheRecipientsCheckedAddress)
{
    // Switched on before the dialog is created; the test then expects its "email" button to be
    // enabled.
    theSettings.MAPI.Enable = 1;
    kvtest::SmtpSink sink;
    ASSERT_TRUE(sink.Start({}));
    // The mail account goes into the case folder, so the test neither reads nor changes the
    // accounts of the user running it.
    const auto store = CaseFolder() / "registry";
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    std::string error;
    // The account points to the sink on this computer, at the port it was given, and without
    // encryption. No mail leaves the machine.
    ASSERT_TRUE(CMailAccountStore().Save(
        {"Büro", "127.0.0.1", sink.Port(), MailConnection::None, "", "buero@makler.example", ""}, error))
        << error;

    std::vector<std::string> seen;
    CWiedervorlageDlg dlg;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      auto* email = kvtest::Child<QPushButton>(dialog, "email");
                      ASSERT_TRUE(email->isEnabled());
                      // An address the mail layer would refuse is refused here.
                      ChoosePerson(dialog, "Clever, Carl");
                      kvtest::Ui(dialog).Type("stichwort", "Beitrag");
                      // Carl's address is refused with a box before any mail form opens, so only
                      // the box needs an answer here.
                      AnswerBoxes({QMessageBox::Ok}, &seen);
                      email->click();

                      ChoosePerson(dialog, "Zimmer, Zoe");
                      kvtest::Child<QPlainTextEdit>(dialog, "notiz")->setPlainText("Bitte melden");
                      // The mail form is a second modal window on top of the dialog. Its handler
                      // has to be in place before the click, which does not return until the form
                      // is closed.
                      kvtest::WhenModal(
                          [](QWidget* form) {
                              // The recipient is filled in with name and address from the person
                              // chosen, not from Carl, who was chosen before.
                              EXPECT_EQ(kvtest::Child<QLineEdit>(form, "an")->text().toStdString(),
                                        "Zimmer, Zoe <zoe@zimmer.example>");
                              kvtest::Click(kvtest::Child<QPushButton>(form, "senden"));
                          },
                          "CMailComposeDlg");
                      email->click();
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(seen, std::vector<std::string>{
                        "keineEmailBox: Der Empfänger hat keine EMail-Adresse, oder die Adresse ist ungültig. Es kann "
                        "keine EMail geschrieben werden!"});
    // The sink has one message and no second: the refused attempt for Carl sent nothing.
    ASSERT_TRUE(sink.HasMessage(1));
    EXPECT_FALSE(sink.HasMessage(2));
    // The keyword of the resubmission becomes the subject.
    EXPECT_EQ(sink.Part(1, "subject"), "Beitrag");
    EXPECT_EQ(sink.Part(1, "to"), "Zimmer, Zoe <zoe@zimmer.example>");
    // The resubmission was stored before the mail: one row, now with the recipient the mail went to.
    EXPECT_EQ(Resubmission(dlg.m_nWdId, "pid, StWort, Notiz"), std::to_string(zoe) + "|Beitrag|Bitte melden");
    // Two clicks on "email" and the final OK have left a single row, so later saves update the
    // first one.
    EXPECT_EQ(Count("Wiedervorlagen"), "1");
}

// Runs each TEST_P above once per database engine; without it the tests would not be run at all.
KALVOR_INSTANTIATE_ENGINES(WiedervorlageDlgTest);

} // namespace
