#include "kalvor/shell/EvaluationListDlg.h"

#include "gui/DialogParts.h"
#include "gui/DocumentPrint.h"
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "gui/RtfReader.h"
#include "kalvor/shell/DdeClient.h"
#include "kalvor/shell/DocumentFrame.h"
#include "kalvor/shell/ReportRequests.h"

#include <QTextDocument>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The time a file was last written; none when it is missing.
std::optional<fs::file_time_type> FileWrittenAt(const fs::path& file)
{
    std::error_code error;
    const fs::file_time_type at = fs::last_write_time(file, error);
    return error ? std::nullopt : std::optional<fs::file_time_type>(at);
}

} // namespace

CEvaluationListDlg::CEvaluationListDlg(QWidget* parent, const char* objectName, const QString& title,
                                       std::initializer_list<GridCaption> captions)
    : CKalvorDialog(parent)
    , m_grid(new CFlexGrid(this))
{
    setObjectName(objectName);
    setWindowTitle(title);
    m_grid->setObjectName("grid");
    SetGridCaptions(m_grid, captions);
}

void CEvaluationListDlg::PrintReport(const SReportOrder& order)
{
    const auto notMade = [this](const CString& reason = CString()) {
        QString text = QStringLiteral("Bericht konnte nicht erstellt werden!");
        if (!reason.IsEmpty())
            text += QStringLiteral("\n") + ToQ(reason);
        ShowNotice(this, "berichtBox", QMessageBox::Critical, QStringLiteral("FEHLER"), text);
    };
    IDocumentFrame* frame = GetDocumentFrame();
    CString request, output, reason;
    if (frame == nullptr || !BuildReportRequest(order, &request, &output, &reason)) {
        notMade(reason);
        return;
    }
    const fs::path rtf(output.Str());
    // Only a report this press made is printed, never an older one of the same name.
    const std::optional<fs::file_time_type> before = FileWrittenAt(rtf);
    frame->OpenAndCloseDocument(request);
    const std::optional<fs::file_time_type> after = FileWrittenAt(rtf);
    if (!after || after == before) {
        notMade();
        return;
    }
    if (IsPrinterAvailable()) {
        PrintInDocumentProgram(this, rtf.string());
        return;
    }
    // Without a printer the document program cannot print: the print dialog offers a PDF file instead.
    QTextDocument document;
    if (!ReadRtfFile(QString::fromStdString(rtf.string()), document)) {
        notMade();
        return;
    }
    PrintDocumentWithDialog(document, this);
}
