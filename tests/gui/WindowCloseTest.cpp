// The close of a window under its running dialogs, at the places where one more turn of the event loop
// used to run it too early or end a dialog for good: a dialog that hid itself before it asked for the
// close, a dialog whose initialisation shows a box while a close waits, and a box given over to its user.
#include "gui/DialogParts.h"
#include "gui/KalvorDialog.h"
#include "gui/WindowClose.h"

#include "fixtures/GuiTest.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Ends a dialog whose exec() did not return in time, so that the test fails instead of hanging.
class ExecGuard {
public:
    explicit ExecGuard(QDialog* dialog)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [dialog] {
            ADD_FAILURE() << "the exec() of " << dialog->metaObject()->className() << " did not return";
            dialog->setVisible(true);
            dialog->reject();
        });
        m_timer.start(20000);
    }

private:
    QTimer m_timer;
};

class WindowCloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWindowCloseWatch();
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        kvtest::ShowActive(window.get());
    }

    // Asks for the close of the window; it records whether the dialog had returned by then.
    void AskForTheClose(const bool& returned)
    {
        CloseAfterItsDialogs(window.get(), window.get(), [this, &returned] {
            closed = true;
            closedBeforeReturn = !returned;
        });
    }

    std::unique_ptr<QWidget> window;
    bool closed = false;
    bool closedBeforeReturn = false;
};

// The dialog that hid itself is still in its exec(), its handler on the stack: a loop turn after the
// request must not run the close there.
TEST_F(WindowCloseTest, ADialogThatHidItselfHoldsTheCloseUntilItsExecReturns)
{
    QDialog dialog(window.get());
    dialog.resize(300, 200);
    bool returned = false;
    kvtest::WhenModal(
        [&](QWidget*) {
            dialog.reject();
            AskForTheClose(returned);
            kvtest::TurnTheLoop();
            EXPECT_FALSE(closed) << "closed inside the exec() of the hidden dialog";
        },
        "QDialog");
    ExecGuard guard(&dialog);
    dialog.exec();
    returned = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed; }));
    EXPECT_FALSE(closedBeforeReturn);
}

// A dialog whose initialisation shows a box.
class BoxAtInit : public CKalvorDialog {
public:
    using CKalvorDialog::CKalvorDialog;

protected:
    void OnInitDialog() override
    {
        ShowNotice(this, "initBox", QMessageBox::Information, QStringLiteral("Hinweis"), QStringLiteral("Beim Öffnen"));
        // A loop turn after the box, still in the show.
        kvtest::TurnTheLoop();
    }
};

// Opened for the closing window after its first dialog was ended: the box of its initialisation is ended,
// then the dialog once its exec() has begun its loop, and the window closes after both returned. Every
// later dialog of the program opens as usual.
TEST_F(WindowCloseTest, ADialogWhoseInitialisationShowsABoxIsEndedOnceItsOwnLoopRuns)
{
    // The close must wait for the second dialog, which opens once the first was ended.
    bool secondReturned = false;
    QDialog first(window.get());
    first.resize(300, 200);
    kvtest::WhenModal([&](QWidget*) { AskForTheClose(secondReturned); }, "QDialog");
    first.exec();

    BoxAtInit second(window.get());
    ExecGuard guard(&second);
    EXPECT_EQ(second.exec(), QDialog::Rejected);
    secondReturned = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed; }));
    EXPECT_FALSE(closedBeforeReturn);

    // The program goes on: a box of another window waits for its user.
    QWidget other;
    kvtest::ShowActive(&other);
    bool answered = false;
    kvtest::WhenModal(
        [&answered](QWidget* box) {
            answered = true;
            kvtest::TurnTheLoop();
            EXPECT_TRUE(box->isVisible());
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        },
        "QMessageBox");
    EXPECT_EQ(Ask(&other, "frageBox", QMessageBox::Question, QStringLiteral("Weiter?"), QMessageBox::Yes | QMessageBox::No),
              QMessageBox::Yes);
    EXPECT_TRUE(answered);
}

// A box opened while the window's dialogs unwind (the lost connection's) keeps its buttons when given over to
// its user: the dialog below it is ended, the box is not, and its user's answer is the one it returns.
TEST_F(WindowCloseTest, ABoxKeptForItsUserKeepsItsButtonsWhileTheWindowCloses)
{
    QDialog dialog(window.get());
    dialog.resize(300, 200);
    bool returned = false;
    QAbstractButton* clicked = nullptr;
    kvtest::WhenModal(
        [&](QWidget*) {
            AskForTheClose(returned);
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Getrennt"),
                            QStringLiteral("Die Verbindung zur Datenbank wurde getrennt."),
                            QMessageBox::NoButton, nullptr);
            QPushButton* again = box.addButton(QStringLiteral("Erneut verbinden"), QMessageBox::AcceptRole);
            QPushButton* end = box.addButton(QStringLiteral("Beenden"), QMessageBox::DestructiveRole);
            box.setEscapeButton(again);
            KeepForItsUser(&box);
            kvtest::WhenModal(
                [&](QWidget* shown) {
                    // The close has ended the dialog below the box meanwhile.
                    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }));
                    kvtest::TurnTheLoop();
                    EXPECT_TRUE(shown->isVisible());
                    end->click();
                },
                "QMessageBox");
            box.exec();
            clicked = box.clickedButton();
            EXPECT_EQ(clicked, end);
            EXPECT_FALSE(closed);
        },
        "QDialog");
    ExecGuard guard(&dialog);
    dialog.exec();
    returned = true;
    EXPECT_NE(clicked, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed; }));
    EXPECT_FALSE(closedBeforeReturn);
}

} // namespace
