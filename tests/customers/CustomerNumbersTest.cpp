// Customer numbers on both engines: workstations that allocate at the same moment never share a
// number, the counter never falls back below a number in use, a field copy hands out its block and then
// provisional numbers, and the master converts a provisional number everywhere in one transaction.
#include "kalvor/customers/CustomerNumbers.h"
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/ProgramLog.h"

#include "fixtures/CustomerNumbersFixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using customerstest::Describe;

// Numbers are taken through theDatabase, while Counter reads the stored row back, so the tests
// compare what a call reports with what it left in the table.
class CustomerNumbersTest : public customerstest::NumbersTest {
protected:
    // Allocates on theDatabase and returns the number ("" when none).
    std::string Allocate(NumberCounter counter, bool* provisional = nullptr)
    {
        // A failure is only recorded here and the test goes on. Because code 0 is expected, this
        // helper does not suit cases where no number may come out; those call
        // AllocateCustomerNumber directly and compare the code.
        AllocatedNumber number;
        CSQLErrorInfo failure;
        EXPECT_EQ(AllocateCustomerNumber(theDatabase, counter, &number, &failure), 0) << failure.text;
        if (provisional)
            *provisional = number.provisional;
        return number.number.Str();
    }
};

// ---- Allocation -------------------------------------------------------------------------------------

TEST_P(CustomerNumbersTest, ConcurrentAllocationsNeverShareANumber)
{
    // Both rounds run on this one setting without a reset, since the master counts in Kundennummer
    // and the field copy in KundenStart and LfdVorl. The block holds only 40 numbers (2401 to
    // 2440) for 120 requests, so the change to provisional numbers happens while the workstations
    // compete.
    SetCounter("Kundennummer = 1000, KundenStart = 2400, KundenMax = 2440, LfdVorl = 0");
    constexpr int kWorkstations = 4;
    constexpr int kEach = 30;
    for (const NumberCounter counter : {NumberCounter::Master, NumberCounter::FieldCopy}) {
        SCOPED_TRACE(counter == NumberCounter::Master ? "master" : "field copy");
        std::vector<std::vector<std::string>> numbers(kWorkstations);
        // Both vectors get their full size before a thread starts. Each thread then writes only
        // its own element, so no lock is needed and nothing is reallocated underneath it.
        std::vector<std::string> errors(kWorkstations);
        std::atomic<int> connected{0};
        std::vector<std::thread> workstations;
        for (int w = 0; w < kWorkstations; ++w) {
            // w is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference and outlives the threads, which are joined inside the same
            // round.
            workstations.emplace_back([&, w] {
                // Every workstation needs a connection of its own, or the allocations would not
                // compete as separate sessions.
                CSQLDatabase own;
                const bool ok = own.Connect(db.dsn, db.user, db.password) == 0;
                if (!ok)
                    errors[w] = "connect: " + Describe(own);
                // Start together, so that the allocations really overlap.
                ++connected;
                // A workstation whose connect failed has been counted as well; otherwise the
                // others would spin here forever. It then skips the allocations because ok is
                // false.
                while (connected.load() < kWorkstations)
                    std::this_thread::yield();
                for (int i = 0; ok && i < kEach; ++i) {
                    AllocatedNumber number;
                    CSQLErrorInfo failure;
                    const short code = AllocateCustomerNumber(own, counter, &number, &failure);
                    if (code != 0) {
                        // Errors are collected as text and checked after the join, which also
                        // tells which workstation failed.
                        errors[w] = std::to_string(code) + " " + failure.text;
                        break;
                    }
                    numbers[w].push_back(number.number.Str());
                }
                own.Close();
            });
        }
        // The results may be read only after all threads have ended.
        for (std::thread& t : workstations)
            t.join();

        // The sets reveal duplicates as well as gaps: 120 allocations with one number handed out
        // twice would leave at most 119 entries, which cannot equal the 120 expected ones.
        std::set<std::string> all, expected;
        for (int w = 0; w < kWorkstations; ++w) {
            EXPECT_EQ(errors[w], "") << "workstation " << w;
            all.insert(numbers[w].begin(), numbers[w].end());
        }
        for (int i = 1; i <= kWorkstations * kEach; ++i) {
            // For the field copy, i = 40 gives "2440", the last of the block, i = 41 gives
            // "#2440#1" and i = 120 gives "#2440#80". The middle part is KundenMax, the last part
            // the running LfdVorl.
            if (counter == NumberCounter::Master)
                expected.insert(std::to_string(1000 + i));
            else
                expected.insert(i <= 40 ? std::to_string(2400 + i) : "#2440#" + std::to_string(i - 40));
        }
        EXPECT_EQ(all, expected) << "every number once, none skipped";
    }
    // 1000 + 120 for the master; the field copy's round has not touched it. KundenStart stops at
    // KundenMax, and the remaining 80 requests are counted in LfdVorl.
    EXPECT_EQ(Counter("Kundennummer"), "1120");
    EXPECT_EQ(Counter("KundenStart"), "2440");
    EXPECT_EQ(Counter("LfdVorl"), "80");
}

