/*
 * Moves the columns of one table row to and from plain structs, driven by static column lists
 * instead of code per field. Each entry ties a column name to a kind and a member pointer; Read
 * and Write pick the conversion from the member's type and, for strings, from the kind. LoadGroup
 * and Update walk the lists of Group, the vehicle methods that of VehicleColumns. The service
 * keeps no loaded values itself: the caller hands them back to Update and SaveFahrzeugdaten, where
 * Write compares against them.
 */
#include "kalvor/data/KfzVertragService.h"

#include "kalvor/data/SqlValues.h"

#include <cctype>
#include <variant>
#include <vector>

namespace {

constexpr const char* kTable = "KFZ_Vertrag";

// How a column travels: a box as 0/1, a text (NULL when empty), a whole number typed as text (NULL
// when empty, else the number it begins with), an amount, a list's entry (NULL when none), a date.
enum class EKind { Box, Text, Count, Amount, List, Date };

// The declared type of the struct member decides which alternative an entry holds, and with it the
// branch that Read and Write take. A member of a further type needs an alternative here and a
// fitting branch in both.
template <class S>
using Field = std::variant<int S::*, long S::*, std::string S::*, double S::*, COleDateTime S::*>;

template <class S>
struct SColumn {
    const char* name;
    // Read and Write test only for Count, and only with string members. For the other kinds the
    // member's type already settles the conversion.
    EKind kind;
    Field<S> field;
};

using KfzColumn = SColumn<SKfzVertrag>;
using V = SKfzVertrag;

// The columns of the three statements, in the order they are written. The load reads the same
// groups, except that it reads Verbleib_seit and Beitrag_bis with the second and the update writes
// Verbleib_seit first; the order within a statement does not matter to the row.
const std::vector<KfzColumn>& Group(int group)
{
    // Built at the first call and kept, so the returned references stay valid. The order matters
    // in one place: Insert takes the first seven entries of group 0 by position, so an entry added
    // before or among them changes what a new row receives.
    static const std::vector<KfzColumn> groups[3] = {
        {
            {"Privat", EKind::Box, &V::Privat},
            {"Gewerblich", EKind::Box, &V::Gewerblich},
            {"Garage", EKind::Box, &V::Garage},
            {"VN_Partner", EKind::Box, &V::VN_Partner},
            {"Wohneigentum", EKind::Box, &V::Wohneigentum},
            {"VN_Halter", EKind::Box, &V::VN_Halter},
            {"BNachlass", EKind::Box, &V::BNachlass},
            {"Vorversicherung", EKind::Text, &V::Vorversicherung},
            {"KuendAntrag", EKind::Box, &V::KuendAntrag},
            {"KuendVers", EKind::Box, &V::KuendVers},
            {"Fschein", EKind::Date, &V::Fschein},
            {"FKlasse", EKind::Text, &V::FKlasse},
            {"Zweitfahrzeug", EKind::List, &V::Zweitfahrzeug},
            {"SFHaftPflicht_akt", EKind::Text, &V::SFHaftPflicht_akt},
            {"SFHaftPflicht_alt", EKind::Text, &V::SFHaftPflicht_alt},
            {"SFHaftPflicht_aktPro", EKind::Text, &V::SFHaftPflicht_aktPro},
            {"SFHaftPflicht_altPro", EKind::Text, &V::SFHaftPflicht_altPro},
        },
        {
            {"Verbleib_seit", EKind::Date, &V::Verbleib_seit},
            {"SFFahrzt_akt", EKind::Text, &V::SFFahrzt_akt},
            {"SFFahrzt_alt", EKind::Text, &V::SFFahrzt_alt},
            {"SFFahrz_aktPro", EKind::Text, &V::SFFahrz_aktPro},
            {"SFFahrz_altPro", EKind::Text, &V::SFFahrz_altPro},
            {"KH_akt", EKind::Count, &V::KH_akt},
            {"KH_alt", EKind::Count, &V::KH_alt},
            {"FV_akt", EKind::Count, &V::FV_akt},
            {"FV_alt", EKind::Count, &V::FV_alt},
            {"FT_akt", EKind::Count, &V::FT_akt},
            {"FT_alt", EKind::Count, &V::FT_alt},
            {"Tarif", EKind::List, &V::Tarif},
            {"Kennz_alt", EKind::Text, &V::Kennz_alt},
            {"Verbleib", EKind::List, &V::Verbleib},
            {"Beitrag_bis", EKind::Date, &V::Beitrag_bis},
        },
        {
            {"KH_Plus", EKind::Box, &V::KH_Plus},
            {"Pauschal", EKind::Box, &V::Pauschal},
            {"Mindestdeck", EKind::Box, &V::Mindestdeck},
            {"Typklasse", EKind::Text, &V::Typklasse},
            {"Typklasse1", EKind::Text, &V::Typklasse1},
            {"SFS_Klasse", EKind::Text, &V::SFS_Klasse},
            {"SFS_Klasse1", EKind::Text, &V::SFS_Klasse1},
            {"Beitragssatz", EKind::Count, &V::Beitragssatz},
            {"Beitragssatz1", EKind::Count, &V::Beitragssatz1},
            {"Vollkasko", EKind::Box, &V::Vollkasko},
            {"VollAusschlussSB", EKind::Box, &V::VollAusschlussSB},
            {"Vollsowie", EKind::Box, &V::Vollsowie},
            {"Teilkasko", EKind::Box, &V::Teilkasko},
            {"Wegfahrsperre", EKind::List, &V::Wegfahrsperre},
            {"SowieEur", EKind::Amount, &V::SowieEur},
            {"VollkaskoEur", EKind::Amount, &V::VollkaskoEur},
            {"Teilsb150", EKind::Box, &V::Teilsb150},
            {"TeilohneSB", EKind::Box, &V::TeilohneSB},
            {"zuschlagTeile", EKind::Amount, &V::zuschlagTeile},
            {"WertFz", EKind::Amount, &V::WertFz},
            {"Pauschsystem", EKind::Box, &V::Pauschsystem},
            {"Platzsystem", EKind::Box, &V::Platzsystem},
            {"Tod", EKind::Amount, &V::Tod},
            {"Invalide", EKind::Amount, &V::Invalide},
            {"Tagegeld", EKind::Amount, &V::Tagegeld},
            {"Krankengeld", EKind::Amount, &V::Krankengeld},
            {"Beitrag1", EKind::Amount, &V::Beitrag1},
            {"Beitrag2", EKind::Amount, &V::Beitrag2},
            {"Beitrag3", EKind::Amount, &V::Beitrag3},
            {"Beitrag4", EKind::Amount, &V::Beitrag4},
            {"Gesamtbeitrag", EKind::Amount, &V::Gesamtbeitrag},
        },
    };
    // The index is not checked: group must be 0, 1 or 2, as the loop up to kLoadGroups in Update
    // guarantees.
    return groups[group];
}

using F = SFahrzeugdaten;
const std::vector<SColumn<F>>& VehicleColumns()
{
    // None of these columns occurs in the lists of Group. A column listed in both places could be
    // overwritten by either dialog.
    static const std::vector<SColumn<F>> columns = {
        {"Erstzulassung", EKind::Date, &F::Erstzulassung},
        {"ZulDatum", EKind::Date, &F::ZulDatum},
        {"FahrzArt", EKind::List, &F::FahrzArt},
        {"Hersteller", EKind::Text, &F::Hersteller},
        {"Schluessel", EKind::Text, &F::Schluessel},
        {"FzeugTyp", EKind::Text, &F::FzeugTyp},
        {"SchluesselNr", EKind::Text, &F::SchluesselNr},
        {"KW", EKind::Count, &F::KW},
        {"PS", EKind::Count, &F::PS},
        {"ccm", EKind::Count, &F::ccm},
        {"IdenNr", EKind::Text, &F::IdenNr},
        {"Kennz_akt", EKind::Text, &F::Kennz_akt},
        {"Saison", EKind::Box, &F::Saison},
        {"AbwHalter", EKind::Text, &F::AbwHalter},
        {"Kilometer_akt", EKind::Count, &F::Kilometer_akt},
        {"Fahrleistung", EKind::Text, &F::Fahrleistung},
        {"Alterkl", EKind::Text, &F::Alterkl},
    };
    return columns;
}

template <class S>
std::string ColumnList(const std::vector<SColumn<S>>& columns)
{
    std::string list;
    // The comma goes before each name but the first, so the list can be used in a SELECT as it is,
    // or be put behind further columns as LoadGroup does.
    for (const SColumn<S>& column : columns)
        list += (list.empty() ? "" : ",") + std::string(column.name);
    return list;
}

// One cell into its value; a NULL cell leaves the value as it was.
template <class S>
void Read(CAppDatabase& db, CResultset* rows, const SColumn<S>& column, S& s)
{
    // This test has to come before the getters below: their defaults would otherwise replace the
    // caller's preset, and a NULL amount would turn a total handed over into 0.0.
    if (!db.GetValuePtr(rows, column.name))
        return;
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // A count is a number in the table and text in the struct: a stored 3 becomes "3",
                // and a stored 0 becomes "0", not the empty text, which stands for NULL.
                s.*member = column.kind == EKind::Count ? std::to_string(db.GetLong(rows, column.name, 0))
                                                        : std::string(db.GetString(rows, column.name, ""));
            } else if constexpr (std::is_same_v<T, double>) {
                s.*member = db.GetDouble(rows, column.name, 0.0);
            } else if constexpr (std::is_same_v<T, COleDateTime>) {
                s.*member = db.GetDateTime(rows, column.name, s.*member);
            } else {
                // Serves the int and long members, which hold the boxes and the list entries.
                s.*member = static_cast<T>(db.GetLong(rows, column.name, 0));
            }
        },
        column.field);
}

