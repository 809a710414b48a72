/*
 * Finds stored totals and premiums that differ from what the rules calculate and sets the mark
 * column of each to 1, treating the difference as a typed value. MarkTypedByInference goes through
 * the contract line tables that have total rules and then through the contracts. Each pass first
 * reads its rows and collects the differing keys and columns, then writes the marks, so no update
 * touches a table while its rows are still being read. Marks are only set, not reset, and the
 * first code other than kResultOk ends the run; no transaction is opened here.
 */
#include "kalvor/data/TypedMarks.h"

#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/LinePremium.h"
#include "kalvor/data/LineTotalRules.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/domain/Premium.h"
#include "platform/TextFormat.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

// A stored cell as every rule may read it: as an amount and as a whole number, NULL as no value.
SRowValue Cell(CResultset& rows, const std::string& column)
{
    SRowValue value;
    value.kind = ERowValue::Double;
    // The null flag is taken from the raw value, because GetDouble with its default would make
    // NULL and a stored 0 look alike.
    value.null = rows.GetValuePtr(CSQLString(column)) == nullptr;
    if (!value.null) {
        value.amount = rows.GetDouble(CSQLString(column), 0.0);
        // The whole number is the amount rounded, halves away from zero: 12.5 gives 13.
        value.number = std::lround(value.amount);
    }
    return value;
}

// The newest row's amount of column in table for each contract: a part that lies in another row.
short AmountsByContract(ISQLDatabase& db, const char* table, const char* key, const char* column,
                        std::map<long, double>& amounts)
{
    CResultset rows;
    const short code = db.Select(table, std::string("iVtId, ") + column, "", std::string(key) + " ASC", &rows);
    if (code != kResultOk)
        return code;
    while (rows.MoveNext())
        amounts[rows.GetLong("iVtId", 0)] = Round2(rows.GetDouble(CSQLString(column), 0.0));
    return kResultOk;
}

// The parts in other rows a table's totals read, by their names, per contract.
short OtherParts(ISQLDatabase& db, const char* table, std::map<std::string, std::map<long, double>>& parts)
{
    for (const SLineTotalRule& rule : LineTotalRules(table))
        for (const SLineOtherPart& part : rule.otherRows) {
            // The entry is created even if no row is found for it, so MarkLineTable still knows
            // the part's name and can supply 0.0.
            std::map<long, double>& amounts = parts[part.name];
            if (part.table) {
                if (const short code = AmountsByContract(db, part.table, "iVtId", part.column, amounts);
                    code != kResultOk)
                    return code;
                continue;
            }
            // The life total's tariff panel: whichever panel table holds the contract's row.
            for (const char* panel : {"Kapital", "Risiko", "Rente"})
                if (const short code = AmountsByContract(db, panel, "iVtId", part.column, amounts); code != kResultOk)
                    return code;
        }
    return kResultOk;
}

short MarkLineTable(ISQLDatabase& db, const SContractLineTable& line)
{
    const std::vector<SLineTotalRule>& rules = LineTotalRules(line.table);
    // The key is needed for the update, iVtId for finding the parts in other tables. The rules add
    // the parts they read and the total they are compared with.
    std::vector<std::string> columns{line.key, "iVtId"};
    for (const SLineTotalRule& rule : rules) {
        if (rule.column == std::string(kKrankheitBeitragssumme))
            return kResultOk; // health keeps no total of its own
        columns.insert(columns.end(), rule.parts.begin(), rule.parts.end());
        columns.emplace_back(rule.column);
    }
    std::map<std::string, std::map<long, double>> others;
    if (const short code = OtherParts(db, line.table, others); code != kResultOk)
        return code;
    std::string list;
    for (const std::string& column : columns)
        list += (list.empty() ? "" : ", ") + column;
    CResultset rows;
    if (const short code = db.Select(line.table, list, "", "", &rows); code != kResultOk)
        return code;
    std::vector<std::pair<long, std::string>> typed;
    while (rows.MoveNext()) {
        // A fresh row for each record keeps values of the previous one out of the rules.
        CRowValues row;
        for (const std::string& column : columns)
            row.At(column, ERowValue::Double) = Cell(rows, column);
        const long vtId = rows.GetLong("iVtId", 0);
        // A rule reads parts from other tables by name, just like the row's own columns, so each
        // name has to be set. A contract without such a row contributes 0.0.
        for (const auto& [name, amounts] : others) {
            const auto at = amounts.find(vtId);
            row.SetDouble(name, at == amounts.end() ? 0.0 : at->second);
        }
        for (const SLineTotalRule& rule : rules)
            if (Round2(rule.rule(row)) != row.Double(rule.column))
                typed.emplace_back(rows.GetLong(CSQLString(line.key), 0), rule.column);
    }
    // Each pair is a statement of its own, so a row with two differing totals is updated twice. A
    // mark whose row has vanished meanwhile returns a code other than kResultOk and stops the
    // pass.
    for (const auto& [key, column] : typed)
        if (const short code = db.Update(line.table, CSQLString(TypedMarkOf(column) + " = 1"),
                                         CSQLString(std::string(line.key) + " = " + std::to_string(key)));
            code != kResultOk)
            return code;
    return kResultOk;
}

