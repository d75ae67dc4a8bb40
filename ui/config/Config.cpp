/*
 * Keeps a table of text keys and values in memory and synchronises it with a UTF-8 file of "key =
 * value" lines. Load replaces the table from the file, adds the defaults and resolves the two base
 * folders; Save writes the table back whole. Both rely on the dirty flag for changes in memory and
 * on the recorded file time for changes on disk. Values stay text: the typed getters parse on
 * every call and the typed setters go through SetValue, which marks the table dirty. With watching
 * on, a change of the file leads to a reload if its time differs, and then to the observers.
 */
#include "ui/config/Config.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>

#include "runtime/qt/FileReplacement.h"
#include "ui/config/ConfigDefaults.h"
#include "ui/config/ConfigObserver.h"
#include "ui/files/File.h"
#include "ui/files/FileWatcher.h"
#include "ui/util/Files.h"
#include "ui/util/Paths.h"
#include "ui/util/Strings.h"

namespace {

const QString kDataDirKey = QStringLiteral("dir.data");
const QString kUserDirKey = QStringLiteral("dir.user");
const QString kDataPrefixKey = QStringLiteral("datadir.prefix");
const QString kDataPrefixIsDataDir = QStringLiteral("*");

}  // namespace

ZvConfig::ZvConfig(const QString& filePath)
    : filePath(filePath), codec(QTextCodec::codecForName("UTF-8")) {}

ZvConfig::~ZvConfig() = default;

// A missing file returns kNoFile before out is touched, whereas a load that fails later does not
// leave the new store in out.
int ZvConfig::LoadFromFile(const QString& filePath, RefPtr<ZvConfig>& out,
                           const QString& dataFolder, const QString& userFolder) {
    if (!FileExists(filePath)) {
        return kNoFile;
    }
    out = new ZvConfig(filePath);
    const int result = out->Load(dataFolder, userFolder);
    if (result != kOk) {
        out.Release();
    }
    return result;
}

int ZvConfig::Load(const QString& dataFolder, const QString& userFolder) {
    // The folders are stored before the check because a different one marks the table dirty and so
    // forces a read. The stored form is the resolved one: passing "data" again when the table
    // holds "/cfg/data" counts as a change. RemoveStaleTemporaries also needs the data folder in
    // place.
    SetValue(kDataDirKey, dataFolder);
    SetValue(kUserDirKey, userFolder);
    // A dirty table is read again too, so values set but not saved are replaced by those of the
    // file.
    if (!NeedsSync()) {
        return kOk;
    }
    RemoveStaleTemporaries();
    // The file may be empty for a moment while another program writes it, and an empty one would
    // make ReadText fail.
    if (!WaitForNonEmptyFile(filePath, fileWaitIntervalMs, kFileWaitTries)) {
        return kFailed;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || !ReadText(file)) {
        return kFailed;
    }
    // The order matters: ReadText clears the table and the dirty flag, defaults fill the keys the
    // file lacks, and only then are the folders resolved. Whatever the last two steps change
    // leaves the table dirty, so the next Save writes it out.
    ApplyDefaults();
    ResolveDirs(dataFolder, userFolder);
    // Reached only on success, so after a failed read a changed file still counts as changed and
    // the next Load tries again.
    UpdateFileTime();
    return kOk;
}

int ZvConfig::Reload() {
    // GetValue returns copies, so both folders survive the clearing of the table inside Load.
    // Being the stored values, they do not mark the table dirty themselves: a read happens only if
    // NeedsSync already held.
    return Load(GetValue(kDataDirKey), GetValue(kUserDirKey));
}

int ZvConfig::Save() {
    // Only the table's own changes are written: a clean table over a file changed on disk would
    // overwrite an edit that the watcher has not delivered yet.
    if (!dirty) {
        return kOk;
    }
    RemoveStaleTemporaries();
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    // The text is completed in memory first, so a failure while writing it never reaches the file.
    // On either failure the table stays dirty and a later Save tries again.
    if (!WriteText(text) || !zorvo::ReplaceFileWhole(filePath, text.data())) {
        return kFailed;
    }
    dirty = false;
    WaitForNonEmptyFile(filePath, fileWaitIntervalMs, kFileWaitTries);
    // Records the time of our own write, so that the watcher's report of it reaches OnFileChanged
    // as unchanged and causes no reload.
    UpdateFileTime();
    return kOk;
}

