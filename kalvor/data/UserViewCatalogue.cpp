#include "kalvor/data/UserViewCatalogue.h"

#include <initializer_list>

namespace {

// "T.a, T.b, ...".
std::string Qualified(const char* table, std::initializer_list<const char*> columns)
{
    std::string out;
    for (const char* column : columns) {
        if (!out.empty())
            out += ", ";
        out += table;
        out += '.';
        out += column;
    }
    return out;
}

// The six children of a relatives row, each with surname, first name, name suffix and birthday.
std::string ChildColumns()
{
    std::string out;
    for (int n = 1; n <= 6; ++n)
        for (const char* part : {"Name", "Vorname", "NzSatz", "Geb"})
            out += ", Angehoerige.Kind" + std::to_string(n) + part;
    return out;
}

}  // namespace

const char* UserViewPrefix(UserView view)
{
    switch (view) {
    case UserView::Firmenview: return "Firmenview_";
    case UserView::Persadrview: return "Persadrview_";
    case UserView::Firmenrest: return "Firmenrest_";
    case UserView::PersTelefon: return "PersTelefon_";
    case UserView::Vertraege: return "strViewVertraege_";
    case UserView::Kunde: return "strViewKunde_";
    case UserView::Provision: return "strViewProvision_";
    }
    return "";
}

CString UserViewName(UserView view, int uid)
{
    return CString(std::string(UserViewPrefix(view)) + std::to_string(uid));
}

