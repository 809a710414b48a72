// The form builder: captions name their fields (beside them or above them), rows of buttons spread
// where the row has a gap, and the fields keep the order they were made in.
#include "gui/FormGrid.h"

#include "fixtures/GuiTest.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Row, column and column span of the widget in the grid.
struct SCell {
    int row, column, span;
    bool operator==(const SCell&) const = default;
};
SCell CellOf(QGridLayout* grid, QWidget* widget)
{
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    return {row, column, columnSpan};
}

QLabel* CaptionOf(QWidget* form, QWidget* field)
{
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    ADD_FAILURE() << "no caption for " << field->objectName().toStdString();
    return nullptr;
}

TEST(FormGridTest, CaptionsStandBesideOrAboveTheFieldsTheyName)
{
    QGroupBox frame(QStringLiteral("Daten"));
    QLineEdit* name = MakeEdit(&frame, "name");
    QLineEdit* ort = MakeEdit(&frame, "ort");
    QLineEdit* konto = MakeEdit(&frame, "konto");
    QLineEdit* bank = MakeEdit(&frame, "bank");
    CFormGrid form = CFormGrid::On(&frame);
    ASSERT_EQ(frame.layout(), form.Layout());
    QLabel* nameCaption = form.AddRow(QStringLiteral("Name"), name);
    auto* ortCaption = new QLabel(QStringLiteral("Ort"), &frame);
    form.AddRow(ortCaption, ort);
    form.AddColumns({{QStringLiteral("Kontonr."), konto}, {QStringLiteral("Bank"), bank, 2}});

    QGridLayout* grid = form.Layout();
    EXPECT_EQ(nameCaption, CaptionOf(&frame, name));
    EXPECT_EQ(CellOf(grid, nameCaption), (SCell{0, 0, 1}));
    EXPECT_EQ(CellOf(grid, name), (SCell{0, 1, 1}));
    EXPECT_EQ(ortCaption->buddy(), ort);
    EXPECT_EQ(CellOf(grid, ortCaption), (SCell{1, 0, 1}));
    EXPECT_EQ(CellOf(grid, ort), (SCell{1, 1, 1}));
    // Captions above: each over its own field, a wide field taking its columns.
    EXPECT_EQ(CaptionOf(&frame, konto)->text(), "Kontonr.");
    EXPECT_EQ(CellOf(grid, CaptionOf(&frame, konto)), (SCell{2, 0, 1}));
    EXPECT_EQ(CellOf(grid, konto), (SCell{3, 0, 1}));
    EXPECT_EQ(CellOf(grid, CaptionOf(&frame, bank)), (SCell{2, 1, 1}));
    EXPECT_EQ(CellOf(grid, bank), (SCell{3, 1, 2}));
    EXPECT_EQ(name->objectName(), "name");
}

TEST(FormGridTest, StripsAndButtonRowsKeepTheOrderGivenAndSpreadAtTheGaps)
{
    QWidget form;
    QLineEdit* nummer = MakeEdit(&form, "nummer");
    QLineEdit* betreuer = MakeEdit(&form, "betreuer");
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    auto* loeschen = new QPushButton(QStringLiteral("Löschen"), &form);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), &form);
    auto* layout = new QVBoxLayout(&form);
    layout->addLayout(NewFieldStrip(&form, {{QStringLiteral("Nummer"), nummer, 1}, {QStringLiteral("Betreuer"), betreuer, 2}}));
    layout->addLayout(NewButtonRow({ok, nullptr, loeschen, nullptr, abbrechen}));
    form.resize(600, 100);
    form.show();

    QLabel* nummerCaption = CaptionOf(&form, nummer);
    QLabel* betreuerCaption = CaptionOf(&form, betreuer);
    ASSERT_TRUE(nummerCaption && betreuerCaption);
    EXPECT_LT(nummerCaption->x(), nummer->x());
    EXPECT_LT(nummer->x(), betreuerCaption->x());
    EXPECT_LT(betreuerCaption->x(), betreuer->x());
    EXPECT_GT(betreuer->width(), nummer->width()); // the larger share of the spare width
    // The gaps spread the buttons over the row: first at the left edge, last at the right, one between.
    EXPECT_LT(ok->geometry().right() + 50, loeschen->x());
    EXPECT_LT(loeschen->geometry().right() + 50, abbrechen->x());
    EXPECT_GT(abbrechen->geometry().right(), 560);
    // The tab order is the order the fields were made in.
    EXPECT_EQ(nummer->nextInFocusChain(), betreuer);
}

}  // namespace