void ZvConfig::RemoveStaleTemporaries() const {
    // The data folder's factory copy is not ours to tidy, as the engine leaves its own there.
    const QString data = GetValue(kDataDirKey);
    if (!data.isEmpty() && IsPathInside(filePath, data)) {
        return;
    }
    zorvo::RemoveStaleReplacements(filePath);
}

void ZvConfig::SetFilePath(const QString& path) {
    if (path == filePath) {
        return;
    }
    // Must come before the path changes, because the watcher is asked to remove the old path.
    // Watching is not resumed for the new one; the caller has to turn it on again.
    WatchFile(false);
    // The table no longer matches the file at the new path, so the next Load reads that file, or
    // the next Save writes to it.
    dirty = true;
    filePath = path;
}

bool ZvConfig::NeedsSync() const {
    return dirty || IsFileChanged();
}

bool ZvConfig::IsFileChanged() const {
    // Any difference counts, not just a later time, so putting back an older copy of the file is
    // noticed as well.
    return GetFileTime() != fileTime;
}

bool ZvConfig::UpdateFileTime() {
    const int64_t now = GetFileTime();
    const bool changed = now != fileTime;
    fileTime = now;
    return changed;
}

int64_t ZvConfig::GetFileTime() const {
    return GetFileModifiedTime(filePath);
}

QString ZvConfig::ResolvePath(const QString& path) const {
    if (QDir::isRelativePath(path)) {
        // The file's own folder made absolute, so that a relative file path still gives an
        // absolute folder; cleaned like an absolute one, so that a ".." in it does not change
        // the value again at the next load of a saved table.
        return NormalisePath(JoinPath(QFileInfo(filePath).absolutePath(), path, true), true);
    }
    return NormalisePath(path, true);
}

// The folders named in the file, or by a default, win over the caller's, which only stand in for
// empty values.
void ZvConfig::ResolveDirs(const QString& dataFolder, const QString& userFolder) {
    QString data = GetValue(kDataDirKey);
    QString user = GetValue(kUserDirKey);
    if (data.isEmpty()) {
        data = dataFolder;
    }
    if (user.isEmpty()) {
        user = userFolder;
    }
    SetValue(kDataDirKey, ResolvePath(data));
    SetValue(kUserDirKey, ResolvePath(user));
}

// Both arguments are keys, not paths: the folder and the name are looked up in the table. An empty
// nameKey gives the folder itself, a case that GetFilePath does not have.
QString ZvConfig::GetPath(const QString& dirKey, const QString& nameKey) const {
    const QDir dir(GetValue(dirKey));
    if (nameKey.isEmpty()) {
        return dir.absolutePath();
    }
    return dir.absoluteFilePath(NormalisePath(GetValue(nameKey), false));
}

QString ZvConfig::GetDataPath(const QString& nameKey) const {
    return GetPath(kDataDirKey, nameKey);
}

QString ZvConfig::GetUserPath(const QString& nameKey) const {
    return GetPath(kUserDirKey, nameKey);
}

QString ZvConfig::GetFilePath(const QString& dirKey, const QString& nameKey) const {
    return QDir(GetValue(dirKey)).absoluteFilePath(NormalisePath(GetValue(nameKey), false));
}

QString ZvConfig::GetDataFilePath(const QString& nameKey) const {
    return GetFilePath(kDataDirKey, nameKey);
}

QString ZvConfig::GetUserFilePath(const QString& nameKey) const {
    return GetFilePath(kUserDirKey, nameKey);
}

// A missing or empty prefix and "*" all mean the data folder.
QString ZvConfig::GetDataPrefix() const {
    const QString prefix = GetValue(kDataPrefixKey);
    return prefix.isEmpty() || prefix == kDataPrefixIsDataDir ? GetValue(kDataDirKey) : prefix;
}

void ZvConfig::WatchFile(bool on) {
    if (!on) {
        if (watcher) {
            watcher->RemovePath(filePath);
        }
        StopWatchingFolder();
        return;
    }
    if (!watcher) {
        watcher = new ZvFileWatcher();
    }
    // Keeps a repeated call from adding a second listener for the same file.
    if (!watcher->IsWatching(filePath)) {
        watcher->AddListener(filePath, new MemDispatchArg1<ZvConfig, void, const QString&>(
                                           this, &ZvConfig::OnFileChanged));
    }
    KeepFileRegistered();
}

bool ZvConfig::IsWatched() const {
    return watcher && watcher->IsWatching(filePath);
}

