// The commission evaluation and the commission list on both engines: the criteria an evaluation gives
// the list, the records and sums the list shows and how it sorts, and its printed report: the request it
// asks for, the printed rows and sums, and what a report that cannot be made or printed does.
#include "kalvor/data/UserViewReads.h"
#include "kalvor/documents/ReportView.h"
#include "kalvor/refdata/ProvisionsListeDlg.h"
#include "kalvor/refdata/ProvisionsauswertungDlg.h"
#include "kalvor/shell/DocumentProgram.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/Settings.h"

#include "gui/DocumentPrint.h"
#include "gui/FlexGrid.h"
#include "gui/RtfReader.h"
#include "platform/TextFormat.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Drives the evaluation dialog and the list through their widgets and compares what the user would
// see with a small set of commission records that SetUp writes to the database. A test sets the
// criteria, shows the list, and reads its grid and sum fields back as text. Printing tests open a
// main frame first, press "drucken" and then look at three results: the report file under the
// install folder, the PDF the printer was redirected to, and the message boxes. Settings, document
// program and view names are global, so whatever a test changes there has to be put back.
class ProvisionsListeTest : public customerstest::CustomersTest {
protected:
    // The constructor runs before SetUp, so the wish for the user views is already known when the
    // base class sets the case up. The list reads its records through such a view.
    ProvisionsListeTest() { WithUserViews(); }

    static std::string S(int value) { return std::to_string(value); }

