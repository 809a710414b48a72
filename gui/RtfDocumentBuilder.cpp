// CRtfDocumentBuilder: the paragraphs and tables that the RTF reader's parser reads, put into the document.

#include "gui/RtfDocumentBuilder.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace rtfread {

namespace {

// The room between a table cell's border and its text, in pixels.
constexpr int kCellPadding = 2;

// Lone surrogates (a \u of half a pair) become the replacement character.
void RepairSurrogates(QString& text)
{
    // The index steps over both halves of a valid pair, so the low half is not taken for a lone
    // one. Each replacement is one unit for one unit, so the length and the loop bound stay valid.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (ch.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

} // namespace

// The three tables are kept as references to the caller's own members, so the builder may not
// outlive them and sees entries added after its construction.
CRtfDocumentBuilder::CRtfDocumentBuilder(QTextDocument& document, const std::map<int, FontEntry>& fonts,
                                         const std::vector<QColor>& colors, const int& defaultFont)
    : m_document(document), m_cursor(&document), m_fonts(fonts), m_colors(colors), m_defaultFont(defaultFont)
{
    // The edit block opened here stays open across all calls until Finish ends it.
    m_cursor.beginEditBlock();
}

void CRtfDocumentBuilder::AddParagraph(const Paragraph& paragraph)
{
    // Rows collected so far come before this paragraph in reading order, so they are written
    // first; any paragraph outside a table thereby ends the table.
    WriteTable();
    WriteParagraph(m_cursor, paragraph, m_blockUnused);
    m_blockUnused = false;
}

// Only collects the row; nothing reaches the document before the next AddParagraph or Finish calls
// WriteTable. Edges replace the stored ones only when there are more of them: rows with 3, 2 and 4
// edges leave first 3, then 4. The first row alone decides on borders for the whole table.
void CRtfDocumentBuilder::AddRow(std::vector<Cell> cells, const std::vector<int>& boundaries, bool borders)
{
    if (cells.empty())
        return;
    if (m_rows.empty())
        m_borders = borders;
    // The widths come from the first row that defines the most cells.
    if (boundaries.size() > m_boundaries.size())
        m_boundaries = boundaries;
    m_rows.push_back(std::move(cells));
}

// Must be the last call: it writes a table that no paragraph has followed and closes the
// constructor's edit block.
void CRtfDocumentBuilder::Finish()
{
    WriteTable();
    m_cursor.endEditBlock();
}

void CRtfDocumentBuilder::WriteTable()
{
    if (m_rows.empty())
        return;
    // The widest row sets the column count; in a shorter row the cells at its end stay empty.
    size_t columns = 0;
    for (const auto& row : m_rows)
        columns = std::max(columns, row.size());
    // A table at the very start of the document uses the empty first block as the one before it;
    // anywhere else that block is inserted.
    if (!m_blockUnused)
        m_cursor.insertBlock();
    m_blockUnused = false;
    QTextTable* table = m_cursor.insertTable(static_cast<int>(m_rows.size()), static_cast<int>(columns),
                                             TableFormat(ColumnWidths(columns), m_borders));
    // Start positions row by row: with 3 columns, row 1, column 2 is at index 1 * 3 + 2 = 5. They
    // hold only until text goes in, hence the filling from the end, which shifts nothing that is
    // still to be used.
    std::vector<int> starts;
    starts.reserve(m_rows.size() * columns);
    for (size_t row = 0; row < m_rows.size(); ++row)
        for (size_t column = 0; column < columns; ++column)
            starts.push_back(table->cellAt(static_cast<int>(row), static_cast<int>(column)).firstCursorPosition().position());
    // Moved behind the table before the cells are filled; a QTextCursor is shifted along by text
    // inserted before it, so it still stands there afterwards.
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);

    QTextCursor cellCursor(&m_document);
    for (size_t row = m_rows.size(); row-- > 0;) {
        const std::vector<Cell>& cells = m_rows[row];
        for (size_t column = cells.size(); column-- > 0;) {
            cellCursor.setPosition(starts[row * columns + column]);
            // A new cell already has one empty block. The first paragraph goes into it and the
            // others get blocks of their own, so no cell begins with an empty line.
            bool first = true;
            for (const Paragraph& paragraph : cells[column]) {
                WriteParagraph(cellCursor, paragraph, first);
                first = false;
            }
        }
    }
    // Both must be emptied: no rows means no table is open, and leftover edges would win over
    // those of a next table with fewer columns. The border flag needs no reset, as the next first
    // row sets it.
    m_rows.clear();
    m_boundaries.clear();
}

void CRtfDocumentBuilder::WriteParagraph(QTextCursor& cursor, const Paragraph& paragraph, bool intoBlockThere)
{
    if (intoBlockThere) {
        cursor.setBlockFormat(BlockFormat(paragraph));
        cursor.setBlockCharFormat(CharFormat(paragraph.mark));
    } else {
        cursor.insertBlock(BlockFormat(paragraph), CharFormat(paragraph.mark));
    }
    for (const TextRun& run : paragraph.runs) {
        QString text = run.text;
        RepairSurrogates(text);
        cursor.insertText(text, CharFormat(run.chars));
    }
}

QTextCharFormat CRtfDocumentBuilder::CharFormat(const CharState& chars) const
{
    QTextCharFormat format;
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.vertical != 0)
        format.setVerticalAlignment(chars.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                       : QTextCharFormat::AlignSubScript);
    // A negative font number means the default font. A number without an entry sets no family, so
    // the document's own default font applies.
    const auto font = m_fonts.find(chars.font >= 0 ? chars.font : m_defaultFont);
    if (font != m_fonts.end() && !font->second.name.isEmpty()) {
        format.setFontFamilies(QStringList{font->second.name});
        format.setFontStyleHint(font->second.hint);
    }
    if (const QColor* color = Color(chars.color))
        format.setForeground(*color);
    if (const QColor* color = Color(chars.background))
        format.setBackground(*color);
    return format;
}

