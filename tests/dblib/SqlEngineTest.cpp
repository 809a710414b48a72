// The engine step: the callers' SQL dialect adapted to SQLite and PostgreSQL.
#include "dblib/SqlEngine.h"

#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A catalogue that knows a few tables by name. Names are stored as PostgreSQL reports them
// (lower case) and asked for as the statements spell them.
class FakeCatalogue : public ISqlCatalogue {
public:
    FakeCatalogue()
    {
        dateColumns["kunden"] = {"geburtsdatum"};
        dateColumns["vertrag"] = {"beginn", "ablauf"};
        dateColumns["persadr"] = {};
        dateColumns["sec_kunden_7"] = {"geburtsdatum"};
        views = {"sec_kunden_7", "firmenview_7"};
    }
    bool IsDateColumn(const std::string& table, const std::string& column) override
    {
        auto it = dateColumns.find(Lower(table));
        return it != dateColumns.end() && it->second.count(Lower(column)) > 0;
    }
    bool IsView(const std::string& name) override { return views.count(Lower(name)) > 0; }

    std::map<std::string, std::set<std::string>> dateColumns;
    std::set<std::string> views;
};

// A statement, and what each engine must receive; postgres nullptr: the same as on SQLite.
struct Case {
    const char* sql;
    const char* sqlite;
    const char* postgres = nullptr;
};

void CheckCases(const std::vector<Case>& cases)
{
    auto sqlite = CSqlEngine::Create("SQLite");
    auto postgres = CSqlEngine::Create("PostgreSQL");
    FakeCatalogue catalogue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(sqlite->Adapt(c.sql, catalogue), c.sqlite) << "on SQLite";
        EXPECT_EQ(postgres->Adapt(c.sql, catalogue), c.postgres ? c.postgres : c.sqlite) << "on PostgreSQL";
    }
}

TEST(SqlEngine, DateLiteralsBecomeTheOneDateForm)
{
    CheckCases({
        {"SELECT * FROM Vertrag WHERE Beginn >= #1/2/2026#",
         "SELECT * FROM Vertrag WHERE Beginn >= '2026-01-02 00:00:00'"},
        {"UPDATE Sys_Synchronization SET Zeit = #12/14/2023 9:05:07# WHERE SyncID=3",
         "UPDATE Sys_Synchronization SET Zeit = '2023-12-14 09:05:07' WHERE SyncID=3"},
        {"SELECT 1 FROM Vertrag WHERE Beginn BETWEEN #02/29/2028# AND #12/31/2028 23:59:59#",
         "SELECT 1 FROM Vertrag WHERE Beginn BETWEEN '2028-02-29 00:00:00' AND '2028-12-31 23:59:59'"},
        // As the rights layer's rewriting leaves a condition: blanks around every "/".
        {"WHERE Beginn = # 12 / 31 / 2026 #", "WHERE Beginn = '2026-12-31 00:00:00'"},
        // Malformed or impossible dates reach the driver as written, which reports them.
        {"WHERE Beginn = #2/29/2026#", "WHERE Beginn = #2/29/2026#"},
        {"WHERE Beginn = #13/1/2026#", "WHERE Beginn = #13/1/2026#"},
        {"WHERE Beginn = #1/2/26#", "WHERE Beginn = #1/2/26#"},
        // Inside a literal the text is data.
        {"INSERT INTO Notiz (Text) VALUES ('#1/2/2026#')", "INSERT INTO Notiz (Text) VALUES ('#1/2/2026#')"},
    });
}