void ZvConfig::KeepFileRegistered() {
    if (!watcher || !watcher->IsWatching(filePath) || watcher->IsRegistered(filePath)) {
        return;
    }
    // An editor that saves by delete and write leaves no file for a while: the watcher dropped
    // it, and only the folder tells when it is back.
    watcher->Rewatch(filePath);
    if (watcher->IsRegistered(filePath)) {
        StopWatchingFolder();
        return;
    }
    const QString folder = QFileInfo(filePath).absolutePath();
    // While the file is away this may run many times; the comparison keeps one listener on the
    // folder instead of adding another each time.
    if (watchedFolder != folder) {
        StopWatchingFolder();
        watchedFolder = folder;
        watcher->AddListener(folder, new MemDispatchArg1<ZvConfig, void, const QString&>(
                                         this, &ZvConfig::OnFolderChanged));
    }
}

void ZvConfig::StopWatchingFolder() {
    if (watcher && !watchedFolder.isEmpty()) {
        watcher->RemovePath(watchedFolder);
    }
    watchedFolder.clear();
}

void ZvConfig::OnFolderChanged(const QString&) {
    // The folder also reports changes to its other entries, so nothing happens until the file
    // itself exists again.
    if (!watcher || !watcher->IsWatching(filePath) || !QFileInfo::exists(filePath)) {
        return;
    }
    // An observer told below may drop the last reference to this store.
    const RefPtr<ZvConfig> self(this);
    // Registers the file again before the reload, which also ends the folder watch once the
    // watcher accepts the file.
    KeepFileRegistered();
    OnFileChanged(filePath);
}

void ZvConfig::OnFileChanged(const QString&) {
    // An observer may drop the last reference to this store.
    const RefPtr<ZvConfig> self(this);
    const bool unchanged = !IsFileChanged();
    if (!unchanged) {
        Reload();
    }
    // A file replaced by delete and write may have lost its registration, so this is checked after
    // each report, even an unchanged one.
    KeepFileRegistered();
    NotifyObservers(unchanged);
}

void ZvConfig::AddObserver(IZvConfigObserver* observer) {
    // Removing first keeps an observer listed once; adding it again moves it to the end of the
    // calling order.
    observers.removeAll(observer);
    observers.append(observer);
}

void ZvConfig::RemoveObserver(IZvConfigObserver* observer) {
    observers.removeAll(observer);
}

void ZvConfig::NotifyObservers(bool unchanged) {
    // Observers may add or remove entries while being told. The loop runs over a copy, so such
    // changes take effect from the next pass.
    const QList<IZvConfigObserver*> pass = observers;
    for (IZvConfigObserver* observer : pass) {
        observer->OnConfigChanged(unchanged);
    }
}

void ZvConfig::ClearObservers() {
    observers.clear();
}

// A blank line counts as a comment. Only a leading '#' does: in "color = #ff0000" it belongs to
// the value.
bool ZvConfig::IsCommentLine(const QString& line) {
    for (const QChar c : line) {
        if (!c.isSpace()) {
            return c == QLatin1Char('#');
        }
    }
    return true;
}

bool ZvConfig::ParseLine(const QString& line, QString& key, QString& value) {
    // A line without '=' must be refused here, since parts[1] is read below without a check.
    if (IsCommentLine(line) || !line.contains(QLatin1Char('='))) {
        return false;
    }
    const QStringList parts = SplitLimited(line, QStringLiteral("="), 1);
    key = parts[0].trimmed();
    value = parts[1].trimmed();
    return true;
}

bool ZvConfig::ReadText(QIODevice& device) {
    QTextStream stream(&device);
    stream.setCodec(codec);
    // Tested before the table is cleared, so an empty file fails and leaves the old values in
    // place.
    if (stream.atEnd()) {
        return false;
    }
    values.clear();
    while (!stream.atEnd()) {
        QString key;
        QString value;
        if (ParseLine(stream.readLine(), key, value)) {
            // When a key occurs twice, the later line wins.
            values.insert(key, value);
        }
    }
    dirty = false;
    return true;
}

