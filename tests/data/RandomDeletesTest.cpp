// Deletes against saves on two workstations (two connections): one deletes a customer, a contract or an
// address while the other saves what belongs to it (the customer's relatives page, a new resubmission of
// his, a line row, a fund share or a co-insured person of his contract, a link to the address of a person,
// a co-insured person, an outgoing-mail entry or a company). Each round
// runs the pair in one order: the save first, the delete first, both at the same moment (each on a thread
// of its own) and, on PostgreSQL, with the one's transaction held open while the other starts (it must
// wait for the held lock; SQLite answers that with its busy box, which the window tests show). After every
// round nothing of a deleted record remains: no relatives row, line row, co-insured person or resubmission
// of a customer or contract that is gone, and no person, co-insured person, outgoing-mail entry or
// company linked to an address that is gone; a save told that its record is gone (100) has written nothing.
//
// The first test runs every pair in every order once; the second picks pairs, orders and what the records
// hold already from a seed, round after round. KALVOR_RANDOM_ROUNDS sets its rounds (default below),
// KALVOR_RANDOM_SEED the seed of the first; a failing round prints both for its replay.
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/AngehoerigeService.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/data/MitversicherteService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/data/PortfoliosService.h"
#include "kalvor/data/PostausgangService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/data/WiedervorlagenService.h"

