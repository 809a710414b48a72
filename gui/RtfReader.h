#pragma once
// Reads RTF into a text document: the subset that the ReadMe file, the report templates and the reports
// made from them use. It is a reader for display and printing, not a converter: what it does not know it
// leaves out and goes on.
//
// Read: groups; the font table (names and families) and the colour table; \deff; \par \line \tab \page
// \sect; character formats \b \i \ul (all underline kinds) \ulnone \strike \super \sub \nosupersub \plain
// \f \fs \cf \cb \highlight; paragraph formats \pard \ql \qc \qr \qj \li \ri \fi \sb \sa and tab stops
// \tx \tqr \tqc \tqdec; simple tables \trowd \cellx \cell \row \intbl, whose rows become one table while
// they follow each other (borders on when the row definition has a visible border); \'hh as a code page
// 1252 byte; \uN with \ucN fallback skipping; the escapes \\ \{ \} \~ \- \_ and the named punctuation
// (\emdash, \ldblquote, ...); field results. Left out: every \* destination, pictures and objects,
// headers and footers, footnotes, the style sheet and the document information; nested tables are read
// as their text.
//
// Raw bytes above 127 in the text are code page 1252, as the format says, except where they form a
// valid UTF-8 sequence: a file edited with a Linux editor then still reads right, and German 1252 text
// does not produce such sequences.
//
// Malformed input never stops the reader: unbalanced braces end where the data ends, the outermost
// group's closing brace ends the document, truncated control words are dropped, numbers saturate and
// sizes and indents are clamped, and groups nested deeper than a fixed bound are left out with their
// content.

class QByteArray;
class QString;
class QTextDocument;

// Replaces the content of the document with the RTF text. Data that does not begin with "{\rtf" is shown
// as plain text (UTF-8 when valid, else code page 1252) and the result is false. The undo history stays
// empty.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document);

// Reads the file with ReadRtf. False, with the document emptied, when the file cannot be opened; false
// also when it is not RTF (its text is shown then).
bool ReadRtfFile(const QString& path, QTextDocument& document);
