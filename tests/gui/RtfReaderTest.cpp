// The RTF reader: text, character and paragraph formats, tables, what it leaves out, and input that is
// broken or hostile.
#include "gui/RtfReader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFont>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <filesystem>
#include <functional>
#include <ostream>

// Failures show the text, not its bytes.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Parses into a fresh document and drops the result of ReadRtf, so input that is not RTF can go
// through the same helper. The plain text has one line per block, and the blocks of table cells
// and the empty ones around a table count as lines too.
QString Read(const QByteArray& rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    return document.toPlainText();
}

// The text of every fragment whose format satisfies the test, fragments joined by "|" where the
// formatted text is interrupted.
QString FormattedText(const QTextDocument& document, const std::function<bool(const QTextCharFormat&)>& test)
{
    // Neighbouring fragments that pass the test are joined without a mark, even when they differ
    // in other ways: bold "fett " followed by bold italic "kursiv" gives the single piece "fett
    // kursiv". A fragment that fails the test closes the piece.
    QStringList pieces;
    QString current;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (test(fragment.charFormat())) {
                current += fragment.text();
            } else if (!current.isEmpty()) {
                pieces << current;
                current.clear();
            }
        }
        // A block's end closes the piece as well, so bold text that runs over two paragraphs gives
        // two pieces. Without this step the text of the next block would be glued on.
        if (!current.isEmpty()) {
            pieces << current;
            current.clear();
        }
    }
    return pieces.join(u'|');
}

// The first block whose text is the given one.
QTextBlock BlockWithText(const QTextDocument& document, const QString& text)
{
    // The walk over blocks also enters table cells. When nothing matches, the test is marked as
    // failed but goes on with an invalid block, so later expectations on it fail too.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text() == text)
            return block;
    ADD_FAILURE() << "no block " << text.toStdString();
    return {};
}

// Looks only at the direct children of the root frame, so a table nested in a cell would not be
// listed or counted.
QList<QTextTable*> Tables(const QTextDocument& document)
{
    QList<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    return tables;
}

// Selects from the first to the last cursor position of the cell. Qt puts U+2029 between the
// blocks of a selection, which becomes a newline here, so a cell of two paragraphs reads as
// "Müller\nzwei".
QString CellText(QTextTable* table, int row, int column)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// The name becomes part of the test's name through the lambda at the end of the instantiation, so
// it must be unique within the suite and consist of letters and digits. The RTF is raw bytes,
// since some cases hold bytes that are not valid UTF-8.
struct TextCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

class RtfText : public ::testing::TestWithParam<TextCase> {};

