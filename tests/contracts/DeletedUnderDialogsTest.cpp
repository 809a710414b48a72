// Another workstation deletes the customer, or only his contract, while dialogs of his window are open one
// above the other, on both engines: the contract editor (opened by double-click or "Neu"), the line dialog
// that its "Details zeigen" opens for each of the nine lines, and the dialogs that a line dialog opens in
// turn. The innermost dialog's OK finds the rows gone and says so. For a deleted customer, the dialogs
// below it then end without the user, innermost first, and his window closes once they have returned;
// the program goes on, and another customer's window stays as it was. For a deleted contract only, the
// window stays.
#include "fixtures/ContractsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/personal/PersonalCommands.h"
#include "kalvor/shell/AppEvents.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>

namespace {

using contractstest::S;

constexpr const char* kKundeGeloescht =
    "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n";
constexpr const char* kVertragGeloescht = "hinweisBox: Der Vertrag wurde inzwischen gelöscht.\n";

class DeletedUnderDialogsTest : public contractstest::ContractsTest {
protected:
    void SetUp() override
    {
        ContractsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterPersonalParts();
        RegisterCustomerParts(); // the co-insured person's dialog
        ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
        int otherPid = 0;
        otherKdId = Customer("Erna", "Andere", "4712", 0, &otherPid);
        other = Open(otherKdId, "Erna", "Andere", otherPid);
        ASSERT_NE(other, nullptr);
        otherWindow = other->GetFrame();
    }

    void TearDown() override
    {
        workstation2.db.Close();
        ContractsTest::TearDown();
    }

    // The newest contract of the customer: the one "Details zeigen" stored for "Neu".
    int NewestContract() { return std::stoi(Scalar("SELECT MAX(VtId) FROM Vertragsdaten WHERE KdId = " + S(kdId))); }

    // The second workstation deletes the customer with his contracts, or the contract vtId alone.
    void DeleteElsewhere(bool customer, int vtId)
    {
        if (customer) {
            CString unread;
            ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), kResultOk)
                << kvtest::Describe(workstation2.db);
        } else {
            ASSERT_EQ(CVertragsdatenService(workstation2.db).Delete(vtId), kResultOk) << kvtest::Describe(workstation2.db);
        }
    }

    // Runs the editor of the product through the page (double-click on a stored contract of it, or "Neu"),
    // "Details zeigen" in it, and inLine on the line dialog of class lineDialog. For a deleted customer the
    // editor must end without the user; else he cancels it. Then checks the windows and the boxes shown.
    void Nest(const char* produkt, bool neu, bool customerGone, const char* lineDialog,
              const std::function<void(QWidget* line)>& inLine, const std::string& boxes)
    {
        if (!neu)
            Contract("iSpId, Vertragsnummer", S(Produkt(produkt)) + ", 'V-1'");
        CFlexGrid* grid = OpenContracts();
        ASSERT_NE(grid, nullptr);
        QPointer<QMdiSubWindow> window = document->GetFrame();
        bool lineOpened = false;
        bool editorEnded = false;
        kvtest::ShownBoxes shown;
        kvtest::WhenModal(
            [&](QWidget* editor) {
                if (neu)
                    kvtest::Ui(editor).Choose("sparte", QString::fromUtf8(produkt));
                kvtest::WhenModal(
                    [&](QWidget* line) {
                        lineOpened = true;
                        inLine(line);
                    },
                    lineDialog);
                kvtest::Ui(editor).Click("details");
                if (customerGone)
                    editorEnded = QTest::qWaitFor([editor] { return !editor->isVisible(); });
                else if (editor->isVisible())
                    kvtest::Ui(editor).Click(goOn ? "ok" : "abbrechen");
            },
            "CVersicherungsvertragDlg");
        if (neu)
            kvtest::Click(PageButton("neu"));
        else
            DoubleClickCell(grid, 1, CVertraegePage::kNummer);
        EXPECT_TRUE(lineOpened);
        EXPECT_EQ(editorEnded, customerGone);
        if (customerGone) {
            EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
            document = nullptr;
        } else {
            ASSERT_FALSE(window.isNull());
            // The next round opens the window anew.
            EXPECT_TRUE(Close(document));
            document = nullptr;
        }
        EXPECT_EQ(shown.seen, boxes);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_FALSE(otherWindow.isNull());
        EXPECT_EQ(otherWindow->windowTitle().toStdString(), "Andere, Erna");
    }

    kvtest::SecondWorkstation workstation2;
    // After a deleted contract was told, the user goes on with OK at every level instead of cancelling.
    bool goOn = false;
    int otherKdId = -1;
    CKalvorDoc* other = nullptr;
    QPointer<QMdiSubWindow> otherWindow;
};

