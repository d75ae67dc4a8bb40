// Linked into every test binary that starts threads.
//
// Qt is not built with ThreadSanitizer and its mutex is a bare futex, so the sanitizer cannot
// see that QThread::wait orders the waiter after the finished thread. When the thread ends
// before the wait begins, destroying the QThread's internal wait condition is reported as a
// race with the finishing thread's wake-up of it. Our own code orders itself without relying
// on Qt (see ZVThread).
extern "C" const char* __tsan_default_suppressions() {
    return "race:QWaitCondition::~QWaitCondition\n";
}
