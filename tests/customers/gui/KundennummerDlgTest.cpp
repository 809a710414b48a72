// The counter dialog on both engines: it shows the counter, writes only a higher number, and writes
// nothing after any of its messages.
#include "kalvor/customers/CustomerNumbers.h"
#include "kalvor/customers/KundennummerDlg.h"

#include "fixtures/CustomerNumbersFixture.h"
#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each test seeds the counter row, opens a real CKundennummerDlg through Run and drives its fields
// and buttons from a callback while exec() blocks. It then compares the dialog's result, the
// message boxes and the counter in the database. Whatever answers a modal window has to be
// registered before the call that opens it, because that call returns only once the window is
// closed. Recorded boxes go into a vector owned by the test, so their number and texts can be
// checked afterwards.
struct Box {
    QString name, caption, text;
};

// Answers the next message box with its first button and records it.
void AnswerNextBox(std::vector<Box>& boxes)
{
    // The callback runs after this function has returned, so the vector held by reference must
    // still be alive when the box appears.
    kvtest::WhenModal(
        [&boxes](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Name, caption and text are copied before the click, since the click closes the box
            // and its owner may then destroy it.
            boxes.push_back({box->objectName(), box->windowTitle(), box->text()});
            box->buttons().first()->click();
        },
        "QMessageBox");
}

class KundennummerDlgTest : public customerstest::NumbersTest {
protected:
    // Runs the dialog and calls act once it is up; act ends it (OK or Abbrechen), or the dialog is
    // closed after act returned early. The dialog's result.
    int Run(const std::function<void(CKundennummerDlg&)>& act)
    {
        CKundennummerDlg dlg;
        // Registered before exec(), which does not return until the dialog has ended.
        kvtest::WhenModal(
            [&](QWidget*) {
                act(dlg);
                // A failed ASSERT inside act leaves only the lambda, with the dialog still open,
                // and exec() would then wait forever. The -1 differs from both Rejected (0) and
                // Accepted (1), so such a run cannot pass for a normal ending.
                if (dlg.isVisible())
                    dlg.done(-1);
            },
            "CKundennummerDlg");
        return dlg.exec();
    }

    static QLineEdit* Field(CKundennummerDlg& dlg, const char* name) { return kvtest::Child<QLineEdit>(&dlg, name); }
    static QPushButton* Button(CKundennummerDlg& dlg, const char* name)
    {
        return kvtest::Child<QPushButton>(&dlg, name);
    }
};

TEST_P(KundennummerDlgTest, ShowsTheCounterAndTheBlockEndOnlyOnTheMasterOverTheNetwork)
{
    // The stored block end is 2500 in every case, so whether it is shown depends on the mode and
    // not on the value. A counter of 0 is expected as an empty field.
    const struct {
        const char* mode;
        void (*set)();
        const char* counter;
        const char* shown;
        bool blockEndShown;
    } cases[] = {
        {"single database", &SetSingleDatabase, "1234", "1234", false},
        {"master over the network", &SetRemoteMaster, "1234", "1234", true},
        {"field copy", &SetFieldCopy, "1234", "1234", false},
        {"nothing handed out yet", &SetSingleDatabase, "0", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        c.set();
        SetCounter(std::string("Kundennummer = ") + c.counter + ", KundenMax = 2500");
        const int result = Run([&](CKundennummerDlg& dlg) {
            EXPECT_EQ(dlg.windowTitle(), "Kundennummer");
            EXPECT_EQ(kvtest::Child<QLabel>(&dlg, "labelKundennummer")->text(), "Letzte vergebene Kundennummer");
            EXPECT_EQ(Field(dlg, "kundennummer")->text(), c.shown);
            QLineEdit* blockEnd = Field(dlg, "kundenMax");
            // isVisible() is true only while the parent window is shown too, so this has to be
            // checked while the dialog is running.
            EXPECT_EQ(blockEnd->isVisible(), c.blockEndShown);
            EXPECT_EQ(kvtest::Child<QLabel>(&dlg, "labelKundenMax")->isVisible(), c.blockEndShown);
            EXPECT_FALSE(blockEnd->isEnabled());
            if (c.blockEndShown) {
                EXPECT_EQ(blockEnd->text(), "2500");
            }
            kvtest::Click(Button(dlg, "cancel"));
        });
        EXPECT_EQ(result, QDialog::Rejected);
        // Also covers the 0 case: the empty field must not find its way back into the counter on
        // cancel.
        EXPECT_EQ(Counter("Kundennummer"), c.counter);
    }
}

TEST_P(KundennummerDlgTest, OkWritesAHigherNumberAndLeavesTheBlockAlone)
{
    // In this mode the dialog shows the block end, so it has an old 2500 at hand when OK is
    // pressed.
    SetRemoteMaster();
    SetCounter("Kundennummer = 1234, KundenMax = 2500");
    const int result = Run([&](CKundennummerDlg& dlg) {
        kvtest::Ui(&dlg).Type("kundennummer", "2000");
        // A field copy's block reserved while the dialog is open.
        ASSERT_TRUE(raw.Exec("UPDATE Sys_Kundennummer SET KundenMax = 3000 WHERE KdId = 1"));
        kvtest::Click(Button(dlg, "ok"));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Counter("Kundennummer"), "2000");
    // Writing back the block end read at opening would turn 3000 into 2500 and lose the
    // reservation made meanwhile.
    EXPECT_EQ(Counter("KundenMax"), "3000");
}

TEST_P(KundennummerDlgTest, RefusedNumbersWriteNothingAndKeepTheDialogOpen)
{
    SetCounter("Kundennummer = 1234");
    // A value that is not a positive number stays in the field as typed, while a number that is
    // too low is replaced by the stored 1234. 1233 is the closest number below the counter.
    const struct {
        const char* typed;
        const char* box;
        const char* text;
        const char* fieldAfter;
    } cases[] = {
        {"0", "valueErrorBox", "Eingegebener Wert muss numerisch und > 0  sein", "0"},
        {"abc", "valueErrorBox", "Eingegebener Wert muss numerisch und > 0  sein", "abc"},
        {"-7", "valueErrorBox", "Eingegebener Wert muss numerisch und > 0  sein", "-7"},
        {"1000", "lowerNumberBox", "Achtung die angegebene Kundennummer ist kleiner als die bereits vergebene", "1234"},
        {"1233", "lowerNumberBox", "Achtung die angegebene Kundennummer ist kleiner als die bereits vergebene", "1234"},
    };
    // All cases share one dialog, so each also shows that it still works after the refusal before
    // it.
    const int result = Run([&](CKundennummerDlg& dlg) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            kvtest::Ui(&dlg).Type("kundennummer", c.typed);
            std::vector<Box> boxes;
            AnswerNextBox(boxes);
            kvtest::Click(Button(dlg, "ok"));
            // ASSERT rather than EXPECT, because the lines below read boxes[0].
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].name, c.box);
            EXPECT_EQ(boxes[0].caption, "FEHLER");
            EXPECT_EQ(boxes[0].text, c.text);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(Field(dlg, "kundennummer")->text(), c.fieldAfter);
            // Read while the dialog is still open, so a wrong write is reported under the case
            // that caused it.
            EXPECT_EQ(Counter("Kundennummer"), "1234");
        }
        kvtest::Click(Button(dlg, "cancel"));
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(Counter("Kundennummer"), "1234");
}

