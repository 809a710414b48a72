// The advisers' dialog on both engines: a new adviser of a level made of a person through the person
// dialog, his level chosen and his names changed, and the deletion with its questions, also when the
// field-service columns cannot be read.
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/refdata/BetreuerDlg.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

// While it lives, answers every message box as it comes up: the field-service question with the answer
// given, any other box with OK; each is recorded in seen as "object name: text", one a line.
class Answers : public QObject {
public:
    // The filter sits on the application, so it sees the events of every object, including boxes
    // that do not exist yet. The destructor takes it off again, before the object it points to is
    // gone.
    explicit Answers(QMessageBox::StandardButton question) : m_question(question) { qApp->installEventFilter(this); }
    ~Answers() override { qApp->removeEventFilter(this); }

    std::string seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        // Spontaneous show events come from the window system, for instance when a window is
        // restored. Skipping them keeps a box from being recorded and answered twice.
        if (box && event->type() == QEvent::Show && !event->spontaneous()) {
            seen += box->objectName().toStdString() + ": " + box->text().toStdString() + "\n";
            const QMessageBox::StandardButton answer =
                box->objectName() == "aussendienstBox" ? m_question : QMessageBox::Ok;
            // The click is queued because the box is only just being shown here; it runs once the
            // event loop turns. With the box as context the call is dropped if the box is
            // destroyed first. The box must offer the chosen button.
            QMetaObject::invokeMethod(box, [box, answer] { box->button(answer)->click(); }, Qt::QueuedConnection);
        }
        // The event is passed on, so the box still comes up as usual.
        return false;
    }

private:
    QMessageBox::StandardButton m_question;
};

class BetreuerDlgTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        RegisterCustomerParts(); // the person dialog
    }

    static std::string S(int value) { return std::to_string(value); }

    // Reads a list or a combo box of that name. If the dialog has neither, the result is empty,
    // just as for a widget without entries.
    static std::vector<std::string> Entries(QWidget* dialog, const char* name)
    {
        std::vector<std::string> entries;
        if (auto* list = dialog->findChild<QListWidget*>(name)) {
            for (int row = 0; row < list->count(); ++row)
                entries.push_back(list->item(row)->text().toStdString());
        } else if (auto* combo = dialog->findChild<QComboBox*>(name)) {
            for (int row = 0; row < combo->count(); ++row)
                entries.push_back(combo->itemText(row).toStdString());
        }
        return entries;
    }

    // Stores a level and returns its key. The name goes into the SQL between quotes, so it must
    // not contain one itself.
    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }

    // Answers the next person dialog: the names typed into it (an empty one left alone), then "OK".
    static void AnswerPersonDialog(const QString& vorname, const QString& nachname)
    {
        // This only prepares the answer, so it must be called before the click that opens the
        // person dialog. The names are captured by value because the function has returned by the
        // time they are typed.
        kvtest::WhenModal(
            [vorname, nachname](QWidget* person) {
                kvtest::Ui ui(person);
                if (!vorname.isEmpty())
                    ui.Type("vorname", vorname).Leave("vorname", "eMail");
                if (!nachname.isEmpty())
                    ui.Type("nachname", nachname).Leave("nachname", "eMail");
                ui.Click("ok");
            },
            "CAdressdatenDlg");
    }

    // The columns come joined by "|", with a database NULL as "<NULL>".
    std::string Adviser(int beId)
    {
        return Row("SELECT pid, HrId, Vorname, Name, NamensZusatz FROM Betreuer WHERE BeId = " + S(beId));
    }
};

