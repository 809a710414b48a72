// The address list on both engines: which rows persons and companies give, marks that stay with their
// entries through sorts and refills so that a letter reaches exactly the marked addressees, the deletes
// with their question, the dialogs a double click opens, and what the user sees when nothing can be read
// or written.
#include "kalvor/customers/AdresslisteDlg.h"
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/customers/KundenlisteBar.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/MainFrame.h"

#include "AdressenFixture.h"

#include <QDialog>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using letterstest::Recipients;

// The customer list as the main frame reaches it: deletes the customer's row when it may.
class FakeKundenliste : public QWidget, public IKundenliste {
public:
    explicit FakeKundenliste(kvtest::RawConnection& raw) : m_raw(raw) {}
    void UnmarkKunde(const CString&, const CString&, const CString&) override {}
    void DeleteKunde(int kdId) override
    {
        asked.push_back(kdId);
        if (deletes)
            m_raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(kdId));
    }
    void RefreshList() override {}

    bool deletes = true;
    std::vector<int> asked;

private:
    kvtest::RawConnection& m_raw;
};

class AdresslisteDlgTest : public customerstest::AdressenTest {
protected:
    void SetUp() override
    {
        AdressenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        amsel = Adresse("'Amselweg 1', 'D', '52062', 'Aachen'");
        birke = Adresse("'Birkenweg 2', 'D', '53111', 'Bonn'");
        kai = Adresse("'Kaiweg 9', 'D', '24103', 'Kiel'");
        zoll = Adresse("'Zollstr. 3', 'D', '08056', 'Zwickau'");
        kontor = Firma("Kontor Nord", "", kai);
        zander = Firma("Zander AG", "", zoll);
        anna = Kontakt("Anna", "Abel", amsel, 0);
        bert = Kontakt("Bert", "Bauer", birke, kontor);
        carla = Kontakt("Carla", "Claus", 0, kontor);
        dora = Kontakt("Dora", "Dietz", 0, 0);
    }

    void Open(CAdresslisteDlg& dlg)
    {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    static std::vector<std::string> Rows(CAdresslisteDlg& dlg)
    {
        return Lines(dlg.Grid(), {CAdresslisteDlg::kFirma1, CAdresslisteDlg::kNachname, CAdresslisteDlg::kVorname,
                                  CAdresslisteDlg::kStrasse, CAdresslisteDlg::kOrt, CAdresslisteDlg::kPid,
                                  CAdresslisteDlg::kFId, CAdresslisteDlg::kAdresseId});
    }

    // The row showing the surname, the company row when company is set.
    static long RowOf(CAdresslisteDlg& dlg, const std::string& nachname, bool company = false)
    {
        CFlexGrid* grid = dlg.Grid();
        for (long row = 1; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, CAdresslisteDlg::kNachname).Str() == nachname &&
                grid->TextMatrix(row, CAdresslisteDlg::kFirma1).IsEmpty() != company)
                return row;
        return 0;
    }

    int amsel = 0, birke = 0, kai = 0, zoll = 0, kontor = 0, zander = 0;
    int anna = 0, bert = 0, carla = 0, dora = 0;
};

TEST_P(AdresslisteDlgTest, ListsPersonsWithTheirAddressesContactPersonsWithTheirCompanyAndCompaniesAlone)
{
    CAdresslisteDlg dlg;
    Open(dlg);
    // Dora (neither address nor company) by her name alone, so that she can be found and deleted; the
    // user herself is not listed.
    EXPECT_EQ(Rows(dlg), (std::vector<std::string>{
                             "|Abel|Anna|Amselweg 1|Aachen|" + N(anna) + "|0|" + N(amsel),
                             "|Bauer|Bert|Birkenweg 2|Bonn|" + N(bert) + "|" + N(kontor) + "|" + N(birke),
                             "Kontor Nord|Bauer|Bert|Kaiweg 9|Kiel|" + N(bert) + "|" + N(kontor) + "|" + N(kai),
                             "Kontor Nord|Claus|Carla|Kaiweg 9|Kiel|" + N(carla) + "|" + N(kontor) + "|" + N(kai),
                             "|Dietz|Dora|||" + N(dora) + "|0|0",
                             "Zander AG|||Zollstr. 3|Zwickau|-1|" + N(zander) + "|" + N(zoll),
                         }));
    for (long col : {CAdresslisteDlg::kAdresseId, CAdresslisteDlg::kPid, CAdresslisteDlg::kFId, CAdresslisteDlg::kKey})
        EXPECT_TRUE(dlg.Grid()->isColumnHidden(static_cast<int>(col))) << col;
}