TEST_P(CustomerNumbersTest, FieldCopyHandsOutItsBlockThenProvisionalNumbers)
{
    // KundenStart is the last number handed out, not the next one, and KundenMax still belongs to
    // the block. From 2498 that leaves exactly two numbers, 2499 and 2500.
    SetCounter("Kundennummer = 1234, KundenStart = 2498, KundenMax = 2500, LfdVorl = 0");
    const struct {
        const char* number;
        bool provisional;
    } expected[] = {{"2499", false}, {"2500", false}, {"#2500#1", true}, {"#2500#2", true}};
    for (const auto& e : expected) {
        // Starts as the opposite of the expected value, so the check can pass only if the call
        // really set the flag.
        bool provisional = !e.provisional;
        EXPECT_EQ(Allocate(NumberCounter::FieldCopy, &provisional), e.number);
        EXPECT_EQ(provisional, e.provisional) << e.number;
    }
    EXPECT_EQ(Counter("KundenStart"), "2500");
    EXPECT_EQ(Counter("LfdVorl"), "2");
    EXPECT_EQ(Counter("Kundennummer"), "1234") << "the master's counter is not the field copy's";

    // Provisional numbers are never given back; the last block number is.
    EXPECT_EQ(ReleaseCustomerNumber(theDatabase, NumberCounter::FieldCopy, "#2500#2"), 100);
    EXPECT_EQ(Counter("LfdVorl"), "2");
    // 2500 equals KundenStart and no customer carries it, so the counter steps back by one, even
    // though provisional numbers have been handed out since.
    EXPECT_EQ(ReleaseCustomerNumber(theDatabase, NumberCounter::FieldCopy, "2500"), 0);
    EXPECT_EQ(Counter("KundenStart"), "2499");
}

TEST_P(CustomerNumbersTest, WithoutCounterRowNoNumberIsHandedOut)
{
    ASSERT_TRUE(raw.Exec("DELETE FROM Sys_Kundennummer"));
    for (const NumberCounter counter : {NumberCounter::Master, NumberCounter::FieldCopy}) {
        AllocatedNumber number;
        // 100 means that no row was affected, as opposed to a negative code for a failed
        // statement. The number must stay empty, so that a caller cannot store a leftover value.
        EXPECT_EQ(AllocateCustomerNumber(theDatabase, counter, &number), 100);
        EXPECT_TRUE(number.number.IsEmpty());
    }
    // The allocation must not create the missing row by itself, which would start the numbering
    // anew.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Sys_Kundennummer"), "0");
}

// ---- The counter never falls back below a number in use --------------------------------------------

