#include "kalvor/documents/LetterMerge.h"

#include "platform/DocumentFolder.h"
#include "platform/FileName.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kStyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kFoNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
// The paragraph style that starts every letter after the first on a new page.
const QString kNewLetterStyle = QStringLiteral("KalvorNeuerBrief");

bool IsOffice(const QXmlStreamReader& reader, const char* name)
{
    return reader.namespaceUri() == kOfficeNs && reader.name() == QLatin1String(name);
}

// The prefixes of the merge's own elements (the page break's style and paragraph, line breaks) and their
// namespaces.
enum OwnPrefix { kOffice, kText, kStyle, kFo, kOwnPrefixes };
const std::array<std::pair<QLatin1String, const QString*>, kOwnPrefixes> kOwn = {{
    {QLatin1String("office"), &kOfficeNs},
    {QLatin1String("text"), &kTextNs},
    {QLatin1String("style"), &kStyleNs},
    {QLatin1String("fo"), &kFoNs},
}};

// Where the template binds the prefixes of the merge's own elements, while its elements are copied: the
// merge declares such a prefix on its element only where the template binds it to another namespace or
// not at all. Copied elements keep the template's names and declarations as they stand, so the writer is
// never asked to look a namespace up through all declarations in scope.
class OwnPrefixes {
public:
    void Enter(const QXmlStreamNamespaceDeclarations& declarations)
    {
        unsigned declared = 0;
        for (const QXmlStreamNamespaceDeclaration& declaration : declarations)
            for (int own = 0; own < kOwnPrefixes; ++own)
                if (declaration.prefix() == kOwn[own].first) {
                    m_bound[own].push_back(declaration.namespaceUri() == *kOwn[own].second);
                    declared |= 1u << own;
                }
        m_frames.push_back(declared);
    }
    void Leave()
    {
        for (int own = 0; own < kOwnPrefixes; ++own)
            if (m_frames.back() & 1u << own)
                m_bound[own].pop_back();
        m_frames.pop_back();
    }
    // Declares own's prefix on the element being written unless the template binds it so already.
    void Declare(QXmlStreamWriter& writer, OwnPrefix own) const
    {
        if (m_bound[own].empty() || !m_bound[own].back())
            writer.writeAttribute(QStringLiteral("xmlns:") + kOwn[own].first, *kOwn[own].second);
    }

private:
    std::array<std::vector<bool>, kOwnPrefixes> m_bound; // per prefix, its bindings in scope: to its namespace?
    std::vector<unsigned> m_frames;                      // per open element, the prefixes it declared
};

// An element of the merge's own, named by its prefix and local name, with the prefix declared where needed.
void StartOwn(QXmlStreamWriter& writer, const OwnPrefixes& own, OwnPrefix prefix, const char* name, bool empty = false)
{
    const QString qualified = kOwn[prefix].first + QLatin1Char(':') + QLatin1String(name);
    if (empty)
        writer.writeEmptyElement(qualified);
    else
        writer.writeStartElement(qualified);
    own.Declare(writer, prefix);
}

void CopyStartElement(const QXmlStreamReader& reader, QXmlStreamWriter& writer, OwnPrefixes& own)
{
    // By the names the template gives, under its own declarations: they stay in scope as they were.
    writer.writeStartElement(reader.qualifiedName().toString());
    for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations())
        writer.writeAttribute(declaration.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                             : QStringLiteral("xmlns:") + declaration.prefix().toString(),
                              declaration.namespaceUri().toString());
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    own.Enter(reader.namespaceDeclarations());
}

void WriteNewLetterStyle(QXmlStreamWriter& writer, const OwnPrefixes& own)
{
    StartOwn(writer, own, kStyle, "style");
    own.Declare(writer, kFo);
    writer.writeAttribute(QStringLiteral("style:name"), kNewLetterStyle);
    writer.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    writer.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
    writer.writeAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
    writer.writeEndElement();
}