TEST(SqlEngine, DateTextsBecomeTheDateFormOnlyForDateColumns)
{
    CheckCases({
        // Values by their column's position; the comma inside the first literal separates nothing.
        {"INSERT INTO Kunden (Nachname, Geburtsdatum, Bemerkung) VALUES ('Meier, Hans', '31.12.1970', '1.2.2026')",
         "INSERT INTO Kunden (Nachname, Geburtsdatum, Bemerkung) VALUES ('Meier, Hans', '1970-12-31 00:00:00', '1.2.2026')"},
        {"INSERT INTO Kunden (Nachname, Bemerkung, Geburtsdatum) VALUES ('O''Neil', '1.2.2026', '1.2.1970')",
         "INSERT INTO Kunden (Nachname, Bemerkung, Geburtsdatum) VALUES ('O''Neil', '1.2.2026', '1970-02-01 00:00:00')"},
        {"INSERT INTO Kunden (KdId, Geburtsdatum) VALUES (round(1, 0), '1.2.1970'), (2, '3.4.1971')",
         "INSERT INTO Kunden (KdId, Geburtsdatum) VALUES (round(1, 0), '1970-02-01 00:00:00'), (2, '1971-04-03 00:00:00')"},
        {"UPDATE Kunden SET Bemerkung = '1.2.2026', Geburtsdatum = '1.2.1970 8:05' WHERE KdId = 5",
         "UPDATE Kunden SET Bemerkung = '1.2.2026', Geburtsdatum = '1970-02-01 08:05:00' WHERE KdId = 5"},
        // Columns qualified by alias (with and without AS) or by table name, on either side.
        {"SELECT k.Nachname FROM Kunden AS k INNER JOIN Vertrag v ON k.KdId = v.KdId "
         "WHERE v.Beginn < '1.7.2026' AND k.Bemerkung = '1.7.2026' AND '31.12.2026 10:00:30' >= Vertrag.Ablauf",
         "SELECT k.Nachname FROM Kunden AS k INNER JOIN Vertrag v ON k.KdId = v.KdId "
         "WHERE v.Beginn < '2026-07-01 00:00:00' AND k.Bemerkung = '1.7.2026' AND '2026-12-31 10:00:30' >= Vertrag.Ablauf"},
        // Unqualified: a date column of any table of a comma list; names compared case-free.
        {"SELECT * FROM persadr p, VERTRAG WHERE ablauf NOT BETWEEN '1.1.2026' AND '31.12.2026'",
         "SELECT * FROM persadr p, VERTRAG WHERE ablauf NOT BETWEEN '2026-01-01 00:00:00' AND '2026-12-31 00:00:00'"},
        {"SELECT * FROM Sec_Kunden_7 WHERE Geburtsdatum=' 1.2.1970'",  // not the callers' form
         "SELECT * FROM Sec_Kunden_7 WHERE Geburtsdatum=' 1.2.1970'"},
        {"SELECT * FROM Sec_Kunden_7 WHERE Geburtsdatum='01.02.1970'",
         "SELECT * FROM Sec_Kunden_7 WHERE Geburtsdatum='1970-02-01 00:00:00'"},
        // Left alone: no date column of that name here, no calendar date, a function result.
        {"SELECT * FROM Persadr WHERE Beginn = '1.1.2026'", "SELECT * FROM Persadr WHERE Beginn = '1.1.2026'"},
        {"UPDATE Kunden SET Geburtsdatum = '31.02.2026'", "UPDATE Kunden SET Geburtsdatum = '31.02.2026'"},
        {"UPDATE Kunden SET Geburtsdatum = '1.2.26'", "UPDATE Kunden SET Geburtsdatum = '1.2.26'"},
        {"SELECT * FROM Kunden WHERE lower(Geburtsdatum) = '1.2.2026'",
         "SELECT * FROM Kunden WHERE lower(Geburtsdatum) = '1.2.2026'"},
        // A time of day alone bound for a date column is that time on day 0 (30.12.1899); for a text
        // column, or when it is no time, it stays.
        {"UPDATE Vertrag SET Ablauf = '07:05:09', Bemerkung = '07:05:09' WHERE Beginn <> '0:00:00'",
         "UPDATE Vertrag SET Ablauf = '1899-12-30 07:05:09', Bemerkung = '07:05:09' WHERE Beginn <> '1899-12-30 00:00:00'"},
        {"INSERT INTO Vertrag (Ablauf, Beginn) VALUES ('23:59', '24:00:00')",
         "INSERT INTO Vertrag (Ablauf, Beginn) VALUES ('1899-12-30 23:59:00', '24:00:00')"},
        {"UPDATE Vertrag SET Ablauf = '7:5:9'", "UPDATE Vertrag SET Ablauf = '7:5:9'"},
    });
}

TEST(SqlEngine, PlusNextToATextLiteralJoinsTexts)
{
    CheckCases({
        {"SELECT (Nachname + ', ' + Vorname) AS Name FROM Persadr",
         "SELECT (Nachname || ', ' || Vorname) AS Name FROM Persadr"},
        {"SELECT Nachname+'x' FROM Persadr", "SELECT Nachname||'x' FROM Persadr"},
        {"SELECT Betrag + Gebuehr, Betrag + 1 FROM Vertrag", "SELECT Betrag + Gebuehr, Betrag + 1 FROM Vertrag"},
        {"SELECT * FROM Persadr WHERE Nachname LIKE 'Mü%' OR Vorname = 'a + b;'",
         "SELECT * FROM Persadr WHERE Nachname LIKE 'Mü%' OR Vorname = 'a + b;'"},
        // An escape is the driver's: left exactly as written.
        {"SELECT {fn CONCAT(Nachname + 'x', '#1/2/2026#')} FROM Persadr",
         "SELECT {fn CONCAT(Nachname + 'x', '#1/2/2026#')} FROM Persadr"},
    });
}

