/*
 * Stands in for two outside partners of the platform code, a launcher program found through PATH
 * and a D-Bus service, and records what each is asked. The launcher stub works through environment
 * variables, so it must exist before the code under test starts the program; the service stub
 * records calls as the bus delivers them.
 */
#include "support/platform/PlatformStubs.h"

#include <QDBusConnectionInterface>
#include <QFile>

#include "support/GeneratedData.h"
#include "support/ui/EventLoop.h"

namespace zorvo::test {

LauncherStub::LauncherStub()
    : oldPath(qgetenv("PATH")), oldLog(qgetenv("ZORVO_LAUNCHER_LOG")) {
    const QByteArray stubs = QByteArray::fromStdString(FixturesDir() + "/launcher");
    // In front of the old PATH, so the stub wins over an installed launcher while other programs
    // are still found.
    qputenv("PATH", stubs + ":" + oldPath);
    qputenv("ZORVO_LAUNCHER_LOG", QByteArray::fromStdString(temp.File("launcher.log")));
}

LauncherStub::~LauncherStub() {
    qputenv("PATH", oldPath);
    // Null means the variable was unset, which differs from set but empty; each state is restored
    // as it was.
    if (oldLog.isNull()) {
        qunsetenv("ZORVO_LAUNCHER_LOG");
    } else {
        qputenv("ZORVO_LAUNCHER_LOG", oldLog);
    }
}

QStringList LauncherStub::WaitForArguments() const {
    const QString path = QString::fromStdString(temp.File("launcher.log"));
    // The stub renames its whole file into place, so a file that exists is complete.
    if (!SpinUntil([&] { return QFile::exists(path); }, 10000)) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

UserGuideStub::UserGuideStub()
    : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                               QStringLiteral("zorvo-user-guide-stub"))) {
    if (connection.isConnected()) {
        connection.registerService(QString::fromLatin1(kService));
        connection.registerVirtualObject(QStringLiteral("/"), this);
    }
}

UserGuideStub::~UserGuideStub() {
    if (connection.isConnected()) {
        connection.unregisterObject(QStringLiteral("/"));
        connection.unregisterService(QString::fromLatin1(kService));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("zorvo-user-guide-stub"));
}

QString UserGuideStub::introspect(const QString& /*path*/) const {
    return QString();
}

bool UserGuideStub::handleMessage(const QDBusMessage& message, const QDBusConnection& from) {
    QString call = message.interface() + "." + message.member();
    for (const QVariant& argument : message.arguments()) {
        call += " " + argument.toString();
    }
    calls << call;
    // Even an empty reply matters: without it a caller that waits would block until its timeout.
    QDBusConnection(from).send(message.createReply());
    return true;
}

bool HasSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}

}  // namespace zorvo::test