// The input is printed with a failure because the expected text alone does not show which control
// word was misread.
TEST_P(RtfText, ReadsAs)
{
    EXPECT_EQ(Read(GetParam().rtf), GetParam().text) << GetParam().rtf.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"CodePageEscapes", R"({\rtf1\ansi\ansicpg1252 Gr\'fc\'dfe an M\'e4del, \'d6l, 5 \'80 \'84zitiert\'93})",
                 u"Grüße an Mädel, Öl, 5 € „zitiert“"_qs},
        TextCase{"UnicodeWithFallback", R"({\rtf1 M\u252?ller, \u8364?, \u-10179?\u-8704? Ende})", u"Müller, €, 😀 Ende"_qs},
        TextCase{"FallbackOfTwoAndOfNone", R"({\rtf1 \uc2 a\u228\'61\'65b\uc0\u246 c})", u"aäböc"_qs},
        TextCase{"FallbackStopsAtBrace", R"({\rtf1 {\u228}x})", u"äx"_qs},
        TextCase{"Escapes", R"({\rtf1 a\\b \{c\} d\emdash e\ldblquote f\rdblquote})", u"a\\b {c} d—e“f”"_qs},
        TextCase{"ParagraphsLinesTabs", "{\\rtf1 Eins\\par Zwei\\line Drei\\tab Vier\r\n\\par\\par F\\\nX\\par}",
                 u"Eins\nZwei\nDrei\tVier\n\nF\nX"_qs},
        TextCase{"LastParagraphWithoutPar", R"({\rtf1 Eins\par Zwei})", u"Eins\nZwei"_qs},
        TextCase{"DelimiterSpaceBelongsToTheWord", R"({\rtf1 a\b  b\b0 c\plain\fs20   d})", u"a bc  d"_qs},
        TextCase{"IgnoredDestinations",
                 R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
                 R"({\info{\title Titel}{\author Autor}}{\*\generator Writer 1.0;}{\*\unbekannt {x}y}{\header Kopf\par})"
                 R"({\pict\wmetafile8 0102ab}Text})",
                 u"Text"_qs},
        TextCase{"BinaryDataWithBraces", "{\\rtf1 {\\pict\\bin6 }}{{\\x}a b}", u"a b"_qs},
        TextCase{"FieldShowsItsResult", R"({\rtf1 Siehe {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt Seite}}.})",
                 u"Siehe Seite."_qs},
        TextCase{"UnknownWordsAreSkipped", R"({\rtf1\foo12\bar-3 a\rtlch\ltrch b})", u"ab"_qs},
        TextCase{"RawUtf8AndRawCodePage", "{\\rtf1 Gr\xc3\xbc\xc3\x9f" "e \xe4\xf6}", u"Grüße äö"_qs},
        TextCase{"TextAfterTheDocumentIsIgnored", R"({\rtf1 drin} draussen {mehr})", u"drin"_qs},
        TextCase{"NotRtfIsPlainText", "Nur Text\nmit \xc3\xa4", u"Nur Text\nmit ä"_qs},
        TextCase{"NotRtfInCodePage1252", "Stra\xdf" "e", u"Straße"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// White space before the opening brace does not stop the input from being RTF. Anything else that
// lacks the RTF start returns false but still fills the document with the input as plain text.
TEST(RtfReader, ReportsWhetherItWasRtf)
{
    QTextDocument document;
    EXPECT_TRUE(ReadRtf("  \r\n{\\rtf1 a}", document));
    EXPECT_FALSE(ReadRtf("rtf1 a", document));
    // The same document was filled by the call before, so this also shows that a read replaces the
    // old content: the "a" is gone.
    EXPECT_EQ(document.toPlainText(), "rtf1 a");
    EXPECT_FALSE(document.isUndoAvailable());
}

TEST(RtfReader, CharacterFormatsFollowGroupsAndResets)
{
    QTextDocument document;
    ReadRtf(R"({\rtf1 normal {\b fett {\i kursiv}} \b wieder\b0  aus \ul unter\ulnone  nicht )"
            R"(\i\b\ul alles\plain  nichts \uldb doppelt\ul0 })",
            document);
    // The italic group inside the bold one inherits bold, so its text continues the first piece.
    // The space after the groups is already normal text and separates it from "wieder".
    EXPECT_EQ(FormattedText(document, [](const auto& f) { return f.fontWeight() == QFont::Bold; }), "fett kursiv|wieder|alles");
    EXPECT_EQ(FormattedText(document, [](const auto& f) { return f.fontItalic(); }), "kursiv|alles");
    EXPECT_EQ(FormattedText(document, [](const auto& f) { return f.fontUnderline(); }), "unter|alles|doppelt");
}

// Text before the first \f takes the font that \deff names, here number 1, and text without \fs is
// 12 points. \fs counts half points, so \fs28 gives 14.
TEST(RtfReader, FontsSizesAndColours)
{
    QTextDocument document;
    ReadRtf(R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Ar\'e4l;}})"
            R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
            R"(Standard\par\f0\fs28\cf1 Roman\par\cf2\highlight1 Blau\par\cf0\cf9 Auto\par\plain Wieder\par})",
            document);
    // Takes the format of the block's first fragment, which stands for the whole paragraph because
    // each paragraph here has a single format.
    const auto format = [&](const QString& text) { return BlockWithText(document, text).begin().fragment().charFormat(); };

    // The \'e4 inside the font table is decoded like body text, which gives the family "Aräl".
    EXPECT_EQ(format("Standard").fontFamilies().toStringList(), QStringList{"Aräl"});
    EXPECT_EQ(format("Standard").fontStyleHint(), QFont::SansSerif);
    EXPECT_EQ(format("Standard").fontPointSize(), 12.0);
    // Without a colour the property must be absent, not set to black, so that the text follows the
    // colour of the view that shows it.
    EXPECT_FALSE(format("Standard").hasProperty(QTextFormat::ForegroundBrush));

    EXPECT_EQ(format("Roman").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(format("Roman").fontPointSize(), 14.0);
    EXPECT_EQ(format("Roman").foreground().color(), QColor(255, 0, 0));
    // The semicolon right after \colortbl closes the empty entry 0, so red is entry 1 and dark
    // blue is entry 2. \highlight counts in the same table, which makes entry 1 the red
    // background.
    EXPECT_EQ(format("Blau").foreground().color(), QColor(0, 0, 128));
    EXPECT_EQ(format("Blau").background().color(), QColor(255, 0, 0));
    // Entry 0 is "auto" and 9 is outside the table: no colour of its own.
    EXPECT_FALSE(format("Auto").hasProperty(QTextFormat::ForegroundBrush));
    // \plain goes back to the font of \deff and to 12 points, although \f0 and \fs28 were set
    // paragraphs earlier and had stayed in force across each \par.
    EXPECT_EQ(format("Wieder").fontFamilies().toStringList(), QStringList{"Aräl"});
    EXPECT_EQ(format("Wieder").fontPointSize(), 12.0);
}

// The alignment and indents in force when \par is reached decide the paragraph's format. \pard
// resets them, so each paragraph below starts from the defaults.
TEST(RtfReader, ParagraphFormatsApplyToTheParagraphTheyEnd)
{
    QTextDocument document;
    ReadRtf(R"({\rtf1\pard\qc Mitte\par\pard\qr Rechts\par\pard\qj\li720\ri360\fi-360\sb120\sa240 Block\par)"
            R"(\pard Links {\qc in der Gruppe\par}danach\par\pard\tx1440\tqr\tx5760 Tabs\par})",
            document);
    EXPECT_EQ(BlockWithText(document, "Mitte").blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(BlockWithText(document, "Rechts").blockFormat().alignment(), Qt::AlignRight);

    // 1440 twips make an inch and 96 pixels do too, so 15 twips are one pixel: \ri360 gives 24,
    // \sb120 gives 8 and \sa240 gives 16. The negative \fi-360 becomes a text indent of -24, a
    // first line that hangs out to the left.
    const QTextBlockFormat block = BlockWithText(document, "Block").blockFormat();
    EXPECT_EQ(block.alignment(), Qt::AlignJustify);
    EXPECT_EQ(block.leftMargin(), 48.0); // 720 twips at 96 dpi
    EXPECT_EQ(block.rightMargin(), 24.0);
    EXPECT_EQ(block.textIndent(), -24.0);
    EXPECT_EQ(block.topMargin(), 8.0);
    EXPECT_EQ(block.bottomMargin(), 16.0);

    // \qc inside a group ends that paragraph centred; the group's end gives the old alignment back.
    EXPECT_EQ(BlockWithText(document, "Links in der Gruppe").blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(BlockWithText(document, "danach").blockFormat().alignment(), Qt::AlignLeft);

    // A tab's kind is written before its position: \tqr makes the following \tx5760 a right tab,
    // while \tx1440 has no such word in front and is a left one at 1440 / 15 = 96 pixels.
    const QList<QTextOption::Tab> tabs = BlockWithText(document, "Tabs").blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].position, 96.0);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
}

TEST(RtfReader, TableRowsThatFollowEachOtherMakeOneTable)
{
    // As a word processor writes them: the row definition before the row and again, in a group, just
    // before \row; the table keyword of a report template stands in a cell of the header row.
    QTextDocument document;
    // The first row's cells stand outside the group that holds its \row, so the collected cells
    // must outlive the opening of that group. In the second row \par stays inside the cell and
    // starts a second paragraph there. The third row has three cells where the others have two.
    ReadRtf(R"({\rtf1 Vorher\par)"
            R"(\trowd\trgaph108\clbrdrt\brdrs\cellx2880\clbrdrt\brdrs\cellx5760\pard\intbl{\b Name}\cell Nummer\cell)"
            R"(\pard\intbl{\trowd\trgaph108\clbrdrt\brdrs\cellx2880\clbrdrt\brdrs\cellx5760\row})"
            R"(\trowd\cellx2880\cellx5760\pard\intbl M\'fcller\par zwei\cell 4711\cell\row)"
            R"(\trowd\cellx2880\cellx5760\cellx7200\pard\intbl a\cell b\cell c\cell\row)"
            R"(\pard Nachher\par})",
            document);
    const QList<QTextTable*> tables = Tables(document);
    ASSERT_EQ(tables.size(), 1);
    QTextTable* table = tables.front();
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 3); // widened by the last row
    EXPECT_EQ(CellText(table, 0, 0), "Name");
    EXPECT_EQ(CellText(table, 0, 1), "Nummer");
    EXPECT_EQ(CellText(table, 1, 0), "Müller\nzwei");
    EXPECT_EQ(CellText(table, 1, 1), "4711");
    // The first row supplied only two cells; the third exists because of the wider last row and
    // stays empty.
    EXPECT_EQ(CellText(table, 0, 2), "");
    EXPECT_EQ(CellText(table, 2, 2), "c");
    // Only the first row's definitions carry border words, yet the whole table gets the border.
    EXPECT_EQ(table->format().border(), 1.0);
    // Widths from the \cellx of the widest row: 2880 twips = 192 pixels, then 96.
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_EQ(widths[0].rawValue(), 192.0);
    // \cellx gives the right edge of a cell, not its width: 7200 - 5760 = 1440 twips, and 1440 /
    // 15 = 96.
    EXPECT_EQ(widths[2].rawValue(), 96.0);
    EXPECT_EQ(FormattedText(document, [](const auto& f) { return f.fontWeight() == QFont::Bold; }), "Name");

    // The first and last blocks hold the surrounding text, so neither the table nor the final \par
    // leaves an empty paragraph at either end.
    EXPECT_EQ(document.begin().text(), "Vorher");
    EXPECT_EQ(document.lastBlock().text(), "Nachher");
}

// \pard takes the paragraph out of the table, so "zwischen" ends the first one and the next \trowd
// begins another. The second table closes the document with no paragraph after it, and without
// border words the border is 0.
TEST(RtfReader, TablesSeparatedByTextStaySeparate)
{
    QTextDocument document;
    ReadRtf(R"({\rtf1\trowd\cellx1000\intbl a\cell\row\pard zwischen\par\trowd\cellx1000\intbl b\cell\row})", document);
    const QList<QTextTable*> tables = Tables(document);
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(CellText(tables[0], 0, 0), "a");
    EXPECT_EQ(CellText(tables[1], 0, 0), "b");
    EXPECT_EQ(tables[0]->format().border(), 0.0);
    EXPECT_TRUE(document.toPlainText().contains("zwischen"));
}

// What broken or hostile input gives: it must end, and what is readable must show.
struct BrokenCase {
    const char* name;
    QByteArray rtf;
    // What remains readable. U+FFFD stands where a code was given that is no character by itself.
    QString text;
};

// GoogleTest ties cases to a fixture, so the broken inputs need their own; their parameter type
// also differs from that of RtfText.
class RtfBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(RtfBroken, EndsWithWhatIsReadable)
{
    EXPECT_EQ(Read(GetParam().rtf), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfBroken,
    ::testing::Values(
        BrokenCase{"MissingClosingBraces", R"({\rtf1 a{\b b{\i c)", u"abc"_qs},
        BrokenCase{"SurplusClosingBraces", R"({\rtf1 a}}}} b)", u"a"_qs},
        BrokenCase{"BackslashAtTheEnd", "{\\rtf1 a\\", u"a"_qs},
        BrokenCase{"HexEscapeCutShort", "{\\rtf1 a\\'4", u"a"_qs},
        BrokenCase{"HexEscapeWithoutDigits", R"({\rtf1 a\'zz})", u"azz"_qs},
        BrokenCase{"WordCutShort", "{\\rtf1 a\\fs-", u"a-"_qs},
        BrokenCase{"HugeNumbers",
                   R"({\rtf1\fs999999999999999999999 a\li-99999999999999\fi99999999999 b\u99999999999 c\uc99999999 \u228 def})",
                   u"ab\uFFFDä"_qs},
        BrokenCase{"HugeBinaryLength", R"({\rtf1 a\bin999999999999 bcd})", u"a"_qs},
        BrokenCase{"UnicodeWithoutNumberOrAControlCharacter", R"({\rtf1 a\u b\u0?c})", u"abc"_qs},
        BrokenCase{"LoneSurrogate", R"({\rtf1 a\u-10179?b})", u"a\uFFFDb"_qs},
        BrokenCase{"UnicodeFallbackAtTheEnd", R"({\rtf1 \uc5\u228)", u"ä"_qs},
        BrokenCase{"CellWithoutRow", R"({\rtf1 \trowd\cellx100 a\cell b)", u"\na\nb\n"_qs},
        BrokenCase{"RowWithoutCells", R"({\rtf1 x\par\row\row y})", u"x\ny"_qs},
        BrokenCase{"FontTableNeverClosed", R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Cour)", u""_qs},
        BrokenCase{"EmptyDocument", "{\\rtf1}", u""_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// Groups beyond the bound lose their text, but their closing braces must still be counted.
// Otherwise " b" would be taken as part of a dropped group, or a brace too many would end the
// document before it. A reader that called itself for each group could run out of stack here.
TEST(RtfReader, DeepNestingIsLeftOutBeyondTheBound)
{
    QByteArray rtf = "{\\rtf1 a";
    for (int i = 0; i < 100000; ++i)
        rtf += "{\\b ";
    rtf += "tief";
    for (int i = 0; i < 100000; ++i)
        rtf += "}";
    rtf += " b}";
    QTextDocument document;
    ReadRtf(rtf, document);
    EXPECT_EQ(document.toPlainText(), "a b");
    // The outer groups that are kept contain only further groups, so no bold text may appear.
    EXPECT_EQ(FormattedText(document, [](const auto& f) { return f.fontWeight() == QFont::Bold; }), "");
}

// Columns stop at 64, but no text is lost at the end of the row: the surplus cells go into the
// last column as further paragraphs, the last of them "4999".
TEST(RtfReader, ManyCellsInOneRowAreBounded)
{
    QByteArray rtf = "{\\rtf1\\trowd";
    for (int i = 0; i < 5000; ++i)
        rtf += "\\cellx" + QByteArray::number(i * 10 + 10);
    for (int i = 0; i < 5000; ++i)
        rtf += "\\intbl " + QByteArray::number(i) + "\\cell";
    rtf += "\\row}";
    QTextDocument document;
    ReadRtf(rtf, document);
    const QList<QTextTable*> tables = Tables(document);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.front()->columns(), 64);
    EXPECT_TRUE(CellText(tables.front(), 0, 63).endsWith("\n4999"));
}

// A paragraph of any length goes on in new paragraphs of bounded length, so that its layout takes time in
// proportion to its length; the text stays whole, cut at a space where there is one.
TEST(RtfReader, LongParagraphsGoOnInParagraphsOfBoundedLength)
{
    // Must equal the reader's own limit, because the exact block counts below rest on it: a
    // megabyte of x gives 1048576 / 4096 = 256 blocks.
    constexpr int kBound = 4096;
    QByteArray runs;
    QString runsText;
    // Bold and italic alternate so that neighbouring runs cannot merge into one fragment. The
    // 100,000 runs of five letters make 500,000 characters, which need at least 123 blocks.
    for (int i = 0; i < 100000; ++i) {
        runs += i % 2 == 0 ? "{\\b abcde}" : "{\\i fghij}";
        runsText += i % 2 == 0 ? "abcde" : "fghij";
    }
    QString words;
    // Makes 10,000 characters in words of four letters and a space. 4096 is not a multiple of
    // five, so a cut made strictly at the bound would fall inside a word.
    for (int i = 0; i < 2000; ++i)
        words += "Wort ";
    const struct {
        const char* name;
        QByteArray body;
        QString text;
        // The exact number of non-empty blocks, or -1 where only more than one is required.
        int blocks;
    } cases[] = {
        {"a word of a megabyte", QByteArray(1 << 20, 'x'), QString(1 << 20, u'x'), (1 << 20) / kBound},
        {"100,000 format runs", runs, runsText, -1},
        {"words, cut at a space", words.toLatin1(), words, -1},
        {"a paragraph end after a full paragraph", QByteArray(kBound, 'y') + "\\par z", QString(kBound, u'y') + "z", 2},
        {"in a table cell", "\\trowd\\cellx2000\\intbl " + QByteArray(3 * kBound, 'c') + "\\cell\\row",
         QString(3 * kBound, u'c'), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        ASSERT_TRUE(ReadRtf("{\\rtf1 " + c.body + "}", document));
        QString joined;
        int blocks = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            int fragments = 0;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                ++fragments;
            // length() counts the block's separator as well, hence the 1 taken off here and the
            // comparison with 1 for an empty block below.
            EXPECT_LE(block.length() - 1, kBound);
            EXPECT_LE(fragments, kBound);
            if (block.length() > 1) {
                ++blocks;
                // Text that was cut at a space goes on with the word after it.
                if (c.text == words && block.next().isValid() && block.next().length() > 1)
                    EXPECT_TRUE(block.text().endsWith(u' ')) << block.text().right(10).toStdString();
            }
            // Joined without separators, so the cuts must neither add nor drop a character. For
            // the same reason the expected text of the \par case is the y's followed directly by
            // z.
            joined += block.text();
        }
        EXPECT_EQ(joined.size(), c.text.size());
        // Compared as a condition, since EXPECT_EQ would print both texts on failure, and they can
        // be a megabyte long.
        EXPECT_TRUE(joined == c.text);
        if (c.blocks >= 0)
            EXPECT_EQ(blocks, c.blocks);
        else
            EXPECT_GT(blocks, 1);
    }
}

// Every prefix and thousands of byte mutations of a realistic report row must read to an end without
// crashing (the address sanitizer build shows memory errors here).
TEST(RtfReader, MutatedInputAlwaysEnds)
{
    const QByteArray base =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red0\green0\blue0;})"
        R"({\*\generator x;}\pard\qc\b\fs28 Kundenblatt #HEUTE$\par\pard\plain\trowd\cellx2000\cellx4000)"
        R"(\pard\intbl Vertrag\cell\u8364?\'e4\cell\pard\intbl{\trowd\cellx2000\cellx4000\row}{\pict\bin3 {}})"
        R"(\pard\li720\fi-360\tx720 Ende\line\tab\par})";
    // Runs from the empty input to the whole one, so the cut falls inside each control word,
    // escape and group in turn.
    for (qsizetype length = 0; length <= base.size(); ++length)
        Read(base.left(length));

    // A fixed seed gives the same mutations in every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    // Characters with a meaning in RTF syntax, which change the structure far more often than
    // random bytes do. The sizeof below is reduced by one to leave out the terminating zero.
    const char specials[] = "{}\\'*;0123456789-u ";
    for (int round = 0; round < 3000; ++round) {
        QByteArray rtf = base;
        // One to eight changes, since bounded(8) gives 0 to 7. Places may repeat, and about half
        // of the changes use the special characters.
        const int changes = 1 + static_cast<int>(random.bounded(8));
        for (int i = 0; i < changes; ++i) {
            const qsizetype at = random.bounded(static_cast<int>(rtf.size()));
            if (random.bounded(2) == 0)
                rtf[at] = specials[random.bounded(static_cast<int>(sizeof specials - 1))];
            else
                rtf[at] = static_cast<char>(random.bounded(256));
        }
        Read(rtf);
    }
}

TEST(RtfReader, ShippedReadMeReadsAsGermanText)
{
    // Goes up from the source file through gui and tests to the project's root, so the test needs
    // the source tree in place when it runs.
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "kalvor" / "res" / "ReadMe.rtf";
    QTextDocument document;
    ASSERT_TRUE(ReadRtfFile(QString::fromStdString(file.string()), document));
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.startsWith("Willkommen bei Kalvor\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Büroprogramm")) << text.toStdString();
    EXPECT_FALSE(text.contains('\\')) << text.toStdString(); // every control word understood
    // Lists every bold passage of the shipped file in order, so a change to its bold text has to
    // be made here too.
    EXPECT_EQ(FormattedText(document, [](const auto& f) { return f.fontWeight() == QFont::Bold; }),
              "Willkommen bei Kalvor|ersten Start");
}

} // namespace