// One value into the statement, unless it equals the loaded one.
template <class S>
void Write(CSqlValues& values, const SColumn<S>& column, const S& s, const S* loaded)
{
    std::visit(
        [&](auto member) {
            // Values are compared as the struct holds them, before any conversion. A count loaded
            // as "3" and changed to "3 Schäden" therefore counts as different, and the 3 is
            // written once more. A null loaded makes every column go into the statement.
            if (loaded && loaded->*member == s.*member)
                return;
            const auto& value = s.*member;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // An empty count has to take the other branch to become NULL, because
                // LeadingNumber would turn it into 0. A text without a leading digit, such as
                // "keine", does become 0.
                if (column.kind == EKind::Count && !value.empty())
                    values.Int(column.name, LeadingNumber(value));
                else
                    values.Text(column.name, value); // the empty text is NULL
            } else if constexpr (std::is_same_v<T, double>) {
                values.Double(column.name, value);
            } else if constexpr (std::is_same_v<T, COleDateTime>) {
                values.Date(column.name, &value);
            } else {
                values.Int(column.name, static_cast<long>(value));
            }
        },
        column.field);
}

std::string KeyCondition(long kfzId)
{
    return "KfzId=" + std::to_string(kfzId);
}

} // namespace

long LeadingNumber(const std::string& text)
{
    long number = 0;
    for (const char c : text) {
        // The cast is needed because isdigit is undefined for negative values, which an umlaut can
        // give where char is signed. A leading blank or minus sign ends the loop at once, so "-5"
        // gives 0.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Testing before the multiplication keeps number from overflowing where long has 32 bits.
        // With number 214748364 and the digit 7 the bound is 214748364, so 2147483647 is still
        // built; with the digit 8 the bound drops to 214748363 and the cap is returned.
        if (number > (2147483647L - (c - '0')) / 10)
            return 2147483647L; // an int column holds no more
        number = number * 10 + (c - '0');
    }
    return number;
}

