#include "kalvor/documents/LetterMerge.h"

#include "platform/FileName.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <new>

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

void CopyStartElement(const QXmlStreamReader& reader, QXmlStreamWriter& writer)
{
    // Declared before the element starts, a namespace belongs to it (or to its open parent, which
    // keeps it in scope all the same).
    for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations()) {
        if (declaration.prefix().isEmpty())
            writer.writeDefaultNamespace(declaration.namespaceUri().toString());
        else
            writer.writeNamespace(declaration.namespaceUri().toString(), declaration.prefix().toString());
    }
    writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
    writer.writeAttributes(reader.attributes());
}

void CopyToken(const QXmlStreamReader& reader, QXmlStreamWriter& writer)
{
    if (reader.isStartElement())
        CopyStartElement(reader, writer);
    else
        writer.writeCurrentToken(reader);
}

void WriteNewLetterStyle(QXmlStreamWriter& writer)
{
    writer.writeStartElement(kStyleNs, QStringLiteral("style"));
    writer.writeAttribute(kStyleNs, QStringLiteral("name"), kNewLetterStyle);
    writer.writeAttribute(kStyleNs, QStringLiteral("family"), QStringLiteral("paragraph"));
    writer.writeEmptyElement(kStyleNs, QStringLiteral("paragraph-properties"));
    writer.writeAttribute(kFoNs, QStringLiteral("break-before"), QStringLiteral("page"));
    writer.writeEndElement();
}

void WriteValue(QXmlStreamWriter& writer, const QString& value)
{
    QString text = value;
    text.remove(QLatin1Char('\r'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            writer.writeEmptyElement(kTextNs, QStringLiteral("line-break"));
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
bool WriteMerged(QXmlStreamWriter& writer, const QString& text, const Values& values, const MergeBudget& budget,
                 const QXmlStreamReader& reader)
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
        WriteValue(writer, *value);
        if (budget.Exceeded(reader))
            return false;
        pos = end + 1;
    }
    plain += QStringView(text).mid(pos);
    if (!plain.isEmpty())
        writer.writeCharacters(plain);
    return true;
}

// A prefix declared twice on one element: the reader takes it, but another program may bind the prefix
// to the other namespace, so the letters would not mean what the merge wrote.
QString DuplicateDeclaration(const QXmlStreamReader& reader)
{
    if (!reader.isStartElement())
        return {};
    const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
    for (qsizetype i = 0; i < declarations.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (declarations[i].prefix() == declarations[j].prefix())
                return QStringLiteral("Der Namensraum \"%1\" ist doppelt angegeben.").arg(declarations[i].prefix());
    return {};
}

bool Failed(const QXmlStreamReader& reader, QString* error)
{
    QString reason = reader.hasError() ? reader.errorString() : DuplicateDeclaration(reader);
    if (reason.isEmpty())
        return false;
    *error = QStringLiteral("Der Inhalt der Vorlage ist fehlerhaft (Zeile %1): %2").arg(reader.lineNumber()).arg(reason);
    return true;
}

// Moves the reader onto the start of office:text; false when the document has none.
bool FindBodyText(QXmlStreamReader& reader)
{
    bool inBody = false;
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        if (IsOffice(reader, "body"))
            inBody = true;
        else if (inBody && IsOffice(reader, "text"))
            return true;
    }
    return false;
}

// The children of office:text, from a reader standing on its start, with the record's values. Later
// letters leave out the declarations and forms, which a document holds once.
bool WriteLetter(QXmlStreamReader& reader, QXmlStreamWriter& writer, const Values& values, bool first,
                 const MergeBudget& budget, QString* error)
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
            CopyStartElement(reader, writer);
        } else if (reader.isEndElement()) {
            if (depth == 0)
                return true;
            --depth;
            writer.writeEndElement();
        } else if (reader.isCharacters() && !reader.isCDATA()) {
            if (!WriteMerged(writer, reader.text().toString(), values, budget, reader)) {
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
    {
        QXmlStreamReader probe(content);
        if (!FindBodyText(probe)) {
            if (!Failed(probe, error))
                *error = QStringLiteral("Die Vorlage ist kein Textdokument.");
            return false;
        }
    }

    merged->clear();
    MergeBudget budget{merged, limits};
    QXmlStreamWriter writer(merged);
    QXmlStreamReader reader(content);
    bool stylesWritten = false;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (Failed(reader, error))
            return false;
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2 && IsOffice(reader, "body") && !stylesWritten) {
                writer.writeStartElement(kOfficeNs, QStringLiteral("automatic-styles"));
                WriteNewLetterStyle(writer);
                writer.writeEndElement();
                stylesWritten = true;
            }
            CopyStartElement(reader, writer);
            if (depth == 3 && IsOffice(reader, "text")) {
                for (std::size_t i = 0; i < records.size(); ++i) {
                    if (i > 0) {
                        writer.writeEmptyElement(kTextNs, QStringLiteral("p"));
                        writer.writeAttribute(kTextNs, QStringLiteral("style-name"), kNewLetterStyle);
                    }
                    QXmlStreamReader letter(content);
                    FindBodyText(letter);
                    if (!WriteLetter(letter, writer, ValuesOf(records[i], heute), i == 0, budget, error))
                        return false;
                    budget.readBefore += letter.characterOffset();
                }
                reader.skipCurrentElement();
                --depth;
                writer.writeEndElement();
            }
        } else if (reader.isEndElement()) {
            if (depth == 2 && IsOffice(reader, "automatic-styles")) {
                WriteNewLetterStyle(writer);
                stylesWritten = true;
            }
            --depth;
            writer.writeEndElement();
        } else {
            CopyToken(reader, writer);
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

    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder);
        return result;
    }
    for (int number = 2;; ++number) {
        bool exists = false;
        if (WriteZipArchive(QFile::encodeName(result.path).toStdString(), entries, &failure, &exists)) {
            result.written = true;
            return result;
        }
        if (!exists || number > 999) {
            result.error = QString::fromStdString(failure);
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
