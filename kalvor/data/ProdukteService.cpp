#include "kalvor/data/ProdukteService.h"

CProdukteService::CProdukteService(CAppDatabase& db) : m_db(db) {}

short CProdukteService::List(std::vector<SProdukt>& rows)
{
    rows.clear();
    CResultset result;
    const short code = Note(m_db.Select("Produkte", "Produkt,iDtId,iSpId", "", "Produkt ASC", &result), "Produkte");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "iSpId", 0), m_db.GetString(&result, "Produkt", ""),
                        m_db.GetInt(&result, "iDtId", 0)});
    return code;
}
