// The grid of the lists: format text, hidden key columns, header sort, generic and custom sort, marks
// by key, the mouse cell and events, and what cells look like.
#include "gui/FlexGrid.h"

#include "gui/QtText.h"
#include "platform/TextFormat.h"

#include <QCollator>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <initializer_list>
#include <vector>

namespace {

class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(640, 400);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // One data row per line, cells separated by "|"; the grid gets exactly these rows.
    void Fill(std::initializer_list<const char*> lines)
    {
        grid.SetRows(static_cast<long>(lines.size()) + 1);
        long row = 1;
        for (const char* line : lines) {
            const QStringList cells = QString::fromUtf8(line).split(QLatin1Char('|'));
            for (long col = 0; col < cells.size(); ++col)
                grid.SetTextMatrix(row, col, ToCString(cells[static_cast<int>(col)]));
            ++row;
        }
    }

    QStringList Column(long col) const
    {
        QStringList texts;
        for (long row = 1; row < grid.Rows(); ++row)
            texts << ToQ(grid.TextMatrix(row, col));
        return texts;
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (long col = 0; col < grid.Cols(); ++col)
            captions << ToQ(grid.TextMatrix(0, col));
        return captions;
    }

    // A data cell's rectangle in the viewport.
    QRect CellRect(long row, long col) const
    {
        return grid.visualRect(grid.model()->index(static_cast<int>(row - 1), static_cast<int>(col)));
    }