void WriteValue(QXmlStreamWriter& writer, const OwnPrefixes& own, const QString& value)
{
    QString text = value;
    text.remove(QLatin1Char('\r'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            StartOwn(writer, own, kText, "line-break", true);
        if (!lines[i].isEmpty())
            writer.writeCharacters(lines[i]);
    }
}

// Counts what the merge has written and read against its limits.
struct MergeBudget {
    const QByteArray* merged = nullptr;
    LetterMergeLimits limits;
    qint64 readBefore = 0; // characters read by the readers of letters already written

    bool Exceeded(const QXmlStreamReader& reader) const
    {
        return merged->size() > limits.mergedBytes || readBefore + reader.characterOffset() > limits.readChars;
    }
    QString TooLargeText() const
    {
        return QStringLiteral("Die Briefe aus der Vorlage werden zu umfangreich (mehr als %1 MB).")
            .arg(limits.mergedBytes >> 20);
    }
};

// The values of one record by upper-case column name, and the longest name: a "#...$" longer than that
// names no column, so the scan need not look it up.
struct Values {
    QHash<QString, QString> byName;
    qsizetype longestName = 0;
};

// Text of the body with its placeholders replaced; a value is written as it is and the scan goes on
// behind its placeholder. False when the budget ran out.
bool WriteMerged(QXmlStreamWriter& writer, const OwnPrefixes& own, const QString& text, const Values& values,
                 const MergeBudget& budget, const QXmlStreamReader& reader)
{
    QString plain;
    qsizetype pos = 0;
    qsizetype end = -1; // the first "$" after the current "#", kept while the scan has not passed it
    while (pos < text.size()) {
        const qsizetype start = text.indexOf(QLatin1Char('#'), pos);
        if (start < 0)
            break;
        if (end <= start)
            end = text.indexOf(QLatin1Char('$'), start + 1);
        if (end < 0)
            break;
        const qsizetype length = end - start - 1;
        const auto value = length > values.longestName
                               ? values.byName.constEnd()
                               : values.byName.constFind(text.mid(start + 1, length).toUpper());
        if (value == values.byName.constEnd()) {
            plain += QStringView(text).mid(pos, start + 1 - pos);
            pos = start + 1;
            continue;
        }
        plain += QStringView(text).mid(pos, start - pos);
        if (!plain.isEmpty())
            writer.writeCharacters(plain);
        plain.clear();
        WriteValue(writer, own, *value);
        if (budget.Exceeded(reader))
            return false;
        pos = end + 1;
    }
    plain += QStringView(text).mid(pos);
    if (!plain.isEmpty())
        writer.writeCharacters(plain);
    return true;
}

// Whether name is an XML name without a colon, as a namespace prefix must be.
bool IsXmlName(QStringView name)
{
    const auto startsName = [](char32_t c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    const auto inName = [&](char32_t c) {
        return startsName(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
               (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
    };
    if (name.isEmpty())
        return false;
    bool first = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return false;
        }
        if (!(first ? startsName(c) : inName(c)))
            return false;
        first = false;
    }
    return true;
}

// A name as a message shows it: characters that show nothing by their code, a long one cut.
QString Shown(QStringView name)
{
    QString shown;
    for (const QChar c : name.left(40)) {
        if (c.isPrint())
            shown += c;
        else
            shown += QStringLiteral("[U+%1]").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    if (name.size() > 40)
        shown += QChar(0x2026);
    return shown;
}

// Whether name is an XML name, with at most one colon between a prefix and the local name.
bool IsQualifiedXmlName(QStringView name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? IsXmlName(name) : IsXmlName(name.left(colon)) && IsXmlName(name.mid(colon + 1));
}

// What the reader lets through in an element's names and declarations and other programs refuse: a name
// or prefix that is no XML name (the letters written would be no XML a word processor opens), and a
// prefix declared twice (another program may bind it to the other namespace, so the letters would not
// mean what the merge wrote).
QString NameProblem(const QXmlStreamReader& reader)
{
    if (!reader.isStartElement())
        return {};
    const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
    QSet<QStringView> prefixes;
    for (const QXmlStreamNamespaceDeclaration& declaration : declarations) {
        const QStringView prefix = declaration.prefix();
        if (!prefix.isEmpty() && !IsXmlName(prefix))
            return QStringLiteral("Das Präfix \"%1\" eines Namensraums ist kein gültiger XML-Name.").arg(Shown(prefix));
        if (prefixes.contains(prefix))
            return QStringLiteral("Der Namensraum \"%1\" ist doppelt angegeben.").arg(Shown(prefix));
        prefixes.insert(prefix);
    }
    const auto notAName = [](QStringView name) {
        return QStringLiteral("Der Name \"%1\" ist kein gültiger XML-Name.").arg(Shown(name));
    };
    if (!IsQualifiedXmlName(reader.qualifiedName()))
        return notAName(reader.qualifiedName());
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        if (!IsQualifiedXmlName(attribute.qualifiedName()))
            return notAName(attribute.qualifiedName());
    return {};
}

// Behind the first terminator from from on; -1 when there is none.
qsizetype Behind(QStringView content, QLatin1String terminator, qsizetype from)
{
    const qsizetype at = content.indexOf(terminator, from);
    return at < 0 ? -1 : at + terminator.size();
}

// Whether the attribute whose "=" stands at equals (in the start tag from tagStart) declares a namespace.
bool IsDeclaration(QStringView content, qsizetype tagStart, qsizetype equals)
{
    const auto space = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype end = equals;
    while (end > tagStart && space(content[end - 1]))
        --end;
    qsizetype start = end;
    while (start > tagStart && !space(content[start - 1]) && content[start - 1] != u'"' && content[start - 1] != u'\'')
        --start;
    const QStringView name = content.sliced(start, end - start);
    return name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"));
}

// What the reader would spend time on out of proportion to the content's size: it compares each
// attribute of an element with every other one, looks a prefix up through the declarations in scope, and
// looks a document type's attribute defaults up for every element. Found in one pass over the characters
// before the reader starts, the same characters the reader gets: its tags are the reader's up to the first
// thing the reader refuses, and the reader reads nothing beyond that. The reason with its line, or empty.
QString CostlyMarkup(QStringView content, const LetterMergeLimits& limits)
{
    const auto reason = [&content](qsizetype at, const QString& what) {
        return QStringLiteral("(Zeile %1): %2").arg(content.first(at).count(u'\n') + 1).arg(what);
    };
    std::vector<int> declaredBy; // per open element, the namespaces its start tag declares
    qsizetype inScope = 0;
    qsizetype pos = 0;
    while (pos >= 0 && (pos = content.indexOf(u'<', pos)) >= 0) {
        const QStringView rest = content.sliced(pos);
        if (rest.startsWith(QLatin1String("<!--"))) {
            pos = Behind(content, QLatin1String("-->"), pos + 4);
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            pos = Behind(content, QLatin1String("]]>"), pos + 9);
        } else if (rest.startsWith(QLatin1String("<?"))) {
            pos = Behind(content, QLatin1String("?>"), pos + 2);
        } else if (rest.startsWith(QLatin1String("<!DOCTYPE"))) {
            return reason(pos, QStringLiteral("Eine Dokumenttypdefinition (DOCTYPE) ist in einer Briefvorlage nicht "
                                              "vorgesehen."));
        } else if (rest.startsWith(QLatin1String("<!"))) {
            return {};
        } else if (rest.startsWith(QLatin1String("</"))) {
            if (!declaredBy.empty()) {
                inScope -= declaredBy.back();
                declaredBy.pop_back();
            }
            pos = Behind(content, QLatin1String(">"), pos + 2);
        } else {
            // A start tag: its attributes are the "=" outside the quoted values.
            int attributes = 0, declarations = 0;
            QChar quote;
            qsizetype i = pos + 1;
            for (; i < content.size(); ++i) {
                const QChar c = content[i];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'>' || c == u'<') {
                    break;
                } else if (c == u'=') {
                    if (++attributes > limits.attributesPerElement)
                        return reason(pos, QStringLiteral("Ein Element hat mehr als %1 Attribute.")
                                               .arg(limits.attributesPerElement));
                    if (IsDeclaration(content, pos, i))
                        ++declarations;
                }
            }
            if (i >= content.size() || content[i] == u'<')
                return {};
            if (inScope + declarations > limits.declarationsInScope)
                return reason(pos, QStringLiteral("An einer Stelle gelten mehr als %1 Namensraumangaben.")
                                       .arg(limits.declarationsInScope));
            if (content[i - 1] != u'/') {
                declaredBy.push_back(declarations);
                inScope += declarations;
            }
            pos = i + 1;
        }
    }
    return {};
}

// The encoding an XML declaration at the start of content names, read as bytes (as the declaration of a
// content in an encoding that keeps ASCII is); empty when there is no such declaration.
QByteArray DeclaredEncoding(const QByteArray& content)
{
    if (!content.startsWith("<?xml") || content.size() < 6 || !std::strchr(" \t\r\n", content[5]) || content[5] == 0)
        return {};
    const qsizetype end = content.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(content.first(end)));
    return match.hasMatch() ? match.captured(2).toLatin1() : QByteArray();
}

// The content as characters, decoded as the toolkit's reader decodes bytes: UTF-16 and UTF-32 by the
// byte-order mark or the zero bytes around the first "<", else the encoding the XML declaration names,
// else UTF-8. The bounds and refusals of the merge are checked on these characters, and the readers read
// them, not the bytes: checked on the bytes as ASCII, a template in UTF-16 would pass them unseen. False
// with the reason when the encoding is one the toolkit cannot read or the bytes are not in it.
bool DecodeContent(const QByteArray& content, QString* text, QString* error)
{
    QStringDecoder decoder;
    if (const std::optional<QStringConverter::Encoding> unicode = QStringConverter::encodingForData(content, u'<')) {
        decoder = QStringDecoder(*unicode);
    } else if (const QByteArray declared = DeclaredEncoding(content); !declared.isEmpty()) {
        decoder = QStringDecoder(declared.constData());
        if (!decoder.isValid()) {
            *error = QStringLiteral("Der Inhalt der Vorlage ist in der Zeichenkodierung \"%1\" geschrieben, die Kalvor "
                                    "nicht lesen kann. Bitte speichern Sie die Vorlage in UTF-8.")
                         .arg(Shown(QString::fromLatin1(declared)));
            return false;
        }
    } else {
        decoder = QStringDecoder(QStringConverter::Utf8);
    }
    *text = decoder.decode(content);
    if (decoder.hasError()) {
        *error = QStringLiteral("Der Inhalt der Vorlage ist fehlerhaft: Er enthält Zeichen, die in seiner "
                                "Zeichenkodierung (%1) ungültig sind.")
                     .arg(QString::fromLatin1(decoder.name()));
        return false;
    }
    return true;
}

bool Failed(const QXmlStreamReader& reader, QString* error)
{
    QString reason = reader.hasError() ? reader.errorString() : NameProblem(reader);
    if (reason.isEmpty())
        return false;
    *error = QStringLiteral("Der Inhalt der Vorlage ist fehlerhaft (Zeile %1): %2").arg(reader.lineNumber()).arg(reason);
    return true;
}

// The letters are made of office:text, a child of office:body, a child of the root: the element the merge
// repeats, and the one each letter's reader looks for.
bool IsBody(const QXmlStreamReader& reader, int depth)
{
    return depth == 2 && IsOffice(reader, "body");
}
bool IsBodyText(const QXmlStreamReader& reader, int depth, bool inBody)
{
    return depth == 3 && inBody && IsOffice(reader, "text");
}

// Follows a reader token by token and tells where a body and its text start.
class BodyFinder {
public:
    // Takes the reader's current token.
    void Take(const QXmlStreamReader& reader)
    {
        m_body = m_text = false;
        if (reader.isEndElement() && --m_depth < 2)
            m_inBody = false;
        if (!reader.isStartElement())
            return;
        ++m_depth;
        m_body = IsBody(reader, m_depth);
        m_text = IsBodyText(reader, m_depth, m_inBody);
        m_inBody = m_inBody || m_body;
    }
    bool AtBody() const { return m_body; }
    bool AtBodyText() const { return m_text; }

private:
    int m_depth = 0;
    bool m_inBody = false;
    bool m_body = false;
    bool m_text = false;
};

// Moves the reader onto the start of the body's office:text; false when the document has none.
bool FindBodyText(QXmlStreamReader& reader)
{
    BodyFinder finder;
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        finder.Take(reader);
        if (finder.AtBodyText())
            return true;
    }
    return false;
}

