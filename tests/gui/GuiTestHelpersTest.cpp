// The window-test helpers themselves, each with the fault they must catch planted: a field the user cannot
// reach (hidden, disabled, or in a window an open modal box blocks) is refused with the reason and left as it
// was, a box that nobody answers fails at once instead of waiting for the suite's time limit, a modal
// window left open at a test's end is named and closed, and an answer asked for to a window that never
// opened fails the test that asked.
#include "fixtures/GuiTest.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class GuiTestHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setObjectName("fenster");
        auto* layout = new QVBoxLayout(&window);
        frame = new QFrame(&window);
        frame->setObjectName("rahmen");
        auto* inside = new QVBoxLayout(frame);
        edit = new QLineEdit(frame);
        edit->setObjectName("feld");
        inside->addWidget(edit);
        button = new QPushButton(QStringLiteral("Los"), &window);
        button->setObjectName("los");
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        combo = new QComboBox(&window);
        combo->setObjectName("liste");
        combo->addItems({QStringLiteral("eins"), QStringLiteral("zwei")});
        layout->addWidget(frame);
        layout->addWidget(button);
        layout->addWidget(combo);
        kvtest::ShowActive(&window);
    }

    // Each helper's way in, refused with "cannot <action> <name>: <why>", and nothing done.
    void ExpectEveryActionRefused(const std::string& why)
    {
        kvtest::Ui ui(&window);
        EXPECT_NONFATAL_FAILURE(ui.Type("feld", QStringLiteral("Text")), "cannot type into feld: " + why);
        EXPECT_NONFATAL_FAILURE(ui.Leave("feld", "los"), "cannot leave feld: " + why);
        EXPECT_NONFATAL_FAILURE(ui.Click("los"), "cannot click los: " + why);
        EXPECT_NONFATAL_FAILURE(ui.Choose("liste", QStringLiteral("zwei")), "cannot choose in liste: " + why);
        EXPECT_EQ(edit->text(), QString());
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(combo->currentIndex(), 0);
    }

    QWidget window;
    QFrame* frame = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QComboBox* combo = nullptr;
    int clicks = 0;
};

TEST_F(GuiTestHelpersTest, AFieldTheUserCannotReachIsRefusedWithTheReason)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Hinweis"), QStringLiteral("Bitte zuerst lesen"),
                    QMessageBox::Ok, &window);
    box.setObjectName("hinweisBox");
    const struct {
        const char* name;
        std::function<void()> plant;
        std::function<void()> undo;
        std::string whyFeld; // why the field; the others are refused likewise
        bool everyField;     // the button and the list too
    } cases[] = {
        {"a hidden frame", [&] { frame->hide(); }, [&] { frame->show(); }, "it lies in rahmen, which is hidden", false},
        {"a disabled frame", [&] { frame->setEnabled(false); }, [&] { frame->setEnabled(true); },
         "it lies in rahmen, which is disabled", false},
        {"an open modal box", [&] { box.setWindowModality(Qt::ApplicationModal); box.show(); }, [&] { box.hide(); },
         "its window fenster is blocked by the open box hinweisBox \"Bitte zuerst lesen\"", true},
        {"a box opened for the window", [&] { box.setWindowModality(Qt::WindowModal); box.show(); }, [&] { box.hide(); },
         "its window fenster is blocked by the open box hinweisBox \"Bitte zuerst lesen\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        if (c.everyField) {
            ExpectEveryActionRefused(c.whyFeld);
        } else {
            EXPECT_NONFATAL_FAILURE(kvtest::Ui(&window).Type("feld", QStringLiteral("Text")),
                                    "cannot type into feld: " + c.whyFeld);
            EXPECT_EQ(edit->text(), QString());
        }
        // Reading what a blocked window shows is no use of it.
        if (c.everyField)
            EXPECT_EQ(kvtest::Ui(&window).Text("feld"), "");
        c.undo();
        kvtest::Ui(&window).Type("feld", QStringLiteral("frei"));
        EXPECT_EQ(edit->text(), QStringLiteral("frei"));
        edit->clear();
    }
}