    void ClickHeader(long col)
    {
        QHeaderView* header = grid.horizontalHeader();
        const int x = header->sectionViewportPosition(static_cast<int>(col)) + header->sectionSize(static_cast<int>(col)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    // The painted colour just inside a data cell's top left corner.
    QColor PaintedAt(long row, long col) const
    {
        const QImage image = grid.viewport()->grab().toImage();
        return image.pixelColor(CellRect(row, col).topLeft() + QPoint(2, 2));
    }

    CFlexGrid grid;
};

TEST_F(FlexGridTest, FormatTextSetsCaptionsWidthsAndAlignment)
{
    // The resubmission list's header: column 0 four blanks wide, blanks padding the widths, four empty key columns.
    grid.SetFormatString("    |Erledigen bis           |Stichwort                                        "
                         "|Vertragsnummer    | Kundennr| Erledigt Am       ||||");
    ASSERT_EQ(grid.Cols(), 10);
    EXPECT_EQ(Captions(), QStringList({"", "Erledigen bis", "Stichwort", "Vertragsnummer", " Kundennr", " Erledigt Am",
                                       "", "", "", ""}));
    EXPECT_GT(grid.ColWidth(0), 0);
    EXPECT_LT(grid.ColWidth(0), grid.ColWidth(4));
    EXPECT_LT(grid.ColWidth(1), grid.ColWidth(2));
    for (long col = 6; col < 10; ++col) {
        EXPECT_EQ(grid.ColWidth(col), 0) << col;
        EXPECT_TRUE(grid.isColumnHidden(static_cast<int>(col))) << col;
    }

    // Widths count characters, not the letters' ink; the marks align the column and are no caption text.
    grid.SetFormatString("<Name      |^Ort       |>Betrag    |Wert");
    ASSERT_EQ(grid.Cols(), 4);
    EXPECT_EQ(Captions(), QStringList({"Name", "Ort", "Betrag", "Wert"}));
    EXPECT_EQ(grid.ColWidth(0), grid.ColWidth(1));
    EXPECT_EQ(grid.ColWidth(1), grid.ColWidth(2));
    EXPECT_LT(grid.ColWidth(3), grid.ColWidth(0));
    EXPECT_EQ(grid.ColAlignment(0), CFlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.ColAlignment(1), CFlexGrid::AlignCenterCenter);
    EXPECT_EQ(grid.ColAlignment(2), CFlexGrid::AlignRightCenter);
    EXPECT_EQ(grid.ColAlignment(3), CFlexGrid::AlignGeneral);
    EXPECT_EQ(grid.horizontalHeaderItem(2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(FlexGridTest, HiddenKeyColumnStaysHiddenThroughRefillSortClearAndMouse)
{
    grid.SetFormatString("Nachname  |Vorname   |");
    Fill({"Meier|Anna|3", "Abel|Bert|1"});
    ASSERT_EQ(grid.ColWidth(2), 0);

    grid.SetRows(2);
    Fill({"Zorn|Carl|7", "Abel|Bert|1", "Meier|Anna|3"});
    grid.SetCol(0);
    grid.SetSort(CFlexGrid::SortDescending);
    grid.Clear();
    Fill({"Abel|Bert|1"});
    grid.SetCols(3);
    grid.SetFixedRows(0);
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.ColWidth(2), 0);

    // The user drags the border behind column 1, where the hidden column starts, and clicks a row.
    QHeaderView* header = grid.horizontalHeader();
    const QPoint border(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->viewport()->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(header->viewport(), border + QPoint(60, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(60, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellRect(1, 0).center());
    EXPECT_EQ(grid.ColWidth(2), 0);
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_EQ(grid.TextMatrix(1, 2), "1");

    grid.SetColWidth(2, 40);
    EXPECT_EQ(grid.ColWidth(2), 40);
}

TEST_F(FlexGridTest, HeaderClickTogglesOrderAndResetsTheOthers)
{
    grid.SetFormatString("Name      |Ort       |Nr  |");
    Fill({"Meier|Köln|2", "Abel|Bonn|1", "Zorn|Aachen|3"});
    grid.SetHeaderSort(0);
    grid.SetHeaderSort(1);
    // As a list leaves it after its first fill, sorted ascending by column 0.
    grid.SetSortOrder(0, CFlexGrid::SortAscending);
    QSignalSpy clicks(&grid, &CFlexGrid::Click);
    QSignalSpy sorted(&grid, &CFlexGrid::HeaderSorted);

    struct Step {
        long col;
        QStringList names;
        short order0, order1;
    };
    const std::vector<Step> steps = {
        {0, {"Zorn", "Meier", "Abel"}, CFlexGrid::SortDescending, CFlexGrid::SortNone},
        {0, {"Abel", "Meier", "Zorn"}, CFlexGrid::SortAscending, CFlexGrid::SortNone},
        {1, {"Zorn", "Abel", "Meier"}, CFlexGrid::SortNone, CFlexGrid::SortAscending},
        {1, {"Meier", "Abel", "Zorn"}, CFlexGrid::SortNone, CFlexGrid::SortDescending},
        {0, {"Abel", "Meier", "Zorn"}, CFlexGrid::SortAscending, CFlexGrid::SortNone},
        {2, {"Abel", "Meier", "Zorn"}, CFlexGrid::SortAscending, CFlexGrid::SortNone},  // not sortable
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        ClickHeader(steps[i].col);
        EXPECT_EQ(Column(0), steps[i].names) << "step " << i;
        EXPECT_EQ(grid.SortOrder(0), steps[i].order0) << "step " << i;
        EXPECT_EQ(grid.SortOrder(1), steps[i].order1) << "step " << i;
        EXPECT_EQ(grid.MouseRow(), 0);
        EXPECT_EQ(grid.MouseCol(), steps[i].col);
    }
    // Whole rows moved, and whole rows are selected afterwards.
    EXPECT_EQ(Column(2), QStringList({"1", "2", "3"}));
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.ColSel(), grid.Cols() - 1);
    EXPECT_EQ(clicks.count(), 6);
    EXPECT_EQ(sorted.count(), 5);
}

TEST_F(FlexGridTest, HeaderSortsOnItsKeyColumnOrThroughCompare)
{
    // Column 0 shows the due date, hidden column 3 holds its day number; column 2 sorts by date through Compare.
    grid.SetFormatString("Fällig    |Stichwort |Erledigt  |");
    Fill({"03.01.2005|b||38355", "28.12.2004|a|15.02.2005|38349", "01.01.2005|c|03.01.2004|38353"});
    grid.SetHeaderSort(0, 3);
    grid.SetHeaderSort(2, -1, true);
    std::vector<long> compared;
    QObject::connect(&grid, &CFlexGrid::Compare, [&](long row1, long row2, short* cmp) {
        compared.push_back(row1);
        compared.push_back(row2);
        *cmp = CompareDateStrings(grid.TextMatrix(row1, 2), grid.TextMatrix(row2, 2),
                                  grid.SortOrder(2) == CFlexGrid::SortAscending);
    });

    ClickHeader(0);
    EXPECT_EQ(Column(1), QStringList({"a", "c", "b"}));
    ClickHeader(2);
    EXPECT_EQ(Column(1), QStringList({"b", "c", "a"}));  // an empty date sorts before every date
    ClickHeader(2);
    EXPECT_EQ(Column(1), QStringList({"a", "c", "b"}));
    ASSERT_FALSE(compared.empty());
    for (long row : compared) {
        EXPECT_GE(row, 1);
        EXPECT_LE(row, 3);
    }
}

TEST_F(FlexGridTest, GenericSortOrdersNumbersDatesAndTextsByValue)
{
    struct Case {
        const char* what;
        std::initializer_list<const char*> input;
        QStringList ascending;
    };
    const Case cases[] = {
        {"numbers", {"10", "9", "100.50", "-2", "2,5"}, {"-2", "2,5", "9", "10", "100.50"}},
        {"day-number keys", {"38355.000000", "38349.000000", "38353.500000"}, {"38349.000000", "38353.500000", "38355.000000"}},
        {"dates", {"01.02.2004", "15.01.2005", "31.12.2003", "01.02.2004 10:30"},
         {"31.12.2003", "01.02.2004", "01.02.2004 10:30", "15.01.2005"}},
        {"German texts, case-free", {"Zorn", "äpfel", "Abel", "Müller", "meier"}, {"Abel", "äpfel", "meier", "Müller", "Zorn"}},
        {"mixed", {"Text", "", "12.03.2004", "7", "31.02.2004"}, {"", "7", "12.03.2004", "31.02.2004", "Text"}},
    };
    for (const Case& c : cases) {
        Fill(c.input);
        grid.SetCol(0);
        grid.SetSort(CFlexGrid::SortAscending);
        EXPECT_EQ(Column(0), c.ascending) << c.what;
        grid.SetSort(CFlexGrid::SortDescending);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(Column(0), descending) << c.what;
    }

    // Equal texts keep their order, in both directions; so do equal numbers, zero of either sign among them.
    Fill({"Müller|1", "Abel|2", "müller|3"});
    grid.SetSort(CFlexGrid::SortAscending);
    EXPECT_EQ(Column(1), QStringList({"2", "1", "3"}));
    grid.SetSort(CFlexGrid::SortDescending);
    EXPECT_EQ(Column(1), QStringList({"1", "3", "2"}));
    Fill({"0|1", "-2|2", "-0|3", "0,00|4", "-10|5", "-0,00|6", "3|7"});
    grid.SetSort(CFlexGrid::SortAscending);
    EXPECT_EQ(Column(1), QStringList({"5", "2", "1", "3", "4", "6", "7"}));
    grid.SetSort(CFlexGrid::SortDescending);
    EXPECT_EQ(Column(1), QStringList({"7", "1", "3", "4", "6", "2", "5"}));
}

TEST_F(FlexGridTest, GenericSortReadsNumbersAndDatesOnlyInTheirWholeForm)
{
    // Texts that only look like numbers or dates sort as texts, after every number and date.
    struct Case {
        const char* what;
        std::initializer_list<const char*> input;
        QStringList ascending;
    };
    const Case cases[] = {
        {"number forms", {"5.", ",5", "+3", " 7 ", "-0,25"}, {"-0,25", ",5", "+3", "5.", " 7 "}},
        {"amounts as shown", {"1.234,56", "999,00", "25.000,00", "-1.000,00", "1000.5"},
         {"-1.000,00", "999,00", "1000.5", "1.234,56", "25.000,00"}},
        {"not numbers", {"1.2.3", "12a", "4", "-", "1e3"}, {"4", "-", "1.2.3", "12a", "1e3"}},
        {"date forms", {"1.2.2004", "01.02.2004 9:05:30", "01.02.2004 9:05", "31.12.2003 23:59"},
         {"31.12.2003 23:59", "1.2.2004", "01.02.2004 9:05", "01.02.2004 9:05:30"}},
        {"not dates", {"01.02.2004 24:00", "01.02.04", "01.02.2004 10:5", "02.02.2004", "01.02.20041"},
         {"02.02.2004", "01.02.04", "01.02.2004 10:5", "01.02.2004 24:00", "01.02.20041"}},
    };
    for (const Case& c : cases) {
        Fill(c.input);
        grid.SetCol(0);
        grid.SetSort(CFlexGrid::SortAscending);
        EXPECT_EQ(Column(0), c.ascending) << c.what;
    }
}

TEST_F(FlexGridTest, TextSortKeepsTheOrderOfTheGermanCaseFreeCollator)
{
    // Texts that differ only by case or umlaut, that share long beginnings (longer than a key's first
    // bytes) and that end where others go on, with duplicates and empty cells among them: the rows end
    // in the order of the collator's sort keys, equal rows in their old order, in both directions.
    const QStringList stems = {"Müller-Lüdenscheidt ", "müller-lüdenscheidt ", "Mueller-Luedenscheidt ", "MÜLLER", "Straße", "Strasse",
                               "", " ", "O'Brien", "OBrien", "Émile", "emile", "Zoë"};
    const QStringList tails = {"", "1", "12", "120", "2", "ä", "a", "A", "ß", "ss", " Söhne & Co. KG Niederlassung Süd"};
    QStringList texts;
    for (const QString& stem : stems)
        for (const QString& tail : tails) {
            bool number = false;  // numbers sort by value before every text: not this test's matter
            (stem + tail).trimmed().toDouble(&number);
            if (!number)
                texts << stem + tail;
        }
    texts << texts.mid(0, 30);  // duplicates, far from their twins
    std::vector<QString> cells;
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        cells.push_back(texts[i]);
        cells.push_back(QString::number(texts.size() - 1 - i));
    }
    grid.SetFormatString("Name      |Nr  ");
    grid.SetRows(static_cast<long>(texts.size()) + 1);
    grid.FillRows(1, 2, cells);

    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> rows;  // by the row's first position
    for (int i = 0; i < static_cast<int>(cells.size() / 2); ++i)
        rows.push_back(i);
    const auto keyOf = [&](int row) {
        const QString& text = cells[static_cast<size_t>(row) * 2];
        return collator.sortKey(text);
    };
    for (const short sort : {CFlexGrid::SortAscending, CFlexGrid::SortDescending}) {
        std::vector<int> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const QString& x = cells[static_cast<size_t>(a) * 2];
            const QString& y = cells[static_cast<size_t>(b) * 2];
            // Empty (blank) cells come first in the ascending order.
            const bool xEmpty = x.trimmed().isEmpty(), yEmpty = y.trimmed().isEmpty();
            const int cmp = xEmpty || yEmpty ? int(yEmpty) - int(xEmpty) : keyOf(a).compare(keyOf(b));
            return sort == CFlexGrid::SortAscending ? cmp < 0 : cmp > 0;
        });
        QStringList wanted;
        for (int row : expected)
            wanted << QString::number(row);
        // The sort starts from the first fill's order each time.
        grid.FillRows(1, 2, cells);
        grid.SetCol(0);
        grid.SetSort(sort);
        EXPECT_EQ(Column(1), wanted) << "sort " << sort;
    }
}

// The rows' numbers (column 1, "0".."n-1" in the order of texts) as the German case-free collator orders
// texts: stable, in either direction.
QStringList CollatorOrder(const QStringList& texts, short sort)
{
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    for (const QString& text : texts)
        keys.push_back(collator.sortKey(text));
    std::vector<int> rows(static_cast<size_t>(texts.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int cmp = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        return sort == CFlexGrid::SortAscending ? cmp < 0 : cmp > 0;
    });
    QStringList numbers;
    for (int row : rows)
        numbers << QString::number(row);
    return numbers;
}

// Names in Latin-1 get their sort keys a shorter way than other texts; the order must be the collator's
// all the same: umlauts and their spelt-out forms, ß and ss, case, accents, apostrophes, hyphens and
// blanks, names that are equal to the collator (which keep their order), and a column with one name
// beyond Latin-1, which sorts by the collator's own keys. Then 100,000 generated names.
TEST_F(FlexGridTest, TextSortOfNamesEqualsTheCollatorsOrder)
{
    const QStringList names = {
        "Müller", "Mueller", "Muller", "MÜLLER", "müller", "Müller-Lüdenscheidt", "Müllerová", "Mülller", "Mü",
        "Strauß", "Strauss", "STRAUSS", "Straus", "Straub", "Straße", "Strasse", "Strasser", "Straßer", "Ströbel",
        "Öztürk", "Oztürk", "Özdemir", "Ober", "Über", "Uber", "über", "Ühlein", "Ärmel", "Armel", "Aerts",
        "Åberg", "Aaberg", "Ægidius", "Aegidius", "Øster", "Oster", "Éluard", "Eluard", "Ëlse", "Élodie", "élodie",
        "Ñúñez", "Nunez", "Çelik", "Celik", "Þór", "Thor", "Ðoan", "Doan", "ÿvonne", "Yvonne",
        "O'Brien", "OBrien", "O Brien", "O-Brien", "d'Alembert", "D'Alembert", "von Bülow", "Von Bülow",
        "van der Berg", "Vanderberg", "de la Cruz", "Delacruz", "Zoë", "Zoe", "Zoé", "zoë", "ß", "ss", "SS",
        "Schäfer", "Schafer", "Schaefer", "Schäffer", "Schaeffer", "Ähre", "Ahre", "Aehre", "Ähren", "ähre",
        "Weiß", "Weiss", "Weis", "Weiße", "Weisse", "Weiß-Müller", "Weiss Müller", "Jürgen 12", "Jürgen 2",
        "Jürgen 1a", "Jurgen", "Jörg", "Jorg", "Joerg", "Größe", "Grösse", "Grosse", "Große", "GROSSE",
        "Rößler", "Rössler", "Rosler", "Roesler", "Ouvrier", "Pétain", "Petain", "Pètain", "Pêtain", "Peña",
        "Mañana", "Bâle", "Bäle", "Bale", "Über-Ich", "Ü", "u", "U", "ü", "ä", "a", "A", "Ä", "Ø", "ø", "o",
        "¡Hola", "¿Qué", "Café", "CAFÉ", "café", "Cafe", "Müller, Hans", "Müller,Hans", "Müller Hans",
        "Dr. Müller", "Dr Müller", "Müller (geb. Schmidt)", "Müller & Söhne", "Müller + Co", "Müller/Meier",
        "Anna\tBerg", "Anna Berg", "Anna  Berg", "Ânne", "Anne", "Anné", "1. FC Köln", "Köln", "Koln", "Koeln"};
    const auto sortsLikeTheCollator = [this](const QStringList& texts) {
        std::vector<QString> cells;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            cells.push_back(texts[i]);
            cells.push_back(QString::number(i));
        }
        grid.SetRows(static_cast<long>(texts.size()) + 1);
        for (const short sort : {CFlexGrid::SortAscending, CFlexGrid::SortDescending}) {
            grid.FillRows(1, 2, cells);
            grid.SetCol(0);
            grid.SetSort(sort);
            // The first row out of place, with its text and the one the collator puts there.
            const QStringList got = Column(1), wanted = CollatorOrder(texts, sort);
            qsizetype at = 0;
            while (at < got.size() && at < wanted.size() && got[at] == wanted[at])
                ++at;
            EXPECT_EQ(at, wanted.size()) << "sort " << sort << " of " << texts.size() << " texts: at row " << at << " \""
                                         << (at < got.size() ? texts[got[at].toInt()].toStdString() : "") << "\" instead of \""
                                         << (at < wanted.size() ? texts[wanted[at].toInt()].toStdString() : "") << "\"";
        }
    };
    grid.SetFormatString("Name      |Nr  ");
    sortsLikeTheCollator(names);
    sortsLikeTheCollator(names + QStringList{"Łukasz", "Šimon", "Đorđe", "Œuvre", "Ÿvonne", "Müller‐Thurgau"});
    // All of one family: every key begins alike beyond its first bytes.
    QStringList family;
    for (const QString& name : names)
        family << QStringLiteral("Müller-Lüdenscheidt ") + name;
    sortsLikeTheCollator(family);

    // Generated names of Latin-1 syllables, with and without capitals, blanks, hyphens and numbers.
    const QStringList syllables = {"mü", "Mu", "ll", "er", "ß", "ss", "Strau", "ö", "oe", "Ä", "ae", "é", "e",
                                   "É", "è", "ñ", "n", "ç", "c", "ø", "å", "a", "-", " ", "'", "Sch", "ä", "ü",
                                   "Ü", "y", "ÿ", "1", "7", "ö", "O", "ß", "th", "þ", "i", "î"};
    QStringList generated;
    uint32_t state = 4711;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 100000; ++i) {
        QString name;
        const int parts = 1 + static_cast<int>(next() % 6);
        for (int p = 0; p < parts; ++p)
            name += syllables[static_cast<qsizetype>(next() % syllables.size())];
        // A name starts with a letter: numbers sort before texts, which is not this test's matter.
        if (!name.front().isLetter())
            name.prepend(QStringLiteral("M"));
        generated << name;
    }
    sortsLikeTheCollator(generated);
}

TEST_F(FlexGridTest, SortReadsTheTextsOfTheLatestFill)
{
    grid.SetFormatString("Name      |Nr  ");
    grid.SetRows(4);
    grid.FillRows(1, 2, {"Meier", "1", "Abel", "2", "Zorn", "3"});
    grid.SetCol(0);
    grid.SetSort(CFlexGrid::SortAscending);
    ASSERT_EQ(Column(1), QStringList({"2", "1", "3"}));

    // A refill over the sorted rows, through FillRows and through single cells.
    grid.FillRows(1, 2, {"Zander", "4", "Bauer", "5", "Adam", "6"});
    grid.SetSort(CFlexGrid::SortAscending);
    EXPECT_EQ(Column(1), QStringList({"6", "5", "4"}));
    grid.SetTextMatrix(1, 0, "Zorn");
    grid.SetSort(CFlexGrid::SortAscending);
    EXPECT_EQ(Column(1), QStringList({"5", "4", "6"}));
    grid.SetSort(CFlexGrid::SortDescending);
    EXPECT_EQ(Column(1), QStringList({"6", "4", "5"}));
}

// Each sort leaves the sort keys it made with the rows they belong to: sorting by turns on two columns
// (permutations with long cycles) reads each column's kept keys again.
TEST_F(FlexGridTest, SortingByTurnsOnTwoColumnsKeepsEachColumnsKeysWithItsRows)
{
    grid.SetFormatString("Name      |Ort       |Nr  ");
    grid.SetRows(7);
    grid.FillRows(1, 3, {"Meier", "Köln", "1", "Abel", "Bonn", "2", "Zorn", "Aachen", "3",
                         "Otto", "Zell", "4", "Bauer", "Essen", "5", "Fink", "Dorf", "6"});
    const struct {
        long col;
        short order;
        QStringList numbers;
    } steps[] = {
        {0, CFlexGrid::SortAscending, {"2", "5", "6", "1", "4", "3"}},
        {1, CFlexGrid::SortAscending, {"3", "2", "6", "5", "1", "4"}},
        {0, CFlexGrid::SortDescending, {"3", "4", "1", "6", "5", "2"}},
        {1, CFlexGrid::SortDescending, {"4", "1", "5", "6", "2", "3"}},
    };
    for (const auto& step : steps) {
        grid.SetCol(step.col);
        grid.SetSort(step.order);
        EXPECT_EQ(Column(2), step.numbers) << "column " << step.col << " order " << step.order;
    }
}

// A list keeps a long sorted grid up to date by changing, removing and adding a few rows and putting each
// changed or new one into the sorted rows above it: the rows stand as sorting them all from the order of
// their numbers puts them, in both directions, through texts of every kind (numbers, dates, empty, a text
// without the short key, which makes the column's keys anew).
TEST_F(FlexGridTest, RowsPutIntoTheirSortedPlaceStandAsASortOfAllPutsThem)
{
    const std::vector<QString> names = {"Meier", "meier", "Müller", "Mueller", "Abel", "", "12", "3,5", "01.02.2026",
                                        "Zorn", "Özdemir", "Ösel", "Bauer", "Meier", "Ωmega", "Äbel"};
    std::mt19937 random(81);
    for (const short order : {CFlexGrid::SortAscending, CFlexGrid::SortDescending}) {
        grid.SetFormatString("Name      |Nr  ");
        std::vector<std::pair<int, QString>> rows;  // by number
        int next = 1;
        for (; next <= 40; ++next)
            rows.emplace_back(next, names[random() % (names.size() - 2)]);  // first without Ωmega and Äbel
        grid.SetRows(static_cast<long>(rows.size()) + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            grid.SetTextMatrix(static_cast<long>(i) + 1, 0, ToCString(rows[i].second));
            grid.SetTextMatrix(static_cast<long>(i) + 1, 1, IntToStr(rows[i].first));
        }
        grid.SetCol(0);
        grid.SetSort(order);
        const auto number = [this](long row) {
            const std::string text = grid.TextMatrix(row, 1).Str();
            return text.empty() ? 0 : std::stoi(text);
        };
        const auto rowOf = [&](int nr) {
            for (long row = 1; row < grid.Rows(); ++row)
                if (number(row) == nr)
                    return row;
            return -1L;
        };
        for (int round = 0; round < 12; ++round) {
            // Two renamed, one removed, two added; the renamed and added ones go below and into place.
            std::vector<long> toPlace;
            for (int k = 0; k < 2; ++k) {
                auto& renamed = rows[random() % rows.size()];
                renamed.second = names[random() % names.size()];
                const long row = rowOf(renamed.first);
                grid.SetTextMatrix(row, 0, ToCString(renamed.second));
                grid.MoveRow(row, grid.Rows() - 1);
            }
            const size_t removed = random() % rows.size();
            grid.RemoveRows({rowOf(rows[removed].first)});
            rows.erase(rows.begin() + static_cast<long>(removed));
            for (int k = 0; k < 2; ++k, ++next) {
                rows.emplace_back(next, names[random() % names.size()]);
                grid.SetRows(grid.Rows() + 1);
                grid.SetTextMatrix(grid.Rows() - 1, 0, ToCString(rows.back().second));
                grid.SetTextMatrix(grid.Rows() - 1, 1, IntToStr(next));
            }
            const long firstToPlace = grid.Rows() - 4;
            for (long row = firstToPlace; row < grid.Rows(); ++row)
                grid.SortIntoRowsAbove(row, order, [&](long a, long b) { return number(a) < number(b); });

            CFlexGrid all;
            all.SetFormatString("Name      |Nr  ");
            all.SetRows(static_cast<long>(rows.size()) + 1);
            for (size_t i = 0; i < rows.size(); ++i) {
                all.SetTextMatrix(static_cast<long>(i) + 1, 0, ToCString(rows[i].second));
                all.SetTextMatrix(static_cast<long>(i) + 1, 1, IntToStr(rows[i].first));
            }
            all.SetCol(0);
            all.SetSort(order);
            QStringList expected;
            for (long row = 1; row < all.Rows(); ++row)
                expected << ToQ(all.TextMatrix(row, 1));
            ASSERT_EQ(Column(1), expected) << "order " << order << ", round " << round;
        }
    }
}

TEST_F(FlexGridTest, MarksFollowTheirKeyThroughSortAndRefill)
{
    grid.SetFormatString("Name      |Ort       |");
    grid.SetKeyCol(2);
    Fill({"Meier|Köln|11", "Abel|Bonn|12", "Zorn|Aachen|13"});
    EXPECT_TRUE(grid.SetMarked(1, true));
    EXPECT_TRUE(grid.ToggleMark(3));

    grid.SetCol(0);
    grid.SetSort(CFlexGrid::SortAscending);  // Abel, Meier, Zorn
    EXPECT_EQ(grid.MarkedRows(), (std::vector<long>{2, 3}));

    // A refill in another order without Meier, and a row without key, which cannot be marked.
    Fill({"Zorn|Aachen|13", "Neu|Ulm|", "Abel|Bonn|12"});
    EXPECT_EQ(grid.MarkedRows(), (std::vector<long>{1}));
    EXPECT_FALSE(grid.SetMarked(2, true));
    EXPECT_FALSE(grid.IsMarked(2));

    // Meier comes back marked, also after the grid was cleared.
    grid.Clear();
    Fill({"Abel|Bonn|12", "Meier|Köln|11"});
    EXPECT_EQ(grid.MarkedRows(), (std::vector<long>{2}));
    EXPECT_FALSE(grid.ToggleMark(2));
    EXPECT_TRUE(grid.MarkedRows().empty());
}

TEST_F(FlexGridTest, MouseSetsTheMouseCellAndTheCurrentCellAndRaisesEventsInOrder)
{
    grid.SetFormatString("Name      |Ort       |Nr  ");
    Fill({"Meier|Köln|1", "Abel|Bonn|2", "Zorn|Aachen|3", "Kunz|Ulm|4"});
    QStringList events;
    QPoint downAt;
    QObject::connect(&grid, &CFlexGrid::MouseDown, [&](short button, short, long x, long y) {
        events << QString("down %1").arg(button);
        downAt = QPoint(static_cast<int>(x), static_cast<int>(y));
    });
    QObject::connect(&grid, &CFlexGrid::MouseUp, [&](short button, short, long, long) { events << QString("up %1").arg(button); });
    QObject::connect(&grid, &CFlexGrid::Click, [&] { events << "click"; });
    QObject::connect(&grid, &CFlexGrid::DblClick, [&] { events << "dblclick"; });

    const QPoint cell = CellRect(3, 1).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(events, QStringList({"down 1", "up 1", "click"}));
    EXPECT_EQ(downAt, grid.viewport()->mapTo(&grid, cell));
    EXPECT_EQ(grid.MouseRow(), 3);
    EXPECT_EQ(grid.MouseCol(), 1);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.ColSel(), 1);
    EXPECT_EQ(grid.Text(), "Aachen");

