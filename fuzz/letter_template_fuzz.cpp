// Arbitrary bytes as a letter template: into the zip reader as the template file, and into the letter
// merge as the template's content part, and, when the bytes are an archive with a content part, that part
// into the merge too. Built by scripts/fuzz with clang's libFuzzer; also linked as a plain program.
//
// The reader must refuse or read within its limits, with a reason naming the file when it refuses. The
// merge must end with a reason or with a content part that is well-formed XML with namespaces to another
// parser than the merge's own and holds every letter's page break; nothing may throw out of either.
#include "fuzz/FuzzSupport.h"
#include "kalvor/documents/LetterMerge.h"
#include "platform/zip/ZipArchive.h"

#include <QXmlStreamReader>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<BriefDatensatz>& Records()
{
    static const std::vector<BriefDatensatz> records = {
        {{"Nachname", "Abel"}, {"Vorname", "Anna"}, {"Notiz", "eins\nzwei & <drei>"}, {"Ort", "#Ort$"}},
        {{"Nachname", "Bauer"}, {"Vorname", ""}, {"Notiz", ""}, {"Ort", "Köln"}},
    };
    return records;
}

// Counts the parser's errors but those about a namespace name that is no URI: XML's rules of
// well-formedness leave the names of namespaces alone, and the merge copies them as the template has them.
void CountError(void*, xmlErrorPtr error)
{
    if (error->level >= XML_ERR_ERROR && error->code != XML_WAR_NS_URI && error->code != XML_WAR_NS_URI_RELATIVE)
        ++*static_cast<int*>(static_cast<xmlParserCtxtPtr>(error->ctxt)->_private);
}

// Well-formed with namespaces as a word processor reads it, which the merge's own reader does not judge
// alone: it lets a prefix through that is no XML name.
bool WellFormed(const QByteArray& content)
{
    int errors = 0;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    Must(context != nullptr);
    context->_private = &errors;
    context->sax->serror = CountError;
    xmlDocPtr document =
        xmlCtxtReadMemory(context, content.constData(), static_cast<int>(content.size()), "content.xml", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    const bool wellFormed = document && context->wellFormed && errors == 0;
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return wellFormed;
}

void Merge(const QByteArray& content)
{
    QByteArray merged;
    QString error;
    if (!MergeContent(content, Records(), QStringLiteral("05.03.2026"), &merged, &error)) {
        Must(!error.isEmpty());
        return;
    }
    QXmlStreamReader again(merged);
    qsizetype breaks = 0;
    while (!again.atEnd()) {
        again.readNext();
        // By the namespace, not the prefix: a template may give "text" to another namespace.
        if (again.isStartElement() &&
            again.attributes().value(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0"),
                                     QStringLiteral("style-name")) == QLatin1String("KalvorNeuerBrief"))
            ++breaks;
    }
    Must(!again.hasError());
    Must(WellFormed(merged));
    Must(breaks == static_cast<qsizetype>(Records().size()) - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ZipEntry> entries;
    std::string error;
    const ZipReadLimits limits;
    if (ReadZipArchiveData(bytes, "Vorlage.odt", &entries, &error, limits)) {
        std::uint64_t total = 0;
        for (const ZipEntry& entry : entries) {
            Must(entry.data.size() <= limits.entryBytes);
            total += entry.data.size();
            if (entry.name == "content.xml")
                Merge(QByteArray::fromStdString(entry.data));
        }
        Must(total <= limits.totalBytes);
    } else {
        Must(entries.empty() && error.find("Vorlage.odt") != std::string::npos);
    }
    Merge(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return 0;
}
