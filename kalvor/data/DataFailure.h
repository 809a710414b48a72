#pragma once
// How a service tells a window which table a call concerned, for the window's error box: every service
// keeps the result of its last call that windows report, as a code and the table (for a line table read
// in groups, the group: "Haftpflicht Teil 2"). The table is kept on success too, so that a window that
// finds a successful call wanting (an insert whose new key could not be read back) names it as well.
//
//     CKundenService kunden;
//     if (kunden.LoadKunde(kdId, kunde, &found) != kResultOk)
//         ShowReadError(this, kunden.LastFailure());
#include "dblib/SQLResultCodes.h"

#include <string>

struct SDataFailure {
    short code = kResultOk;
    std::string table{};
};

// The part of a service that keeps its last call's failure.
class CDataFailureRecord {
public:
    const SDataFailure& LastFailure() const { return m_failure; }

protected:
    // Only a part of a service: nothing holds or deletes a service as its failure record.
    ~CDataFailureRecord() = default;

    // Records the current call's code and table; returns code.
    short Note(short code, std::string table)
    {
        m_failure = {code, std::move(table)};
        return code;
    }

private:
    SDataFailure m_failure;
};