// The definitions, written so that SQLite and PostgreSQL read them alike:
//   - every column is qualified by its table, so that a column added to one of the joined tables
//     later cannot make a name ambiguous;
//   - a person without address stays in the list through a LEFT JOIN with Adressen on the right
//     (the same rows as "Adressen RIGHT JOIN Persadr", which older SQLite versions cannot read);
//   - a contract without insurer or product (none chosen, or the company deleted, which leaves FiD 0)
//     stays in the contract and commission views through LEFT JOINs: the overviews, lists and their
//     year's totals count every contract;
//   - a view never has two columns of the same name (compared without regard to case): PostgreSQL
//     refuses such a view and SQLite renames the second column. So the customer and commission
//     views list the columns of the tables they show whole (a column added to one of those tables
//     belongs here too). A name goes to the first claimant: the view's own aliases, then the tables
//     in the order in which the view takes them. A column that only repeats its join partner (the
//     same value, or NULL where an outer join found no row) is left out; any other later claimant
//     carries its table's prefix, as the aliases of the adviser (BE) and of the remarks (V, P) do:
//         AN Angehoerige   AB Arbeitsverhaeltnis   P Persadr   V Vertragsdaten   K Kunden
//         Firmen: FirmenId, FirmenFax, FirmenEmail, the names Firmenview_ uses for them.
SUserViewText UserViewDefinition(UserView view, const std::string& f)
{
    // Every person, with his company where he has one and his address where he has one.
    const std::string persons =
        "(Persadr LEFT JOIN " + f + " ON Persadr.FId = " + f + ".FId) LEFT JOIN Adressen ON Adressen.id = Persadr.id";
    switch (view) {
    case UserView::Firmenview:
        return {"Firmen.FId, Firmen.Firma1, Firmen.Firma2, Adressen.Strasse AS FirmenStr, Adressen.Plz AS FirmenPlz, "
                "Adressen.Ort AS FirmenOrt, Adressen.Land AS FirmenLand, Firmen.id AS FirmenId, "
                "Firmen.Telefon AS FirmenTel, Firmen.Fax AS FirmenFax, Firmen.email AS FirmenEmail",
                "Firmen LEFT JOIN Adressen ON Firmen.id = Adressen.id", ""};
    case UserView::Persadrview:
        return {Qualified("Persadr", {"Vorname", "Nachname", "Namenszusatz", "Anrede"}) + ", " +
                    Qualified("Adressen", {"Strasse", "Plz", "Ort", "Land"}) + ", " +
                    Qualified(f.c_str(), {"FId", "Firma1", "Firma2", "FirmenStr", "FirmenPlz", "FirmenOrt",
                                          "FirmenLand", "FirmenId"}) +
                    ", Adressen.id, Persadr.pid",
                persons,
                ""};
    case UserView::Firmenrest:
        // Persadr.FId is never NULL: one NULL would make NOT IN match no company at all.
        return {"*", f, f + ".FId NOT IN (SELECT FId FROM Persadr)"};
    case UserView::PersTelefon:
        return {Qualified("Persadr", {"Vorname", "Nachname", "Namenszusatz", "Anrede", "TelefonPriv", "TelefonGesch",
                                      "Fax", "eMail", "Handy", "pid"}) +
                    ", " + Qualified(f.c_str(), {"FId", "Firma1", "Firma2", "FirmenTel", "FirmenFax", "FirmenEmail"}),
                persons,
                ""};
    case UserView::Vertraege:
        return {Qualified("Persadr", {"Vorname", "Nachname", "Namenszusatz", "Anrede"}) + ", Kunden.Kundennr, " +
                    Qualified("Vertragsdaten", {"Vertragsnummer", "Zahlungsart"}) + ", Produkte.Produkt, " +
                    Qualified("Firmen", {"Firma1", "Firma2"}) + ", " +
                    Qualified("Vertragsdaten", {"Beginn", "Ende", "Versicherungsbeitrag", "Brutto"}) +
                    ", Kunden.pid AS pid, Persadr.id AS id, Vertragsdaten.FiD AS Fid, Vertragsdaten.iSpId AS iSpId",
                "(((Vertragsdaten INNER JOIN Kunden ON Vertragsdaten.KdId = Kunden.KdId) "
                "INNER JOIN Persadr ON Kunden.pid = Persadr.pid) "
                "LEFT JOIN Produkte ON Vertragsdaten.iSpId = Produkte.iSpId) "
                "LEFT JOIN Firmen ON Vertragsdaten.FiD = Firmen.FId",
                ""};
    case UserView::Kunde:
        // Left out as repeats: Angehoerige.AnId, Arbeitsverhaeltnis.AbId, Nationalitaeten.NaID,
        // Persadr.pid, Adressen.id, Kundenart.StId; Kunden's first account is the aliased one.
        return {"Betreuer.Vorname AS BEVorname, Betreuer.Name AS BEName, Betreuer.NamensZusatz AS BEZusatz, "
                "Kunden.BLZ AS Blz, Kunden.Bank AS Bank, Kunden.Kontonr AS Kontonr, " +
                    Qualified("Kunden", {"KdId", "pid", "AnId", "AgId", "Kundennr", "BeId", "StId",
                                         "Arbeitsverhaeltnis", "NaID", "Familienstand", "Beruf", "Geburtsdatum",
                                         "Kontonr2", "BLZ2", "Bank2"}) +
                    ", " +
                    Qualified("Angehoerige", {"PartnerName", "PartnerNzSatz", "PartnerVorname", "PartnerGeburtstag",
                                              "PartnerBeruf", "AbId"}) +
                    ChildColumns() +
                    ", Angehoerige.Kontonr AS ANKontonr, Angehoerige.BLZ AS ANBLZ, Angehoerige.Bank AS ANBank"
                    ", Arbeitsverhaeltnis.Arbeitsverhaeltnis AS ABArbeitsverhaeltnis"
                    ", Nationalitaeten.Nationalitaet, " +
                    Qualified("Persadr", {"id", "FId", "Anrede", "Vorname", "Nachname", "Namenszusatz", "Bemerkung",
                                          "TelefonPriv", "TelefonGesch", "Fax", "eMail", "Handy"}) +
                    ", " + Qualified("Adressen", {"Strasse", "Land", "Plz", "Ort"}) + ", Kundenart.Status",
                "((((((Kunden LEFT JOIN Betreuer ON Kunden.BeId = Betreuer.BeId) "
                "LEFT JOIN Angehoerige ON Kunden.AnId = Angehoerige.AnId) "
                "LEFT JOIN Arbeitsverhaeltnis ON Kunden.Arbeitsverhaeltnis = Arbeitsverhaeltnis.AbId) "
                "LEFT JOIN Nationalitaeten ON Kunden.NaID = Nationalitaeten.NaID) "
                "INNER JOIN Persadr ON Kunden.pid = Persadr.pid) "
                "LEFT JOIN Adressen ON Persadr.id = Adressen.id) "
                "LEFT JOIN Kundenart ON Kunden.StId = Kundenart.StId",
                ""};
    case UserView::Provision:
        // Left out as repeats: Persadr.Bemerkung (PBemerkung), Provisionen.PvId and .VtId,
        // Vertragsdaten.VtId and .Bemerkung (VBemerkung), Kunden.KdId and .pid, Firmen.FId (Fid).
        return {"Betreuer.Vorname AS BEVorname, Betreuer.Name AS BEName, Betreuer.NamensZusatz AS BEZusatz, "
                "Vertragsdaten.Bemerkung AS VBemerkung, Persadr.Bemerkung AS PBemerkung, Provisionen.PvId AS PvId, "
                "Betreuer.BeId AS BeId, Vertragsdaten.VtId AS VtId, Firmen.FId AS Fid, " +
                    Qualified("Persadr", {"pid", "id"}) + ", Persadr.FId AS PFId, " +
                    Qualified("Persadr", {"Anrede", "Vorname", "Nachname", "Namenszusatz", "TelefonPriv",
                                          "TelefonGesch", "Fax", "eMail", "Handy"}) +
                    ", " +
                    Qualified("Provisionen", {"BtId", "HrId", "Abschluss", "abgerechnet", "BerGrundlage", "Laufzeit",
                                              "ProvBrutto", "StornoReserve", "ProvNetto", "Punkte", "Auszahlung",
                                              "RestBetrag", "Art"}) +
                    ", Vertragsdaten.KdId, Vertragsdaten.VStId, Vertragsdaten.FiD AS VFiD, Vertragsdaten.iSpId, "
                    "Vertragsdaten.BeId AS VBeId, " +
                    Qualified("Vertragsdaten", {"Vertragsnummer", "Versicherungsbeitrag", "Brutto", "Beginn", "Ende",
                                                "Steuer", "Ratenzahlungszuschlag", "Zahlungsweise", "Zahlungsart",
                                                "Nachlass1", "Nachlass2", "widBeitr"}) +
                    ", Kunden.AnId, Kunden.AgId, Kunden.Kundennr, Kunden.BeId AS KBeId, " +
                    Qualified("Kunden", {"StId", "Arbeitsverhaeltnis", "NaID", "Familienstand", "Beruf", "Geburtsdatum",
                                         "Kontonr", "BLZ", "Bank", "Kontonr2", "BLZ2", "Bank2"}) +
                    ", Firmen.Firma1, Firmen.Firma2, Firmen.Telefon, Firmen.Fax AS FirmenFax, "
                    "Firmen.email AS FirmenEmail, Firmen.id AS FirmenId, Firmen.VGkz",
                "((((Provisionen INNER JOIN Vertragsdaten ON Provisionen.VtId = Vertragsdaten.VtId) "
                "LEFT JOIN Firmen ON Vertragsdaten.FiD = Firmen.FId) "
                "INNER JOIN Kunden ON Vertragsdaten.KdId = Kunden.KdId) "
                "INNER JOIN Persadr ON Kunden.pid = Persadr.pid) "
                "LEFT JOIN Betreuer ON Provisionen.BtId = Betreuer.BeId",
                ""};
    }
    return {};
}
