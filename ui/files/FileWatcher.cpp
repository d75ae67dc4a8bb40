#include "ui/files/FileWatcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

ZvFileWatcher::ZvFileWatcher() : watcher(new QFileSystemWatcher()) {
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &ZvFileWatcher::OnFileChange);
}

ZvFileWatcher::~ZvFileWatcher() {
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

void ZvFileWatcher::OnFileChange(const QString& fileName) {
    // Held through the call: the listener may replace or remove itself.
    RefPtr<Listener> listener = listeners.value(fileName);
    if (listener) {
        listener->Invoke(fileName);
    }
    // The report may have come from the old file of a replacement; this watches what is there
    // now.
    Unwatch(fileName);
    Watch(fileName);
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
