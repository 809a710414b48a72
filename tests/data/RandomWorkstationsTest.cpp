// Two workstations edit the same record round after round, each round from a seed: both load the record,
// change fields chosen at random, and save in a random order (on PostgreSQL sometimes at the same moment:
// the later save waits at the row's lock on a thread of its own). After each round the record is held
// against what an office expects of two saves:
//   - a field changed by one of them holds that change; a field both changed holds the earlier save's
//     value, and the later save reports it, unless both typed the same; a field neither changed stays;
//   - fields that belong together (a commission's calculation) are taken whole from one save;
//   - a derived value (a contract's gross premium, a commission's amounts and open amount) is what its rule
//     gives for the stored parts, and a payout counts whoever booked it; a line's total, which its user may
//     type, is the typed one while nobody changed it or one of its parts meanwhile (else the later save
//     names it), the total of the stored parts where the save changed a part, else as stored;
//   - a record that one of them created is there once, and nothing is left without its owner.
// After each save, not only after the round, every derived value stored (the line totals, the contract's
// gross, a health contract's net and gross, a commission's amounts) is held against the invariant: it is
// what its rule gives from the parts as stored, or what one window showed at its save together with the
// parts it showed; nothing else, also not the value as it was before. The rules are written down in this
// file from how the windows work them out, not taken from the program, so that a wrong rule shows.
// The rounds run through the services the windows save through; the row of every line table with a total
// is saved through CLineRowService's steps, which the line windows' frame runs (the contract's lock, a look
// for the row again when the window found none, the insert of a new row, else one change of the row with
// its totals decided by their parts), its user typing totals as well as parts.
//
// KALVOR_RANDOM_ROUNDS sets the rounds per record (default below), KALVOR_RANDOM_SEED the seed of the first
// round; a failing round prints both for its own replay, with what each workstation changed.
#include "kalvor/data/AngehoerigeService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/data/TypedMarks.h"
#include "kalvor/data/PortfoliosService.h"
#include "kalvor/data/PostausgangService.h"
#include "kalvor/data/ProvisionenService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/data/WiedervorlagenService.h"
#include "kalvor/domain/Premium.h"
#include "kalvor/domain/Provision.h"
#include "kalvor/domain/Totals.h"

#include "data/DataServiceTest.h"
#include "fixtures/SecondWorkstation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

// Records whose rounds still fail for faults being mended elsewhere; left out of the default run (set
// KALVOR_RANDOM_ALL=1 to run them anyway). Empty it once they hold.
const std::set<std::string> kKnownFaulty = {};

// What `make test` runs: about 9 s on SQLite and 40 s on PostgreSQL for all records on a busy machine,
// well inside what the test run may take on two cores.
constexpr int kDefaultRounds = 200;
constexpr std::uint64_t kDefaultSeed = 20261216;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

using Rng = std::mt19937_64;

template <class T>
T Pick(Rng& rng, std::initializer_list<T> values)
{
    return *(values.begin() + std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng));
}
bool Chance(Rng& rng, double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p;
}

// Values as the comparison sees them: amounts in cents, dates by day, no value as "".
std::string Cents(double amount)
{
    return std::to_string(std::llround(CentAmount(amount) * 100));
}
std::string Day(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::valid ? date.Format("%Y-%m-%d").Str() : std::string();
}
COleDateTime PickDate(Rng& rng)
{
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0: return NullDate();
    case 1: return COleDateTime(2024, 1, 31, 0, 0, 0);
    case 2: return COleDateTime(2025, 7, 1, 0, 0, 0);
    default: return COleDateTime(2026, 12, 24, 0, 0, 0);
    }
}
std::string PickText(Rng& rng, const char* a, const char* b)
{
    return Pick<std::string>(rng, {"", a, b});
}

// One field a window edits: its column (as a conflict names it), the group it is saved with (0: alone),
// whether a conflict of it is reported, how a window changes it and how its value compares.
template <class Row>
struct SField {
    const char* column;
    std::function<void(Row&, Rng&)> change;
    std::function<std::string(const Row&)> text;
    int group = 0;
    bool reported = true;
    int weight = 1; // how likely both windows change it in one round, against the other fields
    // Worked out by the window from the typed fields of its group: named only when none of those is.
    bool computed = false;
    // A part of a value worked out by rule (a gross premium that no window types): its group is merged
    // where the two saves changed different fields of it, and kept out of the later save whole where both
    // changed one field to different values.
    bool ruled = false;
    // Decided with the record's worked-out values (expectDerived), not here.
    bool byRule = false;
};

// A workstation: its connection, and its backend on PostgreSQL for watching it wait.
struct SWorkstation {
    const char* name;
    CAppDatabase* db;
    std::string pid;
};

// What a record's rounds need: its fields, how a window loads and saves it, its derived values and rows.
template <class Row>
struct SRecord {
    std::string name;
    std::vector<SField<Row>> fields{};
    // The record as a window opens it.
    std::function<bool(CAppDatabase&, Row&)> load{};
    // The window's save of now over loaded; the service's code, its conflicts added.
    std::function<short(CAppDatabase&, const Row& now, const Row& loaded, SEditConflicts*)> save{};
    // The window's own rule for its derived values, run on what it shows before it saves.
    std::function<void(Row&)> derive = [](Row&) {};
    // "" when every derived value of the stored record follows its stored parts; else what does not.
    std::function<std::string(const Row&)> derivedWrong = [](const Row&) { return std::string(); };
    // "" when the record's rows are as many as they must be and none is orphaned.
    std::function<std::string()> rowsWrong = [] { return std::string(); };
    // The start of a round: the record set to a random state (through the windows' own save where it can);
    // what is worth knowing for a replay goes to the log.
    std::function<void(Rng&, std::ostream& log)> reset{};
    // Between opening and saving (payouts): may change what each window counts as loaded; "" or a fault.
    std::function<std::string(Rng&, SWorkstation[2], Row loaded[2], std::ostream& log)> between{};
    // Checks beyond the fields after the round (the paid total); "" or a fault.
    std::function<std::string(const Row&)> afterRound{};
    // A window whose user may type a derived value: after his changes of the fields, the window works out
    // what it shows or he types it (in place of derive).
    std::function<void(Row& now, const Row& shown, Rng&)> typeDerived{};
    // For such values: "" when the stored ones are what the two saves in their order give, else what is
    // not; the later save's conflicts over them are added to conflicts (in place of derivedWrong).
    std::function<std::string(const Row& original, const Row now[2], const Row loaded[2], int first,
                              const Row& stored, std::vector<std::string>& conflicts)>
        expectDerived{};
    // The invariant of the derived values, checked after each save: "" when every one stored is what its
    // rule gives from the stored parts, or what a window showed with the parts it showed (shown: each
    // window as it showed the record at its save, or as it read it where it has not saved yet); else what
    // is not.
    std::function<std::string(const Row& stored, const std::vector<const Row*>& shown)> invariant{};
    // False for a record whose rounds are held against the invariant alone: the later save's conflicts are
    // not predicted.
    bool conflictsPredicted = true;
    // How the service names the later save's conflicts, where it names fields otherwise than one by one.
    std::function<void(std::vector<std::string>& columns)> nameConflicts{};
};

class RandomWorkstationsTest : public kvtest::LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(m_a.Open(db, user.pid, newUser.password));
        ASSERT_TRUE(m_b.Open(db, user.pid, newUser.password));
        m_postgres = GetParam() == kvtest::Engine::PostgreSQL;
        if (m_postgres) {
            m_pidA = m_a.BackendPid();
            m_pidB = m_b.BackendPid();
            ASSERT_FALSE(m_pidA.empty() || m_pidB.empty());
        }
    }
    void TearDown() override
    {
        m_a.db.Close();
        m_b.db.Close();
        LoggedInTest::TearDown();
    }

    static bool KnownFaulty(const std::string& name)
    {
        return kKnownFaulty.count(name) && EnvNumber("KALVOR_RANDOM_ALL", 0) == 0;
    }

    void Exec(const std::string& sql) { ASSERT_TRUE(raw.Exec(sql)) << raw.LastError() << "\n" << sql; }

    template <class T>
    void Run(SRecord<T>& record);

    kvtest::SecondWorkstation m_a, m_b;
    std::string m_pidA, m_pidB;
    bool m_postgres = false;
};

std::string Columns(std::vector<std::string> columns)
{
    std::sort(columns.begin(), columns.end());
    std::string text;
    for (const std::string& c : columns)
        text += (text.empty() ? "" : ",") + c;
    return "{" + text + "}";
}

template <class T>
void RandomWorkstationsTest::Run(SRecord<T>& r)
{
    const std::uint64_t rounds = EnvNumber("KALVOR_RANDOM_ROUNDS", kDefaultRounds);
    const std::uint64_t firstSeed = EnvNumber("KALVOR_RANDOM_SEED", kDefaultSeed);
    const std::size_t n = r.fields.size();
    // The failing kinds with their first seed, so that a long run names each once.
    std::map<std::string, std::pair<int, std::uint64_t>> kinds;
    int shown = 0;
    for (std::uint64_t round = 0; round < rounds; ++round) {
        const std::uint64_t seed = firstSeed + round;
        Rng rng(seed ^ std::hash<std::string>()(r.name));
        std::ostringstream log;
        std::vector<std::string> faults;
        const auto fault = [&](const std::string& kind, const std::string& detail) {
            faults.push_back(kind + ": " + detail);
            auto& k = kinds[kind];
            if (k.first++ == 0)
                k.second = seed;
        };

        SCOPED_TRACE(r.name + ", round of seed " + std::to_string(seed));
        r.reset(rng, log);
        if (HasFatalFailure())
            return;
        SWorkstation ws[2] = {{"A", &m_a.db, m_pidA}, {"B", &m_b.db, m_pidB}};
        T loaded[2];
        for (int w = 0; w < 2; ++w)
            if (!r.load(*ws[w].db, loaded[w])) {
                ADD_FAILURE() << r.name << " seed " << seed << ": workstation " << ws[w].name << " cannot open it: "
                              << Describe(*ws[w].db);
                return;
            }
        const T original = loaded[0];
        if (const std::string wrong = r.derivedWrong(original); !wrong.empty())
            fault("start", wrong);

        if (r.between)
            if (const std::string wrong = r.between(rng, ws, loaded, log); !wrong.empty())
                fault("payout", wrong);

        // Each window changes some fields of what it shows (a group is changed as a whole); a few fields
        // of the round are likely to be changed by both.
        std::set<std::size_t> hot;
        std::vector<int> weights;
        for (const SField<T>& field : r.fields)
            weights.push_back(field.weight);
        for (int i = 0; i < 2; ++i)
            hot.insert(std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(rng));
        T now[2] = {loaded[0], loaded[1]};
        std::vector<bool> changed[2];
        for (int w = 0; w < 2; ++w) {
            const double p = Pick(rng, {0.0, 0.1, 0.3});
            std::set<int> groupsChanged;
            for (std::size_t f = 0; f < n; ++f) {
                const SField<T>& field = r.fields[f];
                if (!Chance(rng, hot.count(f) ? 0.7 : p))
                    continue;
                if (field.group > 0 && !field.ruled) {
                    if (groupsChanged.count(field.group))
                        continue;
                    groupsChanged.insert(field.group);
                }
                field.change(now[w], rng);
            }
            if (r.typeDerived)
                r.typeDerived(now[w], loaded[w], rng);
            else
                r.derive(now[w]);
            changed[w].resize(n);
            log << ws[w].name << ":";
            for (std::size_t f = 0; f < n; ++f) {
                changed[w][f] = r.fields[f].text(now[w]) != r.fields[f].text(loaded[w]);
                if (changed[w][f])
                    log << " " << r.fields[f].column << " '" << r.fields[f].text(loaded[w]) << "'->'"
                        << r.fields[f].text(now[w]) << "'";
            }
            log << "\n";
        }

        const int first = Chance(rng, 0.5) ? 0 : 1, second = 1 - first;
        const bool bothEdit = std::count(changed[0].begin(), changed[0].end(), true) > 0 &&
                              std::count(changed[1].begin(), changed[1].end(), true) > 0;
        const bool sameMoment = m_postgres && bothEdit && Chance(rng, 0.3);
        log << "order: " << ws[first].name << " then " << ws[second].name << (sameMoment ? ", at the same moment" : "")
            << "\n";
        SEditConflicts conflicts[2];
        short codes[2] = {-99, -99};
        if (!sameMoment) {
            codes[first] = r.save(*ws[first].db, now[first], loaded[first], &conflicts[first]);
            T between;
            if (r.invariant && r.load(m_a.db, between))
                if (const std::string wrong = r.invariant(between, {&now[first], &loaded[second]}); !wrong.empty())
                    fault("invariant", "after " + std::string(ws[first].name) + "'s save: " + wrong);
            codes[second] = r.save(*ws[second].db, now[second], loaded[second], &conflicts[second]);
        } else {
            // The first save holds the row until its transaction ends; the second starts meanwhile and must
            // wait at the lock, then find what the first stored.
            // The later save's thread sets done after this block has committed: it lives until the join.
            std::atomic<bool> done{false};
            std::thread later;
            {
                CDbAction action(*ws[first].db);
                codes[first] = r.save(*ws[first].db, now[first], loaded[first], &conflicts[first]);
                later = std::thread([&] {
                    codes[second] = r.save(*ws[second].db, now[second], loaded[second], &conflicts[second]);
                    done = true;
                });
                if (!kvtest::SecondWorkstation::WaitsForLock(raw, ws[second].pid, &done))
                    fault("no wait", "the later save did not wait for the earlier one's lock");
                if (action.Commit() != kResultOk)
                    codes[first] = -98;
            }
            later.join();
        }
        for (int w = 0; w < 2; ++w)
            if (codes[w] != kResultOk)
                fault("save failed", std::string(ws[w].name) + " returned " + std::to_string(codes[w]) + " " +
                                         Describe(*ws[w].db));

        // What the rule expects: each group as the first save left it, the second's change where the first
        // changed nothing of it or the same; a conflict for each field of such a group the second changed
        // to something else than stored.
        std::vector<std::string> expected(n);
        std::vector<std::string> expectedConflicts;
        for (std::size_t f = 0; f < n; ++f) {
            const SField<T>& field = r.fields[f];
            if (field.byRule)
                continue;
            const auto members = [&](auto predicate) {
                for (std::size_t g = 0; g < n; ++g)
                    if ((field.group == 0 ? g == f : r.fields[g].group == field.group) && predicate(g))
                        return true;
                return false;
            };
            const auto differs = [&](std::size_t g) {
                return r.fields[g].text(now[first]) != r.fields[g].text(now[second]);
            };
            const bool firstChanged = members([&](std::size_t g) { return changed[first][g]; });
            const bool secondChanged = members([&](std::size_t g) { return changed[second][g]; });
            const bool differ = members(differs);
            const std::string afterFirst = changed[first][f] || (field.group > 0 && firstChanged)
                                               ? field.text(now[first])
                                               : field.text(original);
            if (field.ruled) {
                const bool refused =
                    members([&](std::size_t g) { return changed[first][g] && changed[second][g] && differs(g); });
                const std::string mine = field.text(now[second]);
                expected[f] = changed[second][f] && !refused ? mine : field.text(changed[first][f] ? now[first] : original);
                if (refused && changed[second][f] && mine != expected[f])
                    expectedConflicts.push_back(field.column);
                continue;
            }
            if (secondChanged && (!firstChanged || !differ))
                expected[f] = changed[second][f] || field.group > 0 ? field.text(now[second]) : afterFirst;
            else
                expected[f] = afterFirst;
            if (firstChanged && secondChanged && differ && changed[second][f] && field.reported &&
                field.text(now[second]) != afterFirst)
                expectedConflicts.push_back(field.column);
        }

        // A computed field is named only where no typed field of its group is: the user typed the others.
        std::vector<std::string> named;
        for (const std::string& column : expectedConflicts) {
            const auto at = std::find_if(r.fields.begin(), r.fields.end(),
                                         [&](const SField<T>& f) { return column == f.column; });
            const bool typedNamed = at->computed && std::any_of(r.fields.begin(), r.fields.end(), [&](const SField<T>& f) {
                return f.group == at->group && !f.computed &&
                       std::find(expectedConflicts.begin(), expectedConflicts.end(), f.column) != expectedConflicts.end();
            });
            if (!typedNamed)
                named.push_back(column);
        }
        expectedConflicts = named;
        if (r.nameConflicts)
            r.nameConflicts(expectedConflicts);

        T stored;
        if (!r.load(m_a.db, stored)) {
            fault("gone", "the record cannot be read after the round: " + Describe(m_a.db));
        } else {
            for (std::size_t f = 0; f < n; ++f)
                if (!r.fields[f].byRule && r.fields[f].text(stored) != expected[f])
                    fault(std::string("field ") + r.fields[f].column,
                          "stored '" + r.fields[f].text(stored) + "', expected '" + expected[f] + "'");
            if (const std::string wrong = r.derivedWrong(stored); !wrong.empty())
                fault("derived", wrong);
            if (r.expectDerived)
                if (const std::string wrong = r.expectDerived(original, now, loaded, first, stored, expectedConflicts);
                    !wrong.empty())
                    fault("derived", wrong);
            if (r.invariant)
                if (const std::string wrong = r.invariant(stored, {&now[0], &now[1]}); !wrong.empty())
                    fault("invariant", wrong);
            if (r.afterRound)
                if (const std::string wrong = r.afterRound(stored); !wrong.empty())
                    fault("payout", wrong);
        }
        if (Columns(conflicts[first].columns) != "{}")
            fault("conflicts of the earlier save", Columns(conflicts[first].columns));
        // A column marked "?" may be named or not (a total typed back to the value it was read with).
        const std::vector<std::string>& told = conflicts[second].columns;
        std::vector<std::string> required;
        for (const std::string& column : expectedConflicts)
            if (column.rfind("?", 0) != 0)
                required.push_back(column);
            else if (std::find(told.begin(), told.end(), column.substr(1)) != told.end())
                required.push_back(column.substr(1));
        if (r.conflictsPredicted && Columns(told) != Columns(required))
            fault("conflicts of the later save", Columns(told) + ", expected " + Columns(expectedConflicts));
        if (const std::string wrong = r.rowsWrong(); !wrong.empty())
            fault("rows", wrong);

        if (!faults.empty() && shown++ < 3) {
            std::string all;
            for (const std::string& f : faults)
                all += "  " + f + "\n";
            ADD_FAILURE() << r.name << ", round of seed " << seed << " (replay: KALVOR_RANDOM_SEED=" << seed
                          << " KALVOR_RANDOM_ROUNDS=1)\n"
                          << log.str() << all;
        }
        datatest::ClearBoxes();
    }
    if (!kinds.empty()) {
        std::string summary;
        for (const auto& [kind, k] : kinds)
            summary += "  " + kind + ": " + std::to_string(k.first) + " rounds, first seed " + std::to_string(k.second) + "\n";
        ADD_FAILURE() << r.name << ": failing kinds in " << rounds << " rounds from seed " << firstSeed << "\n" << summary;
    }
}

