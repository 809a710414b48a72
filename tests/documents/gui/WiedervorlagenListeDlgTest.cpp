// The resubmission list on both engines: colours, due picture, left-out rows and one beep per fill;
// "Alle anzeigen"; the sort of the header; "Erledigt"; the dialogs the buttons open; and the customer
// tab that lists only its customer's resubmissions (none for a customer without a number).
#include "gui/FlexGrid.h"
#include "kalvor/documents/AuswahlBriefvorlagenDlg.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/documents/WiedervorlagenListeDlg.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/KundenPage.h"
#include "kalvor/shell/OptionenDlg.h"
#include "kalvor/shell/Settings.h"
#include "platform/MailAccounts.h"
#include "kalvor/shell/WindowRegistry.h"

#include "fixtures/CustomerWindowFixture.h"
#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LetterDatabase.h"
#include "fixtures/SmtpSink.h"

#include <QCheckBox>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Col = CWiedervorlagenListeDlg::Column;

std::string Day(int offset)
{
    return "'" + QDate::currentDate().addDays(offset).toString("yyyy-MM-dd").toStdString() + " 00:00:00'";
}

class WiedervorlagenListeDlgTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterDocumentParts();
        CWiedervorlagenListeDlg::BeepSink() = [this] { ++beeps; };
    }

    void TearDown() override
    {
        page.reset();
        host.reset();
        CWiedervorlagenListeDlg::BeepSink() = [] {};
        theSettings.MAPI.Enable = 0;
        unsetenv("KALVOR_REGISTRY");
        // The recording handlers of a test hold its locals.
        RegisterDialog<WiedervorlageDlgRequest>([](const WiedervorlageDlgRequest&) { return 0; });
        RegisterDialog<TelefonbuchRequest>([](const TelefonbuchRequest&) { return 0; });
        CustomersTest::TearDown();
    }

    // A resubmission; due and done are SQL literals ("NULL" for none).
    int Vorlage(const std::string& number, const std::string& stichwort, const std::string& due,
                const std::string& done, int pid = 0)
    {
        return Insert("Wiedervorlagen", "WdId", "KdId, StWort, ErledigenBis, ErledigtAm, pid, Vertragsnr",
                      SqlLiteral(number) + ", " + SqlLiteral(stichwort) + ", " + due + ", " + done + ", " +
                          std::to_string(pid) + ", 'V-" + stichwort + "'");
    }

    // The registered list, made as its hosts make it.
    CFlexGrid* Open(int kdId, int mode)
    {
        host = std::make_unique<QWidget>();
        host->resize(700, 400);
        page = MakePage(kWiedervorlagePage);
        page->SetKunde(kdId, mode);
        if (!page->Create(host.get()))
            return nullptr;
        page->GetWindow()->resize(700, 400);
        kvtest::ShowActive(host.get());
        return kvtest::Child<CFlexGrid>(page->GetWindow(), "grid");
    }

    // Row of the keyword; 0 when not shown.
    static long RowOf(CFlexGrid* grid, const std::string& stichwort)
    {
        for (long row = 1; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, Col::kStichwort).Str() == stichwort)
                return row;
        return 0;
    }

    static std::vector<std::string> Keywords(CFlexGrid* grid)
    {
        std::vector<std::string> words;
        for (long row = 1; row < grid->Rows(); ++row)
            words.push_back(grid->TextMatrix(row, Col::kStichwort).Str());
        return words;
    }

    static void ClickRow(CFlexGrid* grid, long row, bool twice = false)
    {
        const QPoint at = grid->visualRect(grid->model()->index(static_cast<int>(row - 1), 2)).center();
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    static void ClickHeader(CFlexGrid* grid, int col)
    {
        QHeaderView* header = grid->horizontalHeader();
        const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    int beeps = 0;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<CKundenPage> page;
};

TEST_P(WiedervorlagenListeDlgTest, RowsGetTheColourOfTheirDueDateAndDoneOverdueOnesWaitForAlleAnzeigen)
{
    Vorlage("100", "heute", Day(0), "NULL");
    Vorlage("100", "heute auch", Day(0), "'1999-01-01 00:00:00'");
    Vorlage("100", "überfällig", Day(-3), "'1999-01-01 00:00:00'");
    Vorlage("101", "später", Day(5), "NULL");
    Vorlage("101", "ohne Datum", "NULL", "NULL");
    Vorlage("101", "erledigt überfällig", Day(-3), Day(-1));
    Vorlage("101", "erledigt später", Day(5), Day(-1));

    CFlexGrid* grid = Open(-1, -1);
    ASSERT_NE(grid, nullptr);

    struct Expect {
        const char* stichwort;
        long colour;
        bool picture;
    };
    const Expect cases[] = {
        {"heute", CWiedervorlagenListeDlg::kColourDueToday, true},
        {"heute auch", CWiedervorlagenListeDlg::kColourDueToday, true},
        {"überfällig", CWiedervorlagenListeDlg::kColourOverdue, false},
        {"ohne Datum", CWiedervorlagenListeDlg::kColourOverdue, false},
        {"später", CWiedervorlagenListeDlg::kColourLater, false},
        {"erledigt später", CWiedervorlagenListeDlg::kColourLater, false},
    };
    EXPECT_EQ(grid->Rows(), 7);
    EXPECT_EQ(RowOf(grid, "erledigt überfällig"), 0);
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.stichwort);
        const long row = RowOf(grid, c.stichwort);
        ASSERT_GT(row, 0);
        grid->SetRow(row);
        for (long col = Col::kMarker; col <= Col::kErledigtAm; ++col) {
            grid->SetCol(col);
            EXPECT_EQ(grid->CellBackColor(), c.colour) << "column " << col;
        }
        grid->SetCol(Col::kMarker);
        EXPECT_EQ(!grid->CellPicture().isNull(), c.picture);
    }
    // One beep for the fill, however many rows are due today; the not-done day shows no done date.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(grid->TextMatrix(RowOf(grid, "heute auch"), Col::kErledigtAm).Str(), "");
    EXPECT_EQ(grid->TextMatrix(RowOf(grid, "später"), Col::kErledigenBis).Str(),
              QDate::currentDate().addDays(5).toString("dd.MM.yyyy").toStdString());
    for (long col = Col::kWdId; col < Col::kColumns; ++col)
        EXPECT_EQ(grid->ColWidth(col), 0) << "column " << col;
    // Opened sorted by due date, the rows without one first.
    EXPECT_EQ(Keywords(grid).front(), "ohne Datum");
    EXPECT_EQ(grid->TextMatrix(6, Col::kErledigenBis).Str(), grid->TextMatrix(5, Col::kErledigenBis).Str());

    kvtest::Ui(page->GetWindow()).Click("alleAnzeigen");
    EXPECT_GT(RowOf(grid, "erledigt überfällig"), 0);
    EXPECT_EQ(beeps, 2);
    kvtest::Ui(page->GetWindow()).Click("alleAnzeigen");
    EXPECT_EQ(RowOf(grid, "erledigt überfällig"), 0);
}

