#pragma once
// The report window: a child window of the work area (CReportChildFrame, 750 x 720) whose view
// (CReportView) shows the report document's RTF output for reading, editing, saving and printing. An
// edited report asks before it closes whether to save it; saving writes the report's ".rtf" file.
//
// Object names, for tests: the view "reportView"; its commands "cmd57602" Schließen, "cmd57603"
// Speichern, "cmd57604" Speichern unter..., "cmd57607" Drucken... (Ctrl+P), "cmd57608" print without
// dialog (no menu entry), "cmd57609" Seitenansicht, "cmd57606" Druckereinrichtung... (always disabled:
// Qt's print dialog holds the printer's settings); the question "speichernFrage", the boxes
// "speichernFehlerBox" and "druckFehlerBox", the preview "seitenansicht".
#include "kalvor/shell/DocumentFrame.h"

#include "gui/PasteSafeTextEdit.h"
#include "platform/CString.h"

#include <QMdiSubWindow>

class CReportDoc;
class QAction;
class QMdiArea;
class QMenu;

class CReportView : public CPasteSafeRichEdit {
    Q_OBJECT
public:
    CReportView(CReportDoc* document, QWidget* parent = nullptr);

    CReportDoc* GetDocument() const { return m_document; }

    // Shows the RTF file, unchanged. False when it cannot be read as RTF.
    bool LoadReport(const QString& rtfPath);

    // The window's "&Datei" entries, in the order of its menu.
    void AddFileCommands(QMenu* menu);

    // Print through Qt's print dialog (printers and a PDF file); false when cancelled or failed.
    bool OnFilePrint();
    // Print on the default printer without a dialog; a box says when that failed.
    bool OnFilePrintDirect();
    // Qt's print preview, with the pages as printing lays them out.
    void OnFilePrintPreview();

private:
    QAction* NewCommand(unsigned int id, const QString& text);

    CReportDoc* m_document;
    QAction* m_close;
    QAction* m_save;
    QAction* m_saveAs;
    QAction* m_print;
    QAction* m_printDirect;
    QAction* m_preview;
    QAction* m_printSetup;
};

class CReportChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CReportChildFrame(QWidget* parent = nullptr);
};

// Makes the report of the request path and shows it in a new window of
// the area. Null when nothing was made: the report document has said why. An empty path gives an empty
// report window.
CReportDoc* OpenReportDocument(const CString& path, QMdiArea* area);

// The kind "Bericht": paths ending in ".rpt", with the report window's "&Datei" menu.
DocumentTemplate ReportDocumentTemplate();
void RegisterReportDocuments(IDocumentFrame& frame);
