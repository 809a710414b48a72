#pragma once
// CVorlageFrame: the resubmission window, a window of the main frame's work area that shows the
// resubmission list over its whole client area. The list is the page registered as kWiedervorlagePage (its stand-in until the
// correspondence part registers it), made for no particular customer. Closing the window deletes it.
//
// Object name "vorlageFrame"; its list: "wiedervorlagenListe".
#include <QMdiSubWindow>

#include <memory>

class CKundenPage;
class QMdiArea;

class CVorlageFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 580;
    static constexpr int kHeight = 500;

    CVorlageFrame();
    ~CVorlageFrame() override;

    // Adds the window to the area with the caption and window flags and makes it 580 x 500 pixels.
    void Create(QMdiArea* area, const QString& caption, Qt::WindowFlags flags);

    // Reloads the hosted list.
    void RefreshList();

    // The hosted list's window.
    QWidget* List() const;

private:
    std::unique_ptr<CKundenPage> m_page;
};
