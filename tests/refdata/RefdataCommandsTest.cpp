// The reference data's menu commands: once the part is registered, each opens its own window (not a
// stand-in) with its caption, as a top-level dialog.
#include "kalvor/refdata/RefdataCommands.h"
#include "kalvor/shell/CommandRegistry.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QDialog>

namespace {

// Runs the registered commands one by one from a shared table of command, class and caption. Each
// command blocks in its modal dialog, so the WhenModal callback inspects the window and rejects
// it, which lets RunRegisteredCommand return.
class RefdataCommandsTest : public customerstest::CustomersTest {};

struct Case {
    unsigned int command;
    const char* className;
    const char* caption;
};
// The captions must match the windows letter for letter, unusual spellings included.
const Case kCases[] = {
    {32776, "CFirmenDlg", "Versicherunggesellschaften"},
    {32801, "CHierarchieStufenDlg", "Hierarchie Stufen"},
    {32777, "CProdukteDlg", "Produkte"},
    {32772, "CBetreuerDlg", "Betreuer"},
    {32783, "CArbeitsverhaeltnisseDlg", "Arbeitsverhältnisse"},
    {32773, "CKundenartenDlg", "Kundenarten"},
    {32774, "CNationalitaetenDlg", "Nationalitaeten"},
    {32784, "CVersicherungsstatiDlg", "Versicherrungsstati"},
    {32778, "CWaehrungDlg", "Währung"},
    {32790, "CAuswahlBetreuerDlg", "Auswahl Betreuer"},
};

TEST_P(RefdataCommandsTest, EachCommandOpensItsDialog)
{
    RegisterRefdataParts();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        QString window;
        QString caption;
        // A marker that is never dereferenced: the null expected below can then come only from the
        // callback, not from one that did not run.
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        kvtest::WhenModal([&](QWidget* modal) {
            // The meta object gives a class its own name just when it declares Q_OBJECT; otherwise
            // the base class's name appears here.
            window = QString::fromLatin1(modal->metaObject()->className());
            caption = modal->windowTitle();
            parent = modal->parentWidget();
            static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_TRUE(RunRegisteredCommand(c.command));
        EXPECT_EQ(window, c.className);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(parent, nullptr);
    }
}

TEST_P(RefdataCommandsTest, EachCommandsDialogStaysOnTheScreen)
{
    // The skip leaves the test before a command is run.
    if (!kvtest::OnTestScreen())
        GTEST_SKIP() << "runs on a configured screen";
    RegisterRefdataParts();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.className);
        kvtest::WhenModal([&](QWidget* modal) {
            kvtest::ExpectFitsScreen(modal);
            static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_TRUE(RunRegisteredCommand(c.command));
    }
}

KALVOR_INSTANTIATE_ENGINES(RefdataCommandsTest);

} // namespace