#include "data/DataServiceTest.h"
#include "fixtures/SecondWorkstation.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: the test program's sources are compiled together, and the random workstations
// test has helpers of the same names.
namespace randomdeletes {

using datatest::Describe;
using datatest::S;

constexpr int kDefaultRounds = 24;
constexpr std::uint64_t kDefaultSeed = 20261217;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

using Rng = std::mt19937_64;

bool Chance(Rng& rng, double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p;
}

// What is saved against which delete.
enum class ETarget {
    Relatives,            // the relatives page, against the customer's delete
    Resubmission,         // a new resubmission of the customer, against his delete
    LineRowOfCustomer,    // a line row of his contract, against the customer's delete
    CoInsuredOfCustomer,  // a co-insured person of his contract, against the customer's delete
    LineRow,              // a line row, against the contract's delete
    CoInsured,            // a co-insured person, against the contract's delete
    AddressLink,          // a person linked to an address (the outgoing-mail chooser), against its delete
    PortfolioOfCustomer,  // a fund share of his contract, against the customer's delete
    Portfolio,            // a fund share, against the contract's delete
    PersonAddress,        // the person window linking a person to an address, against its delete
    CoInsuredAddress,     // a co-insured person at an address, against its delete
    MailEntryAddress,     // an outgoing-mail entry to an address, against its delete
    CompanyAddress,       // the company window giving a company an address, against its delete
};
constexpr ETarget kTargets[] = {ETarget::Relatives,           ETarget::Resubmission,     ETarget::LineRowOfCustomer,
                                ETarget::CoInsuredOfCustomer, ETarget::LineRow,          ETarget::CoInsured,
                                ETarget::AddressLink,         ETarget::PortfolioOfCustomer, ETarget::Portfolio,
                                ETarget::PersonAddress,       ETarget::CoInsuredAddress, ETarget::MailEntryAddress,
                                ETarget::CompanyAddress};

// What a target's delete deletes.
enum class EDeleted { Customer, Contract, Address };

EDeleted DeletedBy(ETarget target)
{
    switch (target) {
    case ETarget::Relatives:
    case ETarget::Resubmission:
    case ETarget::LineRowOfCustomer:
    case ETarget::CoInsuredOfCustomer:
    case ETarget::PortfolioOfCustomer: return EDeleted::Customer;
    case ETarget::LineRow:
    case ETarget::CoInsured:
    case ETarget::Portfolio: return EDeleted::Contract;
    case ETarget::AddressLink:
    case ETarget::PersonAddress:
    case ETarget::CoInsuredAddress:
    case ETarget::MailEntryAddress:
    case ETarget::CompanyAddress: return EDeleted::Address;
    }
    return EDeleted::Customer;
}

const char* Name(ETarget target)
{
    switch (target) {
    case ETarget::Relatives: return "relatives page / customer deleted";
    case ETarget::Resubmission: return "new resubmission / customer deleted";
    case ETarget::LineRowOfCustomer: return "line row / customer deleted";
    case ETarget::CoInsuredOfCustomer: return "co-insured person / customer deleted";
    case ETarget::LineRow: return "line row / contract deleted";
    case ETarget::CoInsured: return "co-insured person / contract deleted";
    case ETarget::AddressLink: return "address link / address deleted";
    case ETarget::PortfolioOfCustomer: return "fund share / customer deleted";
    case ETarget::Portfolio: return "fund share / contract deleted";
    case ETarget::PersonAddress: return "person window's address / address deleted";
    case ETarget::CoInsuredAddress: return "co-insured person's address / address deleted";
    case ETarget::MailEntryAddress: return "outgoing-mail entry's address / address deleted";
    case ETarget::CompanyAddress: return "company's address / address deleted";
    }
    return "";
}

enum class EOrder { SaveFirst, DeleteFirst, SameMoment, SaveHeldOpen, DeleteHeldOpen };
constexpr EOrder kOrders[] = {EOrder::SaveFirst, EOrder::DeleteFirst, EOrder::SameMoment, EOrder::SaveHeldOpen,
                              EOrder::DeleteHeldOpen};

const char* Name(EOrder order)
{
    switch (order) {
    case EOrder::SaveFirst: return "save, then delete";
    case EOrder::DeleteFirst: return "delete, then save";
    case EOrder::SameMoment: return "at the same moment";
    case EOrder::SaveHeldOpen: return "delete while the save's transaction is open";
    case EOrder::DeleteHeldOpen: return "save while the delete's transaction is open";
    }
    return "";
}

// The records of one round.
struct SScene {
    std::string kundennr{};
    std::string vertragsnummer{};
    int kdId = -1;
    int vtId = -1;
    int carl = -1;        // the person the chooser links
    int company = -1;     // the company the company window gives the address
    int oldAddress = -1;  // Carl's address before
    int address = -1;     // the address deleted
    std::string street{}; // its street, by which the chooser finds it
};

const std::vector<SAngehoerigeSpalte> kRelativesColumns = {{"PartnerName"}};
const char* const kLineTable = "KFZ_Vertrag";

class RandomDeletesTest : public kvtest::LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(m_saver.Open(db, user.pid, newUser.password));
        ASSERT_TRUE(m_deleter.Open(db, user.pid, newUser.password));
        m_postgres = GetParam() == kvtest::Engine::PostgreSQL;
        if (m_postgres) {
            m_saverPid = m_saver.BackendPid();
            m_deleterPid = m_deleter.BackendPid();
            ASSERT_FALSE(m_saverPid.empty() || m_deleterPid.empty());
        }
    }
    void TearDown() override
    {
        m_saver.db.Close();
        m_deleter.db.Close();
        LoggedInTest::TearDown();
    }

    // A held transaction on SQLite holds the whole database: the other waits out the busy timeout and is
    // refused, which is no order to run round after round.
    bool Runs(EOrder order) const
    {
        return m_postgres || (order != EOrder::SaveHeldOpen && order != EOrder::DeleteHeldOpen);
    }

    SScene Prepare(Rng& rng, std::ostream& log);
    static short Save(CAppDatabase& d, ETarget target, const SScene& s);
    static short Delete(CAppDatabase& d, ETarget target, const SScene& s);
    // "" when nothing of a deleted record remains; else what does.
    std::string Leftovers();
    // Runs one round; its faults, "" when none.
    std::string Round(ETarget target, EOrder order, Rng& rng, std::ostream& log);

    kvtest::SecondWorkstation m_saver, m_deleter;
    std::string m_saverPid, m_deleterPid;
    bool m_postgres = false;
    int m_scenes = 0;
};

