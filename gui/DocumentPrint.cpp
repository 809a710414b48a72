#include "gui/DocumentPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>

#include <memory>

namespace {

constexpr double kMarginMillimetres = 12.7; // 720 twips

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
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    PrintDocument(document, printer);
    return QFileInfo(path).size() > 0;
}
