// The letter merge of templates of about 423 KB whose elements carry many attributes and namespace
// declarations, for two addressees: one whose every paragraph has as many as the merge takes (merged
// whole), and one whose single paragraph has some tens of thousands (refused before it is read). Best of
// three runs each.
//
// Prints "seconds letter_merge_many_attributes <s>" (the first) and
// "seconds letter_merge_one_element_of_many_attributes <s>" (the second).
#include "kalvor/documents/LetterMerge.h"

#include "BenchSupport.h"

#include <string>
#include <vector>

namespace {

using bench::BestOf;
using bench::Fail;
using bench::Report;

constexpr qsizetype kTemplateBytes = 423 * 1024;

QByteArray Content(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>" +
           body + "</office:text></office:body></office:document-content>";
}

// A paragraph with declarations of its own and attributes in those namespaces, count in all.
QByteArray Paragraph(int count, int first)
{
    QByteArray paragraph = "<text:p";
    for (int i = 0; i < count / 2; ++i) {
        const QByteArray n = QByteArray::number(first + i);
        paragraph += " xmlns:n" + n + "=\"urn:n" + n + "\" n" + n + ":a=\"" + n + "\"";
    }
    return paragraph + ">#Nachname$</text:p>";
}

} // namespace

int main()
{
    const std::vector<BriefDatensatz> records = {{{"Nachname", "Abel"}}, {{"Nachname", "Bauer"}}};
    const LetterMergeLimits limits;

    QByteArray body;
    for (int first = 0; body.size() < kTemplateBytes; first += limits.attributesPerElement)
        body += Paragraph(limits.attributesPerElement, first);
    const QByteArray within = Content(body);
    Report("seconds", "letter_merge_many_attributes", BestOf([&] {
               QByteArray merged;
               QString error;
               if (!MergeContent(within, records, "", &merged, &error))
                   Fail(error.toStdString());
               return merged.size() > 2 * within.size() - 1024;
           }));

    QByteArray one = "<text:p";
    for (int i = 0; one.size() < kTemplateBytes; ++i)
        one += " a" + QByteArray::number(i) + "=\"v\"";
    const QByteArray beyond = Content(one + "/>");
    Report("seconds", "letter_merge_one_element_of_many_attributes", BestOf([&] {
               QByteArray merged;
               QString error;
               return !MergeContent(beyond, records, "", &merged, &error) && !error.isEmpty();
           }));
    return 0;
}
