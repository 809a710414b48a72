// The accident line: the prefilled names as a table (its totals are rules of kalvor/domain); on both engines,
// run through the registry as the contract editor runs it: a new row with the customer's family prefilled,
// the handlers on the form, scales chosen from the office's list stored by key and read back, a scale
// deleted meanwhile, a write that fails in a later statement stores nothing and keeps the dialog open, and
// a conflict box names a person's field with the person as his column shows him.
#include "kalvor/data/LineRowService.h"
#include "kalvor/personal/PersonalCommands.h"
#include "kalvor/personal/UnfallversicherungDlg.h"

#include "fixtures/LineDialogsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include <QComboBox>
#include <QDialog>

#include <cstdlib>
#include <QMessageBox>

namespace {

using contractstest::LineDialogTest;

TEST(UnfallNamen, FirstNameSuffixLastName)
{
    struct Case {
        const char *vorname, *zusatz, *nachname, *name;
    };
    const Case cases[] = {
        {"Hans", "von", "Meier", "Hans von Meier"},
        {"Hans", "", "Meier", "Hans  Meier"},
        {"", "", "Meier", "  Meier"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnfallPersonName(c.vorname, c.zusatz, c.nachname).toStdString(), c.name) << c.name;
}

class UnfallversicherungDlgTest : public LineDialogTest {
protected:
    void SetUp() override
    {
        LineDialogTest::SetUp();
        RegisterPersonalParts();
    }

    static SLineDetailsRequest Accident(int vtId, int kdId = -1, const char* versnummer = "UF-1",
                                        double premium = 99.5)
    {
        SLineDetailsRequest request = Request(8, vtId, "K-8", versnummer);
        request.kdId = kdId;
        request.premium = premium;
        return request;
    }

    static std::string Chosen(QWidget* dialog, const char* list)
    {
        return kvtest::Child<QComboBox>(dialog, list)->currentText().toStdString();
    }

    // A customer with a person and, when given, a relatives row.
    int Customer(const std::string& vorname, const std::string& zusatz, const std::string& nachname,
                 const std::string& angehoerige = "")
    {
        const int pid = Person({.vorname = vorname, .nachname = nachname, .namenszusatz = zusatz});
        int anId = 0;
        if (!angehoerige.empty())
            anId = Insert("Angehoerige", "AnId",
                          "PartnerVorname, PartnerNzSatz, PartnerName, Kind1Vorname, Kind1Name, Kind2Vorname, "
                          "Kind2NzSatz, Kind2Name",
                          angehoerige);
        return Insert("Kunden", "KdId", "pid, Kundennr, AnId",
                      std::to_string(pid) + ", 'K-8', " + std::to_string(anId));
    }

    std::string StoredRow(const std::string& columns, int vtId) { return Stored("Unfall", columns, vtId); }
};

TEST_P(UnfallversicherungDlgTest, ANewRowHasTheFamilyPrefilled)
{
    const int familie = Customer("Hans", "", "Meier",
                                 "'Eva', 'von', 'Meier', 'Tim', 'Meier', 'Lena', NULL, 'Meier'");
    const int allein = Customer("Otto", "", "Schulz");
    struct Case {
        int kdId;
        const char *p1, *p2, *p3, *p4;
    };
    const Case cases[] = {
        {familie, "Hans  Meier", "Eva von Meier", "Tim  Meier", "Lena  Meier"},
        {allein, "Otto  Schulz", "", "", ""},
        {-1, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p1);
        CUnfallversicherungDlg dialog;
        Open(dialog, Accident(11, c.kdId));
        EXPECT_EQ(kvtest::Ui(&dialog).Text("person1"), c.p1);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("person2"), c.p2);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("person3"), c.p3);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("person4"), c.p4);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAblauf"), "") << "no date is invented";
        EXPECT_EQ(kvtest::Ui(&dialog).Text("bezahltBis"), "");
        EXPECT_EQ(kvtest::Ui(&dialog).Text("tod3"), "0,00");
        EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "99,50") << "the editor's premium";
        dialog.reject();
    }
}

