// A contract with its line's details on both engines, the whole way a user goes: the tab "Verträge" of the
// customer window, the contract editor and the line dialog the program registers for the product (no
// stand-ins). "Details zeigen" stores a new contract before its line dialog opens; what the line dialog
// stored is shown when the contract is edited again; the line dialog's "Löschen" removes its row; and
// deleting the contract on the page leaves no row of it in any table.
#include "fixtures/ContractsFixture.h"

#include "gui/DataExchange.h"
#include "kalvor/contracts/VersicherungsvertragDlg.h"
#include "kalvor/personal/PersonalCommands.h"

#include <QAbstractButton>

#include <functional>

namespace {

using contractstest::S;

class VertragDetailsTest : public contractstest::ContractsTest {
protected:
    static char Checked(QWidget* dialog, const char* box)
    {
        return kvtest::Child<QAbstractButton>(dialog, box)->isChecked() ? '1' : '0';
    }

    // Runs the contract editor that pressing the page's button, or double-clicking the grid, opens:
    // onEditor gets the editor, and "Details zeigen" in it runs onLine on the line dialog (of class
    // lineDialog) that it opens.
    void InEditor(const std::function<void()>& open, const std::function<void(QWidget*)>& onEditor)
    {
        kvtest::WhenModal([&onEditor](QWidget* editor) { onEditor(editor); }, "CVersicherungsvertragDlg");
        open();
    }
    static void Details(QWidget* editor, const char* lineDialog, const std::function<void(QWidget*)>& onLine)
    {
        bool opened = false;
        kvtest::WhenModal(
            [&opened, &onLine](QWidget* line) {
                opened = true;
                onLine(line);
            },
            lineDialog);
        kvtest::Ui(editor).Click("details");
        EXPECT_TRUE(opened) << lineDialog;
    }

    // The row of contract vtId in a line table: its columns, "|"-joined; "" when there is none.
    std::string LineRow(const std::string& table, const std::string& columns, int vtId)
    {
        return Row("SELECT " + columns + " FROM " + table + " WHERE iVtId = " + S(vtId));
    }
};

TEST_P(VertragDetailsTest, LineDetailsAreStoredShownAndDeletedThroughTheEditor)
{
    const struct {
        const char* produkt;
        const char* nummer; // the policy number typed into the editor
        const char* dialog;
        const char* table;
        const char* columns; // read back after the first OK
        std::function<void(QWidget*)> type;
        std::function<std::string(QWidget*)> shown;
        const char* stored;  // the columns' values after the first OK
        const char* shownAgain;
    } cases[] = {
        {"Rechtsschutzversicherung", "RS-1", "CRechtsschutzversicherungDlg", "Rechtsschutz",
         "Kundennr, Vernummer, Para26, Laufzeit, VersGesell, VorVersicherungJa",
         [](QWidget* line) {
             kvtest::Ui(line).Click("para26");
             kvtest::Ui(line).Type("laufzeit", "5 Jahre").Leave("laufzeit");
             kvtest::Ui(line).Type("versGesell", "Alte Rechtsschutz AG").Leave("versGesell");
         },
         [](QWidget* line) {
             const kvtest::Ui ui(line);
             return ui.Text("versnummer") + "|" + Checked(line, "para26") + "|" + ui.Text("laufzeit") + "|" +
                    ui.Text("versGesell") + "|" + Checked(line, "vorVersicherungJa");
         },
         "4711|RS-1|1|5|Alte Rechtsschutz AG|1", "RS-1|1|5|Alte Rechtsschutz AG|1"},
        {"Schutzbrief", "SB-1", "CSchutzbriefDlg", "Schutzbrief", "Kundennr, Vernummer, Standard, KennzSt, Fzeug",
         [](QWidget* line) {
             kvtest::Ui(line).Click("fzeug");
             kvtest::Ui(line).Type("kennzSt", "HH-K 14").Leave("kennzSt");
         },
         [](QWidget* line) {
             const kvtest::Ui ui(line);
             return ui.Text("versnummer") + "|" + Checked(line, "standard") + "|" + ui.Text("kennzSt") + "|" +
                    Checked(line, "fzeug");
         },
         "4711|SB-1|1|HH-K 14|1", "SB-1|1|HH-K 14|1"},
    };
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.produkt);
        const std::string nummer = c.nummer;

