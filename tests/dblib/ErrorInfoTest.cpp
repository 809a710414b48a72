// The error record, the message sink and the default result-set readers of the database interface.
#include "dblib/ISQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLMessage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The smallest database: never connected; it keeps a last result code and answers the error record
// operations as the interface contract says. The readers are the interface's defaults.
class FakeDatabase : public ISQLDatabase {
public:
    // The code of the last operation that went through Fail() or Close(); GetErrorRecord reads it
    // to decide whether to ask for details. It starts as kResultOk, so an unused object reports
    // success.
    short lastResult = kResultOk;

    short Connect(CSQLString, CSQLString, CSQLString) override { return Fail(); }
    short Reconnect() override { return Fail(); }
    // Succeeds without a connection and wipes out an earlier failure, so that GetErrorRecord
    // reports success again.
    short Close() override { return lastResult = kResultOk; }
    bool IsConnected() override { return false; }
    short CreateTable(CSQLString, CSQLString) override { return Fail(); }
    short DeleteTable(CSQLString) override { return Fail(); }
    short AddColumn(CSQLString, CSQLString) override { return Fail(); }
    short DeleteColumn(CSQLString, CSQLString) override { return Fail(); }
    short CreateView(CSQLString, CSQLString, CSQLString, CSQLString, CSQLString) override { return Fail(); }
    short DeleteView(CSQLString) override { return Fail(); }
    short InsertGetId(CSQLString, CSQLString, CSQLString, long*) override { return Fail(); }
    short Insert(CSQLString, CSQLString, CSQLString) override { return Fail(); }
    short Update(CSQLString, CSQLString, CSQLString) override { return Fail(); }
    short Delete(CSQLString, CSQLString) override { return Fail(); }
    short SelectAppend(CSQLString, CSQLString, CSQLString, CSQLString, CSQLString, CResultset*) override
    {
        return Fail();
    }
    short Select(CSQLString, CSQLString, CSQLString, CSQLString, CResultset*) override { return Fail(); }
    int GetRowCount() override { return -1; }
    void SetTransactionMode(int mode) override { m_mode = mode; }
    bool SelectTest(CSQLString, CSQLString, CSQLString) override { return false; }
    // Hands out a new record that the caller must delete. A new record already holds the success
    // values, so only a failed last operation sends it through LoadDiagnostics, which here
    // replaces them with the no-details text.
    CSQLErrorInfo* GetErrorRecord() override
    {
        auto* record = new CSQLErrorInfo();
        if (lastResult != kResultOk)
            LoadDiagnostics(record);
        return record;
    }
    bool LoadDiagnostics(CSQLErrorInfo* record) override
    {
        record->SetNoDetails(); // nothing to report: this object has no driver to ask
        return false;
    }
    short ListTables(CResultset*, int) override { return Fail(); }
    short ExecuteSQL(CSQLString) override { return Fail(); }
    short Commit() override { return Fail(); }
    short Rollback() override { return Fail(); }
    short GetPrimaryKeyColumn(CSQLString, CSQLString*) override { return Fail(); }
    short ExecuteScript(CSQLString, bool, CResultset*) override { return Fail(); }
    CSQLString GetDatabaseName() override { return ""; }
    CSQLString GetDatabaseEngine() override { return ""; }
    CSQLString GetDatabaseVersion() override { return ""; }
    int GetTransactionMode() override { return m_mode; }
    int GetTableType(CSQLString) override { return 0; }

private:
    // Stores the code and returns it in one step, so that what the caller sees and what
    // GetErrorRecord checks cannot differ.
    short Fail() { return lastResult = kResultNotConnected; }
    int m_mode = 0;
};

TEST(SQLErrorInfo, NewRecordReportsSuccess)
{
    CSQLErrorInfo record;
    EXPECT_EQ(0, record.code);
    EXPECT_EQ("", record.command);
    EXPECT_EQ("Operation erfolgreich durchgeführt.", record.text);
}

TEST(SQLErrorInfo, SetSuccessAndSetNoDetailsOverwriteEveryField)
{
    // Starts with all three fields filled, so that a field SetNoDetails leaves alone would show.
    CSQLErrorInfo record(-3, "SELECT", "nicht verbunden");
    record.SetNoDetails();
    EXPECT_EQ(0, record.code);
    EXPECT_EQ("", record.command);
    EXPECT_EQ("Fehlerinformationen konnten nicht geladen werden!", record.text);
    // Filled again, because SetNoDetails has already left code 0 and an empty command, and
    // SetSuccess could then skip them unnoticed.
    record = CSQLErrorInfo(1, "42000", "x");
    record.SetSuccess();
    EXPECT_EQ(0, record.code);
    EXPECT_EQ("", record.command);
    EXPECT_EQ(kSqlSuccessText, record.text);
}