TEST_P(BetreuerDlgTest, AnAdviserOfALevelIsMadeOfAPersonAndKeepsHisLevelWhenRenamed)
{
    const int agent = Stufe("Agent");
    const int direktor = Stufe("Direktor");
    const int abel = Betreuer({.person = Person("", "Abel"), .hierarchie = direktor, .name = "Abel"});
    Betreuer({.person = Person("", "Zorn"), .name = "Zorn", .namensZusatz = "von"});

    CBetreuerDlg dialog;
    kvtest::ShowActive(&dialog);
    EXPECT_EQ(Entries(&dialog, "hierarchiestufen"), (std::vector<std::string>{"", "Agent", "Direktor"}));
    auto* levels = kvtest::Child<QComboBox>(&dialog, "hierarchiestufen");
    ASSERT_TRUE(levels);
    // The caption is recognised by its buddy and its text together, so a label that merely stands
    // near the list does not count.
    bool captioned = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        captioned = captioned || (label->buddy() == levels && label->text() == "Hierarchiestufen");
    EXPECT_TRUE(captioned) << "the list's caption";
    // A line is the name, then a first name or name addition after a comma, then the level after a
    // colon. Zorn has no level, so nothing follows his colon.
    EXPECT_EQ(Entries(&dialog, "betreuerListe"), (std::vector<std::string>{"Abel: Direktor", "Zorn, von: "}));
    kvtest::Ui ui(&dialog);
    EXPECT_FALSE(ui.Get("bearbeiten")->isEnabled());
    EXPECT_FALSE(ui.Get("loeschen")->isEnabled());

    // Selecting an adviser shows his level; a new adviser then gets it.
    ui.Choose("betreuerListe", "Abel: Direktor");
    EXPECT_EQ(ui.Get<QComboBox>("hierarchiestufen")->currentText(), "Direktor");
    EXPECT_TRUE(ui.Get("bearbeiten")->isEnabled());
    AnswerPersonDialog("Anna", QStringLiteral("Müller"));
    ui.Click("neu");
    // The new person's key is read back by name, then used to find the adviser made from it. The
    // check for an empty result comes first, since std::stoi() throws on an empty string.
    const std::string pid = Scalar("SELECT pid FROM Persadr WHERE Nachname = 'Müller'");
    ASSERT_FALSE(pid.empty());
    const int mueller = std::stoi(Scalar("SELECT BeId FROM Betreuer WHERE pid = " + pid));
    EXPECT_EQ(Adviser(mueller), pid + "|" + S(direktor) + "|Anna|Müller|<NULL>");
    // The list is ordered by name: Müller appears between Abel and Zorn, although her row was
    // stored last.
    EXPECT_EQ(Entries(&dialog, "betreuerListe"),
              (std::vector<std::string>{"Abel: Direktor", "Müller, Anna: Direktor", "Zorn, von: "}));
    // Reloading the list after "neu" leaves no adviser selected, so she has to be chosen before
    // she can be edited.
    EXPECT_FALSE(ui.Get("bearbeiten")->isEnabled());

    // A level chosen for the selected adviser is his at once; the empty entry takes it away.
    ui.Choose("betreuerListe", "Müller, Anna: Direktor").Choose("hierarchiestufen", "Agent");
    EXPECT_EQ(Scalar("SELECT HrId FROM Betreuer WHERE BeId = " + S(mueller)), S(agent));
    ui.Choose("betreuerListe", "Abel: Direktor").Choose("hierarchiestufen", "");
    // No level is stored as -1, not as NULL.
    EXPECT_EQ(Scalar("SELECT HrId FROM Betreuer WHERE BeId = " + S(abel)), "-1");
    EXPECT_EQ(Entries(&dialog, "betreuerListe"),
              (std::vector<std::string>{"Abel: ", "Müller, Anna: Agent", "Zorn, von: "}));

    // Renamed while her level was changed elsewhere: the names change, the level stays as stored.
    ASSERT_TRUE(raw.Exec("UPDATE Betreuer SET HrId = " + S(direktor) + " WHERE BeId = " + S(mueller)));
    ui.Choose("betreuerListe", "Müller, Anna: Agent");
    AnswerPersonDialog("", QStringLiteral("Müller-Roth"));
    ui.Click("bearbeiten");
    // The database says Direktor while the dialog shows Agent. Writing the shown level back with
    // the names would undo the change made elsewhere.
    EXPECT_EQ(Adviser(mueller), pid + "|" + S(direktor) + "|Anna|Müller-Roth|<NULL>");
    EXPECT_EQ(Scalar("SELECT Nachname FROM Persadr WHERE pid = " + pid), "Müller-Roth");
    // Still three advisers: renaming changed the row and did not add another.
    EXPECT_EQ(Count("Betreuer"), "3");
}

