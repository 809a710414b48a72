#pragma once
// The lists of addresses and phone numbers on a prepared database of either engine: the logged-in user's
// views as the start creates them, the letter-template database, rows of persons and companies, and the
// mouse on a grid.
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/shell/UserViews.h"

#include "fixtures/CustomerNumbersFixture.h"
#include "fixtures/LetterDatabase.h"
#include "fixtures/GuiTest.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace customerstest {

class AdressenTest : public NumbersTest {
protected:
    AdressenTest() { WithUserViews(); }

    void SetUp() override
    {
        NumbersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        letterstest::MakeLetterDatabase();
    }

    static std::string N(int value) { return std::to_string(value); }

    using NumbersTest::Firma;
    using NumbersTest::Person;

    // A company; its key.
    int Firma(const std::string& firma1, const std::string& firma2, int adresseId, const std::string& telefon = "",
              const std::string& fax = "", const std::string& email = "")
    {
        return Firma({.firma1 = firma1, .firma2 = firma2, .telefon = telefon, .fax = fax, .email = email,
                      .adresse = adresseId});
    }

    // A person with an address (0: none), a company (0: none) and phone numbers; the key.
    int Kontakt(const std::string& vorname, const std::string& nachname, int adresseId, int fid,
                const std::string& telefonGesch = "", const std::string& eMail = "", const std::string& telefonPriv = "")
    {
        return Person({.vorname = vorname, .nachname = nachname, .telefonPriv = telefonPriv,
                       .telefonGesch = telefonGesch, .eMail = eMail, .adresse = adresseId, .firma = fid});
    }

    // The grid's data rows, one line each of the given columns joined by "|".
    static std::vector<std::string> Lines(CFlexGrid* grid, std::initializer_list<long> cols)
    {
        std::vector<std::string> lines;
        for (long row = 1; row < grid->Rows(); ++row) {
            std::string line;
            bool first = true;
            for (long col : cols) {
                line += (first ? "" : "|") + grid->TextMatrix(row, col).Str();
                first = false;
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The first data row whose cell in col holds text; 0 when there is none.
    static long FindRow(CFlexGrid* grid, long col, const std::string& text)
    {
        for (long row = 1; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, col).Str() == text)
                return row;
        return 0;
    }

    static QPoint CellCentre(CFlexGrid* grid, long row, long col)
    {
        const QModelIndex index = grid->model()->index(static_cast<int>(row - 1), static_cast<int>(col));
        grid->scrollTo(index);
        return grid->visualRect(index).center();
    }

    static void ClickCell(CFlexGrid* grid, long row, long col)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row, col));
    }

    static void DoubleClickCell(CFlexGrid* grid, long row, long col)
    {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row, col));
    }

    static void ClickHeader(CFlexGrid* grid, long col)
    {
        QHeaderView* header = grid->horizontalHeader();
        const int x = header->sectionViewportPosition(static_cast<int>(col)) + header->sectionSize(static_cast<int>(col)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    // Answers the next message boxes in turn with the buttons given and records each as "name: text".
    static void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons, std::vector<std::string>* seen)
    {
        if (buttons.empty())
            return;
        kvtest::WhenModal(
            [buttons, seen](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                seen->push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
                AnswerBoxes(std::vector<QMessageBox::StandardButton>(buttons.begin() + 1, buttons.end()), seen);
                box->button(buttons.front())->click();
            },
            "QMessageBox");
    }
};

} // namespace customerstest