    // A commission record of the adviser on the contract, settled on the day (none: not settled).
    void Record(int vertrag, int betreuer, std::optional<std::string> abgerechnet, double brutto, double reserve,
                double netto, double auszahlung, double rest)
    {
        // The row is first created with its keys only, then the amounts and the settlement day are
        // written by SQL. std::to_string writes six decimals, so 10.004 arrives as 10.004000 and
        // keeps the third decimal that the rounding cases depend on.
        const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe});
        ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET ProvBrutto = " + std::to_string(brutto) +
                    ", StornoReserve = " + std::to_string(reserve) + ", ProvNetto = " + std::to_string(netto) +
                    ", Auszahlung = " + std::to_string(auszahlung) + ", RestBetrag = " + std::to_string(rest) +
                    ", abgerechnet = " + (abgerechnet ? "'" + *abgerechnet + " 00:00:00'" : std::string("NULL")) +
                    " WHERE PvId = " + S(pvId)));
    }

    // Two insurers and a company that is none; adviser A with five records (one never settled, one
    // settled before 2004, two nets of 10.004), adviser B with one.
    void SetUp() override
    {
        CustomersTest::SetUp();
        // A skipped or failed base SetUp returns here normally, so the rest has to be left out by
        // hand. TearDown still runs afterwards, which is why it must cope with a frame that was
        // never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each case gets its own install folder with copies of the report templates. Reports are
        // written below it, and a test may delete a template without touching the source tree.
        install = CaseFolder() / "install";
        fs::create_directories(install / "Vorlagen");
        theSettings.Common.InstallDir = CString(install.string());
        for (const auto& entry :
             fs::directory_iterator(fs::path(KALVOR_SCHEMA_DIR) / ".." / "kalvor" / "res" / "Vorlagen"))
            fs::copy_file(entry.path(), install / "Vorlagen" / entry.path().filename());

        // A vgkz of 1 marks an insurer, 0 a company that is none. Zentral also has a second name
        // line: the evaluation offers "Zentral Versicherung AG", while the list's column shows
        // only "Zentral".
        allsecur = Firma({.firma1 = "Allsecur", .vgkz = 1});
        zentral = Firma({.firma1 = "Zentral", .firma2 = "Versicherung AG", .vgkz = 1});
        Firma({.firma1 = "Handwerk GmbH", .vgkz = 0});
        stufe = Insert("Hierarchien", "HrId", "Bezeichnung", "'Stufe A'");
        const int meier = Kunde({.person = Person({.vorname = "Hans", .nachname = "Meier"}), .kundennr = "4711"});
        const int v1 = Vertrag({.kunde = meier, .vertragsnummer = "V-1", .firma = allsecur});
        const int v2 = Vertrag({.kunde = meier, .vertragsnummer = "V-2", .firma = zentral});
        const int v3 = Vertrag({.kunde = meier, .vertragsnummer = "V-3", .firma = zentral});
        a = Betreuer({.hierarchie = stufe, .vorname = "Anton", .name = "Alpha"});
        b = Betreuer({.hierarchie = stufe, .vorname = "Berta", .name = "Beta"});
        Record(v1, a, std::nullopt, 50, 0, 50, 0, 50);
        // The records are deliberately not inserted in order of settlement: 02.01.2009 comes
        // before 10.12.2008. These two days also sort the other way round when compared as text,
        // so a list that sorted the shown dates as strings would be noticed.
        Record(v1, a, "2009-01-02", 12.004, 2, 10.004, 0, 12.004);
        Record(v2, a, "2008-12-10", 12.004, 2, 10.004, 5, 7.004);
        Record(v3, a, "2010-03-15", 6.5, 1, 5.5, 6.5, 0);
        Record(v1, a, "2003-06-01", 1000, 0, 1000, 0, 1000);
        // The other adviser's record lies on V-2, with Zentral and within 2009, so it passes the
        // insurer and period criteria used below. Only the adviser criterion keeps it out of A's
        // lists.
        Record(v2, b, "2009-05-05", 99, 9, 90, 0, 99);
    }

    void TearDown() override
    {
        if (frame) {
            // The frame goes before the settings and the base fixture are taken down. Objects
            // released with deleteLater are destroyed by the explicit DeferredDelete pass, because
            // processEvents alone does not handle such events outside a running event loop.
            frame.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        // The document program is a single instance shared by the whole process, so what one test
        // printed must not show up in the conversation the next one checks.
        CDocumentProgram::Instance().Reset();
        theSettings.Common.InstallDir = CString();
        CustomersTest::TearDown();
    }

    // The main frame that makes the reports; with reports false it has no report documents.
    void OpenFrame(bool reports = true)
    {
        // Must be called before "drucken" is pressed in a test that expects a report, since the
        // list itself is not handed a frame here.
        frame = std::make_unique<CMainFrame>();
        if (reports)
            RegisterReportDocuments(*frame);
        frame->show();
        kvtest::Activate(frame.get());
    }

    // The list for these criteria, shown.
    std::unique_ptr<CProvisionsListeDlg> List(long beId, long fId, const COleDateTime& von, const COleDateTime& bis,
                                              const QString& betreuer = QStringLiteral("Alpha / Anton"))
    {
        auto list = std::make_unique<CProvisionsListeDlg>();
        // The criteria are plain members and have to be set before the dialog is shown, because
        // showing it reads the records. An insurer id of -1 stands for every insurer. The
        // adviser's id selects the records; the name is used for the caption, the report's heading
        // and its file name.
        list->m_nBeId = beId;
        list->m_nFId = fId;
        list->m_von = von;
        list->m_bis = bis;
        list->m_strBetreuer = betreuer;
        kvtest::ShowActive(list.get());
        return list;
    }

    static Texts Column(QWidget* dialog, long col)
    {
        Texts texts;
        auto* grid = kvtest::Child<CFlexGrid>(dialog, "grid");
        // Row 0 holds the headings, so reading starts at 1. A missing grid gives an empty result
        // instead of a crash, and so does a grid with headings only.
        for (long row = 1; grid && row < grid->Rows(); ++row)
            texts.push_back(grid->TextMatrix(row, col).Str());
        return texts;
    }

    static std::string Sums(QWidget* dialog)
    {
        kvtest::Ui ui(dialog);
        return ui.Text("summeBrutto") + " " + ui.Text("summeNetto") + " " + ui.Text("summeAuszahlung") + " " +
               ui.Text("summeRestBetrag");
    }

    static void ClickHeader(QWidget* dialog, long col)
    {
        QHeaderView* header = kvtest::Child<CFlexGrid>(dialog, "grid")->horizontalHeader();
        // The click goes to the middle of the section as it is laid out now, and to the header's
        // viewport, which is the widget that receives the mouse events of a Qt item view.
        const int x = header->sectionViewportPosition(static_cast<int>(col)) + header->sectionSize(static_cast<int>(col)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    fs::path Evaluations() const { return install / "Dokumente" / "Auswertungen"; }

    // The same period the untouched evaluation dialog hands over. It leaves out A's record of
    // 01.06.2003 with its 1000, which would show at once in every sum.
    const COleDateTime from2004{2004, 1, 1, 0, 0, 0};
    const COleDateTime to2100{2100, 1, 1, 0, 0, 0};
    fs::path install;
    std::unique_ptr<CMainFrame> frame;
    // Database ids, known only once SetUp has inserted the rows.
    int allsecur = 0, zentral = 0, stufe = 0, a = 0, b = 0;
};

TEST_P(ProvisionsListeTest, EvaluationOffersInsurersAndHandsItsCriteriaToTheList)
{
    CProvisionsauswertungDlg dialog(nullptr, a, QStringLiteral("Alpha / Anton"));
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    auto* versicherung = ui.Get<QComboBox>("versicherung");
    ASSERT_NE(versicherung, nullptr);
    EXPECT_EQ(versicherung->count(), 2) << "a company that is no insurer is not offered";
    EXPECT_EQ(versicherung->itemText(0).toStdString(), "Allsecur");
    EXPECT_EQ(versicherung->itemText(1).toStdString(), "Zentral Versicherung AG");
    EXPECT_EQ(ui.Text("betreuer"), "Alpha / Anton");

    // Untouched: every insurer, 01.01.2004 to 01.01.2100.
    EXPECT_EQ(dialog.InsurerId(), -1);
    EXPECT_EQ(DateToStr(dialog.PeriodBegin()).Str(), "01.01.2004");
    EXPECT_EQ(DateToStr(dialog.PeriodEnd()).Str(), "01.01.2100");

    // Choosing an insurer checks its switch; unchecking drops it.
    ui.Choose("versicherung", "Zentral Versicherung AG");
    EXPECT_TRUE(ui.Get<QCheckBox>("versicherungWahl")->isChecked());
    EXPECT_EQ(dialog.InsurerId(), zentral);
    // The click unchecks the switch that choosing had set. The selection has to go as well as the
    // criterion, otherwise the box would still show an insurer that no longer counts.
    ui.Click("versicherungWahl");
    EXPECT_EQ(dialog.InsurerId(), -1);
    EXPECT_EQ(versicherung->currentIndex(), -1);

    // A start switched on and off again shows 01.01.1910, but the list begins with 2004; a changed date
    // switches its criterion on.
    ui.Click("beginnWahl").Click("beginnWahl");
    EXPECT_EQ(ui.Text("beginn"), "01.01.1910");
    // A date typed over the shown one, wherever the cursor stands, is taken.
    auto* ende = ui.Get<QLineEdit>("ende");
    ende->setFocus();
    // The cursor is put behind the last character without selecting anything; ten backspaces then
    // remove exactly the ten characters of a date such as 01.01.2100 before the new one is typed.
    ende->end(false);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(ende, Qt::Key_Backspace);
    QTest::keyClicks(ende, "31.12.2009");
    EXPECT_TRUE(ui.Get<QCheckBox>("endeWahl")->isChecked());

    // Escape and the close box show the list with these criteria; only "OK" closes.
    ui.Choose("versicherung", "Zentral Versicherung AG");
    std::vector<Texts> shown;
    // The list is modal, so its contents must be read while it is open. Accepting it afterwards
    // lets the blocked call in the evaluation dialog return.
    const auto readList = [&shown](QWidget* list) {
        shown.push_back(Column(list, CProvisionsListeDlg::kVersicherungsNr));
        static_cast<QDialog*>(list)->accept();
    };
    // The reader is armed before the key press, because the press does not return until the modal
    // list is closed, and armed again for the close box.
    kvtest::WhenModal(readList, "CProvisionsListeDlg");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    kvtest::WhenModal(readList, "CProvisionsListeDlg");
    dialog.close();
    ASSERT_EQ(shown.size(), 2u);
    // A has two Zentral records, V-2 of 10.12.2008 and V-3 of 15.03.2010; the typed end drops V-3.
    // A second V-2 would mean that the adviser was not handed over, since B's record matches all
    // the other criteria.
    EXPECT_EQ(shown[0], (Texts{"V-2"})) << "Zentral, settled 2004 to 31.12.2009";
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_TRUE(dialog.isVisible());
    ui.Click("ok");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_P(ProvisionsListeTest, ListShowsTheSettledRecordsWithTheSumsOfTheShownAmounts)
{
    // Sums add the rounded amounts the rows show, not the stored ones. For the first case the
    // gross amounts 12.004, 12.004 and 6.5 make 30.508, which would print as 30,51; the rows show
    // 12,00, 12,00 and 6,50, so the sum must read 30,50.
    const struct {
        const char* what;
        bool zentralOnly;
        COleDateTime von, bis;
        Texts numbers; // by insurer, then in the order of settlement
        const char* sums;
    } cases[] = {
        {"every settled record of A from 2004 on", false, from2004, to2100, {"V-1", "V-2", "V-3"},
         "30,50 25,50 11,50 19,00"},
        {"the two nets of 10.004 sum to 20,00", false, COleDateTime(2008, 12, 1, 0, 0, 0),
         COleDateTime(2009, 1, 31, 0, 0, 0), {"V-1", "V-2"}, "24,00 20,00 5,00 19,00"},
        {"one insurer's records only", true, from2004, to2100, {"V-2", "V-3"}, "18,50 15,50 11,50 7,00"},
        {"the period's last day counts", false, COleDateTime(2010, 3, 15, 0, 0, 0), COleDateTime(2010, 3, 15, 0, 0, 0),
         {"V-3"}, "6,50 5,50 6,50 0,00"},
        {"nothing settled", false, COleDateTime(2011, 1, 1, 0, 0, 0), to2100, {}, "0,00 0,00 0,00 0,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh list, so neither rows nor sums can be left over from the one
        // before. The empty case expects no row below the headings, unlike the unreadable view
        // further down, which gives a message row.
        const auto list = List(a, c.zentralOnly ? zentral : -1, c.von, c.bis);
        EXPECT_EQ(Column(list.get(), CProvisionsListeDlg::kVersicherungsNr), c.numbers);
        EXPECT_EQ(Sums(list.get()), c.sums);
    }

    const auto list = List(a, -1, from2004, to2100);
    auto* grid = kvtest::Child<CFlexGrid>(list.get(), "grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Cols(), 9);
    std::string row;
    // Row 2 is the second record, V-2, compared across all nine columns at once. It shows the
    // stored 12.004, 10.004 and 7.004 cut to two decimals and the customer as surname / first
    // name.
    for (long col = 0; col < grid->Cols(); ++col)
        row += std::string(col ? "|" : "") + grid->TextMatrix(2, col).Str();
    EXPECT_EQ(row, "V-2|Zentral|10.12.2008|12,00|2,00|10,00|5,00|7,00|Meier / Hans");
    EXPECT_EQ(kvtest::Ui(list.get()).Text("betreuer"), "Alpha / Anton");

    // A view that cannot be read: the grid says so, and the sums are 0.
    const CString view = g_strViewProvision;
    // The view name is a global that other tests read too. It is swapped only while the list loads
    // and restored before the first check; the list has read its records by then, so the restored
    // name cannot change what is checked.
    g_strViewProvision = CString("strViewProvision_Fehlt");
    const auto unread = List(a, -1, from2004, to2100);
    g_strViewProvision = view;
    EXPECT_EQ(Column(unread.get(), CProvisionsListeDlg::kGesellschaft), (Texts{"Es wurden keine passenden Daten gefunden"}));
    EXPECT_EQ(Sums(unread.get()), "0,00 0,00 0,00 0,00");
}

TEST_P(ProvisionsListeTest, ListSortsByInsurerAtFirstThenByTheClickedHeader)
{
    const auto list = List(a, -1, from2004, to2100);
    const auto numbers = [&] { return Column(list.get(), CProvisionsListeDlg::kVersicherungsNr); };
    EXPECT_EQ(numbers(), (Texts{"V-1", "V-2", "V-3"}));
    // The clicks run one after another on the same list, so each expected order builds on the one
    // before. All records share one customer, so sorting by it leaves the order alone. The last
    // click shows the same for equal insurers: Allsecur's V-1 comes first, and V-3 stays ahead of
    // V-2 because the previous click had left them that way.
    const struct {
        long col;
        Texts numbers;
    } clicks[] = {
        {CProvisionsListeDlg::kAbrechnungsDatum, {"V-3", "V-1", "V-2"}}, // descending first: they came ascending
        {CProvisionsListeDlg::kAbrechnungsDatum, {"V-2", "V-1", "V-3"}}, // 10.12.2008 before 02.01.2009
        {CProvisionsListeDlg::kBrutto, {"V-2", "V-1", "V-3"}},           // does not sort
        {CProvisionsListeDlg::kKunde, {"V-2", "V-1", "V-3"}},
        {CProvisionsListeDlg::kVersicherungsNr, {"V-1", "V-2", "V-3"}},
        {CProvisionsListeDlg::kVersicherungsNr, {"V-3", "V-2", "V-1"}},
        {CProvisionsListeDlg::kGesellschaft, {"V-1", "V-3", "V-2"}},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.col);
        ClickHeader(list.get(), click.col);
        EXPECT_EQ(numbers(), click.numbers);
    }
}

TEST_P(ProvisionsListeTest, PrintedReportHoldsTheRowsAndSumsOfTheScreen)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    OpenFrame();
    // Raises V-3's gross amount above a thousand so that the grouping point shows up in print. V-3
    // belongs to Zentral and is therefore in both rounds.
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET ProvBrutto = 1762.92 WHERE ProvBrutto = 6.5"));
    for (const bool zentralOnly : {false, true}) {
        SCOPED_TRACE(zentralOnly ? "Zentral" : "every insurer");
        const QString pdf = QString::fromStdString((CaseFolder() / (zentralOnly ? "zentral.pdf" : "alle.pdf")).string());
        // Takes the place of the printer for this round, with a separate PDF each time, so the
        // text checked below cannot come from the round before.
        CPrinterRedirect printer(pdf);
        const auto list = List(a, zentralOnly ? zentral : -1, from2004, to2100);
        kvtest::ShownBoxes boxes;
        kvtest::Ui(list.get()).Click("drucken");
        EXPECT_EQ(boxes.seen, "");
        // The file name carries the adviser and the period but not the insurer. Both rounds
        // therefore write the same report file, and only the PDF tells them apart.
        EXPECT_TRUE(fs::exists(Evaluations() / "ProvisionsListe_Alpha_01.01.2004_01.01.2100.rtf"));
        const QString text = kvtest::PdfText(pdf);
        const Texts shown = Column(list.get(), CProvisionsListeDlg::kVersicherungsNr);
        for (const std::string number : {"V-1", "V-2", "V-3"}) {
            // The screen decides what the paper must hold: in the Zentral round V-1 is missing
            // from the grid and must be missing from the PDF as well.
            const bool onScreen = std::find(shown.begin(), shown.end(), number) != shown.end();
            EXPECT_EQ(text.contains(QString::fromStdString(number)), onScreen) << number << " in\n" << text.toStdString();
        }
        for (const char* sum : {"summeBrutto", "summeNetto", "summeAuszahlung", "summeRestBetrag"})
            EXPECT_TRUE(text.contains(QString::fromStdString(kvtest::Ui(list.get()).Text(sum))))
                << sum << " in\n" << text.toStdString();
        // Amounts as the screen shows them; headings and dates whole, never wrapped inside a word.
        for (const char* whole : {"1.762,92", "Abrechnung", "Vertrag", "Gesellschaft", "Brutto", "Storno", "Netto",
                                  "Auszahlung", "Rest", "15.03.2010", "10.12.2008"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(whole))) << whole << " in\n" << text.toStdString();
        // The amount with a decimal point is how the database writes it; finding it would mean a
        // value reached the report unformatted.
        EXPECT_FALSE(text.contains(QLatin1String("1762.92"))) << text.toStdString();
        CDocumentProgram::Instance().Reset();
    }
}

// The printed list's amounts stand right in their columns, under headings that stand right too, so that
// their decimal commas line up; the texts stand left.
TEST_P(ProvisionsListeTest, PrintedAmountsStandRightInTheirColumns)
{
    OpenFrame();
    CPrinterRedirect printer(QString::fromStdString((CaseFolder() / "alle.pdf").string()));
    const auto list = List(a, -1, from2004, to2100);
    kvtest::Ui(list.get()).Click("drucken");
    QTextDocument printed;
    // Alignment cannot be told from the text of a PDF, so this test reads the report file that
    // pressing "drucken" left behind.
    ASSERT_TRUE(ReadRtfFile(
        QString::fromStdString((Evaluations() / "ProvisionsListe_Alpha_01.01.2004_01.01.2100.rtf").string()), printed));
    QTextTable* table = nullptr;
    // The heading text comes before the table, so the blocks are walked until one lies inside a
    // table; currentTable gives null for those outside.
    for (QTextBlock block = printed.begin(); block.isValid() && !table; block = block.next())
        table = QTextCursor(block).currentTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), 9);
    ASSERT_GE(table->rows(), 3) << "the heading and the records";
    for (int row = 0; row < table->rows(); ++row) {
        std::string alignments;
        for (int column = 0; column < table->columns(); ++column) {
            const Qt::Alignment alignment =
                table->cellAt(row, column).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            // One letter per column makes a row comparable at a glance, and "?" catches centred or
            // justified cells. The print puts the four text columns first and the five amounts
            // last, whereas on screen the customer stands behind the amounts.
            alignments += alignment == Qt::AlignRight ? 'R' : alignment == Qt::AlignLeft ? 'L' : '?';
        }
        EXPECT_EQ(alignments, "LLLLRRRRR") << "row " << row;
    }
}

TEST_P(ProvisionsListeTest, AnAdvisersNameNeverLeavesTheFolderNorWidensTheReport)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    // The name holds a slash and dots, which would matter in a path, and a percent sign, which in
    // the report request stands before the adviser's id. Only its first word goes into the file
    // name, stripped of these characters: "Ab%c/.." becomes "Abc".
    const int odd = Betreuer({.hierarchie = stufe, .name = "Ab%c/.. x"});
    const int v4 = Vertrag({.kunde = Kunde({.person = Person("Eva", "Ost"), .kundennr = "4712"}),
                            .vertragsnummer = "V-4", .firma = allsecur});
    Record(v4, odd, "2009-07-01", 3, 0, 3, 0, 3);
    OpenFrame();
    const QString pdf = QString::fromStdString((CaseFolder() / "odd.pdf").string());
    CPrinterRedirect printer(pdf);
    const auto list = List(odd, -1, from2004, to2100, QStringLiteral("Ab%c/.. x"));
    kvtest::ShownBoxes boxes;
    kvtest::Ui(list.get()).Click("drucken");
    EXPECT_EQ(boxes.seen, "");
    EXPECT_TRUE(fs::exists(Evaluations() / "ProvisionsListe_Abc_01.01.2004_01.01.2100.rtf"));
    const QString text = kvtest::PdfText(pdf);
    EXPECT_TRUE(text.contains(QLatin1String("V-4"))) << text.toStdString();
    // A's contracts lie in the same period, so finding one of them would mean the report was not
    // limited to this adviser.
    for (const char* other : {"V-1", "V-2", "V-3"})
        EXPECT_FALSE(text.contains(QLatin1String(other))) << other << " in\n" << text.toStdString();
}

