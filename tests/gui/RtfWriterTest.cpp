// The RTF writer: what the reader read, written and read again, is the same document, and writing it
// again gives the same bytes; text is never taken for RTF.
#include "gui/RtfReader.h"
#include "gui/RtfWriter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <ostream>

namespace {

// Whatever is missing from this string goes unnoticed by the round trip. Only the first font
// family is written, and every weight above normal is just "b". Colours appear only when the
// property is set, so that no colour and an explicit black stay different.
QString CharDump(const QTextCharFormat& f)
{
    QString out = u"["_qs;
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    out += families.isEmpty() ? QString() : families.front();
    out += u" "_qs + QString::number(f.fontPointSize());
    if (f.fontWeight() > QFont::Normal)
        out += u" b"_qs;
    if (f.fontItalic())
        out += u" i"_qs;
    if (f.fontUnderline())
        out += u" ul"_qs;
    if (f.fontStrikeOut())
        out += u" strike"_qs;
    if (f.verticalAlignment() != QTextCharFormat::AlignNormal)
        out += u" v"_qs + QString::number(f.verticalAlignment());
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        out += u" fg"_qs + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        out += u" bg"_qs + f.background().color().name();
    return out + u"]"_qs;
}

// Writes the paragraph's format, then each fragment as its format in brackets followed by its
// text, which lets a test look for something like " i]zwei".
QString BlockDump(const QTextBlock& block)
{
    const QTextBlockFormat f = block.blockFormat();
    QString out = u"P{"_qs + QString::number(int(f.alignment() & Qt::AlignHorizontal_Mask)) + u" "_qs;
    for (const double value : {f.leftMargin(), f.rightMargin(), f.textIndent(), f.topMargin(), f.bottomMargin()})
        out += QString::number(value) + u","_qs;
    for (const QTextOption::Tab& tab : f.tabPositions())
        out += u"tab"_qs + QString::number(tab.type) + u"@"_qs + QString::number(tab.position);
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += u" page"_qs;
    // The format of the paragraph mark is the only place where an empty paragraph keeps its font
    // size, as with {\fs40\par}.
    out += u" mark"_qs + CharDump(block.charFormat()) + u"}"_qs;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        out += CharDump(it.fragment().charFormat()) + it.fragment().text();
    return out + u"\n"_qs;
}

// Walks the frame in document order. A table is written with its size, border and column widths
// and then cell by cell; any other child frame is handled by a recursive call.
QString FrameDump(QTextFrame* frame)
{
    QString out;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        // A table is a frame too, so it has to be tested for before the general frame case, which
        // would lose its rows, columns and widths.
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            const QTextTableFormat f = table->format();
            out += u"T "_qs + QString::number(table->rows()) + u"x"_qs + QString::number(table->columns())
                   + u" border"_qs + QString::number(f.border());
            for (const QTextLength& width : f.columnWidthConstraints())
                out += u" w"_qs + QString::number(width.rawValue());
            out += u"\n"_qs;
            for (int row = 0; row < table->rows(); ++row)
                for (int column = 0; column < table->columns(); ++column) {
                    out += u"C"_qs + QString::number(row) + QString::number(column) + u"\n"_qs;
                    const QTextTableCell cell = table->cellAt(row, column);
                    for (auto inner = cell.begin(); !inner.atEnd(); ++inner)
                        out += BlockDump(inner.currentBlock());
                }
            out += u"/T\n"_qs;
        } else if (it.currentFrame()) {
            out += u"F\n"_qs + FrameDump(it.currentFrame());
        } else {
            out += BlockDump(it.currentBlock());
        }
    }
    return out;
}

// Reads the RTF, writes it, reads that again: both documents must be the same down to every format,
// and the second writing the same bytes as the first.
void ExpectRoundTrip(const QByteArray& rtf, QString* dump = nullptr)
{
    // A failed ASSERT leaves only this function. The calling test goes on, and the dump it passed
    // stays empty.
    QTextDocument first;
    ASSERT_TRUE(ReadRtf(rtf, first));
    const QByteArray written = WriteRtf(first);
    QTextDocument second;
    ASSERT_TRUE(ReadRtf(written, second)) << written.toStdString();
    EXPECT_EQ(FrameDump(first.rootFrame()).toStdString(), FrameDump(second.rootFrame()).toStdString())
        << written.toStdString();
    // Compares the bytes as well, since two spellings of the same format would pass the comparison
    // of documents and still make the file change with each save.
    EXPECT_EQ(WriteRtf(second).toStdString(), written.toStdString());
    // Everything outside ASCII must be written as an escape, so the bytes mean the same whatever
    // code page a program assumes.
    EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << written.toStdString();
    if (dump)
        *dump = FrameDump(second.rootFrame());
}

