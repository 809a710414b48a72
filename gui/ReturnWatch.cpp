#include "gui/ReturnWatch.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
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

bool IsInside(const QWidget* widget, const QWidget* part)
{
    return part && (part == widget || widget->isAncestorOf(part));
}

} // namespace

CReturnWatch::CReturnWatch(QWidget* widget, std::function<void()> onReturn, EReturns returns)
    : QObject(widget)
    , m_widget(widget)
    , m_onReturn(std::move(onReturn))
    , m_returns(returns)
{
    // A window's activation reaches its visible child widgets too. Every return also looks at the close of
    // every modal dialog and box, through the application, which sees the widget's events as well.
    if (returns == EReturns::Every) {
        connect(qApp, &QApplication::focusChanged, this, &CReturnWatch::OnFocusChanged);
        qApp->installEventFilter(this);
    } else {
        widget->installEventFilter(this);
    }
}

bool CReturnWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (m_returns == EReturns::Every && event->type() == QEvent::Hide && !m_calling) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow() && dialog->isModal()) {
            // Back once no modal dialog runs any more, the last one closed.
            QTimer::singleShot(0, this, [this] {
                if (QApplication::activeModalWidget() || !m_widget->isVisible())
                    return;
                m_away = false;
                Return();
            });
        }
    }
    if (watched == m_widget) {
        if (event->type() == QEvent::WindowDeactivate) {
            // The window that has the focus now, if any in this program, is already the active one. A box of
            // the call back's own is no way back.
            const bool counts = m_returns == EReturns::Every ? !m_calling
                                                             : !IsOwnWindow(m_widget->window(), QApplication::activeWindow());
            m_away = m_away || counts;
        } else if (event->type() == QEvent::WindowActivate && std::exchange(m_away, false)) {
            Return();
        }
    }
    return QObject::eventFilter(watched, event);
}

void CReturnWatch::OnFocusChanged(QWidget* old, QWidget* now)
{
    // From nothing (the window's activation) or from another window: the activation tells.
    if (m_calling || !IsInside(m_widget, now) || !old || IsInside(m_widget, old) || old->window() != m_widget->window())
        return;
    // After the click that brought the focus has done its own work (a click chooses a row of the list as
    // it was shown); a list read again keeps the row chosen.
    QTimer::singleShot(0, this, [this] { Return(); });
}

void CReturnWatch::Return()
{
    m_calling = true;
    m_onReturn();
    m_calling = false;
}
