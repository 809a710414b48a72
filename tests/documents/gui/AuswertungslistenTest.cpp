// The contract evaluation on both engines: the criteria lists narrowing each other, the contracts the
// result list shows for each combination of criteria, its marks and sorts, the letters and the phone book
// it opens, and the printed list, which holds exactly the screen's contracts.
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/customers/TelefonbuchDlg.h"
#include "kalvor/documents/AuswertungslistenDlg.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/documents/ErgebnisListeDlg.h"
#include "kalvor/documents/ReportView.h"
#include "kalvor/shell/DocumentProgram.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/Settings.h"

#include "gui/DocumentPrint.h"
#include "gui/FlexGrid.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LetterDatabase.h"
#include "fixtures/PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ListTexts = std::vector<std::string>;
using Ergebnis = CErgebnisListeDlg;

// These two dates bound the list when no date is chosen and match the defaults the criteria dialog
// shows. With kListOpenEnd a contract without an end is still listed, while a real end date drops
// it, so the constant stands for "no end asked" and not just for a late day.
const COleDateTime kListOpenBegin(1910, 1, 1, 0, 0, 0);
const COleDateTime kListOpenEnd(2100, 1, 1, 0, 0, 0);

// The fixture seeds one small stock of insurers, products and contracts. The tests then drive the
// real dialogs over it: criteria go into a list, the list fills its grid, and buttons turn the
// grid's rows into letters, a phone book entry or a report. What is expected is worked out from
// the contracts table, so changing that table shifts the expectations of nearly every test here.
class AuswertungslistenTest : public customerstest::CustomersTest {
protected:
    // Called in the constructor so that the choice is made before CustomersTest::SetUp runs. The
    // result list reads its contracts through a view, whose name is in g_strViewVertraege.
    AuswertungslistenTest() { WithUserViews(); }

    // One row of the seed table. Insurer and product are pointers because the table is initialised
    // before SetUp has inserted anything; the ids are read through them only once they exist.
    struct Contract {
        const char* nummer;
        int* firma;
        int* produkt;
        int jahrBeginn;
        int jahrEnde; // 0: no end
    };