// The box's own buttons, and a window opened above the box, are the user's to use while it is open; a box
// opened for another window leaves this one free.
TEST_F(GuiTestHelpersTest, TheOpenBoxAndWhatItOpenedStayUsable)
{
    QWidget other;
    other.setObjectName("anderesFenster");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Weiter?"),
                    QMessageBox::Yes | QMessageBox::No, &other);
    box.setObjectName("frageBox");
    box.setWindowModality(Qt::WindowModal);
    other.show();
    box.show();
    kvtest::Ui(&window).Type("feld", QStringLiteral("frei"));
    EXPECT_EQ(edit->text(), QStringLiteral("frei"));
    box.hide();

    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QDialog above(&box);
    above.setObjectName("darueber");
    auto* field = new QLineEdit(&above);
    field->setObjectName("feldDarueber");
    above.show();
    kvtest::Ui(&above).Type("feldDarueber", QStringLiteral("oben"));
    EXPECT_EQ(field->text(), QStringLiteral("oben"));
    above.hide();
    kvtest::Click(box.button(QMessageBox::Yes));
    EXPECT_FALSE(box.isVisible());
}

// The way a test meets a box in earnest: the box runs its own loop, and the answer tries the window below.
TEST_F(GuiTestHelpersTest, AnAnswerThatTypesBelowTheBoxIsRefused)
{
    bool answered = false;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            EXPECT_NONFATAL_FAILURE(kvtest::Ui(&window).Type("feld", QStringLiteral("Text")),
                                    "blocked by the open box frageBox \"Sollen die Änderungen gespeichert werden?\"");
            kvtest::Click(static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes));
            answered = true;
        },
        "QMessageBox");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Sollen die Änderungen gespeichert werden?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.setObjectName("frageBox");
    EXPECT_EQ(box.exec(), QMessageBox::Yes);
    EXPECT_TRUE(answered);
    EXPECT_EQ(edit->text(), QString());
}

// A file dialog answered once it is the active window, its file name field with the focus, as on a busy
// machine: the toolkit's selectFile leaves the proposed name in the field then, and a test answering that
// way saved under the proposed name; ChooseFile takes the path.
TEST_F(GuiTestHelpersTest, AFileDialogTakesTheChosenPathAlsoOnceItIsActive)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFileDialog dialog(&window, QStringLiteral("Speichern unter"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QStringLiteral("vorschlag.rtf"));
    const QString copy = folder.filePath(QStringLiteral("kopie.rtf"));
    QString afterSelectFile;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            auto* files = static_cast<QFileDialog*>(modal);
            kvtest::Activate(files);
            files->selectFile(copy);
            afterSelectFile = files->selectedFiles().value(0);
            kvtest::ChooseFile(files, copy);
        },
        "QFileDialog");
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(afterSelectFile, folder.filePath(QStringLiteral("vorschlag.rtf")));
    EXPECT_EQ(dialog.selectedFiles(), QStringList{copy});
}

TEST_F(GuiTestHelpersTest, ABoxNobodyAnswersFailsAtOnceAndIsClosed)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Soll gespeichert werden?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.setObjectName("speichernBox");
    // Should the watch miss it: ended long before the suite's time limit, with a failure of another text.
    QTimer::singleShot(60000, &box, [&box] {
        ADD_FAILURE() << "still waiting";
        box.done(QMessageBox::Cancel);
    });
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = box.exec(), "nobody answers the box speichernBox \"Soll gespeichert werden?\"");
    // As the Escape key closes it.
    EXPECT_EQ(answer, QMessageBox::No);

    // A box answered by a filter of the test's own, a moment after it came up, is no failure.
    kvtest::ShownBoxes shown;
    QMessageBox told(QMessageBox::Information, QStringLiteral("Hinweis"), QStringLiteral("Gespeichert."),
                     QMessageBox::Ok, &window);
    told.setObjectName("gespeichertBox");
    EXPECT_EQ(told.exec(), QMessageBox::Ok);
    EXPECT_EQ(shown.seen, "gespeichertBox: Gespeichert.\n");
}

