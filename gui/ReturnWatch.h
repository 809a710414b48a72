#pragma once
// CReturnWatch: calls back when the window of a widget becomes the active window again after the user
// was in another program, or in a window that is not one of its own (a box or dialog that the window
// opened itself does not count). A list that stays open may meanwhile show rows that another workstation
// changed or deleted: it reads them again when the user comes back to it.
#include <QObject>

#include <functional>

class QWidget;

class CReturnWatch : public QObject {
public:
    // Watches widget (a window, or a widget in one); the watch is widget's child and dies with it.
    CReturnWatch(QWidget* widget, std::function<void()> onReturn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    std::function<void()> m_onReturn;
    bool m_away = false; // the window lost the focus to a window not its own
};
