// The phone book on both engines: its rows, the entry it shows first (the requested person or company),
// the e-mail to the selected rows and why it may be unavailable, and an unreadable view.
#include "kalvor/customers/TelefonbuchDlg.h"
#include "kalvor/shell/Settings.h"

#include "AdressenFixture.h"
#include "fixtures/SmtpSink.h"

#include <QLineEdit>

#include <QDialog>
#include <QLabel>

namespace {

// Fills the database with three companies and three persons, so that the tests can open the phone
// book and compare its grid cell by cell. A test sets up what the dialog depends on first (mail
// settings, mail account, view names, answers to message boxes), then constructs the dialog, calls
// Open and reads the grid. The mail state lives outside the dialog, in theSettings and in the
// store named by KALVOR_REGISTRY, which is why TearDown resets both.
class TelefonbuchDlgTest : public customerstest::AdressenTest {
protected:
    void SetUp() override
    {
        AdressenTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Kontor Nord becomes the company with a contact person (Bert, below); the other two stay
        // without one and are listed differently.
        kontor = Firma("Kontor Nord", "", Adresse("'Kaiweg 9', 'D', '24103', 'Kiel'"), "0431-1", "0431-2",
                       "info@kontor.example");
        zander = Firma("Zander AG", "", 0, "0375-9");
        ypsilon = Firma("Ypsilon GmbH", "Berlin", 0, "030-5", "", "post@ypsilon.example");
        // The fourth argument of Kontakt links the company. The fifth turns up in the column
        // kTelGesch, the sixth in kEmail and the seventh in kTelPrivat.
        anna = Kontakt("Anna", "Abel", 0, 0, "0241-3", "anna@abel.example");
        raw.Exec("UPDATE Persadr SET Namenszusatz = 'Dr.' WHERE pid = " + N(anna));
        // Bert has neither a business phone nor an e-mail address, so those cells of his row can
        // only be filled from Kontor Nord.
        bert = Kontakt("Bert", "Bauer", 0, kontor, "", "", "0228-7");
        carla = Kontakt("Carla", "Claus", 0, 0);
    }

    void TearDown() override
    {
        // theSettings and the environment outlive the test; mail left switched on would carry over
        // into the next test of the same process.
        theSettings.MAPI.Enable = 0;
        theSettings.MAPI.Profile = CString();
        unsetenv("KALVOR_REGISTRY");
        AdressenTest::TearDown();
    }

    // A machine store of the test's own, with the one mail account "Büro" when port is given.
    static void UseMailAccount(int port)
    {
        const auto store = std::filesystem::path(kvtest::TestFolder()) / "telefonbuch-registry";
        // SaysWhyEMailIsNotAvailable calls this once per case. An account saved for its first case
        // would otherwise still be there in the second, which expects none.
        std::filesystem::remove(store);
        setenv("KALVOR_REGISTRY", store.c_str(), 1);
        std::string error;
        if (port > 0) {
            ASSERT_TRUE(CMailAccountStore().Save(
                {"Büro", "127.0.0.1", port, MailConnection::None, "", "buero@makler.example", ""}, error))
                << error;
        }
    }

