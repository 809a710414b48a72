/*
 * Holds the table of rules by which the totals of the contract line tables are worked out, one
 * list per table, keyed by the table's name. A rule names the total's column, its parts in the
 * same row and its parts in other rows, and carries a function that reads a row's values and
 * returns the total without storing anything. Most of these functions copy columns into a value
 * struct or an argument list and leave the arithmetic to the domain functions. The table is built
 * once, at the first lookup through LineTotalRules, and is only read afterwards. Each rule passes
 * through MakeLineTotalRule, which ties the function to the names it was declared with.
 */
#include "kalvor/data/LineTotalRules.h"

#include "kalvor/domain/HaftpflichtWerte.h"
#include "kalvor/domain/HausratWerte.h"
#include "kalvor/domain/LineTotals.h"
#include "kalvor/domain/Totals.h"
#include "kalvor/domain/WohngebaeudeWerte.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

// The rates (whole numbers) the household's total rate adds up, with the total rate itself: it stays where
// the rates sum to 0 or less.
SHausratWerte HausratRatesOf(const CLineRuleRow& row)
{
    // A rate without a number becomes the empty text and not "0", so that RecalcBeitragssatz still
    // sees the difference between a missing rate and a rate of 0.
    const auto rate = [&row](const char* column) {
        const std::optional<long> number = row.OptionalInt(column);
        return number ? std::to_string(*number) : std::string();
    };
    SHausratWerte werte;
    werte.tarifSatz = rate("TarifSatz");
    werte.wertSatz = rate("WertSatz");
    werte.fahrradSatz = rate("FahrradSatz");
    werte.seniorSatz = rate("SeniorSatz");
    werte.schlossSatz = rate("SchlossSatz");
    werte.uverzichtSatz = rate("UverzichtSatz");
    // The total goes in beside its own parts because the rule hands it back when the rates do not
    // replace it: with a stored 85 and rates that sum to 0, "85" goes in and 85 comes out. The
    // value arrives as a double and is rounded to a whole number before it becomes text.
    werte.gesamtSatz = std::to_string(std::lround(row.Double("GesamtSatz")));
    return werte;
}

// The premiums the household's total premium adds up, the natural-hazard add-on's among them.
SHausratWerte HausratPremiumsOf(const CLineRuleRow& row)
{
    SHausratWerte werte;
    werte.mobiliarBeitrag = row.Double("MobiliarBeitrag");
    werte.kunstGlasBeitrag = row.Double("KunstGlasBeitrag");
    werte.hausratBeitrag = row.Double("HausratBeitrag");
    werte.glasBeitrag = row.Double("GlasBeitrag");
    // "Elementar.Beitrag" is no column of the Hausrat row but the name under which the rule
    // declares its part from the other row; both spellings must stay the same.
    werte.elementar = row.Double("Elementar.Beitrag");
    return werte;
}

// Adds the named columns of one person through UnfallPersonSumme. The caller passes the same list
// that it declares as the rule's parts.
double Sum(const CLineRuleRow& row, const std::vector<std::string>& columns)
{
    std::vector<double> values;
    for (const std::string& column : columns)
        values.push_back(row.Double(column));
    return UnfallPersonSumme(values);
}

