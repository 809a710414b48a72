// Reports from the database of either engine: keyword values by their type from Sys_DocKeys, the
// contract and commission tables with their sums, and the request opened as a whole.
#include "dblib/DatabaseErrorText.h"
#include "kalvor/documents/ReportDoc.h"
#include "kalvor/shell/Settings.h"

#include "gui/RtfReader.h"

#include "fixtures/CustomersFixture.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Takes the place of the message box: the reports run without waiting for a click, and a test can
// compare what the user would have read, in order.
class RecordingReportDoc : public CReportDoc {
public:
    std::vector<std::string> messages;

protected:
    void ShowMessage(const CString& caption, const CString& text, bool errorIcon) override
    {
        // With the error icon the caption gets a mark, as in "ACHTUNG (Fehler): text"; without it
        // the entry reads "ACHTUNG: text". The tests can thus tell the two kinds apart.
        messages.push_back(caption.Str() + (errorIcon ? " (Fehler)" : "") + ": " + text.Str());
    }
};

// Binary mode keeps the line ends as written. A file that does not exist gives an empty text, so a
// missing report shows up as a failed comparison.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of text that start with prefix, sorted (rows of one customer come in no fixed order).
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Gives each test the same two customers, four contracts and three companies in a fresh database,
// and an installation folder whose templates the test writes itself. A test names a report by its
// path, lets doc open it and compares the written file and the recorded messages.
class ReportDocTest : public customerstest::CustomersTest {
protected:
    // Asked for in the constructor, so that it is in force before the base class sets up the
    // database.
    ReportDocTest() { WithUserViews(); }

    void SetUp() override
    {
        CustomersTest::SetUp();
        // A skip or a fatal failure in the base set-up leaves only that function. Without this
        // return the inserts below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        install = CaseFolder() / "install";
        fs::create_directories(install / "Vorlagen");
        // The reports look for their templates in the folder "Vorlagen" below this one.
        theSettings.Common.InstallDir = CString(install.string());

        // The three companies have a first name, only a second name, and none. The reports print
        // "Allsecur", "Zweitname" and a blank for them.
        allsecur = Firma({.firma1 = "Allsecur"});
        zweit = Firma({.firma2 = "Zweitname"});
        namenlos = Firma({.telefon = "030-1"});
        hausrat = Produkt({.produkt = "Hausrat"});
        meier = Kunde({.person = Person({.vorname = "Hans", .nachname = "Meier", .adresse = Adresse("'Hauptstr. 1', 'D', '10115', 'Berlin'")}),
                       .kundennr = "4711", .arbeitgeber = 7});
        // The last name looks like a table mark and holds RTF braces. A report that expanded
        // inserted values again or left them unescaped would be damaged by it.
        schmidt = Kunde({.person = Person({.nachname = "#TABLELIST$ {Schmidt}", .namenszusatz = "Dr."}), .kundennr = "0815"});
        // The payment terms differ so that the yearly sum has to weigh each contract: 1/12 counts
        // twelve times, 1/4 four times and "jährlich" once.
        v1 = Contract(meier, "V-1", allsecur, 10.0, "1/12", "2020-02-01");
        v2 = Contract(meier, "V-2", zweit, 5.5, "1/4", "2021-03-01");
        v3 = Contract(meier, "V-3", allsecur, 100.0, "jährlich", "");
        // No premium and a company without a name: the contract for the empty cases.
        s1 = Contract(schmidt, "S-1", namenlos, 0.0, "1/2", "2019-01-01");
        // Only Meier gets a date of birth; Schmidt stays without one, so that an empty date is
        // tested as well.
        Exec("UPDATE Kunden SET Geburtsdatum = '1970-05-03 00:00:00' WHERE KdId = " + N(meier));
    }

    void TearDown() override
    {
        theSettings.Common.InstallDir = CString();
        CustomersTest::TearDown();
    }

    static std::string N(int value) { return std::to_string(value); }

    // The assertion leaves only this function. The calling test goes on after a failed statement,
    // but is marked as failed with the statement and the database's text.
    void Exec(const std::string& sql) { ASSERT_TRUE(raw.Exec(sql)) << sql << ": " << raw.LastError(); }

