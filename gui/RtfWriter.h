#pragma once
// Writes a text document as RTF: the subset that the RTF reader (gui/RtfReader.h) reads, so that a
// report shown, edited and saved reads back as it was.
//
// Written: the font table (families and style hints; text without a font of its own keeps none), the
// colour table; paragraphs with \ql \qc \qr \qj, \li \ri \fi \sb \sa, tab stops (\tqr \tqc \tqdec \tx)
// and page breaks (\page); runs with \b \i \ul \strike \super \sub \fs \f \cf \cb; line breaks (\line) and
// tabs (\tab); tables as rows of \trowd \cellx ... \cell \row with borders when the table has them.
// Text is 7-bit: \\ \{ \} escaped, code page 1252 characters as \'hh, every other character as \uN with
// "?" for readers that know no Unicode. Left out: images and other objects, merged cells (a spanning
// cell is written once), line heights and every format the reader does not know.
class QByteArray;
class QString;
class QTextDocument;

QByteArray WriteRtf(const QTextDocument& document);

// Writes the RTF into the file, replacing it only once the whole text is written: on failure an older
// file stays as it was. False when the file cannot be written.
bool WriteRtfFile(const QTextDocument& document, const QString& path);
