#include "ui/util/Time.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>
#include <QWaitCondition>

int GetTimeOfDayMs() {
    const QTime now = QTime::currentTime();
    return now.hour() * 3600000 + now.minute() * 60000 + now.second() * 1000 + now.msec();
}

void SleepMs(int ms) {
    if (ms <= 0) {
        return;
    }
    // A wait that nothing wakes; a spurious wake-up waits again until the deadline.
    QMutex mutex;
    QWaitCondition never;
    QMutexLocker lock(&mutex);
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        never.wait(&mutex, deadline);
    }
}
