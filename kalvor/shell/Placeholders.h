#pragma once
// Stand-ins for the windows that the main frame's commands open before the part of the program that owns
// the window exists: one row per command, with the caption of the real window. A command's row is used
// only while no part has registered a handler for the command (RunRegisteredCommand), so a real window
// takes over by registering itself; its row may then go.
//
// A stand-in runs modally with its caption, the text that the function is not available yet (object
// name "notice") and "OK" (object name "ok"); its object name is the class name of the window it
// stands for.
#include "gui/KalvorDialog.h"

#include <QWidget>

#include <memory>
#include <string>

class CKundenPage;
class QListWidget;

// The text that every stand-in shows.
inline constexpr const char* kNotAvailableText = "Diese Funktion ist noch nicht verfügbar.";

// The body of every stand-in dialog: caption, the notice, OK.
class CPlaceholderDlg : public CKalvorDialog {
    Q_OBJECT
public:
    CPlaceholderDlg(const QString& caption, QWidget* parent);

    int DoModal() { return exec(); }
};

// One row of the table: the command, the caption of its window and the class name of that window.
struct SPlaceholder {
    unsigned int commandId;
    const char* caption;
    const char* windowClass;
};

// The row of the command; null when the table has none.
const SPlaceholder* FindPlaceholder(unsigned int commandId);

// Runs the stand-in of the command without parent window; false (and nothing shown) when the table has
// no row for it.
bool RunPlaceholder(unsigned int commandId);

// The resubmission list until the correspondence part of the program registers its own (page
// kWiedervorlagePage of the window registry): the notice above an empty list (object names "notice" and
// "list"). A customer id above 0 limits it to that customer; the mode is handed on to the resubmission
// dialog that the list opens.
class CResubmissionListPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit CResubmissionListPlaceholder(QWidget* parent = nullptr);

    int m_nKdId = -1;
    int m_nMode = -1;

    // Reads the resubmissions again.
    void RefreshList();

signals:
    // After every RefreshList.
    void listRefreshed();

private:
    QListWidget* m_list;
};

// The page of the customer window or of the resubmission window that a registered page name stands for
// while no part has registered it: the resubmission list for kWiedervorlagePage, else a page with the
// name as its title and the notice.
std::unique_ptr<CKundenPage> MakePlaceholderPage(const std::string& name);
