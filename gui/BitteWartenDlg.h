#pragma once
// CBitteWartenDlg: the modeless wait box "Bitte warten..." shown over a window during a long piece of work
// on the GUI thread. The caller sets heading, mode and cancel button, calls Show (centred over the parent,
// on top, painted at once), does its work and then deletes the box.
//
// Modes: kModeHeadingOnly shows the heading (and the cancel button) alone, in a box of about half the
// height; kModeNoFirstDetail hides the first detail line; any other value shows the whole box: heading,
// two detail lines and a progress bar.
//
// Object names: "heading", "cancel" ("&Abbrechen"), "detail1", "detail2", "progress".
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CBitteWartenDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModeHeadingOnly = 2;
    static constexpr int kModeNoFirstDetail = 3;

    explicit CBitteWartenDlg(QWidget* parent);

    // Before Show.
    void SetHeading(const QString& heading) { m_heading = heading; }
    void SetMode(int mode) { m_mode = mode; }
    void SetShowCancel(bool show) { m_showCancel = show; }

    // Lays the box out for heading, mode and cancel button, centres it over the parent window (the screen
    // without one), shows it on top and paints it before returning.
    void Show();

    // While shown: the texts and the progress (0 to 100), painted at once, since the work that calls
    // them keeps the event loop from painting.
    void SetDetail1(const QString& text);
    void SetDetail2(const QString& text);
    void SetProgress(int percent);

    // True once the user has pressed "Abbrechen" (or Escape while that button is shown).
    bool IsCancelled() const { return m_cancelled; }

signals:
    void cancelled();

public slots:
    // The box cannot be closed by the user: Escape counts only as "Abbrechen", and only when it is shown.
    void reject() override;

private:
    QString m_heading;
    int m_mode = 0;
    bool m_showCancel = false;
    bool m_cancelled = false;

    QLabel* m_headingLabel;
    QPushButton* m_cancel;
    QLabel* m_detail1;
    QLabel* m_detail2;
    QProgressBar* m_progress;
};