    // The right button reports the cell but leaves the current cell alone.
    events.clear();
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, CellRect(2, 0).center());
    EXPECT_EQ(events, QStringList({"down 2", "up 2"}));
    EXPECT_EQ(grid.MouseRow(), 2);
    EXPECT_EQ(grid.MouseCol(), 0);
    EXPECT_EQ(grid.Row(), 3);

    events.clear();
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, CellRect(4, 2).center());
    EXPECT_EQ(events.count("dblclick"), 1);
    EXPECT_EQ(grid.MouseRow(), 4);
    EXPECT_EQ(grid.Row(), 4);

    // Below the last row there is no row.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(CellRect(4, 0).center().x(), grid.viewport()->height() - 3));
    EXPECT_EQ(grid.MouseRow(), -1);
    EXPECT_EQ(grid.Row(), 4);

    // With whole-row selection a click highlights every cell of its row and nothing else.
    grid.SetWholeRowSelection(true);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellRect(2, 1).center());
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), grid.Cols());
    for (const QModelIndex& index : selected)
        EXPECT_EQ(index.row(), 1);
}

TEST_F(FlexGridTest, CellColoursPicturesAndMarksArePaintedAndMoveWithTheirRows)
{
    grid.SetFormatString("     |Datei     |");
    grid.SetBackColor(0xCEFFFF);
    Fill({"||1", "||2", "||3"});
    grid.SetRow(1);
    grid.SetCol(1);
    grid.SetCellBackColor(0x00FF00);
    EXPECT_EQ(grid.CellBackColor(), 0x00FF00);
    grid.SetRow(2);
    grid.SetCellBackColor(0xFF0000);  // 0xBBGGRR: blue
    QPixmap red(8, 8);
    red.fill(Qt::red);
    grid.SetRow(3);
    grid.SetCol(0);
    EXPECT_EQ(grid.CellBackColor(), 0);
    grid.SetCellPicture(red);
    grid.SetCellPictureAlignment(CFlexGrid::AlignCenterCenter);
    EXPECT_FALSE(grid.CellPicture().isNull());
    grid.SetCol(2);  // the current cell in the hidden column: no highlight over the cells looked at

    EXPECT_EQ(PaintedAt(1, 1), QColor(0, 255, 0));
    EXPECT_EQ(PaintedAt(2, 1), QColor(0, 0, 255));
    EXPECT_EQ(PaintedAt(1, 0), QColor(255, 255, 206));
    EXPECT_EQ(grid.viewport()->grab().toImage().pixelColor(CellRect(3, 0).center()), QColor(Qt::red));

    // A marked row shows the mark colour over its own colours, which stay underneath.
    grid.SetKeyCol(2);
    CFlexGrid::MarkLook look;
    look.backColor = 0x00FFFF;
    look.lastCol = 1;
    grid.SetMarkLook(look);
    grid.SetMarked(2, true);
    EXPECT_EQ(PaintedAt(2, 0), QColor(255, 255, 0));
    EXPECT_EQ(PaintedAt(2, 1), QColor(255, 255, 0));
    grid.SetRow(2);
    grid.SetCol(1);
    EXPECT_EQ(grid.CellBackColor(), 0xFF0000);

    // Colours and pictures move with their rows.
    grid.SetCol(2);
    grid.SetSort(CFlexGrid::SortDescending);  // keys 3, 2, 1
    grid.SetRow(3);
    grid.SetCol(1);
    EXPECT_EQ(grid.CellBackColor(), 0x00FF00);
    grid.SetRow(1);
    grid.SetCol(0);
    EXPECT_FALSE(grid.CellPicture().isNull());
    grid.SetCellPicture(QPixmap());
    EXPECT_TRUE(grid.CellPicture().isNull());
}

