#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

namespace zorvo {

// The server's trace: one JSON object per line, "t" (milliseconds since the server started)
// first and the other keys in the order given. Entries are also kept in memory when recording
// is on, for tests.
class ServerTrace {
public:
    using Entry = QList<QPair<QString, QJsonValue>>;

    ServerTrace();
    // "-" writes to the standard output. False, with why, when the file cannot be written.
    bool Open(const QString& path, QString* why);
    void SetRecording(bool recording) { recording_ = recording; }
    bool Active() const { return file_.isOpen() || recording_; }

    void Write(const Entry& entry);
    // An input-method call: {"im": name, "args": [...]}.
    void InputMethod(const QString& name, const QJsonArray& args);

    QList<QJsonObject> Recorded() const { return recorded_; }
    void ClearRecorded() { recorded_.clear(); }

    static QJsonArray Rect(const QRect& rect);

private:
    QElapsedTimer clock_;
    QFile file_;
    bool recording_ = false;
    QList<QJsonObject> recorded_;
};

}  // namespace zorvo