TEST_P(UnfallversicherungDlgTest, HandlersOnTheForm)
{
    CUnfallversicherungDlg dialog;
    Open(dialog, Accident(21));

    // Leaving a premium totals the person and the four persons; a typed total stands until then.
    kvtest::Ui(&dialog).Type("tod2Euro", "10,50").Leave("tod2Euro");
    kvtest::Ui(&dialog).Type("unfall2Euro", "4,25").Leave("unfall2Euro");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("summe2"), "14,75");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "14,75") << "the editor's premium is replaced";
    kvtest::Ui(&dialog).Type("summe1", "5").Leave("summe1");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "19,75");
    kvtest::Ui(&dialog).Type("invaliditaet2", "100000").Leave("invaliditaet2");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("summe2"), "14,75") << "a sum insured is no premium";
    kvtest::Ui(&dialog).Type("gefahr1Euro", "1").Leave("gefahr1Euro");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("summe1"), "1,00");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "15,75");

    // The prior insurance: passing through an empty detail answers nothing, entering one answers "Ja";
    // "Nein" empties the details and sets both dates to 01.01.1970.
    kvtest::Ui(&dialog).Leave("fuerWen");
    kvtest::Ui(&dialog).Leave("vorAblauf");
    EXPECT_FALSE(Checked(&dialog, "vorVersJa"));
    kvtest::Ui(&dialog).Type("bezahltBis", "01.03.2020").Leave("bezahltBis");
    EXPECT_TRUE(Checked(&dialog, "vorVersJa"));
    kvtest::Ui(&dialog).Click("vorVersNein");
    EXPECT_FALSE(Checked(&dialog, "vorVersJa"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("bezahltBis"), "01.01.1970");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAblauf"), "01.01.1970");
    kvtest::Ui(&dialog).Leave("vorAblauf");
    EXPECT_TRUE(Checked(&dialog, "vorVersNein")) << "passing through a date answers nothing";
    kvtest::Ui(&dialog).Type("fuerWen", "Hans").Leave("fuerWen");
    EXPECT_TRUE(Checked(&dialog, "vorVersJa"));
    kvtest::Ui(&dialog).Type("vorGesell", "Alte Unfall AG").Leave("vorGesell");
    kvtest::Ui(&dialog).Click("vorVersNein");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("fuerWen"), "");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorGesell"), "");
    kvtest::Ui(&dialog).Click("dynamikJa");
    kvtest::Ui(&dialog).Click("dynamikNein");
    EXPECT_FALSE(Checked(&dialog, "dynamikJa"));
    EXPECT_TRUE(Checked(&dialog, "dynamikNein"));

    // Every amount has its range, the death sum of person 1 as much as that of person 2; the dates run
    // from 01.01.1970 to 01.01.2100.
    struct Bad {
        const char *field, *bad, *good;
    };
    const Bad cases[] = {{"tod1", "-5", "0"},
                         {"tod2", "-5", "0"},
                         {"uebergang1", "10000000", "0"},
                         {"vorAblauf", "31.12.1969", ""},
                         {"bezahltBis", "02.01.2100", ""},
                         {"kosmetik4Euro", "-5", "0"}};
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.field);
        kvtest::Ui(&dialog).Edit(c.field)->setText(c.bad);
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_NE(seen.find("dataExchangeBox: "), std::string::npos) << seen;
        EXPECT_TRUE(dialog.isVisible());
        kvtest::Ui(&dialog).Edit(c.field)->setText(c.good);
    }
    // "Abbrechen" gives back the premium as it was handed over, not the one computed here.
    dialog.reject();
    SLineDetailsRequest back = Accident(21);
    dialog.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 99.5);
    EXPECT_EQ(Count("Unfall"), "0");
}