// Reads the whole document: true when it holds one body with one text. A second one would get the first
// one's letters, and their names would lack what the first one declares; a text document has but one.
bool HasOneBodyText(QXmlStreamReader& reader, QString* error)
{
    int bodies = 0, texts = 0;
    BodyFinder finder;
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        finder.Take(reader);
        bodies += finder.AtBody();
        texts += finder.AtBodyText();
        if (bodies > 1 || texts > 1) {
            *error = QStringLiteral("Der Inhalt der Vorlage ist fehlerhaft (Zeile %1): Er hat mehr als einen %2; ein "
                                    "Textdokument hat nur einen.")
                         .arg(reader.lineNumber())
                         .arg(finder.AtBody() ? QStringLiteral("Dokumentteil (office:body)")
                                              : QStringLiteral("Textteil (office:text)"));
            return false;
        }
    }
    if (Failed(reader, error))
        return false;
    if (texts == 0) {
        *error = QStringLiteral("Die Vorlage ist kein Textdokument.");
        return false;
    }
    return true;
}

// The children of office:text, from a reader standing on its start, with the record's values. Later
// letters leave out the declarations and forms, which a document holds once.
bool WriteLetter(QXmlStreamReader& reader, QXmlStreamWriter& writer, OwnPrefixes& own, const Values& values,
                 bool first, const MergeBudget& budget, QString* error)
{
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (Failed(reader, error))
            return false;
        if (budget.Exceeded(reader)) {
            *error = budget.TooLargeText();
            return false;
        }
        if (reader.isStartElement()) {
            if (depth == 0 && !first &&
                (reader.name().endsWith(QLatin1String("-decls")) || IsOffice(reader, "forms"))) {
                reader.skipCurrentElement();
                continue;
            }
            ++depth;
            CopyStartElement(reader, writer, own);
        } else if (reader.isEndElement()) {
            if (depth == 0)
                return true;
            --depth;
            writer.writeEndElement();
            own.Leave();
        } else if (reader.isCharacters() && !reader.isCDATA()) {
            if (!WriteMerged(writer, own, reader.text().toString(), values, budget, reader)) {
                *error = budget.TooLargeText();
                return false;
            }
        } else {
            writer.writeCurrentToken(reader);
        }
    }
    return !Failed(reader, error);
}