SScene RandomDeletesTest::Prepare(Rng& rng, std::ostream& log)
{
    SScene s;
    const std::string n = S(++m_scenes);
    s.kundennr = "L" + n;
    s.vertragsnummer = "V-" + n;
    s.kdId = Kunde({.person = Person("Lena", "Loeschtest"), .kundennr = s.kundennr});
    s.vtId = Vertrag({.kunde = s.kdId, .vertragsnummer = s.vertragsnummer});
    // What the records hold already: the saves then change a row instead of making one.
    if (Chance(rng, 0.5)) {
        const int anId = Insert("Angehoerige", "AnId", "PartnerName", "'Alt'");
        EXPECT_TRUE(raw.Exec("UPDATE Kunden SET AnId = " + S(anId) + " WHERE KdId = " + S(s.kdId))) << raw.LastError();
        log << "relatives row; ";
    }
    if (Chance(rng, 0.5)) {
        Insert(kLineTable, "KfzId", "iVtId, Beitrag1", S(s.vtId) + ", 10");
        log << "line row; ";
    }
    if (Chance(rng, 0.5)) {
        Insert("Mitversicherte", "iMtId", "iVtId, Bank", S(s.vtId) + ", 'Alt'");
        log << "co-insured person; ";
    }
    if (Chance(rng, 0.5)) {
        Insert("Wiedervorlagen", "WdId", "KdId, StWort, ErledigenBis",
               "'" + s.kundennr + "', 'Alt', '2026-03-01 00:00:00'");
        log << "resubmission; ";
    }
    s.street = "Abrissweg " + n;
    s.oldAddress = Adresse("'Altweg " + n + "', 'D', '12345', 'Altstadt'");
    s.address = Adresse("'" + s.street + "', 'D', '12345', 'Altstadt'");
    s.carl = Person("Carl", "Umzug", s.oldAddress);
    s.company = Insert("Firmen", "FId", "Firma1, id", "'Umzug " + n + " GmbH', " + S(s.oldAddress));
    // His old address is another's too: a new street typed over it becomes a row of its own (or one found).
    Person("Olga", "Altmieter", s.oldAddress);
    if (Chance(rng, 0.5)) {
        Person("Nora", "Nachbar", s.address);
        log << "a neighbour at the address; ";
    }
    log << "\n";
    return s;
}

