// The health line on both engines: the name text of a person slot, the slots filled and emptied through
// the co-insured person's dialog, the total of the sixteen contributions, the applicant taken from the
// customer's person, and "Löschen" taking the co-insured persons with the row, or nothing when it fails.
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/personal/KrankenversicherungDlg.h"
#include "kalvor/personal/PersonalCommands.h"

#include "fixtures/LineDialogsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QMessageBox>

#include <cstdlib>
#include <string>

namespace {

using contractstest::LineDialogTest;

// Checks how a person's names are joined into one text and split again, then works the health
// dialog against the database. Dialogs are opened directly with a request, or through
// linedialogs::Run where the premium handed back matters; the fixture's Stored, Count and Scalar
// then read the rows behind the dialog's back. Rows are told apart by the contract number, so each
// test takes numbers of its own. A handler for a modal dialog or box is set before the click that
// opens it, because that click returns only when the modal has ended.
TEST(PersonNameTextTest, BuildAndSplit)
{
    struct SCase {
        SPersonNameParts names;
        const char* built;     // after the co-insured person's dialog
        const char* applicant; // from the customer's person
    };
    // The two texts part ways in two cases. A surname alone gives "/Meier" for a slot but
    // "//Meier" for the applicant, and a first name alone gives "Anna/" against "Anna". With no
    // names at all both are a single slash.
    const SCase built[] = {
        {{"Anna", "", "Meier"}, "Anna/Meier", "Anna/Meier"},
        {{"Anna", "Dr.", "Meier"}, "Anna/Dr./Meier", "Anna/Dr./Meier"},
        {{"", "", "Meier"}, "/Meier", "//Meier"},
        {{"", "", ""}, "/", "/"},
        {{"Anna", "", ""}, "Anna/", "Anna"},
    };
    for (const SCase& c : built) {
        SCOPED_TRACE(c.built);
        EXPECT_EQ(PersonNameText(c.names).toStdString(), c.built);
        EXPECT_EQ(ApplicantNameText(c.names).toStdString(), c.applicant);
    }

    struct SSplit {
        const char* text;
        SPersonNameParts names;
    };
    // Both spellings of a lone surname, "/Meier" and "//Meier", must lead back to the same names.
    // A text without a slash is taken as the surname, and one with two parts as first name and
    // surname, with no title between.
    const SSplit splits[] = {
        {"Anna/Meier", {"Anna", "", "Meier"}},
        {"Anna/Dr./Meier", {"Anna", "Dr.", "Meier"}},
        {"/Meier", {"", "", "Meier"}},
        {"//Meier", {"", "", "Meier"}},
        {"Meier", {"", "", "Meier"}},
        {"/", {"", "", ""}},
        {"", {"", "", ""}},
    };
    for (const SSplit& c : splits) {
        SCOPED_TRACE(c.text);
        const SPersonNameParts names = SplitPersonNameText(QString::fromUtf8(c.text));
        EXPECT_EQ(names.vorname, c.names.vorname);
        EXPECT_EQ(names.namenszusatz, c.names.namenszusatz);
        EXPECT_EQ(names.nachname, c.names.nachname);
    }
}

class KrankenversicherungDlgTest : public LineDialogTest {
protected:
    // The two texts end up in the columns Kundennr and Versnummer of the stored row.
    static SLineDetailsRequest HealthRequest(int vtId) { return Request(9, vtId, "K-9", "KV-9"); }

