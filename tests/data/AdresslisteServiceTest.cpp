// The address list's rows on both engines: every person with his own address and his company, by
// surname; the companies without contact persons, by name; and a view that cannot be read.
#include "kalvor/data/AdresslisteService.h"

#include "UserViewsFixture.h"

#include <string>
#include <vector>

namespace {

// Reads the address list through the service and turns each row into one line of text, so that a
// whole result can be compared at once, order included. Line has one overload per row type, and
// Lines picks the right one through its template parameter. A person's line ends with the line of
// his company.
class AdresslisteServiceTest : public datatest::UserViewsTest {
protected:
    static std::string Line(const SAdresslisteFirma& f)
    {
        return N(f.fid) + "|" + N(f.adresseId) + "|" + f.firma1 + "|" + f.firma2 + "|" + f.strasse + "|" + f.plz +
               "|" + f.ort + "|" + f.land;
    }
    static std::string Line(const SAdresslistePerson& p)
    {
        return N(p.pid) + "|" + N(p.adresseId) + "|" + p.anrede + "|" + p.vorname + "|" + p.nachname + "|" +
               p.namenszusatz + "|" + p.strasse + "|" + p.plz + "|" + p.ort + "|" + p.land + " / " + Line(p.firma);
    }
    template <class Row>
    static std::vector<std::string> Lines(const std::vector<Row>& rows)
    {
        std::vector<std::string> lines;
        for (const Row& row : rows)
            lines.push_back(Line(row));
        return lines;
    }

    CAdresslisteService service;
};

TEST_P(AdresslisteServiceTest, ReadsPersonsWithAddressAndCompanyAndTheCompaniesWithoutContactPersons)
{
    // Zander is inserted before Ypsilon but expected after it, so the order cannot come from the
    // ids.
    const int kiel = Adresse("'Kaiweg 9', 'D', '24103', 'Kiel'");
    const int kontor = Firma({.firma1 = "Kontor Nord", .firma2 = "Hafen", .adresse = kiel});
    const int zander = Firma({.firma1 = "Zander AG"});
    const int berlin = Adresse("'Ring 1', 'D', '10115', 'Berlin'");
    const int ypsilon = Firma({.firma1 = "Ypsilon GmbH", .adresse = berlin});
    const int bonn = Adresse("'Am Hof 2', 'D', '53111', 'Bonn'");
    const int anna = Person({.anrede = "Frau", .vorname = "Anna", .nachname = "Abel", .namenszusatz = "Dr.",
                             .adresse = bonn});
    // A contact person without address of his own, and one with both.
    const int bert = Person({.vorname = "Bert", .nachname = "Bauer", .firma = kontor});
    const int carl = Person({.vorname = "Carl", .nachname = "Claus", .adresse = bonn, .firma = kontor});
    const std::string kontorLine = N(kontor) + "|" + N(kiel) + "|Kontor Nord|Hafen|Kaiweg 9|24103|Kiel|D";
    // A person without a company has a company part with both ids 0 and six empty texts.
    const std::string none = "0|0||||||";

    std::vector<SAdresslistePerson> persons;
    // A marker text: it must still be there after both reads, since only a failing read may set
    // the name.
    std::string failed = "unberührt";
    ASSERT_EQ(service.Personen(persons, &failed), 0);
    // Bert's own address stays 0 and empty although his company has one; the company's address
    // appears only after the slash. Ulla is the user the fixture logs in, so she is listed too.
    EXPECT_EQ(Lines(persons), (std::vector<std::string>{
                                  N(anna) + "|" + N(bonn) + "|Frau|Anna|Abel|Dr.|Am Hof 2|53111|Bonn|D / " + none,
                                  N(bert) + "|0||Bert|Bauer||||| / " + kontorLine,
                                  N(carl) + "|" + N(bonn) + "||Carl|Claus||Am Hof 2|53111|Bonn|D / " + kontorLine,
                                  N(userPid) + "|0||Ulla|Sachbearbeiterin||||| / " + none,
                              }));

    std::vector<SAdresslisteFirma> companies;
    ASSERT_EQ(service.Firmen(companies, &failed), 0);
    // Kontor Nord is missing because Bert and Carl are its contact persons.
    EXPECT_EQ(Lines(companies), (std::vector<std::string>{
                                    N(ypsilon) + "|" + N(berlin) + "|Ypsilon GmbH||Ring 1|10115|Berlin|D",
                                    N(zander) + "|0|Zander AG|||||",
                                }));
    EXPECT_EQ(failed, "unberührt") << "a read that succeeds names no view";
}

TEST_P(AdresslisteServiceTest, AViewThatCannotBeReadIsNamedAndAddsNoRow)
{
    // Both tables hold a row, so an empty result could not be blamed on missing data.
    Person({.vorname = "Anna", .nachname = "Abel"});
    Firma({.firma1 = "Zander AG"});
    UseViewsOfNobody();

    // The vector starts with one element: a size of 1 afterwards shows that the failed read
    // neither appended to it nor cleared it.
    std::vector<SAdresslistePerson> persons(1);
    std::string failed;
    EXPECT_FALSE(Succeeded(service.Personen(persons, &failed)));
    EXPECT_EQ(failed, "Persadrview_" + N(userUid + 1000));
    EXPECT_EQ(persons.size(), 1u);

    std::vector<SAdresslisteFirma> companies;
    EXPECT_FALSE(Succeeded(service.Firmen(companies, &failed)));
    // The same string is passed again, so the name of the first view has to be replaced by that of
    // the second.
    EXPECT_EQ(failed, "Firmenrest_" + N(userUid + 1000));
    EXPECT_TRUE(companies.empty());
}

KALVOR_INSTANTIATE_ENGINES(AdresslisteServiceTest);

} // namespace
