// The legal-expenses line on both engines: the clause boxes choose one cover (§ 29 only with § 26), the
// answer pairs keep to one answer, details of a prior insurance answer "Ja", "Nein" empties them; run
// through the registry as the contract editor runs it, the row holds the term's number and the editor's
// policy number, and the premium is not touched.
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/contracts/RechtsschutzversicherungDlg.h"

#include "fixtures/LineDialogsFixture.h"

#include <QApplication>
#include <QDialog>

#include <vector>

namespace {

using contractstest::LineDialogTest;

class RechtsschutzversicherungDlgTest : public LineDialogTest {
protected:
    static std::string Clauses(QWidget* dialog)
    {
        std::string shown;
        for (const char* box : {"para21", "para21a", "para26", "para29"})
            shown += Checked(dialog, box) ? '1' : '0';
        return shown;
    }
};

TEST_P(RechtsschutzversicherungDlgTest, ClauseBoxesChooseOneCoverAndParagraph29GoesWith26)
{
    const struct {
        std::vector<const char*> clicks;
        const char* clauses; // 21, 21a, 26, 29
    } cases[] = {
        {{"para21"}, "1000"},
        {{"para21", "para29"}, "0011"},
        {{"para29", "para26"}, "0011"},
        {{"para29", "para21a"}, "0100"},
        {{"para26", "para26"}, "0010"},
        {{"para29", "para29"}, "0011"},
        {{"para21a", "para21"}, "1000"},
    };
    for (const auto& c : cases) {
        CRechtsschutzversicherungDlg dialog;
        Open(dialog, Request(4, 5, "K-5", "RS-5"));
        for (const char* box : c.clicks)
            kvtest::Ui(&dialog).Click(box);
        EXPECT_EQ(Clauses(&dialog), c.clauses) << c.clicks.size() << " clicks ending on " << c.clicks.back();
    }
}

TEST_P(RechtsschutzversicherungDlgTest, AnswerPairsAndPriorInsuranceDetails)
{
    CRechtsschutzversicherungDlg dialog;
    Open(dialog, Request(4, 6, "K-6", "RS-6"));
    // Passing through an empty detail answers nothing; typing one answers "Ja".
    kvtest::Ui(&dialog).Leave("versGesell");
    EXPECT_FALSE(Checked(&dialog, "vorVersicherungJa"));
    kvtest::Ui(&dialog).Type("versGesell", "Alte Rechtsschutz AG").Leave("versGesell");
    EXPECT_TRUE(Checked(&dialog, "vorVersicherungJa"));
    kvtest::Ui(&dialog).Click("kuendAntrag");
    kvtest::Ui(&dialog).Click("kuendVers");
    EXPECT_FALSE(Checked(&dialog, "kuendAntrag"));
    EXPECT_TRUE(Checked(&dialog, "kuendVers"));
    kvtest::Ui(&dialog).Click("kuendVers");
    EXPECT_FALSE(Checked(&dialog, "kuendAntrag")) << "clearing one leaves the other as it was";
    EXPECT_FALSE(Checked(&dialog, "kuendVers"));
    kvtest::Ui(&dialog).Click("kuendAntrag");
    kvtest::Ui(&dialog).Type("versumfang", "Privat").Leave("versumfang");
    kvtest::Ui(&dialog).Type("kuendversNr", "ALT-1").Leave("kuendversNr");

    // "Nein" empties the details and the cancellation; a second click leaves it set.
    kvtest::Ui(&dialog).Click("vorVersicherungNein");
    kvtest::Ui(&dialog).Click("vorVersicherungNein");
    EXPECT_TRUE(Checked(&dialog, "vorVersicherungNein"));
    EXPECT_FALSE(Checked(&dialog, "vorVersicherungJa"));
    for (const char* text : {"versumfang", "versGesell", "kuendversNr"})
        EXPECT_EQ(kvtest::Ui(&dialog).Text(text), "") << text;
    EXPECT_FALSE(Checked(&dialog, "kuendAntrag"));

    kvtest::Ui(&dialog).Type("kuendversNr", "ALT-2").Leave("kuendversNr");
    EXPECT_TRUE(Checked(&dialog, "vorVersicherungJa"));
    EXPECT_FALSE(Checked(&dialog, "vorVersicherungNein"));
    kvtest::Ui(&dialog).Click("vorVersicherungJa");
    EXPECT_TRUE(Checked(&dialog, "vorVersicherungJa"));
}

TEST_P(RechtsschutzversicherungDlgTest, RunThroughTheRegistryStoresTheRow)
{
    RegisterContractParts();
    ASSERT_TRUE(linedialogs::Has(4));
    SLineDetailsRequest request = Request(4, 12, "K-12", "RS-12");
    kvtest::WhenModal(
        [this](QWidget* modal) {
            kvtest::Ui(modal).Click("para29");
            kvtest::Ui(modal).Type("laufzeit", "3 Jahre").Leave("laufzeit");
            kvtest::Ui(modal).Click("vorVersicherungNein");
            kvtest::Ui(modal).Click("ok");
        },
        "CRechtsschutzversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 99.5);
    EXPECT_EQ(Stored("Rechtsschutz",
                     "Kundennr, Vernummer, Para21, Para21a, Para26, Para29, Laufzeit, VorVersicherungJa, "
                     "VorVersicherungNein, Versumfang, KuendAntrag",
                     12),
              "K-12|RS-12|0|0|1|1|3|0|1|<NULL>|0");

    // Opened again after the editor changed the policy number: the editor's is shown and written; an
    // emptied term is stored as 0.
    request = Request(4, 12, "K-12", "RS-12-neu");
    kvtest::WhenModal(
        [this](QWidget* modal) {
            EXPECT_EQ(kvtest::Ui(modal).Text("laufzeit"), "3");
            EXPECT_EQ(kvtest::Ui(modal).Text("versnummer"), "RS-12-neu");
            kvtest::Ui(modal).Type("laufzeit", "").Leave("laufzeit");
            kvtest::Ui(modal).Click("ok");
        },
        "CRechtsschutzversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_EQ(Count("Rechtsschutz"), "1");
    EXPECT_EQ(Stored("Rechtsschutz", "Vernummer, Laufzeit, Para29", 12), "RS-12-neu|0|1");
}

KALVOR_INSTANTIATE_ENGINES(RechtsschutzversicherungDlgTest);

} // namespace