// The product of each of the nine lines and the class of its dialog.
const struct {
    const char* produkt;
    const char* dialog;
} kLines[] = {
    {"KFZ-Versicherung", "CKfzVersicherungDlg"},
    {"Hausratversicherung", "CHausratversicherungDlg"},
    {"Privathaftpflichtversicherung", "CHaftpflichtversicherungDlg"},
    {"Rechtsschutzversicherung", "CRechtsschutzversicherungDlg"},
    {"Wohngebäudeversicherung", "CWohngebaeudeDlg"},
    {"Schutzbrief", "CSchutzbriefDlg"},
    {"Kapitallebensversicherung", "CLebensversicherungDlg"},
    {"Unfallversicherung", "CUnfallversicherungDlg"},
    {"Krankenversicherung", "CKrankenversicherungDlg"},
};

TEST_P(DeletedUnderDialogsTest, TheLineDialogsOkUnderTheEditorEndsBothAndClosesTheWindow)
{
    for (const bool customerGone : {true, false})
        for (const bool neu : {false, true})
            for (const auto& line : kLines) {
                SCOPED_TRACE(std::string(line.produkt) + (neu ? ", Neu" : ", double-click") +
                             (customerGone ? ", customer deleted" : ", contract deleted"));
                Nest(
                    line.produkt, neu, customerGone, line.dialog,
                    [&](QWidget* dialog) {
                        DeleteElsewhere(customerGone, NewestContract());
                        kvtest::Ui(dialog).Click("ok");
                    },
                    customerGone ? kKundeGeloescht : kVertragGeloescht);
                if (HasFatalFailure())
                    return;
                // The next round finds a customer again.
                if (customerGone) {
                    int newPid = 0;
                    kdId = Customer("Hans", "Meier", "4711", 0, &newPid);
                    pid = newPid;
                }
            }
}