TEST_P(WiedervorlagenListeDlgTest, ACustomerTabListsOnlyHisResubmissionsAndNoneWithoutANumber)
{
    const int kunde = Kunde({.person = Person("Hans", "Meier"), .kundennr = "100"});
    const int ohneNummer = Kunde({.person = Person("Eva", "Ohne")});
    Vorlage("100", "seine", Day(2), "NULL");
    Vorlage("101", "fremde", Day(2), "NULL");
    Vorlage("", "niemandes", Day(2), "NULL");

    CFlexGrid* grid = Open(kunde, 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"seine"}));
    EXPECT_EQ(grid->TextMatrix(1, Col::kKundennr).Str(), "100");
    // A refill keeps to him (the id is used once, the number is kept).
    static_cast<CKundenPage*>(page.get())->Refresh();
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"seine"}));

    grid = Open(ohneNummer, 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Rows(), 1);
    kvtest::Ui(page->GetWindow()).Click("alleAnzeigen");
    EXPECT_EQ(grid->Rows(), 4);
}

TEST_P(WiedervorlagenListeDlgTest, HeaderSortsAscendingFirstAfterOpeningAndDescendingFirstAfterARefill)
{
    Vorlage("100", "mitte", Day(2), "NULL");
    Vorlage("100", "früh", Day(1), "NULL");
    Vorlage("100", "spät", Day(3), "NULL");

    CFlexGrid* grid = Open(-1, -1);
    ASSERT_NE(grid, nullptr);
    ClickHeader(grid, Col::kErledigenBis);
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"früh", "mitte", "spät"}));
    ClickHeader(grid, Col::kErledigenBis);
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"spät", "mitte", "früh"}));

    // "Erledigt" on the clicked row refills and sorts by due date: the next click sorts the other way.
    int announced = 0;
    QObject context;
    QObject::connect(&AppEvents(), &CAppEvents::WiedervorlagenGeaendert, &context, [&] { ++announced; });
    ClickRow(grid, RowOf(grid, "mitte"));
    kvtest::Ui(page->GetWindow()).Click("erledigt");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Wiedervorlagen WHERE StWort = 'mitte' AND ErledigtAm >= " + Day(0)),
              "1");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"früh", "mitte", "spät"}));
    EXPECT_EQ(grid->TextMatrix(2, Col::kErledigtAm).Str(),
              QDate::currentDate().toString("dd.MM.yyyy").toStdString());
    ClickHeader(grid, Col::kErledigenBis);
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"spät", "mitte", "früh"}));
    // The done date sorts through its key; the contract number by itself.
    ClickHeader(grid, Col::kErledigtAm);
    EXPECT_EQ(Keywords(grid).back(), "mitte");
    ClickHeader(grid, Col::kVertragsnummer);
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"früh", "mitte", "spät"}));

    // A row deleted at another workstation meanwhile: the notice says so, and the list shows it gone.
    ASSERT_TRUE(raw.Exec("DELETE FROM Wiedervorlagen WHERE StWort = 'spät'"));
    ClickRow(grid, RowOf(grid, "spät"));
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    kvtest::Ui(page->GetWindow()).Click("erledigt");
    EXPECT_NE(seen.find("Die Wiedervorlage wurde inzwischen gelöscht."), std::string::npos) << seen;
    EXPECT_EQ(Keywords(grid), (std::vector<std::string>{"früh", "mitte"}));
}

