#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class QFileSystemWatcher;

// Tells one listener per path when the file at the path changes on disk. Made and used on the UI
// thread; the listener runs there, from the event loop.
//
// A report re-registers the path, so that a file written anew or replaced under its name (a
// rename over it, as QSaveFile does) stays watched. A file that was deleted cannot be registered
// again: its listener stays in the table but is never called again, also when the file comes
// back, until the path is removed and added anew.
class ZvFileWatcher : public QObject, public RefCounted {
    Q_OBJECT

public:
    using Listener = DispatchArg1<void, const QString&>;

    ZvFileWatcher();
    // Releases every listener.
    ~ZvFileWatcher() override;

    // Watches the path when it has no listener yet; the listener replaces (and releases) an
    // earlier one of the path. Returns 1.
    int AddListener(const QString& path, const RefPtr<Listener>& listener);
    // The path has a listener.
    bool IsWatching(const QString& path) const;
    // The file system reports changes of the path now: false once a watched file was deleted.
    bool IsRegistered(const QString& path) const;
    // Registers a path with a listener again, when something exists there: a deleted file that
    // came back is watched again.
    void Rewatch(const QString& path);
    // Stops watching the path and drops its listener.
    void RemovePath(const QString& path);
    // Stops watching every path and drops every listener.
    void Clear();

public slots:
    // A report of a file, or of a folder (what it holds changed).
    void OnFileChange(const QString& changed);

private:
    void Report(const QString& changed);
    void Unwatch(const QString& path);
    // Registers the path when something exists there to register.
    void Watch(const QString& path);

    QFileSystemWatcher* watcher;
    QHash<QString, RefPtr<Listener>> listeners;
};