// The texts of the document's non-empty blocks, table cells included.
QStringList TextLines(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            lines << block.text();
    return lines;
}

// Counts direct children of the root frame only; a table inside a cell would not be included.
int TableCount(const QTextDocument& document)
{
    int count = 0;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        count += qobject_cast<QTextTable*>(frame) ? 1 : 0;
    return count;
}

// The input covers fonts, sizes, colours, raised and lowered text, tabs of four kinds, empty
// paragraphs, a page break and characters that need escapes, all in one document, so that formats
// leaking from one paragraph into the next show up as well.
TEST(RtfWriter, ReadWriteReadKeepsTextAndFormats)
{
    const QByteArray rtf =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}{\f2\fmodern Courier New;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
        R"(\pard\qc\sb120\sa240{\b\fs32 Vertragsspiegel}\par)"
        R"(\pard\li720\ri360\fi-360 normal {\b fett {\i kursiv}} {\ul unter} {\strike durch} x{\super 2} H{\sub 2}O\par)"
        R"(\pard\qr {\f1\fs20 klein rechts} {\f2 fest}\par)"
        R"(\pard\qj {\cf1 rot} {\cb2\cf0 hinterlegt} Gr\'fc\'dfe \'80 \u969?\u-10179?\u-8704? a\\b \{c\}\par)"
        R"(\pard\tx1440\tqr\tx5000\tqc\tx7000\tqdec\tx8000 A\tab B\tab C\line D\~E\par)"
        R"(\pard\par)"
        R"({\fs40\par})"
        R"(\pard Seite eins\page Seite zwei\par)"
        R"(\pard\plain Ende})";
    QString dump;
    ExpectRoundTrip(rtf, &dump);
    // The comparison above sees the formats: they are there.
    EXPECT_TRUE(dump.contains(u" b]Vertragsspiegel"_qs)) << dump.toStdString();
    EXPECT_TRUE(dump.contains(u" b i]kursiv"_qs)) << dump.toStdString();
    // The closing bracket sits right before the text, so this demands the font and size of exactly
    // that run: \fs20 is 10 points.
    EXPECT_TRUE(dump.contains(u"Times New Roman 10]klein rechts"_qs)) << dump.toStdString();
    EXPECT_TRUE(dump.contains(u"fg#ff0000]rot"_qs)) << dump.toStdString();
    EXPECT_TRUE(dump.contains(u" page"_qs)) << dump.toStdString();
    QTextDocument document;
    ReadRtf(rtf, document);
    QTextDocument again;
    ReadRtf(WriteRtf(document), again);
    // The dumps only show that both reads agree, which they would also do if the reader lost the
    // same text twice; this fixed text rules that out. \line reads as a newline and \~ as an
    // ordinary space here, because toPlainText replaces both special characters. The two empty
    // lines after "D E" are the plain \par and the one in 20 points.
    EXPECT_EQ(again.toPlainText(),
              u"Vertragsspiegel\nnormal fett kursiv unter durch x2 H2O\nklein rechts fest\n"
              u"rot hinterlegt Grüße € ω😀 a\\b {c}\nA\tB\tC\nD E\n\n\nSeite eins\nSeite zwei\nEnde"_qs);
}

