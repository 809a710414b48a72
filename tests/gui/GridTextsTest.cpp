// The grid's text store on its own: texts set as UTF-16 or UTF-8, written over until both stores are packed,
// copied from cell to cell, forgotten and reshaped, read back as written, with the stores' counts right.
#include "gui/GridTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sum of the cells' lengths per store must be what the store counts as referred to.
void ExpectCountsMatch(const CGridTexts& texts)
{
    size_t latin1 = 0, wide = 0;
    for (size_t cell = 0; cell < texts.Cells(); ++cell)
        texts.WithChars(cell, [&](const auto* chars, size_t length) {
            (sizeof *chars == 1 ? latin1 : wide) += length;
        });
    EXPECT_EQ(texts.LiveLatin1(), latin1);
    EXPECT_EQ(texts.LiveWide(), wide);
    EXPECT_LE(texts.LiveLatin1(), texts.StoredLatin1());
    EXPECT_LE(texts.LiveWide(), texts.StoredWide());
}

QString ReadBack(const CGridTexts& texts, size_t cell)
{
    QString buffer;
    const QString viewed = texts.View(cell, buffer).toString();
    EXPECT_EQ(viewed, texts.String(cell)) << cell;
    EXPECT_EQ(texts.Utf8(cell), viewed.toStdString()) << cell;
    return viewed;
}

// Each kind of text, set both ways, over and over: what a cell holds is always its last text, whichever
// store the one before lay in, and the leftovers are packed away.
TEST(GridTexts, TextsWrittenOverAndOverReadBackAsWritten)
{
    const std::vector<std::string> utf8 = {"Müller",      "",        "plain ASCII text", "Łódź Ωmega €", "\xc2\x80x\xc3\xbf",
                                           "kaputt \xC3\x28 \xFF", "Straße \xF0\x9F\x98\x80", "ÿ©\u00a0"};
    constexpr size_t kCells = 12;
    CGridTexts texts;
    texts.Resize(kCells);
    std::vector<QString> wanted(kCells);
    for (int round = 0; round < 400; ++round) {
        for (size_t cell = 0; cell < kCells; ++cell) {
            const std::string& base = utf8[(cell + static_cast<size_t>(round)) % utf8.size()];
            const std::string text = base.empty() ? base : base + " " + std::to_string(round * 100 + static_cast<int>(cell));
            wanted[cell] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            if ((round + static_cast<int>(cell)) % 2)
                texts.SetUtf8(cell, text);
            else
                texts.Set(cell, wanted[cell]);
        }
    }
    for (size_t cell = 0; cell < kCells; ++cell)
        EXPECT_EQ(ReadBack(texts, cell), wanted[cell]) << cell;
    ExpectCountsMatch(texts);
    EXPECT_LT(texts.StoredLatin1() + texts.StoredWide(), 50000u) << "written over 400 times: the stores were packed";

    texts.Pack();
    EXPECT_EQ(texts.StoredLatin1(), texts.LiveLatin1());
    EXPECT_EQ(texts.StoredWide(), texts.LiveWide());
    for (size_t cell = 0; cell < kCells; ++cell)
        EXPECT_EQ(ReadBack(texts, cell), wanted[cell]) << cell;
}

// A cell set from another cell's text as it lies in the store keeps it, also when the store moves on the
// way (a copy of a cell in the grid passes such a view).
TEST(GridTexts, ACellSetFromAnotherCellsTextKeepsIt)
{
    CGridTexts texts;
    texts.Resize(3);
    const QString wide = QString::fromUtf8("Ωmega ") + QString(5000, QChar(u'€'));
    texts.Set(0, wide);
    for (int round = 0; round < 50; ++round) {
        QString buffer;
        texts.Set(1 + round % 2, texts.View(0, buffer));
        texts.Set(0, texts.View(1 + round % 2, buffer));
    }
    EXPECT_EQ(ReadBack(texts, 0), wide);
    EXPECT_EQ(ReadBack(texts, 1), wide);
    EXPECT_EQ(ReadBack(texts, 2), wide);
    ExpectCountsMatch(texts);
}

// Rows of cells forgotten from a cell on, cut off, and given fewer and more columns: the texts that stay
// keep their cells, and the store counts only them.
TEST(GridTexts, ForgettingAndReshapingKeepTheTextsThatStay)
{
    constexpr size_t kRows = 4, kCols = 3;
    CGridTexts texts;
    texts.Resize(kRows * kCols);
    const auto textOf = [](size_t row, size_t col) {
        return (col == 1 ? QString::fromUtf8("Zoë Ωmega ") : QString::fromUtf8("Jürgen ")) + QString::number(row * 10 + col);
    };
    for (size_t row = 0; row < kRows; ++row)
        for (size_t col = 0; col < kCols; ++col)
            texts.Set(row * kCols + col, textOf(row, col));

    texts.ForgetFrom(kCols);
    EXPECT_EQ(ReadBack(texts, 2), textOf(0, 2));
    EXPECT_TRUE(ReadBack(texts, kCols).isEmpty());
    EXPECT_EQ(texts.StoredLatin1() + texts.StoredWide(), texts.LiveLatin1() + texts.LiveWide()) << "packed";
    ExpectCountsMatch(texts);

    for (size_t row = 1; row < kRows; ++row)
        for (size_t col = 0; col < kCols; ++col)
            texts.Set(row * kCols + col, textOf(row, col));
    texts.Resize(3 * kCols);
    ExpectCountsMatch(texts);
    texts.Reshape(3, kCols, 2);
    ASSERT_EQ(texts.Cells(), 6u);
    for (size_t row = 0; row < 3; ++row)
        for (size_t col = 0; col < 2; ++col)
            EXPECT_EQ(ReadBack(texts, row * 2 + col), textOf(row, col)) << row << " " << col;
    ExpectCountsMatch(texts);
    texts.Reshape(3, 2, 4);
    EXPECT_EQ(ReadBack(texts, 4 + 1), textOf(1, 1));
    EXPECT_TRUE(ReadBack(texts, 4 + 2).isEmpty());
    ExpectCountsMatch(texts);
}

}  // namespace