// The letter after marks, a sort and a refill that moves every row: exactly the marked entries.
TEST_P(AdresslisteDlgTest, ALetterGoesToExactlyTheMarkedEntriesAfterSortAndRefill)
{
    CAdresslisteDlg dlg;
    Open(dlg);
    CFlexGrid* grid = dlg.Grid();
    for (long row : {RowOf(dlg, "Abel"), RowOf(dlg, "Bauer", true), static_cast<long>(FindRow(grid, 1, "Zander AG"))}) {
        ASSERT_GT(row, 0);
        ClickCell(grid, row, CAdresslisteDlg::kMark);
        EXPECT_TRUE(grid->IsMarked(row)) << row;
    }
    // A second click takes the mark off again (two test clicks never make a double click: Qt Test dates each
    // click a double-click interval after the one before).
    ClickCell(grid, RowOf(dlg, "Claus", true), CAdresslisteDlg::kMark);
    EXPECT_TRUE(grid->IsMarked(RowOf(dlg, "Claus", true)));
    ClickCell(grid, RowOf(dlg, "Claus", true), CAdresslisteDlg::kMark);
    EXPECT_FALSE(grid->IsMarked(RowOf(dlg, "Claus", true)));

    ClickHeader(grid, CAdresslisteDlg::kVorname);
    Kontakt("Aaron", "Aalto", Adresse("'Ahornweg 4', 'D', '52064', 'Aachen'"), 0);
    dlg.RefillAdressliste();
    ASSERT_EQ(grid->Rows(), 8); // the header, six rows of addresses and Dora by her name alone

    std::vector<std::string> marked;
    for (long row : grid->MarkedRows())
        marked.push_back(grid->TextMatrix(row, CAdresslisteDlg::kFirma1).Str() + "/" +
                         grid->TextMatrix(row, CAdresslisteDlg::kNachname).Str());
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<std::string>{"/Abel", "Kontor Nord/Bauer", "Zander AG/"}));

    bool choiceShown = false;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            choiceShown = true;
            static_cast<QDialog*>(modal)->reject();
        },
        "CAuswahlBriefvorlagenDlg");
    kvtest::Ui(&dlg).Click("briefFax");
    EXPECT_TRUE(choiceShown);

    std::vector<std::string> recipients = Recipients();
    std::sort(recipients.begin(), recipients.end());
    std::vector<std::string> expected = {
        N(anna) + "|<NULL>|" + N(amsel) +
            "|<NULL>|<NULL>|Anna|Abel|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|Amselweg 1|D|52062|Aachen|<NULL>|<NULL>",
        N(bert) + "|" + N(kontor) + "|" + N(kai) +
            "|<NULL>|<NULL>|Bert|Bauer|<NULL>|Kontor Nord|<NULL>|<NULL>|<NULL>|Kaiweg 9|D|24103|Kiel|<NULL>|<NULL>",
        "<NULL>|" + N(zander) + "|" + N(zoll) +
            "|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|Zander AG|<NULL>|<NULL>|<NULL>|Zollstr. 3|D|08056|Zwickau|<NULL>|<NULL>",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recipients, expected);
}

