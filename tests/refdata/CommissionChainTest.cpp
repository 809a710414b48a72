// The commission chain walked through the windows on both engines, reading the database after each step:
// a level from the menu, a product with its value for that level, an adviser of that level made of a
// person, a customer of his in the customer window, the customer's contract stored by the contract editor
// (which gives it the customer's adviser), and a commission record of that contract computed, stored,
// reopened, paid out and deleted; then the
// product kept while the contract has it, and the level deleted only when every question is answered "Ja".
#include "kalvor/contracts/VersicherungsvertragDlg.h"
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/customers/KundenTabCtrl.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/refdata/ProvisionDlg.h"
#include "kalvor/refdata/RefdataCommands.h"
#include "kalvor/shell/CommandRegistry.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Button = QMessageBox::StandardButton;
using Texts = std::vector<std::string>;

constexpr unsigned kHierarchieStufen = 32801;
constexpr unsigned kBetreuer = 32772;
constexpr unsigned kProdukte = 32777;

class CommissionChainTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        RegisterRefdataParts();
        RegisterCustomerParts(); // the person dialog that the advisers' dialog opens
    }

    static std::string S(int value) { return std::to_string(value); }

    static Texts Entries(QWidget* dialog, const char* name)
    {
        Texts entries;
        if (auto* list = dialog->findChild<QListWidget*>(name)) {
            for (int row = 0; row < list->count(); ++row)
                entries.push_back(list->item(row)->text().toStdString());
        } else if (auto* combo = dialog->findChild<QComboBox*>(name)) {
            for (int row = 0; row < combo->count(); ++row)
                entries.push_back(combo->itemText(row).toStdString());
        }
        return entries;
    }

    // Runs the menu command and drives the dialog it opens; a command that opens no dialog of that class
    // fails the test.
    static void Menu(unsigned command, const char* dialogClass, const std::function<void(QWidget* dialog)>& steps)
    {
        bool opened = false;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                opened = true;
                steps(modal);
                if (modal->isVisible())
                    static_cast<QDialog*>(modal)->reject();
            },
            dialogClass);
        EXPECT_TRUE(RunRegisteredCommand(command));
        EXPECT_TRUE(opened) << dialogClass;
    }

    // Answers the next message boxes in turn and records each as "object name: text".
    static void Answer(std::vector<Button> buttons, Texts* seen)
    {
        if (buttons.empty())
            return;
        kvtest::WhenModal(
            [buttons, seen](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                seen->push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
                Answer(std::vector<Button>(buttons.begin() + 1, buttons.end()), seen);
                box->button(buttons.front())->click();
            },
            "QMessageBox");
    }

    // Answers the next person dialog with the names typed into it (an empty one left alone), then "OK".
    static void AnswerPersonDialog(const QString& vorname, const QString& nachname)
    {
        kvtest::WhenModal(
            [vorname, nachname](QWidget* person) {
                kvtest::Ui ui(person);
                if (!vorname.isEmpty())
                    ui.Type("vorname", vorname).Leave("vorname", "eMail");
                if (!nachname.isEmpty())
                    ui.Type("nachname", nachname).Leave("nachname", "eMail");
                ui.Click("ok");
            },
            "CAdressdatenDlg");
    }

    // ---- The steps, each through its window. -----------------------------------------------------------

    // Extras - Hierarchie-Stufen: a new level of that name.
    int NewLevel(const QString& name)
    {
        Menu(kHierarchieStufen, "CHierarchieStufenDlg", [&](QWidget* dialog) {
            kvtest::Ui(dialog).Click("neu").Type("bezeichnung", name).Click("uebernehmen").Click("ok");
        });
        return Key("SELECT HrId FROM Hierarchien WHERE Bezeichnung = '" + name.toStdString() + "'");
    }

    // Extras - Produkte: a monthly household product of 5 percent with a reserve of 10 percent, and its
    // value 1.5 for the level given through "Neu..." of the level values.
    int NewProduct(const QString& name, const QString& level)
    {
        const QString line = name + QStringLiteral("====> Hausratversicherung");
        Menu(kProdukte, "CProdukteDlg", [&](QWidget* dialog) {
            kvtest::Ui ui(dialog);
            ui.Click("neuesProdukt").Type("produkt", name).Leave("produkt", "grundlagenText");
            ui.Choose("detailMaske", "Hausratversicherung")
                .Choose("zahlGrundlage", "monatlich")
                .Choose("einheit", "Prozent")
                .Type("provision", "5")
                .Type("stornoReserve", "10")
                .Click("uebernehmen");
            ui.Choose("produkte", line);
            kvtest::WhenModal(
                [&](QWidget* levels) {
                    kvtest::Ui(levels).Choose("hierarchien", level).Type("wert", "1,5").Click("uebernehmen");
                    kvtest::Ui(levels).Click("ok");
                },
                "CHierarchieStufenDlg");
            ui.Click("neuWert");
            EXPECT_EQ(Entries(dialog, "hierarchieWerte"), Texts{level.toStdString() + "====> 1.50"});
            ui.Click("ok");
        });
        return Key("SELECT iSpId FROM Produkte WHERE Produkt = '" + name.toStdString() + "'");
    }

    // Extras - Betreuer: the level chosen first is the new adviser's; he is made of a new person, then
    // renamed through the person dialog again.
    int NewAdviser(const QString& level, const QString& vorname, const QString& nachname, const QString& renamed)
    {
        Menu(kBetreuer, "CBetreuerDlg", [&](QWidget* dialog) {
            kvtest::Ui ui(dialog);
            ui.Choose("hierarchiestufen", level);
            AnswerPersonDialog(vorname, nachname);
            ui.Click("neu");
            const QString line = nachname + ", " + vorname + ": " + level;
            EXPECT_EQ(Entries(dialog, "betreuerListe"), Texts{line.toStdString()});

            ui.Choose("betreuerListe", line);
            AnswerPersonDialog(QString(), renamed);
            ui.Click("bearbeiten");
            EXPECT_EQ(Entries(dialog, "betreuerListe"), Texts{(renamed + ", " + vorname + ": " + level).toStdString()});
            ui.Click("ok");
        });
        return Key("SELECT BeId FROM Betreuer WHERE Name = '" + renamed.toStdString() + "'");
    }

    // File - New: a customer of that name whose adviser is chosen on the data page; the window stores
    // him when the first tab is left.
    int NewCustomer(const QString& nachname, const QString& betreuer)
    {
        const int kdId = InCustomerWindow(nachname, betreuer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return kdId;
    }
    int InCustomerWindow(const QString& nachname, const QString& betreuer)
    {
        CMainFrame frame;
        RegisterCustomerDocuments(frame);
        frame.show();
        kvtest::Activate(&frame);
        frame.OnFileNew();
        EXPECT_EQ(frame.OpenDocuments().size(), 1u);
        auto* document = frame.OpenDocuments().empty() ? nullptr : qobject_cast<CKalvorDoc*>(frame.OpenDocuments().back());
        if (document == nullptr)
            return 0;
        kvtest::Ui page(kvtest::Child<QWidget>(document->GetView(), "KundendatenPage"));
        page.Type("nachname", nachname).Leave("nachname", "beruf");
        page.Choose("betreuer", betreuer);
        document->GetView()->GetTabCtrl()->TabBar()->setCurrentIndex(CKundenTabCtrl::kVertraege);
        const int kdId = Key("SELECT KdId FROM Kunden WHERE pid = (SELECT pid FROM Persadr WHERE Nachname = '" +
                             nachname.toStdString() + "')");
        // The window goes with the frame, without asking.
        if (QMdiSubWindow* window = document->GetFrame())
            window->removeEventFilter(document);
        return kdId;
    }

    // A new contract of the customer in the contract editor, as his contract list opens it: the policy
    // number, the product and the net premium, stored by "OK".
    int NewContract(int kdId, const QString& nummer, const QString& produkt, const QString& netto)
    {
        CVersicherungsvertragDlg editor;
        editor.m_nKdId = kdId;
        editor.m_nVtId = -1;
        kvtest::ShowActive(&editor);
        kvtest::Ui ui(&editor);
        ui.Edit("versnummer")->setText(nummer);
        ui.Choose("sparte", produkt);
        ui.Type("netto", netto).Leave("netto", "bemerkung");
        ui.Click("ok");
        EXPECT_FALSE(editor.isVisible()) << "stored";
        return editor.m_nVtId;
    }

    // A new commission record of the adviser for the contract offered to him, computed for the term and
    // stored by "OK".
    int NewRecord(int beId, const std::string& vertrag, const QString& laufzeit)
    {
        CProvisionDlg dialog;
        dialog.m_nBeId = beId;
        kvtest::ShowActive(&dialog);
        kvtest::Ui ui(&dialog);
        EXPECT_EQ(Entries(&dialog, "vertrag"), Texts{vertrag});
        ui.Choose("vertrag", QString::fromStdString(vertrag));
        ui.Type("laufzeit", laufzeit).Leave("laufzeit", "auszahlung");
        ui.Click("ok");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.m_nPvId;
    }

    // Extras - Hierarchie-Stufen: "Löschen" on the level, the questions answered in turn; gives the
    // questions asked.
    Texts DeleteLevel(const QString& level, std::vector<Button> answers)
    {
        Texts seen;
        Menu(kHierarchieStufen, "CHierarchieStufenDlg", [&](QWidget* dialog) {
            kvtest::Ui ui(dialog);
            ui.Choose("hierarchien", level);
            Answer(answers, &seen);
            ui.Click("loeschen");
        });
        return seen;
    }

    // ---- Reading back. ---------------------------------------------------------------------------------

    // The key that the query gives, 0 when it gives none.
    int Key(const std::string& sql) { return std::atoi(Scalar(sql).c_str()); }

    // The stored amounts of a record: basis, gross, reserve, net, payout, open.
    std::vector<double> Amounts(int pvId)
    {
        std::vector<double> amounts;
        for (const char* column :
             {"BerGrundlage", "ProvBrutto", "StornoReserve", "ProvNetto", "Auszahlung", "RestBetrag"})
            amounts.push_back(std::atof(Scalar(std::string("SELECT ") + column + " FROM Provisionen WHERE PvId = " +
                                               S(pvId)).c_str()));
        return amounts;
    }

    // The shown amounts: gross, reserve, net, open.
    static Texts Shown(QWidget* dialog)
    {
        kvtest::Ui ui(dialog);
        return {ui.Text("provBrutto"), ui.Text("stornoReserve"), ui.Text("provNetto"), ui.Text("restBetrag")};
    }

    // How many rows of each table name the level.
    std::string Naming(int hrId)
    {
        const std::string where = " WHERE HrId = " + S(hrId);
        return "Hierarchien " + Count("Hierarchien" + where) + ", Betreuer " + Count("Betreuer" + where) +
               ", Provisionen " + Count("Provisionen" + where) + ", ProvWerte " + Count("ProvWerte" + where);
    }
};

