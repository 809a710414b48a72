// Every window with handlers of leaving its fields, closed and destroyed with the focus in a field, on both
// engines: the contract editor, the sums, each line's dialog as the editor reaches it, the address dialogs,
// and the customer window's pages when the window around them is destroyed. The focus is put in one field
// of each kind the window has (an amount, a date, a choice list, another text; one with a handler of
// leaving it where there is one), the window closes without OK and with it, and the focus comes back to
// the field of the closed window before it is destroyed, as on a busy machine. Nothing may crash, and the
// destruction stores nothing: the tables read the same before and after it. And each line dialog that checks
// an amount when it is left cancels with a typo in it: "Abbrechen" closes without a box and stores nothing,
// while Tab to the next field still reports the typo.
#include "fixtures/ContractsFixture.h"

#include "gui/DateField.h"
#include "gui/NumberEdit.h"
#include "kalvor/addresses/PersonDlg.h"
#include "kalvor/customers/AdressdatenDlg.h"
#include "kalvor/customers/MitversichertePersonDlg.h"
#include "kalvor/personal/PersonalCommands.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <functional>
#include <string>

namespace {

using contractstest::S;

enum FieldKind { kAmount, kDate, kChoice, kText, kFieldKinds };

const char* KindName(int kind)
{
    static const char* const names[] = {"amount", "date", "choice list", "text"};
    return names[kind];
}

bool IsOfKind(QWidget* field, int kind)
{
    switch (kind) {
    case kAmount:
        return qobject_cast<CNumberEdit*>(field);
    case kDate:
        return qobject_cast<CDateField*>(field);
    case kChoice:
        return qobject_cast<QComboBox*>(field);
    default:
        // The edit inside an editable list belongs to the list.
        return qobject_cast<QLineEdit*>(field) && !qobject_cast<CNumberEdit*>(field) &&
               !qobject_cast<CDateField*>(field) && !qobject_cast<QComboBox*>(field->parentWidget());
    }
}

// A field of the kind that the user can reach in window, one with a handler of leaving it first; null when
// the window has none.
QWidget* FieldOfKind(QWidget* window, int kind)
{
    QWidget* found = nullptr;
    for (QWidget* field : window->findChildren<QWidget*>()) {
        if (!IsOfKind(field, kind) || !field->isVisibleTo(window) || !field->isEnabled() ||
            !(field->focusPolicy() & Qt::TabFocus))
            continue;
        if (field->findChild<QObject*>("leaveFilter", Qt::FindDirectChildrenOnly))
            return field;
        if (!found)
            found = field;
    }
    return found;
}

class ClosingDialogsTest : public contractstest::ContractsTest {
protected:
    // A window run modally: open starts it (and returns when it is destroyed); fill types what OK needs.
    struct SModal {
        const char* name;
        const char* modalClass;
        std::function<void()> open;
        const char* ok;
        std::function<void(QWidget*)> fill = {};
    };

    // Every row of the tables that these windows read and write, table by table.
    std::string Stored()
    {
        std::string rows;
        for (const char* table :
             {"Adressen", "Angehoerige", "Arbeitgeber", "Elementar", "Firmen", "Fonds", "Haftpflicht", "Hausrat",
              "KFZ_Vertrag", "Kapital", "Krankheit", "Kunden", "Kundeninfo", "Leben", "Mitversicherte", "Persadr",
              "Portfolios", "Rechtsschutz", "Rente", "Risiko", "Schutzbrief", "Unfall", "Vertragsdaten",
              "Wohngebaeude", "ZusatzVers", "Sys_Kundennummer"})
            rows += std::string(table) + ": " + Row(std::string("SELECT * FROM ") + table + " ORDER BY 1") + "\n";
        return rows;
    }