        // A new contract: "Details zeigen" stores it first, so the line dialog has its key and numbers.
        int vtId = -1;
        InEditor([this] { kvtest::Click(PageButton("neu")); },
                 [&](QWidget* editor) {
                     Set(editor, "versnummer", QString::fromStdString(nummer));
                     kvtest::Ui(editor).Choose("sparte", c.produkt);
                     Details(editor, c.dialog, [&](QWidget* line) {
                         EXPECT_EQ(kvtest::Ui(line).Text("kundennr") + " " + kvtest::Ui(line).Text("versnummer"),
                                   "4711 " + nummer);
                         EXPECT_FALSE(kvtest::Child<QWidget>(line, "loeschen")->isEnabled());
                         c.type(line);
                         kvtest::Ui(line).Click("ok");
                     });
                     vtId = static_cast<CVersicherungsvertragDlg*>(editor)->m_nVtId;
                     kvtest::Ui(editor).Click("ok");
                 });
        ASSERT_GT(vtId, 0);
        EXPECT_EQ(Vertrag(vtId, "KdId, Vertragsnummer"), S(kdId) + "|" + nummer);
        EXPECT_EQ(LineRow(c.table, c.columns, vtId), c.stored);

        // Edited again from the list: the line dialog shows what was stored, and its "Löschen" removes it.
        const auto edit = [&](const std::function<void(QWidget*)>& onLine) {
            InEditor(
                [&] {
                    long row = 1;
                    while (row < grid->Rows() && grid->TextMatrix(row, CVertraegePage::kKey).Str() != S(vtId))
                        ++row;
                    ASSERT_LT(row, grid->Rows()) << "contract " << vtId << " is not listed";
                    DoubleClickCell(grid, row, CVertraegePage::kNummer);
                },
                [&](QWidget* editor) {
                    Details(editor, c.dialog, onLine);
                    kvtest::Ui(editor).Click("ok");
                });
        };
        edit([&](QWidget* line) {
            EXPECT_EQ(c.shown(line), c.shownAgain);
            kvtest::Ui(line).Click("loeschen");
        });
        EXPECT_EQ(Count(std::string(c.table) + " WHERE iVtId = " + S(vtId)), "0");
        EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "1");

        // Stored once more, then the contract is deleted on the page: nothing of it stays.
        edit([&](QWidget* line) {
            EXPECT_EQ(kvtest::Ui(line).Text("versnummer"), nummer);
            c.type(line);
            kvtest::Ui(line).Click("ok");
        });
        ASSERT_EQ(Count(std::string(c.table) + " WHERE iVtId = " + S(vtId)), "1");
        ASSERT_EQ(grid->Rows(), 2);
        ClickCell(grid, 1, CVertraegePage::kBeginn);
        kvtest::Click(PageButton("loeschen"));
        EXPECT_EQ(LineRowCount(vtId), 0);
        EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "0");
        EXPECT_EQ(grid->Rows(), 1);
    }
}

// Every line is reached the same way: the product's line code picks the dialog registered for it, which
// gets the contract's numbers (and, but for life, its net premium) and gives the premium back after
// "Abbrechen" as it came; a new life contract has none yet, which replaces the typed one. The life kind
// follows the product's name.
TEST_P(VertragDetailsTest, EachProductOpensTheDialogOfItsLine)
{
    RegisterPersonalParts();
    const struct {
        const char* produkt;
        const char* dialog;
        const char* panel; // the life dialog's panel
        double netto;      // the editor's net premium afterwards
    } cases[] = {
        {"KFZ-Versicherung", "CKfzVersicherungDlg", nullptr, 100.0},
        {"Hausratversicherung", "CHausratversicherungDlg", nullptr, 100.0},
        {"Privathaftpflichtversicherung", "CHaftpflichtversicherungDlg", nullptr, 100.0},
        {"Rechtsschutzversicherung", "CRechtsschutzversicherungDlg", nullptr, 100.0},
        {"Wohngebäudeversicherung", "CWohngebaeudeDlg", nullptr, 100.0},
        {"Schutzbrief", "CSchutzbriefDlg", nullptr, 100.0},
        // The life line gets no premium: its total as loaded (none yet) replaces the net, also on Abbrechen.
        {"Kapitallebensversicherung", "CLebensversicherungDlg", "KapitalPanel", 0.0},
        {"Risikolebensversicherung", "CLebensversicherungDlg", "RisikoPanel", 0.0},
        {"Rentenversicherung", "CLebensversicherungDlg", "RentePanel", 0.0},
        {"Unfallversicherung", "CUnfallversicherungDlg", nullptr, 100.0},
        {"Krankenversicherung", "CKrankenversicherungDlg", nullptr, 100.0},
    };
    ASSERT_NE(OpenContracts(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.produkt);
        InEditor([this] { kvtest::Click(PageButton("neu")); },
                 [&](QWidget* editor) {
                     kvtest::Ui(editor).Choose("sparte", QString::fromUtf8(c.produkt));
                     Set(editor, "netto", QStringLiteral("100"));
                     Details(editor, c.dialog, [&c](QWidget* line) {
                         EXPECT_EQ(kvtest::Ui(line).Text("kundennr"), "4711");
                         EXPECT_EQ(kvtest::Ui(line).Text("versnummer").rfind("#4711#", 0), 0u)
                             << kvtest::Ui(line).Text("versnummer");
                         if (c.panel) {
                             EXPECT_NE(line->findChild<QWidget*>(c.panel), nullptr) << c.panel;
                         }
                         kvtest::Ui(line).Click("cancel");
                     });
                     EXPECT_EQ(kvtest::Ui(editor).Edit("netto")->text(), AmountText(c.netto));
                     EXPECT_EQ(kvtest::Ui(editor).Edit("brutto")->text(), AmountText(c.netto));
                     kvtest::Ui(editor).Click("abbrechen");
                 });
    }
}

