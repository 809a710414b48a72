// Printing an RTF report: without a dialog onto the default printer (a PDF file in tests), and through
// Qt's print dialog.
#include "gui/DocumentPrint.h"

#include "fixtures/GuiTest.h"
#include "fixtures/PdfText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

class DocumentPrint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString WriteFile(const QString& name, const QByteArray& content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A report of several pages: a heading, a table of contracts, a line on every row after it.
    QString ReportFile()
    {
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\qc{\\b\\fs32 Vertragsspiegel}\\par"
                         "\\pard Kunde: M\\'fcller, Hans\\par"
                         "\\trowd\\cellx3000\\cellx6000\\intbl VS-4711\\cell 120.00\\cell\\row"
                         "\\trowd\\cellx3000\\cellx6000\\intbl VS-4712\\cell 80.50\\cell\\row";
        for (int line = 1; line <= 120; ++line)
            rtf += "\\pard Zeile " + QByteArray::number(line) + "\\par";
        rtf += "\\pard Ende des Berichts}";
        return WriteFile(u"Vertragsspiegel_4711.rtf"_qs, rtf);
    }

    QTemporaryDir folder;
};

TEST_F(DocumentPrint, RtfFileWithoutDialogGoesToThePrinter)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    const QString pdf = folder.filePath(u"drucker.pdf"_qs);
    CPrinterRedirect printer(pdf);
    ASSERT_TRUE(IsPrinterAvailable());
    ASSERT_TRUE(PrintRtfFileDirect(ReportFile()));
    const QString text = kvtest::PdfText(pdf);
    for (const QString& expected : {u"Vertragsspiegel"_qs, u"Kunde: Müller, Hans"_qs, u"VS-4711"_qs, u"80.50"_qs,
                                    u"Zeile 120"_qs, u"Ende des Berichts"_qs})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    EXPECT_GE(text.count(u'\f'), 2) << "several pages";
}

// A product name longer than its column is printed whole: its column takes room from neighbours that
// have some to spare, and where there is none the table grows; a name of several words wraps between them.
TEST_F(DocumentPrint, LongWordsInNarrowColumnsArePrintedWhole)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    const QByteArray row = "\\trowd\\trgaph70\\cellx2150\\cellx4000\\cellx5550\\cellx6850\\intbl\\fs18 ";
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard Vertr\\'e4ge\\par";
    rtf += row + "VS-1\\cell Allsecur\\cell Hausratversicherung\\cell 01.02.2020\\cell\\row";
    rtf += row + "VS-2\\cell Allsecur\\cell Rechtsschutzversicherung Privat\\cell 01.02.2020\\cell\\row";
    // A table of its own whose columns are as narrow as the reader takes one: no neighbour has room to spare.
    rtf += "\\pard Weitere\\par\\trowd\\cellx150\\cellx300\\intbl\\fs18 Wohngeb\\'e4udeversicherung\\cell Unfallversicherung\\cell\\row";
    rtf += "\\pard Ende}";
    const QString pdf = folder.filePath(u"produkte.pdf"_qs);
    CPrinterRedirect printer(pdf);
    ASSERT_TRUE(PrintRtfFileDirect(WriteFile(u"Vertragsspiegel_1.rtf"_qs, rtf)));
    const QString text = kvtest::PdfText(pdf);
    for (const QString& expected : {u"Hausratversicherung"_qs, u"Rechtsschutzversicherung"_qs, u"Privat"_qs,
                                    u"Wohngebäudeversicherung"_qs, u"Unfallversicherung"_qs, u"01.02.2020"_qs})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
}

TEST_F(DocumentPrint, NothingIsPrintedWithoutPrinterOrReport)
{
    const QString pdf = folder.filePath(u"drucker.pdf"_qs);
    {
        CPrinterRedirect none{QString()};
        EXPECT_FALSE(IsPrinterAvailable());
        EXPECT_FALSE(PrintRtfFileDirect(ReportFile()));
    }
    CPrinterRedirect printer(pdf);
    EXPECT_FALSE(PrintRtfFileDirect(folder.filePath(u"fehlt.rtf"_qs)));
    EXPECT_FALSE(PrintRtfFileDirect(WriteFile(u"text.rtf"_qs, "kein RTF")));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(DocumentPrint, PrintDialogPrintsWhatItIsAcceptedWith)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    QTextDocument document;
    document.setPlainText(u"Provisionsliste\nSumme 20.00"_qs);
    const QString pdf = folder.filePath(u"dialog.pdf"_qs);
    CPrinterRedirect printer(pdf);

    kvtest::WhenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }, "QPrintDialog");
    EXPECT_FALSE(PrintDocumentWithDialog(document, nullptr));
    EXPECT_FALSE(QFileInfo::exists(pdf));

    kvtest::WhenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }, "QPrintDialog");
    ASSERT_TRUE(PrintDocumentWithDialog(document, nullptr));
    const QString text = kvtest::PdfText(pdf);
    EXPECT_TRUE(text.contains(u"Provisionsliste"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Summe 20.00"_qs)) << text.toStdString();
}

} // namespace