TEST_P(CommissionChainTest, FromALevelToACommissionRecordAndTheLevelDeletedAgain)
{
    const int makler = NewLevel("Makler");
    ASSERT_GT(makler, 0);

    const int produkt = NewProduct("Hausrat Plus", "Makler");
    ASSERT_GT(produkt, 0);
    EXPECT_EQ(Row("SELECT iDtId, Provision, CAST(dividend * 100 AS INTEGER), CAST(multiplikator AS INTEGER), "
                  "CAST(StornoReserve * 100 AS INTEGER) FROM Produkte WHERE iSpId = " + S(produkt)),
              "2|Prozent|500|12|1000");
    EXPECT_EQ(Row("SELECT CAST(Wert * 100 AS INTEGER) FROM ProvWerte WHERE HrId = " + S(makler) +
                  " AND PrId = " + S(produkt)),
              "150");

    const int betreuer = NewAdviser("Makler", "Bernd", "Berater", QStringLiteral("Berater-Sommer"));
    ASSERT_GT(betreuer, 0);
    EXPECT_EQ(Row("SELECT HrId, Vorname, Name FROM Betreuer WHERE BeId = " + S(betreuer)),
              S(makler) + "|Bernd|Berater-Sommer")
        << "renamed, he keeps his level";
    EXPECT_EQ(Scalar("SELECT Nachname FROM Persadr WHERE pid = (SELECT pid FROM Betreuer WHERE BeId = " +
                     S(betreuer) + ")"),
              "Berater-Sommer");

    const int kunde = NewCustomer("Kundig", "Berater-Sommer ,Bernd");
    ASSERT_GT(kunde, 0);
    EXPECT_EQ(Scalar("SELECT BeId FROM Kunden WHERE KdId = " + S(kunde)), S(betreuer));
    const int vertrag = NewContract(kunde, "V-100", "Hausrat Plus", "100");
    ASSERT_GT(vertrag, 0);
    EXPECT_EQ(Row("SELECT KdId, BeId, iSpId FROM Vertragsdaten WHERE VtId = " + S(vertrag)),
              S(kunde) + "|" + S(betreuer) + "|" + S(produkt))
        << "the contract takes its customer's adviser";

    // 100 a month for twelve months at 5 percent, two years, at the level's 1.5.
    const int pvId = NewRecord(betreuer, "V-100", "2");
    ASSERT_GT(pvId, 0);
    EXPECT_EQ(Row("SELECT VtId, BtId, HrId, Laufzeit, Punkte FROM Provisionen WHERE PvId = " + S(pvId)),
              S(vertrag) + "|" + S(betreuer) + "|" + S(makler) + "|2|120");
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 180, 18, 162, 0, 180}));

    // Reopened after the contract's premium was raised: the record keeps the basis it was computed from,
    // also when it is written whole again.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 150 WHERE VtId = " + S(vertrag)))
        << raw.LastError();
    {
        CProvisionDlg dialog;
        dialog.m_nPvId = pvId;
        dialog.m_nBeId = betreuer;
        dialog.m_strBetreuer = "Berater-Sommer, Bernd";
        kvtest::ShowActive(&dialog);
        kvtest::Ui ui(&dialog);
        EXPECT_EQ(ui.Text("vertragsnummer"), "V-100");
        EXPECT_EQ(ui.Text("hierarchie"), "Makler");
        EXPECT_EQ(ui.Text("berGrundlage"), "100,00");
        EXPECT_EQ(ui.Text("laufzeit"), "2");
        EXPECT_EQ(Shown(&dialog), (Texts{"180,00", "18,00", "162,00", "180,00"}));
        ui.Leave("laufzeit", "auszahlung");
        EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 180, 18, 162, 0, 180}));

        ui.Type("auszahlung", "30").Leave("auszahlung", "laufzeit");
        EXPECT_EQ(ui.Text("restBetrag"), "150,00");
        EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 180, 18, 162, 30, 150}));

        ui.Click("loeschen");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Count("Provisionen"), "0");

    // The product stays, with its value, while the contract has it.
    Menu(kProdukte, "CProdukteDlg", [](QWidget* dialog) {
        kvtest::Ui ui(dialog);
        kvtest::ShownBoxes boxes;
        ui.Choose("produkte", "Hausrat Plus====> Hausratversicherung").Click("loeschen");
        EXPECT_EQ(boxes.seen, "fehlerBox: Dieses Produkt kann nicht gelöscht werden, es gibt noch Vertragsdaten mit "
                              "diesem Produkt\n");
        ui.Click("ok");
    });
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(produkt)), "1");
    EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(produkt)), "1");

    // A record of the level again, so that every question about it comes.
    ASSERT_GT(NewRecord(betreuer, "V-100", "1"), 0);
    const std::string used = "Hierarchien 1, Betreuer 1, Provisionen 1, ProvWerte 2"; // its own value and the product's
    ASSERT_EQ(Naming(makler), used);

    const std::string provisionen =
        "provisionenBox: Die Hierarchiestufe wird in der Provisionsabrechnung benutzt, soll sie dennoch gelöscht werden ?";
    EXPECT_EQ(DeleteLevel("Makler", {QMessageBox::No}), Texts{provisionen});
    EXPECT_EQ(Naming(makler), used) << "\"Nein\" to the first question changes nothing";

    EXPECT_EQ(DeleteLevel("Makler", {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}),
              (Texts{provisionen,
                     "betreuerBox: Die Hierarchiestufe wird von einem Betreuer benutzt, soll sie dennoch gelöscht "
                     "werden ?",
                     "provWerteBox: Soll die Hierarchiestufe aus den Provisionswerten gelöscht werden ?"}));
    EXPECT_EQ(Naming(makler), "Hierarchien 0, Betreuer 0, Provisionen 0, ProvWerte 0");
    EXPECT_EQ(Row("SELECT HrId, Name FROM Betreuer WHERE BeId = " + S(betreuer)), "-1|Berater-Sommer")
        << "the adviser stays, without a level";
    EXPECT_EQ(Count("Provisionen WHERE HrId = -1"), "1") << "and so does the record";
}

KALVOR_INSTANTIATE_ENGINES(CommissionChainTest);

} // namespace
