#pragma once
// The report requests that the program's windows open: each is the path of a ".rpt" file that the report
// document reads (kalvor/documents/ReportRequest.h has the grammar). Built here, in one place, so that
// every writer and the reader agree.
#include "platform/CString.h"
#include "platform/OleDateTime.h"

enum class EReportRequest { Kundenblatt, Vertragsspiegel, VertragsListe, ProvisionsListe };

struct SReportOrder {
    EReportRequest report = EReportRequest::Kundenblatt;
    CString customerFolder{}; // Kundenblatt, Vertragsspiegel: the customer's document folder
    CString kundennr{};     // Kundenblatt, Vertragsspiegel
    CString adviser{};      // ProvisionsListe: a word naming the adviser (the output's name carries it)
    COleDateTime from{}, to{}; // the lists' period
    int fId = 0;            // the insurer of either list; 0: every one
    int iSpId = 0;          // VertragsListe: the product; 0: every one
    int btId = 0;           // ProvisionsListe: the adviser; 0: every one
};

// The request's path. The customer folder is made when it is missing (its parent must exist); the lists
// go to <InstallDir>/Dokumente/Auswertungen, made when missing inside the installation folder. The
// adviser word keeps only letters, digits, "-" and "_". False, with the folder that could not be made
// in *path, when the folder is missing and cannot be made, or a link stands on the way to it (never
// followed: every clerk may write "Dokumente"), then named in *reason when given. With output, also the
// path of the RTF file the report document writes for the request (beside it, named without the ids).
bool BuildReportRequest(const SReportOrder& order, CString* path, CString* output = nullptr, CString* reason = nullptr);