TEST_P(BetreuerDlgTest, AnAdviserOutInFieldServiceIsDeletedOnlyAfterTheWarning)
{
    const std::string hinweis = "hinweisBox: Der Betreuer wird nur aus der Liste entfernt, nicht aus der Tabelle "
                                "der Personen !\n";
    const std::string verbunden =
        "aussendienstBox: Der Betreuer ist mit der Stammdatenbank verbunden! Soll er dennoch gelöscht werden ?\n";
    const std::string aussendienst =
        "aussendienstBox: Der Betreuer ist im Aussendienst! Seine Daten können nie mehr synchronisiert werden, "
        "wenn er jetzt gelöscht wird! Soll er dennoch gelöscht werden ?\n";
    // Without a computer name, NULL or empty, no question comes, so the answer "No" in the first
    // two rows is never used. With "LAPTOP-7" the value of istDa picks the question: 1 gives the
    // one about the master database, 0 and 2 the one about field service. The hint follows only
    // when the deletion goes ahead, so after "No" the question stands alone.
    const struct {
        std::optional<std::string> computer;
        std::optional<int> istDa;
        QMessageBox::StandardButton answer;
        std::string boxes;
        bool kept;
    } cases[] = {
        {std::nullopt, std::nullopt, QMessageBox::No, hinweis, false},
        {"", 0, QMessageBox::No, hinweis, false},
        {"LAPTOP-7", 0, QMessageBox::No, aussendienst, true},
        {"LAPTOP-7", 2, QMessageBox::Yes, aussendienst + hinweis, false},
        {"LAPTOP-7", 1, QMessageBox::Yes, verbunden + hinweis, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes);
        const int person = Person("", "Abel");
        const int beId = Betreuer({.person = person, .name = "Abel", .computer = c.computer, .istDa = c.istDa});
        CBetreuerDlg dialog;
        kvtest::ShowActive(&dialog);
        kvtest::Ui ui(&dialog);
        // Created before the click, so that the first box already finds its answer.
        Answers answers(c.answer);
        ui.Choose("betreuerListe", "Abel: ").Click("loeschen");
        // The wait runs the event loop, which the queued clicks need. It ends when the recorded
        // boxes match in text and order; a wrong or missing box lets it time out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.seen == c.boxes; }));
        EXPECT_EQ(Count("Betreuer WHERE BeId = " + S(beId)), c.kept ? "1" : "0");
        EXPECT_EQ(Count("Persadr WHERE pid = " + S(person)), "1") << "the person stays";
        EXPECT_EQ(Entries(&dialog, "betreuerListe").size(), c.kept ? 1u : 0u);
        // The button is off even when the adviser was kept: after "No" he is still in the list but
        // no longer selected.
        EXPECT_FALSE(ui.Get("loeschen")->isEnabled());
        // The next round makes another "Abel" and expects at most one line in the list, so a kept
        // adviser has to go first.
        ASSERT_TRUE(raw.Exec("DELETE FROM Betreuer"));
    }
}

TEST_P(BetreuerDlgTest, AFailedReadOrWriteChangesNothingAndKeepsTheChoice)
{
    Stufe("Agent");
    const int beId = Betreuer({.person = Person("", "Abel"), .name = "Abel", .computer = "LAPTOP-7", .istDa = 0});
    CBetreuerDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    // Yes to everything: if the question came up at all, he would be deleted. Only the failed read
    // can keep him.
    Answers answers(QMessageBox::Yes);

    // Unread, the adviser might be out in field service: he is not deleted.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Betreuer RENAME COLUMN Computer TO Weg")) << raw.LastError();
    ui.Choose("betreuerListe", "Abel: ").Click("loeschen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.seen.empty(); }));
    // Just the error box appears: neither the question nor the hint about the person may follow a
    // failed read.
    EXPECT_EQ(answers.seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Betreuer\n");
    EXPECT_EQ(Count("Betreuer WHERE BeId = " + S(beId)), "1");
    EXPECT_TRUE(ui.Get("loeschen")->isEnabled()) << "he stays selected";
    ASSERT_TRUE(raw.Exec("ALTER TABLE Betreuer RENAME COLUMN Weg TO Computer")) << raw.LastError();

    // A level that could not be written stays chosen for the adviser still selected.
    answers.seen.clear();
    ASSERT_TRUE(raw.Exec("ALTER TABLE Betreuer RENAME COLUMN HrId TO Weg")) << raw.LastError();
    ui.Choose("hierarchiestufen", "Agent");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.seen.empty(); }));
    EXPECT_EQ(answers.seen, "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: Betreuer\n");
    // The choice and the stored state now differ: the combo box keeps "Agent", while the list line
    // below still shows no level because nothing was written.
    EXPECT_EQ(ui.Get<QComboBox>("hierarchiestufen")->currentText(), "Agent");
    EXPECT_TRUE(ui.Get("loeschen")->isEnabled());
    EXPECT_EQ(Entries(&dialog, "betreuerListe"), std::vector<std::string>{"Abel: "});
}

// The TEST_P bodies above run only through this instantiation, once for each engine.
KALVOR_INSTANTIATE_ENGINES(BetreuerDlgTest);

} // namespace
