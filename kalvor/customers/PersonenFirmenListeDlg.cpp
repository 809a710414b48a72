/*
 * Builds a window around one grid and gives the derived lists the steps to fill it and to open
 * what a row stands for. The constructor makes the grid and the "OK" button but no layout, so a
 * derived constructor creates its own buttons first and then calls LayOut. A fill checks its reads
 * with ReadSucceeded and passes the collected rows to WriteRows. The Open functions return true
 * after "OK", which a list takes as the sign to read again.
 */
#include "kalvor/customers/PersonenFirmenListeDlg.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/customers/ListenDialoge.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/WindowRegistry.h"

#include "dblib/SQLResultCodes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CPersonenFirmenListeDlg::CPersonenFirmenListeDlg(QWidget* parent, const char* objectName, const QString& title,
                                                 std::initializer_list<GridCaption> captions,
                                                 std::initializer_list<long> sortColumns)
    : CKalvorDialog(parent)
    , m_grid(new CFlexGrid(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(objectName);
    setWindowTitle(title);

    m_grid->setObjectName("grid");
    SetGridCaptions(m_grid, captions);
    m_grid->SetWholeRowSelection(true);
    for (long col : sortColumns)
        m_grid->SetHeaderSort(col);

    m_ok->setObjectName("ok");
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CPersonenFirmenListeDlg::LayOut(std::initializer_list<QWidget*> buttons, int width, int height)
{
    auto* row = new QHBoxLayout;
    row->addWidget(m_ok);
    for (QWidget* button : buttons) {
        if (button == nullptr)
            row->addStretch();
        else
            row->addWidget(button);
    }
    // Installs the layout on the dialog itself. Qt accepts only one layout per widget, so LayOut
    // may run only once.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(row);
    resize(width, height);
}

bool CPersonenFirmenListeDlg::ReadSucceeded(short code, const std::string& failedView)
{
    if (Succeeded(code))
        return true;
    ShowReadError(this, ToQ(failedView));
    return false;
}

void CPersonenFirmenListeDlg::WriteRows(std::size_t count, long noticeCol, const char* notice,
                                        const std::function<void(long, std::size_t)>& writeRow)
{
    m_grid->SetRows(1);
    if (count == 0) {
        // Row 0 is the header, so the notice goes into row 1, and the grid has a row to select
        // even when the list is empty.
        m_grid->SetRows(2);
        m_grid->SetTextMatrix(1, noticeCol, CString(notice));
        return;
    }
    m_grid->SetRows(static_cast<long>(count) + 1);
    for (std::size_t i = 0; i < count; ++i)
        writeRow(static_cast<long>(i) + 1, i);
}

void CPersonenFirmenListeDlg::SelectCurrentRow(long firstCol)
{
    m_grid->SetCol(firstCol);
    m_grid->SetColSel(m_grid->Cols() - 1);
}

int CPersonenFirmenListeDlg::CellInt(long row, long col) const
{
    // toInt gives 0 for an empty cell as well as for text that is no number.
    return ToQ(m_grid->TextMatrix(row, col)).trimmed().toInt();
}

bool CPersonenFirmenListeDlg::OpenPerson(int pid)
{
    return customers::RunAdressdatenDlg(pid) == QDialog::Accepted;
}

bool CPersonenFirmenListeDlg::OpenCompany(int mode, int fid)
{
    return RunDialog(FirmenDlgRequest{mode, fid}) == QDialog::Accepted;
}
