// Arbitrary bytes as an RTF file: read into a text document and laid out at a page's width. Built by
// scripts/fuzz with clang's libFuzzer; also linked as a plain program.
//
// The reader must end on any input, with no paragraph longer than its bound, and the layout of what it
// read must end within the run's time limit.
#include "fuzz/FuzzSupport.h"
#include "gui/RtfReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The layout needs fonts, which need the application.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    const bool isRtf = ReadRtf(rtf, document);
    Must(!document.isModified());
    Must(!document.isUndoAvailable());
    if (isRtf)
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            Must(block.length() - 1 <= 4096);
    document.setTextWidth(600);
    Must(document.size().height() >= 0);
    return 0;
}
