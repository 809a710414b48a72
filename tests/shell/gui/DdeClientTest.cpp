// The DDE client and the document program behind it: a conversation prints a report's RTF file without a
// dialog (into a PDF file here), and everything else is refused with a DDE error.
#include "kalvor/shell/DdeClient.h"
#include "kalvor/shell/DocumentProgram.h"

#include "fixtures/GuiTest.h"
#include "fixtures/PdfText.h"
#include "gui/DocumentPrint.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>

// Checks a DDE print conversation from both ends: what the client gets back from each call, and
// what the document program recorded of it. The fixture writes a small RTF report into a temporary
// folder and resets the one shared program around each test. Tests then redirect the printer into
// a PDF, start the program with the report, connect, execute and disconnect, in that order. The
// program's state outlives each client object, so its records can be compared afterwards; a
// readable print of a record serves the failure messages.
void PrintTo(const SDdeRecord& record, std::ostream* out)
{
    *out << record.step << " " << record.text << " -> " << record.error;
}

namespace {

class DdeClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        CDocumentProgram::Instance().Reset();
        pdf = folder.filePath(QStringLiteral("drucker.pdf"));
        // \'fc is the ANSI byte for ü, so the cell M\'fcller has to come out of the PDF as
        // "Müller".
        report = Write("VertragsListe_0_0.rtf",
                       "{\\rtf1\\ansi{\\b Vertragsliste}\\par"
                       "\\trowd\\cellx3000\\cellx6000\\intbl VS-100\\cell M\\'fcller\\cell\\row"
                       "\\trowd\\cellx3000\\cellx6000\\intbl VS-200\\cell Schulz\\cell\\row}");
    }

    // Runs before the members are destroyed, so the program is reset while the report's folder
    // still exists.
    void TearDown() override { CDocumentProgram::Instance().Reset(); }

    // Returns the full path. The file is closed when the local QFile goes, so the content is on
    // disk before a caller uses it. EXPECT is used because ASSERT cannot return from a function
    // with a value.
    std::string Write(const char* name, const QByteArray& content)
    {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path.toStdString();
    }

    QTemporaryDir folder;
    QString pdf;
    std::string report;
};

