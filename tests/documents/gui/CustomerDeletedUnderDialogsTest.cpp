// Another workstation deletes a customer while the dialogs that his window's pages open run, on both
// engines: the resubmission that the tab "Wiedervorlage" opens finds him gone at OK; the outgoing mail of
// the tab "Kundeninfo" and the resubmission, and the new person that each opens in turn, are open when
// another dialog of his says he is gone; the relatives' page finds him gone when it is left. The open dialogs end without the user,
// the customer's window closes once they have returned, the program goes on, and another customer's
// window stays as it was.
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/shell/AppEvents.h"

#include "fixtures/CustomerWindowFixture.h"
#include "fixtures/SecondWorkstation.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>

namespace {

constexpr const char* kKundeGeloescht =
    "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n";

class CustomerDeletedUnderDialogsTest : public customerstest::CustomerWindowTest {
protected:
    void SetUp() override
    {
        CustomerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterCustomerParts();
        RegisterDocumentParts();
        ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
        int otherPid = 0;
        const int otherKdId = Customer("Erna", "Andere", "4712", 0, &otherPid);
        CKalvorDoc* other = Open(otherKdId, "Erna", "Andere", otherPid);
        ASSERT_NE(other, nullptr);
        otherWindow = other->GetFrame();
    }

    void TearDown() override
    {
        workstation2.db.Close();
        CustomerWindowTest::TearDown();
    }

    void DeleteElsewhere()
    {
        CString unread;
        ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), kResultOk)
            << kvtest::Describe(workstation2.db);
    }

    // The customer's window on tab; act does there what ends with him found gone. Checks that the window
    // closes and the other stays, and which boxes came up.
    void WindowGoes(int tab, const std::function<void(CKalvorDoc*)>& act, const std::string& boxes)
    {
        int pid = 0;
        kdId = Customer("Hans", "Meier", "4711", 0, &pid);
        CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
        ASSERT_NE(document, nullptr);
        QPointer<QMdiSubWindow> window = document->GetFrame();
        ChooseTab(document, tab);
        kvtest::ShownBoxes shown;
        act(document);
        EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
        EXPECT_EQ(shown.seen, boxes);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_FALSE(otherWindow.isNull());
        EXPECT_EQ(otherWindow->windowTitle().toStdString(), "Andere, Erna");
    }

    // Runs inDialog in the modal dialog of class dialogClass that clicking button on the page opens; the
    // dialog must have ended without the user by the time the page's handler returns.
    void InPageDialog(CKalvorDoc* document, const char* page, const char* button, const char* dialogClass,
                      const std::function<void(QWidget*)>& inDialog)
    {
        bool opened = false;
        QPointer<QWidget> dialog;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                opened = true;
                dialog = modal;
                inDialog(modal);
            },
            dialogClass);
        kvtest::Click(kvtest::Child<QPushButton>(kvtest::Child<QWidget>(document->GetView(), page), button));
        EXPECT_TRUE(opened) << dialogClass;
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << dialogClass;
    }

    kvtest::SecondWorkstation workstation2;
    int kdId = -1;
    QPointer<QMdiSubWindow> otherWindow;
};

// The resubmission hides itself before it tells of the deletion; a loop turn after that (a box, a wait) must
// not close the window while the dialog's exec() still runs with its handler on the stack.
TEST_P(CustomerDeletedUnderDialogsTest, TheResubmissionsOkFindsTheCustomerGone)
{
    for (const bool loopTurn : {false, true}) {
        SCOPED_TRACE(loopTurn ? "a loop turn after the deletion is told" : "no loop turn");
        QPointer<QWidget> window;
        bool closedUnderIt = false;
        QMetaObject::Connection turn;
        WindowGoes(
            CKundenTabCtrl::kWiedervorlage,
            [&](CKalvorDoc* document) {
                window = document->GetFrame();
                // After the window's own handler of the news, which asks for its close.
                turn = QObject::connect(&AppEvents(), &CAppEvents::KundeAnderswoGeloescht, [&](int) {
                    if (!loopTurn)
                        return;
                    kvtest::TurnTheLoop();
                    closedUnderIt = window.isNull();
                });
                InPageDialog(document, "WiedervorlagenListeDlg", "neu", "CWiedervorlageDlg", [&](QWidget* dialog) {
                    kvtest::Click(kvtest::Child<QRadioButton>(dialog, "privat"));
                    kvtest::Ui(dialog).Choose("personen", "Meier, Hans");
                    kvtest::Ui(dialog).Type("stichwort", "Anruf");
                    DeleteElsewhere();
                    kvtest::Ui(dialog).Click("ok");
                });
            },
            kKundeGeloescht);
        QObject::disconnect(turn);
        EXPECT_FALSE(closedUnderIt) << "the window closed inside the dialog's exec()";
    }
}

