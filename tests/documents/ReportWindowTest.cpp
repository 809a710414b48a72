// The report window in the main frame, on the database of either engine: the shipped templates made
// into a customer's sheet and contract overview, shown, asked for again, printed into a PDF file, edited
// and saved, and a contract list printed by the document program over a DDE conversation.
#include "kalvor/documents/ReportDoc.h"
#include "kalvor/documents/ReportView.h"
#include "kalvor/shell/DdeClient.h"
#include "kalvor/shell/DocumentProgram.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/ReportRequests.h"
#include "kalvor/shell/Settings.h"

#include "gui/DocumentPrint.h"
#include "gui/RtfReader.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/PdfText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Used where a file must be unchanged byte for byte. A file that cannot be opened gives an empty
// string.
std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of an RTF file as the reader shows it.
QString RtfText(const fs::path& path)
{
    // Comparing the text as read keeps the tests independent of how the writer arranges its RTF
    // codes.
    QTextDocument document;
    ReadRtfFile(QString::fromStdString(path.string()), document);
    return document.toPlainText();
}

// Each test gets its own install folder with the templates, a customer 4711 with three contracts,
// and a shown main frame. Tests open a report by the path of a request; the .rpt file named there
// does not exist in the customer's folder, only the .rtf made from it does.
class ReportWindowTest : public customerstest::CustomersTest {
protected:
    ReportWindowTest() { WithUserViews(); }

    void SetUp() override
    {
        CustomersTest::SetUp();
        // The base class may have skipped or failed the test. Returning here leaves frame empty,
        // which TearDown checks, because it runs all the same.
        if (IsSkipped() || HasFatalFailure())
            return;
        install = CaseFolder() / "install";
        fs::create_directories(install / "Vorlagen");
        theSettings.Common.InstallDir = CString(install.string());
        // Copies, so that a test can delete or spoil a template without touching the shipped ones.
        for (const auto& entry : fs::directory_iterator(fs::path(KALVOR_SCHEMA_DIR) / ".." / "kalvor" / "res" / "Vorlagen"))
            fs::copy_file(entry.path(), install / "Vorlagen" / entry.path().filename());

        const int allsecur = Firma({.firma1 = "Allsecur"});
        const int hausrat = Produkt({.produkt = "Hausrat"});
        const int meier = Kunde({.person = Person({.vorname = "Hans", .nachname = "Meier",
                                                   .adresse = Adresse("'Hauptstr. 1', 'D', '10115', 'Berlin'")}),
                                 .kundennr = "4711"});
        // All three begin on 01.02.2020, inside the period that the contract list test asks for
        // from 01.01.2020 on.
        for (const char* nummer : {"V-101", "V-102", "V-103"})
            Vertrag({.kunde = meier, .vertragsnummer = nummer, .firma = allsecur, .produkt = hausrat,
                     .beitrag = 5.0, .zahlungsart = "jährlich", .beginn = std::string("2020-02-01")});
        kunde = install / "Dokumente" / "Meier_Hans_4711";
        fs::create_directories(kunde);

        frame = std::make_unique<CMainFrame>();
        RegisterReportDocuments(*frame);
        frame->show();
        // Ctrl+P and the active sub-window depend on the frame being the active window.
        kvtest::Activate(frame.get());
    }