// ---- The customer ---------------------------------------------------------------------------------------

TEST_P(RandomWorkstationsTest, Customer)
{
    if (KnownFaulty("Kunde"))
        GTEST_SKIP() << "listed as known to fail";
    const int pid = Person("Hans", "Kunde");
    const int kdId = Kunde({.person = pid, .kundennr = "4711"});
    SRecord<SKunde> r{.name = "Kunde"};
    r.fields = {
        {"Beruf", [](SKunde& k, Rng& g) { k.beruf = PickText(g, "Maurer", "Lehrerin"); }, [](const SKunde& k) { return k.beruf; }},
        {"Kontonr", [](SKunde& k, Rng& g) { k.kontonr = PickText(g, "123", "456"); }, [](const SKunde& k) { return k.kontonr; }},
        {"BLZ", [](SKunde& k, Rng& g) { k.blz = PickText(g, "70010080", "10020030"); }, [](const SKunde& k) { return k.blz; }},
        {"Bank", [](SKunde& k, Rng& g) { k.bank = PickText(g, "Postbank", "Sparkasse"); }, [](const SKunde& k) { return k.bank; }},
        {"Bank2", [](SKunde& k, Rng& g) { k.bank2 = PickText(g, "Volksbank", "sparkasse"); }, [](const SKunde& k) { return k.bank2; }},
        {"Geburtsdatum", [](SKunde& k, Rng& g) { k.geburtsdatum = Pick<std::string>(g, {"", "01.02.1970", "29.02.1980"}); },
         [](const SKunde& k) { return k.geburtsdatum; }},
        {"Familienstand", [](SKunde& k, Rng& g) { k.familienstand = PickText(g, "ledig", "verheiratet"); },
         [](const SKunde& k) { return k.familienstand; }},
        {"BeId", [](SKunde& k, Rng& g) { k.beId = Pick<long>(g, {0, 1, 2}); }, [](const SKunde& k) { return S(k.beId); }},
        {"StId", [](SKunde& k, Rng& g) { k.stId = Pick<long>(g, {0, 1, 2}); }, [](const SKunde& k) { return S(k.stId); }},
        {"NaID", [](SKunde& k, Rng& g) { k.naId = Pick<long>(g, {0, 1, 2}); }, [](const SKunde& k) { return S(k.naId); }},
        {"Arbeitsverhaeltnis", [](SKunde& k, Rng& g) { k.arbeitsverhaeltnis = Pick<long>(g, {0, 1, 2}); },
         [](const SKunde& k) { return S(k.arbeitsverhaeltnis); }},
    };
    r.load = [kdId](CAppDatabase& d, SKunde& k) {
        bool found = false;
        k = {};
        return CKundenService(d).LoadKunde(kdId, k, &found) == kResultOk && found;
    };
    r.save = [kdId](CAppDatabase& d, const SKunde& now, const SKunde& loaded, SEditConflicts* c) {
        return CKundenService(d).UpdateKunde(kdId, now, &loaded, c);
    };
    r.reset = [&, kdId](Rng& g, std::ostream&) {
        SKunde k{.pid = pid, .kundennr = "4711"};
        for (auto& f : r.fields)
            f.change(k, g);
        CKundenService(m_a.db).UpdateKunde(kdId, k, nullptr);
    };
    Run(r);
}

// ---- The relatives (one row per customer, made by the first page that stores something) --------------

struct SRelatives {
    int anId = 0; // the row the page opened (0: none yet)
    SAngehoerige row{};
};

const std::vector<SAngehoerigeSpalte> kRelativesColumns = {
    {"PartnerName"}, {"PartnerVorname"}, {"PartnerGeburtstag", true}, {"Kind1Name"}, {"Kind1Geb", true}};

TEST_P(RandomWorkstationsTest, Relatives)
{
    if (KnownFaulty("Angehoerige"))
        GTEST_SKIP() << "listed as known to fail";
    const int kdId = Kunde({.person = Person("Hans", "Kunde"), .kundennr = "4711"});
    SRecord<SRelatives> r{.name = "Angehoerige"};
    const auto value = [](std::size_t i, std::function<std::string(Rng&)> pick) {
        return SField<SRelatives>{kRelativesColumns[i].column,
                                  [i, pick](SRelatives& a, Rng& g) { a.row.values[i] = pick(g); },
                                  [i](const SRelatives& a) { return a.row.values[i]; }};
    };
    const auto name = [](const char* x, const char* y) { return [x, y](Rng& g) { return PickText(g, x, y); }; };
    const auto date = [](Rng& g) { return Pick<std::string>(g, {"", "03.04.1975", "12.12.2012"}); };
    r.fields = {value(0, name("Muster", "Meier")), value(1, name("Eva", "Anna")), value(2, date),
                value(3, name("Muster", "Meier")), value(4, date),
                {"AbId", [](SRelatives& a, Rng& g) { a.row.abId = Pick<long>(g, {0, 1, 2}); },
                 [](const SRelatives& a) { return S(a.row.abId); }}};
    r.load = [kdId](CAppDatabase& d, SRelatives& a) {
        a = {};
        a.row.values.assign(kRelativesColumns.size(), "");
        SKundeLinks links;
        bool found = false;
        if (CKundenService(d).LoadLinks(kdId, &links, &found) != kResultOk || !found)
            return false;
        if (links.anId <= 0)
            return true;
        std::vector<std::string> texts;
        std::vector<COleDateTime> dates;
        if (CAngehoerigeService(d).Load(links.anId, kRelativesColumns, &texts, &dates, &a.row.abId, &found) != kResultOk)
            return false;
        if (!found)
            return true;
        a.anId = links.anId;
        for (std::size_t i = 0; i < kRelativesColumns.size(); ++i)
            a.row.values[i] = kRelativesColumns[i].date
                                  ? (dates[i].GetStatus() == COleDateTime::valid ? DateToStr(dates[i]).Str() : "")
                                  : texts[i];
        return true;
    };
    // The relatives page's save: under the lock on the customer it takes the row he points to now, else
    // the one it opened, else it makes one; then he points to it.
    r.save = [kdId](CAppDatabase& d, const SRelatives& now, const SRelatives& loaded, SEditConflicts* c) -> short {
        if (!CAngehoerigeService::Writes(kRelativesColumns, now.row, &loaded.row))
            return kResultOk;
        CDbAction action(d);
        SKundeLinks links;
        short code = CKundenService(d).LockLinks(kdId, &links);
        if (code != kResultOk)
            return code;
        const int linked = links.anId > 0 ? links.anId : 0;
        int anId = linked > 0 ? linked : loaded.anId;
        CAngehoerigeService service(d);
        if (anId > 0)
            code = service.Update(anId, kRelativesColumns, now.row, loaded.row, c);
        if (anId <= 0 || code == kResultNoData) {
            long key = -1;
            code = CAngehoerigeService::Writes(kRelativesColumns, now.row, nullptr)
                       ? service.Insert(kRelativesColumns, now.row, &key)
                       : kResultOk;
            anId = static_cast<int>(key);
        }
        if (code == kResultOk && anId > 0 && anId != linked)
            code = CKundenService(d).LinkAngehoerige(kdId, anId, linked, c);
        return code == kResultOk ? action.Commit() : code;
    };
    r.reset = [&, kdId](Rng& g, std::ostream& log) {
        Exec("DELETE FROM Angehoerige");
        Exec("UPDATE Kunden SET AnId = 0 WHERE KdId = " + S(kdId));
        // Now and then the customer has no relatives row yet: both pages may make one.
        if (Chance(g, 0.3)) {
            log << "no relatives row yet\n";
            return;
        }
        SRelatives a;
        a.row.values.assign(kRelativesColumns.size(), "");
        for (auto& f : r.fields)
            f.change(a, g);
        if (!CAngehoerigeService::Writes(kRelativesColumns, a.row, nullptr))
            a.row.values[0] = "Start";
        long key = -1;
        CAngehoerigeService(m_a.db).Insert(kRelativesColumns, a.row, &key);
        Exec("UPDATE Kunden SET AnId = " + S(key) + " WHERE KdId = " + S(kdId));
    };
    r.rowsWrong = [&, kdId] {
        const std::string rows = Count("Angehoerige");
        if (rows != "0" && rows != "1")
            return rows + " relatives rows of one customer";
        if (rows == "1" && Count("Angehoerige a WHERE a.AnId = (SELECT AnId FROM Kunden WHERE KdId = " + S(kdId) + ")") != "1")
            return std::string("a relatives row the customer does not point to");
        return std::string();
    };
    Run(r);
}

// ---- The contract and its gross premium ----------------------------------------------------------------