// Household contents reckons a year's premium, the contract a premium per payment: its dialog of a monthly
// contract shows the year's premium, and the year's premium it computes comes back as the monthly one. The
// other lines take the premium as it is: the motor line shows the quarterly premium and, holding none (a
// cover ticked, no premium typed), hands back 0 like any premium; the life line's total and the health
// line's contributions come back whole.
TEST_P(VertragDetailsTest, OnlyTheHouseholdLineConvertsThePremiumOfTheYear)
{
    RegisterPersonalParts();
    const struct {
        const char* produkt;
        const char* zahlungsart;
        const char* typed;   // into "Beitrag Netto" before "Details zeigen"
        const char* dialog;
        const char* total;   // the line's total field
        const char* shown;   // in it as the dialog opens
        std::function<void(QWidget*)> type;
        double netto, brutto; // stored after OK in the editor
    } cases[] = {
        {"Hausratversicherung", "1/12", "123,45", "CHausratversicherungDlg", "gesamtPraemie", "1.481,40",
         [](QWidget* line) {
             kvtest::Ui(line).Type("hausratBeitrag", "1.500").Leave("hausratBeitrag");
             EXPECT_EQ(kvtest::Ui(line).Text("gesamtPraemie"), "1.500,00");
         },
         125.00, 148.75},
        {"Hausratversicherung", "1/12", "123,45", "CHausratversicherungDlg", "gesamtPraemie", "1.481,40",
         [](QWidget*) {}, 123.45, 146.91},
        {"KFZ-Versicherung", "1/4", "456,78", "CKfzVersicherungDlg", "Gesamtbeitrag", "456,78",
         [](QWidget* line) {
             kvtest::Ui(line).Click("Teilkasko");
             EXPECT_EQ(kvtest::Ui(line).Text("Gesamtbeitrag"), "0,00");
         },
         0.00, 0.00},
        {"Kapitallebensversicherung", "1/12", "", "CLebensversicherungDlg", "gesamtBeitrag", "0,00",
         [](QWidget* line) {
             // The endowment panel's premium; the total of the life line takes it at the save.
             kvtest::Ui(line).Type("beitrag", "100").Leave("beitrag");
         },
         100.00, 119.00},
        {"Krankenversicherung", "1/12", "", "CKrankenversicherungDlg", "gesamtBeitrag", "0,00",
         [](QWidget* line) {
             kvtest::Ui(line).Type("beitragVPAArzt", "250").Leave("beitragVPAArzt");
             kvtest::Ui(line).Type("beitragVPBKur", "50").Leave("beitragVPBKur");
             EXPECT_EQ(kvtest::Ui(line).Text("gesamtBeitrag"), "300,00");
         },
         300.00, 357.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.produkt) + " " + c.typed);
        const int vtId = Insert("Vertragsdaten", "VtId", "KdId, Vertragsnummer, iSpId, Zahlungsart, Steuer",
                                S(kdId) + ", 'P-1', " + S(Produkt(c.produkt)) + ", '" + c.zahlungsart + "', 19");
        CVersicherungsvertragDlg editor;
        editor.m_nKdId = kdId;
        editor.m_nVtId = vtId;
        kvtest::ShowActive(&editor);
        Set(&editor, "netto", QString::fromUtf8(c.typed));
        Details(&editor, c.dialog, [&c](QWidget* line) {
            EXPECT_EQ(kvtest::Ui(line).Text(c.total), c.shown);
            c.type(line);
            kvtest::Ui(line).Click("ok");
        });
        kvtest::Ui(&editor).Click("ok");
        EXPECT_DOUBLE_EQ(QString::fromStdString(Vertrag(vtId, "Versicherungsbeitrag")).toDouble(), c.netto);
        EXPECT_DOUBLE_EQ(QString::fromStdString(Vertrag(vtId, "Brutto")).toDouble(), c.brutto);
    }
}

KALVOR_INSTANTIATE_ENGINES(VertragDetailsTest);

} // namespace