    // Runs the window once per kind of field and way of closing it.
    void CloseEachWay(const SModal& window)
    {
        for (int kind = 0; kind < kFieldKinds; ++kind)
            for (const bool ok : {false, true}) {
                SCOPED_TRACE(std::string(window.name) + ", focus in a " + KindName(kind) +
                             (ok ? ", OK" : ", without OK"));
                bool ran = false;
                bool closed = false;
                std::string beforeDestruction;
                kvtest::WhenModal(
                    [&](QWidget* modal) {
                        ran = true;
                        auto* dialog = static_cast<QDialog*>(modal);
                        kvtest::ShowActive(dialog);
                        if (ok && window.fill)
                            window.fill(dialog);
                        QWidget* field = FieldOfKind(dialog, kind);
                        if (!field) {
                            dialog->reject();
                            return;
                        }
                        kvtest::CloseWithLateFocus(field, [&] {
                            if (ok)
                                kvtest::Ui(dialog).Click(window.ok);
                            else
                                dialog->reject();
                        });
                        closed = !dialog->isVisible();
                        if (!closed)
                            dialog->reject();
                        beforeDestruction = Stored();
                    },
                    window.modalClass);
                window.open();
                ASSERT_TRUE(ran);
                if (closed)
                    EXPECT_EQ(Stored(), beforeDestruction);
            }
    }