TEST_P(ProvisionsListeTest, PrintAsksForTheRequestAndPrintsOnlyAReportThisPressMade)
{
    // A frame whose report documents only note the request: nothing is made, so an older report of the
    // same name must not be printed.
    OpenFrame(false);
    std::vector<std::string> requests;
    frame->RegisterDocumentTemplate({.name = QStringLiteral("Bericht"),
                                     .filter = QStringLiteral("Bericht (*.rpt)"),
                                     .extension = QStringLiteral(".rpt"),
                                     .open = [&requests](const CString& path, QMdiArea*) -> CDocument* {
                                         // Notes the request and returns no document, which is how
                                         // the frame reports that opening failed.
                                         requests.push_back(path.Str());
                                         return nullptr;
                                     },
                                     .fileMenu = {}});
    fs::create_directories(Evaluations());
    // Has exactly the name the requested report would get, so a check for the file alone would
    // take it for a fresh one. The temporary stream is closed at the end of the statement, before
    // the button is pressed.
    std::ofstream(Evaluations() / "ProvisionsListe_W_01.01.2009_31.12.2009.rtf") << "{\\rtf1 alt}";
    const auto list = List(7, -1, COleDateTime(2009, 1, 1, 0, 0, 0), COleDateTime(2009, 12, 31, 0, 0, 0),
                           QStringLiteral("W Sieben"));
    kvtest::ShownBoxes boxes;
    kvtest::Ui(list.get()).Click("drucken");
    EXPECT_EQ(requests,
              (Texts{(Evaluations() / "ProvisionsListe_W#A01.01.2009*B31.12.2009&-1%7.rpt").string()}));
    EXPECT_EQ(boxes.seen, "berichtBox: Bericht konnte nicht erstellt werden!\n");
    EXPECT_TRUE(CDocumentProgram::Instance().Conversation().empty()) << "nothing printed";
}