TEST_F(FlexGridTest, FillRowsLeavesCellsAsClearAndSetTextMatrixWould)
{
    grid.SetFormatString("Name      |Ort       |");
    grid.SetBackColor(0xCEFFFF);
    Fill({"Alt|Bonn|1", "Alt|Köln|2"});
    QPixmap red(8, 8);
    red.fill(Qt::red);
    grid.SetRow(1);
    grid.SetCol(0);
    grid.SetCellBackColor(0x00FF00);
    grid.SetCellPicture(red);
    grid.SetCellAlignment(CFlexGrid::AlignRightCenter);
    grid.SetCol(2);
    ASSERT_EQ(PaintedAt(1, 0), QColor(0, 255, 0));

    // Existing cells, new ones and cells past the last row (left out); the header row as well.
    grid.SetRows(4);
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    grid.FillRows(0, 3, {"Nachname", "Wohnort", "", "Ärger", "Aachen", "7", "Bär", "Berlin", "8", "Cäsar", "Celle",
                         "9", "Dahl", "Dessau", "10"});

    EXPECT_EQ(Captions(), (QStringList{"Nachname", "Wohnort", ""}));
    EXPECT_EQ(Column(0), (QStringList{"Ärger", "Bär", "Cäsar"}));
    EXPECT_EQ(Column(2), (QStringList{"7", "8", "9"}));
    EXPECT_EQ(grid.Rows(), 4);
    grid.SetRow(1);
    grid.SetCol(0);
    EXPECT_EQ(grid.CellBackColor(), 0);
    EXPECT_TRUE(grid.CellPicture().isNull());
    EXPECT_EQ(grid.CellAlignment(), grid.ColAlignment(0));
    grid.SetCol(2);
    EXPECT_EQ(PaintedAt(1, 0), QColor(255, 255, 206));
    // The view heard of the data rows once, for all of them.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex(), grid.model()->index(0, 0));
    EXPECT_EQ(changes[0][1].toModelIndex(), grid.model()->index(2, 2));
}