TEST_P(UnfallversicherungDlgTest, ScalesStoredByKeyReadBackAndADeletedScale)
{
    const int a = Insert("Progression", "iPgId", "Staffel", "'A 225 %'");
    const int b = Insert("Progression", "iPgId", "Staffel", "'B 350 %'");
    const int c = Insert("Progression", "iPgId", "Staffel", "'C 500 %'");
    const int kdId = Customer("Hans", "", "Meier", "'Eva', NULL, 'Meier', NULL, NULL, NULL, NULL, NULL");
    SLineDetailsRequest request = Accident(31, kdId, "UF-31");
    kvtest::WhenModal(
        [](QWidget* modal) {
            EXPECT_EQ(Chosen(modal, "progression1"), "") << "no scale at start";
            kvtest::Ui(modal).Choose("progression1", "B 350 %");
            kvtest::Ui(modal).Choose("progression3", "C 500 %");
            kvtest::Ui(modal).Click("bezug2");
            kvtest::Ui(modal).Type("gefahr1", "A").Leave("gefahr1");
            kvtest::Ui(modal).Type("gefahr1Satz", "1,2").Leave("gefahr1Satz");
            kvtest::Ui(modal).Type("invaliditaet1", "150000,5").Leave("invaliditaet1");
            kvtest::Ui(modal).Type("invaliditaet1Euro", "80,10").Leave("invaliditaet1Euro");
            kvtest::Ui(modal).Type("tagegeld2", "30 EUR ab 8. Tag").Leave("tagegeld2");
            kvtest::Ui(modal).Type("tagegeld2Euro", "12,25").Leave("tagegeld2Euro");
            kvtest::Ui(modal).Type("kosmetik4Euro", "0,5").Leave("kosmetik4Euro");
            kvtest::Ui(modal).Click("vorVersNein");
            kvtest::Ui(modal).Click("dynamikJa");
            kvtest::Ui(modal).Click("ok");
        },
        "CUnfallversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 92.85);
    EXPECT_EQ(StoredRow("Kundennr, Versnummer, VorVersJa, VorVersNein, FuerWen, VorGesell, VorAblauf, BezahltBis, "
                        "DynamikJa, DynamikNein, GesamtPraemie",
                        31),
              "K-8|UF-31|0|1|<NULL>|<NULL>|1970-01-01 00:00:00|1970-01-01 00:00:00|1|0|92.85");
    EXPECT_EQ(StoredRow("iPgId1, iPgId2, iPgId3, iPgId4", 31),
              std::to_string(b) + "|<NULL>|" + std::to_string(c) + "|<NULL>");
    EXPECT_EQ(StoredRow("Person1, Person2, Person3, Bezug1, Bezug2, Gefahr1, Gefahr1Satz, Invaliditaet1, "
                        "Invaliditaet1Euro, Summe1",
                        31),
              "Hans  Meier|Eva  Meier|<NULL>|0|1|A|1,2|150000.5|80.1|80.1");
    EXPECT_EQ(StoredRow("Tagegeld2, Tagegeld2Euro, Tagegeld2Satz, Summe2, Kosmetik4Euro, Summe4", 31),
              "30 EUR ab 8. Tag|12.25|<NULL>|12.25|0.5|0.5");

    // Opened again after scale C was deleted and the policy number changed in the editor: the stored
    // row shows, person 3 shows no scale and keeps its key; the editor's policy number is written back.
    ASSERT_TRUE(raw.Exec("DELETE FROM Progression WHERE iPgId = " + std::to_string(c))) << raw.LastError();
    ASSERT_TRUE(raw.Exec("UPDATE Unfall SET Person4 = 'Lena Meier' WHERE iVtId = 31")) << raw.LastError();
    request = Accident(31, kdId, "UF-31-neu", 1.0);
    kvtest::WhenModal(
        [](QWidget* modal) {
            EXPECT_EQ(Chosen(modal, "progression1"), "B 350 %");
            EXPECT_EQ(Chosen(modal, "progression2"), "");
            EXPECT_EQ(Chosen(modal, "progression3"), "");
            EXPECT_EQ(kvtest::Ui(modal).Text("person1"), "Hans  Meier");
            EXPECT_EQ(kvtest::Ui(modal).Text("tagegeld2"), "30 EUR ab 8. Tag");
            EXPECT_EQ(kvtest::Ui(modal).Text("vorAblauf"), "01.01.1970");
            EXPECT_EQ(kvtest::Ui(modal).Text("gesamtPraemie"), "92,85");
            EXPECT_EQ(kvtest::Ui(modal).Text("versnummer"), "UF-31-neu");
            kvtest::Ui(modal).Choose("progression2", "A 225 %");
            kvtest::Ui(modal).Type("tod2Euro", "7,20").Leave("tod2Euro");
            kvtest::Ui(modal).Click("ok");
        },
        "CUnfallversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 100.05);
    EXPECT_EQ(Count("Unfall"), "1");
    EXPECT_EQ(StoredRow("Versnummer, iPgId1, iPgId2, iPgId3, Person4, Summe2, GesamtPraemie", 31),
              "UF-31-neu|" + std::to_string(b) + "|" + std::to_string(a) + "|" + std::to_string(c) +
                  "|Lena Meier|19.45|100.05");
}

TEST_P(UnfallversicherungDlgTest, AFailureInTheThirdStatementStoresNothingAndKeepsTheDialogOpen)
{
    Insert("Unfall", "iUfId", "iVtId, Kundennr, Versnummer, Person1, Tod2Euro, Summe2, GesamtPraemie",
           "42, 'K-8', 'UF-42', 'Hans Meier', 3.5, 3.5, 3.5");
    // A stored row and a new one: the statement of person 2 fails after those of the fixed columns and
    // person 1 went through.
    for (int vtId : {42, 41}) {
        SCOPED_TRACE(vtId);
        SLineDetailsRequest request = Accident(vtId);
        bool stillOpen = false;
        std::string typed;
        kvtest::RecordedBoxes().clear();
        kvtest::WhenModal(
            [&](QWidget* modal) {
                if (vtId == 42) {
                    ASSERT_TRUE(raw.Exec("ALTER TABLE Unfall RENAME COLUMN Tod2Satz TO Tod2Satz_weg"))
                        << raw.LastError();
                }
                kvtest::Ui(modal).Click("dynamikJa");
                kvtest::Ui(modal).Type("person1", "Otto Schulz").Leave("person1");
                kvtest::Ui(modal).Type("tod2Satz", "2").Leave("tod2Satz");
                kvtest::Ui(modal).Type("tod2Euro", "30").Leave("tod2Euro");
                kvtest::Ui(modal).Click("ok");
                stillOpen = modal->isVisible();
                typed = kvtest::Ui(modal).Text("person1") + "|" + kvtest::Ui(modal).Text("tod2Euro") + "|" +
                        kvtest::Ui(modal).Text("gesamtPraemie");
                kvtest::Ui(modal).Click("cancel");
            },
            "CUnfallversicherungDlg");
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(typed, "Otto Schulz|30,00|30,00");
        EXPECT_FALSE(kvtest::RecordedBoxes().empty()) << "the failed statement was shown";
    }
    EXPECT_EQ(Count("Unfall"), "1");
    EXPECT_EQ(StoredRow("DynamikJa, Person1, Tod2Euro, GesamtPraemie", 42), "0|Hans Meier|3.5|3.5");
}

TEST_P(UnfallversicherungDlgTest, AFailedReadOfTheScalesIsShownAndLeavesTheListsEmpty)
{
    Insert("Progression", "iPgId", "Staffel", "'A 225 %'");
    ASSERT_TRUE(raw.Exec("ALTER TABLE Progression RENAME COLUMN Staffel TO Staffel_weg")) << raw.LastError();
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CUnfallversicherungDlg dialog;
    Open(dialog, Accident(51));
    EXPECT_EQ(seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Progression");
    EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "progression4")->count(), 0);
    dialog.reject();
}

// The persons' columns have no heading: the box names a field of one by the name the column shows, and a
// column without a name, or whose name another column shows too, by its place.
TEST_P(UnfallversicherungDlgTest, AConflictBoxNamesThePersonAsHisColumnShowsHim)
{
    const int ufId = Insert("Unfall", "iUfId", "iVtId, Person1, Person2, Person4",
                            "61, 'Anna  Alt', 'Bernd  Alt', 'Anna Alt'");
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    CUnfallversicherungDlg dialog;
    Open(dialog, Accident(61));
    ASSERT_EQ(CLineRowService("Unfall", b.db)
                  .Update(ufId, {{"Tod2", SRowValue::Double(50000)},
                                 {"Gefahr3Satz", SRowValue::Text("B")},
                                 {"Invaliditaet4", SRowValue::Double(70000)}}),
              0)
        << kvtest::Describe(b.db);
    kvtest::Ui(&dialog).Type("tod2", "60000").Leave("tod2");
    kvtest::Ui(&dialog).Type("gefahr3Satz", "C").Leave("gefahr3Satz");
    kvtest::Ui(&dialog).Type("invaliditaet4", "80000").Leave("invaliditaet4");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(boxes.seen,
                  "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00e4ndert: "
                  "\u201eTodesfallsumme (Bernd Alt)\u201c, \u201eGefahrengruppe (Person 3, Einzelbetrag, Satz)\u201c, "
                  "\u201eInvalidit\u00e4tssumme (Person 4)\u201c.\nIhre Eingaben in diesen Feldern wurden nicht "
                  "gespeichert; es gilt der Wert des anderen Arbeitsplatzes.\n");
    }
    EXPECT_EQ(StoredRow("CAST(Tod2 AS INTEGER), Gefahr3Satz, CAST(Invaliditaet4 AS INTEGER)", 61), "50000|B|70000");
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(kvtest::Ui(&dialog).Text("tod2"), "50.000,00");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gefahr3Satz"), "B");
    kvtest::Ui(&dialog).Click("cancel");
    b.db.Close();
}