TEST_F(DdeClient, ConversationPrintsTheReportAndEndsTheProgram)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    CPrinterRedirect printer(pdf);
    StartDocumentProgram(report);
    const std::string command = "[Activate \"VertragsListe_0_0.rtf\"][FilePrint 0][FileExit]";
    EXPECT_EQ(DdePrintCommand("VertragsListe_0_0.rtf"), command);
    {
        CDdeClient client;
        ASSERT_EQ(client.Connect("WinWord"), 1);
        EXPECT_EQ(client.Execute(command), 1);
        EXPECT_EQ(client.GetLastError(), DMLERR_NO_ERROR);
        client.Disconnect();
    }
    const QString text = kvtest::PdfText(pdf);
    for (const char* expected : {"Vertragsliste", "VS-100", "Müller", "VS-200", "Schulz"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in\n" << text.toStdString();
    // Compares the whole list, so an extra or reordered record fails too; destroying the client
    // after Disconnect must not add a fourth.
    EXPECT_EQ(CDocumentProgram::Instance().Conversation(),
              (std::vector<SDdeRecord>{{"Connect", "WinWord", DMLERR_NO_ERROR},
                                       {"Execute", command, DMLERR_NO_ERROR},
                                       {"Disconnect", "", DMLERR_NO_ERROR}}));

    // The program has quit: it answers again only after the next start.
    EXPECT_FALSE(CDocumentProgram::Instance().IsRunning());
    CDdeClient later;
    EXPECT_EQ(later.Connect("WinWord"), 0);
    EXPECT_EQ(later.GetLastError(), DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(DdeClient, OtherCommandsAreADdeErrorAndPrintNothing)
{
    CPrinterRedirect printer(pdf);
    StartDocumentProgram(report);
    // The file exists, so its refusal below is not due to a missing file.
    Write("Fremd.rtf", "{\\rtf1 fremd}");
    CDdeClient client;
    ASSERT_EQ(client.Connect("WinWord"), 1);
    // Each entry breaks one rule: another command, FilePrint with 1, no FileExit, a document the
    // program does not hold, a full path instead of the file name, and an empty command.
    for (const std::string& command : std::vector<std::string>{
             "[FileOpen \"VertragsListe_0_0.rtf\"]", "[Activate \"VertragsListe_0_0.rtf\"][FilePrint 1][FileExit]",
          "[Activate \"VertragsListe_0_0.rtf\"][FilePrint 0]", "[Activate \"Fremd.rtf\"][FilePrint 0][FileExit]",
          "[Activate \"" + report + "\"][FilePrint 0][FileExit]", ""}) {
        EXPECT_EQ(client.Execute(command), 0) << command;
        EXPECT_EQ(client.GetLastError(), DMLERR_NOTPROCESSED) << command;
    }
    // Has to come before the last Execute, which does print into this file.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(CDocumentProgram::Instance().IsRunning());
    // The program still holds the report; names are compared as Windows compares file names.
    EXPECT_EQ(client.Execute(DdePrintCommand("vertragsliste_0_0.RTF")), 1);
}

TEST_F(DdeClient, NoConversationWithoutPrinterProgramOrService)
{
    CDdeClient client;
    EXPECT_EQ(client.Execute(DdePrintCommand("VertragsListe_0_0.rtf")), 0) << "no conversation";
    {
        CPrinterRedirect printer(pdf);
        EXPECT_EQ(client.Connect("WinWord"), 0) << "program not started";
        StartDocumentProgram(report);
        EXPECT_EQ(client.Connect("Excel"), 0);
        EXPECT_EQ(client.ConnectTopic("WinWord", "VertragsListe_0_0.rtf"), 0);
        EXPECT_EQ(client.ConnectTopic("WINWORD", "System"), 1);
        client.Disconnect();
    }
    // An empty path stands for no printer. The earlier redirect has ended with its block, so the
    // two never overlap.
    CPrinterRedirect none{QString()};
    EXPECT_EQ(client.Connect("WinWord"), 0) << "no printer";
    EXPECT_EQ(client.GetLastError(), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(client.CreateStringHandle(""), 0u);
    EXPECT_EQ(client.CreateStringHandle("WinWord"), client.CreateStringHandle("winword"));
    // Only the one conversation that came about was sent anything.
    const auto& records = CDocumentProgram::Instance().Conversation();
    // Five connection attempts and one Disconnect make six: three refusals (0 to 2), the WINWORD
    // success (3), its Disconnect (4) and the attempt without a printer (5). The Execute without a
    // conversation leaves no record.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[4], (SDdeRecord{"Disconnect", "", DMLERR_NO_ERROR}));
}

TEST_F(DdeClient, PrintCommandSaysWhyNothingWasPrinted)
{
    {
        CPrinterRedirect none{QString()};
        kvtest::ShownBoxes boxes;
        EXPECT_FALSE(PrintInDocumentProgram(nullptr, report));
        EXPECT_EQ(boxes.seen, "ddePrintErrorBox: Es ist kein Standarddrucker eingerichtet.\n");
    }
    CPrinterRedirect printer(pdf);
    kvtest::ShownBoxes boxes;
    EXPECT_FALSE(PrintInDocumentProgram(nullptr, Write("Kaputt.rtf", "kein RTF")));
    EXPECT_EQ(boxes.seen, "ddePrintErrorBox: Die Anwendung konnte das Dokument nicht drucken.\n");
    // The recorder appends, so the first message must go before the successful print can be shown
    // to add none.
    boxes.seen.clear();
    EXPECT_TRUE(PrintInDocumentProgram(nullptr, report));
    EXPECT_EQ(boxes.seen, "");
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

} // namespace