TEST(SqlEngine, ColumnTypesBecomeTheEnginesTypes)
{
    CheckCases({
        {"CREATE TABLE Sec_Kunden (Index_SecKunden counter, RefIndex int, UID int, Rechte char(4))",
         "CREATE TABLE Sec_Kunden (Index_SecKunden INTEGER PRIMARY KEY AUTOINCREMENT, RefIndex integer, UID integer, "
         "Rechte VARCHAR(4) COLLATE NOCASE)",
         "CREATE TABLE Sec_Kunden (Index_SecKunden integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
         "RefIndex integer, UID integer, Rechte citext)"},
        {"create table T (ID COUNTER NOT NULL CONSTRAINT pk PRIMARY KEY, Aktiv YesNo DEFAULT 0, B byte, N Long, "
         "S single, D Double, C currency, F float, M Memo, L longtext, G DateTime, Z time, T Text, V varchar (40))",
         "create table T (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Aktiv smallint DEFAULT 0, B smallint, "
         "N integer, S real, D double precision, C double precision, F double precision, M TEXT COLLATE NOCASE, "
         "L TEXT COLLATE NOCASE, G TIMESTAMP, Z TIMESTAMP, T TEXT COLLATE NOCASE, V VARCHAR(40) COLLATE NOCASE)",
         "create table T (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY NOT NULL, Aktiv smallint DEFAULT 0, "
         "B smallint, N integer, S real, D double precision, C double precision, F double precision, M citext, "
         "L citext, G TIMESTAMP, Z TIMESTAMP, T citext, V citext)"},
        // Columns named like types, a type this step does not know, a table constraint, "double precision".
        {"CREATE TABLE IF NOT EXISTS X (Date date, Text text(10), Betrag numeric(10,2), W double precision, "
         "PRIMARY KEY (Date))",
         "CREATE TABLE IF NOT EXISTS X (Date TIMESTAMP, Text VARCHAR(10) COLLATE NOCASE, Betrag numeric(10,2), "
         "W double precision, PRIMARY KEY (Date))",
         "CREATE TABLE IF NOT EXISTS X (Date TIMESTAMP, Text citext, Betrag numeric(10,2), W double precision, "
         "PRIMARY KEY (Date))"},
        {"ALTER TABLE Kunden ADD Notiz memo", "ALTER TABLE Kunden ADD Notiz TEXT COLLATE NOCASE",
         "ALTER TABLE Kunden ADD Notiz citext"},
        {"ALTER TABLE Kunden ADD COLUMN Beginn date NOT NULL", "ALTER TABLE Kunden ADD COLUMN Beginn TIMESTAMP NOT NULL"},
        {"ALTER TABLE Kunden DROP Notiz", "ALTER TABLE Kunden DROP Notiz"},
        // Outside DDL a type name is just a word.
        {"SELECT text, date FROM memo", "SELECT text, date FROM memo"},
        // A quote inside a comment opens no text.
        {"CREATE TABLE N (-- the customer's note\n M memo)", "CREATE TABLE N (-- the customer's note\n M TEXT COLLATE NOCASE)",
         "CREATE TABLE N (-- the customer's note\n M citext)"},
    });
}

TEST(SqlEngine, DropTableOfAViewDropsTheView)
{
    CheckCases({
        {"DROP TABLE Sec_Kunden_7", "DROP VIEW Sec_Kunden_7", "DROP VIEW Sec_Kunden_7 CASCADE"},
        {"DROP TABLE firmenview_7;", "DROP VIEW firmenview_7;", "DROP VIEW firmenview_7 CASCADE;"},
        {"DROP VIEW IF EXISTS Firmenview_7", "DROP VIEW IF EXISTS Firmenview_7",
         "DROP VIEW IF EXISTS Firmenview_7 CASCADE"},
        {"DROP TABLE Kunden", "DROP TABLE Kunden"},
    });
}