Values ValuesOf(const BriefDatensatz& record, const QString& heute)
{
    Values values;
    for (const auto& [column, value] : record)
        values.byName.insert(QString::fromStdString(column).toUpper(), QString::fromStdString(value));
    values.byName.insert(QStringLiteral("HEUTE"), heute);
    for (auto it = values.byName.cbegin(); it != values.byName.cend(); ++it)
        values.longestName = std::max(values.longestName, it.key().size());
    return values;
}

bool MergeContentOnce(const QByteArray& content, const std::vector<BriefDatensatz>& records, const QString& heute,
                      QByteArray* merged, QString* error, const LetterMergeLimits& limits)
{
    if (content.size() > limits.contentBytes) {
        *error = QStringLiteral("Der Inhalt der Vorlage ist zu groß (mehr als %1 MB).").arg(limits.contentBytes >> 20);
        return false;
    }
    QString text;
    if (!DecodeContent(content, &text, error))
        return false;
    if (const QString costly = CostlyMarkup(text, limits); !costly.isEmpty()) {
        *error = QStringLiteral("Der Inhalt der Vorlage ist fehlerhaft ") + costly;
        return false;
    }
    {
        QXmlStreamReader probe(text);
        if (!HasOneBodyText(probe, error))
            return false;
    }

    merged->clear();
    MergeBudget budget{merged, limits};
    QXmlStreamWriter writer(merged);
    // From the characters, whose encoding the reader then leaves alone: the declaration's may be another.
    QXmlStreamReader reader(text);
    OwnPrefixes own;
    bool stylesWritten = false;
    bool inBody = false;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (Failed(reader, error))
            return false;
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2)
                inBody = IsBody(reader, depth);
            if (inBody && depth == 2 && !stylesWritten) {
                StartOwn(writer, own, kOffice, "automatic-styles");
                WriteNewLetterStyle(writer, own);
                writer.writeEndElement();
                stylesWritten = true;
            }
            CopyStartElement(reader, writer, own);
            if (IsBodyText(reader, depth, inBody)) {
                for (std::size_t i = 0; i < records.size(); ++i) {
                    if (i > 0) {
                        StartOwn(writer, own, kText, "p", true);
                        writer.writeAttribute(QStringLiteral("text:style-name"), kNewLetterStyle);
                    }
                    QXmlStreamReader letter(text);
                    FindBodyText(letter);
                    if (!WriteLetter(letter, writer, own, ValuesOf(records[i], heute), i == 0, budget, error))
                        return false;
                    budget.readBefore += letter.characterOffset();
                }
                reader.skipCurrentElement();
                --depth;
                writer.writeEndElement();
                own.Leave();
            }
        } else if (reader.isEndElement()) {
            if (depth == 2)
                inBody = false;
            if (depth == 2 && IsOffice(reader, "automatic-styles")) {
                WriteNewLetterStyle(writer, own);
                stylesWritten = true;
            }
            --depth;
            writer.writeEndElement();
            own.Leave();
        } else {
            writer.writeCurrentToken(reader);
        }
    }
    return !Failed(reader, error);
}