TEST_P(WiedervorlagenListeDlgTest, ButtonsNeedAClickedRowAndOpenTheirDialogsWithIt)
{
    const int kunde = Kunde({.person = Person("Hans", "Meier"), .kundennr = "100"});
    const int person = Person("Erika", "Muster");
    const int wdId = Vorlage("100", "anrufen", Day(1), "NULL", person);

    std::vector<WiedervorlageDlgRequest> opened;
    RegisterDialog<WiedervorlageDlgRequest>([&](const WiedervorlageDlgRequest& request) {
        opened.push_back(request);
        return 1;
    });
    std::vector<int> phoneBook;
    RegisterDialog<TelefonbuchRequest>([&](const TelefonbuchRequest& request) {
        phoneBook.push_back(request.pid);
        return 0;
    });

    CFlexGrid* grid = Open(kunde, 1);
    ASSERT_NE(grid, nullptr);
    // The fill highlights row 1, but only a click chooses it.
    for (const char* button : {"erledigt", "telefonat"}) {
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(page->GetWindow()).Click(button);
        EXPECT_NE(seen.find("Bitte erst eine Zeile selektieren: Wiedervorlage"), std::string::npos) << seen;
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Wiedervorlagen WHERE ErledigtAm IS NULL"), "1");
    EXPECT_TRUE(phoneBook.empty());

    kvtest::Ui(page->GetWindow()).Click("neu");
    ClickRow(grid, 1);
    kvtest::Ui(page->GetWindow()).Click("telefonat");
    ClickRow(grid, 1, true);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].wdId, -1);
    EXPECT_EQ(opened[0].kdId, kunde);
    EXPECT_EQ(opened[0].mode, 1);
    EXPECT_EQ(opened[1].wdId, wdId);
    EXPECT_EQ(phoneBook, (std::vector<int>{person}));
}

