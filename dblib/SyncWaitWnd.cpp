/*
 * Runs the repeating poll of a synchronisation on a single-shot timer, and supplies a timer source
 * with a hand-driven clock. CSyncWaitWnd gets its timer from a factory; when it fires, OnTimer
 * asks the owner and starts the timer again if the answer says to go on waiting. With the manual
 * source, Advance moves the clock and fires what falls due.
 */
#include "dblib/SyncWaitWnd.h"

#include "dblib/SQLDatabaseSync.h"

#include <algorithm>
#include <climits>
#include <random>

// ---- Manual timers ----------------------------------------------------------------------------------

class CManualTimer;

// Shared by the source, its factories and its timers, so it lives as long as the last of them. The
// pointers do not own: a timer enters itself when constructed and removes itself when destroyed.
struct CManualSyncTimers::State {
    long long now = 0;
    std::vector<CManualTimer*> timers;
};

class CManualTimer : public ISyncTimer {
public:
    CManualTimer(std::shared_ptr<CManualSyncTimers::State> state, std::function<void()> onTimeout)
        : m_state(std::move(state)), m_onTimeout(std::move(onTimeout))
    {
        m_state->timers.push_back(this);
    }
    ~CManualTimer() override
    {
        auto& timers = m_state->timers;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
    void Start(int milliseconds) override
    {
        m_active = true;
        m_due = m_state->now + std::max(milliseconds, 0);
    }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }

    long long Due() const { return m_due; }
    // The callback runs from a copy: it may destroy this timer.
    void Fire()
    {
        // Cleared before the callback, so a Start made inside it stays in force.
        m_active = false;
        std::function<void()> callback = m_onTimeout;
        callback();
    }

private:
    std::shared_ptr<CManualSyncTimers::State> m_state;
    std::function<void()> m_onTimeout;
    bool m_active = false;
    long long m_due = 0;
};

CManualSyncTimers::CManualSyncTimers() : m_state(std::make_shared<State>()) {}

CManualSyncTimers::~CManualSyncTimers() = default;

SyncTimerFactory CManualSyncTimers::Factory()
{
    std::shared_ptr<State> state = m_state;
    return [state](std::function<void()> onTimeout) -> std::unique_ptr<ISyncTimer> {
        return std::make_unique<CManualTimer>(state, std::move(onTimeout));
    };
}

void CManualSyncTimers::Advance(int milliseconds)
{
    const long long end = m_state->now + std::max(milliseconds, 0);
    for (;;) {
        // Looked up afresh each time: a callback may start, stop, create or destroy timers.
        CManualTimer* next = nullptr;
        // The strict comparison lets the timer created first go first when two fall due together.
        for (CManualTimer* timer : m_state->timers)
            if (timer->IsActive() && timer->Due() <= end && (!next || timer->Due() < next->Due()))
                next = timer;
        if (!next)
            break;
        // The clock stands at the due time while the callback runs, so a restart counts from
        // there. Advance(5000) fires a self-restarting 2000 ms timer at 2000 and 4000 and leaves
        // it due at 6000.
        m_state->now = std::max(m_state->now, next->Due());
        next->Fire();
    }
    m_state->now = end;
}

int CManualSyncTimers::ActiveCount() const
{
    return static_cast<int>(std::count_if(m_state->timers.begin(), m_state->timers.end(),
                                          [](const CManualTimer* timer) { return timer->IsActive(); }));
}

// ---- Wait window ------------------------------------------------------------------------------------

namespace {

int DrawId()
{
    static std::random_device device;
    std::uniform_int_distribution<int> range(1, INT_MAX);
    return range(device);
}

} // namespace

CSyncWaitWnd::CSyncWaitWnd(CSQLDatabaseSync* owner, const SyncTimerFactory& timers) : m_owner(owner), m_id(DrawId())
{
    // The callback may hold this because the object owns the timer, and a destroyed timer never
    // calls back. With an empty factory there is no timer, and SetTimer and KillTimer do nothing.
    if (timers)
        m_timer = timers([this] { OnTimer(kTimerId); });
}

CSyncWaitWnd::~CSyncWaitWnd() = default;

void CSyncWaitWnd::NewId()
{
    m_id = DrawId();
}

void CSyncWaitWnd::SetTimer()
{
    if (m_timer && !m_retired)
        m_timer->Start(kPeriodMs);
}

void CSyncWaitWnd::KillTimer()
{
    if (m_timer)
        m_timer->Stop();
}

bool CSyncWaitWnd::IsTimerActive() const
{
    return m_timer && m_timer->IsActive();
}

void CSyncWaitWnd::OnTimer(int id)
{
    if (id != kTimerId || m_retired)
        return;
    KillTimer();
    // The owner may call Retire during this call but must not destroy the object, whose members
    // are used afterwards. If it was retired, the SetTimer below has no effect.
    const int result = m_owner->OnWaitTimer();
    if (result == 1 || result == 2 || result == -1)
        SetTimer();
}

void CSyncWaitWnd::Retire()
{
    KillTimer();
    m_retired = true;
}
