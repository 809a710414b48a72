// The company delete and the contact person delete on both engines, called as the lists call them, on a
// dialog that is never shown: what refers to the company or person is detached or deleted with it, what
// still lives at its address keeps the address, and a failure halfway leaves every table as it was.
#include "kalvor/refdata/FirmenDlg.h"

#include "fixtures/CustomersFixture.h"

#include <string>

namespace {

class DeleteFirmaTest : public customerstest::CustomersTest {
protected:
    std::string S(int value) { return std::to_string(value); }

    // Every row of the tables the delete touches, all columns, in key order.
    std::string Tables()
    {
        std::string text;
        for (const char* query :
             {"SELECT * FROM Firmen ORDER BY FId", "SELECT * FROM Persadr ORDER BY pid",
              "SELECT * FROM Adressen ORDER BY id", "SELECT * FROM Arbeitgeber ORDER BY AgID",
              "SELECT * FROM Kunden ORDER BY KdId", "SELECT * FROM Kundeninfo ORDER BY KdIn",
              "SELECT * FROM Vertragsdaten ORDER BY VtId", "SELECT * FROM Mitversicherte ORDER BY iMtId"}) {
            text += std::string(query) + "\n";
            for (const auto& row : raw.Query(query)) {
                for (const std::string& value : row)
                    text += value + "|";
                text += "\n";
            }
        }
        return text;
    }

    // A company at its own address with contact persons, employer rows, contracts, outgoing mail,
    // resubmissions and a co-insured person that refer to it; another company that must stay as it is.
    void Company()
    {
        adresse = Adresse("'Industriestr. 1', 'D', '70173', 'Stuttgart'");
        fid = Firma({.firma1 = "Allgemeine", .adresse = adresse, .vgkz = 1});
        other = Firma({.firma1 = "Andere"});
        home = Adresse("'Wohnweg 2', 'D', '10115', 'Berlin'");
        withAddress = Person({.nachname = "Mitadresse", .adresse = home, .firma = fid});
        withoutAddress = Person({.nachname = "Ohneadresse", .firma = fid});
        customerContact = Person({.nachname = "Auchkunde", .firma = fid});
        agA = Insert("Arbeitgeber", "AgID", "Fid, Kontonr", S(fid) + ", '1'");
        agB = Insert("Arbeitgeber", "AgID", "Fid, Kontonr", S(fid) + ", '2'");
        agOther = Insert("Arbeitgeber", "AgID", "Fid", S(other));
        kdA = Kunde({.person = customerContact, .kundennr = "100", .arbeitgeber = agA});
        kdB = Kunde({.person = 0, .kundennr = "101", .arbeitgeber = agB});
        kdOther = Kunde({.person = 0, .kundennr = "102", .arbeitgeber = agOther});
        vtId = Vertrag({.kunde = kdA, .firma = fid});
        vtOther = Vertrag({.kunde = kdA, .firma = other});
        kdIn = Insert("Kundeninfo", "KdIn", "KundenNr, fid, id", "'100', " + S(fid) + ", " + S(adresse));
        wdId = Insert("Wiedervorlagen", "WdId", "KdId, Fid", "'100', " + S(fid));
        mtId = Insert("Mitversicherte", "iMtId", "iVtId, id", S(vtId) + ", " + S(adresse));
    }