// The gross premium as the contract editor works it out from its parts as stored, in whole cents: the net
// premium, plus the surcharge (the percent its text begins with) of the net, less each discount in turn of
// what it has come to, plus the tax of that, half a cent up.
std::string GrossByHand(const SVertrag& v)
{
    const double net = v.versicherungsbeitrag;
    double b = net;
    const std::string& surcharge = v.ratenzahlungszuschlag;
    const int percent = !surcharge.empty() && surcharge[0] >= '0' && surcharge[0] <= '9' ? surcharge[0] - '0' : 0;
    if (percent > 0)
        b = percent * net * 0.01 + b;
    if (v.nachlass1 != 0)
        b = b - b * v.nachlass1 * 0.01;
    if (v.nachlass2 != 0)
        b = b - b * v.nachlass2 * 0.01;
    if (v.steuer != 0)
        b = b + b * v.steuer * 0.01;
    return std::to_string(static_cast<long long>(std::floor(b * 100 + 0.5)));
}

TEST_P(RandomWorkstationsTest, Contract)
{
    if (KnownFaulty("Vertrag"))
        GTEST_SKIP() << "listed as known to fail";
    const int betreuer = Betreuer({.name = "Roth"});
    const int kdId = Kunde({.person = Person("Hans", "Kunde"), .kundennr = "4711"});
    const int vtId = Vertrag({.kunde = kdId, .vertragsnummer = "V-1", .betreuer = betreuer});
    SRecord<SVertrag> r{.name = "Vertrag"};
    r.fields = {
        {"VStId", [](SVertrag& v, Rng& g) { v.vStId = Pick(g, {0, 1, 2}); }, [](const SVertrag& v) { return S(v.vStId); }},
        {"FiD", [](SVertrag& v, Rng& g) { v.fiD = Pick(g, {0, 3, 4}); }, [](const SVertrag& v) { return S(v.fiD); }},
        {"Vertragsnummer", [](SVertrag& v, Rng& g) { v.vertragsnummer = Pick<std::string>(g, {"V-1", "V-2", "#4711#1"}); },
         [](const SVertrag& v) { return v.vertragsnummer; }},
        {"Beginn", [](SVertrag& v, Rng& g) { v.beginn = PickDate(g); }, [](const SVertrag& v) { return Day(v.beginn); }},
        {"Ende", [](SVertrag& v, Rng& g) { v.ende = PickDate(g); }, [](const SVertrag& v) { return Day(v.ende); }},
        {"Zahlungsart", [](SVertrag& v, Rng& g) { v.zahlungsart = Pick<std::string>(g, {"", "1/1", "1/12"}); },
         [](const SVertrag& v) { return v.zahlungsart; }},
        {"Ratenzahlungszuschlag",
         [](SVertrag& v, Rng& g) { v.ratenzahlungszuschlag = Pick<std::string>(g, {"", "0%", "3 %", "5 %"}); },
         [](const SVertrag& v) { return v.ratenzahlungszuschlag; }, 1, true, 4, false, true, true},
        {"Zahlungsweise", [](SVertrag& v, Rng& g) { v.zahlungsweise = PickText(g, "Lastschrift", "Rechnung"); },
         [](const SVertrag& v) { return v.zahlungsweise; }},
        {"Versicherungsbeitrag", [](SVertrag& v, Rng& g) { v.versicherungsbeitrag = Pick(g, {0.0, 99.99, 100.0, 250.5}); },
         [](const SVertrag& v) { return Cents(v.versicherungsbeitrag); }, 1, true, 4, false, true, true},
        {"Nachlass1", [](SVertrag& v, Rng& g) { v.nachlass1 = Pick(g, {0.0, 2.5, 10.0}); },
         [](const SVertrag& v) { return Cents(v.nachlass1); }, 1, true, 4, false, true, true},
        {"Nachlass2", [](SVertrag& v, Rng& g) { v.nachlass2 = Pick(g, {0.0, 5.0, 10.0}); },
         [](const SVertrag& v) { return Cents(v.nachlass2); }, 1, true, 4, false, true, true},
        {"Steuer", [](SVertrag& v, Rng& g) { v.steuer = Pick(g, {0, 16, 19}); }, [](const SVertrag& v) { return S(v.steuer); }, 1, true, 4, false, true, true},
        {"Bemerkung", [](SVertrag& v, Rng& g) { v.bemerkung = PickText(g, "eilt", "Kunde ruft an"); },
         [](const SVertrag& v) { return v.bemerkung; }},
    };
    const auto brutto = [](const SVertrag& v) {
        return Bruttobeitrag({v.versicherungsbeitrag, v.ratenzahlungszuschlag, v.nachlass1, v.nachlass2,
                              static_cast<double>(v.steuer)});
    };
    r.derive = [brutto](SVertrag& v) { v.brutto = brutto(v); };
    // The editor works the gross out when its user changed a part; now and then he types it.
    r.typeDerived = [brutto](SVertrag& now, const SVertrag& shown, Rng& g) {
        if (!(Cents(now.versicherungsbeitrag) == Cents(shown.versicherungsbeitrag) &&
              now.ratenzahlungszuschlag == shown.ratenzahlungszuschlag && Cents(now.nachlass1) == Cents(shown.nachlass1) &&
              Cents(now.nachlass2) == Cents(shown.nachlass2) && now.steuer == shown.steuer))
            now.brutto = brutto(now);
        if (Chance(g, 0.25))
            now.brutto = Chance(g, 0.3) ? shown.brutto : Pick(g, {130.0, 99.5});
    };
    // The gross with its parts as one group, as the line rows' totals (see there).
    r.expectDerived = [&r](const SVertrag& original, const SVertrag now[2], const SVertrag loaded[2], int first,
                                   const SVertrag& stored, std::vector<std::string>& conflicts) {
        const int second = 1 - first;
        std::vector<std::size_t> parts;
        for (std::size_t f = 0; f < r.fields.size(); ++f)
            if (r.fields[f].byRule)
                parts.push_back(f);
        const auto part = [&r](std::size_t f, const SVertrag& v) { return r.fields[f].text(v); };
        const auto gross = [](const SVertrag& v) { return Cents(v.brutto); };
        const auto rule = [](const SVertrag& v) { return GrossByHand(v); };
        const auto changedIn = [&](const SVertrag& a, const SVertrag& b) {
            for (const std::size_t f : parts)
                if (part(f, a) != part(f, b))
                    return true;
            return gross(a) != gross(b);
        };
        SVertrag afterFirst = original;
        if (changedIn(now[first], loaded[first]))
            afterFirst = now[first];
        const SVertrag& mine = now[second];
        const SVertrag& read = loaded[second];
        // A part both changed alike is no change of one side against the other.
        bool partsMine = false, partsTheirs = false, againstTheirs = false, againstMine = false, refused = false;
        for (const std::size_t f : parts) {
            const bool m = part(f, mine) != part(f, read), o = part(f, afterFirst) != part(f, read);
            partsMine = partsMine || m;
            partsTheirs = partsTheirs || o;
            againstTheirs = againstTheirs || (m && part(f, mine) != part(f, afterFirst));
            againstMine = againstMine || (o && part(f, mine) != part(f, afterFirst));
            refused = refused || (m && o && part(f, mine) != part(f, afterFirst));
        }
        // Typed in the window: its user changed the gross or a part, and it shows another gross than the
        // parts give; typed as stored: other than its stored parts give and than read here.
        if (std::getenv("KALVOR_RANDOM_DUMP"))
            std::fprintf(stderr, "Brutto: orig '%s' A '%s'/'%s' B '%s'/'%s' stored '%s'\n", gross(original).c_str(),
                         gross(loaded[0]).c_str(), gross(now[0]).c_str(), gross(loaded[1]).c_str(),
                         gross(now[1]).c_str(), gross(stored).c_str());
        const bool typedMine = (partsMine || gross(mine) != gross(read)) && gross(mine) != rule(mine);
        // Typed there is the stored mark: the earlier save wrote the gross's group with a gross its window held
        // typed, set since the read (a gross typed back to its figure included).
        bool grossFirst = gross(now[first]) != gross(loaded[first]);
        for (const std::size_t f : parts)
            grossFirst = grossFirst || part(f, now[first]) != part(f, loaded[first]);
        const bool typedTheirs = grossFirst && gross(afterFirst) != rule(afterFirst) &&
                                 (!read.bruttoGetippt || gross(afterFirst) != gross(read));
        const bool changedHere = partsMine || gross(mine) != gross(read);
        const bool changedElsewhere = partsTheirs || gross(afterFirst) != gross(read);
        // A later save that changed nothing the earlier had not stored alike leaves the group as stored: its
        // parts as stored, its gross typed alike or worked out from parts changed here (put back to what
        // unchanged parts give, it is his entry).
        const bool grossHere = typedMine || (gross(mine) != gross(read) && !partsMine);
        const bool ownChange = againstTheirs || (grossHere && gross(mine) != gross(afterFirst));
        // The same gross typed on both sides is no conflict (unless the merged parts are neither side's).
        const bool sameTyped = typedMine && typedTheirs && gross(mine) == gross(afterFirst);
        refused = refused || (!sameTyped && ((typedMine && typedTheirs) || (typedMine && againstMine) ||
                                             (typedTheirs && againstTheirs)));
        std::string wrong;
        const auto expect = [&](const std::string& column, const std::string& got, const std::string& want) {
            if (got != want)
                wrong += std::string(wrong.empty() ? "" : "; ") + column + " " + got + ", expected " + want;
        };
        if (!ownChange || (changedElsewhere && refused)) {
            for (const std::size_t f : parts)
                expect(r.fields[f].column, part(f, stored), part(f, afterFirst));
            expect("Brutto", gross(stored), gross(afterFirst));
            if (changedHere) {
                std::vector<std::string> named;
                for (const std::size_t f : parts)
                    if (part(f, mine) != part(f, read) && part(f, mine) != part(f, afterFirst))
                        named.push_back(r.fields[f].column);
                if (typedMine && gross(mine) != gross(afterFirst))
                    named.push_back("Brutto");
                // The box names only this user's fields that were not stored: none, no box.
                conflicts.insert(conflicts.end(), named.begin(), named.end());
            }
        } else {
            SVertrag merged = afterFirst;
            bool keptApart = false;
            // The second's changed parts over the first's.
            if (Cents(mine.versicherungsbeitrag) != Cents(read.versicherungsbeitrag))
                merged.versicherungsbeitrag = mine.versicherungsbeitrag;
            if (mine.ratenzahlungszuschlag != read.ratenzahlungszuschlag)
                merged.ratenzahlungszuschlag = mine.ratenzahlungszuschlag;
            if (Cents(mine.nachlass1) != Cents(read.nachlass1))
                merged.nachlass1 = mine.nachlass1;
            if (Cents(mine.nachlass2) != Cents(read.nachlass2))
                merged.nachlass2 = mine.nachlass2;
            if (mine.steuer != read.steuer)
                merged.steuer = mine.steuer;
            // Written whole: the gross typed here, kept as typed there, else what the merged parts give
            // unless neither it nor a part moved from what the earlier save left. A gross kept as typed keeps
            // the parts of a side that typed it: the same gross typed on both sides over different parts
            // changed on each is the later save's conflict.
            if (typedMine && typedTheirs && partsMine && partsTheirs) {
                bool asMine = true, asTheirs = true;
                for (const std::size_t f : parts) {
                    asMine = asMine && part(f, merged) == part(f, mine);
                    asTheirs = asTheirs && part(f, merged) == part(f, afterFirst);
                }
                if (!asMine && !asTheirs) {
                    keptApart = true;
                    merged = afterFirst;
                    for (const std::size_t f : parts)
                        if (part(f, mine) != part(f, read) && part(f, mine) != part(f, afterFirst))
                            conflicts.push_back(r.fields[f].column);
                }
            }
            // Typed here (also as read, where nobody changed it since) it stays; else, not kept as typed
            // there, it is what the merged parts give, also where nothing of it moved.
            std::string want = gross(afterFirst);
            if (!keptApart && (typedMine || (gross(mine) != rule(mine) && gross(afterFirst) == gross(read))))
                want = gross(mine);
            else if (!keptApart && !typedTheirs)
                want = rule(merged);
            for (const std::size_t f : parts)
                expect(r.fields[f].column, part(f, stored), part(f, merged));
            expect("Brutto", gross(stored), want);
        }
        return wrong;
    };
    r.invariant = [&r](const SVertrag& stored, const std::vector<const SVertrag*>& shown) {
        const auto gross = [](const SVertrag& v) { return Cents(v.brutto); };
        bool holds = gross(stored) == GrossByHand(stored);
        for (const SVertrag* w : shown) {
            bool asShown = gross(stored) == gross(*w);
            for (const SField<SVertrag>& f : r.fields)
                asShown = asShown && (!f.byRule || f.text(stored) == f.text(*w));
            holds = holds || asShown;
        }
        return holds ? std::string()
                     : "Brutto " + gross(stored) + " is neither its parts' " + GrossByHand(stored) +
                           " nor a window's with its parts";
    };
    r.load = [vtId](CAppDatabase& d, SVertrag& v) {
        bool found = false;
        v = {};
        return CVertragsdatenService(d).Load(vtId, v, &found) == kResultOk && found;
    };
    r.save = [vtId, brutto](CAppDatabase& d, const SVertrag& now, const SVertrag& loaded, SEditConflicts* c) {
        // Typed: the gross the editor holds is not what its parts give.
        return CVertragsdatenService(d).Update(vtId, now, loaded, c, nullptr, {},
                                               {.bruttoGetippt = Cents(now.brutto) != Cents(brutto(now))});
    };
    r.reset = [&](Rng& g, std::ostream&) {
        SVertrag v;
        ASSERT_TRUE(r.load(m_a.db, v));
        const SVertrag before = v;
        for (auto& f : r.fields)
            f.change(v, g);
        r.derive(v);
        ASSERT_EQ(CVertragsdatenService(m_a.db).Update(vtId, v, before), kResultOk) << Describe(m_a.db);
    };
    Run(r);
}

// ---- The line rows of a contract, with their totals -------------------------------------------------------

