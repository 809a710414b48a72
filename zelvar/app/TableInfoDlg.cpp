#include "zelvar/app/TableInfoDlg.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"

#include <QFormLayout>
#include <QLabel>

CTableInfoDlg::CTableInfoDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabellenSeite"));
    auto* form = new QFormLayout(this);
    m_name = NewNamedLabel(this, QString(), "tabelle");
    form->addRow(NewLabel(this, QStringLiteral("Tabelle:")), m_name);
}

void CTableInfoDlg::SetTableName(const CString& table)
{
    m_strTable = table;
    m_name->setText(ToQ(table));
}
