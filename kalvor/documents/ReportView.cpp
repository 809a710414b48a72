/*
 * Shows a finished report in an MDI child window and handles its commands, saving and closing.
 * OpenReportDocument has the document write the RTF file, loads that file into the view and only
 * then links document, view and frame. The view's commands call back into the document, which
 * saves the view's text to its output path. Closing can start at the document or at the frame;
 * both ways ask through SaveModified and share m_bCloseAgreed, so that the user is asked once.
 */
#include "kalvor/documents/ReportView.h"

#include "kalvor/documents/ReportDoc.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/StringTable.h"

#include "gui/DialogParts.h"
#include "gui/DocumentPrint.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "gui/RtfReader.h"
#include "gui/RtfWriter.h"
#include "platform/DocumentFolder.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cerrno>

namespace {

constexpr int kFrameWidth = 750;
constexpr int kFrameHeight = 720;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The view

CReportView::CReportView(CReportDoc* document, QWidget* parent)
    : CPasteSafeRichEdit(parent)
    , m_document(document)
{
    setObjectName("reportView");
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);

    m_close = NewCommand(ID_DATEI_SCHLIESSEN, QStringLiteral("&Schließen"));
    connect(m_close, &QAction::triggered, this, [this] { m_document->OnCloseDocument(); });
    // Ctrl+S is the frame's key, which saves the active document.
    m_save = NewCommand(ID_DATEI_SPEICHERN, QStringLiteral("S&peichern\tStrg+S"));
    connect(m_save, &QAction::triggered, this, [this] { m_document->DoFileSave(); });
    m_saveAs = NewCommand(ID_DATEI_SPEICHERN_UNTER, QStringLiteral("Speichern &unter..."));
    connect(m_saveAs, &QAction::triggered, this, [this] { m_document->DoFileSaveAs(); });
    m_print = NewCommand(ID_DATEI_DRUCKEN, QStringLiteral("&Drucken...\tStrg+P"));
    // This context limits Ctrl+P to the view that has the focus, so several open reports do not
    // compete for the key. The shortcut works through addAction on the view; the text behind the
    // tab is just what the menu shows.
    m_print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_print);
    connect(m_print, &QAction::triggered, this, &CReportView::OnFilePrint);
    m_printDirect = NewCommand(ID_DATEI_DRUCKEN_DIREKT, QStringLiteral("Drucken"));
    addAction(m_printDirect);
    connect(m_printDirect, &QAction::triggered, this, &CReportView::OnFilePrintDirect);
    m_preview = NewCommand(ID_DATEI_SEITENANSICHT, QStringLiteral("Sei&tenansicht"));
    connect(m_preview, &QAction::triggered, this, &CReportView::OnFilePrintPreview);
    m_printSetup = NewCommand(ID_DATEI_DRUCKEREINRICHTUNG, QStringLiteral("Drucker&einrichtung..."));
    m_printSetup->setEnabled(false);
}

// The action is a child of the view and dies with it. Its object name carries the command id, as
// in "cmd57" for an id of 57.
QAction* CReportView::NewCommand(unsigned int id, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    // The prompt of the command: the status bar shows the text before the line break.
    if (const char* prompt = FindStringTableText(id))
        action->setStatusTip(ToQ(prompt).section(QLatin1Char('\n'), 0, 0));
    return action;
}

// The modified flag is cleared even when the read fails; the caller must go by the result.
bool CReportView::LoadReport(const QString& rtfPath)
{
    const bool read = ReadRtfFile(rtfPath, *document());
    // Loading is no edit.
    document()->setModified(false);
    return read;
}

// The menu gets the view's own actions, not copies, and does not own them: a menu that is cleared
// or deleted leaves them usable.
void CReportView::AddFileCommands(QMenu* menu)
{
    menu->addAction(m_close);
    menu->addSeparator();
    menu->addAction(m_save);
    menu->addAction(m_saveAs);
    menu->addSeparator();
    menu->addAction(m_print);
    menu->addAction(m_preview);
    menu->addAction(m_printSetup);
}