TEST_P(CustomerNumbersTest, NumberIsGivenBackOnlyWhileItIsTheLastAndUnused)
{
    SetCounter("Kundennummer = 1234");
    EXPECT_EQ(Allocate(NumberCounter::Master), "1235");
    EXPECT_EQ(Counter("Kundennummer"), "1235") << "written at once";
    // Both conditions hold: 1235 is the counter's current value and no customer carries it.
    EXPECT_EQ(ReleaseCustomerNumber(theDatabase, NumberCounter::Master, "1235"), 0);
    EXPECT_EQ(Counter("Kundennummer"), "1234");

    // Another workstation took the next number meanwhile: the gap stays.
    EXPECT_EQ(Allocate(NumberCounter::Master), "1235");
    EXPECT_EQ(Allocate(NumberCounter::Master), "1236");
    // The counter stands at 1236. Stepping back for 1235 would hand out 1236 a second time.
    EXPECT_EQ(ReleaseCustomerNumber(theDatabase, NumberCounter::Master, "1235"), 100);
    EXPECT_EQ(Counter("Kundennummer"), "1236");

    // A customer was saved with the number (typed on another workstation): it stays handed out.
    NewCustomer("Eva", "Roth", "1236");
    // Here the number is the last one, and only the stored customer prevents the release.
    EXPECT_EQ(ReleaseCustomerNumber(theDatabase, NumberCounter::Master, "1236"), 100);
    EXPECT_EQ(Counter("Kundennummer"), "1236");
}

TEST_P(CustomerNumbersTest, CounterFollowsASavedNumberOnlyUpwards)
{
    // The cases below build on each other, as the row is not reset between them: after "150" is
    // saved, "120" is compared with 150 and no longer with 100.
    SetCounter("Kundennummer = 100, KundenStart = 2400, KundenMax = 2500");
    const struct {
        NumberCounter counter;
        const char* saved;
        // 0 when the counter moved, 100 when it was left alone.
        short result;
        // Both columns are checked after every case, so that a call for one counter that moves the
        // other is noticed.
        const char* kundennummer;
        const char* kundenStart;
    } cases[] = {
        {NumberCounter::Master, "150", 0, "150", "2400"},
        {NumberCounter::Master, "120", 100, "150", "2400"},   // lower: numbers would be handed out twice
        {NumberCounter::Master, "151 B", 0, "151", "2400"},   // the leading integer counts
        {NumberCounter::Master, "#2500#1", 100, "151", "2400"},
        {NumberCounter::Master, "abc", 100, "151", "2400"},
        {NumberCounter::FieldCopy, "2450", 0, "151", "2450"},
        {NumberCounter::FieldCopy, "2420", 100, "151", "2450"},
        {NumberCounter::FieldCopy, "3000", 100, "151", "2450"}, // outside the block: the block stays
        {NumberCounter::FieldCopy, "#2500#1", 100, "151", "2450"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        CSQLErrorInfo failure;
        EXPECT_EQ(AdvanceCounterTo(theDatabase, c.counter, c.saved, &failure), c.result) << failure.text;
        EXPECT_EQ(Counter("Kundennummer"), c.kundennummer);
        EXPECT_EQ(Counter("KundenStart"), c.kundenStart);
    }
}

TEST_P(CustomerNumbersTest, SettingTheCounterLowerIsRefused)
{
    SetCounter("Kundennummer = 1234");
    const struct {
        long value;
        short result;
        const char* after;
    } cases[] = {{1000, 100, "1234"}, {0, 100, "1234"}, {-5, 100, "1234"}, {1234, 0, "1234"}, {2000, 0, "2000"},
                 {1999, 100, "2000"}};
    // Order matters here too: 1999 is refused only because the case before it raised the counter
    // to 2000. The current value itself, 1234, is accepted with 0 and changes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SetLastCustomerNumber(theDatabase, c.value), c.result);
        EXPECT_EQ(Counter("Kundennummer"), c.after);
    }
}

// ---- Conversion -------------------------------------------------------------------------------------

