#pragma once
// rtfread::CRtfDocumentBuilder: the document side of the RTF reader (RtfReader.cpp). It puts the paragraphs and
// table rows that the reader's parser reads into a text document; the formats, runs and paragraphs the
// two hand over are declared here. Only the reader uses it.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <QTextCursor>
#include <QTextOption>

#include <map>
#include <utility>
#include <vector>

class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;
class QTextTableFormat;

namespace rtfread {

// The document works in pixels of a 96 dpi screen: 15 twips each.
inline constexpr double kTwipsPerPixel = 15.0;
inline constexpr int kDefaultHalfPoints = 24;

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0; // 1 superscript, -1 subscript
    int halfPoints = kDefaultHalfPoints;
    int font = -1; // -1: the document's default font (\deff)
    int color = -1; // colour table index; -1 none
    int background = -1;

    bool operator==(const CharState&) const = default;
};

struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    bool inTable = false;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    QList<QTextOption::Tab> tabs;
};

struct TextRun {
    QString text;
    CharState chars;
};

struct Paragraph {
    std::vector<TextRun> runs;
    ParaState para;
    CharState mark; // the format of the paragraph mark: the height of an empty line
    bool pageBreakBefore = false;
    bool continued = false; // goes on in the next paragraph: no space after it
    bool continuation = false; // the rest of a paragraph that was too long: no indent, no space before it
    qsizetype length = 0; // characters in runs
};

using Cell = std::vector<Paragraph>;

struct FontEntry {
    QString name;
    QFont::StyleHint hint = QFont::AnyStyle;
};

// Puts paragraphs and table rows into the document in reading order. Rows that follow each other make
// one table, built when it ends: a QTextTable rebuilds its cell grid after every change, so filling
// it row by row through cellAt costs time in the square of its size; its cells are filled from the
// last to the first instead, at positions taken before the first change.
//
// The document keeps an empty block before and after every table, and its layout gives those no
// height; so a table gets such blocks of its own, and no paragraph goes into them, else an empty line
// next to a table would vanish.
//
// Everything happens inside one edit block: outside one, every insertion lays out its line again.
class CRtfDocumentBuilder {
public:
    // fonts, colors and defaultFont are the parser's tables, read as they stand when a run is written.
    CRtfDocumentBuilder(QTextDocument& document, const std::map<int, FontEntry>& fonts,
                        const std::vector<QColor>& colors, const int& defaultFont);

    void AddParagraph(const Paragraph& paragraph);
    void AddRow(std::vector<Cell> cells, const std::vector<int>& boundaries, bool borders);
    void Finish();

private:
    void WriteTable();
    // The paragraph at the cursor: into the (empty) block there, or into a new block after it.
    void WriteParagraph(QTextCursor& cursor, const Paragraph& paragraph, bool intoBlockThere);
    QTextCharFormat CharFormat(const CharState& chars) const;
    // Null for "auto" (an empty table entry) and for an index outside the table.
    const QColor* Color(int index) const;
    static QTextBlockFormat BlockFormat(const Paragraph& paragraph);
    static QTextTableFormat TableFormat(const std::vector<double>& widths, bool borders);
    // The columns' widths in pixels; none without \cellx. \cellx gives each cell's right edge; a column
    // without one is as wide as the one before it. A column narrower than its longest word would break
    // that word inside ("Hausratversiche" / "rung"): it is widened to the word, with room taken from the
    // columns that are wider than their own longest word, so that the table keeps its width while it can.
    std::vector<double> ColumnWidths(size_t columns);
    // The width of the paragraph's widest word (a hyphenated one whole, "Kd.-Nr."), with its indents: what
    // its cell needs so that no word is broken.
    double LongestWord(const Paragraph& paragraph);
    // The measures of a run's font as the document lays it out; a report has a handful of formats.
    const QFontMetricsF& Metrics(const CharState& chars);

    QTextDocument& m_document;
    std::vector<std::pair<CharState, QFontMetricsF>> m_metrics;
    QTextCursor m_cursor; // where the next paragraph or table goes; after the last table written
    const std::map<int, FontEntry>& m_fonts;
    const std::vector<QColor>& m_colors;
    const int& m_defaultFont;
    bool m_blockUnused = true; // the document's first block, still empty
    std::vector<std::vector<Cell>> m_rows; // the table being read
    std::vector<int> m_boundaries; // cell edges in twips
    bool m_borders = false;
};

} // namespace rtfread