// Within a table a total that is itself a part of another stands before it: ZwischenBeitrag before
// GesamtPraemie, Summe1 to Summe4 before the overall premium. Walking a list from front to back
// thus meets the inner totals first; keep that order when adding a rule. This runs while the
// static map in LineTotalRules is being initialised, so nothing called from here may call
// LineTotalRules or FindLineTotalRule.
std::map<std::string, std::vector<SLineTotalRule>> MakeRules()
{
    std::map<std::string, std::vector<SLineTotalRule>> rules;
    rules["Hausrat"] = {
        MakeLineTotalRule("Hausrat", "GesamtSatz",
                          {"TarifSatz", "WertSatz", "FahrradSatz", "SeniorSatz", "SchlossSatz", "UverzichtSatz"}, {},
                          [](const CLineRuleRow& row) {
                              // Only a sum above 0 replaces the total rate (RecalcBeitragssatz).
                              SHausratWerte werte = HausratRatesOf(row);
                              ::RecalcBeitragssatz(werte);
                              // The struct keeps the rate as text, while a rule returns an amount;
                              // a whole-number rate of "85" becomes 85.0.
                              return static_cast<double>(std::strtol(werte.gesamtSatz.c_str(), nullptr, 10));
                          }),
        MakeLineTotalRule("Hausrat", "GesamtPraemie",
                          {"MobiliarBeitrag", "KunstGlasBeitrag", "HausratBeitrag", "GlasBeitrag"},
                          {{"Elementar.Beitrag", "Elementar", "Beitrag"}}, [](const CLineRuleRow& row) {
                              SHausratWerte werte = HausratPremiumsOf(row);
                              ::RecalcPraemie(werte);
                              return werte.gesamtPraemie;
                          }),
    };
    rules["Wohngebaeude"] = {
        // The basic premium of the protection: the living area times the rate per square metre.
        MakeLineTotalRule("Wohngebaeude", "ZwischenBeitrag", {"Hausqm", "GrundBeitrag"}, {},
                          [](const CLineRuleRow& row) {
                              // The struct is made anew for each call and filled only with the two
                              // inputs of this calculation, so nothing carries over from one row
                              // to the next.
                              SWohngebaeude w;
                              w.hausqm = row.Double("Hausqm");
                              w.grundBeitrag = row.Double("GrundBeitrag");
                              wohngebaeude::CalcZwischenBeitrag(w);
                              return w.zwischenBeitrag;
                          }),
        MakeLineTotalRule("Wohngebaeude", "GesamtPraemie",
                          {"AbleitungBeitrag", "ZwischenBeitrag", "ZuleitungBeitrag", "PoolBeitrag", "GarageBeitrag",
                           "ElementarBeitrag"},
                          {{"Elementar.Beitrag", "Elementar", "Beitrag"}}, [](const CLineRuleRow& row) {
                              SWohngebaeude w;
                              w.ableitungBeitrag = row.Double("AbleitungBeitrag");
                              w.zwischenBeitrag = row.Double("ZwischenBeitrag");
                              w.zuleitungBeitrag = row.Double("ZuleitungBeitrag");
                              w.poolBeitrag = row.Double("PoolBeitrag");
                              w.garageBeitrag = row.Double("GarageBeitrag");
                              w.elementarBeitrag = row.Double("ElementarBeitrag");
                              // Two premiums with similar names meet here: ElementarBeitrag is a
                              // column of the Wohngebaeude row itself, Elementar.Beitrag the part
                              // from the other table's row, which goes into erweiterterBeitrag.
                              w.erweiterterBeitrag = row.Double("Elementar.Beitrag");
                              wohngebaeude::RecalcPraemie(w);
                              return w.gesamtPraemie;
                          }),
    };
    rules["Haftpflicht"] = {
        MakeLineTotalRule("Haftpflicht", "GesamtBeitrag",
                          {"ZuWohBeitrag", "ZuPersBeitrag", "ZuKeyBeitrag", "ZuFoBeitrag", "WasserBeitrag",
                           "TierBeitrag", "SingBeitrag", "SenBeitrag", "JunBeitrag", "GrundBeitrag", "FaStBeitrag",
                           "FaBeitrag"},
                          {}, [](const CLineRuleRow& row) {
                              // The parts list above and these assignments name the same twelve
                              // columns. A further premium has to be added to both, and to what
                              // SumOfPremiums adds, or the declared parts and the sum drift apart.
                              SHaftpflichtWerte p;
                              p.zuWohBeitrag = row.Double("ZuWohBeitrag");
                              p.zuPersBeitrag = row.Double("ZuPersBeitrag");
                              p.zuKeyBeitrag = row.Double("ZuKeyBeitrag");
                              p.zuFoBeitrag = row.Double("ZuFoBeitrag");
                              p.wasserBeitrag = row.Double("WasserBeitrag");
                              p.tierBeitrag = row.Double("TierBeitrag");
                              p.singBeitrag = row.Double("SingBeitrag");
                              p.senBeitrag = row.Double("SenBeitrag");
                              p.junBeitrag = row.Double("JunBeitrag");
                              p.grundBeitrag = row.Double("GrundBeitrag");
                              p.faStBeitrag = row.Double("FaStBeitrag");
                              p.faBeitrag = row.Double("FaBeitrag");
                              return haftpflicht::SumOfPremiums(p);
                          }),
    };
    rules["KFZ_Vertrag"] = {
        MakeLineTotalRule("KFZ_Vertrag", "Gesamtbeitrag", {"Beitrag1", "Beitrag2", "Beitrag3", "Beitrag4"}, {},
                          [](const CLineRuleRow& row) {
                              return KfzGesamtbeitrag(row.Double("Beitrag1"), row.Double("Beitrag2"),
                                                      row.Double("Beitrag3"), row.Double("Beitrag4"));
                          }),
    };
    // Accident: each person's total of his premiums ("Euro" columns), and the total premium of all of them.
    const char* const stems[] = {"Progression", "Gefahr", "Invaliditaet", "Tod", "Unfall", "Krankenhaus",
                                 "Tagegeld", "Uebergang", "Kosmetik"};
    // The rule keeps the pointer to its total's name and not a copy, so the names have to outlive
    // the rules; string literals do, the text of a local std::string would not.
    static const char* const summen[4] = {"Summe1", "Summe2", "Summe3", "Summe4"};
    std::vector<SLineTotalRule> unfall;
    for (int n = 0; n < 4; ++n) {
        // The column names are put together from stem, person number and "Euro": n = 0 with "Tod"
        // gives "Tod1Euro". Nine stems for four persons make 36 premium columns, nine to each
        // SummeN.
        std::vector<std::string> premiums;
        for (const char* stem : stems)
            premiums.push_back(std::string(stem) + std::to_string(n + 1) + "Euro");
        // The lambda captures the list by value because the rule lives on after this pass of the
        // loop has destroyed it. Parts and sum come from the one list and so cannot differ.
        unfall.push_back(MakeLineTotalRule("Unfall", summen[n], premiums, {},
                                           [premiums](const CLineRuleRow& row) { return Sum(row, premiums); }));
    }
    // The overall premium adds the persons' totals as stored, a total typed by hand too.
    unfall.push_back(MakeLineTotalRule("Unfall", "GesamtPraemie", {"Summe1", "Summe2", "Summe3", "Summe4"}, {},
                                       [](const CLineRuleRow& row) {
                                           // Only the four sums are read, not the premiums below
                                           // them: if Summe1 is stored as 100 while its premiums
                                           // add up to 90, 100 goes into the overall premium.
                                           const double sums[] = {row.Double("Summe1"), row.Double("Summe2"),
                                                                  row.Double("Summe3"), row.Double("Summe4")};
                                           return UnfallGesamtPraemie(sums);
                                       }));
    rules["Unfall"] = unfall;
    rules["ZusatzVers"] = {
        MakeLineTotalRule("ZusatzVers", "GesamtBeitrag", {"UZVBeitrag", "RisikoBeitrag", "BuzBeitrag"}, {},
                          [](const CLineRuleRow& row) {
                              return ZusatzGesamtbeitrag(row.Double("UZVBeitrag"), row.Double("RisikoBeitrag"),
                                                         row.Double("BuzBeitrag"));
                          }),
    };
    // Unlike the Elementar parts, the tariff's part gives nullptr in place of a table name, so
    // this rule alone does not tell which table the premium lies in. The rule reads it under the
    // name kLebenTarifBeitrag.
    rules["Leben"] = {
        MakeLineTotalRule("Leben", "GesamtBeitrag", {"BeitragZusatz"}, {{kLebenTarifBeitrag, nullptr, "Beitrag"}},
                          [](const CLineRuleRow& row) {
                              return LebenGesamtbeitrag(row.Double("BeitragZusatz"), row.Double(kLebenTarifBeitrag));
                          }),
    };
    // Health keeps no total of its own: its premium, which the contract's net follows, is the sum of its
    // persons' contributions.
    rules["Krankheit"] = {
        MakeLineTotalRule("Krankheit", kKrankheitBeitragssumme, KrankheitBeitraege(), {},
                          [](const CLineRuleRow& row) {
                              // The same function supplies the declared parts and the columns
                              // added here, so a benefit added to KrankheitBeitraege reaches both.
                              std::vector<double> amounts;
                              for (const std::string& column : KrankheitBeitraege())
                                  amounts.push_back(row.Double(column));
                              return CentTotal(amounts);
                          }),
    };
    return rules;
}

} // namespace