// The premium each contract's row of the line gives (the newest row of several), as a save reads it.
short LinePremiums(ISQLDatabase& db, const SLinienbeitragsspalte& line, std::map<long, double>& premiums)
{
    // The table description is looked up for its key column, which the Select sorts by. A line
    // whose table is not listed leaves premiums empty, and its contracts are then not compared.
    const SContractLineTable* table = nullptr;
    for (const SContractLineTable& t : kContractLineTables)
        if (std::string(t.table) == line.table)
            table = &t;
    if (!table)
        return kResultOk;
    // A line either names one premium column or gives a set of fields from which LinienbeitragOf
    // works out the premium; both cases are read the same way below.
    const std::vector<std::string> columns =
        line.column ? std::vector<std::string>{line.column} : LinienbeitragsfelderOf(line);
    std::string list = "iVtId";
    for (const std::string& column : columns)
        list += ", " + column;
    CResultset rows;
    if (const short code = db.Select(line.table, list, "", std::string(table->key) + " ASC", &rows); code != kResultOk)
        return code;
    while (rows.MoveNext()) {
        CRowValues row;
        for (const std::string& column : columns)
            row.At(column, ERowValue::Double) = Cell(rows, column);
        // Rows come in ascending key order and a later one overwrites an earlier: if a contract
        // has rows 4 and 9, the premium of row 9 remains.
        premiums[rows.GetLong("iVtId", 0)] = LinienbeitragOf(line, row);
    }
    return kResultOk;
}

// The contracts: the gross where it is not its parts', the net where the contract's product hands its
// premium back from a line row it has and the net is not what that premium gives.
short MarkContracts(ISQLDatabase& db)
{
    std::map<int, std::map<long, double>> premiums; // per line code, per contract
    CResultset rows;
    // The left join keeps contracts without a product, whose gross must be checked as well; their
    // Linie is NULL and reads as 0.
    short code = db.Select("Vertragsdaten LEFT JOIN Produkte ON Produkte.iSpId = Vertragsdaten.iSpId",
                           "Vertragsdaten.VtId, Versicherungsbeitrag, Brutto, Ratenzahlungszuschlag, Nachlass1, "
                           "Nachlass2, Steuer, Zahlungsart, Produkte.iDtId AS Linie",
                           "", "", &rows);
    if (code != kResultOk)
        return code;
    std::vector<std::pair<long, const char*>> typed;
    while (rows.MoveNext()) {
        // Only the selected fields are filled and the others keep their defaults, so a field that
        // BruttoOf comes to need must be added to the Select and here.
        SVertrag v;
        v.versicherungsbeitrag = rows.GetDouble("Versicherungsbeitrag", 0.0);
        v.brutto = rows.GetDouble("Brutto", 0.0);
        v.ratenzahlungszuschlag = rows.GetString("Ratenzahlungszuschlag", "");
        v.nachlass1 = rows.GetDouble("Nachlass1", 0.0);
        v.nachlass2 = rows.GetDouble("Nachlass2", 0.0);
        v.steuer = static_cast<int>(rows.GetLong("Steuer", 0));
        v.zahlungsart = rows.GetString("Zahlungsart", "");
        const long vtId = rows.GetLong("VtId", 0);
        // This check stands before the tests on the line because it applies to every contract,
        // including those skipped below.
        if (Round2(v.brutto) != BruttoOf(v))
            typed.emplace_back(vtId, "Brutto");
        const int lineCode = static_cast<int>(rows.GetLong("Linie", 0));
        const SLinienbeitragsspalte* line = LinienbeitragsspalteOf(lineCode);
        if (!line || !LinienbeitragswegOf(lineCode).zurueck)
            continue;
        // Premiums are loaded once per line code, at its first contract: 500 contracts of one line
        // cause one Select. The index creates the map entry even if it stays empty, so a line
        // without rows is not queried again.
        if (!premiums.count(lineCode) && (code = LinePremiums(db, *line, premiums[lineCode])) != kResultOk)
            return code;
        // A contract without a row in its line table has no premium to compare with, so its net is
        // left unmarked.
        const auto at = premiums[lineCode].find(vtId);
        if (at != premiums[lineCode].end() &&
            Round2(v.versicherungsbeitrag) !=
                Round2(NettobeitragNachDetails(lineCode, v.versicherungsbeitrag, at->second, v.zahlungsart)))
            typed.emplace_back(vtId, "Versicherungsbeitrag");
    }
    // A contract can stand here twice, once for the gross and once for the net, and each gets its
    // own mark.
    for (const auto& [vtId, column] : typed)
        if ((code = db.Update("Vertragsdaten", CSQLString(TypedMarkOf(column) + " = 1"),
                              CSQLString("VtId = " + std::to_string(vtId)))) != kResultOk)
            return code;
    return kResultOk;
}

} // namespace

std::string TypedMarkOf(const std::string& column)
{
    // "Brutto" gives "BruttoGetippt". The result goes into the updates as a column name, so the
    // table must have a column called exactly that.
    return column + "Getippt";
}

short MarkTypedByInference(ISQLDatabase& db)
{
    // Tables without rules have no totals to compare and are skipped. Running this again on
    // unchanged data sets the same marks, but a mark already set stays even if the values agree by
    // then.
    for (const SContractLineTable& line : kContractLineTables)
        if (!LineTotalRules(line.table).empty())
            if (const short code = MarkLineTable(db, line); code != kResultOk)
                return code;
    return MarkContracts(db);
}
