// The line totals' rules read only what they name: every rule works over a row that holds its named
// columns alone, and a rule that reads a column it does not name stops the program, naming the rule and
// the column, instead of reading an empty value.
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/LineTotalRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A row of the given columns alone, each a distinct number readable as an amount and as a whole number.
CRowValues RowOf(const std::vector<std::string>& columns)
{
    CRowValues row;
    long n = 0;
    for (const std::string& column : columns) {
        SRowValue& value = row.At(column, ERowValue::Double);
        value.null = false;
        value.number = ++n;
        value.amount = static_cast<double>(n);
    }
    return row;
}

std::vector<std::string> NamesOf(const SLineTotalRule& rule)
{
    std::vector<std::string> names = rule.parts;
    for (const SLineOtherPart& part : rule.otherRows)
        names.emplace_back(part.name);
    names.emplace_back(rule.column);
    return names;
}

TEST(LineTotalRulesTest, EveryRuleWorksOverTheColumnsItNamesAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int rules = 0;
    for (const SContractLineTable& line : kContractLineTables)
        for (const SLineTotalRule& rule : LineTotalRules(line.table)) {
            ++rules;
            const CRowValues row = RowOf(NamesOf(rule));
            // In a child: a rule reading more than it names fails its own case with its message.
            EXPECT_EXIT(
                {
                    rule.rule(row);
                    std::exit(0);
                },
                testing::ExitedWithCode(0), "")
                << line.table << "." << rule.column;
        }
    EXPECT_GT(rules, 0) << "the catalogue's rules were not found";
}

TEST(LineTotalRulesTest, ARuleReadingAColumnItDoesNotNameStopsNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SLineTotalRule planted =
        MakeLineTotalRule("Hausrat", "GesamtPraemie", {"GlasBeitrag"}, {{"Elementar.Beitrag", "Elementar", "Beitrag"}},
                          [](const CLineRuleRow& row) {
                              return row.Double("GlasBeitrag") + row.Double("Elementar.Beitrag") +
                                     static_cast<double>(row.OptionalInt("TarifSatz").value_or(0));
                          });
    const CRowValues named = RowOf({"GlasBeitrag", "Elementar.Beitrag"});
    EXPECT_DEATH(planted.rule(named), "rule of Hausrat\\.GesamtPraemie reads the column TarifSatz");
    // Also when the row holds the column: what a rule may read is what it names, not what a row happens to hold.
    const CRowValues full = RowOf({"GlasBeitrag", "Elementar.Beitrag", "TarifSatz"});
    EXPECT_DEATH(planted.rule(full), "rule of Hausrat\\.GesamtPraemie reads the column TarifSatz");
}

} // namespace