QString OutOfMemoryText()
{
    return QStringLiteral("Für die Briefe aus der Vorlage reicht der Arbeitsspeicher nicht.");
}

} // namespace

bool MergeContent(const QByteArray& content, const std::vector<BriefDatensatz>& records, const QString& heute,
                  QByteArray* merged, QString* error, const LetterMergeLimits& limits)
{
    try {
        return MergeContentOnce(content, records, heute, merged, error, limits);
    } catch (const std::bad_alloc&) {
        merged->clear();
        *error = OutOfMemoryText();
        return false;
    }
}

namespace {

LetterMergeResult MergeLettersOnce(const QString& templateFile, const std::vector<BriefDatensatz>& records,
                                   const QString& folder, const QString& datName, const QDateTime& now,
                                   const QString& heute)
{
    LetterMergeResult result;
    // The name becomes the letter's file name in folder: a name with a folder in it would put the
    // letter elsewhere.
    if (!IsSingleFileName(datName.toStdString())) {
        result.error = QStringLiteral("Der Name der Vorlage \"%1\" ist kein einfacher Dateiname.").arg(datName);
        return result;
    }
    const QString stem = QDir(folder).filePath(datName + QLatin1Char('_') +
                                               now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    result.path = stem + QStringLiteral(".odt");
    if (records.empty()) {
        result.error = QStringLiteral("Es gibt keine Empfänger für den Brief.");
        return result;
    }

    std::vector<ZipEntry> entries;
    std::string failure;
    if (!ReadZipArchive(QFile::encodeName(templateFile).toStdString(), &entries, &failure)) {
        result.error = QString::fromStdString(failure);
        return result;
    }
    auto content = std::find_if(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.name == "content.xml"; });
    if (content == entries.end()) {
        result.error = QStringLiteral("Die Vorlage %1 ist kein Textdokument.").arg(templateFile);
        return result;
    }
    {
        QByteArray merged;
        if (!MergeContent(QByteArray::fromStdString(content->data), records, heute, &merged, &result.error)) {
            result.error = templateFile + QStringLiteral(": ") + result.error;
            return result;
        }
        content->data = merged.toStdString();
    }
    content->stored = false;
    // The kind of the document stands first and uncompressed.
    auto mimetype = std::find_if(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.name == "mimetype"; });
    if (mimetype != entries.end()) {
        mimetype->stored = true;
        std::rotate(entries.begin(), mimetype, mimetype + 1);
    }

