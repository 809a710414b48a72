#include "kalvor/data/LineTotalRules.h"

#include "kalvor/domain/HaftpflichtWerte.h"
#include "kalvor/domain/HausratWerte.h"
#include "kalvor/domain/LineTotals.h"
#include "kalvor/domain/WohngebaeudeWerte.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

// What the household totals read of a row: the rates (whole numbers) with the total rate, the premiums and
// the natural-hazard add-on's premium.
SHausratWerte HausratOf(const CRowValues& row)
{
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
    werte.gesamtSatz = std::to_string(std::lround(row.Double("GesamtSatz")));
    werte.mobiliarBeitrag = row.Double("MobiliarBeitrag");
    werte.kunstGlasBeitrag = row.Double("KunstGlasBeitrag");
    werte.hausratBeitrag = row.Double("HausratBeitrag");
    werte.glasBeitrag = row.Double("GlasBeitrag");
    werte.elementar = row.Double("Elementar.Beitrag");
    return werte;
}

double Sum(const CRowValues& row, const std::vector<std::string>& columns)
{
    std::vector<double> values;
    for (const std::string& column : columns)
        values.push_back(row.Double(column));
    return UnfallPersonSumme(values);
}

std::map<std::string, std::vector<SLineTotalRule>> MakeRules()
{
    std::map<std::string, std::vector<SLineTotalRule>> rules;
    rules["Hausrat"] = {
        {"GesamtSatz",
         {"TarifSatz", "WertSatz", "FahrradSatz", "SeniorSatz", "SchlossSatz", "UverzichtSatz"},
         {},
         [](const CRowValues& row) {
             // Only a sum above 0 replaces the total rate (RecalcBeitragssatz).
             SHausratWerte werte = HausratOf(row);
             ::RecalcBeitragssatz(werte);
             return static_cast<double>(std::strtol(werte.gesamtSatz.c_str(), nullptr, 10));
         }},
        {"GesamtPraemie",
         {"MobiliarBeitrag", "KunstGlasBeitrag", "HausratBeitrag", "GlasBeitrag"},
         {{"Elementar.Beitrag", "Elementar", "Beitrag"}},
         [](const CRowValues& row) {
             SHausratWerte werte = HausratOf(row);
             ::RecalcPraemie(werte);
             return werte.gesamtPraemie;
         }},
    };
    rules["Wohngebaeude"] = {
        // The basic premium of the protection: the living area times the rate per square metre.
        {"ZwischenBeitrag",
         {"Hausqm", "GrundBeitrag"},
         {},
         [](const CRowValues& row) {
             SWohngebaeude w;
             w.hausqm = row.Double("Hausqm");
             w.grundBeitrag = row.Double("GrundBeitrag");
             wohngebaeude::CalcZwischenBeitrag(w);
             return w.zwischenBeitrag;
         }},
        {"GesamtPraemie",
         {"AbleitungBeitrag", "ZwischenBeitrag", "ZuleitungBeitrag", "PoolBeitrag", "GarageBeitrag", "ElementarBeitrag"},
         {{"Elementar.Beitrag", "Elementar", "Beitrag"}},
         [](const CRowValues& row) {
             SWohngebaeude w;
             w.ableitungBeitrag = row.Double("AbleitungBeitrag");
             w.zwischenBeitrag = row.Double("ZwischenBeitrag");
             w.zuleitungBeitrag = row.Double("ZuleitungBeitrag");
             w.poolBeitrag = row.Double("PoolBeitrag");
             w.garageBeitrag = row.Double("GarageBeitrag");
             w.elementarBeitrag = row.Double("ElementarBeitrag");
             w.erweiterterBeitrag = row.Double("Elementar.Beitrag");
             wohngebaeude::RecalcPraemie(w);
             return w.gesamtPraemie;
         }},
    };
    rules["Haftpflicht"] = {
        {"GesamtBeitrag",
         {"ZuWohBeitrag", "ZuPersBeitrag", "ZuKeyBeitrag", "ZuFoBeitrag", "WasserBeitrag", "TierBeitrag",
          "SingBeitrag", "SenBeitrag", "JunBeitrag", "GrundBeitrag", "FaStBeitrag", "FaBeitrag"},
         {},
         [](const CRowValues& row) {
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
         }},
    };
    rules["KFZ_Vertrag"] = {
        {"Gesamtbeitrag",
         {"Beitrag1", "Beitrag2", "Beitrag3", "Beitrag4"},
         {},
         [](const CRowValues& row) {
             return KfzGesamtbeitrag(row.Double("Beitrag1"), row.Double("Beitrag2"), row.Double("Beitrag3"),
                                     row.Double("Beitrag4"));
         }},
    };
    // Accident: each person's total of his premiums ("Euro" columns), and the total premium of all of them.
    const char* const stems[] = {"Progression", "Gefahr", "Invaliditaet", "Tod", "Unfall", "Krankenhaus",
                                 "Tagegeld", "Uebergang", "Kosmetik"};
    std::vector<std::string> persons[4];
    std::vector<SLineTotalRule> unfall;
    for (int n = 0; n < 4; ++n) {
        for (const char* stem : stems)
            persons[n].push_back(std::string(stem) + std::to_string(n + 1) + "Euro");
    }
    for (int n = 0; n < 4; ++n)
        unfall.push_back({nullptr, persons[n], {}, [premiums = persons[n]](const CRowValues& row) {
                              return Sum(row, premiums);
                          }});
    static const std::string summen[4] = {"Summe1", "Summe2", "Summe3", "Summe4"};
    for (int n = 0; n < 4; ++n)
        unfall[n].column = summen[n].c_str();
    // The overall premium adds the persons' totals as stored, a total typed by hand too.
    unfall.push_back({"GesamtPraemie", {"Summe1", "Summe2", "Summe3", "Summe4"}, {}, [](const CRowValues& row) {
                          const double sums[] = {row.Double("Summe1"), row.Double("Summe2"), row.Double("Summe3"),
                                                 row.Double("Summe4")};
                          return UnfallGesamtPraemie(sums);
                      }});
    rules["Unfall"] = unfall;
    rules["ZusatzVers"] = {
        {"GesamtBeitrag",
         {"UZVBeitrag", "RisikoBeitrag", "BuzBeitrag"},
         {},
         [](const CRowValues& row) {
             return ZusatzGesamtbeitrag(row.Double("UZVBeitrag"), row.Double("RisikoBeitrag"), row.Double("BuzBeitrag"));
         }},
    };
    rules["Leben"] = {
        {"GesamtBeitrag",
         {"BeitragZusatz"},
         {{kLebenTarifBeitrag, nullptr, "Beitrag"}},
         [](const CRowValues& row) {
             return LebenGesamtbeitrag(row.Double("BeitragZusatz"), row.Double(kLebenTarifBeitrag));
         }},
    };
    return rules;
}

} // namespace

const std::vector<SLineTotalRule>& LineTotalRules(const char* table)
{
    static const std::map<std::string, std::vector<SLineTotalRule>> rules = MakeRules();
    static const std::vector<SLineTotalRule> none;
    const auto at = rules.find(table);
    return at == rules.end() ? none : at->second;
}

const SLineTotalRule* FindLineTotalRule(const char* table, const char* column)
{
    for (const SLineTotalRule& rule : LineTotalRules(table))
        if (std::strcmp(rule.column, column) == 0)
            return &rule;
    return nullptr;
}