// The names are built as "Beitrag", person, benefit, from "BeitragVPAArzt" to "BeitragVPBKur":
// eight for VPA, then eight for VPB. The list is made at the first call and lives until the
// program ends, so the reference may be kept.
const std::vector<std::string>& KrankheitBeitraege()
{
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> made;
        for (const char* person : {"VPA", "VPB"})
            for (const char* benefit :
                 {"Arzt", "Zahnarzt", "Krankenh", "Tagegeld", "PflegePfl", "PflegeZus", "KHTagegeld", "Kur"})
                made.push_back(std::string("Beitrag") + person + benefit);
        return made;
    }();
    return columns;
}

// The name is compared exactly, upper and lower case included, and must not be null. A table
// without rules is no error: the caller gets an empty list and its loop does nothing. The returned
// reference stays valid for the rest of the program, since neither the map nor the empty list
// changes after it is made.
const std::vector<SLineTotalRule>& LineTotalRules(const char* table)
{
    static const std::map<std::string, std::vector<SLineTotalRule>> rules = MakeRules();
    static const std::vector<SLineTotalRule> none;
    const auto at = rules.find(table);
    return at == rules.end() ? none : at->second;
}

// Gives nullptr both for a table without rules and for a column that is no total of its table, so
// the caller has to check the result. A found pointer leads into the static list and need not be
// released.
const SLineTotalRule* FindLineTotalRule(const char* table, const char* column)
{
    for (const SLineTotalRule& rule : LineTotalRules(table))
        if (std::strcmp(rule.column, column) == 0)
            return &rule;
    return nullptr;
}

SLineTotalRule MakeLineTotalRule(const char* table, const char* column, std::vector<std::string> parts,
                                 std::vector<SLineOtherPart> otherRows,
                                 std::function<double(const CLineRuleRow& row)> rule)
{
    // The copy has to be taken before parts is moved into the rule further down; afterwards the
    // list would be left without the names.
    std::vector<std::string> named = parts;
    for (const SLineOtherPart& part : otherRows)
        named.emplace_back(part.name);
    // The total's own column is among the names because a rule may read it back, as the
    // household's total rate does.
    named.emplace_back(column);
    SLineTotalRule made{column, std::move(parts), std::move(otherRows)};
    // The wrapper turns a rule over a CLineRuleRow into one over plain CRowValues: at each call
    // Named gets the declared names and an owner such as "Hausrat.GesamtSatz". A column that a
    // rule reads therefore belongs in its parts or other-row parts. Names, owner and rule are held
    // by the lambda itself, so they do not depend on this call's arguments.
    made.rule = [owner = std::string(table) + "." + column, named = std::move(named),
                 rule = std::move(rule)](const CRowValues& row) { return rule(row.Named(named, owner)); };
    return made;
}