// Two windows of one row, B's OK first, then C's (opened before): each person's total is that of his
// stored premiums unless someone typed it, and the overall premium adds the persons' totals as stored,
// a typed one too; changes of different premiums merge without a box.
TEST_P(UnfallversicherungDlgTest, TwoWindowsMergeThePersonTotalsAndTheOverallPremium)
{
    const struct {
        const char* name;
        const char* summe2; // stored before both opened
        const char* bField;
        const char* bText;
        const char* cField;
        const char* cText;
        const char* stored; // Summe1 | Summe2 | GesamtPraemie
    } cases[] = {
        {"a typed person total stays; Tod and Unfall of person 1", "500", "tod1Euro", "15", "unfall1Euro", "5",
         "20|500|520"},
        {"the same with Unfall 7", "500", "tod1Euro", "15", "unfall1Euro", "7", "22|500|522"},
        {"B types person 2's total, C person 1's Tod", "0", "summe2", "500", "tod1Euro", "15", "15|500|515"},
    };
    int vtId = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++vtId;
        // A person total other than its premiums' was typed.
        Insert("Unfall", "iUfId", "iVtId, Summe1, Summe2, Summe2Getippt, GesamtPraemie",
               std::to_string(vtId) + ", 0, " + c.summe2 + ", " + (std::string(c.summe2) == "0" ? "0" : "1") + ", " +
                   c.summe2);
        CUnfallversicherungDlg b;
        CUnfallversicherungDlg cDialog;
        Open(b, Accident(vtId, -1, "UF-1", std::atof(c.summe2)));
        Open(cDialog, Accident(vtId, -1, "UF-1", std::atof(c.summe2)));
        kvtest::Ui(&b).Type(c.bField, c.bText).Leave(c.bField);
        kvtest::Ui(&b).Click("ok");
        ASSERT_EQ(b.result(), QDialog::Accepted);
        kvtest::Ui(&cDialog).Type(c.cField, c.cText).Leave(c.cField);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&cDialog).Click("ok");
            EXPECT_EQ(boxes.seen, "");
        }
        ASSERT_EQ(cDialog.result(), QDialog::Accepted);
        EXPECT_EQ(StoredRow("CAST(Summe1 AS INTEGER), CAST(Summe2 AS INTEGER), CAST(GesamtPraemie AS INTEGER)", vtId),
                  c.stored);
    }
}