    // Takes things down in the reverse order of SetUp: the frame and its documents go first, while
    // the settings and the database are still there.
    void TearDown() override
    {
        if (frame) {
            // Whatever a test left open goes without asking.
            for (CDocument* document : frame->OpenDocuments())
                if (QMdiSubWindow* window = document->GetFrame())
                    window->removeEventFilter(document);
            frame.reset();
            // Objects released with deleteLater are destroyed only when this event is delivered.
            // Sending it here keeps them from living on into the next test.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        // The document program is one object for the whole process, and the DDE test compares its
        // complete record of conversations.
        CDocumentProgram::Instance().Reset();
        theSettings.Common.InstallDir = CString();
        CustomersTest::TearDown();
    }

    CString Request(const char* name) const { return CString((kunde / name).string()); }

    // Gives null when no report was opened, and also when the document is of another class.
    CReportDoc* Open(const char* name)
    {
        return qobject_cast<CReportDoc*>(frame->OpenDocument(Request(name)));
    }

    static QString Shown(CReportDoc* report) { return report->GetView()->toPlainText(); }

    // Lists the entries in menu order by their object names, with " (aus)" behind disabled ones,
    // so a single comparison covers presence, order and state.
    QStringList FileMenu() const
    {
        QStringList names;
        for (QAction* action : frame->findChild<QMenu*>("menuDatei")->actions())
            if (!action->isSeparator())
                names << action->objectName() + (action->isEnabled() ? "" : " (aus)");
        return names;
    }

    fs::path install;
    fs::path kunde;
    std::unique_ptr<CMainFrame> frame;
};

TEST_P(ReportWindowTest, SheetAndOverviewShowTheCustomerAndAskingAgainBringsTheSameWindow)
{
    CReportDoc* sheet = Open("Kundenblatt_4711.rpt");
    ASSERT_NE(sheet, nullptr);
    for (const char* text : {"Kundenblatt", "Hans Meier", "Hauptstr. 1", "10115 Berlin"})
        EXPECT_TRUE(Shown(sheet).contains(QString::fromUtf8(text))) << text;
    QMdiSubWindow* window = sheet->GetFrame();
    // The frame's size depends on the screen, so the expected width is computed: 750 where the
    // area is wider, the area's full width where it is not.
    const QSize room = frame->MdiArea()->viewport()->size();
    // Its own size where the area has room for it, else cut to the room below and beside its place.
    EXPECT_EQ(window->width(), std::min(750, room.width()));
    EXPECT_LE(window->height(), 720);
    EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(window->geometry())) << "inside the area";
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as written,
    // whether or not the star is shown.
    EXPECT_EQ(window->windowTitle(), "Kundenblatt_4711.rpt[*]");
    EXPECT_FALSE(window->isWindowModified());
    // The report's file commands while it is the active window, the frame's own again without it.
    EXPECT_EQ(FileMenu(), (QStringList{"cmd57602", "cmd57603", "cmd57604", "cmd57607", "cmd57609", "cmd57606 (aus)",
                                       "cmd57665"}));

    CReportDoc* overview = Open("Vertragsspiegel_4711.rpt");
    ASSERT_NE(overview, nullptr);
    for (const char* text : {"Vertragsspiegel", "Hans Meier", "V-101", "V-102", "V-103", "Allsecur"})
        EXPECT_TRUE(Shown(overview).contains(QString::fromUtf8(text))) << text << " in\n" << Shown(overview).toStdString();
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), overview->GetFrame());

    // Asked for again while open: the same window comes to the front, nothing is made anew.
    fs::remove(kunde / "Kundenblatt_4711.rtf");
    EXPECT_EQ(Open("Kundenblatt_4711.rpt"), sheet);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), window);
    EXPECT_FALSE(fs::exists(kunde / "Kundenblatt_4711.rtf"));
    // Still the sheet and the overview: the repeated request added no third document.
    EXPECT_EQ(frame->OpenDocuments().size(), 2u);

    sheet->OnCloseDocument();
    overview->OnCloseDocument();
    // The windows leave the area only when events are processed, so the menu can be checked only
    // after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->subWindowList().isEmpty(); }));
    EXPECT_EQ(FileMenu(), (QStringList{"cmd57600", "cmd57665"}));
    // Closed, it is made again.
    ASSERT_NE(Open("Kundenblatt_4711.rpt"), nullptr);
    EXPECT_TRUE(fs::exists(kunde / "Kundenblatt_4711.rtf"));
}

