// Report requests and the template language without a database: how a request path becomes template,
// output and filter, how keywords are found on a line, how an RTF table's row template is cut out and
// repeated, and how inserted values are escaped.
#include "kalvor/documents/ReportDoc.h"
#include "kalvor/shell/ReportRequests.h"
#include "kalvor/shell/Settings.h"
#include "platform/DocumentFolder.h"

#include "fixtures/OfficeAccounts.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The characters in a file name split it: in "ProvisionsListe_W#A01.01.2009*B31.12.2009&0%7" the
// part before "_" names the template, "A" and "B" carry the dates, "&" the insurer and "%" the
// adviser. An id of 0 adds no condition to the filter, so this path asks for BtId=7 but for no
// Fid.
TEST(ReportRequest, PathGivesKindTemplateOutputAndFilter)
{
    // The checks after the loop pick rows 0, 3 and 5 by index, so a new row belongs at the end, or
    // those indexes must move with it.
    const struct {
        const char* path;
        const char* templateName;
        const char* output;
        // Dates change their order on the way from the path into the filter: 31.12.2009 becomes
        // #12/31/2009#, month first. In the contract list, the period 01.01.1910 to 01.01.2100
        // puts no date condition into the filter at all and leaves just "iSpId=5".
        const char* filter;
    } cases[] = {
        {"/k/Dokumente/Auswertungen/ProvisionsListe_W#A01.01.2009*B31.12.2009&0%7.rpt", "ProvisionsListe.rpt",
         "/k/Dokumente/Auswertungen/ProvisionsListe_W_01.01.2009_31.12.2009.rtf",
         "BtId=7 and ( abgerechnet BETWEEN #01/01/2009# AND #12/31/2009#)"},
        // Every adviser, and the insurer behind "&".
        {"/a/ProvisionsListe_alle#A01.01.2009*B31.12.2009&3%0.rpt", "ProvisionsListe.rpt",
         "/a/ProvisionsListe_alle_01.01.2009_31.12.2009.rtf",
         "( abgerechnet BETWEEN #01/01/2009# AND #12/31/2009#) AND Fid = 3"},
        // The contract list shows what the screen shows: contracts beginning from the first date on and
        // ending from the second on.
        {"/a/VertragsListe?A01.01.2009!B31.12.2009@0[0.rpt", "VertragsListe.rpt",
         "/a/VertragsListe_01.01.2009_31.12.2009.rtf",
         "Beginn BETWEEN #01/01/2009# AND #01/01/2100# AND Ende BETWEEN #12/31/2009# AND #01/01/2100#"},
        {"/a/VertragsListe?A01.01.2009!B31.12.2009@3[5.rpt", "VertragsListe.rpt",
         "/a/VertragsListe_01.01.2009_31.12.2009.rtf",
         "Fid=3 and iSpId=5 AND Beginn BETWEEN #01/01/2009# AND #01/01/2100# AND Ende BETWEEN #12/31/2009# AND "
         "#01/01/2100#"},
        {"/a/VertragsListe?A01.01.1910!B01.01.2100@0[5.rpt", "VertragsListe.rpt",
         "/a/VertragsListe_01.01.1910_01.01.2100.rtf", "iSpId=5"},
        {"/k/Meier_Hans_4711/Kundenblatt_4711.rpt", "Kundenblatt.rpt", "/k/Meier_Hans_4711/Kundenblatt_4711.rtf",
         "Kundennr = '4711'"},
        // Only the file name counts: a customer's folder may hold "%" and "[".
        {"/k/100% [Sicher] GmbH_4711/Vertragsspiegel_4711.rpt", "Vertragsspiegel.rpt",
         "/k/100% [Sicher] GmbH_4711/Vertragsspiegel_4711.rtf", "Kundennr = '4711'"},
        {"/k/%Kundenblatt_4711.rpt", "%Kundenblatt.rpt", "/k/%Kundenblatt_4711.rtf", "Kundennr = '4711'"},
        {"/k/[Kundenblatt_O'Neill.rpt", "[Kundenblatt.rpt", "/k/[Kundenblatt_O'Neill.rtf", "Kundennr = 'O''Neill'"},
        // A customer number holding the lists' marks is still a customer's.
        {"/k/M_4%7/Kundenblatt_4%7.rpt", "Kundenblatt.rpt", "/k/M_4%7/Kundenblatt_4%7.rtf", "Kundennr = '4%7'"},
        {"/k/M/Vertragsspiegel_A[1]@2?A!B.rpt", "Vertragsspiegel.rpt", "/k/M/Vertragsspiegel_A[1]@2?A!B.rtf",
         "Kundennr = 'A[1]@2?A!B'"},
    };
    // Parsing and filter building work on the text alone, so none of these folders needs to exist.
    // The quote in O'Neill is doubled in the filter but stays single in the output path, because
    // only the filter is SQL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const SReportRequest request = ParseReportRequest(c.path);
        EXPECT_EQ(request.templateName, c.templateName);
        EXPECT_EQ(request.OutputPath(), c.output);
        CString filter;
        EXPECT_TRUE(ReportFilter(request, &filter));
        EXPECT_EQ(filter, c.filter);
    }
    // The filter text alone would not show which field an id landed in, so the parsed fields are
    // checked as well.
    const SReportRequest commission = ParseReportRequest(cases[0].path);
    EXPECT_EQ(commission.kind, EReportKind::Commission);
    EXPECT_EQ(commission.btId, 7);
    const SReportRequest list = ParseReportRequest(cases[3].path);
    EXPECT_EQ(list.kind, EReportKind::ContractList);
    EXPECT_EQ(list.fId, 3);
    EXPECT_EQ(list.iSpId, 5);
    EXPECT_EQ(ParseReportRequest(cases[5].path).customerNumber, "4711");
    // An empty path is parsed without failing and gives an empty template name.
    EXPECT_EQ(ParseReportRequest("").templateName, "");
}