    void Open(CTelefonbuchDlg& dlg)
    {
        dlg.show();
        // ASSERT_TRUE needs a function returning void, so the caller constructs the dialog and
        // passes it in.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    static std::string Current(CTelefonbuchDlg& dlg)
    {
        // The column kNachname also holds company names, so this works for both kinds of row.
        return dlg.Grid()->TextMatrix(dlg.Grid()->Row(), CTelefonbuchDlg::kNachname).Str();
    }

    int kontor = 0, zander = 0, ypsilon = 0, anna = 0, bert = 0, carla = 0;
};

TEST_P(TelefonbuchDlgTest, ListsPersonsWithTheirCompanysNumbersAndCompaniesAlone)
{
    CTelefonbuchDlg dlg;
    Open(dlg);
    using C = CTelefonbuchDlg;
    // Persons and companies are sorted together by name. The row of Kontor Nord carries Bert's
    // pid, while a company without contact persons has -1 there; a person without a company has 0
    // as kFId.
    EXPECT_EQ(Lines(dlg.Grid(), {C::kNachname, C::kVorname, C::kNaZuSatz, C::kTelPrivat, C::kTelGesch, C::kFax,
                                 C::kEmail, C::kPid, C::kFId}),
              (std::vector<std::string>{
                  "Abel|Anna|Dr.||0241-3||anna@abel.example|" + N(anna) + "|0",
                  // No business phone of his own: the company's, and the company's row after his.
                  "Bauer|Bert||0228-7|0431-1|0431-2|info@kontor.example|" + N(bert) + "|" + N(kontor),
                  "Claus|Carla||||||" + N(carla) + "|0",
                  "Kontor Nord||||0431-1|0431-2|info@kontor.example|" + N(bert) + "|" + N(kontor),
                  "Sachbearbeiterin|Ulla||||||" + N(userPid) + "|0",
                  // Companies without contact persons show their phone as "Tel. Privat".
                  "Ypsilon GmbH|Berlin||030-5|||post@ypsilon.example|-1|" + N(ypsilon),
                  "Zander AG|||0375-9||||-1|" + N(zander),
              }));
    for (long col : {C::kPid, C::kFId, C::kKind})
        EXPECT_TRUE(dlg.Grid()->isColumnHidden(static_cast<int>(col))) << col;
}

TEST_P(TelefonbuchDlgTest, ShowsTheRequestedPersonOrCompanyFirst)
{
    // A pid or fid of -1 means nothing was requested. Bauer's row comes before Kontor Nord and has
    // the same kFId, so the company case shows that the fid alone does not pick the row. When
    // nothing matches, the first row, Abel, stays current.
    const struct {
        const char* name;
        int pid, fid;
        const char* current;
        bool notFound;
    } cases[] = {
        {"from the main frame: the first company without contact persons", -1, -1, "Ypsilon GmbH", false},
        {"a person", anna, -1, "Abel", false},
        {"a contact person: his own row, not his company's", bert, -1, "Bauer", false},
        {"a company with contact persons", -1, kontor, "Kontor Nord", false},
        {"a company without", -1, zander, "Zander AG", false},
        {"a person not listed", 9999, -1, "Abel", true},
        {"a company not listed", -1, 9999, "Abel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        // The answer has to be ready before Open, because the box appears while the dialog is
        // being opened.
        if (c.notFound)
            AnswerBoxes({QMessageBox::Ok}, &seen);
        CTelefonbuchDlg dlg;
        dlg.pid = c.pid;
        dlg.FId = c.fid;
        Open(dlg);
        EXPECT_EQ(Current(dlg), c.current);
        EXPECT_EQ(seen, c.notFound ? std::vector<std::string>{"hinweisBox: Es wurde kein Eintrag im Telefonbuch gefunden"}
                                   : std::vector<std::string>{});
    }
}

TEST_P(TelefonbuchDlgTest, EMailGoesToTheSelectedRowsThatHaveAnAddress)
{
    theSettings.MAPI.Enable = 1;
    // The sink has to be started before its port can go into the account, and the account has to
    // be stored before the dialog exists.
    kvtest::SmtpSink sink;
    ASSERT_TRUE(sink.Start({}));
    UseMailAccount(sink.Port());
    CTelefonbuchDlg dlg;
    Open(dlg);
    auto* email = kvtest::Child<QPushButton>(&dlg, "email");
    ASSERT_TRUE(email->isEnabled());
    EXPECT_FALSE(kvtest::Child<QLabel>(&dlg, "mailHinweis")->isVisible());

    // Abel, Bauer and Claus, who has no address: "Ja" leaves her out, "Nein" writes nothing.
    for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        // The selection runs upwards from row 3 to row 1, yet the recipients below come in list
        // order, Abel before Bauer.
        dlg.Grid()->SetRow(3);
        dlg.Grid()->SetRowSel(1);
        std::vector<std::string> seen;
        AnswerBoxes({answer}, &seen);
        // The handler is installed before the click because the form is modal. After "Nein" no
        // form is expected, so none is waited for.
        if (answer == QMessageBox::Yes)
            kvtest::WhenModal(
                [](QWidget* form) {
                    // Bert is written to at his company's address, as in his grid row, and Anna's
                    // "Dr." goes before her surname.
                    EXPECT_EQ(kvtest::Child<QLineEdit>(form, "an")->text().toStdString(),
                              "Dr. Abel, Anna <anna@abel.example>; Bauer, Bert <info@kontor.example>");
                    kvtest::Click(kvtest::Child<QPushButton>(form, "senden"));
                },
                "CMailComposeDlg");
        email->click();
        EXPECT_EQ(seen, std::vector<std::string>{
                            "fehlendeEmailAdresse: Die Person Claus, Carla hat keine oder keine gültige EMail-Adresse.\n"
                            "Klicken Sie auf 'Ja', um diese Adresse auszulassen und mit den anderen fortzufahren, oder "
                            "auf 'Nein', um keine EMail zu schreiben."});
    }
    // Two clicks but one message: the round answered "Nein" must not have sent anything.
    ASSERT_TRUE(sink.HasMessage(1));
    EXPECT_FALSE(sink.HasMessage(2));
    EXPECT_EQ(sink.Part(1, "to"), "Dr. Abel, Anna <anna@abel.example>\nBauer, Bert <info@kontor.example>");
}

TEST_P(TelefonbuchDlgTest, SaysWhyEMailIsNotAvailable)
{
    // Each case breaks one condition only. In the first an account is stored, so just the switch
    // explains the hint; in the last the account is "Büro" but the profile asks for "Filiale".
    const struct {
        int enable;
        bool account;
        const char* profile;
        const char* hint;
    } cases[] = {
        {0, true, "", "E-Mail ist in den Einstellungen ausgeschaltet."},
        {1, false, "", "E-Mail ist auf diesem Computer nicht eingerichtet."},
        {1, true, "Filiale", "Die Anmeldung für den E-Mail-Versand ist fehlgeschlagen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        theSettings.MAPI.Enable = c.enable;
        theSettings.MAPI.Profile = c.profile;
        UseMailAccount(c.account ? 25 : 0);
        CTelefonbuchDlg dlg;
        Open(dlg);
        EXPECT_FALSE(kvtest::Child<QPushButton>(&dlg, "email")->isEnabled());
        auto* hint = kvtest::Child<QLabel>(&dlg, "mailHinweis");
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text().toStdString(), c.hint);
    }
}

TEST_P(TelefonbuchDlgTest, ADoubleClickOpensThePersonOrTheCompany)
{
    CTelefonbuchDlg dlg;
    Open(dlg);
    const struct {
        const char* row;
        const char* title;
    } cases[] = {
        {"Abel", "Adressdaten"},
        // A contact person's row carries his company.
        {"Bauer", "Versicherunggesellschaften"},
        {"Zander AG", "Versicherunggesellschaften"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QString title;
        // Installed before the double click, which opens a modal window: the handler notes the
        // title and rejects the window so that the test can go on.
        kvtest::WhenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            static_cast<QDialog*>(modal)->reject();
        });
        DoubleClickCell(dlg.Grid(), FindRow(dlg.Grid(), CTelefonbuchDlg::kNachname, c.row), CTelefonbuchDlg::kTelGesch);
        EXPECT_EQ(title.toStdString(), c.title);
    }
}

TEST_P(TelefonbuchDlgTest, AnUnreadableViewIsShownAndTheBookSaysItIsEmpty)
{
    // No views exist for this user number, so reading PersTelefon_ with that number fails.
    SetUserViewNames(userUid + 1000);
    std::vector<std::string> seen;
    AnswerBoxes({QMessageBox::Ok}, &seen);
    CTelefonbuchDlg dlg;
    Open(dlg);
    EXPECT_EQ(seen, std::vector<std::string>{"tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: "
                                             "Tabelle: PersTelefon_" +
                                             N(userUid + 1000)});
    // The empty book still has one row, with the notice in the name column and no pid.
    EXPECT_EQ(Lines(dlg.Grid(), {CTelefonbuchDlg::kNachname, CTelefonbuchDlg::kPid}),
              std::vector<std::string>{"Keine Daten vorhanden|"});
}

KALVOR_INSTANTIATE_ENGINES(TelefonbuchDlgTest);

} // namespace
