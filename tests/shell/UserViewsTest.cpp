// The per-user views on both engines, over the prepared database with one customer, his contract and
// its commission record:
//
//   Adressen     aBerlin (Hauptstr. 1, Berlin), aKoeln (Ring 5, Köln), aBonn (Markt 2, Bonn)
//   Firmen       fVersicherung (insurer, aKoeln) - Schmidt works there
//                fOhneAnschrift (no address), fAllein (aBonn) - nobody works there
//   Persadr      pMueller (aBerlin, the customer), pSchmidt (no address, contact of fVersicherung),
//                pBerater (no address, the adviser)
//   Kunden       1001: pMueller with relatives, adviser, employment type 1, nationality 1, type 1
//   Vertragsdaten HR-1 of 1001 at fVersicherung, product "Hausrat Plus"; Provisionen: one for it
#include "kalvor/shell/UserViews.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"

#include "fixtures/PreparedDatabaseTest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Rows of texts.
using Table = std::vector<std::vector<std::string>>;

using kvtest::Describe;

// One line per failed view, used as the message of an assertion, so a broken view shows its
// database error in the test output.
std::string DescribeFailures(const std::vector<UserViewFailure>& failures)
{
    std::string text;
    for (const UserViewFailure& failure : failures)
        text += failure.view.Str() + ": " + std::to_string(failure.error.code) + " " + failure.error.text + "\n";
    return text;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which the
// bytes of an umlaut are where char is signed.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Builds one small set of linked rows for each test and gives the tests two tools: CreateViews,
// which must succeed without a failure, and Rows, which turns a select into texts that can be
// compared whole.
class UserViewsTest : public kvtest::PreparedDatabaseTest {
protected:
    void SetUp() override
    {
        PreparedDatabaseTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp. Without this
        // check the inserts below would run against a database that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;

        // The rows go in from the referenced to the referring: each Add returns a key that later
        // rows carry as text. Moving a line up would insert -1 in place of a key.
        aBerlin = Add("Adressen", "Strasse, Land, Plz, Ort", "'Hauptstr. 1', 'D', '10115', 'Berlin'");
        aKoeln = Add("Adressen", "Strasse, Land, Plz, Ort", "'Ring 5', 'D', '50667', 'Köln'");
        aBonn = Add("Adressen", "Strasse, Land, Plz, Ort", "'Markt 2', 'D', '53111', 'Bonn'");
        fVersicherung = Add("Firmen", "Firma1, Firma2, Telefon, Fax, email, id, VGkz",
                            "'Rhein Versicherung AG', 'Filiale Köln', '0221 100', '0221 101', 'info@rhein.example', " +
                                std::to_string(aKoeln) + ", 1");
        // No address key is given, so the joins of the views find no address for this company. It
        // must still appear in them.
        fOhneAnschrift = Add("Firmen", "Firma1, VGkz", "'Ohne Anschrift GmbH', 0");
        fAllein = Add("Firmen", "Firma1, id, VGkz", "'Allein AG', " + std::to_string(aBonn) + ", 0");
        pMueller = Add("Persadr", "Anrede, Vorname, Nachname, TelefonPriv, Bemerkung, id",
                       "'Frau', 'Anna', 'Müller', '030 1', 'Personennotiz', " + std::to_string(aBerlin));
        // The FId makes Schmidt the only person who refers to a company. This alone takes the
        // insurer out of Firmenrest.
        pSchmidt = Add("Persadr", "Vorname, Nachname, TelefonGesch, FId",
                       "'Bernd', 'Schmidt', '0221 102', " + std::to_string(fVersicherung));
        pBerater = Add("Persadr", "Vorname, Nachname", "'Carl', 'Berater'");
        betreuer = Add("Betreuer", "pid, Vorname, Name", std::to_string(pBerater) + ", 'Carl', 'Berater'");
        // The relatives have the account 'A-1' and the customer below has 'K-1', so a view that
        // mixed up the two account columns would be noticed.
        const long angehoerige =
            Add("Angehoerige", "PartnerName, PartnerVorname, Kind1Vorname, Kontonr", "'Müller', 'Paul', 'Lena', 'A-1'");
        kunde = Add("Kunden", "pid, Kundennr, AnId, BeId, StId, Arbeitsverhaeltnis, NaID, Kontonr, BLZ, Bank",
                    std::to_string(pMueller) + ", '1001', " + std::to_string(angehoerige) + ", " +
                        std::to_string(betreuer) + ", 1, 1, 1, 'K-1', '100 200 30', 'Kundenbank'");
        const long produkt = Add("Produkte", "Produkt, iDtId", "'Hausrat Plus', 4");
        vertrag = Add("Vertragsdaten",
                      "KdId, FiD, iSpId, BeId, Vertragsnummer, Beginn, Ende, Versicherungsbeitrag, Brutto, "
                      "Zahlungsart, Bemerkung",
                      std::to_string(kunde) + ", " + std::to_string(fVersicherung) + ", " + std::to_string(produkt) +
                          ", " + std::to_string(betreuer) +
                          ", 'HR-1', '01.01.2026', '31.12.2026', 10.5, 12.5, '1/12', 'Vertragsnotiz'");
        // The settlement date, 15 February, lies inside the February ranges that the report
        // selects use. With day and month exchanged it would be no date at all.
        provision = Add("Provisionen", "VtId, BtId, Abschluss, abgerechnet, ProvBrutto, ProvNetto, Art",
                        std::to_string(vertrag) + ", " + std::to_string(betreuer) +
                            ", '01.01.2026', '15.02.2026', 100, 90, 'Hausrat'");
    }

    long Add(const char* table, const std::string& columns, const std::string& values)
    {
        long key = -1;
        // Expected rather than asserted, because ASSERT cannot be used in a function that returns
        // a value. After a failed insert the test goes on with the key as it then stands.
        EXPECT_EQ(database.InsertGetId(table, columns, values, &key), kResultOk) << table << ": " << Describe(database);
        return key;
    }

    // Takes the interface, so the same call serves the plain connection and the rights layer.
    void CreateViews(ISQLDatabase& target, int uid)
    {
        std::vector<UserViewFailure> failures;
        EXPECT_TRUE(CreateUserViews(target, uid, &failures)) << DescribeFailures(failures);
        EXPECT_TRUE(failures.empty());
    }

    // The rows of a select as texts by column name ("<NULL>" for NULL).
    Table Rows(ISQLDatabase& source, const std::string& from, const std::vector<std::string>& columns,
               const std::string& where, const std::string& order = "")
    {
        // Joins the names with commas; the first one gets no separator because the list is still
        // empty.
        std::string list;
        for (const std::string& column : columns)
            list += (list.empty() ? "" : ", ") + column;
        CResultset result;
        EXPECT_EQ(source.Select(from, list, where, order, &result), kResultOk) << from << ": " << Describe(source);
        Table rows;
        // Puts the cursor before the first row, so the MoveNext of the loop steps onto row one and
        // no row is passed over.
        result.ResetCursor();
        while (result.MoveNext()) {
            rows.emplace_back();
            for (const std::string& column : columns)
                rows.back().push_back(result.GetValuePtr(column) ? std::string(result.GetString(column, ""))
                                                                 : std::string("<NULL>"));
        }
        return rows;
    }

    // Another name for the fixture's admin connection, not a second connection.
    CSQLDatabase& database = admin;
    long aBerlin = -1, aKoeln = -1, aBonn = -1;
    long fVersicherung = -1, fOhneAnschrift = -1, fAllein = -1;
    long pMueller = -1, pSchmidt = -1, pBerater = -1;
    long betreuer = -1, kunde = -1, vertrag = -1, provision = -1;
};

TEST_P(UserViewsTest, CreatesTheSevenViewsNamedAfterTheUser)
{
    CreateViews(database, 12);
    // In the order of kAllUserViews, since the loop compares by index. A view added there needs
    // its name at the same position here.
    const char* expected[kUserViewCount] = {"Firmenview_12",     "Persadrview_12", "Firmenrest_12",
                                            "PersTelefon_12",    "strViewVertraege_12", "strViewKunde_12",
                                            "strViewProvision_12"};
    for (int i = 0; i < kUserViewCount; ++i) {
        EXPECT_EQ(UserViewName(kAllUserViews[i], 12), expected[i]);
        // GetTableType gives 2 for a view and 0 for a name that does not exist; the drop and
        // failure tests below rely on both.
        EXPECT_EQ(database.GetTableType(expected[i]), 2) << expected[i];
    }

    // Fills the global names that the rest of the program reads the views by. The call with -1
    // empties them again, which also keeps them from reaching the next test.
    SetUserViewNames(12);
    EXPECT_EQ(g_strFirmenrest, "Firmenrest_12");
    EXPECT_EQ(g_strViewProvision, "strViewProvision_12");
    SetUserViewNames(-1);
    EXPECT_TRUE(g_strPersTelefon.IsEmpty());
}

TEST_P(UserViewsTest, ReplacesViewsLeftBehind)
{
    // An instance that ended without shut-down left an older set behind, one view built on another.
    ASSERT_EQ(database.CreateView("Firmenview_12", "Firmen", "FId, Firma1", "", ""), kResultOk) << Describe(database);
    // This view reads the one above it. PostgreSQL refuses to drop a view that another one uses,
    // so replacing the set only works if the dependent view goes first or along with it.
    ASSERT_EQ(database.CreateView("Firmenrest_12", "Firmenview_12", "*", "", ""), kResultOk) << Describe(database);
    CreateViews(database, 12);
    // The old Firmenrest_12 had just FId and Firma1. That FirmenOrt can be read at all proves that
    // the view was built anew.
    EXPECT_EQ(Rows(database, "Firmenrest_12", {"FirmenOrt"}, "FId = " + std::to_string(fAllein)),
              (Table{{"Bonn"}}));

    // Once more over a complete and current set, as when the same user starts again. All three
    // companies are still listed.
    CreateViews(database, 12);
    EXPECT_EQ(Rows(database, "Firmenview_12", {"Firma1"}, "", "Firma1 ASC").size(), 3u);
}

TEST_P(UserViewsTest, FirmenrestListsOnlyCompaniesNoPersonRefersTo)
{
    CreateViews(database, 12);
    // The columns of the address list and of the phone book.
    const auto rows = Rows(database, "Firmenrest_12",
                           {"Firma1", "Firma2", "FirmenStr", "FirmenPlz", "FirmenOrt", "FirmenLand", "FirmenId", "FId",
                            "FirmenTel", "FirmenFax", "FirmenEmail"},
                           "", "Firma1 ASC");
    // Three companies exist and the insurer drops out because Schmidt works there. The two others
    // stay, one with an address and one without.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "Allein AG");
    EXPECT_EQ(rows[0][4], "Bonn");
    EXPECT_EQ(rows[1][0], "Ohne Anschrift GmbH");
    // Index 7 is FId, the company's own key; index 6, FirmenId, is the key of its address.
    EXPECT_EQ(rows[1][7], std::to_string(fOhneAnschrift));
}

TEST_P(UserViewsTest, KeepsCompaniesAndPersonsWithoutAddress)
{
    CreateViews(database, 12);
    // The missing address comes out as NULL columns. An inner join to the addresses would lose the
    // company altogether.
    EXPECT_EQ(Rows(database, "Firmenview_12", {"Firma1", "FirmenStr", "FirmenOrt"},
                   "FId = " + std::to_string(fOhneAnschrift)),
              (Table{{"Ohne Anschrift GmbH", "<NULL>", "<NULL>"}}));

    // The address list's columns: every person once, with or without address and company.
    const auto persons = Rows(database, "Persadrview_12",
                              {"Nachname", "Vorname", "Namenszusatz", "Anrede", "Strasse", "Plz", "Ort", "Land", "id",
                               "pid", "Firma1", "Firma2", "FirmenStr", "FirmenPlz", "FirmenOrt", "FirmenLand",
                               "FirmenId", "FId"},
                              "", "Nachname ASC");
    // Three persons give three rows, though just one has an address and just one a company. The
    // surnames start with B, M and S, so the order is the same under any usual collation.
    ASSERT_EQ(persons.size(), 3u);
    EXPECT_EQ(persons[0][0], "Berater");
    EXPECT_EQ(persons[0][4], "<NULL>");
    EXPECT_EQ(persons[1][0], "Müller");
    EXPECT_EQ(persons[1][6], "Berlin");
    EXPECT_EQ(persons[1][8], std::to_string(aBerlin));
    EXPECT_EQ(persons[2][0], "Schmidt");
    EXPECT_EQ(persons[2][4], "<NULL>");
    // Schmidt has no address of his own. The company's address stands in the separate Firmen
    // columns and does not fill his Strasse or Ort.
    EXPECT_EQ(persons[2][10], "Rhein Versicherung AG");
    EXPECT_EQ(persons[2][14], "Köln");

    // The phone book's columns.
    EXPECT_EQ(Rows(database, "PersTelefon_12",
                   {"Vorname", "Nachname", "Namenszusatz", "TelefonPriv", "TelefonGesch", "Fax", "eMail", "Handy",
                    "pid", "FId", "FirmenTel", "FirmenFax", "FirmenEmail", "Firma1", "Firma2"},
                   "pid = " + std::to_string(pSchmidt)),
              (Table{{"Bernd", "Schmidt", "<NULL>", "<NULL>", "0221 102", "<NULL>", "<NULL>", "<NULL>",
                      std::to_string(pSchmidt), std::to_string(fVersicherung), "0221 100", "0221 101",
                      "info@rhein.example", "Rhein Versicherung AG", "Filiale Köln"}}));
    // Without a condition all three persons appear, including those without a phone number or
    // company.
    EXPECT_EQ(Rows(database, "PersTelefon_12", {"pid"}, "").size(), 3u);
}

// The selects of the lists and reports that read the contract, customer and commission views, with
// their conditions (dates in the reports' #m/d/Y# form).
TEST_P(UserViewsTest, ReadersFindTheirColumns)
{
    CreateViews(database, 12);
    const std::string b = std::to_string(betreuer), v = std::to_string(vertrag);
    struct Read {
        const char* view;
        std::string columns;
        std::string where;
    };
    // Each entry repeats the text of a reader, with its spacing and mixed letter case such as FID
    // or Restbetrag, so a column renamed in a view fails here.
    const Read reads[] = {
        {"strViewVertraege_12",
         "Vorname,Nachname,Namenszusatz,Anrede,Kundennr,Vertragsnummer,Zahlungsart,Produkt,Firma1,Firma2,Beginn,Ende,"
         "Versicherungsbeitrag, Brutto",
         " Beginn >= #01/01/2026# AND Ende <= #12/31/2026#"},
        {"strViewVertraege_12",
         "Vorname, Nachname,Anrede, Namenszusatz,Kundennr,Vertragsnummer,Produkt,Firma1, Firma2, pid, id",
         "FID=" + std::to_string(fVersicherung) + " and iSpId > 0"},
        {"strViewKunde_12", "Kundennr", "Kundennr = '1001'"},
        {"strViewProvision_12", "PvId", "BtId=" + b + " and VtId= " + v},
        {"strViewProvision_12",
         "ProvNetto,RestBetrag,StornoReserve,abgerechnet,Art,Vorname,Nachname,NamensZusatz,Vertragsnummer,Firma1, "
         "Firma2, PvId, BtId, VtId",
         "BtId = " + b},
        {"strViewProvision_12",
         "Abschluss,BerGrundlage,ProvBrutto,ProvNetto,abgerechnet, Vorname, Nachname, NamensZusatz,StornoReserve,"
         "Auszahlung, RestBetrag, Art,Vertragsnummer,Firma1, Firma2",
         "BtId=" + b + " and ( abgerechnet BETWEEN #02/01/2026# AND #02/28/2026#)"},
        {"strViewProvision_12",
         "BEVorname, BEName, BEZusatz, VBemerkung,PBemerkung,Vertragsnummer,abgerechnet,ProvBrutto,StornoReserve,"
         "ProvNetto,Auszahlung,Restbetrag,Firma1, Firma2,Vorname,Nachname,Namenszusatz",
         "( abgerechnet BETWEEN #02/01/2026# AND #02/28/2026#)"},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(std::string(read.view) + ": " + read.columns);
        CResultset result;
        ASSERT_EQ(database.Select(read.view, read.columns, read.where, "", &result), kResultOk) << Describe(database);
        // One contract, one customer and one commission exist, so each condition must find exactly
        // one row. Zero would point to a wrong condition or a lost join, more than one to a join
        // that multiplies rows.
        EXPECT_EQ(result.GetRecordCount(), 1);
    }

    // Values that come from each of the joined tables.
    CResultset contract;
    ASSERT_EQ(database.Select("strViewVertraege_12", "Beginn, Fid, pid, id, Produkt", "", "", &contract), kResultOk);
    ASSERT_TRUE(contract.MoveNext());
    const COleDateTime begin = contract.GetDateTime("Beginn", COleDateTime());
    // Packs the date into one number, 2026 * 10000 + 1 * 100 + 1 = 20260101, so one comparison
    // covers year, month and day.
    EXPECT_EQ(begin.GetYear() * 10000 + begin.GetMonth() * 100 + begin.GetDay(), 20260101);
    EXPECT_EQ(contract.GetLong("Fid", 0), fVersicherung);
    // In this view pid is the customer's person and id is her address, not the company's, although
    // Firmen has an id column too.
    EXPECT_EQ(contract.GetLong("pid", 0), pMueller);
    EXPECT_EQ(contract.GetLong("id", 0), aBerlin);

    // Names that occur in several tables are told apart by prefix: Kontonr is the customer's
    // account and ANKontonr the relatives'. Arbeitsverhaeltnis stays the key 1, while
    // ABArbeitsverhaeltnis is the text found for it.
    EXPECT_EQ(Rows(database, "strViewKunde_12",
                   {"BEName", "Kontonr", "Blz", "Bank", "ANKontonr", "PartnerVorname", "Kind1Vorname", "Nationalitaet",
                    "Status", "ABArbeitsverhaeltnis", "Arbeitsverhaeltnis", "Vorname", "Strasse"},
                   "Kundennr = '1001'"),
              (Table{{"Berater", "K-1", "100 200 30", "Kundenbank", "A-1", "Paul", "Lena", "deutsch", "Privatkunde",
                      "Angestellte(r)", "1", "Anna", "Hauptstr. 1"}}));
    // Fid is the company of the contract and PFId that of the customer's person. Anna Müller has
    // no company, and PFId then reads 0, not NULL. VBemerkung and PBemerkung keep the notes of
    // contract and person apart.
    EXPECT_EQ(Rows(database, "strViewProvision_12",
                   {"BEVorname", "VBemerkung", "PBemerkung", "PvId", "BeId", "Fid", "PFId", "Vorname", "Kundennr",
                    "FirmenId"},
                   ""),
              (Table{{"Carl", "Vertragsnotiz", "Personennotiz", std::to_string(provision), b,
                      std::to_string(fVersicherung), "0", "Anna", "1001", std::to_string(aKoeln)}}));
}

// PostgreSQL refuses a view with two columns of one name, SQLite renames the second ("pid:1").
TEST_P(UserViewsTest, NoViewHasTwoColumnsOfOneName)
{
    CreateViews(database, 12);
    for (UserView view : kAllUserViews) {
        const CString name = UserViewName(view, 12);
        SCOPED_TRACE(name.Str());
        CResultset result;
        // The condition is never true, so no rows are read, but the result still carries the
        // column names.
        ASSERT_EQ(database.Select(name, "*", "1 = 0", "", &result), kResultOk) << Describe(database);
        std::set<std::string> seen;
        // The columns of a result count from 1, so the last index is the count itself.
        for (int column = 1; column <= result.GetColumnCount(); ++column) {
            const std::string columnName = result.GetColumnName(column);
            EXPECT_EQ(columnName.find(':'), std::string::npos) << columnName;
            // insert reports false for a name already in the set. Upper case makes "pid" and "PID"
            // collide, as they would in a database that ignores case in names.
            EXPECT_TRUE(seen.insert(Upper(columnName)).second) << columnName;
        }
    }
}

TEST_P(UserViewsTest, DropRemovesAllSevenAndAgainFindsNothingToDo)
{
    CreateViews(database, 12);
    // A second user's set stands beside the first, to show that dropping the views of 12 leaves
    // those of 7 untouched.
    CreateViews(database, 7);
    std::vector<UserViewFailure> failures;
    EXPECT_TRUE(DropUserViews(database, 12, &failures)) << DescribeFailures(failures);
    // The views are already gone; dropping them again counts as success and adds no failure, so a
    // shut-down may repeat it.
    EXPECT_TRUE(DropUserViews(database, 12, &failures)) << DescribeFailures(failures);
    for (UserView view : kAllUserViews) {
        EXPECT_EQ(database.GetTableType(UserViewName(view, 12)), 0) << UserViewName(view, 12).Str();
        EXPECT_EQ(database.GetTableType(UserViewName(view, 7)), 2) << UserViewName(view, 7).Str();
    }
    // With the user id -1 there is nothing to drop, and that is a success. Creating with -1 is a
    // failure for every view, as the next test shows.
    EXPECT_TRUE(DropUserViews(database, -1, &failures));
    EXPECT_TRUE(failures.empty());
}

TEST_P(UserViewsTest, ReportsTheViewsThatCannotBeCreated)
{
    // Takes away a table that only the contract view needs. The call must fail, name that view
    // alone, and still create the others, among them the commission view, instead of stopping at
    // the first error.
    ASSERT_EQ(database.ExecuteSQL("DROP TABLE Produkte"), kResultOk) << Describe(database);
    std::vector<UserViewFailure> failures;
    EXPECT_FALSE(CreateUserViews(database, 12, &failures));
    ASSERT_EQ(failures.size(), 1u) << DescribeFailures(failures);
    EXPECT_EQ(failures[0].view, "strViewVertraege_12");
    EXPECT_NE(failures[0].error.code, 0);
    EXPECT_FALSE(failures[0].error.text.empty());
    EXPECT_EQ(database.GetTableType("strViewVertraege_12"), 0);
    EXPECT_EQ(database.GetTableType("strViewProvision_12"), 2);

    // Emptied first, so that the count below belongs to the second call alone.
    failures.clear();
    EXPECT_FALSE(CreateUserViews(database, -1, &failures));
    EXPECT_EQ(failures.size(), static_cast<std::size_t>(kUserViewCount));
}

// Created through the rights layer, the views read the user's rights views: a person the user may not
// read is missing from them, and so are his customers' contracts.
TEST_P(UserViewsTest, ThroughTheRightsLayerShowOnlyWhatTheUserMayRead)
{
    // Puts Persadr under row rights by its pid. The rights rows inserted below go to Sec_Persadr
    // and count per user and person.
    ASSERT_EQ(WatchTable(database, "Persadr", "pid"), kResultOk) << Describe(database);
    constexpr const char* kPassword = "Kennwort-12";
    const long uid = kvtest::AddUser(database, {.person = static_cast<int>(pBerater), .password = kPassword}).uid;
    // Schmidt and the adviser become readable. Anna Müller, the customer, gets no row, and her
    // absence is what the views below must show.
    for (long pid : {pSchmidt, pBerater})
        ASSERT_EQ(database.Insert("Sec_Persadr", "UID, RefIndex, Rechte",
                                  std::to_string(uid) + ", " + std::to_string(pid) + ", 'r'"),
                  kResultOk)
            << Describe(database);

    // The rights layer works through this connection, and being declared first it is destroyed
    // last.
    CSQLDatabase inner;
    CSQLDatabaseSec sec(&inner);
    ASSERT_EQ(sec.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(sec);
    ASSERT_EQ(sec.Login(static_cast<int>(pBerater), kPassword, nullptr, true), kResultOk) << Describe(sec);
    ASSERT_EQ(sec.GetUID(), uid);
    // Created through the layer after the login, since the views are built for the user it has
    // signed in and carry his id in their names.
    CreateViews(sec, sec.GetUID());

    const std::string u = std::to_string(uid);
    EXPECT_EQ(Rows(sec, "Persadrview_" + u, {"Nachname"}, "", "Nachname ASC"),
              (Table{{"Berater"}, {"Schmidt"}}));
    // The same two companies as without rights: Schmidt is readable, so the insurer still counts
    // as referred to.
    EXPECT_EQ(Rows(sec, "Firmenrest_" + u, {"Firma1"}, "", "Firma1 ASC"),
              (Table{{"Allein AG"}, {"Ohne Anschrift GmbH"}}));
    // The contract and customer rows carry no rights of their own here. They vanish because they
    // are joined to a person who is hidden from this user.
    EXPECT_TRUE(Rows(sec, "strViewVertraege_" + u, {"Vertragsnummer"}, "").empty());
    EXPECT_TRUE(Rows(sec, "strViewKunde_" + u, {"Kundennr"}, "").empty());

    // The user's views are dropped over the same signed-in connection, and so before it is closed.
    std::vector<UserViewFailure> failures;
    EXPECT_TRUE(DropUserViews(sec, sec.GetUID(), &failures)) << DescribeFailures(failures);
    sec.Close();
}

// Supplies the engines as the parameter of the TEST_P cases above, so each of them runs once per
// engine; without this line none of them would run.
KALVOR_INSTANTIATE_ENGINES(UserViewsTest);

}  // namespace
