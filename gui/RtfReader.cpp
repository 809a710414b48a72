// ReadRtf: the parser of RTF text; what it reads goes into the document through CRtfDocumentBuilder.

#include "gui/RtfReader.h"

#include "dblib/SocketMessage.h"
#include "gui/RtfDocumentBuilder.h"
#include "platform/Utf8.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rtfread {
namespace {

// Report templates nest a few dozen groups at most; the bound keeps the state stack small whatever
// the input.
constexpr int kMaxDepth = 200;
// A row with thousands of \cell words would make a table nobody can read and a slow layout; what
// comes after this many cells joins the last one.
constexpr int kMaxColumns = 64;
// The toolkit lays a paragraph out in time that grows faster than its length: a megabyte without a
// paragraph end would take a minute to show. A longer paragraph goes on in a new one, at its last space
// when there is one; a real letter's paragraph is far shorter.
constexpr qsizetype kMaxParagraph = 4096;

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// Characters of the 256 code page 1252 bytes, from the program's one code page table.
const std::array<QChar, 256>& Cp1252Chars()
{
    // Built once at the first call. A byte whose conversion comes back empty gets a question mark,
    // so the table has a character for every byte value and callers can index it without a check.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> chars{};
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const QString text = QString::fromStdString(Cp1252::ToUtf8(std::string_view(&c, 1)));
            chars[static_cast<size_t>(byte)] = text.isEmpty() ? QChar(u'?') : text.front();
        }
        return chars;
    }();
    return table;
}

// Where a group's text goes: into the current paragraph, nowhere, into the font name being
// collected, or into the colour table, where only semicolons count.
enum class Destination { Body, Skip, FontTable, ColorTable };

struct GroupState {
    Destination destination = Destination::Body;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1; // \uc
};

// Words the reader acts on; every other word is ignored.
enum class Word {
    // Several RTF words may share one value: SkipDestination stands for every destination that is
    // left out, Border for every line style, and Char for the words that mean a single character,
    // held in WordInfo.
    Fonttbl, Colortbl, SkipDestination, Deff, F, Red, Green, Blue,
    Fnil, Froman, Fswiss, Fmodern, Fscript, Fdecor, Ftech,
    Par, Line, Tab, Page, Sect,
    B, I, Ul, Ulnone, Strike, Super, Sub, NoSuperSub, Plain, Fs, Cf, Cb,
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Tx, Tb, Tqr, Tqc, Tqdec,
    Intbl, Trowd, Cellx, Cell, Row, Border,
    U, Uc, Bin, Char,
};

struct WordInfo {
    Word word;
    char16_t ch = 0; // for Word::Char
};