TEST(ISQLDatabase, ErrorRecordAfterSuccessHoldsTheSuccessValues)
{
    FakeDatabase db;
    ASSERT_EQ(kResultOk, db.Close());
    std::unique_ptr<CSQLErrorInfo> record(db.GetErrorRecord()); // the caller deletes it
    EXPECT_EQ(0, record->code);
    EXPECT_EQ("", record->command);
    EXPECT_EQ("Operation erfolgreich durchgeführt.", record->text);
}

TEST(ISQLDatabase, LoadDiagnosticsWithNothingToReportLeavesTheNoDetailsText)
{
    FakeDatabase db;
    // The statement is never run: the refusal sets lastResult to kResultNotConnected, which the
    // GetErrorRecord call further down needs in order to take its LoadDiagnostics path.
    ASSERT_EQ(kResultNotConnected, db.ExecuteSQL("DELETE FROM Kunden"));
    // Old values on purpose: LoadDiagnostics returns false here and still has to overwrite them,
    // or the caller would show an earlier error.
    CSQLErrorInfo record(77, "HY000", "alt");
    EXPECT_FALSE(db.LoadDiagnostics(&record));
    EXPECT_EQ(0, record.code);
    EXPECT_EQ("", record.command);
    EXPECT_EQ(kSqlNoDetailsText, record.text);
    std::unique_ptr<CSQLErrorInfo> fromRecord(db.GetErrorRecord());
    EXPECT_EQ(0, fromRecord->code); // code 0 after a failure: no details were found
    EXPECT_EQ("Fehlerinformationen konnten nicht geladen werden!", fromRecord->text);
}

// The numbers are written out because the other tests use only the names and would not notice a
// renumbered constant.
TEST(ISQLDatabase, ResultCodesHaveTheSpecifiedValues)
{
    EXPECT_EQ(0, kResultOk);
    EXPECT_EQ(1, kResultInfo);
    EXPECT_EQ(100, kResultNoData);
    EXPECT_EQ(-1, kResultOdbcError);
    EXPECT_EQ(-2, kResultRefused);
    EXPECT_EQ(-3, kResultNotConnected);
    EXPECT_EQ(-5, kResultNotWritable);
    EXPECT_EQ(-10, kResultProgress);
}

// A sink that counts the records it was handed and deletes them through the default.
class CountingSink : public CSQLMessage {
public:
    int records = 0;
    int messages = 0;
    // Counts before it calls the default, because the default deletes the record; the pointer must
    // not be used after that call.
    void OnMessage(CSQLErrorInfo* record, CSQLString text) override
    {
        ++messages;
        if (record)
            ++records;
        CSQLMessage::OnMessage(record, text);
    }
};

TEST(SQLMessage, OnMessageAcceptsANullRecordOrTakesOwnershipOfOne)
{
    CountingSink sink;
    // The literal is split after \xBC because a hex escape swallows every hex digit that follows
    // it, and the f of "ft" is one.
    sink.OnMessage(nullptr, "Tabelle Kunden wird gepr\xC3\xBC" "ft");
    sink.OnMessage(new CSQLErrorInfo(-10, "", "Fortschritt"), "Fortschritt"); // deleted by the default
    EXPECT_EQ(2, sink.messages);
    EXPECT_EQ(1, sink.records);
    // The default on its own has to cope with a null record too, without the counting class in
    // front of it.
    CSQLMessage plain;
    plain.OnMessage(nullptr, "nichts");
}