// A list that writes a column after filling: cells addressed by row and column, in one bulk update. The
// current cell and the selection stay, reads see the writes at once, and the view hears of the cells once
// and of the selection not at all (it did not change); a selection moved within is shown at the end.
TEST_F(FlexGridTest, ABulkUpdateWritesCellsByAddressAndTellsTheViewOnce)
{
    grid.SetFormatString("Rechte|Name      |Nr  ");
    Fill({"|Abel|1", "|Bauer|2", "|Cäsar|3", "|Dahl|4"});
    grid.SetRow(2);
    grid.SetCol(1);
    grid.SetColSel(2);
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy selectionChanges(grid.selectionModel(), &QItemSelectionModel::selectionChanged);
    {
        const CFlexGrid::BulkUpdate bulk(&grid);
        for (long row = 1; row <= 4; ++row)
            grid.SetTextMatrix(row, 0, row % 2 ? "rw" : "");
        grid.SetCellBackColorAt(4, 1, 0x00FF00);
        grid.SetCellPictureAt(3, 0, red);
        grid.SetCellAlignmentAt(1, 0, CFlexGrid::AlignCenterCenter);
        grid.SetCellPictureAlignmentAt(3, 0, CFlexGrid::AlignRightCenter);
        EXPECT_EQ(ToQ(grid.TextMatrix(3, 0)), "rw");
        EXPECT_TRUE(changes.isEmpty());
    }
    EXPECT_EQ(Column(0), (QStringList{"rw", "", "rw", ""}));
    EXPECT_EQ((std::vector<long>{grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()}), (std::vector<long>{2, 1, 2, 2}));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex(), grid.model()->index(0, 0));
    EXPECT_EQ(changes[0][1].toModelIndex(), grid.model()->index(3, 1));
    EXPECT_TRUE(selectionChanges.isEmpty());
    EXPECT_EQ(PaintedAt(4, 1), QColor(0, 255, 0));
    grid.SetRow(3);
    grid.SetCol(0);
    EXPECT_FALSE(grid.CellPicture().isNull());
    EXPECT_EQ(grid.CellPictureAlignment(), CFlexGrid::AlignRightCenter);
    grid.SetRow(1);
    EXPECT_EQ(grid.CellAlignment(), CFlexGrid::AlignCenterCenter);

    // Nested, with the selection moved and rows taken away: the view is told at the outer end only.
    changes.clear();
    {
        const CFlexGrid::BulkUpdate outer(&grid);
        {
            const CFlexGrid::BulkUpdate inner(&grid);
            grid.SetTextMatrix(3, 2, "30");
            grid.SetTextMatrix(4, 2, "40");
            grid.SetRow(2);
            grid.SetRowSel(4);
        }
        EXPECT_TRUE(changes.isEmpty());
        grid.SetRows(4);
    }
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 2) << "the rows taken away are not told";
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), 2);  // rows 2 and 3 of column 0
    EXPECT_EQ(grid.selectionModel()->currentIndex(), grid.model()->index(1, 0));
}