// A filter that cannot be built is reported by the return value. The three paths are a day that
// does not exist (31 February), a word in place of a date, and a list request with no dates at
// all.
TEST(ReportRequest, DatesThatAreNoDatesGiveNoFilter)
{
    for (const char* path : {"/a/VertragsListe?A31.02.2009!B31.12.2009@0[0.rpt",
                             "/a/ProvisionsListe_W#A01.01.2009*Bgestern&0%7.rpt", "/a/ProvisionsListe_W%7.rpt"}) {
        CString filter;
        EXPECT_FALSE(ReportFilter(ParseReportRequest(path), &filter)) << path;
    }
}

TEST(RtfEscape, ValuesStayTextInRtf)
{
    const struct {
        const char* text;
        const char* rtf;
    } cases[] = {
        {"Müller & Söhne", "M\\'fcller & S\\'f6hne"},
        {"a\\b{c}", "a\\\\b\\{c\\}"},
        {"Zeile 1\r\nZeile 2\nZeile 3", "Zeile 1\\line Zeile 2\\line Zeile 3"},
        {"10 € – ok", "10 \\'80 \\'96 ok"},
        {"Łódź", "\\u321?\\'f3d\\u378?"},
        {"#TABLELIST$", "#TABLELIST$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfEscape(c.text), c.rtf) << c.text;
}

// A report document whose tables have rows without a database: row n of each table is "<n>" followed by
// the row template. Messages are recorded.
class StubReportDoc : public CReportDoc {
public:
    // With 2, NextTableRow gives "<1>...", "<2>..." and then an empty string.
    int rowsPerTable = 2;
    std::vector<std::string> messages;
    // Gets one entry for each row handed out, not for the call that ends a table, so with two rows
    // a table adds two equal entries. An empty list means that the expansion found no row
    // template.
    std::vector<std::string> rowTemplates;

    // Overrides the step that would otherwise need data. The expansion calls it again and again
    // with the same row template until it returns an empty string, which ends the table.
    CString NextTableRow(const CString& rowTemplate) override
    {
        if (m_row == rowsPerTable) {
            // Back to 0 so that the next table in the same template starts again at "<1>".
            m_row = 0;
            return {};
        }
        rowTemplates.push_back(rowTemplate.Str());
        // The row template goes back as it came, with its keywords unreplaced. That is why
        // "#VLNAME$" still stands in the expected outputs: a returned row is written without a
        // further keyword pass.
        return CString("<" + std::to_string(++m_row) + ">" + rowTemplate.Str());
    }

protected:
    // Keeps the message instead of opening a box, which would block the test. The error icon
    // becomes part of the text: caption "ACHTUNG" with the icon is recorded as "ACHTUNG (Fehler):
    // ...".
    void ShowMessage(const CString& caption, const CString& text, bool errorIcon) override
    {
        messages.push_back(caption.Str() + (errorIcon ? " (Fehler)" : "") + ": " + text.Str());
    }

private:
    // Rows already given out for the current table; 0 between tables.
    int m_row = 0;
};

// Googletest builds a new fixture for each test, so doc starts without messages. Within one test
// it is shared by all Expand calls, and a test that compares the recorded lists after several
// calls has to clear them in between.
class ReportTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder named after the running test keeps the tests from reading each other's t.rpt
        // and t.rtf.
        folder = fs::path(kvtest::TestFolder()) / "report-template" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Cleared before the test and not after it, so no output of an earlier run can pass for a
        // new one, and the files of the last run can still be looked at.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // The output of the template text, or "<none>" when the expansion failed.
    std::string Expand(const std::string& text)
    {
        // The stream is a temporary, closed at the end of this statement, so the template is
        // completely on disk before ExpandTemplate opens it. Binary mode keeps the line ends as
        // the test wrote them.
        std::ofstream(folder / "t.rpt", std::ios::binary) << text;
        if (!doc.ExpandTemplate(CString((folder / "t.rpt").string()), CString((folder / "t.rtf").string())))
            return "<none>";
        std::ifstream in(folder / "t.rtf", std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Uses the program's own date format, so the expected text for #HEUTE$ follows DateToStr.
    static std::string Today() { return DateToStr(COleDateTime::GetCurrentTime()).Str(); }

    fs::path folder;
    StubReportDoc doc;
};

// The second line joins keywords directly: #DOKEND$ leaves nothing, and the two sums give "0,00"
// each because no table row was read before them. "# ohne Ende" and "#dokend" have no "$" behind
// them, so they are plain text and cause no message.
TEST_F(ReportTemplateTest, KeywordsAreFoundOnTheirLineWhateverTheirCaseAndMarks)
{
    // A keyword runs from its "#" to the first "$": a second "$" stays as text.
    const std::string output = Expand("#heute$|##HEUTE$$|# ohne Ende\n#HeUtE$#DOKEND$#SUMPRNETTO$ #JAHRSUMME$\n"
                                      "Preis 5 # fest #dokend\n");
    EXPECT_EQ(output, Today() + "|" + Today() + "$|# ohne Ende\n" + Today() + "0,00 0,00\nPreis 5 # fest #dokend\n");
    EXPECT_TRUE(doc.messages.empty());
    // This keyword stands for no text. Its name comes back in upper case, while in an expanded
    // template it leaves nothing behind and starts a table.
    EXPECT_EQ(doc.ResolveKeyword("#tablelist$"), "TABLELIST");
}

// After #TABLELIST$ everything up to the first "\row" and its closing brace is the header and is
// written once. What follows, up to the next row end, is cut out as the row template and replaced
// by the rows. The text behind it goes through keyword replacement again, as the "Ende #HEUTE$"
// line shows.
TEST_F(ReportTemplateTest, TheRowAfterTheHeaderIsRepeatedAndTheRestGoesOn)
{
    // Left open on purpose: each case adds the row end itself, on the same line or split over the
    // next ones.
    const std::string header = "{\\trowd\\cellx2000 Name\\cell";
    const struct {
        const char* name;
        std::string templ;
        // The expansion writes a line break after the header and after each row, even where the
        // template had header and row on one line. RTF readers skip raw line breaks, so these do
        // not change the page.
        std::string expected;
        // The text NextTableRow must receive for the first row. In the first case it begins with
        // the line break that followed the header's brace. Empty means that no row may be asked
        // for: in the last case the brace after "\row" is missing, so the row never ends and its
        // lines are copied as they stand.
        std::string rowTemplate;
    } cases[] = {
        {"rows on several lines, the row end split",
         "{\\rtf1 #TABLELIST$Kopf\n" + header + "\\row\n}\n{\\trowd\\cellx2000 #VLNAME$\\cell\n\\row}\nEnde #HEUTE$\n}\n",
         "{\\rtf1 Kopf\n" + header + "\\row\n}\n<1>\n{\\trowd\\cellx2000 #VLNAME$\\cell\n\\row}\n<2>\n"
             "{\\trowd\\cellx2000 #VLNAME$\\cell\n\\row}\n\nEnde " + Today() + "\n}\n",
         "\n{\\trowd\\cellx2000 #VLNAME$\\cell\n\\row}"},
        {"header and row on one line, text after them",
         "#TABLELIST$\n" + header + "\\row}{\\trowd #VLNAME$\\cell\\row} am #HEUTE$\n}\n",
         "\n" + header + "\\row}\n<1>{\\trowd #VLNAME$\\cell\\row}\n<2>{\\trowd #VLNAME$\\cell\\row}\n am " + Today() +
             "\n}\n",
         "{\\trowd #VLNAME$\\cell\\row}"},
        {"a third row end on the line stays after the table",
         "#TABLELIST$\n" + header + "\\row}{\\trowd #VLNAME$\\cell\\row}{\\trowd Fuss\\cell\\row}\n}\n",
         "\n" + header + "\\row}\n<1>{\\trowd #VLNAME$\\cell\\row}\n<2>{\\trowd #VLNAME$\\cell\\row}\n"
             "{\\trowd Fuss\\cell\\row}\n}\n",
         "{\\trowd #VLNAME$\\cell\\row}"},
        {"two tables, each with its rows",
         "#TABLELIST$\n" + header + "\\row}{\\trowd A\\row}\n#TABLELIST$\n" + header + "\\row}{\\trowd B\\row}\n",
         "\n" + header + "\\row}\n<1>{\\trowd A\\row}\n<2>{\\trowd A\\row}\n\n\n" + header +
             "\\row}\n<1>{\\trowd B\\row}\n<2>{\\trowd B\\row}\n\n",
         "{\\trowd A\\row}"},
        {"a template that ends inside the row keeps its lines",
         "#TABLELIST$\n" + header + "\n\\row}\n{\\trowd #VLNAME$\\cell\\row\n", "\n" + header + "\n\\row}\n{\\trowd #VLNAME$\\cell\\row\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is shared by the cases, and front() below has to be the first row of this
        // case.
        doc.rowTemplates.clear();
        EXPECT_EQ(Expand(c.templ), c.expected);
        if (c.rowTemplate.empty())
            EXPECT_TRUE(doc.rowTemplates.empty());
        else
            EXPECT_EQ(doc.rowTemplates.front(), c.rowTemplate);
    }
    // Holds for all cases together: even the unreplaced #VLNAME$ of the unfinished row is not
    // reported as a malformed line.
    EXPECT_TRUE(doc.messages.empty());
}

TEST_F(ReportTemplateTest, MalformedLinesStayAsTheyAreAndAreNamedInOneMessage)
{
    // Stray "#" before a keyword are text; a line whose keywords fail counts once, whatever it holds.
    const std::string hashes(30000, '#');
    const std::string output = Expand("Kosten ## pro Monat #netto in US$\n" + hashes + "$\n#a$ #heute$ #b$ #c$\n"
                                      "# #heute$ ## #$ zwei $ $\n");
    EXPECT_EQ(output, "Kosten ## pro Monat #netto in US$\n" + hashes + "$\n#a$ " + Today() + " #b$ #c$\n# " + Today() +
                          " ## #$ zwei $ $\n");
    EXPECT_EQ(doc.messages, (std::vector<std::string>{
                                "ACHTUNG (Fehler): In 4 Zeilen der Vorlage können Schlüsselwörter nicht ersetzt werden:\n"
                                "Zeile 1: Es gibt keinen Eintrag für das Schlüsselwort: NETTO IN US\n"
                                "Zeile 2: Es gibt keinen Eintrag für das Schlüsselwort: \n"
                                "Zeile 3: Es gibt keinen Eintrag für das Schlüsselwort: A\n"
                                "Zeile 4: Es gibt keinen Eintrag für das Schlüsselwort: \n"
                                "Bitte in der Vorlage korrigieren"}));

    // One such line keeps its own message.
    doc.messages.clear();
    // The only bad line is the second, yet this form of the message gives neither a count nor a
    // line number.
    Expand("a\n#b$\n");
    EXPECT_EQ(doc.messages, (std::vector<std::string>{"ACHTUNG (Fehler): Es gibt keinen Eintrag für das Schlüsselwort: "
                                                      "B Eintrag kann nicht ersetzt werden. Bitte in der Vorlage "
                                                      "korrigieren"}));
}

// Found by fuzzing: a template of 20,000 malformed lines gave 20,000 message boxes, one after the other.
TEST_F(ReportTemplateTest, ManyMalformedLinesGiveOneMessageWithTheFirstFiveAndTheirCount)
{
    // The first line is a good one, so the numbering in the message has to start at "Zeile 2".
    std::string text = "{\\rtf1 #heute$\n";
    // Two keywords fail on each of these lines. Counting keywords would give 40001 with the last
    // line; counting lines gives 20001. #Nix must not appear, as it is the second failure of its
    // line.
    for (int i = 1; i <= 20000; ++i)
        text += "#Fehlt" + std::to_string(i) + "$ und #Nix$\n";
    // A keyword of 500 letters, far behind the first five, so it raises the count without
    // appearing in the message.
    text += "#" + std::string(500, 'L') + "$}\n";
    Expand(text);
    // Has to stop the test when it fails, since front() of an empty vector is undefined.
    ASSERT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(doc.messages.front(), "ACHTUNG (Fehler): In 20001 Zeilen der Vorlage können Schlüsselwörter nicht "
                                    "ersetzt werden, die ersten 5:\n"
                                    "Zeile 2: Es gibt keinen Eintrag für das Schlüsselwort: FEHLT1\n"
                                    "Zeile 3: Es gibt keinen Eintrag für das Schlüsselwort: FEHLT2\n"
                                    "Zeile 4: Es gibt keinen Eintrag für das Schlüsselwort: FEHLT3\n"
                                    "Zeile 5: Es gibt keinen Eintrag für das Schlüsselwort: FEHLT4\n"
                                    "Zeile 6: Es gibt keinen Eintrag für das Schlüsselwort: FEHLT5\n"
                                    "Bitte in der Vorlage korrigieren");
}

TEST_F(ReportTemplateTest, MissingTemplateOrUnwritableOutputLeavesTheOldReport)
{
    std::ofstream(folder / "t.rtf") << "alt";
    EXPECT_FALSE(doc.ExpandTemplate(CString((folder / "fehlt.rpt").string()), CString((folder / "t.rtf").string())));
    EXPECT_FALSE(doc.ExpandTemplate(CString(), CString((folder / "t.rtf").string())));
    // The third call needs a readable template to get as far as creating the output, which then
    // fails because its folder does not exist. Its message adds the path and the reason.
    std::ofstream(folder / "t.rpt") << "#HEUTE$\n";
    EXPECT_FALSE(doc.ExpandTemplate(CString((folder / "t.rpt").string()),
                                    CString((folder / "kein-ordner" / "t.rtf").string())));
    EXPECT_EQ(doc.messages, (std::vector<std::string>{"Fehler (Fehler): Vorlage konnte nicht geöffnet werden!",
                                                      "Fehler (Fehler): Vorlage konnte nicht geöffnet werden!",
                                                      "Fehler (Fehler): Bericht konnte nicht erstellt werden!\n" +
                                                          (folder / "kein-ordner" / "t.rtf").string() +
                                                          ": Die Datei oder der Ordner wurde nicht gefunden."}));
    std::ifstream in(folder / "t.rtf");
    std::string old;
    std::getline(in, old);
    EXPECT_EQ(old, "alt");
}

} // namespace

namespace {

// BuildReportRequest and ParseReportRequest have to agree on the file name: what one writes into
// it, the other must read back with the same ids and dates. The output path is computed on both
// sides and compared as well.
TEST(ReportRequest, RequestsBuiltForTheWindowsReadBackWithTheirIdsAndPeriod)
{
    const fs::path install = fs::path(kvtest::TestFolder()) / "report-requests";
    fs::remove_all(install);
    fs::create_directories(install);
    // A global setting that the other tests share, so it is emptied again at the end.
    theSettings.Common.InstallDir = CString(install.string());
    const COleDateTime from(2009, 1, 1, 0, 0, 0), to(2009, 12, 31, 0, 0, 0);
    const std::string lists = (install / "Dokumente" / "Auswertungen").string() + "/";
    const std::string kunde = (install / "Dokumente" / "Meier_Hans_4711").string();
    // Just "Dokumente" is made here. "Auswertungen" and the customer's folder have to come from
    // BuildReportRequest.
    fs::create_directories(install / "Dokumente");
    // An office's "Dokumente": the folders the requests make in it are for every clerk of the group.
    fs::permissions(install / "Dokumente", fs::perms(02770));
    const struct {
        SReportOrder order;
        // The adviser's name becomes part of a file name: "Dr. Müller/../x_1-2" turns into
        // "DrMüllerx_1-2". Dots, spaces and slashes are dropped, while letters, umlauts, digits,
        // "_" and "-" stay, so the name cannot lead into another folder.
        std::string output;
        std::string filter;
    } cases[] = {
        {{.report = EReportRequest::ProvisionsListe, .adviser = "Dr. Müller/../x_1-2", .from = from, .to = to, .fId = 0,
          .btId = 7},
         lists + "ProvisionsListe_DrMüllerx_1-2_01.01.2009_31.12.2009.rtf",
         "BtId=7 and ( abgerechnet BETWEEN #01/01/2009# AND #12/31/2009#)"},
        {{.report = EReportRequest::VertragsListe, .from = from, .to = to, .fId = 3, .iSpId = 5},
         lists + "VertragsListe_01.01.2009_31.12.2009.rtf",
         "Fid=3 and iSpId=5 AND Beginn BETWEEN #01/01/2009# AND #01/01/2100# AND Ende BETWEEN #12/31/2009# AND "
         "#01/01/2100#"},
        {{.report = EReportRequest::Kundenblatt, .customerFolder = CString(kunde), .kundennr = "4711"},
         kunde + "/Kundenblatt_4711.rtf", "Kundennr = '4711'"},
        {{.report = EReportRequest::Vertragsspiegel, .customerFolder = CString(kunde), .kundennr = "4711"},
         kunde + "/Vertragsspiegel_4711.rtf", "Kundennr = '4711'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        CString path, output;
        ASSERT_TRUE(BuildReportRequest(c.order, &path, &output));
        EXPECT_TRUE(fs::is_directory(fs::path(path.Str()).parent_path()));
        const SReportRequest request = ParseReportRequest(path);
        EXPECT_EQ(request.OutputPath(), CString(c.output));
        EXPECT_EQ(output, CString(c.output)) << "the window waits for the file the report writes";
        CString filter;
        EXPECT_TRUE(ReportFilter(request, &filter));
        EXPECT_EQ(filter, CString(c.filter));
    }
    // Both folders were made by the loop above. 02770 gives the group full access, and the
    // set-group-ID bit hands the group on to whatever is created inside. The mask 07777 keeps that
    // bit in the comparison.
    for (const std::string& made : {lists, kunde}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 07777, 02770u) << made;
    }
    // A customer folder is made one level deep only.
    CString path;
    // The parent "fehlt" is missing, so nothing is made and the call fails. On failure the path
    // names the folder that could not be made instead of a request.
    EXPECT_FALSE(BuildReportRequest({.report = EReportRequest::Kundenblatt,
                                     .customerFolder = CString((install / "fehlt" / "Kunde").string()),
                                     .kundennr = "1"},
                                    &path));
    EXPECT_EQ(path, CString((install / "fehlt" / "Kunde").string()));
    theSettings.Common.InstallDir = CString();
}

} // namespace

namespace {

// As root with the accounts of an office: what one clerk printed into the office's "Dokumente" (a
// customer's sheet and Vertragsspiegel, an evaluation list), another clerk of the group prints again,
// whoever owns the older file.
TEST(ReportRequest, AnotherClerkOfTheOfficePrintsTheReportsAgain)
{
    kvtest::OfficeAccounts office;
    // The test needs real accounts and the right to switch between them, so it is skipped with the
    // reason where these cannot be had.
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path install = office.reachable / "install";
    fs::create_directories(install / "Vorlagen");
    for (const char* name : {"Kundenblatt.rpt", "Vertragsspiegel.rpt", "VertragsListe.rpt"})
        std::ofstream(install / "Vorlagen" / name) << "{\\rtf1 " << name << " #HEUTE$}\n";
    // Set explicitly because the folders were created under the current umask: clerks must be able
    // to enter and read here, but not to write.
    fs::permissions(install, fs::perms(0755));
    fs::permissions(install / "Vorlagen", fs::perms(0755));
    const fs::path documents = install / "Dokumente";
    // The folder stays closed to others until its group is right. The final mode comes from chmod
    // because, unlike the mode given to mkdir, it is not cut by the umask.
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    ASSERT_EQ(::chown(documents.c_str(), 0, office.gid), 0);
    ASSERT_EQ(::chmod(documents.c_str(), 02770), 0);
    theSettings.Common.InstallDir = CString(install.string());
    const COleDateTime from(2009, 1, 1, 0, 0, 0), to(2009, 12, 31, 0, 0, 0);
    const CString kunde((documents / "Meier_Hans_4711").string());
    const SReportOrder orders[] = {
        {.report = EReportRequest::Kundenblatt, .customerFolder = kunde, .kundennr = "4711"},
        {.report = EReportRequest::Vertragsspiegel, .customerFolder = kunde, .kundennr = "4711"},
        {.report = EReportRequest::VertragsListe, .from = from, .to = to},
    };
    // Each report printed as the clerk, with a clerk's usual umask: "geschrieben" or the messages.
    const auto print = [&] {
        ::umask(022);
        std::string answer;
        for (const SReportOrder& order : orders) {
            CString path;
            StubReportDoc doc;
            const bool built = BuildReportRequest(order, &path);
            // The document is opened only when the request could be built; otherwise path may name
            // a folder and not a request.
            answer += built && doc.OnOpenDocument(path) ? "geschrieben" : "<" + path.Str() + ">";
            for (const std::string& message : doc.messages)
                answer += " " + message;
            answer += "\n";
        }
        return answer;
    };
    const std::string written = "geschrieben\ngeschrieben\ngeschrieben\n";
    const fs::path reports[] = {documents / "Meier_Hans_4711" / "Kundenblatt_4711.rtf",
                                documents / "Meier_Hans_4711" / "Vertragsspiegel_4711.rtf",
                                documents / "Auswertungen" / "VertragsListe_01.01.2009_31.12.2009.rtf"};
    // The order matters: on the second pass the folders and reports of the first clerk already
    // exist, and the colleague has to replace them.
    for (const std::string& clerk : {office.clerk, office.colleague}) {
        SCOPED_TRACE(clerk);
        EXPECT_EQ(office.RunAs(clerk, print), written);
        for (const fs::path& report : reports) {
            struct stat st {};
            ASSERT_EQ(::stat(report.c_str(), &st), 0) << report;
            // Writing into an existing file would keep its old owner. The new owner shows that the
            // colleague's report took the place of the older file.
            EXPECT_EQ(st.st_uid, ::getpwnam(clerk.c_str())->pw_uid) << report << " is the new one";
            EXPECT_EQ(st.st_gid, office.gid) << report;
            // Under the umask 022 a new file would normally end up as 0644. Group write permission
            // therefore has to be set by the report code itself.
            EXPECT_EQ(st.st_mode & 07777, 0664u) << report;
        }
    }
    theSettings.Common.InstallDir = CString();
}

// A clerk puts links in place of a customer's folder and "Auswertungen", leading to a folder only root may
// enter: before root's program asks for the report, and after (the clerk renames the folder away while the
// request is underway). Root's report is written nowhere and the message names the link.
TEST(ReportRequest, RootPrintsNoReportThroughAClerksLink)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path install = office.reachable / "install";
    fs::create_directories(install / "Vorlagen");
    for (const char* name : {"Kundenblatt.rpt", "VertragsListe.rpt"})
        std::ofstream(install / "Vorlagen" / name) << "{\\rtf1 " << name << " #HEUTE$}\n";
    const fs::path documents = install / "Dokumente";
    const fs::path outside = office.reachable / "nur-root";
    fs::create_directories(outside);
    // Closed to the clerk, who can still make a link that points here. Root could write through
    // it, which is what the test has to rule out.
    fs::permissions(outside, fs::perms(0700));
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    ASSERT_EQ(::chown(documents.c_str(), 0, office.gid), 0);
    ASSERT_EQ(::chmod(documents.c_str(), 02770), 0);
    theSettings.Common.InstallDir = CString(install.string());
    const fs::path customer = documents / "Meier_Hans_4711";
    const SReportOrder orders[] = {
        {.report = EReportRequest::Kundenblatt, .customerFolder = CString(customer.string()), .kundennr = "4711"},
        {.report = EReportRequest::VertragsListe, .from = COleDateTime(2026, 1, 1, 0, 0, 0),
         .to = COleDateTime(2026, 12, 31, 0, 0, 0)},
    };
    // In the same order as orders: links[i] is the folder that orders[i] writes into, and both
    // loops below rely on it.
    const fs::path links[] = {customer, documents / "Auswertungen"};
    // The clerk's step: each folder renamed away (when there) and a link put in its place.
    const auto plant = [&] {
        std::string answer;
        for (const fs::path& link : links) {
            ::rename(link.c_str(), (link.string() + ".alt").c_str());
            answer += ::symlink(outside.c_str(), link.c_str()) == 0 ? "+" : "-";
        }
        return answer;
    };

    // Before the request: the folder is not made through the link, and the box names it.
    ASSERT_EQ(office.RunAs(office.clerk, plant), "++");
    for (int i = 0; i < 2; ++i) {
        CString path, reason;
        EXPECT_FALSE(BuildReportRequest(orders[i], &path, nullptr, &reason));
        EXPECT_EQ(reason.Str(), LinkRefusalText(links[i]));
        // Removes the link itself and not its target, so the requests further down can make real
        // folders under these names.
        fs::remove(links[i]);
    }

    // After the request: the report is not written through the link.
    CString requests[2];
    CString outputs[2];
    // These must succeed: the folders are real at this moment, and the links come between the
    // request and the printing.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(BuildReportRequest(orders[i], &requests[i], &outputs[i]));
    ASSERT_EQ(office.RunAs(office.clerk, plant), "++");
    for (int i = 0; i < 2; ++i) {
        StubReportDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(requests[i]));
        ASSERT_EQ(doc.messages.size(), 1u);
        // The message gives the output path the window was promised, followed by the same link
        // text as a refused request.
        EXPECT_EQ(doc.messages[0], "Fehler (Fehler): Bericht konnte nicht erstellt werden!\n" + outputs[i].Str() + ": " +
                                       LinkRefusalText(links[i]));
    }
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing made or written where the links lead";
    theSettings.Common.InstallDir = CString();
}

} // namespace