// A column a line window keeps here: how it holds it, and whether the insert names it. The totals among them
// are those of the line dialogs (DialogTotals below): the user types them now and then, and else the window
// works them out from his parts, as the windows do. A whole number held as such (or typed as text where
// empty means 0) is an Int; a date or a time of day the window leaves empty stays NULL.
enum class EHeld { Check, Int, IntText, Amount, Text, Date, Time };
struct SLineSpec {
    const char* column;
    EHeld held;
    bool inInsert = false;
};
struct SLineTable {
    const char* table;
    std::vector<SLineSpec> columns;
    // A part in another row that neither workstation changes (the natural-hazard add-on's premium, the life
    // tariff panel's premium), with the key column of that row's table.
    std::optional<SLineHeldPart> other{};
    const char* otherKey = nullptr;
};

// The names by which a total reads a part that lies in another row of the contract.
const char* const kAddOnPremium = "Elementar.Beitrag";
const char* const kPanelPremium = "Tarif.Beitrag";

// How each line dialog works its totals out, written down here on their own so that a wrong rule of the
// program shows as a stored total its parts do not give. A rule reads its parts as stored: amounts in whole
// cents, rates in whole units (a part the row does not keep reads 0), and adds them up; it gives nothing
// where the dialog leaves the total as it is. A table's totals are listed inner ones first.
using PartOf = std::function<long long(const std::string& part)>;
struct SDialogTotal {
    const char* column;
    std::vector<std::string> parts;
    std::function<std::optional<long long>(const PartOf&)> rule;
};

std::function<std::optional<long long>(const PartOf&)> SumOf(const std::vector<std::string>& parts)
{
    return [parts](const PartOf& part) -> std::optional<long long> {
        long long sum = 0;
        for (const std::string& p : parts)
            sum += part(p);
        return sum;
    };
}

SDialogTotal Adding(const char* column, std::vector<std::string> parts)
{
    auto rule = SumOf(parts);
    return {column, std::move(parts), std::move(rule)};
}

const std::vector<SDialogTotal>& DialogTotals(const std::string& table)
{
    static const std::map<std::string, std::vector<SDialogTotal>> totals = [] {
        std::map<std::string, std::vector<SDialogTotal>> t;
        // Motor: the premiums of the four covers.
        t["KFZ_Vertrag"] = {Adding("Gesamtbeitrag", {"Beitrag4", "Beitrag3", "Beitrag1", "Beitrag2"})};
        // Household: the total rate is the sum of the six rates where that sum is above 0, else it stays;
        // the total premium adds the four premiums and the natural-hazard add-on's.
        const std::vector<std::string> rates = {"TarifSatz", "WertSatz", "FahrradSatz", "SeniorSatz", "SchlossSatz",
                                                "UverzichtSatz"};
        t["Hausrat"] = {{"GesamtSatz", rates,
                         [rates](const PartOf& part) -> std::optional<long long> {
                             long long sum = 0;
                             for (const std::string& r : rates)
                                 sum += part(r);
                             if (sum > 0)
                                 return sum;
                             return std::nullopt;
                         }},
                        Adding("GesamtPraemie", {"MobiliarBeitrag", "KunstGlasBeitrag", "HausratBeitrag", "GlasBeitrag",
                                                 kAddOnPremium})};
        // Liability: the twelve premiums; claim totals, rent value and area are none.
        t["Haftpflicht"] = {Adding("GesamtBeitrag", {"ZuWohBeitrag", "ZuPersBeitrag", "ZuKeyBeitrag", "ZuFoBeitrag",
                                                     "WasserBeitrag", "TierBeitrag", "SingBeitrag", "SenBeitrag",
                                                     "JunBeitrag", "GrundBeitrag", "FaStBeitrag", "FaBeitrag"})};
        // Building: the basic premium is the living area times the premium per square metre; the total adds
        // the inclusions, the basic premium and the natural-hazard add-on's premium.
        t["Wohngebaeude"] = {
            {"ZwischenBeitrag", {"Hausqm", "GrundBeitrag"},
             [](const PartOf& part) -> std::optional<long long> {
                 // Cents times cents are ten-thousandths: to whole cents, half a cent up.
                 const long long product = part("Hausqm") * part("GrundBeitrag");
                 return product >= 0 ? (product + 50) / 100 : -((-product + 50) / 100);
             }},
            Adding("GesamtPraemie", {"AbleitungBeitrag", "ZwischenBeitrag", "ZuleitungBeitrag", "PoolBeitrag",
                                     "GarageBeitrag", kAddOnPremium, "ElementarBeitrag"})};
        // Accident: each person's total adds his nine premiums; the overall net premium the persons' totals.
        std::vector<SDialogTotal> unfall;
        const char* const rows[] = {"Gefahr", "Progression", "Invaliditaet", "Tod", "Unfall", "Krankenhaus",
                                    "Tagegeld", "Uebergang", "Kosmetik"};
        static const char* const summen[] = {"Summe1", "Summe2", "Summe3", "Summe4"};
        for (int n = 1; n <= 4; ++n) {
            std::vector<std::string> premiums;
            for (const char* row : rows)
                premiums.push_back(row + std::to_string(n) + "Euro");
            unfall.push_back(Adding(summen[n - 1], premiums));
        }
        unfall.push_back(Adding("GesamtPraemie", {"Summe4", "Summe3", "Summe2", "Summe1"}));
        t["Unfall"] = unfall;
        // Riders: their three premiums; life: the riders' premium and the tariff panel's.
        t["ZusatzVers"] = {Adding("GesamtBeitrag", {"UZVBeitrag", "RisikoBeitrag", "BuzBeitrag"})};
        t["Leben"] = {Adding("GesamtBeitrag", {"BeitragZusatz", kPanelPremium})};
        return t;
    }();
    static const std::vector<SDialogTotal> none;
    const auto at = totals.find(table);
    return at == totals.end() ? none : at->second;
}
const char* const kLineKundennr = "4711";
const char* const kLineVersnummer = "V-1";

std::vector<SLineTable> LineTables()
{
    const SLineHeldPart addOn{kAddOnPremium, "Elementar", "Beitrag", 30.0, 30.0, "Elementarschäden"};
    const SLineHeldPart panel{kPanelPremium, "Kapital", "Beitrag", 40.0, 40.0, "Beitrag"};
    using H = EHeld;
    return {
        {"KFZ_Vertrag",
         {{"Privat", H::Check, true}, {"FKlasse", H::Text}, {"Tod", H::Amount}, {"Beitrag1", H::Amount},
          {"Beitrag2", H::Amount}, {"Beitrag3", H::Amount}, {"Beitrag4", H::Amount}, {"Gesamtbeitrag", H::Amount}}},
        {"Hausrat",
         {{"Blitz", H::Check}, {"VorVersNr", H::Text}, {"TarifSatz", H::IntText}, {"WertSatz", H::IntText},
          {"GesamtSatz", H::IntText}, {"HausratBeitrag", H::Amount}, {"GlasBeitrag", H::Amount},
          {"GesamtPraemie", H::Amount}},
         addOn, "iElId"},
        {"Haftpflicht",
         {{"VorVersNr", H::Text}, {"Tiehaltung", H::Check}, {"TierBeitrag", H::Amount}, {"FaBeitrag", H::Amount},
          {"WasserBeitrag", H::Amount}, {"GesamtBeitrag", H::Amount}}},
        {"Wohngebaeude",
         {{"GrundStueck", H::Text}, {"Hausqm", H::Amount}, {"GrundBeitrag", H::Amount}, {"PoolBeitrag", H::Amount},
          {"GarageBeitrag", H::Amount},
          {"ZwischenBeitrag", H::Amount}, {"GesamtPraemie", H::Amount}},
         addOn, "iElId"},
        {"Unfall",
         {{"Person1", H::Text}, {"Tod1Euro", H::Amount}, {"Unfall1Euro", H::Amount}, {"Tod2Euro", H::Amount},
          {"Tod3Euro", H::Amount}, {"Unfall4Euro", H::Amount}, {"Summe1", H::Amount}, {"Summe2", H::Amount},
          {"Summe3", H::Amount}, {"Summe4", H::Amount}, {"GesamtPraemie", H::Amount}}},
        {"ZusatzVers",
         {{"UZVSumme", H::Amount}, {"UZVBeitrag", H::Amount}, {"RisikoBeitrag", H::Amount}, {"BuzBeitrag", H::Amount},
          {"GesamtBeitrag", H::Amount}}},
        {"Leben",
         {{"APerson", H::Check, true}, {"Fond", H::Check}, {"BeitragZusatz", H::Amount}, {"GesamtBeitrag", H::Amount}},
         panel, "iKpId"},
        // The natural-hazard add-on's own row: its premium is a part of the household and building totals,
        // and has no total of its own.
        {"Elementar",
         {{"VorSchadenJa", H::Check, true}, {"GrundStueck", H::Text, true}, {"VorAnzahl", H::IntText, true},
          {"VorEuro", H::Amount, true}, {"Antrag", H::Date}, {"Neu", H::Check}, {"Schaden", H::Text},
          {"Beitrag", H::Amount}}},
        {"Rechtsschutz",
         {{"Para21", H::Check, true}, {"Laufzeit", H::Int}, {"VorVersicherungJa", H::Check}, {"Versumfang", H::Text},
          {"KuendversNr", H::Text}}},
        {"Schutzbrief",
         {{"Standard", H::Check, true}, {"KennzPa", H::Text}, {"Fzeug", H::Check}, {"DeckungDat", H::Date},
          {"DeckungZeit", H::Time}}},
        {"Krankheit",
         {{"VorKrankVPA", H::Text}, {"VonKrVPA", H::Date}, {"BisKrVPA", H::Date}, {"NameVPA", H::Text},
          {"TarifVPAArzt", H::Text}, {"BeitragVPAArzt", H::Amount}, {"BeitragVPBKur", H::Amount}}},
        // The life contract's tariff panels: rows without copies of the customer or policy number.
        {"Rente",
         {{"Tarif", H::Text, true}, {"Garantiezins", H::Text}, {"LaufDauer", H::Int}, {"VertrSumme", H::Amount},
          {"Beitrag", H::Amount}, {"Vorrang", H::Check}, {"Brente", H::Check}}},
        {"Risiko",
         {{"Tarif", H::Text, true}, {"BeitragEnde", H::Int}, {"AblaufSumme", H::Amount}, {"Beitrag", H::Amount},
          {"Verrechnung", H::Check}}},
        {"Kapital",
         {{"Tarif", H::Text, true}, {"Garantiezins", H::Text}, {"LaufEnde", H::Int}, {"Beitrag", H::Amount},
          {"Bonus", H::Check}}},
    };
}

ERowValue LineKind(EHeld held)
{
    switch (held) {
    case EHeld::Check:
    case EHeld::Int:
    case EHeld::IntText: return ERowValue::OptionalInt;
    case EHeld::Amount: return ERowValue::Double;
    case EHeld::Text: return ERowValue::Text;
    case EHeld::Date: return ERowValue::Date;
    case EHeld::Time: return ERowValue::Time;
    }
    return ERowValue::Text;
}

// How the window shows a NULL: a box or an amount without value is 0; an empty whole number typed as text
// and an empty text stay without value.
SRowValue NullShown(EHeld held)
{
    switch (held) {
    case EHeld::Check:
    case EHeld::Int: return SRowValue::OptionalInt(0);
    case EHeld::Amount: return SRowValue::Double(0.0);
    default: return SRowValue::Null(LineKind(held));
    }
}

SRowValue Held(EHeld held, const SRowValue& stored)
{
    return stored.null ? NullShown(held) : stored;
}

// A cell as the window shows it.
std::string LineText(EHeld held, const SRowValue& v)
{
    const SRowValue shown = Held(held, v);
    if (shown.null)
        return std::string();
    if (shown.kind == ERowValue::Double)
        return Cents(shown.amount);
    if (shown.kind == ERowValue::Date)
        return shown.date.Format("%Y-%m-%d").Str();
    if (shown.kind == ERowValue::Time)
        return shown.date.Format("%H:%M:%S").Str();
    return shown.kind == ERowValue::OptionalInt ? S(shown.number) : shown.text;
}

// A line window: the row it found at opening (-1: none), the number copies it read, per column what it read
// (nothing for a new row), and what it shows: at opening as it showed the row, at "OK" as its user left it.
struct SLineRow {
    int key = -1;
    std::string kundennr{};
    std::string versnummer{};
    std::vector<std::optional<SRowValue>> read{};
    std::vector<SRowValue> cells{};
    // Per column: a total's stored mark (read), or whether the window holds it typed (now).
    std::vector<bool> marks{};
};

class CLineCase {
public:
    explicit CLineCase(SLineTable table) : m_t(std::move(table))
    {
        for (const SDialogTotal& total : DialogTotals(m_t.table))
            for (std::size_t i = 0; i < m_t.columns.size(); ++i)
                if (std::string(m_t.columns[i].column) == total.column) {
                    m_totals.push_back(i);
                    m_rules[i] = &total;
                }
    }
    const SLineTable& Table() const { return m_t; }
    std::size_t Size() const { return m_t.columns.size(); }
    bool IsTotal(std::size_t i) const { return m_rules.count(i) > 0; }
    // Inner totals first.
    const std::vector<std::size_t>& Totals() const { return m_totals; }
    EHeld HeldOf(std::size_t i) const { return m_t.columns[i].held; }
    // A total rate typed empty is stored as 0 (the save hands totals over as amounts): empty means 0 there.
    std::string Text(const SLineRow& row, std::size_t i) const
    {
        const std::string text = LineText(HeldOf(i), row.cells[i]);
        return text.empty() && IsTotal(i) && HeldOf(i) == EHeld::IntText ? "0" : text;
    }

