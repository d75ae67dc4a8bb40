#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "ui/config/ConfigValues.h"
#include "ui/runtime/RefCounted.h"

class IZvConfigObserver;
class QIODevice;
class QTextCodec;
class ZvFileWatcher;

// The UI framework's configuration: a flat table of text keys and text values, read through
// typed getters. Keys are exact (case matters) and a key may be present with an empty value.
// Getters never fail: an absent, empty or malformed value gives the fallback each one names.
//
// The file holds one "key=value" a line. A line whose first non-blank character is "#", or that
// is blank, is a comment; any other line is cut at its first "=" into a trimmed key and a trimmed
// value (so "a=b=c" is a and b=c, and "#" inside a value is part of it); a line without "=" is
// skipped. A later line of a key replaces an earlier one.
//
// On disk the table is one file. A save replaces the file whole or not at all, and writes only a
// dirty table. The store remembers the file's modification time (whole seconds) of its last load
// or save: a file whose time differs has changed on disk, and a watched file that changes is
// reloaded and the observers are told. Two writes within one second look like one. After a load
// the folder keys "dir.data" and "dir.user" hold absolute folder paths ending with "/".
//
// UI thread only: no lock, and the watcher reports through the event loop.
class ZvConfig : public RefCounted {
public:
    // Results of the loads and of Save.
    enum Result {
        kOk = 0,
        kFailed = 1,  // the file cannot be read (load) or written (save)
        kNoFile = 2,  // LoadFromFile: nothing exists at the path
    };
    // The waits of Load and Save for a file that exists and is not empty.
    static constexpr int kFileWaitIntervalMs = 100;
    static constexpr int kFileWaitTries = 5;

    // Empty and dirty, file time 0; the text is read and written as UTF-8.
    explicit ZvConfig(const QString& filePath);
    ~ZvConfig() override;
    ZvConfig(const ZvConfig&) = delete;
    ZvConfig& operator=(const ZvConfig&) = delete;

    // A store for the path, loaded with the two folders, in out. kNoFile, out untouched, when
    // nothing exists at the path; Load's kFailed with out set to null.
    static int LoadFromFile(const QString& filePath, RefPtr<ZvConfig>& out,
                            const QString& dataFolder, const QString& userFolder);
    // Sets "dir.data" and "dir.user" to the folders; then, unless NeedsSync is false (nothing is
    // read), removes what killed saves left beside the file (RemoveStaleTemporaries), waits for
    // the file (up to 5 times the wait interval) and replaces the table by the file's entries,
    // adds the built-in defaults the file lacks and resolves the folder keys (ResolveDirs).
    // kFailed, the table otherwise as it was, when the file stays missing or empty or cannot be
    // read. Blocks for at least the wait interval when it reads.
    int Load(const QString& dataFolder, const QString& userFolder);
    // Load with the current "dir.data" and "dir.user".
    int Reload();
    // Writes a dirty table (else kOk at once, also when the file changed on disk: the reload
    // takes that edit over). What killed saves left beside the file goes first; then the text
    // goes into a temporary beside the file that replaces it only when complete, keeping the
    // file's permissions (a new file is its owner's only). kFailed when the temporary cannot be
    // made, written or renamed: the file stays as it was, the table dirty. Blocks for at least
    // the wait interval after a write, then remembers the file's time, so that the watcher's
    // report of the write is no change.
    int Save();
    // The interval of the waits of Load and Save, kFileWaitIntervalMs unless set; tools and
    // tests that load many files shorten it (a negative interval counts as 0).
    void SetFileWaitInterval(int ms) { fileWaitIntervalMs = ms < 0 ? 0 : ms; }
    // Runs after the first load; nothing to do.
    void OnLoaded() {}

    const QString& GetConfigFilePath() const { return filePath; }
    // A new path (exact comparison) stops the watching of the old file and makes the table
    // dirty; the new file is not watched until WatchFile.
    void SetFilePath(const QString& path);
    // Dirty, or the file has changed.
    bool NeedsSync() const;
    // The file's time differs from the remembered one.
    bool IsFileChanged() const;
    // Remembers the file's time; true when it differed.
    bool UpdateFileTime();
    // The file's modification time in whole seconds since 1970; 0 when it is no plain file.
    int64_t GetFileTime() const;

    // Replaces an empty "dir.data" or "dir.user" by the folder given for it, then makes both
    // absolute, normalised folder paths ending with "/"; a relative one lies in the
    // configuration file's folder.
    void ResolveDirs(const QString& dataFolder, const QString& userFolder);
    // With a nameKey: the value of nameKey (normalised, no trailing "/") made absolute inside
    // the folder of dirKey; an absolute value as it is. Without one: the folder of dirKey,
    // absolute, without a trailing "/".
    QString GetPath(const QString& dirKey, const QString& nameKey) const;
    QString GetDataPath(const QString& nameKey) const;
    QString GetUserPath(const QString& nameKey) const;
    // The value of nameKey (normalised, no trailing "/") made absolute inside the folder of
    // dirKey.
    QString GetFilePath(const QString& dirKey, const QString& nameKey) const;
    QString GetDataFilePath(const QString& nameKey) const;
    QString GetUserFilePath(const QString& nameKey) const;
    // "datadir.prefix", or "dir.data" when that is empty or "*".
    QString GetDataPrefix() const;