// The saves in the steps of their windows, each in its own transaction.
short RandomDeletesTest::Save(CAppDatabase& d, ETarget target, const SScene& s)
{
    CDbAction action(d);
    short code = kResultOk;
    switch (target) {
    case ETarget::Relatives: {
        // The relatives page: the customer's lock, then his row (or a new one he is linked to).
        SKundeLinks links;
        if ((code = CKundenService(d).LockLinks(s.kdId, &links)) != kResultOk)
            return code;
        CAngehoerigeService relatives(d);
        const SAngehoerige now{{"Neu"}};
        if (links.anId > 0) {
            code = relatives.Update(links.anId, kRelativesColumns, now, SAngehoerige{{"Alt"}}, nullptr);
        } else {
            long key = -1;
            if ((code = relatives.Insert(kRelativesColumns, now, &key)) == kResultOk)
                code = CKundenService(d).LinkAngehoerige(s.kdId, static_cast<int>(key), 0, nullptr);
        }
        break;
    }
    case ETarget::Resubmission: {
        // A new resubmission of the customer: his lock first.
        SKundeLinks links;
        if ((code = CKundenService(d).LockLinks(s.kdId, &links)) != kResultOk)
            return code;
        int wdId = -1;
        code = CWiedervorlagenService(d).Insert(
            {.kdId = s.kundennr, .stWort = "Neu", .erledigenBis = COleDateTime(2026, 5, 4, 0, 0, 0)}, &wdId);
        break;
    }
    case ETarget::LineRowOfCustomer:
    case ETarget::LineRow: {
        // A line window's OK: the contract's lock, a look for its row, then a change or an insert.
        if ((code = CVertragsdatenService(d).Lock(s.vtId)) != kResultOk)
            return code;
        CLineRowService rows(kLineTable, d);
        bool found = false;
        int key = -1;
        if ((code = rows.Find(s.vtId, &found, &key)) != kResultOk)
            return code;
        const LineCells cells = {{"Beitrag1", SRowValue::Double(20.0)}};
        code = found ? rows.Update(key, cells) : rows.Insert(s.vtId, s.kundennr, s.vertragsnummer, cells, &key);
        break;
    }
    case ETarget::CoInsuredOfCustomer:
    case ETarget::CoInsured: {
        // The co-insured person dialog: the contract's lock, then the new row.
        if ((code = CVertragsdatenService(d).Lock(s.vtId)) != kResultOk)
            return code;
        int mtId = -1;
        code = CMitversicherteService(d).Insert({.iVtId = s.vtId, .bank = "Neu"}, &mtId);
        break;
    }
    case ETarget::AddressLink: {
        // The outgoing-mail chooser: the street typed over Carl's shared address is found as a row of its
        // own (or made), then Carl is linked to it.
        const SAdresse loaded{
            .strasse = "Altweg " + s.kundennr.substr(1), .land = "D", .plz = "12345", .ort = "Altstadt"};
        SAdresse now = loaded;
        now.strasse = s.street;
        SEditConflicts conflicts;
        bool moved = false, gone = false;
        const int id = CAdressenService(d).Save(s.oldAddress, now, loaded, {.pid = s.carl}, &conflicts, &moved, &gone);
        if (id < 1 || moved || gone)
            return kResultOdbcError;
        code = CPersadrService(d).LinkAdresse(s.carl, id, s.oldAddress, &conflicts);
        break;
    }
    case ETarget::PortfolioOfCustomer:
    case ETarget::Portfolio:
        // The portfolio dialog's new fund share.
        code = CPortfoliosService(d).Insert(s.vtId, 0, 40, s.kundennr, s.vertragsnummer);
        break;
    case ETarget::PersonAddress: {
        // The person window: Carl, his row held, gets the address chosen for him.
        CPersadrService persons(d);
        if ((code = persons.Lock(s.carl)) != kResultOk)
            return code;
        SPerson carl;
        bool found = false;
        if ((code = persons.Load(s.carl, carl, &found)) != kResultOk || !found)
            return found ? code : kResultOdbcError;
        SEditConflicts conflicts;
        code = persons.Update(s.carl, carl, carl, s.address, s.oldAddress, &conflicts);
        break;
    }
    case ETarget::CoInsuredAddress: {
        // The co-insured person dialog: the contract's lock, then the new row at the address.
        if ((code = CVertragsdatenService(d).Lock(s.vtId)) != kResultOk)
            return code;
        int mtId = -1;
        code = CMitversicherteService(d).Insert({.iVtId = s.vtId, .bank = "Neu", .id = s.address}, &mtId);
        break;
    }
    case ETarget::CompanyAddress: {
        // The company window: the company gets the address chosen for it.
        const SFirmendaten loaded{.firma1 = "Umzug " + s.kundennr.substr(1) + " GmbH", .id = s.oldAddress};
        SFirmendaten now = loaded;
        now.id = s.address;
        SEditConflicts conflicts;
        code = CFirmenService(d).Update(s.company, now, loaded, &conflicts);
        break;
    }
    case ETarget::MailEntryAddress: {
        // The outgoing-mail dialog: a letter to Carl at the address.
        int kdIn = -1;
        const SPostausgang entry{.kundennr = s.kundennr, .id = s.address, .pid = s.carl, .stichwort = "Neu"};
        code = CPostausgangService(d).Insert(entry, &kdIn);
        break;
    }
    }
    return code == kResultOk ? action.Commit() : code;
}

short RandomDeletesTest::Delete(CAppDatabase& d, ETarget target, const SScene& s)
{
    switch (DeletedBy(target)) {
    case EDeleted::Customer: {
        CString unreadTable;
        return CKundenService(d).DeleteKunde(s.kdId, &unreadTable);
    }
    case EDeleted::Contract: return CVertragsdatenService(d).Delete(s.vtId);
    case EDeleted::Address: return CAdressenService(d).Delete(s.address);
    }
    return kResultOdbcError;
}