    // A new row as the window shows it: nothing ticked, typed or read; its totals as their parts give them
    // (a part in another row among them).
    SLineRow NewRow() const
    {
        SLineRow row;
        row.read.assign(Size(), std::nullopt);
        row.marks.assign(Size(), false);
        for (const SLineSpec& c : m_t.columns)
            row.cells.push_back(NullShown(c.held));
        for (const std::size_t t : m_totals)
            row.cells[t] = RuleOf(t, row.cells);
        return row;
    }
    LineCells NullCells() const
    {
        LineCells cells;
        for (const SLineSpec& c : m_t.columns)
            cells.push_back({c.column, SRowValue::Null(LineKind(c.held))});
        return cells;
    }
    // What the dialog's rule gives for total column i from the cells (the part in another row as it is
    // stored): cents, or whole units of a rate; nothing where the rule leaves the total as it is.
    std::optional<long long> Gives(std::size_t i, const std::vector<SRowValue>& cells) const
    {
        const PartOf part = [this, &cells](const std::string& name) -> long long {
            if (m_t.other && name == m_t.other->name)
                return std::llround(m_t.other->now * 100);
            for (std::size_t c = 0; c < Size(); ++c) {
                if (name != m_t.columns[c].column)
                    continue;
                const SRowValue v = Held(HeldOf(c), cells[c]);
                if (v.null)
                    return 0;
                return v.kind == ERowValue::Double ? std::llround(CentAmount(v.amount) * 100) : v.number;
            }
            return 0;
        };
        return m_rules.at(i)->rule(part);
    }
    // The value of total column i that its rule gives for the cells; its own where the rule gives none.
    SRowValue RuleOf(std::size_t i, const std::vector<SRowValue>& cells) const
    {
        const SRowValue own = Held(HeldOf(i), cells[i]);
        const std::optional<long long> value = Gives(i, cells);
        if (!value)
            return own;
        if (HeldOf(i) != EHeld::IntText)
            return SRowValue::Double(static_cast<double>(*value) / 100.0);
        // A rate the rule leaves as it is keeps its empty text.
        return *value == (own.null ? 0 : own.number) ? own : SRowValue::OptionalInt(static_cast<long>(*value));
    }
    bool IsPartOf(std::size_t part, std::size_t total) const
    {
        const std::vector<std::string>& parts = m_rules.at(total)->parts;
        return std::find(parts.begin(), parts.end(), m_t.columns[part].column) != parts.end();
    }
    // Whether window's user changed a part of total t.
    bool PartHere(std::size_t t, const SLineRow& now, const SLineRow& shown) const
    {
        for (std::size_t p = 0; p < Size(); ++p)
            if (IsPartOf(p, t) && Text(now, p) != Text(shown, p))
                return true;
        return false;
    }
    // Typed in the window: it shows a value other than what its parts give; where they give none, its user
    // changed it.
    bool Typed(std::size_t t, const SLineRow& now, const SLineRow& shown) const
    {
        return Gives(t, now.cells) ? Text(now, t) != LineText(HeldOf(t), RuleOf(t, now.cells))
                                   : Text(now, t) != Text(shown, t);
    }
    std::vector<SLineColumn> Columns(const SLineRow& now, const SLineRow& shown) const
    {
        std::vector<SLineColumn> columns;
        for (std::size_t i = 0; i < Size(); ++i) {
            SLineColumn column{m_t.columns[i].column, now.cells[i], shown.cells[i], shown.read[i]};
            column.nullShown = NullShown(HeldOf(i));
            column.typed = now.marks[i];
            column.typedRead = shown.marks[i];
            column.caption = m_t.columns[i].column;
            columns.push_back(std::move(column));
        }
        return columns;
    }
    std::vector<SLineHeldPart> Others() const
    {
        return m_t.other ? std::vector<SLineHeldPart>{*m_t.other} : std::vector<SLineHeldPart>{};
    }

private:
    SLineTable m_t;
    std::vector<std::size_t> m_totals;
    std::map<std::size_t, const SDialogTotal*> m_rules;
};

// As a line window opens: the contract's row (the newest of several), shown; else a new one.
bool LoadLineRow(CAppDatabase& d, const CLineCase& lc, int vtId, SLineRow& row)
{
    row = lc.NewRow();
    CLineRowService service(lc.Table().table, d);
    bool found = false;
    int key = -1;
    if (service.Find(vtId, &found, &key) != kResultOk)
        return false;
    if (!found)
        return true;
    const SContractLineTable& table = service.Table();
    // The number copies the table keeps (the life tariff panels' rows keep none).
    LineCells cells;
    if (table.copiesKundennr)
        cells.push_back({"Kundennr", SRowValue::Null(ERowValue::Text)});
    if (table.policyNumber)
        cells.push_back({table.policyNumber, SRowValue::Null(ERowValue::Text)});
    const std::size_t first = cells.size();
    for (const SLineCell& cell : lc.NullCells())
        cells.push_back(cell);
    const std::size_t marks = cells.size();
    std::vector<std::string> markNames;
    for (const std::size_t t : lc.Totals())
        markNames.push_back(TypedMarkOf(lc.Table().columns[t].column));
    for (const std::string& name : markNames)
        cells.push_back({name.c_str(), SRowValue::Null(ERowValue::Int)});
    if (service.Load(key, cells, &found) != kResultOk || !found)
        return false;
    for (std::size_t m = 0; m < markNames.size(); ++m)
        row.marks[lc.Totals()[m]] = cells[marks + m].value.number != 0;
    row.key = key;
    row.kundennr = table.copiesKundennr ? cells[0].value.text : std::string();
    row.versnummer = table.policyNumber ? cells[first - 1].value.text : std::string();
    for (std::size_t i = 0; i < lc.Size(); ++i) {
        row.read[i] = cells[first + i].value;
        row.cells[i] = Held(lc.HeldOf(i), cells[first + i].value);
    }
    return true;
}

// The window's OK: the line row service's one save, as the line frame hands it the fields.
// A line window's OK; opened from a contract editor whose line hands its premium back: lineCode and the
// contract as that editor read it. *result (when given): what the save did.
short SaveLineRow(CAppDatabase& d, const CLineCase& lc, int vtId, const SLineRow& now, const SLineRow& loaded,
                  SEditConflicts* c, SLineSaved* result = nullptr, int lineCode = 0, const SVertrag& contractRead = {})
{
    SLineSave save;
    save.vtId = vtId;
    save.key = loaded.key;
    save.kundennr = kLineKundennr;
    save.versnummer = kLineVersnummer;
    save.storedKundennr = loaded.kundennr;
    save.storedVersnummer = loaded.versnummer;
    save.columns = lc.Columns(now, loaded);
    for (const SLineSpec& column : lc.Table().columns) {
        save.updateGroups.push_back(1);
        save.inInsert.push_back(column.inInsert);
    }
    save.otherRows = lc.Others();
    save.lineCode = lineCode;
    save.contractRead = contractRead;
    SLineSaved saved;
    const short code = CLineRowService(lc.Table().table, d).Save(save, &saved);
    c->Append(saved.conflicts);
    if (result)
        *result = saved;
    return code;
}