TEST_P(AdresslisteDlgTest, ALetterNeedsAMarkAndAReachableLetterDatabase)
{
    CAdresslisteDlg dlg;
    Open(dlg);
    std::vector<std::string> seen;
    AnswerBoxes({QMessageBox::Ok}, &seen);
    kvtest::Ui(&dlg).Click("briefFax");
    EXPECT_EQ(seen, std::vector<std::string>{"hinweisBox: Es wurde keine Adresse ausgewählt !"});

    // Recipients of an earlier letter must not be mistaken for this one's.
    letterstest::MakeLetterDatabase(false);
    ClickCell(dlg.Grid(), RowOf(dlg, "Abel"), CAdresslisteDlg::kMark);
    seen.clear();
    AnswerBoxes({QMessageBox::Ok}, &seen);
    kvtest::Ui(&dlg).Click("briefFax");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("fehlerBox: Der Empfänger konnte nicht in die Datenbank der Briefvorlagen "
                            "(Kalvor_Briefvorlage) geschrieben werden.",
                            0),
              0u)
        << seen[0];
}

TEST_P(AdresslisteDlgTest, DeletingACustomerAsksAndKeepsThePersonWhileTheCustomerStays)
{
    const int kdId = Insert("Kunden", "KdId", "pid, Kundennr", N(anna) + ", '1001'");
    CMainFrame frame;
    auto* list = new FakeKundenliste(raw);
    frame.SetKundenlisteWidget(list);

    CAdresslisteDlg dlg;
    Open(dlg);
    CFlexGrid* grid = dlg.Grid();
    auto select = [&](long row) {
        ASSERT_GT(row, 0);
        grid->SetRow(row);
        grid->SetRowSel(row);
    };

    // "Nein" changes nothing.
    select(RowOf(dlg, "Abel"));
    std::vector<std::string> seen;
    AnswerBoxes({QMessageBox::No}, &seen);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "loeschenFrage: Anna Abel ist Kunde. Mit der Person werden der Kunde und alle seine Verträge "
                       "gelöscht.\nSoll die Person trotzdem gelöscht werden?");
    EXPECT_TRUE(list->asked.empty());
    EXPECT_EQ(Count("Persadr WHERE pid = " + N(anna)), "1");

    // The customer list keeps the customer (his window is open, say): the person stays with him.
    list->deletes = false;
    seen.clear();
    AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    EXPECT_EQ(list->asked, std::vector<int>{kdId});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "fehlerBox: Der Kunde Anna Abel wurde nicht gelöscht. Die Person bleibt darum erhalten.");
    EXPECT_EQ(Row("SELECT pid FROM Kunden WHERE KdId = " + N(kdId)), N(anna));
    EXPECT_EQ(Count("Persadr WHERE pid = " + N(anna)), "1");

    // Once the customer goes, the person and her address go too, and the user is told so.
    list->deletes = true;
    select(RowOf(dlg, "Abel"));
    seen.clear();
    AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "geloeschtBox: Der Kunde Anna Abel mit seinen Verträgen, die Person und ihre Adresse wurden "
                       "gelöscht.");
    EXPECT_EQ(Count("Kunden"), "0");
    EXPECT_EQ(Count("Persadr WHERE pid = " + N(anna)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(amsel)), "0");
    EXPECT_EQ(RowOf(dlg, "Abel"), 0) << "the list is read again";

    // A person who is no customer: one question, and the address he shares with nobody goes with him.
    select(RowOf(dlg, "Bauer"));
    seen.clear();
    AnswerBoxes({QMessageBox::Yes}, &seen);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    EXPECT_EQ(seen, std::vector<std::string>{"loeschenFrage: Soll die Person Bert Bauer gelöscht werden?"});
    EXPECT_EQ(Count("Persadr WHERE pid = " + N(bert)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(birke)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(kai)), "1") << "the company's address stays";
}