// A dialog that a line dialog opens finds the rows gone: for a deleted customer it tells the customer's
// sentence, and it, the line dialog and the editor end; for a deleted contract the first of them that
// finds it gone says so, and no other says it again.
TEST_P(DeletedUnderDialogsTest, ADialogOfTheLineDialogEndsAllThreeAndClosesTheWindow)
{
    Insert("Fonds", "iFoId", "Fonds", "'Aktien Welt'");
    const struct {
        const char* name;
        const char* produkt;
        const char* lineDialog;
        const char* button; // in the line dialog
        const char* subDialog;
        std::function<void(QWidget*)> fill; // before OK
        const char* ok;
    } subs[] = {
        {"life, co-insured person", "Kapitallebensversicherung", "CLebensversicherungDlg", "mitversichertePerson",
         "CMitversichertePersonDlg", [](QWidget* dialog) { kvtest::Ui(dialog).Type("vorname", "Maria"); }, "ok"},
        {"life, portfolio", "Kapitallebensversicherung", "CLebensversicherungDlg", "portfolio", "CPortfolioDlg",
         [](QWidget* dialog) {
             auto* list = kvtest::Child<QComboBox>(dialog, "fondsListe");
             list->setCurrentIndex(list->findText("Aktien Welt"));
             kvtest::ReplaceText(kvtest::Child<QLineEdit>(dialog, "anteil"), "40");
         },
         "uebernehmen"},
        {"life, riders", "Kapitallebensversicherung", "CLebensversicherungDlg", "zusatzVersicherungen",
         "CZusatzVersicherungenDlg", [](QWidget*) {}, "ok"},
        {"health, co-insured person", "Krankenversicherung", "CKrankenversicherungDlg", "detailsVPA",
         "CMitversichertePersonDlg", [](QWidget* dialog) { kvtest::Ui(dialog).Type("vorname", "Maria"); }, "ok"},
        {"motor, vehicle data", "KFZ-Versicherung", "CKfzVersicherungDlg", "fahrzeugdaten", "CFahrzeugdatenDlg",
         [](QWidget* dialog) { kvtest::Ui(dialog).Type("Hersteller", "Opel"); }, "ok"},
        {"building, add-on", "Wohngebäudeversicherung", "CWohngebaeudeDlg", "erweiterteElementar",
         "CElementarschadenDlg", [](QWidget*) {}, "ok"},
    };
    // The user who goes on with OK after a deleted contract was told hears of it once, whichever dialog told.
    const struct {
        bool customerGone;
        bool goOn;
    } rounds[] = {{true, false}, {false, false}, {false, true}};
    for (const auto& round : rounds)
        for (const auto& sub : subs) {
            const bool customerGone = round.customerGone;
            goOn = round.goOn;
            SCOPED_TRACE(std::string(sub.name) + (customerGone ? ", customer deleted" : ", contract deleted") +
                         (goOn ? ", OK at every level" : ""));
            bool subOpened = false;
            Nest(
                sub.produkt, false, customerGone, sub.lineDialog,
                [&](QWidget* line) {
                    kvtest::WhenModal(
                        [&](QWidget* dialog) {
                            subOpened = true;
                            sub.fill(dialog);
                            DeleteElsewhere(customerGone, NewestContract());
                            kvtest::Ui(dialog).Click(sub.ok);
                            // A dialog that stays open after a contract went is the user's to close.
                            if (!customerGone && dialog->isVisible())
                                static_cast<QDialog*>(dialog)->reject();
                        },
                        sub.subDialog);
                    kvtest::Ui(line).Click(sub.button);
                    if (customerGone) {
                        EXPECT_TRUE(QTest::qWaitFor([line] { return !line->isVisible(); }));
                    } else if (line->isVisible()) {
                        kvtest::Ui(line).Click(goOn ? "ok" : "cancel");
                    }
                },
                customerGone ? kKundeGeloescht : std::string(kVertragGeloescht));
            EXPECT_TRUE(subOpened);
            if (HasFatalFailure())
                return;
            if (customerGone) {
                int newPid = 0;
                kdId = Customer("Hans", "Meier", "4711", 0, &newPid);
                pid = newPid;
            }
        }
}

// The editor of a new contract finds the customer gone as it stores the contract: it hides itself before it
// tells of the deletion, and a loop turn after that (a box, a wait) must not close the window while the
// editor's exec() still runs with its handler on the stack.
TEST_P(DeletedUnderDialogsTest, ALoopTurnAfterTheEditorFoundTheCustomerGoneLeavesTheWindowUntilItReturns)
{
    ASSERT_NE(OpenContracts(), nullptr);
    QPointer<QMdiSubWindow> window = document->GetFrame();
    bool told = false;
    bool closedUnderIt = false;
    const QMetaObject::Connection turn = QObject::connect(&AppEvents(), &CAppEvents::KundeAnderswoGeloescht, [&](int) {
        told = true;
        kvtest::TurnTheLoop();
        closedUnderIt = window.isNull();
    });
    kvtest::ShownBoxes shown;
    kvtest::WhenModal(
        [&](QWidget* editor) {
            kvtest::Ui(editor).Choose("sparte", QStringLiteral("Hausratversicherung"));
            DeleteElsewhere(true, 0);
            kvtest::Ui(editor).Click("details");
        },
        "CVersicherungsvertragDlg");
    kvtest::Click(PageButton("neu"));
    QObject::disconnect(turn);
    EXPECT_TRUE(told);
    EXPECT_FALSE(closedUnderIt) << "the window closed inside the editor's exec()";
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
    document = nullptr;
    EXPECT_EQ(shown.seen, kKundeGeloescht);
    ASSERT_FALSE(otherWindow.isNull());
}

KALVOR_INSTANTIATE_ENGINES(DeletedUnderDialogsTest);

} // namespace
