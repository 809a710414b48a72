#pragma once
// The contract list on the tab "Verträge" of the customer window and the contract editor, on a prepared
// database of either engine with the contracts part registered as the program registers it: a customer
// "4711", products by name, contracts and line rows seeded through the test's own connection.
#include "gui/FlexGrid.h"
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/contracts/VersicherungsvertragDlg.h"
#include "kalvor/contracts/VertraegePage.h"
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/shell/LineDialogs.h"

#include "customers/gui/CustomerWindowFixture.h"

#include <QHeaderView>

#include <string>
#include <vector>

namespace contractstest {

inline std::string S(long value)
{
    return std::to_string(value);
}

class ContractsTest : public customerstest::CustomerWindowTest {
protected:
    void SetUp() override
    {
        CustomerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterContractParts();
        kdId = Customer("Hans", "Meier", "4711", 0, &pid);
    }

    void TearDown() override
    {
        // A test that registers line dialogs of its own leaves the program's registrations behind it.
        for (int lineCode = 1; lineCode <= 9; ++lineCode)
            linedialogs::Register(lineCode, nullptr);
        RegisterContractParts();
        CustomerWindowTest::TearDown();
    }

    int Produkt(const std::string& name)
    {
        return std::stoi(Scalar("SELECT iSpId FROM Produkte WHERE Produkt = " + SqlLiteral(name)));
    }

    // A contract of the customer; columns and values after KdId.
    int Contract(const std::string& columns = "", const std::string& values = "")
    {
        return Insert("Vertragsdaten", "VtId", "KdId" + (columns.empty() ? "" : ", " + columns),
                      S(kdId) + (values.empty() ? "" : ", " + values));
    }

    std::string Vertrag(int vtId, const std::string& columns)
    {
        return Row("SELECT " + columns + " FROM Vertragsdaten WHERE VtId = " + S(vtId));
    }

    // One row in every contract line table for contract vtId.
    void LineRows(int vtId)
    {
        for (const SContractLineTable& line : kContractLineTables)
            Insert(line.table, line.key, "iVtId", S(vtId));
    }

    // How many rows of contract vtId the contract line tables hold, all together.
    int LineRowCount(int vtId)
    {
        int count = 0;
        for (const SContractLineTable& line : kContractLineTables)
            count += std::stoi(Count(std::string(line.table) + " WHERE iVtId = " + S(vtId)));
        return count;
    }

    // The customer's window on the tab "Verträge"; its grid, null (and a failure) when none is shown.
    CFlexGrid* OpenContracts()
    {
        document = Open(kdId, "Hans", "Meier", pid);
        if (!document) {
            ADD_FAILURE() << "no customer window";
            return nullptr;
        }
        ChooseTab(document, CKundenTabCtrl::kVertraege);
        return kvtest::Child<CFlexGrid>(document->GetView(), "vertraege");
    }

    QPushButton* PageButton(const char* name)
    {
        return kvtest::Child<QPushButton>(document->GetView(), name);
    }

    // The data rows' texts of columns 1 to 7, "|"-joined.
    static std::vector<std::string> Lines(const CFlexGrid* grid)
    {
        std::vector<std::string> lines;
        for (long row = 1; row < grid->Rows(); ++row) {
            std::string line;
            for (long col = CVertraegePage::kNummer; col <= CVertraegePage::kGesellschaft; ++col)
                line += (col > CVertraegePage::kNummer ? "|" : "") + grid->TextMatrix(row, col).Str();
            lines.push_back(line);
        }
        return lines;
    }

    static QPoint Cell(const CFlexGrid* grid, long row, long col)
    {
        return grid->visualRect(grid->model()->index(static_cast<int>(row - 1), static_cast<int>(col))).center();
    }
    static void ClickCell(CFlexGrid* grid, long row, long col)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Cell(grid, row, col));
    }
    static void DoubleClickCell(CFlexGrid* grid, long row, long col)
    {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Cell(grid, row, col));
    }
    static void ClickHeader(CFlexGrid* grid, long col)
    {
        QHeaderView* header = grid->horizontalHeader();
        const int x = header->sectionViewportPosition(static_cast<int>(col)) +
                      header->sectionSize(static_cast<int>(col)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    // Fields of the editor.
    static QLineEdit* Field(QWidget* editor, const char* name) { return kvtest::Child<QLineEdit>(editor, name); }
    static QComboBox* List(QWidget* editor, const char* name) { return kvtest::Child<QComboBox>(editor, name); }
    static std::string Text(QWidget* editor, const char* name)
    {
        return Field(editor, name)->text().toStdString();
    }
    static void Set(QWidget* editor, const char* name, const QString& text) { Field(editor, name)->setText(text); }
    static void Choose(QWidget* editor, const char* name, const QString& entry)
    {
        const int index = List(editor, name)->findText(entry);
        ASSERT_GE(index, 0) << name << ": " << entry.toStdString();
        List(editor, name)->setCurrentIndex(index);
    }
    static void Click(QWidget* editor, const char* button) { kvtest::Child<QPushButton>(editor, button)->click(); }

    int kdId = -1;
    int pid = 0;
    CKalvorDoc* document = nullptr;
};

} // namespace contractstest