class ConversionTest : public CustomerNumbersTest {
protected:
    void SetUp() override
    {
        CustomerNumbersTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for before rows are written.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetCounter("Kundennummer = 1234");
        kdId = NewCustomer("Hans", "Meier", "#2500#1");
        const int other = NewCustomer("Eva", "Roth", "1100");
        // kdId is listed twice on purpose: Hans Meier gets two contracts, Eva Roth one. Her rows
        // show whether a conversion reaches beyond its own customer.
        for (const int customer : {kdId, kdId, other}) {
            const std::string number = customer == kdId ? "'#2500#1'" : "'1100'";
            const std::string vtId = std::to_string(Insert("Vertragsdaten", "VtId", "KdId", std::to_string(customer)));
            for (const char* table : ContractLineTableNames(true))
                raw.Exec(std::string("INSERT INTO ") + table + " (iVtId, Kundennr) VALUES (" + vtId + ", " + number + ")");
            // Kapital is filled without a customer number. Its three rows, one for each contract,
            // must merely survive the conversion.
            raw.Exec("INSERT INTO Kapital (iVtId) VALUES (" + vtId + ")");
        }
        for (const char* number : {"'#2500#1'", "'1100'"})
            raw.Exec(std::string("INSERT INTO Kundeninfo (KundenNr, Stichwort) VALUES (") + number + ", 'Brief')");
        // Despite its name, the KdId column of this table holds the customer number as text, not
        // the key from Kunden, so it has to be converted as well.
        for (const char* number : {"'#2500#1'", "'#2500#1'", "'1100'"})
            raw.Exec(std::string("INSERT INTO Wiedervorlagen (KdId, StWort) VALUES (") + number + ", 'Anruf')");
        std::filesystem::create_directories(documents / "Meier_Hans_#2500#1");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a test renames its folder.
        std::ofstream(documents / "Meier_Hans_#2500#1" / "Brief.rtf") << "Brief";
    }