// A dialog of the program's own, opened modally, that nobody answers fails as a box does and is closed as
// the Escape key closes it; a window-modal one left open at the test's end is named too.
TEST_F(GuiTestHelpersTest, AModalDialogNobodyAnswersFailsAtOnceAndIsClosed)
{
    QDialog dialog(&window);
    dialog.setObjectName("terminDlg");
    dialog.setWindowTitle(QStringLiteral("Termin"));
    QTimer::singleShot(60000, &dialog, [&dialog] {
        ADD_FAILURE() << "still waiting";
        dialog.done(42);
    });
    int answer = 42;
    EXPECT_NONFATAL_FAILURE(answer = dialog.exec(), "nobody answers the modal window terminDlg \"Termin\"");
    EXPECT_EQ(answer, QDialog::Rejected);

    QDialog sheet(&window);
    sheet.setObjectName("blattDlg");
    sheet.setWindowTitle(QStringLiteral("Blatt"));
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_NONFATAL_FAILURE(kvtest::ExpectNoModalOpen(), "the modal window blattDlg \"Blatt\" is still open");
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(GuiTestHelpersTest, AModalWindowLeftOpenIsNamedAndClosed)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Achtung"),
                                             QStringLiteral("Nicht gespeichert"), QMessageBox::Ok, &window);
    box->setObjectName("offenBox");
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    EXPECT_NONFATAL_FAILURE(kvtest::ExpectNoModalOpen(),
                            "the modal window offenBox \"Nicht gespeichert\" is still open; it is closed");
    EXPECT_FALSE(box->isVisible());
    kvtest::ExpectNoModalOpen();
}

// The probes of the check at a test's end, run only by the test below in a program of their own (this one,
// started again), in this order, as the suite runs tests. kAskingLine is the line of the first one's ask.
constexpr int kAskingLine = __LINE__ + 4;

TEST(GuiTestAnswerProbe, DISABLED_AsksForAnAnswerToABoxThatNeverOpens)
{
    kvtest::WhenModal(
        [](QWidget* modal) {
            ADD_FAILURE() << "the answer of an earlier test took this box";
            kvtest::Click(static_cast<QMessageBox*>(modal)->button(QMessageBox::No));
        },
        "QMessageBox");
}

TEST(GuiTestAnswerProbe, DISABLED_AnswersABoxOfItsOwn)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Soll der Vorgang weitergehen?"),
                    QMessageBox::Yes | QMessageBox::No);
    kvtest::WhenModal([](QWidget* modal) { kvtest::Click(static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)); },
                      "QMessageBox");
    EXPECT_EQ(box.exec(), QMessageBox::Yes);
}

// A test that asks for an answer to a box that never opens fails itself, at its end, naming the line that
// asked; the next test neither fails for it nor meets the answer.
TEST(GuiTestHelpersAnswersTest, AnAnswerToABoxThatNeverOpensFailsTheTestThatAskedForIt)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GuiTestAnswerProbe.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(probe.waitForStarted());
    // Only when to give up: the probes take moments.
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        FAIL() << "the probe did not end: " << probe.readAll().toStdString();
    }
    const std::string output = probe.readAll().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_NE(probe.exitCode(), 0) << output;
    const auto at = [&output](const std::string& part) { return output.find(part); };
    const std::string asked = "GuiTestAnswerProbe.DISABLED_AsksForAnAnswerToABoxThatNeverOpens";
    const std::string next = "GuiTestAnswerProbe.DISABLED_AnswersABoxOfItsOwn";
    // The failure names the line that asked, and comes before the asking test's result.
    const std::size_t failure = at("GuiTestHelpersTest.cpp:" + std::to_string(kAskingLine) +
                                   ": Failure\nFailed\nno modal QMessageBox appeared before the test's end");
    ASSERT_NE(failure, std::string::npos) << output;
    EXPECT_LT(failure, at("[  FAILED  ] " + asked)) << output;
    EXPECT_LT(at("[ RUN      ] " + asked), failure) << output;
    EXPECT_NE(at("[       OK ] " + next), std::string::npos) << output;
    EXPECT_EQ(at("earlier test"), std::string::npos) << output;
}

} // namespace