TEST_P(WiedervorlagenListeDlgTest, EMailGoesToTheRecipientWithKeywordAndNote)
{
    theSettings.MAPI.Enable = 1;
    kvtest::SmtpSink sink;
    ASSERT_TRUE(sink.Start({}));
    const auto store = std::filesystem::path(kvtest::TestFolder()) / "wiedervorlagen-registry";
    std::filesystem::remove(store);
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    std::string error;
    ASSERT_TRUE(CMailAccountStore().Save(
        {"Büro", "127.0.0.1", sink.Port(), MailConnection::None, "", "buero@makler.example", ""}, error))
        << error;
    const int anna = Person("Anna", "Abel");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET eMail = ' anna@abel.example ', Namenszusatz = 'Dr.' WHERE pid = " +
                         std::to_string(anna)));
    const int ohneAdresse = Person("Carla", "Claus");
    const int mit = Vorlage("100", "Rückruf", Day(1), "NULL", anna);
    ASSERT_TRUE(raw.Exec("UPDATE Wiedervorlagen SET notiz = 'Bitte anrufen' WHERE WdId = " + std::to_string(mit)));
    Vorlage("100", "Zusage", Day(2), "NULL", ohneAdresse);
    Vorlage("100", "Niemand", Day(3), "NULL");

    CFlexGrid* grid = Open(-1, -1);
    ASSERT_NE(grid, nullptr);
    auto* email = kvtest::Child<QPushButton>(page->GetWindow(), "email");
    ASSERT_TRUE(email->isEnabled());

    for (const char* stichwort : {"Zusage", "Niemand"}) {
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        ClickRow(grid, RowOf(grid, stichwort));
        email->click();
        EXPECT_NE(seen.find(std::string("Zusage") == stichwort ? "keineEmailAdresse" : "keinEmpfaenger"),
                  std::string::npos)
            << seen;
    }
    ClickRow(grid, RowOf(grid, "Rückruf"));
    kvtest::WhenModal(
        [](QWidget* form) {
            EXPECT_EQ(kvtest::Child<QLineEdit>(form, "an")->text().toStdString(), "Dr. Abel, Anna <anna@abel.example>");
            kvtest::Click(kvtest::Child<QPushButton>(form, "senden"));
        },
        "CMailComposeDlg");
    email->click();
    ASSERT_TRUE(sink.HasMessage(1));
    EXPECT_EQ(sink.Part(1, "to"), "Dr. Abel, Anna <anna@abel.example>");
    EXPECT_NE(sink.Part(1, "subject").find("Rückruf"), std::string::npos) << sink.Part(1, "subject");
    EXPECT_NE(sink.Part(1, "text").find("Bitte anrufen"), std::string::npos) << sink.Part(1, "text");

    // The account's server changed in the options while the list stays open: the next message goes there.
    kvtest::SmtpSink moved;
    ASSERT_TRUE(moved.Start({}));
    ASSERT_TRUE(CMailAccountStore().Save(
        {"Büro", "127.0.0.1", moved.Port(), MailConnection::None, "", "buero@makler.example", ""}, error))
        << error;
    kvtest::WhenModal([](QWidget* form) { kvtest::Click(kvtest::Child<QPushButton>(form, "senden")); }, "CMailComposeDlg");
    email->click();
    ASSERT_TRUE(moved.HasMessage(1));
    EXPECT_EQ(moved.Part(1, "to"), "Dr. Abel, Anna <anna@abel.example>");
    EXPECT_FALSE(sink.HasMessage(2));
}

// The customer tab's "EMail" follows the options as soon as they are stored with OK, not only once the tab
// is chosen again.
TEST_P(WiedervorlagenListeDlgTest, TheEMailButtonFollowsTheOptions)
{
    const auto store = std::filesystem::path(kvtest::TestFolder()) / "wiedervorlagen-optionen-registry";
    std::filesystem::remove(store);
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    std::string error;
    ASSERT_TRUE(CMailAccountStore().Save(
        {"Büro", "127.0.0.1", 25, MailConnection::None, "", "buero@makler.example", ""}, error))
        << error;
    theSettings.MAPI.Enable = 0;
    ASSERT_NE(Open(Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(Person("Anna", "Abel")) + ", '100'"), 1),
              nullptr);
    auto* email = kvtest::Child<QPushButton>(page->GetWindow(), "email");
    EXPECT_FALSE(email->isEnabled());

    const auto options = [](bool mail) {
        COptionenDlg dlg;
        dlg.show();
        auto* box = kvtest::Child<QCheckBox>(&dlg, "mailSupport");
        if (box->isChecked() != mail)
            box->click();
        kvtest::Ui(&dlg).Click("ok");
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    };
    options(true);
    EXPECT_TRUE(email->isEnabled()) << "mail switched on";
    options(false);
    EXPECT_FALSE(email->isEnabled()) << "mail switched off";
}

