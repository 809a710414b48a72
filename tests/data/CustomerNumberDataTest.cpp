// Customer numbers as texts, the counter row, and the rewrite of a customer's number where it is copied,
// on both engines: the rewrite reaches every line-table copy of the customer's contracts (however many
// contracts) and his mail and resubmissions, nobody else's, and a failing table gives its code inside
// the caller's transaction, which then undoes it all. A counter step that fails says why.
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/CustomerNumberData.h"

#include "data/DataServiceTest.h"

#include <climits>
#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

// Checks customer numbers from the text up to the tables that store copies of them. The plain test
// needs no database and covers reading and forming the texts. The others run on each engine with
// the fixture below: they prepare the counter row or a set of line rows by SQL, call the function,
// and compare what is stored afterwards. Failures are provoked by dropping a table, and the count
// of recorded boxes shows which functions report to the user and which leave that to their caller.
TEST(CustomerNumberTexts, LeadingIntegerAndProvisionalNumbers)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. A text without leading digits gives 0, and so does a number outside the range of int:
    // 2147483647 is still read, 2147483648 is 0 and not cut to the maximum.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"4711", 4711},       {"  -12abc", -12},   {"+7", 7},          {"#2500#1", 0},
        {"", 0},              {"abc", 0},          {"12 34", 12},      {"2147483647", INT_MAX},
        {"2147483648", 0},    {"-2147483648", INT_MIN}, {"99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInteger(CString(c.text)), c.value) << c.text;

    EXPECT_EQ(ProvisionalNumber(2500, 3).Str(), "#2500#3");
    EXPECT_TRUE(IsProvisionalNumber(ProvisionalNumber(2500, 3)));
    EXPECT_FALSE(IsProvisionalNumber(CString("")));
    // A # inside the text is not enough to make a number provisional.
    EXPECT_FALSE(IsProvisionalNumber(CString("25#00")));
}

class CustomerNumberDataTest : public kvtest::LoggedInTest {
protected:
    // The customer numbers copied for contract vtId, one per line table that copies them.
    std::string CopiesOf(int vtId)
    {
        // Joins the values in the order of kContractLineTables, as Copies does, so the two texts
        // can be compared directly. Scalar reads a single value, so a contract should have one row
        // per table.
        std::string text;
        for (const SContractLineTable& line : kContractLineTables)
            if (line.copiesKundennr)
                text += (text.empty() ? "" : " ") + Scalar(std::string("SELECT Kundennr FROM ") + line.table +
                                                          " WHERE iVtId = " + S(vtId));
        return text;
    }
    std::string Copies(const std::string& number)
    {
        std::string text;
        for (const SContractLineTable& line : kContractLineTables)
            if (line.copiesKundennr)
                text += (text.empty() ? "" : " ") + number;
        return text;
    }
    void LineRows(int vtId, const std::string& number)
    {
        // Tables without a Kundennr column get a row too, with the contract key alone, since
        // naming the column there would make the insert fail.
        for (const SContractLineTable& line : kContractLineTables)
            Insert(line.table, line.key, line.copiesKundennr ? "iVtId, Kundennr" : "iVtId",
                   S(vtId) + (line.copiesKundennr ? ", '" + number + "'" : ""));
    }
};

TEST_P(CustomerNumberDataTest, TheCounterRowIsReadAsItStands)
{
    // KundenMax is set to NULL to show that an empty column is read as 0.
    ASSERT_TRUE(raw.Exec("UPDATE Sys_Kundennummer SET Kundennummer = 1234, KundenStart = 2400, KundenMax = NULL, "
                         "LfdVorl = 3 WHERE KdId = 1"));
    CounterRow row;
    ASSERT_EQ(ReadCounter(theDatabase, &row), 0) << Describe(theDatabase);
    EXPECT_EQ(S(row.kundennummer) + " " + S(row.kundenStart) + " " + S(row.kundenMax) + " " + S(row.lfdVorl), "1234 2400 0 3");

    ASSERT_TRUE(raw.Exec("DELETE FROM Sys_Kundennummer"));
    // With the row gone the result is 100, no data, which a caller can tell from a failed
    // statement.
    EXPECT_EQ(ReadCounter(theDatabase, &row), 100);
}

