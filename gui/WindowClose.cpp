#include "gui/WindowClose.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The event loop level of the code that showed a modal dialog: the loop its exec() returns to.
constexpr const char* kCallerLevelProperty = "kalvorCallerLevel";

// How long a close waits before it looks again whether the callers have returned. Only while something
// else keeps a loop of the window's callers running (a box of another part of the program) does it wait
// more than one round.
constexpr int kRecheckMs = 10;

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

bool StandsOn(const QWidget* dialog, const QWidget* window)
{
    for (const QWidget* widget = dialog; widget; widget = widget->parentWidget())
        if (widget == window)
            return true;
    return false;
}

int CallerLevel(const QWidget* dialog)
{
    const QVariant level = dialog->property(kCallerLevelProperty);
    return level.isValid() ? level.toInt() : INT_MAX;
}

// The modal dialogs that run now, innermost first.
std::vector<QDialog*> RunningDialogs()
{
    std::vector<QDialog*> running;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
            running.push_back(dialog);
    std::stable_sort(running.begin(), running.end(),
                     [](const QDialog* a, const QDialog* b) { return CallerLevel(a) > CallerLevel(b); });
    return running;
}

// Ends dialog as its user's "Abbrechen" (a message box's Escape) would, without a question of its own.
void End(QDialog* dialog)
{
    if (!dialog->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        if (QAbstractButton* escape = box->escapeButton(); escape && escape->isEnabled())
            escape->click();
    if (dialog->isVisible())
        dialog->done(QDialog::Rejected);
}

struct SPendingClose {
    QPointer<QWidget> window;
    QPointer<QObject> context;
    std::function<void()> close;
    // The loop level below every dialog of the window: the close runs at it or below.
    int safeLevel = 0;
};

class CModalWatch : public QObject {
public:
    using QObject::QObject;

    static CModalWatch& Instance()
    {
        static QPointer<CModalWatch> watch;
        if (!watch) {
            watch = new CModalWatch(qApp);
            qApp->installEventFilter(watch);
        }
        return *watch;
    }

    void Add(QWidget* window, QObject* context, std::function<void()> close)
    {
        SPendingClose pending{window, context, std::move(close), LoopLevel()};
        for (const QDialog* dialog : RunningDialogs())
            if (StandsOn(dialog, window))
                pending.safeLevel = std::min(pending.safeLevel, CallerLevel(dialog));
        m_pending.push_back(std::move(pending));
        // The dialog that decided the close finishes its handler first (its box, its own reject()).
        QTimer::singleShot(0, this, [this] { EndDialogs(); });
    }

    bool IsPending(const QWidget* window) const
    {
        return std::any_of(m_pending.begin(), m_pending.end(),
                           [window](const SPendingClose& pending) { return pending.window == window; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isModal()) {
                // exec() shows the dialog before it starts the dialog's own loop.
                dialog->setProperty(kCallerLevelProperty, LoopLevel());
                if (Falls(dialog)) {
                    // Ended once its own loop runs: ended now, its exec() would wait for ever.
                    QTimer::singleShot(0, dialog, [guard = QPointer<QDialog>(dialog)] {
                        if (guard)
                            End(guard);
                    });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Whether dialog opens for a window that is closing: over it, or in a caller still unwinding from it.
    bool Falls(const QDialog* dialog) const
    {
        const int level = CallerLevel(dialog);
        return std::any_of(m_pending.begin(), m_pending.end(), [dialog, level](const SPendingClose& pending) {
            return pending.window && (StandsOn(dialog, pending.window) || level > pending.safeLevel);
        });
    }

    void EndDialogs()
    {
        for (SPendingClose& pending : m_pending)
            for (const QDialog* dialog : RunningDialogs())
                if (pending.window && StandsOn(dialog, pending.window))
                    pending.safeLevel = std::min(pending.safeLevel, CallerLevel(dialog));
        // Innermost first: each returns to its caller, whose loop then ends in turn.
        for (QDialog* dialog : RunningDialogs())
            if (Falls(dialog))
                End(dialog);
        CloseWhenBack();
    }

    void CloseWhenBack()
    {
        const int level = LoopLevel();
        std::vector<SPendingClose> due;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (!it->window || !it->context) {
                it = m_pending.erase(it);
            } else if (level <= it->safeLevel) {
                due.push_back(std::move(*it));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (SPendingClose& pending : due)
            if (pending.context)
                pending.close();
        if (!m_pending.empty())
            QTimer::singleShot(kRecheckMs, this, [this] { EndDialogs(); });
    }

    std::vector<SPendingClose> m_pending;
};

void InstallModalWatch()
{
    CModalWatch::Instance();
}

} // namespace

// Every modal dialog's level has to be known from the start, before any window closes.
Q_COREAPP_STARTUP_FUNCTION(InstallModalWatch)

void CloseAfterItsDialogs(QWidget* window, QObject* context, std::function<void()> close)
{
    CModalWatch& watch = CModalWatch::Instance();
    if (window && watch.IsPending(window))
        return;
    if (!window) {
        QTimer::singleShot(0, context, std::move(close));
        return;
    }
    watch.Add(window, context, std::move(close));
}

bool IsClosingAfterItsDialogs(const QWidget* window)
{
    return window && CModalWatch::Instance().IsPending(window);
}