std::string RandomDeletesTest::Leftovers()
{
    const struct {
        const char* what;
        std::string count;
    } checks[] = {
        {"relatives rows of no customer", "SELECT COUNT(*) FROM Angehoerige WHERE AnId NOT IN "
                                          "(SELECT AnId FROM Kunden WHERE AnId IS NOT NULL)"},
        {"line rows of no contract", std::string("SELECT COUNT(*) FROM ") + kLineTable +
                                         " WHERE iVtId NOT IN (SELECT VtId FROM Vertragsdaten)"},
        {"co-insured persons of no contract",
         "SELECT COUNT(*) FROM Mitversicherte WHERE iVtId NOT IN (SELECT VtId FROM Vertragsdaten)"},
        {"contracts of no customer", "SELECT COUNT(*) FROM Vertragsdaten WHERE KdId NOT IN (SELECT KdId FROM Kunden)"},
        {"resubmissions of no customer", "SELECT COUNT(*) FROM Wiedervorlagen WHERE KdId IS NOT NULL AND KdId NOT IN "
                                         "(SELECT Kundennr FROM Kunden WHERE Kundennr IS NOT NULL)"},
        {"persons linked to no address",
         "SELECT COUNT(*) FROM Persadr WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"},
        {"fund shares of no contract",
         "SELECT COUNT(*) FROM Portfolios WHERE iVtId NOT IN (SELECT VtId FROM Vertragsdaten)"},
        {"co-insured persons at no address",
         "SELECT COUNT(*) FROM Mitversicherte WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"},
        {"companies at no address", "SELECT COUNT(*) FROM Firmen WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"},
        {"outgoing-mail entries to no address",
         "SELECT COUNT(*) FROM Kundeninfo WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"},
    };
    std::string left;
    for (const auto& check : checks)
        if (const std::string count = Scalar(check.count); count != "0")
            left += std::string(left.empty() ? "" : "; ") + count + " " + check.what;
    return left;
}

std::string RandomDeletesTest::Round(ETarget target, EOrder order, Rng& rng, std::ostream& log)
{
    log << Name(target) << ", " << Name(order) << ": ";
    const SScene s = Prepare(rng, log);
    short saved = -99, deleted = -99;
    std::atomic<bool> done{false};
    switch (order) {
    case EOrder::SaveFirst:
        saved = Save(m_saver.db, target, s);
        deleted = Delete(m_deleter.db, target, s);
        break;
    case EOrder::DeleteFirst:
        deleted = Delete(m_deleter.db, target, s);
        saved = Save(m_saver.db, target, s);
        break;
    case EOrder::SameMoment: {
        std::atomic<int> ready{0};
        const auto start = [&ready] {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
        };
        std::thread saver([&] {
            start();
            saved = Save(m_saver.db, target, s);
        });
        std::thread deleter([&] {
            start();
            deleted = Delete(m_deleter.db, target, s);
        });
        saver.join();
        deleter.join();
        break;
    }
    case EOrder::SaveHeldOpen:
    case EOrder::DeleteHeldOpen: {
        const bool saveHeld = order == EOrder::SaveHeldOpen;
        kvtest::SecondWorkstation& held = saveHeld ? m_saver : m_deleter;
        std::thread later;
        {
            CDbAction action(held.db);
            if (saveHeld)
                saved = Save(m_saver.db, target, s);
            else
                deleted = Delete(m_deleter.db, target, s);
            later = std::thread([&] {
                if (saveHeld)
                    deleted = Delete(m_deleter.db, target, s);
                else
                    saved = Save(m_saver.db, target, s);
                done = true;
            });
            // Whether it waits or not: what counts is what is left once both have ended.
            kvtest::SecondWorkstation::WaitsForLock(raw, saveHeld ? m_deleterPid : m_saverPid, &done);
            if (action.Commit() != kResultOk)
                (saveHeld ? saved : deleted) = -98;
        }
        later.join();
        break;
    }
    }
    std::string faults;
    const auto fault = [&faults](const std::string& text) { faults += "  " + text + "\n"; };
    if (deleted != kResultOk)
        fault("the delete returned " + S(deleted) + " " + Describe(m_deleter.db));
    // A save may find its record gone (100), and then it writes nothing.
    if (saved != kResultOk && saved != kResultNoData)
        fault("the save returned " + S(saved) + " " + Describe(m_saver.db));
    const EDeleted deletedWhat = DeletedBy(target);
    if (deletedWhat == EDeleted::Customer && Count("Kunden WHERE KdId = " + S(s.kdId)) != "0")
        fault("the customer is still there");
    if (deletedWhat != EDeleted::Address && Count("Vertragsdaten WHERE VtId = " + S(s.vtId)) != "0")
        fault("the contract is still there");
    if (deletedWhat == EDeleted::Address) {
        if (Count("Adressen WHERE id = " + S(s.address)) != "0")
            fault("the address is still there");
        // Told that the address is gone, the save stored nothing: Carl keeps the address he had.
        const std::string link = Scalar("SELECT id FROM Persadr WHERE pid = " + S(s.carl));
        if (saved == kResultNoData && link != S(s.oldAddress))
            fault("the save was told the address is gone, yet Carl's link is " + link);
    }
    if (const std::string left = Leftovers(); !left.empty())
        fault("left behind: " + left);
    if (datatest::BoxesShown() > 0)
        fault(S(static_cast<long>(datatest::BoxesShown())) + " boxes shown");
    datatest::ClearBoxes();
    if (!faults.empty()) {
        // What is left would fail every later round.
        for (const char* table : {"Angehoerige", "Mitversicherte", "Wiedervorlagen", "Vertragsdaten", kLineTable,
                                  "Portfolios", "Kundeninfo"})
            EXPECT_TRUE(raw.Exec(std::string("DELETE FROM ") + table)) << raw.LastError();
        for (const char* table : {"Persadr", "Firmen"})
            EXPECT_TRUE(raw.Exec(std::string("UPDATE ") + table +
                                 " SET id = 0 WHERE id NOT IN (SELECT id FROM Adressen)"))
                << raw.LastError();
    }
    return faults;
}