    int adresse = -1, home = -1, fid = -1, other = -1, withAddress = -1, withoutAddress = -1, customerContact = -1;
    int agA = -1, agB = -1, agOther = -1, kdA = -1, kdB = -1, kdOther = -1, vtId = -1, vtOther = -1;
    int kdIn = -1, wdId = -1, mtId = -1;
};

TEST_P(DeleteFirmaTest, RemovesTheCompanyWithWhatGoesWithIt)
{
    Company();
    CFirmenDlg dialog;
    EXPECT_EQ(dialog.DeleteFirma(fid, adresse), 0);

    EXPECT_EQ(Count("Firmen WHERE FId = " + S(fid)), "0");
    EXPECT_EQ(Count("Firmen WHERE FId = " + S(other)), "1");
    // Contact persons: detached; one without address and without any other use is deleted, one that
    // is a customer's person stays (the customer would lose his person).
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE pid = " + S(withAddress)), "0");
    EXPECT_EQ(Count("Persadr WHERE pid = " + S(withoutAddress)), "0");
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE pid = " + S(customerContact)), "0");
    // Every employer row of the company goes, and its customers lose it; another company's stays.
    EXPECT_EQ(Count("Arbeitgeber"), "1");
    EXPECT_EQ(Row("SELECT AgId FROM Kunden ORDER BY KdId"), "0|0|" + S(agOther));
    EXPECT_EQ(Row("SELECT FiD FROM Vertragsdaten ORDER BY VtId"), "0|" + S(other));
    EXPECT_EQ(Row("SELECT fid, id FROM Kundeninfo WHERE KdIn = " + S(kdIn)), "0|0");
    EXPECT_EQ(Scalar("SELECT Fid FROM Wiedervorlagen WHERE WdId = " + S(wdId)), "0");
    EXPECT_EQ(Scalar("SELECT id FROM Mitversicherte WHERE iMtId = " + S(mtId)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + S(adresse)), "0");
    EXPECT_EQ(Count("Adressen"), "1"); // the contact person's own address stays
}

TEST_P(DeleteFirmaTest, AnAddressThatOthersLiveAtStays)
{
    const int shared = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int company = Insert("Firmen", "FId", "Firma1, id", "'Eins', " + S(shared));
    const int neighbour = Insert("Firmen", "FId", "Firma1, id", "'Nachbar', " + S(shared));
    const int contact = Insert("Persadr", "pid", "Nachname, id, FId", "'Kontakt', " + S(shared) + ", " + S(company));
    const int entry = Insert("Kundeninfo", "KdIn", "KundenNr, id", "'100', " + S(shared));

    CFirmenDlg dialog;
    EXPECT_EQ(dialog.DeleteFirma(company, shared), 0);
    EXPECT_EQ(Count("Firmen WHERE FId = " + S(company)), "0");
    EXPECT_EQ(Row("SELECT id, FId FROM Persadr WHERE pid = " + S(contact)), S(shared) + "|0");
    EXPECT_EQ(Scalar("SELECT id FROM Firmen WHERE FId = " + S(neighbour)), S(shared));
    EXPECT_EQ(Scalar("SELECT id FROM Kundeninfo WHERE KdIn = " + S(entry)), S(shared));
    EXPECT_EQ(Count("Adressen"), "1");

    // Nobody left there: the address goes with the next company delete.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = 0 WHERE pid = " + S(contact)));
    EXPECT_EQ(dialog.DeleteFirma(neighbour, shared), 0);
    EXPECT_EQ(Count("Adressen"), "0");
    EXPECT_EQ(Scalar("SELECT id FROM Kundeninfo WHERE KdIn = " + S(entry)), "0");
    EXPECT_EQ(Count("Firmen"), "0");
}

TEST_P(DeleteFirmaTest, AFailureHalfwayChangesNothing)
{
    Company();
    // The resubmissions are written after the contact persons, outgoing mail and contracts.
    ASSERT_TRUE(raw.Exec("DROP TABLE Wiedervorlagen")) << raw.LastError();
    const std::string before = Tables();

    CFirmenDlg dialog;
    EXPECT_NE(dialog.DeleteFirma(fid, adresse), 0);
    EXPECT_EQ(Tables(), before);
    bool kept = true;
    EXPECT_NE(dialog.DeletePerson(withAddress, home, &kept), 0);
    EXPECT_FALSE(kept);
    EXPECT_EQ(Tables(), before);
}

TEST_P(DeleteFirmaTest, DeletePersonTakesTheAddressOnlyWhenNobodyElseUsesIt)
{
    // Whoever else refers to the address keeps it; the person goes in every case.
    struct Case {
        const char* user;
        std::string table, key, columns; // the other user's row; "": nobody
        bool addressStays;
    };
    const Case cases[] = {
        {"nobody", "", "", "", false},
        {"another person", "Persadr", "pid", "Nachname, id", true},
        {"a company", "Firmen", "FId", "Firma1, id", true},
        {"a co-insured person", "Mitversicherte", "iMtId", "Kundennr, id", true},
        {"an outgoing letter", "Kundeninfo", "KdIn", "KundenNr, id", true},
    };
    const int company = Firma({.firma1 = "Firma"});
    CFirmenDlg dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const int address = Adresse("'Gasse 1', 'D', '01067', 'Dresden'");
        const int contact = Person({.nachname = "Kontakt", .adresse = address, .firma = company});
        int other = -1;
        if (!c.table.empty())
            other = Insert(c.table, c.key, c.columns, "'Anderer', " + S(address));

        bool kept = true;
        EXPECT_EQ(dialog.DeletePerson(contact, address, &kept), 0);
        EXPECT_FALSE(kept);
        EXPECT_EQ(Count("Persadr WHERE pid = " + S(contact)), "0");
        EXPECT_EQ(Count("Adressen WHERE id = " + S(address)), c.addressStays ? "1" : "0");
        if (other > 0) {
            EXPECT_EQ(Scalar("SELECT id FROM " + c.table + " WHERE " + c.key + " = " + S(other)), S(address));
        }
    }
}

