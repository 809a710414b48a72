#pragma once
// The wait window of a synchronisation: the part of a synchronising database that lives from
// Synchronize to the end of the synchronisation and polls the master every two seconds.
//
// The library has no window system. The poll runs on a timer that the program's event loop drives
// (the program implements ISyncTimer with its toolkit's timer); CManualSyncTimers is a timer source
// whose time passes only when it is told to, for tests and for programs without an event loop.
// Everything runs on the thread of that event loop.

#include <functional>
#include <memory>
#include <vector>

class CSQLDatabaseSync;

// A single-shot timer of the program's event loop. Destroying it cancels it: a destroyed timer never
// calls back.
class ISyncTimer {
public:
    virtual ~ISyncTimer() = default;
    // Calls the callback given at creation once, milliseconds from now; replaces a pending call.
    virtual void Start(int milliseconds) = 0;
    // Cancels the pending call, if any.
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// Makes a timer that calls onTimeout when it fires.
using SyncTimerFactory = std::function<std::unique_ptr<ISyncTimer>(std::function<void()> onTimeout)>;

// Timers whose time passes only in Advance. Timers made by its factory may outlive it.
class CManualSyncTimers {
public:
    CManualSyncTimers();
    ~CManualSyncTimers();
    CManualSyncTimers(const CManualSyncTimers&) = delete;
    CManualSyncTimers& operator=(const CManualSyncTimers&) = delete;

    SyncTimerFactory Factory();
    // Lets milliseconds pass: every timer that falls due meanwhile fires, in the order in which they
    // fall due, also one that a callback started within that time.
    void Advance(int milliseconds);
    // Timers with a pending call.
    int ActiveCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The poll of one synchronising instance. It identifies the instance among all instances of all
// computers that synchronise with the same master: its id is drawn at random, so that two
// computers never (practically) register the same one, which window handles or process ids could.
class CSyncWaitWnd {
public:
    // The id of the poll timer; OnTimer ignores every other id.
    static constexpr int kTimerId = 0xE01;
    // The poll period.
    static constexpr int kPeriodMs = 2000;

    // A wait window for owner, with a timer from the factory and a fresh id.
    CSyncWaitWnd(CSQLDatabaseSync* owner, const SyncTimerFactory& timers);
    ~CSyncWaitWnd();
    CSyncWaitWnd(const CSyncWaitWnd&) = delete;
    CSyncWaitWnd& operator=(const CSyncWaitWnd&) = delete;

    // Whether it has a timer (the factory gave one).
    bool IsCreated() const { return m_timer != nullptr; }
    // A number between 1 and 2^31 - 1.
    int GetId() const { return m_id; }
    // Draws a new id (when the drawn one is taken on the master).
    void NewId();

    void SetTimer();
    void KillTimer();
    bool IsTimerActive() const;

    // For kTimerId: stops the timer and polls the master through the owner (OnWaitTimer); polls again
    // after kPeriodMs while the owner waits (1), waits for the others (2) or could not read its row (-1).
    // After 0 the run has started the timer itself; after any other value it stays off.
    void OnTimer(int id);

    // Once retired (the synchronisation ended while this object may still be on the call stack), the
    // timer is off for good and the owner frees the object later.
    void Retire();
    bool IsRetired() const { return m_retired; }

private:
    CSQLDatabaseSync* m_owner;
    std::unique_ptr<ISyncTimer> m_timer;
    int m_id = 0;
    bool m_retired = false;
};