    int Contract(int kunde, const std::string& nummer, int firma, double brutto, const std::string& zahlungsart,
                 const std::string& beginn)
    {
        // The net premium is half the gross one, 5,00 for 10,00, so a report that mixes up the two
        // columns is noticed.
        kvtest::VertragRow row{.kunde = kunde, .vertragsnummer = nummer, .firma = firma, .produkt = hausrat,
                       .beitrag = brutto / 2, .zahlungsart = zahlungsart};
        // An empty start leaves the field of the row unset instead of passing an empty text as a
        // date; V-3 relies on this.
        if (!beginn.empty())
            row.beginn = beginn;
        const int vtId = Vertrag(row);
        Exec("UPDATE Vertragsdaten SET Brutto = " + std::to_string(brutto) + " WHERE VtId = " + N(vtId));
        return vtId;
    }

    void Template(const std::string& name, const std::string& text)
    {
        // The stream is a temporary and closes at the end of the statement, so the template is
        // complete on disk before a report reads it.
        std::ofstream(install / "Vorlagen" / name, std::ios::binary) << text;
    }

    fs::path install;
    int allsecur = 0, zweit = 0, namenlos = 0, hausrat = 0, meier = 0, schmidt = 0;
    int v1 = 0, v2 = 0, v3 = 0, s1 = 0;
    RecordingReportDoc doc;
};

