#include "gui/RtfWriter.h"

#include "dblib/SocketMessage.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QSaveFile>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The document works in pixels of a 96 dpi screen, as the reader lays it out: 15 twips each.
constexpr double kWriterTwipsPerPixel = 15.0;
// A table without fixed column widths shares the width of an A4 page inside the print margins.
constexpr int kTextWidthTwips = 11906 - 2 * 720;

int ToTwips(double pixels)
{
    return qRound(pixels * kWriterTwipsPerPixel);
}

// The code page 1252 byte of each character that has one (the upper half; the lower half is ASCII).
const std::unordered_map<char16_t, unsigned char>& Cp1252Bytes()
{
    static const std::unordered_map<char16_t, unsigned char> table = [] {
        std::unordered_map<char16_t, unsigned char> bytes;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const char c = static_cast<char>(byte);
            const QString text = QString::fromStdString(Cp1252::ToUtf8(std::string_view(&c, 1)));
            // The bytes that code page 1252 leaves undefined come back as '?'.
            if (text.size() == 1 && text.front() != u'?')
                bytes.emplace(text.front().unicode(), static_cast<unsigned char>(byte));
        }
        return bytes;
    }();
    return table;
}

QByteArray RtfFontKind(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::SansSerif: return "\\fswiss";
    case QFont::Serif: return "\\froman";
    case QFont::TypeWriter: return "\\fmodern";
    case QFont::Cursive: return "\\fscript";
    case QFont::Decorative: return "\\fdecor";
    default: return "\\fnil";
    }
}

// Control words and text into one byte string; a word is followed by a space only where text follows
// that would otherwise run into it.
class RtfOut {
public:
    void Word(const char* word)
    {
        m_out += word;
        m_delimit = true;
    }

    void Word(const char* word, int param)
    {
        m_out += word;
        m_out += QByteArray::number(param);
        m_delimit = true;
    }

    void Raw(const QByteArray& bytes)
    {
        m_out += bytes;
        m_delimit = false;
    }

    void Text(QStringView text)
    {
        for (const QChar ch : text)
            Char(ch);
    }

    QByteArray Take() { return std::move(m_out); }

private:
    void Char(QChar ch)
    {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\\': Raw("\\\\"); return;
        case u'{': Raw("\\{"); return;
        case u'}': Raw("\\}"); return;
        case u'\t': Word("\\tab"); return;
        case QChar::LineSeparator: Word("\\line"); return;
        case QChar::Nbsp: Raw("\\~"); return;
        case QChar::SoftHyphen: Raw("\\-"); return;
        case u'\u2011': Raw("\\_"); return;
        case QChar::ObjectReplacementCharacter: return; // an image or other object: left out
        default: break;
        }
        if (c < 0x20)
            return;
        if (c < 0x80) {
            if (m_delimit)
                m_out += ' ';
            m_out += static_cast<char>(c);
            m_delimit = false;
            return;
        }
        const auto& bytes = Cp1252Bytes();
        if (const auto found = bytes.find(c); found != bytes.end()) {
            static const char* const hex = "0123456789abcdef";
            m_out += "\\'";
            m_out += hex[found->second >> 4];
            m_out += hex[found->second & 0xF];
            m_delimit = false;
            return;
        }
        // \uN takes a signed 16-bit number; the "?" stands in for readers without Unicode (\uc1). Each
        // half of a surrogate pair is a \u of its own.
        m_out += "\\u";
        m_out += QByteArray::number(static_cast<int>(static_cast<int16_t>(c)));
        m_out += '?';
        m_delimit = false;
    }

    QByteArray m_out;
    bool m_delimit = false;
};

class RtfDocumentWriter {
public:
    explicit RtfDocumentWriter(const QTextDocument& document) : m_document(document)
    {
        m_defaultPoints = document.defaultFont().pointSizeF();
    }

    QByteArray Run()
    {
        WriteFrame(m_document.rootFrame());
        RtfOut head;
        head.Raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl");
        for (size_t index = 0; index < m_fonts.size(); ++index) {
            head.Raw("{");
            head.Word("\\f", static_cast<int>(index) + 1);
            head.Word(RtfFontKind(m_fonts[index].hint).constData());
            head.Text(m_fonts[index].name);
            head.Raw(";}");
        }
        head.Raw("}\r\n{\\colortbl;");
        for (const QColor& color : m_colors) {
            head.Word("\\red", color.red());
            head.Word("\\green", color.green());
            head.Word("\\blue", color.blue());
            head.Raw(";");
        }
        head.Raw("}\r\n");
        QByteArray rtf = head.Take();
        rtf += m_body.Take();
        rtf += "}\r\n";
        return rtf;
    }

private:
    struct Font {
        QString name;
        QFont::StyleHint hint;
    };