// Person 1's "Tod" 10 and "Unfall" 5 (total 15), person 2's "Tod" 20 (total 20), overall 35. One window
// stores person 1's "Tod" 15, the other (opened before) person 1's "Unfall" 0: person 1's total comes out as
// read, and the overall premium still follows the persons' totals as stored, in either order.
TEST_P(UnfallversicherungDlgTest, AMergedPersonTotalAsReadStillMovesTheOverallPremium)
{
    int vtId = 90;
    for (const bool todFirst : {true, false}) {
        SCOPED_TRACE(todFirst ? "Tod first" : "Unfall first");
        ++vtId;
        Insert("Unfall", "iUfId", "iVtId, Tod1Euro, Unfall1Euro, Summe1, Tod2Euro, Summe2, GesamtPraemie",
               std::to_string(vtId) + ", 10, 5, 15, 20, 20, 35");
        CUnfallversicherungDlg first;
        CUnfallversicherungDlg second;
        Open(first, Accident(vtId, -1, "UF-1", 35));
        Open(second, Accident(vtId, -1, "UF-1", 35));
        const auto edit = [](CUnfallversicherungDlg& dialog, bool tod) {
            if (tod)
                kvtest::Ui(&dialog).Type("tod1Euro", "15").Leave("tod1Euro");
            else
                kvtest::Ui(&dialog).Type("unfall1Euro", "0").Leave("unfall1Euro");
        };
        edit(first, todFirst);
        kvtest::Ui(&first).Click("ok");
        ASSERT_EQ(first.result(), QDialog::Accepted);
        edit(second, !todFirst);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&second).Click("ok");
            EXPECT_EQ(boxes.seen, "");
        }
        ASSERT_EQ(second.result(), QDialog::Accepted);
        EXPECT_EQ(StoredRow("CAST(Tod1Euro AS INTEGER), CAST(Unfall1Euro AS INTEGER), CAST(Summe1 AS INTEGER), "
                            "CAST(Summe2 AS INTEGER), CAST(GesamtPraemie AS INTEGER)",
                            vtId),
                  "15|0|15|20|35");
    }
}