// The keys are views of string literals, which live as long as the program, and the lookup uses a
// view into the input, so no string is copied. Names are matched with their case.
const std::unordered_map<std::string_view, WordInfo>& Words()
{
    static const std::unordered_map<std::string_view, WordInfo> words = [] {
        std::unordered_map<std::string_view, WordInfo> w;
        w["fonttbl"] = {Word::Fonttbl};
        w["colortbl"] = {Word::Colortbl};
        // Destinations whose text is no part of what the document shows.
        for (const char* name :
             {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
              "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "fldinst",
              "pn", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl",
              "themedata", "colorschememapping", "latentstyles", "datastore", "filetbl", "bkmkstart",
              "bkmkend", "xe", "tc", "txe", "nonshppict", "shppict", "shp", "shpinst", "sp", "sn", "sv",
              "author", "operator", "title", "subject", "keywords", "comment", "doccomm", "company",
              "manager", "category", "creatim", "revtim", "printim", "buptim", "template", "objdata",
              "private", "docvar", "userprops", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "listpicture",
              "pgdsctbl", "mmathPr", "passwordhash", "wgrffmtfilter", "panose", "falt", "fontemb",
              "fontfile", "datafield", "formfield", "nesttableprops", "nonesttables"})
            w[name] = {Word::SkipDestination};
        w["deff"] = {Word::Deff};
        w["f"] = {Word::F};
        w["red"] = {Word::Red};
        w["green"] = {Word::Green};
        w["blue"] = {Word::Blue};
        w["fnil"] = {Word::Fnil};
        w["froman"] = {Word::Froman};
        w["fswiss"] = {Word::Fswiss};
        w["fmodern"] = {Word::Fmodern};
        w["fscript"] = {Word::Fscript};
        w["fdecor"] = {Word::Fdecor};
        w["ftech"] = {Word::Ftech};
        // Treated like \fnil: it gives no hint about the style.
        w["fbidi"] = {Word::Fnil};
        w["par"] = {Word::Par};
        w["line"] = {Word::Line};
        w["tab"] = {Word::Tab};
        w["page"] = {Word::Page};
        w["sect"] = {Word::Sect};
        w["b"] = {Word::B};
        w["i"] = {Word::I};
        for (const char* name :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            w[name] = {Word::Ul};
        w["ulnone"] = {Word::Ulnone};
        w["strike"] = {Word::Strike};
        w["striked"] = {Word::Strike};
        w["super"] = {Word::Super};
        w["sub"] = {Word::Sub};
        w["nosupersub"] = {Word::NoSuperSub};
        w["plain"] = {Word::Plain};
        w["fs"] = {Word::Fs};
        w["cf"] = {Word::Cf};
        w["cb"] = {Word::Cb};
        w["highlight"] = {Word::Cb};
        w["pard"] = {Word::Pard};
        w["ql"] = {Word::Ql};
        w["qc"] = {Word::Qc};
        w["qr"] = {Word::Qr};
        w["qj"] = {Word::Qj};
        // Distributed text is shown as justified.
        w["qd"] = {Word::Qj};
        w["li"] = {Word::Li};
        // \li and \lin set the same indent, as do \ri and \rin; when both stand in the text, the
        // later one wins.
        w["lin"] = {Word::Li};
        w["ri"] = {Word::Ri};
        w["rin"] = {Word::Ri};
        w["fi"] = {Word::Fi};
        w["sb"] = {Word::Sb};
        w["sa"] = {Word::Sa};
        w["tx"] = {Word::Tx};
        w["tb"] = {Word::Tb};
        w["tqr"] = {Word::Tqr};
        w["tqc"] = {Word::Tqc};
        w["tqdec"] = {Word::Tqdec};
        w["intbl"] = {Word::Intbl};
        w["trowd"] = {Word::Trowd};
        w["cellx"] = {Word::Cellx};
        w["cell"] = {Word::Cell};
        w["row"] = {Word::Row};
        // Every listed style switches on the same thin solid border. A style that is not listed,
        // such as \brdrnone, is an unknown word and changes nothing.
        for (const char* name : {"brdrs", "brdrth", "brdrsh", "brdrdb", "brdrdot", "brdrdash", "brdrhair",
                                 "brdrtriple", "brdrdashsm", "brdrdashd", "brdrdashdd", "brdrinset",
                                 "brdroutset", "brdrwavy", "brdremboss", "brdrengrave"})
            w[name] = {Word::Border};
        w["u"] = {Word::U};
        w["uc"] = {Word::Uc};
        w["bin"] = {Word::Bin};
        w["emdash"] = {Word::Char, u'\u2014'};
        w["endash"] = {Word::Char, u'\u2013'};
        w["bullet"] = {Word::Char, u'\u2022'};
        w["lquote"] = {Word::Char, u'\u2018'};
        w["rquote"] = {Word::Char, u'\u2019'};
        w["ldblquote"] = {Word::Char, u'\u201C'};
        w["rdblquote"] = {Word::Char, u'\u201D'};
        w["emspace"] = {Word::Char, u'\u2003'};
        w["enspace"] = {Word::Char, u'\u2002'};
        w["qmspace"] = {Word::Char, u'\u2005'};
        return w;
    }();
    return words;
}

// Reads the input once from front to back. Characters gather in m_paragraph; a paragraph end hands
// it to the builder or, inside a table, to m_cellParagraphs, which \cell moves to m_cells and \row
// passes on as a row. The group stack supplies the format and the destination at each point. An
// object serves for one call of Run.
class RtfParser {
public:
    // The bytes are not copied, so data must outlive the parser.
    RtfParser(const QByteArray& data, QTextDocument& document)
        : m_data(reinterpret_cast<const unsigned char*>(data.constData()))
        , m_size(data.size())
        , m_writer(document, m_fonts, m_colors, m_defaultFont)
    {
        m_stack.reserve(32);
        // The state below all groups. CloseGroup leaves it in place, so State() has an element to
        // return at any time.
        m_stack.emplace_back();
    }

    void Run()
    {
        // Every branch moves m_pos forward by at least one byte, so the loop ends on any input.
        while (m_pos < m_size && !m_finished) {
            const unsigned char c = m_data[m_pos];
            if (c == '{') {
                ++m_pos;
                OpenGroup();
            } else if (c == '}') {
                ++m_pos;
                CloseGroup();
            } else if (c == '\\') {
                ++m_pos;
                ReadControl();
            } else {
                ReadTextByte();
            }
        }
        // Also reached when the input breaks off inside a group, so the text read up to there is
        // kept.
        Finish();
    }

private:
    GroupState& State() { return m_stack.back(); }
    bool Ignoring() const { return m_overflow > 0 || m_stack.back().destination == Destination::Skip; }

    void OpenGroup()
    {
        m_skip = 0; // a \u fallback never reaches past a brace
        // The stack starts with one element, so 200 groups are stacked and the 201st is only
        // counted. Counting lets each closing brace be matched to its opening one until the depth
        // is back within the bound.
        if (m_overflow > 0 || static_cast<int>(m_stack.size()) > kMaxDepth) {
            ++m_overflow;
            return;
        }
        // The new group inherits everything from the one around it. push_back copes with an
        // argument from the same vector, even when it has to grow.
        m_stack.push_back(m_stack.back());
    }

    void CloseGroup()
    {
        m_skip = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // Stores a font whose entry lacks the closing semicolon. After a semicolon the name is
        // already empty and nothing is stored twice.
        if (State().destination == Destination::FontTable)
            CommitFont();
        // The bottom element is not popped, even by a closing brace without an opening one.
        if (m_stack.size() > 1)
            m_stack.pop_back();
        // The closing brace of the outermost group ends the document; anything after it is not RTF.
        if (m_stack.size() == 1)
            m_finished = true;
    }

    // Called behind the backslash. From "\li-360 x" it takes the name li, the value -360 and the
    // single space, and leaves x as text; a second space would be text too.
    void ReadControl()
    {
        if (m_pos >= m_size)
            return; // a backslash at the very end
        const unsigned char c = m_data[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            ReadSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_size && IsLetter(m_data[m_pos]))
            ++m_pos;
        const std::string_view name(reinterpret_cast<const char*>(m_data + start), static_cast<size_t>(m_pos - start));
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the input
        // and is read as text, as in "\par-x".
        if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && IsDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_size && IsDigit(m_data[m_pos])) {
            hasParam = true;
            // Saturates: a thousand digits must not overflow, and no use needs more than this.
            param = std::min<int64_t>(param * 10 + (m_data[m_pos] - '0'), 2000000000);
            ++m_pos;
        }
        if (m_pos < m_size && m_data[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word
        // The bound of 2000000000 fits an int with either sign, so the cast loses nothing.
        HandleWord(name, hasParam, static_cast<int>(negative ? -param : param));
    }

    void ReadSymbol(unsigned char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            AddChar(QChar(char16_t(c)));
            break;
        case '\'': {
            // Takes up to two hex digits: \'e4 is 14 * 16 + 4 = 228, the 1252 character ä. Without
            // any digit nothing is added.
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_pos < m_size && HexValue(m_data[m_pos]) >= 0) {
                value = value * 16 + HexValue(m_data[m_pos]);
                ++m_pos;
                ++digits;
            }
            // Control characters have no place in the text (a tab is written as \tab).
            if (digits > 0 && (value >= 0x20 || value == '\t'))
                AddChar(Cp1252Chars()[static_cast<size_t>(value)]);
            else if (digits > 0 && m_skip > 0)
                --m_skip; // still one fallback character of a \u
            break;
        }
        // This and the next two are the no-break space, the optional hyphen and the no-break
        // hyphen. They pass through AddChar, so they count as fallback characters too.
        case '~':
            AddChar(QChar(0x00A0));
            break;
        case '-':
            AddChar(QChar(0x00AD));
            break;
        case '_':
            AddChar(QChar(0x2011));
            break;
        // Marks a destination that a reader may leave out. The whole group is dropped, even when
        // the word that follows is one in the table.
        case '*':
            // Beyond the depth bound State() is still the last stacked group, not the one being
            // read, and must not be changed.
            if (m_overflow == 0)
                State().destination = Destination::Skip;
            break;
        // A backslash before a line break means the same as \par.
        case '\r':
        case '\n':
            if (!Ignoring() && State().destination == Destination::Body)
                EndParagraph();
            break;
        default:
            break;
        }
    }

    void ReadTextByte()
    {
        const unsigned char c = m_data[m_pos];
        // Line breaks in the source only wrap the file; paragraphs end by control words.
        if (c == '\r' || c == '\n') {
            ++m_pos;
            return;
        }
        if (c >= 0x80) {
            // Bytes from 0x80 up are tried as UTF-8 first and, failing that, taken singly as code
            // page 1252, so a lone E4 is ä. This also reads files that hold both.
            const std::size_t length = Utf8SequenceLength(
                std::string_view(reinterpret_cast<const char*>(m_data), static_cast<std::size_t>(m_size)),
                static_cast<std::size_t>(m_pos));
            if (length > 0) {
                const QString text =
                    QString::fromUtf8(reinterpret_cast<const char*>(m_data + m_pos), static_cast<qsizetype>(length));
                m_pos += static_cast<qsizetype>(length);
                // A character beyond the 16-bit range decodes to two units. The low one is passed
                // as continued, so the pair uses up one fallback character, not two.
                for (const QChar ch : text)
                    AddChar(ch, ch.isLowSurrogate());
                return;
            }
            ++m_pos;
            AddChar(Cp1252Chars()[c]);
            return;
        }
        // Of the control characters only the tab is kept.
        ++m_pos;
        if (c == '\t')
            AddChar(QChar(u'\t'));
        else if (c >= 0x20)
            AddChar(QChar(char16_t(c)));
    }

    // One character of text. A \u fallback swallows it instead (the low half of a pair counts with
    // its high half, so continued is true for it).
    void AddChar(QChar ch, bool continued = false)
    {
        // Comes before the other checks, so fallback characters are used up whatever the
        // destination, and none of them reaches a font name or the text.
        if (m_skip > 0) {
            if (!continued)
                --m_skip;
            return;
        }
        if (m_overflow > 0)
            return;
        GroupState& state = State();
        switch (state.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            // A semicolon ends one font's entry; everything before it is part of the name.
            if (ch == u';')
                CommitFont();
            else
                m_fontName += ch;
            return;
        case Destination::ColorTable:
            if (ch == u';')
                CommitColor();
            return;
        case Destination::Body:
            break;
        }
        // A new run starts only when the format differs from that of the last one, so words that
        // change nothing do not break the text up.
        if (m_paragraph.runs.empty() || !(m_paragraph.runs.back().chars == state.chars))
            m_paragraph.runs.push_back(TextRun{QString(), state.chars});
        m_paragraph.runs.back().text += ch;
        // The length counts 16-bit units. After a high surrogate the split waits for the next
        // character, so a pair is not torn apart.
        if (++m_paragraph.length >= kMaxParagraph && !ch.isHighSurrogate())
            SplitParagraph();
    }

    // Ends the current paragraph early and goes on in a new one of the same format; a word cut at the
    // last space of the last run moves over with what follows it.
    void SplitParagraph()
    {
        TextRun& last = m_paragraph.runs.back();
        const qsizetype space = last.text.lastIndexOf(u' ');
        TextRun tail{QString(), last.chars};
        // A space at the very end leaves nothing to move, and without a space the cut comes right
        // here. With "abc def" the space is at 3: "abc " stays and "def" moves on.
        if (space >= 0 && space + 1 < last.text.size()) {
            tail.text = last.text.sliced(space + 1);
            last.text.truncate(space + 1);
            m_paragraph.length -= tail.text.size();
        }
        // The flag must be set before EndParagraph, which hands the paragraph over, and
        // continuation after it, on the fresh paragraph. For the same reason the reference last is
        // not to be used after that call.
        m_paragraph.continued = true;
        EndParagraph();
        m_paragraph.continuation = true;
        if (!tail.text.isEmpty()) {
            m_paragraph.length = tail.text.size();
            m_paragraph.runs.push_back(std::move(tail));
        }
    }

    // Handles one control word by the destination of the current group. Words not in the table are
    // ignored, but their groups' text is still read.
    void HandleWord(std::string_view name, bool hasParam, int param)
    {
        const auto& words = Words();
        const auto found = words.find(name);
        // A word that stands in for a character counts as one fallback character after \u.
        if (m_skip > 0) {
            // Even as a fallback, \bin must jump over its bytes, or they would be read as RTF.
            --m_skip;
            if (found != words.end() && found->second.word == Word::Bin)
                SkipBinary(hasParam ? param : 0);
            return;
        }
        if (found == words.end())
            return;
        const WordInfo info = found->second;
        // Comes before the Ignoring test: raw bytes in a skipped picture may include braces, which
        // would upset the group count.
        if (info.word == Word::Bin) {
            SkipBinary(hasParam ? param : 0);
            return;
        }
        if (Ignoring())
            return;
        switch (State().destination) {
        case Destination::FontTable:
            FontTableWord(info, hasParam, param);
            break;
        case Destination::ColorTable:
            ColorTableWord(info.word, param);
            break;
        default:
            // The first two return false for a word that is not theirs, so each word is tried in
            // turn and acts once.
            if (!CharacterWord(info.word, hasParam, param) && !ParagraphWord(info.word, param))
                BodyWord(info, hasParam, param);
            break;
        }
    }

    void FontTableWord(const WordInfo& info, bool hasParam, int param)
    {
        switch (info.word) {
        // Number and hint wait here until CommitFont stores them with the name.
        case Word::F: m_fontNumber = param; break;
        case Word::Fnil: m_fontHint = QFont::AnyStyle; break;
        case Word::Froman: m_fontHint = QFont::Serif; break;
        case Word::Fswiss: m_fontHint = QFont::SansSerif; break;
        case Word::Fmodern: m_fontHint = QFont::TypeWriter; break;
        case Word::Fscript: m_fontHint = QFont::Cursive; break;
        case Word::Fdecor: m_fontHint = QFont::Decorative; break;
        case Word::Ftech: m_fontHint = QFont::AnyStyle; break;
        // Applies to the inner group only, so after an alternative name (\falt) the collecting of
        // the real one goes on.
        case Word::SkipDestination: State().destination = Destination::Skip; break;
        case Word::U: AddUnicode(hasParam, param); break;
        case Word::Uc: State().unicodeSkip = Clamp(param, 0, 8); break;
        case Word::Char: AddChar(QChar(info.ch)); break;
        default: break;
        }
    }

    void ColorTableWord(Word word, int param)
    {
        // A missing number arrives as 0, and values outside 0 to 255 are brought to the nearer
        // end, so QColor gets valid components.
        const int component = Clamp(param, 0, 255);
        switch (word) {
        case Word::Red: m_red = component; m_colorSet = true; break;
        case Word::Green: m_green = component; m_colorSet = true; break;
        case Word::Blue: m_blue = component; m_colorSet = true; break;
        case Word::SkipDestination: State().destination = Destination::Skip; break;
        default: break;
        }
    }

    // A word of the character format in the text; false for any other word.
    bool CharacterWord(Word word, bool hasParam, int param)
    {
        CharState& chars = State().chars;
        // A switch word without a number, or with one other than 0, turns the format on: \b and
        // \b1 are bold, \b0 is not.
        const bool on = !hasParam || param != 0;
        switch (word) {
        case Word::F: chars.font = param; break;
        case Word::B: chars.bold = on; break;
        case Word::I: chars.italic = on; break;
        case Word::Ul: chars.underline = on; break;
        case Word::Ulnone: chars.underline = false; break;
        case Word::Strike: chars.strike = on; break;
        case Word::Super: chars.vertical = 1; break;
        case Word::Sub: chars.vertical = -1; break;
        case Word::NoSuperSub: chars.vertical = 0; break;
        case Word::Plain: chars = CharState(); break;
        // Half-points; 0 or nothing is the default, and no page shows letters of more than 500 points.
        case Word::Fs: chars.halfPoints = param > 0 ? std::min(param, 1000) : kDefaultHalfPoints; break;
        // Without a number the colour is dropped; an index beyond the table is kept here, and the
        // builder then sets no colour for it.
        case Word::Cf: chars.color = hasParam ? param : -1; break;
        case Word::Cb: chars.background = hasParam ? param : -1; break;
        default: return false;
        }
        return true;
    }

    // A word of the paragraph format in the text; false for any other word.
    bool ParagraphWord(Word word, int param)
    {
        ParaState& para = State().para;
        switch (word) {
        // Clears the tab stops and the table mark as well, so \intbl has to follow \pard again.
        case Word::Pard: para = ParaState(); break;
        case Word::Ql: para.alignment = Qt::AlignLeft; break;
        case Word::Qc: para.alignment = Qt::AlignHCenter; break;
        case Word::Qr: para.alignment = Qt::AlignRight; break;
        case Word::Qj: para.alignment = Qt::AlignJustify; break;
        case Word::Li: para.left = Twips(param); break;
        case Word::Ri: para.right = Twips(param); break;
        case Word::Fi: para.first = Twips(param); break;
        case Word::Sb: para.before = Clamp(param, 0, 31680); break;
        case Word::Sa: para.after = Clamp(param, 0, 31680); break;
        // The alignment words come before the position they belong to, so the type is remembered
        // until the next \tx or \tb uses it and sets it back to left.
        case Word::Tqr: para.nextTabType = QTextOption::RightTab; break;
        case Word::Tqc: para.nextTabType = QTextOption::CenterTab; break;
        case Word::Tqdec: para.nextTabType = QTextOption::DelimiterTab; break;
        case Word::Tx:
        case Word::Tb:
            if (para.tabs.size() < 64) {
                // Tab stops are kept in pixels, unlike the indents, which stay in twips until the
                // builder converts them: 2880 becomes 192. A decimal tab aligns at the comma.
                QTextOption::Tab tab(Clamp(param, 0, 31680) / kTwipsPerPixel, para.nextTabType);
                if (para.nextTabType == QTextOption::DelimiterTab)
                    tab.delimiter = QChar(u',');
                para.tabs.append(tab);
            }
            para.nextTabType = QTextOption::LeftTab;
            break;
        case Word::Intbl: para.inTable = true; break;
        default: return false;
        }
        return true;
    }

    // The other words in the text: destinations, breaks, characters, table rows.
    void BodyWord(const WordInfo& info, bool hasParam, int param)
    {
        GroupState& state = State();
        switch (info.word) {
        case Word::Fonttbl:
            // Holds for this group alone; its closing brace brings the destination around it back.
            state.destination = Destination::FontTable;
            m_fontName.clear();
            break;
        case Word::Colortbl:
            state.destination = Destination::ColorTable;
            // Colours are addressed by position, so a new table has to start again at index 0.
            m_colors.clear();
            m_colorSet = false;
            break;
        case Word::SkipDestination: state.destination = Destination::Skip; break;
        case Word::Deff: m_defaultFont = param; break;

        case Word::Par: EndParagraph(); break;
        case Word::Sect: EndParagraph(); break;
        case Word::Page:
            // The order matters: EndParagraph replaces m_paragraph, and the break belongs to the
            // paragraph after it.
            EndParagraph();
            m_paragraph.pageBreakBefore = true;
            break;
        // A line separator breaks the line but stays inside the paragraph, so no paragraph spacing
        // comes between.
        case Word::Line: AddChar(QChar(QChar::LineSeparator)); break;
        case Word::Tab: AddChar(QChar(u'\t')); break;
        case Word::Char: AddChar(QChar(info.ch)); break;

        case Word::Trowd:
            // Word processors repeat the row definition just before \row: it must not start another row.
            m_rowOpen = true;
            // Only the definition starts over; cells already collected stay, so a definition
            // repeated at the row's end does no harm.
            m_boundaries.clear();
            m_rowBorders = false;
            break;
        case Word::Cellx:
            if (m_boundaries.size() < static_cast<size_t>(kMaxColumns))
                m_boundaries.push_back(Clamp(param, 0, 31680 * 3));
            break;
        case Word::Border:
            // The same style words also describe paragraph borders, so they count only while a row
            // is open.
            if (m_rowOpen)
                m_rowBorders = true;
            break;
        case Word::Cell: EndCell(); break;
        case Word::Row: EndRow(); break;

        case Word::U: AddUnicode(hasParam, param); break;
        case Word::Uc: state.unicodeSkip = Clamp(param, 0, 8); break;
        // The colour components outside the colour table, the font families outside the font table, and
        // \bin (skipped above) do nothing here.
        default: break;
        }
    }

    // \uN: a signed 16-bit number, followed by \uc characters for readers that know no Unicode.
    void AddUnicode(bool hasValue, int value)
    {
        if (!hasValue)
            return;
        // Values from 32768 up are written as negative numbers: -10179 + 65536 = 55357, or 0xD83D,
        // the high half of a pair. Halves are added as they come, and the builder deals with those
        // that stay single.
        if (value < 0)
            value += 65536;
        if (value < 0 || value > 0xFFFF)
            AddChar(QChar(QChar::ReplacementCharacter));
        else if (value >= 0x20 || value == '\t')
            AddChar(QChar(static_cast<char16_t>(value)));
        // Set only after the character is added, since AddChar would otherwise swallow it as its
        // own fallback.
        m_skip = State().unicodeSkip;
    }

    void SkipBinary(int count)
    {
        // Cut to what is left of the input, so a count that is too large ends the reading rather
        // than running past the end.
        if (count > 0)
            m_pos += std::min<qsizetype>(count, m_size - m_pos);
    }

    static int Twips(int value) { return Clamp(value, -31680, 31680); } // 22 inches

    void CommitFont()
    {
        // An entry without a name is not stored. A second entry with the same number replaces the
        // first while the table holds fewer than 4096 fonts.
        const QString name = m_fontName.trimmed();
        if (!name.isEmpty() && m_fonts.size() < 4096)
            m_fonts[m_fontNumber] = FontEntry{name, m_fontHint};
        // Name and hint are cleared even when nothing was stored, so they do not leak into the
        // next font.
        m_fontName.clear();
        m_fontHint = QFont::AnyStyle;
    }

    void CommitColor()
    {
        // A semicolon without any component stores an invalid colour, which keeps the positions
        // right: ";\red255\green0\blue0;" puts "auto" at index 0 and red at index 1. The flag
        // tells "auto" from a black written as three zeros.
        if (m_colors.size() < 4096)
            m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_colorSet = false;
    }

    // \intbl alone is not relied on: an open row definition or cells and paragraphs waiting for
    // \row also keep the text in the table.
    bool InTable() const { return m_rowOpen || !m_cells.empty() || !m_cellParagraphs.empty() || m_stack.back().para.inTable; }

    Paragraph TakeParagraph()
    {
        Paragraph paragraph = std::move(m_paragraph);
        // The format is the one in force where the paragraph ends, not where it began, as RTF
        // gives it to the paragraph mark.
        paragraph.para = State().para;
        paragraph.mark = State().chars;
        // Moving leaves the plain members, such as length and the flags, as they were, so a fresh
        // paragraph is needed.
        m_paragraph = Paragraph();
        return paragraph;
    }

    void EndParagraph()
    {
        // A paragraph end right after a split ends the paragraph already ended.
        if (m_paragraph.continuation && m_paragraph.runs.empty()) {
            m_paragraph = Paragraph();
            return;
        }
        // Inside a table the paragraph waits for its \cell; outside it goes straight to the
        // builder.
        if (InTable())
            m_cellParagraphs.push_back(TakeParagraph());
        else
            m_writer.AddParagraph(TakeParagraph());
    }

    void EndCell()
    {
        // Taken even when it has no text, so an empty cell still has a paragraph with its format
        // and line height.
        m_cellParagraphs.push_back(TakeParagraph());
        CloseCell();
    }

    void CloseCell()
    {
        if (m_cells.size() < static_cast<size_t>(kMaxColumns)) {
            m_cells.push_back(std::move(m_cellParagraphs));
        } else {
            // The list is full here, so it has a last cell; the paragraphs are appended to it and
            // no text is lost.
            Cell& last = m_cells.back();
            for (Paragraph& paragraph : m_cellParagraphs)
                last.push_back(std::move(paragraph));
        }
        m_cellParagraphs.clear();
        // Keeps the text up to \row in the table even when the row came without \trowd.
        m_rowOpen = true;
    }

    void EndRow()
    {
        // Text between the last \cell and \row: a cell that was never closed.
        if (!m_paragraph.runs.empty())
            m_cellParagraphs.push_back(TakeParagraph());
        if (!m_cellParagraphs.empty())
            CloseCell();
        // The edges and the border flag are not reset, so a following row without its own \trowd
        // uses the same ones. A row without cells is dropped by the builder.
        m_writer.AddRow(std::move(m_cells), m_boundaries, m_rowBorders);
        m_cells.clear();
        // From here on a paragraph is outside the table again, unless it has \intbl or a new row
        // begins.
        m_rowOpen = false;
    }

    void Finish()
    {
        // Input that ends before \row still gets its unfinished row written.
        if (!m_cells.empty() || !m_cellParagraphs.empty() || (InTable() && !m_paragraph.runs.empty()))
            EndRow();
        // A last \par ends the last paragraph; it opens no empty one after it.
        else if (!m_paragraph.runs.empty())
            m_writer.AddParagraph(TakeParagraph());
        // Comes last in every case, since it writes a pending table and closes the builder's edit
        // block.
        m_writer.Finish();
    }

    static bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    static int HexValue(unsigned char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    const unsigned char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_finished = false;

    std::vector<GroupState> m_stack; // [0]: outside every group
    int m_overflow = 0; // groups opened beyond kMaxDepth, left out
    int m_skip = 0; // fallback characters still to drop after \u

    std::map<int, FontEntry> m_fonts;
    int m_defaultFont = 0;
    int m_fontNumber = 0;
    QString m_fontName;
    QFont::StyleHint m_fontHint = QFont::AnyStyle;

    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    Paragraph m_paragraph;
    std::vector<Paragraph> m_cellParagraphs;
    std::vector<Cell> m_cells;
    std::vector<int> m_boundaries;
    bool m_rowOpen = false;
    bool m_rowBorders = false;

    // Declared after the tables it refers to, so it is built after them and destroyed before them.
    CRtfDocumentBuilder m_writer;
};

bool StartsWithRtf(const QByteArray& data)
{
    qsizetype pos = 0;
    // Skips blanks and control characters. The cast matters where char is signed: bytes from 0x80
    // up would be negative there and be skipped as well.
    while (pos < data.size() && static_cast<unsigned char>(data[pos]) <= ' ')
        ++pos;
    return QByteArrayView(data).sliced(pos).startsWith("{\\rtf");
}

QString PlainText(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result is turned into a QString, so hasError tells
    // something only after this line.
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // One faulty sequence makes the whole text count as code page 1252; the two are not mixed
    // here, unlike in RTF text.
    text.clear();
    text.reserve(data.size());
    for (const char c : data)
        text += Cp1252Chars()[static_cast<unsigned char>(c)];
    return text;
}

} // namespace
} // namespace rtfread

// Replaces the document's content. The result tells whether the input was RTF, not whether it
// could be shown: other input appears as plain text and gives false.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document)
{
    const bool undo = document.isUndoRedoEnabled();
    // Off while the content goes in, so that loading leaves no step to undo; the caller's setting
    // comes back at the end.
    document.setUndoRedoEnabled(false);
    // The builder writes its first paragraph into the document's first block and counts on that
    // block being empty.
    document.clear();
    const bool isRtf = rtfread::StartsWithRtf(rtf);
    if (isRtf) {
        rtfread::RtfParser parser(rtf, document);
        parser.Run();
    } else {
        document.setPlainText(rtfread::PlainText(rtf));
    }
    document.setUndoRedoEnabled(undo);
    // Inserting text marks the document as changed, so the mark is taken back after all of it.
    document.setModified(false);
    return isRtf;
}

// False has two meanings here: the file could not be opened, which leaves the document empty, or
// it held no RTF, in which case its plain text is in the document.
bool ReadRtfFile(const QString& path, QTextDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        document.clear();
        return false;
    }
    return ReadRtf(file.readAll(), document);
}