// The second table's edges 3000, 4500 and 9000 twips give widths of 3000 / 15 = 200, 1500 / 15 =
// 100 and 4500 / 15 = 300 pixels. Its second row has an empty cell in the middle, which must keep
// its place so that the text after it does not move to the left.
TEST(RtfWriter, TablesKeepCellsWidthsAndBorders)
{
    // A table first and last, one with borders and a cell of two formatted paragraphs, an empty line
    // between two tables.
    const QByteArray rtf =
        R"({\rtf1\ansi)"
        R"(\trowd\cellx2000\cellx6000\intbl Nr\cell Name\cell\row)"
        R"(\trowd\cellx2000\cellx6000\intbl 1\cell M\'fcller\cell\row)"
        R"(\pard Zwischen\par)"
        R"(\trowd\clbrdrt\brdrs\cellx3000\cellx4500\cellx9000\intbl {\b Vertrag}\cell\qr 10.00\cell eins\par {\i zwei}\cell\row)"
        R"(\trowd\clbrdrt\brdrs\cellx3000\cellx4500\cellx9000\intbl A-1\cell\cell leer davor\cell\row)"
        R"(\pard\par)"
        R"(\trowd\cellx1000\intbl allein\cell\row})";
    QString dump;
    ExpectRoundTrip(rtf, &dump);
    QTextDocument document;
    ReadRtf(rtf, document);
    QTextDocument again;
    ReadRtf(WriteRtf(document), again);
    // The second and third tables have only an empty paragraph between them. If the writer dropped
    // it, their rows would follow each other and be read as one table.
    EXPECT_EQ(TableCount(again), 3);
    EXPECT_TRUE(dump.contains(u"T 2x3 border1 w200 w100 w300"_qs)) << dump.toStdString();
    EXPECT_TRUE(dump.contains(u"]Müller"_qs)) << dump.toStdString();
    EXPECT_TRUE(dump.contains(u" i]zwei"_qs)) << dump.toStdString();
}

// Backslashes and braces have to be escaped by the writer. If they went out as they are, \par and
// \b would act as control words and the braces would vanish as a group.
TEST(RtfWriter, TextThatLooksLikeRtfStaysText)
{
    const QString text = u"\\par {\\b nicht fett} #TABLELIST$ \\'e4 \\u228? Äpfel & Öl\tZoll\" 50%"_qs;
    QTextDocument document;
    document.setPlainText(text);
    QTextDocument again;
    ASSERT_TRUE(ReadRtf(WriteRtf(document), again));
    EXPECT_EQ(again.toPlainText(), text);
    // The text holds "\b", so a normal weight shows that it was not carried out as a format.
    EXPECT_EQ(again.begin().begin().fragment().charFormat().fontWeight(), QFont::Normal);
}

TEST(RtfWriter, DocumentEditedOnScreenKeepsItsContent)
{
    // Built the way an editor builds it: no sizes or fonts set, a table without fixed widths.
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(u"Kopf "_qs);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(u"fett"_qs, bold);
    cursor.insertBlock();
    cursor.insertText(u"vor der Tabelle"_qs);
    // insertTable leaves the cursor in the first cell, so the text after the table needs the move
    // to the document's end further down; without it "danach" would land in that cell.
    QTextTable* table = cursor.insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(u"a"_qs);
    table->cellAt(1, 1).firstCursorPosition().insertText(u"d"_qs);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"danach"_qs);

    QTextDocument again;
    ASSERT_TRUE(ReadRtf(WriteRtf(document), again));
    // The reader gives a table empty lines of its own on each side, which take no space.
    EXPECT_EQ(TextLines(again), TextLines(document));
    ASSERT_EQ(TableCount(again), 1);
    // The count checked just before makes sure that a child frame exists and that the first one
    // can be taken.
    const auto* read = qobject_cast<QTextTable*>(again.rootFrame()->childFrames().front());
    EXPECT_EQ(read->rows(), 2);
    EXPECT_EQ(read->columns(), 2);
    EXPECT_EQ(read->cellAt(1, 1).firstCursorPosition().block().text(), u"d"_qs);
    EXPECT_EQ(again.begin().text(), u"Kopf fett"_qs);
    // The first block has two fragments, "Kopf " and "fett"; the step forward reaches the second,
    // the bold one.
    auto fragment = again.begin().begin();
    ++fragment;
    EXPECT_EQ(fragment.fragment().text(), u"fett"_qs);
    EXPECT_GT(fragment.fragment().charFormat().fontWeight(), QFont::Normal);
}

TEST(RtfWriter, FileIsWrittenOrLeftAsItWas)
{
    // The folder and the file in it are removed when this object goes out of scope at the end of
    // the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QTextDocument document;
    document.setPlainText(u"Bericht"_qs);
    const QString path = folder.filePath(u"bericht.rtf"_qs);
    ASSERT_TRUE(WriteRtfFile(document, path));
    QTextDocument read;
    ASSERT_TRUE(ReadRtfFile(path, read));
    EXPECT_EQ(read.toPlainText(), u"Bericht"_qs);

    // The folder "fehlt" was never created, so the file cannot be opened for writing, and the
    // function must report that by returning false.
    EXPECT_FALSE(WriteRtfFile(document, folder.filePath(u"fehlt/bericht.rtf"_qs)));
}

} // namespace
