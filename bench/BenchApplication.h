#pragma once

// Timers and animations need an event dispatcher on the thread.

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

}  // namespace zorvo::bench