// Texts in UTF-8 go into the grid as QString::fromUtf8 makes them, bytes that are no UTF-8 included; texts
// written over and over (the grid packs its store of texts now and then) and copied from cell to cell stay
// as written, through sorting.
TEST_F(FlexGridTest, TextsFilledFromUtf8AndWrittenOverAndOverStayAsWritten)
{
    const std::vector<std::string> utf8 = {"Müller", "", "Straße \xF0\x9F\x98\x80", "kaputt \xC3\x28 \xFF", "\xEF\xBB\xBF" "BOM",
                                           "Zoë", "a", "ab\xEF\xBB\xBF" "c", "12 \x80", "Nr. \xE2\x82",
                                           "Hausnummer 12 Müller", "Hausnummer 12 \xC3\x28"};
    grid.SetFormatString("Name      |Nr  |");
    grid.SetRows(static_cast<long>(utf8.size()) + 1);
    grid.FillRowsUtf8(1, static_cast<long>(utf8.size()), 2, [&](long i, long col) -> std::string_view {
        return col == 0 ? std::string_view(utf8[static_cast<size_t>(i)]) : std::string_view("x");
    });
    QStringList wanted;
    for (const std::string& text : utf8)
        wanted << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (long row = 1; row < grid.Rows(); ++row)
        EXPECT_EQ(grid.model()->index(static_cast<int>(row - 1), 0).data().toString(), wanted[row - 1]) << row;
    EXPECT_EQ(Column(1), QStringList(wanted.size(), "x"));

    const QString longText = QString("Lange Zeile ").repeated(40);
    for (int round = 0; round < 300; ++round)
        for (long row = 1; row < grid.Rows(); ++row)
            grid.SetTextMatrix(row, 2, ToCString(longText + QString::number(round * 10 + row)));
    grid.SetTextMatrix(1, 1, grid.TextMatrix(3, 0));
    grid.SetCol(2);
    grid.SetSort(CFlexGrid::SortDescending);
    QStringList last;
    for (long row = grid.Rows() - 1; row >= 1; --row)
        last << longText + QString::number(2990 + row);
    EXPECT_EQ(Column(2), last);
    EXPECT_EQ(grid.model()->index(static_cast<int>(grid.Rows() - 2), 1).data().toString(), wanted[2]);
}