    // The customer window's frame is destroyed and made anew, as the program's end and next start do.
    void RemakeFrame()
    {
        for (CDocument* open : frame->OpenDocuments())
            if (QMdiSubWindow* window = open->GetFrame())
                window->removeEventFilter(open);
        frame.reset();
        ProcessDeletes();
        frame = std::make_unique<CMainFrame>();
        list = new customerstest::RecordingKundenliste;
        frame->SetKundenlisteWidget(list);
        RegisterCustomerDocuments(*frame);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
};

TEST_P(ClosingDialogsTest, TheEditorTheSumsAndEachLineDialogCloseWithTheFocusInAnyField)
{
    RegisterPersonalParts();
    ASSERT_NE(OpenContracts(), nullptr);
    CloseEachWay({"contract editor", "CVersicherungsvertragDlg", [this] { kvtest::Click(PageButton("neu")); }, "ok",
                  [](QWidget* editor) {
                      Set(editor, "versnummer", QStringLiteral("CL-1"));
                      kvtest::Ui(editor).Choose("sparte", QStringLiteral("Rechtsschutzversicherung"));
                  }});
    CloseEachWay({"sums", "CSummenDlg", [this] { kvtest::Click(PageButton("summe")); }, "ok"});

    const int vtId = Contract("Vertragsnummer", "'L-1'");
    for (int lineCode = 1; lineCode <= 9; ++lineCode) {
        const std::string name = "line " + S(lineCode);
        CloseEachWay({name.c_str(), "CKalvorDialog",
                      [lineCode, vtId] {
                          SLineDetailsRequest request;
                          request.lineCode = lineCode;
                          request.vtId = vtId;
                          request.kdId = 1;
                          request.kundennr = "4711";
                          request.versnummer = "L-1";
                          request.premium = 99.5;
                          EXPECT_TRUE(linedialogs::Run(request));
                      },
                      "ok"});
    }
}

TEST_P(ClosingDialogsTest, TheAddressDialogsCloseWithTheFocusInAnyField)
{
    CloseEachWay({"Adressdaten", "CAdressdatenDlg",
                  [this] {
                      CAdressdatenDlg dialog(frame.get());
                      dialog.m_nPid = pid;
                      dialog.DoModal();
                  },
                  "ok"});
    CloseEachWay({"person", "CPersonDlg",
                  [this] {
                      CPersonDlg dialog(frame.get());
                      dialog.m_nPid = pid;
                      dialog.exec();
                  },
                  "ok"});
    const int vtId = Contract("Vertragsnummer", "'M-1'");
    CloseEachWay({"co-insured person", "CMitversichertePersonDlg",
                  [vtId] {
                      CMitversichertePersonDlg dialog;
                      dialog.iVtId = vtId;
                      dialog.m_strKundennr = "4711";
                      dialog.m_strVersnummer = "M-1";
                      dialog.DoModal();
                  },
                  "ok", [](QWidget* dialog) { Set(dialog, "nachname", QStringLiteral("Meier")); }});
}

TEST_P(ClosingDialogsTest, TheCustomerPagesLoseNothingWhenTheirWindowIsDestroyedWithTheFocusInAnyField)
{
    for (const int tab : {CKundenTabCtrl::kKundendaten, CKundenTabCtrl::kArbeitgeber, CKundenTabCtrl::kAngehoerige})
        for (int kind = 0; kind < kFieldKinds; ++kind) {
            SCOPED_TRACE("tab " + S(tab) + ", focus in a " + KindName(kind));
            document = Open(kdId, "Hans", "Meier", pid);
            ASSERT_NE(document, nullptr);
            ChooseTab(document, tab);
            ASSERT_EQ(ChosenTab(document), tab);
            QWidget* page = Tabs(document)->CurrentPage()->GetWindow();
            ASSERT_NE(page, nullptr);
            QWidget* field = FieldOfKind(page, kind);
            std::string before;
            if (field) {
                kvtest::CloseWithLateFocus(field, [this] { frame->hide(); });
                before = Stored();
            }
            RemakeFrame();
            if (field) {
                EXPECT_EQ(Stored(), before);
            }
        }
}

TEST_P(ClosingDialogsTest, EachLineDialogCancelsWithATypoInAnAmountThatIsCheckedWhenLeft)
{
    RegisterPersonalParts();
    const int vtId = Contract("Vertragsnummer", "'T-1'");
    // Per line, an amount whose leaving takes and checks the dialog's fields (lines 4 and 6 have none).
    const struct {
        int lineCode;
        const char* amount;
    } lines[] = {{1, "Beitrag1"},    {2, "hausratBeitrag"}, {3, "faBeitrag"},      {5, "grundBeitrag"},
                 {7, "beitragZusatz"}, {8, "gefahr1Euro"},  {9, "beitragVPAArzt"}};
    for (const auto& line : lines) {
        SCOPED_TRACE("line " + S(line.lineCode) + ", " + line.amount);
        bool ran = false;
        std::string before;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                ran = true;
                auto* dialog = static_cast<QDialog*>(modal);
                kvtest::ShowActive(dialog);
                before = Stored();
                auto* amount = kvtest::Child<QLineEdit>(dialog, line.amount);
                auto* cancel = kvtest::Child<QAbstractButton>(dialog, "cancel");
                if (!amount || !cancel) {
                    dialog->reject();
                    return;
                }
                kvtest::ShownBoxes boxes;
                kvtest::ReplaceText(amount, "12x");
                QTest::keyClick(amount, Qt::Key_Tab);
                // The box names the field where a label names it.
                EXPECT_TRUE(boxes.seen.starts_with("dataExchangeBox: ") &&
                            boxes.seen.ends_with("Bitte geben Sie eine Zahl ein.\n"))
                    << "Tab to the next field: " << boxes.seen;
                EXPECT_EQ(dialog->focusWidget(), amount);
                EXPECT_EQ(amount->text(), "12x");

                boxes.seen.clear();
                kvtest::Activate(amount);
                amount->setFocus(Qt::MouseFocusReason);
                // The press takes the focus from the amount before the click reaches the button.
                QTest::mouseClick(cancel, Qt::LeftButton);
                EXPECT_FALSE(dialog->isVisible());
                EXPECT_EQ(dialog->result(), QDialog::Rejected);
                EXPECT_EQ(boxes.seen, "");
                if (dialog->isVisible())
                    dialog->reject();
            },
            "CKalvorDialog");
        SLineDetailsRequest request;
        request.lineCode = line.lineCode;
        request.vtId = vtId;
        request.kdId = 1;
        request.kundennr = "4711";
        request.versnummer = "T-1";
        request.premium = 99.5;
        EXPECT_TRUE(linedialogs::Run(request));
        ASSERT_TRUE(ran);
        EXPECT_EQ(Stored(), before);
    }
}

KALVOR_INSTANTIATE_ENGINES(ClosingDialogsTest);

} // namespace