TEST_P(ReportWindowTest, PrintedPdfHoldsTheCustomerAndHisContracts)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    CReportDoc* overview = Open("Vertragsspiegel_4711.rpt");
    ASSERT_NE(overview, nullptr);
    const QString pdf = QString::fromStdString((CaseFolder() / "drucker.pdf").string());
    // Takes the place of the printer for as long as it lives, for both ways of printing below.
    CPrinterRedirect printer(pdf);
    const auto expectPrinted = [&] {
        const QString text = kvtest::PdfText(pdf);
        for (const char* wanted : {"Hans Meier", "V-101", "V-102", "V-103"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in\n" << text.toStdString();
        // Without this the next check could read the PDF of the previous print, and the wait for
        // the file after Ctrl+P would end at once.
        QFile::remove(pdf);
    };
    // Without a dialog, and through the print dialog (Ctrl+P) with the PDF printer chosen.
    overview->GetView()->findChild<QAction*>("cmd57608")->trigger();
    expectPrinted();
    // Set up before the key press, because the dialog blocks the code that opens it until someone
    // answers.
    kvtest::WhenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }, "QPrintDialog");
    overview->GetView()->setFocus();
    QTest::keyClick(overview->GetView(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }));
    expectPrinted();

    // The preview lays out the pages as printing does.
    int previewPages = 0;
    kvtest::WhenModal(
        [&previewPages](QWidget* dialog) {
            previewPages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
            // The preview is closed without printing; otherwise trigger() below would not return.
            static_cast<QDialog*>(dialog)->reject();
        },
        "QPrintPreviewDialog");
    overview->GetView()->findChild<QAction*>("cmd57609")->trigger();
    EXPECT_GE(previewPages, 1);
}