// "Brief / Fax..." offers the templates for the row's person alone: neither the user's earlier letter
// nor another user's records are merged. When the letter database refuses to empty the user's records
// or to write the new one, the notice says so and no template is offered.
TEST_P(WiedervorlagenListeDlgTest, BriefFaxMergesOnlyThisLetterOrStopsWithTheNotice)
{
    letterstest::MakeLetterDatabase();
    const int anna = Person("Anna", "Abel");
    const int wdId = Vorlage("100", "Angebot", Day(1), "NULL", anna);
    const std::string mine = std::to_string(userUid), colleague = std::to_string(userUid + 1);
    kvtest::RawConnection letters(letterstest::LetterDatabase());
    CFlexGrid* grid = Open(-1, -1);
    ASSERT_NE(grid, nullptr);

    const struct {
        const char* name;
        const char* refused; // the statement the letter database refuses; null: none
        std::string seen;
        std::vector<std::string> records; // Nachname|UID in the order written, after the command
    } cases[] = {
        {"emptying refused", "DELETE",
         "fehlerBox: Der Empfänger konnte nicht in die Datenbank der Briefvorlagen (Kalvor_Briefvorlage) "
         "geschrieben werden. Es wird kein Brief vorbereitet.",
         {"Kollege|" + colleague, "Früher|" + mine}},
        {"writing refused", "INSERT",
         "fehlerBox: Der Empfänger konnte nicht in die Datenbank der Briefvorlagen (Kalvor_Briefvorlage) "
         "geschrieben werden. Es wird kein Brief vorbereitet.",
         {"Kollege|" + colleague}},
        {"written", nullptr, "CAuswahlBriefvorlagenDlg " + std::to_string(wdId),
         {"Kollege|" + colleague, "Abel|" + mine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(letters.Exec("DELETE FROM Sys_SelBrief")) << letters.LastError();
        ASSERT_TRUE(letters.Exec("INSERT INTO Sys_SelBrief (Nachname, UID) VALUES ('Kollege', " + colleague + ")"));
        ASSERT_TRUE(letters.Exec("INSERT INTO Sys_SelBrief (Nachname, UID) VALUES ('Früher', " + mine + ")"));
        if (c.refused)
            ASSERT_TRUE(letters.Exec(std::string("CREATE TRIGGER sperre BEFORE ") + c.refused +
                                     " ON Sys_SelBrief BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"))
                << letters.LastError();

        std::string seen;
        std::vector<std::string> offered;
        // Whatever comes up is closed: the template choice records what it would merge.
        kvtest::WhenModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen = box->objectName().toStdString() + ": " + box->text().toStdString();
            } else {
                auto* choice = static_cast<CAuswahlBriefvorlagenDlg*>(modal);
                seen = std::string(modal->metaObject()->className()) + " " + std::to_string(choice->m_nWdId);
                for (const auto& row : letterstest::LetterRows("SELECT Nachname, UID FROM Sys_SelBrief ORDER BY SelId"))
                    offered.push_back(row[0] + "|" + row[1]);
            }
            static_cast<QDialog*>(modal)->reject();
        });
        ClickRow(grid, RowOf(grid, "Angebot"));
        kvtest::Ui(page->GetWindow()).Click("briefFax");
        EXPECT_EQ(seen, c.seen);
        if (c.refused) {
            ASSERT_TRUE(letters.Exec("DROP TRIGGER sperre"));
            EXPECT_TRUE(offered.empty());
        } else {
            EXPECT_EQ(offered, c.records);
        }
        std::vector<std::string> records;
        for (const auto& row : letterstest::LetterRows("SELECT Nachname, UID FROM Sys_SelBrief ORDER BY SelId"))
            records.push_back(row[0] + "|" + row[1]);
        EXPECT_EQ(records, c.records);
    }
}

KALVOR_INSTANTIATE_ENGINES(WiedervorlagenListeDlgTest);

} // namespace

namespace {

class WiedervorlagenTabTest : public customerstest::CustomerWindowTest {
protected:
    void SetUp() override
    {
        CustomerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterDocumentParts();
    }
};

// The customer window's tab hosts the registered list with the customer: his resubmissions only, and it
// reads them again when a resubmission changes elsewhere.
TEST_P(WiedervorlagenTabTest, TheTabListsOnlyItsCustomersResubmissions)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    Insert("Wiedervorlagen", "WdId", "KdId, StWort, ErledigenBis", "'100', 'seine', " + Day(2));
    Insert("Wiedervorlagen", "WdId", "KdId, StWort, ErledigenBis", "'101', 'fremde', " + Day(2));

    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    ChooseTab(document, CKundenTabCtrl::kWiedervorlage);
    auto* grid = kvtest::Child<CFlexGrid>(document->GetView(), "grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->TextMatrix(1, Col::kStichwort).Str(), "seine");

    Insert("Wiedervorlagen", "WdId", "KdId, StWort, ErledigenBis", "'100', 'neue', " + Day(3));
    emit AppEvents().WiedervorlagenGeaendert();
    EXPECT_EQ(grid->Rows(), 3);
}

KALVOR_INSTANTIATE_ENGINES(WiedervorlagenTabTest);

} // namespace