CKfzVertragService::CKfzVertragService(CAppDatabase& db) : m_db(db) {}

short CKfzVertragService::LoadGroup(int group, long kfzId, SKfzKopf& head, SKfzVertrag& v)
{
    // The load reads the dates of the classification with the second group, as it shows them there.
    std::vector<KfzColumn> columns = Group(group);
    std::string list = ColumnList(columns);
    // The head columns are fetched only with the first group. Cells are read by name, so putting
    // them in front does not shift the others.
    if (group == 0)
        list = "Kundennr,Versnummer,iVtId," + list;
    CResultset rows;
    const short code = m_db.Select(kTable, list, KeyCondition(kfzId), "", &rows);
    if (code != kResultOk)
        return code;
    // The condition names the key, so one row at most is expected. When the Select succeeds
    // without a row, head and v keep the caller's presets and the code is still kResultOk.
    while (m_db.MoveNext(&rows)) {
        if (group == 0) {
            // A NULL number becomes the empty text here, while a NULL iVtId keeps the value
            // already in head.
            head.Kundennr = m_db.GetString(&rows, "Kundennr", "");
            head.Versnummer = m_db.GetString(&rows, "Versnummer", "");
            head.iVtId = m_db.GetLong(&rows, "iVtId", head.iVtId);
        }
        for (const KfzColumn& column : columns)
            Read(m_db, &rows, column, v);
    }
    return code;
}