// The pointer leads into the parser's table and is good only until that table changes; the callers
// use it at once.
const QColor* CRtfDocumentBuilder::Color(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_colors.size()) || !m_colors[static_cast<size_t>(index)].isValid())
        return nullptr;
    return &m_colors[static_cast<size_t>(index)];
}

QTextBlockFormat CRtfDocumentBuilder::BlockFormat(const Paragraph& paragraph)
{
    const ParaState& para = paragraph.para;
    QTextBlockFormat format;
    // Twips become pixels as fractions, so an indent of 720 is 48. The parts of a split paragraph
    // lose the spacing and first-line indent at the cut, so they read as one.
    format.setAlignment(para.alignment);
    format.setLeftMargin(para.left / kTwipsPerPixel);
    format.setRightMargin(para.right / kTwipsPerPixel);
    format.setTextIndent(paragraph.continuation ? 0 : para.first / kTwipsPerPixel);
    format.setTopMargin(paragraph.continuation ? 0 : para.before / kTwipsPerPixel);
    format.setBottomMargin(paragraph.continued ? 0 : para.after / kTwipsPerPixel);
    if (!para.tabs.isEmpty())
        format.setTabPositions(para.tabs);
    if (paragraph.pageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

QTextTableFormat CRtfDocumentBuilder::TableFormat(const std::vector<double>& widths, bool borders)
{
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(kCellPadding);
    format.setBorderCollapse(true);
    format.setBorder(borders ? 1 : 0);
    format.setBorderStyle(borders ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    // Without widths no constraint is set, and the layout sizes the columns by itself.
    if (!widths.empty()) {
        QList<QTextLength> constraints;
        for (const double width : widths)
            constraints.append(QTextLength(QTextLength::FixedLength, width));
        format.setColumnWidthConstraints(constraints);
    }
    return format;
}

std::vector<double> CRtfDocumentBuilder::ColumnWidths(size_t columns)
{
    std::vector<double> widths;
    if (m_boundaries.empty())
        return widths;
    int left = 0;
    double width = 0;
    for (size_t column = 0; column < columns; ++column) {
        // The lower bound of 150 twips (10 pixels) also catches edges that repeat or run
        // backwards: edges 1500, 1500 and 4500 give 100, 10 and 200 pixels.
        if (column < m_boundaries.size()) {
            const int right = m_boundaries[column];
            width = std::max(right - left, 150) / kTwipsPerPixel;
            left = right;
        }
        widths.push_back(width);
    }
    std::vector<double> missing(columns, 0), spare(columns, 0);
    double missingSum = 0, spareSum = 0;
    for (size_t column = 0; column < columns; ++column) {
        double longest = 0;
        for (const auto& row : m_rows)
            if (column < row.size())
                for (const Paragraph& paragraph : row[column])
                    longest = std::max(longest, LongestWord(paragraph));
        // The cell's padding on both sides, its borders, and a pixel for rounding.
        const double needed = longest + 2 * kCellPadding + 3;
        // Each column is either short of room or has some to spare, and the sums are built along
        // the way.
        if (needed > widths[column])
            missingSum += missing[column] = needed - widths[column];
        else
            spareSum += spare[column] = widths[column] - needed;
    }
    if (missingSum <= 0)
        return widths;
    // Widths 100 and 200 with needs of 130 and 150 miss 30 and can spare 50: they become 130 and
    // 200 - 50 * 30 / 50 = 170, still 300 together. When more is missing than can be spared, every
    // spare pixel is taken and the table grows by the rest.
    const double taken = std::min(missingSum, spareSum);
    for (size_t column = 0; column < columns; ++column)
        widths[column] += missing[column] - (spareSum > 0 ? spare[column] * taken / spareSum : 0);
    return widths;
}

// The running width is reset by white space only, not at a run's end, so a bold "Kd." followed by
// a plain "-Nr." is measured as one word. Negative indents count as 0.
double CRtfDocumentBuilder::LongestWord(const Paragraph& paragraph)
{
    double longest = 0, word = 0;
    for (const TextRun& run : paragraph.runs) {
        const QString& text = run.text;
        for (qsizetype from = 0; from < text.size();) {
            if (text[from].isSpace()) {
                word = 0;
                ++from;
                continue;
            }
            qsizetype to = from;
            while (to < text.size() && !text[to].isSpace())
                ++to;
            // A word may go on in the next run, in another format.
            word += Metrics(run.chars).horizontalAdvance(text.mid(from, to - from));
            longest = std::max(longest, word);
            from = to;
        }
    }
    const ParaState& para = paragraph.para;
    return longest + (std::max(para.left, 0) + std::max(para.right, 0) + std::max(para.first, 0)) / kTwipsPerPixel;
}

// The reference points into a vector that the next new format may reallocate, so it may not be
// kept across another call.
const QFontMetricsF& CRtfDocumentBuilder::Metrics(const CharState& chars)
{
    for (const auto& [state, metrics] : m_metrics)
        if (state == chars)
            return metrics;
    QFont font = CharFormat(chars).font().resolve(m_document.defaultFont());
    m_metrics.emplace_back(chars, QFontMetricsF(font));
    return m_metrics.back().second;
}

} // namespace rtfread