// A contract whose insurer or product is not (or no longer) set is the customer's contract all the same:
// the overview lists and prints it and counts its premium into the year's total.
TEST_P(ReportWindowTest, ContractsWithoutInsurerOrProductAreListedPrintedAndCounted)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    const int zentral = Firma({.firma1 = "Zentral"});
    const int leben = Produkt({.produkt = "Leben"});
    const int berg = Kunde({.person = Person({.vorname = "Eva", .nachname = "Berg",
                                              .adresse = Adresse("'Ring 2', 'D', '20095', 'Hamburg'")}),
                            .kundennr = "4712"});
    // The yearly total is the gross premium times the payments in a year: 100.00 x 12 + 50.00 x 2
    // + 20.50 x 1 = 1,320.50. Each contract adds its own share, so leaving out any one of them
    // changes the sum.
    const struct {
        const char* nummer;
        std::optional<int> firma, produkt; // none: NULL; 0 is what a deleted insurer leaves
        const char* zahlungsart;
        const char* brutto;
    } contracts[] = {
        {"O-1", std::nullopt, leben, "1/12", "100.00"},      // 1.200,00 a year
        {"O-2", 0, std::nullopt, "1/2", "50.00"},            // 100,00
        {"O-3", zentral, std::nullopt, "1/1", "20.50"},      // 20,50
    };
    for (const auto& c : contracts) {
        const int vtId = Vertrag({.kunde = berg, .vertragsnummer = c.nummer, .firma = c.firma, .produkt = c.produkt,
                                  .zahlungsart = c.zahlungsart, .beginn = std::string("2021-04-01")});
        // The premium is set directly in the table. It is kept as text in the list above, so the
        // decimals reach the statement exactly as written.
        ASSERT_TRUE(raw.Exec(std::string("UPDATE Vertragsdaten SET Brutto = ") + c.brutto +
                             " WHERE VtId = " + std::to_string(vtId)));
    }
    const fs::path folder = install / "Dokumente" / "Berg_Eva_4712";
    // The report is opened by its path, without BuildReportRequest, so the folder has to be made
    // here.
    fs::create_directories(folder);

    auto* overview = qobject_cast<CReportDoc*>(frame->OpenDocument(CString((folder / "Vertragsspiegel_4712.rpt").string())));
    ASSERT_NE(overview, nullptr);
    const QString pdf = QString::fromStdString((CaseFolder() / "ohne-gesellschaft.pdf").string());
    CPrinterRedirect printer(pdf);
    overview->GetView()->findChild<QAction*>("cmd57608")->trigger();
    const QString text = kvtest::PdfText(pdf);
    // "Leben" comes from the contract without an insurer and "Zentral" from one without a product,
    // so a contract that lacks one of them still shows the other. The total is printed in German
    // form.
    for (const char* wanted : {"Eva Berg", "O-1", "O-2", "O-3", "Leben", "Zentral", "1.320,50 EUR"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in\n" << text.toStdString();
}

// A product name longer than the overview's product column is printed whole, not broken inside the word.
TEST_P(ReportWindowTest, LongProductNamesArePrintedWhole)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    // SetUp keeps the id to itself, so it is looked up by the customer number.
    const int meier = std::stoi(Scalar("SELECT KdId FROM Kunden WHERE Kundennr = '4711'"));
    const int firma = Firma({.firma1 = "Allsecur Versicherung"});
    int nummer = 200;
    // The counter is raised before use, so the contracts are V-201 to V-203. A name broken across
    // two lines would have a line break inside it in the PDF's text, and contains() would not find
    // it.
    for (const char* produkt : {"Hausratversicherung", "Wohngebäudeversicherung", "Rechtsschutzversicherung"})
        Vertrag({.kunde = meier, .vertragsnummer = "V-" + std::to_string(++nummer), .firma = firma,
                 .produkt = Produkt({.produkt = produkt}), .beginn = std::string("2021-01-01")});
    CReportDoc* overview = Open("Vertragsspiegel_4711.rpt");
    ASSERT_NE(overview, nullptr);
    const QString pdf = QString::fromStdString((CaseFolder() / "produkte.pdf").string());
    CPrinterRedirect printer(pdf);
    overview->GetView()->findChild<QAction*>("cmd57608")->trigger();
    const QString text = kvtest::PdfText(pdf);
    for (const char* wanted : {"Hausratversicherung", "Wohngebäudeversicherung", "Rechtsschutzversicherung", "V-203"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in\n" << text.toStdString();
}

TEST_P(ReportWindowTest, PrintingWithoutAPrinterSaysSo)
{
    CReportDoc* sheet = Open("Kundenblatt_4711.rpt");
    ASSERT_NE(sheet, nullptr);
    // An empty name stands for a computer without a default printer.
    CPrinterRedirect noPrinter{QString()};
    std::string seen;
    // Prepared first, since the box blocks trigger() until it is answered; its text is left in
    // seen.
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    sheet->GetView()->findChild<QAction*>("cmd57608")->trigger();
    EXPECT_EQ(seen, "druckFehlerBox: Der Bericht konnte nicht gedruckt werden. Es ist kein Standarddrucker eingerichtet.");
}

TEST_P(ReportWindowTest, AnEditedReportIsSavedIntoItsRtfAndAsksBeforeItCloses)
{
    CReportDoc* sheet = Open("Kundenblatt_4711.rpt");
    ASSERT_NE(sheet, nullptr);
    CReportView* view = sheet->GetView();
    // A new cursor stands at the start of the document, so each text lands before everything typed
    // earlier. The checks with startsWith rely on this.
    const auto type = [view](const QString& text) {
        QTextCursor cursor(view->document());
        cursor.insertText(text);
    };
    // The braces are group marks in RTF. They come back as text only if saving escapes them and
    // reading undoes it.
    type(QStringLiteral("Gesprächsnotiz {1}\n"));
    EXPECT_TRUE(sheet->GetFrame()->isWindowModified());
    view->findChild<QAction*>("cmd57603")->trigger();
    EXPECT_FALSE(view->document()->isModified());
    // The report's own file, which reads back with the edit; the request stays as it was.
    const QString saved = RtfText(kunde / "Kundenblatt_4711.rtf");
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Gesprächsnotiz {1}\n"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Hans Meier"));
    // Saving must go to the .rtf. A file under the request's name would mean that the request's
    // path was taken for the report's.
    EXPECT_FALSE(fs::exists(kunde / "Kundenblatt_4711.rpt"));

    // "Speichern unter..." writes another file, with ".rtf" added, and later saves go there.
    const fs::path copy = CaseFolder() / "Kopie";
    kvtest::WhenModal([&copy](QWidget* dialog) { kvtest::ChooseFile(dialog, QString::fromStdString(copy.string())); },
                      "QFileDialog");
    view->findChild<QAction*>("cmd57604")->trigger();
    // Typed after "Speichern unter...", so this word may turn up in the copy but not in the first
    // file.
    type(QStringLiteral("Kopie "));
    view->findChild<QAction*>("cmd57603")->trigger();
    EXPECT_TRUE(RtfText(CaseFolder() / "Kopie.rtf").startsWith("Kopie Gesprächsnotiz"));
    EXPECT_FALSE(RtfText(kunde / "Kundenblatt_4711.rtf").contains("Kopie"));

    // Closing an edited report asks: "Abbrechen" keeps it open, "Nein" lets the edit go.
    type(QStringLiteral("verworfen "));
    std::string seen;
    // The question names Kopie.rtf and not the report's first file, because the document now
    // belongs to the copy.
    kvtest::AnswerBox(QMessageBox::Cancel, &seen);
    sheet->GetFrame()->close();
    EXPECT_EQ(seen, "speichernFrage: Der Bericht Kopie.rtf wurde geändert.\n"
                    "Möchten Sie die Änderungen speichern?");
    EXPECT_TRUE(sheet->IsOpen());
    kvtest::AnswerBox(QMessageBox::No, &seen);
    // This time the close command of the report is used instead of the window's own button; it has
    // to ask the same question.
    view->findChild<QAction*>("cmd57602")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->OpenDocuments().empty(); }));
    EXPECT_FALSE(RtfText(CaseFolder() / "Kopie.rtf").contains("verworfen"));

    // "Ja" saves before the window goes.
    sheet = Open("Kundenblatt_4711.rpt");
    ASSERT_NE(sheet, nullptr);
    QTextCursor(sheet->GetView()->document()).insertText(QStringLiteral("behalten "));
    kvtest::AnswerBox(QMessageBox::Yes, &seen);
    sheet->GetFrame()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->OpenDocuments().empty(); }));
    // The window is gone by now, so the edit can be found only if it was saved before closing.
    EXPECT_TRUE(RtfText(kunde / "Kundenblatt_4711.rtf").startsWith("behalten "));
}

