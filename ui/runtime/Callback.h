#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QTimer>

#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class QTimerEvent;

// Timers of the UI thread that invoke a bound call. Both are deleted through their counts and
// must die on the thread that made them (an assertion reports otherwise); deleting a running
// timer stops it, and its call is not invoked afterwards.

// A restartable single-shot timer.
class Callback : public QObject, public RefCounted {
    Q_OBJECT

public:
    // Shares the given call.
    explicit Callback(const RefPtr<DispatchArg0<void>>& call);
    // Keeps a clone of the call.
    explicit Callback(const DispatchArg0<void>& call);
    ~Callback() override;

    // Stops the timer and starts it anew: the call comes ms after the last start, and with 0 ms
    // on the next pass of the event loop, never inside Start.
    void Start(int ms);
    void Stop();
    bool IsActive() const;

public slots:
    void OnTimeout();

private:
    QTimer timer;
    RefPtr<DispatchArg0<void>> call;
};

// A periodic timer.
class RepeatCallback : public QObject, public RefCounted {
public:
    explicit RepeatCallback(const RefPtr<DispatchArg0<void>>& call);
    explicit RepeatCallback(const DispatchArg0<void>& call);
    ~RepeatCallback() override;

    // Restarts the timer with a new interval; the call comes once per interval until Stop.
    virtual void Start(int ms);
    virtual void Stop();
    bool IsActive() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer;
    RefPtr<DispatchArg0<void>> call;
};
