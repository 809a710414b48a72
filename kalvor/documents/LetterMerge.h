#pragma once
// The letter merge: a text document template (".odt") and the addressee records of the letter-template
// database make one document with a letter per record, each on a page of its own.
//
// In the template's text a placeholder is "#", the name of a column of the addressee records and "$"
// ("#Nachname$", in any case: "#NACHNAME$"), or "#HEUTE$" for today's date. A "#...$" that names no
// column stays as it is. The values go into the text as text: whatever they hold ("<", "&", "#...$")
// is neither markup nor looked at again. A line break in a value (a note) breaks the line.
//
// Only the document's body is repeated; its styles, page layout, headers and footers are the
// template's, once.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// One addressee: each column's name and its value.
using BriefDatensatz = std::vector<std::pair<std::string, std::string>>;

struct LetterMergeResult {
    bool written = false;
    QString path;  // the document written, or the one that was to be written
    QString error; // the German reason when nothing was written
};

// Merges templateFile with the records into a new document in folder (made when missing), named
// <datName>_<date and time of now>.odt; while that name is taken a number is added, so no file is ever
// replaced. heute is the text of "#HEUTE$". Nothing is written when datName is not one plain file name
// (the letter stays in folder), when the template cannot be read within the zip reader's limits, or when
// the letters would grow past the merge's bounds; running out of memory is such a reason too.
LetterMergeResult MergeLetters(const QString& templateFile, const std::vector<BriefDatensatz>& records,
                               const QString& folder, const QString& datName, const QDateTime& now,
                               const QString& heute);

// What a merge may make and read. A template is small, but its letters times the addressees, or values
// typed into many placeholders, could take all memory and minutes: past these the merge stops with a
// reason. Generous for a letter of many pages to thousands of addressees.
struct LetterMergeLimits {
    qint64 mergedBytes = qint64{256} << 20; // the merged content part
    qint64 readChars = qint64{256} << 20;   // the template's content read for all letters together
    // The template's content part: the text and its styles, pictures lie beside it. A letter's is some
    // kilobytes; reading one of many megabytes takes seconds.
    qint64 contentBytes = qint64{8} << 20;
    // One element's attributes (its namespace declarations among them), and the namespace declarations in
    // force at one place: reading takes time with the square of either. A letter has some dozens.
    int attributesPerElement = 256;
    int declarationsInScope = 256;
};

// The body of an ODF text document's content part, once per record. The part may be in any encoding the
// toolkit's XML reader takes (UTF-8, UTF-16 or UTF-32 by a byte-order mark, others named by the XML
// declaration); what the merge writes is UTF-8. False with the reason when the part cannot be read as such a
// document (an encoding that cannot be read, a name or namespace prefix that is no XML name, a document type,
// more than one body or body text among the reasons), holds more attributes or declarations than the limits
// allow, or the merge would write or read past its limits. What it makes is well-formed XML.
bool MergeContent(const QByteArray& content, const std::vector<BriefDatensatz>& records, const QString& heute,
                  QByteArray* merged, QString* error, const LetterMergeLimits& limits = {});