// Cells written over and over, now with Latin-1 characters only and now with others (each kind of text
// lies in a store of its own, and both are packed now and then), read back as written, by cell, through
// the view and through a sort; the characters at the edges of Latin-1 come back as the same UTF-8.
TEST_F(FlexGridTest, TextsChangingBetweenLatin1AndOtherCharactersStayAsWritten)
{
    const QStringList kinds = {QString::fromUtf8("Jürgen Größe ÿ\u00a0©"), QString::fromUtf8("Łódź Ωmega €"), "plain ASCII",
                               QString::fromUtf8("\xc2\x80x\xc3\xbf")};
    grid.SetFormatString("Name      |Nr  ");
    const long rows = 40;
    grid.SetRows(rows + 1);
    const auto textOf = [&](int round, long row) {
        return kinds[static_cast<int>((round + row) % kinds.size())] + QString(" Runde %1 Zeile ").arg(round) +
               QString::number(1000 + row).repeated(static_cast<int>(row % 7) + 1);
    };
    for (int round = 0; round < 200; ++round) {
        if (round % 50 == 49) {
            std::vector<std::string> utf8;
            for (long row = 1; row <= rows; ++row)
                utf8.push_back(textOf(round, row).toStdString());
            grid.FillRowsUtf8(1, rows, 2, [&](long i, long col) -> std::string_view {
                return col == 0 ? std::string_view(utf8[static_cast<size_t>(i)]) : std::string_view();
            });
        } else {
            for (long row = 1; row <= rows; ++row)
                grid.SetTextMatrix(row, 0, ToCString(textOf(round, row)));
        }
    }
    QStringList wanted;
    for (long row = 1; row <= rows; ++row) {
        wanted << textOf(199, row);
        grid.SetTextMatrix(row, 1, CString(std::to_string(row)));
        EXPECT_EQ(grid.model()->index(static_cast<int>(row - 1), 0).data().toString(), wanted.back()) << row;
    }
    EXPECT_EQ(Column(0), wanted);
    EXPECT_EQ(grid.TextMatrix(4, 0).Str().substr(0, 5), "\xc2\x80x\xc3\xbf");

    grid.SetCol(0);
    grid.SetSort(CFlexGrid::SortAscending);
    QStringList sorted;
    for (long row = 1; row <= rows; ++row) {
        const long was = std::stol(grid.TextMatrix(row, 1).Str());
        EXPECT_EQ(ToQ(grid.TextMatrix(row, 0)), wanted[was - 1]) << row;
        sorted << wanted[was - 1];
    }
    QStringList inOrder;
    for (long i = 0; i < rows; ++i)
        inOrder << QString::number(i);
    EXPECT_EQ(CollatorOrder(sorted, CFlexGrid::SortAscending), inOrder);
}

