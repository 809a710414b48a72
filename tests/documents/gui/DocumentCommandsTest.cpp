// The correspondence's commands of the main frame: once the part is registered, each opens its own window
// (not a stand-in) with its caption, as a top-level dialog.
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/WindowRegistry.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QDialog>

#include <functional>

namespace {

class DocumentCommandsTest : public customerstest::CustomersTest {};

TEST_P(DocumentCommandsTest, EachCommandOpensItsDialog)
{
    struct Case {
        unsigned int command;
        const char* className;
        const char* caption;
    };
    const Case cases[] = {
        {1006, "CPostausgangsbuchDlg", "Postausgangsbuch"},
        {1715, "CAuswertungslistenDlg", "Auswertungslisten"},
    };
    RegisterCustomerParts();
    RegisterDocumentParts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QString window;
        QString caption;
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        kvtest::WhenModal([&](QWidget* modal) {
            window = QString::fromLatin1(modal->metaObject()->className());
            caption = modal->windowTitle();
            parent = modal->parentWidget();
            // Not reject(): Escape of the evaluation criteria shows the result list.
            static_cast<QDialog*>(modal)->done(QDialog::Rejected);
        });
        EXPECT_TRUE(RunRegisteredCommand(c.command));
        EXPECT_EQ(window, c.className);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(parent, nullptr);
    }
}

// The correspondence's windows a user opens most, on a laptop's screen: the outgoing-mail book and the
// evaluation, a new outgoing letter and a new resubmission.
TEST_P(DocumentCommandsTest, TheirDialogsStayOnTheScreen)
{
    if (!kvtest::OnTestScreen())
        GTEST_SKIP() << "runs on a configured screen";
    RegisterCustomerParts();
    RegisterDocumentParts();
    const struct {
        const char* className;
        std::function<void()> open;
    } windows[] = {
        {"CPostausgangsbuchDlg", [] { RunRegisteredCommand(1006); }},
        {"CAuswertungslistenDlg", [] { RunRegisteredCommand(1715); }},
        {"CPostausgangDlg", [] { RunDialog(PostausgangDlgRequest{}); }},
        {"CWiedervorlageDlg", [] { RunDialog(WiedervorlageDlgRequest{}); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.className);
        bool opened = false;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                opened = true;
                kvtest::ExpectFitsScreen(modal);
                static_cast<QDialog*>(modal)->done(QDialog::Rejected);
            },
            w.className);
        w.open();
        EXPECT_TRUE(opened);
    }
}

KALVOR_INSTANTIATE_ENGINES(DocumentCommandsTest);

} // namespace
