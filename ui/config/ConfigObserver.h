#pragma once

// A listener of the configuration: told after the watcher reported the configuration file. Not
// counted; the store holds it through a plain pointer, and it removes itself before it dies.
class IZvConfigObserver {
public:
    // unchanged: the file's time was the one the store remembered (typically the report of the
    // store's own save), so nothing was read. False: the file had changed on disk and the store
    // reloaded it (whether or not the reload succeeded).
    virtual void OnConfigChanged(bool unchanged) = 0;

protected:
    ~IZvConfigObserver() = default;
};