TEST_P(ReportDocTest, KeywordValuesFollowTheirTypeAndABadRowIsReported)
{
    // Four rows are well formed, one of them with the unknown type 9. The last two carry SQL in
    // the column and in the view name, and must be refused instead of reaching the database.
    for (const char* row : {"'T_BRUTTO', 'Brutto', 2, 'strViewVertraege'", "'T_DATUM', 'Geburtsdatum', 3, 'strViewKunde'",
                            "'T_ZAHL', 'AgId', 4, 'strViewKunde'", "'T_ART', 'Nachname', 9, 'strViewKunde'",
                            "'T_BOESE', 'Nachname FROM Kunden --', 1, 'strViewKunde'",
                            "'T_SICHT', 'Nachname', 1, 'Kunden WHERE 1=1 --'"})
        Exec(std::string("INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES (") + row + ")");
    // A known keyword without a value gives an empty text: a gross premium of 0, a missing date,
    // the unknown type, or a customer number that does not exist. "FAIL" comes only from a refused
    // row or an unknown keyword. The first case shows that upper and lower case do not matter.
    const struct {
        const char* kundennr;
        const char* keyword;
        const char* value;
    } cases[] = {
        {"4711", "#nachname$", "Meier"},     {"4711", "#T_DATUM$", "03.05.1970"}, {"4711", "#T_ZAHL$", "7"},
        {"0815", "#NACHNAME$", "#TABLELIST$ {Schmidt}"},
        {"0815", "#T_BRUTTO$", ""},          {"0815", "#T_DATUM$", ""},           {"0815", "#T_ZAHL$", ""},
        {"0815", "#T_ART$", ""},             {"0000", "#NACHNAME$", ""},          {"4711", "#T_BOESE$", "FAIL"},
        {"4711", "#T_SICHT$", "FAIL"},       {"4711", "#T_NIX$", "FAIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kundennr) + " " + c.keyword);
        doc.SetFilter(CString(std::string("Kundennr = '") + c.kundennr + "'"));
        EXPECT_EQ(doc.ResolveKeyword(c.keyword), c.value);
    }
    const std::string tail = " Eintrag kann nicht ersetzt werden. Bitte in der Vorlage korrigieren";
    // The same doc serves all cases, so its messages stand in the order of the cases. The empty
    // values have added none. A faulty row carries the error icon, a keyword without a row does
    // not.
    EXPECT_EQ(doc.messages,
              (std::vector<std::string>{"ACHTUNG (Fehler): Eintrag für das Schlüsselwort: T_BOESE ist nicht korrekt." + tail,
                                        "ACHTUNG (Fehler): Eintrag für das Schlüsselwort: T_SICHT ist nicht korrekt." + tail,
                                        "ACHTUNG: Es gibt keinen Eintrag für das Schlüsselwort: T_NIX" + tail}));
}

TEST_P(ReportDocTest, ContractOverviewListsTheCustomersContractsInEachTableWithTheirYearlySum)
{
    // The row after the one with #TABLELIST$ is the pattern that is repeated for each contract.
    // The letters Z and Y mark the rows of the two tables, so that the test can pick them out of
    // the report.
    Template("Vertragsspiegel.rpt",
             "{\\rtf1 #VORNAME$ #NACHNAME$ (#KUNDENNR$) #SPIEGEL$\n"
             "{\\trowd #TABLELIST$ Nr\\cell\n\\row}\n"
             "{\\trowd Z|#VLVERSNR$|#VLBEGINN$|#VLENDE$|#VLNETTO$|#VLBRUTTO$|#VLGESELLSCHAFT$|#VLPRODUKT$|#VLNAME$|"
             "#VLVORNAME$|#VLKDNR$\\cell\\row}\n"
             "Summe #JAHRSUMME$\n"
             "{\\trowd #TABLELIST$ Nr\\cell\n\\row}{\\trowd Y|#VLVERSNR$\\cell\\row}\n"
             "Summe2 #JAHRSUMME$\n}\n");
    const fs::path folder = CaseFolder() / "Meier_Hans_4711";
    fs::create_directories(folder);
    // No .rpt file exists: the path is a request whose name gives the template before the
    // underscore and the customer number after it. The report goes into the same folder with the
    // ending .rtf.
    ASSERT_TRUE(doc.OnOpenDocument(CString((folder / "Vertragsspiegel_4711.rpt").string())));
    EXPECT_EQ(doc.GetOutputPath(), CString((folder / "Vertragsspiegel_4711.rtf").string()));
    const std::string report = ReadFile(folder / "Vertragsspiegel_4711.rtf");
    // #SPIEGEL$ leaves no text of its own, so the line ends with the blank that stood before it.
    EXPECT_EQ(report.substr(0, report.find('\n')), "{\\rtf1 Hans Meier (4711) ");
    // V-3 has no start, and none of the contracts has an end; such cells stay empty but keep their
    // place in the row.
    EXPECT_EQ(LinesStartingWith(report, "{\\trowd Z"),
              (std::vector<std::string>{
                  "{\\trowd Z|V-1|01.02.2020||5,00|10,00|Allsecur|Hausrat|Meier|Hans|4711\\cell\\row}",
                  "{\\trowd Z|V-2|01.03.2021||2,75|5,50|Zweitname|Hausrat|Meier|Hans|4711\\cell\\row}",
                  "{\\trowd Z|V-3|||50,00|100,00|Allsecur|Hausrat|Meier|Hans|4711\\cell\\row}"}));
    // 10,00 twelve times, 5,50 four times, 100,00 once; the second table lists the same contracts again.
    EXPECT_EQ(LinesStartingWith(report, "Summe"), (std::vector<std::string>{"Summe 242,00", "Summe2 242,00"}));
    // In the template this row follows the head on the same line. It is found at the start of a
    // line here because each listed row is written on a line of its own.
    EXPECT_EQ(LinesStartingWith(report, "{\\trowd Y").size(), 3u);
    // Three contracts in each of two tables: the count runs on over the whole report, while the
    // yearly sum starts anew for the second table and stays at 242,00 instead of 484,00.
    EXPECT_EQ(doc.GetRecordsListed(), 6);
    EXPECT_TRUE(doc.messages.empty()) << doc.messages.front();
}

TEST_P(ReportDocTest, InsertedValuesAreEscapedAndNeverExpandedAgain)
{
    Template("Kundenblatt.rpt", "{\\rtf1 Name: #NACHNAME$ #NAMENSZUSATZ$ am #HEUTE$\n#SPIEGEL$}\n");
    ASSERT_TRUE(doc.OnOpenDocument(CString((CaseFolder() / "Kundenblatt_0815.rpt").string())));
    // The last name comes out as plain text: its #TABLELIST$ starts no table, and its braces are
    // escaped with a backslash. The template's own braces stay as they are.
    EXPECT_EQ(ReadFile(CaseFolder() / "Kundenblatt_0815.rtf"),
              "{\\rtf1 Name: #TABLELIST$ \\{Schmidt\\} Dr. am " + DateToStr(COleDateTime::GetCurrentTime()).Str() +
                  "\n}\n");
    EXPECT_TRUE(doc.messages.empty());
}

// The marks of the lists in a customer number ("%", "[") neither make a list of the sheet nor a period
// to refuse.
TEST_P(ReportDocTest, ACustomerNumberHoldingTheListsMarksGetsItsSheet)
{
    Template("Kundenblatt.rpt", "{\\rtf1 #NACHNAME$}\n");
    for (const std::string number : {"47%11", "K[12]"}) {
        SCOPED_TRACE(number);
        // The last name repeats the number, so the report shows whether the right customer was
        // found under it.
        Kunde({.person = Person({.nachname = "Nr " + number}), .kundennr = number});
        ASSERT_TRUE(doc.OnOpenDocument(CString((CaseFolder() / ("Kundenblatt_" + number + ".rpt")).string())));
        EXPECT_EQ(ReadFile(CaseFolder() / ("Kundenblatt_" + number + ".rtf")), "{\\rtf1 Nr " + number + "}\n");
    }
    EXPECT_TRUE(doc.messages.empty());
}

TEST_P(ReportDocTest, AMissingTemplateOrABadPeriodMakesNoReportAndLeavesTheOldOne)
{
    // No template has been written at this point, so the first request fails for that reason, and
    // the old report has to keep its text.
    std::ofstream(CaseFolder() / "Kundenblatt_4711.rtf") << "alt";
    EXPECT_FALSE(doc.OnOpenDocument(CString((CaseFolder() / "Kundenblatt_4711.rpt").string())));
    EXPECT_EQ(ReadFile(CaseFolder() / "Kundenblatt_4711.rtf"), "alt");
    Template("VertragsListe.rpt", "#HEUTE$\n");
    // This is the name the report of that period would get, so an overwritten file would be
    // noticed. The start date has a month 13 and is no valid date.
    std::ofstream(CaseFolder() / "VertragsListe_01.13.2009_31.12.2009.rtf") << "alt";
    EXPECT_FALSE(doc.OnOpenDocument(CString((CaseFolder() / "VertragsListe?A01.13.2009!B31.12.2009@0[0.rpt").string())));
    EXPECT_EQ(ReadFile(CaseFolder() / "VertragsListe_01.13.2009_31.12.2009.rtf"), "alt");
    EXPECT_EQ(doc.messages,
              (std::vector<std::string>{"Fehler (Fehler): Vorlage konnte nicht geöffnet werden!",
                                        "Fehler (Fehler): Der Zeitraum des Berichts ist ungültig: 01.13.2009 bis "
                                        "31.12.2009. Bericht kann nicht erstellt werden!"}));
    // After a failed request there is no path that a caller could open by mistake.
    EXPECT_TRUE(doc.GetOutputPath().IsEmpty());
}

TEST_P(ReportDocTest, CommissionListHoldsTheAdvisersRecordsOfThePeriodAndSumsTheirCents)
{
    const int berater = Betreuer({.vorname = "Bea", .name = "Berater"});
    const int andere = Betreuer({.vorname = "Otto", .name = "Anders"});
    // Each record gets the same reserve, payout and rest of 1, 2 and 3, so the three listed
    // records have to add up to 3,00, 6,00 and 9,00.
    const auto record = [&](int vertrag, int betreuer, const std::string& abgerechnet, const std::string& brutto) {
        const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer});
        Exec("UPDATE Provisionen SET abgerechnet = '" + abgerechnet + " 00:00:00', ProvBrutto = " + brutto +
             ", ProvNetto = " + brutto + ", StornoReserve = 1, Auszahlung = 2, RestBetrag = 3 WHERE PvId = " + N(pvId));
    };
    // The amounts tell the two ways of adding apart. The raw values 10.004, 10.004 and 1762.92
    // make 1782.928, which would print as 1.782,93; the printed figures 10,00, 10,00 and 1.762,92
    // make 1.782,92.
    record(v1, berater, "2009-03-01", "10.004");
    // The last day of the period, and the first day in the next record: both belong to the list.
    record(s1, berater, "2009-12-31", "10.004");
    record(v2, berater, "2009-01-01", "1762.92");
    // Left out because it belongs to the other adviser; the next record is left out because it
    // lies one day after the period.
    record(v3, andere, "2009-06-01", "99");
    record(v3, berater, "2010-01-01", "99");
    Template("ProvisionsListe.rpt", "#PROVISION$Liste vom #HEUTE$\n"
                                    "Kopf #PRBETREUER$, #PRVON$ bis #PRBIS$\n"
                                    "{\\trowd #TABLELIST$\\cell\n\\row}\n"
                                    "{\\trowd P|#PRKUNDE$|#GESELLSCHAFT$|#VERTRAGSNUMMER$|#ABRECHNUNG$|#PRBRUTTO$|"
                                    "#PRNETTO$|#STORNORESERVE$|#PRAUSZAHLUNG$|#PRREST$\\cell\\row}\n"
                                    "Summen #SUMPRBRUTTO$ #SUMPRNETTO$ #SUMPRSTORNO$ #SUMPRZAHLUNG$ #SUMPRREST$\n");
    const fs::path folder = CaseFolder() / "Auswertungen";
    fs::create_directories(folder);
    // The request carries the period after A and B and the adviser's number after the percent
    // sign. The report's file name keeps the adviser's name and the two dates, but not the marks
    // or the number.
    ASSERT_TRUE(doc.OnOpenDocument(
        CString((folder / ("ProvisionsListe_Berater#A01.01.2009*B31.12.2009&0%" + N(berater) + ".rpt")).string())));
    const std::string report = ReadFile(folder / "ProvisionsListe_Berater_01.01.2009_31.12.2009.rtf");
    // The order comes from the sorting in the helper: "#" stands before "M", and "Allsecur" before
    // "Zweitname". The company without a name fills its cell with a single blank.
    EXPECT_EQ(LinesStartingWith(report, "{\\trowd P"),
              (std::vector<std::string>{
                  "{\\trowd P|#TABLELIST$ \\{Schmidt\\} / Dr.| |S-1|31.12.2009|10,00|10,00|1,00|2,00|3,00\\cell\\row}",
                  "{\\trowd P|Meier / Hans|Allsecur|V-1|01.03.2009|10,00|10,00|1,00|2,00|3,00\\cell\\row}",
                  "{\\trowd P|Meier / Hans|Zweitname|V-2|01.01.2009|1.762,92|1.762,92|1,00|2,00|3,00\\cell\\row}"}));
    // Each total is the sum of its printed figures.
    EXPECT_EQ(LinesStartingWith(report, "Summen"), std::vector<std::string>{"Summen 1.782,92 1.782,92 3,00 6,00 9,00"});
    EXPECT_EQ(LinesStartingWith(report, "Kopf"), std::vector<std::string>{"Kopf Berater / Bea, 01.01.2009 bis 31.12.2009"});
    EXPECT_TRUE(doc.messages.empty());
}