    // The bars keep empty fields visible: a person with only a surname reads "||Huber".
    static std::string Names(QWidget* modal)
    {
        const kvtest::Ui ui(modal);
        return ui.Text("vorname") + "|" + ui.Text("namenszusatz") + "|" + ui.Text("nachname");
    }
};

TEST_P(KrankenversicherungDlgTest, PersonSlotsLinkTheirCoInsuredRows)
{
    RegisterCustomerParts();
    CKrankenversicherungDlg dialog;
    Open(dialog, HealthRequest(80));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vonKrVPA"), "") << "no date is invented";
    kvtest::Ui(&dialog).Type("vorKrankVPA", "Alte Kasse").Leave("vorKrankVPA");
    // Day before month: this is the first of February, stored as 2003-02-01.
    kvtest::Ui(&dialog).Type("bisPfVPB", "1.2.2003").Leave("bisPfVPB");
    kvtest::Ui(&dialog).Type("nameVPA", "Anna/Dr./Meier").Leave("nameVPA");
    // Typed without a slash, so the co-insured person's dialog must receive it as the surname.
    kvtest::Ui(&dialog).Type("nameKind1", "Huber").Leave("nameKind1");

    // Each button stores the row first, then hands the slot's names over.
    std::string handed;
    kvtest::WhenModal(
        [&handed](QWidget* modal) {
            handed = Names(modal);
            kvtest::Ui(modal).Type("gelBeruf", "Koch").Leave("gelBeruf");
            kvtest::Ui(modal).Click("ok");
        },
        "CMitversichertePersonDlg");
    kvtest::Ui(&dialog).Click("detailsVPA");
    EXPECT_EQ(handed, "Anna|Dr.|Meier");
    // The health dialog has not been confirmed yet; the value is there because the click on the
    // details button stored the row.
    EXPECT_EQ(Stored("Krankheit", "VorKrankVPA", 80), "Alte Kasse");
    kvtest::WhenModal(
        [&handed](QWidget* modal) {
            handed = Names(modal);
            kvtest::Ui(modal).Type("vorname", "Paul").Leave("vorname");
            kvtest::Ui(modal).Click("ok");
        },
        "CMitversichertePersonDlg");
    kvtest::Ui(&dialog).Click("detailsKind1");
    EXPECT_EQ(handed, "||Huber");
    // The name changed in the person's dialog comes back into the slot as joined text: "Paul" and
    // the surname "Huber" give "Paul/Huber".
    EXPECT_EQ(kvtest::Ui(&dialog).Text("nameKind1"), "Paul/Huber");

    // Anna is found by the occupation typed for her, Paul as the later row with the higher key.
    // They must differ, or the two slots would share one person.
    const std::string anna = Scalar("SELECT iMtId FROM Mitversicherte WHERE iVtId = 80 AND GelBeruf = 'Koch'");
    const std::string paul = Scalar("SELECT MAX(iMtId) FROM Mitversicherte WHERE iVtId = 80");
    ASSERT_NE(anna, paul);
    // The links are stored at once: "Abbrechen" keeps them.
    kvtest::Ui(&dialog).Click("cancel");
    EXPECT_EQ(Count("Krankheit"), "1");
    // The slot never opened keeps the key 0, which stands for no person, and the date left empty
    // is stored as NULL.
    EXPECT_EQ(Stored("Krankheit", "Kundennr, Versnummer, NameVPA, iMtIdVPA, NameKind1, iMtIdKind1, iMtIdVPB, VonKrVPA",
                     80),
              "K-9|KV-9|Anna/Dr./Meier|" + anna + "|Paul/Huber|" + paul + "|0|<NULL>");
    // Only the date is compared; whatever an engine returns behind the first ten characters is cut
    // off.
    EXPECT_EQ(Stored("Krankheit", "BisPfVPB", 80).substr(0, 10), "2003-02-01");

    // Reopened: the slot's person is found by its key; deleting him there empties the slot.
    CKrankenversicherungDlg again;
    Open(again, HealthRequest(80));
    EXPECT_EQ(kvtest::Ui(&again).Text("nameVPA"), "Anna/Dr./Meier");
    std::string seen;
    kvtest::WhenModal(
        [&handed, &seen](QWidget* modal) {
            handed = kvtest::Ui(modal).Text("gelBeruf");
            // The answer must be waiting before "loeschen" is clicked, since the question box
            // holds up that click until it is answered.
            kvtest::AnswerBox(QMessageBox::Yes, &seen);
            kvtest::Ui(modal).Click("loeschen");
        },
        "CMitversichertePersonDlg");
    kvtest::Ui(&again).Click("detailsVPA");
    EXPECT_EQ(handed, "Koch");
    EXPECT_EQ(kvtest::Ui(&again).Text("nameVPA"), "");
    kvtest::Ui(&again).Type("vorKrankVPA", "").Leave("vorKrankVPA");
    kvtest::Ui(&again).Click("ok");
    ASSERT_EQ(again.result(), QDialog::Accepted);
    // The emptied slot goes back to a NULL name and the key 0, the cleared text to NULL as well.
    // The other slot keeps its name and its link to Paul.
    EXPECT_EQ(Stored("Krankheit", "NameVPA, iMtIdVPA, VorKrankVPA, NameKind1, iMtIdKind1", 80),
              "<NULL>|0|<NULL>|Paul/Huber|" + paul);
    // Of the two co-insured rows only Anna's was deleted.
    EXPECT_EQ(Count("Mitversicherte WHERE iVtId = 80"), "1");
}

TEST_P(KrankenversicherungDlgTest, TotalOfTheContributionsIsThePremium)
{
    RegisterPersonalParts();
    SLineDetailsRequest request = HealthRequest(90);
    std::string shown;
    kvtest::WhenModal(
        [&shown](QWidget* modal) {
            shown = kvtest::Ui(modal).Text("gesamtBeitrag");
            kvtest::Ui(modal).Type("beitragVPAArzt", "12,34").Leave("beitragVPAArzt");
            kvtest::Ui(modal).Type("beitragVPAKrankenh", "0,1").Leave("beitragVPAKrankenh");
            kvtest::Ui(modal).Type("beitragVPBKur", "0,2").Leave("beitragVPBKur");
            kvtest::Ui(modal).Type("beitragVPBPflegeZus", "100,5").Leave("beitragVPBPflegeZus");
            kvtest::Ui(modal).Click("ok");
        },
        "CKrankenversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_EQ(shown, "99,50") << "the editor's premium until a contribution is left";
    // 12.34 + 0.1 + 0.2 + 100.5 = 113.14, across both persons' columns. The sum is made in binary
    // fractions, so the comparison must allow for the last digits.
    EXPECT_DOUBLE_EQ(request.premium, 113.14);
    EXPECT_EQ(Stored("Krankheit", "BeitragVPAArzt, BeitragVPAKrankenh, BeitragVPBKur, BeitragVPBPflegeZus", 90),
              "12.34|0.1|0.2|100.5");

    struct SCase {
        const char* action;
        double premium;
    };
    // Reopened with the editor's premium: it stays unless a contribution is left; a typed total counts;
    // "Abbrechen" gives back what was handed over.
    const SCase cases[] = {{"open", 99.5}, {"leave", 113.14}, {"type", 250.0}, {"cancel", 99.5}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.action);
        // Each round writes its result into the same request, so the starting premium has to be
        // set again.
        request.premium = 99.5;
        const std::string action = c.action;
        kvtest::WhenModal(
            [&action](QWidget* modal) {
                if (action == "leave")
                    kvtest::Ui(modal).Leave("beitragVPBKur");
                if (action == "type")
                    kvtest::Ui(modal).Type("gesamtBeitrag", "250").Leave("gesamtBeitrag");
                if (action == "cancel")
                    kvtest::Ui(modal).Type("beitragVPAZahnarzt", "7").Leave("beitragVPAZahnarzt");
                kvtest::Ui(modal).Click(action == "cancel" ? "cancel" : "ok");
            },
            "CKrankenversicherungDlg");
        // Run also returns true after "Abbrechen"; whether the premium changed is seen only in the
        // request.
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_DOUBLE_EQ(request.premium, c.premium);
    }
}

TEST_P(KrankenversicherungDlgTest, EveryContributionHasItsRange)
{
    struct SCase {
        const char* field;
        const char* text;
        bool refused;
        const char* caption; // which the box names: the field's label, or a cell's row and column
    };
    // The upper limit itself is accepted and one hundredth above it is refused; below, -1 is
    // refused. The total is held to the same range as the single contributions.
    const SCase cases[] = {
        {"beitragVPAKrankenh", "9999999,01", true, "Im Krankenhaus, Beitrag VN / VP A"},
        {"beitragVPBPflegeZus", "-1", true, "Pflegezusatzversicherung, Beitrag VP B"},
        {"beitragVPAArzt", "9999999", false, ""},
        {"gesamtBeitrag", "10000000", true, "Gesamt Beitrag"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.field);
        CKrankenversicherungDlg dialog;
        Open(dialog, HealthRequest(100));
        std::string seen;
        // The answer is prepared only where a box is due; for the accepted value the text stays
        // empty, which is what the comparison expects.
        if (c.refused)
            kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::ReplaceText(kvtest::Ui(&dialog).Edit(c.field), c.text);
        kvtest::Ui(&dialog).Click("ok");
        // The text starts with the name of the box, followed by its message, in which the caption
        // stands between German quotation marks.
        EXPECT_EQ(seen, c.refused ? "dataExchangeBox: Feld \u201E" + std::string(c.caption) +
                                        "\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein."
                                  : "");
        // A refused value leaves the dialog open and stores no row; an accepted one closes it and
        // stores one.
        EXPECT_EQ(dialog.isVisible(), c.refused);
        EXPECT_EQ(Count("Krankheit"), c.refused ? "0" : "1");
        // All rounds use contract 100 and count the whole table, so a row left from one round
        // would spoil the next.
        raw.Exec("DELETE FROM Krankheit");
    }
}

TEST_P(KrankenversicherungDlgTest, ApplicantFromTheCustomersPerson)
{
    struct SCase {
        kvtest::PersonRow person;
        const char* stored; // the applicant of a stored row; null: a new row
        const char* shown;
    };
    // A stored applicant wins over the customer's person, as "Otto/Kurz" does over Meier. A new
    // row, or a stored one without an applicant, takes the name from the person.
    const SCase cases[] = {
        {{.vorname = "Anna", .nachname = "Meier", .namenszusatz = "Dr."}, nullptr, "Anna/Dr./Meier"},
        {{.nachname = "Meier"}, nullptr, "//Meier"},
        {{.nachname = "Meier"}, "Otto/Kurz", "Otto/Kurz"},
        {{.nachname = "Meier"}, "", "//Meier"},
    };
    int vtId = 110;
    for (const SCase& c : cases) {
        // Each case gets its own contract, 111 to 114, so the row of one case is not found by the
        // next.
        ++vtId;
        SCOPED_TRACE(vtId);
        const int kdId = Kunde(kvtest::KundeRow{.person = Person(c.person)});
        // An empty text in the case stands for a row whose applicant is NULL, not for an empty
        // string in the column.
        if (c.stored)
            Insert("Krankheit", "iKrId", "iVtId, NameAntragst",
                   std::to_string(vtId) + (*c.stored ? ", '" + std::string(c.stored) + "'" : ", NULL"));
        SLineDetailsRequest request = HealthRequest(vtId);
        request.kdId = kdId;
        CKrankenversicherungDlg dialog;
        Open(dialog, request);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("nameAntragst"), c.shown);
        kvtest::Ui(&dialog).Click("ok");
        // The applicant that was only filled in for display is stored with "ok", although nobody
        // typed it.
        EXPECT_EQ(Stored("Krankheit", "NameAntragst", vtId), c.shown);
    }
    // A customer without a row leaves the applicant empty.
    SLineDetailsRequest request = HealthRequest(120);
    request.kdId = 999;
    CKrankenversicherungDlg dialog;
    Open(dialog, request);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("nameAntragst"), "");
}