// A row trigger's statements are adapted one by one and put into the engine's form: SQLite's BEGIN ... END,
// PostgreSQL's function with the trigger, made in one statement. Change marks become each engine's: one
// past the log's highest on SQLite, the transaction's number and the lowest running one on PostgreSQL.
TEST(SqlEngine, RowTriggersAndChangeMarksTakeTheEnginesForm)
{
    CheckCases({
        {"CREATE TRIGGER Log_neu AFTER INSERT ON Kunden FOR EACH ROW $$\n"
         "    INSERT INTO Log (Stand, KdId) VALUES (CHANGEMARK(Log.Stand), NEW.KdId);\n"
         "    DELETE FROM Log WHERE Name = 'a;b' + 'c' $$",
         "CREATE TRIGGER Log_neu AFTER INSERT ON Kunden FOR EACH ROW BEGIN "
         "INSERT INTO Log (Stand, KdId) VALUES ((SELECT COALESCE(MAX(Stand), 0) + 1 FROM Log), NEW.KdId); "
         "DELETE FROM Log WHERE Name = 'a;b' || 'c'; END",
         "DO $kv_do$ BEGIN CREATE FUNCTION Log_neu_zeile() RETURNS trigger LANGUAGE plpgsql AS $kv_fn$ BEGIN "
         "INSERT INTO Log (Stand, KdId) VALUES (txid_current(), NEW.KdId); DELETE FROM Log WHERE Name = 'a;b' || 'c'; "
         "RETURN NULL; END $kv_fn$; CREATE TRIGGER Log_neu AFTER INSERT ON Kunden FOR EACH ROW EXECUTE FUNCTION "
         "Log_neu_zeile(); END $kv_do$"},
        {"CREATE VIEW H AS SELECT CHANGEHORIZON(Log.Stand) AS Stand",
         "CREATE VIEW H AS SELECT (SELECT COALESCE(MAX(Stand), 0) + 1 FROM Log) AS Stand",
         "CREATE VIEW H AS SELECT txid_snapshot_xmin(txid_current_snapshot()) AS Stand"},
        // Only the form with a table's column is a mark; a text stays a text.
        {"SELECT ChangeMark(Stand), 'CHANGEMARK(Log.Stand)' FROM Log",
         "SELECT ChangeMark(Stand), 'CHANGEMARK(Log.Stand)' FROM Log"},
    });
}

TEST(SqlEngine, OtherEnginesGetTheStatementsAsWritten)
{
    auto engine = CSqlEngine::Create("OtherBase");
    FakeCatalogue catalogue;
    EXPECT_EQ(engine->Name(), "OtherBase");
    for (const char* sql : {"CREATE TABLE T (ID counter, N text(4))", "DROP TABLE Sec_Kunden_7",
                            "SELECT Nachname + ', ' + Vorname FROM Vertrag WHERE Beginn = #1/2/2026# AND Ablauf = '1.2.2026'"})
        EXPECT_EQ(engine->Adapt(sql, catalogue), sql);
    EXPECT_TRUE(engine->ConnectStatements().empty());
}

TEST(SqlEngine, EngineQuestions)
{
    auto sqlite = CSqlEngine::Create("SQLite");
    auto postgres = CSqlEngine::Create("PostgreSQL");
    EXPECT_EQ(CSqlEngine::Create("sqlite")->Name(), "SQLite");
    EXPECT_EQ(postgres->Name(), "PostgreSQL");
    EXPECT_EQ(sqlite->KeyQuery("Kunden", "KdId"), "SELECT last_insert_rowid()");
    EXPECT_EQ(postgres->KeyQuery("Kunden", "KdId"), "SELECT currval(pg_get_serial_sequence('Kunden', 'kdid'))");
    EXPECT_TRUE(sqlite->ConnectStatements().empty());
    EXPECT_EQ(postgres->ConnectStatements(), std::vector<std::string>{"SET DateStyle = 'ISO, DMY'"});
    EXPECT_TRUE(sqlite->NumbersMayComeAsText());
    EXPECT_FALSE(postgres->NumbersMayComeAsText());
    EXPECT_TRUE(sqlite->IsEmbedded());
    EXPECT_FALSE(postgres->IsEmbedded());
    EXPECT_FALSE(CSqlEngine::Create("ACCESS")->IsEmbedded());
    EXPECT_EQ(sqlite->DropViewStatement("v"), "DROP VIEW v");
    EXPECT_EQ(postgres->DropViewStatement("v"), "DROP VIEW v");
    EXPECT_EQ(CSqlEngine::Create("ACCESS")->DropViewStatement("v"), "DROP TABLE v");
    EXPECT_EQ(CSqlEngine::Create("OtherBase")->DropViewStatement("v"), "DROP VIEW v");

    for (const char* ddl : {"CREATE TABLE t (a int)", "  alter table t add b int", "DROP VIEW v", "\ndrop table x"})
        EXPECT_TRUE(CSqlEngine::IsDdl(ddl)) << ddl;
    for (const char* other : {"SELECT 'CREATE' FROM t", "INSERT INTO dropped (a) VALUES (1)", "UPDATE t SET a = 1", ""})
        EXPECT_FALSE(CSqlEngine::IsDdl(other)) << other;
}