// An outgoing letter typed for the customer while another workstation deletes him: nothing of it is stored.
TEST_P(CustomerDeletedUnderDialogsTest, TheOutgoingMailsOkFindsTheCustomerGone)
{
    WindowGoes(
        CKundenTabCtrl::kKundeninfo,
        [this](CKalvorDoc* document) {
            InPageDialog(document, "KundeninfoPage", "neu", "CPostausgangDlg", [this](QWidget* dialog) {
                kvtest::Ui(dialog).Type("stichwort", "Angebot");
                DeleteElsewhere();
                kvtest::Ui(dialog).Click("ok");
            });
        },
        kKundeGeloescht);
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Kundeninfo"), "0");
}

// Another dialog of the customer (a contract's, a resubmission's) says he is gone while a dialog of a page,
// or the new person that it opens in turn, is open.
TEST_P(CustomerDeletedUnderDialogsTest, APagesDialogAndTheOneItOpensEndWhenAnotherFindsTheCustomerGone)
{
    const struct {
        const char* name;
        int tab;
        const char* page;
        const char* dialog;
        bool withPerson; // the gone customer is found while the dialog's "Neue Person" is open
    } cases[] = {
        {"outgoing mail", CKundenTabCtrl::kKundeninfo, "KundeninfoPage", "CPostausgangDlg", false},
        {"new person in the outgoing mail", CKundenTabCtrl::kKundeninfo, "KundeninfoPage", "CPostausgangDlg", true},
        {"resubmission", CKundenTabCtrl::kWiedervorlage, "WiedervorlagenListeDlg", "CWiedervorlageDlg", false},
        {"new person in the resubmission", CKundenTabCtrl::kWiedervorlage, "WiedervorlagenListeDlg",
         "CWiedervorlageDlg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowGoes(
            c.tab,
            [&](CKalvorDoc* document) {
                InPageDialog(document, c.page, "neu", c.dialog, [&](QWidget* dialog) {
                    kvtest::Ui(dialog).Type("stichwort", "Brief");
                    const auto gone = [this] {
                        DeleteElsewhere();
                        emit AppEvents().KundeAnderswoGeloescht(kdId);
                    };
                    if (!c.withPerson) {
                        gone();
                        return;
                    }
                    bool opened = false;
                    kvtest::WhenModal(
                        [&](QWidget* person) {
                            opened = true;
                            gone();
                            EXPECT_TRUE(QTest::qWaitFor([person] { return !person->isVisible(); }));
                        },
                        "CPersonDlg");
                    kvtest::Ui(dialog).Click("neuePerson");
                    EXPECT_TRUE(opened);
                });
            },
            "");
        if (HasFatalFailure())
            return;
    }
}

TEST_P(CustomerDeletedUnderDialogsTest, TheRelativesPageFindsTheCustomerGoneWhenItIsLeft)
{
    WindowGoes(
        CKundenTabCtrl::kAngehoerige,
        [this](CKalvorDoc* document) {
            QWidget* page = kvtest::Child<QWidget>(document->GetView(), "AngehoerigePage");
            ASSERT_NE(page, nullptr);
            kvtest::Ui(page).Type("partnerVorname", "Erika").Leave("partnerVorname", "bank");
            DeleteElsewhere();
            ChooseTab(document, CKundenTabCtrl::kVertraege);
        },
        kKundeGeloescht);
}

KALVOR_INSTANTIATE_ENGINES(CustomerDeletedUnderDialogsTest);

} // namespace