    // How many rows of each table carry the number, summed over the tables that copy it.
    std::string Carrying(const std::string& number)
    {
        long total = 0;
        for (const char* table : ContractLineTableNames(true))
            total += std::stol(Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE Kundennr = '" + number + "'"));
        // Each query ends inside an open quote, which is closed once the number is appended. The
        // three are written out because the column name differs from table to table.
        for (const char* query : {"SELECT COUNT(*) FROM Kunden WHERE Kundennr = '",
                                         "SELECT COUNT(*) FROM Kundeninfo WHERE KundenNr = '",
                                         "SELECT COUNT(*) FROM Wiedervorlagen WHERE KdId = '"})
            total += std::stol(Scalar(query + number + "'"));
        return std::to_string(total);
    }

    int kdId = -1;
};

TEST_P(ConversionTest, ProvisionalNumberBecomesFinalEverywhereAndTheFolderFollows)
{
    NumberConversion conversion;
    ASSERT_EQ(ConvertProvisionalNumber(theDatabase, kdId, "#2500#1", &conversion), 0);
    EXPECT_EQ(conversion.finalNumber.Str(), "1235");
    EXPECT_EQ(Counter("Kundennummer"), "1235");
    // 13 tables x 2 contracts, the customer, one letter, two resubmissions.
    EXPECT_EQ(Carrying("1235"), "30");
    EXPECT_EQ(Carrying("#2500#1"), "0");
    // 13 tables x 1 contract, the customer, one letter and one resubmission.
    EXPECT_EQ(Carrying("1100"), "16") << "the other customer is untouched";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Kapital"), "3");

    EXPECT_EQ(conversion.folder, FolderRename::Renamed);
    EXPECT_FALSE(std::filesystem::exists(documents / "Meier_Hans_#2500#1"));
    EXPECT_TRUE(std::filesystem::exists(documents / "Meier_Hans_1235" / "Brief.rtf"));

    // A second workstation that loaded the customer before the conversion converts nothing and takes no
    // number: it learns the final one.
    NumberConversion late;
    // The row no longer carries the number the caller passes, so the result is 100 and not an
    // error. The final number is filled in all the same, and the counter stays at 1235.
    EXPECT_EQ(ConvertProvisionalNumber(theDatabase, kdId, "#2500#1", &late), 100);
    EXPECT_EQ(late.finalNumber.Str(), "1235");
    EXPECT_EQ(Counter("Kundennummer"), "1235");
}

TEST_P(ConversionTest, FailedStepLeavesEverythingAsItWas)
{
    // Static because the handler is a lambda without captures and cannot reach an ordinary local.
    // The value outlives the test body, which runs once for each engine, hence the reset.
    static int boxes;
    boxes = 0;
    const ErrorBoxHandler before = SetErrorBoxHandler([](const CErrorRecord&) { ++boxes; });
    // With one table gone, the conversion breaks off partway, after other tables have been
    // written.
    ASSERT_TRUE(raw.Exec("DROP TABLE Krankheit")) << raw.LastError();

    NumberConversion conversion;
    EXPECT_LT(ConvertProvisionalNumber(theDatabase, kdId, "#2500#1", &conversion), 0);
    SetErrorBoxHandler(before);
    EXPECT_EQ(boxes, 1) << "the failure is shown once";
    // The number taken for the conversion goes back with the same transaction, so the failed
    // attempt leaves no gap.
    EXPECT_EQ(Counter("Kundennummer"), "1234");
    // The tables written before the failing one are as they were.
    EXPECT_EQ(Scalar("SELECT Kundennr FROM Kunden WHERE KdId = " + std::to_string(kdId)), "#2500#1");
    // Two rows, one for each of Hans Meier's contracts.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Haftpflicht WHERE Kundennr = '#2500#1'"), "2");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Hausrat WHERE Kundennr = '#2500#1'"), "2");
    EXPECT_TRUE(std::filesystem::exists(documents / "Meier_Hans_#2500#1" / "Brief.rtf"));
}

TEST_P(ConversionTest, FieldCopyKeepsItsProvisionalNumbersAndTheMasterConverts)
{
    const struct {
        // The setters are static members, so plain function pointers can hold them.
        void (*set)();
        NumberCounter counter;
        bool converts;
    } modes[] = {
        {&SetFieldCopy, NumberCounter::FieldCopy, false},
        {&SetRemoteMaster, NumberCounter::Master, true},
        {&SetSingleDatabase, NumberCounter::Master, true},
    };
    // Only the settings change; the tests stay on the same database throughout. The loop ends in
    // single database mode, so the field copy has to be chosen again below.
    for (const auto& m : modes) {
        m.set();
        EXPECT_EQ(CounterOfConnection(), m.counter);
        EXPECT_EQ(ConvertsProvisionalNumbers(), m.converts);
    }

    // On the field copy: a provisional number once the block is used up; saving the customer leaves the
    // counter alone, and loading him changes nothing.
    SetFieldCopy();
    // KundenStart equal to KundenMax means the block is used up. LfdVorl = 1 matches "#2500#1",
    // which the fixture has already given to Hans Meier, so the next number is "#2500#2".
    SetCounter("KundenStart = 2500, KundenMax = 2500, LfdVorl = 1");
    bool provisional = false;
    const std::string number = Allocate(CounterOfConnection(), &provisional);
    EXPECT_EQ(number, "#2500#2");
    EXPECT_TRUE(provisional);
    const int customer = NewCustomer("Ida", "Klein", number);
    CounterFollowsSavedNumber(number.c_str());
    // The number comes back as it went in, and the checks below show that neither counter nor the
    // stored row moved.
    EXPECT_EQ(ConvertKundennummerOnLoad(nullptr, customer, number.c_str()).Str(), number);
    EXPECT_EQ(Counter("Kundennummer"), "1234");
    EXPECT_EQ(Counter("KundenStart"), "2500");
    EXPECT_EQ(Scalar("SELECT Kundennr FROM Kunden WHERE KdId = " + std::to_string(customer)), number);

    // The same customer on the master.
    SetRemoteMaster();
    NumberConversion conversion;
    ASSERT_EQ(ConvertProvisionalNumber(theDatabase, customer, number.c_str(), &conversion), 0);
    EXPECT_EQ(conversion.finalNumber.Str(), "1235");
    // The fixture creates a document folder for Hans Meier only, so there is nothing to rename
    // here, and the conversion still succeeds.
    EXPECT_EQ(conversion.folder, FolderRename::NoFolder);
    EXPECT_EQ(Scalar("SELECT Kundennr FROM Kunden WHERE KdId = " + std::to_string(customer)), "1235");
}

// Value-parameterized tests run only for instantiated fixtures. ConversionTest needs its own line
// although it derives from CustomerNumbersTest.
KALVOR_INSTANTIATE_ENGINES(CustomerNumbersTest);
KALVOR_INSTANTIATE_ENGINES(ConversionTest);

} // namespace