// Through the program's own customer list: the user is told what the delete took, and not, as the list's
// own delete says, that the person and her address were kept.
TEST_P(AdresslisteDlgTest, DeletingACustomerSaysWhatWasDeleted)
{
    Insert("Kunden", "KdId", "pid, Kundennr", N(anna) + ", '1001'");
    CMainFrame frame;
    InstallKundenlisteBar(frame);
    CAdresslisteDlg dlg;
    Open(dlg);
    const long row = RowOf(dlg, "Abel");
    ASSERT_GT(row, 0);
    dlg.Grid()->SetRow(row);
    dlg.Grid()->SetRowSel(row);
    std::vector<std::string> seen;
    AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "geloeschtBox: Der Kunde Anna Abel mit seinen Verträgen, die Person und ihre Adresse wurden "
                       "gelöscht.");
    EXPECT_EQ(Count("Kunden"), "0");
    EXPECT_EQ(Count("Persadr WHERE pid = " + N(anna)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(amsel)), "0");
}

// The list stays open while another workstation moves a person and deletes another; when the user comes
// back to the list from another window, it shows what is stored.
TEST_P(AdresslisteDlgTest, ComingBackToTheListShowsWhatIsStored)
{
    CAdresslisteDlg dlg;
    Open(dlg);
    kvtest::Activate(&dlg);
    ASSERT_GT(RowOf(dlg, "Dietz"), 0);
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + N(birke) + " WHERE pid = " + N(anna))) << raw.LastError();
    ASSERT_TRUE(raw.Exec("DELETE FROM Persadr WHERE pid = " + N(dora))) << raw.LastError();

    QWidget elsewhere;
    elsewhere.show();
    kvtest::Activate(&elsewhere);
    kvtest::Activate(&dlg);
    EXPECT_EQ(RowOf(dlg, "Dietz"), 0) << "a person deleted elsewhere is gone from the list";
    const long abel = RowOf(dlg, "Abel");
    ASSERT_GT(abel, 0);
    EXPECT_EQ(dlg.Grid()->TextMatrix(abel, CAdresslisteDlg::kStrasse).Str(), "Birkenweg 2");
}

// A person left with neither customer, address nor company (as a customer's delete leaves him, with the
// advice to delete him here) is found in the list and deleted from it.
TEST_P(AdresslisteDlgTest, APersonWithoutAddressAndCompanyIsDeletedHere)
{
    CAdresslisteDlg dlg;
    Open(dlg);
    const long row = RowOf(dlg, "Dietz");
    ASSERT_GT(row, 0);
    dlg.Grid()->SetRow(row);
    dlg.Grid()->SetRowSel(row);
    std::vector<std::string> seen;
    AnswerBoxes({QMessageBox::Yes}, &seen);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    EXPECT_EQ(seen, std::vector<std::string>{"loeschenFrage: Soll die Person Dora Dietz gelöscht werden?"});
    EXPECT_EQ(Count("Persadr WHERE pid = " + N(dora)), "0");
    EXPECT_EQ(RowOf(dlg, "Dietz"), 0);
    EXPECT_EQ(Count("Persadr WHERE pid = " + N(user.pid)), "1") << "the user stays";
}

TEST_P(AdresslisteDlgTest, DeletingACompanyRowAsksAndDeletesTheCompany)
{
    CAdresslisteDlg dlg;
    Open(dlg);
    const long row = FindRow(dlg.Grid(), CAdresslisteDlg::kFirma1, "Zander AG");
    ASSERT_GT(row, 0);
    dlg.Grid()->SetRow(row);
    std::vector<std::string> seen;
    AnswerBoxes({QMessageBox::Yes}, &seen);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    EXPECT_EQ(seen, std::vector<std::string>{"loeschenFrage: Soll die Firma Zander AG gelöscht werden?\nMit ihr werden "
                                             "ihre Adresse und ihre Ansprechpartner ohne eigene Adresse gelöscht."});
    EXPECT_EQ(Count("Firmen WHERE FId = " + N(zander)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(zoll)), "0");
    EXPECT_EQ(FindRow(dlg.Grid(), CAdresslisteDlg::kFirma1, "Zander AG"), 0);
    EXPECT_EQ(Count("Firmen WHERE FId = " + N(kontor)), "1");
}