// Texts of millions of characters (a pasted document in a note column) keep every character through
// writes around them, the packing of the stores and a sort.
TEST_F(FlexGridTest, VeryLongTextsKeepEveryCharacter)
{
    const qsizetype around = qsizetype(1) << 23;
    QStringList names = {QString(around - 1, QChar(u'ä')), QString(around + 3, QChar(u'a')) + "z", "kurz"};
    const QStringList others = {QString(around, QChar(u'\u20ac')), QString(around + 1, QChar(u'\u03a9')) + "a", ""};
    grid.SetFormatString("Text      |Nr  |Anderes   |Füller  ");
    grid.SetRows(static_cast<long>(names.size()) + 1);
    // More written over than the stores hold: both are packed on the way, and the long texts, written
    // after some of it, move.
    const auto writeOver = [&](int rounds) {
        for (int round = 0; round < rounds; ++round)
            grid.SetTextMatrix(1 + round % 3, 3, ToCString(QString(20000, round % 2 ? QChar(u'x') : QChar(u'\u03a9'))));
    };
    writeOver(9);
    for (long row = 1; row < grid.Rows(); ++row) {
        grid.SetTextMatrix(row, 0, ToCString(names[row - 1]));
        grid.SetTextMatrix(row, 1, CString(std::to_string(row - 1)));
        grid.SetTextMatrix(row, 2, ToCString(others[row - 1]));
    }
    writeOver(2000);
    names[2] = "kürzer";
    grid.SetTextMatrix(3, 0, ToCString(names[2]));
    grid.SetCol(0);
    grid.SetSort(CFlexGrid::SortDescending);
    // To the collator ä is a, and a text goes after its beginning.
    EXPECT_EQ(Column(1), QStringList({"2", "1", "0"}));
    for (long row = 1; row < grid.Rows(); ++row) {
        const qsizetype was = std::stol(grid.TextMatrix(row, 1).Str());
        for (const long col : {0L, 2L}) {
            const QString& wanted = (col == 0 ? names : others)[was];
            const QString shown = grid.model()->index(static_cast<int>(row - 1), static_cast<int>(col)).data().toString();
            EXPECT_EQ(shown.size(), wanted.size()) << row << " " << col;
            EXPECT_TRUE(shown == wanted) << row << " " << col;
        }
    }

    // A fill of every cell forgets the long texts of the data and keeps a long one in the header.
    const QString header = QString(around + 5, QChar(u'h'));
    grid.SetTextMatrix(0, 3, ToCString(header));
    grid.FillRows(1, 4, std::vector<QString>(static_cast<size_t>(names.size()) * 4, QStringLiteral("neu")));
    EXPECT_EQ(Column(0), QStringList(names.size(), "neu"));
    grid.SetTextMatrix(2, 2, ToCString(others[1]));
    EXPECT_TRUE(ToQ(grid.TextMatrix(0, 3)) == header);
    EXPECT_TRUE(grid.model()->index(1, 2).data().toString() == others[1]);
}

}  // namespace
