#pragma once
// Stand-ins for windows that another part of the program has not registered: a notice that the function
// is not available yet, and the resubmission list's page.
//
// A stand-in runs modally with its caption, the text that the function is not available yet (object
// name "notice") and "OK" (object name "ok").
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