short CKfzVertragService::Insert(const SKfzKopf& head, const SKfzVertrag& v, long* kfzId)
{
    CSqlValues values;
    values.Int("iVtId", head.iVtId);
    // An empty number is left out of the statement, so the column gets its own default; Text would
    // write NULL.
    if (!head.Kundennr.empty())
        values.Text("Kundennr", head.Kundennr);
    if (!head.Versnummer.empty())
        values.Text("Versnummer", head.Versnummer);
    const std::vector<KfzColumn>& first = Group(0);
    // Indexes 0 to 6 are Privat to BNachlass. With nullptr as the loaded values each of them is
    // written, also a box that is 0. The template argument is spelled out because S cannot be
    // deduced from nullptr.
    for (std::size_t i = 0; i < 7; ++i) // the tariff features
        Write<SKfzVertrag>(values, first[i], v, nullptr);
    return m_db.InsertGetId(kTable, values.ColumnList(), values.ValueList(), kfzId);
}

short CKfzVertragService::Update(long kfzId, const SKfzKopf& head, const SKfzVertrag& v,
                                 const SKfzKopf* loadedHead, const SKfzVertrag* loaded)
{
    for (int group = 0; group < kLoadGroups; ++group) {
        CSqlValues values;
        if (group == 0) {
            // loadedHead and loaded are tested separately, so either may be null without the
            // other: a null loadedHead writes iVtId and the numbers that are not empty, whatever
            // the columns of v do.
            if (!loadedHead || loadedHead->iVtId != head.iVtId)
                values.Int("iVtId", head.iVtId);
            // An empty number leaves the stored copy alone.
            if (!head.Kundennr.empty())
                values.Text("Kundennr", head.Kundennr, loadedHead ? &loadedHead->Kundennr : nullptr);
            if (!head.Versnummer.empty())
                values.Text("Versnummer", head.Versnummer, loadedHead ? &loadedHead->Versnummer : nullptr);
        }
        for (const KfzColumn& column : Group(group))
            Write(values, column, v, loaded);
        // An UPDATE needs at least one column to set. When no group has a change, the method
        // returns kResultOk without having asked whether the row still exists.
        if (values.Empty())
            continue;
        const short code = m_db.Update(kTable, values.SetList(), KeyCondition(kfzId));
        // kResultNoData does not stop the remaining groups and is not passed on, unlike in
        // SaveFahrzeugdaten, which returns the code of its single update unchanged.
        if (code != kResultOk && code != kResultNoData)
            return code;
    }
    return kResultOk;
}

short CKfzVertragService::Delete(long kfzId)
{
    // Motor and vehicle columns share one row, so this removes the data of both dialogs.
    return m_db.Delete(kTable, KeyCondition(kfzId));
}

short CKfzVertragService::LoadFahrzeugdaten(long kfzId, SFahrzeugdaten& f, bool* found)
{
    *found = false;
    CResultset rows;
    const short code = m_db.Select(kTable, ColumnList(VehicleColumns()), KeyCondition(kfzId), "", &rows);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows)) {
        *found = true;
        // f alone cannot show whether a row was there, because a row whose cells are all NULL
        // leaves it just as unchanged as a missing row does. That is why found is set separately.
        for (const SColumn<F>& column : VehicleColumns())
            Read(m_db, &rows, column, f);
    }
    return code;
}

short CKfzVertragService::SaveFahrzeugdaten(long kfzId, long vtId, const SFahrzeugdaten& f,
                                            const SFahrzeugdaten* loaded, long loadedVtId)
{
    CSqlValues values;
    // loadedVtId counts only when loaded is given; without loaded values iVtId is written in any
    // case.
    if (!loaded || loadedVtId != vtId)
        values.Int("iVtId", vtId);
    for (const SColumn<F>& column : VehicleColumns())
        Write(values, column, f, loaded);
    // Without a difference no statement is sent, so kResultOk here says nothing about whether the
    // row exists.
    if (values.Empty())
        return kResultOk;
    return m_db.Update(kTable, values.SetList(), KeyCondition(kfzId));
}