// A window saved with nobody else's change stores what it shows: person 2's total was typed earlier
// (123,45; his premiums give 51), the overall premium too (999). The clerk changes person 2's "Unfall" (the
// total shows 75,50), types 123,45 again, and the overall shows 133,45.
TEST_P(UnfallversicherungDlgTest, AWindowAloneStoresTheTotalsItShows)
{
    Insert("Unfall", "iUfId", "iVtId, Tod1Euro, Summe1, Tod2Euro, Unfall2Euro, Summe2, GesamtPraemie",
           "95, 10, 10, 25.5, 25.5, 123.45, 999");
    CUnfallversicherungDlg dialog;
    Open(dialog, Accident(95, -1, "UF-1", 999));
    kvtest::Ui(&dialog).Type("unfall2Euro", "50").Leave("unfall2Euro");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("summe2"), "75,50");
    kvtest::Ui(&dialog).Type("summe2", "123,45").Leave("summe2");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "133,45");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(boxes.seen, "");
    }
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredRow("CAST(ROUND(Summe2 * 100) AS INTEGER), CAST(ROUND(GesamtPraemie * 100) AS INTEGER)", 95),
              "12345|13345");
}

KALVOR_INSTANTIATE_ENGINES(UnfallversicherungDlgTest);

} // namespace
