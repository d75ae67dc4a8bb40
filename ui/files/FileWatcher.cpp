#include "ui/files/FileWatcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

ZvFileWatcher::ZvFileWatcher() : watcher(new QFileSystemWatcher()) {
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &ZvFileWatcher::OnFileChange);
    // A folder's path reports a change of what it holds.
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &ZvFileWatcher::OnFileChange);
}

namespace {

// The watcher whose report runs on this thread: its file-system watcher is inside its own signal.
thread_local ZvFileWatcher* reportingWatcher = nullptr;

}  // namespace

ZvFileWatcher::~ZvFileWatcher() {
    if (reportingWatcher == this) {
        // The last reference went during a report: the file-system watcher is still sending it.
        watcher->disconnect(this);
        watcher->deleteLater();
        return;
    }
    delete watcher;
}

int ZvFileWatcher::AddListener(const QString& path, const RefPtr<Listener>& listener) {
    if (!listeners.contains(path)) {
        Watch(path);
    }
    listeners.insert(path, listener);
    return 1;
}

bool ZvFileWatcher::IsWatching(const QString& path) const {
    return listeners.contains(path);
}

bool ZvFileWatcher::IsRegistered(const QString& path) const {
    return watcher->files().contains(path) || watcher->directories().contains(path);
}

void ZvFileWatcher::Rewatch(const QString& path) {
    if (listeners.contains(path)) {
        Unwatch(path);
        Watch(path);
    }
}

void ZvFileWatcher::RemovePath(const QString& path) {
    Unwatch(path);
    listeners.remove(path);
}

void ZvFileWatcher::Clear() {
    for (auto it = listeners.cbegin(); it != listeners.cend(); ++it) {
        Unwatch(it.key());
    }
    listeners.clear();
}

void ZvFileWatcher::OnFileChange(const QString& changed) {
    ZvFileWatcher* const outer = reportingWatcher;
    reportingWatcher = this;
    {
        // Held through the report: a listener may drop the last reference to this watcher.
        const RefPtr<ZvFileWatcher> self(this);
        Report(changed);
    }
    reportingWatcher = outer;
}

void ZvFileWatcher::Report(const QString& changed) {
    const QString fileName = changed;
    // Held through the call: the listener may replace or remove itself.
    RefPtr<Listener> listener = listeners.value(fileName);
    if (listener) {
        listener->Invoke(fileName);
    }
    // The report may have come from the old file of a replacement; this watches what is there
    // now, unless the listener stopped watching the path.
    Unwatch(fileName);
    if (listeners.contains(fileName)) {
        Watch(fileName);
    }
}

void ZvFileWatcher::Unwatch(const QString& path) {
    if (watcher->files().contains(path) || watcher->directories().contains(path)) {
        watcher->removePath(path);
    }
}

void ZvFileWatcher::Watch(const QString& path) {
    // Qt warns about a path it cannot watch; nothing there means nothing to watch.
    if (QFileInfo::exists(path)) {
        watcher->addPath(path);
    }
}