    std::string bytes;
    if (!ZipArchiveBytes(entries, QFile::encodeName(result.path).toStdString(), &bytes, &failure)) {
        result.error = QString::fromStdString(failure);
        return result;
    }
    std::filesystem::path stop;
    if (const int made = MakeDocumentFolder(QFile::encodeName(folder).toStdString(), true, &stop); made != 0) {
        result.error = made == ELOOP ? QString::fromStdString(LinkRefusalText(stop))
                                     : QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder);
        return result;
    }
    // Another clerk of the office may open the letter and save it again; a letter of the same name stays.
    for (int number = 2;; ++number) {
        const AtomicFileResult written = WriteDocumentFile(QFile::encodeName(result.path).toStdString(), bytes, false);
        if (written.Ok()) {
            result.written = true;
            return result;
        }
        if (written.error != EEXIST || number > 999) {
            result.error = QString::fromStdString(written.message);
            return result;
        }
        result.path = stem + QLatin1Char('_') + QString::number(number) + QStringLiteral(".odt");
    }
}

} // namespace

LetterMergeResult MergeLetters(const QString& templateFile, const std::vector<BriefDatensatz>& records,
                               const QString& folder, const QString& datName, const QDateTime& now,
                               const QString& heute)
{
    try {
        return MergeLettersOnce(templateFile, records, folder, datName, now, heute);
    } catch (const std::bad_alloc&) {
        LetterMergeResult result;
        result.error = templateFile + QStringLiteral(": ") + OutOfMemoryText();
        return result;
    }
}