// A value or a table that cannot be read (the user's views are gone) is the database's failure, not the
// template's: one box names the view and the database's text, and no half-filled report replaces the old.
TEST_P(ReportDocTest, AReadThatFailsIsTheDatabasesFailureAndWritesNoReport)
{
    Template("Kundenblatt.rpt", "{\\rtf1 #ANREDE$ #VORNAME$ #NACHNAME$ am #HEUTE$}\n");
    Template("Vertragsspiegel.rpt", "{\\rtf1 #SPIEGEL$\n{\\trowd #TABLELIST$ Nr\\cell\n\\row}\n"
                                    "{\\trowd Z|#VLVERSNR$\\cell\\row}\nSumme #JAHRSUMME$\n}\n");
    const fs::path folder = CaseFolder() / "Meier_Hans_4711";
    fs::create_directories(folder);
    // Dropped only now, after the set-up has used the database, so the tables and their rows are
    // still there and just the reading through the views fails.
    ASSERT_TRUE(DropUserViews(theDatabase, user.uid));
    const struct {
        const char* report;
        UserView view;
    } cases[] = {{"Kundenblatt_4711", UserView::Kunde}, {"Vertragsspiegel_4711", UserView::Vertraege}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        std::ofstream(folder / (std::string(c.report) + ".rtf")) << "alt";
        // A report of its own for each case, so that the count of messages below starts at zero.
        RecordingReportDoc report;
        EXPECT_FALSE(report.OnOpenDocument(CString((folder / (std::string(c.report) + ".rpt")).string())));
        EXPECT_EQ(ReadFile(folder / (std::string(c.report) + ".rtf")), "alt");
        // The customer sheet has three keywords that read from the lost view, yet there is one
        // box: the first failed read ends the report.
        ASSERT_EQ(report.messages.size(), 1u) << ::testing::PrintToString(report.messages);
        const std::string& message = report.messages.front();
        const std::string expected = "FEHLER (Fehler): Bericht konnte nicht erstellt werden!\nEs konnten keine Daten "
                                     "aus der Tabelle gelesen werden: Tabelle: " +
                                     UserViewName(c.view, user.uid).Str() + "\n\n" + kDatabaseErrorLead;
        EXPECT_EQ(message, expected) << "the database's own text goes into the log only";
        EXPECT_TRUE(report.GetOutputPath().IsEmpty());
    }
    // The two files are the old reports put there by the loop. A partly written report under any
    // other name would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "no temporary file is left";
    ASSERT_TRUE(CreateUserViews(theDatabase, user.uid)) << "for the fixture's tear-down";
}

