#pragma once
// CReturnWatch: calls back when the user comes back to a widget. A list that stays open may meanwhile show
// rows that another workstation changed or deleted: it reads them again when the user comes back to it.
//
// What counts as coming back is chosen when the watch is made: by default only the widget's window becoming
// the active one again after the user was in another program, or in a window that is not one of its own (a
// box or dialog that the window opened itself does not count). With EReturns::Every also the close of the
// last modal box or dialog of the program (the user is back in the window then, whether or not the
// window system makes it active again), and the focus coming into the widget from
// another part of its window (a click into a list beside the window's other views). Boxes and dialogs that
// the call back opens itself do not count: closing them calls it not again.
#include <QObject>

#include <functional>

class QWidget;

enum class EReturns { FromOtherWindows, Every };

class CReturnWatch : public QObject {
public:
    // Watches widget (a window, or a widget in one); the watch is widget's child and dies with it.
    CReturnWatch(QWidget* widget, std::function<void()> onReturn, EReturns returns = EReturns::FromOtherWindows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The focus went from old to now: a way in from another part of the window.
    void OnFocusChanged(QWidget* old, QWidget* now);
    void Return();

    QWidget* m_widget;
    std::function<void()> m_onReturn;
    EReturns m_returns;
    bool m_away = false;    // the window lost the focus to a window that counts
    bool m_calling = false; // the call back runs
};
