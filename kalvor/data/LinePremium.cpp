/*
 * Tells which column of a line's table holds the contract's premium, which fields make it up, and
 * what it amounts to for a given or a stored row. A line is looked up by its code or table name,
 * and the entry found is passed to the other functions. Health has no total column, so there the
 * premium is reckoned from the parts of its total rule.
 */
#include "kalvor/data/LinePremium.h"

#include "kalvor/data/LineRowService.h"
#include "kalvor/data/LineTotalRules.h"
#include "platform/TextFormat.h"

#include <cstring>

namespace {

constexpr SLinienbeitragsspalte kLinienbeitraege[] = {
    {1, "KFZ_Vertrag", "Gesamtbeitrag", "Gesamtbetrag"},
    {2, "Hausrat", "GesamtPraemie", "Gesamtbeitrag"},
    {3, "Haftpflicht", "GesamtBeitrag", "Gesamtbeitrag"},
    {5, "Wohngebaeude", "GesamtPraemie", "Gesamtpr\u00E4mie"},
    {7, "Leben", "GesamtBeitrag", "Gesamt Beitrag"},
    {8, "Unfall", "GesamtPraemie", "Gesamtbeitrag  Netto"},
    {9, "Krankheit", nullptr, "Gesamt Beitrag"},
};

// The premium's rule for a line that keeps no total column (health); null for the others.
const SLineTotalRule* SumRuleOf(const SLinienbeitragsspalte& line)
{
    return line.column ? nullptr : FindLineTotalRule(line.table, kKrankheitBeitragssumme);
}

double AmountOf(const SRowValue& value)
{
    // NULL counts as nothing in a sum. Integer kinds keep their value in number, other kinds are
    // read from amount.
    if (value.null)
        return 0.0;
    return value.kind == ERowValue::OptionalInt || value.kind == ERowValue::Int ? static_cast<double>(value.number)
                                                                                : value.amount;
}

} // namespace

const SLinienbeitragsspalte* LinienbeitragsspalteOf(int lineCode)
{
    for (const SLinienbeitragsspalte& line : kLinienbeitraege)
        if (line.lineCode == lineCode)
            return &line;
    return nullptr;
}

const SLinienbeitragsspalte* LinienbeitragsspalteOfTable(const char* table)
{
    for (const SLinienbeitragsspalte& line : kLinienbeitraege)
        if (std::strcmp(line.table, table) == 0)
            return &line;
    return nullptr;
}

std::vector<std::string> LinienbeitragsfelderOf(const SLinienbeitragsspalte& line)
{
    if (const SLineTotalRule* sum = SumRuleOf(line))
        return sum->parts;
    // The list grows while it is walked, so the loop goes by index: push_back may move the
    // elements. If T is the total of A and B, and A that of C and D, the result is T, A, B, C, D.
    std::vector<std::string> fields{line.column};
    // A total reads totals of its own row: their parts make up the premium too.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (const SLineTotalRule* rule = FindLineTotalRule(line.table, fields[i].c_str()))
            for (const std::string& part : rule->parts)
                fields.push_back(part);
    return fields;
}

double LinienbeitragOf(const SLinienbeitragsspalte& line, const CRowValues& row)
{
    if (const SLineTotalRule* sum = SumRuleOf(line)) {
        // Each part is set, with 0.0 for one that is NULL or not in the row, so the rule finds all
        // its parts as doubles.
        CRowValues parts;
        for (const std::string& column : sum->parts)
            if (const SRowValue* value = row.Find(column))
                parts.SetDouble(column, AmountOf(*value));
            else
                parts.SetDouble(column, 0.0);
        return Round2(sum->rule(parts));
    }
    const SRowValue* value = row.Find(line.column);
    return value ? Round2(AmountOf(*value)) : 0.0;
}

short StoredLinienbeitrag(CAppDatabase& db, int vtId, const SLinienbeitragsspalte& line, double* stored, bool* found,
                          const CRowValues* pending)
{
    *stored = 0.0;
    *found = false;
    CLineRowService rows(line.table, db);
    int key = -1;
    if (const short code = rows.Find(vtId, found, &key); code != kResultOk || !*found)
        return code;
    const SLineTotalRule* sum = SumRuleOf(line);
    const std::vector<std::string> columns = sum ? sum->parts : std::vector<std::string>{line.column};
    LineCells cells;
    for (const std::string& column : columns)
        cells.push_back({column.c_str(), SRowValue::Null(ERowValue::Double)});
    if (const short code = rows.Load(key, cells, found); code != kResultOk)
        return code;
    // Load sets found anew, as the row may have gone since Find returned its key; *stored is then
    // still 0.0.
    if (!*found)
        return kResultOk;
    // Pending values replace the stored ones before the premium is reckoned, and only in the
    // columns it needs. With 120.50 stored and 99.00 pending the result is 99.00; a pending NULL
    // counts as 0.
    CRowValues row;
    ToRowValues(cells, row);
    if (pending)
        for (const std::string& column : columns)
            if (const SRowValue* value = pending->Find(column))
                row.At(column, value->kind) = *value;
    *stored = LinienbeitragOf(line, row);
    return kResultOk;
}