TEST(ISQLDatabase, ReadersWorkOnAResultSetThatNoSelectFilled)
{
    FakeDatabase db;
    // No columns are ever defined in this set, so the readers have to fall back: -1 for the record
    // count, false for cursor moves, 0 or an empty text for column facts, null for pointers, and
    // the caller's own default for values.
    CResultset rs;
    const COleDateTime date(2024, 2, 29, 0, 0, 0);
    EXPECT_EQ(-1, db.GetRecordCount(&rs));
    EXPECT_FALSE(db.MoveNext(&rs));
    EXPECT_FALSE(db.MovePrev(&rs));
    EXPECT_FALSE(db.MoveTo(&rs, 1));
    EXPECT_FALSE(db.NextColumn(&rs));
    EXPECT_FALSE(db.PrevColumn(&rs));
    EXPECT_FALSE(db.FindColumn(&rs, "KdId"));
    EXPECT_FALSE(db.SetColumn(&rs, 1));
    EXPECT_EQ(0, db.GetColumnType(&rs, "KdId"));
    EXPECT_EQ(0, db.GetColumnType(&rs, 1));
    EXPECT_EQ("", db.GetColumnName(&rs, 1));
    EXPECT_EQ(date, db.GetDateTime(&rs, "Datum", date));
    EXPECT_EQ(date, db.GetDateTime(&rs, 1, date));
    EXPECT_EQ("leer", db.GetString(&rs, "Name", "leer"));
    EXPECT_EQ("leer", db.GetString(&rs, 1, "leer"));
    EXPECT_EQ(1.5f, db.GetFloat(&rs, "x", 1.5f));
    EXPECT_EQ(1.5f, db.GetFloat(&rs, 1, 1.5f));
    EXPECT_EQ(2.5, db.GetDouble(&rs, "x", 2.5));
    EXPECT_EQ(2.5, db.GetDouble(&rs, 1, 2.5));
    EXPECT_EQ(-1L, db.GetLong(&rs, "x", -1));
    EXPECT_EQ(-1L, db.GetLong(&rs, 1, -1));
    EXPECT_EQ(-2, db.GetInt(&rs, "x", -2));
    EXPECT_EQ(-2, db.GetInt(&rs, 1, -2));
    EXPECT_EQ(-3, db.GetShort(&rs, "x", -3));
    EXPECT_EQ(-3, db.GetShort(&rs, 1, -3));
    EXPECT_EQ('d', db.GetChar(&rs, "x", 'd'));
    EXPECT_EQ('d', db.GetChar(&rs, 1, 'd'));
    // The two overloads get opposite defaults, so a reader that always gave the same answer would
    // fail one of the checks.
    EXPECT_EQ(1, db.GetBool(&rs, "x", true));
    EXPECT_EQ(0, db.GetBool(&rs, 1, false));
    EXPECT_EQ(nullptr, db.GetValuePtr(&rs, "x"));
    EXPECT_EQ(nullptr, db.GetValuePtr(&rs, 1));
    EXPECT_EQ(nullptr, db.GetCurrentValuePtr(&rs));
    db.CloseResult(&rs);
    EXPECT_EQ(-1, db.GetRecordCount(&rs));
}

TEST(ISQLDatabase, ReadersForwardToTheResultSet)
{
    FakeDatabase db;
    CResultset rs;
    // Names and types are paired by position: KdId is INT, Name is STRING.
    ASSERT_TRUE(rs.DefineColumns("KdId, Name", "INT, STRING"));
    rs.AddRow();
    // Rows count from 1, so this selects the row just added, and the two setters below write into
    // it.
    rs.MoveTo(1);
    rs.SetInt("KdId", 7);
    rs.SetString("Name", "Meier");
    // Takes the cursor back to before the first row. The first MoveNext below then lands on row 1,
    // and the second finds no further row and returns false.
    rs.ResetCursor();
    EXPECT_EQ(1, db.GetRecordCount(&rs));
    ASSERT_TRUE(db.MoveNext(&rs));
    // Column names match without regard to case, so "kdid" finds KdId; column numbers count from
    // 1, so 2 is Name.
    EXPECT_EQ(7L, db.GetLong(&rs, "kdid", -1));
    EXPECT_EQ("Meier", db.GetString(&rs, 2, ""));
    EXPECT_EQ("Name", db.GetColumnName(&rs, 2));
    EXPECT_EQ(SqlType::kInteger, db.GetColumnType(&rs, "KdId"));
    EXPECT_STREQ("Meier", static_cast<const char*>(db.GetValuePtr(&rs, "Name")));
    EXPECT_FALSE(db.MoveNext(&rs));
    db.CloseResult(&rs);
    // Closing drops the column definitions as well as the rows, which leaves the set as if it had
    // never been filled.
    EXPECT_EQ(-1, rs.GetColumnCount());
}

TEST(ISQLDatabase, ReadersTreatANullResultSetAsEmpty)
{
    // A null pointer has to give the same answers as an unfilled set, and closing it has to return
    // normally.
    FakeDatabase db;
    EXPECT_EQ(-1, db.GetRecordCount(nullptr));
    EXPECT_FALSE(db.MoveNext(nullptr));
    EXPECT_EQ(5, db.GetInt(nullptr, "x", 5));
    EXPECT_EQ(nullptr, db.GetCurrentValuePtr(nullptr));
    db.CloseResult(nullptr);
}

TEST(ISQLDatabase, DeletingThroughTheInterfaceIsSafe)
{
    // The pointer has the interface's type, so the object is deleted through ISQLDatabase; without
    // a virtual destructor there, that would be undefined behaviour.
    std::unique_ptr<ISQLDatabase> db = std::make_unique<FakeDatabase>();
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(kResultNotConnected, db->Select("Kunden", "*", "", "", nullptr));
}

} // namespace