TEST_P(ReportWindowTest, AReportThatCannotBeMadeOpensNoWindowBesideAnOlderOne)
{
    fs::remove(install / "Vorlagen" / "Kundenblatt.rpt");
    // Stands for a report from an earlier day. It must neither be shown in place of the failed one
    // nor be changed.
    std::ofstream(kunde / "Kundenblatt_4711.rtf") << "{\\rtf1 alt}";
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    EXPECT_EQ(Open("Kundenblatt_4711.rpt"), nullptr);
    EXPECT_EQ(seen, "berichtBox: Vorlage konnte nicht geöffnet werden!");
    // The document is created before its report turns out to be impossible, so both it and its
    // window have to be gone again.
    EXPECT_TRUE(frame->OpenDocuments().empty());
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(FileBytes(kunde / "Kundenblatt_4711.rtf"), "{\\rtf1 alt}");
}

// Found by fuzzing: each malformed line of a template had a message box of its own.
TEST_P(ReportWindowTest, MalformedLinesOfATemplateGiveOneBoxAndTheReportStillOpens)
{
    std::string text = FileBytes(install / "Vorlagen" / "Kundenblatt.rpt");
    // Each line goes in before the last "}" and therefore behind those inserted earlier. They
    // stand in the order 1 to 200, still inside the RTF group.
    for (int i = 1; i <= 200; ++i)
        text.insert(text.rfind('}'), "#Fehlt" + std::to_string(i) + "$\n");
    std::ofstream(install / "Vorlagen" / "Kundenblatt.rpt", std::ios::binary) << text;

    // Collects the boxes that come up instead of waiting for one particular box, so that a second
    // one would be noticed.
    kvtest::ShownBoxes boxes;
    CReportDoc* sheet = Open("Kundenblatt_4711.rpt");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen.empty(); }));
    const std::string first = "berichtBox: In 200 Zeilen der Vorlage können Schlüsselwörter nicht ersetzt werden, die ersten 5:";
    EXPECT_EQ(boxes.seen.substr(0, first.size()), first) << boxes.seen;
    // The line number depends on the length of the shipped template, so it is counted: the line
    // breaks before "#Fehlt1$", plus one. The "$" in the search text keeps it from matching
    // "#Fehlt10$".
    EXPECT_NE(boxes.seen.find("Zeile " + std::to_string(std::count(text.begin(), text.begin() + text.find("#Fehlt1$"), '\n') + 1) +
                              ": Es gibt keinen Eintrag für das Schlüsselwort: FEHLT1\n"),
              std::string::npos)
        << boxes.seen;
    int named = 0;
    for (std::size_t at = boxes.seen.find("\nZeile "); at != std::string::npos; at = boxes.seen.find("\nZeile ", at + 1))
        ++named;
    // 200 lines fail, but only the first five are listed.
    EXPECT_EQ(named, 5) << boxes.seen;
    // The search starts behind the first character, where the only box begins; another hit would
    // be a second box.
    EXPECT_EQ(boxes.seen.find("berichtBox", 1), std::string::npos) << "one box:\n" << boxes.seen;
    EXPECT_TRUE(Shown(sheet).contains("Hans Meier")) << Shown(sheet).toStdString();
}

