/*
 * Two timers that hold a counted call and invoke it on timeout: Callback once per start through a
 * QTimer signal, RepeatCallback at each interval through a QBasicTimer and timerEvent. In both,
 * Start first stops a running timer. Each firing takes its own reference to the call, which keeps
 * the call alive if it deletes the timer while running.
 */
#include "ui/runtime/Callback.h"

#include <QThread>
#include <QTimerEvent>

#include "runtime/EngineServices.h"

namespace {

// Qt requires a timer to be stopped from its own thread, so both destructors check this first.
void CheckOwnThread(const QObject& timer) {
    if (QThread::currentThread() != timer.thread()) {
        ReportAssertionMessage(__FILE__, __LINE__, "QThread::currentThread() == thread()",
                               "a timer died off its own thread");
    }
}

}  // namespace

// --- Callback ---

Callback::Callback(const RefPtr<DispatchArg0<void>>& call) : timer(this), call(call) {
    connect(&timer, &QTimer::timeout, this, &Callback::OnTimeout);
}

// The caller's object may not be counted, so the timer holds a clone instead of a reference to it.
Callback::Callback(const DispatchArg0<void>& call) : Callback(call.Clone()) {}

Callback::~Callback() {
    CheckOwnThread(*this);
    timer.stop();
}

void Callback::Start(int ms) {
    Stop();
    // A QTimer repeats unless told otherwise.
    timer.setSingleShot(true);
    timer.start(ms);
}

void Callback::Stop() {
    if (timer.isActive()) {
        timer.stop();
    }
}

bool Callback::IsActive() const {
    return timer.isActive();
}

void Callback::OnTimeout() {
    // The call may drop the last reference to this timer.
    RefPtr<DispatchArg0<void>> running = call;
    if (running) {
        running->Invoke();
    }
}

// --- RepeatCallback ---

RepeatCallback::RepeatCallback(const RefPtr<DispatchArg0<void>>& call) : call(call) {}

RepeatCallback::RepeatCallback(const DispatchArg0<void>& call) : RepeatCallback(call.Clone()) {}

RepeatCallback::~RepeatCallback() {
    CheckOwnThread(*this);
    call.Release();
    timer.stop();
}

void RepeatCallback::Start(int ms) {
    Stop();
    timer.start(ms, this);
}

void RepeatCallback::Stop() {
    if (timer.isActive()) {
        timer.stop();
    }
}

bool RepeatCallback::IsActive() const {
    return timer.isActive();
}

void RepeatCallback::timerEvent(QTimerEvent* event) {
    // Events of other timer ids on this object go on to QObject.
    if (event->timerId() == timer.timerId()) {
        RefPtr<DispatchArg0<void>> running = call;
        if (running) {
            running->Invoke();
        }
        return;
    }
    QObject::timerEvent(event);
}
