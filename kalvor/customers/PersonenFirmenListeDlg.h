#pragma once
// CPersonenFirmenListeDlg: the list window the address list and the phone book share. Every person and
// company the signed-in user may read stands in one grid (object name "grid"); "OK" ("ok") at the left of
// the button row closes the window, the window's own buttons follow. A double click opens a row's person
// (address dialog) or company (company dialog); after "OK" there the window reads its list again.
//
// What each list reads and how a grid row is made up stays with each list: here are the window, the
// padded captions, the read box that names a view that could not be read, and the write of the
// collected rows with a notice row when there are none.
#include "gui/GridCaptions.h"
#include "gui/KalvorDialog.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

class CFlexGrid;
class QPushButton;

class CPersonenFirmenListeDlg : public CKalvorDialog {
    Q_OBJECT
public:
    int DoModal() { return exec(); }

    CFlexGrid* Grid() const { return m_grid; }

protected:
    // The grid selects whole rows; a click on the header of a column of sortColumns sorts by it.
    CPersonenFirmenListeDlg(QWidget* parent, const char* objectName, const QString& title,
                            std::initializer_list<GridCaption> captions, std::initializer_list<long> sortColumns);

    // The grid above the button row: "OK", then the window's own widgets in order, a null one standing
    // for a stretch.
    void LayOut(std::initializer_list<QWidget*> buttons, int width, int height);

    // Whether a read of the list's rows succeeded (code). When it failed, the read box names failedView,
    // since an empty list would look like an office without entries.
    bool ReadSucceeded(short code, const std::string& failedView);

    // Replaces the rows below the header with count rows, each written by writeRow(gridRow, index) with
    // gridRow counted from 1; with none, a single row that shows notice in noticeCol.
    void WriteRows(std::size_t count, long noticeCol, const char* notice,
                   const std::function<void(long, std::size_t)>& writeRow);

    // The current row selected from firstCol to the last column.
    void SelectCurrentRow(long firstCol);
    // The number a cell shows; 0 when it shows none.
    int CellInt(long row, long col) const;

    // The address dialog of person pid (-1: a new private address); true after its "OK".
    bool OpenPerson(int pid);
    // The company dialog in mode for company fid (-1: a new company); true after its "OK".
    bool OpenCompany(int mode, int fid);

    CFlexGrid* const m_grid;
    QPushButton* const m_ok;
};