TEST_P(ReportWindowTest, ContractListMadeWithoutWindowIsPrintedOverADdeConversation)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    SReportOrder order;
    order.report = EReportRequest::VertragsListe;
    order.from = COleDateTime(2020, 1, 1, 0, 0, 0);
    order.to = COleDateTime(2100, 1, 1, 0, 0, 0);
    CString request;
    ASSERT_TRUE(BuildReportRequest(order, &request));
    // Makes the report and closes its document again, leaving the .rtf as the result that the
    // document program prints.
    static_cast<IDocumentFrame&>(*frame).OpenAndCloseDocument(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->OpenDocuments().empty(); }));
    const fs::path report = install / "Dokumente" / "Auswertungen" / "VertragsListe_01.01.2020_01.01.2100.rtf";
    ASSERT_TRUE(fs::exists(report));

    const QString pdf = QString::fromStdString((CaseFolder() / "drucker.pdf").string());
    // Has to be in place before the print command is executed, and lives until the PDF has been
    // read.
    CPrinterRedirect printer(pdf);
    StartDocumentProgram(report.string());
    // The command carries just the file name, without its folder. The document program knows the
    // report because it was started with the full path.
    const std::string command = DdePrintCommand(report.filename().string());
    {
        CDdeClient client;
        ASSERT_EQ(client.Connect("WinWord"), 1);
        EXPECT_EQ(client.Execute(command), 1);
        client.Disconnect();
    }
    // The whole record is compared, so an extra call, a wrong order or a failed step would show.
    EXPECT_EQ(CDocumentProgram::Instance().Conversation(),
              (std::vector<SDdeRecord>{{"Connect", "WinWord", DMLERR_NO_ERROR},
                                       {"Execute", command, DMLERR_NO_ERROR},
                                       {"Disconnect", "", DMLERR_NO_ERROR}}));
    const QString text = kvtest::PdfText(pdf);
    for (const char* wanted : {"Vertragsliste", "Meier, Hans", "V-101", "V-102", "V-103"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in\n" << text.toStdString();
}

// TEST_P only defines the tests; this creates the runs for the database engines.
KALVOR_INSTANTIATE_ENGINES(ReportWindowTest);

} // namespace