// Without a printer the report goes through the print dialog, where the user picks a PDF file; its
// heading names the adviser and the period.
TEST_P(ProvisionsListeTest, WithoutAPrinterTheListIsPrintedThroughThePrintDialog)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    OpenFrame();
    // The empty name stands for having no printer. The braces matter: with parentheses around
    // QString() the line would declare a function and redirect nothing.
    CPrinterRedirect none{QString()};
    const QString pdf = QString::fromStdString((CaseFolder() / "gewaehlt.pdf").string());
    bool asked = false;
    // Armed before the button is pressed, because the print dialog blocks until it is closed. The
    // handler does what a user would: it sets the printer to a PDF file and accepts.
    kvtest::WhenModal(
        [&](QWidget* modal) {
            asked = true;
            auto* dialog = static_cast<QPrintDialog*>(modal);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            dialog->done(QDialog::Accepted);
        },
        "QPrintDialog");
    const auto list = List(a, -1, from2004, to2100);
    kvtest::ShownBoxes boxes;
    kvtest::Ui(list.get()).Click("drucken");
    // Without this check, a report that bypassed the dialog would only show up as missing text
    // further down.
    EXPECT_TRUE(asked);
    EXPECT_EQ(boxes.seen, "");
    EXPECT_TRUE(CDocumentProgram::Instance().Conversation().empty()) << "no document program without a printer";
    const QString text = kvtest::PdfText(pdf);
    for (const char* expected : {"Betreuer: Alpha / Anton", "Zeitraum: 01.01.2004 bis 01.01.2100", "V-1", "V-3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in\n" << text.toStdString();
}

TEST_P(ProvisionsListeTest, AReportThatCannotBeMadeSaysSo)
{
    OpenFrame();
    // Without its template the report is not made, and nothing is printed.
    fs::remove(install / "Vorlagen" / "ProvisionsListe.rpt");
    const QString pdf = QString::fromStdString((CaseFolder() / "drucker.pdf").string());
    CPrinterRedirect printer(pdf);
    const auto list = List(a, -1, from2004, to2100);
    kvtest::ShownBoxes boxes;
    kvtest::Ui(list.get()).Click("drucken");
    // Two messages in this order: the missing template is reported first, then the list says that
    // it got no report. The second is the same one the list shows when the request yields no
    // document.
    EXPECT_EQ(boxes.seen, "berichtBox: Vorlage konnte nicht geöffnet werden!\n"
                          "berichtBox: Bericht konnte nicht erstellt werden!\n");
    EXPECT_TRUE(CDocumentProgram::Instance().Conversation().empty());
    // The redirect names the PDF but does not create it, so a file here would mean that something
    // was printed after all.
    EXPECT_FALSE(fs::exists(pdf.toStdString()));
}

// Parameterized tests run only once they are instantiated; this line makes each test above run per
// database engine.
KALVOR_INSTANTIATE_ENGINES(ProvisionsListeTest);

} // namespace
