#pragma once
// CEvaluationListDlg: the shape of an evaluation's result window (the contract list, an adviser's
// commission list): the rows its criteria gave in a grid, and "Drucken", which has the same list made as
// a report in the evaluations folder and printed.
//
// The report is printed only when this press made it, never an older one of the same name. With a
// printer the document program prints it; without one it goes through the print dialog, which offers a
// PDF file. A report that could not be made (or read for the print dialog) gives "Bericht konnte nicht
// erstellt werden!".
//
// Object names: the grid "grid"; the box "berichtBox" (report not made); the document program's print
// box is "ddePrintErrorBox".
#include "gui/GridCaptions.h"
#include "gui/KalvorDialog.h"

#include <QString>

#include <initializer_list>

class CFlexGrid;
struct SReportOrder;

class CEvaluationListDlg : public CKalvorDialog {
    Q_OBJECT
public:
    int DoModal() { return exec(); }

    CFlexGrid* Grid() const { return m_grid; }

protected:
    // captions: the grid's header (see gui/GridCaptions.h).
    CEvaluationListDlg(QWidget* parent, const char* objectName, const QString& title,
                       std::initializer_list<GridCaption> captions);

    // Has the report of order made and prints it (see above).
    void PrintReport(const SReportOrder& order);

    CFlexGrid* const m_grid;
};
