#pragma once

// Timers and animations need an event dispatcher on the thread.

#include <QApplication>
#include <QCoreApplication>
#include <memory>

namespace zorvo::bench {

// A core application for the caller's run, or none when one already stands.
inline std::unique_ptr<QCoreApplication> EnsureCoreApplication() {
    static int argc = 1;
    static char name[] = "zorvo-bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// The process's one widget application, on the offscreen platform unless one is named; made on
// first use and kept for the run (widgets and views need it).
inline void EnsureWidgetApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "zorvo-bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics go first, and the application's clean-up
    // routines would read them (a touch device's registry among them).
    static QApplication* const application = new QApplication(argc, argv);
    (void)application;
}

}  // namespace zorvo::bench
