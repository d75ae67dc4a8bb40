#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

#include <string>

#include "support/TempDir.h"

namespace zorvo::test {

// The platform's launcher stub (tests/fixtures/launcher) first on PATH for the scope's life,
// writing the arguments of its one start into a file of a temporary folder.
class LauncherStub {
public:
    LauncherStub();
    ~LauncherStub();
    LauncherStub(const LauncherStub&) = delete;
    LauncherStub& operator=(const LauncherStub&) = delete;

    // The arguments of the start, once the stub has written them; waits for them within a
    // guard. Empty when it never ran.
    QStringList WaitForArguments() const;

private:
    TempDir temp;
    QByteArray oldPath;
    QByteArray oldLog;
};

// The user-guide service on a second connection to the session bus: every call to its object
// is written as "INTERFACE.METHOD ARGUMENT..." and answered empty. Not connected without a bus.
class UserGuideStub : public QDBusVirtualObject {
public:
    static constexpr const char* kService = "com.varko.userguide";

    UserGuideStub();
    ~UserGuideStub() override;

    bool IsConnected() const { return connection.isConnected(); }
    const QStringList& Calls() const { return calls; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& from) override;

private:
    QDBusConnection connection;
    QStringList calls;
};

// Whether the process has a session bus; tests that need one (or its absence) skip otherwise,
// unless ZORVO_REQUIRE_BUS (or ZORVO_REQUIRE_NO_BUS) says the run was made for them.
bool HasSessionBus();

}  // namespace zorvo::test

// Skips, or fails when the run asks for it, without a session bus; and the reverse.
#define ZORVO_NEED_SESSION_BUS()                                                       \
    do {                                                                               \
        if (!zorvo::test::HasSessionBus()) {                                           \
            if (!qEnvironmentVariableIsEmpty("ZORVO_REQUIRE_BUS")) {                   \
                FAIL() << "no session bus, though the run asks for one";              \
            }                                                                          \
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";           \
        }                                                                              \
    } while (false)
#define ZORVO_NEED_NO_SESSION_BUS()                                                    \
    do {                                                                               \
        if (zorvo::test::HasSessionBus()) {                                            \
            if (!qEnvironmentVariableIsEmpty("ZORVO_REQUIRE_NO_BUS")) {                \
                FAIL() << "a session bus, though the run asks for none";              \
            }                                                                          \
            GTEST_SKIP() << "a session bus is there";                                 \
        }                                                                              \
    } while (false)