TEST_P(DeleteFirmaTest, DeletePersonLeavesWhatNamedHimWithoutHim)
{
    const int company = Firma({.firma1 = "Firma"});
    const int contact = Person({.nachname = "Kontakt", .firma = company});
    const int adviser = Insert("Betreuer", "BeId", "pid, Name", S(contact) + ", 'Kontakt'");
    const int letter = Insert("Kundeninfo", "KdIn", "KundenNr, pid", "'100', " + S(contact));
    const int resubmission = Insert("Wiedervorlagen", "WdId", "KdId, pid", "'100', " + S(contact));
    const int coInsured = Insert("Mitversicherte", "iMtId", "Kundennr, pid", "'100', " + S(contact));

    CFirmenDlg dialog;
    EXPECT_EQ(dialog.DeletePerson(contact, 0), 0);
    EXPECT_EQ(Count("Persadr WHERE pid = " + S(contact)), "0");
    // The adviser's row stays, without his person.
    EXPECT_EQ(Scalar("SELECT pid FROM Betreuer WHERE BeId = " + S(adviser)), "0");
    EXPECT_EQ(Scalar("SELECT pid FROM Kundeninfo WHERE KdIn = " + S(letter)), "0");
    EXPECT_EQ(Scalar("SELECT pid FROM Wiedervorlagen WHERE WdId = " + S(resubmission)), "0");
    EXPECT_EQ(Scalar("SELECT pid FROM Mitversicherte WHERE iMtId = " + S(coInsured)), "0");
}

TEST_P(DeleteFirmaTest, DeletePersonOnlyDetachesACustomerOrAUser)
{
    const int company = Firma({.firma1 = "Firma"});
    const int address = Adresse("'Gasse 1', 'D', '01067', 'Dresden'");
    const int customer = Person({.nachname = "Kunde", .adresse = address, .firma = company});
    const int kdId = Kunde({.person = customer, .kundennr = "100"});
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET FId = " + S(company) + " WHERE pid = " + S(userPid)));

    CFirmenDlg dialog;
    for (const int pid : {customer, userPid}) {
        SCOPED_TRACE(pid);
        bool kept = false;
        EXPECT_EQ(dialog.DeletePerson(pid, address, &kept), 0);
        EXPECT_TRUE(kept);
        EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE pid = " + S(pid)), "0");
    }
    EXPECT_EQ(Scalar("SELECT pid FROM Kunden WHERE KdId = " + S(kdId)), S(customer));
    EXPECT_EQ(Row("SELECT id FROM Persadr WHERE pid = " + S(customer)), S(address));
    EXPECT_EQ(Count("Adressen WHERE id = " + S(address)), "1");
}

KALVOR_INSTANTIATE_ENGINES(DeleteFirmaTest);

} // namespace
