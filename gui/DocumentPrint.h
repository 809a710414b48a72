#pragma once
// Printing a text document (the ReadMe window, the report windows): pages of the printer's paper size
// with margins of 720 twips (half an inch) on all four sides, the report view's print margins.
class QPrinter;
class QString;
class QTextDocument;
class QWidget;

// Prints a copy of the document onto the printer, laid out for its page; the document itself keeps its
// screen layout. Serves the print dialog and the print preview alike (QPrintPreviewDialog's
// paintRequested hands over the printer).
void PrintDocument(const QTextDocument& document, QPrinter& printer);

// Writes the document as a PDF file on A4 paper. False when the file cannot be written.
bool PrintDocumentToPdf(const QTextDocument& document, const QString& path);

// Prints through Qt's print dialog, which offers the printers and a PDF file. False when the user
// cancels or printing fails.
bool PrintDocumentWithDialog(const QTextDocument& document, QWidget* parent);

// Whether printing without a dialog has a printer: the system's default printer.
bool IsPrinterAvailable();
// What the user is told when printing without a dialog finds no printer: "Es ist kein Standarddrucker
// eingerichtet."; empty when there is one.
QString NoPrinterReason();

// Prints on the default printer without a dialog. False when there is none or printing fails.
bool PrintDocumentDirect(const QTextDocument& document);

// Prints an RTF file, as the RTF reader loads it, on the default printer without a dialog. False when
// the file cannot be read or is not RTF, when there is no printer or printing fails.
bool PrintRtfFileDirect(const QString& path);

// For tests: while an object lives, the printer is a PDF file. Printing without a dialog writes that
// file, and the print dialog comes up with it chosen; with an empty path there is no printer at all.
// Objects do not nest.
class CPrinterRedirect {
public:
    explicit CPrinterRedirect(const QString& pdfPath);
    ~CPrinterRedirect();
    CPrinterRedirect(const CPrinterRedirect&) = delete;
    CPrinterRedirect& operator=(const CPrinterRedirect&) = delete;
};
