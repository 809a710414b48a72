#include "gui/ReturnWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace {

// Whether window opened active (active is window itself, or a window parented, at any depth, to it).
bool IsOwnWindow(const QWidget* window, const QWidget* active)
{
    for (const QWidget* w = active; w; w = w->parentWidget())
        if (w->window() == window)
            return true;
    return false;
}

} // namespace

CReturnWatch::CReturnWatch(QWidget* widget, std::function<void()> onReturn)
    : QObject(widget)
    , m_widget(widget)
    , m_onReturn(std::move(onReturn))
{
    // A window's activation reaches its visible child widgets too.
    widget->installEventFilter(this);
}

bool CReturnWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::WindowDeactivate) {
            // The window that has the focus now, if any in this program, is already the active one.
            m_away = m_away || !IsOwnWindow(m_widget->window(), QApplication::activeWindow());
        } else if (event->type() == QEvent::WindowActivate && std::exchange(m_away, false)) {
            m_onReturn();
        }
    }
    return QObject::eventFilter(watched, event);
}
