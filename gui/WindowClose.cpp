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
#include <cstdint>
#include <vector>

namespace {

// Set on a dialog that no close ends.
constexpr const char* kForItsUserProperty = "kalvorForItsUser";

// How long a close waits before it looks again whether the callers have returned, or whether a dialog to
// end has begun its own loop. Only while something else keeps a loop of the window's callers running (a
// box of another part of the program, a box of a dialog's initialisation) does it wait more than one round.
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

// A modal dialog from its show by exec() on.
struct SRun {
    QPointer<QDialog> dialog;
    // The event loop level of the code that showed it: the loop its exec() returns to. Its own loop is the
    // one a level above.
    int callerLevel = 0;
    // The order of the shows: of two dialogs shown from one level, the later one runs above the other.
    std::uint64_t order = 0;
    // Its show has finished (its initialisation too): what comes next in its exec() is its own loop.
    bool shown = false;
};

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
    explicit CModalWatch(QObject* parent)
        : QObject(parent)
    {
        m_recheck.setSingleShot(true);
        connect(&m_recheck, &QTimer::timeout, this, [this] { EndDialogs(); });
    }

    static CModalWatch* Running() { return s_watch; }

    static CModalWatch& Instance()
    {
        if (!s_watch) {
            s_watch = new CModalWatch(qApp);
            qApp->installEventFilter(s_watch);
        }
        return *s_watch;
    }

    void Add(QWidget* window, QObject* context, std::function<void()> close)
    {
        SPendingClose pending{window, context, std::move(close), LoopLevel()};
        for (const SRun* run : RunningDialogs())
            if (StandsOn(run->dialog, window))
                pending.safeLevel = std::min(pending.safeLevel, run->callerLevel);
        m_pending.push_back(std::move(pending));
        // The dialog that decided the close finishes its handler first (its box, its own reject()).
        m_recheck.start(0);
    }

    bool IsPending(const QWidget* window) const
    {
        return std::any_of(m_pending.begin(), m_pending.end(),
                           [window](const SPendingClose& pending) { return pending.window == window; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::ShowToParent) && !event->spontaneous() &&
            watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            // exec() makes the dialog modal and shows it before it starts the dialog's own loop.
            if (dialog && dialog->testAttribute(Qt::WA_ShowModal)) {
                if (type == QEvent::Show)
                    Shows(dialog);
                else if (SRun* run = Find(dialog))
                    run->shown = true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Shows(QDialog* dialog)
    {
        Forget();
        m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(), [dialog](const SRun& run) { return run.dialog == dialog; }),
                     m_runs.end());
        m_runs.push_back({dialog, LoopLevel(), ++m_order, false});
        // Ended once its own loop runs: ended before, its exec() would wait for ever.
        if (!m_pending.empty() && Falls(m_runs.back()))
            m_recheck.start(0);
    }

    SRun* Find(const QDialog* dialog)
    {
        auto it = std::find_if(m_runs.begin(), m_runs.end(), [dialog](const SRun& run) { return run.dialog == dialog; });
        return it == m_runs.end() ? nullptr : &*it;
    }

    // Drops the dialogs whose exec() has returned: gone, or hidden with the loop level back at their
    // caller's (their own loop is no more).
    void Forget()
    {
        const int level = LoopLevel();
        m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(),
                                    [level](const SRun& run) {
                                        return !run.dialog || (!run.dialog->isVisible() && level <= run.callerLevel);
                                    }),
                     m_runs.end());
    }

    // The modal dialogs that run now, visible or not, innermost first.
    std::vector<SRun*> RunningDialogs()
    {
        Forget();
        std::vector<SRun*> running;
        for (SRun& run : m_runs)
            running.push_back(&run);
        std::stable_sort(running.begin(), running.end(), [](const SRun* a, const SRun* b) {
            return a->callerLevel != b->callerLevel ? a->callerLevel > b->callerLevel : a->order > b->order;
        });
        return running;
    }

    // Whether the loop of run's dialog runs now: its show is over, the loop level is above its caller's,
    // and no dialog shown later from the same level (a box of its initialisation) runs in its place.
    bool OwnLoopRuns(const SRun& run) const
    {
        if (!run.shown || LoopLevel() <= run.callerLevel)
            return false;
        return std::none_of(m_runs.begin(), m_runs.end(), [&run](const SRun& other) {
            return other.dialog && other.callerLevel == run.callerLevel && other.order > run.order;
        });
    }

    // Whether run's dialog opens for a window that is closing: over it, or in a caller still unwinding
    // from it. A dialog given over to its user never does.
    bool Falls(const SRun& run) const
    {
        const QDialog* dialog = run.dialog;
        if (!dialog || dialog->property(kForItsUserProperty).toBool())
            return false;
        return std::any_of(m_pending.begin(), m_pending.end(), [dialog, &run](const SPendingClose& pending) {
            return pending.window && (StandsOn(dialog, pending.window) || run.callerLevel > pending.safeLevel);
        });
    }

    void EndDialogs()
    {
        const std::vector<SRun*> running = RunningDialogs();
        for (SPendingClose& pending : m_pending)
            for (const SRun* run : running)
                if (pending.window && StandsOn(run->dialog, pending.window))
                    pending.safeLevel = std::min(pending.safeLevel, run->callerLevel);
        // Innermost first: each returns to its caller, whose loop then ends in turn. One whose own loop
        // has not begun yet is ended at a later round.
        std::vector<QPointer<QDialog>> due;
        for (const SRun* run : running)
            if (Falls(*run) && OwnLoopRuns(*run))
                due.emplace_back(run->dialog);
        for (const QPointer<QDialog>& dialog : due)
            if (dialog)
                End(dialog);
        CloseWhenBack();
    }

    void CloseWhenBack()
    {
        const int level = LoopLevel();
        const std::vector<SRun*> running = RunningDialogs();
        // Back at the level, a dialog of the window may still be in its show (its initialisation turning
        // the loop): its caller is under way until it has returned.
        const auto dialogRuns = [&running](const QWidget* window) {
            return std::any_of(running.begin(), running.end(),
                               [window](const SRun* run) { return StandsOn(run->dialog, window); });
        };
        std::vector<SPendingClose> due;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (!it->window || !it->context) {
                it = m_pending.erase(it);
            } else if (level <= it->safeLevel && !dialogRuns(it->window)) {
                due.push_back(std::move(*it));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (SPendingClose& pending : due)
            if (pending.context)
                pending.close();
        if (!m_pending.empty() && !m_recheck.isActive())
            m_recheck.start(kRecheckMs);
    }

    static inline QPointer<CModalWatch> s_watch;
    std::vector<SRun> m_runs;
    std::uint64_t m_order = 0;
    std::vector<SPendingClose> m_pending;
    QTimer m_recheck;
};

} // namespace

void StartWindowCloseWatch()
{
    CModalWatch::Instance();
}

void CloseAfterItsDialogs(QWidget* window, QObject* context, std::function<void()> close)
{
    // Without the watch the program forgot to start, the dialogs shown so far are unknown to this close.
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
    CModalWatch* watch = CModalWatch::Running();
    return window && watch && watch->IsPending(window);
}

void KeepForItsUser(QDialog* dialog)
{
    dialog->setProperty(kForItsUserProperty, true);
}