TEST_P(CustomerNumberDataTest, AFailingCounterStepSaysWhyAndCanBeShown)
{
    ASSERT_TRUE(raw.Exec("DROP TABLE Sys_Kundennummer")) << raw.LastError();
    CounterRow row;
    CSQLErrorInfo failure;
    EXPECT_EQ(ReadCounter(theDatabase, &row, &failure), kResultOdbcError);
    EXPECT_NE(failure.code, 0);
    AllocatedNumber number;
    // Cleared so that the check after the second call cannot pass on the code left by the first.
    failure = CSQLErrorInfo();
    EXPECT_EQ(AllocateCustomerNumber(theDatabase, NumberCounter::Master, &number, &failure), kResultOdbcError);
    EXPECT_NE(failure.code, 0);
    EXPECT_TRUE(number.number.IsEmpty());
    EXPECT_EQ(theDatabase.GetTransactionMode(), 0) << "the step's own transaction has ended";
    EXPECT_EQ(datatest::BoxesShown(), 0u) << "nothing here shows a window";

    // The steps above just fill in the failure. Showing it is this separate call, which a caller
    // can make once its transaction is over.
    ReportCounterFailure(kResultOdbcError, failure);
    ASSERT_EQ(datatest::BoxesShown(), 1u);
    EXPECT_NE(kvtest::RecordedBoxes()[0].systemText.Str().find("Sys_Kundennummer"), std::string::npos);
}

TEST_P(CustomerNumberDataTest, TheNumbersCopiesAreRewrittenForEveryContractOfTheCustomerAndNobodyElse)
{
    const int first = Vertrag({.kunde = 1, .vertragsnummer = "A"});
    const int last = Vertrag({.kunde = 1, .vertragsnummer = "B"});
    // This contract belongs to customer 2 but its rows carry the same old number, so a rewrite
    // that went by the number alone would change them and fail the check below.
    const int foreign = Vertrag({.kunde = 2, .vertragsnummer = "C"});
    LineRows(first, "#2500#1");
    LineRows(last, "#2500#1");
    LineRows(foreign, "#2500#1");
    const int mail = Insert("Kundeninfo", "KdIn", "KundenNr", "'#2500#1'");
    const int otherMail = Insert("Kundeninfo", "KdIn", "KundenNr", "'77'");
    const int resubmission = Insert("Wiedervorlagen", "WdId", "KdId", "'#2500#1'");

    // More contracts than one statement takes: the last one is in a later statement.
    std::vector<long> contracts{first};
    // The 300 keys in between have no rows. They push the last real contract to position 302, so a
    // rewrite that handled just the first batch would leave its copies unchanged.
    for (int i = 0; i < 300; ++i)
        contracts.push_back(100000 + i);
    contracts.push_back(last);
    ASSERT_EQ(RewriteCustomerNumberCopies(theDatabase, contracts, CString("#2500#1"), CString("1235")), 0)
        << Describe(theDatabase);
    EXPECT_EQ(CopiesOf(first), Copies("1235"));
    EXPECT_EQ(CopiesOf(last), Copies("1235"));
    EXPECT_EQ(CopiesOf(foreign), Copies("#2500#1"));
    EXPECT_EQ(Scalar("SELECT KundenNr FROM Kundeninfo WHERE KdIn = " + S(mail)), "1235");
    EXPECT_EQ(Scalar("SELECT KundenNr FROM Kundeninfo WHERE KdIn = " + S(otherMail)), "77");
    EXPECT_EQ(Scalar("SELECT KdId FROM Wiedervorlagen WHERE WdId = " + S(resubmission)), "1235");

    // Without contracts and copies elsewhere there is nothing to do, and that is no failure.
    EXPECT_EQ(RewriteCustomerNumberCopies(theDatabase, {}, CString("nirgends"), CString("1")), 0);
    EXPECT_EQ(datatest::BoxesShown(), 0u);
}

TEST_P(CustomerNumberDataTest, AFailingTableGivesItsCodeAndTheCallersTransactionUndoesTheRest)
{
    const int vtId = Vertrag({.kunde = 1, .vertragsnummer = "A"});
    LineRows(vtId, "#2500#1");
    Insert("Kundeninfo", "KdIn", "KundenNr", "'#2500#1'");
    ASSERT_TRUE(raw.Exec("DROP TABLE Wiedervorlagen")) << raw.LastError();
    {
        // The block ends the action before the tables are checked. Nothing commits it, so leaving
        // the block rolls back what the rewrite had already changed.
        CDbAction action(theDatabase);
        EXPECT_EQ(RewriteCustomerNumberCopies(theDatabase, {vtId}, CString("#2500#1"), CString("1235")),
                  kResultOdbcError);
    }
    // Unlike the counter steps, the rewrite shows its failure itself, and does so once.
    EXPECT_EQ(datatest::BoxesShown(), 1u);
    EXPECT_EQ(CopiesOf(vtId), Copies("#2500#1"));
    EXPECT_EQ(Count("Kundeninfo WHERE KundenNr = '#2500#1'"), "1");
}

KALVOR_INSTANTIATE_ENGINES(CustomerNumberDataTest);

} // namespace