TEST_P(AdresslisteDlgTest, ADoubleClickOpensThePersonOrTheCompany)
{
    CAdresslisteDlg dlg;
    Open(dlg);
    const struct {
        long row;
        const char* title;
    } cases[] = {
        {RowOf(dlg, "Abel"), "Adressdaten"},
        {RowOf(dlg, "Claus", true), "Versicherunggesellschaften"},
    };
    for (const auto& c : cases) {
        QString title;
        kvtest::WhenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            static_cast<QDialog*>(modal)->reject();
        });
        DoubleClickCell(dlg.Grid(), c.row, CAdresslisteDlg::kStrasse);
        EXPECT_EQ(title.toStdString(), c.title);
    }
}

// The list says that it could not read, not that the office has no addresses.
TEST_P(AdresslisteDlgTest, UnreadableViewsAreShownAndTheListSaysItCouldNotRead)
{
    SetUserViewNames(userUid + 1000);
    std::vector<std::string> seen;
    AnswerBoxes({QMessageBox::Ok, QMessageBox::Ok}, &seen);
    CAdresslisteDlg dlg;
    Open(dlg);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Persadrview_" +
                           N(userUid + 1000));
    EXPECT_EQ(seen[1], "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Firmenrest_" +
                           N(userUid + 1000));
    EXPECT_EQ(Lines(dlg.Grid(), {CAdresslisteDlg::kMark, CAdresslisteDlg::kPid}),
              std::vector<std::string>{"Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Persadrview_" +
                                       N(userUid + 1000) + "|"});
    // Readable whole, not cut off in the narrow mark column.
    kvtest::ExpectCellWhole(dlg.Grid(), dlg.Grid()->model()->index(0, CAdresslisteDlg::kMark));
    // Nothing there to open or delete.
    DoubleClickCell(dlg.Grid(), 1, CAdresslisteDlg::kFirma1);
    kvtest::Ui(&dlg).Click("adresseLoeschen");
    EXPECT_EQ(Count("Persadr"), "5");
}

TEST_P(AdresslisteDlgTest, TheDialogBarButtonsOpenTheAddressListAndThePhoneBook)
{
    // With the customer numbers of the Extras menu, which the same part registers.
    const struct {
        unsigned int command;
        const char* className;
        const char* caption;
    } cases[] = {{1000u, "CAdresslisteDlg", "Adressliste"},
                 {1003u, "CTelefonbuchDlg", "Telefonbuch Personen"},
                 {32782u, "CKundennummerDlg", "Kundennummer"}};
    RegisterCustomerParts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        QString caption;
        bool opened = false;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                opened = true;
                caption = modal->windowTitle();
                static_cast<QDialog*>(modal)->reject();
            },
            c.className);
        EXPECT_TRUE(RunRegisteredCommand(c.command));
        EXPECT_TRUE(opened);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
}

TEST_P(AdresslisteDlgTest, TheDialogBarsDialogsStayOnTheScreen)
{
    if (!kvtest::OnTestScreen())
        GTEST_SKIP() << "runs on a configured screen";
    RegisterCustomerParts();
    for (const unsigned int command : {1000u, 1003u, 32782u}) {
        SCOPED_TRACE(command);
        bool opened = false;
        kvtest::WhenModal([&](QWidget* modal) {
            opened = true;
            kvtest::ExpectFitsScreen(modal);
            static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_TRUE(RunRegisteredCommand(command));
        EXPECT_TRUE(opened);
    }
}

KALVOR_INSTANTIATE_ENGINES(AdresslisteDlgTest);

} // namespace