// Sorting gives the same table the same text each time. Comments and blank lines are not held in
// the table, so saving over a file drops them.
bool ZvConfig::WriteText(QIODevice& device) const {
    QTextStream stream(&device);
    stream.setCodec(codec);
    stream.setGenerateByteOrderMark(false);
    for (const QString& key : GetSortedKeys()) {
        stream << key << '=' << values.value(key) << '\n';
    }
    // The stream buffers its output, so the status is meaningful only after the flush.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

void ZvConfig::ApplyDefaults() {
    for (const zorvo::ConfigDefault& row : zorvo::kConfigDefaults) {
        const QString key = QString::fromUtf8(row.key);
        // A key present with an empty value is left alone; only a missing key gets its default.
        if (!values.contains(key)) {
            values.insert(key, QString::fromUtf8(row.value));
            dirty = true;
        }
    }
}

QStringList ZvConfig::GetSortedKeys() const {
    QStringList keys = values.keys();
    // QString's operator< compares UTF-16 code units, whatever the locale.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool ZvConfig::HasKey(const QString& key) const {
    return values.contains(key);
}

QString ZvConfig::GetValue(const QString& key) const {
    return values.value(key);
}

// An empty value is treated like a missing key, so an empty string cannot override the default.
QString ZvConfig::GetString(const QString& key, const QString& defaultValue) const {
    const QString text = GetValue(key);
    return text.isEmpty() ? defaultValue : text;
}

int ZvConfig::GetInt(const QString& key, int defaultValue) const {
    // The parser's result is not looked at: the default stands unless the parser writes a value.
    // GetDouble and GetBool work the same way.
    int value = defaultValue;
    zorvo::ParseInt(GetValue(key), value);
    return value;
}

double ZvConfig::GetDouble(const QString& key, double defaultValue) const {
    double value = defaultValue;
    zorvo::ParseReal(GetValue(key), value);
    return value;
}

bool ZvConfig::GetBool(const QString& key, bool defaultValue) const {
    bool value = defaultValue;
    zorvo::ParseBool(GetValue(key), value);
    return value;
}

bool ZvConfig::ReadColor(const QString& key, QColor& out) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    out.setNamedColor(text);
    return true;
}

// The default covers only missing or empty text. Text that QColor cannot read gives an invalid
// colour instead.
QColor ZvConfig::GetColor(const QString& key, const QColor& defaultValue) const {
    QColor color;
    return ReadColor(key, color) ? color : defaultValue;
}

bool ZvConfig::ReadEasingCurve(const QString& key, int& out) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    out = LookupEasingCurve(text);
    return true;
}

QEasingCurve::Type ZvConfig::GetEasingCurve(const QString& key,
                                            QEasingCurve::Type defaultValue) const {
    int type = 0;
    return ReadEasingCurve(key, type) ? QEasingCurve::Type(type) : defaultValue;
}

bool ZvConfig::GetFont(const QString& key, ZvFontSpec& spec) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    spec.Parse(text);
    return true;
}

// Orientation 1 looks for "pt", any other for "ls", and "*" serves when that entry is absent. True
// means only that the key has text: if no entry matches, out keeps its value, so set it
// beforehand.
bool ZvConfig::GetOrientationDims(const QString& key, int orientation, ZvDims& out) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    const QHash<QString, ZvDims> table = ParseOrientationDims(text);
    const ZvDims* found = FindOrientationDims(table, orientation == 1 ? "pt" : "ls");
    if (found == nullptr) {
        found = FindOrientationDims(table, "*");
    }
    if (found != nullptr) {
        out = *found;
    }
    return true;
}

bool ZvConfig::GetMargins(const QString& key, ZvMargins& out, int mode) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    const QList<QPoint> points = ParsePointList(text);
    // Exactly two points are needed, otherwise out is untouched. Points (3, 4) and (5, 6) give
    // left 3, top 4, right 5 and bottom 6.
    if (points.size() != 2) {
        return false;
    }
    out.left = points[0].x();
    out.right = points[1].x();
    out.top = points[0].y();
    out.bottom = points[1].y();
    out.mode = mode;
    return true;
}

bool ZvConfig::GetFlags(const QString& key, ZvFlagSet& set) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    set.Parse(text);
    return true;
}

// Returns 0 when nothing changes, otherwise the sign of old against new: replacing "7" by "5"
// gives a positive number, replacing "5" by "7" a negative one.
int ZvConfig::SetValue(const QString& key, const QString& text) {
    // Inserts a missing key as an empty string. Setting an empty text on it therefore returns 0
    // and leaves the table clean, yet HasKey finds the key from then on.
    QString& stored = values[key];
    const int order = stored.compare(text);
    if (order == 0) {
        return 0;
    }
    dirty = true;
    stored = text;
    return order;
}

int ZvConfig::SetInt(const QString& key, int value) {
    return SetValue(key, QString::number(value));
}

int ZvConfig::SetBool(const QString& key, bool value) {
    return SetInt(key, value ? 1 : 0);
}

int ZvConfig::SetDouble(const QString& key, double value) {
    // Six significant digits are kept, so reading back may give a rounded number: 0.1234567 is
    // stored as "0.123457".
    return SetValue(key, QString::number(value, 'g', 6));
}
