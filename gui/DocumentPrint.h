#pragma once
// Printing a text document (the ReadMe window, the report windows): pages of the printer's paper size
// with margins of 720 twips (half an inch) on all four sides, the report view's print margins.
class QPrinter;
class QString;
class QTextDocument;

// Prints a copy of the document onto the printer, laid out for its page; the document itself keeps its
// screen layout. Serves the print dialog and the print preview alike (QPrintPreviewDialog's
// paintRequested hands over the printer).
void PrintDocument(const QTextDocument& document, QPrinter& printer);

// Writes the document as a PDF file on A4 paper. False when the file cannot be written.
bool PrintDocumentToPdf(const QTextDocument& document, const QString& path);