    // On: watches the file (OnFileChanged) unless it is watched, and registers it again when the
    // watcher no longer lists it. Off: stops watching it.
    void WatchFile(bool on);
    // The file has a listener in the store's watcher. A deleted file is waited for: its folder
    // is watched until the file is back, which is then watched again and reported as a change.
    bool IsWatched() const;
    // The watcher's report (the path is not looked at): reloads a changed file (the result is
    // not looked at), then tells the observers whether the file was unchanged.
    void OnFileChanged(const QString& path);

    // An observer is listed once: adding it again moves it to the end.
    void AddObserver(IZvConfigObserver* observer);
    void RemoveObserver(IZvConfigObserver* observer);
    // Tells the observers listed when the pass starts, in order; adding or removing observers
    // during the pass changes the next one.
    void NotifyObservers(bool unchanged);
    void ClearObservers();

    // The line rules of the file.
    static bool IsCommentLine(const QString& line);
    // False (key and value untouched) for a comment line and a line without "=".
    static bool ParseLine(const QString& line, QString& key, QString& value);

    // Replaces the table by the entries of the device's text and clears the dirty flag. False,
    // the table untouched, when the device holds no text at all (an empty file is no
    // configuration).
    bool ReadText(QIODevice& device);
    // Every key in ascending order of UTF-16 code units (upper case before lower case), as
    // "key=value\n", UTF-8 without a byte-order mark; nothing else. False when the device did not
    // take all of it.
    bool WriteText(QIODevice& device) const;

    // Inserts the default of every row of the default table whose key is absent, in table order,
    // setting the dirty flag when it inserts one; a present key keeps its value, also an empty one.
    void ApplyDefaults();

    // The table differs from what was last read or written.
    bool IsDirty() const { return dirty; }
    // Makes the next save rewrite the file even when no value changed.
    void SetDirty() { dirty = true; }

    // Ascending by UTF-16 code units, as they are written.
    QStringList GetSortedKeys() const;

    bool HasKey(const QString& key) const;
    // Empty when absent.
    QString GetValue(const QString& key) const;
    // The stored text when it is not empty, else the default.
    QString GetString(const QString& key, const QString& defaultValue) const;
    // A base-10 integer; the default for an empty text, a fraction, "0x10", "15s" or beyond 32
    // bits.
    int GetInt(const QString& key, int defaultValue) const;
    // A number in the C locale whatever the host's; the default when empty or not a number.
    double GetDouble(const QString& key, double defaultValue) const;
    // "true"/"false" in any case, else an integer (not 0 = true); the default otherwise.
    bool GetBool(const QString& key, bool defaultValue) const;
    // A non-empty text is read as a colour name into out (an invalid colour when it names none)
    // and gives true; an empty one false, out untouched.
    bool ReadColor(const QString& key, QColor& out) const;
    // The colour of a non-empty text, invalid when it names none (not the default); the default
    // only for an empty text.
    QColor GetColor(const QString& key, const QColor& defaultValue) const;
    // A non-empty text gives its curve type (Linear for an unknown name) and true.
    bool ReadEasingCurve(const QString& key, int& out) const;
    // The curve of a non-empty text, Linear for an unknown name; the default for an empty text.
    QEasingCurve::Type GetEasingCurve(const QString& key, QEasingCurve::Type defaultValue) const;
    // Parses a non-empty text into spec (ZvFontSpec::Parse) and gives true; false for an empty one.
    bool GetFont(const QString& key, ZvFontSpec& spec) const;
    // The size of "pt" for orientation 1 (portrait), else "ls", else "*", copied into out when
    // found. False, out untouched, only for an empty text; true also when no name is found.
    bool GetOrientationDims(const QString& key, int orientation, ZvDims& out) const;
    // Exactly two points fill the record (first x, second x, first y, second y, mode) and give
    // true; any other count false, the record untouched.
    bool GetMargins(const QString& key, ZvMargins& out, int mode) const;
    // Parses a non-empty text into the set's mask and gives true; false for an empty one.
    bool GetFlags(const QString& key, ZvFlagSet& set) const;

    // Inserts the key with an empty value when absent, then stores the text. Nonzero when the
    // stored text changed (and the table is dirty), 0 when it was equal already.
    int SetValue(const QString& key, const QString& text);
    int SetInt(const QString& key, int value);
    // Stored as "1" or "0".
    int SetBool(const QString& key, bool value);
    // Format 'g', 6 significant digits, "." as the decimal point.
    int SetDouble(const QString& key, double value);

private:
    // Removes what saves of the file that were killed before their rename left beside it
    // (the temporaries of zorvo::ReplaceFileWhole, as the engine's saves); nothing when
    // the file lies in the data folder of "dir.data", whose factory copy is not ours.
    void RemoveStaleTemporaries() const;
    // An absolute, normalised folder path ending with "/"; a relative one in the configuration
    // file's folder.
    QString ResolvePath(const QString& path) const;
    // The file registered with the watcher, or, while it is missing, its folder.
    void KeepFileRegistered();
    // A change in the folder of a missing file: the file, once back, is watched and reported.
    void OnFolderChanged(const QString& folder);
    void StopWatchingFolder();

    QString filePath;
    QHash<QString, QString> values;
    bool dirty = true;
    int64_t fileTime = 0;
    int fileWaitIntervalMs = kFileWaitIntervalMs;
    QTextCodec* codec;
    RefPtr<ZvFileWatcher> watcher;
    // The folder watched while the file is missing; empty when none is.
    QString watchedFolder;
    QList<IZvConfigObserver*> observers;
};