TEST_P(KundennummerDlgTest, LeavingTheFieldWarnsAtOnce)
{
    SetCounter("Kundennummer = 1234");
    Run([&](CKundennummerDlg& dlg) {
        // Qt delivers focus changes only within the active window; without this, leaving the field
        // would go unnoticed.
        kvtest::Activate(&dlg);
        QLineEdit* field = Field(dlg, "kundennummer");
        field->setFocus(Qt::TabFocusReason);
        kvtest::Ui(&dlg).Type("kundennummer", "1000");
        std::vector<Box> boxes;
        AnswerNextBox(boxes);
        // Focus moves to OK without a click, so the warning can only come from leaving the field.
        Button(dlg, "ok")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].name, "lowerNumberBox");
        EXPECT_EQ(field->text(), "1234");
        kvtest::Click(Button(dlg, "cancel"));
    });
    EXPECT_EQ(Counter("Kundennummer"), "1234");
}

TEST_P(KundennummerDlgTest, NumberHandedOutMeanwhileIsNotHandedOutAgain)
{
    SetCounter("Kundennummer = 1234");
    const int result = Run([&](CKundennummerDlg& dlg) {
        // Another workstation hands out six numbers while the dialog is open.
        for (int i = 0; i < 6; ++i) {
            AllocatedNumber number;
            ASSERT_EQ(AllocateCustomerNumber(admin, NumberCounter::Master, &number), 0);
        }
        // 1238 is above the 1234 read at opening but below the stored 1240. It is refused only if
        // OK compares with the current counter; accepting it would hand out 1239 and 1240 a second
        // time.
        kvtest::Ui(&dlg).Type("kundennummer", "1238");
        std::vector<Box> boxes;
        AnswerNextBox(boxes);
        kvtest::Click(Button(dlg, "ok"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].name, "lowerNumberBox");
        EXPECT_EQ(Field(dlg, "kundennummer")->text(), "1240");
        EXPECT_EQ(Counter("Kundennummer"), "1240");
        // 1300 is above 1240, so the same dialog accepts it after the refusal.
        kvtest::Ui(&dlg).Type("kundennummer", "1300");
        kvtest::Click(Button(dlg, "ok"));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Counter("Kundennummer"), "1300");
}

TEST_P(KundennummerDlgTest, UnreadableCounterIsNeverWritten)
{
    SetCounter("Kundennummer = 1234");
    // The counter can no longer be read, but its column could still be written.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Sys_Kundennummer DROP COLUMN KundenMax")) << raw.LastError();
    std::vector<Box> boxes;
    // Registered before Run, because the error box comes up while the dialog is opening: act
    // already finds it recorded.
    AnswerNextBox(boxes);
    const int result = Run([&](CKundennummerDlg& dlg) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].name, "tableErrorBox");
        EXPECT_TRUE(boxes[0].text.endsWith("Tabelle: Sys_Kundennummer")) << boxes[0].text.toStdString();
        EXPECT_EQ(Field(dlg, "kundennummer")->text(), "");
        EXPECT_FALSE(Button(dlg, "ok")->isEnabled());
        // Typing a valid number must not enable OK again, since there is no known counter to
        // compare it with.
        kvtest::Ui(&dlg).Type("kundennummer", "5000");
        EXPECT_FALSE(Button(dlg, "ok")->isEnabled()) << "a typed number does not open OK";
        kvtest::Click(Button(dlg, "cancel"));
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Only KundenMax was dropped, so the number itself can still be read here to show that it is
    // unchanged.
    EXPECT_EQ(Counter("Kundennummer"), "1234");
}

// TEST_P only defines parameterised bodies; they run through this instantiation.
KALVOR_INSTANTIATE_ENGINES(KundennummerDlgTest);

} // namespace
