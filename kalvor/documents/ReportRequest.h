#pragma once
// A report request: the path of a ".rpt" file that no file stands behind. Its file name says which
// template to expand and, for the two lists, the ids and the period:
//
//   customer sheet, contract overview   <folder>/Kundenblatt_<Kundennr>.rpt, Vertragsspiegel_<Kundennr>.rpt
//   commission list                     <folder>/ProvisionsListe_<word>#A<from>*B<to>&<FId>%<BtId>.rpt
//   contract list                       <folder>/VertragsListe?A<from>!B<to>@<FId>[<iSpId>.rpt
//
// The kind is the name's first word ("ProvisionsListe", "VertragsListe", else a customer's report), and
// only the file name is read: a "%" or "[" in a customer number or in a folder (a customer's folder
// carries his name) cannot change the kind. Dates are "dd.mm.yyyy".
#include "platform/CString.h"
#include "platform/OleDateTime.h"

enum class EReportKind { Customer, Commission, ContractList };

struct SReportRequest {
    EReportKind kind = EReportKind::Customer;
    CString folder;        // the request's folder with its trailing separator, or empty
    CString normalised;    // the file name of the request, the ids taken out: "ProvisionsListe_W_01.01.2009_31.12.2009.rpt"
    CString outputName;    // "ProvisionsListe_W_01.01.2009_31.12.2009.rtf"
    CString templateName;  // "ProvisionsListe.rpt"; empty when the file name is empty
    CString customerNumber; // customer requests: "4711"
    CString from, to;      // the lists' period as written
    int btId = -1;
    int fId = -1;          // the insurer: of a contract list, and the number behind "&" of a commission list
    int iSpId = -1;

    CString OutputPath() const { return folder + outputName; }
};

SReportRequest ParseReportRequest(const CString& path);

// The filter of every query of the report. For the lists, false when from or to is no date.
bool ReportFilter(const SReportRequest& request, CString* filter);