// The adapted statements as the engines run them: the key never reused, a date text stored as a
// date and found again by a date literal, texts joined and compared case-free, a view that others
// are built on dropped by DROP TABLE.
class SqlEngineRoundTrip : public kvtest::EngineTest {};

TEST_P(SqlEngineRoundTrip, AdaptedStatementsRunOnTheEngine)
{
    auto engine = CSqlEngine::Create(kvtest::EngineName(GetParam()));
    FakeCatalogue catalogue;
    catalogue.dateColumns["kunde"] = {"geb"};
    catalogue.views.insert("v_kunde");
    kvtest::RawConnection conn(db);
    auto exec = [&](const std::string& sql) {
        const std::string adapted = engine->Adapt(sql, catalogue);
        EXPECT_TRUE(conn.Exec(adapted)) << adapted << ": " << conn.LastError();
    };
    for (const std::string& sql : engine->ConnectStatements())
        ASSERT_TRUE(conn.Exec(sql)) << conn.LastError();

    exec("CREATE TABLE Kunde (KdId counter PRIMARY KEY, Nachname text(40), Vorname text(40), Geb datetime, "
         "Aktiv yesno, Betrag currency)");
    exec("INSERT INTO Kunde (Nachname, Vorname, Geb, Aktiv) VALUES ('Wegwerf', 'X', NULL, 0)");
    exec("DELETE FROM Kunde");
    exec("INSERT INTO Kunde (Nachname, Vorname, Geb, Aktiv, Betrag) VALUES ('O''Neil', 'Anna', '31.12.2026', 1, 12.50)");
    EXPECT_EQ(conn.Scalar(engine->KeyQuery("Kunde", "KdId")), "2") << "a deleted row's key must not come again";
    exec("INSERT INTO Kunde (Nachname, Vorname, Geb, Aktiv) VALUES ('Meier', 'Jo', '1.1.2027 08:30', 0)");

    EXPECT_EQ(conn.Scalar(engine->Adapt("SELECT Geb FROM Kunde WHERE Nachname = 'MEIER'", catalogue)),
              "2027-01-01 08:30:00");
    EXPECT_EQ(conn.Scalar(engine->Adapt("SELECT Nachname + ', ' + Vorname FROM Kunde "
                                        "WHERE Geb = #12/31/2026# AND Nachname = 'o''neil' AND Aktiv <> 0",
                                        catalogue)),
              "O'Neil, Anna");
    EXPECT_EQ(conn.Scalar(engine->Adapt("SELECT COUNT(*) FROM Kunde WHERE Geb < '1.1.2027'", catalogue)), "1")
        << "dates must order as dates";
    exec("UPDATE Kunde SET Geb = '18:45:07' WHERE Nachname = 'Meier'");
    EXPECT_EQ(conn.Scalar(engine->Adapt("SELECT Geb FROM Kunde WHERE Nachname = 'Meier'", catalogue)),
              "1899-12-30 18:45:07")
        << "a time of day is stored on day 0 alike on every engine";

    exec("CREATE VIEW v_kunde AS SELECT * FROM Kunde");
    exec("CREATE VIEW v_kunde_7 AS SELECT * FROM v_kunde");
    exec("DROP TABLE v_kunde");
    exec("CREATE VIEW v_kunde AS SELECT KdId FROM Kunde");
}

KALVOR_INSTANTIATE_ENGINES(SqlEngineRoundTrip);

}  // namespace

TEST(SqlEngine, ADamagedStatementIsAdaptedWithoutAnException)
{
    // A damaged statement (found by fuzzing) whose rewrite left a date literal without its signs.
    static const char damaged[] =
        "CREATE TABLE T (ID counter(C PRIMARY K\377\377\377\001\004\377\377\377\377\377\377\377\377"
        "\377\377\377\377\377\377\377\377\377\377\377\000\000\000\000CREATE \000#0/2 # 1DA,Tg\000"
        "Ea = #0/2 # 1DTx\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377"
        "\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377"
        "\377\377EY,B#A\001 N 2), D\350\377\377\377e); DR\000` Oz\000";
    const std::string sql(damaged, sizeof damaged - 1);
    ASSERT_EQ(sql.size(), 177u);
    FakeCatalogue catalogue;
    for (const char* name : {"SQLite", "PostgreSQL"}) {
        const auto engine = CSqlEngine::Create(name);
        EXPECT_NO_THROW(engine->Adapt(sql, catalogue)) << name;
    }
}
