/*
 * Waits by turning the event loop instead of sleeping for a fixed time. The two SpinPast functions
 * queue a marker behind the work already waiting and give SpinUntil the flag it sets.
 */
#include "support/ui/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace zorvo {

bool SpinUntil(const std::function<bool()>& done, int guardMs) {
    const QDeadlineTimer guard(guardMs);
    // The condition is asked before the guard, so one that already holds succeeds without handling
    // any event.
    while (!done()) {
        if (guard.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::yieldCurrentThread();
    }
    return true;
}

bool SpinPastDueTimers() {
    QTimer marker;
    marker.setSingleShot(true);
    bool fired = false;
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(0);
    return SpinUntil([&fired] { return fired; });
}

bool SpinPastPostedEvents() {
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return SpinUntil([&reached] { return reached; });
}

void SpinOnce() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace zorvo