// The applicant's name is read whole, not cut to its last letters.
TEST_P(KrankenversicherungDlgTest, TheApplicantIsShownWhole)
{
    SLineDetailsRequest request = HealthRequest(121);
    request.kdId = Kunde(kvtest::KundeRow{.person = Person({.vorname = "Hans-Joachim", .nachname = "Schäfer"})});
    CKrankenversicherungDlg dialog;
    Open(dialog, request);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("nameAntragst"), "Hans-Joachim/Schäfer");
    kvtest::ExpectTextWhole(kvtest::Child<QLineEdit>(&dialog, "nameAntragst"));
    kvtest::Ui(&dialog).Click("cancel");
}

TEST_P(KrankenversicherungDlgTest, LoeschenTakesTheCoInsuredOrNothing)
{
    // Two co-insured rows belong to contract 130 but only this one is linked from a slot, so the
    // deletion must go by the contract and not by the slots. The row of contract 131 shows that it
    // goes no further.
    const int mtId = Insert("Mitversicherte", "iMtId", "iVtId", "130");
    Insert("Mitversicherte", "iMtId", "iVtId", "130");
    Insert("Mitversicherte", "iMtId", "iVtId", "131");
    Insert("Krankheit", "iKrId", "iVtId, NameVPA, iMtIdVPA", "130, 'Anna/Meier', " + std::to_string(mtId));

    CKrankenversicherungDlg dialog;
    Open(dialog, HealthRequest(130));
    // Renaming the key column makes the deletion fail in the database. The text ends at the
    // column's name so that it serves both directions: " TO iKrId_alt" completes it here, "_alt TO
    // iKrId" turns it back.
    const std::string rename = "ALTER TABLE Krankheit RENAME COLUMN iKrId";
    ASSERT_TRUE(raw.Exec(rename + " TO iKrId_alt")) << raw.LastError();
    kvtest::Ui(&dialog).Click("loeschen");
    // After the failure the dialog stays open, so the same button can be clicked again below.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(raw.Exec(rename + "_alt TO iKrId")) << raw.LastError();
    // Both co-insured rows must still be there: their deletion may not stand when that of the
    // health row fails.
    EXPECT_EQ(Count("Mitversicherte WHERE iVtId = 130"), "2");
    EXPECT_EQ(Count("Krankheit"), "1");

    kvtest::Ui(&dialog).Click("loeschen");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Krankheit"), "0");
    EXPECT_EQ(Count("Mitversicherte WHERE iVtId = 130"), "0");
    EXPECT_EQ(Count("Mitversicherte WHERE iVtId = 131"), "1");
}

// Tests written with TEST_P run only when instantiated; this line supplies the engines, and each
// test above it runs once for each.
KALVOR_INSTANTIATE_ENGINES(KrankenversicherungDlgTest);

} // namespace