    struct Item {
        QTextBlock block;
        QTextTable* table = nullptr;
    };

    // The blocks and tables of a frame in reading order; other frames give their content.
    static void Collect(QTextFrame* frame, std::vector<Item>& items)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    items.push_back(Item{{}, table});
                else
                    Collect(child, items);
            } else {
                items.push_back(Item{it.currentBlock(), nullptr});
            }
        }
    }

    void WriteFrame(QTextFrame* frame)
    {
        std::vector<Item> items;
        Collect(frame, items);
        bool pageBreakPending = false;
        bool first = true;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            if (item.table) {
                WriteTable(item.table);
                first = false;
                continue;
            }
            // The document keeps an empty block on each side of a table, and the reader makes them
            // itself; written out they would add a line on every save. One empty block between two
            // tables stays: without it the two would read back as one.
            const bool afterTable = i > 0 && items[i - 1].table;
            const bool beforeTable = i + 1 < items.size() && items[i + 1].table;
            if (item.block.text().isEmpty() && afterTable != beforeTable)
                continue;
            const bool pageBreak = item.block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
            if (pageBreak && !first && !pageBreakPending)
                m_body.Word("\\page"); // the reader breaks before the paragraph that follows \page
            WriteParagraph(item.block, false);
            pageBreakPending = false;
            first = false;
            // A following paragraph with a page break ends this one with \page instead of \par.
            const bool nextBreaks = i + 1 < items.size() && !items[i + 1].table
                                    && (items[i + 1].block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
            if (nextBreaks) {
                m_body.Word("\\page");
                pageBreakPending = true;
            } else {
                m_body.Word("\\par");
            }
            m_body.Raw("\r\n");
        }
    }

    // The paragraph's words and runs, without the word that ends it.
    void WriteParagraph(const QTextBlock& block, bool inTable)
    {
        const QTextBlockFormat format = block.blockFormat();
        m_body.Word("\\pard");
        if (inTable)
            m_body.Word("\\intbl");
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            m_body.Word("\\qc");
        else if (alignment & Qt::AlignJustify)
            m_body.Word("\\qj");
        else if (alignment & Qt::AlignRight)
            m_body.Word("\\qr");
        const double left = format.leftMargin() + format.indent() * m_document.indentWidth();
        WriteTwips("\\li", left);
        WriteTwips("\\ri", format.rightMargin());
        WriteTwips("\\fi", format.textIndent());
        WriteTwips("\\sb", format.topMargin());
        WriteTwips("\\sa", format.bottomMargin());
        for (const QTextOption::Tab& tab : format.tabPositions()) {
            if (tab.type == QTextOption::RightTab)
                m_body.Word("\\tqr");
            else if (tab.type == QTextOption::CenterTab)
                m_body.Word("\\tqc");
            else if (tab.type == QTextOption::DelimiterTab)
                m_body.Word("\\tqdec");
            m_body.Word("\\tx", ToTwips(tab.position));
        }
        // The paragraph mark's format gives an empty line its height.
        WriteCharWords(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            m_body.Raw("{");
            WriteCharWords(fragment.charFormat());
            m_body.Text(fragment.text());
            m_body.Raw("}");
        }
    }

    void WriteTwips(const char* word, double pixels)
    {
        const int twips = ToTwips(pixels);
        if (twips != 0)
            m_body.Word(word, twips);
    }

    void WriteCharWords(const QTextCharFormat& format)
    {
        m_body.Word("\\plain");
        QString family;
        const QVariant families = format.property(QTextFormat::FontFamilies);
        if (families.isValid() && !families.toStringList().isEmpty())
            family = families.toStringList().front();
        else if (format.hasProperty(QTextFormat::FontFamily))
            family = format.stringProperty(QTextFormat::FontFamily);
        if (!family.isEmpty())
            m_body.Word("\\f", FontIndex(family, format.fontStyleHint()));
        const double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : m_defaultPoints;
        if (points > 0)
            m_body.Word("\\fs", qRound(points * 2));
        if (format.fontWeight() > QFont::Normal)
            m_body.Word("\\b");
        if (format.fontItalic())
            m_body.Word("\\i");
        if (format.fontUnderline())
            m_body.Word("\\ul");
        if (format.fontStrikeOut())
            m_body.Word("\\strike");
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            m_body.Word("\\super");
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            m_body.Word("\\sub");
        if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
            m_body.Word("\\cf", ColorIndex(format.foreground().color()));
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
            m_body.Word("\\cb", ColorIndex(format.background().color()));
    }

    void WriteTable(QTextTable* table)
    {
        const QTextTableFormat format = table->format();
        const int columns = table->columns();
        // Each column's width in twips, from the fixed widths the table has, else shares of the page.
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        std::vector<int> widths(static_cast<size_t>(columns), kTextWidthTwips / std::max(columns, 1));
        for (int column = 0; column < columns && column < constraints.size(); ++column) {
            const QTextLength length = constraints[column];
            if (length.type() == QTextLength::FixedLength)
                widths[static_cast<size_t>(column)] = ToTwips(length.rawValue());
            else if (length.type() == QTextLength::PercentageLength)
                widths[static_cast<size_t>(column)] = qRound(kTextWidthTwips * length.rawValue() / 100.0);
        }
        const bool borders = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;
        const int gap = ToTwips(format.cellPadding());

        for (int row = 0; row < table->rows(); ++row) {
            // The cells that begin in this row's columns; a cell spanning columns is written once, a
            // cell reaching down from a row above leaves an empty one.
            std::vector<std::pair<QTextTableCell, int>> cells; // cell (invalid: empty), right edge
            int right = 0;
            for (int column = 0; column < columns;) {
                const QTextTableCell cell = table->cellAt(row, column);
                const int span = cell.isValid() && cell.row() == row ? std::max(cell.columnSpan(), 1) : 1;
                for (int c = column; c < column + span && c < columns; ++c)
                    right += widths[static_cast<size_t>(c)];
                cells.emplace_back(cell.isValid() && cell.row() == row ? cell : QTextTableCell(), right);
                column += span;
            }
            m_body.Word("\\trowd");
            m_body.Word("\\trgaph", gap);
            for (const auto& [cell, edge] : cells) {
                if (borders)
                    m_body.Word("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
                m_body.Word("\\cellx", edge);
            }
            m_body.Raw("\r\n");
            for (const auto& [cell, edge] : cells) {
                std::vector<QTextBlock> blocks;
                if (cell.isValid())
                    for (auto it = cell.begin(); !it.atEnd(); ++it)
                        CollectBlocks(it, blocks);
                if (blocks.empty()) {
                    m_body.Word("\\pard");
                    m_body.Word("\\intbl");
                }
                for (size_t i = 0; i < blocks.size(); ++i) {
                    WriteParagraph(blocks[i], true);
                    if (i + 1 < blocks.size())
                        m_body.Word("\\par");
                }
                m_body.Word("\\cell");
                m_body.Raw("\r\n");
            }
            m_body.Word("\\row");
            m_body.Raw("\r\n");
        }
    }

    // A cell's blocks; a table inside a cell gives its cells' blocks one after the other, as the
    // reader reads nested tables as their text.
    static void CollectBlocks(QTextFrame::iterator it, std::vector<QTextBlock>& blocks)
    {
        if (QTextFrame* frame = it.currentFrame()) {
            for (auto inner = frame->begin(); !inner.atEnd(); ++inner)
                CollectBlocks(inner, blocks);
        } else if (it.currentBlock().isValid()) {
            blocks.push_back(it.currentBlock());
        }
    }

    // Numbers count from 1: font 0, the default (\deff0), stays undefined, so that text without a font
    // of its own reads back without one.
    int FontIndex(const QString& name, QFont::StyleHint hint)
    {
        const auto found = m_fontIndex.find(name);
        if (found != m_fontIndex.end())
            return found->second;
        const int index = static_cast<int>(m_fonts.size()) + 1;
        m_fonts.push_back(Font{name, hint});
        m_fontIndex.emplace(name, index);
        return index;
    }

    // Indexes count from 1: entry 0 of the table is "auto".
    int ColorIndex(const QColor& color)
    {
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        const auto found = m_colorIndex.find(rgb);
        if (found != m_colorIndex.end())
            return found->second;
        m_colors.push_back(QColor::fromRgb(rgb));
        const int index = static_cast<int>(m_colors.size());
        m_colorIndex.emplace(rgb, index);
        return index;
    }

    const QTextDocument& m_document;
    double m_defaultPoints = 0;
    RtfOut m_body;
    std::vector<Font> m_fonts;
    std::map<QString, int> m_fontIndex;
    std::vector<QColor> m_colors;
    std::map<QRgb, int> m_colorIndex;
};

} // namespace

QByteArray WriteRtf(const QTextDocument& document)
{
    return RtfDocumentWriter(document).Run();
}

bool WriteRtfFile(const QTextDocument& document, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray rtf = WriteRtf(document);
    if (file.write(rtf) != rtf.size())
        return false;
    return file.commit();
}
