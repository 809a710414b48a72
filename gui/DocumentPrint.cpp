#include "gui/DocumentPrint.h"

#include "gui/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace {

constexpr double kMarginMillimetres = 12.7; // 720 twips

// Set while a CPrinterRedirect lives: the PDF file that stands for the printer, empty for none.
std::optional<QString>& Redirect()
{
    static std::optional<QString> redirect;
    return redirect;
}

void SetUpPdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// The printer, once printed on: the PDF file must hold something, a print job must not have failed.
bool Printed(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(printer.outputFileName()).size() > 0;
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

} // namespace

void PrintDocument(const QTextDocument& document, QPrinter& printer)
{
    printer.setPageMargins(QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                           QPageLayout::Millimeter);
    // The copy gets a page size, so that QTextDocument::print lays it out page by page as it stands,
    // without the 2 cm margins and page numbers that it adds to a document without one. The page size
    // is the printable area in screen pixels: the layout measures fonts on the screen, and print
    // scales screen pixels to printer pixels.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setDocumentMargin(0);
    const double screenDpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchX() : 96.0;
    const double toScreen = screenDpi / printer.logicalDpiX();
    copy->setPageSize(QSizeF(printer.width() * toScreen, printer.height() * toScreen));
    copy->print(&printer);
}

bool PrintDocumentToPdf(const QTextDocument& document, const QString& path)
{
    // The printer reports no failure of its own: try the file first, then look at what was written.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, path);
    PrintDocument(document, printer);
    return QFileInfo(path).size() > 0;
}

bool PrintDocumentWithDialog(const QTextDocument& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (Redirect() && !Redirect()->isEmpty())
        SetUpPdf(printer, *Redirect());
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !QFile(printer.outputFileName()).open(QIODevice::WriteOnly))
        return false;
    PrintDocument(document, printer);
    return Printed(printer);
}

bool IsPrinterAvailable()
{
    if (Redirect())
        return !Redirect()->isEmpty();
    return !QPrinterInfo::defaultPrinter().isNull();
}

QString NoPrinterReason()
{
    return IsPrinterAvailable() ? QString() : QStringLiteral("Es ist kein Standarddrucker eingerichtet.");
}

bool PrintDocumentDirect(const QTextDocument& document)
{
    if (Redirect())
        return !Redirect()->isEmpty() && PrintDocumentToPdf(document, *Redirect());
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    PrintDocument(document, printer);
    return Printed(printer);
}

bool PrintRtfFileDirect(const QString& path)
{
    QTextDocument document;
    if (!ReadRtfFile(path, document))
        return false;
    return PrintDocumentDirect(document);
}

CPrinterRedirect::CPrinterRedirect(const QString& pdfPath)
{
    Redirect() = pdfPath;
}

CPrinterRedirect::~CPrinterRedirect()
{
    Redirect().reset();
}