bool CReportView::OnFilePrint()
{
    return PrintDocumentWithDialog(*document(), this);
}

// Prints without a dialog, so a failure has to be told here: with NoPrinterReason's text or, if
// that is empty, as a job the printer did not accept.
bool CReportView::OnFilePrintDirect()
{
    if (PrintDocumentDirect(*document()))
        return true;
    QString reason = NoPrinterReason();
    if (reason.isEmpty())
        reason = QStringLiteral("Der Drucker hat den Auftrag nicht angenommen.");
    ShowNotice(this, "druckFehlerBox", QMessageBox::Warning, QStringLiteral("Fehler"),
               QStringLiteral("Der Bericht konnte nicht gedruckt werden. ") + reason);
    return false;
}

void CReportView::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(this);
    preview.setObjectName("seitenansicht");
    preview.setWindowTitle(QStringLiteral("Seitenansicht"));
    // The preview asks for its pages again whenever its page settings change, so the document is
    // drawn anew for the printer passed in each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintDocument(*document(), *printer); });
    preview.exec();
}

// ---------------------------------------------------------------------------------------------------------
// The child frame

CReportChildFrame::CReportChildFrame(QWidget* parent)
    : QMdiSubWindow(parent)
{
    setObjectName("reportFrame");
    resize(kFrameWidth, kFrameHeight);
}

// ---------------------------------------------------------------------------------------------------------
// The report document's window side

CReportView* CReportDoc::GetView() const
{
    // m_view is a QPointer and becomes null by itself when the view is destroyed with its frame,
    // so callers must be ready for null.
    return m_view;
}

void CReportDoc::SetView(CReportView* view)
{
    m_view = view;
}

bool CReportDoc::DoFileSave()
{
    if (!m_view)
        return false;
    // A report opened with an empty path has no file yet. DoFileSaveAs sets the path and calls
    // back here, which then goes on to write.
    if (m_strOutputPath.IsEmpty())
        return DoFileSaveAs();
    const QString path = ToQ(m_strOutputPath);
    // Saved as the report was written: another clerk of the office may replace it again.
    const QByteArray rtf = WriteRtf(*m_view->document());
    // The string_view points into rtf without copying it, so rtf must live until the write
    // returns.
    const AtomicFileResult written =
        WriteDocumentFile(QFile::encodeName(path).toStdString(), std::string_view(rtf.constData(), rtf.size()));
    if (!written.Ok()) {
        QString text = QStringLiteral("Der Bericht konnte nicht gespeichert werden:\n") + path;
        if (written.error == ELOOP)
            text += QStringLiteral("\n") + QString::fromStdString(written.message);
        ShowNotice(m_view, "speichernFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"), text);
        return false;
    }
    // Cleared only after a successful write; after a failed one the report still counts as edited
    // and closing asks again.
    m_view->document()->setModified(false);
    return true;
}

