#pragma once
// Stand-ins for the windows of other parts of the program that the main frame opens before those parts
// exist: each has the class name and caption of the real window and says that the function is not
// available yet. A stand-in is deleted from here when its real class arrives in its own folder; the
// main frame keeps constructing it by the same name.
//
// The dialogs run modally with "OK" (object name "ok") as their only button; the text has the object
// name "notice". Members that the main frame or other windows set before a run are there already, so
// that callers compile unchanged against the real classes.
#include "gui/KalvorDialog.h"

#include "platform/CString.h"

#include <QMdiSubWindow>
#include <QWidget>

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

// Life, health and accident lines: list editors of funds and accident progression scales.
class CFondsDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CFondsDlg(QWidget* parent = nullptr);
};

class CProgressionsstaffelnDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CProgressionsstaffelnDlg(QWidget* parent = nullptr);
};

// Reference data and commission: list editors, advisers, products and the choice of an adviser for the
// commission overview.
class CArbeitsverhaeltnisseDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CArbeitsverhaeltnisseDlg(QWidget* parent = nullptr);
};

class CBetreuerDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CBetreuerDlg(QWidget* parent = nullptr);
};

class CHierarchieStufenDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CHierarchieStufenDlg(QWidget* parent = nullptr);
};

class CKundenartenDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CKundenartenDlg(QWidget* parent = nullptr);
};

class CNationalitaetenDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CNationalitaetenDlg(QWidget* parent = nullptr);
};

class CProdukteDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CProdukteDlg(QWidget* parent = nullptr);
};

class CAuswahlBetreuerDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CAuswahlBetreuerDlg(QWidget* parent = nullptr);
};

class CVersicherungsstatiDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CVersicherungsstatiDlg(QWidget* parent = nullptr);
};

class CWaehrungDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CWaehrungDlg(QWidget* parent = nullptr);
};

// Insurers (mode 1 or more) or other companies (below 1). A company id above 0 is shown when the
// dialog opens.
class CFirmenDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CFirmenDlg(QWidget* parent = nullptr);

    int m_nMode = -1;
    int FId = -1;
    int m_nId = -1;
};

// Correspondence and reports: the outgoing-mail book and the evaluation lists.
class CPostausgangsbuchDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CPostausgangsbuchDlg(QWidget* parent = nullptr);
};

class CAuswertungslistenDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CAuswertungslistenDlg(QWidget* parent = nullptr);
};

// Customers: customer numbers, address list, phone book.
class CKundennummerDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CKundennummerDlg(QWidget* parent = nullptr);
};

class CAdresslisteDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CAdresslisteDlg(QWidget* parent = nullptr);
};

class CTelefonbuchDlg : public CPlaceholderDlg {
    Q_OBJECT
public:
    explicit CTelefonbuchDlg(QWidget* parent = nullptr);
};

// The resubmission list, a page without caption placed into the resubmission window or the customer
// window. A customer id above 0 limits it to that customer; the second value is handed to the
// resubmission dialog that the list opens. Object names: "list", "notice".
class CWiedervorlagenListeDlg : public QWidget {
    Q_OBJECT
public:
    explicit CWiedervorlagenListeDlg(QWidget* parent = nullptr);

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

// The resubmission window: a window of the frame's work area that shows the resubmission list over its
// whole client area. Closing it deletes it. Object name "vorlageFrame"; its list: "wiedervorlagenListe".
class CVorlageFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 580;
    static constexpr int kHeight = 500;

    CVorlageFrame();

    // Adds the window to the area with the caption and window flags and makes it 580 x 500 pixels.
    void Create(QMdiArea* area, const QString& caption, Qt::WindowFlags flags);

    // Reloads the hosted list.
    void RefreshList();

    CWiedervorlagenListeDlg* List() const { return m_list; }

private:
    CWiedervorlagenListeDlg* m_list;
};
