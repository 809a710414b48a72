// The phone book's rows on both engines: every person with his numbers and his company's, the companies
// without contact persons, and a view that cannot be read.
#include "kalvor/data/TelefonbuchService.h"

#include "UserViewsFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each row becomes one line of text, so a mismatch shows the whole row and a value read into the
// wrong field shows up between the bars.
class TelefonbuchServiceTest : public datatest::UserViewsTest {
protected:
    static std::string Line(const STelefonbuchFirma& f)
    {
        return N(f.fid) + "|" + f.firma1 + "|" + f.firma2 + "|" + f.telefon + "|" + f.fax + "|" + f.email;
    }
    // The company's line follows after " / ". A person without a company therefore ends in
    // "0|||||": key 0 and five empty texts.
    static std::string Line(const STelefonbuchPerson& p)
    {
        return N(p.pid) + "|" + p.vorname + "|" + p.nachname + "|" + p.namenszusatz + "|" + p.telefonPriv + "|" +
               p.telefonGesch + "|" + p.fax + "|" + p.handy + "|" + p.email + " / " + Line(p.firma);
    }
    // The view gives no order: the lines sorted.
    static std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The row type picks the overload of Line, so one helper serves both lists.
    template <class Row>
    static std::vector<std::string> Lines(const std::vector<Row>& rows)
    {
        std::vector<std::string> lines;
        for (const Row& row : rows)
            lines.push_back(Line(row));
        return Sorted(lines);
    }

    CTelefonbuchService service;
};

TEST_P(TelefonbuchServiceTest, ReadsPersonsWithTheirCompanysNumbersAndTheCompaniesWithoutContactPersons)
{
    const int kontor = Firma({.firma1 = "Kontor Nord", .firma2 = "Hafen", .telefon = "0431-1", .fax = "0431-2",
                              .email = "info@kontor.example"});
    const int zander = Firma({.firma1 = "Zander AG", .telefon = "0375-9"});
    const int anna = Person({.vorname = "Anna", .nachname = "Abel", .namenszusatz = "Dr.", .telefonPriv = "0241-1",
                             .telefonGesch = "0241-3", .eMail = "anna@abel.example"});
    // With these two, each of Anna's four numbers is different, so two swapped columns cannot pass
    // unnoticed.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Fax = '0241-4', Handy = '0170-5' WHERE pid = " + N(anna)));
    // Bert makes Kontor Nord a company with a contact person: it must appear in his line and be
    // absent from the companies read below.
    const int bert = Person({.vorname = "Bert", .nachname = "Bauer", .firma = kontor});

    std::vector<STelefonbuchPerson> persons;
    // A preset text, since an empty one could not show whether a successful read had cleared it.
    std::string failed = "unberührt";
    ASSERT_EQ(service.Personen(persons, &failed), 0);
    // The logged-in user is a person too and makes the third line. The expected lines are sorted
    // as text as well, because a key 10 sorts before a key 9.
    EXPECT_EQ(Lines(persons),
              Sorted({
                  N(anna) + "|Anna|Abel|Dr.|0241-1|0241-3|0241-4|0170-5|anna@abel.example / 0|||||",
                  N(bert) + "|Bert|Bauer|||||| / " + N(kontor) + "|Kontor Nord|Hafen|0431-1|0431-2|info@kontor.example",
                  N(userPid) + "|Ulla|Sachbearbeiterin|||||| / 0|||||",
              }));

    std::vector<STelefonbuchFirma> companies;
    ASSERT_EQ(service.Firmen(companies, &failed), 0);
    EXPECT_EQ(Lines(companies), std::vector<std::string>{N(zander) + "|Zander AG||0375-9||"});
    EXPECT_EQ(failed, "unberührt") << "a read that succeeds names no view";
}

TEST_P(TelefonbuchServiceTest, AViewThatCannotBeReadIsNamedAndAddsNoRow)
{
    Person({.vorname = "Anna", .nachname = "Abel"});
    Firma({.firma1 = "Zander AG"});
    UseViewsOfNobody();

    // One row is there beforehand: the size must still be 1 after the failure, so the read neither
    // clears the list nor adds to it.
    std::vector<STelefonbuchPerson> persons(1);
    std::string failed;
    EXPECT_FALSE(Succeeded(service.Personen(persons, &failed)));
    EXPECT_EQ(failed, "PersTelefon_" + N(userUid + 1000));
    EXPECT_EQ(persons.size(), 1u);

    std::vector<STelefonbuchFirma> companies;
    // The same string is passed again, so the second failure has to replace the first view's name.
    EXPECT_FALSE(Succeeded(service.Firmen(companies, &failed)));
    EXPECT_EQ(failed, "Firmenrest_" + N(userUid + 1000));
    EXPECT_TRUE(companies.empty());
}

KALVOR_INSTANTIATE_ENGINES(TelefonbuchServiceTest);

} // namespace