TEST_P(RandomWorkstationsTest, LineRows)
{
    const int kdId = Kunde({.person = Person("Hans", "Kunde"), .kundennr = kLineKundennr});
    for (const SLineTable& table : LineTables()) {
        const std::string name = std::string("Zeile ") + table.table;
        if (KnownFaulty(name))
            continue;
        SCOPED_TRACE(name);
        const CLineCase lc(table);
        const int vtId = Vertrag({.kunde = kdId, .vertragsnummer = kLineVersnummer});
        if (table.other)
            Insert(table.other->table, table.otherKey, "iVtId, Beitrag", S(vtId) + ", " + S(std::lround(table.other->now)));
        SRecord<SLineRow> r{.name = name};
        for (std::size_t i = 0; i < lc.Size(); ++i) {
            if (lc.IsTotal(i))
                continue;
            r.fields.push_back({table.columns[i].column,
                                [i, &lc](SLineRow& row, Rng& g) {
                                    switch (lc.HeldOf(i)) {
                                    case EHeld::Check: row.cells[i] = SRowValue::OptionalInt(Pick(g, {0L, 1L})); break;
                                    case EHeld::Int: row.cells[i] = SRowValue::OptionalInt(Pick(g, {0L, 5L, 12L})); break;
                                    case EHeld::IntText:
                                        row.cells[i] = Chance(g, 0.25) ? SRowValue::Null(ERowValue::OptionalInt)
                                                                       : SRowValue::OptionalInt(Pick(g, {0L, 1L, 2L}));
                                        break;
                                    case EHeld::Amount:
                                        row.cells[i] = SRowValue::Double(Pick(g, {0.0, 12.34, 100.0, 55.55}));
                                        break;
                                    case EHeld::Text: row.cells[i] = SRowValue::Text(PickText(g, "SF1", "SF2")); break;
                                    case EHeld::Date:
                                        row.cells[i] = Chance(g, 0.25)
                                                           ? SRowValue::Null(ERowValue::Date)
                                                           : SRowValue::Date(Pick(g, {COleDateTime(2026, 1, 15, 0, 0, 0),
                                                                                      COleDateTime(2026, 7, 1, 0, 0, 0)}));
                                        break;
                                    case EHeld::Time:
                                        row.cells[i] = Chance(g, 0.25)
                                                           ? SRowValue::Null(ERowValue::Time)
                                                           : SRowValue::Time(Pick(g, {COleDateTime(1899, 12, 30, 8, 30, 0),
                                                                                      COleDateTime(1899, 12, 30, 17, 0, 0)}));
                                        break;
                                    }
                                },
                                [i, &lc](const SLineRow& row) { return lc.Text(row, i); }});
            for (const std::size_t t : lc.Totals())
                r.fields.back().byRule = r.fields.back().byRule || lc.IsPartOf(i, t);
        }
        // The window works a total out when its user changed one of its parts; now and then he types it.
        r.typeDerived = [&lc](SLineRow& now, const SLineRow& shown, Rng& g) {
            for (const std::size_t t : lc.Totals()) {
                now.marks[t] = shown.marks[t];
                if (lc.PartHere(t, now, shown)) {
                    now.cells[t] = lc.RuleOf(t, now.cells);
                    now.marks[t] = false; // worked out again
                }
                if (!Chance(g, 0.25))
                    continue;
                now.marks[t] = true;
                if (Chance(g, 0.3))
                    now.cells[t] = shown.cells[t]; // typed back to what it showed, after a part changed it
                else
                    now.cells[t] = lc.HeldOf(t) == EHeld::IntText ? SRowValue::OptionalInt(Pick(g, {5L, 12L}))
                                                                   : SRowValue::Double(Pick(g, {99.5, 130.0, 0.01}));
            }
        };
        // The totals with their parts after both saves, group by group (a total and the fields its rule
        // reads, nested totals with theirs): the earlier save stores what it holds; the later one nothing
        // of a group it did not change or changed only as the earlier stored it, all of it where the earlier
        // changed nothing of it, a merge where both changed different fields and neither typed a total that
        // the other changed a part of, and else nothing of it, naming its fields that are not stored. The
        // same value typed on both sides is no conflict while only one side moved its parts. In a group
        // written, a total kept as typed (by this side, or as the earlier save stored it) stays; every other
        // total is what its rule gives from the parts as stored, inner ones first (one whose rule gives
        // nothing stays as stored).
        // Beside it, after each save, the invariant itself with no exemption (invariant).
        r.expectDerived = [&lc](const SLineRow& original, const SLineRow now[2], const SLineRow loaded[2], int first,
                                const SLineRow& stored, std::vector<std::string>& conflicts) {
            const int second = 1 - first;
            const std::size_t n = lc.Size();
            const auto text = [&lc](const SLineRow& row, std::size_t i) { return lc.Text(row, i); };
            const auto ruleText = [&lc](std::size_t t, const SLineRow& row) {
                return LineText(lc.HeldOf(t), lc.RuleOf(t, row.cells));
            };
            const std::vector<std::size_t>& totals = lc.Totals();
            std::vector<std::size_t> groupOf(n);
            for (std::size_t i = 0; i < n; ++i)
                groupOf[i] = i;
            const auto join = [&groupOf](std::size_t a, std::size_t b) {
                const std::size_t from = groupOf[a], to = groupOf[b];
                for (std::size_t& g : groupOf)
                    if (g == from)
                        g = to;
            };
            for (const std::size_t t : totals)
                for (std::size_t p = 0; p < n; ++p)
                    if (lc.IsPartOf(p, t))
                        join(p, t);
            const auto inGroup = [&](std::size_t i, std::size_t g) { return groupOf[i] == g && (lc.IsTotal(i) || [&] {
                for (const std::size_t t : totals)
                    if (lc.IsPartOf(i, t))
                        return true;
                return false;
            }()); };
            std::set<std::size_t> groups;
            for (const std::size_t t : totals)
                groups.insert(groupOf[t]);
            const bool newRow = original.key < 1;
            // A side's group as its save holds it: a total its user typed as typed; else, where he changed
            // the total or a part of it, what its rule gives from the held parts, inner totals first.
            const auto held = [&](const SLineRow& now, const SLineRow& read, std::vector<bool>& typed) {
                SLineRow h = now;
                typed.assign(n, false);
                for (const std::size_t t : totals) {
                    // Typed is the window's mark: its user typed the total and no part changed there since.
                    typed[t] = now.marks[t];
                    if (typed[t])
                        continue;
                    bool changed = text(now, t) != text(read, t);
                    for (std::size_t p = 0; p < n; ++p)
                        changed = changed || (lc.IsPartOf(p, t) && text(h, p) != text(read, p));
                    h.cells[t] = changed ? lc.RuleOf(t, h.cells) : read.cells[t];
                }
                return h;
            };
            // The earlier save: a new row takes all it holds; else each group it changed, as it holds it.
            SLineRow afterFirst = original;
            std::vector<bool> typedFirst;
            const SLineRow heldFirst = newRow ? now[first] : held(now[first], loaded[first], typedFirst);
            for (const std::size_t g : groups) {
                bool changedHere = false;
                for (std::size_t i = 0; i < n; ++i)
                    changedHere = changedHere || (inGroup(i, g) && (text(heldFirst, i) != text(loaded[first], i) ||
                                                                    now[first].marks[i] != loaded[first].marks[i]));
                if (changedHere || newRow)
                    for (std::size_t i = 0; i < n; ++i)
                        if (inGroup(i, g)) {
                            afterFirst.cells[i] = heldFirst.cells[i];
                            afterFirst.marks[i] = now[first].marks[i];
                        }
            }
            for (std::size_t i = 0; i < n; ++i)
                if (newRow && !inGroup(i, groupOf[i]))
                    afterFirst.cells[i] = now[first].cells[i];

            // The later save, against what it read.
            const SLineRow& read = loaded[second];
            std::vector<bool> typedSecond;
            const SLineRow mine = held(now[second], read, typedSecond);
            SLineRow expected = afterFirst;
            for (std::size_t i = 0; i < n; ++i)
                if (!inGroup(i, groupOf[i]) && text(mine, i) != text(read, i))
                    expected.cells[i] = mine.cells[i];
            // How the later save's box names field i of a group kept out: not at all (""), surely (its column),
            // or perhaps ("?" and its column: a total typed back to the value this user read).
            const auto notStored = [&](std::size_t i, const std::vector<bool>& setMine) -> std::string {
                const std::string column = lc.Table().columns[i].column;
                if (text(mine, i) == text(afterFirst, i))
                    return "";
                if (!lc.IsTotal(i))
                    return text(mine, i) != text(read, i) ? column : "";
                if (!setMine[i])
                    return "";
                return text(mine, i) != text(read, i) ? column : "?" + column;
            };
            for (const std::size_t g : groups) {
                std::vector<bool> setMine(n, false), setTheirs(n, false);
                bool changedHere = false, changedElsewhere = false, refused = false;
                for (std::size_t i = 0; i < n; ++i) {
                    if (!inGroup(i, g))
                        continue;
                    const bool m = text(mine, i) != text(read, i), o = text(afterFirst, i) != text(read, i);
                    changedElsewhere = changedElsewhere || o;
                    // A change the earlier save stored alike is none against the row.
                    changedHere = changedHere || (!lc.IsTotal(i) && m && text(mine, i) != text(afterFirst, i));
                    if (!lc.IsTotal(i)) {
                        refused = refused || (m && o && text(mine, i) != text(afterFirst, i));
                        continue;
                    }
                    // Typed here as the window shows it; there as stored: neither what its stored parts give
                    // (where they give anything) nor as read here.
                    // Typed since the read: as the marks say, here as the window holds it, there as stored.
                    setMine[i] = typedSecond[i];
                    setTheirs[i] = afterFirst.marks[i] && (!read.marks[i] || o);
                    changedElsewhere = changedElsewhere || afterFirst.marks[i] != read.marks[i];
                }
                // Changed below total t, at any depth, on a side; against the other side: a part both
                // changed alike is no change of one against the other.
                std::function<bool(std::size_t, const SLineRow&, const std::vector<bool>&, bool)> below;
                below = [&](std::size_t t, const SLineRow& side, const std::vector<bool>& set, bool against) {
                    for (std::size_t p = 0; p < n; ++p) {
                        if (!lc.IsPartOf(p, t))
                            continue;
                        if (lc.IsTotal(p) ? set[p] || below(p, side, set, against)
                                          : text(side, p) != text(read, p) &&
                                                (!against || text(mine, p) != text(afterFirst, p)))
                            return true;
                    }
                    return false;
                };
                // A total the window shows as it read it, none of its parts changed here, is no entry of
                // this user's: typed earlier, it stays what was stored.
                for (const std::size_t t : totals)
                    if (groupOf[t] == g && setMine[t] && read.marks[t] && text(mine, t) == text(read, t) &&
                        !below(t, mine, setMine, false))
                        setMine[t] = false;
                // A total typed back to its figure is an entry all the same: its mark changes.
                for (const std::size_t t : totals)
                    if (groupOf[t] == g && setMine[t] && !afterFirst.marks[t])
                        changedHere = true;
                // A total is this user's entry where it is set here, or where he put it back to what its parts
                // give, none of them changed here; worked out from parts changed here it is theirs.
                for (const std::size_t t : totals)
                    if (groupOf[t] == g && text(mine, t) != text(afterFirst, t))
                        changedHere = changedHere || setMine[t] ||
                                      (!typedSecond[t] && text(mine, t) != text(read, t) && !below(t, mine, setMine, false));
                for (const std::size_t t : totals)
                    if (groupOf[t] == g)
                        refused = refused || (setMine[t] && setTheirs[t] && text(mine, t) != text(afterFirst, t));
                // The same value typed on both sides is no conflict; a value typed on one side alone is,
                // where the other changed a part of it, even when the other's value came out the same.
                // Typed alike, it is either side's only while one side alone moved its parts, at any depth: a
                // part below an inner total moved without moving that total still counts.
                for (const std::size_t t : totals) {
                    if (groupOf[t] != g)
                        continue;
                    if (setMine[t] && setTheirs[t] && text(mine, t) == text(afterFirst, t))
                        refused = refused || (below(t, mine, setMine, true) && below(t, afterFirst, setTheirs, true));
                    else
                        refused = refused || (setMine[t] && below(t, afterFirst, setTheirs, true)) ||
                                  (setTheirs[t] && below(t, mine, setMine, true));
                }
                if (!changedHere)
                    continue;
                if (changedElsewhere && refused) {
                    std::vector<std::string> named, elsewhere;
                    bool required = false;
                    for (std::size_t i = 0; i < n; ++i) {
                        if (!inGroup(i, g))
                            continue;
                        const std::string column = lc.Table().columns[i].column;
                        if (lc.IsTotal(i) ? setTheirs[i] : text(afterFirst, i) != text(read, i))
                            elsewhere.push_back(column);
                        if (const std::string name = notStored(i, setMine); !name.empty()) {
                            named.push_back(name);
                            required = required || name[0] != '?';
                        }
                    }
                    // Where this user's only fields not stored are totals typed back, the box may name those
                    // or the fields changed elsewhere.
                    if (!required)
                        for (const std::string& column : elsewhere)
                            if (std::find(named.begin(), named.end(), "?" + column) == named.end())
                                named.push_back("?" + column);
                    conflicts.insert(conflicts.end(), named.empty() ? elsewhere.begin() : named.begin(),
                                     named.empty() ? elsewhere.end() : named.end());
                    continue;
                }
                // Merged (or written as held where the earlier save changed nothing of it).
                const SLineRow before = expected;
                for (std::size_t i = 0; i < n; ++i)
                    if (inGroup(i, g) && !lc.IsTotal(i) && text(mine, i) != text(read, i))
                        expected.cells[i] = mine.cells[i];
                for (const std::size_t t : totals) {
                    if (groupOf[t] != g)
                        continue;
                    // Typed here (also as read, where nobody changed it since) it stays.
                    if (setMine[t] || (typedSecond[t] && afterFirst.marks[t] && text(afterFirst, t) == text(read, t))) {
                        expected.cells[t] = mine.cells[t];
                        continue;
                    }
                    if (setTheirs[t])
                        continue;
                    // Every other total is worked out from the parts as stored, also one that did not move.
                    // A rule that gives nothing leaves the total as stored: a value this side worked out from
                    // its own parts is no more the stored parts' than the other's.
                    expected.cells[t] = lc.RuleOf(t, expected.cells);
                }
                // A total kept as typed keeps the parts of a side that typed it: the same total typed on both
                // sides over different parts changed on each is the later save's conflict.
                bool apart = false;
                for (const std::size_t t : totals) {
                    if (groupOf[t] != g || !(setMine[t] || setTheirs[t]))
                        continue;
                    bool asMine = setMine[t], asTheirs = setTheirs[t];
                    for (std::size_t p = 0; p < n; ++p)
                        if (lc.IsPartOf(p, t)) {
                            asMine = asMine && text(expected, p) == text(mine, p);
                            asTheirs = asTheirs && text(expected, p) == text(afterFirst, p);
                        }
                    apart = apart || (!asMine && !asTheirs);
                }
                if (apart) {
                    for (std::size_t i = 0; i < n; ++i)
                        if (inGroup(i, g)) {
                            expected.cells[i] = before.cells[i];
                            if (const std::string name = notStored(i, setMine); !name.empty())
                                conflicts.push_back(name);
                        }
                }
            }
            std::string wrong;
            if (std::getenv("KALVOR_RANDOM_DUMP"))
                for (std::size_t i = 0; i < n; ++i)
                    std::fprintf(stderr, "%s: orig '%s'%s A '%s'/'%s'%s B '%s'/'%s'%s stored '%s'%s expected '%s'\n",
                                 lc.Table().columns[i].column, text(original, i).c_str(), original.marks[i] ? "*" : "",
                                 text(loaded[0], i).c_str(), text(now[0], i).c_str(), now[0].marks[i] ? "*" : "",
                                 text(loaded[1], i).c_str(), text(now[1], i).c_str(), now[1].marks[i] ? "*" : "",
                                 text(stored, i).c_str(), stored.marks[i] ? "*" : "", text(expected, i).c_str());
            for (std::size_t i = 0; i < n; ++i) {
                if (!inGroup(i, groupOf[i]))
                    continue;
                if (text(stored, i) != text(expected, i))
                    wrong += std::string(wrong.empty() ? "" : "; ") + lc.Table().columns[i].column + " " +
                             text(stored, i) + ", expected " + text(expected, i);
            }
            return wrong;
        };
        r.invariant = [&lc](const SLineRow& stored, const std::vector<const SLineRow*>& shown) {
            std::string wrong;
            for (const std::size_t t : lc.Totals()) {
                const std::string value = lc.Text(stored, t);
                const bool gives = lc.Gives(t, stored.cells).has_value();
                // Its parts' as stored, or marked typed.
                bool holds = (gives && value == LineText(lc.HeldOf(t), lc.RuleOf(t, stored.cells))) || stored.marks[t];
                for (const SLineRow* w : shown) {
                    bool asShown = value == lc.Text(*w, t);
                    for (std::size_t p = 0; p < lc.Size() && gives; ++p)
                        asShown = asShown && (!lc.IsPartOf(p, t) || lc.Text(stored, p) == lc.Text(*w, p));
                    holds = holds || asShown;
                }
                if (!holds)
                    wrong += std::string(wrong.empty() ? "" : "; ") + lc.Table().columns[t].column + " " + value +
                             " is neither its parts' " + LineText(lc.HeldOf(t), lc.RuleOf(t, stored.cells)) +
                             " nor a window's with its parts";
            }
            return wrong;
        };
        // As the window opens: the contract's row (the newest of several), shown; else a new one.
        r.load = [vtId, &lc](CAppDatabase& d, SLineRow& row) { return LoadLineRow(d, lc, vtId, row); };
        r.save = [vtId, &lc](CAppDatabase& d, const SLineRow& now, const SLineRow& loaded, SEditConflicts* c) {
            return SaveLineRow(d, lc, vtId, now, loaded, c);
        };
        r.reset = [&, vtId](Rng& g, std::ostream& log) {
            Exec(std::string("DELETE FROM ") + table.table);
            // Now and then the contract has no row yet: both windows may make one.
            if (Chance(g, 0.3)) {
                log << "no row yet\n";
                return;
            }
            SLineRow row = lc.NewRow();
            for (auto& f : r.fields)
                f.change(row, g);
            r.typeDerived(row, lc.NewRow(), g);
            // A total stored typed carries its mark; one not typed is what its parts give (worked out twice,
            // so that a total above a lower one follows it).
            for (const std::size_t t : lc.Totals())
                if (Chance(g, 0.7))
                    row.marks[t] = false;
            for (int pass = 0; pass < 2; ++pass)
                for (const std::size_t t : lc.Totals())
                    if (!row.marks[t])
                        row.cells[t] = lc.RuleOf(t, row.cells);
            int key = -1;
            LineCells cells;
            for (std::size_t i = 0; i < row.cells.size(); ++i)
                cells.push_back({table.columns[i].column, row.cells[i]});
            std::vector<std::string> markNames;
            for (const std::size_t t : lc.Totals())
                markNames.push_back(TypedMarkOf(table.columns[t].column));
            for (std::size_t m = 0; m < markNames.size(); ++m)
                cells.push_back({markNames[m].c_str(), SRowValue::Int(row.marks[lc.Totals()[m]] ? 1 : 0)});
            ASSERT_EQ(CLineRowService(table.table, m_a.db).Insert(vtId, kLineKundennr, kLineVersnummer, cells, &key),
                      kResultOk)
                << Describe(m_a.db);
        };
        r.rowsWrong = [&, vtId] {
            const std::string t = table.table;
            const std::string rows = Count(t + " WHERE iVtId = " + S(vtId));
            if (rows != "0" && rows != "1")
                return rows + " rows of one contract in " + t;
            const std::string orphans = Count(t + " WHERE iVtId <> " + S(vtId));
            return orphans == "0" ? std::string() : orphans + " rows of no contract";
        };
        Run(r);
        if (HasFatalFailure())
            return;
    }
}

// ---- A health contract: its net premium handed back by the line's details, and its gross ------------------

// The contract editor of a health contract with its "Details zeigen": the contract as it shows it, and the
// health row as the details showed and left it. The details hand back the sum of the contributions they
// show, which becomes the net premium unless the user types the net afterwards.
struct SHealthEditor {
    SVertrag contract{};
    SLineRow line{};
    bool details = false;  // the user ran the details (and pressed OK there)
    bool netTyped = false; // he typed the net premium (after the details, if he ran them)
    // What the editor showed at its save where its details' save changed that: the net they handed back (the
    // premium as stored after them) with the gross, and the row as stored where they were refused.
    mutable std::optional<SVertrag> shownContract{};
    mutable std::optional<SLineRow> shownLine{};
};

const SLineTable kHealthLine{"Krankheit", {{"BeitragVPAArzt", EHeld::Amount}, {"BeitragVPBKur", EHeld::Amount}}};

// The health line's premium: the plain sum of the contributions as stored, in cents.
std::string HealthSum(const CLineCase& lc, const SLineRow& line)
{
    long long cents = 0;
    for (std::size_t i = 0; i < lc.Size(); ++i)
        cents += std::stoll(lc.Text(line, i));
    return std::to_string(cents);
}