bool CReportDoc::DoFileSaveAs()
{
    if (!m_view)
        return false;
    QString path = QFileDialog::getSaveFileName(m_view, QStringLiteral("Speichern unter"), ToQ(m_strOutputPath),
                                                QStringLiteral("RTF-Dateien (*.rtf)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    // DoFileSave writes to m_strOutputPath, so the new path is set first and taken back on
    // failure. Otherwise the next plain save would go to the file that could not be written.
    const CString previous = m_strOutputPath;
    m_strOutputPath = ToCString(path);
    if (!DoFileSave()) {
        m_strOutputPath = previous;
        return false;
    }
    return true;
}

// Cancel and a failed save both give false and keep the report open. After "No" the text still
// counts as modified, so it is m_bCloseAgreed that prevents a second question.
bool CReportDoc::SaveModified()
{
    if (!m_view || !m_view->document()->isModified())
        return true;
    const QString name = m_strOutputPath.IsEmpty() ? QStringLiteral("Bericht")
                                                    : QFileInfo(ToQ(m_strOutputPath)).fileName();
    const int answer = Ask(m_view, "speichernFrage", QMessageBox::Question,
                           QStringLiteral("Der Bericht %1 wurde geändert.\nMöchten Sie die Änderungen speichern?")
                               .arg(name),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return DoFileSave();
    return answer == QMessageBox::No;
}

void CReportDoc::OnCloseDocument()
{
    if (!IsOpen())
        return;
    if (!m_bCloseAgreed && !SaveModified())
        return;
    // Set before the base class closes, so that a Close event reaching the frame on the way passes
    // eventFilter without asking again.
    m_bCloseAgreed = true;
    CDocument::OnCloseDocument();
}

bool CReportDoc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == GetFrame() && IsOpen() && !m_bCloseAgreed) {
        if (!SaveModified()) {
            // Ignoring the event refuses the close, and returning true keeps it from the frame,
            // which would otherwise handle it and close.
            event->ignore();
            return true;
        }
        m_bCloseAgreed = true;
    }
    return CDocument::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// The kind "Bericht"

CReportDoc* OpenReportDocument(const CString& path, QMdiArea* area)
{
    auto* document = new CReportDoc;
    // The report is made before any window: a request that makes none opens none, and an older output
    // of the same request is never shown in its place.
    if (!path.IsEmpty() && !document->OnOpenDocument(path)) {
        delete document;
        return nullptr;
    }
    auto* frame = new CReportChildFrame;
    auto* view = new CReportView(document, frame);
    if (!path.IsEmpty() && !view->LoadReport(ToQ(document->GetOutputPath()))) {
        ShowNotice(nullptr, "berichtBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Der Bericht kann nicht angezeigt werden:\n") + ToQ(document->GetOutputPath()));
        // The view is the frame's child and is deleted with it. The document has no parent and
        // needs its own delete, after the view that points to it.
        delete frame;
        delete document;
        return nullptr;
    }
    frame->setWidget(view);
    document->SetView(view);
    document->SetPathName(path);
    const QString title = path.IsEmpty() ? QStringLiteral("Bericht") : QFileInfo(ToQ(path)).fileName();
    // Qt shows an asterisk in place of "[*]" while the window is marked modified, which the
    // connection below keeps in step with the text.
    frame->setWindowTitle(title + QStringLiteral("[*]"));
    QObject::connect(view->document(), &QTextDocument::modificationChanged, frame, &QWidget::setWindowModified);
    area->addSubWindow(frame);
    // The area may have given the frame another size when taking it in, so the wanted size is set
    // again before the fitting below.
    frame->resize(kFrameWidth, kFrameHeight);
    document->SetFrame(frame);
    // eventFilter compares the watched object with GetFrame(), so SetFrame has to come first for
    // the close question to work.
    frame->installEventFilter(document);
    frame->show();
    // The window stays inside the area, on a small screen too: where the area places it and at its size
    // it could reach past the area's edges, and its scroll bars with it.
    if (area->isVisible()) {
        // A child window's geometry is relative to the viewport, hence the origin at 0, 0.
        const QRect room(QPoint(0, 0), area->viewport()->size());
        frame->setGeometry(FitIntoArea(frame->geometry(), room));
    }
    area->setActiveSubWindow(frame);
    view->setFocus();
    return document;
}

DocumentTemplate ReportDocumentTemplate()
{
    DocumentTemplate kind;
    kind.name = QStringLiteral("Bericht");
    kind.filter = QStringLiteral("Report Datei (*.rpt)");
    kind.extension = QStringLiteral(".rpt");
    kind.open = [](const CString& path, QMdiArea* area) -> CDocument* { return OpenReportDocument(path, area); };
    kind.fileMenu = [](CDocument* document, QMenu* menu) {
        // Another kind of document, or a report whose view is gone, adds nothing to the menu.
        if (auto* report = qobject_cast<CReportDoc*>(document); report && report->GetView())
            report->GetView()->AddFileCommands(menu);
    };
    return kind;
}

void RegisterReportDocuments(IDocumentFrame& frame)
{
    frame.RegisterDocumentTemplate(ReportDocumentTemplate());
}
