#pragma once
// CTableInfoDlg: the page of a user window for his rights on one watched table.
#include "platform/CString.h"

#include <QWidget>

class CTableInfoDlg : public QWidget {
    Q_OBJECT
public:
    explicit CTableInfoDlg(QWidget* parent = nullptr);

    void SetTableName(const CString& table);
    CString GetTableName() const { return m_strTable; }

private:
    CString m_strTable;
    class QLabel* m_name;
};
