/*
 * Writes trace entries as JSON lines to a file or the standard output, and keeps them in memory
 * while recording is on. Write serves the two independently, so entries can be recorded without an
 * open file; InputMethod only shapes an entry and passes it on. Times count from the construction
 * of the object, not from Open.
 */
#include "platform/sdk/server/ServerTrace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRect>

#include <cstdio>

namespace zorvo {

ServerTrace::ServerTrace() {
    clock_.start();
}

bool ServerTrace::Open(const QString& path, QString* why) {
    const bool opened =
        path == QLatin1String("-")
            ? file_.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)
            : (file_.setFileName(path), file_.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!opened && why) {
        *why = QStringLiteral("%1: %2").arg(path, file_.errorString());
    }
    return opened;
}

namespace {

QByteArray Json(const QJsonValue& value) {
    // A lone value serialises through a one-element array, without the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

void ServerTrace::Write(const Entry& entry) {
    if (recording_) {
        QJsonObject object;
        for (const auto& [key, value] : entry) {
            object.insert(key, value);
        }
        recorded_.append(object);
    }
    if (!file_.isOpen()) {
        return;
    }
    // The line is built by hand because a QJsonObject sorts its keys and would lose the entry's
    // order.
    QByteArray line = "{\"t\":" + QByteArray::number(clock_.elapsed());
    for (const auto& [key, value] : entry) {
        line += ',' + Json(key) + ':' + Json(value);
    }
    line += "}\n";
    file_.write(line);
    // Flushed per entry, so a reader can follow the trace while the server runs.
    file_.flush();
}

void ServerTrace::InputMethod(const QString& name, const QJsonArray& args) {
    Entry entry{{QStringLiteral("im"), name}};
    if (!args.isEmpty()) {
        entry.append({QStringLiteral("args"), args});
    }
    Write(entry);
}

QJsonArray ServerTrace::Rect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace zorvo
