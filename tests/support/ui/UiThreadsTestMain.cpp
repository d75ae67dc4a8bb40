// The main of the UI tests that start threads: a QCoreApplication, so that no GUI runs under the
// thread sanitizer.
#include <gmock/gmock.h>

#include <QCoreApplication>

// Qt is not built with the sanitizer, and its event queue keeps its own records (the list of
// posted events, grown by whichever thread posts) under a futex that the sanitizer cannot see.
// The allocations and copies that Qt's code makes are therefore not taken as accesses; our own
// code's accesses, and the hand-over marks of the message sink, are checked as everywhere.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
