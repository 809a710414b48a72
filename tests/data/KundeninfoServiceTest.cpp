// The outgoing-mail list on both engines: a customer's entries (or all) with the names of their company
// and person, read in blocks of keys so that every entry gets its own names however many there are; a
// names table that cannot be read leaves only those names empty, while a failing entries table gives its
// code.
#include "kalvor/data/KundeninfoService.h"

#include "platform/TextFormat.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class KundeninfoServiceTest : public kvtest::LoggedInTest {
protected:
    CKundeninfoService service;
};

TEST_P(KundeninfoServiceTest, EntriesOfOneCustomerOrAllWithTheirNames)
{
    const int pid = Insert("Persadr", "pid", "Nachname, Namenszusatz", "'Roth', 'von'");
    const int firma = Firma({.firma1 = "Maklerhaus"});
    const int his = Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort, Bemerkung, Ausgang, pid, fid",
                           "'O''1', 'Brief', 'lang', '2026-03-04 00:00:00', " + S(pid) + ", " + S(firma));
    // A company and a person that are gone leave their names empty.
    const int orphan = Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort, pid, fid", "'O''1', 'Fax', 9999, 9998");
    Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort", "'2', 'Mail'");

    const std::string number = "O'1";
    std::vector<SKundeninfoZeile> rows(3);
    ASSERT_EQ(service.ListEntries(&number, &rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 2u);
    const SKundeninfoZeile& first = rows[0].kdIn == his ? rows[0] : rows[1];
    const SKundeninfoZeile& second = rows[0].kdIn == his ? rows[1] : rows[0];
    EXPECT_EQ(first.stichwort + "|" + first.bemerkung + "|" + first.firma + "|" + first.namenszusatz + "|" + first.nachname,
              "Brief|lang|Maklerhaus|von|Roth");
    EXPECT_EQ(DateToStr(first.ausgang).Str(), "04.03.2026");
    EXPECT_EQ(second.kdIn, orphan);
    EXPECT_EQ(second.firma + "|" + second.nachname, "|");
    EXPECT_EQ(second.ausgang.GetStatus(), COleDateTime::null);

    ASSERT_EQ(service.ListEntries(nullptr, &rows), 0);
    EXPECT_EQ(rows.size(), 3u);

    ASSERT_EQ(service.DeleteEntry(his), 0);
    EXPECT_EQ(Count("Kundeninfo WHERE KdIn = " + S(his)), "0");
    EXPECT_EQ(service.DeleteEntry(his), 100);
    EXPECT_EQ(Count("Kundeninfo"), "2");
}

TEST_P(KundeninfoServiceTest, ManyEntriesEachGetTheirOwnNames)
{
    // More persons than one block of keys holds, each with a name of his own.
    std::string values;
    for (int i = 0; i < 1100; ++i)
        values += std::string(values.empty() ? "" : ",") + "('Viele')";
    ASSERT_TRUE(raw.Exec("INSERT INTO Persadr (Nachname) VALUES " + values)) << raw.LastError();
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Nachname = 'N' || CAST(pid AS varchar(10)) WHERE Nachname = 'Viele'"))
        << raw.LastError();
    ASSERT_TRUE(raw.Exec("INSERT INTO Kundeninfo (KundenNr, pid, Stichwort) "
                         "SELECT '7', pid, Nachname FROM Persadr WHERE Nachname LIKE 'N%'"))
        << raw.LastError();

    const std::string number = "7";
    std::vector<SKundeninfoZeile> rows;
    ASSERT_EQ(service.ListEntries(&number, &rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 1100u);
    int wrong = 0;
    for (const SKundeninfoZeile& row : rows)
        wrong += row.nachname != row.stichwort;
    EXPECT_EQ(wrong, 0);
}

TEST_P(KundeninfoServiceTest, AnUnreadableNamesTableLeavesOnlyItsNamesEmpty)
{
    const int pid = Insert("Persadr", "pid", "Nachname", "'Roth'");
    const int firma = Firma({.firma1 = "Maklerhaus"});
    const int entry = Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort, pid, fid", "'1', 'Brief', " + S(pid) + ", " + S(firma));
    ASSERT_TRUE(raw.Exec("DROP TABLE Firmen")) << raw.LastError();
    std::vector<SKundeninfoZeile> rows;
    ASSERT_EQ(service.ListEntries(nullptr, &rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].stichwort + "|" + rows[0].firma + "|" + rows[0].nachname, "Brief||Roth");

    ASSERT_TRUE(raw.Exec("DROP TABLE Kundeninfo")) << raw.LastError();
    EXPECT_EQ(service.ListEntries(nullptr, &rows), kResultOdbcError);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(service.DeleteEntry(entry), kResultOdbcError);
    EXPECT_EQ(datatest::BoxesShown(), 1u) << "the failed delete is shown";
}

KALVOR_INSTANTIATE_ENGINES(KundeninfoServiceTest);

} // namespace