// The templates the installation ships: every keyword they use is known, and each report reads as RTF
// with the customer's values and the rows of its table.
TEST_P(ReportDocTest, ShippedTemplatesMakeReadableReports)
{
    // The templates come from the source tree, so a faulty keyword in a shipped template fails
    // here.
    for (const auto& entry : fs::directory_iterator(fs::path(KALVOR_SCHEMA_DIR) / ".." / "kalvor" / "res" / "Vorlagen"))
        fs::copy_file(entry.path(), install / "Vorlagen" / entry.path().filename());
    const int berater = Betreuer({.vorname = "Bea", .name = "Berater"});
    const int pvId = Provision({.vertrag = v1, .betreuer = berater, .provBrutto = 12.5});
    Exec("UPDATE Provisionen SET abgerechnet = '2024-05-02 00:00:00' WHERE PvId = " + N(pvId));
    const fs::path kunde = CaseFolder() / "Meier_Hans_4711";
    const fs::path lists = CaseFolder() / "Auswertungen";
    fs::create_directories(kunde);
    fs::create_directories(lists);
    // The contract list starts with 2020: V-1 with 120,00 and V-2 with 22,00 a year make 142,00.
    // S-1 began in 2019 and V-3 has no start, so neither is in the sum, while the customer's own
    // overview still counts V-3 and reaches 242,00.
    const struct {
        fs::path request;
        fs::path report;
        std::vector<std::string> texts;
    } cases[] = {
        {kunde / "Kundenblatt_4711.rpt", kunde / "Kundenblatt_4711.rtf",
         {"Kundenblatt", "Hans Meier", "Hauptstr. 1", "10115 Berlin", "03.05.1970", "Straße"}},
        {kunde / "Vertragsspiegel_4711.rpt", kunde / "Vertragsspiegel_4711.rtf",
         {"Vertragsspiegel", "Hans Meier", "V-1", "V-2", "V-3", "Zweitname", "01.03.2021", "242,00 EUR"}},
        {lists / "VertragsListe?A01.01.2020!B01.01.2100@0[0.rpt", lists / "VertragsListe_01.01.2020_01.01.2100.rtf",
         {"Vertragsliste", "Meier, Hans", "V-1", "V-2", "Jahresbeiträge gesamt:\t142,00 EUR"}},
        {lists / ("ProvisionsListe_Bea#A01.01.2024*B31.12.2024&0%" + N(berater) + ".rpt"),
         lists / "ProvisionsListe_Bea_01.01.2024_31.12.2024.rtf",
         {"Provisionsliste", "02.05.2024", "Meier / Hans", "Provision brutto:\t12,50 EUR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.filename().string());
        RecordingReportDoc report;
        ASSERT_TRUE(report.OnOpenDocument(CString(c.request.string())));
        EXPECT_TRUE(report.messages.empty()) << report.messages.front();
        QTextDocument document;
        // Reading the file back as RTF checks its structure as well; the texts are then searched
        // in what a reader would see, not in the raw code.
        ASSERT_TRUE(ReadRtfFile(QString::fromStdString(c.report.string()), document));
        // U+2029 is the character Qt uses between paragraphs; as a newline it keeps the text
        // readable in a failure message.
        const std::string text = document.toPlainText().replace(QChar(0x2029), QChar('\n')).toStdString();
        for (const std::string& wanted : c.texts)
            EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in\n" << text;
    }
}

// Tests written with TEST_P run only for the parameters they are instantiated with; without this
// line none of the tests above would run.
KALVOR_INSTANTIATE_ENGINES(ReportDocTest);

} // namespace
