// The ReadMe window and the customer frame: what the window shows from the installation folder, how it
// sits in the main window's area, that closing it ends the first start, and printing a document to PDF.
#include "gui/DocumentPrint.h"
#include "gui/RtfReader.h"
#include "kalvor/shell/ChildFrame.h"
#include "kalvor/shell/FirstStartFrame.h"
#include "kalvor/shell/ReadMeDlg.h"
#include "kalvor/shell/Settings.h"

#include "../ShellTestSupport.h"
#include "fixtures/GuiTest.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextEdit>

#include <memory>

namespace {

class ReadMeWindowTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        install = folder / "Kalvor";
        std::filesystem::create_directories(install);
        theSettings.Common.InstallDir = install.c_str();
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 800);
        area->show();
    }

    static void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QString Shown(CFirstStartFrame* frame)
    {
        return kvtest::Child<QTextEdit>(frame, "readme")->toPlainText();
    }

    std::filesystem::path install;
    std::unique_ptr<QMdiArea> area;
};

TEST_F(ReadMeWindowTest, ShowsTheWholeReadMeOfTheInstallationFolder)
{
    // Far larger than any read buffer: the end must arrive, and nothing after it.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252 {\\b Willkommen}\\par ";
    for (int line = 0; line < 4000; ++line)
        rtf += "Zeile " + std::to_string(line) + " f\\'fcr Kalvor\\par ";
    rtf += "Ende}";
    shelltest::WriteText(install / "ReadMe.rtf", rtf);

    CFirstStartFrame* frame = OpenReadMeWindow(area.get());
    const QString text = Shown(frame);
    EXPECT_TRUE(text.startsWith("Willkommen\nZeile 0 für Kalvor\n")) << text.left(80).toStdString();
    EXPECT_TRUE(text.endsWith("Zeile 3999 für Kalvor\nEnde")) << text.right(80).toStdString();
    EXPECT_TRUE(kvtest::Child<QTextEdit>(frame, "readme")->isReadOnly());
}

TEST_F(ReadMeWindowTest, MissingOrUnreadableFileLeavesTheWindowEmptyWithoutMessage)
{
    CFirstStartFrame* missing = OpenReadMeWindow(area.get());
    EXPECT_EQ(Shown(missing), "");

    // A folder of that name cannot be opened as a file, whatever rights the test runs with.
    std::filesystem::create_directories(install / "ReadMe.rtf");
    CFirstStartFrame* unreadable = OpenReadMeWindow(area.get());
    EXPECT_EQ(Shown(unreadable), "");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ReadMeWindowTest, OpensAtTheTopLeftWithItsFixedSizeAndNoMaximise)
{
    CFirstStartFrame* frame = OpenReadMeWindow(area.get());
    EXPECT_EQ(frame->windowTitle(), "ReadMe");
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(frame->size(), QSize(600, 700));
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(area->activeSubWindow(), frame);

    // The text control keeps its size inside the client area, scroll bars included.
    QWidget* dialog = frame->widget();
    ASSERT_NE(dialog, nullptr);
    const QRect control = kvtest::Child<QTextEdit>(frame, "readme")->geometry();
    EXPECT_TRUE(dialog->rect().contains(control)) << control.right() << " " << dialog->width();

    auto* customer = new CChildFrame;
    area->addSubWindow(customer);
    customer->show();
    EXPECT_EQ(customer->size(), QSize(590, 700));
    EXPECT_EQ(customer->minimumSize(), customer->maximumSize());
    EXPECT_FALSE(customer->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(ReadMeWindowTest, ClosingTheWindowOrTheProgramEndsTheFirstStart)
{
    for (const bool closeProgram : {false, true}) {
        SCOPED_TRACE(closeProgram ? "program closed" : "window closed");
        theSettings.Common.FirstStart = -1;
        QPointer<CFirstStartFrame> frame = OpenReadMeWindow(area.get());
        EXPECT_EQ(theSettings.Common.FirstStart, -1); // opening alone changes nothing

        if (closeProgram)
            area.reset();
        else
            frame->close();
        DeleteClosedWindows();
        EXPECT_TRUE(frame.isNull());
        EXPECT_EQ(theSettings.Common.FirstStart, 0);

        theSettings.Common.FirstStart = 5;
        LoadSettings();
        EXPECT_EQ(theSettings.Common.FirstStart, 0); // written to the store, not only the variable
    }
}

TEST_F(ReadMeWindowTest, AnEndOfTheFirstStartThatCannotBeStoredIsTold)
{
    // The store's folder is a regular file: no one can write the store, root included.
    shelltest::WriteText(folder / "blocked", "kein Ordner");
    const std::string store = (folder / "blocked" / "registry").string();
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    QPointer<CFirstStartFrame> frame = OpenReadMeWindow(area.get());
    QString shown;
    kvtest::WhenModal(
        [&shown](QWidget* modal) {
            shown = static_cast<QMessageBox*>(modal)->text();
            static_cast<QMessageBox*>(modal)->accept();
        },
        "QMessageBox");
    frame->close();
    DeleteClosedWindows();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(shown.contains(QString::fromStdString(store))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("beim nächsten Start wieder"))) << shown.toStdString();
}

// Laid out as the window shows it: the document's own empty blocks around a table take no room, the
// file's empty lines do.
TEST_F(ReadMeWindowTest, EmptyLinesNextToATableShowAndNoGapAboveALeadingTable)
{
    QTextDocument document;
    ReadRtf(R"({\rtf1 Vorher\par\par\trowd\cellx1000\intbl a\cell\row\pard\par Nachher\par})", document);
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const QRectF before = layout->blockBoundingRect(document.begin());
    const QRectF table = layout->frameBoundingRect(document.rootFrame()->childFrames().front());
    const QRectF after = layout->blockBoundingRect(document.lastBlock());
    EXPECT_EQ(document.lastBlock().text(), "Nachher");
    EXPECT_GE(table.top() - before.bottom(), before.height() / 2);
    EXPECT_GE(after.top() - table.bottom(), before.height() / 2);

    ReadRtf(R"({\rtf1\trowd\cellx1000\intbl a\cell\row})", document);
    EXPECT_LT(document.documentLayout()->frameBoundingRect(document.rootFrame()->childFrames().front()).top(),
              before.height() / 2);
}

TEST_F(ReadMeWindowTest, PdfExportWritesEveryPage)
{
    QByteArray rtf = "{\\rtf1\\ansi {\\b\\fs32 Bericht}\\par ";
    for (int line = 0; line < 300; ++line)
        rtf += "Zeile " + QByteArray::number(line) + "\\par ";
    rtf += "}";
    QTextDocument document;
    ReadRtf(rtf, document);

    const QString pdf = QString::fromStdString((folder / "bericht.pdf").string());
    ASSERT_TRUE(PrintDocumentToPdf(document, pdf));
    const std::string bytes = shelltest::ReadText(pdf.toStdString());
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    // 300 lines of 12 points need several A4 pages.
    size_t pages = 0;
    for (size_t at = bytes.find("/Type /Page\n"); at != std::string::npos; at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_GE(pages, 5u) << bytes.size();

    EXPECT_FALSE(PrintDocumentToPdf(document, QString::fromStdString((folder / "fehlt" / "bericht.pdf").string())));
}

} // namespace