TEST_P(RandomWorkstationsTest, HealthPremium)
{
    if (KnownFaulty("Krankheit"))
        GTEST_SKIP() << "listed as known to fail";
    const int kdId = Kunde({.person = Person("Hans", "Kunde"), .kundennr = kLineKundennr});
    const int vtId = Vertrag({.kunde = kdId, .vertragsnummer = kLineVersnummer});
    const CLineCase lc(kHealthLine);
    SRecord<SHealthEditor> r{.name = "Krankheit"};
    r.conflictsPredicted = false;
    const auto contribution = [&lc](std::size_t i) {
        return SField<SHealthEditor>{lc.Table().columns[i].column,
                                     [i](SHealthEditor& e, Rng& g) {
                                         e.details = true;
                                         e.line.cells[i] = SRowValue::Double(Pick(g, {0.0, 50.0, 90.0}));
                                     },
                                     [i, &lc](const SHealthEditor& e) { return lc.Text(e.line, i); }};
    };
    r.fields = {
        contribution(0),
        contribution(1),
        {"Versicherungsbeitrag",
         [](SHealthEditor& e, Rng& g) {
             e.netTyped = true;
             e.contract.nettoGetippt = true;
             e.contract.versicherungsbeitrag = Pick(g, {0.0, 105.0, 140.0});
         },
         [](const SHealthEditor& e) { return Cents(e.contract.versicherungsbeitrag); }},
        {"Steuer", [](SHealthEditor& e, Rng& g) { e.contract.steuer = Pick(g, {0, 19}); },
         [](const SHealthEditor& e) { return S(e.contract.steuer); }},
    };
    for (auto& f : r.fields)
        f.byRule = true; // held against the invariant alone
    const auto brutto = [](const SVertrag& v) {
        return Bruttobeitrag({v.versicherungsbeitrag, v.ratenzahlungszuschlag, v.nachlass1, v.nachlass2,
                              static_cast<double>(v.steuer)});
    };
    // The editor: the details hand back the sum they show (also when the user changed nothing there); the
    // gross follows a changed part; now and then the user types the gross. The editor's marks are the stored
    // ones as read, set where its user types the value, cleared where it works the value out again.
    r.typeDerived = [&lc, brutto](SHealthEditor& now, const SHealthEditor& shown, Rng& g) {
        now.details = now.details || Chance(g, 0.2);
        if (now.details && !now.netTyped) {
            now.contract.versicherungsbeitrag = std::stod(HealthSum(lc, now.line)) / 100.0;
            now.contract.nettoGetippt = false;
        }
        if (Cents(now.contract.versicherungsbeitrag) != Cents(shown.contract.versicherungsbeitrag) ||
            now.contract.steuer != shown.contract.steuer) {
            now.contract.brutto = brutto(now.contract);
            now.contract.bruttoGetippt = false;
        }
        if (Chance(g, 0.2)) {
            now.contract.brutto = Pick(g, {130.0, 99.5});
            now.contract.bruttoGetippt = true;
        }
    };
    r.load = [vtId, &lc](CAppDatabase& d, SHealthEditor& e) {
        e = {};
        bool found = false;
        return CVertragsdatenService(d).Load(vtId, e.contract, &found) == kResultOk && found &&
               LoadLineRow(d, lc, vtId, e.line);
    };
    // The details' OK saves the health row; the editor's OK the contract, its net the line's where the
    // details handed it back and the user did not type it over.
    // The details' save holds the premium against a net or gross typed elsewhere since the editor read the
    // contract; the editor takes back the premium as that save left it.
    r.save = [vtId, &lc, brutto](CAppDatabase& d, const SHealthEditor& now, const SHealthEditor& loaded, SEditConflicts* c) {
        now.shownContract.reset();
        now.shownLine.reset();
        const bool handedBack = now.details && !now.netTyped;
        SVertrag contract = now.contract;
        SBeitragsherkunft herkunft{.bruttoGetippt = now.contract.bruttoGetippt,
                                   .nettoGetippt = now.contract.nettoGetippt};
        if (now.details) {
            SLineSaved saved;
            if (const short code = SaveLineRow(d, lc, vtId, now.line, loaded.line, c, &saved, 9, loaded.contract);
                code != kResultOk)
                return code;
            // The editor holds the line as its details left it, merged or refused.
            SLineRow stored;
            if (!LoadLineRow(d, lc, vtId, stored))
                return static_cast<short>(-97);
            now.shownLine = stored;
            const double premium = saved.premiumAfter.value_or(loaded.contract.versicherungsbeitrag);
            if (handedBack) {
                contract.versicherungsbeitrag = premium;
                if (!herkunft.bruttoGetippt)
                    contract.brutto = brutto(contract);
                now.shownContract = contract;
            }
            herkunft.nettoAusLinie = 9;
            herkunft.nettoGetippt = now.netTyped;
            herkunft.linienbeitrag = premium;
            herkunft.linieGeschrieben = saved.inserted || !saved.written.empty();
            if (herkunft.linieGeschrieben)
                herkunft.linienbeitragVorher = saved.premiumBefore;
        }
        const short code = CVertragsdatenService(d).Update(vtId, contract, loaded.contract, c, nullptr, {}, herkunft);
        if (std::getenv("KALVOR_RANDOM_DUMP"))
            std::fprintf(stderr, "save: details %d netTyped %d net %.2f (read %.2f) gross %.2f typed %d line %d %.2f before %s: %s\n",
                         now.details, now.netTyped, contract.versicherungsbeitrag, loaded.contract.versicherungsbeitrag,
                         contract.brutto, herkunft.bruttoGetippt, herkunft.nettoAusLinie, herkunft.linienbeitrag,
                         herkunft.linienbeitragVorher ? std::to_string(*herkunft.linienbeitragVorher).c_str() : "-",
                         c->Message().c_str());
        return code;
    };
    r.reset = [&, vtId](Rng& g, std::ostream& log) {
        Exec("DELETE FROM Krankheit");
        SHealthEditor e;
        ASSERT_TRUE(r.load(m_a.db, e));
        const SVertrag before = e.contract;
        e.line = lc.NewRow();
        if (Chance(g, 0.2)) {
            log << "no health row yet\n";
        } else {
            for (std::size_t i = 0; i < lc.Size(); ++i)
                e.line.cells[i] = SRowValue::Double(Pick(g, {0.0, 40.0, 50.0, 90.0}));
            LineCells cells;
            for (std::size_t i = 0; i < lc.Size(); ++i)
                cells.push_back({lc.Table().columns[i].column, e.line.cells[i]});
            int key = -1;
            ASSERT_EQ(CLineRowService("Krankheit", m_a.db).Insert(vtId, kLineKundennr, kLineVersnummer, cells, &key),
                      kResultOk)
                << Describe(m_a.db);
        }
        // The net as the line's sum, or typed; the gross as its parts give it, or typed.
        const bool netTyped = !Chance(g, 0.7);
        e.contract.versicherungsbeitrag = netTyped ? Pick(g, {0.0, 105.0}) : std::stod(HealthSum(lc, e.line)) / 100.0;
        e.contract.steuer = Pick(g, {0, 19});
        const bool grossTyped = Chance(g, 0.2);
        e.contract.brutto = grossTyped ? 130.0 : brutto(e.contract);
        ASSERT_EQ(CVertragsdatenService(m_a.db).Update(vtId, e.contract, before, nullptr, nullptr, {},
                                                       {.bruttoGetippt = true}),
                  kResultOk)
            << Describe(m_a.db);
        // The marks as the round's start has it, whatever the round before left.
        Exec("UPDATE Vertragsdaten SET VersicherungsbeitragGetippt = " + S(netTyped ? 1 : 0) +
             ", BruttoGetippt = " + S(grossTyped ? 1 : 0) + " WHERE VtId = " + S(vtId));
    };
    // The net is the line's sum of the stored contributions, or what a window showed with the
    // contributions it showed; the gross is what the stored net, surcharge, discounts and tax give, or
    // what a window showed with the parts it showed.
    r.invariant = [&lc](const SHealthEditor& stored, const std::vector<const SHealthEditor*>& shown) {
        const auto net = [](const SHealthEditor& e) { return Cents(e.contract.versicherungsbeitrag); };
        const auto gross = [](const SHealthEditor& e) { return Cents(e.contract.brutto); };
        // Typed is the stored mark: a marked value holds whatever it is, an unmarked one is its parts'.
        bool netHolds = stored.contract.nettoGetippt || net(stored) == HealthSum(lc, stored.line);
        bool grossHolds = stored.contract.bruttoGetippt || gross(stored) == GrossByHand(stored.contract);
        for (const SHealthEditor* shownBy : shown) {
            SHealthEditor window = *shownBy;
            window.contract = shownBy->shownContract.value_or(shownBy->contract);
            window.line = shownBy->shownLine.value_or(shownBy->line);
            const SHealthEditor* w = &window;
            // The net's part is the line's premium, the sum of the contributions; an editor that never ran the
            // details holds no contributions: a net typed there is typed over the net alone.
            const bool sameLine = (!w->details && w->netTyped) || HealthSum(lc, stored.line) == HealthSum(lc, w->line);
            netHolds = netHolds || (net(stored) == net(*w) && sameLine);
            const SVertrag &s = stored.contract, &v = w->contract;
            grossHolds = grossHolds || (gross(stored) == gross(*w) && net(stored) == net(*w) &&
                                        s.ratenzahlungszuschlag == v.ratenzahlungszuschlag &&
                                        Cents(s.nachlass1) == Cents(v.nachlass1) &&
                                        Cents(s.nachlass2) == Cents(v.nachlass2) && s.steuer == v.steuer);
        }
        std::string wrong;
        if (!netHolds)
            wrong += "Versicherungsbeitrag " + net(stored) + " is neither its contributions' " +
                     HealthSum(lc, stored.line) + " nor a window's with its contributions; ";
        if (!grossHolds)
            wrong += "Brutto " + gross(stored) + " is neither its parts' " + GrossByHand(stored.contract) +
                     " nor a window's with its parts";
        return wrong;
    };
    r.rowsWrong = [&, vtId] {
        const std::string rows = Count("Krankheit WHERE iVtId = " + S(vtId));
        return rows == "0" || rows == "1" ? std::string() : rows + " health rows of one contract";
    };
    Run(r);
}

// ---- A portfolio row -----------------------------------------------------------------------------------

TEST_P(RandomWorkstationsTest, Portfolio)
{
    if (KnownFaulty("Portfolio"))
        GTEST_SKIP() << "listed as known to fail";
    const int vtId = Vertrag({.vertragsnummer = "V-1"});
    const int poId = Insert("Portfolios", "iPoId", "iVtId, iFoId, Prozent", S(vtId) + ", 1, 20");
    SRecord<SPortfolioRow> r{.name = "Portfolio"};
    r.fields = {
        {"iFoId", [](SPortfolioRow& p, Rng& g) { p.iFoId = Pick(g, {0, 1, 2, 3}); }, [](const SPortfolioRow& p) { return S(p.iFoId); }},
        {"Prozent", [](SPortfolioRow& p, Rng& g) { p.prozent = Pick(g, {0, 10, 20, 50}); },
         [](const SPortfolioRow& p) { return S(p.prozent); }},
    };
    r.load = [vtId, poId](CAppDatabase& d, SPortfolioRow& p) {
        std::vector<SPortfolioRow> rows;
        if (CPortfoliosService(d).Rows(vtId, rows) != kResultOk)
            return false;
        for (const SPortfolioRow& row : rows)
            if (row.iPoId == poId) {
                p = row;
                return true;
            }
        return false;
    };
    r.save = [poId](CAppDatabase& d, const SPortfolioRow& now, const SPortfolioRow& loaded, SEditConflicts* c) {
        return CPortfoliosService(d).Update(poId, now, loaded, c);
    };
    r.reset = [&](Rng& g, std::ostream&) {
        SPortfolioRow p;
        ASSERT_TRUE(r.load(m_a.db, p));
        const SPortfolioRow before = p;
        for (auto& f : r.fields)
            f.change(p, g);
        ASSERT_EQ(CPortfoliosService(m_a.db).Update(poId, p, before, nullptr), kResultOk);
    };
    Run(r);
}

// ---- A commission record and its payouts ---------------------------------------------------------------

// The product of the contract and the values of its levels, as the commission window reads them.
constexpr double kLevelValue[] = {0.0, 1.5, 0.8}; // by level: none, first, second

SProvisionsangaben Angaben(const SProvision& p, const int levels[2])
{
    SProvisionsangaben a;
    a.produktGefunden = true;
    a.basis = p.berGrundlage;
    a.multiplikator = 12;
    a.einheit = "Prozent";
    a.dividend = 5;
    a.stornoReserve = 10;
    a.laufzeit = p.laufzeit ? std::to_string(*p.laufzeit) : "";
    a.eigeneStufe = p.hrId > 0;
    a.eigenerWert = p.hrId == levels[0] ? kLevelValue[1] : p.hrId == levels[1] ? kLevelValue[2] : 0.0;
    a.auszahlung = p.auszahlung;
    return a;
}

// The amounts of a commission as the commission window works them out, written down here on their own:
// the basis times the product's payment factor (12) and its percentage (5 %), times the term where one of 1
// or more is given; the points that amount cut to a whole number; the commission that amount times the
// value of the record's level (1 without a level); the reserve its 10 %; the net the rest. In cents: gross,
// reserve, net; and the points.
struct SCommissionByHand {
    std::string gross, reserve, net;
    long points = 0;
};
SCommissionByHand CommissionByHand(const SProvision& p, const int levels[2])
{
    double b = 12 * p.berGrundlage;
    b = b * 5 * 0.01;
    const double amount = p.laufzeit && *p.laufzeit >= 1 ? *p.laufzeit * b : b;
    const double value = p.hrId == levels[0] ? kLevelValue[1] : p.hrId == levels[1] ? kLevelValue[2] : 1.0;
    const double commission = amount * value;
    const double reserve = commission * 10 * 0.01;
    // The net is what the gross leaves beside the reserve, in whole cents, so that the three add up.
    const std::string gross = Cents(commission), kept = Cents(reserve);
    return {gross, kept, std::to_string(std::stoll(gross) - std::stoll(kept)), static_cast<long>(amount)};
}

