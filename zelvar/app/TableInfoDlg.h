#pragma once
// CTableInfoDlg: the page of a user window for his rights on one watched table. A grid shows every
// record of the table with the user's rights on it in the first column (his letters, or under a filter
// a check mark where he holds its letter); check boxes set his table-level rights, and the grid's context
// menu grants or revokes a right on the chosen records. Every change is committed at once on the
// document's connection.
#include "platform/CString.h"
#include "zelvar/app/ZelvarDoc.h"

#include <QPixmap>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class CFlexGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;

class CTableInfoDlg : public QWidget {
    Q_OBJECT
public:
    // Command ids of the context menu's items.
    enum Command : int {
        kGrantAll = 32776,
        kGrantRead = 32773,
        kGrantWrite = 32779,
        kGrantDelete = 32775,
        kRevokeAll = 32777,
        kRevokeRead = 32778,
        kRevokeWrite = 32781,
        kRevokeDelete = 32782,
    };
    // The back colour (0xBBGGRR) of the rows of records the user created.
    static constexpr long kCreatorRowColour = 0x9BFFFF;

    CTableInfoDlg(CZelvarDoc* doc, const CString& table, QWidget* parent = nullptr);

    CString GetTableName() const { return m_strTable; }
    // The user's rights on the table as the page knows them.
    const TabellenRechte& GetEntry() const { return m_entry; }
    CFlexGrid* Grid() const { return m_grid; }

    void OnInitDialog();
    // Fills the grid with every record of the table.
    void FillGrid();
    // Shows the user's rights on each record under the chosen filter; whether he has record rows. Nothing
    // happens for a filter already shown.
    bool ShowRights();
    // The rights cell of a grid row for letters under filter (0 to 3).
    void ShowRightsCell(long row, const std::string& letters, int filter);
    // The grid row of the record with key; -1 when it is not shown.
    long FindRecordRow(long key) const;
    // The width in the grid's pixels that text needs in a column.
    long MeasureText(const QString& text) const;

    void OnSelendokFilter();
    void OnMayCreate();
    void OnAssignNew();
    void OnIndividualRights();
    void OnGridMouseUp(short button, short shift, long x, long y);
    // The popup of the grid under the current filter: the submenus "Erlauben" and "Verbieten", whose
    // items call SetRecordRights. Owned by parent.
    QMenu* CreateRightsMenu(QWidget* parent);
    // Grants (or revokes) letters on the records of the grid's selected rows, then commits; rows holding
    // "b" cannot be changed and fail the whole change.
    void SetRecordRights(const CString& letters, bool grant);
    // Runs the context menu's command id.
    void OnCommand(int id);

private:
    // The user's table-level row read again: the document's map may be older than a change made on an
    // earlier instance of this page.
    void ReadTableLevelRights();
    bool SetTableLevelRights(const CString& letters, QCheckBox* box, bool wasChecked);
    CString FilterLetters() const;
    long KeyOfRow(long row) const;

    CZelvarDoc* m_doc;
    CString m_strTable;
    TabellenRechte m_entry;
    int m_nLastFilter = -1;
    // Grid column of the table's key (its PrimKey column, else the first).
    long m_keyCol = 1;
    // (key, grid row) of every record with a whole-number key, by key.
    std::vector<std::pair<long, long>> m_rowOfKey;
    // Per grid column the widest width measured in it.
    std::vector<long> m_widest;
    // The rows whose rights cell shows a picture.
    std::vector<long> m_pictured;
    // The rows whose rights column shows letters, emptied before the column is written again.
    std::vector<long> m_lettered;

    QGroupBox* m_group;
    QCheckBox* m_mayCreate;
    QCheckBox* m_assignNew;
    QCheckBox* m_individual;
    QComboBox* m_filter;
    CFlexGrid* m_grid;
    QPixmap m_checkMark;
    QPixmap m_creatorCheckMark;
};