    // Two insurers (and a company that is none), three products (Hausrat without contract), four
    // contracts of three customers; Allsecur holds two motor contracts.
    void SetUp() override
    {
        CustomersTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before anything uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // SetUp runs for each test, but a function-local static is initialised once per process,
        // so the parts are registered a single time. The comma expression exists only to give the
        // static a value.
        static const bool registered = (RegisterCustomerParts(), RegisterDocumentParts(), true);
        (void)registered;
        letterstest::MakeLetterDatabase();
        // Every case gets its own install folder, because printing writes reports below it. The
        // Vorlagen folder must exist before the copy, since copy_file does not create parent
        // directories.
        install = CaseFolder() / "install";
        fs::create_directories(install / "Vorlagen");
        theSettings.Common.InstallDir = CString(install.string());
        for (const auto& entry :
             fs::directory_iterator(fs::path(KALVOR_SCHEMA_DIR) / ".." / "kalvor" / "res" / "Vorlagen"))
            fs::copy_file(entry.path(), install / "Vorlagen" / entry.path().filename());

        // The insurer list shows the two companies with vgkz 1, while Handwerk GmbH with 0 must
        // stay out of it.
        allsecur = Firma({.firma1 = "Allsecur", .vgkz = 1});
        zentral = Firma({.firma1 = "Zentral", .firma2 = "Versicherung AG", .vgkz = 1});
        Firma({.firma1 = "Handwerk GmbH", .vgkz = 0});
        // Only this test's products, not those a new database brings.
        ASSERT_TRUE(raw.Exec("DELETE FROM Produkte"));
        kfz = Produkt({.produkt = "Kfz"});
        leben = Produkt({.produkt = "Leben"});
        Produkt({.produkt = "Hausrat"});
        // Kept as a member because letters and phone book are checked by the person's id, not by
        // the customer's.
        meierPid = Person("Hans", "Meier");
        const int meier = Kunde({.person = meierPid, .kundennr = "4711"});
        const int berg = Kunde({.person = Person("Eva", "Berg"), .kundennr = "4712"});
        const int zorn = Kunde({.person = Person("Udo", "Zorn"), .kundennr = "4713"});
        // Runs parallel to contracts, index by index: V-1 and V-3 belong to Meier, V-2 to Berg and
        // V-4 to Zorn. A new contract row needs an entry here as well.
        const int kunden[] = {meier, berg, meier, zorn};
        for (size_t i = 0; i < std::size(contracts); ++i) {
            const Contract& c = contracts[i];
            const int vtId = Vertrag({.kunde = kunden[i], .vertragsnummer = c.nummer, .firma = *c.firma,
                                      .produkt = *c.produkt, .beginn = std::to_string(c.jahrBeginn) + "-01-01"});
            // The end is written separately so that 0 can become NULL: V-1 gets '2015-01-01
            // 00:00:00', V-2 gets NULL.
            ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Ende = " +
                                 (c.jahrEnde ? "'" + std::to_string(c.jahrEnde) + "-01-01 00:00:00'" : std::string("NULL")) +
                                 " WHERE VtId = " + std::to_string(vtId)));
        }
    }

    void TearDown() override
    {
        if (frame) {
            // The frame goes first, while database and settings are still in place. Objects handed
            // to deleteLater wait for an event loop, which a test does not run, so their deferred
            // deletes are sent explicitly.
            frame.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        // The document program and theSettings outlive the test, so both are put back here;
        // otherwise the next test would start with this one's conversation and folder.
        CDocumentProgram::Instance().Reset();
        theSettings.Common.InstallDir = CString();
        CustomersTest::TearDown();
    }

    // Opens a result list directly, without the criteria dialog. An id of -1 leaves that criterion
    // out. The criteria are set before the dialog is shown, and the grid is filled when this
    // returns. The caller must keep the pointer as long as it uses the grid.
    std::unique_ptr<Ergebnis> List(int fid, int iSpId, const COleDateTime& beginn, const COleDateTime& ende)
    {
        auto list = std::make_unique<Ergebnis>();
        list->FId = fid;
        list->iSpId = iSpId;
        list->m_beginn = beginn;
        list->m_ende = ende;
        kvtest::ShowActive(list.get());
        return list;
    }

    // Row 0 is the heading, so data starts at 1 and a grid with nothing but its heading gives an
    // empty vector. The order is the one on screen, which lets tests check sorting too.
    static ListTexts Column(const CFlexGrid* grid, long col)
    {
        ListTexts texts;
        for (long row = 1; row < grid->Rows(); ++row)
            texts.push_back(grid->TextMatrix(row, col).Str());
        return texts;
    }

    static ListTexts Items(QComboBox* combo)
    {
        ListTexts texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }

    // Grid rows count the heading and model rows do not, so grid row 1 is model row 0; columns are
    // the same in both. The row must exist and be visible, since nothing scrolls to it.
    static void ClickCell(CFlexGrid* grid, long row, long col)
    {
        const QModelIndex index = grid->model()->index(static_cast<int>(row - 1), static_cast<int>(col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    // Clicks the middle of the section, away from the edges where a drag would resize it: a
    // section starting at 120 and 80 wide is clicked at 160. The viewport position already allows
    // for horizontal scrolling.
    static void ClickHeader(CFlexGrid* grid, long col)
    {
        QHeaderView* header = grid->horizontalHeader();
        const int x = header->sectionViewportPosition(static_cast<int>(col)) +
                      header->sectionSize(static_cast<int>(col)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    // Rows move with every sort, so tests look a contract up by number each time. A hit is at
    // least 1, because row 0 is the heading; -1 means the contract is not listed.
    static long RowOf(const CFlexGrid* grid, const char* nummer)
    {
        for (long row = 1; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, Ergebnis::kVersicherungsNr) == nummer)
                return row;
        return -1;
    }

    int allsecur = 0, zentral = 0, kfz = 0, leben = 0, meierPid = 0;
    // The years are chosen so that each criterion drops something. With Allsecur, Kfz, begin from
    // 2015 and end from 2020 together, V-1 fails on its begin, V-2 on its missing end, V-3 on the
    // product and V-4 on the insurer, so nothing is left.
    const Contract contracts[4] = {
        {"V-1", &allsecur, &kfz, 2010, 2015},
        {"V-2", &allsecur, &kfz, 2020, 0},
        {"V-3", &allsecur, &leben, 2018, 2030},
        {"V-4", &zentral, &kfz, 2005, 2025},
    };
    fs::path install;
    // Created only by the tests that print, and null in the others, which is why TearDown checks
    // it.
    std::unique_ptr<CMainFrame> frame;
};

TEST_P(AuswertungslistenTest, InsurersAndProductsNarrowEachOtherToTheContractsCombinations)
{
    CAuswertungslistenDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    auto* versicherung = ui.Get<QComboBox>("versicherung");
    auto* produkt = ui.Get<QComboBox>("produkt");
    ASSERT_TRUE(versicherung && produkt);
    EXPECT_EQ(Items(versicherung), (ListTexts{"Allsecur", "Zentral Versicherung AG"})) << "only insurers";
    EXPECT_EQ(Items(produkt), (ListTexts{"Hausrat", "Kfz", "Leben"}));
    EXPECT_EQ(ui.Text("beginn"), "01.01.1910");
    EXPECT_EQ(ui.Text("ende"), "01.01.2100");

    // Every insurer with a contract of the product, and each product of the insurer once.
    EXPECT_TRUE(dialog.RefillInsurers(kfz, -1));
    EXPECT_EQ(Items(versicherung), (ListTexts{"Allsecur", "Zentral Versicherung AG"}));
    EXPECT_TRUE(dialog.RefillProducts(allsecur, -1));
    EXPECT_EQ(Items(produkt), (ListTexts{"Kfz", "Leben"}));
    // Passing -1 brings back the full lists, so the steps below start without narrowing.
    dialog.RefillInsurers(-1, -1);
    dialog.RefillProducts(-1, -1);

    // A product the chosen insurer has no contract of: the message, and no product is chosen.
    ui.Choose("versicherung", "Zentral Versicherung AG");
    // Choosing an entry ticks its criterion without a click on the box.
    EXPECT_TRUE(ui.Get<QCheckBox>("versicherungWahl")->isChecked());
    kvtest::ShownBoxes boxes;
    // Zentral has only V-4, a Kfz contract. Leben can still be picked because choosing the insurer
    // alone has not shortened the product list.
    ui.Choose("produkt", "Leben");
    EXPECT_EQ(boxes.seen,
              "kombinationBox: Die gewählte Kombination der Auswahl ist nicht möglich. Bitte wählen Sie neu ! \n");
    EXPECT_EQ(produkt->currentIndex(), -1);
    EXPECT_EQ(dialog.ProductId(), -1);
    EXPECT_EQ(Items(produkt), (ListTexts{"Hausrat", "Kfz", "Leben"}));

    // Switching the product criterion on with the insurer chosen offers that insurer's products only.
    if (ui.Get<QCheckBox>("produktWahl")->isChecked())
        ui.Click("produktWahl");
    // The refused choice may have left the box ticked, so it is cleared first if needed. This
    // click then surely switches the criterion on, which is what narrows the products.
    ui.Click("produktWahl");
    EXPECT_EQ(Items(produkt), (ListTexts{"Kfz"}));
    EXPECT_EQ(dialog.InsurerId(), zentral);
    ui.Choose("produkt", "Kfz");
    EXPECT_EQ(dialog.ProductId(), kfz);

    // Escape shows the list with the criteria; closing it with OK clears them, the dates stay.
    // A date typed behind the shown one, without selecting its day, is taken.
    auto* beginn = ui.Get<QLineEdit>("beginn");
    beginn->setFocus();
    beginn->end(false);
    // Ten backspaces remove exactly the ten characters of "01.01.1910", with the cursor put at the
    // end and nothing selected.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(beginn, Qt::Key_Backspace);
    QTest::keyClicks(beginn, "3.2.2001");
    ui.Leave("beginn");
    // Leaving the field takes the typed date and ticks its criterion; the text is then shown in
    // full as 03.02.2001.
    EXPECT_TRUE(ui.Get<QCheckBox>("beginnWahl")->isChecked());
    ListTexts shown;
    // The handler has to be in place before Escape is pressed, because the modal list keeps that
    // key press from returning until someone closes it. The grid is read while the list is still
    // open.
    kvtest::WhenModal(
        [&shown](QWidget* list) {
            shown = Column(static_cast<Ergebnis*>(list)->Grid(), Ergebnis::kVersicherungsNr);
            static_cast<QDialog*>(list)->accept();
        },
        "CErgebnisListeDlg");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Zentral, Kfz and a begin from 3 February 2001 leave V-4, which begins in 2005.
    EXPECT_EQ(shown, (ListTexts{"V-4"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.InsurerId(), -1);
    EXPECT_EQ(dialog.ProductId(), -1);
    for (const char* box : {"versicherungWahl", "produktWahl", "beginnWahl", "endeWahl"})
        EXPECT_FALSE(ui.Get<QCheckBox>(box)->isChecked()) << box;
    EXPECT_EQ(ui.Text("beginn"), "03.02.2001");
    EXPECT_EQ(Items(versicherung).size(), 2u);
    EXPECT_EQ(Items(produkt).size(), 3u);
    ui.Click("ok");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_P(AuswertungslistenTest, ListShowsTheContractsOfEachCombinationOfCriteria)
{
    // Insurer Allsecur, product Kfz, begin on or after 2015, end on or after 2020 (a contract without end
    // only while no end is chosen).
    const COleDateTime beginn(2015, 1, 1, 0, 0, 0), ende(2020, 1, 1, 0, 0, 0);
    // The four bits of mask switch insurer, product, begin and end on, so all 16 combinations run.
    // Mask 5, for example, is insurer and begin and expects V-2 and V-3.
    for (int mask = 0; mask < 16; ++mask) {
        const bool byFirma = mask & 1, byProdukt = mask & 2, byBeginn = mask & 4, byEnde = mask & 8;
        SCOPED_TRACE(mask);
        ListTexts expected;
        for (const Contract& c : contracts) {
            if ((byFirma && *c.firma != allsecur) || (byProdukt && *c.produkt != kfz) ||
                (byBeginn && c.jahrBeginn < 2015) || (byEnde && (c.jahrEnde == 0 || c.jahrEnde < 2020)))
                continue;
            expected.push_back(c.nummer);
        }
        const auto list = List(byFirma ? allsecur : -1, byProdukt ? kfz : -1, byBeginn ? beginn : kListOpenBegin,
                               byEnde ? ende : kListOpenEnd);
        ListTexts shown = Column(list->Grid(), Ergebnis::kVersicherungsNr);
        EXPECT_EQ(list->FilledRows(), static_cast<long>(shown.size()));
        // The list is sorted by customer number and the expectation follows the table, so the
        // shown numbers are sorted before comparing.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);
    }

    // A row as the grid shows it; a view that cannot be read says so.
    const auto all = List(-1, -1, kListOpenBegin, kListOpenEnd);
    const CFlexGrid* grid = all->Grid();
    const long row = RowOf(grid, "V-4");
    ASSERT_GT(row, 0);
    std::string line;
    for (long col = Ergebnis::kKundenNr; col <= Ergebnis::kGesellschaft; ++col)
        line += grid->TextMatrix(row, col).Str() + "|";
    // The company column holds only the first name part, "Zentral", whereas the insurer list joins
    // both parts. The empty fields are ones the seed data leaves unset.
    EXPECT_EQ(line, "4713||Zorn|Udo||V-4|Kfz|Zentral|");
    // A width of zero hides the id columns from the user.
    EXPECT_EQ(grid->ColWidth(Ergebnis::kPid), 0);
    EXPECT_EQ(grid->ColWidth(Ergebnis::kAdresseId), 0);

    const CString view = g_strViewVertraege;
    // The view name is global, so it is put back as soon as the list has been filled. The grid
    // then has one row with the notice, yet FilledRows stays 0: it counts contracts, not rows.
    g_strViewVertraege = CString("strViewVertraege_Fehlt");
    const auto unread = List(-1, -1, kListOpenBegin, kListOpenEnd);
    g_strViewVertraege = view;
    EXPECT_EQ(Column(unread->Grid(), Ergebnis::kKundenNr), (ListTexts{Ergebnis::kNoData}));
    EXPECT_EQ(unread->FilledRows(), 0);
}

TEST_P(AuswertungslistenTest, MarkedRowsBecomeLettersAndThePhoneBooksPerson)
{
    const auto list = List(allsecur, -1, kListOpenBegin, kListOpenEnd);
    CFlexGrid* grid = list->Grid();
    kvtest::Ui ui(list.get());
    EXPECT_EQ(Column(grid, Ergebnis::kKundenNr), (ListTexts{"4711", "4711", "4712"})) << "sorted by customer number";

    // Sorts: the surname descending at its first click, the customer number ascending again.
    ClickHeader(grid, Ergebnis::kNachname);
    EXPECT_EQ(Column(grid, Ergebnis::kNachname), (ListTexts{"Meier", "Meier", "Berg"}));
    ClickHeader(grid, Ergebnis::kKundenNr);
    EXPECT_EQ(Column(grid, Ergebnis::kKundenNr), (ListTexts{"4711", "4711", "4712"}));

    // Nothing marked.
    {
        // The recorder lives in its own block so that it is gone before the buttons open real
        // dialogs, which the WhenModal handlers below have to answer.
        kvtest::ShownBoxes boxes;
        ui.Click("briefFax").Click("telefon");
        EXPECT_EQ(boxes.seen, "hinweisBox: Es wurde keine Adresse ausgewählt !\n"
                              "hinweisBox: Es wurde kein Ansprechpartner ausgewählt\n");
    }

    for (const char* nummer : {"V-1", "V-3"}) {
        ClickCell(grid, RowOf(grid, nummer), Ergebnis::kMark);
        EXPECT_TRUE(grid->IsMarked(RowOf(grid, nummer))) << nummer;
    }
    QString opened;
    // No class name is given, so whatever opens is caught. An unexpected message box is closed and
    // its text ends up in the failure instead of blocking the test.
    kvtest::WhenModal([&opened](QWidget* modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            opened += ": " + box->text();
        static_cast<QDialog*>(modal)->reject();
    });
    ui.Click("briefFax");
    EXPECT_EQ(opened, "CAuswahlBriefvorlagenDlg");
    std::vector<std::string> records;
    // One record is written per marked contract, not per person: Meier appears twice with
    // different contract numbers. The records are there although the template choice was
    // cancelled. Sorting them keeps the check free of the order in which they were written.
    for (const auto& row : letterstest::LetterRows("SELECT pid, Kdnr, Versicherungsnr FROM Sys_SelBrief ORDER BY SelId"))
        records.push_back(row[0] + "|" + row[1] + "|" + row[2]);
    std::sort(records.begin(), records.end());
    const std::string pid = std::to_string(meierPid);
    EXPECT_EQ(records, (std::vector<std::string>{pid + "|4711|V-1", pid + "|4711|V-3"}));

    int shownPid = 0;
    kvtest::WhenModal([&](QWidget* modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        // If another window opens, the cast gives null and shownPid stays 0, which is no match for
        // meierPid.
        if (auto* book = qobject_cast<CTelefonbuchDlg*>(modal))
            shownPid = book->pid;
        static_cast<QDialog*>(modal)->reject();
    });
    ui.Click("telefon");
    EXPECT_EQ(opened, "CTelefonbuchDlg");
    EXPECT_EQ(shownPid, meierPid) << "the first marked row's person";
}

TEST_P(AuswertungslistenTest, PrintedListHoldsExactlyTheScreensContracts)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    frame = std::make_unique<CMainFrame>();
    RegisterReportDocuments(*frame);
    frame->show();
    kvtest::Activate(frame.get());

    const struct {
        const char* what;
        int fid;
        COleDateTime beginn, ende;
        // The expected file name is built from the two date criteria, open ones included.
        const char* rtf;
    } cases[] = {
        {"Allsecur, a contract without end among them", allsecur, kListOpenBegin, kListOpenEnd,
         "VertragsListe_01.01.1910_01.01.2100.rtf"},
        {"every insurer ending on or after 2020", -1, kListOpenBegin, COleDateTime(2020, 1, 1, 0, 0, 0),
         "VertragsListe_01.01.1910_01.01.2020.rtf"},
    };
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Brutto = 1762.92"));
    // The first case shows V-1 to V-3, the second V-3 and V-4, since V-1 ends in 2015 and V-2 has
    // no end. V-3 is in both, so its dates 01.01.2018 and 01.01.2030 can be looked for each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = QString::fromStdString((CaseFolder() / (std::string(c.rtf) + ".pdf")).string());
        CPrinterRedirect printer(pdf);
        const auto list = List(c.fid, -1, c.beginn, c.ende);
        const ListTexts shown = Column(list->Grid(), Ergebnis::kVersicherungsNr);
        ASSERT_FALSE(shown.empty());
        kvtest::ShownBoxes boxes;
        kvtest::Ui(list.get()).Click("drucken");
        EXPECT_EQ(boxes.seen, "");
        EXPECT_TRUE(fs::exists(install / "Dokumente" / "Auswertungen" / c.rtf));
        const QString text = kvtest::PdfText(pdf);
        // Goes through all seeded contracts rather than the shown ones, so a contract printed too
        // many fails just like one left out.
        for (const Contract& contract : contracts) {
            const bool onScreen = std::find(shown.begin(), shown.end(), contract.nummer) != shown.end();
            EXPECT_EQ(text.contains(QString::fromLatin1(contract.nummer)), onScreen)
                << contract.nummer << " in\n" << text.toStdString();
        }
        // Amounts as the screen shows them; headings and dates whole, never wrapped inside a word.
        for (const char* whole : {"1.762,92", "Kd.-Nr.", "Vertragsnummer", "Gesellschaft", "Produkt", "Beginn", "Ende",
                                  "Beitrag", "01.01.2018", "01.01.2030"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(whole))) << whole << " in\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("1762.92"))) << text.toStdString();
        // Each case starts with a fresh document program, without the conversation of the print
        // before.
        CDocumentProgram::Instance().Reset();
    }
}

// A contract without insurer or without product is listed and printed while no criterion asks for one,
// and its premium is in the printed year's total.
TEST_P(AuswertungslistenTest, ContractsWithoutInsurerOrProductAreListedPrintedAndCounted)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    frame = std::make_unique<CMainFrame>();
    RegisterReportDocuments(*frame);
    frame->show();
    kvtest::Activate(frame.get());
    const int berg = std::stoi(Scalar("SELECT KdId FROM Kunden WHERE Kundennr = '4712'"));
    Vertrag({.kunde = berg, .vertragsnummer = "V-5", .produkt = kfz, .beginn = std::string("2019-01-01")});
    Vertrag({.kunde = berg, .vertragsnummer = "V-6", .firma = zentral, .beginn = std::string("2019-01-01")});
    // V-5 leaves out the insurer and V-6 the product, while V-7 passes 0 for both.
    Vertrag({.kunde = berg, .vertragsnummer = "V-7", .firma = 0, .produkt = 0, .beginn = std::string("2019-01-01")});
    // Runs after the inserts so that all seven contracts carry the same premium. Each counts 4 x
    // 100.25 = 401.00 a year, which makes 2,807.00; without the three new ones the total would be
    // only 1,604.00.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Brutto = 100.25, Zahlungsart = '1/4'"));

    const auto numbers = [](const Ergebnis& list) {
        ListTexts shown = Column(list.Grid(), Ergebnis::kVersicherungsNr);
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    EXPECT_EQ(numbers(*List(-1, -1, kListOpenBegin, kListOpenEnd)),
              (ListTexts{"V-1", "V-2", "V-3", "V-4", "V-5", "V-6", "V-7"}));
    // A missing insurer does not matter when only the product is asked for, so V-5 stays while V-6
    // and V-7 drop out. The next check is the reverse, where V-6 stays.
    EXPECT_EQ(numbers(*List(-1, kfz, kListOpenBegin, kListOpenEnd)), (ListTexts{"V-1", "V-2", "V-4", "V-5"}));
    EXPECT_EQ(numbers(*List(zentral, -1, kListOpenBegin, kListOpenEnd)), (ListTexts{"V-4", "V-6"}));

    const QString pdf = QString::fromStdString((CaseFolder() / "alle.pdf").string());
    CPrinterRedirect printer(pdf);
    const auto list = List(-1, -1, kListOpenBegin, kListOpenEnd);
    kvtest::ShownBoxes boxes;
    kvtest::Ui(list.get()).Click("drucken");
    EXPECT_EQ(boxes.seen, "");
    const QString text = kvtest::PdfText(pdf);
    // Seven contracts of 100,25 four times a year.
    for (const char* wanted : {"V-5", "V-6", "V-7", "Zentral", "2.807,00 EUR"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in\n" << text.toStdString();
}

// Product names longer than the list's product column are printed whole, not broken inside the word.
TEST_P(AuswertungslistenTest, LongProductNamesArePrintedWhole)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    frame = std::make_unique<CMainFrame>();
    RegisterReportDocuments(*frame);
    frame->show();
    kvtest::Activate(frame.get());
    // Only the name changes; the contracts refer to the product by iSpId and so keep it.
    ASSERT_TRUE(raw.Exec("UPDATE Produkte SET Produkt = 'Kraftfahrzeugversicherung' WHERE iSpId = " + std::to_string(kfz)));
    ASSERT_TRUE(raw.Exec("UPDATE Produkte SET Produkt = 'Lebensversicherung' WHERE iSpId = " + std::to_string(leben)));
    const QString pdf = QString::fromStdString((CaseFolder() / "produkte.pdf").string());
    CPrinterRedirect printer(pdf);
    const auto list = List(-1, -1, kListOpenBegin, kListOpenEnd);
    kvtest::Ui(list.get()).Click("drucken");
    const QString text = kvtest::PdfText(pdf);
    // A name broken across two lines would have a line break inside it in the extracted text and
    // would not be found. The headings are checked too, so that room for long names is not taken
    // from them.
    for (const char* whole : {"Kraftfahrzeugversicherung", "Lebensversicherung", "Kd.-Nr.", "Vertragsnummer"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(whole))) << whole << " in\n" << text.toStdString();
}

// Without a printer the list goes through the print dialog, where the user picks a PDF file; the report
// also stays in its folder.
TEST_P(AuswertungslistenTest, WithoutAPrinterTheListIsPrintedThroughThePrintDialog)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    frame = std::make_unique<CMainFrame>();
    RegisterReportDocuments(*frame);
    frame->show();
    kvtest::Activate(frame.get());
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Brutto = 1762.92"));

    // The braces matter: with round ones this line would declare a function instead of creating
    // the object.
    CPrinterRedirect none{QString()};
    const QString pdf = QString::fromStdString((CaseFolder() / "gewaehlt.pdf").string());
    bool asked = false;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            asked = true;
            auto* dialog = static_cast<QPrintDialog*>(modal);
            // The printer has to be set up before done() returns control to the waiting print,
            // which then writes to the chosen file.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            dialog->done(QDialog::Accepted);
        },
        "QPrintDialog");
    const auto list = List(allsecur, -1, kListOpenBegin, kListOpenEnd);
    kvtest::ShownBoxes boxes;
    kvtest::Ui(list.get()).Click("drucken");
    EXPECT_TRUE(asked);
    EXPECT_EQ(boxes.seen, "");
    EXPECT_TRUE(CDocumentProgram::Instance().Conversation().empty()) << "no document program without a printer";
    EXPECT_TRUE(fs::exists(install / "Dokumente" / "Auswertungen" / "VertragsListe_01.01.1910_01.01.2100.rtf"));
    const QString text = kvtest::PdfText(pdf);
    for (const char* whole : {"V-1", "V-2", "V-3", "1.762,92", "Kd.-Nr.", "Vertragsnummer", "Gesellschaft", "Produkt",
                              "Beginn", "Ende", "Beitrag", "01.01.2018", "01.01.2030"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(whole))) << whole << " in\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("V-4"))) << "another insurer's contract";
    EXPECT_FALSE(text.contains(QLatin1String("1762.92"))) << text.toStdString();
}

// The TEST_P bodies run only through this instantiation, once for each engine.
KALVOR_INSTANTIATE_ENGINES(AuswertungslistenTest);

} // namespace