TEST_P(RandomDeletesTest, NothingOfADeletedRecordRemainsInAnyOrder)
{
    Rng rng(kDefaultSeed);
    for (const ETarget target : kTargets)
        for (const EOrder order : kOrders) {
            if (!Runs(order))
                continue;
            std::ostringstream log;
            if (const std::string faults = Round(target, order, rng, log); !faults.empty())
                ADD_FAILURE() << log.str() << faults;
        }
}

TEST_P(RandomDeletesTest, RandomRounds)
{
    const std::uint64_t rounds = EnvNumber("KALVOR_RANDOM_ROUNDS", kDefaultRounds);
    const std::uint64_t firstSeed = EnvNumber("KALVOR_RANDOM_SEED", kDefaultSeed);
    int shown = 0, failed = 0;
    for (std::uint64_t round = 0; round < rounds; ++round) {
        const std::uint64_t seed = firstSeed + round;
        Rng rng(seed);
        const ETarget target = kTargets[std::uniform_int_distribution<std::size_t>(0, std::size(kTargets) - 1)(rng)];
        // The concurrent orders most often: they are where a delete and a save meet.
        EOrder order = EOrder::SameMoment;
        if (Chance(rng, 0.6))
            order = kOrders[std::uniform_int_distribution<std::size_t>(0, std::size(kOrders) - 1)(rng)];
        if (!Runs(order))
            order = EOrder::SameMoment;
        std::ostringstream log;
        const std::string faults = Round(target, order, rng, log);
        if (faults.empty())
            continue;
        ++failed;
        if (shown++ < 3)
            ADD_FAILURE() << "round of seed " << seed << " (replay: KALVOR_RANDOM_SEED=" << seed
                          << " KALVOR_RANDOM_ROUNDS=1)\n"
                          << log.str() << faults;
    }
    EXPECT_EQ(failed, 0) << "of " << rounds << " rounds from seed " << firstSeed;
}

KALVOR_INSTANTIATE_ENGINES(RandomDeletesTest);

} // namespace randomdeletes