TEST_P(RandomWorkstationsTest, Commission)
{
    if (KnownFaulty("Provision"))
        GTEST_SKIP() << "listed as known to fail";
    const int levels[2] = {Insert("Hierarchien", "HrId", "Bezeichnung", "'Agent'"),
                           Insert("Hierarchien", "HrId", "Bezeichnung", "'Direktor'")};
    const int produkt = Produkt({.produkt = "P", .provision = "Prozent", .dividend = 5, .multiplikator = 12, .stornoReserve = 10});
    Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(levels[0]) + ", " + S(produkt) + ", 1.5");
    Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(levels[1]) + ", " + S(produkt) + ", 0.8");
    const int betreuer = Betreuer({.hierarchie = levels[0], .name = "Roth"});
    const int vtId = Vertrag({.vertragsnummer = "V-1", .produkt = produkt, .betreuer = betreuer});
    const int pvId = Provision({.vertrag = vtId, .betreuer = betreuer, .hierarchie = levels[0]});

    SRecord<SProvision> r{.name = "Provision"};
    // The calculation: level, basis and term as the user chooses them, the amounts as the window works
    // them out; saved as one.
    const auto calculation = [levels](SProvision& p, Rng& g) {
        p.hrId = Pick(g, {-1, levels[0], levels[1]});
        p.berGrundlage = Pick(g, {0.0, 80.0, 100.0, 250.5});
        p.laufzeit = Pick<std::optional<long>>(g, {std::nullopt, 1L, 3L, 5L});
        const SProvisionsbetraege b = BerechneProvision(Angaben(p, levels));
        p.provBrutto = b.brutto;
        p.stornoReserve = b.reserve;
        p.provNetto = b.netto;
        p.punkte = b.punkte;
    };
    const auto level = [](const SProvision& p) { return S(p.hrId > 0 ? p.hrId : -1); };
    const auto optional = [](const std::optional<long>& v) { return v ? S(*v) : std::string(); };
    r.fields = {
        {"HrId", calculation, level, 1},
        {"BerGrundlage", calculation, [](const SProvision& p) { return Cents(p.berGrundlage); }, 1},
        {"Laufzeit", calculation, [optional](const SProvision& p) { return optional(p.laufzeit); }, 1},
        {"ProvBrutto", calculation, [](const SProvision& p) { return Cents(p.provBrutto); }, 1, true, 1, true},
        {"StornoReserve", calculation, [](const SProvision& p) { return Cents(p.stornoReserve); }, 1, true, 1, true},
        {"ProvNetto", calculation, [](const SProvision& p) { return Cents(p.provNetto); }, 1, true, 1, true},
        {"Punkte", calculation, [optional](const SProvision& p) { return optional(p.punkte); }, 1, true, 1, true},
        {"Abschluss", [](SProvision& p, Rng& g) { p.abschluss = PickDate(g); }, [](const SProvision& p) { return Day(p.abschluss); }},
        {"abgerechnet", [](SProvision& p, Rng& g) { p.abgerechnet = PickDate(g); },
         [](const SProvision& p) { return Day(p.abgerechnet); }},
        {"Art", [](SProvision& p, Rng& g) { p.art = PickText(g, "Sach", "Leben"); }, [](const SProvision& p) { return p.art; }},
    };
    // The points are shown nowhere: they are named by the gross commission they go with, and not beside it.
    r.nameConflicts = [](std::vector<std::string>& columns) {
        if (std::find(columns.begin(), columns.end(), "ProvBrutto") != columns.end())
            columns.erase(std::remove(columns.begin(), columns.end(), "Punkte"), columns.end());
    };
    r.derivedWrong = [levels](const SProvision& p) {
        std::string wrong;
        const SCommissionByHand b = CommissionByHand(p, levels);
        if (Cents(p.provBrutto) != b.gross || Cents(p.stornoReserve) != b.reserve || Cents(p.provNetto) != b.net ||
            p.punkte != std::optional<long>(b.points))
            wrong += "amounts " + Cents(p.provBrutto) + "/" + Cents(p.stornoReserve) + "/" + Cents(p.provNetto) +
                     " cents, level, basis and term give " + b.gross + "/" + b.reserve + "/" + b.net + "; ";
        // The open amount: the gross commission less what has been paid out.
        const long long open = std::llround(CentAmount(p.provBrutto) * 100) - std::llround(CentAmount(p.auszahlung) * 100);
        if (Cents(p.restBetrag) != std::to_string(open))
            wrong += "open " + Cents(p.restBetrag) + " cents of gross " + Cents(p.provBrutto) + " and paid " +
                     Cents(p.auszahlung);
        return wrong;
    };
    r.invariant = [&r](const SProvision& stored, const std::vector<const SProvision*>&) { return r.derivedWrong(stored); };
    r.load = [pvId](CAppDatabase& d, SProvision& p) {
        bool found = false;
        p = {};
        return CProvisionenService(d).Load(pvId, p, &found) == kResultOk && found;
    };
    r.save = [pvId](CAppDatabase& d, const SProvision& now, const SProvision& loaded, SEditConflicts* c) {
        SProvision stored;
        return CProvisionenService(d).Update(pvId, now, loaded, c, &stored);
    };
    r.reset = [&](Rng& g, std::ostream&) {
        SProvision p;
        ASSERT_TRUE(r.load(m_a.db, p));
        const SProvision before = p;
        calculation(p, g);
        for (std::size_t f = 7; f < r.fields.size(); ++f)
            r.fields[f].change(p, g);
        p.auszahlung = Pick(g, {0.0, 20.0});
        SEditConflicts none;
        ASSERT_EQ(CProvisionenService(m_a.db).Update(pvId, p, before, &none), kResultOk) << Describe(m_a.db);
    };
    // Payouts booked by either window before the saves, in a random order; each window then shows the paid
    // total its booking stored. Starting anew (0) takes back only what the window shows.
    double paid = 0.0;
    r.between = [&, pvId](Rng& g, SWorkstation ws[2], SProvision loaded[2], std::ostream& log) {
        paid = loaded[0].auszahlung;
        std::string wrong;
        const int start = Chance(g, 0.5) ? 0 : 1;
        for (int step = 0; step < 2; ++step) {
            const int w = (start + step) % 2;
            const int what = Pick(g, {0, 0, 1, 1, 2});
            if (what == 0)
                continue;
            CProvisionenService service(*ws[w].db);
            SProvision stored;
            SEditConflicts conflicts;
            short code;
            bool expectConflict = false;
            if (what == 1) {
                const double amount = Pick(g, {10.0, 25.5, 40.0});
                log << ws[w].name << " books " << amount << "\n";
                code = service.BookAuszahlung(pvId, amount, &stored);
                paid = CentTotal({paid, amount});
            } else {
                log << ws[w].name << " starts the payouts anew, showing " << loaded[w].auszahlung << "\n";
                code = service.ResetAuszahlung(pvId, loaded[w].auszahlung, &conflicts, &stored);
                expectConflict = Cents(paid) != Cents(loaded[w].auszahlung);
                if (!expectConflict)
                    paid = 0.0;
            }
            if (code != kResultOk)
                wrong += std::string(ws[w].name) + "'s payout returned " + std::to_string(code) + "; ";
            if (conflicts.Empty() == expectConflict)
                wrong += std::string(ws[w].name) + (expectConflict ? " was not told" : " was told") +
                         " that another workstation booked; ";
            loaded[w].auszahlung = stored.auszahlung;
            loaded[w].restBetrag = stored.restBetrag;
        }
        return wrong;
    };
    r.afterRound = [&](const SProvision& p) {
        return Cents(p.auszahlung) == Cents(paid) ? std::string()
                                                  : "paid " + Cents(p.auszahlung) + " cents, the payouts give " + Cents(paid);
    };
    Run(r);
}

// ---- An entry of the outgoing mail ---------------------------------------------------------------------

TEST_P(RandomWorkstationsTest, OutgoingMail)
{
    if (KnownFaulty("Postausgang"))
        GTEST_SKIP() << "listed as known to fail";
    // The addresses an entry may name: a link is stored only to an address that is there.
    const int firstAddress = Adresse("'Postweg 7', 'D', '12345', 'Ort'");
    const int secondAddress = Adresse("'Postweg 8', 'D', '12345', 'Ort'");
    const int kdIn = Insert("Kundeninfo", "KdIn", "KundenNr, id, Stichwort, Ausgang",
                            "'4711', " + S(firstAddress) + ", 'Alt', '2026-03-01 00:00:00'");
    SRecord<SPostausgang> r{.name = "Postausgang"};
    // A key of none is stored as 0 or -1; both read as none.
    const auto key = [](int SPostausgang::*member) {
        return std::make_pair([member](SPostausgang& p, Rng& g) { p.*member = Pick(g, {0, 7, 8}); },
                              [member](const SPostausgang& p) { return S(p.*member > 0 ? p.*member : 0); });
    };
    const auto field = [](const char* column, auto pair) {
        return SField<SPostausgang>{column, pair.first, pair.second};
    };
    r.fields = {
        {"id", [=](SPostausgang& p, Rng& g) { p.id = Pick(g, {0, firstAddress, secondAddress}); },
         [](const SPostausgang& p) { return S(p.id > 0 ? p.id : 0); }},
        field("pid", key(&SPostausgang::pid)),
        field("fid", key(&SPostausgang::fid)),
        field("wid", key(&SPostausgang::wid)),
        {"KundenNr", [](SPostausgang& p, Rng& g) { p.kundennr = PickText(g, "4711", "4712"); },
         [](const SPostausgang& p) { return p.kundennr; }},
        {"Stichwort", [](SPostausgang& p, Rng& g) { p.stichwort = PickText(g, "Alt", "Antrag"); },
         [](const SPostausgang& p) { return p.stichwort; }},
        {"Bemerkung", [](SPostausgang& p, Rng& g) { p.bemerkung = PickText(g, "per Fax", "Einschreiben"); },
         [](const SPostausgang& p) { return p.bemerkung; }},
        {"Ausgang", [](SPostausgang& p, Rng& g) { p.ausgang = PickDate(g); }, [](const SPostausgang& p) { return Day(p.ausgang); }},
    };
    r.load = [kdIn](CAppDatabase& d, SPostausgang& p) {
        bool found = false;
        p = {};
        return CPostausgangService(d).Load(kdIn, p, &found) == kResultOk && found;
    };
    r.save = [kdIn](CAppDatabase& d, const SPostausgang& now, const SPostausgang& loaded, SEditConflicts* c) {
        return CPostausgangService(d).Update(kdIn, now, &loaded, c);
    };
    r.reset = [&, kdIn](Rng& g, std::ostream&) {
        SPostausgang p;
        for (auto& f : r.fields)
            f.change(p, g);
        ASSERT_EQ(CPostausgangService(m_a.db).Update(kdIn, p, nullptr), kResultOk);
    };
    Run(r);
}

// ---- A resubmission ------------------------------------------------------------------------------------

TEST_P(RandomWorkstationsTest, Resubmission)
{
    if (KnownFaulty("Wiedervorlage"))
        GTEST_SKIP() << "listed as known to fail";
    const int wdId = Insert("Wiedervorlagen", "WdId", "KdId, StWort, ErledigenBis", "'4711', 'Alt', '2026-03-01 00:00:00'");
    SRecord<SWiedervorlage> r{.name = "Wiedervorlage"};
    r.fields = {
        {"KdId", [](SWiedervorlage& w, Rng& g) { w.kdId = PickText(g, "4711", "4712"); }, [](const SWiedervorlage& w) { return w.kdId; }},
        {"StWort", [](SWiedervorlage& w, Rng& g) { w.stWort = PickText(g, "Alt", "Termin"); },
         [](const SWiedervorlage& w) { return w.stWort; }},
        {"Notiz", [](SWiedervorlage& w, Rng& g) { w.notiz = PickText(g, "anrufen", "Unterlagen"); },
         [](const SWiedervorlage& w) { return w.notiz; }},
        {"Vertragsnr", [](SWiedervorlage& w, Rng& g) { w.vertragsnr = PickText(g, "V-1", "V-2"); },
         [](const SWiedervorlage& w) { return w.vertragsnr; }},
        {"pid", [](SWiedervorlage& w, Rng& g) { w.pid = Pick(g, {0, 7, 8}); }, [](const SWiedervorlage& w) { return S(w.pid); }},
        {"Fid", [](SWiedervorlage& w, Rng& g) { w.fid = Pick(g, {0, 7, 8}); }, [](const SWiedervorlage& w) { return S(w.fid); }},
        {"BeId", [](SWiedervorlage& w, Rng& g) { w.beId = Pick(g, {0, 1, 2}); }, [](const SWiedervorlage& w) { return S(w.beId); }},
        {"ErledigenBis", [](SWiedervorlage& w, Rng& g) { w.erledigenBis = PickDate(g); },
         [](const SWiedervorlage& w) { return Day(w.erledigenBis); }},
        {"ErledigtAm", [](SWiedervorlage& w, Rng& g) { w.erledigtAm = Chance(g, 0.5) ? NichtErledigt() : PickDate(g); },
         [](const SWiedervorlage& w) { return Day(w.erledigtAm); }},
    };
    r.load = [wdId](CAppDatabase& d, SWiedervorlage& w) {
        bool found = false;
        w = {};
        return CWiedervorlagenService(d).Load(wdId, w, &found) == kResultOk && found;
    };
    r.save = [wdId](CAppDatabase& d, const SWiedervorlage& now, const SWiedervorlage& loaded, SEditConflicts* c) {
        return CWiedervorlagenService(d).Update(wdId, now, &loaded, nullptr, c);
    };
    r.reset = [&, wdId](Rng& g, std::ostream&) {
        SWiedervorlage w;
        for (auto& f : r.fields)
            f.change(w, g);
        ASSERT_EQ(CWiedervorlagenService(m_a.db).Update(wdId, w, nullptr), kResultOk);
    };
    Run(r);
}

KALVOR_INSTANTIATE_ENGINES(RandomWorkstationsTest);

} // namespace
